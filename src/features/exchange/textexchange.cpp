/*
 * Carries out the text, address book and vCard imports and exports behind the command codes that
 * TextExchangeCommands registers. A text import checks for room, asks for options, reads the file,
 * settles how many lines fit and then hands converted values to the group's file, the history
 * screen or the master editor. A text export asks for options and a row range, builds rows of
 * strings and writes them with a retry question. The helpers in the unnamed namespace hold these
 * shared steps, so the methods differ mainly in where rows come from or go. Options are shared
 * between the operations through the data folder's installation settings and INI file.
 */
#include "textexchange.h"

#include "shell/commands.h"
#include "shell/dialogs.h"
#include "shell/help.h"
#include "shell/installation.h"
#include "shell/mainwindow.h"
#include "shell/selectionwindows.h"
#include "shell/worksession.h"

#include "exchange/addressbook.h"
#include "exchange/textfile.h"
#include "exchange/vcard.h"
#include "exchange/vcardimport.h"
#include "exchange/vcardreader.h"
#include "grid/editstate.h"
#include "platform/errors.h"
#include "platform/filedialogs.h"
#include "platform/log.h"
#include "platform/message.h"
#include "platform/settingkeys.h"
#include "screens/historyscreen.h"
#include "screens/listscreen.h"
#include "screens/masterwindows.h"
#include "storage/cp932.h"
#include "storage/datastore.h"
#include "storage/masters.h"
#include "storage/values.h"
#include "textexchangedialog.h"
#include "usecases/conditions.h"
#include "usecases/customerexchange.h"
#include "vcardduplicateswindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>

#include <array>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

using platform::Answer;
using platform::Buttons;
using platform::MessageKind;
namespace inikeys = platform::inikeys;

// These titles head the message boxes and also begin the completion text in reportDone, which adds
// "を完了しました。" directly after them. Each therefore has to read as a noun phrase.
const QString kIo1 = u"「一覧選択」テキスト入力"_s;
const QString kIo2 = u"「一覧選択」テキスト出力"_s;
const QString kIo3 = u"「履歴入力」テキスト入力"_s;
const QString kIo4 = u"「履歴入力」テキスト出力"_s;
const QString kMxi = u"「マスタ」テキスト入力"_s;
const QString kMxo = u"「マスタ」テキスト出力"_s;
const QString kSfo = u"「条件抽出」テキスト出力"_s;
const QString kAddressBookTitle = u"Becky2用アドレス帳出力"_s;
const QString kVCardTitle = u"vCard出力"_s;
const QString kVCardImportTitle = u"vCard入力"_s;

QString withThousands(qint64 value)
{
    return storage::formatNumber(QString::number(value), storage::screenNumberFormat(0, true));
}

// Characters that code page 932 cannot hold, written as "?" by an export.
QString unmappableNote(qsizetype count)
{
    return u"シフトJISにない文字が"_s + withThousands(count) + u"文字あり、「?」に置き換えて出力しました。"_s;
}

// The two parts are joined with no separator added here, so the folder string has to bring its
// own. Loading and storing both use this path, which keeps the character set and the address book
// path in one file.
QString iniPath(const storage::DataFolder &data)
{
    return data.programFolder + installationFileName();
}

// The options dialog; true with the chosen options (stored for the next time) and, for exports, the range.
bool askOptions(WorkSession &session, const QString &name, bool isImport, bool withItems, int lastRow,
                exchange::TextExchangeOptions &options, int *start = nullptr, int *end = nullptr)
{
    // The item definitions come from the session's current class, so the item choices follow the
    // class being shown. lastRow matters to exports, which pass their row count; imports pass 0
    // and leave start and end null.
    shell::TextExchangeSetup setup;
    setup.operationName = name;
    setup.isImport = isImport;
    setup.withItems = withItems;
    setup.lastRow = lastRow;
    setup.items = session.dataFolder().config.itemsOfClass(session.classNumber());
    // The master editor and the extraction window can start an exchange while they are modal.
    // Taking the active modal widget as parent keeps the options above that window; the main
    // window is the parent only when nothing modal is open.
    shell::TextExchangeDialog dialog(setup, loadTextExchangeOptions(session.dataFolder()),
                                     QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                       : session.window());
    QObject::connect(&dialog, &shell::TextExchangeDialog::helpRequested, &dialog, &showHelp);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Options are stored as soon as the dialog is accepted, before any file is touched. A file
    // name that then fails to open is still offered next time, while a cancelled dialog returns
    // earlier and changes neither the stored options nor the caller's.
    options = dialog.options();
    storeTextExchangeOptions(session.dataFolder(), options);
    if (start)
        *start = dialog.startRow();
    if (end)
        *end = dialog.endRow();
    return true;
}

// What an export could not write as it is: the characters written as "?".
struct ExportNotes
{
    qsizetype unmappable = 0;
};

