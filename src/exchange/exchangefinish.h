#pragma once

// Finish of an exchange: the checks of the settlement, then every row of the exchange in one
// transaction (the old bill replaced, the new bill and its lines, the link between the two,
// the stock and the pieces, the commission, the day book's VAT, the card or credit side and
// the discount record), then the head-office mirror of what was stored and the memo.

#include "core/finishcheck.h"
#include "exchange/exchangebill.h"
#include "platform/db/database.h"
#include "platform/money.h"
#include "platform/ui/notice.h"
#include "till/frmsaleproduct_rules.h"
#include "till/salefinish.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kv::exchange {

using kv::core::FinishCheck;
using kv::ui::Notice;
using HeadOfficeCall = kv::till::HeadOfficeCall;

// What Finish reads besides the screen: the shop profile, the database mode and who finishes.
struct FinishContext
{
    QString shopNo; // first value of the head-office calls
    QString initial; // the bill prefix
    QString companyPart; // the shop name's part before the first "-", untrimmed
    QString mark; // the registration mark, written right after the company part
    kv::Money vatPercent; // 0: the shop charges no VAT
    kv::Money commissionPercent;
    bool serverDatabase = false; // several tills share the database
    QString user;
    QString computerName; // stored with the bill on a server database
    QTime time; // the time of day stored with the new bill

    bool hasVat() const { return !vatPercent.isZero(); }
    // From the session: the shop profile, the server name, the user, the computer, the clock.
    static FinishContext fromSession();
};

// The role of the closing button and the checks, in order; the first that fails is the answer:
// Close ("&Cancel", or a total below 0), NeedGoods ("Fi&nish" with a total of 0, pending left
// as it was), Refused (the exchange stays pending), AskCommission (Yes: noCommissionOk and
// Finish again), or Commit.
FinishCheck checkFinish(const ExchangeBill &bill, const FinishContext &ctx);

struct StoredExchange
{
    std::int64_t billNumber = 0;
    QString billLabel; // the new bill: initial and 7 digits
    QString billDigits() const; // "0000012"
    std::vector<Notice> warnings; // shown after the commit, in order
    std::vector<HeadOfficeCall> mirror; // the head-office calls, in order
};

// An exchange that cannot be stored: nothing of it was written, the exchange stays pending.
// A Finish refusal like the till's.
class ExchangeRefused : public kv::till::FinishRefused
{
public:
    using FinishRefused::FinishRefused;
};

// Called with each writer's name right before it runs, in this order, each only when it
// applies: "frmchangeproduct_save_sale_account", "frmchangeproduct_save_sale_detail",
// "frmchangeproduct_save_change_product", "frmchangeproduct_update_shop_stock",
// "frmchangeproduct_mark_barcodes_exchanged", "frmchangeproduct_save_sales_commission",
// "zunik_AddVatToDayBook", "frmchangeproduct_post_card_account" or
// "frmchangeproduct_save_credit_sale", "discount_record". Throwing from it ends the commit.
using WriterTrace = std::function<void(QStringView writer)>;

// Stores the exchange in one transaction on db, the new bill's number taken inside it.
// Throws ExchangeRefused (lines, discounts or amounts no bill can have, a piece missing or sold
// meanwhile, the old bill replaced meanwhile) or kv::db::DbError; either way nothing is
// written.
StoredExchange storeExchange(kv::db::Database &db,
                             const ExchangeBill &bill,
                             const FinishContext &ctx,
                             const WriterTrace &trace = {});

// gNextBillNo becomes the new bill's 7 digits; with print, the shop's memo of it is printed at
// once with the exchange mark. Returns false when no memo could be printed.
bool printExchangeMemo(const StoredExchange &stored, bool print);

// Everything that follows a stored exchange, in order: gNextBillNo, the main window's Change
// Goods entries enabled again, the head-office mirror handed to the sender over the screen's
// link (one ping, then the calls in order while the link holds; nothing undone, queued or
// retried) when an address is known, the memo when "Print Sales Memo" is ticked. The window
// shows the stored exchange's warnings before it calls this, and closes after.
void completeExchange(const StoredExchange &stored, const ExchangeBill &bill);

} // namespace kv::exchange
