/*
 * Each typed digit is tested against the money limits before the box gets it, and the text is
 * checked again and rounded when the amount is read, since setText passes no key handler.
 */
#include "amountbox.h"

#include "screen.h"

#include <QKeyEvent>

namespace kv::ui {

AmountBox::AmountBox(QWidget *parent, const QString &name, int maxLength)
    : QLineEdit(parent)
    , m_filter(EntryFilter::install(this, EntryFilter::DigitsAndPoint))
{
    if (!name.isEmpty())
        setObjectName(name);
    setAlignment(Qt::AlignRight);
    setMaxLength(maxLength);
    // A third decimal is no money: the key is dropped.
    onKey(this, [this](QKeyEvent *key) {
        const QString t = key->text();
        if (t.size() != 1 || !t.at(0).isDigit())
            return false;
        // A digit typed over a selection replaces it, so it is judged as if the box were empty.
        return !accepts(t.at(0), hasSelectedText() ? QString() : text(), cursorPosition());
    });
}

AmountBox *AmountBox::onRefusal(const EntryFilter::Refusal &refusal)
{
    m_filter->onRefusal(EntryFilter::DigitsAndPoint, refusal);
    return this;
}

std::optional<kv::Money> AmountBox::amount() const
{
    const std::optional<kv::Money> typed = kv::Money::parse(text().trimmed());
    if (!typed || !typed->fitsWholeDigits())
        return std::nullopt;
    return typed->roundCents();
}

bool AmountBox::accepts(QChar c, const QString &text, int cursor)
{
    if (c == QLatin1Char('.'))
        return !text.contains(QLatin1Char('.'));
    if (!c.isDigit())
        return false;
    const int point = text.indexOf(QLatin1Char('.'));
    // The point's index equals the count of whole digits: in "12.34" a digit at cursor 1 is judged
    // by 2 whole digits and accepted, at cursor 5 by 2 decimals and refused.
    if (point < 0 || cursor <= point)
        return (point < 0 ? text.size() : point) < kv::Money::MaxWholeDigits;
    return text.size() - point - 1 < 2;
}

} // namespace kv::ui
