#pragma once
// Types text into a widget one key at a time, each key carrying its character, as a keyboard
// layout of another language delivers it: QTest::keyClicks can only type Latin-1.
#include <QString>
#include <QTest>

namespace testing {

inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

} // namespace testing
