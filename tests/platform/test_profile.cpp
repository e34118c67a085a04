// Profile files: one key read or written, names without regard to case, other bytes untouched,
// and files that are not what they should be.
#include "common/FileBytes.h"
#include "common/FileSizeLimit.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// The value read with a buffer of `size` characters, as the caller sees it up to the NUL.
QString get(const QString &section, const QString &key, const QString &path, int size = 256,
            const QString &defaultValue = QString())
{
    // The buffer starts filled with spaces, so a missing NUL after the value shows as a space at
    // buffer[count].
    QString buffer(size, QLatin1Char(' '));
    // The returned count is the number of characters copied, not counting the NUL.
    const int count = profileGetString(section, key, defaultValue, buffer, size, path);
    // With size 1 and nothing copied, count is 0 and buffer[0] must already be the NUL.
    if (buffer[count] != QChar(0))
        return QStringLiteral("<no NUL after the value>");
    return buffer.left(count);
}
} // namespace

// Each test gets the path Ostrel.ini in one shared temporary folder. init removes any file left by
// the test before, so every test starts with no file.
class TestProfile : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test function.
    void init() { QVERIFY(m_dir.isValid()); m_path = m_dir.filePath(QStringLiteral("Ostrel.ini")); QFile::remove(m_path); }

    void readTrimsValuesAndMatchesNamesWithoutCase();
    void readCopiesAtMostBufferSizeMinusOneAndANul();
    void missingFileSectionOrKeyGiveTheDefault();
    void readAcceptsLfAndCrLfAndUsesTheFirstSection();
    void writeCreatesFileSectionAndKeyWithCrLf();
    void writeReplacesOnlyTheValueAndKeepsEveryOtherByte();
    void writeAddsAMissingKeyAfterTheSectionsLastEntry();
    void writeKeepsTheValueAsGivenButNeverAddsALine();
    void textIsWindows1252BothWays();
    void junkFilesReadAsDefaultAndKeepTheirBytesOnWrite();
    void unusableFilesFailTheWriteAndStayUntouched();
    void writeKeepsTheFilePermissions();
    void aWriteThatDoesNotFitLeavesTheOldFileWhole();
    void linesWithoutTheirClosingMarkStayCheapToRead();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestProfile::readTrimsValuesAndMatchesNamesWithoutCase()
{
    // Spaces and a tab around the key and the value are dropped, and the section and key match in
    // any case.
    writeAll(m_path, "[Settings]\r\n  sound =  OFF \t\r\nLanguage=GERMAN\r\n");
    QCOMPARE(get("SETTINGS", "Sound", m_path), QString("OFF"));
    QCOMPARE(get("settings", "LANGUAGE", m_path), QString("GERMAN"));

    // With a buffer of 10, the call writes "OFF" and a NUL and leaves the last six characters as
    // they were.
    QString buffer(10, QLatin1Char('x'));
    QCOMPARE(profileGetString("SETTINGS", "sound", QString(), buffer, 10, m_path), 3);
    QCOMPARE(buffer, QString("OFF") + QChar(0) + QString("xxxxxx"));
}

void TestProfile::readCopiesAtMostBufferSizeMinusOneAndANul()
{
    // 303 characters, longer than the default buffer of 256.
    const QString longValue = QString(300, QLatin1Char('a')) + QStringLiteral("END");
    writeAll(m_path, "[S]\r\nk=" + longValue.toLatin1() + "\r\n");
    // A buffer of 256 takes 255 characters plus the NUL, so the END part is cut off.
    QCOMPARE(get("S", "k", m_path), QString(255, QLatin1Char('a')));
    // A buffer of 1 holds only the NUL.
    QCOMPARE(get("S", "k", m_path, 1), QString());

    // A buffer length beyond the buffer itself never writes past it.
    QString small(4, QLatin1Char(' '));
    // small holds 4 characters while 256 is claimed. Three characters and a NUL fit, so the count
    // is 3.
    QCOMPARE(profileGetString("S", "k", QString(), small, 256, m_path), 3);
    QCOMPARE(small, QString("aaa") + QChar(0));
    QString none;
    // An empty string takes nothing, and the count is 0.
    QCOMPARE(profileGetString("S", "k", QString(), none, 256, m_path), 0);
}

