#pragma once

// The send range dialog: the dates of the records to send to the head office, or of the
// user activity report ("User Log").

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;

class frmdate_interval : public QWidget
{
    Q_OBJECT

public:
    explicit frmdate_interval(QWidget *parent = nullptr);
    void Form_Load();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QDateEdit *dtpstartdate = nullptr;
    QDateEdit *dtpenddate = nullptr;
    QPushButton *btninv_set = nullptr;
    QPushButton *btnivcancel = nullptr;

public slots:
    void btninv_set_Click();
    void btnivcancel_Click();

private:
    void send();
};

namespace kv::hoexchange {
void showDateInterval();
} // namespace kv::hoexchange
