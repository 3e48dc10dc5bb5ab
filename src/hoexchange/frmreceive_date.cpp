/*
 * Asks for one day in a small modal dialog and passes it on through the global gReceiveDate.
 * askReceiveDate is the way in: it calls the asker set by setReceiveDateAsker, or showDialog when
 * none is set. The dialog is gone when that call returns, so the stored day and the disabled
 * exchange controls are what a caller finds afterwards.
 */
#include "frmreceive_date.h"

#include "frmreciveproduct.h"

#include "platform/clock.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

QDate gReceiveDate;

frmreceive_date::frmreceive_date(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmreceive_date"));
    setWindowTitle(QStringLiteral("Receive Date"));
    setFixedSize(kv::pxSize(3960, 1560));
    Label1 = kv::ui::label(this, QStringLiteral("Label1"), QStringLiteral("Receive Date"), QRect(240, 300, 1200, 285));
    dtpdata_receive_date = kv::ui::dateBox(this, QStringLiteral("dtpdata_receive_date"),
                                           QRect(1500, 240, 2160, 375), kv::ui::Calendar::PopUp,
                                           kv::ui::DateForm::ComputerShort);
    dtpdata_receive_date->setDate(kv::clock::today());
    chameleonButton1 = kv::ui::button(this, QStringLiteral("chameleonButton1"), QStringLiteral("Ok"),
                                      QRect(2460, 840, 1200, 375));
    kv::ui::onClicked(chameleonButton1, this, &frmreceive_date::chameleonButton1_Click);
    kv::ui::fitCaptions(this);
}

void frmreceive_date::chameleonButton1_Click()
{
    // A dialog closed without Ok leaves an earlier day here, so the value alone does not tell that
    // this one was accepted.
    gReceiveDate = dtpdata_receive_date->date();
    kv::hoexchange::setExchangeControlsEnabled(false);
    // The wait cursor stays on Qt's override stack after the dialog closes, until a matching
    // restoreOverrideCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    accept();
}

namespace kv::hoexchange {

namespace {

void showDialog()
{
    frmreceive_date dialog;
    kv::ui::openModal(dialog);
}

// Null stands for the real dialog, so setting null brings it back.
ReceiveDateAsker g_asker = nullptr;

} // namespace

void setReceiveDateAsker(ReceiveDateAsker asker)
{
    g_asker = asker;
}

void askReceiveDate()
{
    (g_asker ? g_asker : &showDialog)();
}

} // namespace kv::hoexchange
