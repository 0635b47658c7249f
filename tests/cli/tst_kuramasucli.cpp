// kuramasu-cli run as a process on data folders of the test's own: each command's main path, its answers
// to a missing folder, a wrong password, a file another process holds and a wrong command line, and the
// statuses 0, 1 and 2 with one line on standard error.
#include "tempdatafolder.h"

#include "exchange/textimport.h"
#include "platform/version.h"
#include "storage/customerfiles.h"
#include "storage/customerstore.h"
#include "storage/engine.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What a finished run left behind. The status stays -1 when the process did not start, ran past
// its time or crashed, so a comparison with 0, 1 or 2 fails in each of these cases.
struct Run
{
    int status = -1;
    // Kept as raw bytes, because an export's line ends and byte order mark are part of what is
    // tested; the messages in err are decoded from UTF-8.
    QByteArray out;
    QString err;
};

// Runs kuramasu-cli with the arguments under the language given (and the environment's other values).
Run cli(const QStringList &arguments, const QString &lang = u"C.UTF-8"_s,
        const QProcessEnvironment &extra = QProcessEnvironment())
{
    QProcess process;
    // The caller's environment is the base, less the values that would change a result: LC_ALL and
    // LC_MESSAGES outrank LANG and would undo the language asked for, and a password set in the
    // shell would replace the one under test. Without the display variables the tool has to manage
    // with no window system.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"LC_ALL"_s,
                                u"LC_MESSAGES"_s, u"KURAMASU_PASSWORD"_s})
        env.remove(name);
    env.insert(u"LANG"_s, lang);
    // Goes in after the removal above, so a KURAMASU_PASSWORD the test passes on purpose reaches
    // the tool. The default argument has no keys and adds nothing.
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KURAMASU_CLI), arguments);
    // Gives the tool end of input at once; a command that read standard input would otherwise sit
    // until the time limit below.
    process.closeWriteChannel();
    Run run;
    // waitForFinished is false for a program that could not start as well as for one that overran.
    // A process still running here is killed by QProcess's destructor.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// One line on standard error, from the tool.
bool oneErrorLine(const Run &run)
{
    // The three conditions together allow exactly one line: it begins with the tool's name, ends
    // with the newline, and holds no other newline.
    return run.err.startsWith(u"kuramasu-cli: "_s) && run.err.endsWith(u'\n') && run.err.count(u'\n') == 1;
}

// The whole file, for comparing it before and after a command. A file that cannot be opened gives
// the same empty array as an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds a database file of the folder in another process (storage_lock_holder) until it is destroyed.
class HeldFile
{
public:
    // Returns only when the holder has printed "ready" or 20 seconds have passed, so the lock is
    // in place before the test goes on. A failed QVERIFY in here would leave just the constructor,
    // so the result is kept and the test has to check ready() itself.
    HeldFile(const QString &path, const QString &password)
    {
        m_process.start(QStringLiteral(LOCK_HOLDER), {path, password, u"exclusive"_s});
        m_ready = m_process.waitForReadyRead(20000) && m_process.readLine().trimmed() == "ready";
    }
    // End of input is what tells the holder to let go. Waiting for its exit matters: the test
    // opens the same file right afterwards and must not meet the old lock.
    ~HeldFile()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(20000);
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

} // namespace

// Runs the tool against a fresh folder for each test function and each data row. Qt Test calls
// init() and cleanup() around every row but runs a _data function before them, so the _data
// functions here may not touch folder() or data(). Tests compare what the tool printed with what
// the storage functions read back from the same folder.
class TestKuramasuCli : public QObject
{
    Q_OBJECT

private:
    // Set from init() to cleanup() and null outside them; folder() and data() dereference it
    // without a check.
    std::unique_ptr<TempDataFolder> m_folder;

    QString folder() const { return m_folder->path(); }
    storage::DataFolder &data() { return m_folder->data(); }

