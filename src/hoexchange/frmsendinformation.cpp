/*
 * Runs one send as a progress window whose timers set the pace. Form_Load picks the pace from the
 * date range and starts the countdown and progress ticks; a progress tick sets off the gathering,
 * a finished gathering starts the dispatch check, and that check calls dispatch once the bar is
 * far enough. A drive copy is done on the window's thread, while an upload or a mail is handed to
 * m_transfer and comes back through transferEnded. A send that runs its course closes on the later
 * of the full bar and the transfer's end, and closeEvent then stops the timers and tidies up.
 */
#include "frmsendinformation.h"

#include "exchangefiles.h"
#include "frmreciveproduct.h"
#include "receivecommand.h"
#include "senddispatch.h"
#include "transferdrive.h"
#include "transportfailure.h"

#include "core/hoaddress.h"
#include "core/session.h"
#include "core/shopprofile.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <utility>

using namespace kv::hoexchange;

namespace {

const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(3, 3);

// The timer belongs to its parent and is not started here. The interval is only the first one:
// Timer1_Timer later resets those of Timer1 and timercopy from the pacer.
QTimer *timer(QObject *parent, const char *name, int interval, bool single = false)
{
    auto *t = new QTimer(parent);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    t->setSingleShot(single);
    return t;
}

} // namespace

// The window flags give a title bar without a close button, so the user's way to stop a send is
// cmdCancel.
frmsendinformation::frmsendinformation(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmsendinformation"));
    setWindowTitle(QStringLiteral("Sending..."));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kv::pxSize(6000, 2400));
    lblcopyfile = kv::ui::label(this, QStringLiteral("lblcopyfile"), QStringLiteral("From-- To ---"), QRect(240, 240, 5520, 285));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setGeometry(kv::pxRect(240, 840, 5520, 375));
    lblctdisplay = kv::ui::label(this, QStringLiteral("lblctdisplay"), QStringLiteral("... Seceond remaining"), QRect(240, 1500, 5520, 285));
    Timer1 = timer(this, "Timer1", 4000);
    timercopy = timer(this, "timercopy", 1000);
    startprocess = timer(this, "startprocess", 1000, true);
    startcopy = timer(this, "startcopy", 5000);
    kv::ui::on(Timer1, &QTimer::timeout, this, &frmsendinformation::Timer1_Timer);
    kv::ui::on(timercopy, &QTimer::timeout, this, &frmsendinformation::timercopy_Timer);
    kv::ui::on(startprocess, &QTimer::timeout, this, &frmsendinformation::startprocess_Timer);
    kv::ui::on(startcopy, &QTimer::timeout, this, &frmsendinformation::startcopy_Timer);

    cmdCancel = kv::ui::button(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QRect(4560, 1920, 1200, 375));
    cmdCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    // A hidden button's shortcut does not fire, so Escape does nothing until transfer() shows the
    // button.
    cmdCancel->hide();
    kv::ui::onClicked(cmdCancel, this, &frmsendinformation::cmdCancel_Click);
    // Made here and not at the first upload, because timercopy_Timer, cmdCancel_Click, closeEvent
    // and sending() ask it whether it is running without checking for null.
    m_transfer = new kv::net::OffThread(this);
    kv::ui::on(m_transfer, &kv::net::OffThread::finished, this, &frmsendinformation::transferEnded);
}

bool frmsendinformation::Form_Load(const SendJob &job)
{
    // Kept before anything can fail: closeEvent reads the shop's name from it even when the range
    // is refused below.
    m_job = job;
    QString hoName;
    try {
        hoName = gShopConnection.scalar(QStringLiteral("SELECT hoName FROM sysinfo")).toString();
    } catch (const kv::db::DbError &) {
        // Kept: the route is shown without the head office's name; gathering the records
        // tells any failure of the shop's database in its own words.
    }
    lblcopyfile->setText(QStringLiteral("From '") + job.shopName + QStringLiteral("' To '")
                         + kv::core::shownHeadOfficeName(hoName)
                         + QStringLiteral(" HQ'"));
    // The span is the difference between the two days, not their count: a range of one day gives
    // 0, and the 1st to the 11th gives 10.
    const std::optional<SendPace> pace = sendPaceFor(int(job.range.first.daysTo(job.range.last)));
    if (!pace) {
        kv::ui::tell(this, spanTooLongNotice());
        kv::ui::closeWhole(this);
        return false;
    }
    // The pacer must exist before the timers start, since their handlers use it unchecked. After a
    // refused range it stays null, and the timers are never started.
    m_pacer = std::make_unique<SendPacer>(*pace);
    lblctdisplay->setText(m_pacer->countdown());
    ProgressBar1->setValue(0);
    Timer1->start();
    timercopy->start();
    return true;
}

