// How the customer reports write figures and dates, and what their layouts share.

#include "customerreports.h"

#include "core/programpictures.h"

#include <algorithm>

namespace kv::customers {

// Rounds to cents while the value is still Money, so the double serves only for writing it out.
// 1234.5 becomes "1,234.50" in a US locale and "1.234,50" in a German one.
QString regionalAmount(const kv::Money &amount, const QLocale &locale)
{
    return locale.toString(amount.roundCents().toDouble(), 'f', 2);
}

// Whole amounts lose their decimals: 1500.00 is written "1500". The division by Scale is exact
// there, because it is reached only when there is no fraction.
QString lineAmount(const kv::Money &amount)
{
    return amount.hasFraction() ? amount.format()
                                : QString::number(amount.units() / kv::Money::Scale);
}

// Only the separator follows the locale; the order is always day, month, year with two, two and
// four digits. With "M/d/yy", 5 March 2024 gives "05/03/2024". An invalid date gives an empty
// string.
QString lineDate(const QDate &date, const QLocale &locale)
{
    // The separator of the short date form ("M/d/yy" gives "/", "dd.MM.yyyy" gives ".").
    QChar separator = QLatin1Char('/');
    // The first character that is not a letter decides; a form without one keeps the slash.
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    }
    return date.toString(QStringLiteral("dd") + separator + QStringLiteral("MM") + separator
                         + QStringLiteral("yyyy"));
}

QImage titlePicture(int twips)
{
    // At 96 dots per inch a pixel is 15 twips, so 1500 twips ask for a picture of 100 pixels.
    return kv::core::programPicture(twips / 15).toImage();
}

void setUpPage(kv::report::Report &design, int printWidth)
{
    design.setPrintWidth(printWidth);
    const int paper = 11906; // A4, twips
    // Shares the paper left over between both sides, within 360 to 1440 twips. A print width of
    // 9906 leaves 1000 on each side; 11500 would leave 203 and is raised to 360; 8000 would leave
    // 1953 and is cut to 1440.
    design.pageSetup().leftMargin = design.pageSetup().rightMargin
        = std::clamp((paper - printWidth) / 2, 360, 1440);
    kv::report::Font font = design.defaultFont();
    font.size = 8;
    design.setDefaultFont(font);
}

// Changes a copy of the label's own font, so everything but size and weight stays as the label had
// it.
kv::report::Label &
addTitle(kv::report::Section &section, const QString &name, const QRect &box, const QString &title)
{
    auto &label = section.addLabel(name, box, title);
    kv::report::Font font = label.font();
    font.size = 12;
    font.bold = true;
    label.setFont(font).setAlignment(kv::report::Align::Center);
    return label;
}

// Sets title and page before adding the section, and returns the section for the caller to add its
// other controls. Any kind other than ReportHeader is named "PageHeader".
kv::report::Section &addTitledSection(kv::report::Report &design,
                                      const QString &title,
                                      int printWidth,
                                      kv::report::SectionKind kind,
                                      const QString &titleName,
                                      const QRect &titleBox)
{
    design.setTitle(title);
    setUpPage(design, printWidth);
    auto &section = design.addSection(kind,
                                      kind == kv::report::SectionKind::ReportHeader
                                          ? QStringLiteral("ReportHeader")
                                          : QStringLiteral("PageHeader"));
    addTitle(section, titleName, titleBox, title);
    return section;
}

