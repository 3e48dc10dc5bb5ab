#pragma once

// A shop on the PostgreSQL test server whose program settings point at a head-office
// stand-in: what a test of a screen's head-office calls starts from.

#include "support/databases/fixture.h"
#include "support/standins/headoffice_standin.h"
#include "support/shops/shopsession.h"

namespace kv::test {

struct HeadOfficeShop
{
    HeadOfficeShop()
    {
        if (office.ok())
            office.useAsHeadOffice(folder);
    }
    bool ok() const { return office.ok() && shop.ok(); }
    QString error() const { return office.ok() ? shop.error() : office.error(); }

    ProgramFolder folder;
    HeadOfficeStandIn office;
    ShopSession shop {EngineUnderTest::Postgres};
};

} // namespace kv::test
