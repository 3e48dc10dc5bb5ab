#pragma once

// "Login": the user's log-in at start.

#include "platform/ui/formkit.h"

#include <QWidget>

#include <future>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The login window: the program's first window. Its load runs the start-up checks.
class frmLogin : public QWidget
{
    Q_OBJECT

public:
    explicit frmLogin(QWidget *parent = nullptr);
    ~frmLogin() override;

    // The start-up steps. False when the window is not to be shown: the first-run set-up
    // took over (the window has unloaded itself). A refused version or a second copy ends
    // the program.
    bool Form_Load();

    QLabel *picBox = nullptr;
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Runs the master-user check a short pause after the last change of the password box,
    // so that typing never waits for it.
    QTimer *tmrMasterCheck = nullptr;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void tmrMasterCheck_Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

public:
    // The picture is in place before the window first shows.
    void setVisible(bool visible) override;

private:
    void txtUserName_Change();
    void txtPassword_Change();
    // True when the typed user and password opened one of the master user's roads.
    bool checkMasterUser();
    // A good login: the user, the rights, the window unloads (closing its connection).
    void acceptLogin(const QString &user, int status);

    // The start: the picture is drawn (and the fonts read) while the shop database opens.
    frmLogin(std::future<kv::ui::PictureBackground::Drawn> picture, QWidget *parent);
    friend void showLoginWindow();

    bool m_accepted = false;
    bool m_shopOpened = false; // the load finds the shop database open
    // Drawn while the window is built and its load runs.
    std::unique_ptr<kv::ui::PictureBackground> m_picture;
};

// Creates the login window, runs its load and shows it when the load allows.
void showLoginWindow();
