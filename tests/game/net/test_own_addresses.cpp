// The own-address window: the gateway rule on printed route tables (hostile ones included), the
// batch file and its output file in the program folder, the window's rows and its copy buttons.
#include "DialogFixture.h"

#include "common/FileSizeLimit.h"
#include "common/ScriptedMsgBoxes.h"
#include "platform/MousePointer.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>

using gamenet::gatewayInRouteFile;
using gamenet::Peer2Peer;
using gamenet::QorFindIPs;

namespace {
const QByteArray DefaultRouteTable = "===========================================================================\r\n"
                                     "Interface List\r\n"
                                     " 2 ...00 11 22 33 44 55 ...... eth0\r\n"
                                     "===========================================================================\r\n"
                                     "IPv4 Route Table\r\n"
                                     "Active Routes:\r\n"
                                     "Network Destination        Netmask          Gateway       Interface  Metric\r\n"
                                     "          0.0.0.0          0.0.0.0      192.168.1.1    192.168.1.20     20\r\n"
                                     "        127.0.0.0        255.0.0.0        127.0.0.1       127.0.0.1      1\r\n";

// Writes content as IP.TXT in folder, truncating any earlier file, and returns its path. IP.TXT is
// also the name of the route output, so the tests use this to plant stale files. A short write
// stops the whole run through qFatal.
QString writeFile(const QString &folder, const QByteArray &content)
{
    const QString path = QDir(folder).filePath("IP.TXT");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        qFatal("cannot write the route file");
    return path;
}

// Stands in for the route command: checks the batch line, then writes `table` where it points.
struct FakeRoute {
    // A null table, the default, makes the call write nothing. A task of 0 stands for a start that
    // failed, and 7 for a start that succeeded (see the failing case below).
    explicit FakeRoute(const QByteArray &table = QByteArray(), int task = 7) : table(table), task(task) {}
    QByteArray table;
    int task;
    QString batchLine;
    // Keeps the whole batch text in batchLine and returns task unchanged. The output path is the
    // trimmed batch line after its prefix, so "Route print > /w/IP.TXT\r\n" gives "/w/IP.TXT".
    // QByteArray() is null but QByteArray("") is not, so an empty table still creates an empty
    // file.
    int operator()(const QString &batchPath)
    {
        QFile batch(batchPath);
        if (batch.open(QIODevice::ReadOnly))
            batchLine = QString::fromLocal8Bit(batch.readAll());
        if (task == 0 || table.isNull())
            return task;
        const QString target = batchLine.trimmed().mid(QStringLiteral("Route print > ").size());
        QFile out(target);
        if (out.open(QIODevice::WriteOnly))
            out.write(table);
        return task;
    }
};
} // namespace

class TestOwnAddresses : public QObject {
    Q_OBJECT
private slots:
    void gatewayIsTheThirdFieldOfTheFirstFourAddressLine_data();
    void gatewayIsTheThirdFieldOfTheFirstFourAddressLine();
    void hostileRouteFilesNeitherCrashNorHang();
    void ownAddressButtonShowsTheGatewayAndCopiesIt();
    void loopbackGatewayMeansNotYetConnected();
    void failedRouteCommandReportsAndShowsUnknown();
    void aFullWorkFolderNamesTheFileAndNeverShowsAnEmptyGateway();
    void copyingTheHostNameTakesTheControlsName();
    void realRouteTableGivesARow();
};