// The first function makes one attempt and the second asks whether to make another, so a file held
// open by another program can be closed and the export repeated. The rows are built beforehand and
// stay the same across attempts. A false result means the user has already seen the error
// question, so callers just leave out the completion message.
bool writeWithRetry(const QString &name, const exchange::TextExchangeOptions &options, const QList<QStringList> &rows,
                    ExportNotes &notes)
{
    return platform::retryUntil(
        [&] {
            QString error;
            const bool written = exchange::writeDelimitedFile(options.fileName, usecases::delimitedFormatOf(options),
                                                              rows, &error, &notes.unmappable);
            if (!written)
                platform::logFailure(u"text export"_s, options.fileName, error);
            return written;
        },
        [&] {
            return platform::ask(MessageKind::Question, name,
                                 u"テキスト出力中にエラーが発生しました。\r\r再試行しますか？"_s, Buttons::YesNo)
                   == Answer::Yes;
        });
}

QString encodingName(const exchange::TextExchangeOptions &options)
{
    // Encoding 2 is UTF-8 and any other value counts as Shift-JIS, the same split that
    // storeTextExchangeOptions makes when it writes the setting.
    return options.encoding == 2 ? u"UTF-8"_s : u"シフトJIS"_s;
}

// A file that is not text in the chosen character set is not read again: the user chooses another file or
// character set.
bool readWithRetry(const QString &name, const exchange::TextExchangeOptions &options, int maxLines, int maxFields,
                   exchange::DelimitedText &text)
{
    // Set anew on each attempt, so after the loop it tells how the last one ended. A file that
    // failed to open at first and turned out not to be text on the retry still gets the character
    // set message.
    bool notText = false;
    const bool read = platform::retryUntil(
        [&] {
            QString error;
            const exchange::FileRead r = exchange::readDelimitedFile(
                options.fileName, usecases::delimitedFormatOf(options), maxLines, maxFields, text, &error);
            if (!r)
                platform::logFailure(u"text import"_s, options.fileName, error);
            notText = r.outcome == exchange::ReadOutcome::NotText;
            // Final ends the loop without the retry question, since reading the same bytes in the
            // same character set would fail again. Other outcomes become success or failure
            // through attemptOf, and a failure leads to the question.
            return notText ? platform::Attempt::Final : platform::attemptOf(bool(r));
        },
        [&] {
            return platform::ask(MessageKind::Question, name,
                                 u"テキスト入力中にエラーが発生しました。\r\r再試行しますか？"_s, Buttons::YesNo)
                   == Answer::Yes;
        });
    if (notText)
        platform::ask(MessageKind::Error, name,
                      u"「"_s + options.fileName + u"」は、"_s + encodingName(options)
                          + u"のテキストファイルではないため、テキスト入力できません。\r"_s + u"（NUL文字や、"_s
                          + encodingName(options) + u"にない文字コードが含まれています）\r\r"_s
                          + u"ファイルの文字コードを確かめて、「文字コード」を選び直してください。"_s);
    return read;
}

// The wording that differs between customers, history rows and master entries, so that roomLeft
// and linesToImport can serve all three. Each text stops after an opening "（"; the functions
// append the number and the closing "）" with the rest of the sentence. The pointers refer to
// null-terminated string literals, which fromUtf16 needs since no length is passed.
struct Capacity
{
    const char16_t *full;    // start of the "reached" message
    const char16_t *current; // "現在の顧客数（"
    const char16_t *adding;  // "テキスト入力顧客数（"
    const char16_t *maximum; // "最大１グループ保存数（"
};

constexpr Capacity kCustomers{u"顧客ファイル数が最大数（", u"現在の顧客数（", u"テキスト入力顧客数（",
                              u"最大１グループ保存数（"};
constexpr Capacity kHistory{u"履歴行数が最大数（", u"現在の履歴行数（", u"テキスト入力履歴行数（", u"最大履歴行数（"};
constexpr Capacity kMaster{u"マスタ登録数が最大数（", u"現在のマスタ登録数（", u"テキスト入力マスタ数（",
                           u"最大マスタ登録数（"};

// Before the dialog: false (with the message) when nothing more fits.
bool roomLeft(const QString &name, const Capacity &c, qint64 count, qint64 maximum)
{
    // A count equal to the maximum is already full. With a maximum of 100, 99 lets the import go
    // on and 100 shows the warning.
    if (count < maximum)
        return true;
    platform::ask(MessageKind::Warning, name,
                  QString::fromUtf16(c.full) + withThousands(maximum)
                      + u"）に達していますので、テキスト入力できません。"_s);
    return false;
}

// After reading: how many lines to import, 0 when the user declined.
qsizetype linesToImport(const QString &name, const Capacity &c, qint64 count, qint64 maximum, qsizetype lines)
{
    // Reaching the maximum exactly is allowed. With a maximum of 100 and 90 present, 10 lines pass
    // without a question, while 15 make 105 and bring it up; Yes then leaves the number to
    // linesThatFit. An empty file passes this test too and returns 0, so callers treat "nothing to
    // import" and "declined" alike and stop.
    if (count + lines <= maximum)
        return lines;
    const QString question = QString::fromUtf16(c.current) + withThousands(count) + u"）に"_s
                             + QString::fromUtf16(c.adding) + withThousands(lines) + u"）を追加すると、"_s
                             + QString::fromUtf16(c.maximum) + withThousands(maximum) + u"）をこえます。"_s
                             + u"\r\r最大数に達するまでテキスト入力しますか？"_s;
    if (platform::ask(MessageKind::Question, name, question, Buttons::YesNo) != Answer::Yes)
        return 0;
    return usecases::linesThatFit(count, maximum, lines);
}

