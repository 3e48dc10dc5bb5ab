/*
 * Builds the window in which a report is chosen and turns its state into a preview. A tab change
 * or a click on a radio button ends in optionClick, which sets up the controls from the option's
 * table row and reloads the first key box; a chosen first key then reloads the second box. Show
 * gathers the controls into a ShowRequest, and ReportCentre answers with a refusal or with a
 * design and its parameters. The rules of each report sit in the option table, so this code holds
 * just the control handling.
 */
#include "frmall_report.h"

#include "designs.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"

#include "platform/clock.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace kv::reports;

namespace {

// The box is editable, so a key can be typed as well as picked. NoInsert keeps typed text out of
// the list, which therefore holds just what fill loaded.
QComboBox *keyBox(QWidget *parent, const QString &name, const QRect &twips)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return box;
}

// The style selects by object name, so the border stays on this frame and does not spread to other
// frames or labels. The name given must therefore match the selector, as it does here because both
// come from the same argument.
QFrame *roundedFrame(QWidget *parent, const QString &name, const QRect &twips, const char *colour)
{
    QFrame *f = kv::ui::bareFrame(parent, name, twips);
    f->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 8px; }")
                         .arg(name, QLatin1String(colour)));
    return f;
}

} // namespace

frmall_report::frmall_report(QWidget *parent)
    : QWidget(parent)
    , m_shopName(kv::core::shopProfileText(QStringLiteral("Sname")))
{
    setObjectName(QStringLiteral("frmall_report"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("All Report"));
    setFixedSize(kv::pxSize(7560, 3855 - 400)); // the client area below the title bar

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(kv::pxRect(120, 60, 7320, 2100));
    // Both rates are read once, while the window is built; a rate changed later shows in the
    // options when the window is opened again.
    const QVariant vatRate = kv::core::shopProfile(QStringLiteral("VatRate"));
    const QVariant commission = kv::core::shopProfile(QStringLiteral("CommisionRate"));
    for (int tab = 0; tab < 3; ++tab) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("SSTab1Page%1").arg(tab));
        SSTab1->addTab(page, QStringList {"Accounts", "Employee", "Goods"}.at(tab));
        roundedFrame(page, QStringLiteral("Shape%1a").arg(tab), QRect(60, 60, 7140, 1560), "#0000FF");
        roundedFrame(page, QStringLiteral("Shape%1b").arg(tab), QRect(150, 120, 6960, 1440), "#C00000");
        int slot = 0;
        for (const ReportOption *o : optionsOfTab(tab)) {
            auto *button = new QRadioButton(QLatin1String(o->caption), page);
            const QString name = QLatin1String(o->name);
            button->setObjectName(name);
            // Options fill columns of four from the top down. Slot 5, for example, lands in column
            // 1, row 1: x = 300 + 2300 = 2600 and y = 200 + 330 = 530.
            button->setGeometry(kv::pxRect(300 + (slot / 4) * 2300, 200 + (slot % 4) * 330, 2200, 300));
            button->setEnabled(optionEnabled(*o, vatRate, commission));
            // The name is captured by value because the loop variable is gone by the time of the
            // click.
            kv::ui::onClicked(button, this, [this, name] { optionClick(name); });
            m_options[name] = button;
            ++slot;
        }
        // The check box takes the place of slot 11 (column 2, row 3). The ten options of this tab
        // use slots 0 to 9, so a twelfth option here would cover it.
        if (tab == 0) {
            chk_sum = new QCheckBox(QStringLiteral("Summary"), page);
            chk_sum->setObjectName(QStringLiteral("chk_sum"));
            chk_sum->setGeometry(kv::pxRect(300 + 2 * 2300, 200 + 3 * 330, 1500, 300));
        }
    }

    kv::ui::label(this, QStringLiteral("lblstart_name"), QStringLiteral("Start Name"), QRect(120, 2280, 1100, 300));
    cmshop_no1 = keyBox(this, QStringLiteral("cmshop_no1"), QRect(1260, 2250, 2600, 315));
    kv::ui::label(this, QStringLiteral("lblto"), QStringLiteral("To"), QRect(4000, 2280, 400, 300));
    cmbshop_no2 = keyBox(this, QStringLiteral("cmbshop_no2"), QRect(4500, 2250, 2900, 315));
    kv::ui::label(this, QStringLiteral("lblstart_date"), QStringLiteral("Start Date"), QRect(120, 2730, 1100, 300));
    dtpstartdate = kv::ui::dateBox(this, QStringLiteral("dtpstartdate"), QRect(1260, 2700, 2000, 315));
    kv::ui::label(this, QStringLiteral("lblend_date"), QStringLiteral("End Date"), QRect(4000, 2730, 900, 300));
    dtpenddate = kv::ui::dateBox(this, QStringLiteral("dtpenddate"), QRect(5000, 2700, 2000, 315));
    btnrpprint = kv::ui::button(this, QStringLiteral("btnrpprint"), QStringLiteral("&Show"), QRect(3900, 3060, 1500, 360));
    btnrpprint->setDefault(true);
    btnprcancel = kv::ui::button(this, QStringLiteral("btnprcancel"), QStringLiteral("&Cancel"), QRect(5600, 3060, 1500, 360));
    kv::ui::onClicked(btnrpprint, this, &frmall_report::btnrpprint_Click);
    kv::ui::onClicked(btnprcancel, this, &frmall_report::btnprcancel_Click);
    // Only a pick from the list is a chosen first key; typed text is not.
    kv::ui::on(cmshop_no1, &QComboBox::activated, this, [this] { cmshop_no1_Click(); });

    const QDate day = reportCentreDay(kv::clock::now());
    dtpstartdate->setDate(day);
    dtpenddate->setDate(day);

    // The first page is already current, so no change signal would come for it; the direct call
    // selects its first option. It has to follow the creation of the key boxes, date boxes and
    // check box, since optionClick uses them all.
    SSTab1_Click();
    kv::ui::on(SSTab1, &QTabWidget::currentChanged, this, &frmall_report::SSTab1_Click);
}

