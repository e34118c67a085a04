// Start-up: the settings file next to the program, the language question on the first start,
// the title's wording, the main window loaded while the title is hidden and shown after the wait.
#include "WindowTestTools.h"
#include "common/FileSizeLimit.h"
#include "common/ScriptedMsgBoxes.h"
#include "game/window/ChooseLanguage.h"
#include "game/window/QorTitle.h"
#include "platform/AppTitle.h"
#include "platform/MousePointer.h"
#include "platform/Pictures.h"
#include "platform/RuntimeError.h"
#include "support/IniHandler.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace gamewindow;

namespace {
// The three-second wait passes at once: every sleep moves the clock on by what it asked for.
class FastClock : public support::DelayClock {
public:
    // The clock reads only `now`, and only `waitForEvents` moves it. Starting at 1000.0, a call of
    // `waitForEvents(500)` brings it to 1000.5, so a three-second wait ends once the waits asked
    // for add up to 3000 ms.
    double timeOfDay() override { return now; }
    void waitForEvents(int ms) override { now += ms / 1000.0; }
    // Real events are still processed, so the title's queued work and its closing go on while
    // simulated time jumps.
    void doEvents() override { QCoreApplication::processEvents(); }
    double now = 1000.0;
};

// Holds one start-up's temporary program folder, clock and what the hooks saw. The hooks capture
// `this`, so a `StartUp` must outlive the title it starts.
struct StartUp {
    QTemporaryDir dir;
    FastClock clock;
    // Goes null when the title is deleted. `run()` waits for that, and the hooks check it before
    // touching the title.
    QPointer<QorTitle> title;
    int loads = 0;
    int shows = 0;
    QString languageAtLoad;
    // Starts at values the assertions reject, so a load hook that never ran cannot pass as one
    // that saw a hidden title and the hourglass.
    bool titleVisibleAtLoad = true;
    int pointerAtLoad = -1;

    // The settings file sits in the temporary folder that the hooks give as the program folder, so
    // each test starts without a settings file.
    QString iniFile() const { return dir.filePath(QStringLiteral("Ostrel.ini")); }
    void writeIni(const QByteArray &text)
    {
        QFile f(iniFile());
        // A failing `QVERIFY` here returns only from `writeIni`, not from the calling test.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray iniText() const
    {
        QFile f(iniFile());
        // A missing file reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // With no language callback the real modal `ChooseLanguage` window is run and must be answered
    // by a `ModalWatcher`. The load hook records the stored language, the title's visibility and
    // the mouse pointer at the moment the main window loads.
    TitleHooks hooks(std::function<void(ChooseLanguage &)> language = nullptr)
    {
        TitleHooks h;
        h.programFolder = dir.path();
        h.delayClock = &clock;
        h.runLanguageWindow = std::move(language);
        h.loadMainWindow = [this] {
            ++loads;
            // Read through `IniHandler`, so it sees what the title has stored by the time of the
            // load.
            languageAtLoad = IniHandler::ReadIni(QStringLiteral("SETTINGS"), QStringLiteral("Language"));
            titleVisibleAtLoad = title && title->isVisible();
            pointerAtLoad = platform::mousePointer();
        };
        h.showMainWindow = [this] {
            ++shows;
            if (title)
                title->Unload(); // the main window's first activation closes the title
        };
        return h;
    }

    // The title is made on the heap and deletes itself on close. The `QTRY` macros spin the event
    // loop until the main window was shown once and the title is gone.
    void run(TitleHooks h)
    {
        title = new QorTitle(std::move(h));
        title->start();
        QTRY_COMPARE(shows, 1);
        QTRY_VERIFY(title.isNull());
    }
};
} // namespace

class TestTitle : public QObject {
    Q_OBJECT
private slots:
    // The pictures the build made in the program folder.
    void initTestCase() { assets::setPictureFolder(qEnvironmentVariable("OSTREL_PROGRAM_DIR") + "/pictures"); }

