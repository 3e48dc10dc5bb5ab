/*
 * Opens a test database and points the program's global shop connection and command at it, so code
 * under test and the helpers here work on the same connection. Because that connection is shared,
 * only one session should be alive at a time. Check ok() before using the helpers.
 */
#include "support/shops/shopsession.h"

#include "core/session.h"

namespace kv::test {

ShopSession::ShopSession(EngineUnderTest engine)
    : m_db(engine)
{
    if (m_db.ok() && gShopConnection.open(m_db.spec()))
        gShopCommand.setActiveConnection(&gShopConnection);
}

ShopSession::~ShopSession()
{
    // The body of a destructor runs before its members are destroyed, so the connection is closed
    // while m_db still exists.
    gShopConnection.close();
}

bool ShopSession::ok() const
{
    return m_db.ok() && gShopConnection.isOpen();
}

QString ShopSession::error() const
{
    return m_db.error() + gShopConnection.errorText();
}

kv::db::Database &ShopSession::db()
{
    return gShopConnection;
}

void ShopSession::insert(const QString &table, const QStringList &columns,
                         const QVariantList &values)
{
    // One mark per column, so `values` must have as many entries as `columns`.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    gShopConnection.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, columns.join(QLatin1Char(',')),
                                  marks.join(QLatin1Char(','))),
                         values);
}

QVariant ShopSession::value(const QString &sql, const QVariantList &values)
{
    return gShopConnection.scalar(sql, values);
}

QVariantList ShopSession::row(const QString &sql, const QVariantList &values)
{
    const kv::db::RecordSet rs = gShopConnection.query(sql, values);
    QVariantList out;
    if (rs.eof())
        return out;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        // SQLite hands dates back as their text.
        const QDate date = QDate::fromString(rs.field(i).toString(), Qt::ISODate);
        // Goes by the value, not the column: a text "2024-01-01" also comes out as a QDate.
        out << (date.isValid() ? QVariant(date) : rs.field(i));
    }
    return out;
}

int ShopSession::count(const QString &table)
{
    return gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

} // namespace kv::test
