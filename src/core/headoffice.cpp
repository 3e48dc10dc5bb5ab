// The live link to the head office's database: where it is and its limits, reachability, the
// session's shared connection, the procedure call every mirroring screen makes, the sync minute
// and the new-challan check. The login comes from the settings file, group [HeadOffice]; the
// host is gHeadOfficeServer.

#include "headoffice.h"

#include "headofficesender.h"
#include "screens.h"
#include "session.h"
#include "shopprofile.h"

#include "platform/clock.h"
#include "platform/net/netprobe.h"
#include "platform/programfolder.h"

#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <memory>

namespace {

using kv::db::Engine;

std::atomic<int> g_connectSeconds {0};
std::atomic<int> g_answerSeconds {0};

Engine headOfficeEngine()
{
    const QString name
        = kv::setting(QStringLiteral("HeadOffice/Engine"), QStringLiteral("SqlServer"))
              .toString()
              .trimmed();
    if (name.compare(QLatin1String("Postgres"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        return Engine::Postgres;
    return Engine::SqlServer;
}

int headOfficePort()
{
    const int fallback = headOfficeEngine() == Engine::Postgres ? 5432 : 1433;
    bool ok = false;
    const int port = kv::setting(QStringLiteral("HeadOffice/Port"), fallback).toInt(&ok);
    return ok && port > 0 ? port : fallback;
}

kv::db::ConnectionSpec headOfficeSpec()
{
    kv::db::ConnectionSpec spec;
    spec.engine = headOfficeEngine();
    spec.host = gHeadOfficeServer.trimmed();
    spec.port = headOfficePort();
    spec.database
        = kv::setting(QStringLiteral("HeadOffice/Database"), QStringLiteral("MIS")).toString();
    spec.odbcDriver
        = kv::setting(QStringLiteral("HeadOffice/OdbcDriver"), QStringLiteral("FreeTDS"))
              .toString();
    spec.user = kv::setting(QStringLiteral("HeadOffice/Login"), QStringLiteral("sa")).toString();
    spec.password = kv::setting(QStringLiteral("HeadOffice/Password")).toString();
    const kv::core::HeadOfficeLimits limits = kv::core::headOfficeLimits();
    spec.connectTimeoutSeconds = limits.connectSeconds;
    spec.answerLimitSeconds = limits.answerSeconds;
    spec.shownAs = QStringLiteral("the head office's server");
    return spec;
}

// n / d rounded to the nearest whole number, a half to the even one (n >= 0, d > 0).
int divideToEven(int n, int d)
{
    const int q = n / d, r = n % d;
    if (2 * r > d || (2 * r == d && q % 2 != 0))
        return q + 1;
    return q;
}

} // namespace

namespace kv::core {

int syncMinute(const QDate &date, int revision)
{
    int s = date.day() + date.month() + date.year() % 100;
    if (s >= 60)
        s = divideToEven(s, 2);
    const int weekday = date.dayOfWeek() % 7 + 1; // Sunday 1 ... Saturday 7
    s += weekday % 2 != 0 ? revision : -revision;
    if (s >= 100)
        s = divideToEven(s, 4);
    else if (s >= 60)
        s = divideToEven(s, 2);
    return s;
}

QColor headOfficeGreen()
{
    return QColor(0, 192, 0);
}

QColor headOfficeRed()
{
    return QColor(255, 0, 0);
}

HeadOfficeLimits headOfficeLimits()
{
    HeadOfficeLimits limits;
    if (const int connect = g_connectSeconds.load(); connect > 0)
        limits.connectSeconds = connect;
    if (const int answer = g_answerSeconds.load(); answer > 0)
        limits.answerSeconds = answer;
    return limits;
}

void setHeadOfficeLimits(const HeadOfficeLimits &limits)
{
    const HeadOfficeLimits shop;
    g_connectSeconds.store(limits.connectSeconds == shop.connectSeconds ? 0
                                                                        : limits.connectSeconds);
    g_answerSeconds.store(limits.answerSeconds == shop.answerSeconds ? 0 : limits.answerSeconds);
}

HeadOfficeTarget headOfficeTarget()
{
    return {gHeadOfficeServer.trimmed(), headOfficePort(), headOfficeSpec()};
}

bool pingHeadOffice(const HeadOfficeTarget &target)
{
    return kv::net::acceptsConnection(target.host, target.port, kHeadOfficePingMs);
}

void callHeadOfficeProcedure(const kv::db::Database &office,
                             const QString &procedure,
                             const QVariantList &arguments)
{
    // The name cannot be bound: only plain names are accepted.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plainName.match(procedure).hasMatch())
        throw kv::db::DbError(
            QStringLiteral("'%1' is not the name of a head-office procedure.").arg(procedure));
    // A connection given up (past its answer limit, or lost) is made again by the call itself.
    const QString sql
        = office.dialect().procedureCall(QStringLiteral("dbo"), procedure, int(arguments.size()));
    if (sql.isEmpty())
        throw kv::db::DbError(
            office.isOpen()
                ? QStringLiteral("The head office is not a file database.")
                : QStringLiteral("Operation is not allowed when the object is closed."));
    office.exec(sql, arguments);
}

void callHeadOfficeProcedure(const QString &procedure, const QVariantList &arguments)
{
    const kv::db::Database *db = gHeadOfficeCommand.activeConnection();
    if (!db)
        throw kv::db::DbError(
            QStringLiteral("Operation is not allowed when the object is closed."));
    callHeadOfficeProcedure(*db, procedure, arguments);
}

} // namespace kv::core

bool korv_PingHost(const QString &address)
{
    return kv::net::acceptsConnection(address, headOfficePort(), kv::core::kHeadOfficePingMs);
}

bool korv_ConnectHeadOffice()
{
    if (!korv_PingHost(gHeadOfficeServer)) {
        gHeadOfficeOnline = false;
        return false;
    }
    if (gHeadOfficeConnection.isOpen()) {
        gHeadOfficeOnline = true;
        return true;
    }
    // A refused login or a missing catalogue is as silent as a server that does not answer.
    if (!gHeadOfficeConnection.open(headOfficeSpec())) {
        gHeadOfficeOnline = false;
        return false;
    }
    gHeadOfficeCommand.setActiveConnection(&gHeadOfficeConnection);
    gHeadOfficeOnline = true;
    korv_ComputeSyncInterval();
    return true;
}

void korv_ComputeSyncInterval()
{
    gSyncInterval = std::int16_t(kv::core::syncMinute(kv::clock::today(), KELVORA_VERSION_PATCH));
}

void korv_CheckNewChallans()
{
    // Without a link that answered there is nothing to compare: the check waits for a later
    // minute.
    if (!gHeadOfficeOnline || gAppConfig.eof() || !gShopConnection.isOpen())
        return;
    // Set first: a clock tick handled while the check goes must not start a second one.
    gChallanCheckDone = true;
    const QString shopNo = kv::core::shopProfileText(QStringLiteral("Slicensesno"));
    const kv::core::HeadOfficeTarget target = kv::core::headOfficeTarget();
    const kv::db::ConnectionSpec shopSpec = gShopConnection.spec();
    auto differ = std::make_shared<bool>(false);
    kv::core::headOfficeSender().hand(
        [=](kv::core::SenderLine &line) {
            kv::db::Database *office = line.office(target);
            kv::db::Database *shop = office ? line.shop(shopSpec) : nullptr;
            if (!shop)
                return;
            // A link lost during the check: the sale screen goes on undisturbed.
            const QVariant issued
                = office->scalar(QStringLiteral("SELECT dbo.ShopBill(?)"), {shopNo});
            const QVariant received = shop->scalar(
                QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT Billno FROM ReceiveProduct) "
                               "received"));
            *differ = !issued.isNull() && issued.toDouble() != received.toDouble();
        },
        [differ] {
            if (*differ)
                kv::core::runAction(QStringLiteral("havrel.showChallanButton"));
        });
}
