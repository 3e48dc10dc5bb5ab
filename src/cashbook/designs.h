#pragma once

// The cash book's printed designs, one per file, each made with what it prints: the
// one-page day sheet, the operation summary report, the expense voucher and report, the bank
// deposit report and the card receipt report. register.cpp registers them by name.

#include "frmshopacc_rules.h"

#include "designs/design.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <memory>

namespace kv::cashbook {

// What the print dialog asks for a report over a period: the dates and the range of keys.
struct PrintPeriod
{
    QDate start;
    QDate end;
    QString keyFrom;
    QString keyTo;

    // The parameters the design is opened with (those the print dialog left, or the report
    // centre's).
    static PrintPeriod of(const kv::designs::DesignParameters &parameters);
};

// The day sheet printed from the operation summary: the day, its figures as shown, the Rest
// figure's caption (with or without VAT) and when it was printed. Without a day only the
// shop's heading and the time are printed.
struct ShopAccountSheet
{
    QDate day;
    DaySummaryTexts figures;
    QString restCaption;
    QTime printedAt;
};

std::unique_ptr<kv::report::Report> makeShopAccount(const ShopAccountSheet &sheet);
std::unique_ptr<kv::report::Report> makeOperationSummary(const PrintPeriod &period);
// dayText: the day as the print dialog passes it ("05/01/2024"), named in its refusal.
std::unique_ptr<kv::report::Report> makeShopExpense(const QString &dayText);
std::unique_ptr<kv::report::Report> makeAllExpense(const PrintPeriod &period);
std::unique_ptr<kv::report::Report> makeBankDeposit(const PrintPeriod &period);
std::unique_ptr<kv::report::Report> makeCardReceive(const PrintPeriod &period);

} // namespace kv::cashbook
