#pragma once

// The administrative tool: the master user's maintenance window, outside the main session
// and without a shop connection. Its two roads out lead on into the main session (menu
// "Go To Login >>", the screen "frmSplash") or back to the login window (button
// "Go To Login >>>", the screen "frmLogin").

#include <QMainWindow>

class QPushButton;

// Shows the administrative tool (one window; shown again when it exists).
void showAdminTool();

class frmadmintool : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmadmintool(QWidget *parent = nullptr);
    ~frmadmintool() override;

    QPushButton *btnadtcancel = nullptr;

    void admCalcutateStock_Click();
    void mUserActivity_Click();
    void admGoToLogin_Click();
    void mStockReset_Click();
    void admAbout_Click();
    void btnadtcancel_Click();
};
