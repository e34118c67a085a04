// The settings file as the windows use it: first start, trimmed and cut values, keys written in
// another case than they are read, high-score points with their sign blank, failed writes.
#include "common/FileBytes.h"
#include "common/FileSizeLimit.h"
#include "support/IniHandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace IniHandler;

class TestIniHandler : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, so every test starts with IniPath pointing at
    // a file in the temporary folder that does not exist yet.
    void init()
    {
        QVERIFY(m_dir.isValid());
        IniPath = m_dir.filePath(QStringLiteral("Ostrel.ini"));
        QFile::remove(IniPath);
    }

    void firstStartReadsEveryKeyAsEmpty();
    void valuesAreTrimmedAndCutTo255Characters();
    void valuesKeepTheirLetterCase();
    void keysWrittenInAnotherCaseUpdateTheEntryTheyAreReadFrom();
    void pointsKeepTheirSignBlankInTheFile();
    void unloadWritesLeaveOtherLinesAsTheyAre();
    void failedWritesReturnFalseAndChangeNothing();
    void settingsLeaveAFolderTheUserCannotWriteForTheConfigFolder();
    void theFirstStartCopyIsMadeWholeOrNotAtAll();

private:
    // One temporary folder serves every test, so files and folders left by one test remain for the
    // next; the later tests use distinct folder names, such as "program" and "shipped", or
    // "config" and "config2".
    QTemporaryDir m_dir;
};

// With no settings file, every key reads as empty, IniResult is 0, and reading alone never creates
// the file.
void TestIniHandler::firstStartReadsEveryKeyAsEmpty()
{
    for (const char *key : {"Language", "TWOPlayers", "TimeLimit", "Sound", "LogFile", "P2PColor",
                            "P2PTimeout", "Playername", "LastIP", "PortRed"})
        QCOMPARE(ReadIni("SETTINGS", key), QString());
    QCOMPARE(ReadIni("HIGHSCORES", "Points1"), QString());
    QCOMPARE(IniResult, QVariant(0));
    QVERIFY(!QFile::exists(IniPath));
}

void TestIniHandler::valuesAreTrimmedAndCutTo255Characters()
{
    // The value is 258 characters: 255 'n' followed by "CUT". The read keeps the first 255, so
    // "CUT" is lost, and IniResult reports the length returned (3 for "OFF", 255 here).
    const QByteArray longName = QByteArray(255, 'n') + "CUT";
    writeAll(IniPath, "[SETTINGS]\r\nTimeLimit=   OFF   \r\nPlayername=" + longName + "\r\nLastIP=\r\n");
    QCOMPARE(ReadIni("SETTINGS", "TimeLimit"), QString("OFF"));
    QCOMPARE(IniResult, QVariant(3));
    QCOMPARE(ReadIni("SETTINGS", "Playername"), QString(255, QLatin1Char('n')));
    QCOMPARE(IniResult, QVariant(255));
    QCOMPARE(ReadIni("SETTINGS", "LastIP"), QString());
    // Section and key names are matched without regard to letter case.
    QCOMPARE(ReadIni("settings", "timelimit"), QString("OFF"));

    // 300 characters: the first 255. A blank that the cut leaves at the end stays.
    const QByteArray threeHundred = QByteArray(200, 'a') + QByteArray(100, 'b');
    // The value is 254 'c', two blanks and "dd", 258 characters in all. The first 255 end in one
    // blank, and that blank comes back, so trimming happens before the cut.
    const QByteArray blankAtCut = QByteArray(254, 'c') + "  dd";
    writeAll(IniPath, "[SETTINGS]\r\nPlayername=" + threeHundred + "\r\nLastIP=" + blankAtCut + "\r\n");
    QCOMPARE(ReadIni("SETTINGS", "Playername"), QString::fromLatin1(threeHundred.left(255)));
    QCOMPARE(ReadIni("SETTINGS", "LastIP"), QString(254, QLatin1Char('c')) + QLatin1Char(' '));
}

void TestIniHandler::valuesKeepTheirLetterCase()
{
    // The read rules compare TWOPlayers without case and TimeLimit exactly, so the value must
    // come back as it was written.
    writeAll(IniPath, "[SETTINGS]\r\nTWOPlayers=yes\r\nTimeLimit=off\r\n");
    QCOMPARE(ReadIni("SETTINGS", "TWOPlayers"), QString("yes"));
    QCOMPARE(ReadIni("SETTINGS", "TimeLimit"), QString("off"));
}

