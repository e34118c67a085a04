#include "platform/TypedText.h"

#include "platform/Ansi.h"

#include <QLineEdit>

namespace platform {

TypedText::TypedText(QLineEdit *box, int maxLength, Rule admits)
    : QValidator(box), m_maxLength(maxLength), m_admits(admits), m_foreignNow(foreign(box->text()))
{
    // Follows every change, the program's included, so that an edit is judged against the text
    // the box held before it.
    connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { m_foreignNow = foreign(text); });
    box->setValidator(this);
}

QString TypedText::foreign(const QString &text) const
{
    QString out;
    for (QChar c : text)
        if (!m_admits(c))
            out += c;
    return out;
}

QValidator::State TypedText::validate(QString &input, int &) const
{
    if (m_maxLength >= 0 && input.size() > m_maxLength)
        return Invalid;
    // The refused characters of the new text must be ones the box already held, in their order.
    const QString now = foreign(input);
    qsizetype at = 0;
    for (QChar c : now) {
        at = m_foreignNow.indexOf(c, at);
        if (at < 0)
            return Invalid;
        ++at;
    }
    return Acceptable;
}

bool TypedText::ansi(QChar c) { return ansiCarries(c); }

bool TypedText::digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace platform
