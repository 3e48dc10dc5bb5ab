#pragma once

// Shared routines that screens and report designs all over the program call directly.

#include <QString>

#include <cstdint>

namespace kv::db {
class Database;
}

namespace kv::core {

// The longest e-mail address there is (254 characters); a box for one cuts nothing, and its
// save refuses a longer text, naming the box.
inline constexpr int kEmailAddressChars = 254;

// One more than the highest bill number (SBillno) of the shop table, 7 digits ("0000001"
// for an empty table). Throws kv::db::DbError for a name that is not a shop table.
QString nextBillNumber(kv::db::Database &db, const QString &billTable);

} // namespace kv::core

// Sets gNextBillNo to the next bill number of the table in gBillTable (on the shop
// connection).
void zunik_NextBillNumber();
// Leading zeros to 7 characters; the argument is rewritten with the same value.
QString zunik_PadBillNumber(QString &text);
// True when the computer has a connection to the internet; the flags are written back.
bool zunik_IsInternetConnected(std::int16_t &flags);
// True when the text has the form of an e-mail address.
bool zunik_IsValidEmail(const QString &text);
// The completed employee code; the argument is rewritten with the same value.
QString zunik_ExpandEmployeeCode(QString &typed);
// Sets gCashMemoReport to the shop's cash memo design (by the company part of the shop
// name), or to nothing.
void zunik_SelectCashMemo(const QString &billNo = QString());
// A whole amount in English words.
QString zunik_AmountInWords(const QString &amount);

namespace kv::core {
// The internet-connection test behind zunik_IsInternetConnected; tests replace it.
// nullptr restores the built-in probe.
using InternetProbe = bool (*)(std::int16_t &flags);
void setInternetProbe(InternetProbe probe);

// The rules behind zunik_ExpandEmployeeCode and zunik_SelectCashMemo, without the session.
QString expandEmployeeCode(const QString &typed, const QString &shopInitial);
// The cash memo design of a company part of the shop name ("" for none).
QString cashMemoDesign(const QString &companyPart);
} // namespace kv::core
