/*
 * Holds the rules and running state of a goods exchange against an old bill. open() loads the old
 * bill's lines, shopReturn() takes a piece back in the database and then off the grid, pressAdd()
 * puts new pieces on it, and bill() hands the result over for Finish. One balance runs through all
 * of this: m_returnAmount is its size without a sign, and m_payable says whether the customer owes
 * it or gets it back. Old lines come first in m_lines and new ones follow, so m_prevRows marks the
 * border between them. The net total of the new goods lives in the global gExchangeNewTotal, which
 * the VAT is worked out from. An exchange left unfinished has to go through abandon(), because
 * each take-back has already been committed.
 */
#include "frmchangeproduct_rules.h"

#include "core/businessday.h"
#include "core/cardaccount.h"
#include "core/goodsinstock.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "core/zunik.h"
#include "till/salefinish.h"

#include "platform/db/retry.h"
#include "platform/programfolder.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace kv::exchange {

using kv::Money;
using kv::db::Database;
using kv::till::Piece;
using kv::ui::Icon;
using kv::core::PaymentKind;

namespace {

QString codeFocus()
{
    return QStringLiteral("txtbarcode");
}

// Text that does not parse as money counts as zero, so an empty or odd grid cell adds nothing to a
// total instead of stopping the sum.
Money amountOf(const QString &text)
{
    return Money::parse(text).value_or(Money());
}

// "1100.00": a whole price less a whole discount.
QString subTotalText(const Money &price, std::int64_t discount)
{
    // The price is made whole before the discount comes off, so a fraction in the price does not
    // show in the subtotal.
    return QString::number(price.toWholeBanker() - discount) + QStringLiteral(".00");
}

// Used by lookUp() both when the style has no piece in stock and when its pieces are all on the
// grid already; the clerk sees the same text for either.
Notice stockNotSufficient()
{
    return Notice {QStringLiteral("This barcode holder's goods stock is not sufficient."),
                    QString(),
                    Icon::Critical,
                    codeFocus()};
}

} // namespace

// shopReturn() gives this when the old bill is gone, is no longer live, or no longer carries the
// piece.
Notice billDamagedMessage()
{
    return Notice {
        QStringLiteral("This bill number allrady damaged."), QString(), Icon::Critical, QString()};
}

// The putting back that this question speaks of is done by ExchangeState::abandon().
Notice leaveUnfinishedQuestion()
{
    return Notice {QStringLiteral("This exchange is not finished.Leave it and put the goods taken "
                                  "back on the old bill again?"),
                   QStringLiteral("Change Goods"),
                   Icon::Question,
                   QString()};
}

ExchangeSettings ExchangeSettings::fromSession()
{
    const kv::till::TillSettings till = kv::till::TillSettings::fromProfile();
    ExchangeSettings s;
    s.initial = till.initial;
    s.vatPercent = till.vatPercent;
    s.commissionPercent = till.commissionPercent;
    s.discountMode = till.discountMode;
    s.company = gShopNameParts.value(0);
    // Spaces around the stored mark are cut because pressAdd() joins it straight onto the company
    // name in a message.
    s.mark = kv::core::shopProfileText(QStringLiteral("Smark")).trimmed();
    s.userStatus = gUserStatus;
    s.serverDatabase = !gServerName.isEmpty();
    return s;
}

// ---- Opening

bool changeDateEditable(int userStatus)
{
    return userStatus >= 1;
}

QDate exchangeDate(int userStatus, const QDate &chosen, const QDateTime &now)
{
    // Both conditions must hold: a user below status 1 gets the business day even when a valid
    // date was chosen, and a user of status 1 or more gets it when the chosen date is invalid.
    if (changeDateEditable(userStatus) && chosen.isValid())
        return chosen;
    return kv::core::businessDay(now);
}

Money refundLimitFor(const Money &oldGross, int userStatus)
{
    // The limit is a share of the old bill's gross, with the larger factor for users of status 1
    // and above.
    return oldGross * Money::fromUnits(userStatus >= 1 ? 7000 : 3000);
}

QString photoPath(const QString &employeeCode)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // The code becomes part of a file name, so just letters, digits, underscore and hyphen are let
    // through. A code that is empty or holds a slash, dot or space gives an empty path.
    if (!safe.match(employeeCode).hasMatch())
        return QString();
    return kv::programPath(QStringLiteral("Image/") + employeeCode + QStringLiteral(".jpg"));
}

QColor gridRowColour(int row)
{
    return row % 2 == 0 ? QColor(223, 255, 255) : QColor(240, 240, 255);
}

// ---- Key rules

bool discountKeyAccepted(QChar key, const QString &currentText, int discountMode)
{
    // Unit discounts are typed in mode 0 alone; in the other modes lookUp() puts the piece on the
    // grid with no typed discount.
    if (discountMode != 0)
        return false;
    if ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('\b')
        || key == QLatin1Char('n'))
        return true;
    // The percent sign is refused when the box holds exactly three characters: after "10" it is
    // accepted, after "100" it is not.
    if (key == QLatin1Char('%'))
        return currentText.size() != 3;
    return false;
}

CodeKey codeKey(QChar key)
{
    if (key == QLatin1Char('c') || key == QLatin1Char('C'))
        return CodeKey::ToPaymentOrFinish;
    if (key == QLatin1Char('n') || key == QLatin1Char('N'))
        return CodeKey::OpenBarcodeEntry;
    // Other keys are left to the box itself as ordinary typing.
    return CodeKey::Pass;
}

