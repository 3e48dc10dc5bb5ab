#pragma once

// The parts both till screens are built of, the sale screen (frmsaleproduct) and the exchange
// screen (frmchangeproduct, one floor up): rows of captions with their values, the payment's
// two pick lists and where they move on to, the row of buttons under the bill, and the
// salesperson list with the head-office indicator. Each screen places them in twips where
// its layout has them; names, captions, lengths and the keyboard's order are the same on
// both.

#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kv::ui {
class PickBox;
}

namespace kv::till {

// Captions with a value each, in rows of `columns` pairs, made caption then value, row by
// row (the goods read from a barcode; the bill's totals).
struct FigureRowsLayout
{
    int left = 120; // the first column's captions
    int top = 0; // the first row's captions
    int rowStep = 0;
    int columns = 1;
    int columnStep = 0; // from one column's captions to the next one's
    int captionWidth = 0;
    QRect value; // a value's box: left and top counted from its caption's
    bool sunken = false; // the values in sunken boxes
    QString valueText; // what a value shows before the first bill
};
struct Figure
{
    const char *captionName; // the caption's object name ("": unnamed)
    const char *caption;
    const char *name; // the value's object name
    QLabel **value; // where the screen keeps the value's box
};
void figureRows(QWidget *frame,
                const FigureRowsLayout &layout,
                std::initializer_list<Figure> figures);

// The goods read from a barcode, two to a row, each caption under the one object name
// `captionName`; their values into `into`: name, description, style number, design, size and
// price.
void goodsDetails(QWidget *frame,
                  const FigureRowsLayout &layout,
                  const char *captionName,
                  const std::array<QLabel **, 6> &into);

// "Paid By :" over its pick list (pamenttype), "Name :" (lblpayment_type) over the card's,
// currency's or debtor's name (cmbptname); the boxes stand `boxRaise` twips above their
// captions' tops.
struct PaymentPicksLayout
{
    QString typeCaptionName;
    int typeTop = 0;
    int nameTop = 0;
    int boxRaise = 0;
};
struct PaymentPicks
{
    kv::ui::PickBox *type = nullptr;
    QLabel *nameCaption = nullptr;
    kv::ui::PickBox *name = nullptr;
};
PaymentPicks paymentPicks(QWidget *frame, const PaymentPicksLayout &layout);

// Where a pick moves on to: from the payment type to the name; from the name to the received
// amount for cash while it takes entry, else to the closing button.
void paymentMovesOn(kv::ui::PickBox *type,
                    kv::ui::PickBox *name,
                    QLineEdit *received,
                    QPushButton *close);

// The debtor of a credit payment: asks for the employee ID ("Employee ID") again until one
// `known` knows is typed. None when the clerk types nothing or cancels, or when the look-up
// fails (the net has told it in `screen`).
std::optional<QString> askDebtor(QWidget *screen, const std::function<bool(const QString &code)> &known);

// "Print Sales Memo" (ticked) and the buttons Clear All, Add (the default) and Cancel, side
// by side from `first`, `step` twips apart.
struct BillButtonsLayout
{
    QRect memo;
    QRect first;
    int step = 0;
};
struct BillButtons
{
    QCheckBox *printMemo = nullptr;
    QPushButton *clearAll = nullptr;
    QPushButton *add = nullptr;
    QPushButton *close = nullptr;
};
BillButtons billButtons(QWidget *screen, const BillButtonsLayout &layout);

// The salesperson list (cmbemp_code) at `left`, and the head-office indicator (HOServer)
// beside it; both hidden until the screen's load shows them.
struct SalespersonBox
{
    QComboBox *salesperson = nullptr;
    QLabel *headOffice = nullptr;
};
SalespersonBox salespersonBox(QWidget *screen, int left);

} // namespace kv::till
