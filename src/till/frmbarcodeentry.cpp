/*
 * Takes a typed barcode of twelve characters and hands it to the screen the dialog was opened
 * from. The constructor hides that screen and leaves its caption in gCurrentScreen, by which
 * Insert and Cancel later find the registered callbacks. Both buttons close the dialog first and
 * call back afterwards. The targets are shared by the whole program and have to be registered
 * before a button is pressed.
 */
#include "frmbarcodeentry.h"

#include "activescreen.h"

#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kv::till {

namespace {

// The table is built at the first call, so a registration made during program start finds it
// ready.
QHash<QString, BarcodeTarget> &targets()
{
    static QHash<QString, BarcodeTarget> t;
    return t;
}

} // namespace

void registerBarcodeTarget(const QString &caption, BarcodeTarget target)
{
    targets().insert(caption, std::move(target));
}

// The pointer leads into the table itself, so it is good only until the table next changes.
const BarcodeTarget *barcodeTarget(const QString &caption)
{
    const auto &t = targets();
    auto it = t.constFind(caption);
    // The two named screens never fall back to the "" target: if one of them is not registered the
    // result is nullptr, and its code cannot land in the exchange screen.
    if (it == t.constEnd() && caption != QLatin1String("Sale Goods")
        && caption != QLatin1String("Central Return Goods"))
        it = t.constFind(QString());
    return it == t.constEnd() ? nullptr : &it.value();
}

} // namespace kv::till

frmbarcodeentry::frmbarcodeentry(QWidget *caller, QWidget *parent)
    : QWidget(parent)
    , m_caller(caller)
{
    setObjectName(QStringLiteral("frmbarcodeentry"));
    setWindowTitle(QStringLiteral("Barcode Entry"));
    setAttribute(Qt::WA_DeleteOnClose); // it unloads itself however it is opened
    setFixedSize(kv::pxSize(4305, 1485) - QSize(0, 25));
    Label2 = kv::ui::label(
        this, QStringLiteral("Label2"), QStringLiteral("Barcode No :"), QRect(120, 200, 1300, 300));
    txmbillnumber
        = kv::ui::lineBox(this, QStringLiteral("txmbillnumber"), QRect(1400, 150, 2700, 340));
    txmbillnumber->setMaxLength(12);
    kv::ui::useFont(txmbillnumber, QStringLiteral("MS Sans Serif"), 8, true);
    btnmbeins = kv::ui::button(
        this, QStringLiteral("btnmbeins"), QStringLiteral("&Insert"), QRect(1400, 650, 1300, 400));
    btnmbeins->setDefault(true);
    // The box starts empty, so Insert waits for txmbillnumber_Change to see twelve characters,
    // which is also the most the box accepts.
    btnmbeins->setEnabled(false);
    btnmbecancel = kv::ui::button(this,
                                  QStringLiteral("btnmbecancel"),
                                  QStringLiteral("&Cancel"),
                                  QRect(2800, 650, 1300, 400));
    kv::ui::on(txmbillnumber, &QLineEdit::textChanged, this, &frmbarcodeentry::txmbillnumber_Change);
    kv::ui::onClicked(btnmbeins, this, &frmbarcodeentry::btnmbeins_Click);
    kv::ui::onClicked(btnmbecancel, this, &frmbarcodeentry::btnmbecancel_Click);

    // Without a caller the caption is empty, which leads the buttons to the "" target.
    gCurrentScreen = caller ? caller->windowTitle() : QString();
    if (caller)
        kv::ui::hideWhole(caller);
}

frmbarcodeentry *frmbarcodeentry::open()
{
    // The active screen is read before the dialog exists, since once shown the dialog could itself
    // be the active window.
    QWidget *caller = kv::till::activeScreen();
    frmbarcodeentry *dialog = kv::ui::openOne(kv::ui::theOne<frmbarcodeentry>(),
                                              kv::ui::Placement::frameShare(3, 4.5),
                                              [caller] { return new frmbarcodeentry(caller); })
                                  .form;
    dialog->txmbillnumber->setFocus();
    return dialog;
}

void frmbarcodeentry::txmbillnumber_Change()
{
    btnmbeins->setEnabled(txmbillnumber->text().size() == 12);
}

void frmbarcodeentry::btnmbeins_Click()
{
    // Twelve spaces are enough to enable Insert, so a blank code is still caught here. Putting the
    // trimmed text back empties the box, and that change disables the button again.
    if (txmbillnumber->text().trimmed().isEmpty()) {
        kv::ui::msgBox(QStringLiteral("Please enter a barcode number."),
                       kv::ui::Icon::Information,
                       kv::ui::Buttons::Ok,
                       QStringLiteral("Barcode Number"));
        txmbillnumber->setText(txmbillnumber->text().trimmed());
        txmbillnumber->setFocus();
        return;
    }
    // The button is enabled at twelve characters only, but this method is public and can be called
    // with a shorter text.
    if (txmbillnumber->text().size() < 12) {
        kv::ui::msgBox(QStringLiteral("Invaid barcode number."),
                       kv::ui::Icon::Critical,
                       kv::ui::Buttons::Ok,
                       QStringLiteral("Barcode Number"));
        txmbillnumber->setFocus();
        return;
    }
    const QString code = txmbillnumber->text();
    // The code and the target are fetched before unload(), because closing the form also deletes
    // it; after that only these locals are used.
    const kv::till::BarcodeTarget *target = kv::till::barcodeTarget(gCurrentScreen);
    unload();
    if (target) {
        // The screen is brought back before the code goes in, so that insert works on a visible
        // screen. Either callback may be left empty.
        if (target->show)
            target->show();
        if (target->insert)
            target->insert(code);
    }
}

void frmbarcodeentry::btnmbecancel_Click()
{
    const kv::till::BarcodeTarget *target = kv::till::barcodeTarget(gCurrentScreen);
    unload();
    if (target && target->show)
        target->show();
}

void frmbarcodeentry::closeEvent(QCloseEvent *event)
{
    // The guarded pointer turns null if the calling screen was destroyed while the dialog was
    // open, and then nothing is shown.
    if (m_caller)
        kv::ui::showChild(m_caller);
    QWidget::closeEvent(event);
}

void frmbarcodeentry::unload()
{
    kv::ui::closeWhole(this);
}
