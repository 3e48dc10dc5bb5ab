#pragma once

// The shop profile (the one AppConfigure row, loaded into gAppConfig) read by column name,
// and the captions and program texts made from it.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::core {

// Reads the shop profile from the shop database (empty when the shop is not set up).
kv::db::RecordSet readShopProfile(kv::db::Database &db);

// A column of the loaded profile ("Sname", "Smark", "VatRate"...), or null when no profile
// is loaded or it has no such column.
QVariant shopProfile(const QString &column);
// The same as text; empty for none.
QString shopProfileText(const QString &column);

// The chain code (sysinfo's hoInitial) every identity card's code begins with; the member
// discount card and the head office's folder on the exchange web server read it too. Empty
// without a settings row or value.
QString chainCode(kv::db::Database &db);

// The head office's name (sysinfo's hoName) as captions and messages show it: words from
// outside, on one line, cut with "…" at a quoted value's length, control characters shown as
// "�", the marks that turn the text's direction dropped.
QString shownHeadOfficeName(const QString &stored);

// Splits the shop name at every "-" (element 0, trimmed, is the company part).
QStringList splitShopName(const QString &shopName);

// The program's copyright line (the legal-copyright text of its version information).
QString programCopyright();
QString legalCopyright();
QString contactEmail();

// Company part of the shop name (trimmed), the registration mark, one blank and the
// product name: "Pintrov® Kelvora".
QString mainWindowCaption(const QStringList &shopNameParts, const QString &mark);
// The same for one company part.
QString mainCaption(const QString &companyPart, const QString &mark);
// The main window's caption of the shop whose profile is loaded.
QString mainCaptionFromProfile();
// The marquee of the sale and exchange screens: the caption, a blank, the copyright, ". ".
QString displayMessage(const QString &caption);

} // namespace kv::core
