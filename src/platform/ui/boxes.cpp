#include "boxes.h"

#include "windowmanager.h"

#include <QApplication>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QWindow>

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
    auto box = std::make_unique<QMessageBox>();
    declareBox(box.get());
    overTheActiveWindow(*box);
    box->setWindowTitle(shown.title);
    box->setText(shown.text);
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
