#include "headofficequeue.h"

#include "headoffice.h"
#include "headofficesender.h"
#include "session.h"

#include "platform/clock.h"
#include "platform/db/retry.h"
#include "platform/db/storedtime.h"
#include "platform/outsidewords.h"
#include "platform/ui/net.h"

#include <QCoreApplication>
#include <QThread>
#include <QUuid>

#include <map>
#include <memory>

namespace kv::core {

using kv::db::Database;
using kv::db::ListKind;

namespace {

std::map<QString, QueuedCallArguments> &callArguments()
{
    static std::map<QString, QueuedCallArguments> makers;
    return makers;
}

// The calls a round takes at a time: a sender that stops half-way leaves at most these taken.
constexpr int kCallsAtATime = 20;

// A list of texts as one bound value (Dialect::listRows).
QVariantList textList(const Database &db, const QStringList &texts)
{
    std::vector<QVariantList> rows;
    rows.reserve(size_t(texts.size()));
    for (const QString &text : texts)
        rows.push_back({text});
    return db.dialect().listValues({ListKind::Text}, rows);
}

QString textListRows(const Database &db)
{
    return db.dialect().listRows({ListKind::Text});
}

// The link itself went (or was never open, or did not answer in time): no call of the round
// can go now.
bool linkGone(const kv::db::DbError &e, const Database &office)
{
    return e.isConnectionLost() || !office.isOpen();
}

// The statement that keeps the calls of `procedure` for the keys `rows` gives (a SELECT of
// them as c1). One statement: a record kept already stays kept, and one whose call is being
// sent goes again (the call may carry it as it was); one kept meanwhile by a unit of another
// till is the same row (the unique index decides, once that unit has committed).
QString keepCallsSql(const QString &rows)
{
    return QStringLiteral("INSERT INTO HeadOfficeQueue (procedure_name, record_key, queued_at, "
                          "refusals) SELECT ?, l.c1, ?, 0 FROM (%1) l WHERE l.c1 IS NOT NULL ON "
                          "CONFLICT (procedure_name, record_key) DO UPDATE SET taken_by = NULL, "
                          "taken_at = NULL WHERE HeadOfficeQueue.taken_by IS NOT NULL")
        .arg(rows);
}

} // namespace

void queueHeadOfficeCalls(Database &db, const QString &procedure, const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    QStringList once = keys;
    once.removeDuplicates();
    QVariantList values {procedure, kv::clock::now()};
    values << textList(db, once);
    db.exec(keepCallsSql(textListRows(db)), values);
}

kv::db::Statement headOfficeCallsKept(const QString &procedure, const QStringList &keys)
{
    QStringList once = keys;
    once.removeDuplicates();
    // The keys as one list of values: a server plans it faster than a union of selects.
    QStringList rows;
    QVariantList values {procedure, kv::clock::now()};
    for (const QString &key : once) {
        rows << QStringLiteral("(?)");
        values << key;
    }
    return {keepCallsSql(QStringLiteral("SELECT column1 AS c1 FROM (VALUES %1) v")
                             .arg(rows.join(QStringLiteral(", ")))),
            values};
}

void addQueuedCallArguments(const QString &procedure, QueuedCallArguments arguments)
{
    callArguments()[procedure] = std::move(arguments);
}

HeadOfficeQueueRound::HeadOfficeQueueRound()
    : m_name(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // To the whole second, as a file keeps a date and time: a refusal within the round is never
    // stored as earlier than its beginning.
    const QDateTime now = kv::clock::now();
    m_began = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(),
                                          now.time().second()));
}

