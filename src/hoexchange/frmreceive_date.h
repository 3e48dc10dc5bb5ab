#pragma once

// The receive-date dialog: the day of the goods mail to look for.

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

class frmreceive_date : public QDialog
{
    Q_OBJECT

public:
    explicit frmreceive_date(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QDateEdit *dtpdata_receive_date = nullptr;
    QPushButton *chameleonButton1 = nullptr;

public slots:
    void chameleonButton1_Click();
};

// The day chosen at the last Ok of the run; null before the first.
extern QDate gReceiveDate;

namespace kv::hoexchange {
// Shows the dialog modal (tests replace it); Ok sets gReceiveDate and takes the exchange
// controls. Closing it otherwise changes nothing.
using ReceiveDateAsker = void (*)();
void setReceiveDateAsker(ReceiveDateAsker asker);
void askReceiveDate();
} // namespace kv::hoexchange
