// The connection dialog: its first-start defaults, the read rules of its stored fields, the
// store at unload, and the connection wait ending on a link, on Cancel, on a refusal and on the
// timeout, against real loopback sockets.
#include "DialogFixture.h"

#include "game/net/DialogPelkin.h"

#include "platform/MousePointer.h"
#include "platform/WindowFrame.h"
#include "platform/Twips.h"
#include "common/FileSizeLimit.h"
#include "common/ModalAnswerer.h"
#include "common/NoLowPorts.h"
#include "common/ScriptedMsgBoxes.h"
#include "common/TypeText.h"
#include "platform/Ansi.h"

#include <QClipboard>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>

using gamenet::Peer2Peer;

namespace {
// The lines of the settings file after its [SETTINGS] line, CR LF removed.
QStringList settingsLines(const QByteArray &file)
{
    // The file is read as Latin-1 and split on CR LF with empty lines skipped; without a
    // [SETTINGS] line the list is empty, and keys keep the case the file gives them.
    QStringList lines = QString::fromLatin1(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const qsizetype at = lines.indexOf(QStringLiteral("[SETTINGS]"));
    return at < 0 ? QStringList() : lines.mid(at + 1);
}
} // namespace

// The slots are defined below; storedFieldsFollowTheirReadRules_data supplies one row per case to
// storedFieldsFollowTheirReadRules.
class TestConnectionDialog : public QObject {
    Q_OBJECT
private slots:
    void firstStartShowsDefaultsAndStoresThemInOrder();
    void storedFieldsFollowTheirReadRules_data();
    void storedFieldsFollowTheirReadRules();
    void keysWrittenInAnotherCaseUpdateTheSameEntry();
    void aSaveThatFailsOnAFullDiskIsToldOnce();
    void foldingAndStandardValues();
    void foldedDialogShowsNothingOfTheAdvancedPartWhateverTheFrame();
    void redSideWaitEndsWhenThePeerJoins();
    void yellowSideWaitEndsWhenTheConnectionIsMade();
    void cancelDuringTheWaitEndsItWithoutTimeoutMessage();
    void refusedConnectionEndsTheWaitWithoutTimeoutMessage();
    void timeoutDisconnectsAndReports();
    void hostingOnAPortTheUserMayNotOpenEndsTheAttemptAtOnce();
    void aPortTheControlRefusesIsNotStored();
    void negativeTimeoutMakesNoPass();
    void onlyBlanksLeaveTheRemoteHostAlone();
    void theNameKeptIsTheNameShown();
    void thePortIsTheNumberShownOrRefused();
    void netgameCommandWithoutLinkKeepsTheWindow();
    void netgameCommandWithLinkEnlargesTheWindow();
};

// ResultNotified and NetworkGame are set first so the check after newDialog() shows the dialog
// resetting them to 0 and false.
void TestConnectionDialog::firstStartShowsDefaultsAndStoresThemInOrder()
{
    DialogFixture f;
    f.w->menLangEnglish_Click();
    f.n().ResultNotified = 2;
    f.n().NetworkGame = true;
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    QCOMPARE(f.n().ResultNotified, int16_t(0));
    QVERIFY(!f.n().NetworkGame);
    QCOMPARE(d.windowTitle(), QStringLiteral("TCP/IP - Connection"));
    QCOMPARE(d.txtName()->text(), QString());
    QCOMPARE(d.txtIP()->text(), QString());
    QVERIFY(d.optColor(0)->isChecked());
    // Red is chosen by default, and the address box is enabled only on the yellow side.
    QVERIFY(!d.txtIP()->isEnabled());
    QVERIFY(d.chkLogfile()->isChecked());
    QCOMPARE(d.txtPort(0)->text(), QStringLiteral("1001"));
    QCOMPARE(d.txtTimeout()->text(), QStringLiteral("180"));
    // 2100 twips is the folded height; unfolding grows the dialog to 3270.
    QCOMPARE(d.heightTwips(), 2100);
    QCOMPARE(d.cmdAdvanced()->text(), QStringLiteral("Advanced >>"));

    // Unload writes six keys in a fixed order, even when no field was changed.
    d.Unload();
    QVERIFY(d.unloaded());
    QCOMPARE(settingsLines(f.iniFile()).mid(0, 6),
             (QStringList{"P2PColor=RED", "PortRed=1001", "PlayerName=", "LastIP=", "P2PTimeout=180",
                          "Logfile=YES"}));
}

// Each row gives one stored line and what the dialog must show for it; unlisted fields keep the
// defaults 1001, 180, red and a checked log box.
void TestConnectionDialog::storedFieldsFollowTheirReadRules_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<bool>("logChecked");
    // A port takes its digits up to the first letter with blanks skipped ("2000abc" gives 2000, "
    // 20 01" gives 2001); no digits fall back to 1001. A timeout of 0 or one too large for any
    // range falls back to 180, while "12.5s" keeps 12.5 and "1e2" reads as 100.
    QTest::newRow("port with letters after it") << QByteArray("PortRed=2000abc\r\n") << "2000" << "180" << false << true;
    QTest::newRow("port of letters only") << QByteArray("PortRed=abc\r\n") << "1001" << "180" << false << true;
    QTest::newRow("port with blanks inside") << QByteArray("PortRed= 20 01\r\n") << "2001" << "180" << false << true;
    QTest::newRow("timeout 0") << QByteArray("P2PTimeout=0\r\n") << "1001" << "180" << false << true;
    QTest::newRow("timeout with a fraction") << QByteArray("P2PTimeout=12.5s\r\n") << "1001" << "12.5" << false << true;
    QTest::newRow("timeout in exponent form") << QByteArray("P2PTimeout=1e2\r\n") << "1001" << "100" << false << true;
    QTest::newRow("timeout beyond any range") << QByteArray("P2PTimeout=9e99999\r\n") << "1001" << "180" << false << true;
    // Only "YELLOW" in capitals picks yellow, and only "NO" in capitals clears the log box; the
    // key "LogFile" still matches the stored "Logfile".
    QTest::newRow("yellow") << QByteArray("P2PColor=YELLOW\r\n") << "1001" << "180" << true << true;
    QTest::newRow("yellow in small letters is red") << QByteArray("P2PColor=yellow\r\n") << "1001" << "180" << false << true;
    QTest::newRow("log NO") << QByteArray("LogFile=NO\r\n") << "1001" << "180" << false << false;
    QTest::newRow("log no in small letters checks") << QByteArray("LogFile=no\r\n") << "1001" << "180" << false << true;
}

