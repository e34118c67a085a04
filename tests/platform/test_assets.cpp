// What the build puts into the program folder: the pictures (sizes, looks, shared identity),
// the effect sounds, and the help files shown by the help viewer; hostile help files.
#include "platform/HelpViewer.h"
#include "platform/Pictures.h"
#include "platform/SoundPlayer.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

using namespace platform;

class TestAssets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyPictureIsMadeInItsSize();
    void storePicturesAreSharedAndComparedByIdentity();
    void picturesShowWhatTheirNamesSay();
    void borderPiecesFollowTheFrameLayout();
    void everyEffectSoundIsAShortCleanWave();
    void eachHelpFileOpensAtItsContentsAndItsLinksLead();
    void missingHelpFileIsReportedByTheViewer();
    void helpOpensWithinItsScreen();
    void hostileHelpFilesAreShownSafelyOrRefused();

private:
    QString program;
    QTemporaryDir tmp;
    // Writes the bytes to a file of that name inside tmp and returns its full path. A failed open
    // or a short write stops the whole run through qFatal, so no later check can run against a
    // partial file.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(tmp.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return f.fileName();
    }
};

// Runs once before every other test. It points the picture store at the program's pictures folder,
// so all later assets::picture lookups read from it, and a missing program folder fails here
// rather than in each test.
void TestAssets::initTestCase()
{
    program = qEnvironmentVariable("OSTREL_PROGRAM_DIR");
    QVERIFY(QDir(program).exists());
    assets::setPictureFolder(QDir(program).filePath("pictures"));
}

void TestAssets::everyPictureIsMadeInItsSize()
{
    // Pictures whose size is not the usual 32 by 32. Any name missing from this table must be
    // square 32 by 32, because special.value falls back to that size.
    const QHash<QString, QSize> special = {
        {"timeBarEnabled", {350, 12}}, {"timeBarDisabled", {350, 12}}, {"titleGerman", {478, 337}},
        {"titleEnglish", {157, 49}},   {"infoBackground", {440, 320}}, {"voiceBarRed", {408, 4}},
        {"voiceBarYellow", {408, 4}},
    };
    const QStringList names = assets::pictureNames();
    // The count fixes the set of pictures: an extra or missing name fails here even when every
    // listed picture loads.
    QCOMPARE(names.size(), 33);
    for (const QString &name : names) {
        const QPixmap &p = assets::picture(name);
        // The name is the failure message, so a broken picture is named in the output.
        QVERIFY2(!p.isNull(), qPrintable(name));
        QCOMPARE(p.size(), special.value(name, QSize(32, 32)));
    }
}

void TestAssets::storePicturesAreSharedAndComparedByIdentity()
{
    // Held as a reference so its address can be compared with later lookups of the same name.
    const QPixmap &empty = assets::picture("cellEmpty");
    QVERIFY(assets::sameObject(assets::picture("cellEmpty"), empty));
    // Equal addresses mean the store hands out references to one stored pixmap, not a fresh one
    // per call.
    QCOMPARE(&assets::picture("cellEmpty"), &empty);

    // A cell that shows the store is recognised as showing it; a copy of the same look is not.
    QLabel cell;
    cell.setPixmap(empty);
    // sameObject compares identity, not pixels. The label got its pixmap from the stored one, and
    // it must still count as that object.
    QVERIFY(assets::sameObject(cell.pixmap(), empty));
    QLabel spare;
    // copy() gives the same pixels in data of its own. It must not count as the stored object,
    // although the next check shows the images are equal.
    spare.setPixmap(empty.copy());
    QVERIFY(!assets::sameObject(spare.pixmap(), empty));
    QCOMPARE(spare.pixmap().toImage(), empty.toImage());
    QVERIFY(!assets::sameObject(assets::picture("cellRedFilled"), empty));

    // References handed out stay valid while more pictures are loaded.
    for (const QString &n : assets::pictureNames())
        assets::picture(n);
    // After every name has been loaded once, the label's pixmap must still match, so loading more
    // entries may not move or replace ones already handed out.
    QVERIFY(assets::sameObject(cell.pixmap(), empty));

    // An unknown name gives a null pixmap instead of an error.
    QVERIFY(assets::picture("noSuchPicture").isNull());
    // A name that climbs out with .. is not resolved as a path, even though it leads back to an
    // existing file.
    QVERIFY(assets::picture("../pictures/cellEmpty").isNull());
    // Two null results never count as the same object, so one missing picture cannot be taken for
    // another.
    QVERIFY(!assets::sameObject(assets::picture("noSuchPicture"), assets::picture("noSuchPicture")));
}