// The success message, with what had to be changed to fit: texts cut to their cells, line breaks made
// spaces (imports), characters written as "?" (exports).
void reportDone(const QString &name, const exchange::ValueAdjustments &adjusted = {}, const ExportNotes &notes = {})
{
    // Only counts above zero add a sentence. An import passes its adjustments and leaves the notes
    // at their default; an export passes empty adjustments and its notes, so one function serves
    // both directions.
    QStringList changes;
    if (adjusted.cut > 0)
        changes.append(u"項目に入りきらない値が"_s + withThousands(adjusted.cut)
                       + u"件あり、入る長さで切り詰めました。"_s);
    if (adjusted.lineBreaks > 0)
        changes.append(u"改行を含む値が"_s + withThousands(adjusted.lineBreaks)
                       + u"件あり、改行を空白に置き換えました。"_s);
    if (notes.unmappable > 0)
        changes.append(unmappableNote(notes.unmappable));
    QString text = name + u"を完了しました。"_s;
    if (!changes.isEmpty())
        text += u"\r\r"_s + changes.join(u'\r');
    platform::ask(MessageKind::Information, name, text);
}

// The shown wait text for the length of an operation.
class WaitText
{
public:
    // A window with a status bar of its own, such as the master editor, passes it as own and gets
    // its earlier message back afterwards. With null the main window shows the text instead. Both
    // objects are held as plain pointers and have to outlive this one.
    WaitText(MainWindow *window, QStatusBar *own) : m_window(window), m_own(own)
    {
        if (m_own) {
            m_saved = m_own->currentMessage();
            m_own->showMessage(platform::waitText());
        } else {
            m_window->showWaitMessage(true, platform::waitText());
        }
    }
    ~WaitText()
    {
        if (m_own)
            m_own->showMessage(m_saved);
        else
            m_window->showWaitMessage(false);
        // Progress is shown in the main window whichever status bar carried the text, so it is
        // cleared in both cases.
        m_window->clearProgress();
    }

private:
    MainWindow *m_window;
    QStatusBar *m_own;
    QString m_saved;
};

// The packed history columns in the order of the file's fields: check, date, the four texts, number.
std::array<QString *, exchange::kHistoryFields> historyColumns(storage::CustomerRecord &r)
{
    return {&r.qClpAahChk,  &r.qClpAahDte,  &r.qClpAahS[0], &r.qClpAahS[1],
            &r.qClpAahS[2], &r.qClpAahS[3], &r.qClpAahNum};
}

// The cells of those columns, one list of every history row per field.
QList<QStringList> historyColumnCells(storage::CustomerRecord &r)
{
    QList<QStringList> columns;
    // A column is one packed string holding the cells of all rows, so it has to be split before a
    // single row can be read or replaced. Asking for kHistoryRows cells lets the callers index by
    // row number, even below the last used row.
    for (const QString *column : historyColumns(r))
        columns.append(storage::splitClip(*column, storage::ClipForm::Column, storage::kHistoryRows).cells);
    return columns;
}

// The callback keeps the window pointer and is meant for the duration of one import call; the
// window has to exist as long as the callback may run.
platform::ProgressCallback progressOf(MainWindow *window)
{
    return [window](platform::ProgressStep step, int value) { window->progress(step, value); };
}

} // namespace

exchange::TextExchangeOptions loadTextExchangeOptions(const storage::DataFolder &data)
{
    const storage::InstallationSettings &s = data.installation;
    exchange::TextExchangeOptions o;
    o.fileName = s.exchangeFileName;
    // Values outside 1 to 3 are replaced so that the dialog starts from a valid choice: a stored 0
    // or 7 gives delimiter 1, and the same numbers give qualifier 3.
    o.delimiter = s.exchangeDelimiter >= 1 && s.exchangeDelimiter <= 3 ? s.exchangeDelimiter : 1;
    o.qualifier = s.exchangeQualifier >= 1 && s.exchangeQualifier <= 3 ? s.exchangeQualifier : 3;
    for (int i = 0; i < storage::kBasicItems; ++i)
        o.items[size_t(i)] = s.exchangeItems[size_t(i)] != 0;
    const QString encoding =
        QSettings(iniPath(data), QSettings::IniFormat).value(inikeys::kTextEncoding.path()).toString();
    // The comparison ignores case, and anything other than the UTF-8 name, including a missing
    // entry, gives 1, which is Shift-JIS. An INI file without this setting therefore works.
    o.encoding = encoding.compare(inikeys::kUtf8, Qt::CaseInsensitive) == 0 ? 2 : 1;
    return o;
}

void storeTextExchangeOptions(storage::DataFolder &data, const exchange::TextExchangeOptions &o)
{
    storage::InstallationSettings &s = data.installation;
    // The settings field holds a limited number of bytes in code page 932, so the name is cut by
    // bytes rather than characters. A very long path can come back shortened the next time; the
    // running operation is unaffected, since it uses the options the dialog returned.
    s.exchangeFileName = storage::cp932::truncateToBytes(o.fileName, storage::kExchangeNameBytes);
    s.exchangeDelimiter = o.delimiter;
    s.exchangeQualifier = o.qualifier;
    for (int i = 0; i < storage::kBasicItems; ++i)
        s.exchangeItems[size_t(i)] = o.items[size_t(i)] ? 1 : 0;
    // The character set goes straight to the INI file, whereas the other options are only set in
    // data.installation here. It is written as a name, which loadTextExchangeOptions compares
    // again on reading.
    QSettings ini(iniPath(data), QSettings::IniFormat);
    ini.setValue(inikeys::kTextEncoding.path(), (o.encoding == 2 ? inikeys::kUtf8 : inikeys::kShiftJis).toString());
}

