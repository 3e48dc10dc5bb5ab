#include "machinesettings.h"

namespace kv::core {

namespace {

bool hasOwnRow(kv::db::Database &db, const QString &computerName)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM MSysDV WHERE ComputerName = ?"),
                     {computerName})
               .toInt()
        > 0;
}

// The first row by computer name (a table without a key of its own: the engine's row address
// tells rows of one name apart; it is not kept by an update, so it never leads).
QString firstRowCondition(kv::db::Database &db)
{
    const QString id = db.dialect().rowId();
    return id + QStringLiteral(" = (")
        + db.dialect().selectFirst(1, id + QStringLiteral(" FROM MSysDV ORDER BY "
                                                          "COALESCE(ComputerName, ''), ")
                                          + id)
        + QLatin1Char(')');
}

} // namespace

kv::db::RecordSet readMachineSettings(kv::db::Database &db, const QString &computerName,
                                      const QString &columns)
{
    if (hasOwnRow(db, computerName))
        return db.query(QStringLiteral("SELECT ") + columns
                            + QStringLiteral(" FROM MSysDV WHERE ComputerName = ?"),
                        {computerName});
    return db.query(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM MSysDV WHERE ")
                    + firstRowCondition(db));
}

int writeMachineSettings(kv::db::Database &db, const QString &computerName,
                         const QString &assignments, const QVariantList &values)
{
    if (hasOwnRow(db, computerName))
        return db.exec(QStringLiteral("UPDATE MSysDV SET ") + assignments
                           + QStringLiteral(" WHERE ComputerName = ?"),
                       QVariantList(values) << computerName);
    return db.exec(QStringLiteral("UPDATE MSysDV SET ") + assignments + QStringLiteral(" WHERE ")
                       + firstRowCondition(db),
                   values);
}

} // namespace kv::core
