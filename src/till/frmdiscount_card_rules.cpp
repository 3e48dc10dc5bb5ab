/*
 * Works out from a card's digits whether it belongs to the chain, what percent it grants and when
 * it ends. receiveCard leads the way: it settles empty and all-zero input itself, CardNumber::read
 * cuts the text into fields, cardCheckPasses tests them against the chain code, and the date from
 * cardExpiry is compared with today. Nothing is kept between calls; the outcome travels back in a
 * CardResult.
 */
#include "frmdiscount_card_rules.h"

#include <QRegularExpression>

namespace kv::till {

using kv::Money;
using kv::ui::Icon;

namespace {

// position counts from 1, as the card layout in the header does. toInt() would turn a non-digit
// into 0 silently, so read() checks the text first.
int digitsAt(const QString &number, int position, int count)
{
    return number.mid(position - 1, count).toInt();
}

bool allDigits(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

kv::ui::Notice invalidCard()
{
    return {QStringLiteral("Invalid barcode number.   "),
            QStringLiteral("Invalid Barcode"),
            Icon::Critical,
            QStringLiteral("txtbarcode")};
}

} // namespace

std::optional<CardNumber> CardNumber::read(const QString &number)
{
    if (number.size() < 15 || !allDigits(number))
        return std::nullopt;
    CardNumber c;
    c.base = digitsAt(number, 1, 2);
    c.percentCode = digitsAt(number, 3, 2);
    c.yearCode = digitsAt(number, 8, 2);
    c.monthCode = digitsAt(number, 10, 2);
    c.day = number.mid(11, 2);
    c.modeDigit = digitsAt(number, 14, 1);
    // Takes the rest of the text because a digit sum can need two digits: 49 percent asks for 13.
    c.checkValue = number.mid(14).toInt();
    return c;
}

int cardPercent(const CardNumber &card)
{
    // Exact for odd codes: 45 gives 25. Codes 1 to 99 span 3 to 52 percent.
    return (card.percentCode + 5) / 2;
}

int expectedCheckValue(int percent)
{
    if (percent >= 10 && percent <= 99)
        return percent / 10 + percent % 10;
    return percent;
}

bool cardCheckPasses(const CardNumber &card, const QString &chainCode)
{
    // The length test keeps at(1) in range, and an even percent code would leave a remainder in
    // cardPercent.
    if (chainCode.size() < 2 || card.percentCode % 2 == 0)
        return false;
    int base = card.base;
    switch (card.modeDigit) {
    case 1: base = card.base - 1; break;
    case 2: base = 2 * card.base - 1; break;
    case 3: base = 2 * card.base; break;
    default: break;
    }
    // With mode 1, base 96 and day 30 the result is 95 - 30 = 65, so the chain code's second
    // character must be "A".
    const int code = base - card.day.toInt();
    // Stops a negative difference from wrapping round in the conversion to char16_t.
    if (code < 0 || code > 255)
        return false;
    return QChar(char16_t(code)) == chainCode.at(1)
        && card.checkValue == expectedCheckValue(cardPercent(card));
}

QDate cardExpiry(const CardNumber &card)
{
    // Codes that do not divide evenly are refused rather than rounded. Year code 52, month code 27
    // and day 15 give 15 September 2026; a month code above 36 fails later, in QDate.
    if (card.monthCode % 3 != 0 || card.yearCode % 2 != 0)
        return QDate();
    // The year is the text "20" followed by Y / 2: a year code below 20 gives a year of three
    // digits, long past.
    const int year = (QStringLiteral("20") + QString::number(card.yearCode / 2)).toInt();
    return QDate(year, card.monthCode / 3, card.day.toInt());
}

CardResult receiveCard(const QString &typed, const QString &chainCode, const QDate &today)
{
    CardResult r;
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) {
        r.message = kv::ui::Notice {QStringLiteral("Please inset a discount card number.   "),
                                    QStringLiteral("Discount Card"),
                                    Icon::Information,
                                    QStringLiteral("txtbarcode")};
        r.trimBox = true;
        return r;
    }
    // Must come before read(), which refuses short texts, and before the card check, which refuses
    // percent code 0. Percent and number keep their defaults.
    if (allDigits(typed) && typed.count(QLatin1Char('0')) == typed.size()) {
        r.outcome = CardResult::Outcome::Apply; // the card discount comes off again
        return r;
    }
    // Reads the untrimmed text, so a number with a blank around it is refused as invalid.
    const std::optional<CardNumber> card = CardNumber::read(typed);
    if (!card || !cardCheckPasses(*card, chainCode)) {
        r.message = invalidCard();
        return r;
    }
    const QDate expiry = cardExpiry(*card);
    if (!expiry.isValid()) { // its expiry positions form no calendar date
        r.message = invalidCard();
        return r;
    }
    // The expiry day itself still counts as valid.
    if (expiry < today) {
        r.message
            = kv::ui::Notice {QStringLiteral("This discount card's validity preiod finished."),
                              QString(),
                              Icon::Exclamation,
                              QStringLiteral("txtbarcode")};
        r.emptyBox = true;
        return r;
    }
    r.outcome = CardResult::Outcome::Apply;
    r.percent = Money::whole(cardPercent(*card));
    r.number = typed;
    return r;
}

} // namespace kv::till
