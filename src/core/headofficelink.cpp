#include "headofficelink.h"

#include "headoffice.h"
#include "session.h"

#include "platform/db/database.h"

#include <QLocale>

namespace kv::core {

QString shortDateText(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

HeadOfficeLink HeadOfficeLink::atLoad()
{
    HeadOfficeLink link;
    if (gHeadOfficeServer.isEmpty())
        return link;
    link.shown = true;
    link.green = korv_ConnectHeadOffice();
    return link;
}

void HeadOfficeLink::mirror(const QString &procedure, const QVariantList &arguments)
{
    mirrorSave({{procedure, arguments}});
}

void HeadOfficeLink::mirrorSave(const std::vector<HeadOfficeCall> &calls)
{
    if (!shown)
        return;
    gHeadOfficeOnline = korv_PingHost(gHeadOfficeServer);
    mirrorOnLastPing(calls);
}

void HeadOfficeLink::mirrorOnLastPing(const std::vector<HeadOfficeCall> &calls)
{
    if (!shown)
        return;
    for (const HeadOfficeCall &call : calls) {
        if (!gHeadOfficeOnline || !green) {
            green = false;
            return;
        }
        try {
            callHeadOfficeProcedure(call.procedure, call.arguments);
        } catch (const kv::db::DbError &) {
            // The record reaches the head office in the next exchange packet.
            green = false;
        }
    }
}

void HeadOfficeLink::repaintFromLastPing()
{
    green = gHeadOfficeOnline;
}

} // namespace kv::core