void TestAssets::picturesShowWhatTheirNamesSay()
{
    // Reads one pixel of a named picture as a colour. The thresholds below are loose bounds, so
    // small changes of shade still pass.
    auto at = [](const char *name, int x, int y) { return assets::picture(name).toImage().pixelColor(x, y); };
    // The board is blue around a dark hole.
    const QColor corner = at("cellEmpty", 1, 1), hole = at("cellEmpty", 16, 16);
    QVERIFY(corner.blue() > 150 && corner.red() < 100);
    QVERIFY(hole.lightness() < 60);
    // Filled cells hold a red or yellow chip; the entering frame shows it high, the leaving low.
    const QColor red = at("cellRedFilled", 20, 20), yellow = at("cellYellowFilled", 20, 20);
    QVERIFY(red.red() > 120 && red.green() < 80 && red.blue() < 80);
    QVERIFY(yellow.red() > 150 && yellow.green() > 120 && yellow.blue() < 80);
    // In the 32-pixel cell, y 7 is in the upper part and y 25 in the lower. The entering frame
    // must be red above and dark below, and the leaving frame the reverse.
    QVERIFY(at("cellRedEnter", 16, 7).red() > 100 && at("cellRedEnter", 16, 25).lightness() < 60);
    QVERIFY(at("cellRedLeave", 16, 25).red() > 100 && at("cellRedLeave", 16, 7).lightness() < 60);
    // Chips above the board stand on black; the thinking frames narrow towards edge-on.
    QCOMPARE(at("chipRed", 0, 0), QColor(Qt::black));
    QVERIFY(at("chipYellow", 16, 20).green() > 120);
    // Counts the pixels in row 16 whose red is above 60, as a measure of how wide the chip looks
    // in that frame.
    auto width = [](const char *name) {
        const QImage img = assets::picture(name).toImage();
        int w = 0;
        for (int x = 0; x < img.width(); ++x)
            w += img.pixelColor(x, 16).red() > 60;
        return w;
    };
    // Widths must shrink strictly from frame 0 to 3 to 5, with frame 5 still showing some chip.
    QVERIFY(width("anim0") > width("anim3") && width("anim3") > width("anim5") && width("anim5") > 0);
    // The two looks of the time bar: green and grey.
    const QColor on = at("timeBarEnabled", 175, 6), off = at("timeBarDisabled", 175, 6);
    QVERIFY(on.green() > on.red() + 50);
    // Grey here means the three channels lie within 10 of each other.
    QVERIFY(qAbs(off.red() - off.green()) < 10 && qAbs(off.green() - off.blue()) < 10);
}

