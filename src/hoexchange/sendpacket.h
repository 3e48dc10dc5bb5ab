#pragma once

// The send packet: the shop's records of a date range, table after table, in the tables the
// head office reads by position (each declared once, with the step that fills it, in
// sendpacket.cpp). A SQLite file made afresh for every send; dates travel
// as ISO text, amounts as numbers.

#include "exchangefiles.h"

#include <QDate>
#include <QString>

#include <stdexcept>
#include <vector>

namespace kv::hoexchange {

struct SendRange
{
    QDate first;
    QDate last;           // both ends included
    QString shopNumber;   // column 0 of the shop profile
    QString shopInitial;  // column 6 of the shop profile, before every prefixed bill number
};

// A step of the gathering that could not be done: nothing of the packet is kept. Thrown
// around the database's failure that stopped it (std::throw_with_nested), so that the net
// under the window tells why in plain words; what() names the step and its table.
class GatherFailure : public std::runtime_error
{
public:
    GatherFailure(int step, QString table, QString reason);
    int step() const { return m_step; }
    const QString &table() const { return m_table; }
    const QString &reason() const { return m_reason; }

private:
    int m_step;
    QString m_table;
    QString m_reason;
};

// The packet tables as their steps declare them, in the order the gathering fills them.
const std::vector<PacketTable> &sendPacketTables();

// The initial followed by the bill number completed to seven digits (123 -> "XY0000123");
// a number of seven or more digits stays as it is.
QString prefixedBill(const QString &initial, const QVariant &billNumber);

// Fills the empty send packet open on `packet` from the shop database, in one transaction:
// either every step's rows are there or none. Reads the shop only. Throws GatherFailure.
void gatherSendData(kv::db::Database &shop, kv::db::Database &packet, const SendRange &range);

// Makes the send packet at `path` (replacing the file there) and fills it. On a failure the
// file is removed and GatherFailure thrown.
void writeSendPacket(kv::db::Database &shop, const QString &path, const SendRange &range);

} // namespace kv::hoexchange
