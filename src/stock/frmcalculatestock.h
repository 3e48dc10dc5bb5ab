#pragma once

// The stock rebuild window: rebuilds the stock table once, a second after it opens, behind a
// paced progress bar; Close goes back to the administrative tool.

#include "frmcalculatestock_rules.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class frmcalculatestock : public QWidget
{
    Q_OBJECT

public:
    explicit frmcalculatestock(QWidget *parent = nullptr);

    QProgressBar *calsprogrss = nullptr;
    QLabel *lblbar = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Command2 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

public slots:
    void Timer1_Timer();
    void Timer2_Timer();
    void Command2_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    kv::stock::ProgressPacer m_pacer;
};
