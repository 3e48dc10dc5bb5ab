/*
 * Gives the goods check window its controls and the one piece of state that links a search to a
 * later print. A search must come first, since print_stock_barcode works from the style kept here.
 */
#pragma once

// Check Goods: one style's goods and how many of its pieces have a chosen status.

#include "frmcheck_barcode_rules.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kv::ui {
class PickBox;
}

class frmcheck_barcode : public QWidget
{
    Q_OBJECT

public:
    explicit frmcheck_barcode(QWidget *parent = nullptr);

    QRadioButton *optgdesign = nullptr;
    QRadioButton *Opt_styleno = nullptr;
    // Filled and enabled by choosing Design, emptied and disabled by choosing Style.
    kv::ui::PickBox *proname = nullptr;
    QLineEdit *txtsearch_key = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *optstock = nullptr;
    QRadioButton *optsale = nullptr;
    QRadioButton *optreturn = nullptr;
    QRadioButton *optreject = nullptr;
    QTableWidget *fabricpattan = nullptr;
    QPushButton *boutton_search = nullptr;
    QPushButton *btnbclear_all = nullptr;
    QPushButton *btnbnkcancel = nullptr;

    void print_stock_barcode();

public slots:
    void boutton_search_Click();

private:
    kv::stock::SearchBy searchBy() const;
    kv::stock::PieceStatus status() const;
    void clearResult();
    // Empty when a design search matched no style.
    QString m_style; // the searched style number
};
