/*
 * Turns the text of /proc/net/route into the printed route table and writes it out for a one-line
 * batch command. formatRouteTable parses each line into a Route, keeps only routes that are up and
 * whose hexadecimal fields parse, adds a fixed loopback entry, stable-sorts them, and prints
 * fixed-width columns. routePrint reads the route file with a size cap and supplies this machine's
 * interface addresses. startRouteBatch reads the batch file, matches its first line against the
 * route-print command, writes the printout to the target whole, and numbers each success from a
 * counter shared by all calls.
 */
#include "platform/RouteTable.h"

#include "platform/WholeFile.h"

#include <QFile>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <tuple>
#include <vector>

namespace platform {

namespace {

// Bit of the Flags column that marks a route as up; a route without it is skipped.
constexpr quint16 RouteUp = 0x0001;
// A route table of a busy router is large, but not this large.
constexpr qint64 MaxRouteFileBytes = 16 * 1024 * 1024;
// Only the first line of the batch is used, so a small cap is enough.
constexpr qint64 MaxBatchBytes = 64 * 1024;

struct Route {
    // Held with the first dotted byte in the top bits, so that comparing integers sorts like
    // comparing dotted addresses.
    quint32 destination; // numeric, most significant byte first, for sorting
    quint32 mask;
    QString gateway;
    QString interfaceAddress;
    quint32 metric;
};

// The kernel prints each address as the 32-bit word it keeps in memory, in network byte order;
// reading that word back in host order and taking its bytes in memory order gives a.b.c.d on any
// machine.
bool parseAddress(const QString &hex, quint32 &numeric)
{
    // Exactly eight hex digits are required; shorter text is refused even if it would parse.
    if (hex.size() != 8)
        return false;
    bool ok = false;
    const quint32 word = hex.toUInt(&ok, 16);
    if (!ok)
        return false;
    // On a little-endian machine, "0100A8C0" reads as 0x0100A8C0, whose bytes in memory are C0 A8
    // 00 01, giving 0xC0A80001, that is 192.168.0.1.
    unsigned char bytes[4];
    std::memcpy(bytes, &word, 4);
    numeric = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
    return true;
}

QString dotted(quint32 v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg(v >> 16 & 0xFF).arg(v >> 8 & 0xFF).arg(v & 0xFF);
}

// Text longer than 17 characters is kept whole and pushes the later columns to the right.
QString column(const QString &text) { return text.leftJustified(17, QLatin1Char(' ')); }

QString routeLine(const QString &destination, const QString &mask, const QString &gateway,
                  const QString &interfaceAddress, quint32 metric)
{
    return column(destination) + column(mask) + column(gateway) + column(interfaceAddress)
        + QString::number(metric) + QLatin1Char('\n');
}

// A larger file is cut at `limit` rather than refused, and `ok` stays true.
QByteArray readBounded(const QString &path, qint64 limit, bool &ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    if (!ok)
        return {};
    // Files under /proc report no size; read up to the limit.
    return file.read(limit);
}

} // namespace

QString formatRouteTable(const QString &procNetRoute, const InterfaceAddresses &addresses)
{
    std::vector<Route> routes;
    // Added before the kernel routes, so the stable sort keeps it ahead of any route with the same
    // destination, mask and metric.
    routes.push_back({0x7F000000u, 0xFF000000u, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), 1});
    const QStringList lines = procNetRoute.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The header line has enough fields but fails at "Flags", which does not parse as hex.
        if (f.size() < 8)
            continue;
        Route route{};
        quint32 gatewayNumeric = 0;
        bool flagsOk = false, metricOk = false;
        const quint16 flags = f[3].toUShort(&flagsOk, 16);
        route.metric = f[6].toUInt(&metricOk);
        if (!flagsOk || !metricOk || !(flags & RouteUp)
            || !parseAddress(f[1], route.destination) || !parseAddress(f[2], gatewayNumeric)
            || !parseAddress(f[7], route.mask))
            continue;
        // An interface without a known IPv4 address shows 0.0.0.0.
        route.interfaceAddress = addresses.value(f[0], QStringLiteral("0.0.0.0"));
        // A zero gateway means on-link, shown as the interface's own address.
        route.gateway = gatewayNumeric == 0 ? route.interfaceAddress : dotted(gatewayNumeric);
        routes.push_back(route);
    }
    // A default route with metric 100 sorts before one with metric 600, and both come ahead of
    // every other destination.
    std::stable_sort(routes.begin(), routes.end(), [](const Route &a, const Route &b) {
        return std::tie(a.destination, a.mask, a.metric) < std::tie(b.destination, b.mask, b.metric);
    });

    QString out = QStringLiteral("IPv4 route table\n");
    out += column(QStringLiteral("Destination")) + column(QStringLiteral("Netmask"))
        + column(QStringLiteral("Gateway")) + column(QStringLiteral("Interface"))
        + QStringLiteral("Metric\n");
    for (const Route &r : routes)
        out += routeLine(dotted(r.destination), dotted(r.mask), r.gateway, r.interfaceAddress, r.metric);
    return out;
}

InterfaceAddresses localInterfaceAddresses()
{
    InterfaceAddresses result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                result.insert(iface.name(), entry.ip().toString());
                break;
            }
        }
    }
    return result;
}

QString routePrint(const QString &procNetRoutePath)
{
    bool ok = false;
    const QByteArray text = readBounded(procNetRoutePath, MaxRouteFileBytes, ok);
    if (!ok)
        return {};
    return formatRouteTable(QString::fromLatin1(text), localInterfaceAddresses());
}

int startRouteBatch(const QString &batchPath, const QString &procNetRoutePath, QString *outputError)
{
    // Static, so task numbers keep rising across calls; the first success returns 1.
    static std::atomic<int> lastTask{0};
    bool ok = false;
    const QString batch = QString::fromLocal8Bit(readBounded(batchPath, MaxBatchBytes, ok));
    if (!ok)
        return 0;
    static const QRegularExpression command(QStringLiteral("^\\s*route\\s+print\\s*>\\s*(.*?)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // A CR left by a CR LF line end is dropped by the trailing \s* of the pattern.
    const QString firstLine = batch.section(QLatin1Char('\n'), 0, 0);
    const QRegularExpressionMatch match = command.match(firstLine);
    if (!match.hasMatch())
        return 0;
    QString target = match.captured(1);
    // Quotes are removed only when they enclose the whole target.
    if (target.size() >= 2 && target.startsWith(QLatin1Char('"')) && target.endsWith(QLatin1Char('"')))
        target = target.mid(1, target.size() - 2);
    // C:\tmp\r.txt becomes C:/tmp/r.txt.
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (target.isEmpty())
        return 0;
    const QString table = routePrint(procNetRoutePath);
    if (table.isEmpty())
        return 0;
    // Whole or not at all: a printout cut short on a full disk would read as a table without
    // the gateway.
    const QString reason = replaceFileWhole(target, table.toLatin1());
    if (!reason.isEmpty()) {
        if (outputError)
            *outputError = reason;
        return 0;
    }
    return ++lastTask;
}

} // namespace platform
