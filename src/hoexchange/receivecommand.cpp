#include "receivecommand.h"

#include "frmreceive_date.h"
#include "frmreciveproduct.h"
#include "receivegoods.h"

#include "core/hoaddress.h"
#include "core/session.h"
#include "core/shell/havrel.h"
#include "core/zunik.h"

#include "platform/programfolder.h"
#include "platform/ui/net.h"

#include <QApplication>
#include <QLocale>

namespace kv::hoexchange {

kv::mail::Pop3Account exchangeMailbox(kv::db::Database &db)
{
    const kv::db::RecordSet setup = db.query(QStringLiteral("SELECT * FROM MediaSetup"));
    kv::mail::Pop3Account account;
    if (setup.isEmpty())
        return account;
    const QString host = setup.field(1).toString().trimmed();
    const qsizetype colon = host.lastIndexOf(u':');
    bool portOk = false;
    const int port = colon > 0 ? host.mid(colon + 1).toInt(&portOk) : 0;
    account.host = portOk ? host.left(colon) : host;
    account.port = portOk ? port : 110;
    account.user = setup.field(4).toString();
    account.password = setup.field(5).toString();
    account.implicitTls = account.port == 995;
    account.requireTls = kv::setting(QStringLiteral("Exchange/Pop3RequireTls"), true).toBool();
    account.caFile = kv::setting(QStringLiteral("Exchange/Pop3CaFile")).toString();
    return account;
}

QString mailDateFormat()
{
    const QString format = kv::setting(QStringLiteral("Exchange/MailDateFormat")).toString();
    return format.isEmpty() ? QLocale::system().dateFormat(QLocale::ShortFormat) : format;
}

} // namespace kv::hoexchange

using namespace kv::hoexchange;

NetworkFetch zunik_DownloadPacketByHttp()
{
    const QString hoInitial
        = gShopConnection.scalar(QStringLiteral("SELECT hoInitial FROM sysinfo")).toString();
    const QString server = kv::core::exchangeWebServer();
    const QString url = goodsArchiveUrl(server, hoInitial, gPacketName);
    const qint64 maxBytes = packetLimits().maxArchiveBytes;
    return {QStringLiteral("the exchange web server ") + server,
            [url, maxBytes](const QString &archive, const std::atomic<bool> &cancel) {
                return downloadGoodsArchive(url, archive, maxBytes, &cancel);
            }};
}

NetworkFetch zunik_ReceivePacketByMail()
{
    askReceiveDate();
    const kv::mail::Pop3Account account = exchangeMailbox(gShopConnection);
    const QString shopName = gAppConfig.field(1).toString();
    const QDate day = gReceiveDate;
    const QString format = mailDateFormat();
    const qint64 maxBytes = packetLimits().maxArchiveBytes;
    return {QStringLiteral("the exchange mailbox ") + account.host,
            [=](const QString &archive, const std::atomic<bool> &cancel) {
                return receiveGoodsMail(account, shopName, day, format, archive, maxBytes, &cancel);
            }};
}

namespace {

void restorePointer()
{
    // The mail road's date dialog showed the busy pointer.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// The receiving ends before its window opens: the pointer and the controls back.
void giveBack()
{
    restorePointer();
    setExchangeControlsEnabled(true);
}

void refuse(const kv::ui::Notice &notice)
{
    giveBack();
    kv::ui::tell(havrel_instance(false), notice);
}

// Why is the net's to say.
kv::ui::FailureText receiveFailed()
{
    return {QStringLiteral("The goods could not be received"), {}, {}};
}

} // namespace

void havrel_mRecieveProduct_Click()
{
    gPacketName = gAppConfig.isEmpty() ? QString() : gAppConfig.field(1).toString();
    gExchangeDirection = QStringLiteral("0");
    const Medium medium = mediumOf(gTransferMedia);
    if (medium != Medium::PenDrive) {
        // The transfer and the archive check run off the window's thread, in the receiving
        // window that waits for them.
        std::int16_t flags = 2;
        if (!zunik_IsInternetConnected(flags))
            return refuse({noInternetMessage(), {}, kv::ui::Icon::Critical, {}});
        NetworkFetch fetch;
        if (!kv::ui::guarded(havrel_instance(false), receiveFailed(), [&] {
                fetch = medium == Medium::Email ? zunik_ReceivePacketByMail()
                                                : zunik_DownloadPacketByHttp();
            }))
            return giveBack();
        restorePointer();
        setExchangeControlsEnabled(false);
        openReceivingWindowToFetch(gPacketName, fetch.waitingFor, std::move(fetch.fetch));
        return;
    }

    ReceiveRoads roads;
    roads.medium = medium;
    roads.shopName = gPacketName;
    roads.volumes = &currentVolumes;
    ReceiveOutcome outcome;
    if (!kv::ui::guarded(havrel_instance(false), receiveFailed(), [&] {
            outcome = receiveGoods(gShopConnection, gExchangeConnection, roads);
        }))
        return giveBack();
    if (outcome.notice)
        return refuse(*outcome.notice);
    restorePointer();
    gExchangeCommand.setActiveConnection(&gExchangeConnection);
    setExchangeControlsEnabled(false);
    openReceivingWindow(*outcome.session);
}
