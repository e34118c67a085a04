/*
 * One help window that reads a line-based text format, builds HTML for each topic and moves
 * between topics through links, a contents button and a back button. openFile clears all state,
 * checks the size and the UTF-8 encoding, then parses @title, @topic, blank lines, "- " bullets, #
 * comment lines, [[id|text]] links and **bold**. It shows either the first topic or a two-language
 * problem page. showTopic pushes the topic it leaves onto a history that back pops. showHelp and
 * closeHelp share one viewer through a static QPointer, which is deleted at application exit.
 */
#include "platform/HelpViewer.h"

#include "platform/WindowFrame.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {

const QRegularExpression &topicIdPattern()
{
    // Topic ids are 1 to 64 letters, digits, underscores or hyphens; the link pattern uses the
    // same set, so a link can name any accepted id.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re;
}

// One line of text as HTML: escaped first, then links and bold put in.
QString inlineHtml(const QString &text, QStringList &links)
{
    // Bounded repeats: a hostile line of brackets or stars costs linear time, not quadratic.
    static const QRegularExpression link(QStringLiteral("\\[\\[([A-Za-z0-9_-]{1,64})\\|([^\\]]{0,200})\\]\\]"));
    static const QRegularExpression bold(QStringLiteral("\\*\\*([^*]{1,200})\\*\\*"));
    // Escaping comes first, so link and bold text are already escaped, while '|' and ']' are
    // untouched and the patterns still match. For example, [[rules|The rules]] becomes <a
    // href="topic:rules">The rules</a> and adds "rules" to links.
    QString html = text.toHtmlEscaped();
    QString out;
    qsizetype from = 0;
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out += html.mid(from, m.capturedStart() - from);
        // Both captures are filled in one arg call, so a "%2" inside the first capture is not
        // filled a second time.
        out += QStringLiteral("<a href=\"topic:%1\">%2</a>").arg(m.captured(1), m.captured(2));
        links << m.captured(1);
        from = m.capturedEnd();
    }
    out += html.mid(from);
    out.replace(bold, QStringLiteral("<b>\\1</b>"));
    return out;
}

} // namespace

HelpViewer::HelpViewer(QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_browser(new QTextBrowser(this)),
      m_contents(new QPushButton(this)),
      m_back(new QPushButton(QStringLiteral("<<"), this))
{
    // The browser follows no link itself; every click goes through anchorClicked to followLink.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    connect(m_contents, &QPushButton::clicked, this, [this] {
        if (!m_order.isEmpty())
            showTopic(m_order.first());
    });
    connect(m_back, &QPushButton::clicked, this, &HelpViewer::back);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_contents);
    buttons->addWidget(m_back);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    resize(DesignedSize);
}

void HelpViewer::fitIntoScreen() { fit(DesignedSize, true); }

void HelpViewer::fit(QSize inside, bool centred)
{
    // Falls back to the primary screen, and to an area of DesignedSize when there is no screen at
    // all.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), DesignedSize);
    m_fittedFrame = windowFrame(this);
    m_fitted = true;
    // The inner size is capped at the area less the frame. For example, with a 1024x600 area and
    // frame margins of 4, 30, 4 and 4, the cap is 1016x566.
    resize(inside.boundedTo(area.size().shrunkBy(m_fittedFrame)));
    const QSize outer = size().grownBy(m_fittedFrame);
    const QPoint at = centred ? area.topLeft() + QPoint(area.width() - outer.width(), area.height() - outer.height()) / 2
                              : frameGeometry().topLeft();
    // Clamped so the whole outer frame lies in the area; right()+1 is the exclusive edge. A frame
    // larger than the area is pinned to the left and top edges.
    move(std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())),
         std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height())));
}

bool HelpViewer::event(QEvent *event)
{
    // The window manager's frame is known only once the window is framed; one larger than the
    // frame assumed would push the bottom off a small screen, so the viewer is fitted again
    // where it was put.
    const bool framed = event->type() == QEvent::Show || event->type() == QEvent::Move
        || event->type() == QEvent::WindowActivate;
    // A refit keeps the current size and position and runs only when the real frame differs from
    // the one it was fitted with.
    if (framed && m_fitted && isVisible() && windowFrame(this) != m_fittedFrame)
        fit(size(), false);
    return QWidget::event(event);
}

