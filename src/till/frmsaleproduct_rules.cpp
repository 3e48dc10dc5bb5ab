/*
 * Turns a typed code into one stock piece and keeps the bill's arithmetic, reading and writing the
 * database through the handle the caller passes in. A code goes through checkCode and findGoods,
 * and the piece found joins a SaleBill by addLine with the discount that unitDiscountFrom worked
 * out. The bill stores only pieces, whole unit discounts and payment fields; totals, VAT, amount
 * due and change are computed afresh on each call, so they follow any change to a line. Refusals
 * come back as a Notice for the caller to show. The scan log ties its rows to a bill by label and
 * terminal, so logging and clearing must use the same pair.
 */
#include "frmsaleproduct_rules.h"

#include "core/session.h"
#include "core/shopprofile.h"


#include <QLocale>
#include <QRegularExpression>

namespace kv::till {

using kv::Money;
using kv::db::Database;
using kv::ui::Icon;
using kv::ui::Notice;

namespace {

QString profileText(const char *column)
{
    return kv::core::shopProfileText(QLatin1String(column)).trimmed();
}

// A profile value that does not parse counts as zero. For VatRate this makes hasVat() false, so
// the bill is then charged no VAT.
Money profileAmount(const char *column)
{
    return Money::parse(profileText(column)).value_or(Money());
}

// Empty text, signs, decimal points and spaces all fail, so the discount readers pass nothing but
// plain digits to toLongLong.
bool isDigits(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

} // namespace

TillSettings TillSettings::fromProfile()
{
    TillSettings s;
    s.shopNo = profileText("Slicensesno");
    s.initial = profileText("Sinitial");
    s.vatPercent = profileAmount("VatRate");
    s.commissionPercent = profileAmount("CommisionRate");
    // toInt gives 0 for empty or non-numeric text, so such a profile falls into the regular
    // discount mode.
    s.discountMode = profileText("DiscountType").toInt();
    return s;
}

// The piece carries its price as text, parsed here on each call; text that does not parse counts
// as zero.
Money SaleLine::price() const
{
    return Money::parse(piece.unitPrice).value_or(Money());
}

// Rounds a half to the even neighbour: 1124.50 becomes 1124 and 1125.50 becomes 1126. Discounts
// are worked out from this value, while the bill's total uses the exact price().
std::int64_t SaleLine::wholePrice() const
{
    return price().toWholeBanker();
}

QString SaleLine::subTotal() const
{
    // Both operands are whole numbers, so the decimals can be appended as text: a price of 1250.00
    // with a discount of 125 gives "1125.00".
    return QString::number(wholePrice() - unitDiscount) + QStringLiteral(".00");
}

QString lineNumberText(int line)
{
    return QStringLiteral("%1").arg(line, 2, 10, QLatin1Char('0'));
}

// ---- Goods entry

std::optional<Notice> checkCode(const QString &code)
{
    if (code.isEmpty())
        return Notice {QStringLiteral("Please inset a barcode number.   "),
                       QStringLiteral("Insert Barcode"),
                       Icon::Information,
                       QStringLiteral("txtbarcode")};
    // Empty text is also shorter than 11, so it has to be handled before this test to get its own
    // message.
    if (code.size() < 11)
        return Notice {QStringLiteral("Invalid barcode number.   "),
                       QStringLiteral("Invalid Barcode"),
                       Icon::Critical,
                       QStringLiteral("txtbarcode")};
    return std::nullopt;
}

std::optional<Notice>
pieceStatusMessage(Database &db, const QString &billNo, const QString &barcodeNum)
{
    const kv::db::RecordSet piece = db.query(
        QStringLiteral("SELECT Status, SaleDate FROM Barcode WHERE Billno = ? AND Barcodenum = ?"),
        {billNo, barcodeNum});
    if (piece.eof())
        return Notice {QStringLiteral("Barcode number not found.This barcode holder product yet "
                                      "may not receive."),
                       QStringLiteral("Barcode Not Found"),
                       Icon::Exclamation,
                       QStringLiteral("txtbarcode")};
    const QString status = piece.field(0).toString().trimmed();
    // A value that is not a valid date is shown as the text the database returned, so the message
    // still says something.
    const QString when = piece.field(1).toDate().isValid()
        ? QLocale::system().toString(piece.field(1).toDate(), QLocale::ShortFormat)
        : piece.field(1).toString();
    const QString focus = QStringLiteral("txtbarcode");
    if (status == QLatin1String("0")) {
        // The statement text starts at the column list because selectFirst supplies the SELECT
        // together with the row limit. Only a sold piece needs this second query, to name the bill
        // it went into.
        const QVariant bill = db.scalar(
            db.dialect().selectFirst(1,
                                     QStringLiteral("SBillno FROM SaleDetail "
                                                    "WHERE Billno = ? AND Barcodenum = ?")),
            {billNo, barcodeNum});
        return Notice {QStringLiteral("This barcode holder goods is already sold at ") + when
                           + QStringLiteral(" into Bill : ")
                           + (bill.isNull() ? QStringLiteral("unknown") : bill.toString()),
                       QStringLiteral("Sale Barcode"),
                       Icon::Information,
                       focus};
    }
    if (status == QLatin1String("3"))
        return Notice {QStringLiteral("This barcode holder goods is already return to factory at ")
                           + when,
                       QStringLiteral("Return Barcode"),
                       Icon::Information,
                       focus};
    if (status == QLatin1String("2"))
        return Notice {QStringLiteral("This barcode holder goods is already reject at ") + when,
                       QStringLiteral("Reject Barcode"),
                       Icon::Information,
                       focus};
    if (status == QLatin1String("5"))
        return Notice {QStringLiteral("This barcode holder goods is already lost at ") + when,
                       QStringLiteral("Reject Barcode"),
                       Icon::Information,
                       focus};
    if (status == QLatin1String("9"))
        return Notice {QStringLiteral("This barcode holder goods may not be change properly."),
                       QStringLiteral("Sale Barcode"),
                       Icon::Exclamation,
                       focus};
    // Any other status has no message. findGoods then returns Refused with an empty message, so
    // its caller must test the optional before showing it.
    return std::nullopt;
}

Lookup
findGoods(Database &db, const QString &code, const QStringList &keysOnBill, const QDate &saleDate)
{
    using Found = kv::core::PieceLookup::Outcome;
    Lookup result;
    // The keys already on the bill go into the search, so a second scan of the same style yields
    // another piece of it, or AllTaken when none is left.
    const kv::core::PieceLookup found = kv::core::findPieceInStock(db, code, keysOnBill, saleDate);
    switch (found.outcome) {
    case Found::Found:
        result.outcome = Lookup::Outcome::Found;
        result.piece = found.piece;
        // The stock test travels with the piece, so the caller can use this reading instead of
        // asking the database again.
        result.styleInStock = found.styleInStock;
        return result;
    case Found::NoneInStock:
        // No piece of that style in stock: the code may be a piece key; tell what became of it.
        result.outcome = Lookup::Outcome::Refused;
        // The typed code is split into its bill number and barcode parts, the two columns that
        // identify a row in Barcode.
        result.message = pieceStatusMessage(db, kv::core::keyBillNo(code),
                                            kv::core::keyBarcode(code));
        return result;
    case Found::AllTaken:
        result.outcome = Lookup::Outcome::NotSufficient;
        result.message = Notice {QStringLiteral("This barcode holder's goods stock is not "
                                                "sufficient."),
                                 QString(),
                                 Icon::Critical,
                                 QStringLiteral("txtbarcode")};
        return result;
    // Leaves the switch for the shared ending below, where the result becomes CloseScreen.
    case Found::GoodsMissing:
        break;
    }
    result.outcome = Lookup::Outcome::CloseScreen;
    result.message = Notice {
        QStringLiteral("In current goods list selected goods not found or may be your "
                       "system date incorrect. \nYour application may be in serious "
                       "problem.Contract your software vendor."),
        QString(),
        Icon::Critical,
        QString()};
    return result;
}

// ---- Unit discount

bool unitDiscountKeyAccepted(QChar key, const QString &currentText, int discountMode)
{
    // In the reference and member card modes every key is refused, backspace included, so the box
    // cannot be edited by hand.
    if (discountMode != 0)
        return false;
    // Nothing may follow the percent sign: after "10%" another digit is refused, which keeps the
    // sign at the end.
    if (key.isDigit())
        return !currentText.endsWith(QLatin1Char('%'));
    if (key == QLatin1Char('\b'))
        return true;
    if (key == QLatin1Char('%'))
        return currentText.size() != 3 && !currentText.isEmpty()
            && !currentText.contains(QLatin1Char('%'));
    return false;
}

QString trimUnitDiscountText(const QString &text, const QString &priceText)
{
    // A percent cannot be compared with a price, so it passes unchanged here and is limited in
    // unitDiscountFrom.
    if (priceText.isEmpty() || text.isEmpty() || text.endsWith(QLatin1Char('%')))
        return text;
    const auto amount = Money::parse(text);
    const auto price = Money::parse(priceText);
    // An amount equal to the price is shortened too: with a price of 1000, typing "1000" leaves
    // "100". One call drops one character only.
    if (amount && price && *amount >= *price)
        return text.chopped(1);
    return text;
}

UnitDiscount unitDiscountFrom(const QString &text, const QString &priceText)
{
    UnitDiscount d;
    if (text.size() < 2)
        return d;
    const Money price = Money::parse(priceText).value_or(Money());
    const std::int64_t wholePrice = price.toWholeBanker();
    // Returns the same d that the function is filling, so d.amount must be zero whenever this is
    // called.
    const auto refuse = [&](const QString &message) {
        d.refusal = Notice {
            message, QStringLiteral("Discount"), Icon::Exclamation, QStringLiteral("txtdiscount")};
        return d;
    };
    if (text.endsWith(QLatin1Char('%'))) {
        const QString number = text.chopped(1);
        if (!isDigits(number))
            return refuse(QStringLiteral("Please insert a whole number or a percent."));
        const std::int64_t percent = number.toLongLong();
        if (percent > 100)
            return refuse(QStringLiteral("Discount may not be more than 100%."));
        // Works on the whole price and rounds a half to even: 10% of 1125 is 112.5, giving 112,
        // and 30% is 337.5, giving 338.
        d.amount = Money::whole(wholePrice).percentOf(Money::whole(percent)).toWholeBanker();
        return d;
    }
    if (!isDigits(text))
        return refuse(QStringLiteral("Please insert a whole number or a percent."));
    // Digits too long for 64 bits make toLongLong return 0, which means no discount.
    d.amount = text.toLongLong();
    if (d.amount > wholePrice) {
        // The amount was already stored for the comparison, so it is reset before refusing;
        // otherwise the caller would get the refused discount along with the message.
        d.amount = 0;
        return refuse(QStringLiteral("Discount may not be more than the price."));
    }
    return d;
}

// ---- Total discount

TotalDiscountAnswer readTotalDiscount(const std::optional<QString> &answer,
                                      const Money &totalAmount)
{
    TotalDiscountAnswer r;
    // No answer or an empty one keeps the default kind, Unchanged, so the discounts already on the
    // lines stay.
    if (!answer || answer->isEmpty())
        return r;
    const QString text = *answer;
    bool isNumber = false;
    // The double serves only to tell a number from other text; the amount itself is parsed as
    // Money.
    text.trimmed().toDouble(&isNumber);
    if (isNumber) {
        const Money amount = Money::parse(text).value_or(Money());
        // Zero and the full total are both allowed. A zero total is refused here because the
        // percent below divides by it.
        if (amount < Money() || amount > totalAmount || totalAmount.isZero()) {
            r.kind = TotalDiscountAnswer::Kind::AskAgain;
            r.refusal = Notice {QStringLiteral("Total discount may not be more than the total "
                                               "amount."),
                                QStringLiteral("Total Discount"),
                                Icon::Exclamation,
                                QString()};
            return r;
        }
        r.kind = TotalDiscountAnswer::Kind::Percent;
        // The amount becomes a percent so that it can be spread over the lines: 100 off a total of
        // 2000 is 5 percent.
        r.percent = amount * Money::whole(100) / totalAmount;
        return r;
    }
    // Fewer than four characters means at most two digits before the sign, so "99%" is taken and
    // "100%" goes on to the silent AskAgain below.
    if (text.endsWith(QLatin1Char('%')) && text.size() < 4 && isDigits(text.chopped(1))) {
        r.kind = TotalDiscountAnswer::Kind::Percent;
        r.percent = Money::whole(text.chopped(1).toLongLong());
        return r;
    }
    r.kind = TotalDiscountAnswer::Kind::AskAgain;
    return r;
}

// ---- The bill

SaleBill::SaleBill(TillSettings settings)
    : m_settings(std::move(settings))
{
}

QStringList SaleBill::keys() const
{
    QStringList k;
    for (const SaleLine &l : m_lines)
        k << l.piece.key();
    return k;
}

std::optional<Notice> SaleBill::addLine(const Piece &piece, std::int64_t unitDiscount)
{
    // With 22 lines one more still fits; at 23 the bill stays unchanged. Duplicates are not
    // checked here, so the piece should come from a look-up that was given keys().
    if (int(m_lines.size()) >= MaxLines)
        return Notice {QStringLiteral("You allrady taken the maxium number of product."),
                       QString(),
                       Icon::Exclamation,
                       QStringLiteral("txtbarcode")};
    m_lines.push_back({piece, unitDiscount});
    return std::nullopt;
}

void SaleBill::removeLine(int index)
{
    // An index outside the bill is ignored. Removing a line moves the later ones up, so row
    // numbers held by a caller shift by one.
    if (index >= 0 && index < int(m_lines.size()))
        m_lines.erase(m_lines.begin() + index);
}

void SaleBill::clear()
{
    // Payment goes back to the same defaults a new bill has, while the shop settings are kept.
    m_lines.clear();
    paymentType = PaymentKind::Cash;
    paymentName = QStringLiteral("BDT");
    received.clear();
}

void SaleBill::applyTotalPercent(const Money &percent)
{
    // Each share is computed from the line's price and replaces its earlier discount, so applying
    // a percent twice does not compound. Shares are rounded line by line: 100 off three lines of
    // 100 gives 33 each, 99 in all.
    for (SaleLine &l : m_lines)
        l.unitDiscount = (percent * Money::whole(l.wholePrice()) / 100).toWholeBanker();
}

// The line's unit discount stays as it was, which is why the new piece must have the same price.
void SaleBill::replacePiece(int index, const Piece &piece)
{
    if (index >= 0 && index < int(m_lines.size()))
        m_lines[size_t(index)].piece = piece;
}

// Stores the amount without comparing it with the price, so the caller has to keep it within
// range.
void SaleBill::setUnitDiscount(int index, std::int64_t amount)
{
    if (index >= 0 && index < int(m_lines.size()))
        m_lines[size_t(index)].unitDiscount = amount;
}

Money SaleBill::totalAmount() const
{
    Money t;
    for (const SaleLine &l : m_lines)
        t += l.price();
    return t;
}

Money SaleBill::totalDiscount() const
{
    Money t;
    for (const SaleLine &l : m_lines)
        t += Money::whole(l.unitDiscount);
    return t;
}

Money SaleBill::gross() const
{
    return totalAmount() - totalDiscount();
}

Money SaleBill::vat() const
{
    if (!m_settings.hasVat())
        return {};
    // VAT is taken after discounts and once for the whole bill, not per line: a gross of 1010 at
    // 7.5 percent gives 75.75, raised to 76.
    return gross().percentOf(m_settings.vatPercent).roundUp();
}

Money SaleBill::payable() const
{
    return gross() + vat();
}

Money SaleBill::amountDue() const
{
    return m_settings.hasVat() ? payable() : gross();
}

QString SaleBill::change() const
{
    // Payment kinds that take no received amount show no change, even if text was left in
    // received.
    if (!kv::core::takesReceivedAmount(paymentType) || received.trimmed().isEmpty())
        return {};
    const auto cash = Money::parse(received);
    // Exact cash passes this test and gives a zero change, whereas too little gives empty text.
    // With 1086 due, 1100 received leaves 14 to give back.
    if (!cash || *cash < amountDue())
        return {};
    return (*cash - amountDue()).toPlainString();
}

std::optional<Notice> receivedKeyRefusal(QChar key)
{
    // Backspace arrives as a character too; without this exception a typed digit could not be
    // erased.
    if (key.isDigit() || key == QLatin1Char('\b'))
        return std::nullopt;
    return Notice {QStringLiteral("Received amount should be intrger number,like "
                                  "[0,1,2,3......]."),
                   QStringLiteral("Received Amount"),
                   Icon::Exclamation,
                   QStringLiteral("txtgsreceiveamount")};
}

bool debtorKnown(Database &db, const QString &code)
{
    // A code of the wrong length is turned down without a query.
    if (code.size() != 6)
        return false;
    return !db.query(db.dialect().selectFirst(
                         1, QStringLiteral("emp_name FROM CreditorsInfo WHERE emp_code = ?")),
                     {code})
                .isEmpty();
}

QStringList salespeople(Database &db, const QDate &day)
{
    // DISTINCT lists an employee once, even with several attendance records on that day.
    kv::db::RecordSet rows
        = db.query(QStringLiteral("SELECT DISTINCT emp_code FROM EmployeeAttendance "
                                  "WHERE AttendanceDate = ? ORDER BY emp_code"),
                   {day});
    QStringList codes;
    for (; !rows.eof(); rows.moveNext())
        codes << rows.field(0).toString();
    return codes;
}

// ---- Scan log

void logScan(Database &db,
             const QString &billLabel,
             const Piece &piece,
             const QString &user,
             const QString &terminal,
             const QDate &saleDate,
             const QTime &at)
{
    // The row starts as 'QUE', the status clearScans looks for. ScanDate takes the bill's sale
    // date, while ScanTime comes from the time passed in.
    db.exec(QStringLiteral("INSERT INTO GoodsScan (SBillNo, StyleNo, Pid, Unitprice, UserId, "
                           "Status, TerminalName, ScanDate, ScanTime) "
                           "VALUES (?, ?, ?, ?, ?, 'QUE', ?, ?, ?)"),
            {billLabel,
             piece.styleNo,
             piece.pid,
             Money::parse(piece.unitPrice).value_or(Money()).toVariant(),
             user,
             terminal,
             saleDate,
             at.toString(QStringLiteral("HH:mm:ss"))});
}

void clearScans(Database &db, const QString &billLabel, const QString &terminal)
{
    // The terminal is part of the condition because server tills share the label "TBA"; without it
    // one till would clear another's open rows. Rows no longer in 'QUE' keep their status.
    db.exec(QStringLiteral("UPDATE GoodsScan SET Status = 'Clear' WHERE SBillNo = ? "
                           "AND TerminalName = ? AND Status = 'QUE'"),
            {billLabel, terminal});
}

// ---- Screen values

QString padBillNumber(std::int64_t number)
{
    // Seven is a minimum width, so zero padding keeps text order equal to number order up to
    // 9999999.
    return QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0'));
}

QString billLabel(const QString &initial, std::int64_t number)
{
    return initial + padBillNumber(number);
}

} // namespace kv::till
