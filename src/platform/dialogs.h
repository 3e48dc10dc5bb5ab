#pragma once

// Message boxes and input boxes, through a seam tests answer. The desktop's own boxes that
// answer it in the program are the screen kit's (ui/boxes.h).

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kv::ui {

enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageShown
{
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    // Words from outside that the message shows cut, whole for an administrator: the box's
    // Details part (empty: none).
    QString details;
};

struct InputShown
{
    QString prompt;
    QString title;
    QString defaultText;
};

// Answers the program's dialogs. The desktop's boxes answer in the program; tests install their
// own.
class Answerer
{
public:
    virtual ~Answerer() = default;
    virtual Answer message(const MessageShown &shown) = 0;
    // The typed text, or nothing when the box was cancelled.
    virtual std::optional<QString> input(const InputShown &shown) = 0;
};

// Every message box of the program goes through here. An empty title carries the
// program's title; `details` go into the box's Details part.
Answer msgBox(const QString &text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok,
              const QString &title = QString(), const QString &details = QString());
// An input box; Cancel gives nothing.
std::optional<QString> inputBox(const QString &prompt, const QString &title = QString(),
                                const QString &defaultText = QString());
void beep();

void setProgramTitle(const QString &title);
QString programTitle();

// Installs an answerer (nullptr restores the desktop's boxes). The caller keeps ownership.
void setAnswerer(Answerer *answerer);
Answerer *answerer();
// The desktop's boxes, which answer while no answerer is installed; the screen kit installs
// them (installScreenKit).
void setDesktopAnswerer(Answerer *answerer);

// A scripted answerer for tests: records every dialog, answers from its queues, and
// falls back to the first button (Ok / Yes) and to a cancelled input.
class ScriptedAnswerer : public Answerer
{
public:
    ScriptedAnswerer() { setAnswerer(this); }
    ~ScriptedAnswerer() override
    {
        if (kv::ui::answerer() == this)
            setAnswerer(nullptr);
    }

    void queue(Answer a) { m_answers.push_back(a); }
    void queueInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }

    Answer message(const MessageShown &shown) override;
    std::optional<QString> input(const InputShown &shown) override;

    std::vector<MessageShown> messages;
    std::vector<InputShown> inputs;
    int beeps = 0;

    const MessageShown *last() const { return messages.empty() ? nullptr : &messages.back(); }
    QString lastText() const { return messages.empty() ? QString() : messages.back().text; }
    void clear()
    {
        messages.clear();
        inputs.clear();
    }

private:
    std::vector<Answer> m_answers;
    std::vector<std::optional<QString>> m_inputs;
};

} // namespace kv::ui
