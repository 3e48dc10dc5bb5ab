#pragma once

// The list-design kit: what every list design is laid out with. A design declares its page
// (a print width on A4), its columns as data (caption, field name, width or edges,
// alignment) and its page footer here, and turns amounts and dates into text through the
// printed forms (printedforms.h); it never keeps helpers of its own for these.
//
// Which head layout for a new list: take the look of the printed form you are matching.
//   the form shows                                  use                          e.g.
//   heads over fields, a rule under the heads       addColumns                   rptcredotor_information
//   heads over fields, no rule                      addHeadsOverFields           rptshop_stock
//   heads side by side, no rules, from a left edge  addPlainHeads                rshopstock
//   heads in a box with uprights between them       addBoxedHeads                rptbranch_change
//   a head row between two rules (uprights or not)  addHeadRow                   rptopration_summary
//   a ruled grid: every cell boxed, heads centred   addGrid                      rptmoney_receive
//   each head boxed, no larger than 8 points        addRuledHeads, …Fields      rptsales_vat
//   bold centred heads between edges, no rules      addColumnHeads               rptemp_attendance
//   heads and cells at an inset between edges       addHeadsBetween, addCells…  rptprint_this_style

#include "platform/money.h"
#include "platform/report/report.h"

#include <QDate>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <climits>
#include <initializer_list>
#include <vector>