QString addressBookPath(const storage::DataFolder &data)
{
    // A path set in the INI file wins. Otherwise the file is tmp.bab in the documents folder, or
    // in the home folder when the system names no documents folder. The folder need not exist yet;
    // exportAddressBook creates it before writing.
    const QString path =
        QSettings(iniPath(data), QSettings::IniFormat).value(inikeys::kAddressBookFile.path()).toString();
    if (!path.isEmpty())
        return path;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return (documents.isEmpty() ? QDir::homePath() : documents) + u"/tmp.bab"_s;
}

TextExchangeCommands::TextExchangeCommands(WorkSession &session) : m_session(session) {}

// The handlers capture this, so the object has to live as long as the dispatcher can call them.
// Codes that need a master editor or a list of extracted customers take it from the command
// context and do nothing when the context has none.
void TextExchangeCommands::registerCommands(CommandDispatcher &commands)
{
    commands.setHandler(u"io1"_s, [this](const CommandContext &) { importCustomers(); });
    commands.setHandler(u"io2"_s, [this](const CommandContext &) { exportCustomers(); });
    commands.setHandler(u"vci"_s, [this](const CommandContext &) { importVCard(); });
    commands.setHandler(u"io3"_s, [this](const CommandContext &) { importHistory(); });
    commands.setHandler(u"io4"_s, [this](const CommandContext &) { exportHistory(); });
    using Master = void (TextExchangeCommands::*)(screens::MasterEditDialog &);
    // run is captured by value because the pairs are temporaries that end with the loop. Each
    // handler thus keeps its own method pointer. The alias gives both entries one type, as the
    // braced list requires.
    for (const auto &[code, run] : {std::pair{u"mxi"_s, Master(&TextExchangeCommands::importMaster)},
                                    std::pair{u"mxo"_s, Master(&TextExchangeCommands::exportMaster)}})
        commands.setHandler(code, [this, run](const CommandContext &c) {
            if (c.masterEditor)
                (this->*run)(*c.masterEditor);
        });
    using Extraction = void (TextExchangeCommands::*)(const QList<storage::CustomerListEntry> &);
    // Same pattern as for the masters, with the customers found by an extraction as the argument.
    // The methods receive them by reference, so the list has to stay in place until the command
    // returns.
    for (const auto &[code, run] : {std::pair{u"sfo"_s, Extraction(&TextExchangeCommands::exportExtraction)},
                                    std::pair{u"sfa"_s, Extraction(&TextExchangeCommands::exportAddressBook)},
                                    std::pair{u"sfd"_s, Extraction(&TextExchangeCommands::exportVCard)}})
        commands.setHandler(code, [this, run](const CommandContext &c) {
            if (c.entries)
                (this->*run)(*c.entries);
        });
}

void TextExchangeCommands::importCustomers()
{
    // The condition search has to be released before the list is used; when release returns false
    // the command ends with nothing read or changed. The other imports and the list, history and
    // master exports begin with the same check, while the extraction commands work on the entries
    // handed to them and skip it.
    if (!m_session.conditionSearch().release(search::textExchangeReleaseLead(), platform::askMessage))
        return;
    screens::ListScreen *list = m_session.list();
    const qint64 maximum = storage::kMaxCustomersPerGroup;
    // Asked before the options so that the user does not pick a file for a group that is already
    // full. The room is checked again after reading, when the number of lines is known.
    if (!roomLeft(kIo1, kCustomers, list->rowCount(), maximum))
        return;
    exchange::TextExchangeOptions options;
    if (!askOptions(m_session, kIo1, true, true, 0, options))
        return;
    MainWindow *window = m_session.window();
    exchange::DelimitedText text;
    {
        WaitText wait(window, nullptr);
        if (!readWithRetry(kIo1, options, int(maximum), storage::kBasicItems, text))
            return;
    }
    const qsizetype count = linesToImport(kIo1, kCustomers, list->rowCount(), maximum, text.totalLines);
    if (count == 0)
        return;
    // Only the first count lines are taken, so when the user agrees to fill the group up, the
    // lines at the end of the file are the ones left out.
    const QList<QStringList> lines = text.lines.mid(0, count);
    const int group = m_session.appSession().currentGroup;
    exchange::CustomerImport result;
    {
        WaitText wait(window, nullptr);
        // Declared outside the retried function because the cause is needed after the loop: once
        // the user gives up, definitionsHaveChanged decides whether the message about changed item
        // definitions follows.
        storage::Result imported;
        if (!platform::withRetry(u"処理"_s, platform::askRetryNamingCause, [&] {
                imported = exchange::importCustomerLines(m_session.dataFolder(), group, lines, text.fieldCount,
                                                         options.items, result, progressOf(window));
                return imported;
            })) {
            if (imported.definitionsHaveChanged())
                showItemDefinitionsChanged(false);
            return;
        }
    }
    // The new customers are appended to the entries already shown instead of reading the group
    // again. The position text comes after setEntries because it depends on the list's new
    // contents.
    QList<storage::CustomerListEntry> entries = list->entries();
    entries.append(result.added);
    list->setEntries(std::move(entries));
    window->setPositionText(list->positionText());
    reportDone(kIo1, result.adjusted);
}

