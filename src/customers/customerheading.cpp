// What the customer reports' layouts share: the title and the customer's particulars.

#include "customerreports.h"

#include "core/programpictures.h"

namespace kv::customers {

QImage titlePicture(int twips)
{
    // 15 twips make one pixel at 96 dots per inch. The division drops the rest: 300 twips ask for
    // 20 pixels, and so do 314.
    return kv::core::programPicture(twips / 15).toImage();
}

kv::report::Label &
addTitle(kv::report::Section &section, const QString &name, const QRect &box, const QString &title)
{
    auto &label = kv::designs::addTitle(section, box, title, kv::report::Align::Center, name);
    // The font is changed as a copy and set back, so the face and style chosen by the list kit
    // stay and only the size differs.
    kv::report::Font font = label.font();
    font.size = 12;
    label.setFont(font);
    return label;
}

kv::report::Section &addTitledSection(kv::report::Report &design,
                                      const QString &title,
                                      int printWidth,
                                      kv::report::SectionKind kind,
                                      const QString &titleName,
                                      const QRect &titleBox)
{
    // The page is set up before the first section is started. The title is used twice, for the
    // list itself and for the visible label, and the returned section is open for the caller's
    // further controls.
    kv::designs::setUpPage(design, {printWidth, 360, 1440, 8});
    auto &section = kv::designs::startList(design, {title, printWidth}, kind);
    addTitle(section, titleName, titleBox, title);
    return section;
}

void addCustomerHeading(kv::report::Section &header, const HeadingPlaces &at)
{
    // Each caption at the left is 1620 twips wide and its field starts right there, so the code
    // field runs from 1620 to 3150. The fields are made empty; fillCustomerHeading sets their
    // texts later.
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

void fillCustomerHeading(kv::report::Report &design,
                         const QString &code,
                         const QString &name,
                         const QString &address,
                         const QString &area)
{
    // The fields are found by the names addCustomerHeading gave them, so that must have run on a
    // section of this design, and a name has to be changed in both places.
    design.field(QStringLiteral("txtareaname")).setText(area);
    design.field(QStringLiteral("txtcus_code")).setText(code);
    design.field(QStringLiteral("txtcus_name")).setText(name);
    design.field(QStringLiteral("txtaddress")).setText(address);
}

} // namespace kv::customers
