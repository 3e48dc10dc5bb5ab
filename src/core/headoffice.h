#pragma once

// The live link to the head office: ping, the one connection every screen sends its records
// through, the link indicator rule and the new-challan check.

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>

class QWidget;

// True when the head-office server at the address accepts a connection within a second.
bool korv_PingHost(const QString &address);
// Opens (or confirms) the head-office connection; sets gHeadOfficeOnline to the result.
bool korv_ConnectHeadOffice();
// Sets gSyncInterval, the minute of the hour of the new-challan check.
void korv_ComputeSyncInterval();
// Compares the challans the head office issued to the shop with those it received and shows
// the main window's "Preview Shop Challan" button (the action "havrel.showChallanButton")
// when they differ.
void korv_CheckNewChallans();

namespace kv::core {

// The minute of the hour of the new-challan check on a date, for a program revision (the
// last part of its version). May be negative: then no minute matches that day.
int syncMinute(const QDate &date, int revision);

// Green of a connected link indicator (0, 192, 0); red otherwise.
QColor headOfficeGreen();
QColor headOfficeRed();

// Runs one head-office procedure with its arguments bound in order, on gHeadOfficeCommand.
// The name is letters, digits and underscores only. Throws kv::db::DbError when the name is
// refused, the connection is not open or the head office rejects the call.
void callHeadOfficeProcedure(const QString &procedure, const QVariantList &arguments);

} // namespace kv::core