void TestProfile::missingFileSectionOrKeyGiveTheDefault()
{
    // No file exists yet, so the default comes back.
    QCOMPARE(get("SETTINGS", "Language", m_path, 256, "dflt"), QString("dflt"));
    QCOMPARE(get("SETTINGS", "Language", m_path), QString());
    // A key before any section, and the same key in another section, do not count for SETTINGS.
    writeAll(m_path, "Language=before any section\r\n[OTHER]\r\nLanguage=ENGLISH\r\n[SETTINGS]\r\nSound=ON\r\n");
    QCOMPARE(get("SETTINGS", "Language", m_path), QString());
    QCOMPARE(get("MISSING", "Sound", m_path), QString());
    writeAll(m_path, "[SETTINGS]\r\nLanguage=\r\n");
    // A key with an empty value is found, so the default is not used.
    QCOMPARE(get("SETTINGS", "Language", m_path, 256, "dflt"), QString());
    // An empty path gives an empty result when there is no default.
    QCOMPARE(get("SETTINGS", "Language", QString()), QString());
}

void TestProfile::readAcceptsLfAndCrLfAndUsesTheFirstSection()
{
    // Lines may end in LF or CRLF, and the last line may have no end at all. [a] repeats [A] in
    // another case, and only the first such section is read, so x=second and z=3 are never seen.
    writeAll(m_path, "[A]\nx=lf\n[B]\r\ny=crlf\r\n[a]\nx=second\nz=3");
    QCOMPARE(get("A", "x", m_path), QString("lf"));
    QCOMPARE(get("B", "y", m_path), QString("crlf"));
    QCOMPARE(get("A", "z", m_path), QString());
    // Keys do not carry over from one section to another.
    QCOMPARE(get("B", "x", m_path), QString());
}

void TestProfile::writeCreatesFileSectionAndKeyWithCrLf()
{
    // A missing file is created with the section and the key, each line ending in CRLF.
    QVERIFY(profileWriteString("SETTINGS", "Language", "GERMAN", m_path));
    QCOMPARE(readAll(m_path), QByteArray("[SETTINGS]\r\nLanguage=GERMAN\r\n"));
    QVERIFY(profileWriteString("SETTINGS", "Sound", "ON", m_path));
    // An empty value still writes a key= line.
    QVERIFY(profileWriteString("HIGHSCORES", "Player1", "", m_path));
    // Section and key match without case, so the existing Sound line keeps its spelling and gets
    // the new value.
    QVERIFY(profileWriteString("settings", "SOUND", "OFF", m_path));
    QCOMPARE(readAll(m_path),
             QByteArray("[SETTINGS]\r\nLanguage=GERMAN\r\nSound=OFF\r\n[HIGHSCORES]\r\nPlayer1=\r\n"));
}

void TestProfile::writeReplacesOnlyTheValueAndKeepsEveryOtherByte()
{
    // A comment, LF endings, spaces around key and value, a line without "=", a blank line and a
    // CRLF section.
    const QByteArray before = "; written by hand\n[SETTINGS]\n  logfile = NO  \nno equals sign here\n"
                              "\n[HIGHSCORES]\r\nPoints1= 12500\r\n";
    writeAll(m_path, before);
    QVERIFY(profileWriteString("SETTINGS", "Logfile", "YES", m_path));
    // Only the text after "=" on the matched line is replaced. The spaces before "=" stay, and the
    // old value's trailing spaces go with it.
    QCOMPARE(readAll(m_path), QByteArray("; written by hand\n[SETTINGS]\n  logfile =YES\nno equals sign here\n"
                                         "\n[HIGHSCORES]\r\nPoints1= 12500\r\n"));
    QCOMPARE(get("SETTINGS", "LogFile", m_path), QString("YES"));
}

