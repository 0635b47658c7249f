#pragma once

// What the live input method tests share: fcitx5's state and switch on the session bus, keys typed through
// the X server as the keyboard sends them, and the preedit text a field shows while mozc composes.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEvent>
#include <QInputMethodEvent>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace livefcitx5 {

inline QDBusMessage controllerCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
                                          QStringLiteral("org.fcitx.Fcitx.Controller1"), method);
}

// fcitx5's own answer: 0 no input context, 1 off, 2 on.
inline int state()
{
    const QDBusReply<int> reply = QDBusConnection::sessionBus().call(controllerCall(QStringLiteral("State")));
    return reply.isValid() ? reply.value() : -1;
}

// Turns mozc on as the user's hot key does.
inline void activate()
{
    QDBusConnection::sessionBus().call(controllerCall(QStringLiteral("Activate")));
}

// Keys through the X server (XTEST), as the keyboard sends them: fcitx5 sees what a user's keys give.
// True when xdotool typed them.
inline bool xkeys(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}
inline bool typeText(const QString &text)
{
    return xkeys({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
}
inline bool pressKey(const QString &key)
{
    return xkeys({QStringLiteral("key"), key});
}

// The preedit text the input method shows in the field it watches while the user types.
class PreeditWatch : public QObject
{
public:
    QString preedit;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod)
            preedit = static_cast<QInputMethodEvent *>(event)->preeditString();
        return false;
    }
};

} // namespace livefcitx5