    void firstStartAsksForTheLanguageBeforeTheMainWindowLoads();
    void firstStartWithTheUkFlagShowsTheEnglishWording();
    void languageWindowClosedWithoutChoiceWritesNothing();
    void aSettingsFolderWhosePathIsNotUtf8IsToldOnce();
    void aLanguageChoiceThatCannotBeSavedIsTold();
    void storedLanguageSkipsTheQuestion_data();
    void storedLanguageSkipsTheQuestion();
    void languageWindowLayoutAndTexts();
    void titleShowsVersionAndIsBorderless();
    void titleAndFlagsShowTheBuildsPictures();
    void titleClosedDuringTheWaitStillShowsTheMainWindow();
    void errorInTheLoadShowsTheErrorBoxWithTheProcedureName();
};

void TestTitle::firstStartAsksForTheLanguageBeforeTheMainWindowLoads()
{
    StartUp s;
    // A different title first, so the later check proves that start-up sets "Ostrel".
    platform::setAppTitle(QStringLiteral("something else"));
    // The real modal window, answered by a click on the German flag as a person would.
    bool clicked = false;
    ModalWatcher watcher([&](QWidget *w) {
        auto *dialog = qobject_cast<ChooseLanguage *>(w);
        QVERIFY(dialog);
        // Flag 0 is the German one, as the stored GERMAN below shows.
        QTest::mouseClick(dialog->picFlag(0), Qt::LeftButton);
        clicked = true;
    });
    s.run(s.hooks());
    QVERIFY(clicked);
    QCOMPARE(s.loads, 1);
    QCOMPARE(s.languageAtLoad, QStringLiteral("GERMAN"));
    QVERIFY(!s.titleVisibleAtLoad);
    QCOMPARE(s.pointerAtLoad, int(platform::vbHourglass));
    QCOMPARE(platform::mousePointer(), int(platform::vbDefault));
    QCOMPARE(platform::appTitle(), QStringLiteral("Ostrel"));
    // The file holds the one key written so far; the rest are left to their defaults.
    const QByteArray ini = s.iniText();
    QVERIFY(ini.contains("[SETTINGS]"));
    QVERIFY(ini.contains("Language=GERMAN"));
    // A single '=' means that Language is the only key written.
    QCOMPARE(ini.count('='), 1);
}

void TestTitle::firstStartWithTheUkFlagShowsTheEnglishWording()
{
    StartUp s;
    bool englishShown = false;
    bool asked = false;
    TitleHooks h = s.hooks([&](ChooseLanguage &d) {
        asked = true;
        d.picFlag_Click(1);
    });
    // The original hook is copied into the wrapper by value. The wrapper replaces
    // `h.showMainWindow`, so calling that member from inside would call the wrapper itself.
    auto show = h.showMainWindow;
    h.showMainWindow = [&, show] {
        englishShown = s.title && s.title->picEnglishTitle()->isVisible();
        show();
    };
    s.run(h);
    QVERIFY(asked);
    QVERIFY(englishShown);
    QCOMPARE(s.languageAtLoad, QStringLiteral("ENGLISH"));
}

void TestTitle::aSettingsFolderWhosePathIsNotUtf8IsToldOnce()
{
    StartUp s;
    // Built in bytes with `encodeName` so that the byte reaches `mkdir` unchanged.
    const QByteArray home = QFile::encodeName(s.dir.path()) + "/j\xfcrgen";
    QCOMPARE(::mkdir(home.constData(), 0700), 0);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home);
    ScriptedMsgBoxes boxes;
    TitleHooks h = s.hooks([&](ChooseLanguage &d) { d.picFlag_Click(1); });
    // Not portable, so settings are looked for under `XDG_CONFIG_HOME`, in its Ostrel subfolder,
    // instead of the program folder.
    h.portable = false;
    s.run(h);
    qputenv("XDG_CONFIG_HOME", saved);
    // One box for the whole start, though the language choice asks for a save.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.shown()[0].prompt, "Settings and high scores cannot be kept in the folder " + s.dir.path()
                                          + "/j" + QChar::ReplacementCharacter + "rgen/Ostrel");
    // No folder of a name the user never gave is made in its place.
    const QByteArray stray = QFile::encodeName(s.dir.path()) + "/j\xef\xbf\xbdrgen";
    QVERIFY(::access(stray.constData(), F_OK) != 0);
    // The Ostrel subfolder is not made inside the given folder either.
    QVERIFY(::access((home + "/Ostrel").constData(), F_OK) != 0);
    ::rmdir(home.constData());
}

void TestTitle::aLanguageChoiceThatCannotBeSavedIsTold()
{
    StartUp s;
    ScriptedMsgBoxes boxes;
    TitleHooks h = s.hooks([&](ChooseLanguage &d) {
        // The limit lives only inside this callback, so it covers the save made by the German
        // flag's click. The German flag is why the expected prompt is in German.
        FileSizeLimit full(5);
        d.picFlag_Click(0);
    });
    s.run(h);
    QVERIFY(!QFile::exists(s.iniFile()));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.shown()[0].prompt, "Die Einstellungen und Bestenliste konnten nicht in " + s.iniFile()
                                          + " gespeichert werden: File too large");
}

