#pragma once

// The rows of a small result (Database::query), held whole: read by position or name and
// walked as often as wanted. Many rows are walked with kv::db::Cursor (cursor.h) instead.

#include "platform/money.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kv::db {

class RecordStore;
class Cursor;

// The rows of a query (Database::query), read by position and by name. Walks like the record
// sets the screens were written against: eof(), moveNext(). A snapshot: one shared header and
// the rows' values packed together, cheap to copy (copies share the rows and keep a place of
// their own).
class RecordSet
{
public:
    RecordSet();
    RecordSet(QSqlRecord header, std::vector<QSqlRecord> rows);
    ~RecordSet();
    RecordSet(const RecordSet &);
    RecordSet(RecordSet &&) noexcept;
    RecordSet &operator=(const RecordSet &);
    RecordSet &operator=(RecordSet &&) noexcept;

    bool isEmpty() const;
    int recordCount() const;
    int fieldCount() const { return header().count(); }
    QString fieldName(int index) const { return header().fieldName(index); }
    int indexOf(const QString &name) const { return header().indexOf(name); }

    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveNext();
    void move(int row);
    int position() const;

    // Current row. Throws DbError at the end of the set or for an unknown field.
    QVariant field(int index) const;
    QVariant field(const QString &name) const;
    // Typed reads of the current row, as the names say: field(index).toString(),
    // .toLongLong(), .toDouble(), .isNull() and Money::fromVariant(field(index)) (what
    // kv::db::Cursor's reads of the same names give). Throw as field() does.
    QString text(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;
    bool isNull(int index) const;
    kv::Money money(int index) const;
    QVariant operator[](int index) const { return field(index); }
    QVariant operator[](const QString &name) const { return field(name); }

    // Any row, without moving.
    QVariant value(int row, int index) const;
    QVariant value(int row, const QString &name) const;

    const QSqlRecord &header() const;

private:
    friend class Database;
    friend class Cursor; // a server's walk holds the rest of its rows as a static set
    explicit RecordSet(std::shared_ptr<const RecordStore> store);

    int checkedIndex(const QString &name) const;
    void checkField(int index) const;

    std::shared_ptr<const RecordStore> m_store;
    size_t m_pos = 0;
};

} // namespace kv::db
