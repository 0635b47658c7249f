#include "inputmethod.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <utility>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

const auto kModeProperty = "kuramasuInputMode";

struct SwitchState
{
    bool probed = false;
    quint64 request = 0;    // counts the switches asked for: a retry goes on only for the latest
    QString ibusUserEngine; // the ibus engine the user had before Japanese was switched on
    InputMethodFramework framework = InputMethodFramework::None;
    bool recording = false;
    testing::SwitchRecord record;
};

SwitchState &switchState()
{
    static SwitchState s;
    return s;
}

// ibus talks on a bus of its own. Its address, as Qt's ibus module finds it: IBUS_ADDRESS, else the file
// ibus-daemon writes for this machine and display.
const QString kIBusConnection = u"kuramasu-ibus"_s;
const QString kIBusJapaneseEngine = u"mozc-jp"_s;

QString ibusAddress()
{
    if (const QString address = qEnvironmentVariable("IBUS_ADDRESS"); !address.isEmpty())
        return address;
    QString file = qEnvironmentVariable("IBUS_ADDRESS_FILE");
    if (file.isEmpty()) {
        QString host = u"unix"_s;
        QString number;
        if (const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY"); !wayland.isEmpty()) {
            number = wayland;
        } else {
            const QString display = qEnvironmentVariable("DISPLAY");
            const qsizetype colon = display.indexOf(u':');
            if (colon < 0)
                return {};
            if (colon > 0)
                host = display.left(colon);
            number = display.mid(colon + 1).section(u'.', 0, 0);
        }
        file = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + u"/ibus/bus/"_s
               + QString::fromLatin1(QDBusConnection::localMachineId()) + u'-' + host + u'-' + number;
    }
    QFile addressFile(file);
    if (!addressFile.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : addressFile.readAll().split('\n'))
        if (line.startsWith("IBUS_ADDRESS="))
            return QString::fromUtf8(line.mid(13)).trimmed();
    return {};
}

// Only when Qt types through its ibus module does ibus's engine reach the program's fields.
bool connectIBus()
{
    if (!qEnvironmentVariable("QT_IM_MODULE").startsWith(u"ibus"_s))
        return false;
    const QString address = ibusAddress();
    return !address.isEmpty() && QDBusConnection::connectToBus(address, kIBusConnection).isConnected();
}

QDBusMessage ibusCall(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.IBus"_s, u"/org/freedesktop/IBus"_s,
                                                       u"org.freedesktop.IBus"_s, method);
    call.setArguments(arguments);
    return call;
}

// The name of ibus's global engine (an IBusEngineDesc: its type name, attachments, then the name); empty
// when there is none or ibus does not answer at once.
QString ibusGlobalEngine()
{
    constexpr int kAnswerMs = 200;
    const QDBusMessage reply =
        QDBusConnection(kIBusConnection).call(ibusCall(u"GetGlobalEngine"_s), QDBus::Block, kAnswerMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QDBusArgument desc = reply.arguments().at(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    if (desc.currentType() != QDBusArgument::StructureType)
        return {};
    QString type;
    QString name;
    desc.beginStructure();
    desc >> type;
    desc.beginMap();
    while (!desc.atEnd()) {
        QString key;
        QDBusVariant value;
        desc.beginMapEntry();
        desc >> key >> value;
        desc.endMapEntry();
    }
    desc.endMap();
    desc >> name;
    return type == u"IBusEngineDesc"_s ? name : QString();
}

// On: mozc becomes the global engine, and the engine the user had is kept for off. Off: the kept engine
// comes back; with none kept (the user chose mozc), nothing is switched, as Qt keeps ibus out of a direct
// field anyway.
bool sendIBusSwitch(bool on)
{
    QDBusConnection bus(kIBusConnection);
    if (!bus.isConnected())
        return false;
    SwitchState &s = switchState();
    const QString current = ibusGlobalEngine();
    const bool japanese = current.startsWith(u"mozc"_s);
    if (on == japanese)
        return true;
    QString target = kIBusJapaneseEngine;
    if (on) {
        s.ibusUserEngine = current;
    } else {
        target = std::exchange(s.ibusUserEngine, QString());
        if (target.isEmpty())
            return true;
    }
    return bus.send(ibusCall(u"SetGlobalEngine"_s, {target}));
}

InputMethodFramework probeFramework()
{
    // Offscreen and minimal platforms have no input method; asking the session bus there would reach the
    // desktop's input method from a test run.
    const QString platform = QGuiApplication::platformName();
    if (platform != u"xcb"_s && platform != u"wayland"_s)
        return InputMethodFramework::None;
    // fcitx5 is found on the session bus; ibus on its own bus, where Qt's ibus module finds it.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(u"org.fcitx.Fcitx5"_s).value())
        return InputMethodFramework::Fcitx5;
    if (connectIBus())
        return InputMethodFramework::IBus;
    return InputMethodFramework::None;
}

// Keeps a field's mode: answers the input method's questions for a direct field with "takes no
// input-method text" and switches the framework whenever the field gains the focus.
class ModeKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QVariant mode = watched->property(kModeProperty);
        if (!mode.isValid() || !watched->isWidgetType())
            return false;
        const InputMethodSetup setup = inputMethodSetup(InputMode(mode.toInt()));
        if (event->type() == QEvent::FocusIn) {
            if (setup.switches)
                switchInputMethod(setup.switchOn);
        } else if (event->type() == QEvent::InputMethodQuery && !setup.enabled) {
            // Text widgets answer Qt::ImEnabled from their read-only state alone, whatever
            // Qt::WA_InputMethodEnabled says, and fcitx5 goes on converting what is typed into them.
            auto *query = static_cast<QInputMethodQueryEvent *>(event);
            const auto *field = static_cast<QWidget *>(watched);
            for (int bit = 0; bit < 32; ++bit) {
                const auto q = Qt::InputMethodQuery(int(query->queries() & (1u << bit)));
                if (q)
                    query->setValue(q, q == Qt::ImEnabled ? QVariant(false) : field->inputMethodQuery(q));
            }
            query->accept();
            return true;
        }
        return false;
    }
};

