#include "exchangefinish.h"

namespace kv::exchange {

FinishContext FinishContext::fromSession()
{
    return {};
}

QString StoredExchange::billDigits() const
{
    return kv::till::padBillNumber(billNumber);
}

FinishCheck checkFinish(const ExchangeBill &, const FinishContext &)
{
    return {};
}

StoredExchange
storeExchange(kv::db::Database &, const ExchangeBill &, const FinishContext &, const WriterTrace &)
{
    throw kv::db::DbError(QStringLiteral("Not ready."));
}

bool mirrorExchange(const StoredExchange &, bool, const HeadOfficePing &, const HeadOfficeCaller &)
{
    return false;
}

bool mirrorExchange(const StoredExchange &, bool)
{
    return false;
}

bool printExchangeMemo(const StoredExchange &, bool)
{
    return false;
}

} // namespace kv::exchange
