#pragma once

// " Manage User": users are created and removed, and passwords changed.

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace kv::ui {
class PickBox;
}

// Manage User: create users from employees, remove them, change one's own password.
class frmuseracc : public QWidget
{
    Q_OBJECT

public:
    explicit frmuseracc(QWidget *parent = nullptr);
    void Form_Load();

    QTabBar *TabStrip1 = nullptr;
    QFrame *cuser = nullptr;
    QFrame *ruser = nullptr;
    QLabel *lblemployee_code = nullptr;
    QLineEdit *txtemployee_code = nullptr;
    QLabel *lblusername = nullptr;
    QLineEdit *txtusernmae = nullptr;
    QLabel *lblpassword = nullptr;
    QLineEdit *txtpassward = nullptr;
    QLabel *lblcpassward = nullptr;
    QLineEdit *txtcpassword = nullptr;
    QLabel *lblunam = nullptr;
    QCheckBox *admikey = nullptr;
    QLabel *flower = nullptr;
    QLabel *lblrunam = nullptr;
    kv::ui::PickBox *cmbuser_name = nullptr;
    QLabel *lblrpass = nullptr;
    QLineEdit *txtruserpassword = nullptr;
    QLabel *lblfullname = nullptr;
    QLineEdit *txtfullname = nullptr;
    QLabel *lbldesignation = nullptr;
    QLineEdit *txtdesignation = nullptr;
    QLabel *lblworkon = nullptr;
    QLineEdit *txtworkon = nullptr;
    QLabel *deluser = nullptr;
    QPushButton *buttonok = nullptr;
    QPushButton *oclearall = nullptr;
    QPushButton *opcancel = nullptr;

    // The tab (1 Create User, 2 Remove User, 3 Change Password).
    int tab() const;

public slots:
    void TabStrip1_Click(int index);
    void buttonok_Click();
    void txtemployee_code_LostFocus();
    void txtusernmae_LostFocus();
    void cmbuser_name_Click();
    void oclearall_Click();
    void opcancel_Click();

private:
    void frmuseracc_load_user_list();
    void showCreateFields(bool shown);
    void showRemoveFields(bool shown);
    void create();
    void remove();
    void changePassword();
};

// Opens Manage User, or brings the open one to the front.
void showUserAccounts();
