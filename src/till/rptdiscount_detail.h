#pragma once

// "Discount Sale  Detail Information": the discounted sales of a date range in bill order,
// by reference (DiscountReference) or, in the mode "Member", by member card (DiscountDetail
// with the card holders of DiscountHolderInfo), with the purchase and discount totals. Rows of
// bills later replaced by an exchange (status "0") are listed in grey and left out of the
// totals; rows made by an exchange (status "2") are orange.

#include "designs/design.h"

#include <optional>

namespace kv::till {

class rptdiscount_detail : public kv::designs::ListReport
{
public:
    // With `parameters` the range (and the mode) it is made with; without, those the session
    // holds when the run starts.
    explicit rptdiscount_detail(std::optional<kv::designs::DesignParameters> parameters = {});

    static QString designName() { return QStringLiteral("rptdiscount_detail"); }

protected:
    void reportStart() override;
    void fillRow(const Rows &row) override;
    void addToTotals(const Rows &row) override;
    void finishTotals() override;
    void pageFooterFormat() override;

private:
    std::optional<kv::designs::DesignParameters> m_parameters;
};

} // namespace kv::till
