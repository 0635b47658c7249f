// kuramasu-cli print run as a process on the data folder of a work session: its PDF holds the same texts at
// the same places as the PDF the print start dialog makes for the same choices in the program, and its
// faults end with status 1 or 2 and one line on standard error, leaving an older PDF as it was.
#include "print/pdftools.h"
#include "shell/scriptedwindows.h"
#include "shell/sessionfixture.h"

#include "features/printing/printstartdialog.h"
#include "platform/settingsstore.h"
#include "print/printjob.h"
#include "search/sortkeys.h"
#include "storage/configstore.h"
#include "storage/customerstore.h"
#include "storage/printlayout.h"
#include "storage/values.h"

#include <QCheckBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using platform::Answer;

namespace {

// What is left of one run of the tool once it has ended: its exit code and the text it wrote to
// standard error.
struct Run
{
    // Stays -1 when the tool crashes or outlasts the time limit in cli(), so a comparison with 0,
    // 1 or 2 fails then.
    int status = -1;
    QString err;
};

// The sender the postcard case prints, in the settings of the program's user and of the tool's.
const QStringList kSender{u"100-0005"_s, u"東京都千代田区丸の内１－１"_s, u"山田商店"_s, u"03-1234-5678"_s};

// The size of every page (points) and every word of the PDF with its page and place (mm, to the hundredth),
// in reading order.
QStringList placedWords(const QString &pdf)
{
    QStringList words;
    // The page sizes are taken from the raw -bbox output, so a page without a single word still
    // counts in the comparison. A page line reads "page 595.000000 842.000000"; all of these come
    // before the first word.
    static const QRegularExpression pageRe(uR"re(<page width="([\d.]+)" height="([\d.]+)">)re"_s);
    const QString html = pdftools::run(QStringLiteral(PDFTOTEXT), {u"-bbox"_s, pdf, u"-"_s});
    for (auto m = pageRe.globalMatch(html); m.hasNext();) {
        const QRegularExpressionMatch page = m.next();
        words << u"page "_s + page.captured(1) + u' ' + page.captured(2);
    }
    // The text goes in last, because a "%1" inside it would otherwise be filled by a later arg().
    for (const pdftools::Word &w : pdftools::words(QStringLiteral(PDFTOTEXT), pdf))
        words << u"%1 %2 %3 %4 %5 %6"_s.arg(w.page)
                     .arg(w.xMinMm, 0, 'f', 2)
                     .arg(w.yMinMm, 0, 'f', 2)
                     .arg(w.xMaxMm, 0, 'f', 2)
                     .arg(w.yMaxMm, 0, 'f', 2)
                     .arg(w.text);
    return words;
}

// The words without page and place, for cases that ask what was printed and not where.
QStringList textsOf(const QString &pdf)
{
    QStringList texts;
    for (const pdftools::Word &w : pdftools::words(QStringLiteral(PDFTOTEXT), pdf))
        texts << w.text;
    return texts;
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// known bytes fails in both cases.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each case works on a data folder of its own: init() builds the fixture, the program prints to
// program.pdf and the tool to tool.pdf in that folder, and cleanup() takes the fixture away again.
class TestCliPrint : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionFixture> m_fx;

    // File names are appended to this directly, so the path has to end with a separator.
    QString folder() const { return m_fx->dataFolder(); }

    // kuramasu-cli without a display, its user settings in a folder of the test's own.
    Run cli(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL and LC_MESSAGES win over LANG, so they must go for the LANG set below to count.
        // The display variables and the password go so that the tester's own environment cannot
        // change the outcome.
        for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"LC_ALL"_s,
                                    u"LC_MESSAGES"_s, u"KURAMASU_PASSWORD"_s, u"XDG_RUNTIME_DIR"_s})
            env.remove(name);
        env.insert(u"LANG"_s, u"C.UTF-8"_s);
        // QSettings on Linux looks for the user's files here; keepSender() writes the tool's
        // settings below the same folder.
        env.insert(u"XDG_CONFIG_HOME"_s, folder() + u"config"_s);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KURAMASU_CLI), arguments);
        // With its input closed, a tool that tried to read an answer would meet the end of the
        // input instead of waiting for the time limit.
        process.closeWriteChannel();
        Run run;
        // Two minutes at most. On a timeout or a crash the untouched Run goes back, with status -1
        // and no text.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.status = process.exitCode();
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Customers 顧客1 … 顧客n of group 1: postal code (item 3), address (item 4) and name (item 6).
    void addCustomers(int n)
    {
        // Items count from 1 and cells from 0, so item 3 is cells[2]. For i = 7 the cells become
        // 100-0007, 東京都港区芝7丁目 and 顧客7; the rest stay empty.
        for (int i = 1; i <= n; ++i) {
            storage::CustomerRecord r;
            // A failed QVERIFY leaves only this helper: the case is marked as failed, but the
            // calling test goes on with its next line.
            QVERIFY(storage::createCustomerFile(m_fx->data(), 1, r));
            QStringList cells(storage::kStringItems);
            cells[2] = u"100-%1"_s.arg(i, 4, 10, QChar(u'0'));
            cells[3] = u"東京都港区芝%1丁目"_s.arg(i);
            cells[5] = u"顧客"_s + QString::number(i);
            r.qClpAabStr = storage::joinClip(cells, storage::ClipForm::Column);
            QVERIFY(storage::saveCustomer(m_fx->data(), 1, r).ok());
        }
    }

    // The postcard layout prints the sender, and both users keep the same one.
    void keepSender()
    {
        // Slots count from 1 and layouts from 0, so this is slot 6. The header is parsed, changed
        // in one value and formatted again to keep its other values, then saved, since the tool is
        // a process of its own and sees only what is on disk.
        storage::PrintLayout &card = m_fx->data().print.layouts[5];
        storage::LabelLayoutHeader header = storage::parseLabelHeader(card.headerText);
        header.printSender = 1;
        card.headerText = storage::formatHeader(header.values());
        QVERIFY(storage::savePrintSettings(m_fx->data()));
        namespace keys = platform::userkeys;
        QSettings tool(folder() + u"config/mlx30/mlx30.ini"_s, QSettings::IniFormat);
        // The order must be that of kSender (postal code, address, name, phone), as the loop pairs
        // the two lists by index.
        const std::array<const platform::TextSetting *, 4> senderKeys{&keys::kSenderZip, &keys::kSenderAddress,
                                                                      &keys::kSenderName, &keys::kSenderPhone};
        for (size_t i = 0; i < senderKeys.size(); ++i) {
            // One value goes to the settings of this process, where the program runs, and the same
            // value under the same key path to the tool's file.
            platform::writeSetting(*senderKeys[i], kSender.at(qsizetype(i)));
            tool.setValue(senderKeys[i]->path(), kSender.at(qsizetype(i)));
        }
        // Writes the values out now, before a later cli() call starts the tool.
        tool.sync();
    }

    // "prn" in the program with the start dialog's choices, into the PrintToFile PDF.
    void printInTheProgram(int slot, const QStringList &settings)
    {
        // The handler has to be registered before the command runs, because the dialog opens
        // during run().
        expectWindow([slot, settings](QDialog *d) {
            auto *s = qobject_cast<shell::PrintStartDialog *>(d);
            QVERIFY(s);
            s->kindList()->setCurrentRow(slot - 1);
            // The index in settings is the row of the grid. A missing or empty entry leaves what
            // the dialog offers, so {"1", "14", "2"} sets first row, last row and copies only. The
            // paper row is a check box instead: "1" turns it on and other text, even empty, turns
            // it off.
            for (int row = 0; row < settings.size(); ++row) {
                if (row == shell::PrintStartDialog::Paper)
                    s->findChild<QCheckBox *>(u"ignorePaper"_s)->setChecked(settings.at(row) == u"1"_s);
                else if (!settings.at(row).isEmpty())
                    s->settingsGrid()->item(row, 0)->setText(settings.at(row));
            }
            s->decideButton()->click();
        });
        QVERIFY(m_fx->run(u"prn"_s));
        // An expectation still waiting here means that the start dialog did not open.
        QVERIFY(expectedWindows().isEmpty());
    }

