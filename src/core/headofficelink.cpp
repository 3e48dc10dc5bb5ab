#include "headofficelink.h"

#include "headoffice.h"
#include "session.h"

#include "platform/db/database.h"

namespace kv::core {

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
    if (!shown)
        return;
    gHeadOfficeOnline = korv_PingHost(gHeadOfficeServer);
    if (!gHeadOfficeOnline || !green) {
        green = false;
        return;
    }
    try {
        callHeadOfficeProcedure(procedure, arguments);
    } catch (const kv::db::DbError &) {
        // The record reaches the head office in the next exchange packet.
        green = false;
    }
}

void HeadOfficeLink::repaintFromLastPing()
{
    green = gHeadOfficeOnline;
}

} // namespace kv::core
