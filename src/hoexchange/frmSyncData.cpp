/*
 * Runs the live pull window, from listing the open challans to handing the ticked ones to the
 * receiving window or the print preview. Form_Load starts Timer1, whose tick brings up the wait
 * picture and starts fetech_data; that timer loads the list on its first tick and shows it on a
 * later one. The long reads yield to the event loop through letOthersRun, so the window can be
 * closed and deleted in the middle of a method. For that reason the methods that yield hold a
 * QPointer to the window and test it before they touch a member again.
 */
#include "frmSyncData.h"

#include "frmreciveproduct.h"
#include "livepull.h"

#include "core/headoffice.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "designs/design.h"

#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

// The two captions also serve as state: btnselected_Click compares the button's text with
// kSelectAll to choose between ticking and unticking.
const QString kSelectAll = QStringLiteral("Select &All");
const QString kUnselectAll = QStringLiteral("Unselect &All");

// Timers, clicks and a close can all run inside this call. After it a caller must not take for
// granted that its window still exists.
void letOthersRun()
{
    QCoreApplication::processEvents();
}

// The list or the preview could not be read (the net says why).
kv::ui::FailureText readFailed()
{
    return {QStringLiteral("Could not read the shop challans from the head office"), {}, {}};
}

// The text follows the computer's locale, so its form differs from one machine to another.
QString shortDate(const QDate &d)
{
    return QLocale().toString(d, QLocale::ShortFormat);
}

} // namespace

frmSyncData::frmSyncData(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSyncData"));
    // Closing deletes the window, which is why the yielding methods below guard themselves with a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Please Wait"));
    setFixedSize(kv::pxSize(4350, 1890));

    Frame1 = kv::ui::bareFrame(this, QStringLiteral("Frame1"), QRect(0, 0, 4350, 1890));
    Frame1->hide();

    chkshop_challan = new QListWidget(Frame1);
    chkshop_challan->setObjectName(QStringLiteral("chkshop_challan"));
    chkshop_challan->setGeometry(kv::pxRect(120, 120, 4110, 1215));
    // Items stand in text order, whatever order the challans were read in; listed() and
    // tickedFromTheEnd() follow this order.
    chkshop_challan->setSortingEnabled(true);
    // Three columns: the items run down and wrap into the next column.
    chkshop_challan->setFlow(QListView::TopToBottom);
    chkshop_challan->setWrapping(true);
    chkshop_challan->setResizeMode(QListView::Adjust);
    // A third of the width, less 6 pixels, goes to each column: a list 274 pixels wide gives (274
    // - 6) / 3 = 89.
    chkshop_challan->setGridSize(QSize((chkshop_challan->width() - 6) / 3, kv::pxSize(0, 255).height()));
    kv::ui::useFont(chkshop_challan, QStringLiteral("MS Sans Serif"), 8.25);

    btnselected = kv::ui::button(Frame1, QStringLiteral("btnselected"), kSelectAll, QRect(120, 1440, 1215, 345));
    btnrecive = kv::ui::button(Frame1, QStringLiteral("btnrecive"), QString(), QRect(1455, 1440, 855, 345));
    btnrecive->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    btnrecive->setToolTip(QStringLiteral("Receive"));
    btnpreview = kv::ui::button(Frame1, QStringLiteral("btnpreview"), QString(), QRect(2430, 1440, 855, 345));
    btnpreview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btnpreview->setToolTip(QStringLiteral("Preview"));
    btncancel = kv::ui::button(Frame1, QStringLiteral("btncancel"), QStringLiteral("Cancel"), QRect(3405, 1440, 825, 345));
    for (QPushButton *b : {btnselected, btncancel})
        kv::ui::useFont(b, QStringLiteral("MS Sans Serif"), 8.25);

    // A child of the window and not of Frame1, so it stays visible while Frame1 is hidden.
    data_sync = new QLabel(this);
    data_sync->setObjectName(QStringLiteral("data_sync"));
    data_sync->setGeometry(rect());
    data_sync->setAlignment(Qt::AlignCenter);
    m_wait = new QMovie(kv::programPath(QStringLiteral("Image/100.gif")), QByteArray(), this);
    data_sync->setMovie(m_wait);
    data_sync->hide();

    // Neither timer starts here: Form_Load starts Timer1, and Timer1_Timer starts fetech_data.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    fetech_data = new QTimer(this);
    fetech_data->setObjectName(QStringLiteral("fetech_data"));
    fetech_data->setInterval(1000);

    kv::ui::on(Timer1, &QTimer::timeout, this, &frmSyncData::Timer1_Timer);
    kv::ui::on(fetech_data, &QTimer::timeout, this, &frmSyncData::fetech_data_Timer);
    kv::ui::onClicked(btnselected, this, &frmSyncData::btnselected_Click);
    kv::ui::onClicked(btnrecive, this, &frmSyncData::btnrecive_Click);
    kv::ui::onClicked(btnpreview, this, &frmSyncData::btnpreview_Click);
    kv::ui::onClicked(btncancel, this, &frmSyncData::btncancel_Click);
    // itemChanged comes for ticks set by code as well as by the user, so m_ticked follows both.
    kv::ui::on(chkshop_challan, &QListWidget::itemChanged, this, [this] { chkshop_challan_ItemCheck(); });
}