void TestConnectionDialog::storedFieldsFollowTheirReadRules()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, port);
    QFETCH(QString, timeout);
    QFETCH(bool, yellow);
    QFETCH(bool, logChecked);
    // The key "Playername" differs in case from "PlayerName", and the value "  Ann " is read
    // without its blanks.
    DialogFixture f(QByteArray("[SETTINGS]\r\nPlayername=  Ann \r\nLastIP=10.0.0.7\r\n" + ini).constData());
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    QCOMPARE(d.txtPort(0)->text(), port);
    QCOMPARE(d.txtTimeout()->text(), timeout);
    QCOMPARE(d.optColor(1)->isChecked(), yellow);
    QCOMPARE(d.txtIP()->isEnabled(), yellow);
    QCOMPARE(d.chkLogfile()->isChecked(), logChecked);
    QCOMPARE(d.txtName()->text(), QStringLiteral("Ann")); // the settings file trims values
    QCOMPARE(d.txtIP()->text(), QStringLiteral("10.0.0.7"));
}

// Unload must rewrite the existing lowercase keys in place instead of adding a second entry, so
// each key shows once, in the file's own case.
void TestConnectionDialog::keysWrittenInAnotherCaseUpdateTheSameEntry()
{
    DialogFixture f("[SETTINGS]\r\nlogfile=NO\r\nplayername=Bob\r\n");
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    QVERIFY(!d.chkLogfile()->isChecked());
    QCOMPARE(d.txtName()->text(), QStringLiteral("Bob"));
    d.txtName()->setText(QStringLiteral("Rita"));
    d.Unload();
    const QStringList lines = settingsLines(f.iniFile());
    QCOMPARE(lines.filter(QRegularExpression("^logfile=", QRegularExpression::CaseInsensitiveOption)),
             QStringList{"logfile=NO"});
    QCOMPARE(lines.filter(QRegularExpression("^playername=", QRegularExpression::CaseInsensitiveOption)),
             QStringList{"playername=Rita"});
}

