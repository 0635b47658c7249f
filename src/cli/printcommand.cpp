/*
 * Turns the options of the print command into a usecases::PrintRequest, runs it against a data
 * folder and maps the outcome to an exit status and one message. The options that need no data are
 * checked first; the folder is opened next, because the layout, the conditions and the sort keys
 * are resolved against its settings and item definitions. applicationFor() has to run before any
 * of this, since the PDF drawing needs the GUI application object and its platform has to be
 * chosen before that object exists.
 */
#include "printcommand.h"

#include "print/pdfengine.h"
#include "storage/capacity.h"
#include "storage/config.h"
#include "usecases/conditions.h"
#include "usecases/customerprint.h"
#include "usecases/numberedchoice.h"

#include <QGuiApplication>

#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;
using platform::CommandOption;
using platform::localized;

namespace cli {

namespace {

// Passed to usage() for a bad argument and used as the name in the table; applicationFor()
// compares against its own literal of the same word, so the two have to change together.
const QString kCommand = u"print"_s;

// runPrint() looks options up by the first name of each entry ("g", "s", "w"), so these names must
// stay in step with it. An entry with an empty value name is a plain switch, tested with isSet()
// only. The limits in the texts are repeated by hand from the checks in runPrint().
QList<CommandOption> printOptions()
{
    return QList<CommandOption>{
               {{u"g"_s, u"group"_s},
                u"N"_s,
                localized(u"グループ番号 1～10（既定 1）"_s, u"group number 1..10 (default 1)"_s)},
               {{u"s"_s, u"slot"_s},
                u"S"_s,
                localized(u"印刷する書式（必須）: 番号 1～10 か登録名（1 一覧、2 情報、3～10 タック・葉書）"_s,
                          u"the layout (required): its number 1..10 or registered name (1 list, 2 information, "_s
                          u"3..10 labels and postcards)"_s)},
               {{u"pdf"_s},
                u"FILE"_s,
                localized(u"出力するPDFファイル（必須。既存のファイルは置き換えます）"_s,
                          u"the PDF file to write (required; an existing one is replaced)"_s)},
               {{u"from"_s},
                u"N"_s,
                localized(u"印刷開始行（既定 1）。情報はこの行の顧客を印刷します"_s,
                          u"first row to print (default 1); the information layout prints this row's customer"_s)},
               {{u"to"_s},
                u"N"_s,
                localized(u"印刷終了行（既定 最後の行）"_s, u"last row to print (default: the last)"_s)},
               {{u"w"_s, u"where"_s},
                u"ITEM=VALUE"_s,
                localized(u"条件（繰り返し可、16個まで）。条件に合う顧客だけが行になります"_s,
                          u"a condition (repeatable, up to 16): only matching customers are the rows"_s)},
               {{u"or"_s},
                {},
                localized(u"条件をORで結びます（既定はAND）"_s, u"join the conditions by OR (default AND)"_s)},
               {{u"sort"_s},
                u"KEY[:desc][,KEY[:desc]]"_s,
                localized(u"行の並べ替え（既定 一覧の並べ替え）。KEY は並べ替えの列の番号 1～76 か名前"_s,
                          u"the rows' order (default: the list's sort); KEY is a sort key's number 1..76 or name"_s)},
               {{u"copies"_s}, u"N"_s, localized(u"印刷部数 1～99（既定 1）"_s, u"copies 1..99 (default 1)"_s)},
               {{u"start"_s},
                u"N"_s,
                localized(u"印刷開始位置 1～999（タック・葉書の最初の用紙で最初に印刷する位置、既定 1）"_s,
                          u"start position 1..999 (the first label of the first sheet, default 1)"_s)},
               {{u"ignore-paper"_s},
                {},
                localized(u"書式の用紙を使わず、Ａ４縦に印刷します（個別の設定値を無視）"_s,
                          u"ignore the layout's paper and print on A4 portrait"_s)},
           }
           + folderOptions();
}

// The column numbers are written out by hand in both languages: 1 + 36 texts + 12 numbers + 12
// dates + 12 checks + 3 = 76. They have to follow the numbering that usecases::sortKeysOf()
// accepts.
QString printDetails()
{
    return localized(
        u"印刷開始画面で同じ書式、行、部数、開始位置を選んだときと同じページを印刷します。行は一覧の順\n"_s
        u"（--sort のときはその順）に、条件（--where、書き方は kuramasu-cli export --help）に合う顧客を\n"_s
        u"数えます。差出人は『クラマス』のユーザー設定のものです。印字する項目がない書式、印刷する顧客が\n"_s
        u"いないときは、何も出力せず状態 1 で終了します。\n"_s
        u"並べ替えの列: 1 新規作成順、2～37 文字項目、38～49 数値項目、50～61 日付項目、62～73 チェック\n"_s
        u"項目、74 更新日、75 履歴行数、76 履歴数値合計。例 --sort 更新日:desc,1\n"_s,
        u"Prints the same pages as the print start dialog for the same layout, rows, copies and start\n"_s
        u"position. Rows count the customers in list order (or the --sort order) that match the conditions\n"_s
        u"(--where, written as kuramasu-cli export --help tells). The sender is the one of the user's settings.\n"_s
        u"A layout with nothing set to print, or no customer to print, writes nothing and ends with status 1.\n"_s
        u"Sort keys: 1 creation order, 2..37 text items, 38..49 numbers, 50..61 dates, 62..73 checks,\n"_s
        u"74 update date, 75 history rows, 76 history total. E.g. --sort 更新日:desc,1\n"_s);
}

// The value of a number option within low..high; false when it is given and is not one.
bool numberOption(const platform::ParsedCommandLine &args, const QString &option, int low, int high, int &value)
{
    // An option that was not given leaves value alone, so the caller's initial value is the
    // default: group stays 1 without --group.
    if (!args.isSet(option))
        return true;
    bool ok = false;
    const int n = args.value(option).toInt(&ok);
    // toInt() clears ok for text, for an empty value and for a number too large for int, so
    // "--copies abc" fails here just as "--copies 100" does against the limit of 99. value is
    // still untouched at this point.
    if (!ok || n < low || n > high)
        return false;
    value = n;
    return true;
}

// The slot a --slot value names: a number 1..maxPrintSettings, or the one registered name among them.
int slotOf(const QString &value, const storage::PrintSettings &settings, QString &reason)
{
    const int offered = storage::kLimits.maxPrintSettings;
    // Slots count from 1 and the array from 0, so slot 3 reads layouts[2]. The texts are handed
    // over with their placeholders open. The caller takes a result of 0 as "no slot" and shows
    // reason.
    return usecases::chooseNumbered(
        value, offered, [&settings](int slot) { return settings.layouts[size_t(slot - 1)].name; },
        {localized(u"--slot の値「%1」は 1～%2 ではありません。"_s, u"--slot '%1' is not in 1..%2."_s),
         localized(u"登録名「%1」の書式はありません。"_s, u"there is no layout named '%1'."_s),
         localized(u"登録名「%1」の書式は %2 番の複数あります。番号で指定してください。"_s,
                   u"the name '%1' is that of layouts %2: give its number."_s)},
        reason);
}

// A message of the job as one line: its lines joined.
QString oneLine(const QString &text)
{
    // The lines of a message are divided by carriage returns; empty lines vanish and nothing is
    // put between the parts, so "A\r\rB" becomes "AB".
    return text.split(u'\r', Qt::SkipEmptyParts).join(QString());
}

// Each early return before the job leaves the PDF path untouched, because the engine is created
// only after all the arguments have been accepted. Bad arguments end through usage(), while
// failures of the job itself end with Failure.
Status runPrint(const platform::ParsedCommandLine &args)
{
    int group = 1;
    if (!numberOption(args, u"g"_s, 1, storage::kGroups, group))
        return usage(localized(u"--group の値「%1」は 1～10 ではありません。"_s, u"--group '%1' is not in 1..10."_s)
                         .arg(args.value(u"g"_s)),
                     kCommand);
    if (!args.isSet(u"s"_s))
        return usage(
            localized(u"印刷する書式を --slot で指定してください。"_s, u"give the layout to print with --slot."_s),
            kCommand);
    // An empty file name counts as a missing one.
    if (!args.isSet(u"pdf"_s) || args.value(u"pdf"_s).isEmpty())
        return usage(
            localized(u"出力するPDFファイルを --pdf で指定してください。"_s, u"give the PDF file with --pdf."_s),
            kCommand);
    usecases::PrintRequest request;
    request.group = group;
    usecases::PrintChoice &choice = request.choice;
    // Only the lower bound means anything here, as the number of rows is not known until the group
    // has been read. Without the options the rows keep the defaults of PrintChoice.
    if (!numberOption(args, u"from"_s, 1, std::numeric_limits<int>::max(), choice.firstRow)
        || !numberOption(args, u"to"_s, 1, std::numeric_limits<int>::max(), choice.lastRow))
        return usage(
            localized(u"--from と --to は 1 以上の行番号です。"_s, u"--from and --to take row numbers from 1."_s),
            kCommand);
    if (!numberOption(args, u"copies"_s, 1, 99, choice.copies))
        return usage(localized(u"--copies の値「%1」は 1～99 ではありません。"_s, u"--copies '%1' is not in 1..99."_s)
                         .arg(args.value(u"copies"_s)),
                     kCommand);
    if (!numberOption(args, u"start"_s, 1, 999, choice.startPosition))
        return usage(localized(u"--start の値「%1」は 1～999 ではありません。"_s, u"--start '%1' is not in 1..999."_s)
                         .arg(args.value(u"start"_s)),
                     kCommand);
    choice.ignorePaper = args.isSet(u"ignore-paper"_s);

    storage::DataFolder data;
    // openFolder() gives its own status on failure, which is passed on unchanged.
    if (const Status opened = openFolder(args, data, true, group); opened != Success)
        return opened;
    QString reason;
    // The registered names come from the print settings of the opened folder, so this cannot move
    // up to the other option checks.
    choice.slot = slotOf(args.value(u"s"_s), data.print, reason);
    if (choice.slot == 0)
        return usage(reason, kCommand);
    // Conditions and sort keys may name items, and the names depend on the item definitions that
    // apply to this group.
    const storage::ItemDefinitions &items = data.config.itemsOfGroup(group);
    if (!usecases::conditionSetOf(args.allValues(u"w"_s), args.isSet(u"or"_s), items, request.conditions, reason))
        return usage(reason, kCommand);
    // Without --sort the request keeps its unset sort, which leaves the rows in the order of the
    // list.
    if (args.isSet(u"sort"_s)) {
        search::SortKeys keys;
        if (!usecases::sortKeysOf(args.value(u"sort"_s), items, keys, reason))
            return usage(reason, kCommand);
        request.sort = keys;
    }

    const QString file = args.value(u"pdf"_s);
    print::PdfEngine engine(file);
    const usecases::CustomerPrint run =
        usecases::printCustomers(data, request, engine, usecases::storedPrintSender(),
                                 terminalProgress(args, localized(u"印刷中"_s, u"printing"_s)));
    // Every outcome but Printed returns from inside the switch, so the lines after it run only
    // when the file was written.
    switch (run.outcome) {
    case usecases::CustomerPrint::Printed:
        // The job's warnings: the page limit, a page count that came out differently.
        for (const platform::Message &m : run.messages)
            platform::printError(u"kuramasu-cli: "_s + oneLine(m.text) + u'\n');
        break;
    case usecases::CustomerPrint::NotRead:
        return fail(Failure, localized(u"グループ %1 のファイルを読めません（ほかのPCで使用中かもしれません）。"_s,
                                       u"the file of group %1 cannot be read (another installation may be using it)."_s)
                                 .arg(group));
    // An empty result has two causes, and the text depends on whether any condition row was set:
    // either nothing matched or the group itself is empty.
    case usecases::CustomerPrint::NoCustomers:
        return fail(Failure, request.conditions.setRowCount() > 0
                                 ? localized(u"条件に合う顧客がいないため、印刷しませんでした。"_s,
                                             u"no customer matches the conditions: nothing printed."_s)
                                 : localized(u"グループ %1 に顧客がいないため、印刷しませんでした。"_s,
                                             u"group %1 holds no customer: nothing printed."_s)
                                       .arg(group));
    // value(0) gives an empty message when the list has no entry, where an index would be out of
    // range.
    case usecases::CustomerPrint::NothingToPrint:
        return fail(Failure, oneLine(run.messages.value(0).text));
    // Both arguments go into one arg() call, so a "%2" inside the file name is not taken for a
    // placeholder.
    case usecases::CustomerPrint::NotPrinted:
        return fail(Failure,
                    localized(u"「%1」に書き込めません（%2）。"_s, u"cannot write '%1' (%2)."_s).arg(file, run.error));
    }
    // Both ends are printed: rows 5 to 7 are 7 - 5 + 1 = 3 customers.
    const int rows = run.lastRow - run.firstRow + 1;
    // The page count is that of one copy: 4 pages in 3 copies are reported as 12. It is widened
    // before the multiplication so that the product cannot overflow an int.
    note(args, localized(u"%1件の顧客を印刷しました（%2ページ）：%3"_s, u"%1 customers printed (%2 pages): %3"_s)
                   .arg(withThousands(rows), withThousands(qint64(run.pages) * choice.copies), file));
    return Success;
}

// Qt's own notes (the offscreen platform's, a missing runtime folder) would break the one line on standard
// error that scripts read; what the command has to say it prints itself.
void keepQtNotesToItself(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Debug, info and warning messages are dropped. Qt still ends the process after a fatal
    // message once this handler returns, so its text has to be printed here.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        platform::printError(text + u'\n');
}

} // namespace

QList<Command> printCommands()
{
    return {
        {kCommand, u"FOLDER"_s, 1,
         localized(u"印刷値設定の書式で、グループの顧客（または条件に合う顧客）をPDFファイルに印刷します"_s,
                   u"print a group's customers (or those matching conditions) with a layout to a PDF file"_s),
         printDetails(), printOptions(), &runPrint},
    };
}

std::unique_ptr<QCoreApplication> applicationFor(int &argc, char **argv)
{
    // Only the first argument is compared, before any option parsing, because the kind of
    // application object has to be settled first. The argc test keeps argv[1] from being read when
    // there are no arguments.
    if (argc > 1 && std::strcmp(argv[1], "print") == 0) {
        // Scripts run without a display: the fonts are Qt's own, the same the windows measure with.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Installed before the application object is created, so that what Qt says while it loads
        // the platform is filtered too.
        qInstallMessageHandler(keepQtNotesToItself);
#ifdef __GLIBC__
        // The job holds its pages' drawing until the document is complete: a heap that keeps what it got (the
        // process ends soon after) takes half the page faults of one that hands big blocks back at once.
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        // Free memory at the top of the heap goes back to the system only beyond 1 GiB.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        // Each growth of the heap asks for 64 MiB more than needed, so many small growths become a
        // few large ones.
        mallopt(M_TOP_PAD, 64 << 20);
#endif
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    // The platform variable, the message handler and the heap settings stay as they were for the
    // other commands.
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace cli
