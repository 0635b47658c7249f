#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

// Message boxes as data. The core layers build a Message and ask; how it is shown is decided by the
// presenter that the user-interface layer installs. Tests answer questions in advance and read back
// exactly what would have been shown.
namespace platform {

enum class MessageKind { Error, Warning, Question, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message
{
    MessageKind kind = MessageKind::Information;
    QString title; // complete title, already in the form "■ … ■"
    QString text;  // lines separated by single carriage returns
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;
};

// "■ " + title + " ■": the form of every window and message title.
QString titled(const QString &title);

// The default button when a caller names none: the first button of the set.
Answer firstButton(Buttons buttons);

// Shows a message titled "■ title ■" and returns the user's answer.
Answer ask(MessageKind kind, const QString &title, const QString &text, Buttons buttons = Buttons::Ok);
Answer ask(MessageKind kind, const QString &title, const QString &text, Buttons buttons, Answer defaultAnswer);
Answer ask(const Message &message);

// How a core operation puts a message or question to the user: it builds the Message and its caller, the
// user-interface layer, decides who answers (askMessage shows it the usual way).
using Ask = std::function<Answer(const Message &)>;
// ask(message) under a name of its own, to be passed where an Ask is wanted.
Answer askMessage(const Message &message);

using MessagePresenter = std::function<Answer(const Message &)>;
// Installs the function that really shows messages (the widget layer does this at start-up).
void setMessagePresenter(MessagePresenter presenter);

// The single place where answers are taken from: the test script when one is running, else the presenter,
// else the default button.
namespace testing {
// Starts recording and makes ask() take its answers from the queue instead of showing anything.
// A question asked with an empty queue gets its default answer and is counted as unexpected.
void scriptAnswers(std::initializer_list<Answer> answers = {});
void queueAnswer(Answer answer);
int pendingAnswers();
int unexpectedQuestions();
QList<Message> shownMessages();
void reset(); // stops scripting and forgets everything recorded
} // namespace testing

} // namespace platform
