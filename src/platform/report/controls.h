#pragma once

// The stored layout of a report design: sections and the controls placed in them.
// Every position and size is in twips (1440 per inch) from the top left corner of the
// section that holds the control.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kv::report {

class Report;
class Section;

// A design used the engine wrongly: an unknown section or control name, a control of
// another kind than asked for, a duplicate name. Thrown, never swallowed.
class ReportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A font as a design names it (Windows family names). The renderer maps the family to
// an installed metric-compatible face (see fontFamilyFor in render.h).
struct Font
{
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const Font &) const = default;
};

enum class Align { Left, Center, Right };
enum class LineStyle { Solid, Dash, Dot, DashDot };
enum class ShapeType { Rectangle, RoundRect, Ellipse };
enum class SizeMode { Clip, Stretch, Zoom };

// A Windows colour value (0x00BBGGRR), as the designs write colours.
QColor winColor(quint32 bgr);

enum class ControlKind { Label, Field, Line, Shape, Image };

class Control
{
public:
    virtual ~Control();
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    ControlKind kind() const { return m_kind; }
    const QString &name() const { return m_name; }

    bool isVisible() const { return m_visible; }
    Control &setVisible(bool visible);

    // How far down the section the control reaches.
    virtual int bottom() const = 0;

protected:
    Control(ControlKind kind, const QString &name);

    // Sets what a copy of the control's section shows (anything but a text); a change is
    // counted in the section's style revision.
    template<class T, class V> void restyle(T &member, const V &value)
    {
        if (member == value)
            return;
        member = value;
        restyled();
    }
    void restyled();

private:
    friend class Section;
    Section *m_section = nullptr; // the section that holds the control
    ControlKind m_kind;
    QString m_name;
    bool m_visible = true;
};

// A control placed by left, top, width and height.
class BoxControl : public Control
{
public:
    int left() const { return m_rect.left(); }
    int top() const { return m_rect.top(); }
    int width() const { return m_rect.width(); }
    int height() const { return m_rect.height(); }
    QRect rect() const { return m_rect; }
    BoxControl &setLeft(int twips);
    BoxControl &setTop(int twips);
    BoxControl &setWidth(int twips);
    BoxControl &setHeight(int twips);
    BoxControl &setRect(const QRect &twips);

    int bottom() const override { return m_rect.top() + m_rect.height(); }

protected:
    BoxControl(ControlKind kind, const QString &name, const QRect &rect);

private:
    QRect m_rect;
};

// What labels and fields share: a text drawn in the control's box.
class TextControl : public BoxControl
{
public:
    const QString &text() const { return m_text; }
    TextControl &setText(const QString &text);
    TextControl &setText(QString &&text);

    const Font &font() const { return m_font; }
    TextControl &setFont(const Font &font);
    bool isBold() const { return m_font.bold; }
    TextControl &setBold(bool bold);

    Align alignment() const { return m_align; }
    TextControl &setAlignment(Align align);

    QColor foreColor() const { return m_foreColor; }
    TextControl &setForeColor(const QColor &color);

    // Back style 0 leaves the background clear, 1 fills it with the back colour.
    QColor backColor() const { return m_backColor; }
    TextControl &setBackColor(const QColor &color);
    int backStyle() const { return m_backStyle; }
    TextControl &setBackStyle(int style);

    bool wordWrap() const { return m_wordWrap; }
    TextControl &setWordWrap(bool wrap);
    // Blank kept clear inside the box at its left and right edges (twips): a text that fills
    // its box still stands apart from the text in the box beside it.
    int padding() const { return m_padding; }
    TextControl &setPadding(int twips);

protected:
    TextControl(ControlKind kind,
                const QString &name,
                const QRect &rect,
                const QString &text,
                const Font &font);

private:
    QString m_text;
    Font m_font;
    Align m_align = Align::Left;
    QColor m_foreColor = Qt::black;
    QColor m_backColor = Qt::white;
    int m_backStyle = 0;
    bool m_wordWrap = true;
    int m_padding = 0;
};

class Label : public TextControl
{
public:
    Label(const QString &name, const QRect &rect, const QString &caption, const Font &font);
    const QString &caption() const { return text(); }
    Label &setCaption(const QString &caption);
};

// A text box whose text the design writes and reads (running totals live here).
class Field : public TextControl
{
public:
    Field(const QString &name, const QRect &rect, const QString &text, const Font &font);
};

class Line : public Control
{
public:
    Line(const QString &name, int x1, int y1, int x2, int y2);