// The name makes the new settings longer than the old file, and the old file's length is the size
// limit, so the write fails.
void TestConnectionDialog::aSaveThatFailsOnAFullDiskIsToldOnce()
{
    const char *stored = "[SETTINGS]\r\nLanguage=ENGLISH\r\nPlayerName=Bob\r\n";
    DialogFixture f(stored);
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.txtName()->setText(QStringLiteral("Rita with a long name"));
    ScriptedMsgBoxes boxes;
    {
        // The limit holds only inside this block, so the checks after it read the file freely.
        FileSizeLimit full(qstrlen(stored));
        d.Unload();
    }
    // The failed save leaves the old bytes as they were and shows exactly one box naming the
    // settings path and the reason.
    QCOMPARE(f.iniFile(), QByteArray(stored));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.shown()[0].prompt, "The settings and high scores could not be saved in " + IniHandler::IniPath
                                          + ": File too large");
}

// With German chosen, unfolding shows "<< Normal" and the larger height; the standard button
// resets the stored 2000 and 20 to 1001 and 180.
void TestConnectionDialog::foldingAndStandardValues()
{
    DialogFixture f("[SETTINGS]\r\nPortRed=2000\r\nP2PTimeout=20\r\n");
    f.w->menLanGerman_Click();
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    QCOMPARE(d.cmdAdvanced()->text(), QStringLiteral("Erweitert >>"));
    d.cmdAdvanced()->click();
    QCOMPARE(d.heightTwips(), 3270);
    QCOMPARE(d.cmdAdvanced()->text(), QStringLiteral("<< Normal"));
    d.cmdStandardports()->click();
    QCOMPARE(d.txtPort(0)->text(), QStringLiteral("1001"));
    QCOMPARE(d.txtTimeout()->text(), QStringLiteral("180"));
    d.cmdAdvanced()->click();
    QCOMPARE(d.heightTwips(), 2100);

    // Choosing yellow enables the address box and keeps its text.
    d.txtIP()->setText(QStringLiteral("host"));
    d.optColor(1)->click();
    QVERIFY(d.txtIP()->isEnabled());
    d.optColor(0)->click();
    QVERIFY(!d.txtIP()->isEnabled());
    QCOMPARE(d.txtIP()->text(), QStringLiteral("host"));

    // The length limits hold for typing only.
    d.txtTimeout()->clear();
    // The timeout box takes at most 3 typed characters, so "12345" keeps "123".
    QTest::keyClicks(d.txtTimeout(), "12345");
    QCOMPARE(d.txtTimeout()->text(), QStringLiteral("123"));
}

