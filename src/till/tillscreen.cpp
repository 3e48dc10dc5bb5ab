/*
 * Builds the controls that both till screens share and hands them back, either through the
 * caller's pointers or in a small struct. The builders take positions in twips from a layout, make
 * each control a child of the given frame or screen, and set the object names. Two functions add
 * behaviour: one wires where the focus goes after a payment pick, the other asks for a debtor
 * until a known one is typed. No state is kept here between calls.
 */
#include "tillscreen.h"

#include "frmsaleproduct_rules.h"

#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/adapters.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv::till {

void figureRows(QWidget *frame,
                const FigureRowsLayout &layout,
                std::initializer_list<Figure> figures)
{
    int i = 0;
    for (const Figure &f : figures) {
        // Pairs fill a row from left to right before the next row starts. With two columns, the
        // fourth pair (i = 3) stands one columnStep to the right and one rowStep down. The column
        // count must be at least 1, as it divides here.
        const int left = layout.left + (i % layout.columns) * layout.columnStep;
        const int top = layout.top + (i / layout.columns) * layout.rowStep;
        kv::ui::label(frame,
                      QLatin1String(f.captionName),
                      QLatin1String(f.caption),
                      QRect(left, top, layout.captionWidth, 300));
        const QRect at(left + layout.value.left(),
                       top + layout.value.top(),
                       layout.value.width(),
                       layout.value.height());
        // Both branches store the new label through f.value, so the screen's own pointer is usable
        // as soon as this returns.
        if (layout.sunken) {
            *f.value = kv::ui::sunkenLabel(frame, QLatin1String(f.name), at);
            (*f.value)->setText(layout.valueText);
        } else {
            *f.value = kv::ui::label(frame, QLatin1String(f.name), layout.valueText, at);
        }
        ++i;
    }
}

void goodsDetails(QWidget *frame,
                  const FigureRowsLayout &layout,
                  const char *captionName,
                  const std::array<QLabel **, 6> &into)
{
    // The order of the array is the contract: a screen that swaps two entries gets, say, the size
    // shown in its design label. The entries point at the screen's label pointers, so copying the
    // array here still fills the originals.
    const auto [name, description, styleNo, design, size, price] = into;
    figureRows(frame,
               layout,
               {{captionName, "Goods Name", "lblproductname", name},
                {captionName, "Description", "lbldiscription", description},
                {captionName, "Style No.", "lblmodelno", styleNo},
                {captionName, "Design", "lbldesign", design},
                {captionName, "Size", "lblsize", size},
                {captionName, " Price", "lblprice", price}});
}

PaymentPicks paymentPicks(QWidget *frame, const PaymentPicksLayout &layout)
{
    PaymentPicks picks;
    kv::ui::label(frame,
                  layout.typeCaptionName,
                  QStringLiteral("Paid By :"),
                  QRect(100, layout.typeTop, 1100, 300));
    picks.type = new kv::ui::PickBox(frame);
    picks.type->setObjectName(QStringLiteral("pamenttype"));
    // The box is placed higher than its caption by boxRaise: a caption at 600 with a raise of 40
    // puts the box at 560.
    picks.type->setGeometry(kv::pxRect(1200, layout.typeTop - layout.boxRaise, 1900, 340));
    picks.nameCaption = kv::ui::label(frame,
                                      QStringLiteral("lblpayment_type"),
                                      QStringLiteral("Name :"),
                                      QRect(100, layout.nameTop, 1100, 300));
    picks.name = new kv::ui::PickBox(frame);
    picks.name->setObjectName(QStringLiteral("cmbptname"));
    picks.name->setGeometry(kv::pxRect(1200, layout.nameTop - layout.boxRaise, 1900, 340));
    return picks;
}

void paymentMovesOn(kv::ui::PickBox *type,
                    kv::ui::PickBox *name,
                    QLineEdit *received,
                    QPushButton *close)
{
    // Pick-only lists: a pick by Enter or the mouse, or Escape, moves on in the keyboard's
    // order. Both screens list the sale's kinds (salePaymentKinds).
    type->setMoveOn([name] { name->setFocus(); });
    // The payment type is read when the name is picked, not when this is wired, so a later change
    // of type counts. Its index is looked up in salePaymentKinds, so the type list must hold the
    // kinds in that order. A disabled received box cannot take the focus, hence the second test.
    name->setMoveOn([type, received, close] {
        if (kv::core::takesReceivedAmount(
                kv::core::paymentKindAt(kv::core::salePaymentKinds(), type->currentIndex()))
            && received->isEnabled())
            received->setFocus();
        else
            close->setFocus();
    });
}

std::optional<QString> askDebtor(QWidget *screen, const std::function<bool(const QString &code)> &known)
{
    // An unknown ID simply brings the question back; the ways out are a known ID, an empty or
    // cancelled entry, and a failed look-up.
    for (;;) {
        const auto code = kv::ui::inputBox(QStringLiteral("Please insert a employee ID"),
                                           QStringLiteral("Employee ID"));
        if (!code || code->isEmpty())
            return std::nullopt;
        bool isKnown = false;
        // The answer leaves the guarded call through isKnown, because the return value only tells
        // whether the look-up ran. A failure ends the asking instead of being taken for an unknown
        // ID.
        if (!kv::ui::guarded(
                screen,
                kv::ui::FailureText {QStringLiteral("The employee ID could not be looked up")},
                [&] { isKnown = known(*code); }))
            return std::nullopt;
        if (isKnown)
            return code;
    }
}

BillButtons billButtons(QWidget *screen, const BillButtonsLayout &layout)
{
    BillButtons b;
    b.printMemo = new QCheckBox(QStringLiteral("Print Sales Memo"), screen);
    b.printMemo->setObjectName(QStringLiteral("chkcashmemo"));
    b.printMemo->setChecked(true);
    b.printMemo->setGeometry(
        kv::pxRect(layout.memo.x(), layout.memo.y(), layout.memo.width(), layout.memo.height()));
    // Each button is the first one's rectangle moved right by whole steps: with a step of 1500,
    // Cancel stands 3000 twips to the right of Clear All.
    const auto at = [&](int i) { return layout.first.translated(i * layout.step, 0); };
    b.clearAll = kv::ui::button(
        screen, QStringLiteral("btnsclearall"), QStringLiteral("Clear &All"), at(0));
    b.add = kv::ui::button(screen, QStringLiteral("sbuttoadd"), QStringLiteral("Add"), at(1));
    b.add->setDefault(true);
    b.add->setAutoDefault(true);
    // The closing button is named for finishing but starts with the caption Cancel.
    b.close
        = kv::ui::button(screen, QStringLiteral("sbuttonfinish"), QStringLiteral("&Cancel"), at(2));
    // Finish, when the received amount sends the focus there, shows it has it.
    kv::ui::defaultFollowsFocus(screen, b.add);
    return b;
}

SalespersonBox salespersonBox(QWidget *screen, int left)
{
    SalespersonBox s;
    s.salesperson = new QComboBox(screen);
    s.salesperson->setObjectName(QStringLiteral("cmbemp_code"));
    s.salesperson->setGeometry(kv::pxRect(left, 1000, 2200, 340));
    s.salesperson->hide();
    // The list is 2200 twips wide, so the indicator starts 200 twips after its right edge.
    s.headOffice = kv::ui::headOfficeLamp(screen, left + 2400, 1050, 240);
    return s;
}

} // namespace kv::till
