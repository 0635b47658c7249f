#pragma once

// What the live input method tests share: keys typed through the X server as the keyboard sends them, the
// preedit text a field shows while mozc composes, and fcitx5's state and switch on the session bus.
#include "grid/grid.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEvent>
#include <QInputMethodEvent>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace liveinput {

inline QDBusMessage fcitx5Call(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
                                          QStringLiteral("org.fcitx.Fcitx.Controller1"), method);
}

// fcitx5's own answer: 0 no input context, 1 off, 2 on.
inline int fcitx5State()
{
    const QDBusReply<int> reply = QDBusConnection::sessionBus().call(fcitx5Call(QStringLiteral("State")));
    return reply.isValid() ? reply.value() : -1;
}

// Turns mozc on in fcitx5 as the user's hot key does.
inline void fcitx5Activate()
{
    QDBusConnection::sessionBus().call(fcitx5Call(QStringLiteral("Activate")));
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

// The cells the input method follows: a text item with kanji input (名前２), a text item without it
// (ＦＡＸ番号) and a number, in one row.
constexpr int kKanjiCell = 1;
constexpr int kDirectTextCell = 2;
constexpr int kNumberCell = 3;
inline std::unique_ptr<grid::Grid> makeItemCells()
{
    auto g = std::make_unique<grid::Grid>();
    g->setMaxCols(3);
    g->setMaxRows(1);
    g->setTextCell(kKanjiCell, 1, 40);
    g->setImeOn(kKanjiCell, 1, true);
    g->setTextCell(kDirectTextCell, 1, 40);
    g->setImeOn(kDirectTextCell, 1, false);
    g->setNumberCell(kNumberCell, 1, 0, false);
    g->resize(600, 120);
    return g;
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

} // namespace liveinput
