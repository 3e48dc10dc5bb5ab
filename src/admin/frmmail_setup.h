#pragma once

// "Data Transfer Media Setup": how packets go to and come from the head office (mail, web or
// folder).

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::ui {
class PickBox;
}

// Data Transfer Media Setup: the transfer medium, the two mail accounts and the SMS number.
class frmmail_setup : public QWidget
{
    Q_OBJECT

public:
    explicit frmmail_setup(QWidget *parent = nullptr);
    void Form_Load();

    kv::ui::PickBox *cmbtransfer_media = nullptr;
    QLineEdit *txtsms_host = nullptr;
    QLineEdit *txtweb_host = nullptr;
    QLineEdit *txtpopHost = nullptr;
    QLineEdit *txtSMTPHost = nullptr;
    QLineEdit *txtSender = nullptr;
    QLineEdit *txtRecipient = nullptr;
    QLineEdit *txtrecepoient_password = nullptr;
    QLineEdit *txtsenderpassword = nullptr;
    QLabel *banner = nullptr;
    QPushButton *btnmailclose = nullptr;
    QPushButton *btnmailclear = nullptr;
    QPushButton *btnmailsave = nullptr;

public slots:
    void cmbtransfer_media_Click();
    void btnmailclear_Click();
    void btnmailsave_Click();
    void btnmailclose_Click();

private:
    QList<QLineEdit *> mailBoxes() const;
    bool m_pop3Typed = false;
    bool m_smtpTyped = false;
};

void showMediaSetup();
