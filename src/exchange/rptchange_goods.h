#pragma once

// "Changes Goods Information": the exchanges of a date range. Each exchange prints the
// pieces taken back from its old bill in blue, then the new pieces of its new bill in
// orange, one band per piece, with a rule under its last line; the last band carries the
// summary of refunds, amounts received and exchanges.

#include "designs/design.h"

#include <optional>

namespace kv::exchange {

class rptchange_goods : public kv::designs::ShopReport
{
public:
    // With `parameters` the range it is made with; without, those the session
    // holds when the run starts.
    explicit rptchange_goods(std::optional<kv::designs::DesignParameters> parameters = {});

    static QString designName() { return QStringLiteral("rptchange_goods"); }

protected:
    void reportStart() override;
    void detailFormat() override;

private:
    // Moves to the next exchange that has a line to print, counting the ones without lines
    // on the way. False when the exchanges are at their end.
    bool openNextExchange();
    // Counts the exchange whose lines are done into the summary.
    void countExchange();
    void fillLine(const kv::db::RecordSet &piece, const QVariant &billNo, const QColor &colour);

    kv::db::RecordSet m_exchanges;
    kv::db::RecordSet m_returned;
    kv::db::RecordSet m_new;
    bool m_open = false;
    kv::Money m_returnedSum;
    kv::Money m_newSum;
    QString m_initial;
    std::optional<kv::designs::DesignParameters> m_parameters;
};

} // namespace kv::exchange