void TestAssets::borderPiecesFollowTheFrameLayout()
{
    // Each run of indexes is checked at its ends. 0 and 8 are the bottom corners, with 4 between
    // them. 9 and 14 give the left edge, 15 and 20 the right, 21 and 22 the top corners, and 23
    // and 29 the top edge.
    QCOMPARE(assets::borderPictureName(0), QString("borderBottomLeft"));
    QCOMPARE(assets::borderPictureName(4), QString("borderBottom"));
    QCOMPARE(assets::borderPictureName(8), QString("borderBottomRight"));
    QCOMPARE(assets::borderPictureName(9), QString("borderLeft"));
    QCOMPARE(assets::borderPictureName(14), QString("borderLeft"));
    QCOMPARE(assets::borderPictureName(15), QString("borderRight"));
    QCOMPARE(assets::borderPictureName(20), QString("borderRight"));
    QCOMPARE(assets::borderPictureName(21), QString("borderTopLeft"));
    QCOMPARE(assets::borderPictureName(22), QString("borderTopRight"));
    QCOMPARE(assets::borderPictureName(23), QString("borderTop"));
    QCOMPARE(assets::borderPictureName(29), QString("borderTop"));
    // Indexes outside 0 to 29 give an empty name.
    QVERIFY(assets::borderPictureName(-1).isEmpty() && assets::borderPictureName(30).isEmpty());
    // Every index in range must name a picture that loads, so a misspelt name in the table fails
    // here.
    for (int i = 0; i < 30; ++i)
        QVERIFY(!assets::picture(assets::borderPictureName(i)).isNull());
    // The rim lies next to the cells: on the right of the left edge, at the bottom of the top.
    const QImage left = assets::picture("borderLeft").toImage(), top = assets::picture("borderTop").toImage();
    // In a 32-pixel piece, x 30 lies near its right end and x 2 near its left. The blue rim must
    // face the cells and the outer side must be black.
    QVERIFY(left.pixelColor(30, 16).blue() > 150 && left.pixelColor(2, 16) == QColor(Qt::black));
    QVERIFY(top.pixelColor(16, 30).blue() > 150 && top.pixelColor(16, 2) == QColor(Qt::black));
}

void TestAssets::everyEffectSoundIsAShortCleanWave()
{
    // The exact file names, mixed case included, that must be in the program folder.
    const QStringList names = {"NEXTTUBE", "CHFALL",   "TFILLED",  "DRAWN",    "PLWIN1",
                               "PLWIN2",   "PLWIN3",   "TIMEOVER", "RESOPEN",  "RESCLOSE",
                               "p2pstart", "msgarriv", "nickchan", "p2pend"};
    // Sample data of each sound read so far, to catch two names with the same content.
    QList<QByteArray> seen;
    for (const QString &n : names) {
        const QString path = QDir(program).filePath(n + ".WAV");
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path)); // the exact name, not just any case
        // The result is tested as a boolean before use, so a file that does not read as a wave
        // fails here.
        const auto sound = readWaveFile(path);
        QVERIFY2(sound, qPrintable(n));
        QCOMPARE(sound->channels, 1);
        QCOMPARE(sound->bitsPerSample, 16);
        QVERIFY2(sound->seconds() > 0.02 && sound->seconds() < 1.5, qPrintable(n));
        // With one channel of 16 bits, each frame is one qint16, so the PCM bytes are read as an
        // array of frames samples.
        const auto *s = reinterpret_cast<const qint16 *>(sound->pcm.constData());
        const qint64 frames = sound->frames();
        int peak = 0;
        for (qint64 i = 0; i < frames; ++i)
            peak = qMax(peak, qAbs(int(s[i])));
        // A 16-bit sample reaches a magnitude of at most 32768, and the upper bound keeps the peak
        // a margin below that.
        QVERIFY2(peak > 3000 && peak < 32000, qPrintable(n)); // audible and not clipped
        // Faded in and out: no click at either end.
        QVERIFY2(qAbs(int(s[0])) < 300 && qAbs(int(s[frames - 1])) < 300, qPrintable(n));
        // Comparing whole PCM arrays catches a sound file copied under a second name.
        QVERIFY2(!seen.contains(sound->pcm), qPrintable(n));
        seen << sound->pcm;
    }
    // findFileNoCase finds a file whatever the case of the name asked for; here the lower-case
    // name resolves to the upper-case file.
    QVERIFY(findFileNoCase(program, "chfall.wav").endsWith("CHFALL.WAV"));
}

