/*
 * Writes files through QSaveFile, which keeps the new bytes in a temporary file and moves it into
 * place only at commit. Each failure is turned into a reason text, from errno where that is set.
 */
#include "platform/WholeFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace platform {

QString systemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString failureText(const QFileDevice &file, int error)
{
    return error ? systemErrorText(error) : file.errorString();
}

QString replaceFileWhole(const QString &path, const QByteArray &bytes)
{
    // A link is followed: what it names must be a plain file too.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return info.isDir() ? systemErrorText(EISDIR) : QStringLiteral("not a regular file");
    QSaveFile file(path);
    // Cleared so that a value left by an earlier call is not taken for this open's cause; zero
    // falls back to the file's own text.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failureText(file, errno);
    const bool written = file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    // Taken right away, before the calls below may overwrite errno.
    const int error = errno;
    if (written && file.commit())
        return QString();
    const QString reason = written ? file.errorString() : failureText(file, error);
    // Drops the temporary file, so the file at `path` stays as it was.
    file.cancelWriting();
    return reason;
}

} // namespace platform
