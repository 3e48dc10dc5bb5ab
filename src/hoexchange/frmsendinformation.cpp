#include "frmsendinformation.h"

#include "exchangefiles.h"
#include "frmreciveproduct.h"
#include "receivecommand.h"
#include "senddispatch.h"

#include "core/hoaddress.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

using namespace kv::hoexchange;

namespace {

const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(3, 3);

QTimer *timer(QObject *parent, const char *name, int interval, bool single = false)
{
    auto *t = new QTimer(parent);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    t->setSingleShot(single);
    return t;
}

} // namespace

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
    connect(Timer1, &QTimer::timeout, this, &frmsendinformation::Timer1_Timer);
    connect(timercopy, &QTimer::timeout, this, &frmsendinformation::timercopy_Timer);
    connect(startprocess, &QTimer::timeout, this, &frmsendinformation::startprocess_Timer);
    connect(startcopy, &QTimer::timeout, this, &frmsendinformation::startcopy_Timer);
}

bool frmsendinformation::Form_Load(const SendJob &job)
{
    m_job = job;
    QString hoName;
    try {
        hoName = gShopConnection.scalar(QStringLiteral("SELECT hoName FROM sysinfo")).toString();
    } catch (const kv::db::DbError &) {
    }
    lblcopyfile->setText(QStringLiteral("From '") + job.shopName + QStringLiteral("' To '") + hoName
                         + QStringLiteral(" HQ'"));
    const std::optional<SendPace> pace = sendPaceFor(int(job.range.first.daysTo(job.range.last)));
    if (!pace) {
        kv::ui::tell(this, spanTooLongNotice());
        kv::ui::closeWhole(this);
        return false;
    }
    m_pacer = std::make_unique<SendPacer>(*pace);
    lblctdisplay->setText(m_pacer->countdown());
    ProgressBar1->setValue(0);
    Timer1->start();
    timercopy->start();
    return true;
}

void frmsendinformation::Timer1_Timer()
{
    m_pacer->countdownTick();
    lblctdisplay->setText(m_pacer->countdown());
    timercopy->setInterval(m_pacer->progressInterval());
    Timer1->setInterval(m_pacer->countdownInterval());
}

void frmsendinformation::timercopy_Timer()
{
    const SendPacer::ProgressTick t = m_pacer->progressTick();
    if (t == SendPacer::ProgressTick::Close) {
        timercopy->stop();
        kv::ui::closeWhole(this);
        return;
    }
    ProgressBar1->setValue(int(m_pacer->bar()));
    if (t == SendPacer::ProgressTick::StartGathering)
        startprocess->start();
}

void frmsendinformation::startprocess_Timer()
{
    startprocess->stop();
    QCoreApplication::processEvents();
    try {
        writeSendPacket(gShopConnection, outgoingPacket(m_job.shopName), m_job.range);
    } catch (const GatherFailure &f) {
        // Nothing goes out of a packet that is not whole.
        kv::ui::tell(this, kv::ui::Notice {f.message(), {}, kv::ui::Icon::Critical, {}});
        kv::ui::closeWhole(this);
        return;
    }
    m_gathered = true;
    startcopy->start();
}

void frmsendinformation::startcopy_Timer()
{
    if (!m_pacer->dispatchDue())
        return;
    startcopy->stop();
    m_dispatched = true;
    dispatch();
}

void frmsendinformation::dispatch()
{
    const QString &medium = m_job.medium;
    if (medium == QLatin1String("By Pen Drive")) {
        QString error;
        if (!copyFolderInto(outgoingFolder(m_job.shopName), m_job.driveRoot, &error))
            kv::ui::msgBox(error, kv::ui::Icon::Critical);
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

void frmsendinformation::upload()
{
    StagedPacket staged;
    QString error;
    QByteArray request;
    const QUrl server = QUrl::fromUserInput(kv::core::exchangeWebServer());
    const QString host = server.host();
    if (stagePacket(outgoingFolder(m_job.shopName), m_job.shopName, &staged, &error)) {
        QFile f(staged.archive);
        if (!f.open(QIODevice::ReadOnly))
            error = f.errorString();
        else try {
            const QString hoInitial = gShopConnection.scalar(QStringLiteral("SELECT hoInitial FROM sysinfo")).toString();
            request = buildPostRequest(f.readAll(), host, uploadPath(hoInitial), QStringLiteral("file"),
                                       uploadFileName(m_job.shopName), archiveContentType(), randomBoundary(32));
        } catch (const kv::db::DbError &e) {
            error = e.text();
        }
    }
    if (request.isEmpty()) {
        kv::ui::msgBox(error, kv::ui::Icon::Exclamation, kv::ui::Buttons::Ok, QStringLiteral("ERROR"));
        return;
    }
    // The upload outlives the window: it ends on the server's answer.
    auto *up = new HttpUpload(qApp);
    connect(up, &HttpUpload::finished, up, [up, staged] {
        if (up->delivered())
            removeStaging(staged);
        else
            kv::ui::msgBox(up->failure(), kv::ui::Icon::Exclamation, kv::ui::Buttons::Ok, QStringLiteral("ERROR"));
        up->deleteLater();
    });
    up->start(host, quint16(server.port(80)), request);
}

void frmsendinformation::mail()
{
    StagedPacket staged;
    QString error;
    if (!stagePacket(outgoingFolder(m_job.shopName), m_job.shopName, &staged, &error)) {
        kv::ui::msgBox(error, kv::ui::Icon::Critical);
        return;
    }
    bool sent = false;
    try {
        const kv::mail::SmtpAccount account = packetMailAccount(gShopConnection);
        const kv::mail::OutgoingMail message =
            packetMail(gShopConnection, m_job.shopName, staged.archive, kv::clock::today(), mailDateFormat());
        sent = kv::mail::sendMail(account, message, &error);
    } catch (const kv::db::DbError &e) {
        error = e.text();
    }
    if (!sent) {
        kv::ui::msgBox(error, kv::ui::Icon::Critical);
        return;
    }
    kv::ui::msgBox(mailSentMessage(), kv::ui::Icon::Information);
    removeStaging(staged);
}

void frmsendinformation::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    timercopy->stop();
    startprocess->stop();
    startcopy->stop();
    setExchangeControlsEnabled(true);
    if (isFolderName(m_job.shopName))
        QDir(outgoingFolder(m_job.shopName)).removeRecursively();
    event->accept();
}

namespace kv::hoexchange {

frmsendinformation *openSendingWindow(const SendJob &job)
{
    QPointer<frmsendinformation> &slot = kv::ui::theOne<frmsendinformation>();
    const auto opened = kv::ui::openOne(slot, kPlace, [] { return new frmsendinformation; });
    if (opened.fresh && opened.form && !opened.form->Form_Load(job))
        return nullptr;
    return slot.data();
}

} // namespace kv::hoexchange
