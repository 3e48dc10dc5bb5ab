/*
 * Keeps what text boxes hold within bounds, by three means that work apart. One-line boxes get a
 * validator that strips unwanted characters on each edit, multi-line boxes get a helper that
 * repairs the document after each change, and an event filter judges single key presses and
 * recases the text when the focus leaves. The helpers are children of the box they serve, so they
 * need no deleting and live as long as it does.
 */
#include "entryfilter.h"

#include "outsidewords.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace kv::ui {

namespace {
// Takes the control characters and the direction marks out of the box's text wherever they
// came from, the cursor staying behind what it was behind.
class NoControlCharacters : public QValidator
{
public:
    using QValidator::QValidator;
    // Changes the text in place and then accepts it, so an edit is cleaned rather than refused as
    // a whole.
    State validate(QString &text, int &cursor) const override
    {
        // Runs from the end, so that a removal does not shift the characters still to be looked
        // at.
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            if (text.at(i).category() == QChar::Other_Control || turnsDirection(text.at(i))) {
                text.remove(i, 1);
                // With the cursor at 3 and a tab removed at 2, the cursor becomes 2 and still
                // follows the same character.
                if (cursor > i)
                    --cursor;
            }
        }
        return Acceptable;
    }
};
} // namespace

void dropControlCharacters(QLineEdit *box)
{
    // A box holds one validator, so an existing one stays; this also lets freeTextBox and
    // EntryFilter both be applied to the same box.
    if (!box->validator())
        box->setValidator(new NoControlCharacters(box));
}

namespace {
// What a multi-line box keeps: text and line breaks.
bool keptInLines(QChar c)
{
    // Direction marks are format characters to Unicode, not control characters, so the category
    // test below would let them through.
    if (turnsDirection(c))
        return false;
    return c.category() != QChar::Other_Control || c == QLatin1Char('\n');
}

// Keeps a multi-line box's text plain and within its length: what an edit brought in that
// the box does not take is taken out again at once, the rest of the text as it was.
class PlainTextKeeper : public QObject
{
public:
    PlainTextKeeper(QPlainTextEdit *box, int maxChars)
        : QObject(box)
        , m_box(box)
        , m_max(maxChars)
    {
        connect(box, &QPlainTextEdit::textChanged, this, &PlainTextKeeper::keep);
        // Text already in the box brings no signal, so it is put right here once.
        keep();
    }

private:
    void keep()
    {
        // The removals below change the document and so emit textChanged again; the flag stops
        // that nested call.
        if (m_keeping)
            return;
        m_keeping = true;
        const QString text = m_box->toPlainText();
        QTextCursor at = m_box->textCursor();
        int cursor = at.position();
        QTextCursor edit(m_box->document());
        // One edit block makes all the removals a single undo step.
        edit.beginEditBlock();
        int length = int(text.size());
        // Line breaks count as one character in both the plain text and the document, so an index
        // here is also a document position.
        for (int i = length - 1; i >= 0; --i) {
            if (keptInLines(text.at(i)))
                continue;
            edit.setPosition(i);
            edit.setPosition(i + 1, QTextCursor::KeepAnchor);
            edit.removeSelectedText();
            --length;
            if (cursor > i)
                --cursor;
        }
        // Past the length the characters just typed or pasted (those before the cursor) go.
        if (length > m_max) {
            const int excess = length - m_max;
            // With a limit of 5 and "abXYcde" after pasting "XY", the cursor is at 4 and the
            // excess is 2: positions 2 to 4 go, leaving "abcde". Clamping at 0 keeps the range
            // inside the text when the cursor stands nearer the start than the excess.
            const int from = std::max(0, cursor - excess);
            const int to = from + excess;
            edit.setPosition(from);
            edit.setPosition(to, QTextCursor::KeepAnchor);
            edit.removeSelectedText();
            cursor = from;
        }
        edit.endEditBlock();
        // Qt moves the cursor along with the edits by itself, so it is set only where the result
        // differs.
        if (at.position() != cursor) {
            at.setPosition(cursor);
            m_box->setTextCursor(at);
        }
        m_keeping = false;
    }

