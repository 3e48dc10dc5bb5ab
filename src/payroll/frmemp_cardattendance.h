#pragma once

// "Employee Arrival" and "Employee Departure" by identity card: the first Save looks the card
// code up and shows the employee, the second records the arrival or closes the open one.

#include "attendance_rules.h"

#include "core/headofficelink.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class frmemp_cardattendance : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Arrival, Departure };

    QLineEdit *txtemp_id = nullptr;
    QLabel *lblarrived_time = nullptr;
    QLabel *lblemployename = nullptr;
    QLabel *lbldesgnation = nullptr;
    QLabel *lblworkon = nullptr;
    QLabel *emp_pic = nullptr;
    QPlainTextEdit *txtremarks = nullptr;
    QPushButton *btnsvebnk = nullptr;
    QPushButton *btnclear_all = nullptr;
    QPushButton *btnbnkcancel = nullptr;
    QLabel *HOServer = nullptr;
    QTimer *timarrive = nullptr;

    void Form_Load();
    void timarrive_Timer();
    void btnsvebnk_Click();
    void btnclear_all_Click();
    void txtemp_id_DblClick();

    // The day the window works on: today for arrivals, the business day for departures.
    // An arrival is checked and stored under the date of its press, so a window left open past
    // midnight stores no second open row.
    QDate workDay() const { return m_day; }
    const kv::core::HeadOfficeLink &link() const { return m_link; }

protected:
    frmemp_cardattendance(Kind kind, QWidget *parent);

private:
    void lookUp(const QString &code);
    void record();
    void showPhoto(const QString &code);

    Kind m_kind;
    QDate m_day;
    QString m_checked; // the code the look-up step found
    kv::core::HeadOfficeLink m_link;
};

class frmemp_atten_barcode : public frmemp_cardattendance
{
    Q_OBJECT

public:
    explicit frmemp_atten_barcode(QWidget *parent = nullptr);
    static frmemp_atten_barcode *open();
};

class frmemp_leav_barcode : public frmemp_cardattendance
{
    Q_OBJECT

public:
    explicit frmemp_leav_barcode(QWidget *parent = nullptr);
    static frmemp_leav_barcode *open();
};