void TestTitle::languageWindowClosedWithoutChoiceWritesNothing()
{
    StartUp s;
    bool englishShown = false;
    bool closed = false;
    bool openAfterEscape = false;
    ModalWatcher watcher([&](QWidget *w) {
        // `close()` returns true below only if the window accepted the close.
        QTest::keyClick(w, Qt::Key_Escape); // no choice, and no way out but a flag or the close box
        openAfterEscape = w->isVisible();
        closed = w->close();
    });
    TitleHooks h = s.hooks();
    auto show = h.showMainWindow;
    h.showMainWindow = [&, show] {
        englishShown = s.title && s.title->picEnglishTitle()->isVisible();
        show();
    };
    s.run(h);
    QVERIFY(openAfterEscape);
    QVERIFY(closed);
    // Closing without a choice falls back to the English wording, stores no language, and still
    // loads the main window once.
    QVERIFY(englishShown);
    QCOMPARE(s.languageAtLoad, QString());
    QCOMPARE(s.loads, 1);
    QVERIFY(!QFile::exists(s.iniFile()));
}

void TestTitle::storedLanguageSkipsTheQuestion_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("englishWording");
    // The GERMAN row shows that section and key match without regard to case and that the value is
    // trimmed. Only "GERMAN" in capitals gives the German wording: small letters and unknown
    // values give English.
    QTest::newRow("ENGLISH") << QByteArray("[SETTINGS]\r\nLanguage=ENGLISH\r\n") << true;
    QTest::newRow("GERMAN") << QByteArray("[settings]\r\nlanguage = GERMAN \r\n") << false;
    QTest::newRow("german in small letters") << QByteArray("[SETTINGS]\r\nLanguage=german\r\n") << true;
    QTest::newRow("anything else") << QByteArray("[SETTINGS]\r\nLanguage=Klingon\r\n") << true;
}

void TestTitle::storedLanguageSkipsTheQuestion()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, englishWording);
    StartUp s;
    s.writeIni(ini);
    bool asked = false;
    bool englishShown = false;
    TitleHooks h = s.hooks([&](ChooseLanguage &) { asked = true; });
    auto show = h.showMainWindow;
    h.showMainWindow = [&, show] {
        englishShown = s.title && s.title->picEnglishTitle()->isVisible();
        show();
    };
    s.run(h);
    QVERIFY(!asked);
    QCOMPARE(englishShown, englishWording);
    // The stored file stays byte for byte as written, line ends included.
    QCOMPARE(s.iniText(), ini); // nothing written
}

void TestTitle::languageWindowLayoutAndTexts()
{
    // Built on its own, with no title or hooks.
    ChooseLanguage d;
    QCOMPARE(d.windowTitle(), QStringLiteral("       Select language                    Sprachauswahl"));
    QCOMPARE(d.size(), QSize(304, 194));
    // Flag 1, the UK flag, sits left of flag 0.
    QCOMPARE(d.picFlag(1)->geometry(), QRect(64, 44, 32, 32));
    QCOMPARE(d.picFlag(0)->geometry(), QRect(208, 44, 32, 32));
    QCOMPARE(d.lblHint(1)->text(), QStringLiteral("This program supports two languages. Click on the UK-flag to "
                                                  "activate the english version."));
    QCOMPARE(d.lblHint(0)->text(), QStringLiteral("Dieses Programm unterstützt zwei Sprachen. Durch Klicken auf das "
                                                  "Deutschlandsymbol wählen Sie die deutsche Sprachversion."));
    QCOMPARE(d.lblHint(2)->text(), QStringLiteral("'Ostrel'"));
    QCOMPARE(d.lblHint(3)->text(), QStringLiteral("'Ostrel'"));
    // English column left, German column right.
    QVERIFY(d.lblHint(1)->x() < d.lblHint(0)->x());
    QVERIFY(d.lblHint(3)->x() < d.lblHint(2)->x());
}