bool isRecalculateKey(QChar key)
{
    return key == QLatin1Char('c') || key == QLatin1Char('C');
}

// ---- The state

ExchangeState::ExchangeState(Database &db, ExchangeSettings settings)
    : m_db(db)
    , m_settings(std::move(settings))
{
}

void ExchangeState::setChangeDate(const QDate &chosen, const QDateTime &now)
{
    // The user's status decides whether the chosen date counts, so callers can pass what the clerk
    // picked without checking it first.
    m_changeDate = exchangeDate(m_settings.userStatus, chosen, now);
}

void ExchangeState::open(const QString &oldBillDigits, const QDate &changeDate)
{
    // The date and the bill number are set before loadOldBill(), which reads salespeople by
    // m_changeDate and looks up commission and discounts by m_oldBill. The balance, the change
    // amount and the list of taken-back pieces are not reset here, so open() counts on a newly
    // built state.
    setChangeDate(changeDate);
    m_oldBill = m_settings.initial + oldBillDigits;
    if (m_settings.serverDatabase) {
        // With a server database no number is drawn at this point; the new bill carries this text
        // instead, and gBillTable and gNextBillNo stay as they were.
        m_newBill = QStringLiteral("TBA");
    } else {
        const QString next = kv::core::nextBillNumber(m_db, QStringLiteral("SaleAccount"));
        gBillTable = QStringLiteral("SaleAccount");
        gNextBillNo = next;
        m_newBill = m_settings.initial + next;
    }
    // This total is a global and outlives the object, so a sum left by an earlier exchange would
    // otherwise enter the first VAT and balance of this one.
    gExchangeNewTotal = Money();
    loadOldBill();
    // Taken right after the load, while the gross is still that of the untouched old bill; later
    // take-backs and new goods do not move the limit.
    m_refundLimit = refundLimitFor(grossAmount(), m_settings.userStatus);
    m_noCommissionOk = false;
    m_paymentType = PaymentKind::None;
}

void ExchangeState::loadOldBill()
{
    // Every line of the bill comes, whatever its ChangeStatus; a line whose product row is
    // gone still comes (with empty names), so that no line of the bill is lost.
    // in the order the lines were stored
    const QString sql = QStringLiteral(
        "SELECT Product.Pname, Product.Pdiscription, Product.Psize, SaleDetail.UnitPrice, "
        "SaleDetail.UnitDiscount, SaleDetail.Billno, SaleDetail.Barcodenum "
        "FROM SaleDetail LEFT JOIN Product ON SaleDetail.Pid = Product.Pid "
        "WHERE SaleDetail.SBillno = ? ORDER BY SaleDetail.") + m_db.dialect().rowId();
    // The bill number is used in two forms: SaleDetail and SaleAccount are searched by its digits
    // as a number, while the commission and discount tables below are searched by m_oldBill, which
    // has the initial in front.
    kv::db::RecordSet rows = m_db.query(sql, {oldBillDigits().toLongLong()});

    m_prevTotal = Money();
    m_prevDiscount = Money();
    m_returnNet = Money();
    m_lines.clear();
    m_oldDiscounts.fill(QString());
    // Reading stops when the grid is full, so the totals below cover just the lines that are on
    // it.
    for (; !rows.eof() && int(m_lines.size()) < GridRows; rows.moveNext()) {
        const Money price = Money::fromVariant(rows.field(3));
        const Money discount = Money::fromVariant(rows.field(4));
        ExchangeLine line;
        line.goodsName = rows.field(0).toString();
        line.description = rows.field(1).toString();
        line.size = rows.field(2).toString();
        line.unitPrice = price.toPlainString();
        line.unitDiscount = discount.toPlainString();
        line.subTotal = (price - discount).formatWhole();
        // The key is the piece's Billno followed by its Barcodenum. shopReturn() and
        // putTakenBackPiecesBack() split it again after the seventh character, so both the order
        // and that width matter.
        line.pieceKey = rows.field(5).toString() + rows.field(6).toString();
        m_lines.push_back(line);
        // Stored after the push, so the index equals the row number counted from 1; slot 0 stays
        // blank.
        m_oldDiscounts[m_lines.size()] = discount.toPlainString();
        m_prevTotal += price;
        m_prevDiscount += discount;
    }
    // m_prevRows counts the old lines still on the grid and m_serialnum is the row the next piece
    // will take: a bill of three lines gives 3 and 4. Each removal or addition has to keep them in
    // step with m_lines.
    m_prevRows = int(m_lines.size());
    m_serialnum = m_prevRows + 1;
    renumber();

    m_totalAmount = m_prevTotal;
    m_totalDiscount = m_prevDiscount;
    updateWords(grossAmount());

    m_salespeople.clear();
    m_salesperson.clear();
    // Stays off until append() turns the balance payable.
    m_salespersonEnabled = false;
    if (m_settings.hasCommission()) {
        m_salespeople = kv::till::salespeople(m_db, m_changeDate);
        const QVariant code
            = m_db.scalar(m_db.dialect().selectFirst(1,
                                                     QStringLiteral("emp_code FROM SalesCommision "
                                                                    "WHERE SBillNo = ?")),
                          {m_oldBill});
        if (!code.isNull()) {
            m_salesperson = code.toString();
            // The salesperson of the old bill may be absent from the list for this date; adding
            // the code keeps the selected value among the choices.
            if (!m_salespeople.contains(m_salesperson))
                m_salespeople << m_salesperson;
        }
    }

    m_discountCard.clear();
    m_discountReference.clear();
    // A bill without a discount needs neither lookup. A reference is tried first, and a discount
    // card is looked for only when there is none, so at most one of the two gets filled.
    if (m_settings.discountMode == 1 && m_totalDiscount > Money()) {
        const kv::db::RecordSet reference = m_db.query(
            m_db.dialect().selectFirst(1,
                                       QStringLiteral("Name, contact_no, ApproveBy FROM "
                                                      "DiscountReference WHERE SBillno = ?")),
            {m_oldBill});
        if (!reference.eof()) {
            // The three parts are packed into one string with "@" between them, in the order name,
            // contact number, approver.
            m_discountReference = reference.field(0).toString() + QLatin1Char('@')
                + reference.field(1).toString() + QLatin1Char('@') + reference.field(2).toString();
        } else {
            const QVariant card
                = m_db.scalar(m_db.dialect().selectFirst(1,
                                                         QStringLiteral("CardNo FROM DiscountCard "
                                                                        "WHERE SBillno = ?")),
                              {m_oldBill});
            if (!card.isNull())
                m_discountCard = card.toString();
        }
    }
}

