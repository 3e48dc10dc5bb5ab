// The cash book's screens and designs, registered by name at start-up.

#include "register.h"

#include "designs.h"
#include "frmbank_deposit.h"
#include "frmcardrecive.h"
#include "frmshopacc.h"
#include "frmshopexpence.h"
#include "frmsupplier_list.h"

#include "core/screens.h"
#include "core/session.h"

namespace kv::cashbook {

void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmshopacc"), std::function<void()>(&showShopAccount));
    kv::core::registerScreen(QStringLiteral("frmshopexpence"),
                             std::function<void()>(&showShopExpense));
    kv::core::registerScreen(QStringLiteral("frmbank_deposit"),
                             std::function<void()>(&showBankDeposit));
    kv::core::registerScreen(QStringLiteral("frmcardrecive"),
                             std::function<void()>(&showCardReceive));
    // The list serves the two screens above; opened by name it takes gPacketName's mode and
    // writes into nothing.
    kv::core::registerScreen(QStringLiteral("frmsupplier_list"), std::function<void()>([] {
                                 showBankList(gPacketName, {});
                             }));
}

} // namespace kv::cashbook
