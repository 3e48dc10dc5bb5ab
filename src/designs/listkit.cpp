/*
 * Builds the recurring parts of a list design: page set-up, title and shop lines, column heads,
 * detail cells, rules, totals and the page footer. A design's set-up opens a header section here,
 * then hands its sections and one column table to a head builder and a cell builder, so heads and
 * cells share the same x positions. Those positions are either summed from the column widths or
 * passed in as edges, the left side of each column plus the right side of the last. Nothing is
 * kept between calls: what links the steps is the control names, by which later calls such as
 * fillShopLines and showControls find what was laid out earlier.
 */
#include "listkit.h"

#include "printedforms.h"

#include "core/shopprofile.h"

#include <algorithm>

namespace kv::designs {

using kv::report::Align;
using kv::report::SectionKind;

namespace {

// The portrait width of the sheet; setUpPage centres against it whatever the orientation is.
const int kA4Width = 11906; // twips
// Blank between two plain columns, so a right-aligned figure never runs into the next one.
const int kColumnGap = 120;

// A column's width: its own or, without one, up to the next edge.
int widthAt(const std::vector<int> &edges, const std::vector<ListColumn> &columns, size_t c)
{
    // A column without a width needs an edge after it, so edges must then hold one entry more than
    // columns. With edges {0, 900, 2400}, column 1 without a width gets 2400 - 900 = 1500.
    return columns[c].width > 0 ? columns[c].width : edges[c + 1] - edges[c];
}

} // namespace

// ---------------------------------------------------------------- the page

kv::report::Section &startList(kv::report::Report &design, const ListPage &page, SectionKind first)
{
    design.setTitle(page.title);
    design.setPrintWidth(page.printWidth);
    // Without the flag the orientation is left as the design already has it, not set to portrait.
    if (page.landscape)
        design.pageSetup().orientation = QPageLayout::Landscape;
    // The section takes the kind passed in, but any kind other than ReportHeader is named
    // "PageHeader".
    return design.addSection(first,
                             first == SectionKind::ReportHeader ? QStringLiteral("ReportHeader")
                                                                : QStringLiteral("PageHeader"));
}

void setUpPage(kv::report::Report &design, const PageFromWidth &page)
{
    design.setPrintWidth(page.printWidth);
    // Half the paper left over goes to each side, within the given bounds. A print width of 9000
    // gives (11906 - 9000) / 2 = 1453; a width beyond the paper gives a negative half, which
    // becomes minMargin. std::clamp requires minMargin not to exceed maxMargin.
    design.pageSetup().leftMargin = design.pageSetup().rightMargin
        = std::clamp((kA4Width - page.printWidth) / 2, page.minMargin, page.maxMargin);
    // A size of 0 keeps the design's own default font. Otherwise the font is copied, so that its
    // family and style stay and just the size changes.
    if (page.fontSize > 0) {
        kv::report::Font font = design.defaultFont();
        font.size = page.fontSize;
        design.setDefaultFont(font);
    }
}

// Sets both side margins to half an inch (1440 twips to the inch); the top and bottom margins keep
// their values.
void useNarrowMargins(kv::report::Report &design)
{
    auto &page = design.pageSetup();
    page.leftMargin = page.rightMargin = 720;
}

// ---------------------------------------------------------------- the heading

kv::report::Label &addTitle(kv::report::Section &section,
                            const QRect &box,
                            const QString &caption,
                            Align align,
                            const QString &name)
{
    auto &title = section.addLabel(name, box, caption);
    title.setBold(true).setAlignment(align);
    return title;
}

// Lays out caption and value side by side for each pair. Every pair carries its own left and top,
// so several can share a line. The value control starts empty under the pair's value name, for the
// design to fill by that name.
void addHeadingPairs(kv::report::Section &section,
                     const std::vector<HeadingPair> &pairs,
                     const HeadingPairs &look)
{
    for (const HeadingPair &p : pairs) {
        // A pair without a caption name borrows the value's: a value "lblFrom" gets the caption
        // control "lblFromCaption".
        const QString name = p.captionName ? QString::fromLatin1(p.captionName)
                                           : QLatin1String(p.value) + QStringLiteral("Caption");
        auto &caption = section.addLabel(name,
                                         {p.left, p.top, p.captionWidth, look.height},
                                         QLatin1String(p.caption));
        if (look.boldCaptions)
            caption.setBold(true);
        // The value starts after the caption and the gap: left 0, caption width 1200 and gap 60
        // put it at 1260.
        const QRect box {p.left + p.captionWidth + look.gap, p.top, p.valueWidth, look.height};
        if (look.valueFields)
            section.addField(QLatin1String(p.value), box);
        else
            section.addLabel(QLatin1String(p.value), box);
    }
}

// Stacks three empty labels without gaps: the name takes 270, the address the next 360, and the
// phone starts at 270 + 360 = 630 below the top. Their texts come from fillShopLines, which looks
// them up by these exact names.
void addShopLines(kv::report::Section &section, const ShopLines &lines)
{
    section.addLabel(QStringLiteral("lblshopname"), {lines.left, lines.top, lines.width, 270});
    section.addLabel(QStringLiteral("lblshopaddress"),
                     {lines.left, lines.top + 270, lines.width, 360});
    section.addLabel(QStringLiteral("lblshopphoe"),
                     {lines.left, lines.top + 630, lines.width, lines.phoneHeight});
}

// Needs the labels of addShopLines to be in the design already. The phone caption is put directly
// before the number, so any space between them must be part of the caption.
void fillShopLines(kv::report::Report &design, const QString &phoneCaption)
{
    design.label(QStringLiteral("lblshopname"))
        .setCaption(kv::core::shopProfileText(QStringLiteral("Sname")));
    design.label(QStringLiteral("lblshopaddress"))
        .setCaption(kv::core::shopProfileText(QStringLiteral("Saddress")));
    design.label(QStringLiteral("lblshopphoe"))
        .setCaption(phoneCaption + kv::core::shopProfileText(QStringLiteral("Sphone")));
}

// ---------------------------------------------------------------- columns

int addHeadsOverFields(kv::report::Section &header,
                       int headTop,
                       kv::report::Section &detail,
                       const std::vector<ListColumn> &columns,
                       int gap)
{
    // Heads are numbered from 1 (lblhead1), unlike the "Head0" names of the edge-based builders.
    // Widths are taken as they stand, with no fallback to an edge, so every column needs its own.
    int x = 0, n = 0;
    for (const ListColumn &c : columns) {
        header.addLabel(QStringLiteral("lblhead%1").arg(++n),
                        {x, headTop, c.width, 240},
                        QLatin1String(c.caption));
        detail.addField(QLatin1String(c.field), {x, 0, c.width, 240});
        x += c.width + gap;
    }
    // The gap added after the last column is taken off again, which gives the right side of the
    // last column: three columns of 1000 with a gap of 120 reach x = 3360 and return 3240. Without
    // the test an empty list would return minus the gap.
    return columns.empty() ? 0 : x - gap;
}

void addBoxedHeads(kv::report::Section &header,
                   const BoxedHeads &box,
                   const std::vector<int> &edges,
                   const std::vector<ListColumn> &columns)
{
    // The shape draws the outer frame, so edges must not be empty, even for an empty column list.
    header.addShape(QLatin1String(box.boxName),
                    {edges.front(), box.top, edges.back() - edges.front(), box.height});
    for (size_t c = 0; c < columns.size(); ++c) {
        auto &head = header.addLabel(
            QStringLiteral("Head%1").arg(c),
            {edges[c], box.top + box.headInset, widthAt(edges, columns, c), box.headHeight},
            QLatin1String(columns[c].caption));
        head.setAlignment(box.align);
        if (box.bold)
            head.setBold(true);
        // Column 0 gets no line, since the frame already draws its left side; the others get a
        // separator at their left edge.
        if (c > 0)
            header.addLine(QStringLiteral("HeadEdge%1").arg(c),
                           edges[c], box.top, edges[c], box.top + box.height);
    }
}

void addHeadsBetween(kv::report::Section &header,
                     const std::vector<int> &edges,
                     const std::vector<ListColumn> &columns,
                     int inset,
                     int top,
                     int height)
{
    // The span always comes from the edges and a column's own width is ignored, so there must be
    // one edge more than columns. The inset is taken off on both sides: edges 900 and 2400 with an
    // inset of 30 give a head at 930, 1440 wide. Names follow the field, as in field name plus
    // "Head".
    for (size_t c = 0; c < columns.size(); ++c)
        header
            .addLabel(QLatin1String(columns[c].field) + QStringLiteral("Head"),
                      {edges[c] + inset, top, edges[c + 1] - edges[c] - 2 * inset, height},
                      QLatin1String(columns[c].caption))
            .setAlignment(columns[c].align);
}

// Returns one edge more than there are columns: widths {900, 1500} from left 100 give {100, 1000,
// 2500}. A column of width 0 repeats the edge before it, so widthAt finds no width for it there
// either; such columns need edges written out by hand.
std::vector<int> edgesOf(const std::vector<ListColumn> &columns, int left)
{
    std::vector<int> edges {left};
    for (const ListColumn &c : columns)
        edges.push_back(edges.back() + c.width);
    return edges;
}

void addCellsBetween(kv::report::Section &detail,
                     const std::vector<int> &edges,
                     const std::vector<ListColumn> &columns,
                     int inset,
                     int top,
                     int height)
{
    for (size_t c = 0; c < columns.size(); ++c) {
        const QString cell = QLatin1String(columns[c].field);
        const QRect box {edges[c] + inset, top, widthAt(edges, columns, c) - 2 * inset, height};
        // Label and Field are different types, so one branch is cast to their shared base to give
        // the conditional a single reference type for the alignment below.
        auto &text = columns[c].label
            ? static_cast<kv::report::TextControl &>(detail.addLabel(cell, box))
            : detail.addField(cell, box);
        text.setAlignment(columns[c].align);
    }
}

// Adds a row of heads with optional rules and uprights. The top rule comes first; rulesFirst
// decides whether the bottom rule and the uprights enter the section before or after the head
// labels. A width of 0 drops both horizontal rules but not the uprights, which depend on their own
// flag.
void addHeadRow(kv::report::Section &header,
                const HeadRow &row,
                const std::vector<int> &edges,
                const std::vector<ListColumn> &columns)
{
    const int bottom = row.top + row.height;
    const auto addTop = [&] {
        if (row.width > 0)
            header.addLine(QLatin1String(row.topRule), 0, row.top, row.width, row.top);
    };
    const auto addBottomAndUprights = [&] {
        if (row.width > 0)
            header.addLine(QLatin1String(row.bottomRule), 0, bottom, row.width, bottom);
        if (!row.uprights)
            return;
        // Without names the uprights are numbered HeadEdge0, HeadEdge1 and so on; a given list
        // must have one name for each edge.
        if (row.uprightNames.empty())
            addUprights(header, edges, row.top, bottom, QStringLiteral("HeadEdge"));
        else
            addUprights(header, edges, row.top, bottom, row.uprightNames);
    };
    addTop();
    if (row.rulesFirst)
        addBottomAndUprights();
    // A head without its own height fills the row below the inset: a row of 480 with an inset of
    // 60 gives 420, ending exactly on the bottom rule.
    const int headHeight = row.headHeight > 0 ? row.headHeight : row.height - row.inset;
    for (size_t c = 0; c < columns.size(); ++c) {
        const QString name = columns[c].head ? QLatin1String(columns[c].head)
                                             : QStringLiteral("Head%1").arg(c);
        auto &head = header.addLabel(name,
                                     {edges[c] + row.sideInset, row.top + row.inset,
                                      widthAt(edges, columns, c) - 2 * row.sideInset, headHeight},
                                     QLatin1String(columns[c].caption));
        if (row.bold)
            head.setBold(true);
        if (row.oneLine)
            head.setWordWrap(false);
    }
    if (!row.rulesFirst)
        addBottomAndUprights();
}

// Draws a line at every x, the outer two included, so a row of n columns gets n + 1 uprights. The
// prefix must be unique within the design where controls are looked up by name.
void addUprights(kv::report::Section &section,
                 const std::vector<int> &xs,
                 int top,
                 int bottom,
                 const QString &prefix)
{
    for (size_t i = 0; i < xs.size(); ++i)
        section.addLine(prefix + QString::number(i), xs[i], top, xs[i], bottom);
}

void addUprights(kv::report::Section &section,
                 const std::vector<int> &xs,
                 int top,
                 int bottom,
                 const std::vector<const char *> &names)
{
    // The names are matched to the positions by index. Q_ASSERT checks the sizes in debug builds
    // alone, so callers must keep both lists equally long.
    Q_ASSERT(names.size() == xs.size());
    for (size_t i = 0; i < xs.size(); ++i)
        section.addLine(QLatin1String(names[i]), xs[i], top, xs[i], bottom);
}

int addColumns(kv::report::Section &header,
               int headTop,
               kv::report::Section &detail,
               const std::vector<ListColumn> &columns)
{
    const int x = addHeadsOverFields(header, headTop, detail, columns, kColumnGap);
    // The heads are 240 high, so the rule runs 30 below them and ends at the right side of the
    // last column.
    header.addLine(QStringLiteral("HeadLine"), 0, headTop + 270, x, headTop + 270);
    return x;
}

void addGrid(kv::report::Section &header,
             int headTop,
             int headHeight,
             kv::report::Section &detail,
             int lineHeight,
             const std::vector<int> &edges,
             const std::vector<ListColumn> &columns)
{
    // The horizontal rules run from 0 to the last edge, so they meet the left upright when the
    // edges start at 0.
    const int right = edges.back();
    header.addLine(QStringLiteral("HeadTop"), 0, headTop, right, headTop);
    header.addLine(
        QStringLiteral("HeadBottom"), 0, headTop + headHeight, right, headTop + headHeight);
    for (size_t c = 0; c < columns.size(); ++c) {
        // Text keeps 30 clear of the upright on each side, hence 60 off the width: edges 0 and
        // 1500 give a box at 30, 1440 wide. Columns' own widths are not read here.
        const int left = edges[c] + 30;
        const int width = edges[c + 1] - edges[c] - 60;
        header
            .addLabel(QStringLiteral("Head%1").arg(c),
                      {left, headTop, width, headHeight},
                      QLatin1String(columns[c].caption))
            .setBold(true)
            .setAlignment(Align::Center)
            .setWordWrap(false);
        const QString cell = QLatin1String(columns[c].field);
        const QRect box {left, 0, width, lineHeight};
        auto &text = columns[c].label
            ? static_cast<kv::report::TextControl &>(detail.addLabel(cell, box))
            : detail.addField(cell, box);
        // Cells wrap just when the row is higher than 300; a lower row keeps its text on one line.
        text.setAlignment(columns[c].align).setWordWrap(lineHeight > 300);
    }
    // Runs over the edges rather than the columns, so the right side is closed too. Header and
    // detail use the same x, which joins the uprights down the page.
    for (size_t e = 0; e < edges.size(); ++e) {
        header.addLine(
            QStringLiteral("HeadEdge%1").arg(e), edges[e], headTop, edges[e], headTop + headHeight);
        detail.addLine(QStringLiteral("Edge%1").arg(e), edges[e], 0, edges[e], lineHeight);
    }
    // A row draws its lower rule alone; its upper one is the rule of the row before or the head's
    // bottom line.
    detail.addLine(QStringLiteral("Rule"), 0, lineHeight, right, lineHeight);
}

int addRuledHeads(kv::report::Section &section,
                  const QString &prefix,
                  int top,
                  int height,
                  const std::vector<ListColumn> &columns)
{
    // The widths are summed beforehand because the top rule is added before the columns are
    // walked.
    int right = 0;
    for (const ListColumn &c : columns)
        right += c.width;
    section.addLine(prefix + QStringLiteral("Top"), 0, top, right, top);
    int x = 0, i = 0;
    for (const ListColumn &c : columns) {
        section.addLine(prefix + QStringLiteral("V%1").arg(i), x, top, x, top + height);
        auto &head = section.addLabel(prefix + QString::number(i),
                                      {x + 15, top + 30, c.width - 30, height - 60},
                                      QLatin1String(c.caption));
        // Column heads stay on one line: a narrow column's head is printed smaller.
        kv::report::Font font = head.font();
        font.bold = true;
        // Caps the size at 8 points without enlarging a smaller font: 10 becomes 8, 7 stays 7.
        font.size = std::min(font.size, 8.0);
        head.setFont(font);
        head.setWordWrap(false);
        x += c.width;
        ++i;
    }
    // After the loop x and i stand past the last column, so this upright closes the right side
    // with the next free number.
    section.addLine(prefix + QStringLiteral("V%1").arg(i), x, top, x, top + height);
    section.addLine(prefix + QStringLiteral("Bottom"), 0, top + height, x, top + height);
    return x;
}

int addRuledFields(kv::report::Section &section, int height, const std::vector<ListColumn> &columns)
{
    int x = 0, i = 0;
    for (const ListColumn &c : columns) {
        // The section's own name is the prefix, so a section "Detail" gets DetailV0, DetailV1 and
        // so on, and differently named sections can be ruled alike without a name clash.
        section.addLine(section.name() + QStringLiteral("V%1").arg(i++), x, 0, x, height);
        // A column with a null or empty field name keeps its ruled cell but gets no field. The
        // null test must come first, as the second test reads the first character.
        if (c.field && *c.field)
            section.addField(QLatin1String(c.field), {x + 30, 0, c.width - 60, height})
                .setAlignment(c.align);
        x += c.width;
    }
    section.addLine(section.name() + QStringLiteral("V%1").arg(i), x, 0, x, height);
    section.addLine(section.name() + QStringLiteral("Rule"), 0, height, x, height);
    return x;
}

// Heads stand edge to edge from left, with neither gap nor rule. The result is the x after the
// last column, left included: widths 900 and 1500 from left 100 return 2500.
int addPlainHeads(kv::report::Section &header,
                  int top,
                  int height,
                  const std::vector<ListColumn> &columns,
                  int left)
{
    int x = left, n = 0;
    for (const ListColumn &c : columns) {
        header.addLabel(QStringLiteral("lblhead%1").arg(++n), {x, top, c.width, height},
                        QLatin1String(c.caption));
        x += c.width;
    }
    return x;
}

void addColumnHeads(kv::report::Section &header,
                    int top,
                    const std::vector<int> &edges,
                    const QStringList &captions,
                    double points)
{
    // Each caption reads the edge after it, so edges need one entry more than captions. The font
    // size is used as given, with no cap as in addRuledHeads.
    for (qsizetype i = 0; i < captions.size(); ++i) {
        auto &head = header.addLabel(QStringLiteral("Head%1").arg(i),
                                     {edges[size_t(i)] + 15, top + 15,
                                      edges[size_t(i) + 1] - edges[size_t(i)] - 30, 240},
                                     captions.at(i));
        kv::report::Font font = head.font();
        font.bold = true;
        font.size = points;
        head.setFont(font);
        head.setWordWrap(false);
        head.setAlignment(Align::Center);
    }
}

// ---------------------------------------------------------------- totals

kv::report::Label &addTotalCaption(kv::report::Section &section,
                                   const QString &name,
                                   const QRect &box,
                                   const QString &caption)
{
    auto &label = section.addLabel(name, box, caption);
    label.setBold(true);
    return label;
}

kv::report::Field &addTotalFigure(kv::report::Section &section,
                                  const QString &name,
                                  const QRect &box,
                                  const QString &text)
{
    // The starting text matters where addRounded is used, because that text is the running total
    // it adds to.
    auto &field = section.addField(name, box, text);
    field.setAlignment(Align::Right);
    return field;
}

void showControls(kv::report::Report &design, std::initializer_list<const char *> names, bool on)
{
    for (const char *name : names)
        design.control(QLatin1String(name)).setVisible(on);
}

// Keeps the running total in the field's own text: reads it, adds the amount and writes it back.
// Text that does not parse counts as zero, so the form written here must parse again on the next
// call.
void addRounded(kv::report::Field &field, const QVariant &amount, bool withCents)
{
    // Each amount is rounded before it is added, so the total agrees with the whole figures of the
    // rows: 10.40 twice gives 10 + 10 = 20, where rounding the sum 20.80 would give 21.
    const std::int64_t sum = kv::Money::parse(field.text()).value_or(kv::Money()).toWholeBanker()
                           + kv::Money::fromVariant(amount).toWholeBanker();
    field.setText(withCents ? wholeWithCents(sum) : QString::number(sum));
}

// ---------------------------------------------------------------- the page footer

void addPageFooter(kv::report::Report &design, const PageCount &footer)
{
    auto &f = design.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    if (footer.ruleWidth > 0)
        f.addLine(QStringLiteral("FooterRule"), 0, 0, footer.ruleWidth, 0);
    // lblDate is the label fillPrintedOn fills by default; it exists only with a date width above
    // 0.
    if (footer.dateWidth > 0)
        f.addLabel(QStringLiteral("lblDate"), {0, footer.top, footer.dateWidth, 240});
    // The four parts are placed from the right side leftwards, each ending where the next begins.
    // With right 9700 and both number widths 500, the count starts at 9200, "of" at 8900 and the
    // page number at 8400; "Page" ends there.
    const int count = footer.right - footer.countWidth;
    const int of = count - 300;
    const int number = of - footer.numberWidth;
    const int page = number - footer.pageWidth;
    f.addLabel(QStringLiteral("lblPage"), {page, footer.top, footer.pageWidth, 240},
               QStringLiteral("Page"));
    f.addField(QStringLiteral("txtPage"), {number, footer.top, footer.numberWidth, 240});
    f.addLabel(QStringLiteral("lblOf"), {of, footer.top, 300, 240}, QStringLiteral("of"));
    f.addField(QStringLiteral("txtPageCount"), {count, footer.top, footer.countWidth, 240});
}

// For a print width of 10000 the rule is 10000 wide, the page count ends at 9700 and the date gets
// 7800. The two numbers and "of" start at 8400, which leaves 600 for the word "Page", whose width
// keeps its default. A print width of 2200 or less leaves no date label.
PageCount ruledFooter(int printWidth)
{
    return {.right = printWidth - 300,
            .numberWidth = 500,
            .countWidth = 500,
            .top = 60,
            .ruleWidth = printWidth,
            .dateWidth = printWidth - 2200};
}

} // namespace kv::designs
