#pragma once

// "Discount Card": a member card's discount on every line of the screen that opened it. The
// number is checked by arithmetic alone (frmdiscount_card_rules.h); the card stays in the
// screen's hidden card box for Finish. The calling screen is hidden while the dialog is open.

#include "frmdiscount_card_rules.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmdiscount_card : public QDialog
{
    Q_OBJECT

public:
    // callerCaption: the caption of the window that was active when the dialog opened.
    explicit frmdiscount_card(const QString &callerCaption, QWidget *parent = nullptr);

    // Opens the dialog (modal) over the active screen, which it hides.
    static frmdiscount_card *showOverActiveScreen();

    QLabel *Label1 = nullptr;
    QLineEdit *txtbarcode = nullptr;
    QPushButton *btndis_barcode_receive = nullptr;
    QPushButton *btndis_barcode_cancel = nullptr;

    void btndis_barcode_receive_Click();
    void btndis_barcode_cancel_Click();

protected:
    // However the dialog closes (the frame's close box too), the calling screen comes back.
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    kv::till::DiscountTarget *target() const;
};
