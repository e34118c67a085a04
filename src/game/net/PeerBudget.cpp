#include "game/net/PeerBudget.h"

#include <algorithm>

namespace gamenet {

namespace {
constexpr qint64 SecondMs = 1000;
constexpr qint64 One = 1000; // one in the bucket, in thousandths
} // namespace

PeerBudget::PeerBudget(int perSecond, std::function<qint64()> clock, std::function<void(qint64 held)> sayHeld,
                       int atOnce)
    : m_perSecond(perSecond), m_atOnce(std::max(atOnce, perSecond)), m_clock(std::move(clock)),
      m_sayHeld(std::move(sayHeld))
{
    m_sayTimer.setSingleShot(true);
    // Precise: a coarse timer may fire early, and then two counts could come within a second.
    m_sayTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_sayTimer, &QTimer::timeout, &m_sayTimer, [this] { flush(); });
}

bool PeerBudget::take()
{
    const qint64 now = m_clock();
    const qint64 full = qint64(m_atOnce) * One;
    if (!m_filledAt) {
        m_left = full;
    } else {
        // A clock that stood still or went back refills nothing.
        const qint64 since = std::max<qint64>(0, now - *m_filledAt);
        // Filled up at the latest after `full` milliseconds, as at least one comes a second.
        m_left = since >= full ? full : std::min(full, m_left + since * m_perSecond);
    }
    m_filledAt = now;
    // A count that is due goes before what comes now. Until then whatever comes is counted with
    // it, room in the bucket or not: one carried out meanwhile would show before the earlier
    // ones that the count stands for, and the display keeps the order in which things came.
    if (m_held > 0 && now >= m_sayAt)
        flush();
    if (m_held == 0 && m_left >= One) {
        m_left -= One;
        return true;
    }
    if (m_held++ == 0) {
        m_sayAt = now + SecondMs;
        m_sayTimer.start(int(SecondMs));
    }
    return false;
}

void PeerBudget::flush()
{
    m_sayTimer.stop();
    if (m_held == 0)
        return;
    const qint64 held = m_held;
    m_held = 0;
    m_sayHeld(held);
}

void PeerBudget::reset()
{
    m_sayTimer.stop();
    m_held = 0;
    m_filledAt.reset();
}

} // namespace gamenet