void TestTitle::titleShowsVersionAndIsBorderless()
{
    StartUp s;
    s.writeIni("[SETTINGS]\r\nLanguage=ENGLISH\r\n");
    QorTitle title(s.hooks());
    // The title lives on the stack here, so it must not delete itself if closed.
    title.setAttribute(Qt::WA_DeleteOnClose, false);
    // Before the load, the English picture is hidden even though ENGLISH is stored.
    QVERIFY(!title.picEnglishTitle()->isVisible());
    // Called directly instead of `start()`. The load hook has run by the time it returns, as
    // `loads` shows.
    title.Form_Load();
    QCOMPARE(title.lblVersion()->text(), QStringLiteral("Freeware Version 2.98"));
    QVERIFY(title.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(title.size(), QSize(542, 417));
    // `IniPath` is shared state that `Form_Load` points at the program folder's settings file.
    QCOMPARE(IniHandler::IniPath, s.iniFile());
    QCOMPARE(s.loads, 1);
    QVERIFY(!title.isVisible()); // the load shows nothing
    // The load leaves the hourglass and no show step follows, so the shared pointer is reset for
    // the next test.
    platform::setMousePointer(platform::vbDefault);
}

void TestTitle::titleAndFlagsShowTheBuildsPictures()
{
    StartUp s;
    QorTitle title(s.hooks());
    title.setAttribute(Qt::WA_DeleteOnClose, false);
    ChooseLanguage language;
    const QList<QPair<QLabel *, const char *>> shown{{title.picTitle(), assets::TitleGerman},
                                                     {title.picEnglishTitle(), assets::TitleEnglish},
                                                     {language.picFlag(1), assets::FlagEnglish},
                                                     {language.picFlag(0), assets::FlagGerman}};
    for (const auto &[label, name] : shown) {
        QVERIFY2(!assets::picture(name).isNull(), name);
        QVERIFY2(assets::sameObject(label->pixmap(), assets::picture(name)), name);
        // The existing comment explains why scaled contents matter for the corner check below.
        QVERIFY(label->hasScaledContents()); // drawn at the size of its place in the window
    }
    // The artwork fills its place: no black corner where a smaller picture would leave one.
    title.show();
    QVERIFY(QTest::qWaitForWindowExposed(&title));
    const QImage image = title.grab().toImage();
    const QRect art = title.picTitle()->geometry();
    // Sampled two pixels inside the bottom-right corner of the title picture's place.
    QVERIFY(image.pixelColor(art.bottomRight() - QPoint(2, 2)) != QColor(Qt::black));
}

void TestTitle::titleClosedDuringTheWaitStillShowsTheMainWindow()
{
    // A clock whose first yield closes the title, as Alt+F4 on it would.
    class ClosingClock : public FastClock {
    public:
        // Points at `StartUp`'s tracker, so the close and the later null check see the same
        // pointer.
        QPointer<QorTitle> *title = nullptr;
        void doEvents() override
        {
            // Once the title is gone, later yields only process events.
            if (*title)
                (*title)->close();
            FastClock::doEvents();
            // Deferred deletes are sent by hand so the closed title is actually deleted here,
            // during the wait, and the title becomes null before the main window is shown.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    StartUp s;
    s.writeIni("[SETTINGS]\r\nLanguage=ENGLISH\r\n");
    ClosingClock clock;
    clock.title = &s.title;
    TitleHooks h = s.hooks();
    h.delayClock = &clock;
    // Started by hand instead of with `run()`, whose checks expect the main window shown before
    // the title is gone. Here the title goes first.
    s.title = new QorTitle(std::move(h));
    s.title->start();
    QTRY_VERIFY(s.title.isNull());
    QTRY_COMPARE(s.shows, 1);
    QCOMPARE(s.loads, 1);
    // The pointer is back to default even though the wait was cut short.
    QCOMPARE(platform::mousePointer(), int(platform::vbDefault));
}

void TestTitle::errorInTheLoadShowsTheErrorBoxWithTheProcedureName()
{
    StartUp s;
    s.writeIni("[SETTINGS]\r\nLanguage=ENGLISH\r\n");
    ScriptedMsgBoxes boxes;
    // The one error box is answered with Ignore.
    boxes.answer(platform::vbIgnore);
    TitleHooks h = s.hooks();
    // The load hook raises an error instead of recording the load.
    h.loadMainWindow = [] { platform::raiseError(platform::ErrFileNotFound); };
    QorTitle title(h);
    title.setAttribute(Qt::WA_DeleteOnClose, false);
    title.Form_Load();
    QCOMPARE(boxes.count(), 1);
    // The error box's title names the procedure the error came from.
    QVERIFY(boxes.shown().first().title.contains(QStringLiteral("Form_Load")));
    // The failed load leaves the shared pointer changed, so it is reset.
    platform::setMousePointer(platform::vbDefault);
}

// Gives the test its `main` with an application object for the widgets. The moc output is included
// because the test class is declared in this file.
QTEST_MAIN(TestTitle)
#include "test_title.moc"
