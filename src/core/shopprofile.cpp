/*
 * Reads the shop's stored settings and builds the captions and fixed texts shown to the user. The
 * query functions go to the database they are given, while shopProfile and what rests on it see
 * only gAppConfig, which must have been loaded before.
 */
#include "shopprofile.h"

#include "session.h"

#include "platform/outsidewords.h"

namespace kv::core {

kv::db::RecordSet readShopProfile(kv::db::Database &db)
{
    return db.query(QStringLiteral("Select *from AppConfigure"));
}

QString chainCode(kv::db::Database &db)
{
    const kv::db::RecordSet r = db.query(QStringLiteral("SELECT hoInitial FROM sysinfo"));
    return r.eof() ? QString() : r.field(0).toString();
}

QString shownHeadOfficeName(const QString &stored)
{
    return kv::outsideWords(stored, kv::kOutsideValueShown);
}

// Scans the first row's column names without regard to case; the first match wins. Null stands for
// no loaded profile as well as for an unknown column.
QVariant shopProfile(const QString &column)
{
    if (gAppConfig.isEmpty())
        return QVariant();
    for (int i = 0; i < gAppConfig.fieldCount(); ++i) {
        if (gAppConfig.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return gAppConfig.value(0, i);
    }
    return QVariant();
}

QString shopProfileText(const QString &column)
{
    return shopProfile(column).toString();
}

// "Abc - North" gives "Abc " and " North": the blanks stay until mainWindowCaption trims the first
// part. An empty name gives one empty part, not an empty list.
QStringList splitShopName(const QString &shopName)
{
    return shopName.split(QLatin1Char('-'));
}

QString programCopyright()
{
    return QStringLiteral("Copyright \u00A9 Kelvora. All rights reserved");
}

QString legalCopyright()
{
    return programCopyright();
}

QString contactEmail()
{
    return QStringLiteral("support@kelvora.invalid");
}

QString mainWindowCaption(const QStringList &shopNameParts, const QString &mark)
{
    const QString company = shopNameParts.isEmpty() ? QString() : shopNameParts.first().trimmed();
    return company + mark + QLatin1Char(' ') + productName();
}

QString mainCaption(const QString &companyPart, const QString &mark)
{
    return mainWindowCaption(QStringList {companyPart}, mark);
}

QString mainCaptionFromProfile()
{
    const QString company = gShopNameParts.isEmpty() ? QString() : gShopNameParts.first();
    return mainCaption(company, shopProfile(QStringLiteral("Smark")).toString());
}

QString displayMessage(const QString &caption)
{
    return caption + QLatin1Char(' ') + programCopyright() + QStringLiteral(". ");
}

} // namespace kv::core