QueuedCallsSent HeadOfficeQueueRound::sendSome(Database &shop, const Database &office, int most)
{
    QueuedCallsSent done;
    QStringList known;
    for (const auto &[procedure, maker] : callArguments())
        known << procedure;
    if (known.isEmpty() || most <= 0)
        return done;

    // Taken in the transaction that reads them: of tills taking calls at the same moment each
    // takes others (on the server the rows another till holds are passed over; the file's
    // write transaction holds it whole). A call taken by a round that stopped half-way is
    // taken again once it lapsed; one refused since this round began waits for a later round.
    std::vector<std::pair<QString, QString>> taken;
    kv::db::retryTransient(shop, [&] {
        taken.clear();
        const QDateTime now = kv::clock::now();
        const QDateTime lapsed = now.addSecs(-60 * kTakenCallLapseMinutes);
        kv::db::Transaction tx(shop);
        QVariantList values = textList(shop, known);
        values << lapsed << m_began;
        std::vector<std::pair<QString, QString>> free;
        for (kv::db::RecordSet r = shop.query(
                 shop.dialect().selectFirstForUpdateUnheld(
                     most,
                     QStringLiteral("procedure_name, record_key FROM HeadOfficeQueue WHERE "
                                    "procedure_name IN (SELECT c1 FROM (%1) l) AND (taken_by IS "
                                    "NULL OR taken_at < ?) AND (refused_at IS NULL OR refused_at "
                                    "< ?) ORDER BY queued_at, record_key")
                         .arg(textListRows(shop))),
                 values);
             !r.eof();
             r.moveNext())
            free.emplace_back(r.field(0).toString(), r.field(1).toString());
        for (const auto &[procedure, key] : free)
            if (shop.exec(QStringLiteral("UPDATE HeadOfficeQueue SET taken_by = ?, taken_at = ? "
                                         "WHERE procedure_name = ? AND record_key = ? AND "
                                         "(taken_by IS NULL OR taken_at < ?)"),
                          {m_name, now, procedure, key, lapsed})
                == 1)
                taken.emplace_back(procedure, key);
        tx.commit();
    });

    for (const auto &[procedure, key] : taken) {
        if (const std::optional<QVariantList> arguments = callArguments()[procedure](shop, key)) {
            try {
                callHeadOfficeProcedure(office, procedure, *arguments);
            } catch (const kv::db::DbError &e) {
                if (linkGone(e, office)) {
                    // Whether the head office took it is not known: it goes again, with the
                    // rest, when the link answers.
                    shop.exec(QStringLiteral("UPDATE HeadOfficeQueue SET taken_by = NULL, "
                                             "taken_at = NULL WHERE taken_by = ?"),
                              {m_name});
                    done.linkLost = true;
                    return done;
                }
                // Refused: it stays, with the head office's words (on one line, readable and
                // at most kOutsideWordsKept characters, nothing in them that could be a
                // password), for a later round.
                shop.exec(QStringLiteral("UPDATE HeadOfficeQueue SET refusals = "
                                         "COALESCE(refusals, 0) + 1, refused_at = ?, refusal = ?, "
                                         "taken_by = NULL, taken_at = NULL WHERE procedure_name = "
                                         "? AND record_key = ? AND taken_by = ?"),
                          {kv::clock::now(), kv::ui::engineWords(e.text()), procedure, key,
                           m_name});
                ++done.refused;
                continue;
            }
        }
        // Gone, or its record is: unless the record was kept again meanwhile.
        shop.exec(QStringLiteral("DELETE FROM HeadOfficeQueue WHERE procedure_name = ? AND "
                                 "record_key = ? AND taken_by = ?"),
                  {procedure, key, m_name});
        ++done.sent;
    }
    return done;
}

QueuedCallsSent
sendQueuedHeadOfficeCalls(Database &shop, const Database &office, const std::function<bool()> &goOn)
{
    HeadOfficeQueueRound round;
    QueuedCallsSent all;
    for (;;) {
        const QueuedCallsSent some = round.sendSome(shop, office, kCallsAtATime);
        all.sent += some.sent;
        all.refused += some.refused;
        all.linkLost = some.linkLost;
        if (some.linkLost || some.taken() < kCallsAtATime || (goOn && !goOn()))
            return all;
    }
}

void sendQueuedCallsMeanwhile()
{
    auto *app = QCoreApplication::instance();
    // Kept calls of a worker's units wait for the next round.
    if (!app || QThread::currentThread() != app->thread())
        return;
    // Handed over once the window's thread is free again: the unit that kept the call has
    // committed by then, so the round's own connection sees it. A round handed over and not
    // begun yet takes it along.
    HeadOfficeSender &sender = headOfficeSender();
    QMetaObject::invokeMethod(
        &sender,
        [&sender] {
            if (!gHeadOfficeOnline || !gShopConnection.isOpen() || sender.roundWaiting->load())
                return;
            *sender.roundWaiting = true;
            const HeadOfficeTarget target = headOfficeTarget();
            const kv::db::ConnectionSpec shopSpec = gShopConnection.spec();
            sender.hand([waiting = sender.roundWaiting, target, shopSpec](SenderLine &line) {
                *waiting = false;
                const Database *office = line.office(target);
                Database *shop = office ? line.shop(shopSpec) : nullptr;
                // A failure of the shop database (its server lost, say) stops the round: the
                // calls stay kept for the next one.
                if (shop)
                    sendQueuedHeadOfficeCalls(*shop, *office, [&line] { return !line.stopping(); });
            });
        },
        Qt::QueuedConnection);
}

KeptHeadOfficeCalls keptHeadOfficeCalls(Database &db, int shown)
{
    KeptHeadOfficeCalls kept;
    const kv::db::RecordSet counts = db.query(
        QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN refusals > 0 THEN 1 ELSE 0 END) FROM "
                       "HeadOfficeQueue"));
    kept.kept = counts.field(0).toInt();
    kept.refused = counts.field(1).toInt();
    if (kept.refused == 0 || shown <= 0)
        return kept;
    for (kv::db::RecordSet r = db.query(db.dialect().selectFirst(
             shown,
             QStringLiteral("procedure_name, record_key, queued_at, refusals, refused_at, "
                            "SUBSTR(refusal, 1, %1) FROM HeadOfficeQueue WHERE refusals > 0 "
                            "ORDER BY queued_at, record_key")
                 .arg(4 * kv::kOutsideWordsKept)));
         !r.eof();
         r.moveNext())
        kept.refusedShown.push_back({r.field(0).toString(),
                                     r.field(1).toString(),
                                     kv::db::readDateTime(r.field(2)),
                                     r.field(3).toInt(),
                                     kv::db::readDateTime(r.field(4)),
                                     // Words kept whole before they were kept readable.
                                     kv::outsideWords(r.field(5).toString(),
                                                      kv::kOutsideWordsKept)});
    return kept;
}

} // namespace kv::core