void TestAssets::eachHelpFileOpensAtItsContentsAndItsLinksLead()
{
    // Topic ids of the first help file, kept to compare with the second file's.
    QStringList ids;
    // Each pair names a help file and the word its contents page starts with.
    for (const auto &[file, contents] : {std::pair{"Qoreng.hlp", "Contents"}, std::pair{"Qorger.hlp", "Inhalt"}}) {
        // showHelp returns the viewer window, and problem() stays empty when the file was read.
        HelpViewer *viewer = showHelp(QDir(program).filePath(file));
        QVERIFY(viewer->isVisible());
        QVERIFY2(viewer->problem().isEmpty(), qPrintable(viewer->problem()));
        QCOMPARE(viewer->currentTopic(), QString("contents"));
        QVERIFY(viewer->browser()->toPlainText().startsWith(contents));
        // Every topic is reachable from the contents page and every link leads somewhere.
        const QStringList fromContents = viewer->linksOf("contents");
        // Duplicates are dropped first. For n topics the contents page must link n - 1 distinct
        // ones, and since the next loop checks that every target exists, that is every topic
        // except contents itself.
        QCOMPARE(QSet<QString>(fromContents.begin(), fromContents.end()).size(), viewer->topicIds().size() - 1);
        for (const QString &id : viewer->topicIds())
            for (const QString &target : viewer->linksOf(id))
                QVERIFY2(viewer->topicIds().contains(target), qPrintable(file + (": " + target)));
        if (ids.isEmpty())
            ids = viewer->topicIds();
        else
            QCOMPARE(viewer->topicIds(), ids); // both languages hold the same topics
        // Each word must appear on the current page or on some topic. The lambda walks the topics
        // and stops at the first that shows the word, which changes the current topic, hence
        // showTopic("contents") afterwards.
        for (const char *word : {"/NICK", "F9", "F1", "F2", "F3", "1001", "42"})
            QVERIFY2(QString(viewer->browser()->toPlainText()).contains(word) || [&] {
                for (const QString &id : viewer->topicIds()) {
                    viewer->showTopic(id);
                    if (viewer->browser()->toPlainText().contains(word))
                        return true;
                }
                return false;
            }(), word);

        // Following a link, going back, and the contents button.
        viewer->showTopic("contents");
        // Emitting anchorClicked acts as a click on a link, and a topic: URL names the topic to
        // show.
        emit viewer->browser()->anchorClicked(QUrl("topic:chat"));
        QCOMPARE(viewer->currentTopic(), QString("chat"));
        QVERIFY(viewer->browser()->toPlainText().contains("/NICK "));
        // Neither an outside web link nor an unknown topic changes the page, so the viewer stays
        // on chat.
        emit viewer->browser()->anchorClicked(QUrl("https://example.org/"));
        emit viewer->browser()->anchorClicked(QUrl("topic:nosuchtopic"));
        QCOMPARE(viewer->currentTopic(), QString("chat"));
        // back() returns to the page shown before the link was followed.
        viewer->back();
        QCOMPARE(viewer->currentTopic(), QString("contents"));
    }
    // The same viewer window serves every call.
    QCOMPARE(showHelp(QDir(program).filePath("Qoreng.hlp")), showHelp(QDir(program).filePath("Qorger.hlp")));
}

void TestAssets::missingHelpFileIsReportedByTheViewer()
{
    const QString path = QDir(program).filePath("Qorxxx.hlp");
    HelpViewer *viewer = showHelp(path);
    QVERIFY(viewer->isVisible());
    // A missing file is reported through problem() and on the page itself, in both languages,
    // instead of in a separate dialog.
    QCOMPARE(viewer->problem(), QString("missing"));
    QVERIFY(viewer->browser()->toPlainText().contains(path));
    QVERIFY(viewer->browser()->toPlainText().contains("cannot be shown"));
    QVERIFY(viewer->browser()->toPlainText().contains("kann nicht angezeigt werden"));
    QVERIFY(viewer->topicIds().isEmpty());
    // With no topics loaded, showTopic reports failure.
    QVERIFY(!viewer->showTopic("contents"));
    // No top-level QMessageBox may exist, so the report stays inside the viewer.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMessageBox *>(w));
    // A folder and a device file are both reported the same way as a missing file.
    QCOMPARE(showHelp(tmp.path())->problem(), QString("missing")); // a folder
    QCOMPARE(showHelp("/dev/zero")->problem(), QString("missing"));  // not a file
    // A good file afterwards is shown normally again.
    QVERIFY(showHelp(QDir(program).filePath("Qoreng.hlp"))->problem().isEmpty());
}

