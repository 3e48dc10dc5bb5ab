/*
 * Holds the editable layout of a report: a section owns its controls, and the setters change them
 * in place. Setters of anything that affects how a copy looks go through restyle(), which raises
 * the owning section's style revision only when the value really differs; texts and the section's
 * own colour are stored directly and leave the revision alone. New controls enter through
 * Section::add(), which links them to their section and registers them with the report. Setters
 * return the object, so calls can be chained.
 */
#include "platform/report/controls.h"

#include "platform/report/report.h"

#include <algorithm>

namespace kv::report {

// The lowest byte is red, so 0x000080FF gives red 255, green 128, blue 0. The top byte is ignored.
QColor winColor(quint32 bgr)
{
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

// --- Control ---------------------------------------------------------------------------

Control::Control(ControlKind kind, const QString &name)
    : m_kind(kind)
    , m_name(name)
{
}

Control::~Control() = default;

// A control not yet added has no section and counts nothing; add() raises the revision itself when
// the control goes in.
void Control::restyled()
{
    if (m_section)
        ++m_section->m_styleRevision;
}

Control &Control::setVisible(bool visible)
{
    restyle(m_visible, visible);
    return *this;
}

BoxControl::BoxControl(ControlKind kind, const QString &name, const QRect &rect)
    : Control(kind, name)
    , m_rect(rect)
{
}

BoxControl &BoxControl::setLeft(int twips)
{
    QRect rect = m_rect;
    // moveLeft() keeps the width, where QRect::setLeft() would keep the right edge and resize the
    // box.
    rect.moveLeft(twips);
    restyle(m_rect, rect);
    return *this;
}

BoxControl &BoxControl::setTop(int twips)
{
    QRect rect = m_rect;
    rect.moveTop(twips);
    restyle(m_rect, rect);
    return *this;
}

BoxControl &BoxControl::setWidth(int twips)
{
    // The left edge stays and the right one moves. The change is made on a copy so that restyle()
    // can compare old with new.
    QRect rect = m_rect;
    rect.setWidth(twips);
    restyle(m_rect, rect);
    return *this;
}

BoxControl &BoxControl::setHeight(int twips)
{
    QRect rect = m_rect;
    rect.setHeight(twips);
    restyle(m_rect, rect);
    return *this;
}

BoxControl &BoxControl::setRect(const QRect &twips)
{
    restyle(m_rect, twips);
    return *this;
}

// --- Text controls ---------------------------------------------------------------------

TextControl::TextControl(
    ControlKind kind, const QString &name, const QRect &rect, const QString &text, const Font &font)
    : BoxControl(kind, name, rect)
    , m_text(text)
    , m_font(font)
{
}

// Bypasses restyle() on purpose: a new text is not a new style, so copies that differ only in
// their texts share one revision.
TextControl &TextControl::setText(const QString &text)
{
    m_text = text;
    return *this;
}

TextControl &TextControl::setText(QString &&text)
{
    m_text = std::move(text);
    return *this;
}

TextControl &TextControl::setFont(const Font &font)
{
    restyle(m_font, font);
    return *this;
}

TextControl &TextControl::setBold(bool bold)
{
    // Compares and sets this one member; the family, size and other traits of the font stay.
    restyle(m_font.bold, bold);
    return *this;
}

TextControl &TextControl::setAlignment(Align align)
{
    restyle(m_align, align);
    return *this;
}

TextControl &TextControl::setForeColor(const QColor &color)
{
    restyle(m_foreColor, color);
    return *this;
}

TextControl &TextControl::setBackColor(const QColor &color)
{
    restyle(m_backColor, color);
    return *this;
}

TextControl &TextControl::setBackStyle(int style)
{
    restyle(m_backStyle, style);
    return *this;
}

TextControl &TextControl::setWordWrap(bool wrap)
{
    restyle(m_wordWrap, wrap);
    return *this;
}

TextControl &TextControl::setPadding(int twips)
{
    // A negative padding would widen the text area beyond the box, so -50 is stored as 0.
    restyle(m_padding, std::max(0, twips));
    return *this;
}

Label::Label(const QString &name, const QRect &rect, const QString &caption, const Font &font)
    : TextControl(ControlKind::Label, name, rect, caption, font)
{
}

Label &Label::setCaption(const QString &caption)
{
    setText(caption);
    return *this;
}

Field::Field(const QString &name, const QRect &rect, const QString &text, const Font &font)
    : TextControl(ControlKind::Field, name, rect, text, font)
{
}

// --- Line, shape, image ----------------------------------------------------------------

Line::Line(const QString &name, int x1, int y1, int x2, int y2)
    : Control(ControlKind::Line, name)
    , m_x1(x1)
    , m_y1(y1)
    , m_x2(x2)
    , m_y2(y2)
{
}

Line &Line::setX1(int twips)
{
    restyle(m_x1, twips);
    return *this;
}

Line &Line::setY1(int twips)
{
    restyle(m_y1, twips);
    return *this;
}

Line &Line::setX2(int twips)
{
    restyle(m_x2, twips);
    return *this;
}

Line &Line::setY2(int twips)
{
    restyle(m_y2, twips);
    return *this;
}

Line &Line::setPoints(int x1, int y1, int x2, int y2)
{
    // Each coordinate that differs raises the revision by one, so a single call may add up to
    // four. Only the fact that it moved matters, not by how much.
    restyle(m_x1, x1);
    restyle(m_y1, y1);
    restyle(m_x2, x2);
    restyle(m_y2, y2);
    return *this;
}

Line &Line::setColor(const QColor &color)
{
    restyle(m_color, color);
    return *this;
}

Line &Line::setLineWidth(int twips)
{
    restyle(m_width, twips);
    return *this;
}

Line &Line::setLineStyle(LineStyle style)
{
    restyle(m_style, style);
    return *this;
}

Shape::Shape(const QString &name, const QRect &rect)
    : BoxControl(ControlKind::Shape, name, rect)
{
}

Shape &Shape::setShapeType(ShapeType type)
{
    restyle(m_type, type);
    return *this;
}

Shape &Shape::setLineColor(const QColor &color)
{
    restyle(m_lineColor, color);
    return *this;
}

Shape &Shape::setLineWidth(int twips)
{
    restyle(m_lineWidth, twips);
    return *this;
}

Shape &Shape::setLineStyle(LineStyle style)
{
    restyle(m_lineStyle, style);
    return *this;
}

Shape &Shape::setBackColor(const QColor &color)
{
    restyle(m_backColor, color);
    return *this;
}

Shape &Shape::setBackStyle(int style)
{
    restyle(m_backStyle, style);
    return *this;
}

Image::Image(const QString &name, const QRect &rect, const QImage &picture)
    : BoxControl(ControlKind::Image, name, rect)
    , m_picture(picture)
{
}

Image &Image::setPicture(const QImage &picture)
{
    // Comparing two separate images of the same size and format may go through their pixels, so
    // setting a large picture again and again has a cost even when nothing changes.
    restyle(m_picture, picture);
    return *this;
}

Image &Image::setSizeMode(SizeMode mode)
{
    restyle(m_sizeMode, mode);
    return *this;
}

// --- Section ---------------------------------------------------------------------------

Section::Section(Report &report, SectionKind kind, const QString &name)
    : m_report(report)
    , m_kind(kind)
    , m_name(name)
{
}

Section &Section::setBackColor(const QColor &color)
{
    // Not a change of style: each copy keeps the colour it was taken with.
    m_backColor = color;
    return *this;
}

Section &Section::setNewPageSetting(int setting)
{
    // Checked before the assignment, so a refused value leaves the earlier setting in force.
    if (setting != NewPage::None && setting != NewPage::After)
        throw ReportError("Section " + m_name.toStdString() + ": unsupported new-page setting "
                          + std::to_string(setting));
    m_newPage = setting;
    return *this;
}

void Section::emitSection()
{
    m_report.requestEmit(*this);
}

template<class C> C &Section::add(std::unique_ptr<C> control)
{
    // Comes first: if the report refuses the name by throwing, neither the section nor its
    // revision has changed.
    m_report.checkNewName(control->name());
    // Taken before the pointer is moved away. The control itself stays at its address when the
    // vector grows, so the references handed out by the add functions last as long as the section.
    C &ref = *control;
    ref.m_section = this;
    m_controls.push_back(std::move(control));
    // A new control changes what a copy shows without passing through restyle(), so it is counted
    // here.
    ++m_styleRevision;
    m_report.indexControl(ref);
    return ref;
}

Label &Section::addLabel(const QString &name, const QRect &rect, const QString &caption)
{
    // The control stores its own copy of the font, so a later change of the report's default does
    // not reach it.
    return add(std::make_unique<Label>(name, rect, caption, m_report.defaultFont()));
}

Field &Section::addField(const QString &name, const QRect &rect, const QString &text)
{
    return add(std::make_unique<Field>(name, rect, text, m_report.defaultFont()));
}

Line &Section::addLine(const QString &name, int x1, int y1, int x2, int y2)
{
    return add(std::make_unique<Line>(name, x1, y1, x2, y2));
}

Shape &Section::addShape(const QString &name, const QRect &rect)
{
    return add(std::make_unique<Shape>(name, rect));
}

Image &Section::addImage(const QString &name, const QRect &rect, const QImage &picture)
{
    return add(std::make_unique<Image>(name, rect, picture));
}

// Names are compared without regard to case. The result is nullptr when this section has no such
// control, even if another section does.
Control *Section::find(const QString &name) const
{
    for (const auto &c : m_controls) {
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    }
    return nullptr;
}

// Hidden controls take no room: with a visible box at top 100 and height 300, and a hidden one
// reaching 900, the height is 400. A section with nothing visible is 0 high.
int Section::height() const
{
    int h = 0;
    for (const auto &c : m_controls) {
        if (c->isVisible())
            h = std::max(h, c->bottom());
    }
    return h;
}

} // namespace kv::report