void TestConnectionDialog::foldedDialogShowsNothingOfTheAdvancedPartWhateverTheFrame()
{
    DialogFixture f;
    f.w->menLanGerman_Click();
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The folded dialog's outer height less the frame that a window manager draws above and
    // below (none, a 20-pixel title bar, a 20-pixel title bar and a 5-pixel border) is what
    // its inside shows: below the fourth row only the dialog's ground.
    const int outer = platform::twipsToPixels(2100);
    const int below = d.cmdAdvanced()->geometry().bottom() + 1;
    const QColor ground = d.palette().color(QPalette::Window);
    for (int frame : {0, 20, 25}) {
        d.setFixedHeight(outer - frame);
        const QImage shot = d.grab().toImage();
        int marked = 0;
        for (int y = below; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                marked += shot.pixelColor(x, y) != ground;
        QVERIFY2(marked == 0, qPrintable(QStringLiteral("frame %1: %2 pixels of the advanced part").arg(frame).arg(marked)));
    }
    // Unfolded, the advanced part shows; folded again, it goes.
    d.cmdAdvanced()->click();
    QVERIFY(d.Frame1()->isVisible());
    QVERIFY(d.txtPort(0)->isVisible());
    d.cmdAdvanced()->click();
    QVERIFY(!d.Frame1()->isVisible());
}

// The single-shot fires while cmdConnect_Click is still waiting, checks the waiting state, renames
// and lets a peer join on the free port.
void TestConnectionDialog::redSideWaitEndsWhenThePeerJoins()
{
    DialogFixture f;
    ScriptedMsgBoxes boxes;
    const quint16 port = freePort();
    testing::control<QAction>(f.w.get(), "menOnePlayer")->setChecked(true);
    testing::control<QAction>(f.w.get(), "menTimeLimit")->setEnabled(true);
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.txtName()->setText(QStringLiteral(" Ann "));
    d.txtIP()->setText(QStringLiteral("10.9.9.9")); // red: not used, stored all the same
    d.txtPort(0)->setText(QString::number(port));
    d.txtTimeout()->setText(QStringLiteral("20"));
    f.n().GamesWon = {3, 4};
    QTcpSocket peer;
    bool waitingDuringAttempt = false;
    QTimer::singleShot(100, [&] {
        // During the wait the attempt is marked Connecting, the connect button and the advanced
        // frame are disabled, the name box stays enabled and the pointer is the hourglass.
        waitingDuringAttempt = f.n().Connecting && !d.cmdConnect()->isEnabled() && !d.Frame1()->isEnabled()
                            && d.txtName()->isEnabled() && platform::mousePointer() == platform::vbHourglass;
        // Changes during the wait do not touch the running attempt; they are stored at the end.
        d.txtName()->setText(QStringLiteral("Zed"));
        peer.connectToHost(QHostAddress::LocalHost, port);
    });
    d.cmdConnect_Click();
    QVERIFY(waitingDuringAttempt);
    QVERIFY(f.n().NetworkGame);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!f.n().Connecting);
    QVERIFY(d.unloaded());
    // The own nick is the name as it was when Connect was pressed, blanks included; the later
    // "Zed" reaches only the stored settings.
    QCOMPARE(f.n().Nick[0], QStringLiteral(" Ann "));
    QCOMPARE(f.n().Nick[1], QString());
    // A new link resets both win counts to 0, and the red side leaves the remote host empty.
    QCOMPARE(f.n().GamesWon[0], 0.0f);
    QCOMPARE(f.n().GamesWon[1], 0.0f);
    QVERIFY(f.n().LocalIsRed);
    QVERIFY(!testing::control<QAction>(f.w.get(), "menOnePlayer")->isChecked());
    QVERIFY(!testing::control<QAction>(f.w.get(), "menTimeLimit")->isEnabled());
    QCOMPARE(platform::mousePointer(), int(platform::vbDefault));
    QCOMPARE(gamenet::dialogpelkin::getText(f.w->Pelkin(), HX_DISPID_RemoteHost), QString());
    const QStringList stored = settingsLines(f.iniFile());
    QVERIFY(stored.contains(QStringLiteral("PlayerName=Zed")));
    QVERIFY(stored.contains(QStringLiteral("LastIP=10.9.9.9")));
    // CloseConnection releases the socket so it does not outlive this case.
    f.w->net().CloseConnection();
}

// On the yellow side the dialog connects out to the local listener; the remote host takes the
// typed address and YELLOW is stored first.
void TestConnectionDialog::yellowSideWaitEndsWhenTheConnectionIsMade()
{
    DialogFixture f;
    ScriptedMsgBoxes boxes;
    QTcpServer listener;
    QVERIFY(listenLow(listener));
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.optColor(1)->click();
    d.txtIP()->setText(QStringLiteral("127.0.0.1"));
    d.txtPort(0)->setText(QString::number(listener.serverPort()));
    d.txtTimeout()->setText(QStringLiteral("20"));
    d.cmdConnect_Click();
    QVERIFY(f.n().NetworkGame);
    QVERIFY(!f.n().LocalIsRed);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(listener.waitForNewConnection(2000) || listener.hasPendingConnections());
    QCOMPARE(settingsLines(f.iniFile()).first(), QStringLiteral("P2PColor=YELLOW"));
    QCOMPARE(gamenet::dialogpelkin::getText(f.w->Pelkin(), HX_DISPID_RemoteHost), QStringLiteral("127.0.0.1"));
    f.w->net().CloseConnection();
}

// The 600-second timeout leaves Cancel as the only way out. Neither Cancel nor the close box
// unloads the dialog at once: the wait notices CancelConnect, ends and unloads it, with no timeout
// box.
void TestConnectionDialog::cancelDuringTheWaitEndsItWithoutTimeoutMessage()
{
    DialogFixture f;
    ScriptedMsgBoxes boxes;
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.txtPort(0)->setText(QString::number(freePort()));
    d.txtTimeout()->setText(QStringLiteral("600"));
    bool stillOpenAfterCancel = false;
    QTimer::singleShot(100, [&] {
        d.cmdCancel()->click();
        stillOpenAfterCancel = !d.unloaded();
        // The window's close box during the wait cancels too, and leaves the wait to end it.
        d.close();
        stillOpenAfterCancel = stillOpenAfterCancel && !d.unloaded();
    });
    d.cmdConnect_Click();
    QVERIFY(stillOpenAfterCancel);
    QVERIFY(f.n().CancelConnect);
    QVERIFY(!f.n().NetworkGame);
    QVERIFY(!f.n().Connecting);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(d.unloaded());
}

