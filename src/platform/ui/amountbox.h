#pragma once

// Money entry: digits and one decimal point with at most twelve digits before it and two
// after, right-aligned, at most `maxLength` characters. A refused key can carry the screen's
// own message.

#include "platform/entryfilter.h"
#include "platform/money.h"

#include <QLineEdit>

#include <optional>

namespace kv::ui {

class AmountBox : public QLineEdit
{
    Q_OBJECT

public:
    AmountBox(QWidget *parent, const QString &name, int maxLength);

    // The message shown when a key other than a digit or the first point is typed.
    AmountBox *onRefusal(const EntryFilter::Refusal &refusal);
    // The typed amount to two decimals, or nothing when the box is empty or holds no number.
    std::optional<kv::Money> amount() const;

    // Whether the character may be typed into a box holding `text` with the cursor at
    // `cursor` (the rule without the box, for the rules' tests).
    static bool accepts(QChar c, const QString &text, int cursor);

private:
    EntryFilter *m_filter;
};

} // namespace kv::ui
