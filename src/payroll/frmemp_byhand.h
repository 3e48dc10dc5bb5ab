#pragma once

// "Employee Arrival" and "Employee  Departure" by hand: employees ticked in the left list are
// moved to the right list, and Save records every employee of the right list on the date.

#include "core/headofficelink.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

class frmemp_byhand : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Arrival, Departure };

    QDateEdit *dtpatten_date = nullptr;
    QLabel *lblarrived_time = nullptr;
    QTreeWidget *absent_listview = nullptr;
    QTreeWidget *present_listview = nullptr;
    QPushButton *btnep_forad = nullptr;
    QPushButton *btnepback = nullptr;
    QCheckBox *opt_select_all = nullptr;
    QPushButton *btneasave = nullptr;
    QPushButton *btnsexccancel = nullptr;
    QLabel *HOServer = nullptr;
    QTimer *timarrive = nullptr;

    void Form_Load();
    void fillLeft();
    void btnep_forad_Click();
    void btnepback_Click();
    void opt_select_all_Click();
    void btneasave_Click();
    void timarrive_Timer();

    const kv::core::HeadOfficeLink &link() const { return m_link; }

protected:
    frmemp_byhand(Kind kind, QWidget *parent);

private:
    void mirror(const std::vector<kv::core::HeadOfficeCall> &calls);

    Kind m_kind;
    kv::core::HeadOfficeLink m_link;
};

class frmemp_atten_manual : public frmemp_byhand
{
    Q_OBJECT

public:
    explicit frmemp_atten_manual(QWidget *parent = nullptr);
    // Administrators only; an ordinary user is told so.
    static frmemp_atten_manual *open();
};

class frmemp_leav_manual : public frmemp_byhand
{
    Q_OBJECT

public:
    explicit frmemp_leav_manual(QWidget *parent = nullptr);
    static frmemp_leav_manual *open();
};
