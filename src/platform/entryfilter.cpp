#include "entryfilter.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

namespace kv::ui {

namespace {
// Takes the control characters out of the box's text wherever they came from, the cursor
// staying behind what it was behind.
class NoControlCharacters : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &text, int &cursor) const override
    {
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            if (text.at(i).category() == QChar::Other_Control) {
                text.remove(i, 1);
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
    if (!box->validator())
        box->setValidator(new NoControlCharacters(box));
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
    m_refusals.insert(int(rule), refusal);
    return this;
}

EntryFilter *EntryFilter::allowAlso(const QString &chars)
{
    m_extra += chars;
    return this;
}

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
        const bool point = c == QLatin1Char('.') && !currentText.contains(QLatin1Char('.'));
        if (!digit && !point) {
            if (refusedBy)
                *refusedBy = DigitsAndPoint;
            return false;
        }
    }
    return true;
}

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
            if (t.size() == 1 && t[0].isPrint()) {
                Rule refused{};
                if (!accepts(t[0], m_box->text(), &refused)) {
                    const auto it = m_refusals.constFind(int(refused));
                    if (it != m_refusals.constEnd())
                        msgBox(it->text, it->icon, Buttons::Ok, it->title);
                    return true;
                }
            }
        } else if (event->type() == QEvent::FocusOut) {
            if (m_rules.testFlag(UpperOnLeave))
                m_box->setText(m_box->text().toUpper());
            else if (m_rules.testFlag(ProperOnLeave))
                m_box->setText(properCase(m_box->text()));
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv::ui
