/*
 * Converts between QString and single-byte text, one character per byte. Bytes below 0x80 and from
 * 0xA0 to 0xFF keep their number. Bytes 0x80 to 0x9F go through the 32-entry HighControls table in
 * both directions, and any other character becomes '?'.
 */
#include "platform/Ansi.h"

#include <array>

namespace platform {

namespace {
// Unicode code points of the bytes 0x80..0x9F.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char toByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // A linear search; the position found is the offset from 0x80.
    for (size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}
} // namespace

// '?' is tested by itself because toByte also returns '?' for every character it cannot map.
bool ansiCarries(QChar c) { return c == QLatin1Char('?') || toByte(c.unicode()) != '?'; }

QByteArray toAnsi(const QString &text)
{
    // Written in place: one allocation, no append per character.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    // One byte per UTF-16 unit, so a surrogate pair becomes two '?'.
    char *out = bytes.data();
    for (QChar c : text)
        *out++ = toByte(c.unicode());
    return bytes;
}

QString fromAnsi(const char *bytes, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Every byte has a character, so decoding cannot fail and the text has as many characters
        // as there are bytes.
        out[i] = QChar(b >= 0x80 && b < 0xA0 ? HighControls[b - 0x80] : char16_t(b));
    }
    return text;
}

QString fromAnsi(const QByteArray &bytes) { return fromAnsi(bytes.constData(), bytes.size()); }

} // namespace platform
