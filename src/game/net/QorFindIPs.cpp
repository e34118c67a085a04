// Finding the own addresses: the connection dialog's button runs the route printout through a
// batch file, reads the gateway from its output and shows the own-address window.
#include "game/net/QorFindIPs.h"

#include "game/net/DialogPelkin.h"
#include "game/net/Peer2Peer.h"
#include "platform/Ansi.h"
#include "platform/MousePointer.h"
#include "platform/MsgBox.h"
#include "platform/RouteTable.h"
#include "platform/Twips.h"
#include "platform/WholeFile.h"
#include "platform/Yield.h"
#include "support/FitText.h"
#include "support/Zeptools.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

namespace gamenet {

namespace {
// Caps on the route printout. MaxRouteFileBytes bounds all bytes read, skipped ones included. A
// piece without a newline that is longer than MaxRouteLine marks a line that is passed over to its
// end.
constexpr qint64 MaxRouteFileBytes = 1024 * 1024;
constexpr qint64 MaxRouteLine = 4096;
// How often the click checks for a non-empty printout before it goes on without waiting longer.
constexpr int RoutePolls = 9000;

// Strips spaces only, not tabs, from both ends: "  a b " gives "a b". An all-blank text gives "".
QString trimBlanks(const QString &text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

bool isRouteLine(const QString &line)
{
    return !line.isEmpty() && line[0] >= QLatin1Char('0') && line[0] <= QLatin1Char('9')
        && zeptools::CountItems(line, QStringLiteral(".")) == 13;
}

// Poll condition: a missing file and a file created but still empty both count as not done.
bool nonEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.size() > 0;
}

// An empty file means no trouble. Only the first trouble is recorded, since later steps run only
// while file is empty. writing picks the verb of the message.
struct FileTrouble {
    QString file;
    QString cause;
    bool writing = false;
};

// Gives, for example, "The file X could not be read: reason", or the same sentence in German.
QString fileTroubleText(const FileTrouble &t, bool english)
{
    if (english)
        return QStringLiteral("The file ") + t.file
            + (t.writing ? QStringLiteral(" could not be written: ") : QStringLiteral(" could not be read: ")) + t.cause;
    return QStringLiteral("Die Datei ") + t.file
        + (t.writing ? QStringLiteral(" konnte nicht geschrieben werden: ") : QStringLiteral(" konnte nicht gelesen werden: "))
        + t.cause;
}
} // namespace

// Reads line by line and stops at the first route line. Each piece is decoded with
// platform::fromAnsi and trimmed before it is checked. Lines that are too long are skipped whole,
// so their tail is never read as a line of its own.
QString gatewayInRouteFile(const QString &path, QString *readError)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (readError)
            *readError = file.errorString();
        return QString();
    }
    // Skipped bytes count too, so the MiB cap bounds the whole read, not only the lines that are
    // checked.
    qint64 total = 0;
    while (!file.atEnd() && total < MaxRouteFileBytes) {
        QByteArray raw = file.readLine(MaxRouteLine + 2);
        if (raw.isEmpty())
            break;
        total += raw.size();
        // A final line without a newline is still checked when it is short enough; only a piece
        // over the limit with no newline is treated as overlong.
        if (!raw.endsWith('\n') && raw.size() > MaxRouteLine) {
            // Too long for a route line: pass over the rest of it.
            while (!file.atEnd() && total < MaxRouteFileBytes) {
                const QByteArray rest = file.readLine(MaxRouteLine + 2);
                if (rest.isEmpty())
                    break;
                total += rest.size();
                if (rest.endsWith('\n'))
                    break;
            }
            continue;
        }
        // "x\r\n" becomes "x" before the split, so no empty piece is left behind from the ending.
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        // A carriage return alone ends a line too.
        for (const QByteArray &piece : raw.split('\r')) {
            const QString line = trimBlanks(platform::fromAnsi(piece));
            if (isRouteLine(line))
                return zeptools::GetItem(line, QStringLiteral(" "), 3);
        }
    }
    return QString();
}

