/*
 * Decides whether a chosen date range may be sent, and words each refusal as a Notice.
 * checkSendDates judges the dates without touching the database; checkSend builds on it, stores
 * the range, asks the medium and last looks for a sale. The first refusal ends the run, so the
 * order of the tests decides which message the clerk sees.
 */
#include "frmdate_interval_rules.h"

namespace kv::hoexchange {

using kv::ui::Icon;
using kv::ui::Notice;

namespace {

Notice onEndDate(const char *text)
{
    return Notice {QLatin1String(text), {}, Icon::Exclamation, QStringLiteral("dtpenddate")};
}

} // namespace

std::optional<Notice> checkSendDates(const QDate &start, const QDate &end, const QString &medium,
                                     const QDate &today)
{
    if (end < start)
        return onEndDate("Start date may not be gratter than end date.");
    if (medium == QLatin1String("By Pen Drive") && end >= today)
        return onEndDate("End date may not be current date.");
    // daysTo leaves the first day out: 1 January to 1 February is 31 and passes, 2 February is 32
    // and is refused.
    if (start.daysTo(end) > maxSendSpanDays)
        return onEndDate("Date difference may not be allowed to more than 31 days.");
    return std::nullopt;
}

std::optional<Notice>
checkSend(kv::db::Database &shop, const QDate &start, const QDate &end, const QString &medium,
          const QDate &today, const std::function<std::optional<Notice>()> &mediumCheck)
{
    if (auto refusal = checkSendDates(start, end, medium, today))
        return refusal;
    shop.exec(QStringLiteral("UPDATE sysinfo SET start_date = ?, end_date = ?"),
              {start.toString(Qt::ISODate), end.toString(Qt::ISODate)});
    // An empty function skips the medium check.
    if (mediumCheck) {
        if (auto refusal = mediumCheck())
            return refusal;
    }
    // One row is enough to prove a sale; BETWEEN includes both bounds.
    const QVariant sold = shop.scalar(shop.dialect().selectFirst(
                                          1, QStringLiteral("Barcodenum FROM Barcode WHERE SaleDate BETWEEN ? AND ?")),
                                      {start, end});
    if (sold.isNull())
        return Notice {noDataToSendMessage(), {}, Icon::Information, {}};
    return std::nullopt;
}

QString noDataToSendMessage()
{
    return QStringLiteral("There is no data to send.");
}

Notice noInternetNotice()
{
    return Notice {QStringLiteral("There is no available internet conection to send data."), {},
                   Icon::Critical, {}};
}

} // namespace kv::hoexchange