    // Customers of the group: text item 1 the name, item 13 the mail, number item 1 (37) the amount, date
    // item 1 (49) the date, check item 1 (61) the check.
    void addCustomers(int group, const QList<QStringList> &rows)
    {
        // The rows are added through one writer and finished by one commit(). A failed QVERIFY
        // ends just this helper: the test is recorded as failed, while its caller runs on.
        storage::CustomerWriter writer;
        QVERIFY(writer.open(data(), group));
        for (const QStringList &row : rows) {
            // One empty cell per basic item, then indexed by item number less one: item 13 goes to
            // cells[12], item 37 to cells[36].
            QStringList cells(storage::kBasicItems);
            // value() gives an empty string for a column the row does not have, so {"鈴木"} makes a
            // customer with a name alone and the check off.
            cells[0] = row.value(0);
            cells[12] = row.value(1);
            cells[36] = row.value(2);
            cells[48] = row.value(3);
            cells[60] = row.value(4, u"0"_s);
            storage::CustomerRecord r = exchange::customerOfCells(cells);
            QVERIFY(writer.add(r));
        }
        QVERIFY(writer.commit());
    }

    qint64 countOf(int group)
    {
        // -1 stands for a group that could not be read. No real count equals it, so a comparison
        // fails instead of taking an unreadable group for an empty one.
        qint64 count = -1;
        if (!storage::countCustomerFiles(data(), group, count))
            return -1;
        return count;
    }

    // The first text item of every customer of group 1 in list order.
    QStringList namesOfGroup(int group)
    {
        // A failed load gives one marker entry in place of an empty list, so it cannot pass for a
        // group without customers. Here and below, splitClip is asked for as many cells as the
        // item's number, and the item is read at that number less one.
        QList<storage::CustomerListEntry> list;
        if (!storage::loadCustomerList(data(), group, {}, list))
            return {u"(unreadable)"_s};
        QStringList names;
        for (const storage::CustomerListEntry &e : std::as_const(list))
            names.append(storage::splitClip(e.listLine, storage::ClipForm::Row, 1).cells.value(0));
        return names;
    }

private slots:
    void init()
    {
        // Must come first, then the startup load, then the customers: the writer works on the data
        // folder the load has prepared.
        m_folder = std::make_unique<TempDataFolder>();
        QVERIFY(storage::loadStorageAtStartup(data()));
        // Several tests count on these rows and their order. Names, amounts, dates and checks
        // differ so that each export condition picks a subset: two names contain 山, the amounts
        // are 120, 80 and 300, and one customer has no mail.
        addCustomers(1, {{u"山田太郎"_s, u"taro@example.jp"_s, u"120"_s, u"2024/01/15"_s, u"1"_s},
                         {u"佐藤花子"_s, u"hanako@example.jp"_s, u"80"_s, u"2023/06/01"_s, u"0"_s},
                         {u"山本一郎"_s, QString(), u"300"_s, u"2024/03/03"_s, u"1"_s}});
        // Two customers in group 3 make its count differ from group 1's, and put whatever a test
        // adds there at list index 2.
        addCustomers(3, {{u"鈴木"_s}, {u"田中"_s}});
    }

    // Drops the folder after every row, so nothing one row wrote is seen by the next.
    void cleanup() { m_folder.reset(); }