void HelpViewer::openFile(const QString &path)
{
    // Everything is cleared first, so a file that fails leaves neither topics nor back history of
    // the previous one.
    m_topics.clear();
    m_order.clear();
    m_history.clear();
    m_current.clear();
    m_problem.clear();
    m_windowTitle.clear();

    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return showProblem(path, QStringLiteral("missing"));
    if (info.size() > MaxHelpFileBytes)
        return showProblem(path, QStringLiteral("too large"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return showProblem(path, QStringLiteral("unreadable"));
    // Reads one byte past the limit to catch a file that has grown since the size check.
    const QByteArray bytes = file.read(MaxHelpFileBytes + 1);
    if (bytes.size() > MaxHelpFileBytes)
        return showProblem(path, QStringLiteral("too large"));
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    // Invalid UTF-8 or any NUL byte rejects the file.
    if (decode.hasError() || bytes.contains('\0'))
        return showProblem(path, QStringLiteral("not a help file"));

    // Parse topic by topic; paragraphs and lists are closed at each blank line or change.
    Topic *topic = nullptr;
    QString id;
    enum { None, Para, List } block = None;
    auto close = [&] {
        if (topic && block == Para)
            topic->html += QStringLiteral("</p>\n");

        block = None;
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Taken as the window title only while no topic is open; after that it is ignored as topic
        // text.
        if (line.startsWith(QLatin1String("@title ")) && !topic) {
            m_windowTitle = line.mid(7).trimmed();
            continue;
        }
        if (line.startsWith(QLatin1String("@topic "))) {
            close();
            const QString rest = line.mid(7).trimmed();
            const qsizetype gap = rest.indexOf(QLatin1Char(' '));
            // The id runs to the first space and the rest is the title: "@topic rules Game rules"
            // gives id "rules" and title "Game rules", while "@topic rules" uses the id as the
            // title.
            id = gap < 0 ? rest : rest.left(gap);
            if (!topicIdPattern().match(id).hasMatch() || m_topics.contains(id)) {
                topic = nullptr; // a bad or repeated topic is left out with its text
                continue;
            }
            const QString title = gap < 0 ? id : rest.mid(gap + 1).trimmed();
            topic = &m_topics[id];
            topic->title = title;
            topic->html = QStringLiteral("<h2>%1</h2>\n").arg(title.toHtmlEscaped());
            m_order << id;
            continue;
        }
        // Lines before the first accepted topic, lines under a rejected topic, and # lines are all
        // skipped.
        if (!topic || line.startsWith(QLatin1Char('#')))
            continue;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            close();
        } else if (trimmed.startsWith(QLatin1String("- "))) {
            // Bulleted paragraphs rather than an HTML list: the text engine numbers list items
            // in quadratic time, which a file with many items would turn into a hang.
            close();
            block = List;
            topic->html += QStringLiteral("<p style=\"margin-left:14px; margin-top:2px; margin-bottom:2px\">"
                                          "\u2022 %1</p>\n")
                               .arg(inlineHtml(trimmed.mid(2), topic->links));
        } else {
            // A plain line after a bullet opens a new paragraph; following lines join the open
            // paragraph with a space.
            if (block == List)
                close();
            if (block == None) {
                topic->html += QStringLiteral("<p>");
                block = Para;
            } else {
                topic->html += QLatin1Char(' ');
            }
            topic->html += inlineHtml(trimmed, topic->links);
        }
    }
    // Closes a paragraph left open at the end of the file.
    close();
    // A file with no accepted topic counts as not a help file.
    if (m_order.isEmpty())
        return showProblem(path, QStringLiteral("not a help file"));

    const Topic &contents = m_topics[m_order.first()];
    m_contents->setText(contents.title);
    m_contents->setEnabled(true);
    // Without an @title line the file name becomes the window title.
    setWindowTitle(m_windowTitle.isEmpty() ? info.fileName() : m_windowTitle);
    showTopic(m_order.first());
}

void HelpViewer::showProblem(const QString &path, const QString &why)
{
    m_problem = why;
    m_contents->setText(QStringLiteral("Contents"));
    m_contents->setEnabled(false);
    m_back->setEnabled(false);
    setWindowTitle(QStringLiteral("Help / Hilfe"));
    const QString file = path.toHtmlEscaped();
    // The path is escaped, and the German reason is picked by matching the English one.
    m_browser->setHtml(
        QStringLiteral("<h3>Help / Hilfe</h3>"
                       "<p>The help file \"%1\" cannot be shown (%2).</p>"
                       "<p>Die Hilfedatei \"%1\" kann nicht angezeigt werden (%3).</p>")
            .arg(file, why,
                 why == QLatin1String("missing")         ? QStringLiteral("nicht gefunden")
                 : why == QLatin1String("too large")     ? QStringLiteral("zu gro\u00df")
                 : why == QLatin1String("unreadable")    ? QStringLiteral("nicht lesbar")
                                                         : QStringLiteral("keine Hilfedatei")));
}

bool HelpViewer::showTopic(const QString &id)
{
    const auto it = m_topics.constFind(id);
    if (it == m_topics.constEnd())
        return false;
    // Pushes only when moving to a different topic, so showing the same topic again adds no
    // history.
    if (!m_current.isEmpty() && m_current != id)
        m_history << m_current;
    m_current = id;
    m_browser->setHtml(it->html);
    m_back->setEnabled(!m_history.isEmpty());
    return true;
}

void HelpViewer::back()
{
    if (m_history.isEmpty())
        return;
    const QString previous = m_history.takeLast();
    // With m_current empty, showTopic does not push the topic being left, so each back goes
    // exactly one step.
    m_current.clear(); // not pushed again
    showTopic(previous);
}

QStringList HelpViewer::linksOf(const QString &id) const
{
    const auto it = m_topics.constFind(id);
    // An unknown id gives an empty list.
    return it == m_topics.constEnd() ? QStringList() : it->links;
}

void HelpViewer::followLink(const QUrl &url)
{
    // Only links to topics of the same file are followed.
    if (url.scheme() == QLatin1String("topic"))
        showTopic(url.path());
}

namespace {
QPointer<HelpViewer> &theViewer()
{
    // The QPointer turns null once the viewer is deleted, and the next showHelp then builds a new
    // one.
    static QPointer<HelpViewer> viewer;
    return viewer;
}
void deleteViewer() { delete theViewer().data(); }
} // namespace

HelpViewer *showHelp(const QString &helpFile)
{
    if (!theViewer()) {
        theViewer() = new HelpViewer;
        // Registered only when a viewer is created, so each viewer has one deletion at application
        // exit.
        qAddPostRoutine(deleteViewer);
    }
    HelpViewer *viewer = theViewer();
    viewer->openFile(helpFile);
    // Only a hidden viewer is fitted, so one already open keeps the size and place the user gave
    // it.
    if (!viewer->isVisible())
        viewer->fitIntoScreen();
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

void closeHelp()
{
    if (theViewer())
        theViewer()->close();
}

} // namespace platform