QString ExchangeState::tooltip() const
{
    return QStringLiteral("Previous Bill :") + m_oldBill;
}

// Brings back the way the old bill was paid. m_payable must be set before the call, since
// choosePaymentType() decides from it whether the calculator goes on. When the bill has no row,
// nothing is changed and the notice is returned.
std::optional<Notice> ExchangeState::loadPaymentType()
{
    const kv::db::RecordSet row = m_db.query(
        m_db.dialect().selectFirst(1,
                                   QStringLiteral("PaymentType, CardName FROM SaleAccount "
                                                  "WHERE SBillNo = ?")),
        {oldBillDigits().toLongLong()});
    if (row.eof())
        return Notice {QStringLiteral("In current record pament type not found.This bill "
                                       "number out of range or your application\r\n may be in "
                                       "serious problem.Contract your software vendor."),
                        QString(),
                        Icon::Critical,
                        QString()};
    // The old bill's type when the screen offers it; chosen afresh even when it is already
    // shown: the names and the calculator follow the balance as it stands now.
    const PaymentKind type
        = kv::core::paymentKindOf(QStringView(row.field(0).toString().trimmed()));
    if (kv::core::paymentIndexOf(kv::core::salePaymentKinds(), type) >= 0)
        choosePaymentType(type);
    // The name is set after choosePaymentType(), which empties both the list and the picked name.
    // One that the list lacks is added so that it can be shown.
    const QString name = row.field(1).toString();
    if (!m_paymentNames.contains(name))
        m_paymentNames << name;
    m_paymentName = name;
    return std::nullopt;
}

// ---- The grid

QString ExchangeState::oldDiscountAt(int row) const
{
    // Rows count from 1 here, unlike the line indexes used by the discount methods. A row outside
    // the grid gives an empty text, which amountOf() reads as zero.
    if (row < 1 || row > GridRows)
        return QString();
    return m_oldDiscounts[size_t(row)];
}

ExchangeState::RowMenu ExchangeState::rowMenu(int row) const
{
    RowMenu menu;
    if (!rowFilled(row))
        return menu;
    // A filled row offers exactly one of the two: an old line can be taken back to the shop, a new
    // one can be deleted.
    menu.shopReturnEnabled = isOldRow(row);
    menu.deleteEnabled = !menu.shopReturnEnabled;
    return menu;
}

void ExchangeState::renumber()
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        m_lines[i].serial = kv::till::lineNumberText(int(i) + 1);
        // The old discount belongs to the row position and not to the line: when a line is
        // removed, those below it move up and show the old discount of their new row.
        m_lines[i].oldDiscount = oldDiscountAt(int(i) + 1);
    }
}

QString ExchangeState::balanceCaption() const
{
    return m_payable ? QStringLiteral("Amount Payable") : QStringLiteral("Return Amount");
}

void ExchangeState::updateWords(const Money &amount)
{
    m_display = zunik_AmountInWords(amount.toPlainString()) + QStringLiteral("Only");
}

void ExchangeState::recomputeVat()
{
    if (!m_settings.hasVat())
        return;
    const Money rate = m_settings.vatRate();
    // VAT is due on the difference between new and returned goods, and is rounded once on that
    // difference. At a rate of 0.05, new goods of 1000 against 600 returned give 50 - 30 = 20.
    // Both totals are net of discount and must be up to date before this is called.
    m_exchangeVat = (rate * gExchangeNewTotal - rate * m_changeAmount).roundUp();
    m_totalVat = m_exchangeVat;
    // Equal totals count as an addition; when the returned goods are worth more, the VAT is shown
    // as a reduction.
    m_vatShade = gExchangeNewTotal >= m_changeAmount ? VatShade::Addition : VatShade::Reduction;
}

// ---- New goods

QString ExchangeState::addCaption() const
{
    return m_lookedUp ? QStringLiteral("A&dd") : QStringLiteral("Add");
}

void ExchangeState::resetGoodsEntry()
{
    // Without a held piece the next pressAdd() looks a code up again instead of appending.
    m_lookedUp.reset();
    m_discountCard.clear();
}