void TestIniHandler::keysWrittenInAnotherCaseUpdateTheEntryTheyAreReadFrom()
{
    // The file spells the keys "logfile" and "Playername". Writes spelled "Logfile" and
    // "PlayerName" replace those lines in place, keeping the file's spelling and adding no second
    // line.
    writeAll(IniPath, "[SETTINGS]\r\nlogfile=NO\r\nPlayername=Ann\r\n");
    QCOMPARE(ReadIni("SETTINGS", "LogFile"), QString("NO"));
    QVERIFY(WriteIni("SETTINGS", "PlayerName", "Bob"));
    QVERIFY(WriteIni("SETTINGS", "Logfile", "YES"));
    QCOMPARE(readAll(IniPath), QByteArray("[SETTINGS]\r\nlogfile=YES\r\nPlayername=Bob\r\n"));
    QCOMPARE(ReadIni("SETTINGS", "LogFile"), QString("YES"));
    QCOMPARE(ReadIni("SETTINGS", "Playername"), QString("Bob"));
}

void TestIniHandler::pointsKeepTheirSignBlankInTheFile()
{
    // The stored value " 4500" reads back trimmed to "4500". Writing " 4500" again leaves the file
    // byte for byte as it was.
    writeAll(IniPath, "[HIGHSCORES]\r\nPlayer3=Cy\r\nPoints3= 4500\r\n");
    QCOMPARE(ReadIni("HIGHSCORES", "Points3"), QString("4500"));
    QVERIFY(WriteIni("HIGHSCORES", "Points3", " 4500"));
    QCOMPARE(readAll(IniPath), QByteArray("[HIGHSCORES]\r\nPlayer3=Cy\r\nPoints3= 4500\r\n"));
}

void TestIniHandler::unloadWritesLeaveOtherLinesAsTheyAre()
{
    // The file uses LF line ends and has a comment line and a key the program never reads; all of
    // these must survive the writes below.
    const QByteArray head = "; my notes\n[SETTINGS]\nLanguage=GERMAN\nExtra=keep me\n";
    writeAll(IniPath, head);
    QVERIFY(WriteIni("SETTINGS", "Sound", "OFF"));
    QVERIFY(WriteIni("SETTINGS", "TWOPlayers", "NO"));
    QVERIFY(WriteIni("SETTINGS", "Language", "ENGLISH"));
    for (int place = 1; place <= 2; ++place) {
        QVERIFY(WriteIni("HIGHSCORES", QStringLiteral("Player%1").arg(place), QString::fromUtf8("Zoë")));
        QVERIFY(WriteIni("HIGHSCORES", QStringLiteral("Points%1").arg(place), " 0"));
    }
    // Language is rewritten on its own line and keeps its LF. New keys follow the section's last
    // line, and the missing HIGHSCORES section is added at the end, both with CRLF. "Zoë" is
    // stored as the single Latin-1 byte 0xEB.
    QCOMPARE(readAll(IniPath), QByteArray("; my notes\n[SETTINGS]\nLanguage=ENGLISH\nExtra=keep me\n"
                                          "Sound=OFF\r\nTWOPlayers=NO\r\n"
                                          "[HIGHSCORES]\r\nPlayer1=Zo\xEB\r\nPoints1= 0\r\n"
                                          "Player2=Zo\xEB\r\nPoints2= 0\r\n"));
    QCOMPARE(ReadIni("HIGHSCORES", "Player2"), QString::fromUtf8("Zoë"));
}

void TestIniHandler::failedWritesReturnFalseAndChangeNothing()
{
    // The folder in this path does not exist, so every write fails and must not create the folder.
    IniPath = m_dir.filePath(QStringLiteral("no such folder/Ostrel.ini"));
    QVERIFY(!WriteIni("SETTINGS", "Language", "GERMAN"));
    // An empty value is no excuse to report a failed write as done.
    QVERIFY(!WriteIni("SETTINGS", "LastIP", ""));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("no such folder"))));
    QCOMPARE(ReadIni("SETTINGS", "Language"), QString());

    // Here IniPath names a folder, so the file cannot be written or read.
    IniPath = m_dir.filePath(QStringLiteral("a folder"));
    QVERIFY(QDir().mkpath(IniPath));
    QVERIFY(!WriteIni("SETTINGS", "Language", "GERMAN"));
    QCOMPARE(ReadIni("SETTINGS", "Language"), QString());
}