    // Help, version and every kind of wrong command line; nothing is made in a folder it was not asked about.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("marker"); // on stdout for status 0, on stderr otherwise
        // A placeholder is needed because the rows are built before init() has made the folder.
        const QString f = u"FOLDER"_s;       // replaced by the test's folder
        QTest::newRow("tool help, Japanese") << QStringList{u"--help"_s} << u"ja_JP.UTF-8"_s << 0 << u"コマンド:"_s;
        QTest::newRow("tool help, English") << QStringList{u"-h"_s} << u"C.UTF-8"_s << 0 << u"Commands:"_s;
        QTest::newRow("export help names --where") << QStringList{u"export"_s, u"--help"_s} << u"C.UTF-8"_s << 0
                                                   << u"--where ITEM=VALUE"_s;
        QTest::newRow("import help names --yes, Japanese")
            << QStringList{u"import"_s, u"-h"_s} << u"ja_JP.UTF-8"_s << 0 << u"--yes"_s;
        QTest::newRow("version") << QStringList{u"--version"_s} << u"C.UTF-8"_s << 0
                                 << u"kuramasu-cli "_s + QStringLiteral(KURAMASU_VERSION);
        // From here on the rows are wrong command lines. They end with status 2, as against 1 for
        // a right command line that could not be carried out.
        QTest::newRow("no command") << QStringList{} << u"C.UTF-8"_s << 2 << u"kuramasu-cli --help"_s;
        QTest::newRow("unknown command, Japanese")
            << QStringList{u"frobnicate"_s} << u"ja_JP.UTF-8"_s << 2 << u"不明なコマンド「frobnicate」"_s;
        QTest::newRow("unknown option") << QStringList{u"groups"_s, f, u"--bogus"_s} << u"C.UTF-8"_s << 2
                                        << u"kuramasu-cli groups --help"_s;
        QTest::newRow("an option of another command")
            << QStringList{u"groups"_s, f, u"--where"_s, u"1=a"_s} << u"C.UTF-8"_s << 2 << u"--where"_s;
        QTest::newRow("missing value") << QStringList{u"export"_s, f, u"--group"_s} << u"C.UTF-8"_s << 2
                                       << u"--group"_s;
        // One past the last group; the message has to name the range that is allowed.
        QTest::newRow("group 11") << QStringList{u"export"_s, f, u"--group"_s, u"11"_s} << u"C.UTF-8"_s << 2
                                  << u"1..10"_s;
        QTest::newRow("no folder") << QStringList{u"check"_s} << u"C.UTF-8"_s << 2 << u"no data folder"_s;
        QTest::newRow("an extra argument") << QStringList{u"groups"_s, f, u"extra"_s} << u"C.UTF-8"_s << 2
                                           << u"unexpected argument 'extra'"_s;
        QTest::newRow("import without its file") << QStringList{u"import"_s, f} << u"C.UTF-8"_s << 2
                                                 << u"file to import"_s;
        QTest::newRow("unknown item") << QStringList{u"export"_s, f, u"--where"_s, u"年収=1"_s} << u"C.UTF-8"_s << 2
                                      << u"no item '年収'"_s;
        // The item exists but its value does not suit its kind. That still counts as a wrong
        // command line, status 2.
        QTest::newRow("a date item given no date")
            << QStringList{u"export"_s, f, u"--where"_s, u"49=someday"_s} << u"C.UTF-8"_s << 2 << u"someday"_s;
        QTest::newRow("wrong delimiter") << QStringList{u"export"_s, f, u"--delimiter"_s, u"pipe"_s} << u"C.UTF-8"_s
                                         << 2 << u"--delimiter"_s;
        QTest::newRow("wait not a number") << QStringList{u"compact"_s, f, u"--wait"_s, u"soon"_s} << u"C.UTF-8"_s
                                           << 2 << u"--wait"_s;
        QTest::newRow("wrong items") << QStringList{u"export"_s, f, u"--items"_s, u"5-73"_s} << u"C.UTF-8"_s << 2
                                     << u"--items"_s;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lang);
        QFETCH(int, status);
        QFETCH(QString, marker);
        // Replaces the placeholder wherever it occurs inside an argument, not just where it is the
        // whole argument, so a new row must not use that word for anything else.
        arguments.replaceInStrings(u"FOLDER"_s, folder());
        // Group 1's file is compared byte for byte at the end, since neither help nor a refused
        // command line may write to the data.
        const QByteArray before = bytesOf(data().databasePath(1));
        const Run run = cli(arguments, lang);
        QCOMPARE(run.status, status);
        if (status == 0) {
            QVERIFY2(QString::fromUtf8(run.out).contains(marker), run.out.constData());
            // Each answer keeps to one channel: help and version leave standard error empty, and
            // an error leaves standard output empty, so a script never reads a message as data.
            QVERIFY(run.err.isEmpty());
        } else {
            QVERIFY2(oneErrorLine(run), qPrintable(run.err));
            QVERIFY2(run.err.contains(marker), qPrintable(run.err));
            QVERIFY(run.out.isEmpty());
        }
        QCOMPARE(bytesOf(data().databasePath(1)), before);
    }

    // groups: every group with its class and count, as text and as JSON.
    void groups()
    {
        const Run text = cli({u"groups"_s, folder()});
        QCOMPARE(text.status, 0);
        // The text ends with a newline; without SkipEmptyParts the split would add an empty
        // eleventh line.
        const QStringList lines = QString::fromUtf8(text.out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), storage::kGroups);
        // Index n - 1 belongs to group n: the 3 and the 2 are the customers init() put into groups
        // 1 and 3.
        const std::array<int, 10> counts{3, 0, 2, 0, 0, 0, 0, 0, 0, 0};
        for (int n = 1; n <= storage::kGroups; ++n) {
            const storage::GroupInfo &g = data().config.group(n);
            // The arg() with two strings fills %3 and %4 in one pass, so a "%4" inside a class
            // name would stay as it is.
            QCOMPARE(lines.at(n - 1), u"%1\t%2\t%3\t%4\t%5"_s.arg(n)
                                          .arg(g.classNumber)
                                          .arg(data().config.classInfo(g.classNumber).name, g.name)
                                          .arg(counts[size_t(n - 1)]));
        }
        const Run json = cli({u"groups"_s, folder(), u"--json"_s});
        QCOMPARE(json.status, 0);
        const QJsonArray groups = QJsonDocument::fromJson(json.out).object().value(u"groups"_s).toArray();
        QCOMPARE(groups.size(), storage::kGroups);
        // The JSON array starts at 0, so index 0 is group 1 and index 2 is group 3.
        QCOMPARE(groups.at(0).toObject().value(u"customers"_s).toInt(), 3);
        QCOMPARE(groups.at(2).toObject().value(u"customers"_s).toInt(), 2);
        QCOMPARE(groups.at(2).toObject().value(u"name"_s).toString(), data().config.group(3).name);
    }

    // check: a sound folder passes; a group file with a damaged page is named, with status 1.
    void check()
    {
        const Run sound = cli({u"check"_s, folder(), u"--json"_s});
        QCOMPARE(sound.status, 0);
        const QJsonObject report = QJsonDocument::fromJson(sound.out).object();
        QCOMPARE(report.value(u"ok"_s).toBool(), true);
        const QJsonArray files = report.value(u"files"_s).toArray();
        // One file for each group and the one of index 0: 10 + 1 = 11.
        QCOMPARE(files.size(), storage::kGroups + 1);
        for (const QJsonValue &f : files)
            QCOMPARE(f.toObject().value(u"status"_s).toString(), u"ok"_s);

        // Bytes of the second page of group 3's file overwritten.
        QFile file(data().databasePath(3));
        // ReadWrite keeps the contents; WriteOnly would cut the file to nothing, a different fault
        // from a damaged page.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Makes sure that the bytes written below, 1124 to 1187, lie inside the file and do not
        // lengthen it.
        QVERIFY(file.size() > 4096);
        file.seek(1024 + 100);
        file.write(QByteArray(64, '\x5a'));
        file.close();
        // The report is still written in full to standard output when a file is damaged; the
        // status and the error line come on top of it.
        const Run damaged = cli({u"check"_s, folder(), u"--json"_s});
        QCOMPARE(damaged.status, 1);
        QVERIFY(oneErrorLine(damaged));
        const QJsonArray after = QJsonDocument::fromJson(damaged.out).object().value(u"files"_s).toArray();
        for (const QJsonValue &f : after) {
            const QJsonObject o = f.toObject();
            // Compared both ways: group 3's file has to be reported, and a sound file reported
            // along with it fails too.
            const bool isThird = o.value(u"file"_s).toString() == storage::databaseFileName(3);
            QCOMPARE(o.value(u"status"_s).toString() != u"ok"_s, isThird);
        }
    }

    // The customers an export writes: every one in list order, or those the conditions match.
    void exportConditions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("names");
        // The numbers given to namesInOrder are rows of group 1 as init() adds them, counted from
        // 0.
        QTest::newRow("everyone") << QStringList{} << namesInOrder({0, 1, 2});
        QTest::newRow("text by heading number") << QStringList{u"--where"_s, u"1=山"_s} << namesInOrder({0, 2});
        // Takes 120 and 300 and leaves out 80.
        QTest::newRow("number range") << QStringList{u"--where"_s, u"37=100..500"_s} << namesInOrder({0, 2});
        // A range may lack either end: from 2024/01/01 on it takes 2024/01/15 and 2024/03/03, and
        // the next row takes just 2023/06/01.
        QTest::newRow("date from only") << QStringList{u"-w"_s, u"49=2024/01/01.."_s} << namesInOrder({0, 2});
        QTest::newRow("date to only") << QStringList{u"-w"_s, u"49=..2023/12/31"_s} << namesInOrder({1});
        QTest::newRow("check off") << QStringList{u"-w"_s, u"61=0"_s} << namesInOrder({1});
        // 山 alone matches rows 0 and 2; of their amounts, 120 and 300, only 300 lies in 200..400,
        // so row 2 is left.
        QTest::newRow("AND") << QStringList{u"-w"_s, u"1=山"_s, u"-w"_s, u"37=200..400"_s} << namesInOrder({2});
        // Row 1 comes in by its name and row 2 by its amount of 300; without --or no customer
        // would meet both conditions.
        QTest::newRow("OR") << QStringList{u"-w"_s, u"1=佐藤"_s, u"-w"_s, u"37=250..400"_s, u"--or"_s}
                            << namesInOrder({1, 2});
        QTest::newRow("nothing matches") << QStringList{u"-w"_s, u"1=木村"_s} << QStringList{};
        QTest::newRow("rows 2 to 3 of the matches, given the other way round")
            << QStringList{u"--from"_s, u"3"_s, u"--to"_s, u"2"_s} << namesInOrder({1, 2});
    }

    void exportConditions()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, names);
        // One item per customer makes each output line a bare name. No group is given, so the rows
        // also check that the export falls back on group 1.
        const Run run = cli(QStringList{u"export"_s, folder(), u"--items"_s, u"1"_s, u"--encoding"_s, u"utf-8"_s}
                            + options);
        QCOMPARE(run.status, 0);
        QString text = QString::fromUtf8(run.out);
        // A byte order mark is allowed but not required; left in place it would become part of the
        // first name.
        if (text.startsWith(QChar(0xfeff)))
            text.remove(0, 1);
        // Dropping empty parts removes the one after the last line end, and turns an export
        // without matches into an empty list.
        QCOMPARE(text.split(u"\r\n"_s, Qt::SkipEmptyParts), names);
        // The count goes to standard error because standard output carries the data. No match is
        // no fault: the line then says 0 and the status is still 0.
        QCOMPARE(run.err, u"%1 customers written.\n"_s.arg(names.size()));
    }

    // vCard and the address book, to a file: one card or block per customer; --quiet says nothing.
    void exportFormats()
    {
        const QString cards = folder() + u"cards.vcf"_s;
        Run run = cli({u"export"_s, folder(), u"--format"_s, u"vcard"_s, u"--output"_s, cards, u"--quiet"_s});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty() && run.out.isEmpty(), qPrintable(run.err));
        const QByteArray vcf = bytesOf(cards);
        // The customer without a mail address gets a card as well.
        QCOMPARE(vcf.count("BEGIN:VCARD\r\n"), 3);
        QVERIFY(vcf.contains("EMAIL;TYPE=INTERNET:hanako@example.jp"));

        const QString book = folder() + u"book.bab"_s;
        run = cli({u"export"_s, folder(), u"--format"_s, u"addressbook"_s, u"-o"_s, book, u"-w"_s, u"1=山"_s});
        QCOMPARE(run.status, 0);
        // Compared in full, so the order of the fields and the empty ones count too. FN stays
        // empty although item 1 is filled, and the second match, which has no mail, still gets its
        // block.
        QCOMPARE(bytesOf(book), QByteArray("BEGIN:VCARD\r\nFN:\r\nEMAIL;PREF:taro@example.jp\r\nNOTE:\r\n"
                                           "X-BECKY-NICKNAME:\r\nURL:\r\nEND:VCARD\r\n"
                                           "BEGIN:VCARD\r\nFN:\r\nEMAIL;PREF:\r\nNOTE:\r\n"
                                           "X-BECKY-NICKNAME:\r\nURL:\r\nEND:VCARD\r\n"));
    }

    // import --vcard: the cards become customer files; a card that matches a customer of the group (here by
    // its mail) is left out, imported all the same or fills the customer's empty items, as --duplicates says.
    void importVCard_data()
    {
        // codes are the first items expected after init()'s two customers, and phone is what K1's
        // phone item should hold afterwards.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("phone");
        QTest::newRow("default: skip") << QString() << QStringList{u"K1"_s, u"K2"_s} << QString();
        // X9 comes before K2 because imported cards are added in file order.
        QTest::newRow("import") << u"import"_s << QStringList{u"K1"_s, u"X9"_s, u"K2"_s} << QString();
        QTest::newRow("fill") << u"fill"_s << QStringList{u"K1"_s, u"K2"_s} << u"06-1111-1111"_s;
    }

    void importVCard()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, codes);
        QFETCH(QString, phone);
        // The customer the first card is to match. It has a mail but no phone, which leaves "fill"
        // something to fill.
        addCustomers(3, {{u"K1"_s, u"a@example.jp"_s}});
        const QString file = folder() + u"in.vcf"_s;
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first card differs from K1's mail in the case of one letter, so the match has to
        // ignore case. The code in NOTE becomes item 1, which is how X9 and K2 can show up in the
        // list.
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEMAIL:A@example.jp\r\nTEL:06-1111-1111\r\n"
                "NOTE:顧客コード：X9\r\nEND:VCARD\r\n"
                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nNOTE:顧客コード：K2\r\nEND:VCARD\r\n");
        f.close();
        QStringList arguments = {u"import"_s, folder(), file, u"--vcard"_s, u"-g"_s, u"3"_s};
        if (!choice.isEmpty())
            arguments << u"--duplicates"_s << choice;
        const Run run = cli(arguments);
        QCOMPARE(run.status, 0);
        // K1 was there before the import, hence the - 1: skip and fill import 2 - 1 = 1 customer,
        // import 3 - 1 = 2. Only the start is compared, as more may be said about the matching
        // card.
        QVERIFY(run.err.startsWith(u"2 cards read, %1 customer files imported.\n"_s.arg(codes.size() - 1)));
        QCOMPARE(namesOfGroup(3), QStringList({u"鈴木"_s, u"田中"_s}) + codes);
        QList<storage::CustomerListEntry> list;
        QVERIFY(storage::loadCustomerList(data(), 3, {}, list));
        // Index 2 is K1, after the two customers of init(); item 10 is the phone.
        QCOMPARE(storage::splitClip(list.at(2).listLine, storage::ClipForm::Row, 10).cells.at(9), phone);
        // An unknown choice is a wrong command line, so the status is 2 although folder and file
        // are fine.
        QCOMPARE(cli({u"import"_s, folder(), file, u"--vcard"_s, u"--duplicates"_s, u"maybe"_s}).status, 2);
    }

    // import: the lines become customer files of the group, in file order, with the chosen items.
    void importLines()
    {
        const QString file = folder() + u"in.txt"_s;
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is in Shift_JIS and the command below names no encoding, so this also checks
        // what the import assumes by default.
        QStringEncoder cp932("Shift_JIS");
        f.write(cp932.encode(u"\"高橋\"\t1500\r\n\"村上\"\t0\r\n"_s));
        f.close();
        // The chosen items are matched with the columns in order: the first column goes to item 1,
        // the second to item 37.
        const Run run = cli({u"import"_s, folder(), file, u"--group"_s, u"2"_s, u"--delimiter"_s, u"tab"_s,
                             u"--quote"_s, u"double"_s, u"--items"_s, u"1,37"_s});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, u"2 customer files imported.\n"_s);
        QCOMPARE(namesOfGroup(2), (QStringList{u"高橋"_s, u"村上"_s}));
        QList<storage::CustomerListEntry> list;
        QVERIFY(storage::loadCustomerList(data(), 2, {}, list));
        const auto number = [&](int row) {
            return storage::splitClip(list.at(row).listLine, storage::ClipForm::Row, 37).cells.at(36);
        };
        // Compared as a value, so the way the list writes the number does not matter.
        QCOMPARE(storage::normalizeNumberText(number(0)).text.toDouble(), 1500.0);
        QVERIFY(number(1).isEmpty()); // 0 imports as an empty number
    }

    // The capacity rule: more lines than fit import nothing, unless --yes imports what fits, and says so.
    void importBeyondTheGroupsRoom()
    {
        QList<QStringList> many;
        // Fills group 4 to four below its maximum through the library, 20,000 - 4 = 19,996
        // customers, so that of the six lines below four fit and two do not.
        for (int i = 0; i < storage::kMaxCustomersPerGroup - 4; ++i)
            many.append({u"x%1"_s.arg(i)});
        exchange::CustomerImport added;
        QVERIFY(exchange::importCustomerLines(data(), 4, many, 1, exchange::TextExchangeOptions::allItems(), added));
        const qint64 before = countOf(4);
        QCOMPARE(before, qint64(storage::kMaxCustomersPerGroup - 4));

        const QString file = folder() + u"six.csv"_s;
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
        f.close();
        Run run = cli({u"import"_s, folder(), file, u"-g"_s, u"4"_s});
        QCOMPARE(run.status, 1);
        QVERIFY(oneErrorLine(run));
        QVERIFY2(run.err.contains(u"19,996"_s) && run.err.contains(u"20,000"_s) && run.err.contains(u"--yes"_s),
                 qPrintable(run.err));
        // Without --yes not even the four lines that would fit are imported.
        QCOMPARE(countOf(4), before);

        run = cli({u"import"_s, folder(), file, u"-g"_s, u"4"_s, u"--yes"_s});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, u"4 customer files imported.\n2 lines that did not fit were left out.\n"_s);
        QCOMPARE(countOf(4), qint64(storage::kMaxCustomersPerGroup));
        // The places go to the first lines of the file; e and f are the two left out.
        QCOMPARE(namesOfGroup(4).mid(storage::kMaxCustomersPerGroup - 4), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));

        // Now the group is full. --yes settles for what fits, but when nothing does the command
        // fails.
        run = cli({u"import"_s, folder(), file, u"-g"_s, u"4"_s, u"--yes"_s});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(u"maximum of 20,000"_s));
    }

    // compact: every database file rewritten with its customers; refused while the program works on this
    // installation or another process holds a file (that file as it was), --wait waiting for the holder.
    void compact()
    {
        Run run = cli({u"compact"_s, folder()});
        QCOMPARE(run.status, 0);
        // The ten group files and the file of index 0.
        QCOMPARE(run.err, u"11 files compacted.\n"_s);
        QCOMPARE(namesOfGroup(1), namesInOrder({0, 1, 2}));
        QCOMPARE(countOf(3), qint64(2));
        for (int index = 0; index <= storage::kGroups; ++index) {
            QStringList findings;
            // The return value says whether the check could be made and findings what it found, so
            // both are needed for a sound file.
            QVERIFY(storage::checkDatabaseFile(data().databasePath(index), data().password, findings));
            QVERIFY(findings.isEmpty());
        }
        // No working file may stay behind in the folder.
        QVERIFY(!QFileInfo::exists(folder() + u"tmp.mdb"_s));

        {
            // The test itself plays the running program by holding its lock file. The block's end
            // releases the lock, which the next part needs in order to get as far as the held
            // database file.
            QLockFile program(folder() + u"kuramasu.lock"_s);
            QVERIFY(program.tryLock(0));
            const QByteArray before = bytesOf(data().databasePath(0));
            run = cli({u"compact"_s, folder()});
            QCOMPARE(run.status, 1);
            QVERIFY2(oneErrorLine(run) && run.err.contains(u"running"_s), qPrintable(run.err));
            QCOMPARE(bytesOf(data().databasePath(0)), before);
        }
        {
            // Now a single database file is held. The message has to name it, and its bytes must
            // stay as they were.
            HeldFile held(data().databasePath(3), data().password);
            QVERIFY(held.ready());
            const QByteArray before = bytesOf(data().databasePath(3));
            run = cli({u"compact"_s, folder()});
            QCOMPARE(run.status, 1);
            QVERIFY2(oneErrorLine(run) && run.err.contains(storage::databaseFileName(3)), qPrintable(run.err));
            QCOMPARE(bytesOf(data().databasePath(3)), before);
        }
        // On the heap so that it can be let go in the middle of the test, while the tool is
        // waiting.
        auto held = std::make_unique<HeldFile>(data().databasePath(3), data().password);
        QVERIFY(held->ready());
        QProcess waiting;
        // Started directly because cli() returns only after the process has ended, and here the
        // holder must be released while it runs.
        waiting.start(QStringLiteral(KURAMASU_CLI), {u"compact"_s, folder(), u"--wait"_s, u"60"_s, u"-q"_s});
        QVERIFY(waiting.waitForStarted());
        // A tool that gave up or ignored the lock would normally have ended by now.
        QVERIFY(!waiting.waitForFinished(1500)); // still waiting for the holder
        held.reset();
        QVERIFY(waiting.waitForFinished(60000));
        QCOMPARE(waiting.exitCode(), 0);
        QCOMPARE(countOf(3), qint64(2));
    }

    // The folder's faults: each ends with status 1 and one line, and changes nothing.
    void folderFaults_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("marker");
        // These three commands answer each fault in the same words; compact and check word a wrong
        // password in their own way and have rows of their own below.
        for (const QString &command : {u"groups"_s, u"export"_s, u"import"_s}) {
            QTest::addRow("%s: missing folder", qPrintable(command)) << command << u"missing"_s << u"does not exist"_s;
            QTest::addRow("%s: no data folder", qPrintable(command)) << command << u"empty"_s << u"is no data folder"_s;
            QTest::addRow("%s: wrong password", qPrintable(command))
                << command << u"password"_s << u"does not open with this password"_s;
            QTest::addRow("%s: file held elsewhere", qPrintable(command)) << command << u"held"_s << u"another"_s;
        }
        QTest::newRow("compact: wrong password") << u"compact"_s << u"password"_s << u"cannot be compacted"_s;
        QTest::newRow("compact: no data folder") << u"compact"_s << u"empty"_s << u"is no data folder"_s;
        QTest::newRow("check: wrong password") << u"check"_s << u"password"_s << u"problems"_s;
        QTest::newRow("check: missing folder") << u"check"_s << u"missing"_s << u"does not exist"_s;
    }

    void folderFaults()
    {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        QFETCH(QString, marker);
        QString target = folder();
        QProcessEnvironment env;
        std::unique_ptr<HeldFile> held;
        const QString empty = folder() + u"empty/"_s;
        if (fault == u"missing"_s) {
            target = folder() + u"nowhere/"_s;
        } else if (fault == u"empty"_s) {
            QVERIFY(QDir().mkpath(empty));
            target = empty;
        } else if (fault == u"password"_s) {
            // The folder stays sound; only the password the tool is given is wrong.
            env.insert(u"KURAMASU_PASSWORD"_s, u"not-the-password"_s);
        } else {
            held = std::make_unique<HeldFile>(data().databasePath(1), data().password);
            QVERIFY(held->ready());
        }
        // Written to the test's own folder, not to the target, so that the empty folder is still
        // empty when it is checked at the end.
        const QString file = folder() + u"one.csv"_s;
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("z\r\n");
        f.close();
        QStringList arguments{command, target};
        if (command == u"import"_s)
            arguments.append(file);
        const Run run = cli(arguments, u"C.UTF-8"_s, env);
        QCOMPARE(run.status, 1);
        QVERIFY2(oneErrorLine(run), qPrintable(run.err));
        QVERIFY2(run.err.contains(marker), qPrintable(run.err));
        // A refused password must not be repeated in the message.
        QVERIFY(!run.err.contains(u"not-the-password"_s));
        // The holder has the file exclusively, so it must let go before the customers are counted.
        // For the other faults the pointer is null and this does nothing.
        held.reset();
        // Still the three of init(); a fourth would mean that the line "z" had been imported.
        QCOMPARE(countOf(1), qint64(3));
        QVERIFY(!QFileInfo::exists(folder() + u"nowhere"_s));
        if (fault == u"empty"_s)
            QVERIFY(QDir(empty).isEmpty());
    }

    // The password from the file --password-file names (and kuramasu.ini of --program-folder).
    void passwordSources()
    {
        const QString program = folder() + u"program/"_s;
        QVERIFY(QDir().mkpath(program));
        QFile ini(program + u"kuramasu.ini"_s);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[installation]\nDatabasePassword=wrong-one\n");
        ini.close();
        // The folder opens without this option, so a failure here shows that the password in the
        // ini file was really used.
        QCOMPARE(cli({u"groups"_s, folder(), u"--program-folder"_s, program}).status, 1);

        const QString secret = folder() + u"secret"_s;
        QFile s(secret);
        QVERIFY(s.open(QIODevice::WriteOnly));
        // The newline is there on purpose: it must not be taken as part of the password.
        s.write(data().password.toUtf8() + "\n");
        s.close();
        // With both sources given, the password file outranks the ini file's wrong password.
        QCOMPARE(cli({u"groups"_s, folder(), u"--program-folder"_s, program, u"--password-file"_s, secret}).status, 0);
        // A password file that is missing ends the command; the tool may not go on with its usual
        // password, which would open this folder.
        QCOMPARE(cli({u"groups"_s, folder(), u"--password-file"_s, folder() + u"none"_s}).status, 1);
    }

private:
    // Static and free of the folder, since exportConditions_data() calls it when no folder exists.
    // The names must be kept the same, and in the same order, as group 1's in init().
    static QStringList namesInOrder(const QList<int> &rows)
    {
        const QStringList all{u"山田太郎"_s, u"佐藤花子"_s, u"山本一郎"_s};
        QStringList names;
        for (int row : rows)
            names.append(all.at(row));
        return names;
    }
};

// The guiless main sets up a QCoreApplication, so the test runs without a display, like the tool
// it starts.
QTEST_GUILESS_MAIN(TestKuramasuCli)
#include "tst_kuramasucli.moc"