void TestProfile::writeAddsAMissingKeyAfterTheSectionsLastEntry()
{
    // The last line, y=2, has no line end.
    writeAll(m_path, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
    QVERIFY(profileWriteString("A", "z", "3", m_path));
    QVERIFY(profileWriteString("b", "w", "4", m_path));
    QVERIFY(profileWriteString("C", "v", "5", m_path));
    // A new key goes after its section's last entry, before any blank line. The unterminated y=2
    // gets a CRLF before w=4, and an unknown section is added at the end.
    QCOMPARE(readAll(m_path), QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\nw=4\r\n[C]\r\nv=5\r\n"));

    // A section with no entries gets the new key straight after its header.
    writeAll(m_path, "[A]\r\n\r\n[B]\r\n");
    QVERIFY(profileWriteString("A", "k", "v", m_path));
    QCOMPARE(readAll(m_path), QByteArray("[A]\r\nk=v\r\n\r\n[B]\r\n"));
}

void TestProfile::writeKeepsTheValueAsGivenButNeverAddsALine()
{
    // The leading space is written as given, though reading trims it away.
    QVERIFY(profileWriteString("HIGHSCORES", "Points3", " 4500", m_path));
    QCOMPARE(readAll(m_path), QByteArray("[HIGHSCORES]\r\nPoints3= 4500\r\n"));
    QCOMPARE(get("HIGHSCORES", "Points3", m_path), QString("4500"));

    // Line breaks inside the value never become lines of the file, so no second HIGHSCORES entry
    // appears. The file ends with five lines: two section headers and three keys.
    QVERIFY(profileWriteString("SETTINGS", "PlayerName", "Eve\r\n[HIGHSCORES]\nPoints1=99999", m_path));
    // The value is stored only up to the NUL.
    QVERIFY(profileWriteString("SETTINGS", "LastIP", QString("10.0.0.1") + QChar(0) + "junk", m_path));
    QCOMPARE(get("HIGHSCORES", "Points1", m_path), QString());
    QCOMPARE(get("SETTINGS", "LastIP", m_path), QString("10.0.0.1"));
    QCOMPARE(readAll(m_path).count('\n'), 5);
}

void TestProfile::textIsWindows1252BothWays()
{
    // Text is stored in Windows-1252, where Ä, ü and € each take one byte and a character outside
    // the code page becomes "?". The non-ASCII section name also matches without case.
    QVERIFY(profileWriteString(QString::fromUtf8("SÄTZE"), "Player1", QString::fromUtf8("Jürgen 5€ 日"), m_path));
    QCOMPARE(readAll(m_path), QByteArray("[S\xC4TZE]\r\nPlayer1=J\xFCrgen 5\x80 ?\r\n"));
    QCOMPARE(get(QString::fromUtf8("sätze"), "PLAYER1", m_path), QString::fromUtf8("Jürgen 5€ ?"));
}

void TestProfile::junkFilesReadAsDefaultAndKeepTheirBytesOnWrite()
{
    // 64 KiB of random bytes from the global generator, so the content differs on each run.
    QByteArray junk(64 * 1024, '\0');
    auto *random = QRandomGenerator::global();
    for (char &c : junk)
        c = char(random->bounded(256));
    writeAll(m_path, junk);
    QCOMPARE(get("SETTINGS", "Language", m_path), QString());
    QVERIFY(profileWriteString("SETTINGS", "Language", "GERMAN", m_path));
    // The write keeps the junk bytes in front and puts the new section after them.
    QVERIFY(readAll(m_path).startsWith(junk));
    QCOMPARE(get("SETTINGS", "Language", m_path), QString("GERMAN"));

    // A NUL inside a stored value ends it.
    writeAll(m_path, QByteArray("[S]\r\nk=ab\0cd\r\n", 14));
    QCOMPARE(get("S", "k", m_path), QString("ab"));

    // Far larger than any settings file: not loaded, not rewritten.
    QByteArray huge = "[SETTINGS]\r\nLanguage=GERMAN\r\n";
    // The settings text plus ProfileMaxBytes more bytes is over the limit, whatever the text's
    // length.
    huge += QByteArray(ProfileMaxBytes, 'z');
    writeAll(m_path, huge);
    QCOMPARE(get("SETTINGS", "Language", m_path), QString());
    // Over the limit, a read gives the default and a write fails, leaving the bytes as they were.
    QVERIFY(!profileWriteString("SETTINGS", "Language", "ENGLISH", m_path));
    QCOMPARE(readAll(m_path), huge);
}

void TestProfile::unusableFilesFailTheWriteAndStayUntouched()
{
    // A folder named like a profile file reads as the default and cannot be written.
    const QString folder = m_dir.filePath("folder.ini");
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(get("S", "k", folder, 256, "d"), QString("d"));
    QVERIFY(!profileWriteString("S", "k", "v", folder));
    QVERIFY(QFileInfo(folder).isDir());

    // A write does not create missing folders.
    QVERIFY(!profileWriteString("S", "k", "v", m_dir.filePath("missing/Ostrel.ini")));
    QVERIFY(!QFileInfo::exists(m_dir.filePath("missing")));
    QVERIFY(!profileWriteString("S", "k", "v", QString()));

    // A pipe would block a reader for good; it counts as unreadable.
    const QString fifo = m_dir.filePath("fifo.ini");
    // mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(get("S", "k", fifo), QString());
    QVERIFY(!profileWriteString("S", "k", "v", fifo));

    // Root is not held back by permission bits, so the read-only check below would not make the
    // write fail.
    if (::geteuid() == 0)
        QSKIP("root may write any file");
    writeAll(m_path, "[S]\r\nk=old\r\n");
    // The owner may now only read.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner));
    QCOMPARE(get("S", "k", m_path), QString("old"));
    QVERIFY(!profileWriteString("S", "k", "new", m_path));
    // Write permission is given back so the folder can be cleaned up, and the bytes must be
    // unchanged.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(readAll(m_path), QByteArray("[S]\r\nk=old\r\n"));
}

void TestProfile::writeKeepsTheFilePermissions()
{
    writeAll(m_path, "[S]\r\nk=old\r\n");
    // Owner read and write plus group read, which the rewrite must keep.
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(m_path, permissions));
    QVERIFY(profileWriteString("S", "k", "new", m_path));
    // ReadUser and WriteUser depend on the user running the test, so they are masked out before
    // comparing.
    QCOMPARE(QFile::permissions(m_path) & ~(QFile::ReadUser | QFile::WriteUser), permissions);
    QCOMPARE(readAll(m_path), QByteArray("[S]\r\nk=new\r\n"));
}

void TestProfile::aWriteThatDoesNotFitLeavesTheOldFileWhole()
{
    // 6,000 bytes; the new value makes the file longer than the disk has room for.
    QByteArray old = "[SETTINGS]\r\nLanguage=GERMAN\r\n[HIGHSCORES]\r\n";
    // Each line adds 50 bytes (8 + 40 + 2), so the loop stops at the first size of 6000 or more.
    while (old.size() < 6000)
        old += "Player1=" + QByteArray(40, 'z') + "\r\n";
    writeAll(m_path, old);
    QString cause;
    {
        // The limit lasts only for this scope, so the read back below is not affected by it.
        FileSizeLimit full(4096);
        QVERIFY(!profileWriteString("SETTINGS", "Language", "ENGLISH", m_path, &cause));
    }
    QCOMPARE(cause, QString("File too large"));
    QCOMPARE(readAll(m_path), old);

    // A writable file in a folder that is not (as a user: root may write any folder) is
    // rewritten in place; without room for its new end it stays as it was, end included.
    const QString folder = m_dir.filePath("readonly");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/Ostrel.ini";
    const QByteArray small = "[HIGHSCORES]\r\nPoints5= 3000\r\n";
    writeAll(path, small);
    const QByteArray folderName = QFile::encodeName(folder), pathName = QFile::encodeName(path);
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    // As root, the folder and the file are handed to another user, and the child switches to that
    // user, so the read-only folder really does block new files beside the profile.
    if (::geteuid() == 0) {
        QCOMPARE(::chown(folderName.constData(), 65534, 65534), 0);
        QCOMPARE(::chown(pathName.constData(), 65534, 65534), 0);
    }
    // 0555 lets the folder be listed and entered but not written.
    QCOMPARE(::chmod(folderName.constData(), 0555), 0);
    // The child reports through its exit status: 0 when the longer write failed and the shorter
    // succeeded, 1 when the longer succeeded, 2 when the shorter failed, and 3 when switching user
    // failed.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        // The limit is the file's current 29 bytes. " 30000" would make the file 30 bytes, which
        // does not fit, while " 3" shrinks it to 26.
        FileSizeLimit full(rlim_t(small.size()));
        const bool longer = profileWriteString("HIGHSCORES", "Points5", " 30000", path);
        const bool shorter = profileWriteString("HIGHSCORES", "Points5", " 3", path);
        ::_exit(longer ? 1 : shorter ? 0 : 2);
    }
    int status = 0;
    // waitpid returns the child's id once it has ended.
    QCOMPARE(::waitpid(child, &status, 0), child);
    ::chmod(folderName.constData(), 0755);
    // An abnormal end of the child fails here, before its exit code is read.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // The longer value did not fit and changed nothing; the shorter one was written.
    QCOMPARE(readAll(path), QByteArray("[HIGHSCORES]\r\nPoints5= 3\r\n"));
}