// Order of steps: show the hourglass, delete the old printout, write the batch, start it (through
// m_startBatch when set), pump events, poll, read the gateway and report any trouble. Then the
// gateway is shown through the own-address window's caption. A task of 0 means nothing was
// started.
void Peer2Peer::cmdFindIP_Click()
{
    const bool english = m_net.english();
    platform::setMousePointer(platform::vbHourglass);
    // The work folder, not the program folder: an installed program's folder cannot be written.
    const QString folder = m_net.ui().WorkDir();
    const QString output = folder + QStringLiteral("/IP.TXT");
    // Removed first, so a printout left by an earlier click is never read as this one's.
    if (zeptools::FileExists(output))
        QFile::remove(output);
    const QString batch = folder + QStringLiteral("/IP.bat");
    // A file of the two that could not be written or read whole, and why: told by name instead
    // of blaming the route command, and the gateway is then unknown, never empty.
    FileTrouble trouble;
    // The batch redirects the route printout into the output file, with a CRLF ending, in the
    // local 8-bit encoding.
    if (const QString why = platform::replaceFileWhole(batch, (QStringLiteral("Route print > ") + output + QStringLiteral("\r\n")).toLocal8Bit());
        !why.isEmpty())
        trouble = {batch, why, true};
    int task = 0;
    if (trouble.file.isEmpty()) {
        QString outputError;
        // The platform starter can also fail to write the printout; that is recorded as a write
        // trouble on the output file, not the batch.
        task = m_startBatch ? m_startBatch(batch) : platform::startRouteBatch(batch, QStringLiteral("/proc/net/route"), &outputError);
        if (!outputError.isEmpty())
            trouble = {output, outputError, true};
    }
    // Lets pending events run before the printout is polled.
    platform::doEvents();
    platform::doEvents();
    platform::doEvents();
    if (task != 0) {
        for (int poll = 0; poll < RoutePolls; ++poll)
            if (nonEmptyFile(output))
                break;
    }
    QString gateway;
    // Read only when nothing has failed yet, a task was started and the printout exists.
    if (trouble.file.isEmpty() && task != 0 && zeptools::FileExists(output)) {
        QString why;
        // An empty printout is one the route command could not write: no table, not one without a gateway.
        if (QFileInfo(output).size() == 0)
            why = english ? QStringLiteral("it is empty") : QStringLiteral("sie ist leer");
        else
            gateway = gatewayInRouteFile(output, &why);
        if (!why.isEmpty())
            trouble = {output, why, false};
    }
    // A file trouble gets a box that names the file. Otherwise a missing printout or an unstarted
    // task gets the route-command box. Both cases leave the placeholder as the gateway.
    if (!trouble.file.isEmpty()) {
        platform::MsgBox(fileTroubleText(trouble, english), platform::vbOKOnly | platform::vbExclamation);
        gateway = QStringLiteral("-(unbekannt)-");
    } else if (!zeptools::FileExists(output) || task == 0) {
        platform::MsgBox(english ? QStringLiteral("Error during ROUTE-command! - Maybe, Route isn't accessable via accesspath! - Cancel!")
                                 : QStringLiteral("Fehler beim Ausführen des ROUTE-Kommandos! - Eventuell liegt ROUTE nicht im Zugriffspfad! - Abbruch!"),
                         platform::vbOKOnly);
        platform::setMousePointer(platform::vbDefault);
        gateway = QStringLiteral("-(unbekannt)-");
    }
    platform::setMousePointer(platform::vbDefault);

    // The gateway travels in the caption; the window's first activation reads it and then puts the
    // real title there.
    QorFindIPs window(m_net, this);
    window.setWindowTitle(gateway);
    window.exec();
    // Closing the window makes the dialog the active window again.
    Form_Activate();
}

