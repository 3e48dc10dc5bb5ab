// The live link to the head office's database: reachability, the one shared connection,
// the procedure calls every mirroring screen makes, the sync minute and the new-challan
// check. The login comes from the settings file, group [HeadOffice]; the host is
// gHeadOfficeServer.

#include "headoffice.h"

#include "screens.h"
#include "session.h"
#include "shopprofile.h"

#include "platform/clock.h"
#include "platform/net/netprobe.h"
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

using kv::db::Engine;

constexpr int kPingTimeoutMs = 1000;
constexpr int kConnectTimeoutSeconds = 15;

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
    spec.connectTimeoutSeconds = kConnectTimeoutSeconds;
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

void letWindowEventsRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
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

void callHeadOfficeProcedure(const QString &procedure, const QVariantList &arguments)
{
    // The name cannot be bound: only plain names are accepted.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plainName.match(procedure).hasMatch())
        throw kv::db::DbError(
            QStringLiteral("'%1' is not the name of a head-office procedure.").arg(procedure));
    const kv::db::Database *db = gHeadOfficeCommand.activeConnection();
    if (!db || !db->isOpen())
        throw kv::db::DbError(
            QStringLiteral("Operation is not allowed when the object is closed."));

    const QString sql
        = db->dialect().procedureCall(QStringLiteral("dbo"), procedure, int(arguments.size()));
    if (sql.isEmpty())
        throw kv::db::DbError(QStringLiteral("The head office is not a file database."));
    gHeadOfficeCommand.execute(sql, arguments);
}

} // namespace kv::core

bool korv_PingHost(const QString &address)
{
    return kv::net::acceptsConnection(address, headOfficePort(), kPingTimeoutMs);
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
    // Without an open link there is nothing to compare: the check waits for a later minute.
    if (!gHeadOfficeConnection.isOpen() || gAppConfig.eof())
        return;
    // Set first: a clock tick handled while the check waits must not start a second one.
    gChallanCheckDone = true;
    letWindowEventsRun();
    try {
        const QVariant issued = gHeadOfficeConnection.scalar(
            QStringLiteral("SELECT dbo.ShopBill(?)"), {kv::core::shopProfileText(QStringLiteral("Slicensesno"))});
        letWindowEventsRun();
        const QVariant received = gShopConnection.scalar(
            QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT Billno FROM ReceiveProduct) "
                           "received"));
        if (issued.isNull())
            return;
        if (issued.toDouble() != received.toDouble())
            kv::core::runAction(QStringLiteral("havrel.showChallanButton"));
    } catch (const kv::db::DbError &) {
        // A link lost during the check: the sale screen goes on undisturbed.
    }
}
