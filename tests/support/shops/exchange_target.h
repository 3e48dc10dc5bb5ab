/*
 * Lets a discount dialog work on an ExchangeState directly, by passing the calls of the
 * DiscountTarget interface on to it. It keeps no figures of its own, so what a dialog sets through
 * one method is read back from the same state through another. Two answers do not come from the
 * state: it is always an exchange, and showing or hiding the screen does nothing.
 */
#pragma once

// The exchange screen's rules as a discount dialog sees them, without the window: the
// dialogs' percent goes through kv::till::applyDiscountPercent onto the state, as the screen
// hands it on.

#include "exchange/frmchangeproduct_rules.h"
#include "till/discounttarget.h"

namespace kv::test {

class ExchangeTarget : public kv::till::DiscountTarget
{
public:
    explicit ExchangeTarget(kv::exchange::ExchangeState &s)
        : m_s(s)
    {
    }
    int lineCount() const override { return m_s.lineCount(); }
    kv::Money unitPrice(int line) const override { return m_s.unitPrice(line); }
    void setUnitDiscount(int line, std::int64_t amount) override
    {
        m_s.setUnitDiscount(line, amount);
    }
    kv::Money totalAmount() const override { return m_s.totalAmount(); }
    kv::Money totalDiscount() const override { return m_s.totalDiscount(); }
    void discountsApplied() override { m_s.discountsApplied(); }
    QString discountCard() const override { return m_s.discountCard(); }
    void setDiscountCard(const QString &n) override { m_s.setDiscountCard(n); }
    QString discountReference() const override { return m_s.discountReference(); }
    void setDiscountReference(const QString &t) override { m_s.setDiscountReference(t); }
    void setScreenVisible(bool) override { }
    int firstDiscountLine() const override { return m_s.firstDiscountLine(); }
    // The discountable figures cover the new goods alone, apart from totalAmount() and
    // totalDiscount(), so a caller must not swap one pair for the other.
    kv::Money discountableTotal() const override { return m_s.newGoodsTotal(); }
    kv::Money discountableDiscount() const override { return m_s.newGoodsDiscount(); }
    bool isExchange() const override { return true; }
    kv::Money changeAmount() const override { return m_s.changeAmount(); }
    bool balancePayable() const override { return m_s.payable(); }
    kv::Money returnAmount() const override { return m_s.returnAmount(); }
    void showBalance(const kv::till::ExchangeBalance &b) override { m_s.showBalance(b); }

private:
    // Not owned: the state must outlive this object, and a test reads the outcome of a dialog
    // straight from it.
    kv::exchange::ExchangeState &m_s;
};

} // namespace kv::test
