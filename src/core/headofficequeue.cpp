#include "headofficequeue.h"

#include "headoffice.h"
#include "session.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <map>

namespace kv::core {

using kv::db::Database;

namespace {

std::map<QString, QueuedCallArguments> &callArguments()
{
    static std::map<QString, QueuedCallArguments> makers;
    return makers;
}

// The calls one tick of the timer sends at most, and how long it rests between ticks.
constexpr int kCallsPerTick = 20;
constexpr int kTickMs = 200;

} // namespace

void queueHeadOfficeCalls(Database &db, const QString &procedure, const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    const std::vector<kv::db::ListKind> kinds {kv::db::ListKind::Text};
    std::vector<QVariantList> rows;
    rows.reserve(size_t(keys.size()));
    for (const QString &key : keys)
        rows.push_back({key});
    QVariantList values {procedure, kv::clock::now()};
    values << db.dialect().listValues(kinds, rows) << procedure;
    db.exec(QStringLiteral("INSERT INTO HeadOfficeQueue (procedure_name, record_key, queued_at) "
                           "SELECT ?, l.c1, ? FROM (%1) l WHERE NOT EXISTS (SELECT 1 FROM "
                           "HeadOfficeQueue q WHERE q.procedure_name = ? AND q.record_key = l.c1)")
                .arg(db.dialect().listRows(kinds)),
            values);
}

void addQueuedCallArguments(const QString &procedure, QueuedCallArguments arguments)
{
    callArguments()[procedure] = std::move(arguments);
}

int sendQueuedHeadOfficeCalls(Database &shop, int most)
{
    std::vector<std::pair<QString, QString>> kept;
    for (kv::db::RecordSet r = shop.query(shop.dialect().selectFirst(
             most,
             QStringLiteral("procedure_name, record_key FROM HeadOfficeQueue ORDER BY queued_at, "
                            "record_key")));
         !r.eof();
         r.moveNext())
        kept.emplace_back(r.field(0).toString(), r.field(1).toString());
    int sent = 0;
    for (const auto &[procedure, key] : kept) {
        const auto maker = callArguments().find(procedure);
        if (maker == callArguments().end())
            continue; // nothing in this program makes that call: it stays for one that does
        if (const std::optional<QVariantList> arguments = maker->second(shop, key)) {
            try {
                callHeadOfficeProcedure(procedure, *arguments);
            } catch (const kv::db::DbError &) {
                // The head office did not take it: it stays kept, with the rest.
                return sent;
            }
        }
        shop.exec(QStringLiteral("DELETE FROM HeadOfficeQueue WHERE procedure_name = ? AND "
                                 "record_key = ?"),
                  {procedure, key});
        ++sent;
    }
    return sent;
}

void sendQueuedCallsMeanwhile()
{
    static QPointer<QTimer> going;
    auto *app = QCoreApplication::instance();
    if (!app || going)
        return;
    going = new QTimer(app);
    going->setInterval(kTickMs);
    QObject::connect(going.data(), &QTimer::timeout, app, [] {
        bool more = false;
        try {
            more = gHeadOfficeOnline && gHeadOfficeConnection.isOpen() && gShopConnection.isOpen()
                && sendQueuedHeadOfficeCalls(gShopConnection, kCallsPerTick) == kCallsPerTick;
        } catch (const kv::db::DbError &) {
            // The shop database failed (its server lost, say): the calls stay kept for the
            // next start, and the window in use tells the failure at its next action.
        }
        if (!more && going)
            going->deleteLater();
    });
    going->start();
}

} // namespace kv::core
