/*
 * Takes a goods packet through one window, from the transfer or an already open packet to the
 * import and the clean-up. Form_Wait starts the transfer on m_fetch; when that finishes,
 * packetFetched takes the packet in and goes on to Form_Load, which is also the direct way in for
 * an open packet. From there Timer1 counts the caption down and sets the intervals, timercopy
 * moves the bar through m_pacer, and startcopy fires the import. The steps share
 * gExchangeConnection and the shop's incoming folder, and closeEvent is where the window lets go
 * of them and gives the exchange controls back.
 */
#include "frmreciveproduct.h"

#include "exchangefiles.h"

#include "core/session.h"
#include "core/shopprofile.h"
#include "core/shell/havrel.h"

#include "platform/programfolder.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// One flag for the whole run, not for one window: startcopy_Timer sets it just before the import,
// and closeEvent reads it when deciding whether to remove the incoming folder.
bool g_importStarted = false;

// The head office's country, after its name in the route caption.
const QString kCountry = QStringLiteral("Central");

} // namespace

frmreciveproduct::frmreciveproduct(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmreciveproduct"));
    // Closing also deletes the widget, so a pointer returned by the open functions is stale after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Receiving..."));
    setFixedSize(kv::pxSize(5520, 2205));
    lblcopyfile = kv::ui::label(this, QStringLiteral("lblcopyfile"), QString(), QRect(240, 240, 5040, 285));
    kv::ui::useFont(lblcopyfile, QStringLiteral("MS Sans Serif"), 8.25, true, false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(kv::pxRect(240, 720, 5040, 375));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    lblctdisplay = kv::ui::label(this, QStringLiteral("lblctdisplay"), QString(), QRect(240, 1320, 5040, 285));
    kv::ui::useFont(lblctdisplay, QStringLiteral("MS Sans Serif"), 8.25, false, false);
    lblctdisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The timers are only prepared here. Timer1 and timercopy start in Form_Load, startcopy when
    // the bar reaches its start range.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(4000);
    timercopy = new QTimer(this);
    timercopy->setObjectName(QStringLiteral("timercopy"));
    timercopy->setInterval(1000);
    startcopy = new QTimer(this);
    startcopy->setObjectName(QStringLiteral("startcopy"));
    startcopy->setInterval(1000);
    kv::ui::on(Timer1, &QTimer::timeout, this, &frmreciveproduct::Timer1_Timer);
    kv::ui::on(timercopy, &QTimer::timeout, this, &frmreciveproduct::timercopy_Timer);
    kv::ui::on(startcopy, &QTimer::timeout, this, &frmreciveproduct::startcopy_Timer);

    cmdCancel = kv::ui::button(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QRect(4080, 1680, 1200, 375));
    cmdCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    cmdCancel->hide();
    kv::ui::onClicked(cmdCancel, this, &frmreciveproduct::cmdCancel_Click);
    m_fetch = new kv::net::OffThread(this);
    m_fetched = std::make_shared<Fetched>();
    // Texts still arriving from the job after a cancel are dropped, so that "Stopping..." stays on
    // the label.
    kv::ui::on(m_fetch, &kv::net::OffThread::saying, this, [this](const QString &text) {
        if (!m_fetch->cancelRequested())
            lblctdisplay->setText(text);
    });
    kv::ui::on(m_fetch, &kv::net::OffThread::finished, this, &frmreciveproduct::packetFetched);
}

void frmreciveproduct::setRoute(const QString &shopName)
{
    QString hoName;
    try {
        hoName = gShopConnection.scalar(QStringLiteral("SELECT hoName FROM sysinfo")).toString();
    } catch (const kv::db::DbError &) {
        // Kept: the route is shown without the head office's name; the receiving that follows
        // tells any failure of the shop's database in its own words.
    }
    // If the head office is shown as "Main" and the shop is "North", the caption reads: From 'Main
    // Central' To 'North'.
    lblcopyfile->setText(QStringLiteral("From '") + kv::core::shownHeadOfficeName(hoName)
                         + QLatin1Char(' ') + kCountry
                         + QStringLiteral("' To '") + shopName + QLatin1Char('\''));
}

// Expects the session's packet to be open on gExchangeConnection, since the import reads it from
// there. In a new window both timers begin at the constructor's 4000 and 1000 ms; the pace's own
// intervals apply from the first Timer1 tick. With 50 pieces the bar reaches 10 after one second,
// which starts startcopy, and the import runs about a second later.
void frmreciveproduct::Form_Load(const kv::hoexchange::ReceiveSession &session,
                                 const kv::hoexchange::Pace &pace)
{
    m_session = session;
    m_pacer.emplace(pace);
    m_importDone = false;
    setRoute(session.shopName);
    cmdCancel->hide();
    // The countdown in its own box and font again after a waiting text.
    lblctdisplay->setGeometry(kv::pxRect(240, 1320, 5040, 285));
    kv::ui::useFont(lblctdisplay, QStringLiteral("MS Sans Serif"), 8.25, false, false);
    lblctdisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblctdisplay->setText(m_pacer->countdown());
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Timer1->start();
    timercopy->start();
    // Only a progress tick may start the import, so a start left over from before is called off.
    startcopy->stop();
}

void frmreciveproduct::Form_Wait(const QString &shopName, const QString &waitingFor,
                                 kv::hoexchange::PacketFetch fetch)
{
    // The shop name is needed already now, as packetFetched and closeEvent find the incoming
    // folder by it. The piece count stays 0 until the packet has been taken in.
    m_session = {shopName, kv::hoexchange::incomingFolder(shopName), 0};
    // The handlers of Timer1 and timercopy use m_pacer without a test, so neither timer may run
    // until Form_Load has filled it again.
    m_pacer.reset();
    m_importDone = false;
    setRoute(shopName);
    // A busy bar while the packet is on its way: the window is alive, and says what it waits for.
    lblctdisplay->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblctdisplay->setText(QStringLiteral("Waiting for ") + waitingFor + QStringLiteral("..."));
    kv::ui::fitCaption(lblctdisplay);
    ProgressBar1->setRange(0, 0);
    cmdCancel->setEnabled(true);
    cmdCancel->show();
    cmdCancel->setFocus();
    // Read here, on the window's thread; the work only uses them.
    const QString staging = kv::hoexchange::stagingFolder();
    const kv::archive::Limits limits = kv::hoexchange::packetLimits();
    *m_fetched = {};
    // The job holds copies and a share of m_fetched, not the window, so it touches no widget and
    // its result has a place to go even if the window is deleted. Its texts reach the label
    // through the saying signal, and packetFetched reads the result once the job has finished.
    m_fetch->start([fetched = m_fetched, shopName, staging, limits, fetch = std::move(fetch)](const kv::net::Job &job) {
        fetched->refusal = kv::hoexchange::fetchGoodsPacket(shopName, staging, limits, fetch, job.cancelFlag(),
                                                            &fetched->cancelled,
                                                            [&job] { job.say(kv::hoexchange::checkingPacketMessage()); });
    });
}

void frmreciveproduct::cmdCancel_Click()
{
    if (!m_fetch->running()) {
        kv::ui::closeWhole(this);
        return;
    }
    // The transfer stops at its next look; the window closes when it has.
    m_fetch->cancel();
    cmdCancel->setEnabled(false);
    lblctdisplay->setText(QStringLiteral("Stopping..."));
}

// Runs on the window's thread when the job ends, whether it succeeded, failed or was cancelled.
// Each way out but the last goes through refuse; the last hands the opened packet to Form_Load.
void frmreciveproduct::packetFetched()
{
    using namespace kv::hoexchange;
    cmdCancel->hide();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    const QString shopName = m_session.shopName;
    // The connection is closed before the folder is removed, because an open file can block its
    // removal, and both come before the message. Without a notice the window closes silently:
    // after a cancel there is nothing to tell, and after a guarded failure the net has spoken.
    auto refuse = [&](const std::optional<kv::ui::Notice> &notice) {
        gExchangeConnection.close();
        QDir(incomingFolder(shopName)).removeRecursively();
        if (notice)
            kv::ui::tell(this, *notice);
        kv::ui::closeWhole(this);
    };
    if (!m_fetch->failure().isEmpty())
        return refuse(kv::ui::Notice {m_fetch->failure(), {}, kv::ui::Icon::Critical, {}});
    // Tested before the refusal, so that a transfer stopped by the clerk is not reported as a bad
    // packet.
    if (m_fetch->cancelRequested() || m_fetched->cancelled)
        return refuse(std::nullopt);
    if (m_fetched->refusal)
        return refuse(m_fetched->refusal);

    ReceiveOutcome taken;
    if (!kv::ui::guarded(
            this,
            kv::ui::FailureText {QStringLiteral("The received packet could not be taken in")},
            [&] { taken = acceptGoodsPacket(gShopConnection, gExchangeConnection, shopName); }))
        return refuse(std::nullopt);
    if (taken.notice)
        return refuse(taken.notice);
    // Relies on acceptGoodsPacket filling session whenever it gives no notice. A packet too large
    // for any pace is turned away here, before anything is imported.
    const std::optional<Pace> pace = paceFor(taken.session->pieceCount);
    if (!pace)
        return refuse(tooManyPiecesNotice());
    gExchangeCommand.setActiveConnection(&gExchangeConnection);
    Form_Load(*taken.session, *pace);
}

void frmreciveproduct::timercopy_Timer()
{
    switch (m_pacer->progressTick()) {
    // The bar showed 100 at an earlier tick, so it stays full for one interval before the window
    // closes.
    case kv::hoexchange::ReceivePacer::ProgressTick::Close:
        timercopy->stop();
        kv::ui::closeWhole(this);
        return;
    case kv::hoexchange::ReceivePacer::ProgressTick::StartImport:
        // start() on a running timer begins its wait anew. With step 2 the bar asks at 10 and
        // again at 12, 850 ms later, so the second request only puts off the first and one import
        // follows.
        startcopy->start();
        break;
    case kv::hoexchange::ReceivePacer::ProgressTick::Moved:
        break;
    }
    ProgressBar1->setValue(std::min(100, m_pacer->progress()));
}

void frmreciveproduct::Timer1_Timer()
{
    m_pacer->countdownTick();
    lblctdisplay->setText(m_pacer->countdown());
    // setInterval on a running timer also restarts its wait, so a countdown tick pushes back the
    // next step of the bar.
    timercopy->setInterval(m_pacer->progressInterval());
    Timer1->setInterval(m_pacer->countdownInterval());
}

void frmreciveproduct::startcopy_Timer()
{
    // Stopped first because the timer repeats, and a message shown during the import could let it
    // fire again.
    startcopy->stop();
    g_importStarted = true;
    import_received_data();
}

void frmreciveproduct::import_received_data()
{
    // With step 1 the bar asks for a start at 9, 10, 11 and 12, and ticks 1500 ms apart let
    // startcopy fire in between. A firing after the import ends up here: nothing is imported
    // twice, the bar jumps to 100 and the next progress tick closes the window.
    if (m_importDone) {
        m_pacer->finish();
        ProgressBar1->setValue(100);
        return;
    }
    std::optional<kv::ui::Notice> refused;
    // A failure of the shop's database is told by the net; a damaged packet by its own notice.
    const bool stored = kv::ui::guarded(
        this,
        kv::ui::FailureText {QStringLiteral("The received goods could not be stored"),
                             QStringLiteral("Nothing of the packet was stored.")},
        [&] {
            try {
                const kv::hoexchange::ImportResult r
                    = frmreciveproduct_import_received_data(gShopConnection);
                // Set before the photos message, so that a further start while it is shown takes
                // the short way above.
                m_importDone = true;
                if (const std::optional<kv::ui::Notice> photos = kv::hoexchange::photosNotice(r))
                    kv::ui::tell(this, *photos);
            } catch (const kv::hoexchange::PacketRefused &e) {
                // Caught inside the guarded call, which therefore still reports success; that is
                // why both stored and refused are tested below.
                refused = kv::ui::Notice {e.text(), {}, kv::ui::Icon::Exclamation, {}};
            }
        });
    if (stored && !refused)
        return;
    // Nothing of the packet stays: the window closes and gives the controls back.
    Timer1->stop();
    // The timers stop before the message, so no tick closes the window while the clerk is reading.
    // The connection is closed here because a failed import leaves it open.
    timercopy->stop();
    gExchangeConnection.close();
    if (refused)
        kv::ui::tell(this, *refused);
    kv::ui::closeWhole(this);
}

void frmreciveproduct::closeEvent(QCloseEvent *event)
{
    // A packet still on its way is stopped, and nothing of it stays.
    if (m_fetch->running()) {
        // Disconnected first, so that packetFetched does not run on a closing window. wait()
        // blocks until the job has ended; only then can the folder be removed without the job
        // writing into it.
        m_fetch->disconnect(this);
        m_fetch->cancel();
        m_fetch->wait();
        QDir(kv::hoexchange::incomingFolder(m_session.shopName)).removeRecursively();
    }
    Timer1->stop();
    timercopy->stop();
    startcopy->stop();
    gExchangeConnection.close();
    // A window that was never given a session has an empty shop name and removes no folder.
    if (g_importStarted && !m_session.shopName.isEmpty())
        QDir(kv::hoexchange::incomingFolder(m_session.shopName)).removeRecursively();
    kv::hoexchange::setExchangeControlsEnabled(true);
    if (havrel *main = havrel_instance(false))
        if (QAction *challans = main->toolButton(havrel::ChallanButton))
            challans->setVisible(false);
    m_importDone = false;
    event->accept();
}

kv::hoexchange::ImportResult frmreciveproduct_import_received_data(kv::db::Database &db)
{
    const kv::hoexchange::ImportResult r
        = kv::hoexchange::importGoodsPacket(db, gExchangeConnection, kv::programPath(QStringLiteral("Image")));
    gExchangeConnection.close();
    return r;
}

namespace kv::hoexchange {

frmreciveproduct *openReceivingWindow(const ReceiveSession &session)
{
    // Without a pace no window is opened and no closeEvent will run, so the packet and the
    // exchange controls are released by hand here.
    const std::optional<Pace> pace = paceFor(session.pieceCount);
    if (!pace) {
        gExchangeConnection.close();
        QDir(session.packetFolder).removeRecursively();
        setExchangeControlsEnabled(true);
        kv::ui::tell(havrel_instance(false), tooManyPiecesNotice());
        return nullptr;
    }
    const auto opened = kv::ui::openOne<frmreciveproduct>(
        kv::ui::Placement::frameShare(3, 3),
        [&](frmreciveproduct *w) { w->Form_Load(session, *pace); });
    return opened.form;
}

frmreciveproduct *openReceivingWindowToFetch(const QString &shopName, const QString &waitingFor,
                                             PacketFetch fetch)
{
    // The set-up lambda moves fetch away, so it can serve a single call.
    const auto opened = kv::ui::openOne<frmreciveproduct>(
        kv::ui::Placement::frameShare(3, 3),
        [&](frmreciveproduct *w) { w->Form_Wait(shopName, waitingFor, std::move(fetch)); });
    return opened.form;
}

void setExchangeControlsEnabled(bool enabled)
{
    havrel *main = havrel_instance(false);
    // Without a main window there is nothing to switch; an action that is not found is skipped
    // below.
    if (!main)
        return;
    for (QAction *a : {main->toolButton(havrel::ReceiveButton), main->toolButton(havrel::InvoiceButton),
                       main->menuItem(QStringLiteral("mSendInfomation")),
                       main->menuItem(QStringLiteral("mRecieveProduct"))})
        if (a)
            a->setEnabled(enabled);
}

bool importStartedThisRun()
{
    return g_importStarted;
}

} // namespace kv::hoexchange