    int x1() const { return m_x1; }
    int y1() const { return m_y1; }
    int x2() const { return m_x2; }
    int y2() const { return m_y2; }
    Line &setX1(int twips);
    Line &setY1(int twips);
    Line &setX2(int twips);
    Line &setY2(int twips);
    Line &setPoints(int x1, int y1, int x2, int y2);

    QColor color() const { return m_color; }
    Line &setColor(const QColor &color);
    // Pen width in twips; 15 twips make one screen pixel.
    int lineWidth() const { return m_width; }
    Line &setLineWidth(int twips);
    LineStyle lineStyle() const { return m_style; }
    Line &setLineStyle(LineStyle style);

    int bottom() const override { return std::max(m_y1, m_y2); }

private:
    int m_x1, m_y1, m_x2, m_y2;
    QColor m_color = Qt::black;
    int m_width = 15;
    LineStyle m_style = LineStyle::Solid;
};

// A frame: rectangle, rounded rectangle or ellipse.
class Shape : public BoxControl
{
public:
    Shape(const QString &name, const QRect &rect);

    ShapeType shapeType() const { return m_type; }
    Shape &setShapeType(ShapeType type);
    QColor lineColor() const { return m_lineColor; }
    Shape &setLineColor(const QColor &color);
    int lineWidth() const { return m_lineWidth; }
    Shape &setLineWidth(int twips);
    LineStyle lineStyle() const { return m_lineStyle; }
    Shape &setLineStyle(LineStyle style);
    QColor backColor() const { return m_backColor; }
    Shape &setBackColor(const QColor &color);
    int backStyle() const { return m_backStyle; }
    Shape &setBackStyle(int style);

private:
    ShapeType m_type = ShapeType::Rectangle;
    QColor m_lineColor = Qt::black;
    int m_lineWidth = 15;
    LineStyle m_lineStyle = LineStyle::Solid;
    QColor m_backColor = Qt::white;
    int m_backStyle = 0;
};

class Image : public BoxControl
{
public:
    Image(const QString &name, const QRect &rect, const QImage &picture);

    const QImage &picture() const { return m_picture; }
    Image &setPicture(const QImage &picture);
    SizeMode sizeMode() const { return m_sizeMode; }
    Image &setSizeMode(SizeMode mode);

private:
    QImage m_picture;
    SizeMode m_sizeMode = SizeMode::Stretch;
};

// Sections in the order a design stores them; group sections have no grouping field, so
// a group header prints once before the Detail band and a group footer once after it.
enum class SectionKind {
    ReportHeader,
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    PageFooter,
    ReportFooter
};

// Section page-break settings.
namespace NewPage {
constexpr int None = 0;
constexpr int After = 2;
} // namespace NewPage

class Section
{
public:
    Section(Report &report, SectionKind kind, const QString &name);
    Section(const Section &) = delete;
    Section &operator=(const Section &) = delete;

    SectionKind kind() const { return m_kind; }
    const QString &name() const { return m_name; }

    // An invalid colour leaves the section clear.
    QColor backColor() const { return m_backColor; }
    Section &setBackColor(const QColor &color);

    // NewPage::None or NewPage::After; anything else throws ReportError.
    int newPageSetting() const { return m_newPage; }
    Section &setNewPageSetting(int setting);

    // From the Detail section's format handler: lay out one copy of the section for this
    // pass, taken when the handler returns. Further calls in the same pass add nothing.
    void emitSection();

    // Layout building, in z-order (first added lies lowest). Names are unique in the report.
    Label &addLabel(const QString &name, const QRect &rect, const QString &caption = QString());
    Field &addField(const QString &name, const QRect &rect, const QString &text = QString());
    Line &addLine(const QString &name, int x1, int y1, int x2, int y2);
    Shape &addShape(const QString &name, const QRect &rect);
    Image &addImage(const QString &name, const QRect &rect, const QImage &picture = QImage());

    const std::vector<std::unique_ptr<Control>> &controls() const { return m_controls; }
    Control *find(const QString &name) const;

    // As tall as its lowest visible control reaches.
    int height() const;

    // Counts every change to what a copy of the section shows other than its texts and its
    // own colour (its controls' geometry, fonts, colours and visibility, controls added):
    // while it stands still, copies look alike but for those.
    quint64 styleRevision() const { return m_styleRevision; }

private:
    friend class Control;
    quint64 m_styleRevision = 0;
    template<class C> C &add(std::unique_ptr<C> control);

    Report &m_report;
    SectionKind m_kind;
    QString m_name;
    QColor m_backColor;
    int m_newPage = NewPage::None;
    std::vector<std::unique_ptr<Control>> m_controls;
};

} // namespace kv::report
