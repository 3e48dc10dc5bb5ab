#pragma once

// "Admin Login": the administrator's log-in in front of the administration windows.

#include <QWidget>

class QLabel;
class QTimer;

// The short welcome of an administrator between the login and the splash.
class frmadmin_log_in : public QWidget
{
    Q_OBJECT

public:
    explicit frmadmin_log_in(QWidget *parent = nullptr);
    void Form_Load();

    QLabel *picBox = nullptr;
    QTimer *Timer1 = nullptr;

public slots:
    void Timer1_Timer();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Loads and shows the welcome window (modal); after 1.5 seconds it gives way to the splash.
void showAdminWelcome();
