// Voice messages: push-to-talk against the private sound server and with none, the quick click,
// the repeat label, F9 and the online lamp, and the archive copies with their names.
#include "ChatFixture.h"
#include "NetFixture.h"
#include "common/FileSizeLimit.h"
#include "common/ScriptedMsgBoxes.h"

#include <QElapsedTimer>
#include "platform/HeldKey.h"

#include "game/window/OnlineLamp.h"
#include "platform/WaveRecorder.h"

#include <QDate>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

namespace {
// Only a PULSE_SERVER value containing "nonexistent" counts as silent. With the variable unset,
// neither this nor privateServer holds, and both kinds of sound test skip.
bool silentServer() { return qEnvironmentVariable("PULSE_SERVER").contains("nonexistent"); }
bool privateServer() { return qEnvironmentVariableIsSet("PULSE_SERVER") && !silentServer(); }

QStringList archives(const ChatFixture &f)
{
    // The two working files are removed, so only archive copies remain in the list.
    QStringList names = QDir(f.w->WorkDir()).entryList({"*.Wav"}, QDir::Files, QDir::Name);
    names.removeAll("invoice.wav");
    names.removeAll("outvoice.wav");
    return names;
}

// Every file below the data home, with its path relative to it.
QStringList allFiles(const ChatFixture &f)
{
    QStringList files;
    // Hidden files are included, so a copy named with a leading dot would still be found.
    QDirIterator it(f.dataHome.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(f.dataHome.path()).relativeFilePath(it.next());
    return files;
}

// This sets NetworkGame and enables the record label, which the recording tests need before a
// press does anything.
void connectedLabel(ChatFixture &f)
{
    f.n().NetworkGame = true;
    testing::control<QLabel>(f.w.get(), "lblRecord")->setEnabled(true);
}
} // namespace

class TestVoiceRecord : public QObject {
    Q_OBJECT
private slots:
    void f9SwitchesArchivingOnlyInANetworkGame()
    {
        ChatFixture f;
        auto *shpOnlineLamp = testing::control<gamewindow::OnlineLamp>(f.w.get(), "shpOnlineLamp");
        auto *txtSendmessage = testing::control<QLineEdit>(f.w.get(), "txtSendmessage");
        // Outside a network game, a key-up with code 120 leaves archiving off and the lamp
        // unchanged.
        f.chat()->txtSendmessage_KeyUp(120, 0);
        QVERIFY(!f.n().KeepVoice);
        QCOMPARE(shpOnlineLamp->fillColor(), 0xE0E0E0);
        f.n().NetworkGame = true;
        QTest::keyClick(txtSendmessage, Qt::Key_F9);
        QVERIFY(f.n().KeepVoice);
        QCOMPARE(shpOnlineLamp->fillColor(), 0xFFFF);
        QTest::keyClick(txtSendmessage, Qt::Key_F9);
        QVERIFY(!f.n().KeepVoice);
        QCOMPARE(shpOnlineLamp->fillColor(), 0xFF);
        // A key other than F9 does not touch KeepVoice.
        f.chat()->txtSendmessage_KeyUp(121, 0); // F10
        QVERIFY(!f.n().KeepVoice);
        // A held F9 repeats as release and press pairs with one time stamp: one switch.
        auto send = [&](QEvent::Type type, quint64 time) {
            QKeyEvent event(type, Qt::Key_F9, Qt::NoModifier);
            event.setTimestamp(time);
            QApplication::sendEvent(txtSendmessage, &event);
        };
        // One press at 900 is followed by 15 release and press pairs sharing t = 1400, 1440, …,
        // 1960, with 20 ms between the two halves, and then a release at 2100.
        send(QEvent::KeyPress, 900);
        for (quint64 t = 1400; t < 2000; t += 40) {
            send(QEvent::KeyRelease, t);
            QTest::qWait(20);
            send(QEvent::KeyPress, t);
        }
        send(QEvent::KeyRelease, 2100);
        // QTRY waits, since the switch may come only after the pair window has passed.
        QTRY_VERIFY(f.n().KeepVoice);
        // After twice the pair wait, the repeated pairs must not have switched KeepVoice back.
        QTest::qWait(2 * platform::HeldKey::PairWaitMs);
        QVERIFY(f.n().KeepVoice);
    }