// Gives nullptr for an unknown name. SSTab1_Click and currentOption use the result unchecked
// because their names come from optionsOfTab, the same source the constructor filled the map from.
QRadioButton *frmall_report::option(const QString &name) const
{
    const auto it = m_options.find(name);
    return it == m_options.end() ? nullptr : it->second;
}

// An index outside the tabs is ignored. Asking for the tab already shown emits no change, so the
// option chosen there stays.
void frmall_report::setTab(int tab)
{
    if (tab >= 0 && tab < SSTab1->count())
        SSTab1->setCurrentIndex(tab); // a change runs SSTab1_Click
}

// Coming back to a tab starts again at its first option, whatever was chosen there before. The
// first option of each tab must stay one that optionEnabled leaves on, as it is checked here
// without a test.
void frmall_report::SSTab1_Click()
{
    const auto options = optionsOfTab(SSTab1->currentIndex());
    if (options.empty())
        return;
    const QString first = QLatin1String(options.front()->name);
    option(first)->setChecked(true);
    // setChecked does not emit clicked, so the option's set-up is run by hand.
    optionClick(first);
}

// Radio buttons on one page exclude each other, so the first checked one is the choice. nullptr
// means that nothing is checked on the current tab.
const ReportOption *frmall_report::currentOption() const
{
    for (const ReportOption *o : optionsOfTab(SSTab1->currentIndex()))
        if (option(QLatin1String(o->name))->isChecked())
            return o;
    return nullptr;
}

void frmall_report::fill(QComboBox *box, KeyList list)
{
    box->clear();
    box->clearEditText();
    box->addItems(ReportCentre(gShopConnection, m_shopName).keyList(list));
    // Adding items to an empty combo box makes the first one current. The index and text are reset
    // so that the box offers its list but shows no key until one is picked, typed or preset.
    box->setCurrentIndex(-1);
    box->clearEditText();
}

// Applies one table row to the controls. Settings marked Kept leave the check box or second box as
// the previous option left it, so the result can depend on the option chosen before.
void frmall_report::optionClick(const QString &name)
{
    const ReportOption *o = findOption(name);
    if (!o)
        return;
    if (o->summary != Setting::Kept)
        chk_sum->setVisible(o->summary == Setting::On);
    dtpstartdate->setEnabled(o->startDate);
    dtpenddate->setEnabled(o->endDate);
    if (o->secondBox != Setting::Kept)
        cmbshop_no2->setEnabled(o->secondBox == Setting::On);
    fill(cmshop_no1, o->firstList);
    switch (o->preset) {
    case Preset::None:
        // Without a preset the second box is not reloaded yet; that waits for a pick in the first
        // box.
        return;
    case Preset::ShopName:
        cmshop_no1->setEditText(m_shopName);
        break;
    case Preset::Word:
        cmshop_no1->setEditText(QLatin1String(o->presetWord));
        break;
    case Preset::EmptyAtOnce:
        break;
    }
    // setEditText does not emit activated, so the second box is brought in line here. EmptyAtOnce
    // gets here too, with an empty first key.
    cmshop_no1_Click();
}

// Copies the first key into the second box, so a range starts as a single key. This also gives
// options with a disabled second box the non-empty second key that show demands.
void frmall_report::cmshop_no1_Click()
{
    const ReportOption *o = currentOption();
    fill(cmbshop_no2, o ? o->secondList : KeyList::Empty);
    cmbshop_no2->setEditText(cmshop_no1->currentText());
}

void frmall_report::btnrpprint_Click()
{
    const ReportOption *o = currentOption();
    ShowRequest request;
    request.tab = SSTab1->currentIndex();
    // With nothing checked the name is empty, no row matches it, and show answers with a refusal.
    request.option = o ? QLatin1String(o->name) : QString();
    request.summary = chk_sum->isChecked();
    request.firstKey = cmshop_no1->currentText();
    request.secondKey = cmbshop_no2->currentText();
    request.start = dtpstartdate->date();
    request.end = dtpenddate->date();
    const ShowOrder order = ReportCentre(gShopConnection, m_shopName).show(request);
    if (order.refusal) {
        kv::ui::tell(this, *order.refusal);
        return;
    }
    // The session keeps them for the windows that read them there; the design is handed them.
    applyParameters(order.parameters);
    if (!kv::designs::hasDesign(order.design)) {
        kv::core::sayNotReady();
        return;
    }
    kv::designs::previewDesignWith(order.design,
                                   order.handedOver(kv::designs::DesignParameters::ofSession()));
}

// A default button reacts to Enter by itself only inside a QDialog, and this window is a plain
// QWidget, so the key is handled here.
void frmall_report::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnrpprint_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmall_report::btnprcancel_Click()
{
    kv::ui::closeWhole(this);
}

namespace kv::reports {

void showAllReport(const QVariant &tab)
{
    const auto opened = kv::ui::openOne<frmall_report>(kv::ui::Placement::frameShare(3, 5));
    // A null tab leaves the window on the tab it shows. Text that is not a number converts to 0
    // and selects the first tab.
    if (opened.form && !tab.isNull())
        opened.form->setTab(tab.toInt());
}

} // namespace kv::reports
