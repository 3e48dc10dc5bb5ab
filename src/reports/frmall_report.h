#pragma once

// The report centre: one of twenty-nine reports picked on three tabs, narrowed by two keys
// and a date range, opened as a preview.

#include "reportcentre.h"

#include <QWidget>

#include <map>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmall_report : public QWidget
{
    Q_OBJECT

public:
    explicit frmall_report(QWidget *parent = nullptr);

    // The tab chosen by the main window's Report menu; a change selects its first option.
    void setTab(int tab);
    QRadioButton *option(const QString &name) const;

    QTabWidget *SSTab1 = nullptr;
    QCheckBox *chk_sum = nullptr;
    QComboBox *cmshop_no1 = nullptr;
    QComboBox *cmbshop_no2 = nullptr;
    QDateEdit *dtpstartdate = nullptr;
    QDateEdit *dtpenddate = nullptr;
    QPushButton *btnrpprint = nullptr;
    QPushButton *btnprcancel = nullptr;

public slots:
    void SSTab1_Click();
    void optionClick(const QString &name);
    void cmshop_no1_Click();
    void btnrpprint_Click();
    void btnprcancel_Click();

protected:
    // Show is the window's default button: Enter that no control took shows the report.
    void keyPressEvent(QKeyEvent *event) override;

private:
    const kv::reports::ReportOption *currentOption() const;
    void fill(QComboBox *box, kv::reports::KeyList list);

    QString m_shopName;
    std::map<QString, QRadioButton *> m_options;
};

namespace kv::reports {
// Opens the report centre (one of its kind); a tab argument selects that tab.
void showAllReport(const QVariant &tab);
} // namespace kv::reports