ExchangeState::AddResult
ExchangeState::pressAdd(const QString &code, const QString &discountText, bool noDiscountConfirmed)
{
    // Adding takes two presses in discount mode 0: the first looks the code up and holds the
    // piece, the second appends it with the discount typed in between. While a piece is held, the
    // code argument is ignored.
    if (m_lookedUp)
        return append(discountText, noDiscountConfirmed);

    AddResult r;
    if (std::optional<Notice> refusal = kv::till::checkCode(code)) {
        r.message = refusal;
        r.code = code.isEmpty() ? code.trimmed() : QString();
        return r;
    }
    // New goods may come only after something was given back. m_started is set by the first
    // take-back and stays set, so a balance that later returns to zero does not block further
    // goods.
    if (!m_started && m_returnAmount.isZero()) {
        r.message = Notice {QStringLiteral("You may not add any goods at this time.before add "
                                            "any  goods you\r\n have to change at least one "
                                            "goods in terms of ")
                                 + m_settings.company + m_settings.mark
                                 + QStringLiteral(" sales police."),
                             QStringLiteral("Add New Goods"),
                             Icon::Information,
                             codeFocus()};
        r.code = QString();
        return r;
    }
    return lookUp(code);
}

ExchangeState::AddResult ExchangeState::lookUp(const QString &code)
{
    using Found = kv::core::PieceLookup::Outcome;
    AddResult r;
    QStringList onGrid;
    // The pieces on the grid are passed along so that the search can leave them out; one piece
    // must not stand on the grid twice.
    for (const ExchangeLine &l : m_lines)
        onGrid << l.pieceKey;
    const kv::core::PieceLookup found
        = kv::core::findPieceInStock(m_db, code, onGrid, m_changeDate);
    // No piece of the style in stock reads as a stock that is not sufficient here.
    m_goodsFound = found.outcome != Found::NoneInStock && found.outcome != Found::AllTaken;
    if (!m_goodsFound) {
        resetGoodsEntry();
        r.entryReset = true;
        r.code = QString();
        r.message = stockNotSufficient();
        return r;
    }

    // These globals are written as soon as a piece was found, even if its goods row turns out to
    // be missing just below.
    gItemBillNo = found.piece.billNo;
    gItemBarcode = found.piece.barcodeNum;
    r.code = QString();
    if (found.outcome == Found::GoodsMissing) {
        // The screen stays: the entry is reset and the exchange goes on.
        resetGoodsEntry();
        r.entryReset = true;
        r.message = Notice {QStringLiteral("In current goods list selected goods not found or "
                                            "system date incorrect. \r\nYour application may "
                                            "be in serious problem.Contract your software "
                                            "vendor."),
                             QString(),
                             Icon::Critical,
                             codeFocus()};
        return r;
    }
    m_lookedUp = found.piece;

    if (m_settings.discountMode != 0) {
        // No unit discount is typed in this mode: the piece goes on the grid at once, with
        // the stock test read with it.
        m_stockReadWithPiece = found.styleInStock;
        // Passing false for the confirmation cannot stall here, since append() asks about a
        // missing discount in mode 0 alone.
        AddResult appended = append(QString(), false);
        m_stockReadWithPiece.reset();
        appended.code = QString();
        return appended;
    }
    r.outcome = AddResult::Outcome::LookedUp;
    r.discount = QString();
    return r;
}

