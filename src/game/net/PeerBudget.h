#pragma once
// How many of a kind of the peer's doings (chat lines, voice messages) are carried out. A person
// types a few lines a second, or records a message about once a second and now and then two or
// three in quick succession ("yes" - "no, wait"); beyond the bound they are only counted, and the
// count is said in one line a second instead. One taken off the budget costs nothing: no
// painting, no sound, no write.
//
// The bound is a bucket of a few that refills at a steady rate: after a quiet spell a short run
// of them is carried out at once, and over any stretch no more than the bucket and the rate
// allow.
#include <QTimer>

#include <functional>
#include <optional>

namespace gamenet {

class PeerBudget {
public:
    // `perSecond`: how many are carried out in a second over a long stretch; `clock`: milliseconds
    // that only move forward; `sayHeld`: shows the count held back since it was last called
    // (always more than 0); `atOnce`: how many are carried out in a row after a quiet spell (0:
    // as many as in a second).
    PeerBudget(int perSecond, std::function<qint64()> clock, std::function<void(qint64 held)> sayHeld,
               int atOnce = 0);
    PeerBudget(const PeerBudget &) = delete;
    PeerBudget &operator=(const PeerBudget &) = delete;

    // Whether the next one is carried out; false: it is counted.
    bool take();
    // Says the count held back now (the link ends: the count goes before the log's footer).
    void flush();
    // A fresh budget, full, for a new link; a count still held belongs to the old one and is
    // dropped unsaid.
    void reset();

private:
    const int m_perSecond;
    const int m_atOnce;
    std::function<qint64()> m_clock;
    std::function<void(qint64)> m_sayHeld;
    // What is left in the bucket, in thousandths of one; refilled by `m_perSecond` for every
    // millisecond since `m_filledAt`. Unset: full.
    std::optional<qint64> m_filledAt;
    qint64 m_left = 0;
    qint64 m_held = 0;  // counted since the count was last said
    qint64 m_sayAt = 0; // when the count held is said: a second after the first of it
    QTimer m_sayTimer;  // says the count when nothing taken says it before
};

} // namespace gamenet