// Nothing listens on the free port, so the attempt is refused; the session records error 10061,
// and the wait ends at once with no timeout box.
void TestConnectionDialog::refusedConnectionEndsTheWaitWithoutTimeoutMessage()
{
    DialogFixture f;
    ScriptedMsgBoxes boxes;
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.optColor(1)->click();
    d.txtIP()->setText(QStringLiteral("127.0.0.1"));
    d.txtPort(0)->setText(QString::number(freePort()));
    d.txtTimeout()->setText(QStringLiteral("600"));
    d.cmdConnect_Click();
    QVERIFY(f.w->dialogSession->errors.contains(10061));
    QVERIFY(!f.n().NetworkGame);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(d.unloaded());
}

// A typed timeout of 0 is used as it is (only a stored 0 falls back to 180), so the wait ends with
// one OK-only box naming 0 seconds.
void TestConnectionDialog::timeoutDisconnectsAndReports()
{
    DialogFixture f;
    f.w->menLangEnglish_Click();
    ScriptedMsgBoxes boxes;
    const quint16 port = freePort();
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.txtPort(0)->setText(QString::number(port));
    d.txtTimeout()->setText(QStringLiteral("0"));
    d.cmdConnect_Click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.shown().at(0).prompt, QStringLiteral("Timeout! - Connection was not available for 0 seconds!"));
    QCOMPARE(boxes.shown().at(0).style, int(platform::vbOKOnly));
    QVERIFY(!f.n().NetworkGame);
    QVERIFY(d.unloaded());
    QVERIFY(!f.n().Connecting);
    QCOMPARE(platform::mousePointer(), int(platform::vbDefault));
}

void TestConnectionDialog::hostingOnAPortTheUserMayNotOpenEndsTheAttemptAtOnce()
{
    // When low ports are open to this user, the refusal cannot be shown and the case is skipped.
    NoLowPorts user; // the default port 1001, as a user without root meets it
    if (!user.refuses())
        QSKIP("every user may open low ports on this system");
    DialogFixture f;
    ScriptedMsgBoxes boxes;
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    QCOMPARE(d.txtPort(0)->text(), QStringLiteral("1001"));
    d.txtTimeout()->setText(QStringLiteral("20"));
    {
        // ModalAnswerer answers the error box with Abort and keeps its title and text for the
        // checks that follow.
        ModalAnswerer abort(QMessageBox::Abort);
        d.cmdConnect_Click();
        QVERIFY(abort.answered());
        QCOMPARE(abort.title(), QStringLiteral("Fehler in: (Harbex) Sub ActivatePort"));
        QCOMPARE(abort.text(), QStringLiteral("Fehler-Nr: 10013\r\nFehler     : Permission denied"));
    }
    // No wait for a peer who cannot come: the dialog is ready for another port.
    QVERIFY(!d.unloaded());
    QVERIFY(!f.n().Connecting);
    QVERIFY(!f.n().NetworkGame);
    QCOMPARE(boxes.count(), 0); // no timeout message
    QCOMPARE(platform::mousePointer(), int(platform::vbDefault));
    const QList<QWidget *> ready{d.cmdConnect(), d.cmdAdvanced(), d.cmdFindIP(), d.Frame1(), d.cmdStandardports()};
    for (QWidget *control : ready)
        QVERIFY2(control->isEnabled(), qPrintable(control->metaObject()->className()));

    // Under "Advanced" the user takes a port of their own, and a peer joins there.
    d.cmdAdvanced()->click();
    const quint16 port = freePort();
    d.txtPort(0)->setText(QString::number(port));
    QTcpSocket peer;
    QTimer::singleShot(100, [&] { peer.connectToHost(QHostAddress::LocalHost, port); });
    d.cmdConnect_Click();
    QVERIFY(f.n().NetworkGame);
    QVERIFY(d.unloaded());
    QCOMPARE(boxes.count(), 0);
    QVERIFY(settingsLines(f.iniFile()).contains(QStringLiteral("PortRed=%1").arg(port)));
    f.w->net().CloseConnection();
}