void frmSyncData::Form_Load()
{
    m_tickCounter = 0;
    m_listLoaded = false;
    chkshop_challan->clear();
    // Clearing the list sends no itemChanged, so the count has to be set back by hand.
    m_ticked = 0;
    btnselected->setText(kSelectAll);
    Frame1->hide();
    data_sync->hide();
    Timer1->start();
}

QStringList frmSyncData::listed() const
{
    QStringList items;
    for (int i = 0; i < chkshop_challan->count(); ++i)
        items << chkshop_challan->item(i)->text();
    return items;
}

// Each item with exactly this text is set, and a challan that is not listed changes nothing. The
// count follows through itemChanged.
void frmSyncData::tick(const QString &challan, bool ticked)
{
    for (QListWidgetItem *item : chkshop_challan->findItems(challan, Qt::MatchExactly))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// ---- Wait picture and list

void frmSyncData::showWaiting()
{
    Frame1->hide();
    data_sync->show();
    data_sync->raise();
    m_wait->start();
}

// Works as a single shot, since it stops its own timer. The counter starts at 1, which gives
// fetech_data one tick to load before the tick that shows the list.
void frmSyncData::Timer1_Timer()
{
    m_tickCounter = 1;
    m_listLoaded = false;
    showWaiting();
    Timer1->stop();
    fetech_data->start();
}

void frmSyncData::fetech_data_Timer()
{
    // Traced from 1: the first tick raises the counter to 2 and loads the list, the second finds
    // 2, shows the frame and stops the timer.
    if (m_tickCounter == 2) {
        ShowFrame1();
        fetech_data->stop();
    } else {
        ++m_tickCounter;
    }
    // A tick that comes while the list is loading does not load it again.
    if (!m_listLoaded)
        frmSyncData_list_open_challans();
}

void frmSyncData::frmSyncData_list_open_challans()
{
    // Set before the first yield, because a tick arriving during the load would otherwise start a
    // second one. It stays set after a failure, so the timer does not retry.
    m_listLoaded = true;
    QPointer<frmSyncData> self(this);
    // Lets the wait picture be drawn before the read holds up the event loop.
    letOthersRun();
    if (!self)
        return;
    QStringList open;
    if (!kv::ui::guarded(this, readFailed(), [&] {
            // The pull reads through the session's shared link, opened for it (within the
            // head office's limits) when no pull opened it before.
            if (!gHeadOfficeConnection.isOpen())
                korv_ConnectHeadOffice();
            open = kv::hoexchange::openChallans(
                gHeadOfficeConnection,
                gShopConnection,
                kv::core::shopProfileText(QStringLiteral("Slicensesno")));
        })) {
        // Back to choosing with what was listed.
        if (!self)
            return;
        // Without the stop, the pending tick would go on to call ShowFrame1 again after the
        // failure was dealt with.
        fetech_data->stop();
        kv::hoexchange::clearChallanLines(gShopConnection);
        ShowFrame1();
        return;
    }
    // Reached only after a successful read, so a failed one leaves the list as it was.
    chkshop_challan->clear();
    m_ticked = 0;
    // The list's own signals stay silent while it fills; m_ticked is already 0, which matches the
    // unticked items.
    const QSignalBlocker quiet(chkshop_challan);
    for (const QString &challan : open) {
        auto *item = new QListWidgetItem(challan);
        // The flags leave out selecting and editing: an item can be ticked and nothing else.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so the unticked state is set
        // explicitly.
        item->setCheckState(Qt::Unchecked);
        chkshop_challan->addItem(item);
    }
}

void frmSyncData::chkshop_challan_ItemCheck()
{
    // Counted afresh rather than stepped up or down, because itemChanged does not say what the
    // item's state was before.
    int ticked = 0;
    for (int i = 0; i < chkshop_challan->count(); ++i)
        if (chkshop_challan->item(i)->checkState() == Qt::Checked)
            ++ticked;
    m_ticked = ticked;
}

// With A, B and C listed and A and C ticked, the answer is C, A. Receive and preview both pass the
// challans on in this order.
QStringList frmSyncData::tickedFromTheEnd() const
{
    QStringList challans;
    for (int i = chkshop_challan->count() - 1; i >= 0; --i)
        if (chkshop_challan->item(i)->checkState() == Qt::Checked)
            challans << chkshop_challan->item(i)->text();
    return challans;
}

// Each item that changes sends itemChanged, so m_ticked ends at 0 without being set here.
void frmSyncData::untickAll()
{
    for (int i = chkshop_challan->count() - 1; i >= 0; --i)
        chkshop_challan->item(i)->setCheckState(Qt::Unchecked);
}

void frmSyncData::ShowFrame1()
{
    m_wait->stop();
    data_sync->hide();
    Frame1->show();
}

// ---- Buttons

void frmSyncData::btnselected_Click()
{
    const bool tickAll = btnselected->text() == kSelectAll;
    for (int i = chkshop_challan->count() - 1; i >= 0; --i)
        chkshop_challan->item(i)->setCheckState(tickAll ? Qt::Checked : Qt::Unchecked);
    btnselected->setText(tickAll ? kUnselectAll : kSelectAll);
}

void frmSyncData::btnrecive_Click()
{
    if (m_ticked == 0)
        return kv::ui::tell(this, kv::hoexchange::selectChallanNotice());
    const QDate today = kv::clock::today();
    // The range runs 15 days to either side of today: on 20 March it is 5 March to 4 April.
    gStartDate = shortDate(today.addDays(-15));
    gEndDate = shortDate(today.addDays(15));
    gExchangeDirection = QStringLiteral("0");
    // Must be set before the fetch, which passes this name to the pull and, if the window goes, to
    // dropPullPacket.
    gPacketName = kv::core::shopProfileText(QStringLiteral("Sname"));
    frmSyncData_fetch_challans();
}

void frmSyncData::frmSyncData_fetch_challans()
{
    using namespace kv::hoexchange;
    // Hides Frame1 and its buttons, so a second click cannot start another pull while this one
    // yields.
    showWaiting();
    // No other receive may take the exchange connection while the pull yields.
    setExchangeControlsEnabled(false);
    QPointer<frmSyncData> self(this);
    // A failure comes back inside the outcome instead of being thrown, so the window's fate can be
    // looked at first.
    const PullOutcome outcome
        = pullIntoPacket(gHeadOfficeConnection, gExchangeConnection, gPacketName, tickedFromTheEnd(),
                         PullWindow::around(kv::clock::today()), gPathExists, &letOthersRun);
    // Only globals may be used in this branch, as the window's members are gone.
    if (!self) {
        // The window went meanwhile (the program is ending): nothing is handed over.
        gExchangeConnection.close();
        dropPullPacket(gPacketName, gPathExists);
        setExchangeControlsEnabled(true);
        return;
    }
    if (outcome.failure) {
        setExchangeControlsEnabled(true);
        ShowFrame1();
        // The stored exception is thrown again inside guarded, so its own reason can be reported
        // with the texts given here.
        kv::ui::guarded(this,
                        kv::ui::FailureText {QStringLiteral("Could not take the challans from the "
                                                            "head office"),
                                             QStringLiteral("Nothing was received.")},
                        [&] { std::rethrow_exception(outcome.failure); });
        return;
    }
    untickAll();
    gExchangeCommand.setActiveConnection(&gExchangeConnection);
    // Closing may delete the window, so nothing after this line uses a member; the session lives
    // in the local outcome. The exchange controls are still disabled on this path.
    kv::ui::closeWhole(this);
    openReceivingWindow(*outcome.session);
}

void frmSyncData::btnpreview_Click()
{
    if (m_ticked == 0)
        return kv::ui::tell(this, kv::hoexchange::selectChallanNotice());
    showWaiting();
    QPointer<frmSyncData> self(this);
    // No parent is given, because the window may be gone by the time a failure has to be told.
    if (!kv::ui::guarded(nullptr, readFailed(), [&] {
            kv::hoexchange::copyChallanLines(
                gHeadOfficeConnection, gShopConnection, tickedFromTheEnd(), &letOthersRun);
        })) {
        if (self)
            ShowFrame1();
        return;
    }
    if (!self)
        return;
    untickAll();
    gReportMode = QStringLiteral("SyncData");
    // The print empties the lines and shows the list again when its preview closes.
    if (!kv::designs::previewDesign(QStringLiteral("rptall_shop_billno"))) {
        // With no preview opened there is no closing to do this work, so the lines are emptied and
        // the list shown here.
        kv::hoexchange::clearChallanLines(gShopConnection);
        ShowFrame1();
    }
}

void frmSyncData::btncancel_Click()
{
    kv::ui::closeWhole(this);
}

void frmSyncData::closeEvent(QCloseEvent *event)
{
    // The timers are stopped before deletion, which Qt defers to the event loop; a tick in between
    // would otherwise start work on a closed window.
    Timer1->stop();
    fetech_data->stop();
    m_wait->stop();
    // The till's clock looks for new challans again; the toolbar button stays.
    gChallanCheckDone = false;
    // Runs however the window is closed, so copied challan lines do not outlive it.
    kv::hoexchange::clearChallanLines(gShopConnection);
    event->accept();
}

void showSyncData()
{
    // Form_Load is handed over as the opening step, since the constructor starts no timer and the
    // window would otherwise stay empty.
    kv::ui::openOne<frmSyncData>(kv::ui::Placement::frameShare(3, 3).withFlags(Qt::FramelessWindowHint),
                                 [](frmSyncData *w) { w->Form_Load(); });
}
