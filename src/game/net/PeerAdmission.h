#pragma once
// Who may link with this side. A peer is taken only while the user waits for one: from Connect
// in the connection dialog until a connection has completed the handshake, the wait's time is up
// or the user cancels. Once that link has ended, nobody is awaited until the next Connect, so a
// stranger can neither take over the window nor learn the user's name.
//
// While the user waits, several connections may greet at once, each with its hello ("<E>") due
// within a deadline and none of its other frames counting before it. Their places are few
// (MaxGreeting): when all are taken, a new connection takes the place of the oldest only once
// that one has greeted for longer than a peer keeping to the handshake takes to answer
// (StaleGreetingMs) without a hello; until then the new one is closed unseen, as every
// connection is once nobody is awaited. The first hello wins: that connection goes into the
// handshake's pause, and only when the pause is over is it the peer. Others wait meanwhile; they
// are let go when it links, and greet on when it leaves inside its pause, which ends nothing but
// that connection: a hello that came meanwhile is judged then, as of the time it came. So one silent connection cannot keep the awaited peer out, and a peer gone
// inside its pause leaves the wait going. The joining side meets its one connection to the host
// the same way.
//
// It keeps no socket and no timer: the session asks it at every event of the control and of the
// dispatcher, and the clock it is given tells the wait's time and the deadlines.
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace gamenet {

class PeerAdmission {
public:
    enum class State {
        Nobody,  // nobody awaited: every connection is closed unseen
        Awaited, // a peer is awaited until a time; connections taken greet
        Pausing, // one of them has said hello and is in the handshake's pause
        Linked,  // the handshake has completed: that connection is the peer
    };
    // What a received hello means.
    enum class Hello {
        Refused, // not from a connection greeting, or too late: it counts for nothing
        First,   // the first hello: the handshake's pause begins
        Again,   // the peer says hello once more
    };
    // What becomes of a connection's frames now.
    enum class Frames {
        Dropped, // not heard: a stranger's, or a greeting connection's other than its hello
        Hello,   // a greeting connection's: only its hello counts
        Wait,    // left where they are until the handshake under way has completed or failed
        Act,     // the peer's: acted on
    };
    // What ended with a connection.
    enum class Ended {
        Stranger,    // none of ours (turned away, displaced, or already let go)
        BeforeHello, // one greeting: the wait goes on
        InPause,     // the one in the handshake's pause: the wait goes on
        Link,        // the peer's: nobody is awaited any more
    };

    static constexpr qint64 HelloDeadlineMs = 10000;
    // Connections greeting at once. A real peer needs one; a few more let it in beside silent
    // ones, and a flood of connections greets hardly more than these.
    static constexpr int MaxGreeting = 4;
    // A peer answers the greeting after its one-second pause (at most 1.5 s) and the way there
    // and back; one silent for longer gives its place to a newer connection when none is free.
    static constexpr qint64 StaleGreetingMs = 3000;

    // `clock`: milliseconds that only move forward.
    explicit PeerAdmission(std::function<qint64()> clock) : m_clock(std::move(clock)) {}

    State state() const { return m_state; }
    void setHelloDeadline(qint64 milliseconds) { m_helloDeadline = milliseconds; }

    // Connect: a peer is awaited from now for `milliseconds`. A link standing stays.
    void awaitFor(qint64 milliseconds);
    // Cancel, the end of the wait, a port that could not be opened: nobody is awaited any more,
    // and no connection greeting or pausing is taken any longer. A link standing stays.
    void stopAwaiting();
    // The link has ended on this side (Close, Cancel, the window's end): nobody is awaited.
    void reset();

    // Whether the wait goes on: a peer is awaited and its time is not up, or a handshake is
    // under way.
    bool awaiting() const;
    // Whether a handshake has completed since the wait began.
    bool answered() const { return m_answered; }

    // A connection came up: whether it is taken. When the greeting places are full, the oldest
    // connection greeting is let go for it if that one is stale: its client number comes back in
    // `displaced`.
    bool admit(int16_t client, std::optional<int16_t> &displaced);
    // The connection's "<E>" has arrived (only asked when its frames are Hello or Act).
    Hello hello(int16_t client);
    // A connection greeting has its "<E>" in hand while another's pause runs: it is no silent
    // one. It keeps its place and is past no deadline; its hello is judged when the pause ends,
    // as of the time it came.
    void helloWaits(int16_t client);
    // The pause of the handshake begun by `ticket` is over: whether that connection is the peer
    // now. Those still greeting are no longer taken; their client numbers come back in `others`.
    bool complete(quint64 ticket, std::vector<int16_t> &others);
    Frames frames(int16_t client) const;
    // Whether a frame of the connection is acted on: the peer's only.
    bool actsOn(int16_t client) const { return m_state == State::Linked && client == m_client; }
    // A connection has ended.
    Ended end(int16_t client);

    // The connections greeting, oldest first; whether one of them is `client`.
    std::vector<int16_t> greeting() const;
    bool greets(int16_t client) const { return findGreeter(client) != m_greeting.cend(); }
    // Milliseconds until the next hello is due (0 or less: overdue); none while nobody greets.
    std::optional<qint64> nextHelloDueIn() const;
    // The connections greeting whose hello is overdue.
    std::vector<int16_t> overdue() const;

    // The connection of the handshake under way or of the link, and a number that no later
    // handshake shares, so that a wait inside it can tell whether it still counts afterwards.
    int16_t client() const { return m_client; }
    quint64 ticket() const { return m_ticket; }
    bool linkedWith(quint64 ticket) const { return m_state == State::Linked && m_ticket == ticket; }

private:
    struct Greeter {
        int16_t client;
        qint64 since; // when it was greeted
        qint64 due;   // when its hello is due
        std::optional<qint64> helloAt; // when its hello came, while another's pause ran
    };
    bool inTime() const { return m_clock() < m_awaitedUntil; }
    bool taking() const { return (m_state == State::Awaited || m_state == State::Pausing) && inTime(); }
    std::vector<Greeter>::iterator findGreeter(int16_t client);
    std::vector<Greeter>::const_iterator findGreeter(int16_t client) const;

    std::function<qint64()> m_clock;
    State m_state = State::Nobody;
    qint64 m_awaitedUntil = 0;
    qint64 m_helloDeadline = HelloDeadlineMs;
    std::vector<Greeter> m_greeting; // oldest first
    int16_t m_client = 0;
    quint64 m_ticket = 0;
    bool m_answered = false;
};

} // namespace gamenet