    QPlainTextEdit *m_box;
    int m_max;
    bool m_keeping = false;
};
} // namespace

void freeTextBox(QLineEdit *box, int maxChars)
{
    dropControlCharacters(box);
    // Only ever tightens the limit: a shorter one set earlier stays.
    box->setMaxLength(std::min(box->maxLength(), maxChars));
}

void freeTextBox(QComboBox *editableList, int maxChars)
{
    // A list that is not editable has no line edit and is left alone.
    if (QLineEdit *box = editableList->lineEdit())
        freeTextBox(box, maxChars);
}

void freeTextBox(QPlainTextEdit *box, int maxChars)
{
    new PlainTextKeeper(box, maxChars);
}

EntryFilter::EntryFilter(QLineEdit *box, Rules rules)
    : QObject(box)
    , m_box(box)
    , m_rules(rules)
{
    box->installEventFilter(this);
    dropControlCharacters(box);
}

EntryFilter *EntryFilter::install(QLineEdit *box, Rules rules)
{
    return new EntryFilter(box, rules);
}

EntryFilter *EntryFilter::onRefusal(Rule rule, const Refusal &refusal)
{
    // A second message for the same rule replaces the first.
    m_refusals.insert(int(rule), refusal);
    return this;
}

EntryFilter *EntryFilter::allowAlso(const QString &chars)
{
    m_extra += chars;
    return this;
}

// The extra characters are tested first and so pass whatever the rules say. `refusedBy` is written
// only on a refusal, and the two casing rules refuse nothing.
bool EntryFilter::accepts(QChar c, const QString &currentText, Rule *refusedBy) const
{
    if (m_extra.contains(c))
        return true;
    if (m_rules.testFlag(NoApostrophe) && c == QLatin1Char('\'')) {
        if (refusedBy)
            *refusedBy = NoApostrophe;
        return false;
    }
    if (m_rules.testFlag(DigitsOnly) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
        if (refusedBy)
            *refusedBy = DigitsOnly;
        return false;
    }
    if (m_rules.testFlag(DigitsAndPoint)) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // A point passes in "12" but not in "12.5".
        const bool point = c == QLatin1Char('.') && !currentText.contains(QLatin1Char('.'));
        if (!digit && !point) {
            if (refusedBy)
                *refusedBy = DigitsAndPoint;
            return false;
        }
    }
    return true;
}

// A capital follows the start, a space, a hyphen or a point; other signs and digits do not start a
// word. "mary-ann o'neil" becomes "Mary-Ann O'neil", and "3rd" stays as it is.
QString EntryFilter::properCase(const QString &text)
{
    QString out = text.toLower();
    bool start = true;
    for (QChar &c : out) {
        if (c.isLetter()) {
            if (start)
                c = c.toUpper();
            start = false;
        } else {
            start = c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('.');
        }
    }
    return out;
}

bool EntryFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box) {
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            const QString t = ke->text();
            // Backspace, Enter and the like carry no printable character and go on to the box
            // unjudged.
            if (t.size() == 1 && t[0].isPrint()) {
                Rule refused{};
                if (!accepts(t[0], m_box->text(), &refused)) {
                    const auto it = m_refusals.constFind(int(refused));
                    if (it != m_refusals.constEnd())
                        msgBox(it->text, it->icon, Buttons::Ok, it->title);
                    // Returning true ends the event here, so the box never sees the key.
                    return true;
                }
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Capitals win when both casing rules are set.
            if (m_rules.testFlag(UpperOnLeave))
                m_box->setText(m_box->text().toUpper());
            else if (m_rules.testFlag(ProperOnLeave))
                m_box->setText(properCase(m_box->text()));
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv::ui