// Each row gives a table and the gateway expected from it. An empty string means no line
// qualified.
void TestOwnAddresses::gatewayIsTheThirdFieldOfTheFirstFourAddressLine_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("gateway");
    QTest::newRow("default route first") << DefaultRouteTable << "192.168.1.1";
    QTest::newRow("loopback only") << QByteArray("Active Routes:\n127.0.0.0  255.0.0.0  127.0.0.1  127.0.0.1  1\n")
                                   << "127.0.0.1";
    // The first line has only three addresses before its "5", so the third field of the second
    // line is taken.
    QTest::newRow("three addresses are skipped")
        << QByteArray("10.0.0.0 255.0.0.0 10.0.0.1 5\n0.0.0.0 0.0.0.0 10.1.1.1 10.1.1.2 3\n") << "10.1.1.1";
    // "1..2.3.4" still counts as an address because a run of dots is read as a single dot.
    QTest::newRow("runs of dots count as one")
        << QByteArray("1..2.3.4 5.6.7.8 9.9.9.9 1.1.1.1 1\n") << "9.9.9.9";
    // A line whose first character is not a digit is never taken, even when its fields are well
    // formed.
    QTest::newRow("first character not a digit") << QByteArray("x0.0.0.0 0.0.0.0 1.2.3.4 5.6.7.8 1\n") << "";
    QTest::newRow("blanks around and between")
        << QByteArray("   0.0.0.0      0.0.0.0    10.0.0.138   10.0.0.5   1   \r\n") << "10.0.0.138";
    // A lone CR ends a line, so "header" and the route line are read as separate lines.
    QTest::newRow("carriage returns alone end lines")
        << QByteArray("header\r0.0.0.0 0.0.0.0 10.2.2.2 10.2.2.3 1\r") << "10.2.2.2";
    QTest::newRow("empty file") << QByteArray("") << "";
}

void TestOwnAddresses::gatewayIsTheThirdFieldOfTheFirstFourAddressLine()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, gateway);
    QTemporaryDir dir;
    // Each row is written to a fresh temporary folder, so no file is left over between rows.
    QCOMPARE(gatewayInRouteFile(writeFile(dir.path(), table)), gateway);
}

void TestOwnAddresses::hostileRouteFilesNeitherCrashNorHang()
{
    QTemporaryDir dir;
    QElapsedTimer clock;
    clock.start();
    // One line of 100000 dots: far beyond a route line (and beyond what the list tools take).
    QCOMPARE(gatewayInRouteFile(writeFile(dir.path(), QByteArray(100000, '.') + "\n0.0.0.0 0.0.0.0 1.2.3.4 5.6.7.8 1\n")),
             QStringLiteral("1.2.3.4"));
    // A huge line of digits and dots without any line end.
    QCOMPARE(gatewayInRouteFile(writeFile(dir.path(), QByteArray(8 * 1024 * 1024, '1').replace(3, 1, "."))), QString());
    // Binary junk, NULs included, before a route line that lies beyond the first MiB.
    QByteArray junk;
    // The bytes cycle through all 256 values and start with NUL, because i = 0 gives 0. At 2 MiB
    // of junk, the route line lies past the first MiB, and the expected empty result shows that it
    // is not reached.
    for (int i = 0; i < 2 * 1024 * 1024; ++i)
        junk += char((i * 7919) & 0xFF);
    QCOMPARE(gatewayInRouteFile(writeFile(dir.path(), junk + "\n0.0.0.0 0.0.0.0 1.2.3.4 5.6.7.8 1\n")), QString());
    // Many short junk lines beginning with digits.
    QByteArray lines;
    // That makes 100000 lines, each starting with a digit but none holding four addresses, so the
    // result stays empty.
    for (int i = 0; i < 100000; ++i)
        lines += "1.2.3 4.5 6..\n";
    QCOMPARE(gatewayInRouteFile(writeFile(dir.path(), lines)), QString());
    // The 20-second bound covers all four reads together, not each one.
    QVERIFY2(clock.elapsed() < 20000, "reading hostile route files takes far too long");
    // A folder where the file should be, and no file at all.
    QCOMPARE(gatewayInRouteFile(dir.path()), QString());
    QCOMPARE(gatewayInRouteFile(dir.filePath("missing")), QString());
}

