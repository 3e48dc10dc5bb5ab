// The cash book's screens and designs, registered by name at start-up.

#include "register.h"

#include "designs.h"
#include "frmbank_deposit.h"
#include "frmcardrecive.h"
#include "frmshopacc.h"
#include "frmshopexpence.h"
#include "frmsupplier_list.h"

#include "core/dayclose.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"

namespace kv::cashbook {

void registerScreens()
{
    // A day's close changed is sent to the head office from its queue.
    kv::core::registerDayCloseCalls();
    kv::core::registerScreen(QStringLiteral("frmshopacc"), std::function<void()>(&showShopAccount));
    kv::core::registerScreen(QStringLiteral("frmshopexpence"),
                             std::function<void()>(&showShopExpense));
    kv::core::registerScreen(QStringLiteral("frmbank_deposit"),
                             std::function<void()>(&showBankDeposit));
    kv::core::registerScreen(QStringLiteral("frmcardrecive"),
                             std::function<void()>(&showCardReceive));
    // The list serves the two screens above; opened by name it takes gPacketName's mode and
    // writes into nothing.
    kv::core::registerScreen(QStringLiteral("frmsupplier_list"),
                             std::function<void()>([] { showBankList(gPacketName, {}); }));
}

void registerDesigns()
{
    using kv::designs::DesignParameters;
    using kv::designs::registerDesign;
    // By name the day sheet has no day; the operation summary prints it with its figures.
    registerDesign(QStringLiteral("rshopaccount"),
                   [] { return makeShopAccount({.printedAt = kv::clock::time()}); });
    // The others print what the print dialog asked for.
    registerDesign(QStringLiteral("rptopration_summary"),
                   [](const DesignParameters &p) { return makeOperationSummary(PrintPeriod::of(p)); });
    registerDesign(QStringLiteral("rshopexpense"), [] { return makeShopExpense(gNextBillNo); });
    registerDesign(QStringLiteral("rptall_expense"),
                   [](const DesignParameters &p) { return makeAllExpense(PrintPeriod::of(p)); });
    registerDesign(QStringLiteral("rptbank_deposit"),
                   [](const DesignParameters &p) { return makeBankDeposit(PrintPeriod::of(p)); });
    registerDesign(QStringLiteral("rptdcardcrcive"),
                   [](const DesignParameters &p) { return makeCardReceive(PrintPeriod::of(p)); });
}

} // namespace kv::cashbook