ExchangeState::AddResult ExchangeState::append(const QString &discountText,
                                               bool noDiscountConfirmed)
{
    AddResult r;
    // Kept means that the piece stays in m_lookedUp: the refusals below return before anything is
    // changed on the grid, so the clerk can correct the discount and press again.
    r.outcome = AddResult::Outcome::Kept;
    const Piece piece = *m_lookedUp;

    // The answer is taken out as it is read, so it serves this one piece. In mode 0 there is none
    // and the stock is asked again, because time has passed between the two presses.
    const std::optional<bool> readWithPiece = std::exchange(m_stockReadWithPiece, std::nullopt);
    if (!(readWithPiece ? *readWithPiece : kv::core::styleInStock(m_db, piece))) {
        r.message = Notice {QStringLiteral("This barcode holder's goods style number not found "
                                            "into shop stock."),
                             QString(),
                             Icon::Critical,
                             QString()};
        return r;
    }
    // m_serialnum is the row this piece would take, so the old lines still on the grid count
    // towards the cap as well.
    if (m_serialnum >= NewGoodsCap) {
        r.message = Notice {QStringLiteral("You allrady taken the maxium number of goods."),
                             QString(),
                             Icon::Exclamation,
                             QString()};
        return r;
    }

    const kv::till::UnitDiscount unit = kv::till::unitDiscountFrom(discountText, piece.unitPrice);
    if (unit.refusal) {
        r.message = unit.refusal;
        return r;
    }
    const std::int64_t discount = unit.amount;
    r.discount = QString::number(discount);

    // The clerk is asked when the old bill gave a discount at the row the new piece will take.
    // With three old lines and one taken back, m_serialnum is 3, so the old discount of row 3
    // decides. A yes has to come back as a second call with noDiscountConfirmed set.
    if (m_settings.discountMode == 0 && discount == 0 && !noDiscountConfirmed
        && amountOf(oldDiscountAt(m_serialnum)) > Money()) {
        r.outcome = AddResult::Outcome::AskNoDiscount;
        r.message = Notice {QStringLiteral("Are you sure no discount for this goods."),
                             QStringLiteral("Discount"),
                             Icon::Question,
                             QString()};
        return r;
    }

    ExchangeLine line;
    line.goodsName = piece.goodsName;
    line.description = piece.description;
    line.size = piece.size;
    line.unitPrice = piece.unitPrice;
    line.unitDiscount = QString::number(discount);
    line.subTotal = subTotalText(amountOf(piece.unitPrice), discount);
    line.pieceKey = piece.key();
    m_lines.push_back(line);
    renumber();

    m_totalDiscount += Money::whole(discount);
    // A piece without a price text still takes a row, but moves neither the total amount nor the
    // balance.
    if (!piece.unitPrice.isEmpty()) {
        const Money price = amountOf(piece.unitPrice);
        m_totalAmount += price;
        const Money net = price - Money::whole(discount);
        gExchangeNewTotal += net;

        m_lineVat = Money();
        if (m_settings.hasVat()) {
            m_lineVat = (m_settings.vatRate() * net).roundUp();
            // Called after gExchangeNewTotal has grown, since the VAT of the whole exchange is
            // worked out from it; m_lineVat covers this line alone.
            recomputeVat();
        }

        const Money a = net + m_lineVat;
        const Money b = m_returnAmount;
        // The new piece first uses up the refund. With 500 to give back, a piece of 800 leaves 300
        // payable, and one of 200 leaves 300 to refund. An exact match leaves a refund of 0. Once
        // the balance is payable, further pieces simply add to it.
        if (!m_payable && a > b) {
            m_payable = true;
            m_returnAmount = a - b;
            m_amountPayable = m_returnAmount;
            // Runs after m_payable is set, so that the calculator can come on for the old bill's
            // payment type. A missing payment row gives a message, but the line is still appended.
            if (std::optional<Notice> m = loadPaymentType())
                r.message = m;
            m_salespersonEnabled = true;
            m_paymentEnabled = true;
            r.balanceTurnedPayable = true;
        } else if (!m_payable) {
            m_returnAmount = b - a;
            m_amountPayable = Money();
        } else {
            m_returnAmount = b + a;
            m_amountPayable = m_returnAmount;
        }
    }

    if (m_payable)
        updateWords(grossAmount() - m_changeAmount);
    ++m_serialnum;
    resetGoodsEntry();
    r.entryReset = true;
    r.code = QString();
    r.outcome = AddResult::Outcome::Appended;
    grossChanged();
    return r;
}

// ---- Taking back and removing

void ExchangeState::turnRefund()
{
    // Cleared before loadPaymentType(), which would otherwise be able to switch the calculator on.
    // The size of the refund is already in m_returnAmount when removeRow() calls this.
    m_payable = false;
    m_amountPayable = Money();
    m_totalVat = Money();
    m_vatShade = VatShade::Reduction;
    loadPaymentType();
    m_paymentEnabled = false;
    disableCalculator();
}

void ExchangeState::removeRow(int row)
{
    // The row must be filled, which both callers check; nothing here guards the index. The line is
    // copied because it is erased further down while its prices are still needed.
    const size_t index = size_t(row - 1);
    const ExchangeLine removed = m_lines[index];
    // Decided before m_prevRows is lowered; asked afterwards, the last old row would pass for a
    // new one.
    const bool oldLine = row <= m_prevRows;
    if (oldLine)
        --m_prevRows;

    const Money price = amountOf(removed.unitPrice);
    const Money discount = amountOf(removed.unitDiscount);
    // Left in the member for shopReturn(), which adds it to m_changeAmount after this returns.
    m_returnNet = price - discount;
    m_unitdiscount = discount.toWholeBanker();

    --m_serialnum;
    m_totalDiscount -= discount;
    m_lines.erase(m_lines.begin() + std::ptrdiff_t(index));
    renumber();

    const Money vat
        = m_settings.hasVat() ? (m_settings.vatRate() * m_returnNet).roundUp() : Money();
    const Money amount = m_returnNet + vat;
    const Money b = m_returnAmount;
    bool toRefund = false;
    // Either kind of removal moves the balance towards the customer. With 300 payable, removing
    // 500 leaves a refund of 200 and removing 100 leaves 200 payable; with a refund of 200,
    // removing 100 makes it 300.
    if (m_payable && amount >= b) {
        // An equal amount leaves a refund of 0, paid back the way the old bill was paid.
        m_returnAmount = amount - b;
        toRefund = true;
    } else if (m_payable) {
        m_returnAmount = b - amount;
        m_amountPayable = m_returnAmount;
    } else {
        m_returnAmount = b + amount;
        m_amountPayable = Money();
    }

    m_totalAmount -= m_returnNet + Money::whole(m_unitdiscount);
    // An old line was not part of the new goods' total; its value is counted in m_changeAmount by
    // shopReturn() instead.
    if (!oldLine)
        gExchangeNewTotal -= m_returnNet;
    updateWords(grossAmount());
    if (toRefund)
        turnRefund();
    grossChanged();
}