void frmsendinformation::Timer1_Timer()
{
    // The pacer works out the caption and both intervals; this tick only hands them to the
    // widgets. Setting the interval of a running QTimer begins its wait anew, so each countdown
    // tick also restarts the current wait of timercopy.
    m_pacer->countdownTick();
    lblctdisplay->setText(m_pacer->countdown());
    timercopy->setInterval(m_pacer->progressInterval());
    Timer1->setInterval(m_pacer->countdownInterval());
}

void frmsendinformation::timercopy_Timer()
{
    // This call moves the bar as well as reporting on it, so it belongs here once per tick. With
    // steps of 2.5 the 40th tick brings the bar to 100 and the 41st returns Close, which leaves
    // the full bar in view for one tick.
    const SendPacer::ProgressTick t = m_pacer->progressTick();
    if (t == SendPacer::ProgressTick::Close) {
        timercopy->stop();
        if (m_transfer->running()) {
            // The bar is full, the packet still on its way: the window waits for it.
            m_barFull = true;
            Timer1->stop();
            lblctdisplay->setText(QStringLiteral("Waiting for ") + m_waitingFor + QStringLiteral("..."));
            kv::ui::fitCaption(lblctdisplay);
            return;
        }
        finish();
        return;
    }
    // The fraction is cut off: 8.96 shows as 8.
    ProgressBar1->setValue(int(m_pacer->bar()));
    if (t == SendPacer::ProgressTick::StartGathering)
        startprocess->start();
}

void frmsendinformation::startprocess_Timer()
{
    startprocess->stop();
    // The gathering holds the window's thread, so events already waiting, such as repainting the
    // bar, are handled first.
    QCoreApplication::processEvents();
    // Nothing goes out of a packet that is not whole.
    if (!kv::ui::guarded(this,
                         kv::ui::FailureText {QStringLiteral("The records could not be gathered"),
                                              QStringLiteral("Nothing was sent.")},
                         [&] {
                             writeSendPacket(
                                 gShopConnection, outgoingPacket(m_job.shopName), m_job.range);
                         })) {
        kv::ui::closeWhole(this);
        return;
    }
    m_gathered = true;
    startcopy->start();
}

void frmsendinformation::startcopy_Timer()
{
    // The timer goes on asking every 5 seconds until the bar reaches 54. Steps of 2.5 get there on
    // tick 22 (55), steps of 1.12 on tick 49 (54.88).
    if (!m_pacer->dispatchDue())
        return;
    // Stopped before dispatch, which may open a message box: timers go on under it, and another
    // tick would send the packet a second time.
    startcopy->stop();
    m_dispatched = true;
    dispatch();
}

void frmsendinformation::dispatch()
{
    const QString &medium = m_job.medium;
    if (medium == QLatin1String("By Pen Drive")) {
        // Only into the drive the range dialog found, and only while it is there: a copy
        // into a mount point left behind would stay on this computer.
        QString error;
        if (!transferDriveIsThere(m_job.driveRoot)) {
            // Set before the message box, because the window may close while the box is open and
            // closeEvent would then remove the folder.
            m_keepOutgoing = true;
            kv::ui::msgBox(noDriveMessage(), kv::ui::Icon::Critical);
        } else if (!copyFolderInto(outgoingFolder(m_job.shopName), m_job.driveRoot, &error)) {
            m_keepOutgoing = true;
            kv::ui::msgBox(error, kv::ui::Icon::Critical);
        } else {
            // Only noted here; finish() shows it after the window has closed. The path named is
            // the drive's root, the shop's folder and the packet file.
            m_sent = driveSentMessage(
                m_job.range.first, m_job.range.last,
                QDir(m_job.driveRoot)
                    .filePath(m_job.shopName + QLatin1Char('/') + sendPacketFileName()));
        }
    } else if (medium == QLatin1String("By FTP")) {
        kv::ui::msgBox(gNotReadyMessage, kv::ui::Icon::Information);
    } else if (medium == QLatin1String("By HTTP")) {
        upload();
    } else if (medium == QLatin1String("By E-mail")) {
        mail();
    } else {
        kv::ui::msgBox(QStringLiteral("Invalid media type."), kv::ui::Icon::Critical);
        kv::ui::closeWhole(this);
    }
}

