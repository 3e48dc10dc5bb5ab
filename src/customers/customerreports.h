#pragma once

// The customer reports, one design per file, each made with what it prints: the returns of a
// range of customers, their account statements, the receipts from them, the customer list,
// the dues list and the wholesale sales of a period. register.cpp registers them by name
// with the report centre's hand-over values and the computer's regional settings.

#include "designs/design.h"

#include "platform/money.h"

#include <QDate>
#include <QImage>
#include <QLocale>
#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

namespace kv::customers {

using DesignPtr = std::unique_ptr<kv::report::Report>;

// A range of customer codes (compared as text, both ends included) over a period.
struct CustomerPeriod
{
    QString codeFrom;
    QString codeTo;
    QDate start;
    QDate end;
    kv::Money vatRate; // the VAT percent / 100
    QLocale locale; // the computer's regional settings
};

// Per customer with returns in the period, on pages of its own: one line per return with the
// price with VAT, and under the last the customer's quantity and amount.
DesignPtr makeCustomerReturns(const CustomerPeriod &request);
// Per customer with an invoice in the period, on pages of its own: the balance brought
// forward, the invoices and receipts of the period in date order with the running balance,
// the customer's totals; at the end the sum of the closing balances.
DesignPtr makeCustomerOutstanding(const CustomerPeriod &request);
// Per invoiced customer with receipts in the period, on pages of its own: one line per
// receipt and the customer's paid total.
DesignPtr makeMoneyReceived(const CustomerPeriod &request);

// The customers of a range of codes by grade.
DesignPtr makeCustomerList(const QString &codeFrom, const QString &codeTo);
// Every customer whose balance is above 0, with the total due.
DesignPtr makeCustomerDues(const kv::Money &vatRate);

// Every wholesale invoice line of a period by invoice date and number, with the totals.
struct WholesalePeriod
{
    QDate start;
    QDate end;
    QString shopName;
    QLocale locale;
};
DesignPtr makeWholesales(const WholesalePeriod &request);

// ---- How the customer reports write figures and dates

// Two decimals with the regional leading digit, sign and digit grouping: "3,452.00".
QString regionalAmount(const kv::Money &amount, const QLocale &locale);
// A whole amount as its number, an amount with a fraction with two decimals: "1150", "12.50".
QString lineAmount(const kv::Money &amount);
// Day, month and four-digit year joined by the regional date separator: "05/03/2026".
QString lineDate(const QDate &date, const QLocale &locale);

// The small picture beside a report's title.
QImage titlePicture(int twips);

// ---- How the customer reports are laid out

// The print width, centred on the A4 page, and the reports' small type for what follows.
void setUpPage(kv::report::Report &design, int printWidth);
// The report's title, large and bold, centred in its box.
kv::report::Label &
addTitle(kv::report::Section &section, const QString &name, const QRect &box, const QString &title);
// The report named by its title and set up at the print width, and its first section (a
// report header or a page header, named after its kind) with the title in the box.
kv::report::Section &addTitledSection(kv::report::Report &design,
                                      const QString &title,
                                      int printWidth,
                                      kv::report::SectionKind kind,
                                      const QString &titleName,
                                      const QRect &titleBox);

// A column of a ruled grid: its head, the name of its cell on the Detail line (a label when
// the design reads it as one), and how the cell's text stands.
struct GridColumn
{
    const char *head;
    const char *cell;
    bool label = false;
    kv::report::Align align = kv::report::Align::Left;
};
// The heads in the page header between rules at headTop and headTop + headHeight; each Detail
// line's cells between uprights at the same edges (one more edge than columns), with a rule
// under the line at lineHeight.
void addGrid(kv::report::Section &header,
             int headTop,
             int headHeight,
             kv::report::Section &detail,
             int lineHeight,
             const std::vector<int> &edges,
             const std::vector<GridColumn> &columns);

// Where the customer's particulars stand in a page header: the code and the name at the left
// under each other, the address and the area to the right.
struct HeadingPlaces
{
    int codeTop;
    int nameTop;
    int nameWidth;
    QRect addressLabel;
    QRect address;
    QRect areaLabel;
    QRect area;
};
void addCustomerHeading(kv::report::Section &header, const HeadingPlaces &at);
void fillCustomerHeading(kv::report::Report &design,
                         const QString &code,
                         const QString &name,
                         const QString &address,
                         const QString &area);

// A total line's caption, in bold, and its right-aligned figures, "0" until filled in.
kv::report::Label &addTotalCaption(kv::report::Section &section,
                                   const QString &name,
                                   const QRect &box,
                                   const QString &caption);
kv::report::Field &addTotalFigure(kv::report::Section &section,
                                  const QString &name,
                                  const QRect &box,
                                  const QString &text = QStringLiteral("0"));

// Shows or hides the named controls together (a total line).
void showControls(kv::report::Report &design, std::initializer_list<const char *> names, bool on);

} // namespace kv::customers