// fcitx5 switches the input context that has the focus in it. The first switch of a session comes while
// fcitx5 is still making our window's context (Qt's fcitx5 module asks for it over the bus when the window
// gains the focus) and loading mozc, and fcitx5 drops it without a word. So after each switch fcitx5's
// state is asked, and the switch sent again until the state is the one asked for: a few times a second for
// a few seconds, and only while the switch is the latest and the program has the focus (the focused
// context is then ours).
constexpr int kFcitx5RecheckMs = 200;
constexpr int kFcitx5Rechecks = 25;

QDBusMessage fcitx5Call(const QString &method)
{
    return QDBusMessage::createMethodCall(u"org.fcitx.Fcitx5"_s, u"/controller"_s, u"org.fcitx.Fcitx.Controller1"_s,
                                          method);
}

bool sendFcitx5Switch(bool on, quint64 request, int rechecks)
{
    if (!QDBusConnection::sessionBus().send(fcitx5Call(on ? u"Activate"_s : u"Deactivate"_s)))
        return false;
    if (rechecks <= 0)
        return true;
    QTimer::singleShot(kFcitx5RecheckMs, qApp, [on, request, rechecks] {
        if (switchState().request != request || QGuiApplication::applicationState() != Qt::ApplicationActive)
            return;
        auto *watcher =
            new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(fcitx5Call(u"State"_s)), qApp);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp,
                         [on, request, rechecks](QDBusPendingCallWatcher *call) {
                             call->deleteLater();
                             const QDBusPendingReply<int> state = *call;
                             // 0: no context has the focus yet; 1: off; 2: on.
                             if (switchState().request != request || state.isError() || state.value() == (on ? 2 : 1))
                                 return;
                             sendFcitx5Switch(on, request, rechecks - 1);
                         });
    });
    return true;
}

} // namespace

InputMethodSetup inputMethodSetup(InputMode mode, Qt::InputMethodHints directHints)
{
    switch (mode) {
    case InputMode::Japanese:
        return {true, Qt::ImhNone, true, true};
    case InputMode::Free:
        return {true, Qt::ImhNone, false, false};
    case InputMode::Direct:
        break;
    }
    // Latin letters, no prediction: what frameworks that read hints need to leave kana alone.
    return {false, directHints | Qt::ImhPreferLatin | Qt::ImhNoPredictiveText, true, false};
}

void setInputMode(QWidget *field, InputMode mode, Qt::InputMethodHints directHints)
{
    const InputMethodSetup setup = inputMethodSetup(mode, directHints);
    field->setAttribute(Qt::WA_InputMethodEnabled, setup.enabled);
    field->setInputMethodHints(setup.hints);
    const bool known = field->property(kModeProperty).isValid();
    field->setProperty(kModeProperty, int(mode));
    if (!known)
        field->installEventFilter(new ModeKeeper(field));
    if (field->hasFocus()) {
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
        if (setup.switches)
            switchInputMethod(setup.switchOn);
    }
}

InputMethodFramework inputMethodFramework()
{
    SwitchState &s = switchState();
    if (!s.probed) {
        s.framework = probeFramework();
        s.probed = true;
    }
    return s.framework;
}

bool switchInputMethod(bool on)
{
    SwitchState &s = switchState();
    if (s.recording) {
        ++s.record.count;
        s.record.lastOn = on;
        return true;
    }
    switch (inputMethodFramework()) {
    case InputMethodFramework::Fcitx5:
        // The controller acts on the input context that has the focus, the focused window's own.
        return sendFcitx5Switch(on, ++s.request, kFcitx5Rechecks);
    case InputMethodFramework::IBus:
        return sendIBusSwitch(on);
    case InputMethodFramework::None:
        break;
    }
    return false;
}

namespace testing {

void recordInputMethodSwitches(bool record)
{
    SwitchState &s = switchState();
    s.recording = record;
    s.record = {};
}

SwitchRecord inputMethodSwitches()
{
    return switchState().record;
}

} // namespace testing

} // namespace platform
