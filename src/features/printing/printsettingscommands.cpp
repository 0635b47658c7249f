/*
 * Puts the print settings windows and the font and colour choices behind the command dispatcher,
 * and stores what they edit. The dialogs receive their surroundings as a set of callbacks built
 * here: choosing a font and opening a layout go back through the dispatcher, while saving and
 * reading act on the data folder of the session. A save writes the database first and replaces the
 * settings in memory after that, so both dialogs read the same state. The replaceable fonts,
 * colour chooser and preview handler sit in one static object that is consulted at the moment of
 * use.
 */
#include "printsettingscommands.h"

#include "shell/help.h"
#include "shell/limits.h"
#include "shell/mainwindow.h"
#include "printcommands.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "shell/waitmessage.h"
#include "shell/worksession.h"

#include "platform/errors.h"
#include "platform/message.h"
#include "layoutdialog.h"
#include "printsettingsdialog.h"
#include "storage/configstore.h"
#include "storage/datastore.h"
#include "storage/dispatch.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFontDatabase>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

struct PrintSettingsSeams
{
    // No value means the installed fonts. An empty list is still a replacement and leads
    // selectFont() to its printer error.
    std::optional<QStringList> fonts;
    std::function<std::optional<QColor>(const QColor &)> colourChooser;
    std::function<void(const print::PrintJob &)> preview;
};

// Process-wide (platform/processwide.h): the test seams of the print settings dialogs.
PrintSettingsSeams &seams()
{
    // Built on the first call and shared by every later one, so a replacement stays in force until
    // it is set again.
    static PrintSettingsSeams s;
    return s;
}

// The layouts keep the Windows names of the fonts they were made with; printing maps these to installed
// fonts, so they are offered like installed ones.
const QStringList &storedFontNames()
{
    static const QStringList names = {u"ＭＳ Ｐゴシック"_s, u"ＭＳ ゴシック"_s, u"ＭＳ Ｐ明朝"_s, u"ＭＳ 明朝"_s};
    return names;
}

// Registration and openLayout both build command names with this, so they must keep the same form:
// slot 3 gives "p03", slot 14 gives "p14".
QString twoDigits(int slot)
{
    return QString::number(slot).rightJustified(2, u'0');
}

// The callbacks hold the window pointer and a reference to the data folder, so both must outlive
// the dialog that gets them.
shell::PrintDialogSeams dialogSeams(WorkSession &session)
{
    MainWindow *window = session.window();
    shell::PrintDialogSeams s;
    s.chooseFont = [window](const QString &current, bool allowCommon) {
        // Filled by textChosen while dispatch() runs, since it is captured by reference. It stays
        // without a value on cancel, whereas the common font arrives as a present but empty
        // string.
        std::optional<QString> chosen;
        CommandContext context;
        context.origin = window;
        context.font = current;
        context.allowCommonFonts = allowCommon;
        context.textChosen = [&chosen](const QString &font) { chosen = font; };
        window->commands().dispatch(u"slf"_s, context);
        return chosen;
    };
    s.chooseColour = [window](const QColor &current) { return selectColour(current, window); };
    s.save = [&data = session.dataFolder()](const storage::PrintSettings &settings) {
        return savePrintSettingsAsCurrent(data, settings);
    };
    // Hands out a reference to data.print itself. A later save assigns into that same object, so
    // the next call sees the new values.
    s.current = [&data = session.dataFolder()]() -> const storage::PrintSettings & { return data.print; };
    s.openLayout = [window](int slot) { window->commands().dispatch(u"p"_s + twoDigits(slot), {window}); };
    return s;
}

} // namespace

bool savePrintSettingsAsCurrent(storage::DataFolder &data, const storage::PrintSettings &settings)
{
    // The settings in force change only once the copy is stored.
    if (!platform::withRetry(u"保存"_s, platform::askRetryNamingCause,
                             [&] { return storage::writePrintSettings(data.database(0), settings); }))
        return false;
    // Assigned in place, so the references handed out by the `current` callback stay valid.
    data.print = settings;
    return true;
}

QString commonFontEntry()
{
    return u"＜共通フォント＞"_s;
}

QStringList printerFontNames()
{
    if (seams().fonts)
        return *seams().fonts;
    // A copy, because installed families are appended and the static list must stay as it is.
    QStringList names = storedFontNames();
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isSmoothlyScalable(family))
            continue;
        // An installed family that bears one of the stored names is listed once, at its place
        // among the first four.
        if (!names.contains(family))
            names << family;
    }
    return names;
}

