#include "support/IniHandler.h"

#include "platform/Profile.h"
#include "support/NotKept.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

#include <unistd.h>

namespace IniHandler {

namespace {
constexpr int BufferLength = 256;

QString trimBlanksRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString trimBlanksLeft(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == QLatin1Char(' '))
        ++start;
    return text.mid(start);
}
bool canWrite(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// The program folder's Ostrel.ini, while the user's own file still has to start as its copy.
QString copySource;
std::optional<WriteFailure> firstFailure;

void noteFailure(const QString &path, const QString &cause)
{
    if (!firstFailure)
        firstFailure = WriteFailure{path, cause};
}

// An empty file in the user's folder is a copy that failed on a full disk, not the user's
// settings: it does not count while the program folder's file has something to give.
bool ownCopyMissing(const QString &own, const QString &source)
{
    const QFileInfo info(own);
    if (!info.exists())
        return true;
    return info.isFile() && info.size() == 0 && QFileInfo(source).size() > 0;
}

// The first-start copy, made whole or not at all: a copy cut short on a full disk would count
// as the user's file and hide the program folder's settings for good.
bool makeOwnCopy(const QString &own)
{
    QFile source(copySource);
    if (!source.open(QIODevice::ReadOnly)) {
        noteFailure(own, source.errorString());
        return false;
    }
    const QByteArray bytes = source.read(platform::ProfileMaxBytes + 1);
    if (source.error() != QFileDevice::NoError || bytes.size() > platform::ProfileMaxBytes) {
        noteFailure(copySource, source.errorString());
        return false;
    }
    QString cause;
    if (!platform::profileReplaceFile(own, bytes, &cause)) {
        noteFailure(own, cause);
        return false;
    }
    // The user's own file is writable, whatever the original's permissions.
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    copySource.clear();
    return true;
}

// The file to read: the user's own, or the program folder's while the copy is still missing.
QString readPath()
{
    if (!copySource.isEmpty() && ownCopyMissing(IniPath, copySource))
        return copySource;
    return IniPath;
}
} // namespace

QString settingsPathFor(const QString &programFolder, bool portable)
{
    copySource.clear();
    SettingsFolderProblem.clear();
    const QString beside = QDir(programFolder).filePath(QStringLiteral("Ostrel.ini"));
    if (portable && canWrite(programFolder) && (!QFileInfo::exists(beside) || canWrite(beside)))
        return beside;
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                               .filePath(QStringLiteral("Ostrel"));
    const QString own = QDir(folder).filePath(QStringLiteral("Ostrel.ini"));
    // A folder that cannot be made (a path the file system cannot hold, a file in its place, no
    // rights), or that is read-only without a writable file in it, keeps no settings: the player
    // is told once, and the saves fail without a box each.
    if (support::undecodablePath(folder) || !QDir().mkpath(folder) || (!canWrite(folder) && !canWrite(own)))
        SettingsFolderProblem = folder;
    if (QFileInfo(beside).isFile() && ownCopyMissing(own, beside)) {
        copySource = beside;
        // Failing here is no loss: the program folder's file is read until a later write makes the copy.
        if (SettingsFolderProblem.isEmpty())
            makeOwnCopy(own);
    }
    return own;
}

std::optional<WriteFailure> takeWriteFailure()
{
    return std::exchange(firstFailure, std::nullopt);
}

QString ReadIni(const QString &section, const QString &key)
{
    // The profile call fills a buffer of blanks with the value and a NUL; the blanks after the
    // NUL are trimmed away, then the NUL itself.
    QString buffer(BufferLength, QLatin1Char(' '));
    const int count = platform::profileGetString(section, key, QString(), buffer, BufferLength, readPath());
    IniResult = count;
    QString result;
    if (count > 0) {
        result = trimBlanksLeft(trimBlanksRight(buffer));
        result.chop(1);
    }
    return result;
}

bool WriteIni(const QString &section, const QString &key, const QString &value)
{
    // Any failed write reports False, an empty value included. A key is written to the user's
    // own file only once it starts as the whole copy of the program folder's.
    if (!copySource.isEmpty() && ownCopyMissing(IniPath, copySource) && !makeOwnCopy(IniPath))
        return false;
    QString cause;
    if (platform::profileWriteString(section, key, value, IniPath, &cause))
        return true;
    // Without a path no settings file was chosen (a window run without its title window):
    // there is nothing the player expected to be kept.
    if (!IniPath.isEmpty())
        noteFailure(IniPath, cause);
    return false;
}

} // namespace IniHandler
