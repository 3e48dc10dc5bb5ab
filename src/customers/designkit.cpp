/*
 * Lays out parts that list designs share: a row of column headings with the detail cells beneath
 * them, and a page footer with the page count.
 */
#include "designs.h"

namespace kv::customers {

using kv::report::SectionKind;

int addColumns(kv::report::Section &header, int headerTop, kv::report::Section &detail,
               std::initializer_list<Column> columns)
{
    // x is the running left edge: widths of 1000 and 1500 put the columns at 0 and 1000, name the
    // headings lblhead1 and lblhead2, and return 2500 as the full width.
    int x = 0, n = 0;
    for (const Column &c : columns) {
        header.addLabel(QStringLiteral("lblhead%1").arg(++n), {x, headerTop, c.width, 240},
                        QLatin1String(c.heading));
        detail.addField(QLatin1String(c.cell), {x, 0, c.width, 240});
        x += c.width;
    }
    header.addLine(QStringLiteral("HeadLine"), 0, headerTop + 270, x, headerTop + 270);
    return x;
}

void addPageCount(kv::report::Report &design, int right)
{
    // Placed back from the right edge: with right at 10000 the four parts start at 8300, 8800,
    // 9200 and 9500, and the last ends at 10000.
    auto &f = design.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    f.addLabel(QStringLiteral("lblPage"), {right - 1700, 0, 500, 240}, QStringLiteral("Page"));
    f.addField(QStringLiteral("txtPage"), {right - 1200, 0, 400, 240});
    f.addLabel(QStringLiteral("lblOf"), {right - 800, 0, 300, 240}, QStringLiteral("of"));
    f.addField(QStringLiteral("txtPageCount"), {right - 500, 0, 500, 240});
}

} // namespace kv::customers
