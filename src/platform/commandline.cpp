/*
 * Reads an argument list against a table of options, formats the same table as help text, and
 * writes text to the standard streams. parseCommandLine looks up each name through findOption and
 * files values under the option's first name, so "-h" and "--help" end up in one entry. Faults are
 * returned in the result, not printed; the caller has to check ok().
 */
#include "commandline.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

const CommandOption *findOption(const QList<CommandOption> &options, const QString &name)
{
    for (const CommandOption &option : options)
        if (option.names.contains(name))
            return &option;
    return nullptr;
}

QString spelled(const QString &name)
{
    return (name.size() == 1 ? u"-"_s : u"--"_s) + name;
}

void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList &arguments, const QList<CommandOption> &options)
{
    ParsedCommandLine parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A lone "-" and an empty argument are shorter than two characters and so count as
        // positional.
        if (optionsEnded || argument.size() < 2 || !argument.startsWith(u'-')) {
            parsed.positional.append(argument);
            continue;
        }
        if (argument == u"--"_s) {
            optionsEnded = true;
            continue;
        }
        QString name = argument.mid(argument.startsWith(u"--"_s) ? 2 : 1);
        QString inlineValue;
        bool hasInlineValue = false;
        if (argument.startsWith(u"--"_s)) {
            const qsizetype equals = name.indexOf(u'=');
            // Only the double-dash form is split: "--name=5" gives "name" and "5", while "-n=5" is
            // looked up whole as "n=5". With "=" in first place the name would be empty, so it
            // stays unsplit.
            if (equals > 0) {
                inlineValue = name.mid(equals + 1);
                name.truncate(equals);
                hasInlineValue = true;
            }
        }
        const CommandOption *option = findOption(options, name);
        if (!option || (hasInlineValue && !option->takesValue())) {
            parsed.unknownOption = argument;
            return parsed;
        }
        // Creates the entry even if the value turns out to be missing below, so isSet() can be
        // true on a failed parse.
        QStringList &values = parsed.values[option->names.first()];
        if (!option->takesValue()) {
            values.append(QString());
        } else if (hasInlineValue) {
            values.append(inlineValue);
        } else if (i + 1 < arguments.size()) {
            // Takes the next argument whatever it looks like, even "--" or one with a leading
            // dash, and steps past it.
            values.append(arguments.at(++i));
        } else {
            parsed.missingValue = argument;
            return parsed;
        }
    }
    return parsed;
}

QString optionLines(const QList<CommandOption> &options)
{
    QStringList left;
    QList<const CommandOption *> shown;
    for (const CommandOption &option : options) {
        if (option.hidden)
            continue;
        QStringList names;
        for (const QString &name : option.names)
            names.append(spelled(name));
        QString text = names.join(u", "_s);
        if (option.takesValue())
            text += u' ' + option.valueName;
        left.append(text);
        shown.append(&option);
    }
    // The widest left column sets the padding: if "-h, --help" (10 characters) is the longest,
    // every help text starts 12 characters after the indent.
    qsizetype width = 0;
    for (const QString &text : std::as_const(left))
        width = std::max(width, text.size());
    QString lines;
    for (qsizetype i = 0; i < left.size(); ++i)
        lines += u"  "_s + left.at(i).leftJustified(width + 2) + shown.at(i)->help + u'\n';
    return lines;
}

bool japaneseMessages()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        // The first non-empty variable decides alone: LC_ALL=C with LANG=ja_JP.UTF-8 gives
        // English. A variable set to nothing counts as unset.
        if (!value.isEmpty())
            return value.startsWith("ja");
    }
    return false;
}

void printOut(const QString &text)
{
    write(stdout, text);
}

void printError(const QString &text)
{
    write(stderr, text);
}

bool errorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

QList<CommandOption> qtPlatformOptions()
{
    QList<CommandOption> options;
    // These take a value, so "-platform offscreen" consumes both words instead of leaving
    // "offscreen" positional. The value name only has to be non-empty, as hidden options are not
    // listed.
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style", "stylesheet",
                             "qmljsdebugger"})
        options.append({{QString::fromLatin1(name)}, u"VALUE"_s, {}, true});
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
        options.append({{QString::fromLatin1(name)}, {}, {}, true});
    return options;
}

} // namespace platform
