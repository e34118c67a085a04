/*
 * Prepares peer texts for display and for file names. blanksForControls turns C0 controls, DEL, C1
 * controls and the line and paragraph separators into spaces, keeping the length. peerName and
 * peerVersion cut the text first, then blank it. fileNameOf blanks the text, then replaces
 * characters that file names cannot hold.
 */
#include "game/net/PeerName.h"

namespace gamenet {

QString blanksForControls(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

QString peerName(const QString &name) { return blanksForControls(name.left(NameLength)); }

QString peerVersion(const QString &version) { return blanksForControls(version.left(VersionLength)); }

QString fileNameOf(const QString &text)
{
    QString name = blanksForControls(text);
    for (QChar &c : name) {
        // Each of these nine becomes "_": "a/b:c" gives "a_b_c".
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // A name beginning with a dot would hide the copy from the user's file manager.
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name;
}

} // namespace gamenet
