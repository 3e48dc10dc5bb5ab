/*
 * Reads the Bank table for the bank list. A mode word becomes a BankListMode, which modeCondition
 * turns into the filter shared by the full list and the find; both return id and name through
 * rowsOf. chooseBank then fetches the remaining columns for the one id picked.
 */
#include "frmsupplier_list_rules.h"

namespace kv::cashbook {

namespace {

const QString kCardHolder = QStringLiteral("Card Holder");

// The mode picks only the operator; kCardHolder is bound in either case. Deposit and CardDeposit
// thus list the same banks. A NULL BankType meets neither condition.
QString modeCondition(BankListMode mode)
{
    return mode == BankListMode::CardReceive ? QStringLiteral("BankType = ?")
                                             : QStringLiteral("BankType <> ?");
}

QList<BankRow> rowsOf(kv::db::RecordSet rs)
{
    QList<BankRow> rows;
    // Columns go by position, so each query must select the id first and the name second.
    for (; !rs.eof(); rs.moveNext())
        rows << BankRow {rs.field(0).toString(), rs.field(1).toString()};
    return rows;
}

// The find text matched literally: its own %, _ and \ are no wildcards.
QString likePrefix(const QString &text)
{
    // For example 5%_a becomes 5\%\_a%. Empty text gives a lone %, which fits every name that
    // isn't NULL.
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped + QLatin1Char('%');
}

} // namespace

BankListMode bankListMode(const QString &word)
{
    if (word == QLatin1String("Deposit"))
        return BankListMode::Deposit;
    if (word == QLatin1String("Card Deposit"))
        return BankListMode::CardDeposit;
    // The comparison is exact, so "deposit" in lower case or an empty word ends here too.
    return BankListMode::CardReceive;
}

QList<BankRow> listBanks(kv::db::Database &db, BankListMode mode)
{
    return rowsOf(db.query(QStringLiteral("SELECT BankID, BankName FROM Bank WHERE %1 ORDER BY "
                                          "BankID")
                               .arg(modeCondition(mode)),
                           {kCardHolder}));
}

QList<BankRow> findBanks(kv::db::Database &db, BankListMode mode, const QString &findText)
{
    // The ESCAPE character must be the backslash likePrefix adds. The mode's placeholder stands
    // before that of LIKE, and the values follow that order.
    return rowsOf(db.query(QStringLiteral("SELECT BankID, BankName FROM Bank WHERE %1 AND "
                                          "BankName LIKE ? ESCAPE '\\' ORDER BY BankName")
                               .arg(modeCondition(mode)),
                           {kCardHolder, likePrefix(findText)}));
}

std::optional<BankChoice> chooseBank(kv::db::Database &db, const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    const kv::db::RecordSet rs = db.query(
        db.dialect().selectFirst(1, QStringLiteral("AccTitle, BankName, ServiceType, BankType "
                                                   "FROM Bank WHERE BankID = ?")),
        {id});
    if (rs.eof())
        return std::nullopt;
    // The fields follow the order of the SELECT, with the id put in front.
    return BankChoice {id, rs.field(0).toString(), rs.field(1).toString(),
                       rs.field(2).toString(), rs.field(3).toString()};
}

} // namespace kv::cashbook