ExchangeState::RemoveResult ExchangeState::shopReturn(int row)
{
    // The database is changed and committed first, the grid and the balance afterwards. An error
    // thrown in the transaction therefore leaves the screen's state as it was. A row that is not
    // an old line returns with done unset.
    RemoveResult r;
    if (!isOldRow(row))
        return r;
    const QString key = m_lines[size_t(row - 1)].pieceKey;
    const QString billNo = key.left(7), barcode = key.mid(7);
    {
        // The two early returns in this block come before the first write, so they leave the bill,
        // the piece and the stock untouched.
        kv::db::Transaction tx(m_db);
        // Another till may have finished an exchange of this bill since it was opened here: the
        // bill must still be live and the piece still on it. Both stay locked until the piece
        // is taken back, so such a Finish waits for this one or this one for it.
        const kv::db::RecordSet bill = m_db.query(
            m_db.dialect().selectForUpdate(QStringLiteral("Status FROM SaleAccount "
                                                          "WHERE SBillNo = ?")),
            {oldBillDigits().toLongLong()});
        const bool onBill = !m_db.query(m_db.dialect().selectForUpdate(
                                            QStringLiteral("ChangeStatus FROM SaleDetail WHERE "
                                                           "SBillno = ? AND Billno = ? AND "
                                                           "Barcodenum = ?")),
                                        {oldBillDigits().toLongLong(), billNo, barcode})
                                  .isEmpty();
        if (bill.eof() || bill.field(0).toString().trimmed() != QLatin1String("1") || !onBill) {
            r.message = billDamagedMessage();
            return r;
        }
        const kv::db::RecordSet piece = m_db.query(
            m_db.dialect().selectForUpdate(QStringLiteral("Status, Unitprice, StyleNo FROM "
                                                          "Barcode WHERE Billno = ? AND "
                                                          "Barcodenum = ? AND (Status = '0' OR "
                                                          "Status = '9')")),
            {billNo, barcode});
        const auto notFound = [] {
            return Notice {QStringLiteral("Barcode number not found or this barcode holder "
                                           "product not sold."),
                            QStringLiteral("Barcode Not Found"),
                            Icon::Critical,
                            QString()};
        };
        if (piece.eof()) {
            r.message = notFound();
            return r;
        }
        const QString status = piece.field(0).toString().trimmed();
        const std::optional<Money> price = Money::parse(piece.field(1).toString());
        const QString style = piece.field(2).toString();

        // The first stock row of the style at the piece's price. A price that is not a number
        // finds no row. A piece already at "9" was counted back by a take-back that never
        // finished.
        bool stockFound = false;
        // A piece at "0" is counted into stock now. One at "9" is in the count already, so only
        // the presence of its stock row is checked; counting it again would make the stock one too
        // high.
        if (price && status == QLatin1String("0"))
            stockFound = kv::core::countPieceBackIntoStock(m_db, style, *price);
        else if (price)
            stockFound = !m_db.query(m_db.dialect().selectFirst(
                                         1,
                                         QStringLiteral("QuantityonHand FROM ShopStock WHERE "
                                                        "StyleNo = ? AND SalePrice = ?")),
                                     {style, price->toVariant()})
                              .isEmpty();
        // A missing stock row is reported but does not stop the take-back: the piece is still
        // marked and the result is still done.
        if (!stockFound)
            r.message = Notice {QStringLiteral("Style number not into the shop stock."),
                                 QStringLiteral("Style Not Found"),
                                 Icon::Exclamation,
                                 QString()};

        // The status just read is part of the condition, so the row changes only if it still
        // stands as it was judged above.
        const int marked = m_db.exec(QStringLiteral("UPDATE Barcode SET Status = '9' "
                                                    "WHERE Billno = ? AND Barcodenum = ? "
                                                    "AND Status = ?"),
                                     {billNo, barcode, status});
        const int lineMarked
            = m_db.exec(QStringLiteral("UPDATE SaleDetail SET ChangeStatus = ? WHERE SBillno = ? "
                                       "AND Billno = ? AND Barcodenum = ?"),
                        {true, oldBillDigits().toLongLong(), billNo, barcode});
        // Exactly one piece and at least one bill line must have been marked. Otherwise the throw
        // skips the commit, so the piece and its line cannot end up marked one without the other.
        if (marked != 1 || lineMarked < 1)
            throw kv::db::DbError(
                QStringLiteral("The piece %1 could not be taken back.").arg(key));
        tx.commit();
        // Noted only after the commit, so abandon() has just those pieces to put back whose
        // take-back really went through.
        m_takenBack.push_back(key);
    }

    m_exchangePending = true;
    const bool wasPayable = m_payable;
    removeRow(row);
    r.balanceTurnedRefund = wasPayable && !m_payable;
    // Uses the net that removeRow() has just left in m_returnNet, and must come before
    // recomputeVat(), which subtracts the VAT on m_changeAmount.
    m_changeAmount += m_returnNet;
    m_started = true;
    if (m_payable)
        recomputeVat();
    r.done = true;
    return r;
}

ExchangeState::RemoveResult ExchangeState::removeNewLine(int row)
{
    RemoveResult r;
    // Old lines are refused because they need the database work of shopReturn(). A new line was
    // put only into m_lines by append(), so taking it off the grid is enough.
    if (!rowFilled(row) || isOldRow(row))
        return r;
    const bool wasPayable = m_payable;
    removeRow(row);
    r.balanceTurnedRefund = wasPayable && !m_payable;
    if (m_payable)
        recomputeVat();
    r.done = true;
    return r;
}

void ExchangeState::abandon()
{
    if (!m_takenBack.empty()) {
        // A busy file or a deadlock is tried again before the clerk hears of it.
        kv::db::retryTransient(m_db, [&] { putTakenBackPiecesBack(); });
        // Reached only if the pieces went back. If the call throws, the list and the pending flag
        // stay, and abandon() can be called again.
        m_takenBack.clear();
    }
    m_exchangePending = false;
}