private slots:
    // QtTest calls this before each test function and again before each of its data rows, so no
    // row sees the files of another.
    void init()
    {
        if (QStringLiteral(PDFTOTEXT).isEmpty())
            QSKIP("pdftotext is not installed");
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
        QVERIFY(QDir().mkpath(folder() + u"config"_s));
        m_fx->appSession().installation.printToFile = folder() + u"program.pdf"_s;
        scriptWindows();
    }

    void cleanup()
    {
        // Counted while the scripting is still on: a window no case expected fails the test.
        QCOMPARE(unexpectedWindows(), 0);
        stopScriptingWindows();
        m_fx.reset();
    }

    // The same job in the program and on the command line: the words of both PDFs, page by page and place by
    // place. Start dialog cells: first row, last row, copies, start position (empty: as the dialog has it).
    void samePagesAsTheProgram_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("options");
        // 0 leaves the list without a stored sort.
        QTest::addColumn<int>("sortKey"); // the list's stored sort for the program: text item 6 descending
        QTest::addColumn<QString>("marker");
        QTest::newRow("list, rows 2 to 5") << 1 << QStringList{u"2"_s, u"5"_s}
                                           << QStringList{u"--from"_s, u"2"_s, u"--to"_s, u"5"_s} << 0 << u"顧客5"_s;
        // Fourteen labels from position 5 take positions 5 to 18, which is what carries the job
        // onto a second sheet.
        QTest::newRow("labels from position 5 over two sheets, rows given the other way round")
            << 3 << QStringList{u"14"_s, u"1"_s, u""_s, u"5"_s}
            << QStringList{u"--from"_s, u"14"_s, u"--to"_s, u"1"_s, u"--start"_s, u"5"_s} << 0 << u"顧客14御中"_s;
        // --slot takes a layout's name as well as its number; the test then adds no -s of its own.
        QTest::newRow("labels by the layout's name, two copies")
            << 4 << QStringList{u"1"_s, u"14"_s, u"2"_s}
            << QStringList{u"--slot"_s, u"タックＡ４横"_s, u"--copies"_s, u"2"_s} << 0 << u"顧客7御中"_s;
        // The order reaches the two sides by different ways: the program reads the stored sort of
        // the list, the tool gets --sort. Equal places show that both sorted alike.
        QTest::newRow("labels in a given order, the list's sort in the program")
            << 3 << QStringList{u"1"_s, u"14"_s} << QStringList{u"--sort"_s, u"7:desc"_s} << 7 << u"顧客9御中"_s;
        QTest::newRow("postcards with the sender, rows 3 to 4")
            << 6 << QStringList{u"3"_s, u"4"_s} << QStringList{u"--from"_s, u"3"_s, u"--to"_s, u"4"_s} << 0
            << u"山田商店"_s;
        // The marker is a page line and not a word: 595 by 842 points is A4, so it shows that the
        // switch took effect.
        QTest::newRow("B5 labels on A4, the paper switch on")
            << 5 << QStringList{u"1"_s, u"3"_s, u""_s, u""_s, u"1"_s}
            << QStringList{u"--to"_s, u"3"_s, u"--ignore-paper"_s} << 0 << u"page 595.000000 842.000000"_s;
        // No cells: the program takes the row from the cursor, which the test moves to row 2,
        // while the tool is told with --from.
        QTest::newRow("information sheet of row 2")
            << 2 << QStringList{} << QStringList{u"--from"_s, u"2"_s} << 0 << u"顧客2"_s;
    }

    void samePagesAsTheProgram()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, options);
        QFETCH(int, sortKey);
        QFETCH(QString, marker);
        addCustomers(14);
        if (slot == 6)
            keepSender();
        // The customers, the sender and this sort are all stored before the session is opened.
        if (sortKey > 0)
            search::storeSortKeys(m_fx->data().installation, search::SortTarget::List, 1, {sortKey, 2, sortKey, 2});
        QVERIFY(m_fx->open());
        if (slot == 2) {
            m_fx->session().moveCursor(2);
            platform::testing::scriptAnswers({Answer::Ok}); // only the current row's customer
        }
        printInTheProgram(slot, cells);
        const QString program = folder() + u"program.pdf"_s;
        QVERIFY(QFileInfo::exists(program));

        const QString tool = folder() + u"tool.pdf"_s;
        QStringList arguments{u"print"_s, folder(), u"--pdf"_s, tool};
        // The slot number is added only where the row does not choose the layout itself with
        // --slot.
        if (!options.contains(u"--slot"_s))
            arguments << u"-s"_s << QString::number(slot);
        const Run run = cli(arguments + options);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // One line break at the very end means a single line, closed by the path of the PDF, such
        // as "4 customers printed (1 pages): " and the path.
        QVERIFY2(run.err.endsWith(u"pages): "_s + tool + u'\n') && run.err.count(u'\n') == 1, qPrintable(run.err));

        const QStringList expected = placedWords(program);
        // Two PDFs that lack the same thing would still compare equal, so the program's PDF must
        // first show the marker, either as a word or as a page line.
        QVERIFY(textsOf(program).contains(marker) || expected.contains(marker));
        QCOMPARE(placedWords(tool), expected);
    }

    // The customers that match the conditions are the rows, in the order given.
    void conditionsChooseTheRows()
    {
        addCustomers(14);
        QVERIFY(m_fx->open());
        const QString tool = folder() + u"tool.pdf"_s;
        // --to counts rows of the sorted matches, not customer numbers: six customers match, the
        // order is 14, 13, 12, 11, 10, 1, and the first four are kept.
        const Run run = cli({u"print"_s, folder(), u"-s"_s, u"3"_s, u"--pdf"_s, tool, u"-w"_s, u"6=顧客1"_s,
                             u"--sort"_s, u"1:desc"_s, u"--to"_s, u"4"_s});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, u"4 customers printed (1 pages): %1\n"_s.arg(tool));
        // Only the addressee's name ends with 御中, so postal codes and addresses drop out and the
        // order of the labels remains.
        QStringList names;
        for (const QString &t : textsOf(tool))
            if (t.endsWith(u"御中"_s))
                names << t;
        // 顧客1 and 顧客10 … 顧客14 match; the newest first, four of them.
        QCOMPARE(names, (QStringList{u"顧客14御中"_s, u"顧客13御中"_s, u"顧客12御中"_s, u"顧客11御中"_s}));
    }

    // A layout with nothing set to print: the program's message, on one line, and no PDF.
    void nothingToPrint()
    {
        addCustomers(2);
        QVERIFY(m_fx->open());
        // Slot 7 is layouts[6]. The command has to return true here too, although it ends in a
        // message and not in a print.
        printInTheProgram(7, {});
        QCOMPARE(platform::testing::shownMessages().size(), 1);
        const QString message = platform::testing::shownMessages().at(0).text;
        QCOMPARE(message, print::nothingToPrintText(m_fx->data().print.layouts[6].name));

        const QString tool = folder() + u"tool.pdf"_s;
        // Known bytes under the target name, closed before the tool starts so that they are on
        // disk, show later whether the tool touched the file.
        QFile older(tool);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
        older.close();
        const Run run = cli({u"print"_s, folder(), u"--slot"_s, u"7"_s, u"--pdf"_s, tool});
        QCOMPARE(run.status, 1);
        // The program's message breaks its lines with \r. The tool's line is the same text with
        // the breaks taken out, so "A\rB" becomes "AB".
        QCOMPARE(run.err, u"kuramasu-cli: "_s + message.split(u'\r', Qt::SkipEmptyParts).join(QString()) + u'\n');
        QCOMPARE(bytesOf(tool), QByteArray("older"));
    }

    // Wrong command lines (status 2) and failures (status 1): one line naming the fault, no PDF.
    void faults_data()
    {
        // QtTest calls this before init(), when there is no fixture and so no folder yet; hence
        // the placeholders, which faults() fills in.
        QTest::addColumn<QStringList>("arguments"); // FOLDER and PDF replaced
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("marker");
        const QStringList base{u"print"_s, u"FOLDER"_s, u"--pdf"_s, u"PDF"_s};
        QTest::newRow("slot 0") << base + QStringList{u"--slot"_s, u"0"_s} << 2 << u"--slot '0' is not in 1..10"_s;
        QTest::newRow("slot 11, not offered") << base + QStringList{u"-s"_s, u"11"_s} << 2 << u"1..10"_s;
        QTest::newRow("no layout of the name")
            << base + QStringList{u"-s"_s, u"封筒"_s} << 2 << u"no layout named '封筒'"_s;
        QTest::newRow("no slot") << base << 2 << u"--slot"_s;
        QTest::newRow("no PDF") << QStringList{u"print"_s, u"FOLDER"_s, u"-s"_s, u"3"_s} << 2 << u"--pdf"_s;
        QTest::newRow("unknown option") << base + QStringList{u"-s"_s, u"3"_s, u"--landscape"_s} << 2
                                        << u"unknown option '--landscape'"_s;
        QTest::newRow("copies 100") << base + QStringList{u"-s"_s, u"3"_s, u"--copies"_s, u"100"_s} << 2
                                    << u"--copies"_s;
        QTest::newRow("start 0") << base + QStringList{u"-s"_s, u"3"_s, u"--start"_s, u"0"_s} << 2 << u"--start"_s;
        QTest::newRow("unknown sort key")
            << base + QStringList{u"-s"_s, u"3"_s, u"--sort"_s, u"年収"_s} << 2 << u"no sort key '年収'"_s;
        QTest::newRow("wrong sort order")
            << base + QStringList{u"-s"_s, u"3"_s, u"--sort"_s, u"1:up"_s} << 2 << u"'up'"_s;
        QTest::newRow("wrong condition") << base + QStringList{u"-s"_s, u"3"_s, u"-w"_s, u"49=someday"_s} << 2
                                         << u"someday"_s;
        QTest::newRow("missing folder") << QStringList{u"print"_s, u"FOLDER/nowhere"_s, u"-s"_s,
                                                       u"3"_s,     u"--pdf"_s,          u"PDF"_s}
                                        << 1 << u"does not exist"_s;
        // A condition without a match is a failure with status 1, not an empty PDF.
        QTest::newRow("no customer matches")
            << base + QStringList{u"-s"_s, u"3"_s, u"-w"_s, u"6=木村"_s} << 1 << u"no customer matches"_s;
        // addCustomers() fills group 1 only, so group 2 is empty.
        QTest::newRow("an empty group") << base + QStringList{u"-s"_s, u"3"_s, u"-g"_s, u"2"_s} << 1
                                        << u"group 2 holds no customer"_s;
        QTest::newRow("a PDF in no folder")
            << QStringList{u"print"_s, u"FOLDER"_s, u"-s"_s, u"3"_s, u"--pdf"_s, u"FOLDER/none/x.pdf"_s} << 1
            << u"cannot write"_s;
    }

    void faults()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, marker);
        // Customers exist in each row, so the fault reported is the one the row sets up. The
        // session is not opened: the tool works from the stored files alone.
        addCustomers(2);
        const QString pdf = folder() + u"tool.pdf"_s;
        // QDir drops the separator at the end, so "FOLDER/nowhere" gets one slash and not two.
        arguments.replaceInStrings(u"FOLDER"_s, QDir(folder()).path());
        // The match is case-sensitive, so the option --pdf and the name x.pdf stay as they are.
        arguments.replaceInStrings(u"PDF"_s, pdf);
        const Run run = cli(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.startsWith(u"kuramasu-cli: "_s) && run.err.count(u'\n') == 1, qPrintable(run.err));
        QVERIFY2(run.err.contains(marker), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(pdf));
    }
};

// The program's side opens real dialogs, so the test needs the application object this macro
// makes. The .moc file is included because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_MAIN(TestCliPrint)
#include "tst_cliprint.moc"