void TextExchangeCommands::exportCustomers()
{
    if (!m_session.conditionSearch().release(search::textExchangeReleaseLead(), platform::askMessage))
        return;
    screens::ListScreen *list = m_session.list();
    exchange::TextExchangeOptions options;
    // The range counts from 1 in list order and is filled in by askOptions only when the dialog is
    // accepted.
    int start = 0;
    int end = 0;
    if (!askOptions(m_session, kIo2, false, true, list->rowCount(), options, &start, &end))
        return;
    const storage::ItemDefinitions &items = m_session.dataFolder().config.itemsOfClass(m_session.classNumber());
    WaitText wait(m_session.window(), nullptr);
    // The rows come from the group's file in list order, as kuramasu-cli's export takes them.
    QList<storage::CustomerListEntry> customers;
    if (!platform::withRetry(u"読込"_s, platform::askRetryOnFileError, [&] {
            return usecases::customersOfGroup(m_session.dataFolder(), m_session.appSession().currentGroup, {},
                                              customers);
        }))
        return;
    // Range and item choice are applied here, to the customers just read from the file, so the
    // writer receives finished rows of text.
    const QList<QStringList> rows = usecases::customerExportLines(customers, start, end, options.items, items);
    ExportNotes notes;
    if (writeWithRetry(kIo2, options, rows, notes))
        reportDone(kIo2, {}, notes);
}

void TextExchangeCommands::importHistory()
{
    if (!m_session.conditionSearch().release(search::textExchangeReleaseLead(), platform::askMessage))
        return;
    screens::HistoryScreen *history = m_session.history();
    // Imported lines go below the last used row, so existing history is kept and empty rows above
    // that row are not filled. This number also serves as the current count in both capacity
    // checks.
    const int used = history->lastUsedRow();
    if (!roomLeft(kIo3, kHistory, used, storage::kHistoryRows))
        return;
    exchange::TextExchangeOptions options;
    if (!askOptions(m_session, kIo3, true, false, 0, options))
        return;
    exchange::DelimitedText text;
    {
        WaitText wait(m_session.window(), nullptr);
        if (!readWithRetry(kIo3, options, storage::kHistoryRows, exchange::kHistoryFields, text))
            return;
    }
    const qsizetype count = linesToImport(kIo3, kHistory, used, storage::kHistoryRows, text.totalLines);
    if (count == 0)
        return;
    const storage::ItemDefinitions &items = m_session.dataFolder().config.itemsOfClass(m_session.classNumber());
    // Works on a copy of the current record, and writeTo first puts the screen's contents into it.
    // Without that step, history typed but not yet saved would be lost when fillFrom writes the
    // copy back to the screen.
    storage::CustomerRecord record = m_session.currentRecord();
    history->writeTo(record);
    QList<QStringList> columns = historyColumnCells(record);
    exchange::ValueAdjustments adjusted;
    for (qsizetype i = 0; i < count; ++i) {
        const QStringList cells = exchange::historyCellsOfLine(text.lines.at(i), items, &adjusted);
        // used is a count and the cells are numbered from 0, so it is also the index of the first
        // free row: with 12 rows used, the first line goes to index 12, the 13th row. The index
        // stays within the column because linesToImport has limited count to the rows that remain.
        for (int c = 0; c < exchange::kHistoryFields; ++c)
            columns[c][used + i] = cells.at(c);
    }
    const std::array<QString *, exchange::kHistoryFields> targets = historyColumns(record);
    // Packs the columns back into the record in the same Column form they were split from;
    // fillFrom reads them from there.
    for (int c = 0; c < exchange::kHistoryFields; ++c)
        *targets[size_t(c)] = storage::joinClip(columns[c], storage::ClipForm::Column);
    history->fillFrom(record);
    // The import changes only the screen. Marking the customer as modified makes the new rows
    // count as unsaved edits, like rows typed by hand.
    m_session.editState().markModified();
    reportDone(kIo3, adjusted);
}

void TextExchangeCommands::exportHistory()
{
    if (!m_session.conditionSearch().release(search::textExchangeReleaseLead(), platform::askMessage))
        return;
    screens::HistoryScreen *history = m_session.history();
    exchange::TextExchangeOptions options;
    int start = 0;
    int end = 0;
    if (!askOptions(m_session, kIo4, false, false, history->lastUsedRow(), options, &start, &end))
        return;
    const storage::ItemDefinitions &items = m_session.dataFolder().config.itemsOfClass(m_session.classNumber());
    // Taken through writeTo as in importHistory, so the export contains what the screen shows,
    // including edits not yet saved.
    storage::CustomerRecord record = m_session.currentRecord();
    history->writeTo(record);
    QList<QStringList> columns = historyColumnCells(record);
    QList<QStringList> rows;
    // Rows count from 1 and cells from 0, hence row - 1; a range of 3 to 5 reads indexes 2, 3 and
    // 4. The second limit keeps the index inside the column whatever end is, and start has to be
    // at least 1. The columns are turned into rows here, one cell from each column per line.
    for (int row = start; row <= end && row <= storage::kHistoryRows; ++row) {
        QStringList cells;
        for (const QStringList &column : std::as_const(columns))
            cells.append(column.at(row - 1));
        rows.append(exchange::historyExportFields(cells, items));
    }
    WaitText wait(m_session.window(), nullptr);
    ExportNotes notes;
    if (writeWithRetry(kIo4, options, rows, notes))
        reportDone(kIo4, {}, notes);
}

