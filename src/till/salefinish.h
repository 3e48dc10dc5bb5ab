#pragma once

// Finish of a sale: the checks of the payment, then every row of the bill in one
// transaction (the bill, its lines, the pieces, the stock, the day book, the commission,
// the card or credit posting, the discount record and the scan log), then the head-office
// mirror of what was stored.

#include "frmsaleproduct_rules.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kv::till {

// The payment checks, in order; nothing when the bill may be stored.
std::optional<Refusal> checkFinish(const SaleBill &bill);

// True when a commission is paid but no salesperson is chosen and nobody confirmed a sale
// without commission yet.
bool needsCommissionQuestion(const SaleBill &bill,
                             const QString &salesperson,
                             bool noCommissionConfirmed);
Refusal commissionQuestion();

struct FinishInput
{
    QDate saleDate;
    QTime saleTime;
    QString billLabel; // the bill shown: initial + number, or "TBA" on a server database
    bool serverDatabase = false;
    QString user;
    QString computerName; // stored with the bill on a server database
    QString terminal; // this till's scan-log rows
    QString salesperson; // empty for none
    QString discountCard;
    QString discountReference; // name@contact@approver
};

// One head-office procedure call, in order.
struct HeadOfficeCall
{
    QString procedure;
    QVariantList arguments;
};

struct StoredSale
{
    std::int64_t billNumber = 0;
    QString billLabel; // the prefixed bill
    std::vector<Refusal> warnings; // shown after the bill is stored
    std::vector<HeadOfficeCall> mirror;
};

// A bill that cannot be stored: nothing of it was written.
class FinishRefused : public std::runtime_error
{
public:
    explicit FinishRefused(Refusal refusal)
        : std::runtime_error(refusal.text.toStdString())
        , m_refusal(std::move(refusal))
    {
    }
    const Refusal &refusal() const { return m_refusal; }

private:
    Refusal m_refusal;
};

// Stores the bill in one transaction. Throws FinishRefused (a piece is no longer in stock)
// or kv::db::DbError; either way nothing is written.
StoredSale storeSale(kv::db::Database &db, const SaleBill &bill, const FinishInput &in);

// Sends the stored sale's calls in order while the link holds. Returns false when a call
// failed (the rest are skipped; nothing is queued).
using HeadOfficeCaller = std::function<void(const QString &, const QVariantList &)>;
bool mirrorSale(const StoredSale &sale, const HeadOfficeCaller &call);

// Short date text as the head office receives it.
QString shortDateText(const QDate &date);

} // namespace kv::till
