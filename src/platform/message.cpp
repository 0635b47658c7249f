/*
 * Builds a Message from a kind, title, text and buttons, and finds one answer for it. The ask
 * overloads that take a bare title frame it and end in ask(const Message &), which consults the
 * script and then the presenter. Both are function-static values, so what is queued or installed
 * once holds for later calls from anywhere.
 */
#include "message.h"

#include <QQueue>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

struct Script
{
    bool active = false;
    QQueue<Answer> answers;
    QList<Message> shown;
    int unexpected = 0;
};

Script &script()
{
    static Script s;
    return s;
}

MessagePresenter &presenter()
{
    static MessagePresenter p;
    return p;
}

} // namespace

QString titled(const QString &title)
{
    return u"■ "_s + title + u" ■"_s;
}

Answer firstButton(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    }
    return Answer::Ok;
}

Answer ask(MessageKind kind, const QString &title, const QString &text, Buttons buttons)
{
    return ask(kind, title, text, buttons, firstButton(buttons));
}

Answer ask(MessageKind kind, const QString &title, const QString &text, Buttons buttons, Answer defaultAnswer)
{
    return ask(Message{kind, titled(title), text, buttons, defaultAnswer});
}

Answer askMessage(const Message &message)
{
    return ask(message);
}

Answer ask(const Message &message)
{
    Script &s = script();
    if (s.active) {
        // Recorded before an answer is looked for, so shownMessages() also holds the questions
        // nobody expected.
        s.shown.append(message);
        if (s.answers.isEmpty()) {
            ++s.unexpected;
            return message.defaultAnswer;
        }
        return s.answers.dequeue();
    }
    if (presenter())
        return presenter()(message);
    return message.defaultAnswer;
}

void setMessagePresenter(MessagePresenter p)
{
    presenter() = std::move(p);
}

namespace testing {

void scriptAnswers(std::initializer_list<Answer> answers)
{
    Script &s = script();
    s.active = true;
    // New answers go behind those still queued: {Yes} added while No is pending gives No first,
    // then Yes. An empty list still turns scripting on.
    for (Answer a : answers)
        s.answers.enqueue(a);
}

void queueAnswer(Answer answer)
{
    script().active = true;
    script().answers.enqueue(answer);
}

int pendingAnswers()
{
    return int(script().answers.size());
}

int unexpectedQuestions()
{
    return script().unexpected;
}

QList<Message> shownMessages()
{
    return script().shown;
}

void reset()
{
    // The presenter is kept outside Script and survives, so the next ask() reaches it again.
    script() = Script{};
}

} // namespace testing
} // namespace platform
