/*
 * Fills a shop database with made-up rows in which each value is worked out from a row number and
 * the ShopSize, so two runs of one size give the same shop. Layout holds that arithmetic, RowBatch
 * turns rows into multi-row INSERTs, and generateGoods() and generateSales() write the tables,
 * each in its own transaction. sqliteShopFile() and pgShopDatabase() keep finished shops under
 * names made from size and version and hand them out again.
 */
#include "shopgen.h"

#include "core/schema.h"
#include "platform/money.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kv::bench {

using kv::db::Database;
using kv::db::DbError;

namespace {

// Bump when the generated rows change, so cached shops are made again.
constexpr int GeneratorVersion = 2;

// The lengths of these arrays are repeated as plain numbers where they are indexed (% 5, % 8, % 4,
// 1 + b % 3), here and in generatedStyle(). Change both together.
const char *const kGroups[] = {"KB", "KG", "KM", "KW", "KX"};
const char *const kColours[] = {"Red", "Blue", "Black", "White", "Green", "Grey", "Navy", "Maroon"};
const char *const kPatterns[] = {"Plain", "Check", "Stripe", "Print", "Denim"};
// Entry 0 is the empty name written for cash bills; card bills use entries 1 to 3.
const char *const kCards[] = {"", "VISA", "Master", "Amex"};
const char *const kUsers[] = {"KARIM", "RAHIM", "SALMA", "NASIR"};
const char *const kExpenses[] = {"Tea", "Transport", "Cleaning", "Stationery", "Electricity"};
constexpr int kStylesPerChallan = 100;
constexpr int kDaysOfSales = 365;
// What the till keeps back each evening; the rest of the day's cash goes to the bank.
constexpr qint64 kFloat = 5000;

QString sqlError(const QSqlQuery &q)
{
    // Prefers the database's own message and falls back to Qt's text when the driver gave none.
    const QSqlError e = q.lastError();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

QString digits(qint64 n, int width)
{
    // Pads with zeros to at least width and does not cut longer numbers: digits(42, 7) is
    // "0000042".
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Where the generated shop's rows come from: plain functions of the size, so the goods and
// the sales agree without reading each other back.
struct Layout
{
    ShopSize size;
    // Rounded up, so the last styles can get fewer pieces or none: 10 pieces in 6 styles gives 2
    // each to styles 0 to 4 and nothing to style 5. The number of styles must not be 0.
    qint64 piecesPerStyle;
    // Bill b's lines are firstLine[b - 1] up to firstLine[b] (bills count from 1, lines from 0).
    std::vector<qint64> firstLine;

    explicit Layout(const ShopSize &s)
        : size(s)
        , piecesPerStyle(std::max<qint64>(1, (s.pieces + s.styles - 1) / s.styles))
        , firstLine(linesOfBills(s))
    {}

    // 1 to 5 lines a bill, each size about as often, the running count of lines kept within
    // ten of the even share so every day holds its share of the year's lines. A shop with as
    // many bills as lines has one line a bill.
    static std::vector<qint64> linesOfBills(const ShopSize &s)
    {
        // One entry more than there are bills: entry 0 stays 0, and entry b is the running count
        // of lines after bill b.
        std::vector<qint64> first(size_t(s.bills + 1), 0);
        qint64 used = 0;
        for (qint64 b = 1; b <= s.bills; ++b) {
            const qint64 left = s.billLines - used, billsLeft = s.bills - b + 1;
            // The lines that bills 1 to b would have used if all were of equal size.
            const qint64 even = b * s.billLines / s.bills;
            // a fixed scramble of the bill number: the same sizes for every run
            quint64 h = quint64(b) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 31;
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 29;
            qint64 want = 1 + qint64(h % 5);
            if (used + want < even - 10)
                ++want;
            else if (used + want > even + 10)
                --want;
            // The bounds that make the total come out exactly. At least low lines go here so the
            // later bills can hold the rest at 5 each, and at most high so each later bill still
            // gets one. With 12 lines left for 3 bills that is 2 to 5. For the last bill both
            // equal what is left.
            const qint64 low = std::max<qint64>(1, left - 5 * (billsLeft - 1));
            // The outer max keeps low <= high, which std::clamp requires. With more than 5 lines a
            // bill on average, low passes 5 and the early bills take the surplus.
            const qint64 high = std::max(low, std::min<qint64>(5, left - (billsLeft - 1)));
            used += std::clamp(want, low, high);
            first[size_t(b)] = used;
        }
        return first;
    }

    qint64 styleOfPiece(qint64 p) const { return std::min(p / piecesPerStyle, size.styles - 1); }
    // Challans count from 1, styles from 0: styles 0 to 99 belong to challan 1.
    qint64 challanOfStyle(qint64 s) const { return s / kStylesPerChallan + 1; }
    qint64 firstPieceOfChallan(qint64 c) const
    {
        return std::min((c - 1) * kStylesPerChallan * piecesPerStyle, size.pieces);
    }
    QString challanNo(qint64 c) const { return digits(c, 7); }
    QString barcodeNum(qint64 p) const
    {
        // Numbers start again at 1 in each challan, so a barcode number identifies a piece only
        // together with its challan. With 10 pieces a style, piece 1005 is in challan 2, whose
        // first piece is 1000, and gets "0006".
        return digits(p - firstPieceOfChallan(challanOfStyle(styleOfPiece(p))) + 1, 4);
    }
    QString pid(qint64 s) const { return QString::number(100000 + s); }
    QString styleNo(qint64 s) const
    {
        // Different for each style: style 3 is "KW000001021".
        return QLatin1String(kGroups[s % 5]) + digits(s * 7 + 1000, 9);
    }
    // Repeats after 9000 styles, so several styles can share a design.
    QString designNo(qint64 s) const { return QStringLiteral("D") + digits(s % 9000, 5); }
    // 37 and 40 have no common factor, so 40 styles in a row get 40 different prices, from 250 to
    // 2200 in steps of 50. Style 1 costs 250 + 37 * 50 = 2100.
    qint64 price(qint64 s) const { return 250 + (s * 37 % 40) * 50; }
    // 1 to 30 days before the first sale, so goods arrive before any of them are sold.
    QDate receiveDay(qint64 c) const { return firstSaleDay().addDays(-30 + c % 30); }

    // Line l sells piece pieceOfLine(l) on bill billOfLine(l) (bills count from 1).
    qint64 pieceOfLine(qint64 l) const { return l * size.pieces / size.billLines; }
    qint64 billOfLine(qint64 l) const
    {
        return std::upper_bound(firstLine.begin(), firstLine.end(), l) - firstLine.begin();
    }
    // The line that sold piece p, or -1 when it is still in stock.
    qint64 lineOfPiece(qint64 p) const
    {
        // the smallest l with l * pieces / billLines >= p
        const qint64 l = (p * size.billLines + size.pieces - 1) / size.pieces;
        return l < size.billLines && pieceOfLine(l) == p ? l : -1;
    }
    // Days run from 0 to 364 and do not fall as b rises, so bill numbers follow the calendar. With
    // fewer than 365 bills some days have none.
    qint64 dayOfBill(qint64 b) const { return (b - 1) * kDaysOfSales / size.bills; }
    QDate billDay(qint64 b) const { return firstSaleDay().addDays(dayOfBill(b)); }
    // Spread over the ten hours from 10:00, but not rising with the bill number: bill 1 is at
    // 12:11:59 and bill 5 at 10:59:55.
    QTime billTime(qint64 b) const { return QTime(10, 0).addSecs(int(b * 7919 % 36000)); }
    qint64 discount(qint64 l) const { return l % 10 == 0 ? 50 : 0; }
    QString billText(qint64 b) const { return QStringLiteral("DH") + digits(b, 7); }
};

} // namespace

// ---------------------------------------------------------------- ShopSize

ShopSize ShopSize::scaled(double factor) const
{
    // Rounds to the nearest whole and keeps at least 1, so a tiny factor does not lead to a
    // division by zero in Layout.
    auto s = [factor](qint64 n) { return std::max<qint64>(1, qint64(std::llround(n * factor))); };
    ShopSize r{s(pieces), s(styles), s(bills), s(billLines), exchanged};
    // Lines are limited first, because bills are then limited by them. No more lines than pieces
    // means no piece is sold twice; no more bills than lines means each bill has a line.
    // linesOfBills() and generateSales() depend on both.
    r.billLines = std::min(r.billLines, r.pieces);
    r.bills = std::min(r.bills, r.billLines);
    return r;
}

ShopSize ShopSize::withExchanges(double share) const
{
    ShopSize r = *this;
    r.exchanged = share;
    return r;
}

namespace {

// "" for a shop without exchanges, so the shops made before the option keep their names.
QString exchangeTag(const ShopSize &size, QChar separator)
{
    if (size.exchanged <= 0)
        return {};
    // The share in percent, rounded to a tenth: 0.05 gives "x5" and 0.025 gives "x2.5".
    return separator + QStringLiteral("x%1").arg(std::llround(size.exchanged * 1000) / 10.0);
}

} // namespace

QString ShopSize::tag() const
{
    // For example "1000p-100s-300b-600l-v2", followed by "-x5" for a share of 0.05. All that
    // shapes the rows must appear here, or a cached shop of another shape would be taken for this
    // one.
    return QStringLiteral("%1p-%2s-%3b-%4l-v%5%6")
        .arg(pieces)
        .arg(styles)
        .arg(bills)
        .arg(billLines)
        .arg(GeneratorVersion)
        .arg(exchangeTag(*this, QLatin1Char('-')));
}

ShopSize benchSize()
{
    bool ok = false;
    const double f = qEnvironmentVariable("KELVORA_BENCH_SCALE").toDouble(&ok);
    // A value that is unset, not a number, zero or negative gives the full measured size.
    return ok && f > 0 ? ShopSize::measured().scaled(f) : ShopSize::measured();
}

GeneratedStyle generatedStyle(qint64 style)
{
    // The fields used below depend on the style number alone, so the answer also fits shops of
    // other sizes. Making the Layout walks through all the bills of the measured shop, which is
    // worth knowing before calling this in a loop.
    const Layout at(ShopSize::measured());
    // Colour and pattern must be picked as in generateGoods(), or this would describe a style the
    // database does not hold.
    return {at.pid(style), at.styleNo(style), at.designNo(style),
            QLatin1String(kColours[style % 8]), QLatin1String(kPatterns[style % 5]), at.price(style)};
}

QDate firstSaleDay()
{
    // 2025 has 365 days, so with kDaysOfSales the sales end on 31 December.
    return QDate(2025, 1, 1);
}

// ---------------------------------------------------------------- RowBatch

RowBatch::RowBatch(Database &db, const QString &table, const QStringList &columns,
                   int rowsPerStatement)
    : m_db(db)
    , m_table(table)
    , m_columns(columns)
    , m_rowsPerStatement(rowsPerStatement > 0                        ? rowsPerStatement
                         : db.engine() == kv::db::Engine::Sqlite ? 4
                                                                 : 200)
{
    // Values wait in one flat list, row after row. Without a positive count from the caller a
    // statement takes 4 rows on SQLite and 200 on any other engine.
    m_pending.reserve(m_rowsPerStatement * columns.size());
}

// Writes nothing: rows still waiting are lost unless finish() was called before.
RowBatch::~RowBatch() = default;

QString RowBatch::statement(int rows) const
{
    // Three columns give "(?,?,?)" once the last comma is cut. Table and column names go into the
    // SQL as they are, so they must come from code.
    QString one = QStringLiteral("(") + QStringLiteral("?,").repeated(m_columns.size());
    one.chop(1);
    one += QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, m_columns.join(','));
    for (int i = 0; i < rows; ++i) {
        if (i)
            sql += QLatin1Char(',');
        sql += one;
    }
    return sql;
}

void RowBatch::add(const QVariantList &row)
{
    // Checked here because in the flat list one missing value would shift all that follow into the
    // wrong columns.
    if (row.size() != m_columns.size())
        throw DbError(QStringLiteral("%1: %2 values for %3 columns")
                          .arg(m_table)
                          .arg(row.size())
                          .arg(m_columns.size()));
    m_pending += row;
    if (++m_pendingRows == m_rowsPerStatement)
        flush();
}

void RowBatch::flush()
{
    if (m_pendingRows == 0)
        return;
    std::unique_ptr<QSqlQuery> rest;
    // The full-size statement is prepared once, on the first full batch, and used again for each
    // later one. A smaller remainder needs its own statement with fewer placeholders: 10 rows at 4
    // a statement are two runs of m_full and one of a 2-row statement.
    if (m_pendingRows == m_rowsPerStatement && !m_full) {
        m_full = std::make_unique<QSqlQuery>(m_db.handle());
        if (!m_full->prepare(statement(m_rowsPerStatement)))
            throw DbError(sqlError(*m_full));
    } else if (m_pendingRows < m_rowsPerStatement) {
        rest = std::make_unique<QSqlQuery>(m_db.handle());
        if (!rest->prepare(statement(m_pendingRows)))
            throw DbError(sqlError(*rest));
    }
    QSqlQuery &q = rest ? *rest : *m_full;
    // By position, which matches because add() appended the values in column order, row by row.
    for (int i = 0; i < m_pending.size(); ++i)
        q.bindValue(i, m_pending.at(i));
    if (!q.exec())
        throw DbError(sqlError(q));
    // Counted and cleared only after the statement has run without an error.
    m_written += m_pendingRows;
    m_pending.clear();
    m_pendingRows = 0;
}

void RowBatch::finish()
{
    flush();
}

// ---------------------------------------------------------------- the shop

void generateGoods(Database &db, const ShopSize &size)
{
    const Layout at(size);
    kv::db::Transaction tx(db);

    RowBatch groups(db, QStringLiteral("ProductGroup"), {"Initial", "GroupName"});
    for (const char *g : kGroups)
        groups.add({QLatin1String(g), QStringLiteral("Group ") + QLatin1String(g)});
    groups.finish();

    // What each style sold, for its stock row.
    std::vector<qint64> soldOfStyle(size_t(size.styles), 0);
    // Uses the same pieceOfLine() as generateSales(), so the stock rows agree with the sale lines
    // that are written later.
    for (qint64 l = 0; l < size.billLines; ++l)
        ++soldOfStyle[size_t(at.styleOfPiece(at.pieceOfLine(l)))];

    RowBatch products(db, QStringLiteral("Product"),
                      {"Pid", "Pname", "Pdiscription", "Psize", "Modelno", "CreationDate"});
    RowBatch received(db, QStringLiteral("ReceiveProduct"),
                      {"Billno", "Pid", "Quantity", "Unitprice", "Totalprice", "StyleNo",
                       "ReciveDate", "DesignNo", "FabricPattan", "Colour", "Reference"});
    RowBatch stock(db, QStringLiteral("ShopStock"),
                   {"Pid", "ReceiveQuantity", "QuantityonHand", "SoldQuantity", "SalePrice",
                    "StyleNo", "DesignNo", "StockStatus", "StockDate", "FabricPattan", "Colour",
                    "Reference"});
    for (qint64 s = 0; s < size.styles; ++s) {
        // The style's pieces are first up to, not including, last. Both are cut at the number of
        // pieces, so a style past the end gets an empty range and a count of 0.
        const qint64 first = std::min(s * at.piecesPerStyle, size.pieces);
        const qint64 last = s == size.styles - 1 ? size.pieces
                                                 : std::min(first + at.piecesPerStyle, size.pieces);
        const qint64 count = last - first;
        const qint64 c = at.challanOfStyle(s);
        const QString pid = at.pid(s);
        const QString colour = QLatin1String(kColours[s % 8]);
        const QString pattern = QLatin1String(kPatterns[s % 5]);
        const QVariant price = kv::Money::whole(at.price(s)).toVariant();
        products.add({pid, QStringLiteral("Style ") + pid, colour + QLatin1Char(' ') + pattern,
                      QStringLiteral("M"), at.designNo(s), at.receiveDay(c)});
        received.add({at.challanNo(c), pid, count, price,
                      kv::Money::whole(at.price(s) * count).toVariant(), at.styleNo(s),
                      QDateTime(at.receiveDay(c), QTime(11, 0)), at.designNo(s), pattern, colour,
                      QString()});
        const qint64 sold = soldOfStyle[size_t(s)];
        stock.add({pid, count, count - sold, sold, price, at.styleNo(s), at.designNo(s),
                   QStringLiteral("1"), at.receiveDay(c), pattern, colour, QString()});
    }
    products.finish();
    received.finish();
    stock.finish();

    RowBatch pieces(db, QStringLiteral("Barcode"),
                    {"Billno", "Pid", "Barcodenum", "Unitprice", "Status", "ReciveDate",
                     "SaleDate", "StyleNo", "DesignNo", "SBillNo"});
    for (qint64 p = 0; p < size.pieces; ++p) {
        const qint64 s = at.styleOfPiece(p);
        const qint64 c = at.challanOfStyle(s);
        // A piece that a line sold gets status "0", the bill's day and its number; one still in
        // stock gets "1" and nulls. Those nulls carry a type, so the driver knows what kind of
        // value it binds.
        const qint64 l = at.lineOfPiece(p);
        // Bill 0 stands for unsold and is not looked up below, since both uses of b check l first.
        const qint64 b = l >= 0 ? at.billOfLine(l) : 0;
        pieces.add({at.challanNo(c), at.pid(s), at.barcodeNum(p), QString::number(at.price(s)),
                    QLatin1String(l >= 0 ? "0" : "1"), at.receiveDay(c),
                    l >= 0 ? QVariant(at.billDay(b)) : QVariant(QMetaType::fromType<QDate>()),
                    at.styleNo(s), at.designNo(s),
                    l >= 0 ? QVariant(at.billText(b)) : QVariant(QMetaType::fromType<QString>())});
    }
    pieces.finish();
    // Comes after the last finish(), because rows still waiting in a batch would not be part of
    // the commit.
    tx.commit();
}

namespace {

// The year's exchanges: every n-th bill (n from the share) is replaced by another bill of the
// year, alternately the next bill (mostly the same day) and a bill at least a day later. A
// bill takes one part only, so no bill is both replaced and an exchange bill.
struct Exchanges
{
    std::vector<qint64> replacedBy; // [bill] the exchange bill, 0 for none
    std::vector<qint64> replaces;   // [bill] the bill it replaced, 0 for none

