#pragma once
// Players' names as they are shown and as they name files. A name comes from the peer's hello or
// a nickname command and may hold anything the wire carries: it is cut to the length the
// nickname command allows, its control characters show as blanks (a line break must not move
// the won-games tally out of the caption), and where it becomes part of a file name it can
// neither name a folder nor make the name too long.
#include <QString>

namespace gamenet {

// The longest name a player can take.
constexpr qsizetype NameLength = 12;

// The text with every control character (line breaks among them) as a blank.
QString blanksForControls(const QString &text);

// A name as the peer gives it in its hello, cut to NameLength with its control characters as
// blanks.
QString peerName(const QString &name);

// The longest version text of a peer's hello that is shown: ours has 21 characters.
constexpr qsizetype VersionLength = 40;

// A version text as the peer gives it in its hello, cut to VersionLength with its control
// characters as blanks.
QString peerVersion(const QString &version);

// A text as one file name in the work folder: control characters as blanks, and what would name
// a folder, hide the file or that file names cannot hold as "_". The text is not cut: a name in
// it is cut with peerName first.
QString fileNameOf(const QString &text);

} // namespace gamenet
