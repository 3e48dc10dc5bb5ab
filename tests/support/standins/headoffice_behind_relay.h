#pragma once

// A head-office stand-in that the program reaches through a relay able to fall silent
// (kv::test::PgRelay::setSilent): a head office that took the connection and then never
// answers. The program's [HeadOffice] settings and gHeadOfficeServer point at the relay.

#include "support/databases/fixture.h"
#include "support/databases/pgrelay.h"
#include "support/standins/headoffice_standin.h"

#include "core/session.h"

namespace kv::test {

struct HeadOfficeBehindRelay
{
    HeadOfficeBehindRelay()
        : relay(office.spec().host, office.spec().port)
    {
        if (!ok())
            return;
        office.useAsHeadOffice(folder);
        folder.setSetting(QStringLiteral("HeadOffice/Port"), relay.port());
        gHeadOfficeServer = QStringLiteral("127.0.0.1");
    }
    bool ok() const { return office.ok() && relay.ok(); }
    QString error() const { return office.ok() ? relay.error() : office.error(); }

    ProgramFolder folder;
    HeadOfficeStandIn office;
    PgRelay relay;
};

} // namespace kv::test
