#pragma once

// Which keys a text box takes (digits, amounts, upper case…) and what it refuses.

#include "dialogs.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QComboBox;
class QPlainTextEdit;

namespace kv::ui {

// Key filters of the entry boxes: what a box refuses as it is typed, and how its text is
// cased when it loses the focus. Each refusal can carry its own message.
class EntryFilter : public QObject
{
    Q_OBJECT
public:
    enum Rule {
        DigitsOnly = 0x1,     // 0-9 only
        NoApostrophe = 0x2,   // refuses '
        UpperOnLeave = 0x4,   // capitals when the focus leaves
        ProperOnLeave = 0x8,  // Proper Case when the focus leaves
        DigitsAndPoint = 0x10 // 0-9 and one decimal point
    };
    Q_DECLARE_FLAGS(Rules, Rule)

    struct Refusal
    {
        QString text;
        QString title;
        Icon icon = Icon::Exclamation;
    };

    // The filter becomes a child of the box.
    static EntryFilter *install(QLineEdit *box, Rules rules);

    // Message shown when a key is refused by the given rule (none by default: the key is
    // silently dropped).
    EntryFilter *onRefusal(Rule rule, const Refusal &refusal);
    // Extra characters a digits-only box accepts (e.g. "/").
    EntryFilter *allowAlso(const QString &chars);

    // True when the typed character passes. Exposed for unit tests.
    bool accepts(QChar c, const QString &currentText, Rule *refusedBy = nullptr) const;
    static QString properCase(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EntryFilter(QLineEdit *box, Rules rules);
    QLineEdit *m_box;
    Rules m_rules;
    QString m_extra;
    QHash<int, Refusal> m_refusals;
};

// The box drops control characters and the marks that turn the text's direction from whatever
// reaches it: typed, pasted, dropped or committed by an input method. Every box the kit builds
// or filters does.
void dropControlCharacters(QLineEdit *box);

// How many characters a stored text may have: the head office keeps the shop's texts in
// columns of that width, and a packet carries them there.
inline constexpr int kTextColumnChars = 255;

// A box whose text is stored as typed (a name, a purpose, an address, a remark): text only, as
// a one-line box keeps it (or with line breaks, the multi-line box), at most maxChars
// characters however it comes in (typed, pasted or dropped).
void freeTextBox(QLineEdit *box, int maxChars = kTextColumnChars);
void freeTextBox(QComboBox *editableList, int maxChars = kTextColumnChars);
void freeTextBox(QPlainTextEdit *box, int maxChars = kTextColumnChars);

} // namespace kv::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(kv::ui::EntryFilter::Rules)