void ExchangeState::putTakenBackPiecesBack()
{
    {
        kv::db::Transaction tx(m_db);
        // The old bill first, as a take-back and Finish lock it: a Finish of the same bill on
        // another till waits for this, or this finds the bill replaced.
        const kv::db::RecordSet bill
            = m_db.query(m_db.dialect().selectForUpdate(QStringLiteral("Status FROM SaleAccount "
                                                                       "WHERE SBillNo = ?")),
                         {oldBillDigits().toLongLong()});
        // A bill that is gone or no longer live is left alone: the block is skipped and the
        // transaction ends without a change.
        if (!bill.eof() && bill.field(0).toString().trimmed() == QLatin1String("1")) {
            // Its lines next, as Finish locks them; then the pieces in the order a till locks
            // them: by style, then barcode number, then challan.
            m_db.query(m_db.dialect().selectForUpdate(QStringLiteral("ChangeStatus FROM SaleDetail "
                                                                     "WHERE SBillno = ?")),
                       {oldBillDigits().toLongLong()});
            QVariantList keys;
            // Two values for each piece, challan then barcode number, split at the same seventh
            // character as in shopReturn().
            for (const QString &key : m_takenBack)
                keys << key.left(7) << key.mid(7);
            const kv::db::RecordSet pieces = m_db.query(
                m_db.dialect().selectForUpdate(
                    QStringLiteral("Billno, Barcodenum, StyleNo, Unitprice FROM Barcode WHERE ")
                    + kv::till::pieceKeysWhere(int(m_takenBack.size()))
                    + QStringLiteral(" AND Status = '9' ORDER BY StyleNo, Barcodenum, Billno")),
                keys);
            std::vector<kv::core::StyleAndPrice> counted;
            for (int row = 0; row < pieces.recordCount(); ++row) {
                const QString billNo = pieces.value(row, 0).toString();
                const QString barcode = pieces.value(row, 1).toString();
                const int unmarked = m_db.exec(
                    QStringLiteral("UPDATE SaleDetail SET ChangeStatus = ? WHERE SBillno = ? "
                                   "AND Billno = ? AND Barcodenum = ? AND ChangeStatus = ?"),
                    {false, oldBillDigits().toLongLong(), billNo, barcode, true});
                if (unmarked < 1)
                    continue; // not on this bill's marked lines: not ours to put back
                if (m_db.exec(QStringLiteral("UPDATE Barcode SET Status = '0' WHERE Billno = ? "
                                             "AND Barcodenum = ? AND Status = '9'"),
                              {billNo, barcode})
                    != 1)
                    throw kv::db::DbError(
                        QStringLiteral("The piece %1 could not be put back on the bill.")
                            .arg(billNo + barcode));
                // A piece at "9" was counted into the first stock line of its style at its
                // price when it was taken back, by this screen or by one that never finished:
                // that line counts it out again (a price that is not a number, or no such
                // line, means the take-back counted nothing).
                const std::optional<Money> price = Money::parse(pieces.value(row, 3).toString());
                if (price)
                    counted.emplace_back(pieces.value(row, 2).toString(), *price);
            }
            // Then the stock lines, by style and price.
            std::sort(counted.begin(), counted.end());
            for (const auto &[style, price] : counted)
                kv::core::countPieceOutOfStockAgain(m_db, style, price);
        }
        tx.commit();
    }
}

// ---- Settlement

void ExchangeState::choosePaymentType(PaymentKind type)
{
    // The old names go first, so a name picked for another payment type cannot stay behind. The
    // caption is replaced only when the new type brings one.
    m_paymentType = type;
    m_paymentNames.clear();
    m_paymentName.clear();
    // The names are offered with none picked: the clerk picks one (a debtor is named by
    // setDebtor).
    const kv::core::PaymentNamePick pick
        = kv::core::paymentNamePick(type, [this] { return kv::core::cardNames(m_db); });
    m_paymentNames = pick.names;
    if (!pick.caption.isEmpty())
        m_paymentNameCaption = pick.caption;
    // Cash is reckoned only when the customer owes something and the type takes a received amount;
    // in other cases the calculator is switched off and its amounts are emptied.
    if (m_payable && kv::core::takesReceivedAmount(type))
        enableCalculator();
    else
        disableCalculator();
}

bool ExchangeState::asksDebtor() const
{
    return m_payable && m_paymentType == PaymentKind::Credit;
}

bool ExchangeState::debtorKnown(const QString &code) const
{
    return kv::till::debtorKnown(m_db, code);
}

bool ExchangeState::setDebtor(const QString &code)
{
    // An unknown code returns false and leaves the names already shown as they are.
    if (!debtorKnown(code))
        return false;
    const kv::core::PaymentNamePick pick = kv::core::debtorNamePick(code);
    m_paymentNames = pick.names;
    m_paymentName = pick.names.value(pick.picked);
    return true;
}

void ExchangeState::enableCalculator()
{
    m_calculatorOn = true;
}

void ExchangeState::disableCalculator()
{
    m_calculatorOn = false;
    // Both texts are emptied, so bill() does not carry a received amount or change from before the
    // switch-off.
    m_received.clear();
    m_change.clear();
}

Money ExchangeState::amountDue() const
{
    // showBalance() sets the two amounts separately, so they can differ. With VAT in use the
    // payable amount is what counts, without it the plain balance.
    return m_settings.hasVat() ? m_amountPayable : m_returnAmount;
}

bool ExchangeState::setReceived(const QString &text)
{
    m_received = text;
    return recalculateChange();
}