void frmsendinformation::transfer(const QString &waitingFor, kv::net::OffThread::Work work,
                                  std::function<void()> done)
{
    // Both members are set before the work starts: timercopy_Timer names m_waitingFor when the bar
    // fills up, and transferEnded calls m_transferDone.
    m_waitingFor = waitingFor;
    m_transferDone = std::move(done);
    cmdCancel->setEnabled(true);
    cmdCancel->show();
    cmdCancel->setFocus();
    m_transfer->start(std::move(work));
}

void frmsendinformation::cmdCancel_Click()
{
    if (!m_transfer->running())
        return;
    // The transfer stops at its next look; the window closes when it has.
    m_transfer->cancel();
    cmdCancel->setEnabled(false);
    // Without this the next countdown tick would write over the "Stopping..." caption, and a full
    // bar would replace it with the waiting text.
    Timer1->stop();
    timercopy->stop();
    lblctdisplay->setText(QStringLiteral("Stopping..."));
}

void frmsendinformation::transferEnded()
{
    cmdCancel->hide();
    // A cancelled transfer ends here without its done step, so no result is told.
    if (m_transfer->cancelRequested()) {
        kv::ui::closeWhole(this);
        return;
    }
    // The window's timers go on under a message box and may close it meanwhile.
    const QPointer<frmsendinformation> self(this);
    // Read before any message box, as the window may be gone afterwards. If the bar fills up while
    // the box is open, timercopy_Timer finishes the send itself, and the false value kept here
    // prevents a second finish.
    const bool barFull = m_barFull;
    if (!m_transfer->failure().isEmpty())
        kv::ui::msgBox(m_transfer->failure(), kv::ui::Icon::Critical);
    else if (const std::function<void()> done = m_transferDone)
        done();
    if (self && barFull)
        finish();
}

void frmsendinformation::finish()
{
    // The text is moved out of the member first, so nothing after the close touches the window.
    const QString sent = std::exchange(m_sent, QString());
    kv::ui::closeWhole(this);
    if (!sent.isEmpty())
        kv::ui::msgBox(sent, kv::ui::Icon::Information);
}

void frmsendinformation::upload()
{
    const QString server = kv::core::exchangeWebServer();
    const QUrl address = QUrl::fromUserInput(server);
    const QString host = address.host();
    // Port 80 is used when the address names none; one ending in :8080 gives 8080.
    const quint16 port = quint16(address.port(80));
    // Read here, on the window's thread; the work stages the packet whatever it finds, so a
    // failed upload leaves the archive for the next try.
    QString hoInitial;
    const bool read = kv::ui::guarded(
        this,
        kv::ui::FailureText {QStringLiteral("The packet could not be sent"),
                             QStringLiteral("The packet is kept for the next send.")},
        [&] {
            hoInitial = gShopConnection.scalar(QStringLiteral("SELECT hoInitial FROM sysinfo"))
                            .toString();
        });
    const QString shop = m_job.shopName;
    const QString outgoing = outgoingFolder(shop);
    const QString staging = stagingFolder();
    // Shared by the work, which fills it on its own thread, and the done step, which reads it
    // later on the window's thread. The work captures copies of the locals and uses no member of
    // the window.
    auto outcome = std::make_shared<UploadOutcome>();
    transfer(
        QStringLiteral("the exchange web server ") + server,
        [=](const kv::net::Job &job) {
            StagedPacket staged;
            QString why;
            if (!stagePacket(outgoing, shop, staging, &staged, &why)) {
                outcome->failure = why;
                return;
            }
            if (!read)
                return; // told already
            QFile f(staged.archive);
            if (!f.open(QIODevice::ReadOnly)) {
                outcome->failure = f.errorString();
                return;
            }
            const QByteArray request = buildPostRequest(f.readAll(),
                                                        host,
                                                        uploadPath(hoInitial),
                                                        QStringLiteral("file"),
                                                        uploadFileName(shop),
                                                        archiveContentType(),
                                                        randomBoundary(32));
            *outcome = postUpload(host, port, request, &job.cancelFlag());
            // The staged archive goes only after a confirmed delivery; a failed or cancelled
            // upload leaves it in place.
            if (outcome->delivered)
                removeStaging(staged);
        },
        [this, outcome, read, server] {
            if (outcome->delivered)
                m_sent = uploadSentMessage(m_job.range.first, m_job.range.last, server);
            if (read && !outcome->delivered && !outcome->cancelled)
                kv::ui::msgBox(outcome->failure,
                               kv::ui::Icon::Exclamation,
                               kv::ui::Buttons::Ok,
                               QStringLiteral("ERROR"));
        });
}

