#pragma once

// The administrative tool: the master user's maintenance window, outside the main session
// and without a shop connection. Its two roads out lead on into the main session (menu
// "Go To Login >>") or back to the login window (button "Go To Login >>>").

#include <QMainWindow>

#include <functional>

class QPushButton;

namespace kv::core {

// Set by the start-up: how the login window and the splash are shown again.
void setShowLoginHook(std::function<void()> hook);
void setShowSplashHook(std::function<void()> hook);

} // namespace kv::core

// Shows the administrative tool (one window; shown again when it exists).
void showAdminTool();

class frmadmintool : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmadmintool(QWidget *parent = nullptr);
    ~frmadmintool() override;

    static frmadmintool *instance();

    QPushButton *btnadtcancel = nullptr;

    void admCalcutateStock_Click();
    void mUserActivity_Click();
    void admGoToLogin_Click();
    void mStockReset_Click();
    void admAbout_Click();
    void btnadtcancel_Click();
};
