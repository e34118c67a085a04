/*
 * Shows and edits a five-place high-score table in a fixed-size dialog. CheckHighScore ranks a new
 * total, shifts the lower entries down a place, and opens QorBest on its own copy of the table
 * with only the new place's name box enabled. Inside the dialog, Form_Load fills the labels and
 * boxes from m_table. OK copies names back from enabled boxes only, and delete clears the table
 * after a Yes and reloads it.
 */
#include "game/window/QorBest.h"

#include "game/rules/GameRules.h"

#include "platform/ErrorGuard.h"
#include "platform/MousePointer.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "platform/TypedText.h"
#include "support/DisabledText.h"
#include "support/Zeptools.h"

#include <QKeyEvent>
#include <QLocale>
#include <QScreen>

namespace gamewindow {

using platform::twipsRect;
using platform::twipsToPixels;

QString formatPoints(int32_t points) { return rules::formatPoints(points); }

// Zero or negative points show a dash in place of a number, so an empty place reads "- Punkte"
// while 1500 gets the formatted number before " Punkte".
QString pointsCaption(int32_t points)
{
    return (points > 0 ? formatPoints(points) : QStringLiteral("-")) + QStringLiteral(" Punkte");
}

QorBest::QorBest(HighScoreTable table, HighScoreWindowPlace place)
    : QDialog(place.parent), m_table(table), m_place(place)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(twipsToPixels(6195), twipsToPixels(2955));
    // Rows are 420 twips apart. For row 2 the label top is 240+840=1080 and the box top is
    // 180+840=1020, so the taller box (315 against 255) sits 60 twips higher, centred on its
    // label.
    for (int i = 0; i < 5; ++i) {
        m_lblPlace[i] = new QLabel(this);
        m_lblPlace[i]->setGeometry(twipsRect(120, 240 + 420 * i, 795, 255));
        m_txtBest[i] = new QLineEdit(this);
        support::keepDisabledTextReadable(m_txtBest[i]);
        m_txtBest[i]->setGeometry(twipsRect(1140, 180 + 420 * i, 3075, 315));
        // Every box starts disabled; enableNameBox is the only place shown that turns one on, and
        // OkButton_Click reads only enabled boxes.
        m_txtBest[i]->setEnabled(false);
        // Only what the settings file keeps, so the next start shows the name as it was typed.
        new platform::TypedText(m_txtBest[i], -1, platform::TypedText::ansi);
        m_lblPoints[i] = new QLabel(this);
        m_lblPoints[i]->setGeometry(twipsRect(4320, 240 + 420 * i, 1635, 255));
        m_lblPoints[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_delButton = new QPushButton(this);
    m_delButton->setGeometry(twipsRect(2700, 2400, 1875, 375));
    // Without auto-default, giving the delete button focus does not make Enter press it; Enter
    // stays on OK, the default.
    m_delButton->setAutoDefault(false);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setGeometry(twipsRect(4800, 2400, 1215, 375));
    m_okButton->setDefault(true);
    connect(m_delButton, &QPushButton::clicked, this, &QorBest::DelBestMovesButton_Click);
    connect(m_okButton, &QPushButton::clicked, this, &QorBest::OkButton_Click);
    // Runs last, once every label, box and button exists, because Form_Load writes into all of
    // them.
    Form_Load();
}

void QorBest::enableNameBox(int index)
{
    // The index is checked against 0..4 before it is used to pick a box.
    platform::checkSubscript(index, 0, 4);
    m_txtBest[index]->setEnabled(true);
}

void QorBest::Form_Load()
{
    const bool english = m_place.english;
    setWindowTitle(english ? QStringLiteral("Highscores") : QStringLiteral("Bestenliste"));
    for (int i = 0; i < 5; ++i)
        m_lblPlace[i]->setText((english ? QStringLiteral("No. %1:") : QStringLiteral("Platz %1:")).arg(i + 1));
    m_delButton->setText(english ? QStringLiteral("Delete &Highscores") : QStringLiteral("Highscores &löschen"));

    // Centred first; when a result panel bottom is given, only the vertical position is replaced,
    // 30 below that edge.
    zeptools::CenterForm(this);
    if (m_place.resultPanelBottom)
        move(x(), *m_place.resultPanelBottom + 30);

    for (int i = 0; i < 5; ++i) {
        m_txtBest[i]->setText(m_table.names[i]);
        m_lblPoints[i]->setText(pointsCaption(m_table.points[i]));
    }
}

void QorBest::Form_Activate()
{
    // Every enabled box is selected and focused in turn, so with several enabled the last one
    // keeps focus; CheckHighScore enables exactly one.
    for (QLineEdit *box : m_txtBest)
        if (box->isEnabled()) {
            box->selectAll();
            box->setFocus();
        }
}

void QorBest::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Called after the base handler, so the dialog is already shown when focus is set.
    Form_Activate();
}

void QorBest::keyPressEvent(QKeyEvent *event)
{
    // Plain Escape is swallowed so the dialog cannot be dismissed with it; Escape with modifiers
    // still goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void QorBest::OkButton_Click()
{
    for (int i = 0; i < 5; ++i)
        if (m_txtBest[i]->isEnabled())
            m_table.names[i] = m_txtBest[i]->text(); // as typed: blanks kept, empty allowed
    accept();
}

void QorBest::DelBestMovesButton_Click()
{
    // Only Yes clears; No and Cancel leave the table as it was.
    const int answer = platform::MsgBox(m_place.english ? QStringLiteral("Delete all highscores ?")
                                                        : QStringLiteral("Alle Highscores löschen ?"),
                                        platform::vbYesNoCancel | platform::vbQuestion);
    if (answer != platform::vbYes)
        return;
    for (int i = 0; i < 5; ++i) {
        m_table.points[i] = 0;
        m_table.names[i].clear();
    }
    // Reloading shows empty names and dash captions; the enabled name box stays enabled.
    Form_Load();
}

void CheckHighScore(HighScoreTable table, int32_t totalPoints, const HighScoreWindowPlace &place)
{
    platform::guardedSub(QStringLiteral("CheckHighScore"), [&](platform::Step &step) {
        // A total of zero never enters the table.
        if (totalPoints == 0)
            return;
        int i = 0;
        // Ties rank above the existing entry: with points {900,700,500,300,100} and a total of 500
        // the loop stops at i=2, while a total of 50 runs to i=5 and nothing is shown.
        while (i < 5 && totalPoints < table.points[i])
            ++i;
        if (i == 5)
            return;
        step([&] {
            // Copies from the bottom up so each source is read before it is overwritten; index 4
            // drops off. For i=2: 4←3, 3←2, then place 2 gets the new total and an empty name.
            for (int j = 4; j > i; --j) {
                table.points[j] = table.points[j - 1];
                table.names[j] = table.names[j - 1];
            }
            table.points[i] = totalPoints;
            table.names[i].clear();
        });
        step([&] {
            // The hourglass covers only building the dialog; it is reset before the modal exec.
            platform::setMousePointer(platform::vbHourglass);
            QorBest window(table, place);
            platform::setMousePointer(platform::vbDefault);
            window.enableNameBox(i);
            window.exec();
        });
    });
}

} // namespace gamewindow
