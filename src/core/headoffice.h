#pragma once

// The live link to the head office: where it is, its time limits, ping, the session's shared
// connection (the live pull reads through it), the link indicator's colours and the new-challan
// check. The screens' calls go through the session's sender (headofficesender.h), never on
// the window's thread.

#include "platform/db/database.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>

class QWidget;

// True when the head-office server at the address accepts a connection within a second.
bool korv_PingHost(const QString &address);
// Opens (or confirms) the session's shared head-office connection, gHeadOfficeConnection, on
// the calling thread; sets gHeadOfficeOnline to the result. Only the live pull, a clerk's
// explicit long work, waits for it on the window's thread.
bool korv_ConnectHeadOffice();
// Sets gSyncInterval, the minute of the hour of the new-challan check.
void korv_ComputeSyncInterval();
// While the link answered (gHeadOfficeOnline): hands the sender the comparison of the challans
// the head office issued to the shop with those it received; when they differ, the main
// window's "Preview Shop Challan" button shows (the action "havrel.showChallanButton").
void korv_CheckNewChallans();

namespace kv::core {

// How long the head office is waited for: a connection, its login included (as long as
// before the sender), and the answer to each statement sent to it (a call, a read). The ping
// waits kHeadOfficePingMs. A call not answered within its limit is given up, its connection
// with it, and counts as the link gone: what was kept for it stays kept.
inline constexpr int kHeadOfficeConnectSeconds = 15;
inline constexpr int kHeadOfficeAnswerSeconds = 15;
inline constexpr int kHeadOfficePingMs = 1000;

struct HeadOfficeLimits
{
    int connectSeconds = kHeadOfficeConnectSeconds;
    int answerSeconds = kHeadOfficeAnswerSeconds;
};
// The limits in force: the shop's, unless a test set shorter ones.
HeadOfficeLimits headOfficeLimits();
// For tests (a silent stand-in is not waited for 15 seconds); {} gives the shop's back.
void setHeadOfficeLimits(const HeadOfficeLimits &limits);

// Where the head office is, as the session and the settings say now: its address
// (gHeadOfficeServer), its port and its login ([HeadOffice]), with the limits in force. Read on
// the window's thread when work is handed to the sender.
struct HeadOfficeTarget
{
    QString host;
    int port = 0;
    kv::db::ConnectionSpec spec;
};
HeadOfficeTarget headOfficeTarget();
// Whether the target's server takes a connection within kHeadOfficePingMs.
bool pingHeadOffice(const HeadOfficeTarget &target);

// The minute of the hour of the new-challan check on a date, for a program revision (the
// last part of its version). May be negative: then no minute matches that day.
int syncMinute(const QDate &date, int revision);

// Green of a connected link indicator (0, 192, 0); red otherwise.
QColor headOfficeGreen();
QColor headOfficeRed();

// Runs one head-office procedure with its arguments bound in order, on `office`. The name is
// letters, digits and underscores only. Throws kv::db::DbError when the name is refused, the
// connection is not open, the head office rejects the call or does not answer in time.
void callHeadOfficeProcedure(const kv::db::Database &office,
                             const QString &procedure,
                             const QVariantList &arguments);
// The same on the session's shared connection (gHeadOfficeCommand).
void callHeadOfficeProcedure(const QString &procedure, const QVariantList &arguments);

} // namespace kv::core