    void aQuickClickSendsNothingAndLeavesTheLabelReady()
    {
        ChatFixture f;
        auto *lblRecord = testing::control<QLabel>(f.w.get(), "lblRecord");
        connectedLabel(f);
        // The release arrives while the press is still preparing the recorder.
        QCoreApplication::postEvent(lblRecord, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        // The press runs the event loop while preparing, which is when the queued release is
        // delivered.
        f.chat()->lblRecord_MouseDown(1, 0, 0, 0);
        QVERIFY(f.w->packets.isEmpty());
        QVERIFY(f.w->chat->blocks.isEmpty());
        // The file is 44 bytes, only a wave header with no sound, and nothing is sent.
        QCOMPARE(readAll(f.work("outvoice.wav")).size(), 44);
        QVERIFY(lblRecord->isEnabled());
        QCOMPARE(f.chat()->lblRecordColor(), int32_t(0x80000012));
        QVERIFY(!f.n().RecordAborted);
        // The recorder is closed again after the quick click.
        QCOMPARE(f.chat()->MCI().mode(), platform::WaveRecorder::Mode::NotOpen);
    }

    void withoutASoundServerTheRecordingIsEmptyAndNotSent()
    {
        if (!silentServer())
            QSKIP("runs with no sound server reachable (test_voice_record_silent)");
        ChatFixture f;
        auto *lblRecord = testing::control<QLabel>(f.w.get(), "lblRecord");
        connectedLabel(f);
        QTest::mousePress(lblRecord, Qt::LeftButton);
        // Pressing changes the label's colour even with no sound server.
        QCOMPARE(f.chat()->lblRecordColor(), int32_t(0xFF));
        QTest::mouseRelease(lblRecord, Qt::LeftButton);
        // Without a server no sound arrives, so the file is header-only and is not sent.
        QCOMPARE(readAll(f.work("outvoice.wav")).size(), 44);
        QVERIFY(f.w->packets.isEmpty());
        QVERIFY(lblRecord->isEnabled());
        QCOMPARE(f.chat()->lblRecordColor(), int32_t(0x80000012));
    }

    void pushToTalkRecordsFromTheSoundInputAndAnnouncesTheFile()
    {
        if (!privateServer())
            QSKIP("needs the private sound server (PULSE_SERVER, scripts/test.sh)");
        ChatFixture f;
        auto *lblRecord = testing::control<QLabel>(f.w.get(), "lblRecord");
        connectedLabel(f);
        QTest::mousePress(lblRecord, Qt::LeftButton);
        QCOMPARE(f.chat()->lblRecordColor(), int32_t(0xFF));
        // Holding for 500 ms gives the recorder time to take sound, so the file grows past its
        // 44-byte header.
        QTest::qWait(500);
        QTest::mouseRelease(lblRecord, Qt::LeftButton);
        const QByteArray file = readAll(f.work("outvoice.wav"));
        QVERIFY2(file.size() > 44, qPrintable(QString::number(file.size())));
        QVERIFY(file.startsWith("RIFF") && file.mid(8, 4) == "WAVE");
        // The announce carries the file's byte count after "<V>".
        QCOMPARE(f.w->packets, QStringList{"<V>" + QString::number(file.size())});
        QCOMPARE(f.chat()->lblRecordColor(), int32_t(0x80000012));
        // The label stays disabled until the message is on its way.
        QVERIFY(!lblRecord->isEnabled());
        // SendSB is called until TotalOut reaches 0. The guard of 1000 keeps a stuck transfer from
        // looping forever.
        for (int guard = 0; guard < 1000 && f.n().TotalOut != 0; ++guard)
            f.w->net().SendSB();
        QCOMPARE(f.w->packets.last(), QStringLiteral("<VA"));
        QVERIFY(lblRecord->isEnabled());
        QByteArray joined;
        // Each block starts with an 8-byte head, as in "<VD   20" below, so the joined bodies must
        // equal the file.
        for (const QByteArray &b : f.w->chat->blocks)
            joined += b.mid(8);
        QCOMPARE(joined, file);
    }

    void theRepeatLabelPlaysTheLastReceivedMessage()
    {
        ChatFixture f;
        auto *lblRepeat = testing::control<QLabel>(f.w.get(), "lblRepeat");
        // With no invoice.wav present, the click plays nothing and leaves the label enabled.
        f.chat()->lblRepeat_Click();
        QVERIFY(f.sound.requests.isEmpty());
        QVERIFY(lblRepeat->isEnabled());
        writeFile(f.work("invoice.wav"), pattern(100));
        testing::control<QAction>(f.w.get(), "menSoundOn")
            ->setChecked(false); // the message plays whatever the sound menu says
        f.chat()->lblRepeat_Click();
        QCOMPARE(f.sound.waited("invoice"), 1);
        // The request is recorded with windowWorks set.
        QVERIFY(f.sound.requests.last().windowWorks);
        QVERIFY(lblRepeat->isEnabled());
    }

    void theLongestRecordingIsStillSent()
    {
        // A recording runs for half an hour and more before the recorder stops taking sound,
        // and what it then holds is still a message the transfer carries.
        using platform::WaveRecorder;
        QVERIFY(WaveRecorder::MaxBytes / WaveRecorder::SampleRate >= 30 * 60);
        ChatFixture f;
        connectedLabel(f);
        // This is a file built from MaxBytes of sound, so the check covers the largest recording.
        writeFile(f.work("outvoice.wav"), WaveRecorder::waveFile(QByteArray(WaveRecorder::MaxBytes, '\x80')));
        f.w->net().SendVoiceFile();
        // The send is not refused at that size; the announce gives the file size the test expects.
        QCOMPARE(f.w->packets, QStringList{"<V>21474836"});
    }

    void archiveCopiesAreNamedAfterThePeerAndTheSecond()
    {
        ChatFixture f;
        f.n().PeerNameAtConnect = "Anna";
        QString source = f.work("outvoice.wav");
        writeFile(source, pattern(300));
        // Copies within one second get a counter: none waits for the clock.
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 5; ++i)
            f.w->net().SaveVoice(source);
        // A total under 500 ms shows that no copy waited for the next second.
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        const QStringList names = archives(f);
        QCOMPARE(names.size(), 5);
        // Group 1 must hold no dot. The optional counter runs from 2 to 5, so within one second
        // the first copy has no counter and the next four are numbered.
        const QRegularExpression rule("^Anna_(.*)_(\\d{6})(_[2-5])?\\.Wav$");
        for (const QString &name : names) {
            const auto match = rule.match(name);
            QVERIFY2(match.hasMatch(), qPrintable(names.join(' ')));
            QVERIFY(!match.captured(1).contains('.'));
            QCOMPARE(readAll(f.work(name)), pattern(300));
        }
    }

