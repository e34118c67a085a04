#pragma once
// Files written whole or not at all, and the system's reason when a write fails. Writes go out
// unbuffered, so that a full disk shows in the write's own result: with a buffer, the failure
// may show only at a flush whose result nobody sees, and a short file would pass for whole.
#include <QByteArray>
#include <QString>

class QFileDevice;

namespace platform {

// The system's text for an errno value.
QString systemErrorText(int error);
// Why an operation on `file` failed: the system's text for `error` (errno, taken right after
// the failure) when set, else the file's own text, which after a failed write is often only
// "Unknown error".
QString failureText(const QFileDevice &file, int error);

// Writes `bytes` to `path` as a new file that takes the old one's place only once every byte
// went out; the old file, if any, stays as it was otherwise. A path that names a folder, a
// device or a pipe is refused: it is never replaced, and a pipe could block. "" when written,
// else the reason.
QString replaceFileWhole(const QString &path, const QByteArray &bytes);

} // namespace platform
