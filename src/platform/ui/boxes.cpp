#include "boxes.h"

#include "windowmanager.h"

#include "platform/outsidewords.h"

#include <QApplication>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QWindow>

#include <algorithm>

namespace kv::ui {

namespace {

// Modal over the program and in front of the window that asked.
void overTheActiveWindow(QWidget &box)
{
    box.setWindowModality(Qt::ApplicationModal);
    if (QWidget *over = QApplication::activeWindow()) {
        box.winId();
        if (box.windowHandle() && over->windowHandle())
            box.windowHandle()->setTransientParent(over->windowHandle());
    }
}

QMessageBox::Icon iconOf(Icon icon)
{
    switch (icon) {
    case Icon::None:
        break;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        break;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Retry:
        return Answer::Retry;
    case QMessageBox::Abort:
        return Answer::Abort;
    case QMessageBox::Ignore:
        return Answer::Ignore;
    default:
        return Answer::Ok;
    }
}

// What a message box shows in its own lines before it is laid out: more would only be cut again
// once it is, and laying out a megabyte of words held the program for many seconds.
constexpr int kShownChars = 2500;
constexpr int kShownLines = 40;
// What its Details part holds at most: a box of its own that scrolls.
constexpr int kDetailsChars = 24000;
constexpr int kDetailsLines = 500;
// How many characters of a run without a blank a line may hold before it may break there.
constexpr int kUnbrokenChars = 60;
// The room a window manager's title bar and frame take round a box, and the room its Details
// part takes once opened.
constexpr int kFrameRoom = 60;
constexpr int kDetailsRoom = 140;

// The text with a place to break (a zero-width space) after every kUnbrokenChars characters of
// a run the box may not break: it breaks its lines only where the text lets a line break (a
// blank, after a "/" or a "-"), and a longer run (a value without blanks) would run past the
// screen's edge. A file's path, which breaks after each "/", keeps its folders' names whole,
// so a path copied from the box is the path.
QString breakable(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / kUnbrokenChars);
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype nextBreak = lines.toNextBoundary();
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == nextBreak) {
            run = 0;
            nextBreak = lines.toNextBoundary();
        }
        if (c.isSpace())
            run = 0;
        else if (++run > kUnbrokenChars && !c.isLowSurrogate() && !c.isMark()) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

// A message box that stands within the screen whatever it is given: its text is plain (words
// from outside may look like markup), shown at a readable length, and cut further once laid
// out until the box, its Details opened, fits the screen's height, so its buttons are always
// there for the mouse and the keys (Return and Escape as Qt gives them). What is cut is given
// whole in the Details part, after the details the caller gave.
class MessageBox : public QMessageBox
{
public:
    MessageBox(const QString &text, const QString &details)
        : m_text(text)
        , m_details(outsideLines(details, kDetailsChars, kDetailsLines))
    {
        setTextFormat(Qt::PlainText);
        bool cut = false;
        setText(breakable(outsideLines(text, kShownChars, kShownLines, &cut)));
        showDetails(cut);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // The box is laid out at its size here, before it is on the screen.
        QMessageBox::showEvent(event);
        keepWithinScreen();
    }

private:
    void showDetails(bool textCut)
    {
        QString details = m_details;
        if (textCut) {
            const QString whole = outsideLines(m_text, kDetailsChars, kDetailsLines);
            details = details.isEmpty() ? whole : whole + QStringLiteral("\n\n") + details;
        }
        if (details != detailedText())
            setDetailedText(details);
    }

    void keepWithinScreen()
    {
        const QScreen *at = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!at)
            return;
        const auto room = [&] {
            return at->availableGeometry().height() - kFrameRoom
                - (detailedText().isEmpty() ? 0 : kDetailsRoom);
        };
        if (height() <= room())
            return;
        showDetails(true);
        QString shown = text();
        for (int guard = 0; guard < 12 && height() > room() && shown.size() > 1; ++guard) {
            const double share = std::clamp(0.9 * room() / std::max(1, height()), 0.1, 0.9);
            shown = outsideLines(shown, std::max(1, int(shown.size() * share)), kShownLines);
            setText(breakable(shown));
        }
    }

    QString m_text;
    QString m_details;
};

class DesktopBoxes : public Answerer
{
public:
    Answer message(const MessageShown &shown) override
    {
        return answerOf(messageBoxFor(shown)->exec());
    }

    std::optional<QString> input(const InputShown &shown) override
    {
        const std::unique_ptr<QInputDialog> box = inputBoxFor(shown);
        if (box->exec() != QDialog::Accepted)
            return std::nullopt;
        return box->textValue();
    }
};

} // namespace

std::unique_ptr<QMessageBox> messageBoxFor(const MessageShown &shown)
{
    auto box = std::make_unique<MessageBox>(shown.text, shown.details);
    declareBox(box.get());
    overTheActiveWindow(*box);
    box->setWindowTitle(shown.title);
    box->setIcon(iconOf(shown.icon));
    box->setStandardButtons(buttonsOf(shown.buttons));
    return box;
}

std::unique_ptr<QInputDialog> inputBoxFor(const InputShown &shown)
{
    auto box = std::make_unique<QInputDialog>();
    declareBox(box.get());
    overTheActiveWindow(*box);
    box->setWindowTitle(shown.title);
    box->setLabelText(shown.prompt);
    box->setTextValue(shown.defaultText);
    // Its size hint lays it out; its layout then keeps it at the size of what it shows.
    box->sizeHint();
    if (QLayout *layout = box->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    return box;
}

void installDesktopBoxes()
{
    static DesktopBoxes boxes;
    setDesktopAnswerer(&boxes);
}

} // namespace kv::ui
