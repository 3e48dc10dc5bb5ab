#pragma once

// The chain's member cards. A card number of 15 or 16 digits carries its own discount
// percent, its last day of validity and check characters that tie it to the chain (the
// second character of the chain code sysinfo.hoInitial); no table is asked.
//
//   positions  1-2 base number B     3-4 percent code X (odd; percent (X + 5) / 2)
//              5-7 not read          8-9 year code Y (expiry year "20" and Y / 2)
//            10-11 month code M (expiry month M / 3)      12-13 expiry day D
//               14 mode digit K      15- check value C (the percent's digit sum)

#include "discounttarget.h"

#include "platform/ui/notice.h"

#include "platform/db/database.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kv::till {

struct CardNumber
{
    int base = 0;        // B
    int percentCode = 0; // X
    int yearCode = 0;    // Y
    int monthCode = 0;   // M
    QString day;         // D as typed (two characters)
    int modeDigit = 0;   // K
    int checkValue = 0;  // C

    // Nothing for a text of fewer than 15 characters or with anything but digits.
    static std::optional<CardNumber> read(const QString &number);
};

// The check characters: true when the card belongs to the chain of that chain code.
bool cardCheckPasses(const CardNumber &card, const QString &chainCode);
// The percent of a card: (X + 5) / 2.
int cardPercent(const CardNumber &card);
// The check value a percent asks for: its digit sum for two digits, else itself.
int expectedCheckValue(int percent);
// The last day a card is valid; an invalid date when its positions form no calendar date.
QDate cardExpiry(const CardNumber &card);

// What Receive does with the typed number.
struct CardResult
{
    enum class Outcome {
        Refused,  // message; the dialog stays open
        Apply     // the percent goes onto the screen; number is the card kept for Finish
    };
    Outcome outcome = Outcome::Refused;
    std::optional<kv::ui::Notice> message;
    bool emptyBox = false;   // the box is emptied (an expired card)
    bool trimBox = false;    // the box is set to its trimmed text (an empty box)
    kv::Money percent;       // 0 for the all-zero number, which takes a card discount off
    QString number;          // "" when no card stays on the bill
};
CardResult receiveCard(const QString &typed, const QString &chainCode, const QDate &today);

} // namespace kv::till