// Draws a table over two sections from one list of edges, so heads and cells line up. The edges
// run from left to right and must number at least one more than the columns, since column c lies
// between edges c and c + 1; an empty list is not allowed.
void addGrid(kv::report::Section &header,
             int headTop,
             int headHeight,
             kv::report::Section &detail,
             int lineHeight,
             const std::vector<int> &edges,
             const std::vector<GridColumn> &columns)
{
    const int right = edges.back();
    header.addLine(QStringLiteral("HeadTop"), 0, headTop, right, headTop);
    header.addLine(
        QStringLiteral("HeadBottom"), 0, headTop + headHeight, right, headTop + headHeight);
    for (size_t c = 0; c < columns.size(); ++c) {
        // Keeps 30 twips clear of the line on either side: edges 1000 and 2500 give a box from
        // 1030, 1440 wide.
        const int left = edges[c] + 30;
        const int width = edges[c + 1] - edges[c] - 60;
        header
            .addLabel(QStringLiteral("Head%1").arg(c),
                      {left, headTop, width, headHeight},
                      QLatin1String(columns[c].head))
            .setBold(true)
            .setAlignment(kv::report::Align::Center)
            .setWordWrap(false);
        const QString cell = QLatin1String(columns[c].cell);
        const QRect box {left, 0, width, lineHeight};
        // The cast brings both branches to the common base type; a Label and a Field could not
        // otherwise meet in one conditional expression.
        auto &text = columns[c].label
            ? static_cast<kv::report::TextControl &>(detail.addLabel(cell, box))
            : detail.addField(cell, box);
        // Lines up to 300 twips high stay on one line of text; only taller ones wrap.
        text.setAlignment(columns[c].align).setWordWrap(lineHeight > 300);
    }
    // One stroke more than there are columns, when the counts match, closes the table on the
    // right.
    for (size_t e = 0; e < edges.size(); ++e) {
        header.addLine(
            QStringLiteral("HeadEdge%1").arg(e), edges[e], headTop, edges[e], headTop + headHeight);
        detail.addLine(QStringLiteral("Edge%1").arg(e), edges[e], 0, edges[e], lineHeight);
    }
    detail.addLine(QStringLiteral("Rule"), 0, lineHeight, right, lineHeight);
}

// The field names given here are those fillCustomerHeading looks up, so a rename has to be made in
// both.
void addCustomerHeading(kv::report::Section &header, const HeadingPlaces &at)
{
    header.addLabel(
        QStringLiteral("Label1"), {0, at.codeTop, 1620, 270}, QStringLiteral("Customer Code  :"));
    header.addField(QStringLiteral("txtcus_code"), {1620, at.codeTop, 1530, 270});
    header.addLabel(
        QStringLiteral("Label12"), {0, at.nameTop, 1620, 270}, QStringLiteral("Customer Name :"));
    header.addField(QStringLiteral("txtcus_name"), {1620, at.nameTop, at.nameWidth, 270});
    header.addLabel(QStringLiteral("Label13"), at.addressLabel, QStringLiteral("Address :"));
    header.addField(QStringLiteral("txtaddress"), at.address);
    header.addLabel(QStringLiteral("Label24"), at.areaLabel, QStringLiteral("Area Name:"));
    header.addField(QStringLiteral("txtareaname"), at.area);
}

// Needs a design whose heading came from addCustomerHeading, as it finds the four fields by name.
void fillCustomerHeading(kv::report::Report &design,
                         const QString &code,
                         const QString &name,
                         const QString &address,
                         const QString &area)
{
    design.field(QStringLiteral("txtareaname")).setText(area);
    design.field(QStringLiteral("txtcus_code")).setText(code);
    design.field(QStringLiteral("txtcus_name")).setText(name);
    design.field(QStringLiteral("txtaddress")).setText(address);
}

kv::report::Label &addTotalCaption(kv::report::Section &section,
                                   const QString &name,
                                   const QRect &box,
                                   const QString &caption)
{
    auto &label = section.addLabel(name, box, caption);
    label.setBold(true);
    return label;
}

// Right-aligned, so that figures with the same number of decimals stand under each other.
kv::report::Field &addTotalFigure(kv::report::Section &section,
                                  const QString &name,
                                  const QRect &box,
                                  const QString &text)
{
    auto &field = section.addField(name, box, text);
    field.setAlignment(kv::report::Align::Right);
    return field;
}

// Looks the names up in the whole design, so one call can switch controls of different sections
// together.
void showControls(kv::report::Report &design, std::initializer_list<const char *> names, bool on)
{
    for (const char *name : names)
        design.control(QLatin1String(name)).setVisible(on);
}

} // namespace kv::customers