    explicit Exchanges(const Layout &at)
        : replacedBy(size_t(at.size.bills + 1), 0)
        , replaces(size_t(at.size.bills + 1), 0)
    {
        if (at.size.exchanged <= 0)
            return;
        const qint64 bills = at.size.bills;
        // A share of 0.05 makes it every 20th bill. At least 2, so that bills remain between the
        // replaced ones to serve as exchange bills.
        const qint64 every = std::max<qint64>(2, std::llround(1 / at.size.exchanged));
        // More bills than one day holds, so adding it always lands on a later day. With 3650 bills
        // it is 11.
        const qint64 aDay = bills / 365 + 1;
        for (qint64 p = every, k = 0; p <= bills; p += every, ++k) {
            qint64 e = p + (k % 2 == 0 ? 1 : aDay);
            // Skips bills that are multiples of every, which are kept for being replaced, and
            // those already used as exchange bills. With every = 20 and 3650 bills, bill 20 is
            // replaced by 21, bill 40 by 51 and bill 60 by 61.
            while (e <= bills && (e % every == 0 || replaces[size_t(e)] != 0))
                ++e;
            // No free bill before the year's end: this one stays an ordinary bill. The loop goes
            // on, since a later bill with the shorter step may still find one.
            if (e > bills)
                continue;
            replacedBy[size_t(p)] = e;
            replaces[size_t(e)] = p;
        }
    }
    QString status(qint64 b) const
    {
        // "0" for a replaced bill, "2" for the one that replaced it, "1" for the others.
        return QLatin1String(replacedBy[size_t(b)] ? "0" : replaces[size_t(b)] ? "2" : "1");
    }
};

} // namespace

void generateSales(Database &db, const ShopSize &size)
{
    const Layout at(size);
    const Exchanges exchanges(at);
    kv::db::Transaction tx(db);
    RowBatch bills(db, QStringLiteral("SaleAccount"),
                   {"SBillNo", "TotalAmount", "TotalDiscount", "GrossAmount", "PaymentType",
                    "CardName", "Status", "SaleDate", "ReceiveAmount", "ChangeAmount", "UserName",
                    "SaleTime", "ComputerName"});
    RowBatch lines(db, QStringLiteral("SaleDetail"),
                   {"SBillno", "Billno", "Barcodenum", "Pid", "Quantity", "UnitPrice",
                    "UnitDiscount", "SaleDate", "ChangeStatus"});

    // Running totals of the bill being read; writeBill() uses them up and sets them back to 0.
    qint64 gross = 0, discount = 0;
    std::vector<qint64> cashOfDay(size_t(kDaysOfSales), 0);
    auto writeBill = [&](qint64 b) {
        const qint64 total = gross - discount;
        // The cash handed over, rounded up to a multiple of 500: a total of 1250 is paid with 1500
        // and gives 250 change, while 1500 gives none.
        const qint64 received = (total + 499) / 500 * 500;
        // Each fourth bill is paid by card: it takes the exact total, gives no change and stays
        // out of the day's cash, which the day book below is built from.
        const bool card = b % 4 == 0;
        if (!card)
            cashOfDay[size_t(at.dayOfBill(b))] += total;
        bills.add({b, kv::Money::whole(total).toVariant(), kv::Money::whole(discount).toVariant(),
                   kv::Money::whole(gross).toVariant(),
                   card ? QStringLiteral("Card") : QStringLiteral("Cash"),
                   QLatin1String(kCards[card ? 1 + b % 3 : 0]), exchanges.status(b), at.billDay(b),
                   kv::Money::whole(card ? total : received).toVariant(),
                   kv::Money::whole(card ? 0 : received - total).toVariant(),
                   QLatin1String(kUsers[b % 4]), at.billTime(b), QStringLiteral("TILL1")});
        gross = discount = 0;
    };

    for (qint64 l = 0; l < size.billLines; ++l) {
        const qint64 b = at.billOfLine(l);
        // The first line of a new bill closes the one before it. That is b - 1 because each bill
        // has at least one line, so numbers rise by one.
        if (l > 0 && at.billOfLine(l - 1) != b)
            writeBill(b - 1);
        const qint64 p = at.pieceOfLine(l);
        const qint64 s = at.styleOfPiece(p);
        gross += at.price(s);
        discount += at.discount(l);
        lines.add({b, at.challanNo(at.challanOfStyle(s)), at.barcodeNum(p), at.pid(s), 1,
                   kv::Money::whole(at.price(s)).toVariant(),
                   kv::Money::whole(at.discount(l)).toVariant(), at.billDay(b), false});
    }
    // The last bill has no following line to trigger its writing.
    if (size.billLines > 0)
        writeBill(at.billOfLine(size.billLines - 1));
    lines.finish();
    bills.finish();

    RowBatch changes(db, QStringLiteral("ChangeProduct"), {"PrevBillNo", "CurBillNo", "ChangeDate"});
    // The change is dated on the day of the exchange bill, not of the bill it replaced.
    for (qint64 b = 1; b <= size.bills; ++b)
        if (const qint64 e = exchanges.replacedBy[size_t(b)])
            changes.add({b, e, at.billDay(e)});
    changes.finish();

    // The day's money: an expense paid from the till, the cash banked but the float, and the
    // day-book row the closing leaves.
    RowBatch banks(db, QStringLiteral("Bank"), {"BankID", "BankName", "BankType"});
    banks.add({QStringLiteral("B1"), QStringLiteral("Zeta"), QStringLiteral("Current")});
    banks.finish();
    RowBatch expenses(db, QStringLiteral("ShopExpense"),
                      {"AccountsCode", "Purpose", "ExpenseAmount", "ExpDate", "ExpTime"});
    RowBatch deposits(db, QStringLiteral("BankAccount"),
                      {"BankID", "DpSlipNumber", "TotalDeposit", "DepositAmount", "Status",
                       "DepositDate", "DepositTime"});
    RowBatch days(db, QStringLiteral("AccountRecord"),
                  {"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"});
    // Carried from day to day, so each day's PreviousAmount equals the RestAmount of the day
    // before.
    qint64 rest = kFloat;
    for (int d = 0; d < kDaysOfSales; ++d) {
        const QDate day = firstSaleDay().addDays(d);
        // Evaluated left to right as ((d * 37) % 9) * 50, which gives 100 to 500; day 1 has 150.
        const qint64 expense = 100 + d * 37 % 9 * 50;
        const qint64 inTill = rest + cashOfDay[size_t(d)] - expense;
        // With 5000 carried over, 12000 cash and 150 spent, the till holds 16850, so 11850 is
        // banked and 5000 stays. When the till is below the float nothing is banked, and the next
        // day starts with less.
        const qint64 banked = std::max<qint64>(0, inTill - kFloat);
        expenses.add({1 + d % 5, QLatin1String(kExpenses[d % 5]),
                      kv::Money::whole(expense).toVariant(), day, QTime(15, 0)});
        deposits.add({QStringLiteral("B1"), QStringLiteral("S") + digits(d + 1, 6),
                      kv::Money::whole(banked).toVariant(), kv::Money::whole(banked).toVariant(),
                      QStringLiteral("0"), day, QTime(18, 0)});
        days.add({kv::Money::whole(rest).toVariant(), kv::Money::whole(inTill - banked).toVariant(),
                  day, kv::Money::whole(0).toVariant()});
        rest = inTill - banked;
    }
    expenses.finish();
    deposits.finish();
    days.finish();
    tx.commit();
}

void generateShop(Database &db, const ShopSize &size)
{
    // Both calls must get the same size, or sale lines would name pieces that the goods do not
    // contain.
    generateGoods(db, size);
    generateSales(db, size);
}

// ---------------------------------------------------------------- cached shops

QString sqliteShopFile(const ShopSize &size, const QString &dir)
{
    // The caller's folder comes first, then the environment variable, then the fixed default.
    QString folder = dir;
    if (folder.isEmpty())
        folder = qEnvironmentVariable("KELVORA_BENCH_DIR", QStringLiteral("/tmp/kelvora-bench"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("shop-%1.db").arg(size.tag()));
    // Being there is proof enough that the shop is complete, because a file gets this name only by
    // the rename at the end.
    if (QFile::exists(path))
        return path;

    const QString part = path + QStringLiteral(".part");
    // Clears what a broken run left behind. The -wal and -shm files go too, as SQLite would
    // otherwise find an old log beside the new database.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(part + suffix);
    {
        Database db;
        kv::db::ConnectionSpec spec;
        spec.database = part;
        spec.createIfMissing = true;
        if (!db.open(spec))
            throw DbError(db.errorText());
        // Does not wait for the disk on each commit. A crash can then spoil only the .part file,
        // which the next run deletes.
        db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        kv::core::createShopSchema(db);
        generateShop(db, size);
        db.close();
    }
    // Done after the block above has closed the database. QFile::rename() does not replace an
    // existing file, so this throws if another run has put the same shop in place meanwhile.
    if (!QFile::rename(part, path))
        throw DbError(QStringLiteral("Cannot move %1 into place").arg(part));
    return path;
}

std::optional<kv::db::ConnectionSpec> benchPgServer()
{
    const QString host = qEnvironmentVariable("KELVORA_TEST_PG_HOST");
    if (host.isEmpty())
        return std::nullopt;
    kv::db::ConnectionSpec s;
    s.engine = kv::db::Engine::Postgres;
    s.host = host;
    // An unset or unreadable port comes back as 0, which then becomes PostgreSQL's usual 5432.
    s.port = qEnvironmentVariableIntValue("KELVORA_TEST_PG_PORT");
    if (s.port == 0)
        s.port = 5432;
    s.user = qEnvironmentVariable("KELVORA_TEST_PG_USER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("KELVORA_TEST_PG_PASSWORD");
    s.database = QStringLiteral("postgres");
    return s;
}

// Returns the database for this size, building it unless a finished one exists. A name such as
// kvbench_1000_100_300_600_v2_x2_5 is all lower case and has no dot, because it stands unquoted in
// the SQL and must equal the stored datname.
kv::db::ConnectionSpec pgShopDatabase(const kv::db::ConnectionSpec &server, const ShopSize &size)
{
    // Identifiers cannot be bound; this one is made here from digits only.
    const QString name = QStringLiteral("kvbench_%1_%2_%3_%4_v%5%6")
                             .arg(size.pieces)
                             .arg(size.styles)
                             .arg(size.bills)
                             .arg(size.billLines)
                             .arg(GeneratorVersion)
                             .arg(exchangeTag(size, QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_')));
    kv::db::ConnectionSpec spec = server;
    spec.database = name;
    {
        // A separate connection to the postgres database, since a database cannot be dropped or
        // created from within itself.
        Database admin;
        kv::db::ConnectionSpec a = server;
        a.database = QStringLiteral("postgres");
        if (!admin.open(a))
            throw DbError(admin.errorText());
        if (admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {name})
                .toInt()
            > 0) {
            Database shop;
            // The marker table is created last, so a database without it was left half filled and
            // is dropped and made again.
            if (shop.open(spec) && shop.tableExists(QStringLiteral("BenchShopDone")))
                return spec;
            // Ends this function's own session before the drop; FORCE ends those of others.
            shop.close();
            admin.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
        }
        admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    }
    Database db;
    if (!db.open(spec))
        throw DbError(db.errorText());
    kv::core::createShopSchema(db);
    generateShop(db, size);
    // Gathers planner statistics now, so the first queries are not planned without them.
    db.exec(QStringLiteral("ANALYZE"));
    db.exec(QStringLiteral("CREATE TABLE BenchShopDone (Done INTEGER)"));
    return spec;
}

} // namespace kv::bench
