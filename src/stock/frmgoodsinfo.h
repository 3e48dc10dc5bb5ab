#pragma once

// Goods Information: the shop's stock (all goods or one goods name) and the goods sold on a
// day, each in a grid with its totals; a right click prints the list.

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTableWidget;

namespace kv::ui {
class PickBox;
}

class frmgoodsinfo : public QWidget
{
    Q_OBJECT

public:
    explicit frmgoodsinfo(QWidget *parent = nullptr);
    void Form_Load();

    QTabBar *TabStrip1 = nullptr;
    QRadioButton *optsall_goods = nullptr;
    QRadioButton *optselctive = nullptr;
    kv::ui::PickBox *cmbpro_type = nullptr;
    kv::ui::PickBox *cmbpro_name = nullptr;
    QDateEdit *lblstockdate = nullptr;
    QDateEdit *txtgoodsdate = nullptr;
    QWidget *salefrm = nullptr;
    QWidget *stockfrm = nullptr;
    QWidget *frmshopstock = nullptr;
    QWidget *shopsale = nullptr;
    QTableWidget *shopstock = nullptr;
    QTableWidget *gridsaleproduct = nullptr;
    QLabel *lblstocktotal = nullptr;
    QLabel *lblstockamount = nullptr;
    QLabel *lbltsquantity = nullptr;
    QLabel *lblsaleamount = nullptr;
    QPushButton *bouttonshow = nullptr;
    QPushButton *btnsclearall = nullptr;
    QPushButton *bouttoncan = nullptr;

    void print_shop_stock();
    void print_sold_product();

public slots:
    void bouttonshow_Click();
    void btnsclearall_Click();

private:
    void TabStrip1_Click();
    void chooseAll(bool all);
    void cmbpro_type_Click();
    void frmgoodsinfo_show_sold_goods();
    void popUp(QTableWidget *grid, const char *menu, const char *item);
};
