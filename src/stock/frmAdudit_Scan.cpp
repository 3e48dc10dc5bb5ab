/*
 * Runs the audit window, where each scanned code raises one count in ScanData and the label shows
 * the running total. The database work lies in the rules functions, all on gShopConnection; this
 * code passes them the typed text and shows what they return. Loading reads the total from the
 * table, a scan adds one to the label, and a reset rebuilds the table and reads the total again.
 * Clicking the total's caption or its figure opens a printout.
 */
#include "frmAdudit_Scan.h"

#include "designs.h"
#include "frmAdudit_Scan_rules.h"
#include "windows.h"

#include "core/opendatabase.h"
#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/fonts.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kv::stock;

frmAdudit_Scan::frmAdudit_Scan(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAdudit_Scan"));
    // Closing destroys the window, so no state outlives it; the counts remain in ScanData.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Scean Barcode"));
    setFixedSize(kv::pxSize(4575, 1830));
    txtbarcode = kv::ui::lineBox(this, QStringLiteral("txtbarcode"), QRect(240, 200, 2600, 360));
    // Matches scanStyle, which refuses any code that is not exactly 12 characters long.
    txtbarcode->setMaxLength(12);
    kv::ui::useFont(txtbarcode, QStringLiteral("MS Sans Serif"), 9.75, true);
    Command1 = kv::ui::button(this, QStringLiteral("Command1"), QStringLiteral("Scean"), QRect(3000, 180, 1300, 400));
    // Enter in the box triggers this button, so a scanner that ends its code with Enter needs no
    // click.
    Command1->setDefault(true);
    btnreset = kv::ui::button(this, QStringLiteral("btnreset"), QStringLiteral("&Reset"), QRect(3000, 660, 1300, 400));
    Command2 = kv::ui::button(this, QStringLiteral("Command2"), QStringLiteral("&Cancel"), QRect(3000, 1140, 1300, 400));
    Label1 = kv::ui::label(this, QStringLiteral("Label1"), QStringLiteral("Total Quantity = "), QRect(240, 800, 1600, 300));
    lblquantity = kv::ui::label(this, QStringLiteral("lblquantity"), QStringLiteral("0"), QRect(1840, 800, 1000, 300));
    lblquantity->setAlignment(Qt::AlignCenter);
    kv::ui::useFont(lblquantity, QStringLiteral("MS Sans Serif"), 9.75, true);
    kv::ui::onClicked(Command1, this, &frmAdudit_Scan::Command1_Click);
    kv::ui::onClicked(btnreset, this, &frmAdudit_Scan::btnreset_Click);
    kv::ui::onClicked(Command2, this, [this] { close(); });
    // The design is opened by name alone, so the mode has to be in gReportMode before the preview
    // starts.
    const auto print = [](const char *mode) {
        gReportMode = QLatin1String(mode);
        kv::designs::previewDesign(QStringLiteral("rptaudit_stock"));
    };
    kv::ui::onClick(Label1, [print] { print("Code"); });
    kv::ui::onClick(lblquantity, [print] { print("Style"); });
}

void frmAdudit_Scan::Form_Load()
{
    frmAdudit_Scan_show_total();
}

void frmAdudit_Scan::frmAdudit_Scan_show_total()
{
    // No value means that ScanData has no rows, so there is nothing a scan could raise. Reset
    // stays enabled, because it is what fills the table.
    const auto total = countedTotal(gShopConnection);
    if (!total) {
        Command1->setEnabled(false);
        Command2->setEnabled(false);
        lblquantity->setText(QStringLiteral("0"));
        return;
    }
    lblquantity->setText(QString::number(*total));
}

void frmAdudit_Scan::Command1_Click()
{
    // On a refusal the box is emptied and the shown total stays, since no row was changed.
    if (const auto refusal = scanStyle(gShopConnection, txtbarcode->text())) {
        txtbarcode->clear();
        kv::ui::tell(this, *refusal);
        return;
    }
    // An accepted scan raises one row by one, so 41 becomes 42 here without summing the table
    // again.
    lblquantity->setText(QString::number(lblquantity->text().toLongLong() + 1));
    txtbarcode->clear();
    txtbarcode->setFocus();
}

void frmAdudit_Scan::btnreset_Click()
{
    if (!kv::ui::ask(resetQuestion()))
        return;
    // The scan buttons come back whatever became of the reset; a failed one keeps its total.
    if (kv::ui::guardedAt(btnreset, this, [&] { resetScanData(gShopConnection); }))
        frmAdudit_Scan_show_total();
    Command1->setEnabled(true);
    Command2->setEnabled(true);
}

namespace kv::stock {

void showAuditScan()
{
    // The main window closed the shop connection; the audit opens it again for itself.
    if (!gShopConnection.isOpen())
        zunik_OpenDatabase();
    // Form_Load is handed over to be run for the window, which sets the total and the buttons from
    // the table.
    kv::ui::openOne<frmAdudit_Scan>(kv::ui::Placement::onScreen(), &frmAdudit_Scan::Form_Load);
}

} // namespace kv::stock