void frmsendinformation::mail()
{
    const QString shop = m_job.shopName;
    const QString outgoing = outgoingFolder(shop);
    const QString staging = stagingFolder();
    kv::mail::SmtpAccount account;
    kv::mail::OutgoingMail message;
    const bool read = kv::ui::guarded(
        this,
        kv::ui::FailureText {QStringLiteral("The packet could not be sent"),
                             QStringLiteral("The packet is kept for the next send.")},
        [&] {
            account = packetMailAccount(gShopConnection);
            // The message is given the path the archive will have; the file itself is staged
            // later, by the work. This relies on stagingOf and stagePacket agreeing on that path.
            message = packetMail(gShopConnection,
                                 shop,
                                 stagingOf(staging, shop).archive,
                                 kv::clock::today(),
                                 mailDateFormat());
        });
    struct Sent
    {
        bool sent = false;
        bool cancelled = false;
        QString error;
        // None: the mail never went to the server (its staging failed), told as it is.
        kv::mail::TransportFault fault = kv::mail::TransportFault::None;
    };
    auto sent = std::make_shared<Sent>();
    transfer(
        QStringLiteral("the mail server ") + account.host,
        [=](const kv::net::Job &job) {
            StagedPacket staged;
            if (!stagePacket(outgoing, shop, staging, &staged, &sent->error))
                return;
            if (!read)
                return; // told already
            sent->sent = kv::mail::sendMail(account, message, &sent->error, &job.cancelFlag(),
                                            &sent->cancelled, &sent->fault);
            if (sent->sent)
                removeStaging(staged);
        },
        [sent, read, account] {
            // A failed read was already told by guarded, so a second message would only repeat it.
            if (sent->cancelled || !read)
                return;
            if (!sent->sent)
                kv::ui::msgBox(sent->fault == kv::mail::TransportFault::None
                                   ? sent->error
                                   : mailFailureMessage(MailRoad::Send, account.host,
                                                        account.port, account.user, sent->fault,
                                                        sent->error),
                               kv::ui::Icon::Critical);
            else
                kv::ui::msgBox(mailSentMessage(), kv::ui::Icon::Information);
        });
}

void frmsendinformation::closeEvent(QCloseEvent *event)
{
    // An upload or a mail still on its way is stopped; its staging stays for the next send.
    if (m_transfer->running()) {
        // Disconnected first, so that transferEnded is not called for a window that is closing.
        // The wait then holds the close until the work has ended, because the work may still be
        // staging from the outgoing folder removed below.
        m_transfer->disconnect(this);
        m_transfer->cancel();
        m_transfer->wait();
    }
    Timer1->stop();
    timercopy->stop();
    startprocess->stop();
    startcopy->stop();
    setExchangeControlsEnabled(true);
    // The removal is recursive, so it runs only for a shop name that passes as a folder name.
    if (!m_keepOutgoing && isFolderName(m_job.shopName))
        QDir(outgoingFolder(m_job.shopName)).removeRecursively();
    event->accept();
}

namespace kv::hoexchange {

frmsendinformation *openSendingWindow(const SendJob &job)
{
    QPointer<frmsendinformation> &slot = kv::ui::theOne<frmsendinformation>();
    const auto opened = kv::ui::openOne(slot, kPlace, [] { return new frmsendinformation; });
    // A window already open is returned as it is: the new job is not loaded, and the send under
    // way goes on.
    if (opened.fresh && opened.form && !opened.form->Form_Load(job))
        return nullptr;
    return slot.data();
}

} // namespace kv::hoexchange