void TestOwnAddresses::ownAddressButtonShowsTheGatewayAndCopiesIt()
{
    DialogFixture f;
    f.w->menLangEnglish_Click();
    ScriptedMsgBoxes boxes;
    // A stale output file from an earlier press is deleted first.
    writeFile(f.w->WorkDir(), "0.0.0.0 0.0.0.0 6.6.6.6 6.6.6.7 1\n");
    // This fake writes DefaultRouteTable to the path the batch line names.
    FakeRoute route{DefaultRouteTable};
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    // std::ref makes the dialog call this very object, so the batchLine recorded during the press
    // can be read here afterwards.
    d.setRouteBatchStarter(std::ref(route));
    QString firstRow, caption, localRow;
    bool copyEnabled = false;
    // The callback is registered before the press starts the window. It reads the rows first and
    // then presses the first copy button.
    whenModal<QorFindIPs>([&](QorFindIPs *w) {
        firstRow = w->lblIP(0)->text();
        localRow = w->lblIP(1)->text();
        caption = w->windowTitle();
        copyEnabled = w->cmdClipboard(0)->isEnabled();
        w->cmdClipboard(0)->click();
    });
    d.cmdFindIP_Click();
    // Both files go into the work folder: an installed program's folder cannot be written.
    const QDir work(f.w->WorkDir());
    // The batch text is exactly the prefix, the full output path and CRLF. FakeRoute relies on
    // this to find its target.
    QCOMPARE(route.batchLine, "Route print > " + work.filePath("IP.TXT") + "\r\n");
    QVERIFY(QFile::exists(work.filePath("IP.bat")));
    // f.folder is the program folder, and neither file may appear in it.
    QVERIFY(!QFile::exists(f.folder.filePath("IP.bat")));
    QVERIFY(!QFile::exists(f.folder.filePath("IP.TXT")));
    QCOMPARE(firstRow, QStringLiteral("192.168.1.1 (founded Gateway)"));
    QCOMPARE(caption, QStringLiteral("Your own IP-Adress"));
    QVERIFY(localRow.endsWith(QStringLiteral(" (IP-Adress)")));
    QVERIFY(copyEnabled);
    // The clipboard gets the bare address, without the row's suffix.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("192.168.1.1"));
    QCOMPARE(boxes.count(), 0);
    // After the press the pointer is back to its default.
    QCOMPARE(platform::mousePointer(), int(platform::vbDefault));
}

void TestOwnAddresses::loopbackGatewayMeansNotYetConnected()
{
    DialogFixture f;
    f.w->menLanGerman_Click();
    FakeRoute route{"127.0.0.0 255.0.0.0 127.0.0.1 127.0.0.1 1\r\n"};
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.setRouteBatchStarter(std::ref(route));
    QString firstRow, advice;
    // This starts as true, so the false checked below must come from the callback.
    bool copyEnabled = true;
    whenModal<QorFindIPs>([&](QorFindIPs *w) {
        firstRow = w->lblIP(0)->text();
        advice = w->lblAdvise(4)->text();
        copyEnabled = w->cmdClipboard(0)->isEnabled();
        w->cmdOK()->click();
    });
    d.cmdFindIP_Click();
    QCOMPARE(firstRow, QStringLiteral("... (momentan nicht verbunden)"));
    QCOMPARE(advice, QStringLiteral("Für Spiele im Internet"));
    QVERIFY(!copyEnabled);
}

void TestOwnAddresses::failedRouteCommandReportsAndShowsUnknown()
{
    DialogFixture f;
    f.w->menLangEnglish_Click();
    ScriptedMsgBoxes boxes;
    writeFile(f.w->WorkDir(), DefaultRouteTable); // stale: must not be read
    FakeRoute route;
    route.task = 3; // starts, but leaves no output
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.setRouteBatchStarter(std::ref(route));
    QString firstRow;
    whenModal<QorFindIPs>([&](QorFindIPs *w) {
        firstRow = w->lblIP(0)->text();
        w->cmdOK()->click();
    });
    d.cmdFindIP_Click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.shown().at(0).prompt,
             QStringLiteral("Error during ROUTE-command! - Maybe, Route isn't accessable via accesspath! - Cancel!"));
    // The unknown marker stays German even with English chosen; only the suffix is translated.
    QCOMPARE(firstRow, QStringLiteral("-(unbekannt)- (founded Gateway)"));

    // A start that fails (task number 0) reports the same, whatever file lies there.
    boxes.clear();
    // A table is given but task 0 returns before anything is written.
    FakeRoute failing{DefaultRouteTable, 0};
    d.setRouteBatchStarter(std::ref(failing));
    whenModal<QorFindIPs>([&](QorFindIPs *w) { w->cmdOK()->click(); });
    d.cmdFindIP_Click();
    QCOMPARE(boxes.count(), 1);

    // Back from the window the dialog is active again: the yellow side's address is selected anew.
    d.optColor(1)->click();
    d.txtIP()->setText(QStringLiteral("10.1.2.3"));
    // Clearing the selection first means the selection checked afterwards must have been made anew
    // after the window closed.
    d.txtIP()->deselect();
    whenModal<QorFindIPs>([&](QorFindIPs *w) { w->cmdOK()->click(); });
    d.cmdFindIP_Click();
    QCOMPARE(d.txtIP()->selectedText(), QStringLiteral("10.1.2.3"));
}

