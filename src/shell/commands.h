#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Command codes: every menu item, toolbar button and screen button names its action by a three-letter
// code, and one dispatcher runs the operation registered for it.
namespace shell {

// Every code the program knows, in one table.
const QStringList &commandCodes();
bool isCommandCode(const QString &code);

using CommandHandler = std::function<void()>;

// The layer that carries out a code registers its operation here. A known code without a registered
// operation does nothing; so does a code that is not in the table.
void setCommandHandler(const QString &code, CommandHandler handler);
void clearCommandHandlers();

// Runs the operation of the code. Clears the flag that the condition search has just run first.
void dispatchCommand(const QString &code);

// Set by the condition search when it has just run; read by the extraction command.
bool conditionSearchJustRan();
void setConditionSearchJustRan(bool ran);

} // namespace shell