// The control refuses port 40000 with error 380; the dialog stays open, and on Cancel the stored
// port remains 2000 while the name change is still stored.
void TestConnectionDialog::aPortTheControlRefusesIsNotStored()
{
    DialogFixture f("[SETTINGS]\r\nPortRed=2000\r\nP2PColor=YELLOW\r\n");
    ScriptedMsgBoxes boxes;
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.txtIP()->setText(QStringLiteral("127.0.0.1"));
    d.txtPort(0)->setText(QStringLiteral("40000"));
    d.txtTimeout()->setText(QStringLiteral("20"));
    {
        ModalAnswerer abort(QMessageBox::Abort);
        d.cmdConnect_Click();
        QVERIFY(abort.answered());
        QCOMPARE(abort.text(), QStringLiteral("Fehler-Nr: 380\r\nFehler     : Invalid property value"));
    }
    QVERIFY(!d.unloaded());
    QVERIFY(d.cmdConnect()->isEnabled());
    QCOMPARE(boxes.count(), 0);
    d.txtName()->setText(QStringLiteral("Bea"));
    d.cmdCancel()->click();
    QVERIFY(d.unloaded());
    const QStringList stored = settingsLines(f.iniFile());
    QVERIFY(stored.contains(QStringLiteral("PortRed=2000")));
    QVERIFY(!stored.join(QLatin1Char(' ')).contains(QStringLiteral("40000")));
    QVERIFY(stored.contains(QStringLiteral("PlayerName=Bea"))); // the other fields are stored as ever
}

void TestConnectionDialog::negativeTimeoutMakesNoPass()
{
    DialogFixture f;
    f.w->menLanGerman_Click();
    ScriptedMsgBoxes boxes;
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.txtPort(0)->setText(QString::number(freePort()));
    d.txtTimeout()->setText(QStringLiteral("-5"));
    QElapsedTimer clock;
    clock.start();
    d.cmdConnect_Click();
    QVERIFY(clock.elapsed() < 500); // no one-second pass ran
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.shown().at(0).prompt,
             QStringLiteral("Timeout! - Verbindung konnte nicht während -5 Sekunden hergestellt werden!"));
    // The negative value is kept in ConnectTimeout and shows as is in the German timeout text.
    QCOMPARE(f.n().ConnectTimeout, int16_t(-5));
}

// The timeout of -1 ends each attempt at once with a timeout box; each dialog lives only inside
// its own block.
void TestConnectionDialog::onlyBlanksLeaveTheRemoteHostAlone()
{
    DialogFixture f;
    ScriptedMsgBoxes boxes;
    {
        auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
        d.optColor(1)->click();
        d.txtIP()->setText(QStringLiteral("   "));
        d.txtPort(0)->setText(QString::number(freePort()));
        d.txtTimeout()->setText(QStringLiteral("-1"));
        d.cmdConnect_Click();
    }
    // An address of plain blanks is not handed to the control, so RemoteHost stays empty.
    QCOMPARE(gamenet::dialogpelkin::getText(f.w->Pelkin(), HX_DISPID_RemoteHost), QString());
    {
        // A tab is no blank: the text goes to the control as it stands.
        auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
        d.optColor(1)->click();
        d.txtIP()->setText(QStringLiteral(" \t "));
        d.txtPort(0)->setText(QString::number(freePort()));
        d.txtTimeout()->setText(QStringLiteral("-1"));
        d.cmdConnect_Click();
    }
    QCOMPARE(gamenet::dialogpelkin::getText(f.w->Pelkin(), HX_DISPID_RemoteHost), QStringLiteral(" \t "));
    int timeouts = 0;
    for (const auto &box : boxes.shown())
        timeouts += box.prompt.startsWith(QStringLiteral("Timeout! - ")) ? 1 : 0;
    // Each of the two attempts ended with one timeout box.
    QCOMPARE(timeouts, 2);
}

// Only the characters present in the expected text survive typing, and both pasted characters are
// refused; the stored bytes read back through fromAnsi must equal what the box shows.
void TestConnectionDialog::theNameKeptIsTheNameShown()
{
    DialogFixture f;
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    // Letters the settings file and the peer cannot carry are refused as they are typed or pasted.
    testing::typeText(d.txtName(), QStringLiteral("\u015E\u00FCkr\u00FC I\u015F\u0131k \u00E4"));
    QApplication::clipboard()->setText(QStringLiteral("\u65E5\u20AC"));
    d.txtName()->paste();
    QCOMPARE(d.txtName()->text(), QStringLiteral("\u00FCkr\u00FC Ik \u00E4"));
    d.Unload();
    const QByteArray file = f.iniFile();
    // 11 is the length of "PlayerName=", so the value runs from there to the next CR.
    const qsizetype at = file.indexOf("PlayerName=") + 11;
    QCOMPARE(platform::fromAnsi(file.mid(at, file.indexOf('\r', at) - at)), d.txtName()->text());
}

