// The wholesale windows and designs, registered by name at start-up.

#include "register.h"

#include "designs.h"
#include "frmScanBarcode.h"
#include "frmcus_sales.h"
#include "frmproduct_list.h"
#include "frmconditionsale.h"
#include "frmproduct_sales.h"
#include "rptcondition_sale.h"

#include "earlierreceipts.h"

#include "designs/design.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"

namespace kv::wholesale {

void registerScreens()
{
    using kv::core::registerScreen;
    registerScreen(QStringLiteral("frmproduct_sales"), std::function<void()>(&showProductSales));
    // The look-ups serve the caller they are opened with (their argument).
    registerScreen(QStringLiteral("frmproduct_list"), &showProductList);
    registerScreen(QStringLiteral("frmcus_sales"), &showCustomerList);
    registerScreen(QStringLiteral("frmScanBarcode"), &showScanBarcode);
    registerScreen(QStringLiteral("frmconditionsale"), std::function<void()>(&showConditionSale));
    // Receipts stored before receipts had keys are settled on their invoices once, as the
    // shop database is made ready at its opening.
    registerEarlierReceipts();
}

void registerDesigns()
{
    kv::designs::registerDesign(QStringLiteral("rptcondition_sale"),
                                [](const kv::designs::DesignParameters &p) {
                                    return makeConditionSales(p.start, p.end);
                                });
    // The invoice save and the print dialog hand the invoice's number in gNextBillNo.
    kv::designs::registerDesign(QStringLiteral("rptall_invoice"), [] {
        return makeInvoicePrint(
            {gNextBillNo,
             kv::core::shopProfileText(QStringLiteral("Saddress")),
             kv::core::shopProfileText(QStringLiteral("Sphone")),
             kv::Money::fromVariant(kv::core::shopProfile(QStringLiteral("VatRate"))),
             gVatRate});
    });
}

} // namespace kv::wholesale
