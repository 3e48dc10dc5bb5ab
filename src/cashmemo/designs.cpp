// The page headers of the eleven cash memo designs: each chain's brand picture and
// captions around the common shop block.

#include "cashmemo.h"
#include "memopictures.h"

namespace kv::cashmemo {

using kv::report::Align;
using kv::report::Font;
using kv::report::Section;

namespace {

// The brand picture is made at the size of its box, so changing the rectangle redraws it rather
// than stretching it.
kv::report::Image &
picture(Section &s, const char *name, QRect rect, const char *brand, bool inverted = false)
{
    return s.addImage(QString::fromLatin1(name),
                      rect,
                      brandPicture(QString::fromUtf8(brand), rect.size(), inverted));
}

// Reads the text as UTF-8 because some captions hold ™ or ®, which take several bytes in the
// source. The returned reference lets a design add colours or hide the label.
kv::report::Label &caption(Section &s,
                           const char *name,
                           QRect rect,
                           const char *text,
                           const Font &font,
                           Align align = Align::Left)
{
    auto &l = s.addLabel(QString::fromLatin1(name), rect, QString::fromUtf8(text));
    l.setFont(font).setAlignment(align);
    return l;
}

void whiteOnBlack(kv::report::Label &l)
{
    l.setForeColor(Qt::white).setBackColor(Qt::black).setBackStyle(1);
}

// The VAT type mark, printed for a shop with VAT by the designs that have one.
void vatTypeMark(Section &s, QRect rect)
{
    caption(s, "lblvattype", rect, " [VAT-11]", Font {QStringLiteral("Arial"), 7})
        .setVisible(false);
}

// Picture (0 to 630) and black name band (630 to 990) fill the space above the shop block exactly,
// as top is 990.
void vantu(Section &s, int top)
{
    addShopBlock(s, top);
    picture(s, "Image1", {0, 0, 3870, 630}, "VANTU");
    whiteOnBlack(caption(s,
                         "Label23",
                         {0, 630, 3780, 360},
                         "Vantu Fashion House",
                         Font {QStringLiteral("Myriad"), 16}));
}

// The slogan ends at 1070, just above the block at 1080.
void orsimen(Section &s, int top)
{
    addShopBlock(s, top, true);
    picture(s, "Image1", {1530, 0, 630, 450}, "O");
    caption(s,
            "Label28",
            {450, 435, 3150, 360},
            "ORSIMEN",
            Font {QStringLiteral("Lucida Console"), 22});
    caption(s,
            "Label29",
            {500, 800, 3060, 270},
            "menswear since 1998",
            Font {QStringLiteral("Lucida Console"), 12},
            Align::Center);
    caption(s, "Label30", {3420, 360, 270, 180}, "™", Font {QStringLiteral("Times New Roman"), 12});
}

void trubal(Section &s, int top)
{
    addShopBlock(s, top, false, 45);
    whiteOnBlack(
        caption(s, "Label23", {720, 0, 2520, 540}, "TRUBAL", Font {QStringLiteral("Arial"), 22}));
    // The small picture lies within the black name box, so it is drawn inverted and added after
    // it.
    picture(s, "Image2", {2790, 0, 360, 270}, "T", true);
}

void kelbo(Section &s, int top)
{
    addShopBlock(s, top);
    picture(s, "Image1", {1170, 0, 1530, 900}, "KELBO");
    // The name starts 180 twips above the picture's lower edge and is added later, so it prints
    // over the picture. It ends at 1350, where the shop block begins.
    caption(
        s, "Label23", {90, 720, 3690, 630}, "Kelbo", Font {QStringLiteral("Monotype Corsiva"), 28});
}

void dewlin(Section &s, int top)
{
    addShopBlock(s, top);
    picture(s, "Image1", {360, 0, 3060, 810}, "DEWLIN");
    caption(s, "Label18", {3330, 0, 180, 180}, "®", Font {QStringLiteral("Arial"), 9});
}

void quarn(Section &s, int top)
{
    // The name comes before the shop block here, unlike in the other designs: its white box
    // reaches down to 1040, 50 twips past top at 990, and must lie beneath the block's first rule
    // and the frame lines added below.
    auto &brand
        = caption(s, "Label23", {360, 590, 3150, 450}, "QUARN", Font {QStringLiteral("Arial"), 18});
    brand.setForeColor(Qt::black).setBackColor(Qt::white).setBackStyle(1);
    addShopBlock(s, top);
    picture(s, "Image1", {1620, 50, 720, 540}, "Q");
    caption(s, "Label24", {3330, 450, 270, 180}, "™", Font {QStringLiteral("Arial"), 10});
    s.addLine(QStringLiteral("Line6"), 360, 630, 3510, 630).setLineWidth(45);
    s.addLine(QStringLiteral("Line9"), 3510, 630, 3510, 990);
    s.addShape(QStringLiteral("Shape1"), {360, 630, 3150, 360});
}

void sepir(Section &s, int top)
{
    addShopBlock(s, top);
    caption(s, "Label6", {990, 450, 1980, 540}, "Sepir", Font {QStringLiteral("Harabara"), 24});
    // The picture overlaps the top 90 twips of the name and, being added later, lies over it.
    picture(s, "Image1", {1440, 0, 720, 540}, "S");
    caption(
        s, "Label18", {2520, 540, 180, 180}, "®", Font {QStringLiteral("Arial"), 9}, Align::Center);
    vatTypeMark(s, {3150, 740, 720, 220});
}

void hollom(Section &s, int top)
{
    addShopBlock(s, top);
    // The mark ends at 2250, exactly where the shop block starts.
    vatTypeMark(s, {3150, 1980, 720, 270});
    caption(s,
            "Label23",
            {0, 1620, 3690, 630},
            "HOLLOM",
            Font {QStringLiteral("Lucida Console"), 36},
            Align::Center)
        .setVisible(false);
    picture(s, "Image1", {630, 0, 2340, 1620}, "HOLLOM");
}

void zalbo(Section &s, int top)
{
    addShopBlock(s, top);
    picture(s, "Image1", {0, 0, 3870, 900}, "ZALBO");
    // The sign lies inside the picture's box, so it has to be added after the picture.
    caption(s, "Label18", {3600, 180, 180, 180}, "®", Font {QStringLiteral("Arial"), 9});
}

void pintrov(Section &s, int top)
{
    addShopBlock(s, top);
    picture(s, "Image1", {720, 90, 2340, 720}, "PINTROV");
    vatTypeMark(s, {3150, 560, 720, 220});
}

void morvik(Section &s, int top)
{
    addShopBlock(s, top);
    // The picture ends at 1710, where the black band takes over down to the block at 2070; the VAT
    // mark stands to the right of the picture, from 3060.
    picture(s, "Image1", {810, 0, 2160, 1710}, "MORVIK");
    whiteOnBlack(caption(s,
                         "Label24",
                         {270, 1710, 3240, 360},
                         "Morvik Clothing",
                         Font {QStringLiteral("Arial"), 16},
                         Align::Center));
    vatTypeMark(s, {3060, 1440, 720, 180});
}

} // namespace

// The table is static and const, so the pointers from findMemoDesign and the reference each
// CashMemo keeps stay valid. The fourth value is where the shop block starts and has to clear the
// brand controls of the function beside it. The C and D entries are the four whose functions call
// vatTypeMark, which reportStart relies on.
const std::vector<MemoDesign> &memoDesigns()
{
    using V = MemoVariant;
    // clang-format off
    static const std::vector<MemoDesign> designs = {
        {"rcashmemo_pintrov", V::D, 2,  810, pintrov},
        {"rcashmemo_quarn",   V::B, 2,  990, quarn},
        {"rcashmemo_trubal",  V::A, 1,  540, trubal},
        {"rcashmemo_vantu",   V::A, 1,  990, vantu},
        {"rcashmemo_orsimen", V::A, 1, 1080, orsimen},
        {"rcashmemo_morvik",  V::D, 2, 2070, morvik},
        {"rcashmemo_kelbo",   V::B, 2, 1350, kelbo},
        {"rcashmemo_dewlin",  V::B, 2,  810, dewlin},
        {"rcashmemo_sepir",   V::C, 2,  990, sepir},
        {"rcashmemo_zalbo",   V::B, 2,  900, zalbo},
        {"rcashmemo_hollom",  V::D, 2, 2250, hollom},
    };
    // clang-format on
    return designs;
}

// Ignores case, as the factory table does, and returns nullptr for an unknown or empty name.
const MemoDesign *findMemoDesign(const QString &name)
{
    for (const MemoDesign &d : memoDesigns()) {
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0)
            return &d;
    }
    return nullptr;
}

} // namespace kv::cashmemo
