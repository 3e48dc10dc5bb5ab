#pragma once

// The report centre's catalogue and its Show, without widgets: for each option on the three
// tabs its set-up (Summary box, date pickers, second key box, key lists, preset first key)
// and its Show rows (the condition, the report parameters set, the design opened).

#include "designs/design.h"

#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kv::reports {

enum class KeyList {
    Empty,
    ShopName,
    CustomerCodes,
    SummaryAndCustomers, // "Summary", then the customer codes
    ActiveEmployees,     // current promotion at this shop
    AllEmployees,        // any promotion at this shop
    GoodsIds,
    SoldStyles,
    CardServices,
    BankNames,
    DebtorTypes,         // "Department", "Individual"
    DebtorTypesReversed, // "Individual", "Department"
    Reference,
    BranchCustomer,
    RetailWhole
};

enum class Setting { Off, On, Kept };

enum class Preset {
    None,
    ShopName,
    Word,        // presetWord
    EmptyAtOnce, // the first-key step runs at once with the empty first key
};

struct ReportOption
{
    int tab = 0;
    const char *name = "";    // the option button's object name
    const char *caption = ""; // its caption
    Setting summary = Setting::Kept;
    bool startDate = true;
    bool endDate = true;
    Setting secondBox = Setting::Kept;
    KeyList firstList = KeyList::Empty;
    Preset preset = Preset::None;
    const char *presetWord = "";
    KeyList secondList = KeyList::Empty;
};

// Every option, tab by tab in their order on the tab (the first of a tab is the one a tab
// change selects).
const std::vector<ReportOption> &reportOptions();
const ReportOption *findOption(const QString &name);
// The options of one tab, in order.
std::vector<const ReportOption *> optionsOfTab(int tab);
// Whether the shop profile lets the option be chosen (Sales VAT, Sales Commission).
bool optionEnabled(const ReportOption &option, const QVariant &vatRate, const QVariant &commissionRate);

// The report parameters a Show row sets, as the session keeps them for the windows that
// read them there (dates as "dd/MM/yyyy" text); the design itself is handed them typed
// (ShowOrder::handedOver).
struct ReportParameters
{
    std::optional<QString> keyFrom;
    std::optional<QString> keyTo;
    std::optional<QString> startDate; // "dd/MM/yyyy"
    std::optional<QString> endDate;
    std::optional<QString> mode;
    friend bool operator==(const ReportParameters &, const ReportParameters &) = default;
};
// Writes the parameters that are set into the session's report parameters.
void applyParameters(const ReportParameters &parameters);
QString parameterDateText(const QDate &date);

struct ShowRequest
{
    int tab = 0;
    QString option; // the option selected on that tab
    bool summary = false;
    QString firstKey;
    QString secondKey;
    QDate start;
    QDate end;
};

// A refusal, or the parameters to set and the design to open.
struct ShowOrder
{
    std::optional<kv::ui::Notice> refusal;
    ReportParameters parameters;
    // The days the row sets (those of parameters), as chosen.
    std::optional<QDate> start;
    std::optional<QDate> end;
    QString design;

    // What the design is made with: what the row sets, the days as chosen, and the rest as
    // `session` holds it.
    kv::designs::DesignParameters handedOver(kv::designs::DesignParameters session) const;
};

class ReportCentre
{
public:
    ReportCentre(kv::db::Database &db, const QString &shopName);

    // The items of a key list, in their order.
    QStringList keyList(KeyList list) const;
    ShowOrder show(const ShowRequest &request) const;

private:
    QStringList column(const QString &sql, const QVariantList &values = {}) const;
    std::optional<QString> firstBankId(const QString &sql, const QVariantList &values) const;

    kv::db::Database &m_db;
    QString m_shopName;
};

// The day the pickers open on: up to and including 09:00 the day before.
QDate reportCentreDay(const QDateTime &now);

} // namespace kv::reports
