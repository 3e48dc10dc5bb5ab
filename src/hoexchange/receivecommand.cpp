#include "receivecommand.h"

#include "frmreceive_date.h"
#include "frmreciveproduct.h"
#include "receivegoods.h"

#include "core/hoaddress.h"
#include "core/session.h"
#include "core/shell/havrel.h"
#include "core/zunik.h"

#include "platform/programfolder.h"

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
    account.requireTls = kv::setting(QStringLiteral("Exchange/Pop3RequireTls"), false).toBool();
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

FetchResult zunik_DownloadPacketByHttp(const QString &archive)
{
    const QString hoInitial
        = gShopConnection.scalar(QStringLiteral("SELECT hoInitial FROM sysinfo")).toString();
    return downloadGoodsArchive(goodsArchiveUrl(kv::core::exchangeWebServer(), hoInitial, gPacketName),
                                archive, packetLimits().maxArchiveBytes);
}

FetchResult zunik_ReceivePacketByMail(const QString &archive)
{
    askReceiveDate();
    return receiveGoodsMail(exchangeMailbox(gShopConnection), gAppConfig.field(1).toString(),
                            gReceiveDate, mailDateFormat(), archive, packetLimits().maxArchiveBytes);
}

void havrel_mRecieveProduct_Click()
{
    gPacketName = gAppConfig.isEmpty() ? QString() : gAppConfig.field(1).toString();
    gExchangeDirection = QStringLiteral("0");
    ReceiveRoads roads;
    roads.medium = mediumOf(gTransferMedia);
    roads.shopName = gPacketName;
    roads.internetConnected = [] {
        std::int16_t flags = 2;
        return zunik_IsInternetConnected(flags);
    };
    roads.fetch = [medium = roads.medium](const QString &archive) {
        return medium == Medium::Email ? zunik_ReceivePacketByMail(archive)
                                       : zunik_DownloadPacketByHttp(archive);
    };
    roads.volumes = &currentVolumes;

    ReceiveOutcome outcome;
    try {
        outcome = receiveGoods(gShopConnection, gExchangeConnection, roads);
    } catch (const kv::db::DbError &e) {
        outcome.notice = kv::ui::Notice {e.text(), {}, kv::ui::Icon::Critical, {}};
    }
    // The mail road's date dialog showed the busy pointer.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (outcome.notice) {
        setExchangeControlsEnabled(true);
        kv::ui::tell(havrel_instance(false), *outcome.notice);
        return;
    }
    gExchangeCommand.setActiveConnection(&gExchangeConnection);
    setExchangeControlsEnabled(false);
    openReceivingWindow(*outcome.session);
}
