#pragma once

// Receipts stored before receipts had keys (by an earlier version of the program, or in a shop
// database taken over as it stands) are listed without a key (ReceiptKey) and settled once, by
// the rule today's receipts follow.

#include "core/headofficelink.h"

#include "platform/db/database.h"

#include <QString>

#include <functional>
#include <vector>

namespace kv::wholesale {

// Whether receipts listed without a key wait to be settled.
bool earlierReceiptsWaiting(kv::db::Database &db);

// Settles them. Of each customer's, in the order they came in (by date and time): one that
// names an invoice of its customer was counted by it when it came in; one whose parts an
// earlier version kept beside it (by customer, reference, date and minute) takes them over as
// its own; any other (a payment on account, a condition receipt) settles its condition's
// invoices or the customer's open invoices, oldest first, as far as each owes. Then what the
// customer holds pays what is still owed (applyCustomerCredit). Every receipt gets its key.
// The day book is left as it stands: the money of those receipts counted on the days it came
// in.
//
// Customer by customer, each in one pass over the customer's rows, in pieces of at most a few
// thousand receipts, each piece committed in a transaction of its own (run again after another
// till's write was in the way): what a piece settled stays settled if the program is ended
// meanwhile, and a later run goes on from there. Between its pieces only a settlement (this
// one on another till of the file database) changes a customer's rows: every till settles
// before its login. The invoices whose account rows change are kept for the head office
// (kv::core::queueHeadOfficeCalls, "CustomAccount"). `told(done, of)` hears how many of the
// receipts waiting at the start have their keys, after each piece.
void settleEarlierReceipts(kv::db::Database &db,
                           const std::function<void(qint64 done, qint64 of)> &told = {});

// The same for one customer, in the caller's transaction and in one go: Money Receive's save
// settles what is left of its customer before it decides. The calls of the invoices whose
// account rows changed are added to `calls`.
void settleEarlierReceiptsOf(kv::db::Database &db,
                             const QString &customerCode,
                             std::vector<kv::core::HeadOfficeCall> &calls);

// The settlement as a step of making the shop database ready at its opening (after the
// tables' steps, under the same lock, told in the same notice), and how a kept "CustomAccount"
// call reads its account row when it goes. Once per program; later calls do nothing.
void registerEarlierReceipts();

// The receipts a piece settles at most (tests); 0 restores the default.
void setEarlierReceiptsPiece(int receipts);

} // namespace kv::wholesale
