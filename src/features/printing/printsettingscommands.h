#pragma once

#include "print/printjob.h"
#include "storage/datastore.h"
#include "storage/printsettings.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The print settings commands of the main window: "prs" (the print settings dialog), "p01".."p14" (the
// detailed layout dialog of a slot) and "slf" (the font selection), with the colour selection and the save
// that makes edited settings the ones in force.
namespace shell {

class CommandDispatcher;
class MainWindow;
class WorkSession;

// Registers "prs", "p01".."p14" and "slf" with the application's dispatcher.
void registerPrintSettingsCommands(CommandDispatcher &commands, WorkSession &session);

// "prs": the save question for the current customer file, then the print settings dialog.
void showPrintSettingsDialog(WorkSession &session);
// "p01".."p14": the detailed layout dialog of the slot.
void showLayoutDialog(WorkSession &session, int slot);

// Saves `settings` (with the file-error retry) in the data folder and makes them its print settings in
// force; when the save fails, the settings in force and the stored row stay as they were.
bool savePrintSettingsAsCurrent(storage::DataFolder &data, const storage::PrintSettings &settings);

// The fonts the printer offers: the installed scalable families, after the names the stored layouts use
// for the fonts that printing maps to installed ones (ＭＳ Ｐゴシック and its kin).
QStringList printerFontNames();

// "＜共通フォント＞": the entry that stands for the common font.
QString commonFontEntry();

// Shows the font selection over the main window ("slf"): the printer's fonts (for the common font itself
// only those whose names the stored field holds), then the common-font entry when allowed. Returns the
// chosen name, "" for the common-font entry, nothing when cancelled or when the printer offers no font
// (the printer-error message).
std::optional<QString> selectFont(MainWindow *window, const QString &current, bool allowCommon);

// The colour dialog, starting at `current`; nothing when cancelled.
std::optional<QColor> selectColour(const QColor &current, QWidget *owner);

// What "プレビュ(&V)" of a detailed layout dialog does with its job in place of the preview command ("prx");
// an empty handler (the default) runs the command.
void setLayoutPreviewHandler(std::function<void(const print::PrintJob &job)> handler);

namespace testing {
// Fonts in place of the installed ones (nothing: the installed ones again).
void setPrinterFonts(std::optional<QStringList> fonts);
// Answers the colour dialog instead of showing it (empty: show it).
void setColourChooser(std::function<std::optional<QColor>(const QColor &current)> chooser);
} // namespace testing

} // namespace shell
