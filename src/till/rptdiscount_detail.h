#pragma once

// "Discount Sale  Detail Information": the discounted sales of a date range in bill order,
// by reference (DiscountReference) or, in the mode "Member", by member card (DiscountDetail
// with the card holders of DiscountHolderInfo), with the purchase and discount totals. Rows of
// bills later replaced by an exchange (status "0") are listed in grey and left out of the
// totals; rows made by an exchange (status "2") are orange.

#include "designs/design.h"

namespace kv::till {

class rptdiscount_detail : public kv::designs::ListReport
{
public:
    rptdiscount_detail();

    static QString designName() { return QStringLiteral("rptdiscount_detail"); }

protected:
    void reportStart() override;
    void fillRow(const kv::db::RecordSet &row) override;
    void addToTotals(const kv::db::RecordSet &row) override;
    void finishTotals() override;
    void pageFooterFormat() override;
};

} // namespace kv::till