void TestOwnAddresses::aFullWorkFolderNamesTheFileAndNeverShowsAnEmptyGateway()
{
    DialogFixture f;
    f.w->menLangEnglish_Click();
    ScriptedMsgBoxes boxes;
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    const QString batch = f.w->WorkDir() + "/IP.bat";
    const QString output = f.w->WorkDir() + "/IP.TXT";
    QStringList rows;
    // Each press registers its callback and then clicks the button while a file size limit of room
    // bytes is in force. The limit's scope ends with the lambda.
    auto press = [&](rlim_t room) {
        whenModal<QorFindIPs>([&](QorFindIPs *w) {
            rows.append(w->lblIP(0)->text());
            w->cmdOK()->click();
        });
        FileSizeLimit full(room);
        d.cmdFindIP_Click();
    };
    // Room for the batch line but not for the route printout, then not even for the batch line.
    press(rlim_t(batch.size()) + 64);
    // Eight bytes cannot hold even the batch line, so the batch file is the one reported.
    press(8);
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.shown()[0].prompt, "The file " + output + " could not be written: File too large");
    QCOMPARE(boxes.shown()[1].prompt, "The file " + batch + " could not be written: File too large");
    // Each failure still shows the unknown marker rather than an empty gateway.
    QCOMPARE(rows, QStringList(2, "-(unbekannt)- (founded Gateway)"));
}

void TestOwnAddresses::copyingTheHostNameTakesTheControlsName()
{
    DialogFixture f;
    FakeRoute route{DefaultRouteTable};
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    d.setRouteBatchStarter(std::ref(route));
    QString hostRow;
    bool closed = false;
    whenModal<QorFindIPs>([&](QorFindIPs *w) {
        hostRow = w->lblIP(2)->text();
        // Connecting to finished inside the callback shows that the third copy button also closes
        // the window.
        connect(w, &QDialog::finished, [&] { closed = true; });
        w->cmdClipboard(2)->click();
    });
    d.cmdFindIP_Click();
    QVERIFY(closed);
    const QString host = QGuiApplication::clipboard()->text();
    QVERIFY(!host.isEmpty());
    // The row is the copied host name followed by the suffix.
    QCOMPARE(hostRow, host + QStringLiteral(" (Hostname)"));
}

// No fake is set here, so the system's own route command runs. Either outcome is accepted, but no
// message box may appear.
void TestOwnAddresses::realRouteTableGivesARow()
{
    DialogFixture f;
    f.w->menLangEnglish_Click();
    ScriptedMsgBoxes boxes;
    auto dialog = f.w->newDialog();
    Peer2Peer &d = *dialog;
    QString firstRow;
    whenModal<QorFindIPs>([&](QorFindIPs *w) {
        firstRow = w->lblIP(0)->text();
        w->cmdOK()->click();
    });
    d.cmdFindIP_Click();
    QCOMPARE(boxes.count(), 0);
    QVERIFY2(firstRow.endsWith(QStringLiteral(" (founded Gateway)")) || firstRow == QStringLiteral("... (not yet connected)"),
             qPrintable(firstRow));
}

QTEST_MAIN(TestOwnAddresses)
#include "test_own_addresses.moc"
