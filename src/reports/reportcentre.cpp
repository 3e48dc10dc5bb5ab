/*
 * Decides which reports can be chosen, which keys each one offers, and what Show does with the
 * choice. One table describes the options for the window; a second maps an option, with its
 * summary tick or first key, to a design and the parameters it needs. ReportCentre reads key lists
 * and bank numbers from the database, and its show builds a ShowOrder without touching the
 * session. The caller then passes the parameters to applyParameters for the session and uses
 * handedOver for the design. An option has to be in both tables under the same name, or show
 * refuses it.
 */
#include "reportcentre.h"

#include "core/businessday.h"
#include "core/session.h"

namespace kv::reports {

namespace {

using K = KeyList;
using S = Setting;
using P = Preset;

// clang-format off
const std::vector<ReportOption> kOptions = {
    {.tab = 0, .name = "optreceive_bill",     .caption = "Receive Challan",      .summary = S::On,   .secondBox = S::Off, .firstList = K::ShopName,            .preset = P::ShopName,    .secondList = K::ShopName},
    {.tab = 0, .name = "optdcardrecive",      .caption = "Card Receive",         .summary = S::Off,  .secondBox = S::Off, .firstList = K::ShopName,            .preset = P::ShopName,    .secondList = K::ShopName},
    {.tab = 0, .name = "optcard_sale",        .caption = "Card Sale",            .summary = S::Off,  .secondBox = S::On,  .firstList = K::CardServices,                                  .secondList = K::CardServices},
    {.tab = 0, .name = "optddepoacc",         .caption = "Bank Deposit ",        .summary = S::Off,  .secondBox = S::On,  .firstList = K::BankNames,                                     .secondList = K::BankNames},
    {.tab = 0, .name = "optsales_vat",        .caption = "Sales VAT",            .summary = S::On,   .secondBox = S::Off, .firstList = K::ShopName,            .preset = P::ShopName},
    {.tab = 0, .name = "optdshopexp",         .caption = "Daily Expense",        .summary = S::Off,  .secondBox = S::Off, .firstList = K::ShopName,            .preset = P::ShopName,    .secondList = K::ShopName},
    {.tab = 0, .name = "optopration_summary", .caption = "Operation  Sum.",      .summary = S::Off,  .secondBox = S::Off, .firstList = K::ShopName,            .preset = P::ShopName},
    {.tab = 0, .name = "optcondition_sale",   .caption = "Condition Sale",       .summary = S::Off,  .secondBox = S::Off, .firstList = K::ShopName,            .preset = P::ShopName},
    {.tab = 0, .name = "optcredit_sale",      .caption = "Credit Sale",          .summary = S::Kept, .secondBox = S::Kept, .firstList = K::DebtorTypes,        .preset = P::EmptyAtOnce},
    {.tab = 0, .name = "optcus_outstanding",  .caption = "Cust. Outstanding",    .summary = S::Off,  .secondBox = S::On,  .firstList = K::SummaryAndCustomers,                           .secondList = K::CustomerCodes},
    {.tab = 1, .name = "Optemp_information",  .caption = "Employee Information", .startDate = false, .endDate = false, .secondBox = S::On, .firstList = K::ActiveEmployees, .secondList = K::AllEmployees},
    {.tab = 1, .name = "optemp_attendance",   .caption = "Employee Attendance",  .secondBox = S::On,  .firstList = K::ActiveEmployees,                                          .secondList = K::AllEmployees},
    {.tab = 1, .name = "opt_emp_advance",     .caption = "Employee Advance",     .secondBox = S::On,  .firstList = K::ActiveEmployees,                                          .secondList = K::AllEmployees},
    {.tab = 1, .name = "optemp_panalty",      .caption = "Employee Penalty",     .secondBox = S::On,  .firstList = K::ActiveEmployees,                                          .secondList = K::AllEmployees},
    {.tab = 1, .name = "optemp_absent",       .caption = "Employee Absent",      .endDate = false,   .secondBox = S::On,  .firstList = K::ActiveEmployees,                      .secondList = K::AllEmployees},
    {.tab = 1, .name = "optsales_commi",      .caption = "Sales Commission",     .secondBox = S::On,  .firstList = K::ActiveEmployees,                                          .secondList = K::AllEmployees},
    {.tab = 1, .name = "optdiscount_sale",    .caption = "Discount Sale",        .secondBox = S::Off, .firstList = K::Reference,           .preset = P::EmptyAtOnce},
    {.tab = 1, .name = "optcus_list",         .caption = "Customer List",        .startDate = false, .endDate = false, .secondBox = S::On, .firstList = K::CustomerCodes, .secondList = K::CustomerCodes},
    {.tab = 1, .name = "optcreditor_info",    .caption = "Debtors Information",  .startDate = false, .endDate = false, .secondBox = S::Kept, .firstList = K::DebtorTypesReversed},
    {.tab = 2, .name = "optchange_goods",     .caption = "Changes Goods",        .secondBox = S::Off, .firstList = K::BranchCustomer,      .preset = P::Word, .presetWord = "Customer"},
    {.tab = 2, .name = "optgoods_moving",     .caption = "Goods Moving",         .secondBox = S::On,  .firstList = K::ShopName,            .preset = P::ShopName,    .secondList = K::ShopName},
    {.tab = 2, .name = "optstock_goods",      .caption = "Stock Goods",          .secondBox = S::On,  .firstList = K::GoodsIds,                                                 .secondList = K::GoodsIds},
    {.tab = 2, .name = "optdsaleproduct",     .caption = "Sales Goods",          .secondBox = S::Off, .firstList = K::RetailWhole,         .preset = P::Word, .presetWord = "Retail Sale", .secondList = K::ShopName},
    {.tab = 2, .name = "opgoods_style",       .caption = "Style Detail ",        .startDate = false, .endDate = false, .secondBox = S::On, .firstList = K::SoldStyles,  .secondList = K::SoldStyles},
    {.tab = 2, .name = "optloss_goods",       .caption = "Lost Goods",           .secondBox = S::Off, .firstList = K::ShopName,            .preset = P::ShopName,    .secondList = K::ShopName},
    {.tab = 2, .name = "optreject_goods",     .caption = "Reject Goods",         .secondBox = S::Off, .firstList = K::ShopName,            .preset = P::ShopName,    .secondList = K::ShopName},
    {.tab = 2, .name = "opt_gift",            .caption = "Gift Goods",           .secondBox = S::Off, .firstList = K::ShopName,            .preset = P::ShopName,    .secondList = K::ShopName},
    {.tab = 2, .name = "optfactory_return",   .caption = "Central Return",       .secondBox = S::Off, .firstList = K::ShopName,            .preset = P::ShopName,    .secondList = K::ShopName},
    {.tab = 2, .name = "opccus_return",       .caption = "Customer Return",      .secondBox = S::On,  .firstList = K::CustomerCodes,                                            .secondList = K::CustomerCodes},
};
// clang-format on

// Which parameters a Show row sets.
enum Pass : unsigned {
    // These values are bits, so a row can join several: ModeWord | Dates is 16 + 2 = 18. A new one
    // needs the next free power of two.
    Keys = 1,           // gReportKeyFrom / gReportKeyTo from the two key boxes
    Dates = 2,          // gStartDate / gEndDate
    // Leaves the end date of the session as it was; the option that uses this has its end date box
    // disabled.
    StartOnly = 4,      // gStartDate
    // The upper key is left unset, so the session keeps its earlier one.
    FirstKeyOnly = 8,   // gReportKeyFrom from the first key box
    ModeWord = 16,      // gReportMode = the row's word
    ModeFirstKey = 32,  // gReportMode = the first key
    // Unlike the other key settings, this one takes nothing from the key boxes.
    CardHolders = 64,   // keys: the first and last card-holder bank
    CardServices = 128, // keys: the first card-holder bank of each service
    // Shares its lookup in show with CardServices, which is tested first, so a row should carry
    // one of the two and not both.
    BankNames = 256,    // keys: the bank of each name
};

// Rows of an option are tried from the top and the first that applies wins. Otherwise applies
// without any condition, just like Always, so it must stand below the FirstKeyIs row of the same
// option.
enum class When { Always, SummaryOff, SummaryOn, FirstKeyIs, Otherwise };

// One way of showing an option. An option whose design depends on the summary tick or the first
// key has two rows.
struct ShowRow
{
    // Must equal the name in kOptions to the letter, including case, as in "Optemp_information".
    const char *option;
    When when = When::Always;
    const char *word = ""; // FirstKeyIs: the word that chooses the row (or the shop name)
    // Zero passes nothing on, so the design sees the session's present values; the customer
    // summary row works this way.
    unsigned pass = 0;
    // Read just for rows with ModeWord. It tells apart the four options that share
    // rptreturn_goods, such as "Reject" and "Gift".
    const char *mode = "";
    const char *design;
};

// clang-format off
const ShowRow kShowRows[] = {
    {"optreceive_bill",     When::SummaryOff, "",            ModeWord | Dates,     "All",    "rptall_shop_billno"},
    {"optreceive_bill",     When::SummaryOn,  "",            Dates,                "",       "rptall_shop_bill_summary"},
    {"optcondition_sale",   When::Always,     "",            Dates,                "",       "rptcondition_sale"},
    {"optdcardrecive",      When::Always,     "",            CardHolders | Dates,  "",       "rptdcardcrcive"},
    {"optcard_sale",        When::Always,     "",            CardServices | Dates, "",       "rptcard_sale"},
    {"optcus_outstanding",  When::FirstKeyIs, "Summary",     0,                    "",       "rptdues_info"},
    {"optcus_outstanding",  When::Otherwise,  "",            Keys | Dates,         "",       "rptcus_out_standing"},
    {"optddepoacc",         When::Always,     "",            BankNames | Dates,    "",       "rptbank_deposit"},
    {"optsales_vat",        When::SummaryOff, "",            Dates,                "",       "rptsales_vat"},
    {"optsales_vat",        When::SummaryOn,  "",            Dates,                "",       "rptsales_vat_summary"},
    {"optdshopexp",         When::Always,     "",            Dates,                "",       "rptall_expense"},
    {"optopration_summary", When::Always,     "",            Dates,                "",       "rptopration_summary"},
    {"optcredit_sale",      When::Always,     "",            FirstKeyOnly | Dates, "",       "rptcredtsale_information"},
    {"optcus_list",         When::Always,     "",            Keys,                 "",       "rptcustomer_info"},
    {"optemp_attendance",   When::Always,     "",            Keys | Dates,         "",       "rptemp_attendance"},
    {"opt_emp_advance",     When::Always,     "",            Keys | Dates,         "",       "rptemp_advance"},
    {"Optemp_information",  When::Always,     "",            Keys,                 "",       "rptemployee_info"},
    {"optemp_panalty",      When::Always,     "",            Keys | Dates,         "",       "rptemp_panalty"},
    {"optemp_absent",       When::Always,     "",            StartOnly,            "",       "rptemp_absentlist"},
    {"optdiscount_sale",    When::Always,     "",            ModeFirstKey | Dates, "",       "rptdiscount_detail"},
    {"optsales_commi",      When::Always,     "",            Keys | Dates,         "",       "rptemp_commissiom"},
    {"optcreditor_info",    When::Always,     "",            FirstKeyOnly,         "",       "rptcredotor_information"},
    {"opccus_return",       When::Always,     "",            Keys | Dates,         "",       "rptcus_return_goods"},
    {"optstock_goods",      When::Always,     "",            Keys | Dates,         "",       "rptshop_stock"},
    {"optdsaleproduct",     When::FirstKeyIs, "Retail Sale", Dates,                "",       "rptdailysales"},
    {"optdsaleproduct",     When::Otherwise,  "",            Dates,                "",       "rptwholesales"},
    {"opgoods_style",       When::Always,     "",            Keys,                 "",       "rptstyle_goods_detail"},
    {"optreject_goods",     When::Always,     "",            ModeWord | Dates,     "Reject", "rptreturn_goods"},
    {"optfactory_return",   When::Always,     "",            ModeWord | Dates,     "Return", "rptreturn_goods"},
    {"opt_gift",            When::Always,     "",            ModeWord | Dates,     "Gift",   "rptreturn_goods"},
    {"optloss_goods",       When::Always,     "",            ModeWord | Dates,     "Loos",   "rptreturn_goods"},
    {"optgoods_moving",     When::Always,     "",            Dates,                "",       "rptgoods_moving_detail"},
    {"optchange_goods",     When::FirstKeyIs, "Customer",    Dates,                "",       "rptchange_goods"},
    {"optchange_goods",     When::Otherwise,  "",            Dates,                "",       "rptbranch_change"},
};
// clang-format on

kv::ui::Notice fillAllFields()
{
    return {QStringLiteral("Please fill all field properly."), QString(), kv::ui::Icon::Information, {}};
}

} // namespace

// The order of the table matters: within a tab it is the order of the buttons, and the first entry
// is the option selected when the tab opens. The table is constant and lives as long as the
// program, so pointers to its entries stay valid.
const std::vector<ReportOption> &reportOptions()
{
    return kOptions;
}

// The match is exact and case-sensitive; nullptr means there is no such option. The pointer refers
// to the table itself and must not be deleted.
const ReportOption *findOption(const QString &name)
{
    for (const auto &o : kOptions)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

// Keeps the table's order. A tab number without options, such as -1 for no current tab, gives an
// empty list, which SSTab1_Click takes as a reason to stop.
std::vector<const ReportOption *> optionsOfTab(int tab)
{
    std::vector<const ReportOption *> out;
    for (const auto &o : kOptions)
        if (o.tab == tab)
            out.push_back(&o);
    return out;
}

// Two options depend on a shop rate and the rest are always on. The test is on the text and not on
// the number, so "0" turns an option off while "15", and also "0.00", leave it on.
bool optionEnabled(const ReportOption &option, const QVariant &vatRate, const QVariant &commissionRate)
{
    // Compared as text: "0" or no value leaves the option off.
    const auto set = [](const QVariant &v) { return !v.isNull() && v.toString() != QLatin1String("0"); };
    if (qstrcmp(option.name, "optsales_vat") == 0)
        return set(vatRate);
    if (qstrcmp(option.name, "optsales_commi") == 0)
        return set(commissionRate);
    return true;
}

// The day comes first and both day and month have two digits, so 7 March starts with 07/03. An
// invalid date gives an empty text.
QString parameterDateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// A field without a value leaves the session's own value from an earlier report in place. An order
// with just a start date, for example, changes gStartDate and none of the others.
void applyParameters(const ReportParameters &p)
{
    if (p.keyFrom)
        gReportKeyFrom = *p.keyFrom;
    if (p.keyTo)
        gReportKeyTo = *p.keyTo;
    if (p.startDate)
        gStartDate = *p.startDate;
    if (p.endDate)
        gEndDate = *p.endDate;
    if (p.mode)
        gReportMode = *p.mode;
}

// Lays the order's values over a copy of the session's parameters, so the caller's set stays
// unchanged. Fields the order leaves open keep the session's value.
kv::designs::DesignParameters ShowOrder::handedOver(kv::designs::DesignParameters session) const
{
    kv::designs::DesignParameters &p = session;
    if (parameters.keyFrom)
        p.keyFrom = *parameters.keyFrom;
    if (parameters.keyTo)
        p.keyTo = *parameters.keyTo;
    // The dates come from the order's own QDate members, not from the formatted texts in
    // parameters, so nothing has to be parsed back.
    if (start)
        p.start = *start;
    if (end)
        p.end = *end;
    if (parameters.mode)
        p.mode = *parameters.mode;
    return p;
}

// The form puts this day in both date boxes, so an untouched range covers one day.
QDate reportCentreDay(const QDateTime &now)
{
    return kv::core::businessDay(now);
}

// ---------------------------------------------------------------- ReportCentre

ReportCentre::ReportCentre(kv::db::Database &db, const QString &shopName)
    : m_db(db)
    , m_shopName(shopName)
{
}

// Collects the first field of each row as text. The order and any duplicates are those of the
// query, so sorting and DISTINCT belong in the SQL; no rows give an empty list.
QStringList ReportCentre::column(const QString &sql, const QVariantList &values) const
{
    QStringList out;
    for (kv::db::RecordSet r = m_db.query(sql, values); !r.eof(); r.moveNext()) {
        out << r.field(0).toString();
    }
    return out;
}

// Supplies the choices for one key box. Fixed lists and the shop name come back without a query,
// the others are read anew at each call. Some of the fixed words are compared again in show, so
// they must stay equal to the words in kShowRows.
QStringList ReportCentre::keyList(KeyList list) const
{
    // The inner joins drop an employee who has no promotion row for a shop named in AppConfigure.
    // DISTINCT is needed because an employee with several promotions would otherwise appear once
    // for each. The text ends before any WHERE so that each case can add its own filter and order.
    const QString employees = QStringLiteral(
        "SELECT DISTINCT EmployeeInfo.emp_code FROM (EmployeeInfo INNER JOIN Emp_Promotion ON "
        "EmployeeInfo.emp_code = Emp_Promotion.emp_code) INNER JOIN AppConfigure ON "
        "Emp_Promotion.work_on = AppConfigure.Sname");
    const QString customers
        = QStringLiteral("SELECT cus_code FROM customer_info ORDER BY cus_code");
    switch (list) {
    case K::Empty:
        return {};
    case K::ShopName:
        return {m_shopName};
    case K::CustomerCodes:
        return column(customers);
    case K::SummaryAndCustomers:
        // "Summary" stands ahead of the customer codes and is the word that sends show to
        // rptdues_info in place of the outstanding list.
        return QStringList {QStringLiteral("Summary")} + column(customers);
    case K::ActiveEmployees:
        // One promotion row with status 1 is enough to list the employee; the filter is on the
        // promotion, not on the employee.
        return column(employees
                          + QStringLiteral(" WHERE Emp_Promotion.Status = ? ORDER BY EmployeeInfo.emp_code"),
                      {QStringLiteral("1")});
    case K::AllEmployees:
        return column(employees + QStringLiteral(" ORDER BY EmployeeInfo.emp_code"));
    case K::GoodsIds:
        // A stock row with no StockStatus is left out as well, since SQL does not count a
        // comparison with NULL as true.
        return column(QStringLiteral("SELECT DISTINCT Pid FROM ShopStock WHERE StockStatus <> ? "
                                     "ORDER BY Pid"),
                      {QStringLiteral("0")});
    case K::SoldStyles:
        return column(QStringLiteral("SELECT DISTINCT StyleNo FROM ShopStock WHERE SoldQuantity > ? "
                                     "ORDER BY StyleNo"),
                      {0});
    case K::CardServices:
        // Once per card-holder bank, in BankID order: a service two banks share comes twice.
        return column(QStringLiteral("SELECT ServiceType FROM Bank WHERE BankType = ? ORDER BY BankID"),
                      {QStringLiteral("Card Holder")});
    case K::BankNames:
        return column(QStringLiteral("SELECT BankName FROM Bank WHERE BankType <> ? ORDER BY BankID"),
                      {QStringLiteral("Card Holder")});
    case K::DebtorTypes:
        // These two lists hold the same words and differ in the order shown.
        return {QStringLiteral("Department"), QStringLiteral("Individual")};
    case K::DebtorTypesReversed:
        return {QStringLiteral("Individual"), QStringLiteral("Department")};
    case K::Reference:
        // The picked word itself becomes the report mode, through ModeFirstKey.
        return {QStringLiteral("Reference")};
    case K::BranchCustomer:
        // "Customer" chooses rptchange_goods in show; "Branch" falls to the Otherwise row and
        // rptbranch_change.
        return {QStringLiteral("Branch"), QStringLiteral("Customer")};
    case K::RetailWhole:
        return {QStringLiteral("Retail Sale"), QStringLiteral("Whole Sale")};
    }
    // The switch has no default, so a compiler can warn when a new KeyList value lacks a case.
    // This return covers a value outside the enumeration.
    return {};
}

// Keeps "no bank found" apart from a real number, so show can refuse the request. The callers sort
// by BankID, which makes the result the lowest matching one.
std::optional<QString> ReportCentre::firstBankId(const QString &sql, const QVariantList &values) const
{
    const QVariant id = m_db.scalar(sql, values);
    if (id.isNull())
        return std::nullopt;
    return id.toString();
}

// Works in three steps: check the keys, find the row, then fill in what the row's pass bits ask
// for. It writes no session value and opens nothing; the caller must look at refusal before using
// the rest of the order.
ShowOrder ReportCentre::show(const ShowRequest &request) const
{
    ShowOrder order;
    // Both keys are required even for rows that pass neither of them. The form meets this by
    // copying the first key into the second box.
    if (request.firstKey.isEmpty() || request.secondKey.isEmpty()) {
        order.refusal = fillAllFields();
        return order;
    }
    const ShowRow *row = nullptr;
    for (const auto &r : kShowRows) {
        if (request.option != QLatin1String(r.option))
            continue;
        // The shop's name counts as the word too, except for optcus_outstanding, where the key is
        // "Summary" or a customer code. For optdsaleproduct, "Retail Sale" or the shop name leads
        // to rptdailysales, and "Whole Sale" to rptwholesales.
        const bool keyIsWord = request.firstKey == QLatin1String(r.word)
                            || (qstrcmp(r.option, "optcus_outstanding") != 0
                                && request.firstKey == m_shopName);
        // With optsales_vat and the summary ticked, the SummaryOff row fails and the search goes
        // on to the SummaryOn row, giving rptsales_vat_summary.
        const bool applies = r.when == When::Always
                          || (r.when == When::SummaryOff && !request.summary)
                          || (r.when == When::SummaryOn && request.summary)
                          || (r.when == When::FirstKeyIs && keyIsWord) || r.when == When::Otherwise;
        // Stopping at the first hit is what keeps an Otherwise row from replacing the FirstKeyIs
        // row above it.
        if (applies) {
            row = &r;
            break;
        }
    }
    const ReportOption *option = findOption(request.option);
    // The option must also belong to the tab in the request, so a name from another tab is
    // refused. Nothing has been put in the order yet, so it carries the refusal alone.
    if (!row || !option || option->tab != request.tab) {
        order.refusal = fillAllFields();
        return order;
    }

    // Fields not set below stay without a value, which applyParameters and handedOver read as
    // "keep the session's".
    ReportParameters &p = order.parameters;
    if (row->pass & Keys) {
        p.keyFrom = request.firstKey;
        p.keyTo = request.secondKey;
    }
    if (row->pass & FirstKeyOnly)
        p.keyFrom = request.firstKey;
    // Each date is stored twice: as a QDate for the design and as text for the session. StartOnly
    // shares this step but skips the next, so no end date is passed.
    if (row->pass & (Dates | StartOnly)) {
        order.start = request.start;
        p.startDate = parameterDateText(request.start);
    }
    if (row->pass & Dates) {
        order.end = request.end;
        p.endDate = parameterDateText(request.end);
    }
    if (row->pass & ModeWord)
        p.mode = QLatin1String(row->mode);
    if (row->pass & ModeFirstKey)
        p.mode = request.firstKey;
    const QVariantList cardHolder {QStringLiteral("Card Holder")};
    if (row->pass & CardHolders) {
        // Every card-holder bank, whatever the boxes show; none leaves the keys as they were.
        const QStringList ids = column(
            QStringLiteral("SELECT BankID FROM Bank WHERE BankType = ? ORDER BY BankID"), cardHolder);
        // Banks 3, 5 and 9 give the range 3 to 9, and a single bank gives both ends.
        if (!ids.isEmpty()) {
            p.keyFrom = ids.first();
            p.keyTo = ids.last();
        }
    }
    if (row->pass & (CardServices | BankNames)) {
        // Turns the key shown in a box into a bank number, since the designs for these rows are
        // given numbers, not names. When banks 2 and 4 share a service, that service gives 2.
        const auto bankOf = [&](const QString &key) {
            if (row->pass & CardServices)
                return firstBankId(QStringLiteral("SELECT BankID FROM Bank WHERE BankType = ? AND "
                                                  "ServiceType = ? ORDER BY BankID"),
                                   {cardHolder.first(), key});
            return firstBankId(QStringLiteral("SELECT BankID FROM Bank WHERE BankName = ? ORDER BY BankID"),
                               {key});
        };
        const auto from = bankOf(request.firstKey);
        const auto to = bankOf(request.secondKey);
        // The boxes accept typed text, so a key may match no bank. One unmatched key is enough to
        // refuse the whole request.
        if (!from || !to) {
            // The dates were filled in above; resetting the order drops them, so a refusal carries
            // no parameters.
            order = {};
            order.refusal = fillAllFields();
            return order;
        }
        p.keyFrom = *from;
        p.keyTo = *to;
    }
    // Set last, so an order names a design just when each check has passed.
    order.design = QLatin1String(row->design);
    return order;
}

} // namespace kv::reports
