#include "dialogs.h"

#include "ui/windowmanager.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QWindow>

namespace kv::ui {

namespace {

// Dialogs have no parent: a window's own style sheet (white captions on its picture, say)
// must not reach them, so they keep the desktop's colours. They stay modal over the program
// and in front of the window that asked.
void overTheActiveWindow(QWidget &dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    if (QWidget *over = QApplication::activeWindow()) {
        dialog.winId();
        if (dialog.windowHandle() && over->windowHandle())
            dialog.windowHandle()->setTransientParent(over->windowHandle());
    }
}

} // namespace

std::unique_ptr<QMessageBox> messageBoxFor(const MessageShown &s)
{
    auto made = std::make_unique<QMessageBox>();
    QMessageBox &box = *made;
    overTheActiveWindow(box);
    box.setWindowTitle(s.title);
    offerNoMinimise(&box);
    box.setText(s.text);
    switch (s.icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (s.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::RetryCancel:
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        break;
    case Buttons::AbortRetryIgnore:
        box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
        break;
    }
    return made;
}

namespace {

QString g_title = QStringLiteral("Kelvora");
Answerer *g_answerer = nullptr;
int g_beeps = 0;

class QtAnswerer : public Answerer
{
public:
    Answer message(const MessageShown &s) override
    {
        const std::unique_ptr<QMessageBox> made = messageBoxFor(s);
        QMessageBox &box = *made;
        switch (box.exec()) {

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

    std::optional<QString> input(const InputShown &s) override
    {
        QInputDialog dialog;
        overTheActiveWindow(dialog);
        dialog.setWindowTitle(s.title);
        dialog.setLabelText(s.prompt);
        dialog.setTextValue(s.defaultText);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }
};

QtAnswerer &qtAnswerer()
{
    static QtAnswerer a;
    return a;
}

Answer firstButton(Buttons b)
{
    switch (b) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    case Buttons::RetryCancel:
        return Answer::Retry;
    case Buttons::AbortRetryIgnore:
        return Answer::Abort;
    default:
        return Answer::Ok;
    }
}

} // namespace

Answer msgBox(const QString &text, Icon icon, Buttons buttons, const QString &title)
{
    MessageShown s{text, title.isEmpty() ? g_title : title, icon, buttons};
    return (g_answerer ? *g_answerer : static_cast<Answerer &>(qtAnswerer())).message(s);
}

std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                const QString &defaultText)
{
    InputShown s{prompt, title.isEmpty() ? g_title : title, defaultText};
    return (g_answerer ? *g_answerer : static_cast<Answerer &>(qtAnswerer())).input(s);
}

void beep()
{
    if (auto *s = dynamic_cast<ScriptedAnswerer *>(g_answerer)) {
        ++s->beeps;
        return;
    }
    ++g_beeps;
    QApplication::beep();
}

void setProgramTitle(const QString &title)
{
    g_title = title;
}

QString programTitle()
{
    return g_title;
}

void setAnswerer(Answerer *a)
{
    g_answerer = a;
}

Answerer *answerer()
{
    return g_answerer;
}

Answer ScriptedAnswerer::message(const MessageShown &shown)
{
    messages.push_back(shown);
    if (!m_answers.empty()) {
        Answer a = m_answers.front();
        m_answers.erase(m_answers.begin());
        return a;
    }
    return firstButton(shown.buttons);
}

std::optional<QString> ScriptedAnswerer::input(const InputShown &shown)
{
    inputs.push_back(shown);
    if (!m_inputs.empty()) {
        auto a = m_inputs.front();
        m_inputs.erase(m_inputs.begin());
        return a;
    }
    return std::nullopt;
}

} // namespace kv::ui
