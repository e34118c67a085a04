/*
 * Keeps, per client, the received bytes that are not yet taken, plus the stream position where
 * each arrival ends. append adds an arrival and creates the client's stream on first use with a
 * fresh generation, and take cuts one piece off the front as framing::inspect classifies it.
 * `base` and `ends` count positions in the whole stream, so compact can cut taken bytes off the
 * array without moving any recorded arrival end. Callers pass the generation that append returned,
 * so a stream forgotten and begun again is never read with an older generation.
 */
#include "game/net/ArrivalBuffer.h"

#include "game/net/NetFraming.h"

namespace gamenet {

namespace {
// Taken bytes are cut off before the buffer grows or waits: the front moves, it is not copied
// once per frame.
template <class Stream>
void compact(Stream &s)
{
    // With nothing taken there is nothing to cut, and the array is left untouched.
    if (s.head > 0) {
        s.base += s.head;
        s.bytes.remove(0, s.head);
        s.head = 0;
    }
}
} // namespace

ArrivalBuffer::Stream *ArrivalBuffer::find(int16_t client)
{
    for (Stream &s : m_streams)
        if (s.client == client)
            return &s;
    return nullptr;
}

void ArrivalBuffer::forget(int16_t client)
{
    std::erase_if(m_streams, [client](const Stream &s) { return s.client == client; });
}

quint64 ArrivalBuffer::append(int16_t client, const QByteArray &bytes, bool &accepted)
{
    Stream *found = find(client);
    if (!found) {
        m_streams.push_back(Stream{client, {}, 0, m_nextGeneration++, 0, {}});
        found = &m_streams.back();
    }
    Stream &s = *found;
    // Only untaken bytes count: with 1,000,000 bytes kept past head and a 50,000-byte arrival, the
    // sum 1,050,000 passes 1,048,576, so both are dropped. base still moves by the whole array, so
    // later ends stay true stream positions.
    if (s.bytes.size() - s.head + bytes.size() > MaxKept) {
        s.base += s.bytes.size();
        s.bytes.clear();
        s.head = 0;
        s.ends.clear();
        accepted = false;
        return s.generation;
    }
    compact(s);
    s.bytes.append(bytes);
    // An empty arrival records no end, so it never opens a zero-length arrival for take to drop.
    if (!bytes.isEmpty())
        s.ends.push_back(s.base + s.bytes.size());
    accepted = true;
    return s.generation;
}

ArrivalBuffer::Take ArrivalBuffer::take(int16_t client, quint64 generation, QByteArrayView &frame, qsizetype &dropped)
{
    Stream *found = find(client);
    if (!found || found->generation != generation)
        return Take::Incomplete;
    Stream &s = *found;
    const qint64 at = s.base + s.head;
    // An arrival ending at or before the read position is wholly taken and no longer bounds
    // anything.
    while (!s.ends.empty() && s.ends.front() <= at)
        s.ends.pop_front();
    const qsizetype available = s.bytes.size() - s.head;
    if (available == 0) {
        compact(s);
        return Take::Incomplete;
    }
    const QByteArrayView rest(s.bytes.constData() + s.head, available);
    // arrivalLeft is the count up to the end of the oldest unfinished arrival: base 100, head 20
    // and a front end of 150 give 30.
    const qsizetype arrivalLeft = s.ends.empty() ? available : qsizetype(s.ends.front() - at);
    const framing::Head head = framing::inspect(rest);
    switch (head.kind) {
    case framing::Head::Whole:
        frame = rest.first(head.size);
        s.head += head.size;
        return Take::Frame;
    case framing::Head::Partial:
        compact(s);
        return Take::Incomplete;
    case framing::Head::Unknown:
        // A frame with a foreign tag is taken only if it ends inside the current arrival;
        // otherwise it is dropped like junk.
        if (head.size <= arrivalLeft) {
            frame = rest.first(head.size);
            s.head += head.size;
            return Take::Unknown;
        }
        break;
    case framing::Head::Junk: break;
    }
    // Nothing that begins here can go on into a later arrival: the rest of this one goes.
    dropped = arrivalLeft;
    s.head += arrivalLeft;
    return Take::Dropped;
}

QByteArrayView ArrivalBuffer::peek(int16_t client, quint64 generation)
{
    Stream *found = find(client);
    if (!found || found->generation != generation)
        return {};
    const QByteArrayView rest(found->bytes.constData() + found->head, found->bytes.size() - found->head);
    const framing::Head head = framing::inspect(rest);
    return head.kind == framing::Head::Whole ? rest.first(head.size) : QByteArrayView();
}

quint64 ArrivalBuffer::generation(int16_t client) const
{
    for (const Stream &s : m_streams)
        if (s.client == client)
            return s.generation;
    return 0;
}

qsizetype ArrivalBuffer::kept(int16_t client) const
{
    for (const Stream &s : m_streams)
        if (s.client == client)
            return s.bytes.size() - s.head;
    return 0;
}

} // namespace gamenet