void TextExchangeCommands::importMaster(screens::MasterEditDialog &dialog)
{
    if (!m_session.conditionSearch().release(search::textExchangeReleaseLead(), platform::askMessage))
        return;
    // Counts the rows the editor would save at this moment, not those in the stored master, so
    // entries added in the open window take up room as well.
    const qsizetype current = dialog.rowsToSave().size();
    if (!roomLeft(kMxi, kMaster, current, storage::kMaxMasterEntries))
        return;
    exchange::TextExchangeOptions options;
    if (!askOptions(m_session, kMxi, true, false, 0, options))
        return;
    exchange::DelimitedText text;
    {
        WaitText wait(m_session.window(), dialog.statusBar());
        // A master entry is a single text, so one field per line is read.
        if (!readWithRetry(kMxi, options, storage::kMaxMasterEntries, 1, text))
            return;
    }
    const qsizetype count = linesToImport(kMxi, kMaster, current, storage::kMaxMasterEntries, text.totalLines);
    if (count == 0)
        return;
    QStringList entries;
    exchange::ValueAdjustments adjusted;
    for (qsizetype i = 0; i < count; ++i) {
        bool cut = false;
        bool lineBreaks = false;
        // value(0) gives an empty text for a line without fields, where at(0) would fail. The two
        // flags are reset for each line, so the totals count values that were changed, not
        // characters: three shortened entries are reported as 3 however much each lost.
        entries.append(
            exchange::importedText(text.lines.at(i).value(0), exchange::kMasterEntryBytes, &cut, &lineBreaks));
        adjusted.cut += cut ? 1 : 0;
        adjusted.lineBreaks += lineBreaks ? 1 : 0;
    }
    // The entries are handed to the open editor; nothing is written to the master's file in this
    // method.
    dialog.appendEntries(entries);
    reportDone(kMxi, adjusted);
}

void TextExchangeCommands::exportMaster(screens::MasterEditDialog &dialog)
{
    if (!m_session.conditionSearch().release(search::textExchangeReleaseLead(), platform::askMessage))
        return;
    const QStringList entries = dialog.rowsToSave();
    exchange::TextExchangeOptions options;
    int start = 0;
    int end = 0;
    if (!askOptions(m_session, kMxo, false, false, int(entries.size()), options, &start, &end))
        return;
    QList<QStringList> rows;
    // The second limit protects at() when end lies beyond the list. Each entry becomes a row with
    // a single field, the shape importMaster reads back.
    for (int row = start; row <= end && row <= entries.size(); ++row)
        rows.append({entries.at(row - 1)});
    WaitText wait(m_session.window(), dialog.statusBar());
    ExportNotes notes;
    if (writeWithRetry(kMxo, options, rows, notes))
        reportDone(kMxo, {}, notes);
}

// Exports the customers of an extraction as they were handed in, in their order, without reading
// the group's file again. The range refers to positions in this list, not to rows of the list
// screen.
void TextExchangeCommands::exportExtraction(const QList<storage::CustomerListEntry> &entries)
{
    exchange::TextExchangeOptions options;
    int start = 0;
    int end = 0;
    if (!askOptions(m_session, kSfo, false, true, int(entries.size()), options, &start, &end))
        return;
    const storage::ItemDefinitions &items = m_session.dataFolder().config.itemsOfClass(m_session.classNumber());
    const QList<QStringList> rows = usecases::customerExportLines(entries, start, end, options.items, items);
    WaitText wait(m_session.window(), nullptr);
    ExportNotes notes;
    if (writeWithRetry(kSfo, options, rows, notes))
        reportDone(kSfo, {}, notes);
}

void TextExchangeCommands::exportAddressBook(const QList<storage::CustomerListEntry> &entries)
{
    const QString path = addressBookPath(m_session.dataFolder());
    const int item = exchange::kAddressBookMailItem;
    // There is no options dialog here, so the question names both the item that is exported and
    // the target file; anything but Yes ends the command before the folder or the file is touched.
    if (platform::ask(MessageKind::Question, kAddressBookTitle,
                      u"メール（文字"_s + storage::fullWidthDigits(item) + u"）項目を、Becky2用アドレス帳ファイル「"_s
                          + path + u"」に出力します。\r\rよろしいですか？"_s,
                      Buttons::YesNo)
        != Answer::Yes)
        return;
    const QStringList mails = usecases::addressBookMailsOf(entries);
    WaitText wait(m_session.window(), nullptr);
    // The documents folder of a new account may not be there yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    qsizetype unmappable = 0;
    // No retry here: one failed write ends with the warning. The note on replaced characters
    // appears only when there were some.
    if (exchange::writeAddressBook(path, mails, nullptr, &unmappable))
        platform::ask(MessageKind::Information, kAddressBookTitle,
                      u"「"_s + path + u"」に正常に出力できました。"_s
                          + (unmappable > 0 ? u"\r\r"_s + unmappableNote(unmappable) : QString()));
    else
        platform::ask(MessageKind::Warning, kAddressBookTitle, u"エラーのため、正常に出力できませんでした。"_s);
}