// Builds a fixed-size, modal, grey window with no help button. Every widget is placed in twips,
// and Form_Load then centres the window.
QorFindIPs::QorFindIPs(NetSession &net, QWidget *parent) : QDialog(parent), m_net(net)
{
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("IP-Adressen"));
    setFixedSize(platform::twipsToPixels(5745), platform::twipsToPixels(2655));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(grey);
    setAutoFillBackground(true);

    auto at = [](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(platform::twipsRect(left, top, width, height));
    };
    // A horizontal rule one pixel tall, from x1 to x2 at height y, all converted from twips.
    auto line = [this](int x1, int y, int x2) {
        auto *l = new QFrame(this);
        l->setFrameShape(QFrame::HLine);
        l->setGeometry(platform::twipsToPixels(x1), platform::twipsToPixels(y), platform::twipsToPixels(x2 - x1), 1);
    };
    // The lblAdvise accessor maps indexes 3 to 5 onto slots 0 to 2, so slot 1 is index 4, as its
    // note says.
    m_lblAdvise[1] = new QLabel(this); // 4
    at(m_lblAdvise[1], 1830, 105, 1920, 240);
    line(180, 240, 5460);
    m_lblIP[0] = new QLabel(this);
    at(m_lblIP[0], 195, 405, 2610, 255);
    m_cmdClipboard[0] = new QPushButton(this);
    at(m_cmdClipboard[0], 2850, 360, 2625, 330);
    m_lblAdvise[0] = new QLabel(this); // 3
    at(m_lblAdvise[0], 1395, 780, 3330, 240);
    line(195, 900, 5475);
    m_lblIP[1] = new QLabel(this);
    at(m_lblIP[1], 195, 1200, 2610, 300);
    m_cmdClipboard[1] = new QPushButton(this);
    at(m_cmdClipboard[1], 2850, 1170, 2625, 330);
    m_lblAdvise[2] = new QLabel(this); // 5
    at(m_lblAdvise[2], 195, 1470, 1140, 270);
    m_lblIP[2] = new QLabel(this);
    at(m_lblIP[2], 195, 1785, 2610, 270);
    m_cmdClipboard[2] = new QPushButton(this);
    at(m_cmdClipboard[2], 2850, 1755, 2625, 330);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    at(m_cmdOK, 4260, 2250, 1215, 330);
    // Plain text, so a host name or gateway text is never read as markup.
    for (QLabel *l : m_lblIP)
        l->setTextFormat(Qt::PlainText);
    // The rules run behind the two headings: each heading stands on the window's grey, over its rule.
    for (QLabel *heading : {m_lblAdvise[0], m_lblAdvise[1]}) {
        heading->setAlignment(Qt::AlignCenter);
        heading->setAutoFillBackground(true);
        heading->raise();
    }

    // Each button passes its row, 0 to 2, to the shared handler.
    for (int16_t i = 0; i < 3; ++i)
        connect(m_cmdClipboard[i], &QPushButton::clicked, this, [this, i] { cmdClipboard_Click(i); });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    Form_Load();
}

void QorFindIPs::Form_Load()
{
    zeptools::CenterForm(this);
}

void QorFindIPs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first activation takes the gateway from the caption; later ones keep the rows.
    if (!m_activated) {
        m_activated = true;
        Form_Activate();
    }
}

void QorFindIPs::Form_Activate()
{
    const bool e = m_net.english();
    const QString gateway = windowTitle();
    if (gateway != QLatin1String("127.0.0.1")) {
        m_lblIP[0]->setText(gateway + (e ? QStringLiteral(" (founded Gateway)") : QStringLiteral(" (gefundenes Gateway)")));
    } else {
        m_lblIP[0]->setText(e ? QStringLiteral("... (not yet connected)") : QStringLiteral("... (momentan nicht verbunden)"));
        m_cmdClipboard[0]->setEnabled(false);
    }
    // Overwrites the caption that carried the gateway; this is why showEvent lets only the first
    // activation run.
    setWindowTitle(e ? QStringLiteral("Your own IP-Adress") : QStringLiteral("Eigene IP-Adressen"));
    HarbexHost *pelkin = m_net.Pelkin();
    m_lblIP[1]->setText(dialogpelkin::getText(pelkin, HX_DISPID_LocalIP)
                        + (e ? QStringLiteral(" (IP-Adress)") : QStringLiteral(" (IP-Adresse)")));
    m_lblIP[2]->setText(dialogpelkin::getText(pelkin, HX_DISPID_LocalHostname) + QStringLiteral(" (Hostname)"));
    m_lblAdvise[1]->setText(e ? QStringLiteral("For games via Internet") : QStringLiteral("Für Spiele im Internet"));
    m_lblAdvise[0]->setText(e ? QStringLiteral("For games via a Local-Area-Net (LAN)")
                              : QStringLiteral("Für Spiele in einem Local-Area-Net (LAN)"));
    m_lblAdvise[2]->setText(e ? QStringLiteral("or") : QStringLiteral("oder"));
    for (QPushButton *b : m_cmdClipboard)
        b->setText(e ? QStringLiteral("Copy to Clipboard") : QStringLiteral("In Zwischenspeicher kopieren"));
    // An address with its note can be longer than its row.
    for (QLabel *l : m_lblIP)
        support::fitLabelFont(l, font().pointSizeF(), 6);
}

void QorFindIPs::cmdClipboard_Click(int16_t Index)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (Index == 0 || Index == 1)
        clipboard->setText(zeptools::GetItem(m_lblIP[Index]->text(), QStringLiteral(" "), 1));
    else if (Index == 2)
        clipboard->setText(dialogpelkin::getText(m_net.Pelkin(), HX_DISPID_LocalHostname));
    cmdOK_Click();
}

// Ends exec with Accepted; the caller does not look at the result.
void QorFindIPs::cmdOK_Click()
{
    done(QDialog::Accepted);
}

} // namespace gamenet