void TestIniHandler::settingsLeaveAFolderTheUserCannotWriteForTheConfigFolder()
{
    const QString program = m_dir.filePath(QStringLiteral("program"));
    const QString config = m_dir.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(program));
    const QByteArray shipped = "[HIGHSCORES]\r\nPlayer1=Ada\r\nPoints1= 12500\r\n";
    writeAll(program + "/Ostrel.ini", shipped);
    // This makes the shipped file read-only for everyone.
    QVERIFY(QFile::setPermissions(program + "/Ostrel.ini", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // XDG_CONFIG_HOME is saved here and restored at the end, because the user's copy is expected
    // under it at "Ostrel/Ostrel.ini".
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));

    // A portable copy the user may write keeps its file beside the program.
    QFile::setPermissions(program + "/Ostrel.ini", QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(settingsPathFor(program, true), program + "/Ostrel.ini");
    QFile::setPermissions(program + "/Ostrel.ini", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    // Installed (or, for an ordinary user, a read-only folder): the user's own copy of the
    // shipped file, writable, in a folder made for it.
    const QString own = config + "/Ostrel/Ostrel.ini";
    // Root is not held back by folder permissions, so the read-only-folder case is checked only
    // for other users.
    if (::geteuid() != 0) {
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        QCOMPARE(settingsPathFor(program, true), own);
        // Write permission is given back so the rest of the test and the temporary folder's
        // cleanup can work, and the copy is removed so the call below has to make it again.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(own);
    }
    // With false, the user's config copy is used even though the program folder is writable, and
    // it is first filled with the shipped bytes.
    IniPath = settingsPathFor(program, false);
    QCOMPARE(IniPath, own);
    QCOMPARE(readAll(own), shipped);
    QVERIFY(WriteIni("SETTINGS", "Language", "GERMAN"));
    // Later starts keep what the user's file holds.
    QCOMPARE(settingsPathFor(program, false), own);
    QCOMPARE(ReadIni("SETTINGS", "Language"), QStringLiteral("GERMAN"));
    QCOMPARE(ReadIni("HIGHSCORES", "Points1"), QStringLiteral("12500"));
    QCOMPARE(readAll(program + "/Ostrel.ini"), shipped);

    qputenv("XDG_CONFIG_HOME", savedConfig);
}

void TestIniHandler::theFirstStartCopyIsMadeWholeOrNotAtAll()
{
    const QString program = m_dir.filePath(QStringLiteral("shipped"));
    const QString config = m_dir.filePath(QStringLiteral("config2"));
    QVERIFY(QDir().mkpath(program));
    QByteArray shipped = "[SETTINGS]\r\nLanguage=GERMAN\r\n[HIGHSCORES]\r\nPlayer1=Ada\r\nPoints1= 12500\r\n";
    // The 200-character name makes the file 282 bytes, past the 100-byte limit below, so the copy
    // cannot be written whole.
    shipped += "Player2=" + QByteArray(200, 'b') + "\r\n";
    writeAll(program + "/Ostrel.ini", shipped);
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString own = config + "/Ostrel/Ostrel.ini";
    // This clears any failure recorded by earlier tests, so the check below sees only this test's
    // failure.
    takeWriteFailure();

    // A full disk: no copy, and the program folder's settings are read all the same.
    {
        // Inside this block, files are held to 100 bytes, which makes the copy fail with "File too
        // large".
        FileSizeLimit full(100);
        // The path still names the user's copy even though making it failed; reads fall back to
        // the program folder's file, and no partial copy is left behind.
        IniPath = settingsPathFor(program, false);
        QCOMPARE(IniPath, own);
        QVERIFY(!QFile::exists(own));
        QCOMPARE(ReadIni("HIGHSCORES", "Points1"), QStringLiteral("12500"));
        // A save tries the copy first and keeps nothing short.
        QVERIFY(!WriteIni("SETTINGS", "Sound", "OFF"));
        QVERIFY(!QFile::exists(own));
    }
    // The recorded failure gives the path and the system's reason. Taking it clears it, so a
    // second take returns nothing.
    const auto failure = takeWriteFailure();
    QVERIFY(failure);
    QCOMPARE(failure->path, own);
    QCOMPARE(failure->cause, QStringLiteral("File too large"));
    QVERIFY(!takeWriteFailure());

    // An empty copy left by an earlier full disk is no copy: the next start makes it whole.
    writeAll(own, QByteArray());
    // An empty file counts as no copy, so it is replaced by the whole shipped file.
    QCOMPARE(settingsPathFor(program, false), own);
    QCOMPARE(readAll(own), shipped);
    QCOMPARE(ReadIni("SETTINGS", "Language"), QStringLiteral("GERMAN"));
    QVERIFY(WriteIni("SETTINGS", "Sound", "OFF"));
    QCOMPARE(ReadIni("HIGHSCORES", "Player1"), QStringLiteral("Ada"));

    qputenv("XDG_CONFIG_HOME", savedConfig);
}

// This generates a main function that runs every private slot as a test without a GUI application.
QTEST_GUILESS_MAIN(TestIniHandler)
#include "test_inihandler.moc"