void TestAssets::helpOpensWithinItsScreen()
{
    // Run on the usual test screen and once more on an 800 x 600 one (test_assets_small_screen).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Closing first means the viewer is shown afresh for this check, not in the state earlier
    // tests left it in.
    closeHelp();
    HelpViewer *viewer = showHelp(QDir(program).filePath("Qoreng.hlp"));
    QVERIFY(viewer->isVisible());
    // The rectangle made of the viewer's position and its outer size must lie inside the screen's
    // available area.
    QVERIFY(area.contains(QRect(viewer->pos(), outerSize(viewer))));
    QCOMPARE(viewer->width(), HelpViewer::DesignedSize.width()); // the width fits either screen
    // With at least 30 pixels to spare beyond the outer height, the designed size is kept.
    // Otherwise the height shrinks until the outer height equals the available height.
    if (area.height() >= outerSize(viewer).height() + 30)
        QCOMPARE(viewer->size(), HelpViewer::DesignedSize);
    else
        QCOMPARE(outerSize(viewer).height(), area.height()); // as high as the screen allows
}

void TestAssets::hostileHelpFilesAreShownSafelyOrRefused()
{
    // A valid first line followed by MaxHelpFileBytes more bytes goes over the limit, whatever the
    // first line's length.
    QByteArray huge("@topic contents Contents\n");
    huge.append(QByteArray(HelpViewer::MaxHelpFileBytes, 'x'));
    QCOMPARE(showHelp(write("huge.hlp", huge))->problem(), QString("too large"));

    QByteArray binary(200000, '\0');
    // The fixed seed 99 gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(99);
    for (char &c : binary)
        c = char(rng.bounded(256));
    // Random bytes, text without a topic line and an empty file all count as not a help file.
    QCOMPARE(showHelp(write("binary.hlp", binary))->problem(), QString("not a help file"));
    QCOMPARE(showHelp(write("plain.hlp", "just text\nno topics\n"))->problem(), QString("not a help file"));
    QCOMPARE(showHelp(write("empty.hlp", ""))->problem(), QString("not a help file"));

    // Markup in the text is shown as text; bad and repeated topic ids are left out.
    HelpViewer *v = showHelp(write("markup.hlp",
                                   "@topic contents <b>Title</b>\n<img src=\"/etc/passwd\"> <a href=\"x\">x</a>\n"
                                   "[[a\"b|evil]] [[other|<i>ok</i>]] **b**\n"
                                   "@topic ../bad Bad\nhidden\n@topic contents Again\nhidden too\n"
                                   "@topic other Other\n- item\n"));
    // The file holds HTML tags and link syntax that must appear as text, a topic id with dots and
    // a slash, and a second contents topic. Only contents and other survive, and the text of the
    // dropped topics never shows.
    QVERIFY(v->problem().isEmpty());
    QCOMPARE(v->topicIds(), QStringList({"contents", "other"}));
    const QString shown = v->browser()->toPlainText();
    // toPlainText shows the tags literally, so they were shown as text and not rendered.
    QVERIFY(shown.contains("<b>Title</b>") && shown.contains("<img src=\"/etc/passwd\">"));
    QVERIFY(shown.contains("<i>ok</i>") && !shown.contains("hidden"));
    // The link whose target holds a quote is left out, so contents links only to other.
    QCOMPARE(v->linksOf("contents"), QStringList({"other"}));

    // Pathological lines within the size limit render in reasonable time.
    QByteArray brackets("@topic contents C\n");
    // 60000 unclosed link-and-bold openings on one line, then 20000 list lines that each hold a
    // link, all within the size limit.
    for (int i = 0; i < 60000; ++i)
        brackets.append("[[a|**");
    brackets.append("\n");
    for (int i = 0; i < 20000; ++i)
        brackets.append("- [[contents|x]]\n");
    QElapsedTimer t;
    t.start();
    QVERIFY(showHelp(write("brackets.hlp", brackets))->problem().isEmpty());
    // The limit is 20 seconds, and the elapsed milliseconds are printed on failure.
    QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
}

// QTEST_MAIN creates the QApplication that the widgets in these tests need.
QTEST_MAIN(TestAssets)
#include "test_assets.moc"
