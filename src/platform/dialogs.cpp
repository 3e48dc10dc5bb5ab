/*
 * Sends each message and input box to one answerer: the installed one, else the desktop's. Both
 * are bare pointers kept in globals with the program's title, so an answerer must outlive its
 * installation. ScriptedAnswerer records what was shown and answers from its queues in the order
 * they were filled.
 */
#include "dialogs.h"

#include <QApplication>

namespace kv::ui {

namespace {

QString g_title = QStringLiteral("Kelvora");
Answerer *g_answerer = nullptr;
Answerer *g_desktop = nullptr;
int g_beeps = 0;

// The answer a script gives once its queue is empty; OkCancel falls under the default and gives
// Ok.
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

// The installed answerer, else the desktop's boxes. A program that shows a box before its screen
// kit is installed is wrong from the start: it says so and ends rather than answer for the clerk.
Answerer &current()
{
    if (g_answerer)
        return *g_answerer;
    if (!g_desktop)
        qFatal("A dialog was asked for before the screen kit was installed (installScreenKit).");
    return *g_desktop;
}

} // namespace

Answer msgBox(const QString &text, Icon icon, Buttons buttons, const QString &title,
              const QString &details)
{
    MessageShown s{text, title.isEmpty() ? g_title : title, icon, buttons, details};
    return current().message(s);
}

std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                const QString &defaultText)
{
    InputShown s{prompt, title.isEmpty() ? g_title : title, defaultText};
    return current().input(s);
}

void beep()
{
    // A scripted answerer counts the beep itself and nothing sounds; with no answerer installed
    // the cast gives null and the desktop beeps.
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

void setDesktopAnswerer(Answerer *a)
{
    g_desktop = a;
}

Answer ScriptedAnswerer::message(const MessageShown &shown)
{
    messages.push_back(shown);
    if (!m_answers.empty()) {
        // Copied out before the erase, which would leave a reference to the front stale.
        Answer a = m_answers.front();
        m_answers.erase(m_answers.begin());
        return a;
    }
    return firstButton(shown.buttons);
}

std::optional<QString> ScriptedAnswerer::input(const InputShown &shown)
{
    inputs.push_back(shown);
    // A queued nullopt is taken like any other entry, so a script can cancel one box and answer
    // the next.
    if (!m_inputs.empty()) {
        auto a = m_inputs.front();
        m_inputs.erase(m_inputs.begin());
        return a;
    }
    return std::nullopt;
}

} // namespace kv::ui