void TestProfile::linesWithoutTheirClosingMarkStayCheapToRead()
{
    // Every line opens a section or lacks its "=", and the mark it lacks comes only at the very
    // end: a search that ran past its own line would go over the whole file once per line.
    QByteArray openBrackets;
    // Each "[\n" line lacks its "]" until the single "]" after the last one. Staying 64 bytes
    // under the limit keeps the file small enough to be loaded.
    while (openBrackets.size() < ProfileMaxBytes - 64)
        openBrackets += "[\n";
    writeAll(m_path, openBrackets + "]");
    QCOMPARE(get("SETTINGS", "Language", m_path), QString());

    QByteArray noEquals = "[SETTINGS]\n";
    while (noEquals.size() < ProfileMaxBytes - 64)
        noEquals += "x\n";
    writeAll(m_path, noEquals + "=");
    QCOMPARE(get("SETTINGS", "Language", m_path), QString());
    // Even with this file the write succeeds, and the key can be read back.
    QVERIFY(profileWriteString("SETTINGS", "Language", "GERMAN", m_path));
    QCOMPARE(get("SETTINGS", "Language", m_path), QString("GERMAN"));
}

// No QApplication is needed, as these tests show no widgets.
QTEST_GUILESS_MAIN(TestProfile)
#include "test_profile.moc"
