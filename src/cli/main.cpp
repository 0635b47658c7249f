// kuramasu-cli: the program's work on a data folder without its windows, for scripts and nightly jobs.
//
//   kuramasu-cli <command> FOLDER [options]     (kuramasu-cli --help, kuramasu-cli <command> --help)
//
// The status is 0 on success, 1 on a failure and 2 on a wrong command line, with one line on standard error
// that says why. Nothing is ever asked: every choice the windows ask about is an option. The password of
// the data files comes from kuramasu.ini as for the program, or from a file or a variable, never from the
// command line (it would show in the process list).
#include "clitool.h"
#include "maintenancecommands.h"
#include "printcommand.h"

#include "platform/commandline.h"
#include "platform/version.h"
#include "storage/config.h"
#include "storage/customerfiles.h"
#include "usecases/compaction.h"
#include "usecases/conditions.h"
#include "usecases/customerexchange.h"
#include "usecases/filecheck.h"
#include "usecases/folderaccess.h"
#include "exchange/addressbook.h"
#include "exchange/vcard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <limits>
#include <cstdio>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using platform::CommandOption;
using platform::localized;

namespace {

using namespace cli;

// ---- groups ----

Status runGroups(const platform::ParsedCommandLine &args)
{
    // Loaded in full, because the class and group names below come from the configuration; the
    // numbers of customers are counted separately from the group files.
    storage::DataFolder data;
    if (const Status opened = openFolder(args, data, true); opened != Success)
        return opened;
    std::array<qint64, storage::kGroups> counts{};
    // One failed count ends the command before anything is printed, so a script never gets a
    // partial list.
    if (const storage::Result counted = storage::countAllGroups(data, counts); !counted)
        return fail(Failure, localized(u"グループのファイルを読めません（ほかのPCで使用中かもしれません）。"_s,
                                       u"the group files cannot be read (another installation may be using them)."_s));
    QJsonArray groups;
    QString lines;
    for (int n = 1; n <= storage::kGroups; ++n) {
        // Groups are numbered from 1 but the counts are indexed from 0: group 3 has its count in
        // counts[2].
        const storage::GroupInfo &group = data.config.group(n);
        const QString className = data.config.classInfo(group.classNumber).name;
        const qint64 count = counts[size_t(n - 1)];
        groups.append(QJsonObject{{u"group"_s, n},
                                  {u"class"_s, group.classNumber},
                                  {u"className"_s, className},
                                  {u"name"_s, group.name},
                                  {u"customers"_s, count}});
        lines += u"%1\t%2\t%3\t%4\t%5\n"_s.arg(n).arg(group.classNumber).arg(className, group.name).arg(count);
    }
    // The list is the result that was asked for, so --quiet does not hold it back.
    if (args.isSet(u"json"_s))
        platform::printOut(QString::fromUtf8(QJsonDocument(QJsonObject{{u"groups"_s, groups}}).toJson()));
    else
        platform::printOut(lines);
    return Success;
}

// ---- check ----

QString checkStatusName(usecases::FileCheck::Status status)
{
    // These words are part of the JSON output and stay the same in both languages, so that scripts
    // can compare them. checkStatusText has the wording for readers; a new status needs an entry
    // in both.
    switch (status) {
    case usecases::FileCheck::Sound:
        return u"ok"_s;
    case usecases::FileCheck::Missing:
        return u"missing"_s;
    case usecases::FileCheck::Damaged:
        return u"damaged"_s;
    case usecases::FileCheck::NotOpened:
        return u"notOpened"_s;
    }
    return {};
}

QString checkStatusText(usecases::FileCheck::Status status)
{
    switch (status) {
    case usecases::FileCheck::Sound:
        return localized(u"正常"_s, u"ok"_s);
    case usecases::FileCheck::Missing:
        return localized(u"ファイルなし"_s, u"missing"_s);
    case usecases::FileCheck::Damaged:
        return localized(u"破損あり"_s, u"damaged"_s);
    case usecases::FileCheck::NotOpened:
        return localized(u"開けません（パスワードが違うか、ほかのPCで使用中）"_s,
                         u"cannot be opened (a wrong password, or in use elsewhere)"_s);
    }
    return {};
}

Status runCheck(const platform::ParsedCommandLine &args)
{
    storage::DataFolder data;
    if (const Status opened = openFolder(args, data, false); opened != Success)
        return opened;
    const QList<usecases::FileCheck> checks = usecases::checkDataFiles(data);
    // One bad file clears the flag for good, but the loop goes on, so the report still covers the
    // files after it.
    bool allOk = true;
    QJsonArray files;
    QString lines;
    for (const usecases::FileCheck &check : checks) {
        allOk = allOk && check.ok();
        files.append(QJsonObject{{u"file"_s, check.file},
                                 {u"status"_s, checkStatusName(check.status)},
                                 {u"findings"_s, QJsonArray::fromStringList(check.findings)}});
        // A file's row is followed by one row for each finding, set off by a leading tab.
        lines += check.file + u'\t' + checkStatusText(check.status) + u'\n';
        for (const QString &finding : check.findings)
            lines += u"\t"_s + finding + u'\n';
    }
    // JSON is printed in any case. The text report is left out only when --quiet is given and all
    // files are sound, so a quiet nightly run still shows which file has a problem.
    if (args.isSet(u"json"_s))
        platform::printOut(QString::fromUtf8(QJsonDocument(QJsonObject{{u"ok"_s, allOk}, {u"files"_s, files}}).toJson()));
    else if (!allOk || !args.isSet(u"q"_s))
        platform::printOut(lines);
    // The status depends on the files and not on the output form: a JSON report with "ok" false
    // also ends with 1 and a line on standard error.
    if (!allOk)
        return fail(Failure, localized(u"データファイルに問題があります。"_s, u"the data files have problems."_s));
    return Success;
}

// ---- export and import: the options of the text exchange ----

QList<CommandOption> textOptions()
{
    // Export and import share these options, and textOptionsOf reads them. Of the defaults named
    // in the texts, only the group's is set there; the others are the initial values of
    // TextExchangeOptions, so a changed default has to be changed in both places.
    return {
        {{u"g"_s, u"group"_s}, u"N"_s, localized(u"グループ番号 1～10（既定 1）"_s, u"group number 1..10 (default 1)"_s)},
        {{u"delimiter"_s}, u"KIND"_s,
         localized(u"フィールド区切り記号: comma（既定）、semicolon、tab"_s,
                   u"field delimiter: comma (default), semicolon, tab"_s)},
        {{u"quote"_s}, u"KIND"_s,
         localized(u"テキスト区切り記号: none（既定）、double、single"_s, u"text qualifier: none (default), double, single"_s)},
        {{u"encoding"_s}, u"NAME"_s,
         localized(u"文字コード: shift_jis（既定、CP932）、utf-8"_s, u"character set: shift_jis (default, CP932), utf-8"_s)},
        {{u"items"_s}, u"LIST"_s,
         localized(u"項目番号 1～72 の一覧（例 1-5,37,49）。項目の順に並びます（既定 すべて）"_s,
                   u"item numbers 1..72 (e.g. 1-5,37,49), in item order (default: all)"_s)},
    };
}

bool codeOf(const QString &value, const QStringList &names, int &code)
{
    // The code is the place in the list counted from 1: "semicolon" in comma, semicolon, tab gives
    // 2. The order of names therefore carries meaning and must not be rearranged. Names are
    // written in lower case because the value is lowered before the search. A value that is not
    // found leaves code as it was.
    const qsizetype i = names.indexOf(value.toLower());
    if (i < 0)
        return false;
    code = int(i) + 1;
    return true;
}

// The group, format and item options; false with the reason of a wrong one.
bool textOptionsOf(const platform::ParsedCommandLine &args, int &group, exchange::TextExchangeOptions &options,
                   QString &reason)
{
    // Sets the reason and returns false, so that a check can end with one return. It takes the
    // long option name, which serves both to look up the value and to name the option in the
    // message.
    const auto wrong = [&](const QString &option) {
        reason = localized(u"%1 の値「%2」は使えません。"_s, u"'%2' is no value for %1."_s)
                     .arg(u"--"_s + option, args.value(option));
        return false;
    };
    group = 1;
    if (args.isSet(u"g"_s)) {
        bool ok = false;
        group = args.value(u"g"_s).toInt(&ok);
        if (!ok || group < 1 || group > storage::kGroups) {
            reason = localized(u"--group の値「%1」は 1～10 ではありません。"_s, u"--group '%1' is not in 1..10."_s)
                         .arg(args.value(u"g"_s));
            return false;
        }
    }
    // An option that is absent leaves its field alone, so the caller's initial value stands.
    if (args.isSet(u"delimiter"_s)
        && !codeOf(args.value(u"delimiter"_s), {u"comma"_s, u"semicolon"_s, u"tab"_s}, options.delimiter))
        return wrong(u"delimiter"_s);
    // The codes follow this list, double 1, single 2, none 3, and not the order in the help text,
    // which names the default first.
    if (args.isSet(u"quote"_s) && !codeOf(args.value(u"quote"_s), {u"double"_s, u"single"_s, u"none"_s}, options.qualifier))
        return wrong(u"quote"_s);
    if (args.isSet(u"encoding"_s)) {
        // The usual short spellings are taken too: "SJIS" is lowered to "sjis" and gives 1, "utf8"
        // gives 2.
        const QString e = args.value(u"encoding"_s).toLower();
        if (e == u"shift_jis"_s || e == u"cp932"_s || e == u"sjis"_s)
            options.encoding = 1;
        else if (e == u"utf-8"_s || e == u"utf8"_s)
            options.encoding = 2;
        else
            return wrong(u"encoding"_s);
    }
    if (args.isSet(u"items"_s)) {
        // The selection starts empty here, so that only the listed items remain. Without the
        // option the array is not touched.
        options.items.fill(false);
        for (const QString &part : args.value(u"items"_s).split(u','))
        {
            // A part is one number or a range. "5" gives one end and means 5 to 5, "1-5" gives
            // two. An empty part, as in "1,,3", fails as a number, and so does "-5", whose first
            // end is empty.
            const QStringList ends = part.trimmed().split(u'-');
            bool okLow = false;
            bool okHigh = false;
            const int low = ends.value(0).toInt(&okLow);
            const int high = ends.size() == 2 ? ends.at(1).toInt(&okHigh) : low;
            // A single number has no second end to convert, so its own result counts for both.
            okHigh = ends.size() == 1 ? okLow : okHigh;
            // Keeps low and high within 1 to kBasicItems, which the index below relies on. A range
            // written backwards, such as 5-1, is refused here, whereas --from and --to are
            // swapped.
            if (ends.size() > 2 || !okLow || !okHigh || low < 1 || high > storage::kBasicItems || low > high)
                return wrong(u"items"_s);
            // "1-5,37" sets the entries 0 to 4 and 36. Since these are flags, an item named twice
            // counts once and the order of the list has no effect: "37,1" is the same as "1,37".
            for (int item = low; item <= high; ++item)
                options.items[size_t(item - 1)] = true;
        }
    }
    return true;
}

QString unmappableText(qsizetype count)
{
    return localized(u"シフトJISにない文字が%1文字あり、「?」に置き換えて出力しました。"_s,
                     u"%1 characters that Shift_JIS cannot hold were written as '?'."_s)
        .arg(withThousands(count));
}

// ---- export ----

QList<CommandOption> exportOptions()
{
    QList<CommandOption> options{
        {{u"o"_s, u"output"_s}, u"FILE"_s,
         localized(u"出力するファイル（既存のファイルは置き換えます。省略時は標準出力）"_s,
                   u"the file to write (an existing one is replaced; default: standard output)"_s)},
        {{u"format"_s}, u"KIND"_s,
         localized(u"text（既定、テキスト出力）、vcard（vCard）、addressbook（Becky2用アドレス帳）"_s,
                   u"text (default, the text export), vcard, addressbook (the Becky2 address book)"_s)},
        {{u"from"_s}, u"N"_s, localized(u"出力開始行（既定 1）"_s, u"first row to write (default 1)"_s)},
        {{u"to"_s}, u"N"_s, localized(u"出力終了行（既定 最後の行）"_s, u"last row to write (default: the last)"_s)},
        {{u"w"_s, u"where"_s}, u"ITEM=VALUE"_s,
         localized(u"条件（繰り返し可、16個まで）。条件に合う顧客だけを出力します"_s,
                   u"a condition (repeatable, up to 16): only matching customers are written"_s)},
        {{u"or"_s}, {}, localized(u"条件をORで結びます（既定はAND）"_s, u"join the conditions by OR (default AND)"_s)},
    };
    return textOptions() + options + folderOptions();
}

QString whereHelp()
{
    // Describes the forms that usecases::conditionSetOf reads; runExport hands it the --where
    // values as they were typed. A change to the accepted forms has to be made there and in both
    // languages here.
    return localized(
        u"条件 ITEM=VALUE の ITEM は条件検索の項目番号 1～81 か、その項目名（クラスの項目名、覚書、更新日、\n"_s
        u"履歴行数、履歴数値合計、…）です。VALUE は項目の種類で決まります:\n"_s
        u"  文字      含む文字列                         例 住所１=東京都\n"_s
        u"  数値      下限..上限、または1つの数値          例 37=100..500\n"_s
        u"  日付      開始..終了、開始..、..終了、1つの日付  例 更新日=2024/01/01..\n"_s
        u"  チェック  1 または 0（on/off、あり/なし）       例 61=1\n"_s,
        u"In a condition ITEM=VALUE, ITEM is an item number of the condition search (1..81) or the item's name\n"_s
        u"(the class's heading, 覚書, 更新日, 履歴行数, 履歴数値合計, ...). VALUE by the item's kind:\n"_s
        u"  text    the text it contains                  e.g. 住所１=東京都\n"_s
        u"  number  LOW..HIGH, or one number              e.g. 37=100..500\n"_s
        u"  date    FROM..TO, FROM.., ..TO, or one date   e.g. 更新日=2024/01/01..\n"_s
        u"  check   1 or 0 (on/off, yes/no, あり/なし)     e.g. 61=1\n"_s);
}

bool rowNumber(const platform::ParsedCommandLine &args, const QString &option, int &row)
{
    // An absent option leaves the caller's default row in place and counts as valid. With the
    // option, 0, negative numbers and text are refused. The row may already be overwritten then,
    // so the caller must stop on false.
    if (!args.isSet(option))
        return true;
    bool ok = false;
    row = args.value(option).toInt(&ok);
    return ok && row >= 1;
}

Status runExport(const platform::ParsedCommandLine &args)
{
    // The options are checked first and the folder is opened afterwards, so a mistake in them ends
    // with status 2 before any data file is read. The conditions have to wait until the folder is
    // open.
    const QString command = u"export"_s;
    int group = 1;
    exchange::TextExchangeOptions options;
    QString reason;
    if (!textOptionsOf(args, group, options, reason))
        return usage(reason, command);
    // 1 is text, 2 vCard and 3 the address book, by the order of the list passed to codeOf. The
    // switch further down depends on these numbers.
    int format = 1;
    if (args.isSet(u"format"_s) && !codeOf(args.value(u"format"_s), {u"text"_s, u"vcard"_s, u"addressbook"_s}, format))
        return usage(localized(u"--format の値「%1」は使えません。"_s, u"'%1' is no value for --format."_s)
                         .arg(args.value(u"format"_s)),
                     command);
    int from = 1;
    // With no --to the range ends at the most customers a group can hold, which takes in the whole
    // list.
    int to = storage::kMaxCustomersPerGroup;
    if (!rowNumber(args, u"from"_s, from) || !rowNumber(args, u"to"_s, to))
        return usage(localized(u"--from と --to は 1 以上の行番号です。"_s, u"--from and --to take row numbers from 1."_s),
                     command);
    // Rows given the wrong way round are put in order: --from 20 --to 5 writes rows 5 to 20.
    if (from > to)
        std::swap(from, to);

    storage::DataFolder data;
    if (const Status opened = openFolder(args, data, true, group); opened != Success)
        return opened;
    // A condition may name an item by its heading, and the headings differ from class to class.
    // They are known only now, which is why a wrong condition is reported as a usage error this
    // late.
    const storage::ItemDefinitions &items = data.config.itemsOfGroup(group);
    search::ConditionSet conditions;
    if (!usecases::conditionSetOf(args.allValues(u"w"_s), args.isSet(u"or"_s), items, conditions, reason))
        return usage(reason, command);

    QList<storage::CustomerListEntry> customers;
    if (!usecases::customersOfGroup(data, group, conditions, customers))
        return fail(Failure, localized(u"グループ %1 のファイルを読めません（ほかのPCで使用中かもしれません）。"_s,
                                       u"the file of group %1 cannot be read (another installation may be using it)."_s)
                                 .arg(group));
    // Rows are counted in the list that the conditions left, not in the whole group. --from 11
    // --to 20 becomes mid(10, 10). A start behind the last row gives an empty list, and the export
    // then goes on with no customers.
    customers = customers.mid(from - 1, qsizetype(to) - from + 1);

    // The output is built completely in memory before the target is touched, so a failure up to
    // here leaves an existing file alone.
    QByteArray bytes;
    qsizetype unmappable = 0;
    switch (format) {
    case 1:
        // The list is already cut to the wanted rows, so its full length, 1 to size, is passed on
        // and not --from and --to again.
        bytes = exchange::formatDelimited(usecases::customerExportLines(customers, 1, int(customers.size()),
                                                                        options.items, items),
                                          usecases::delimitedFormatOf(options), &unmappable);
        break;
    case 2:
        // The vCard form reports no characters it could not hold, so unmappable stays 0 for it.
        bytes = exchange::vcardBytes(usecases::vcardCustomersOf(customers), exchange::vcardItemsOf(items), items);
        break;
    default:
        bytes = exchange::addressBookBytes(usecases::addressBookMailsOf(customers), &unmappable);
        break;
    }
    if (args.isSet(u"o"_s)) {
        QString error;
        if (!exchange::replaceFile(args.value(u"o"_s), bytes, &error))
            return fail(Failure, localized(u"「%1」に書き込めません。"_s, u"cannot write '%1'."_s).arg(args.value(u"o"_s)));
    } else {
        // The bytes are already in the chosen character set, possibly Shift_JIS, and must go out
        // unchanged. platform::printOut takes a QString and would not do for them.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    }
    // Printed directly and not through note, so that --quiet does not hide that characters were
    // replaced. The export still counts as a success.
    if (unmappable > 0)
        platform::printError(u"kuramasu-cli: "_s + unmappableText(unmappable) + u'\n');
    // The count goes to standard error and so does not mix with an export written to standard
    // output.
    note(args, localized(u"%1件の顧客を出力しました。"_s, u"%1 customers written."_s).arg(withThousands(customers.size())));
    return Success;
}

// ---- import ----

QList<CommandOption> importOptions()
{
    return textOptions()
           + QList<CommandOption>{{{u"y"_s, u"yes"_s}, {},
                                   localized(u"グループに入りきらないとき、入る分だけ入力します"_s,
                                             u"when the group has no room for every line, import what fits"_s)},
                                  {{u"vcard"_s}, {},
                                   localized(u"FILE を vCard ファイルとして入力します"_s, u"read FILE as a vCard file"_s)},
                                  {{u"duplicates"_s}, u"import|skip|fill"_s,
                                   localized(u"vCard でグループの顧客と同じカード（メール、電話番号、名前とかな）を、新しく"_s
                                             u"入力する、入力しない（既定）、既存の顧客の空いている項目に入力する"_s,
                                             u"vCard cards that match a customer of the group (mail, number, name and "_s
                                             u"reading): import them anyway, skip them (default), or fill the "_s
                                             u"customer's empty items"_s)}}
           + folderOptions();
}


// An import that stored nothing: the item settings changed elsewhere, or the group's file could not be
// written.
Status notStored(const storage::Result &stored, int group)
{
    // Both imports come here with the result of their storage step. Changed item settings get
    // their own message, because the group's file is not the obstacle then; any other failure is
    // reported as a file that cannot be written.
    if (stored.definitionsHaveChanged())
        return fail(Failure, localized(u"項目の設定がほかのPCで変更されたため、入力しませんでした。"_s,
                                       u"the item settings were changed elsewhere: nothing imported."_s));
    return fail(Failure, localized(u"グループ %1 のファイルに書き込めないため、入力しませんでした"_s
                                   u"（ほかのPCで使用中かもしれません）。"_s,
                                   u"the file of group %1 cannot be written (another installation may be using it): "_s
                                   u"nothing imported."_s)
                             .arg(group));
}
Status runVCardImport(const platform::ParsedCommandLine &args, storage::DataFolder &data, int group,
                      const QString &path, exchange::VCardDuplicateChoice choice)
{
    // The use case reads the cards, compares them with the group and stores them; this function
    // turns its outcome into a line and a status. Only Imported goes on to the notes below, the
    // other outcomes end with Failure.
    const usecases::CustomerVCardImport run =
        usecases::importCustomerVCard(data, group, path, choice, args.isSet(u"y"_s), terminalProgress(args, localized(u"入力中"_s, u"importing"_s)));
    const QString maximum = withThousands(storage::kMaxCustomersPerGroup);
    switch (run.outcome) {
    case usecases::CustomerVCardImport::Imported:
        break;
    case usecases::CustomerVCardImport::NotRead:
        return fail(Failure, localized(u"「%1」を読めません。"_s, u"cannot read '%1'."_s).arg(path));
    case usecases::CustomerVCardImport::NoCards:
        return fail(Failure, localized(u"「%1」には、取り込めるvCardのカードがありません。"_s,
                                       u"'%1' holds no vCard card that can be read."_s)
                                 .arg(path));
    case usecases::CustomerVCardImport::GroupFull:
        return fail(Failure, localized(u"顧客ファイル数が最大数（%1）に達していますので、入力できません。"_s,
                                       u"the group already holds the maximum of %1 customers: nothing imported."_s)
                                 .arg(maximum));
    // Names all three numbers, so that the user can see how far the cards exceed the room before
    // choosing --yes.
    case usecases::CustomerVCardImport::TooMany:
        return fail(Failure, localized(u"現在の顧客数（%1）にvCard入力顧客数（%2）を追加すると、最大１グループ保存数（%3）を"_s
                                       u"こえます。入る分だけ入力するには --yes を付けてください。"_s,
                                       u"%1 customers and %2 cards exceed the group's maximum of %3: nothing imported "_s
                                       u"(--yes imports what fits)."_s)
                                 .arg(withThousands(run.customersBefore), withThousands(run.newCards), maximum));
    // A failed count before storing is handled like a failed store; run.stored tells notStored
    // which reason to give.
    case usecases::CustomerVCardImport::NotCounted:
    case usecases::CustomerVCardImport::NotStored:
        return notStored(run.stored, group);
    }
    // The two numbers can differ: the first counts the cards read, the second only the customers
    // newly added, without those that were filled or left out.
    note(args, localized(u"%1枚のカードを読み、%2件の顧客ファイルを入力しました。"_s,
                         u"%1 cards read, %2 customer files imported."_s)
                   .arg(withThousands(run.cards), withThousands(run.result.added.size())));
    if (run.duplicates > 0)
        note(args, localized(u"グループの顧客と同じカード：%1枚（空いている項目に入力：%2件）。"_s,
                             u"%1 cards matched customers of the group (%2 customers filled)."_s)
                       .arg(withThousands(run.duplicates), withThousands(run.result.updated.size())));
    if (run.result.skipped > 0)
        note(args, localized(u"入力しなかったカード：%1枚。"_s, u"%1 cards left out."_s).arg(withThousands(run.result.skipped)));
    // Malformed cards do not fail the import. Each gets a line with its place in the file, but
    // like the other remarks here it goes through note, so --quiet drops it and the status remains
    // 0.
    for (const exchange::VCardSkipped &s : run.malformed)
        note(args, localized(u"%1行目のカードは形式に誤りがあるため飛ばしました。"_s,
                             u"the card at line %1 is malformed and was skipped."_s)
                       .arg(s.line));
    if (run.adjusted.cut > 0)
        note(args, localized(u"項目に入りきらない値が%1件あり、入る長さで切り詰めました。"_s,
                             u"%1 values were cut to their item's length."_s)
                       .arg(withThousands(run.adjusted.cut)));
    return Success;
}

Status runImport(const platform::ParsedCommandLine &args)
{
    const QString command = u"import"_s;
    int group = 1;
    exchange::TextExchangeOptions options;
    QString reason;
    if (!textOptionsOf(args, group, options, reason))
        return usage(reason, command);
    // main has compared the arguments with the count of 2 in the command table, so the second one
    // exists.
    options.fileName = args.positional.at(1);
    // 2 is "skip", the default. The codes follow the list below: import 1, skip 2, fill 3. The
    // value is checked in a text import too, although only the vCard import uses it.
    int duplicates = 2;
    if (args.isSet(u"duplicates"_s)
        && !codeOf(args.value(u"duplicates"_s), {u"import"_s, u"skip"_s, u"fill"_s}, duplicates))
        return usage(localized(u"--duplicates の値「%1」は import、skip、fill のどれでもありません。"_s,
                               u"--duplicates '%1' is none of import, skip, fill."_s)
                         .arg(args.value(u"duplicates"_s)),
                     command);
    // From here the two imports part. The vCard one takes the group, the file and the choice for
    // duplicates; delimiter, qualifier, character set and items have been checked by textOptionsOf
    // but are not passed on.
    if (args.isSet(u"vcard"_s)) {
        storage::DataFolder data;
        if (const Status opened = openFolder(args, data, true); opened != Success)
            return opened;
        // Anything but 1 and 3 becomes Skip, so the default of 2 needs no test of its own.
        const exchange::VCardDuplicateChoice choice = duplicates == 1   ? exchange::VCardDuplicateChoice::ImportAnyway
                                                      : duplicates == 3 ? exchange::VCardDuplicateChoice::FillEmptyItems
                                                                        : exchange::VCardDuplicateChoice::Skip;
        return runVCardImport(args, data, group, options.fileName, choice);
    }

    storage::DataFolder data;
    if (const Status opened = openFolder(args, data, true, group); opened != Success)
        return opened;
    // The outcome is handled as in runVCardImport: Imported leads to the notes, each other one to
    // a line and status 1. --yes is passed on as a flag, and the use case decides with it what to
    // do about lines that do not fit.
    const usecases::CustomerTextImport run =
        usecases::importCustomerText(data, group, options, args.isSet(u"y"_s), terminalProgress(args, localized(u"入力中"_s, u"importing"_s)));
    const QString maximum = withThousands(storage::kMaxCustomersPerGroup);
    switch (run.outcome) {
    case usecases::CustomerTextImport::Imported:
        break;
    case usecases::CustomerTextImport::NotRead:
        return fail(Failure, localized(u"「%1」を読めません。"_s, u"cannot read '%1'."_s).arg(options.fileName));
    // Told apart from NotRead because the remedy differs: the file was there, but --encoding does
    // not match its contents.
    case usecases::CustomerTextImport::NotText:
        return fail(Failure, localized(u"「%1」は、選んだ文字コードのテキストファイルではありません（--encoding）。"_s,
                                       u"'%1' is no text file in the chosen character set (--encoding)."_s)
                                 .arg(options.fileName));
    case usecases::CustomerTextImport::GroupFull:
        return fail(Failure, localized(u"顧客ファイル数が最大数（%1）に達していますので、テキスト入力できません。"_s,
                                       u"the group already holds the maximum of %1 customers: nothing imported."_s)
                                 .arg(maximum));
    case usecases::CustomerTextImport::TooMany:
        return fail(Failure, localized(u"現在の顧客数（%1）にテキスト入力顧客数（%2）を追加すると、最大１グループ保存数（%3）を"_s
                                       u"こえます。入る分だけ入力するには --yes を付けてください。"_s,
                                       u"%1 customers and %2 lines exceed the group's maximum of %3: nothing imported "_s
                                       u"(--yes imports what fits)."_s)
                                 .arg(withThousands(run.customersBefore), withThousands(run.linesInFile), maximum));
    case usecases::CustomerTextImport::NotCounted:
    case usecases::CustomerTextImport::NotStored:
        return notStored(run.stored, group);
    }
    note(args, localized(u"%1件の顧客ファイルを入力しました。"_s, u"%1 customer files imported."_s)
                   .arg(withThousands(run.imported)));
    // Tells how many lines were left out: of 120 lines with 100 imported, 20. When everything
    // fitted, the line is not shown.
    if (run.imported < run.linesInFile)
        note(args, localized(u"グループに入りきらない%1行は入力していません。"_s, u"%1 lines that did not fit were left out."_s)
                       .arg(withThousands(run.linesInFile - run.imported)));
    // Values that were changed to fit are stored all the same; these two notes are the only sign
    // of it, and --quiet drops them.
    if (run.result.adjusted.cut > 0)
        note(args, localized(u"項目に入りきらない値が%1件あり、入る長さで切り詰めました。"_s,
                             u"%1 values were cut to their item's length."_s)
                       .arg(withThousands(run.result.adjusted.cut)));
    if (run.result.adjusted.lineBreaks > 0)
        note(args, localized(u"改行を含む値が%1件あり、改行を空白に置き換えました。"_s,
                             u"%1 values had their line breaks made spaces."_s)
                       .arg(withThousands(run.result.adjusted.lineBreaks)));
    return Success;
}

// ---- compact ----

Status runCompact(const platform::ParsedCommandLine &args)
{
    // Checked before the folder is opened, so a wrong --wait ends with status 2 and nothing locked
    // or changed.
    int seconds = 0;
    if (!waitSeconds(args, seconds))
        return usage(localized(u"--wait の値「%1」は 0 以上の秒数ではありません。"_s,
                               u"--wait '%1' is no number of seconds."_s)
                         .arg(args.value(u"wait"_s)),
                     u"compact"_s);
    // Only paths, the password and the program folder are needed, so the folder is pointed at and
    // not loaded.
    storage::DataFolder data;
    if (const Status opened = openFolder(args, data, false); opened != Success)
        return opened;
    // One deadline covers the lock and all the files together: with --wait 60, 40 seconds spent on
    // the lock leave 20 for the files. The seconds are widened before the multiplication, because
    // 3000000 * 1000 no longer fits an int.
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    // The program of this installation must not start work meanwhile, nor be working: its lock is taken
    // for the whole compaction.
    QLockFile lock(usecases::instanceLockPath(data.programFolder));
    // tryLock takes milliseconds as an int, so a longer wait is cut to the largest int, about 24
    // days. With no --wait the time is 0 and the lock is tried once. The lock object releases it
    // on every return from this function.
    if (!lock.tryLock(int(std::min<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max()))))
        return fail(Failure, localized(u"『クラマス』が稼動中のため、最適化できません（終了してから実行してください）。"_s,
                                       u"Kuramasu is running on this installation: end it first."_s));
    const platform::ProgressCallback progress = terminalProgress(args, localized(u"最適化中"_s, u"compacting"_s));
    int compacted = 0;
    // Index 0 is the database file that every data folder must have, the indexes from 1 belong to
    // the groups. That makes kGroups + 1 files, the total used for the progress.
    for (int index = 0; index <= storage::kGroups; ++index) {
        const QString path = data.databasePath(index);
        // A file that does not exist is passed over; it is neither a failure nor part of the count
        // at the end.
        if (!QFileInfo(path).isFile())
            continue;
        if (progress) {
            // The progress line is started anew for each file and moved to its index: with ten
            // groups, index 3 shows 3 * 100 / 11 = 27 percent. The callback is empty when there is
            // no terminal, hence the test before it is called.
            progress(platform::ProgressStep::Start, storage::kGroups + 1);
            progress(platform::ProgressStep::Advance, index);
        }
        storage::Result result;
        // Each file gets at least one attempt, even when the time is already used up. After that
        // it is tried again every 200 ms until the deadline. The reason of a failure is not looked
        // at, so a wrong password is also retried for the whole wait.
        for (;;) {
            result = usecases::compactDataFile(path, data.password, data.privateFiles);
            if (result || deadline.hasExpired())
                break;
            QThread::msleep(200);
        }
        // Clears the line after each file, before a failure message can be printed behind the
        // percentage.
        if (progress)
            progress(platform::ProgressStep::End, 0);
        // The first failure ends the run. Files compacted before it stay compacted and the later
        // ones are not tried; the promise in the message is about the named file alone.
        if (!result)
            return fail(Failure, localized(u"%1 を最適化できません（パスワードが違うか、ほかのPCで使用中です）。"_s
                                           u"ファイルはもとのままです。"_s,
                                           u"%1 cannot be compacted (a wrong password, or in use elsewhere); "_s
                                           u"the file is as it was."_s)
                                     .arg(storage::databaseFileName(index)));
        ++compacted;
    }
    note(args, localized(u"%1個のファイルを最適化しました。"_s, u"%1 files compacted."_s).arg(compacted));
    return Success;
}

// ---- The table of commands and the help ----

QList<Command> commands()
{
    const QList<CommandOption> jsonFolder =
        QList<CommandOption>{{{u"json"_s}, {}, localized(u"JSONで出力します"_s, u"write JSON"_s)}} + folderOptions();
    // A row feeds both the help and main: the synopsis is only shown, while the number behind it
    // is what main compares with the arguments given, so the two must agree. These rows leave out
    // missingArguments, which makes main use its own lines.
    QList<Command> table{
        {u"groups"_s, u"FOLDER"_s, 1,
         localized(u"グループの一覧（番号、クラス番号、クラス名、グループ名、顧客数をタブ区切りで）"_s,
                   u"list the groups (number, class number, class name, group name, customers; tab-separated)"_s),
         {}, jsonFolder, &runGroups},
        {u"check"_s, u"FOLDER"_s, 1,
         localized(u"すべてのデータファイルを開いて整合性を検査し、結果を表示します"_s,
                   u"open every data file, run the integrity check and show what it found"_s),
         localized(u"問題が見つかったときは状態 1 で終了します。ファイルは変更しません。\n"_s,
                   u"Ends with status 1 when a problem is found. No file is changed.\n"_s),
         jsonFolder, &runCheck},
        {u"export"_s, u"FOLDER"_s, 1,
         localized(u"グループ（または条件に合う顧客）をテキスト、vCard、アドレス帳で出力します"_s,
                   u"write a group (or the customers matching conditions) as text, vCard or address book"_s),
         whereHelp(), exportOptions(), &runExport},
        {u"import"_s, u"FOLDER FILE"_s, 2,
         localized(u"区切りテキストのファイルをグループに顧客ファイルとして入力します"_s,
                   u"import a delimited text file into a group as new customer files"_s),
         localized(u"ファイルの行がグループに入りきらないときは、--yes がなければ何も入力しません。\n"_s,
                   u"When the group has no room for every line, nothing is imported unless --yes is given.\n"_s),
         importOptions(), &runImport},
        {u"compact"_s, u"FOLDER"_s, 1,
         localized(u"すべてのデータベースファイルを最適化（圧縮）します"_s, u"compact every database file"_s),
         localized(u"『クラマス』がこのフォルダで稼動中のとき、またはほかのPCがファイルを使用中のときは、何も変えずに\n"_s
                   u"状態 1 で終了します（--wait の秒数まで待ちます）。ネットワーク運用では、ほかのPCで『クラマス』が\n"_s
                   u"使われていないことを確かめてから実行してください。\n"_s,
                   u"While Kuramasu works on this installation, or another installation holds a file, nothing is\n"_s
                   u"changed and the status is 1 (--wait waits up to SECONDS first). In network operation make sure\n"_s
                   u"that no other PC runs Kuramasu.\n"_s),
         QList<CommandOption>{{{u"wait"_s}, u"SECONDS"_s,
                               localized(u"使用中のファイルを最大 SECONDS 秒待ちます（既定 0）"_s,
                                         u"wait up to SECONDS for files in use (default 0)"_s)}}
             + folderOptions(),
         &runCompact},
    };
    // main takes the first row whose name matches, so a name added here that repeats one from
    // above would never be reached.
    table += cli::maintenanceCommands();
    table += cli::printCommands();
    return table;
}

QString toolHelp()
{
    QString text = localized(u"使い方: kuramasu-cli <コマンド> FOLDER [オプション]\n"_s
                             u"『クラマス』のデータフォルダ FOLDER を、画面を使わずに処理します。\n\nコマンド:\n"_s,
                             u"Usage: kuramasu-cli <command> FOLDER [options]\n"_s
                             u"Works on the Kuramasu data folder FOLDER without the windows.\n\nCommands:\n"_s);
    // Built from the same table that main searches, so a new command appears without a change
    // here. Names are filled up to 9 characters, "compact" getting two spaces; a name of 9 or more
    // would touch its summary.
    for (const Command &c : commands())
        text += u"  "_s + c.name.leftJustified(9) + c.summary + u'\n';
    text += localized(u"\nオプション:\n"_s, u"\nOptions:\n"_s);
    text += platform::optionLines({{{u"h"_s, u"help"_s}, {}, localized(u"この説明を表示します"_s, u"show this help"_s)},
                                   {{u"v"_s, u"version"_s}, {}, localized(u"バージョンを表示します"_s, u"show the version"_s)}});
    text += u'\n' + passwordHelp();
    text += localized(u"\n終了状態: 0 成功、1 失敗、2 コマンドラインの誤り。各コマンドの説明: kuramasu-cli <コマンド> --help\n"_s,
                      u"\nExit status: 0 success, 1 failure, 2 a wrong command line. Each command: kuramasu-cli <command> --help\n"_s);
    return text;
}

QString commandHelp(const Command &c)
{
    // The options come from the command's own list, the one main parses with, so the help cannot
    // name an option that the parser does not get.
    QString text = localized(u"使い方: kuramasu-cli %1 %2 [オプション]\n"_s, u"Usage: kuramasu-cli %1 %2 [options]\n"_s)
                       .arg(c.name, c.synopsis)
                   + c.summary + u"\n\n"_s + localized(u"オプション:\n"_s, u"Options:\n"_s) + platform::optionLines(c.options);
    if (!c.details.isEmpty())
        text += u'\n' + c.details;
    text += u'\n' + passwordHelp();
    return text;
}

} // namespace