void TextExchangeCommands::exportVCard(const QList<storage::CustomerListEntry> &entries)
{
    const QString path =
        platform::chooseSaveFile(platform::titled(kVCardTitle), u"vCardファイル(*.vcf *.VCF);;すべてのファイル(*)"_s,
                                 QDir::homePath() + u"/kuramasu.vcf"_s);
    if (path.isEmpty())
        return;
    // The item definitions are needed twice below: to work out which items supply the card's
    // fields, and to build the cards themselves.
    const storage::ItemDefinitions &items = m_session.dataFolder().config.itemsOfClass(m_session.classNumber());
    const QList<exchange::VCardCustomer> customers = usecases::vcardCustomersOf(entries);
    WaitText wait(m_session.window(), nullptr);
    if (exchange::replaceFile(path, exchange::vcardBytes(customers, exchange::vcardItemsOf(items), items)))
        platform::ask(MessageKind::Information, kVCardTitle,
                      u"「"_s + path + u"」に"_s + withThousands(customers.size())
                          + u"件の顧客をvCard形式で出力しました。"_s);
    else
        platform::ask(MessageKind::Warning, kVCardTitle, u"エラーのため、正常に出力できませんでした。"_s);
}

namespace {

// How a card is named in the duplicates window: its name, else its company, mail or number.
QString cardLabel(const exchange::VCardContact &card)
{
    // The first text that is not empty wins. Trimming matters for the joined name: with family and
    // given both empty the result would otherwise be a single space, which is not empty, and the
    // company would never be tried. A card with none of these values gets an empty label.
    for (const QString &text : {card.formattedName, (card.family + u' ' + card.given).trimmed(), card.organization})
        if (!text.isEmpty())
            return text;
    if (!card.mails.isEmpty())
        return card.mails.first().value;
    return card.phones.isEmpty() ? QString() : card.phones.first().value;
}

QString linesText(const QList<exchange::VCardSkipped> &skipped)
{
    QStringList lines;
    // Names at most ten lines so that the message stays readable. With 12 skipped cards the first
    // ten are listed, joined by "、", and "ほか" stands for the other two; with exactly ten nothing
    // is added.
    for (const exchange::VCardSkipped &s : skipped.first(std::min<qsizetype>(skipped.size(), 10)))
        lines << withThousands(s.line) + u"行目"_s;
    return lines.join(u'、') + (skipped.size() > 10 ? u"ほか"_s : QString());
}

} // namespace

