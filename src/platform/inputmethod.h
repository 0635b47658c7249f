#pragma once

#include <Qt>

class QWidget;

// Whether a text field is typed through the Japanese input method or straight from the keyboard.
//
// Qt has no call that turns an input method on or off. What it does pass on is whether the focused field
// takes input-method text at all (Qt::WA_InputMethodEnabled, asked as Qt::ImEnabled) and the field's hints.
// The input method frameworks Japanese desktops run read them so:
// - fcitx5 (its Qt module, QT_IM_MODULE=fcitx): a field that takes no input-method text gets the
//   "disable" capability and is typed with the plain keyboard layout; the hints become capabilities
//   (ImhPreferLatin "alpha", ImhPreferNumbers "number", ImhHiddenText "password") that mozc ignores. Whether
//   mozc is on is the input context's state, which only the user's hot key or fcitx5's controller on the
//   session bus (org.fcitx.Fcitx5, /controller, Activate / Deactivate / State) changes.
// - ibus (Qt's own ibus plugin, QT_IM_MODULE=ibus): a field that takes no input-method text never reaches
//   ibus; Qt 6.4 passes no hints on. Turning mozc on is making its engine (mozc-jp) the global engine on
//   ibus's own bus (org.freedesktop.IBus, SetGlobalEngine), as the user's engine switch does, and off is
//   going back to the engine the user had. ibus lets no program but its panel reach mozc's own kana
//   switch, so whether mozc starts in kana input is mozc's setting ("active_on_launch" in its
//   ibus_config.textproto; Debian's default starts it in direct input, and the user's 半角/全角 key turns
//   kana on).
// So a direct field keeps the input method out through Qt, and a Japanese field, on gaining the focus,
// asks the framework's controller to switch on. Where no controllable framework runs (no session bus, an
// offscreen or minimal platform, another input method) the switch does nothing and typing works as before.
namespace platform {

enum class InputMode {
    Direct,   // letters, digits and signs as the keyboard gives them; the input method is off
    Japanese, // kana-kanji conversion: the input method is on
    Free,     // the input method as the user has it: it may be used, nothing is switched
};

// What Qt is told about a field of this mode: whether the input method may see its keys, the hints, and
// whether the framework is switched on or off when the field gains the focus. directHints are the hints of
// the field's kind (digits for a number, say); a Japanese field carries none, so that nothing narrows
// the conversion.
struct InputMethodSetup
{
    bool enabled = false;
    Qt::InputMethodHints hints;
    bool switches = false; // the framework is switched when the field gains the focus: on or off
    bool switchOn = false;
};
InputMethodSetup inputMethodSetup(InputMode mode, Qt::InputMethodHints directHints = Qt::ImhNone);

// Gives the field its mode: attribute and hints now, and the framework's switch each time the field gains
// the focus (and at once if it has it). May be called again whenever the field's mode changes, as the
// one editor of a grid does for every cell it enters.
void setInputMode(QWidget *field, InputMode mode, Qt::InputMethodHints directHints = Qt::ImhNone);

// The framework that switchInputMethod reaches, found once per process.
enum class InputMethodFramework { None, Fcitx5, IBus };
InputMethodFramework inputMethodFramework();

// Switches the running input method on or off for the focused field. The call does not wait for the
// framework; it returns false, and does nothing, when no controllable framework runs. A switch that the
// framework drops (fcitx5 does while it is still starting mozc) is sent again until the framework reports
// it holds, for a few seconds.
bool switchInputMethod(bool on);

namespace testing {
// While recording, switches are counted here instead of being sent: the last request, and how many.
void recordInputMethodSwitches(bool record);
struct SwitchRecord
{
    int count = 0;
    bool lastOn = false;
};
SwitchRecord inputMethodSwitches();
} // namespace testing

} // namespace platform
