#pragma once

// The customer reports, one design per file, each made with what it prints: the returns of a
// range of customers, their account statements, the receipts from them, the customer list,
// the dues list and the wholesale sales of a period. register.cpp registers them by name
// with the report centre's hand-over values and the computer's regional settings.

#include "designs/design.h"
#include "designs/listkit.h"

#include "platform/money.h"

#include <QDate>
#include <QImage>
#include <QLocale>
#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

namespace kv::customers {

using kv::designs::addGrid;
using kv::designs::addTotalCaption;
using kv::designs::addTotalFigure;
using kv::designs::showControls;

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

// The small picture beside a report's title.
QImage titlePicture(int twips);

// ---- How the customer reports are laid out

// The report's title as the list kit lays it out, in 12 points.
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

} // namespace kv::customers
