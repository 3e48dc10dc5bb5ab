#include "frmchangeproduct_rules.h"

namespace kv::exchange {

using kv::Money;

bool ExchangeSettings::hasVat() const
{
    const QString t = vatPercentText.trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

ExchangeSettings ExchangeSettings::fromSession()
{
    return {};
}

QDate businessDay(const QDateTime &now)
{
    return kv::till::openingSaleDate(now);
}

bool changeDateEditable(int userStatus)
{
    return userStatus >= 1;
}

QDate exchangeDate(int userStatus, const QDate &chosen, const QDateTime &now)
{
    return changeDateEditable(userStatus) ? chosen : businessDay(now);
}

Money refundLimitFor(const Money &, int)
{
    return {};
}

QString photoPath(const QString &)
{
    return {};
}

QColor gridRowColour(int)
{
    return {};
}

bool discountKeyAccepted(QChar, const QString &, int)
{
    return false;
}

CodeKey codeKey(QChar)
{
    return CodeKey::Pass;
}

bool isRecalculateKey(QChar)
{
    return false;
}

ExchangeState::ExchangeState(kv::db::Database &db, ExchangeSettings settings)
    : m_db(db)
    , m_settings(std::move(settings))
{
}

void ExchangeState::open(const QString &, const QDate &) {}
QString ExchangeState::tooltip() const { return {}; }
std::optional<Message> ExchangeState::loadPaymentType() { return std::nullopt; }
QString ExchangeState::oldDiscountAt(int) const { return {}; }
ExchangeState::RowMenu ExchangeState::rowMenu(int) const { return {}; }
QString ExchangeState::balanceCaption() const { return {}; }
QString ExchangeState::addCaption() const { return {}; }
ExchangeState::AddResult ExchangeState::pressAdd(const QString &, const QString &, bool) { return {}; }
void ExchangeState::resetGoodsEntry() {}
ExchangeState::RemoveResult ExchangeState::shopReturn(int) { return {}; }
ExchangeState::RemoveResult ExchangeState::removeNewLine(int) { return {}; }
QString ExchangeState::paymentTypeText() const { return {}; }
void ExchangeState::choosePaymentType(PaymentIndex) {}
bool ExchangeState::asksDebtor() const { return false; }
bool ExchangeState::debtorKnown(const QString &) const { return false; }
void ExchangeState::enableCalculator() {}
void ExchangeState::disableCalculator() {}
bool ExchangeState::setReceived(const QString &) { return false; }
bool ExchangeState::recalculateChange() { return false; }
Money ExchangeState::amountDue() const { return {}; }
void ExchangeState::grossChanged() {}
ExchangeState::DiscountDialog ExchangeState::totalDiscountDialog() const { return DiscountDialog::None; }
Money ExchangeState::unitPrice(int) const { return {}; }
void ExchangeState::setUnitDiscount(int, std::int64_t) {}
void ExchangeState::discountsApplied() {}
void ExchangeState::showBalance(const kv::till::ExchangeBalance &) {}
ExchangeBill ExchangeState::bill() const { return {}; }
void ExchangeState::loadOldBill() {}
ExchangeState::AddResult ExchangeState::lookUp(const QString &) { return {}; }
ExchangeState::AddResult ExchangeState::append(const QString &, bool) { return {}; }
void ExchangeState::removeRow(int) {}
void ExchangeState::turnRefund() {}
void ExchangeState::updateWords(const Money &) {}

} // namespace kv::exchange