    void archiveNamesNeverLeaveTheWorkFolder()
    {
        ChatFixture f;
        QString source = f.work("invoice.wav");
        writeFile(source, pattern(50));
        const QStringList before = allFiles(f);
        // These are six peer names with path separators, a drive-like colon, wildcard characters,
        // an empty name and a leading dot.
        for (const char *peer : {"../x", "/", "..\\..\\y", "a:b*c?\"<>|", "", ".hidden"}) {
            f.n().PeerNameAtConnect = peer;
            f.w->net().SaveVoice(source);
        }
        const QStringList after = allFiles(f);
        // Each save adds exactly one file, the empty name included.
        QCOMPARE(after.size(), before.size() + 6);
        for (const QString &file : after)
            QVERIFY2(file.startsWith("Ostrel/") && file.count('/') == 1 && !file.startsWith("Ostrel/."), qPrintable(file));
    }

    void aRecordingThatCannotBeWrittenWholeIsNeitherSentNorKept()
    {
        // The boxes are set up before the fixture, so boxes shown while it is built are caught
        // too.
        ScriptedMsgBoxes boxes;
        ChatFixture f;
        auto *lblRecord = testing::control<QLabel>(f.w.get(), "lblRecord");
        connectedLabel(f);
        f.n().KeepVoice = true;
        f.n().PeerNameAtConnect = "Bert";
        // A header without sound is no message: no copy either.
        QCoreApplication::postEvent(lblRecord, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        f.chat()->lblRecord_MouseDown(1, 0, 0, 0);
        QCOMPARE(readAll(f.work("outvoice.wav")).size(), 44);
        // Even with KeepVoice on, a header-only recording is not archived.
        QCOMPARE(archives(f), QStringList());

        // A full work folder: not even the header fits.
        {
            // A 20-byte limit is below the 44-byte header, so the write fails at once.
            FileSizeLimit full(20);
            QTest::mousePress(lblRecord, Qt::LeftButton);
            QTest::mouseRelease(lblRecord, Qt::LeftButton);
        }
        // The partly written file is removed, so no stale message can be sent later.
        QVERIFY(!QFile::exists(f.work("outvoice.wav")));
        QVERIFY(f.w->packets.isEmpty());
        QVERIFY(f.w->chat->blocks.isEmpty());
        QCOMPARE(archives(f), QStringList());
        QVERIFY(lblRecord->isEnabled());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown()[0].prompt,
                 "The voice message could not be written to " + f.work("outvoice.wav") + ": File too large");
    }

