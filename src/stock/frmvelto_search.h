#pragma once

// Velto Search: what the shop knows of one style, and the head office's page of it opened in
// the desktop's browser.

#include "frmvelto_search_rules.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace kv::ui {
class PickBox;
}

namespace kv::stock {
// Where the head office's page goes: the desktop's browser unless a test records it.
using PageOpener = std::function<void(const QUrl &)>;
void setPageOpener(PageOpener opener);
} // namespace kv::stock

class frmvelto_search : public QWidget
{
    Q_OBJECT

public:
    explicit frmvelto_search(QWidget *parent = nullptr);

    QRadioButton *optdegin = nullptr;
    QRadioButton *Opt_styleno = nullptr;
    kv::ui::PickBox *proname = nullptr;
    QLineEdit *txtsearch_key = nullptr;
    QPushButton *boutton_search = nullptr;
    QPushButton *boutton_scancel = nullptr;
    QLabel *txtdisplay = nullptr;
    QLabel *lblgoodsname = nullptr;
    QLabel *lbldiscription = nullptr;
    QLabel *lblmodelno = nullptr;
    QLabel *lblfabric_patten = nullptr;
    QLabel *lblreference = nullptr;
    QLabel *lbldesign = nullptr;
    QLabel *lblsize = nullptr;
    QLabel *lblprice = nullptr;
    QTimer *Timer1 = nullptr;

public slots:
    void boutton_search_Click();
    void Timer1_Timer();

private:
    kv::stock::SearchBy searchBy() const;
    void clearDetails();
    void lookUp();
    void setHeightTwips(int twips);
    kv::stock::SearchAnimation m_animation;
};