// Goes from bytes to cards, from cards to item values, and from there to possible duplicates among
// the customers in the list. Nothing is stored until the user has chosen what to do with
// duplicates and how many new customers to take, so cancelling at any of those points leaves the
// group unchanged.
void TextExchangeCommands::importVCard()
{
    if (!m_session.conditionSearch().release(search::textExchangeReleaseLead(), platform::askMessage))
        return;
    screens::ListScreen *list = m_session.list();
    const qint64 maximum = storage::kMaxCustomersPerGroup;
    if (!roomLeft(kVCardImportTitle, kCustomers, list->rowCount(), maximum))
        return;
    const QString path = platform::chooseOpenFile(platform::titled(kVCardImportTitle),
                                                  u"vCardファイル(*.vcf *.VCF);;すべてのファイル(*)"_s, QDir::homePath());
    if (path.isEmpty())
        return;
    MainWindow *window = m_session.window();
    QByteArray bytes;
    const bool read = platform::retryUntil(
        [&] {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
            // Checked after both steps because readAll reports no failure of its own. This one
            // test covers a file that did not open as well as a read that broke off partway.
            if (file.error() == QFileDevice::NoError)
                return platform::Attempt::Done;
            platform::logFailure(u"vCard import"_s, path, file.errorString());
            return platform::Attempt::Failed;
        },
        [&] {
            return platform::ask(MessageKind::Question, kVCardImportTitle,
                                 u"vCard入力中にエラーが発生しました。\r\r再試行しますか？"_s, Buttons::YesNo)
                   == Answer::Yes;
        });
    if (!read)
        return;
    const int group = m_session.appSession().currentGroup;
    // Held as a value rather than a reference, so the definitions used to convert the cards stay
    // the same while the later import works on the data folder.
    const storage::ItemDefinitions items = m_session.dataFolder().config.itemsOfGroup(group);
    const exchange::VCardItems fields = exchange::vcardItemsOf(items);
    exchange::VCardFile file;
    QList<exchange::VCardValues> values;
    exchange::ValueAdjustments adjusted;
    QList<exchange::VCardDuplicate> duplicates;
    {
        WaitText wait(window, nullptr);
        file = exchange::readVCards(bytes);
        values.reserve(file.cards.size());
        // One entry is added per card, in the same order. The window below relies on this: d.card,
        // found among the values, is used as an index into file.cards.
        for (const exchange::VCardContact &card : std::as_const(file.cards))
            values.append(exchange::vcardValuesOf(card, fields, items, &adjusted));
        duplicates = exchange::vcardDuplicates(values, list->entries(), fields);
    }
    // Covers an empty file as well as one in which every card was malformed; the second sentence,
    // with line numbers, appears only when cards were skipped.
    if (values.isEmpty()) {
        platform::ask(MessageKind::Warning, kVCardImportTitle,
                      u"「"_s + path + u"」には、取り込めるvCardのカードがありません。"_s
                          + (file.skipped.isEmpty() ? QString()
                                                    : u"\r\r形式に誤りのあるカード（"_s + linesText(file.skipped)
                                                          + u"）は飛ばしました。"_s));
        return;
    }
    exchange::VCardDuplicateChoice choice = exchange::VCardDuplicateChoice::ImportAnyway;
    if (!duplicates.isEmpty()) {
        // Maps customer ids to their packed list lines, so each duplicate finds its customer
        // without searching the list again.
        QHash<QString, QString> names;
        for (const storage::CustomerListEntry &e : list->entries())
            names.insert(e.id, e.listLine);
        // The first name item of the definitions, or item 1 when they have none. Items count from
        // 1 and cells from 0, so the line is split into nameItem cells and the last of them, at
        // nameItem - 1, is the name.
        const int nameItem = fields.names.value(0, 1);
        QList<VCardDuplicateRow> rows;
        for (const exchange::VCardDuplicate &d : std::as_const(duplicates)) {
            const QString customer =
                storage::splitClip(names.value(d.customerId), storage::ClipForm::Row, nameItem).cells.at(nameItem - 1);
            rows.append({cardLabel(file.cards.at(d.card)), customer, vcardMatchText(d.match)});
        }
        VCardDuplicatesWindow ask(kVCardImportTitle, rows, window);
        if (runModalWindow(ask) != QDialog::Accepted)
            return;
        choice = ask.choice();
    }
    // Only cards that become new customers need room. With 12 cards and 3 duplicates, ImportAnyway
    // counts all 12, while the other choices count 9, since a duplicate then adds no customer.
    const qsizetype newCards =
        values.size() - (choice == exchange::VCardDuplicateChoice::ImportAnyway ? 0 : duplicates.size());
    qsizetype room = newCards;
    // With no new cards the room question is skipped and room stays 0. The import still runs,
    // because duplicates may have empty items to fill in existing customers. Calling linesToImport
    // here would return 0 and end the command too early.
    if (newCards > 0) {
        room = linesToImport(kVCardImportTitle, kCustomers, list->rowCount(), maximum, newCards);
        if (room == 0)
            return;
    }
    exchange::VCardImport result;
    {
        WaitText wait(window, nullptr);
        storage::Result imported;
        if (!platform::withRetry(u"処理"_s, platform::askRetryNamingCause, [&] {
                imported = exchange::importVCardValues(m_session.dataFolder(), group, values, duplicates, choice,
                                                       int(room), result, progressOf(window));
                return imported;
            })) {
            if (imported.definitionsHaveChanged())
                showItemDefinitionsChanged(false);
            return;
        }
    }
    QList<storage::CustomerListEntry> entries = list->entries();
    // Updated customers are matched by id and keep their row; only the list line is replaced. An
    // id that is not in the list is passed over. The map holds row numbers, which stay valid
    // because the new customers are appended only after this loop.
    QHash<QString, qsizetype> rowOf;
    for (qsizetype i = 0; i < entries.size(); ++i)
        rowOf.insert(entries.at(i).id, i);
    for (const storage::CustomerListEntry &u : std::as_const(result.updated))
        if (const auto row = rowOf.constFind(u.id); row != rowOf.cend())
            entries[*row].listLine = u.listLine;
    entries.append(result.added);
    list->setEntries(std::move(entries));
    window->setPositionText(list->positionText());

    // Cards read and customers added are always reported, even when zero; the remaining lines
    // appear only when there is something to tell. This report is built here rather than in
    // reportDone because it has to account for updated, skipped and malformed cards as well.
    QStringList report;
    report << u"読み込んだカード："_s + withThousands(file.cards.size()) + u"件"_s
           << u"新しく取り込んだ顧客："_s + withThousands(result.added.size()) + u"件"_s;
    if (!result.updated.isEmpty())
        report << u"空いている項目に取り込んだ顧客："_s + withThousands(result.updated.size()) + u"件"_s;
    if (result.skipped > 0)
        report << u"取り込まなかったカード："_s + withThousands(result.skipped) + u"件"_s;
    if (!file.skipped.isEmpty())
        report << u"形式に誤りがあるため飛ばしたカード："_s + withThousands(file.skipped.size()) + u"件（"_s
                      + linesText(file.skipped) + u"）"_s;
    if (adjusted.cut > 0)
        report << u"項目に入りきらない値が"_s + withThousands(adjusted.cut) + u"件あり、入る長さで切り詰めました。"_s;
    if (adjusted.lineBreaks > 0)
        report << u"改行を含む値が"_s + withThousands(adjusted.lineBreaks) + u"件あり、改行を空白に置き換えました。"_s;
    platform::ask(MessageKind::Information, kVCardImportTitle,
                  kVCardImportTitle + u"を完了しました。\r\r"_s + report.join(u'\r'));
}

} // namespace shell
