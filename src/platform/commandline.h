#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What the program and kuramasu-cli share on the command line: the options they know, read without an
// application object (so that --help and --version work without a display), the language of their texts
// and the two output streams.
namespace platform {

// One option: its names without dashes ("h", "help"), whether a value follows it, and its line in --help.
struct CommandOption
{
    QStringList names;
    QString valueName; // empty: a switch
    QString help;
    bool hidden = false; // read, but not listed in --help (the Qt platform's own options)

    bool takesValue() const { return !valueName.isEmpty(); }
};

struct ParsedCommandLine
{
    QMap<QString, QStringList> values; // by the option's first name; a switch holds one empty value per use
    QStringList positional;
    // The first fault, as the user wrote it: an unknown option, or an option whose value is missing.
    QString unknownOption;
    QString missingValue;

    bool ok() const { return unknownOption.isEmpty() && missingValue.isEmpty(); }
    bool isSet(const QString &name) const { return values.contains(name); }
    QString value(const QString &name) const { return values.value(name).value(0); }
    QStringList allValues(const QString &name) const { return values.value(name); }
};

// Reads arguments (without the program name). "--name value", "--name=value", "-n value" and a single
// dash before a long name ("-platform offscreen", as Qt writes its own) all name an option; "--" ends the
// options. The first fault stops the reading.
ParsedCommandLine parseCommandLine(const QStringList &arguments, const QList<CommandOption> &options);

// The option lines of a help text: names, value and help aligned in two columns; hidden options left out.
QString optionLines(const QList<CommandOption> &options);

// Whether texts for the terminal are Japanese: the language of LC_ALL, else LC_MESSAGES, else LANG (the
// first that is set), begins with "ja". Anything else, or nothing set, is English.
bool japaneseMessages();
// The Japanese or the English text, as japaneseMessages() decides.
inline QString localized(const QString &japanese, const QString &english)
{
    return japaneseMessages() ? japanese : english;
}

// Writes the text to standard output or standard error in UTF-8, flushed at once.
void printOut(const QString &text);
void printError(const QString &text);
// Whether standard error is a terminal (progress is drawn only there).
bool errorIsTerminal();

// The options of the Qt platform that the program passes on to its application object.
QList<CommandOption> qtPlatformOptions();

} // namespace platform