namespace kv::designs {

// ---- The page

// A list's opening: its title and print width (turned on its side when asked), and the
// first section of its heading (the page header unless told otherwise).
struct ListPage
{
    QString title;
    int printWidth;
    bool landscape = false;
};
kv::report::Section &startList(kv::report::Report &design,
                               const ListPage &page,
                               kv::report::SectionKind first = kv::report::SectionKind::PageHeader);

// A print width centred on the A4 page: the side margins share what the width leaves,
// kept between `minMargin` and `maxMargin`; `fontSize` (points), when given, is the
// design's default type for what follows.
struct PageFromWidth
{
    int printWidth;
    int minMargin = 360;
    int maxMargin = INT_MAX;
    double fontSize = 0;
};
void setUpPage(kv::report::Report &design, const PageFromWidth &page);
// Half-inch side margins: a list of seven columns fits the A4 page.
void useNarrowMargins(kv::report::Report &design);

// ---- The heading

// The list's title: bold, in its box, centred unless told otherwise.
kv::report::Label &addTitle(kv::report::Section &section,
                            const QRect &box,
                            const QString &caption,
                            kv::report::Align align = kv::report::Align::Center,
                            const QString &name = QStringLiteral("Title"));

// A caption with the value beside it ("Shop Name :" and the shop's name), filled in later
// through the value's name. The value starts `gap` after the caption's box. The caption is
// named `captionName`, "<value>Caption" when the design gives none.
struct HeadingPair
{
    const char *caption;
    const char *value;
    int left;
    int top;
    int captionWidth;
    int valueWidth;
    const char *captionName = nullptr;
};
struct HeadingPairs
{
    int height = 240;
    int gap = 0;
    bool boldCaptions = false;
    bool valueFields = false; // the values are fields (a label otherwise)
};
void addHeadingPairs(kv::report::Section &section,
                     const std::vector<HeadingPair> &pairs,
                     const HeadingPairs &look = {});

// The shop's name, address and phone one under another at the top of a narrow slip
// (lblshopname, lblshopaddress, lblshopphoe), filled from the shop's profile with
// fillShopLines; the phone's caption is the slip's own ("Phone : ").
struct ShopLines
{
    int left = 90;
    int top = 0;
    int width = 2970;
    int phoneHeight = 180;
};
void addShopLines(kv::report::Section &section, const ShopLines &lines);
void fillShopLines(kv::report::Report &design, const QString &phoneCaption);

// ---- Columns

// A column: its caption above, its field (or label) on the Detail line, its width (twips)
// and how the cell's text stands. An empty field name leaves the cell empty.
struct ListColumn
{
    const char *caption;
    const char *field;
    int width = 0;
    kv::report::Align align = kv::report::Align::Left;
    bool label = false; // the cell is a label (the design reads it as one)
    const char *head = nullptr; // the head's name, where the design reads the head by it
};

// The x positions of columns laid side by side by their widths, from `left`: one more than
// the columns, the last being the right edge.
std::vector<int> edgesOf(const std::vector<ListColumn> &columns, int left = 0);

// Plain heads over the Detail line, left to right from 0 with a small gap between two,
// the heads at `headTop` with a rule under them; returns the right edge.
int addColumns(kv::report::Section &header,
               int headTop,
               kv::report::Section &detail,
               const std::vector<ListColumn> &columns);
// The same heads and fields without the rule, `gap` apart (none by default): a head as wide
// as the field under it. Returns the right edge.
int addHeadsOverFields(kv::report::Section &header,
                       int headTop,
                       kv::report::Section &detail,
                       const std::vector<ListColumn> &columns,
                       int gap = 0);

// Heads between the x positions `edges` inside a box across them (a rectangle from the first
// edge to the last, `top` to `top + height`), with an upright at every inner edge. The heads
// stand `headInset` below the box's top, `headHeight` tall, as wide as their column's width or,
// without one, up to the next edge.
struct BoxedHeads
{
    int top;
    int height;
    int headInset = 30;
    int headHeight = 240;
    bool bold = false;
    kv::report::Align align = kv::report::Align::Center;
    const char *boxName = "HeadBox";
};
void addBoxedHeads(kv::report::Section &header,
                   const BoxedHeads &box,
                   const std::vector<int> &edges,
                   const std::vector<ListColumn> &columns);
// Heads between the x positions `edges`, `inset` in from each edge, `top` to `top + height`,
// standing as their columns' cells do; each is named after its column's field ("<field>Head").
void addHeadsBetween(kv::report::Section &header,
                     const std::vector<int> &edges,
                     const std::vector<ListColumn> &columns,
                     int inset,
                     int top,
                     int height);
// The cells of a Detail line between the same edges, `inset` in from each edge, `top` to
// `top + height`, a cell as wide as its column's width or, without one, up to the next edge
// (both less the insets); a column's `label` makes its cell a label, its alignment is kept.
void addCellsBetween(kv::report::Section &detail,
                     const std::vector<int> &edges,
                     const std::vector<ListColumn> &columns,
                     int inset,
                     int top,
                     int height);

// A row of column heads between two rules across `width` (no rules when 0), at `top` and
// `top + height`. Each head stands at its edge, `sideInset` in, `inset` below the upper rule
// and `headHeight` tall (down to the lower rule when 0), as wide as its column's width or,
// without one, up to the next edge (less both side insets); it is named after its column's
// `head`, "Head<n>" otherwise. With `uprights`, a line at every edge from rule to rule.
// The upper rule comes first, then the heads, the lower rule and the uprights; with
// `rulesFirst` the rules and uprights come before the heads.
struct HeadRow
{
    int top;
    int width = 0;
    int height = 270;
    int inset = 0;
    int headHeight = 0;
    int sideInset = 0;
    bool bold = false;
    bool oneLine = false; // the heads do not wrap
    bool uprights = false;
    bool rulesFirst = false;
    // The rules' and uprights' names (one per edge; "HeadEdge<n>" when none are given).
    const char *topRule = "HeadTop";
    const char *bottomRule = "HeadBottom";
    std::vector<const char *> uprightNames = {};
};
void addHeadRow(kv::report::Section &header,
                const HeadRow &row,
                const std::vector<int> &edges,
                const std::vector<ListColumn> &columns);

// Upright lines at the x positions `xs` from `top` to `bottom`, named "<prefix><n>".
void addUprights(kv::report::Section &section,
                 const std::vector<int> &xs,
                 int top,
                 int bottom,
                 const QString &prefix = QStringLiteral("Edge"));
// The same, each upright named by the design (one name per x position).
void addUprights(kv::report::Section &section,
                 const std::vector<int> &xs,
                 int top,
                 int bottom,
                 const std::vector<const char *> &names);

// A ruled grid between the x positions `edges` (one more than the columns; widths are
// ignored): the heads bold and centred on one line between rules at headTop and
// headTop + headHeight, each Detail line's cells between uprights at the same edges with a
// rule under the line at lineHeight.
void addGrid(kv::report::Section &header,
             int headTop,
             int headHeight,
             kv::report::Section &detail,
             int lineHeight,
             const std::vector<int> &edges,
             const std::vector<ListColumn> &columns);

// Heads side by side from the left by their widths, each boxed by rules (controls named
// after `prefix`), bold on one line, no larger than 8 points; returns the right edge.
int addRuledHeads(kv::report::Section &section,
                  const QString &prefix,
                  int top,
                  int height,
                  const std::vector<ListColumn> &columns);
// The fields of a line under the same columns, with uprights and a rule under the line;
// returns the right edge.
int addRuledFields(kv::report::Section &section, int height, const std::vector<ListColumn> &columns);

// Heads side by side from `left` by their widths, `height` tall, without rules; returns the
// right edge.
int addPlainHeads(kv::report::Section &header,
                  int top,
                  int height,
                  const std::vector<ListColumn> &columns,
                  int left = 0);

// Heads Head0, Head1, … between the x positions `edges` (one more than the captions): bold,
// centred, on one line at `points` points, without rules of their own.
void addColumnHeads(kv::report::Section &header,
                    int top,
                    const std::vector<int> &edges,
                    const QStringList &captions,
                    double points = 9);

// ---- Totals

// A total line's caption, in bold, and its right-aligned figure, "0" until filled in.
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
// Adds the amount, rounded to a whole number (a half to the even one), to the whole number
// the field's text holds ("22", "22.00", ".00"); writes the sum back, with ".00" when asked.
void addRounded(kv::report::Field &field, const QVariant &amount, bool withCents);

// ---- The page footer

// "Page" n "of" m side by side, ending at `right`: the caption "Page" `pageWidth` wide, the number
// `numberWidth`, "of" 300, the count `countWidth`.
struct PageCount
{
    int right;
    int pageWidth = 500;
    int numberWidth = 400;
    int countWidth = 500;
    int top = 0;
    // A rule over the footer across the print width and the printed-on line (lblDate) at
    // the left, when the design prints one.
    int ruleWidth = 0;
    int dateWidth = 0;
};
void addPageFooter(kv::report::Report &design, const PageCount &footer);
// The footer under a rule across the print width: the printed-on line at the left, the page
// count at the right.
PageCount ruledFooter(int printWidth);

} // namespace kv::designs
