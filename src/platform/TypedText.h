#pragma once
// What a line edit takes from the keyboard and the clipboard: at most a number of characters,
// each one that a rule admits; an edit that would bring in any other is refused whole. Text the
// program puts into the box is taken as it is: an edit may keep or drop the characters of it
// that could not be typed, but never adds one.
#include <QString>
#include <QValidator>

class QLineEdit;

namespace platform {

class TypedText : public QValidator {
public:
    using Rule = bool (*)(QChar);
    // Installs itself on `box`; `maxLength` < 0 for no limit.
    TypedText(QLineEdit *box, int maxLength, Rule admits);
    State validate(QString &input, int &pos) const override;

    // Characters the settings file and the wire can carry.
    static bool ansi(QChar c);
    // The ten ASCII digits.
    static bool digit(QChar c);

private:
    QString foreign(const QString &text) const;

    int m_maxLength;
    Rule m_admits;
    QString m_foreignNow; // the characters the rule refuses in the box's text as it stands
};

} // namespace platform