    void keptVoiceArchivesSentAndReceivedMessages()
    {
        ChatFixture f;
        f.n().KeepVoice = true;
        f.n().PeerNameAtConnect = "Bert";
        writeFile(f.work("outvoice.wav"), pattern(45));
        // With KeepVoice on, sending makes the first copy.
        f.w->net().SendVoiceFile();
        QCOMPARE(archives(f).size(), 1);
        f.w->net().ReceiveVoiceAnnounce("20");
        // The block head is 8 bytes, "<VD" plus the length right-aligned, followed by the 20 bytes
        // of sound.
        QByteArray block = QByteArray("<VD   20") + pattern(20);
        f.w->net().GetSB(block);
        f.w->net().ReceiveVoiceComplete();
        const QStringList names = archives(f);
        QCOMPARE(names.size(), 2);
        QVERIFY(names[0].startsWith("Bert_") && names[1].startsWith("Bert_"));
        // Within one second the received copy gets "_2", and '.' sorts before '_', so it comes
        // second in the name order.
        QCOMPARE(readAll(f.work(names[1])), pattern(20));
    }
    void aPressWhileTheMessageIsOnItsWayStartsNothing()
    {
        if (!privateServer())
            QSKIP("needs the private sound server (PULSE_SERVER, scripts/test.sh)");
        ScriptedMsgBoxes boxes;
        NetSide red("Anna", true);
        NetSide yellow("Bert", false);
        // The red side hosts and the yellow side joins on the same free port.
        const uint16_t port = freePort();
        red.host(port);
        yellow.join(port);
        QVERIFY(QTest::qWaitFor([&] { return red.n().HandshakeDone && yellow.n().HandshakeDone; }, 10000));
        // Yellow waits for two "<E>" packets before any press.
        QVERIFY(QTest::qWaitFor([&] { return yellow.w->rec->received.count("<E>") == 2; }, 10000));
        // The release records on for a while (a second in the game): "yes", and "no, wait" pressed
        // and released within that while.
        yellow.w->setDelay([](int16_t) { QTest::qWait(400); });
        auto *record = testing::control<QLabel>(yellow.w.get(), "lblRecord");
        const QString outvoice = QDir(yellow.w->WorkDir()).filePath("outvoice.wav");
        QTest::mousePress(record, Qt::LeftButton);
        QTest::qWait(400);
        // These timers fire during the release's 400 ms delay: a press at 100 ms and a release at
        // 300 ms.
        QTimer::singleShot(100, record, [&] { QTest::mousePress(record, Qt::LeftButton); });
        QTimer::singleShot(300, record, [&] { QTest::mouseRelease(record, Qt::LeftButton); });
        QTest::mouseRelease(record, Qt::LeftButton);
        const QByteArray first = readAll(outvoice);
        QVERIFY2(first.size() > 44, qPrintable(QString::number(first.size())));
        // And once more right after, while the message is on its way.
        QVERIFY(!record->isEnabled());
        QTest::mousePress(record, Qt::LeftButton);
        QTest::mouseRelease(record, Qt::LeftButton);
        QCOMPARE(readAll(outvoice), first);
        // The recorder is not opened again by that press.
        QCOMPARE(testing::control<gamewindow::ChatFrame>(yellow.w.get(), "frmChat")->MCI().mode(),
                 platform::WaveRecorder::Mode::NotOpen);

        // The first message goes out alone and arrives whole; then Record works again.
        QVERIFY(QTest::qWaitFor([&] { return red.sound.waited("invoice") == 1; }, 10000));
        QCOMPARE(readAll(QDir(red.w->WorkDir()).filePath("invoice.wav")), first);
        QVERIFY(QTest::qWaitFor([&] { return record->isEnabled(); }, 5000));
        // Exactly one announce and one "<VA" leave yellow, so the presses made during the delay
        // started no second message.
        QCOMPARE(yellow.w->rec->sent.filter(QRegularExpression("^<V")),
                 (QStringList{"<V>" + QString::number(first.size()), "<VA"}));
        // Red shows no "Voice message" line for this exchange.
        QCOMPARE(red.lines().filter("Voice message"), QStringList());
        QCOMPARE(boxes.count(), 0);
    }
};

QTEST_MAIN(TestVoiceRecord)
#include "test_voice_record.moc"
