#pragma once

// "Option......": general settings (the display message, exchanges, the scan log) and the
// change of the disk the program is registered to.

#include <QWidget>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace kv::ui {
class PickBox;
}

// Options: the display message, the registration of the removable transfer drive, the backup
// drive and interval, and for administrators the users' scan log and the head-office calls
// the shop keeps.
class frmoption : public QWidget
{
    Q_OBJECT

public:
    explicit frmoption(QWidget *parent = nullptr);
    void Form_Load();

    QTabWidget *SSTab1 = nullptr;
    QPlainTextEdit *txtdisplay_massage = nullptr;
    QLabel *lblhead_office = nullptr;
    QLabel *lbluserlog = nullptr;
    QLabel *lblho_kept = nullptr; // for administrators: the head-office calls kept, when any
    QPushButton *btngsok = nullptr;
    QPushButton *btngscancal = nullptr;
    QLabel *lbltedmarks = nullptr;
    QLabel *lbltedmarks1 = nullptr;
    QFrame *framepic = nullptr;
    QFrame *frshowall = nullptr;
    QLabel *lblevn = nullptr;
    QLabel *lblesn = nullptr;
    QLabel *lblnvn = nullptr;
    QLabel *lblnsn = nullptr;
    QPushButton *btncdshow = nullptr;
    QPushButton *btncdcancel = nullptr;
    QRadioButton *opautobackup = nullptr;
    QRadioButton *optmanulbackup = nullptr;
    kv::ui::PickBox *backupdrive = nullptr;
    QLineEdit *txtbacupinterval = nullptr;
    QToolButton *bacupintervalUp = nullptr;
    QToolButton *bacupintervalDown = nullptr;
    QPushButton *btnbacupselect = nullptr;
    QPushButton *btnbcancel = nullptr;

public slots:
    void SSTab1_Click(int tab);
    void btncdshow_Click();
    void opautobackup_Click();
    void optmanulbackup_Click();
    void txtbacupinterval_LostFocus();
    void bacupinterval_UpClick();
    void bacupinterval_DownClick();
    void btnbacupselect_Click();
    void lbluserlog_Click();
    void lblho_kept_Click();
    void closeWindow();

private:
    void showDisplayMessage();
    void setBackupMode(bool automatic);
    void fillDriveList();
};

void showOptions();
