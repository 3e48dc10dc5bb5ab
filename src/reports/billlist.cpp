/*
 * Prints a list of bills row by row, from memory or from an open record set, and builds the
 * heading of the VAT reports. openBills chooses the source: either BillsByNumber reads every row
 * and sorts indexes over them, or the engine sorts and `rows` is walked. Whether m_held is set
 * decides this for currentBill, nextBill and billTime, so both sources have to give the same order
 * and values. detailFormat drives the walk: it passes each bill to the design's handleBill, steps
 * on, and ends with the closing line.
 */
#include "billlist.h"

#include "designs/printedforms.h"

#include "core/shopprofile.h"
#include "core/paymentkind.h"

#include "platform/db/wherepays.h"

#include <algorithm>

namespace kv::reports {

// ---------------------------------------------------------------- BillsByNumber

namespace {

// More different payment types and statuses than a shop has: the list is not read whole.
constexpr size_t kMostTexts = 64;

} // namespace

// A null QString equals an empty one, so nullness is compared too and a missing text keeps its own
// entry. The search comes before the limit, so a known text is still found when the list is full.
int BillsByNumber::textIndex(const QString &text)
{
    for (size_t i = 0; i < m_texts.size(); ++i)
        if (m_texts[i] == text && m_texts[i].isNull() == text.isNull())
            return int(i);
    if (m_texts.size() >= kMostTexts)
        return -1;
    m_texts.push_back(text);
    return int(m_texts.size() - 1);
}

// After a false return m_bills may hold the rows read so far, but m_order is empty and atEnd() is
// true; openBills drops such a list.
bool BillsByNumber::read(kv::db::Cursor &rows)
{
    m_bills.clear();
    m_order.clear();
    m_texts.clear();
    m_at = 0;
    m_bills.reserve(4096);
    QString dayText;
    QDate day;
    bool first = true;
    int lastType = 0, lastStatus = 0;
    while (rows.next()) {
        Bill b;
        const QVariant number = rows.value(0);
        if (!number.isNull()) {
            if (number.typeId() != QMetaType::LongLong)
                return false;
            b.number = number.toLongLong();
            b.numbered = true;
        }
        // Most bills share their neighbour's day, payment type and status.
        const QString text = rows.text(6);
        if (first || text != dayText || text.isNull() != dayText.isNull()) {
            dayText = text;
            if (text.isNull()) {
                day = QDate();
            } else {
                // Days compare as their stored texts: only "yyyy-MM-dd" ones compare as days.
                day = rows.value(6).toDate();
                // The day written back must equal the stored text: "2024-3-5" fails here whether
                // it parses or not, since that day is written "2024-03-05".
                if (!day.isValid() || day.toString(Qt::ISODate) != text)
                    return false;
            }
        }
        b.day = day;
        const QString type = rows.text(1);
        // For the first bill `first` settles the test before m_texts, still empty, is indexed.
        // Later indexes are valid because a negative one ends the read below.
        if (first || m_texts[size_t(lastType)] != type || type.isNull() != m_texts[size_t(lastType)].isNull())
            lastType = textIndex(type);
        const QString status = rows.text(2);
        if (first || m_texts[size_t(lastStatus)] != status || status.isNull() != m_texts[size_t(lastStatus)].isNull())
            lastStatus = textIndex(status);
        if (lastType < 0 || lastStatus < 0)
            return false;
        first = false;
        b.paymentType = quint16(lastType);
        b.status = quint16(lastStatus);
        b.total = rows.money(3);
        b.discount = rows.money(4);
        b.gross = rows.money(5);
        b.time = rows.value(7);
        m_bills.push_back(b);
    }
    // Only these indexes are sorted; the bills stay in reading order. Bills read as 12, no number,
    // 7 give the order 1, 2, 0.
    m_order.resize(m_bills.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = quint32(i);
    // Has to agree with the engine's ordering in openBills. Two bills without a number both hold 0
    // and so go on to the day; two without a day are equal, and the stable sort leaves them as
    // read.
    const auto before = [this](quint32 x, quint32 y) {
        const Bill &a = m_bills[x], &b = m_bills[y];
        if (a.numbered != b.numbered)
            return !a.numbered;
        if (a.number != b.number)
            return a.number < b.number;
        if (a.day.isValid() != b.day.isValid())
            return !a.day.isValid();
        return a.day < b.day;
    };
    // The bills mostly come numbered in the order of their days already.
    if (!std::is_sorted(m_order.begin(), m_order.end(), before))
        std::stable_sort(m_order.begin(), m_order.end(), before);
    return true;
}

AccountRow BillsByNumber::current() const
{
    const Bill &b = bill();
    return AccountRow {{b.number, m_texts[b.paymentType], m_texts[b.status], b.day}, b.total, b.discount, b.gross};
}

QVariant BillsByNumber::number() const
{
    const Bill &b = bill();
    // A null as the record set gives it.
    return b.numbered ? QVariant(qlonglong(b.number)) : QVariant(QMetaType::fromType<QString>());
}

QVariant BillsByNumber::leastNumber() const
{
    // Bills without a number come first.
    for (const quint32 i : m_order)
        if (m_bills[i].numbered)
            return QVariant(qlonglong(m_bills[i].number));
    return QVariant(QMetaType::fromType<qlonglong>());
}

QVariant BillsByNumber::greatestNumber() const
{
    // Numbered bills sort last, so when the last bill has no number, none has.
    if (m_order.empty() || !m_bills[m_order.back()].numbered)
        return QVariant(QMetaType::fromType<qlonglong>());
    return QVariant(qlonglong(m_bills[m_order.back()].number));
}

// ---------------------------------------------------------------- BillListReport

void BillListReport::openBills(const QString &select, const QVariantList &values)
{
    // Cleared first so that, when the engine sorts, the tests of m_held lead to `rows` and not to
    // bills held from an earlier call.
    m_held.reset();
    auto held = std::make_unique<BillsByNumber>();
    if (kv::db::sortInProgram(connection(), select, values,
                              [&held](kv::db::Cursor &unordered) { return held->read(unordered); })) {
        m_held = std::move(held);
        return;
    }
    rows = walkRows(select + QLatin1Char(' ')
                        + connection().dialect().orderBy({QStringLiteral("SBillNo"), QStringLiteral("SaleDate")},
                                                         kv::db::Missing::First),
                    values);
}

QString BillListReport::billTime() const
{
    return kv::designs::storedTimeText(m_held ? m_held->storedTime() : rows.field(7));
}

AccountRow BillListReport::currentBill()
{
    if (m_held)
        return m_held->current();
    // Both bill lists read SBillNo, PaymentType, Status, TotalAmount, TotalDiscount,
    // GrossAmount and SaleDate first.
    const QString dayText = rows.text(6);
    // The null test forces a read for the first bill and after a missing day, where an empty text
    // would otherwise count as unchanged.
    if (dayText != m_dayText || m_dayText.isNull()) {
        m_day = rows.field(6).toDate();
        m_dayText = dayText;
    }
    return AccountRow {{rows.field(0).toLongLong(), rows.text(1), rows.text(2), m_day},
                       Money::fromVariant(rows.field(3)),
                       Money::fromVariant(rows.field(4)),
                       Money::fromVariant(rows.field(5))};
}

void BillListReport::nextBill()
{
    if (m_held)
        m_held->next();
    else
        rows.moveNext();
}

// With bills A, B and C where only A fills a row, the first pass emits A; the second walks over B
// and C, finds the end and emits blank cells with the closing line. Were A the last bill, the
// first pass would do both.
void BillListReport::detailFormat()
{
    if (m_closed)
        return;
    bool filled = false;
    while (billsLeft() && !filled) {
        filled = handleBill(currentBill());
        // Steps on only after handleBill, which may ask billNumber() or billTime() about the same
        // bill.
        nextBill();
    }
    if (!billsLeft()) {
        // Runs before the section is emitted, so totals written here still get into it.
        closing();
        if (!filled) {
            for (const QString &name : m_rowFields)
                field(name).setText(QString());
            detail().setBackColor(
                saleTypeColour(kv::core::paymentText(kv::core::PaymentKind::Cash)));
        }
        for (const QString &name : m_closing)
            control(name).setVisible(true);
        m_closed = true;
    }
    detail().emitSection();
}

// The shop name ends at 6000 and "From :" starts at width - 3500, so a width under 9500 makes them
// overlap. The date labels are made empty and fillVatHeading leaves them so; the design sets them
// itself.
kv::report::Section &addVatHeading(kv::report::Report &report, const QString &caption, int width, int margin)
{
    report.setTitle(QLatin1Char(' ') + caption);
    report.setPrintWidth(width);
    report.pageSetup().leftMargin = report.pageSetup().rightMargin = margin;
    auto &h = report.addSection(kv::report::SectionKind::PageHeader, QStringLiteral("PageHeader"));
    h.addLabel(QStringLiteral("Label1"), {width / 2 - 2700, 0, 5400, 400}, caption)
        .setBold(true)
        .setAlignment(kv::report::Align::Center);
    h.addLabel(QStringLiteral("lblshop_name"), {0, 450, 6000, 240});
    h.addLabel(QStringLiteral("lbladdress"), {0, 720, 6000, 240});
    h.addLabel(QStringLiteral("Label2"), {width - 3500, 450, 700, 240}, QStringLiteral("From :"));
    h.addLabel(QStringLiteral("lblstart_date"), {width - 2800, 450, 2800, 240});
    h.addLabel(QStringLiteral("Label3"), {width - 3500, 720, 700, 240}, QStringLiteral("To :"));
    h.addLabel(QStringLiteral("lblend_date"), {width - 2800, 720, 2800, 240});
    h.addLabel(QStringLiteral("lblvatregno"), {width - 4400, 990, 4400, 240});
    h.addShape(QStringLiteral("Shape1"), {0, 1300, width, 300});
    return h;
}

// Finds the labels by the names addVatHeading gave them, so a name has to change in both places.
void fillVatHeading(kv::report::Report &report)
{
    report.label(QStringLiteral("lblshop_name")).setCaption(kv::core::shopProfileText(QStringLiteral("Sname")));
    report.label(QStringLiteral("lbladdress")).setCaption(kv::core::shopProfileText(QStringLiteral("Saddress")));
    report.label(QStringLiteral("lblvatregno"))
        .setCaption(QStringLiteral("VAT Registration No. : ") + kv::core::shopProfileText(QStringLiteral("VatRegNo")));
}

} // namespace kv::reports
