/*
 * Decides which incoming connections may link and follows the handshake of the one that does. The
 * state goes from Nobody to Awaited in awaitFor, to Pausing on the first timely hello, and to
 * Linked when complete gets the matching ticket. A pausing client that ends puts the state back to
 * Awaited, and a linked one puts it back to Nobody. Connections taken meanwhile wait in a bounded
 * greeting list with their arrival time, hello deadline and the time a held-back hello was noted.
 * All times come from m_clock.
 */
#include "game/net/PeerAdmission.h"

#include <algorithm>

namespace gamenet {

void PeerAdmission::awaitFor(qint64 milliseconds)
{
    // The deadline counts from now, and answered is cleared for this wait. A state already Pausing
    // or Linked is left as it is.
    m_awaitedUntil = m_clock() + milliseconds;
    m_answered = false;
    if (m_state == State::Nobody)
        m_state = State::Awaited;
}

void PeerAdmission::stopAwaiting()
{
    m_greeting.clear();
    // The greeters are dropped, but a completed link stays Linked.
    if (m_state != State::Linked)
        m_state = State::Nobody;
}

void PeerAdmission::reset()
{
    m_greeting.clear();
    m_state = State::Nobody;
}

bool PeerAdmission::awaiting() const
{
    // A handshake under way goes on past the wait's time: its hello came in time.
    return m_state == State::Pausing || (m_state == State::Awaited && inTime());
}

std::vector<PeerAdmission::Greeter>::iterator PeerAdmission::findGreeter(int16_t client)
{
    return std::find_if(m_greeting.begin(), m_greeting.end(), [client](const Greeter &g) { return g.client == client; });
}

std::vector<PeerAdmission::Greeter>::const_iterator PeerAdmission::findGreeter(int16_t client) const
{
    return std::find_if(m_greeting.cbegin(), m_greeting.cend(), [client](const Greeter &g) { return g.client == client; });
}

bool PeerAdmission::admit(int16_t client, std::optional<int16_t> &displaced)
{
    displaced.reset();
    if (!taking())
        return false;
    const qint64 now = m_clock();
    // A full list takes a newcomer only by displacing its oldest greeter with no noted hello, and
    // only once that greeter has waited StaleGreetingMs. Otherwise the newcomer is refused.
    if (m_greeting.size() >= std::size_t(MaxGreeting)) {
        // The oldest whose hello has not come; one whose hello waits for another's pause is no
        // silent one.
        const auto silent =
            std::find_if(m_greeting.begin(), m_greeting.end(), [](const Greeter &g) { return !g.helloAt; });
        if (silent == m_greeting.end() || now - silent->since < StaleGreetingMs)
            return false;
        displaced = silent->client;
        m_greeting.erase(silent);
    }
    m_greeting.push_back(Greeter{client, now, now + m_helloDeadline, std::nullopt});
    return true;
}

PeerAdmission::Hello PeerAdmission::hello(int16_t client)
{
    if (m_state == State::Linked)
        return client == m_client ? Hello::Again : Hello::Refused;
    // A noted hello is judged at its noted time, not now. With due 5000 and helloAt 4000 it still
    // passes when the clock reads 6000.
    const auto greeter = findGreeter(client);
    // Only while nobody else is in the pause, within the wait's time and the connection's own
    // deadline: a later hello finds the wait over, or its connection being closed.
    if (greeter == m_greeting.end() || m_state != State::Awaited || !inTime()
        || greeter->due <= greeter->helloAt.value_or(m_clock()))
        return Hello::Refused;
    // Each first hello raises the ticket, so a later complete carrying an earlier pause's ticket
    // fails.
    m_greeting.erase(greeter);
    m_state = State::Pausing;
    m_client = client;
    ++m_ticket;
    return Hello::First;
}

void PeerAdmission::helloWaits(int16_t client)
{
    const auto greeter = findGreeter(client);
    // One that is overdue already is closed as such.
    if (greeter != m_greeting.end() && !greeter->helloAt && m_clock() < greeter->due)
        greeter->helloAt = m_clock();
}

bool PeerAdmission::complete(quint64 ticket, std::vector<int16_t> &others)
{
    others.clear();
    // Without a pause, or with a stale ticket, nothing changes and others stays empty.
    if (m_state != State::Pausing || m_ticket != ticket)
        return false;
    m_state = State::Linked;
    m_answered = true;
    // The connections still greeting are handed back before the list is cleared.
    others = greeting();
    m_greeting.clear();
    return true;
}

PeerAdmission::Frames PeerAdmission::frames(int16_t client) const
{
    if (client == m_client && m_state == State::Linked)
        return Frames::Act;
    if (client == m_client && m_state == State::Pausing)
        return Frames::Wait;
    if (greets(client))
        return m_state == State::Pausing ? Frames::Wait : Frames::Hello;
    return Frames::Dropped;
}

// Greeters are checked before the pausing or linked client, so a greeter never ends a link.
PeerAdmission::Ended PeerAdmission::end(int16_t client)
{
    const auto greeter = findGreeter(client);
    if (greeter != m_greeting.end()) {
        m_greeting.erase(greeter);
        return Ended::BeforeHello;
    }
    if (client != m_client)
        return Ended::Stranger;
    // The pause's client left, so the wait reopens for another greeter's hello.
    if (m_state == State::Pausing) {
        m_state = State::Awaited;
        return Ended::InPause;
    }
    if (m_state == State::Linked) {
        m_state = State::Nobody;
        return Ended::Link;
    }
    return Ended::Stranger;
}

std::vector<int16_t> PeerAdmission::greeting() const
{
    std::vector<int16_t> clients;
    clients.reserve(m_greeting.size());
    for (const Greeter &g : m_greeting)
        clients.push_back(g.client);
    return clients;
}

// The result is counted from now and is negative once the earliest unnoted deadline has passed.
// Greeters with a noted hello are skipped.
std::optional<qint64> PeerAdmission::nextHelloDueIn() const
{
    std::optional<qint64> due;
    for (const Greeter &g : m_greeting)
        if (!g.helloAt)
            due = std::min(due.value_or(g.due), g.due);
    if (!due)
        return std::nullopt;
    return *due - m_clock();
}

// Greeters whose hello is noted are never overdue; they wait on another connection's pause
// instead.
std::vector<int16_t> PeerAdmission::overdue() const
{
    const qint64 now = m_clock();
    std::vector<int16_t> clients;
    for (const Greeter &g : m_greeting)
        if (!g.helloAt && g.due <= now)
            clients.push_back(g.client);
    return clients;
}

} // namespace gamenet