// Answers the general help and version itself, then looks for the command, checks its options and
// arguments against its row in the table and runs it. The Status returned becomes the exit status
// of the process.
int main(int argc, char **argv)
{
    // Has to exist before the arguments are asked for, since QCoreApplication supplies them, and
    // it lives until main returns.
    const std::unique_ptr<QCoreApplication> application = cli::applicationFor(argc, argv);
    QCoreApplication::setApplicationName(u"kuramasu-cli"_s);
    // The first entry is the program's own name, which is dropped so that the command comes first.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return usage(localized(u"コマンドを指定してください。"_s, u"no command given."_s));
    const QString first = arguments.takeFirst();
    // The general help and version are recognized only in the first place. Behind a command,
    // --help is that command's option and is handled in the loop.
    if (first == u"-h"_s || first == u"--help"_s) {
        platform::printOut(toolHelp());
        return Success;
    }
    if (first == u"-v"_s || first == u"--version"_s) {
        platform::printOut(u"kuramasu-cli "_s + QStringLiteral(KURAMASU_VERSION) + u'\n');
        return Success;
    }
    // The table returned by commands() is kept until the loop ends, so c stays valid while its
    // command runs.
    for (const Command &c : commands()) {
        if (c.name != first)
            continue;
        // Parsed with the options of this command only: --wait is known to compact but is reported
        // as unknown for groups.
        const platform::ParsedCommandLine parsed = platform::parseCommandLine(arguments, c.options);
        if (!parsed.unknownOption.isEmpty())
            return usage(localized(u"不明なオプション「%1」です。"_s, u"unknown option '%1'."_s).arg(parsed.unknownOption),
                         c.name);
        if (!parsed.missingValue.isEmpty())
            return usage(localized(u"オプション「%1」の値がありません。"_s, u"option '%1' needs a value."_s)
                             .arg(parsed.missingValue),
                         c.name);
        // Tested before the arguments are counted, so "import --help" works without a folder.
        // Unknown options and missing values come earlier still and are reported even next to
        // --help.
        if (parsed.isSet(u"h"_s)) {
            platform::printOut(commandHelp(c));
            return Success;
        }
        // A command's own line goes first, since the general ones below cannot know what it
        // expects.
        if (parsed.positional.size() < c.arguments && !c.missingArguments.isEmpty())
            return usage(c.missingArguments, c.name);
        if (parsed.positional.isEmpty())
            return usage(localized(u"データフォルダを指定してください。"_s, u"no data folder given."_s), c.name);
        // This wording suits FOLDER FILE as import takes it. A command whose further arguments are
        // something else needs its own missingArguments.
        if (parsed.positional.size() < c.arguments)
            return usage(localized(u"データフォルダと入力するファイルを指定してください。"_s,
                                   u"give the data folder and the file to import."_s),
                         c.name);
        // Names the first argument too many: "export A B" takes one, so at(1) gives B. The count
        // has to be exact, because a run function would not look at the rest.
        if (parsed.positional.size() > c.arguments)
            return usage(localized(u"引数「%1」は使えません。"_s, u"unexpected argument '%1'."_s)
                             .arg(parsed.positional.at(c.arguments)),
                         c.name);
        return c.run(parsed);
    }
    // Reached when no row had the name, since a matching row returns from inside the loop.
    return usage(localized(u"不明なコマンド「%1」です。"_s, u"unknown command '%1'."_s).arg(first));
}