bool ExchangeState::recalculateChange()
{
    // Emptied first, so each failing path leaves no old change on show. False covers no amount, a
    // refund, text that is not money, and too little cash. With 450 due, 500 received gives a
    // change of 50, while 400 gives false.
    m_change.clear();
    if (m_received.isEmpty() || !m_payable)
        return false;
    const std::optional<Money> cash = Money::parse(m_received);
    if (!cash || *cash < amountDue())
        return false;
    m_change = (*cash - amountDue()).toPlainString();
    return true;
}

// Called at the end of each step that moves the totals. A gross of zero switches the calculator
// off; otherwise the change is worked out anew only if one was already shown.
void ExchangeState::grossChanged()
{
    const Money gross = grossAmount();
    if (gross.isZero())
        disableCalculator();
    else if (gross > Money() && !m_change.isEmpty())
        recalculateChange();
}

// ---- Discounts

ExchangeState::DiscountDialog ExchangeState::totalDiscountDialog() const
{
    // A refund gets no discount on the total. When something is payable the mode decides between
    // the reference and the card dialog, and other modes have none.
    if (!m_payable)
        return DiscountDialog::None;
    switch (m_settings.discountMode) {
    case 1:
        return DiscountDialog::Reference;
    case 2:
        return DiscountDialog::Card;
    default:
        return DiscountDialog::None;
    }
}

Money ExchangeState::unitPrice(int line) const
{
    // Lines count from 0 in the discount methods, while the grid methods count rows from 1. An
    // index off the grid gives zero.
    if (line < 0 || line >= lineCount())
        return Money();
    return amountOf(m_lines[size_t(line)].unitPrice);
}

Money ExchangeState::newGoodsTotal() const
{
    // Sums from firstDiscountLine() to the end of the grid, the same stretch that
    // newGoodsDiscount() covers and setUnitDiscount() accepts, so the two sums can be subtracted
    // from each other.
    Money total;
    for (int i = firstDiscountLine(); i < lineCount(); ++i)
        total += unitPrice(i);
    return total;
}

Money ExchangeState::newGoodsDiscount() const
{
    Money total;
    for (int i = firstDiscountLine(); i < lineCount(); ++i)
        total += amountOf(m_lines[size_t(i)].unitDiscount);
    return total;
}

void ExchangeState::setUnitDiscount(int line, std::int64_t amount)
{
    // A line before the discountable ones, or past the end, is ignored without notice.
    if (line < firstDiscountLine() || line >= lineCount())
        return;
    ExchangeLine &l = m_lines[size_t(line)];
    // Only the line changes here. m_totalDiscount and gExchangeNewTotal keep their old values
    // until discountsApplied() is called, which should happen once the lines have been set.
    l.unitDiscount = QString::number(amount);
    l.subTotal = subTotalText(amountOf(l.unitPrice), amount);
}

void ExchangeState::discountsApplied()
{
    // Rebuilt from the whole grid, old lines included, instead of adjusted by a difference, so
    // applying discounts twice does not count them twice. The balance itself is not moved here;
    // showBalance() takes it.
    Money total;
    for (const ExchangeLine &l : m_lines)
        total += amountOf(l.unitDiscount);
    m_totalDiscount = total;
    // The new goods' net prices follow their new discounts, so that a line removed or added
    // afterwards moves the balance and the VAT by what it really carries.
    gExchangeNewTotal = newGoodsTotal() - newGoodsDiscount();
    grossChanged();
}

void ExchangeState::showBalance(const kv::till::ExchangeBalance &balance)
{
    // Takes over a balance worked out elsewhere. A refund clears the VAT, the payable amount and
    // the calculator. The other path does not set m_payable, which is already true when
    // totalDiscountDialog() offers a dialog.
    m_returnAmount = balance.returnAmount;
    if (balance.refund) {
        m_payable = false;
        m_totalVat = Money();
        m_amountPayable = Money();
        disableCalculator();
        return;
    }
    m_totalVat = balance.vat;
    m_amountPayable = balance.payable;
    // The amount due may have changed, so cash already entered is measured against it again; if it
    // no longer covers the sum, the change goes blank.
    recalculateChange();
}

// ---- For Finish

ExchangeBill ExchangeState::bill() const
{
    ExchangeBill b;
    b.started = m_started;
    b.oldBill = m_oldBill;
    b.newBill = m_newBill;
    b.lines = m_lines;
    b.totalAmount = m_totalAmount;
    b.totalDiscount = m_totalDiscount;
    b.grossAmount = grossAmount();
    b.changeAmount = m_changeAmount;
    // The balance has no sign, so it has to be read together with payable: 300 means owed by the
    // customer when that is true and owed to the customer when it is false.
    b.balance = m_returnAmount;
    b.payable = m_payable;
    b.totalVat = m_totalVat;
    b.amountPayable = m_amountPayable;
    b.paymentType = m_paymentType;
    b.paymentName = m_paymentName;
    b.received = m_received;
    b.change = m_change;
    b.salesperson = m_salesperson;
    b.salespersonEnabled = m_salespersonEnabled;
    b.noCommissionOk = m_noCommissionOk;
    b.changeDate = m_changeDate;
    b.discountCard = m_discountCard;
    b.discountReference = m_discountReference;
    b.refundLimit = m_refundLimit;
    b.headOffice = m_headOffice;
    b.printMemo = m_printMemo;
    return b;
}

} // namespace kv::exchange
