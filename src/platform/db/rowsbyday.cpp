/*
 * Serves rows a day at a time from one of two cursors; the constructor keeps the day's cursor if
 * it is native, else the period's. With the first, startDay() binds the day and next() steps it.
 * With the second, next() reads on to the day and holds a later day's row until that day is asked
 * for.
 */
#include "rowsbyday.h"

namespace kv::db {

RowsByDay::RowsByDay(const Database &db, const QString &table, const QString &dayColumn,
                     const QString &columns, const QString &orderInDay, const QDate &first,
                     const QDate &last)
    : m_day(std::make_unique<Cursor>(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                             .arg(columns, table, dayColumn, orderInDay)))
{
    if (m_day->isNative())
        return;
    m_day.reset();
    m_period = std::make_unique<Cursor>(
        db, QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 BETWEEN ? AND ? ORDER BY %1, %4")
                .arg(dayColumn, columns, table, orderInDay));
    m_period->bind(1, first);
    m_period->bind(2, last);
    m_atRow = readPeriodRow();
}

RowsByDay::~RowsByDay() = default;

void RowsByDay::startDay(std::string_view day)
{
    m_today.assign(day);
    if (m_day)
        m_day->bind(1, QString::fromLatin1(day.data(), qsizetype(day.size())));
}

bool RowsByDay::next()
{
    if (m_day)
        return m_day->next();
    // The row handed out last stays current for column() until this call, so reading on waits
    // until here.
    if (m_handed) {
        m_handed = false;
        m_atRow = readPeriodRow();
    }
    while (m_atRow && m_rowDay < m_today)
        m_atRow = readPeriodRow();
    if (!m_atRow || m_rowDay != m_today)
        return false;
    m_handed = true;
    return true;
}

bool RowsByDay::readPeriodRow()
{
    while (m_inOrder && m_period->next()) {
        const StoredValue day = m_period->column(0);
        if (day.type != StoredValue::Type::Text)
            continue;
        // With 9999-12-31 at hand, 10000-01-01 is the smaller text, so the walk stops for good.
        if (!m_rowDay.empty() && day.bytes < m_rowDay) {
            m_inOrder = false;
            break;
        }
        if (day.bytes != m_rowDay)
            m_rowDay.assign(day.bytes);
        return true;
    }
    return false;
}

} // namespace kv::db