std::optional<QString> selectFont(MainWindow *window, const QString &current, bool allowCommon)
{
    if (window)
        window->showNotice(u" フォント選択中です・・・"_s);
    WaitMessage wait(window);
    // Lets the notice and the wait message paint before the font list is gathered. User input is
    // held back, so no second command can start in between.
    if (window)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QStringList entries;
    for (const QString &name : printerFontNames()) {
        // The common font is stored in 12 characters; a shortened name would be another font.
        if (allowCommon || name.size() <= kCommonFontChars)
            entries << name;
    }
    if (window)
        window->showNotice(QString());
    wait.done();
    // Tested before the common-font entry is added, as that entry alone is no font to choose from.
    if (entries.isEmpty()) {
        platform::ask(platform::MessageKind::Error, u"プリンタエラー"_s,
                      u"プリンタエラーが発生しました。\r\rプリンタの設定及びプリンタの状態等をご確認ください。"_s);
        return std::nullopt;
    }
    if (allowCommon)
        entries << commonFontEntry();
    SingleSelectRequest request;
    const QString preselect = current.isEmpty() && allowCommon ? commonFontEntry() : current;
    // Rows count from 1. With four fonts and the common entry last, an empty `current` gives index
    // 4 and so row 5; a name that is not in the list gives -1 and so row 0.
    request.row = int(entries.indexOf(preselect)) + 1;
    request.columns = 1;
    request.rows = int(entries.size());
    request.body = entries.join(u"\r\n"_s) + u"\r\n"_s;
    request.headings = u"フォント"_s;
    request.prompt = u" フォントを選択してください。"_s;
    selectOne(request, window);
    if (!request.chosen)
        return std::nullopt;
    // The caption is turned into the empty name under which the common font is passed on, so the
    // displayed text never reaches the settings.
    return request.text == commonFontEntry() && allowCommon ? QString() : request.text;
}

std::optional<QColor> selectColour(const QColor &current, QWidget *owner)
{
    if (seams().colourChooser)
        return seams().colourChooser(current);
    const QColor chosen = QColorDialog::getColor(current, owner);
    // QColorDialog reports a cancel as an invalid colour, which becomes "no value" here.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void setLayoutPreviewHandler(std::function<void(const print::PrintJob &job)> handler)
{
    seams().preview = std::move(handler);
}

void showPrintSettingsDialog(WorkSession &session)
{
    if (!session.workspace().confirmUnsaved(false))
        return;
    shell::PrintSettingsDialog dialog(kLimits.maxPrintSettings, dialogSeams(session), session.window());
    QObject::connect(&dialog, &shell::PrintSettingsDialog::helpRequested, &dialog,
                     [](const QString &topic) { showHelp(topic); });
    runModalWindow(dialog);
}

void showLayoutDialog(WorkSession &session, int slot)
{
    // A slot outside the stored layouts opens nothing.
    if (slot < 1 || slot > storage::kPrintLayouts)
        return;
    shell::LayoutDialogContext context;
    context.slot = slot;
    context.items = session.dataFolder().config.itemsOfClass(session.classNumber());
    context.customers = session.rowCount();
    context.currentRow = session.cursorRow();
    shell::LayoutDialog dialog(context, dialogSeams(session), session.window());
    QObject::connect(&dialog, &shell::LayoutDialog::helpRequested, &dialog,
                     [](const QString &topic) { showHelp(topic); });
    QObject::connect(&dialog, &shell::LayoutDialog::previewRequested, &dialog,
                     [&session, &dialog](const print::PrintJob &job) {
                         // Looked up at each request, so a handler set while the dialog is open
                         // takes effect at once.
                         if (seams().preview)
                             seams().preview(job);
                         else
                             showLayoutPreview(session, job, &dialog); // "prx"
                     });
    runModalWindow(dialog);
}

void registerPrintSettingsCommands(CommandDispatcher &commands, WorkSession &session)
{
    commands.setHandler(u"prs"_s, [&session](const CommandContext &) { showPrintSettingsDialog(session); });
    // Each handler captures its own copy of `slot`, as the loop variable is gone by the time a
    // command runs. The session is held by reference and must outlive the handlers.
    for (int slot = 1; slot <= storage::kPrintLayouts; ++slot)
        commands.setHandler(u"p"_s + twoDigits(slot),
                            [&session, slot](const CommandContext &) { showLayoutDialog(session, slot); });
    // textChosen is called only for a real choice, so a caller recognises a cancel by not being
    // called.
    commands.setHandler(u"slf"_s, [&session](const CommandContext &c) {
        if (const std::optional<QString> chosen = selectFont(session.window(), c.font, c.allowCommonFonts))
            if (c.textChosen)
                c.textChosen(*chosen);
    });
}

namespace testing {

void setPrinterFonts(std::optional<QStringList> fonts)
{
    seams().fonts = std::move(fonts);
}

void setColourChooser(std::function<std::optional<QColor>(const QColor &current)> chooser)
{
    seams().colourChooser = std::move(chooser);
}

} // namespace testing

} // namespace shell
