// Shared routines: bill numbers, the internet test, e-mail and employee codes,
// the cash memo design and amounts in words.

#include "zunik.h"

#include "schema.h"
#include "session.h"
#include "shopprofile.h"

#include "platform/net/netprobe.h"

#include <QRegularExpression>

#include <array>

namespace {

// Connection flags as the internet library of the till computers reports them.
constexpr std::int16_t kConnectionLan = 0x02;

bool networkInterfaceProbe(std::int16_t &flags)
{
    const bool up = kv::net::hasActiveNetworkInterface();
    flags = up ? kConnectionLan : 0;
    return up;
}

kv::core::InternetProbe g_internetProbe = &networkInterfaceProbe;

// ---- amount in words

const std::array<const char *, 10> kUnits
    = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
const std::array<const char *, 10> kTeens = {"Ten",
                                             "Eleven",
                                             "Twelve",
                                             "Thirteen",
                                             "Fourteen",
                                             "Fifteen",
                                             "Sixteen",
                                             "Seventeen",
                                             "Eightteen",
                                             "Nineteen"};
const std::array<const char *, 8> kTens
    = {"Twenty", "Thirty", "Fourty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

QString withoutLeadingZeros(const QString &digits)
{
    int i = 0;
    while (i < digits.size() && digits.at(i) == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

// The words of a number given as digits without leading zeros (at least one digit).
QStringList words(const QString &digits)
{
    const int n = int(digits.size());
    const int first = digits.at(0).digitValue();
    if (n == 1)
        return {QLatin1String(kUnits[size_t(first)])};
    if (n == 2) {
        const int second = digits.at(1).digitValue();
        if (first == 1)
            return {QLatin1String(kTeens[size_t(second)])};
        QStringList r {QLatin1String(kTens[size_t(first - 2)])};
        if (second != 0)
            r += words(digits.mid(1));
        return r;
    }
    // head, group word, then the tail when it is not all zeros
    auto group = [&](int tailLength, const char *groupWord) {
        QStringList r = words(digits.left(n - tailLength));
        r << QLatin1String(groupWord);
        const QString tail = withoutLeadingZeros(digits.right(tailLength));
        if (!tail.isEmpty())
            r += words(tail);
        return r;
    };
    if (n == 3)
        return group(2, "Hundred");
    if (n <= 5)
        return group(3, "Thousand");
    if (n <= 7)
        return group(5, "Lakh");
    if (n <= 9)
        return group(7, "Crore");
    // Ten digits and more: so many Billion and the last nine digits, which keeps the value
    // right at any length.
    return group(9, "Billion");
}

// The whole digits of an amount text: leading blanks skipped, an optional sign, the digits
// up to the first other character; a fraction is dropped, a sign ignored.
QString wholeDigits(const QString &amount)
{
    int i = 0;
    while (i < amount.size() && amount.at(i).isSpace())
        ++i;
    if (i < amount.size() && (amount.at(i) == QLatin1Char('-') || amount.at(i) == QLatin1Char('+')))
        ++i;
    QString digits;
    while (i < amount.size() && amount.at(i) >= QLatin1Char('0')
           && amount.at(i) <= QLatin1Char('9'))
        digits += amount.at(i++);
    digits = withoutLeadingZeros(digits);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

} // namespace

namespace kv::core {

void setInternetProbe(InternetProbe probe)
{
    g_internetProbe = probe ? probe : &networkInterfaceProbe;
}

QString expandEmployeeCode(const QString &typed, const QString &shopInitial)
{
    const qsizetype i = shopInitial.size();
    const qsizetype l = typed.size();
    if (typed.left(i) == shopInitial)
        return typed;
    if (l == 1 && i == 2)
        return shopInitial + QStringLiteral("000") + typed;
    if (l == 1 && i == 3)
        return shopInitial + QStringLiteral("00") + typed;
    if (l == 2 && i == 2)
        return shopInitial + QStringLiteral("00") + typed;
    if (l == 2 && i == 3)
        return shopInitial + QStringLiteral("0") + typed;
    if (l == 3 && i == 2)
        return shopInitial + QStringLiteral("0") + typed;
    if (l == 3 && i == 3)
        return shopInitial + typed;
    if (l == 4 && i == 2)
        return shopInitial + typed;
    if (l >= 4 && i == 3)
        return shopInitial + typed.mid(1, 3);
    if (l >= 5 && i == 2)
        return shopInitial + typed.mid(1, 4);
    return typed;
}

QString cashMemoDesign(const QString &companyPart)
{
    struct Choice
    {
        const char *company;
        const char *design;
    };
    static const Choice choices[] = {
        {"Pintrov", "rcashmemo_pintrov"},
        {"Quarn", "rcashmemo_quarn"},
        {"Trubal", "rcashmemo_trubal"},
        {"Vantu", "rcashmemo_vantu"},
        {"Orsimen", "rcashmemo_orsimen"},
        {"Morvik", "rcashmemo_morvik"},
        {"Kelbo", "rcashmemo_kelbo"},
        {"Dewlin", "rcashmemo_dewlin"},
        {"Fennick", "rcashmemo_dewlin"},
        {"Sepir", "rcashmemo_sepir"},
        {"Zalbo", "rcashmemo_zalbo"},
        {"Hollom", "rcashmemo_hollom"},
    };
    // Blanks only are trimmed, and the names compare exactly.
    qsizetype from = 0, to = companyPart.size();
    while (from < to && companyPart.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && companyPart.at(to - 1) == QLatin1Char(' '))
        --to;
    const QString company = companyPart.mid(from, to - from);
    for (const Choice &c : choices)
        if (company == QLatin1String(c.company))
            return QLatin1String(c.design);
    return {};
}

} // namespace kv::core

QString kv::core::nextBillNumber(kv::db::Database &db, const QString &billTable)
{
    // A table name cannot be bound: only the shop's own tables are accepted.
    const TableDef *table = findTable(billTable.trimmed());
    if (!table)
        throw kv::db::DbError(
            QStringLiteral("'%1' is not a table of the shop database.").arg(billTable));
    const QVariant highest
        = db.scalar(QStringLiteral("SELECT MAX(SBillno) FROM %1").arg(QLatin1String(table->name)));
    if (highest.isNull())
        return QStringLiteral("0000001");
    bool ok = false;
    qlonglong number = highest.toString().trimmed().toLongLong(&ok);
    if (!ok) {
        const double d = highest.toDouble(&ok);
        if (!ok)
            throw kv::db::DbError(QStringLiteral("The highest bill number of %1 is not a number.")
                                      .arg(QLatin1String(table->name)));
        number = qRound64(d);
    }
    QString next = QString::number(number + 1);
    return zunik_PadBillNumber(next);
}

void zunik_NextBillNumber()
{
    gNextBillNo = kv::core::nextBillNumber(gShopConnection, gBillTable);
}

QString zunik_PadBillNumber(QString &text)
{
    const qsizetype n = text.size();
    if (n >= 1 && n <= 6)
        text = QString(7 - n, QLatin1Char('0')) + text;
    return text;
}

bool zunik_IsInternetConnected(std::int16_t &flags)
{
    std::int16_t reported = 0;
    const bool connected = g_internetProbe(reported);
    flags = reported;
    return connected;
}

bool zunik_IsValidEmail(const QString &text)
{
    // The usual form: a local part of dot-separated runs of the characters mail addresses
    // take (no dot at either end, none doubled), the at sign, and a domain of two or more
    // dot-separated labels of letters, digits and hyphens (a hyphen never first or last),
    // the last label all letters, two or more. Letters are a to z only.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                       "@(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z]{2,63}$"));
    // A mailbox is at most 64 characters before the at sign and 254 in all.
    constexpr qsizetype kMaxLocal = 64;
    if (text.size() > kv::core::kEmailAddressChars || text.indexOf(QLatin1Char('@')) > kMaxLocal)
        return false;
    const QRegularExpressionMatch m = pattern.match(text);
    // '$' would also accept a line break at the very end; the whole text must match.
    return m.hasMatch() && m.capturedLength(0) == text.size();
}

QString zunik_ExpandEmployeeCode(QString &typed)
{
    typed = kv::core::expandEmployeeCode(typed,
                                         kv::core::shopProfileText(QStringLiteral("Sinitial")));
    return typed;
}

void zunik_SelectCashMemo(const QString &billNo)
{
    Q_UNUSED(billNo);
    gCashMemoReport
        = gShopNameParts.isEmpty() ? QString() : kv::core::cashMemoDesign(gShopNameParts.at(0));
}

QString zunik_AmountInWords(const QString &amount)
{
    return QLatin1Char(' ') + words(wholeDigits(amount)).join(QLatin1Char(' ')) + QLatin1Char(' ');
}