void TestConnectionDialog::thePortIsTheNumberShownOrRefused()
{
    // A stored port with a fraction shows as that number, and Connect refuses it with the box
    // for an invalid port rather than listening on the port it rounds to.
    DialogFixture f("[SETTINGS]\r\nPortRed=30.125\r\nP2PTimeout=1\r\n");
    ScriptedMsgBoxes boxes;
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    QCOMPARE(d.txtPort(0)->text(), QStringLiteral("30.125"));
    {
        ModalAnswerer abort(QMessageBox::Abort);
        d.cmdConnect_Click();
        QVERIFY(abort.answered());
        QCOMPARE(abort.text(), QStringLiteral("Fehler-Nr: 380\r\nFehler     : Invalid property value"));
    }
    QVERIFY(!d.unloaded());
    QCOMPARE(boxes.count(), 0);

    // Typed, the box takes the digits only: a thousands point or a letter never gets in, and
    // the game listens on the port the box shows.
    d.cmdAdvanced()->click();
    d.txtPort(0)->selectAll();
    const QString port = QString::number(freePort());
    testing::typeText(d.txtPort(0), port.left(2) + QLatin1Char('.') + port.mid(2) + QLatin1Char('c'));
    QCOMPARE(d.txtPort(0)->text(), port);
    QTcpSocket peer;
    QTimer::singleShot(100, [&] { peer.connectToHost(QHostAddress::LocalHost, port.toUShort()); });
    d.cmdConnect_Click();
    QVERIFY(f.n().NetworkGame);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(settingsLines(f.iniFile()).contains(QStringLiteral("PortRed=") + port));
    f.w->net().CloseConnection();
}

// whenModal runs its callback once the dialog is shown modally; Cancel there closes it, so no
// dialog child remains and the main window keeps its height.
void TestConnectionDialog::netgameCommandWithoutLinkKeepsTheWindow()
{
    DialogFixture f;
    testing::control<QAction>(f.w.get(), "menOnePlayer")->setChecked(true);
    f.w->AdjustTimebar();
    const int height = f.w->height();
    bool sawDialog = false;
    whenModal<Peer2Peer>([&](Peer2Peer *d) {
        sawDialog = d == f.w->findChild<gamenet::Peer2Peer *>();
        QTest::keyClick(d, Qt::Key_Escape); // Escape presses Cancel
    });
    f.w->menIP_Click();
    QVERIFY(sawDialog);
    QVERIFY(!f.w->findChild<gamenet::Peer2Peer *>());
    QCOMPARE(f.w->height(), height);
    QVERIFY(testing::control<QAction>(f.w.get(), "menOnePlayer")->isChecked());
    QVERIFY(!testing::control<QAction>(f.w.get(), "menTimeLimit")->isEnabled());
    QVERIFY(!f.n().NetworkGame);
    // The dialog stored its fields when it closed.
    QCOMPARE(settingsLines(f.iniFile()).filter("P2PColor=").size(), 1);
}

// Once the link is made, the main window's outer height becomes 8595 twips in pixels.
void TestConnectionDialog::netgameCommandWithLinkEnlargesTheWindow()
{
    DialogFixture f;
    ScriptedMsgBoxes boxes;
    QTcpServer listener;
    QVERIFY(listenLow(listener));
    whenModal<Peer2Peer>([&](Peer2Peer *d) {
        d->optColor(1)->click();
        d->txtIP()->setText(QStringLiteral("127.0.0.1"));
        d->txtPort(0)->setText(QString::number(listener.serverPort()));
        d->txtTimeout()->setText(QStringLiteral("20"));
        QTest::keyClick(d->txtIP(), Qt::Key_Return); // Enter presses Connect
    });
    f.w->menIP_Click();
    QVERIFY(f.n().NetworkGame);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(platform::outerSize(f.w.get()).height(), platform::twipsToPixels(8595));
    f.w->net().CloseConnection();
}

// QTEST_MAIN runs every slot in declaration order; the moc include serves the Q_OBJECT class
// defined in this file.
QTEST_MAIN(TestConnectionDialog)
#include "test_connection_dialog.moc"
