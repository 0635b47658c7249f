// The text import and export commands in the main window: the options dialog with its checks and questions,
// the capacity question, the list after an import, the exported bytes, and the extraction window's address
// book.
#include "shell/sessionfixture.h"

#include "exchange/textfile.h"
#include "faultlayer.h"
#include "features/exchange/textexchange.h"
#include "features/exchange/textexchangedialog.h"
#include "features/search/conditioncommands.h"
#include "grid/editstate.h"
#include "grid/grid.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/settingkeys.h"
#include "screens/historyscreen.h"
#include "screens/listscreen.h"
#include "screens/masterwindows.h"
#include "shell/installation.h"
#include "storage/cp932.h"
#include "storage/customerstore.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>

using namespace Qt::StringLiterals;
using platform::Answer;

namespace {

// Runs answer on the first modal dialog of type D that opens while the watch lives.
class DialogWatch
{
public:
    // The dialog type D is deduced from the argument. Constructor template arguments can't be
    // written out and a bare lambda gives nothing to deduce from, so callers wrap their function
    // in std::function<void(SomeDialog *)>.
    template<typename D>
    explicit DialogWatch(std::function<void(D *)> answer)
    {
        // The watch has to exist before the command runs: a modal dialog holds up the test, and
        // only the event loop that runs meanwhile serves this timer. At 5 ms a try, the watch
        // gives up after about two seconds of finding nothing.
        m_timer.setInterval(5);
        // A modal widget of another type counts as a miss, so a message or window that comes first
        // is left alone. The timer is a member, so the connection that captures this ends with the
        // watch.
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget())) {
                // Stopped before answering, because the answer may open further dialogs with event
                // loops of their own; a running timer would then call answer a second time on the
                // same dialog.
                m_timer.stop();
                m_shown = true;
                answer(d);
            } else if (++m_tries > 400) {
                m_timer.stop();
            }
        });
        m_timer.start();
    }
    // Meaningful once the command has returned. False means that no dialog of type D was the
    // active modal widget at any try.
    bool shown() const { return m_shown; }

private:
    QTimer m_timer;
    bool m_shown = false;
    int m_tries = 0;
};

// Takes a QDialog so that it fits watches of derived dialog types. The dialog must own a push
// button whose object name is okButton, as the search result is used without a test. The closing
// reject matters: a dialog left open would keep its modal loop going, and the command under test
// would not return.
void clickOk(QDialog *d)
{
    d->findChild<QPushButton *>(u"okButton"_s)->click();
    if (d->isVisible()) // kept open by a check: the test sees that in the messages
        d->reject();
}

// Forgets what was shown and scripts the next answers.
void fresh(std::initializer_list<Answer> answers)
{
    platform::testing::reset();
    platform::testing::scriptAnswers(answers);
}

// A file that can't be opened gives the same empty array as an empty file. A test that compares
// two files has to make sure separately that the first one holds something.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The records of a CP932 CSV file as Python's csv module reads them.
QJsonArray csvRowsByPython(const QString &python, const QString &path)
{
    // newline='' hands line breaks to the csv module untouched, so breaks inside quoted fields
    // stay visible. json.dumps writes non-ASCII characters as escapes by default, which makes the
    // output independent of the console's character set.
    QProcess read;
    read.start(python, {u"-c"_s,
                        u"import csv, json, sys\n"
                        u"print(json.dumps(list(csv.reader(open(sys.argv[1], encoding='cp932', newline='')))))"_s,
                        path});
    // A Python that doesn't start, takes over 30 seconds or raises, for instance on bytes that are
    // not CP932, gives an empty array, so the caller's comparison of rows fails.
    if (!read.waitForFinished(30000) || read.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(read.readAllStandardOutput()).array();
}

} // namespace

class TestTextExchangeCommands : public QObject
{
    Q_OBJECT

private:
    // Made anew by init and destroyed by cleanup around each test function and each data row, so
    // no customers, options or files in its data folder carry over from one test to the next.
    std::unique_ptr<SessionFixture> m_fx;

    screens::ListScreen *list() { return m_fx->session().list(); }

    // Customers of group 1 whose first text item is the given name.
    void addCustomers(const QStringList &names)
    {
        // Writes straight to the storage, past the window, so tests call it before open for the
        // list to load the customers. A failing QVERIFY in here records the failure but returns
        // only from this helper; the calling test goes on.
        storage::CustomerWriter writer;
        QVERIFY(writer.open(m_fx->data(), 1));
        for (const QString &name : names) {
            // Cells are indexed from 0 and items numbered from 1, so item 1 is cells[0] and item
            // 37 is cells[36]. The cells not set stay null strings.
            QStringList cells(72);
            cells[0] = name;
            storage::CustomerRecord r = exchange::customerOfCells(cells);
            QVERIFY(writer.add(r));
        }
        QVERIFY(writer.commit());
    }

    // The options the dialog starts from: file, comma, the given qualifier, only the given items.
    void presetOptions(const QString &file, int qualifier, const QList<int> &items)
    {
        // Delimiter and encoding keep the defaults of the options type. The switches are all
        // cleared first, so the stored set is exactly the given items, and an empty list stores
        // none. Call it before the command, because the dialog reads the stored options when it
        // opens.
        exchange::TextExchangeOptions o;
        o.fileName = file;
        o.qualifier = qualifier;
        o.items.fill(false);
        for (int item : items)
            o.items[size_t(item - 1)] = true;
        shell::storeTextExchangeOptions(m_fx->data(), o);
    }

    // Joins without a separator, so the data folder's name must end in one for the file to lie
    // inside it. The name may contain a subfolder; nothing here creates it.
    QString filePath(const QString &name) { return m_fx->dataFolder() + name; }

    // Every customer of the list extracted, and the extraction window's address book written with Yes to
    // both questions; whether the window opened.
    bool exportAddressBookOfEveryone()
    {
        // Needs an open session. The marks are set first because the extraction works on the rows
        // marked as matching. The three answers are for the two questions and the closing message.
        list()->setAllMarks(storage::ConditionMark::Match);
        fresh({Answer::Yes, Answer::Yes, Answer::Ok});
        DialogWatch window(std::function<void(shell::ExtractionWindow *)>([](shell::ExtractionWindow *w) {
            // The click goes through the questions and writes the file while the window is still
            // open; the reject afterwards ends the window so that the command can return.
            w->button(shell::ExtractionWindow::Button::AddressBook)->click();
            w->reject();
        }));
        // The order matters: shown() is only settled after run has returned, and a command that
        // fails makes the result false without asking.
        return m_fx->run(u"scf"_s) && window.shown();
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
    }
    void cleanup() { m_fx.reset(); }

    // Three records go in, each aimed at one rule: a comma inside quotes with a number to round, a
    // zero, and a name that is too long.
    void importAppendsToTheList()
    {
        QVERIFY(m_fx->open());
        QCOMPARE(list()->rowCount(), 1); // the new customer file of an empty group
        const QString file = filePath(u"in.csv"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The switched-on items take the fields in order: the first field goes to item 1, the
        // second to item 37. The quoted comma must not start a new field, or the number would land
        // in the wrong place.
        f.write(storage::cp932::encode(u"\"山田, 太郎\",1234.5\n佐藤,0\n"_s + QString(45, QChar(0x3042)) + u",7\n"_s));
        f.close();
        presetOptions(file, 1, {1, 37});
        fresh({Answer::Yes, Answer::Ok});
        DialogWatch watch{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
        QVERIFY(m_fx->run(u"io1"_s));
        QVERIFY(watch.shown());
        QCOMPARE(shownTexts(),
                 QStringList({u"■ テキスト入出力 ■: 「"_s + file
                                  + u"」のファイル名で「一覧選択」テキスト入力します。\r\rよろしいですか？"_s,
                              u"■ 「一覧選択」テキスト入力 ■: 「一覧選択」テキスト入力を完了しました。\r\r"_s
                              u"項目に入りきらない値が1件あり、入る長さで切り詰めました。"_s}));
        // One customer file from the empty group plus three imported ones; the cursor moves to the
        // last row added.
        QCOMPARE(list()->rowCount(), 4);
        QCOMPARE(list()->cursorRow(), 4);
        // Entry 1 is the group's first customer file, so the imported records are entries 2 to 4.
        // 1234.5 is rounded and grouped to 1,235, a 0 shows as an empty cell, and the 45
        // characters are cut to 20, the one shortened value that the message counts.
        const QStringList cells = list()->entry(2).listLine.split(u'\t');
        QCOMPARE(cells[0], u"山田, 太郎"_s);
        QCOMPARE(cells[36], u"1,235"_s);
        QCOMPARE(list()->entry(3).listLine.split(u'\t')[36], QString());
        QCOMPARE(list()->entry(4).listLine.split(u'\t')[0], QString(20, QChar(0x3042)));
        // Read again from the storage, to show that the rows were saved and not merely added to
        // the window's list.
        QList<storage::CustomerListEntry> stored;
        QVERIFY(storage::loadCustomerList(m_fx->data(), 1, {}, stored));
        QCOMPARE(stored.size(), 4);
    }

    // 19,990 customers and 25 lines would make 20,015. With Yes only ten lines fit, so the last
    // row, 20,000, must hold n10 and lines n11 to n25 are left out.
    void capacityQuestion()
    {
        QStringList names;
        for (int i = 0; i < 19990; ++i)
            names.append(QString::number(i));
        addCustomers(names);
        QVERIFY(m_fx->open());
        const QString file = filePath(u"25.txt"_s);
        QByteArray bytes;
        for (int i = 1; i <= 25; ++i)
            bytes += "n" + QByteArray::number(i) + "\r\n";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        presetOptions(file, 3, {1});
        // Yes to the import, Yes to filling up to the limit, Ok to the closing message.
        fresh({Answer::Yes, Answer::Yes, Answer::Ok});
        DialogWatch watch{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
        QVERIFY(m_fx->run(u"io1"_s));
        // value(1) is the second message, the one after the import question. Unlike an index,
        // value gives an empty string when too few messages were shown, so the comparison fails
        // without a crash.
        QCOMPARE(shownTexts().value(1),
                 u"■ 「一覧選択」テキスト入力 ■: 現在の顧客数（19,990）にテキスト入力顧客数（25）を追加すると、"
                 u"最大１グループ保存数（20,000）をこえます。\r\r最大数に達するまでテキスト入力しますか？"_s);
        QCOMPARE(list()->rowCount(), 20000);
        QCOMPARE(list()->entry(20000).listLine.split(u'\t')[0], u"n10"_s);

        // Full now: the next import stops before the dialog.
        fresh({Answer::Ok});
        // No new watch is made, and the earlier one stopped after its first dialog. An options
        // dialog opening here would therefore stay unanswered; the single scripted Ok is for the
        // refusal.
        QVERIFY(m_fx->run(u"io1"_s));
        QCOMPARE(shownTexts(),
                 QStringList{u"■ 「一覧選択」テキスト入力 ■: 顧客ファイル数が最大数（20,000）に達していますので、"
                             u"テキスト入力できません。"_s});
    }

    // The three parts build on one another: the first must leave no file behind, the second writes
    // it, and the third needs it to exist so that the overwrite question comes up.
    void exportRangeAndChecks()
    {
        addCustomers({u"a,\"b\""_s, u"c"_s, u"d"_s});
        QVERIFY(m_fx->open());
        const QString file = filePath(u"out.csv"_s);
        presetOptions(file, 1, {1, 61});

        // An end row of 0 is refused and the dialog stays open.
        fresh({Answer::Ok});
        // The Ok answers the refusal that the click brings up. The dialog is still open after
        // that, and clickOk rejects it, so nothing is exported.
        DialogWatch zero(std::function<void(shell::TextExchangeDialog *)>([](shell::TextExchangeDialog *d) {
            d->optionGrid()->setText(1, shell::TextExchangeDialog::EndRow, u"0"_s);
            clickOk(d);
        }));
        QVERIFY(m_fx->run(u"io2"_s));
        QVERIFY(zero.shown());
        QCOMPARE(shownTexts(), QStringList{u"■ テキスト入出力 ■: 出力終了行が不正です。"_s});
        QVERIFY(!QFile::exists(file));

        // Rows 3 to 2 are exchanged; every field in double quotes, a quote inside doubled.
        fresh({Answer::Yes, Answer::Ok});
        // The start row 3 lies after the end row 1, and the export still runs from row 1 to row 3
        // in list order, so all three customers are expected.
        DialogWatch range(std::function<void(shell::TextExchangeDialog *)>([](shell::TextExchangeDialog *d) {
            d->optionGrid()->setText(1, shell::TextExchangeDialog::StartRow, u"3"_s);
            d->optionGrid()->setText(1, shell::TextExchangeDialog::EndRow, u"1"_s);
            clickOk(d);
        }));
        QVERIFY(m_fx->run(u"io2"_s));
        // The name a,"b" becomes "a,""b""" with its outer quotes. Item 61, not set for these
        // customers, is written as 0 and is quoted like the text.
        QCOMPARE(bytesOf(file), QByteArray("\"a,\"\"b\"\"\",\"0\"\r\n\"c\",\"0\"\r\n\"d\",\"0\"\r\n"));
        QCOMPARE(shownTexts().last(), u"■ 「一覧選択」テキスト出力 ■: 「一覧選択」テキスト出力を完了しました。"_s);

        // An existing file asks with No preselected; no switch on is refused after that question.
        presetOptions(file, 1, {});
        fresh({Answer::Yes, Answer::Ok});
        DialogWatch none{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
        QVERIFY(m_fx->run(u"io2"_s));
        // Taken as whole messages, because the preselected answer and the title are checked as
        // well as the text.
        const QList<platform::Message> shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, u"既存の「"_s + file + u"」ファイルがあります。\r\r上書きしてよろしいですか？"_s);
        QCOMPARE(shown[0].defaultAnswer, Answer::No);
        QCOMPARE(shown[1].title, u"■ 「一覧選択」テキスト入出力のチェックエラー ■"_s);
        QCOMPARE(shown[1].text, u"「一覧選択」テキスト入出力のチェックが一つもありません。\r\r"
                                u"必ず一つ以上のチェックを入れてください。"_s);
    }

    // An import whose write meets a full disk names the cause in its file-error question and adds nothing;
    // an export to a folder that is not there says so in its own words; both failures are in the log.
    void failuresSayWhyAndAreLogged()
    {
        // The temporary folder must outlive the logging into it, so the log folder is set back to
        // empty before this object is destroyed.
        QTemporaryDir logs;
        platform::setLogFolder(logs.path());
        QVERIFY(m_fx->open());
        const QString in = filePath(u"in.csv"_s);
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a\nb\n");
        f.close();
        presetOptions(in, 3, {1});
        // Taken after open, which has already added the empty group's first customer file.
        // Comparing the whole database file later shows that the failed import left not one byte
        // changed.
        const QByteArray group = bytesOf(m_fx->data().databasePath(1));
        fresh({Answer::Yes, Answer::No});
        // The disk fills once the options are stored, when the import's wait text appears.
        bool decided = false;
        DialogWatch importing{
            std::function<void(shell::TextExchangeDialog *)>([&decided](shell::TextExchangeDialog *d) {
                // The flag goes up only after the click has returned, so what the dialog writes
                // while handling OK, the options included, still succeeds and the fault hits the
                // import itself.
                clickOk(d);
                decided = true;
            })};
        const QString folder = QDir(m_fx->dataFolder()).absolutePath();
        const QMetaObject::Connection filling = QObject::connect(
            m_fx->session().window()->statusBar(), &QStatusBar::messageChanged, [&](const QString &text) {
                if (decided && text == platform::waitText())
                    faultlayer::arm(folder, faultlayer::Call::Write, 1, faultlayer::Outcome::Fail, ENOSPC);
            });
        QVERIFY(m_fx->run(u"io1"_s));
        // The connection would otherwise outlast the import: decided stays true, so the next wait
        // text, such as the export's below, would arm the fault again. Disarming then lets later
        // writes through.
        QObject::disconnect(filling);
        faultlayer::disarm();
        QVERIFY(importing.shown());
        // Makes sure that the fault was really met; without it, an import that stopped for another
        // reason could be mistaken for the full disk.
        QVERIFY(faultlayer::fired());
        QCOMPARE(shownTexts().value(1),
                 u"■ ファイルエラー ■: "_s + platform::fileErrorText(u"処理"_s, platform::FileCause::NoSpace));
        QCOMPARE(list()->rowCount(), 1);
        QCOMPARE(bytesOf(m_fx->data().databasePath(1)), group);

        const QString out = filePath(u"absent/out.csv"_s);
        // The folder "absent" is never made, so opening the output fails. Yes starts the export
        // and No declines the retry, which ends the command.
        presetOptions(out, 3, {1});
        fresh({Answer::Yes, Answer::No});
        DialogWatch exporting{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
        QVERIFY(m_fx->run(u"io2"_s));
        QVERIFY(exporting.shown());
        QCOMPARE(shownTexts().value(1),
                 u"■ 「一覧選択」テキスト出力 ■: テキスト出力中にエラーが発生しました。\r\r再試行しますか？"_s);

        QFile log(platform::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(log.readAll());
        // Set back before the checks, since a failing QVERIFY2 returns at once and the temporary
        // folder goes with it. The log's text has been read by then.
        platform::setLogFolder(QString());
        QVERIFY2(lines.contains(u"no space left"_s) && lines.contains(u"disk is full"_s), qPrintable(lines));
        QVERIFY2(lines.contains(u"\ttext export\t"_s + out), qPrintable(lines));
    }

    // The question sees the file's true size: 20,010 lines are not silently cut to what fits.
    void bigFileIsAskedAbout()
    {
        QVERIFY(m_fx->open());
        const QString file = filePath(u"big.txt"_s);
        QByteArray bytes;
        for (int i = 1; i <= 20010; ++i)
            bytes += QByteArray::number(i) + "\n";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        presetOptions(file, 3, {1});
        // The No turns down the partial import, so the list and the storage keep only the one
        // customer file that the empty group started with.
        fresh({Answer::Yes, Answer::No});
        DialogWatch watch{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
        QVERIFY(m_fx->run(u"io1"_s));
        QCOMPARE(shownTexts().value(1),
                 u"■ 「一覧選択」テキスト入力 ■: 現在の顧客数（1）にテキスト入力顧客数（20,010）を追加すると、"
                 u"最大１グループ保存数（20,000）をこえます。\r\r最大数に達するまでテキスト入力しますか？"_s);
        QCOMPARE(list()->rowCount(), 1);
        QList<storage::CustomerListEntry> stored;
        QVERIFY(storage::loadCustomerList(m_fx->data(), 1, {}, stored));
        QCOMPARE(stored.size(), 1);
    }

    void historyImportAndExport()
    {
        QVERIFY(m_fx->open());
        QVERIFY(m_fx->run(u"aah"_s));
        const QString file = filePath(u"history.txt"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The records end in a lone CR, which must count as a line end. The second one carries
        // values that don't fit their columns: abc is no date and comes out empty, and the amount
        // 0 is shown as empty.
        f.write(storage::cp932::encode(u"Ｖ\t2004/2/3\t訪問\t\t\t\t1234.5\r1\tabc\tx\ty\tz\tw\t0\r"_s));
        f.close();
        exchange::TextExchangeOptions o;
        o.fileName = file;
        // 3 is the tab, as in the fields written above.
        o.delimiter = 3;
        shell::storeTextExchangeOptions(m_fx->data(), o);
        fresh({Answer::Yes, Answer::Ok});
        DialogWatch in{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
        QVERIFY(m_fx->run(u"io3"_s));
        QVERIFY(in.shown());
        grid::Grid *history = m_fx->session().history()->historyGrid();
        const auto row = [history](int r) {
            QStringList cells;
            // Column 3 is passed over: the file has seven fields, and these are the seven columns
            // they land in.
            for (int col : {1, 2, 4, 5, 6, 7, 8})
                cells.append(history->text(col, r));
            return cells;
        };
        QCOMPARE(row(1), QStringList({u"0"_s, u"2004/02/03"_s, u"訪問"_s, u""_s, u""_s, u""_s, u"1,235"_s}));
        QCOMPARE(row(2), QStringList({u"1"_s, u""_s, u"x"_s, u"y"_s, u"z"_s, u"w"_s, u""_s}));
        // The import counts as an edit of the history, and the active row goes to the first row
        // after the two imported ones.
        QVERIFY(m_fx->session().editState().isModified());
        QCOMPARE(history->activeRow(), 3);

        // Exported again: the rows in use, numbers without separators.
        const QString out = filePath(u"history-out.txt"_s);
        o.fileName = out;
        shell::storeTextExchangeOptions(m_fx->data(), o);
        fresh({Answer::Yes, Answer::Ok});
        DialogWatch back{std::function<void(shell::TextExchangeDialog *)>([](shell::TextExchangeDialog *d) {
            d->setListIndex(shell::TextExchangeDialog::EncodingRow, 2); // UTF-8
            clickOk(d);
        })};
        QVERIFY(m_fx->run(u"io4"_s));
        QCOMPARE(shell::loadTextExchangeOptions(m_fx->data()).encoding, 2); // remembered
        // UTF-8 output begins with the byte order mark. The shown 1,235 goes out as 1235, while
        // the date keeps its normalized form 2004/02/03 and not the 2004/2/3 that was read. Empty
        // cells still write their tabs.
        QCOMPARE(bytesOf(out), QByteArray("\xEF\xBB\xBF")
                                   + QString(u"0\t2004/02/03\t訪問\t\t\t\t1235\r\n1\t\tx\ty\tz\tw\t\r\n"_s).toUtf8());
    }

    void addressBookFromTheExtractionWindow()
    {
        addCustomers({u"a"_s, u"b"_s, u"c"_s});
        const QString book = filePath(u"book.bab"_s);
        {
            // QSettings writes its values out at the latest when it is destroyed, so the block
            // ends before the session opens and reads the file.
            QSettings ini(m_fx->dataFolder() + shell::installationFileName(), QSettings::IniFormat);
            ini.setValue(platform::inikeys::kAddressBookFile.path(), book);
        }
        QVERIFY(m_fx->open());
        QVERIFY(exportAddressBookOfEveryone());
        const QStringList texts = shownTexts();
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts[1], u"■ Becky2用アドレス帳出力 ■: メール（文字１３）項目を、Becky2用アドレス帳ファイル「"_s
                               + book + u"」に出力します。\r\rよろしいですか？"_s);
        QCOMPARE(texts[2], u"■ Becky2用アドレス帳出力 ■: 「"_s + book + u"」に正常に出力できました。"_s);
        QCOMPARE(bytesOf(book).count("\r\n"), 21);
    }

    // Ten records as Excel writes them (CP932, CR LF, quotes only where needed), three holding a line
    // break inside a quoted cell: ten customer files, the breaks counted in the message; exported again,
    // Python's csv module reads one record per customer with a space for each break.
    void quotedLineBreaksStayInTheirRecord()
    {
        const QString python = QStandardPaths::findExecutable(u"python3"_s);
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QVERIFY(m_fx->open());
        const QString in = filePath(u"excel.csv"_s);
        const QString out = filePath(u"out.csv"_s);
        QStringList records;
        // The three fields are joined with |, which occurs in none of them, so the Python script
        // can split them again. Record 1 ends in 03-0000-0001.
        for (int n = 1; n <= 10; ++n)
            records.append(u"顧客%1|東京都千代田区%2|03-0000-%3"_s.arg(n).arg(n).arg(n, 4, 10, QChar(u'0')));
        // Records 3, 6 and 9 get one kind of break each: LF, CR LF and a lone CR.
        records[2].replace(u"千代田区"_s, u"千代田区\n"_s);
        records[5].replace(u"千代田区"_s, u"千代田区\r\n"_s);
        records[8].replace(u"千代田区"_s, u"千代田区\r"_s);
        QProcess write;
        // The records travel as arguments with their breaks inside. newline='' keeps Python from
        // translating them, and the writer by default quotes only the cells that need it.
        write.start(python, QStringList{u"-c"_s,
                                        u"import csv, sys\n"
                                        u"with open(sys.argv[1], 'w', encoding='cp932', newline='') as f:\n"
                                        u"    w = csv.writer(f, lineterminator='\\r\\n')\n"
                                        u"    for r in sys.argv[2:]:\n"
                                        u"        w.writerow(r.split('|'))\n"_s,
                                        in}
                                + records);
        QVERIFY(write.waitForFinished(30000));
        QCOMPARE(write.exitCode(), 0);
        QCOMPARE(bytesOf(in).count('"'), 6); // three quoted cells, nothing else quoted

        presetOptions(in, 1, {1, 2, 3});
        fresh({Answer::Yes, Answer::Ok});
        {
            DialogWatch watch{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
            QVERIFY(m_fx->run(u"io1"_s));
        }
        QCOMPARE(shownTexts().last(), u"■ 「一覧選択」テキスト入力 ■: 「一覧選択」テキスト入力を完了しました。\r\r"_s
                                      u"改行を含む値が3件あり、改行を空白に置き換えました。"_s);
        QCOMPARE(list()->rowCount(), 11); // the empty group's first customer file and the ten
        QList<storage::CustomerListEntry> stored;
        QVERIFY(storage::loadCustomerList(m_fx->data(), 1, {}, stored));
        QCOMPARE(stored.size(), 11);

        presetOptions(out, 1, {1, 2, 3});
        fresh({Answer::Yes, Answer::Ok});
        {
            DialogWatch watch{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
            QVERIFY(m_fx->run(u"io2"_s));
        }
        // Row 0 is the group's first customer file, so rows[n] belongs to records[n - 1] and the
        // count is 11.
        const QJsonArray rows = csvRowsByPython(python, out);
        QCOMPARE(rows.size(), 11);
        for (int n = 1; n <= 10; ++n) {
            QStringList expected = records[n - 1].split(u'|');
            // The pair CR LF is replaced first; one character at a time it would become two spaces
            // where the import puts one.
            expected[1].replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
            QStringList fields;
            for (const QJsonValue &v : rows[n].toArray())
                fields.append(v.toString());
            QCOMPARE(fields, expected);
        }
    }

    // Excel's 「Unicode テキスト」 is read as UTF-16 whatever character set is chosen; a file that is not
    // text in the chosen set is refused with its reason, without the retry question, and nothing is stored.
    // kuramasu-cli's export of the group writes the same bytes as the window's io2 for the same options,
    // characters that Shift_JIS cannot hold included.
    void commandLineExportEqualsTheWindows_data()
    {
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<int>("qualifier");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<QStringList>("options");
        QList<int> every;
        for (int item = 1; item <= storage::kBasicItems; ++item)
            every.append(item);
        // No options are passed here, so this row also holds the tool's own defaults to comma, no
        // qualifier, Shift_JIS and every item.
        QTest::newRow("comma, no qualifier, Shift_JIS, every item") << 1 << 3 << 1 << every << QStringList{};
        QTest::newRow("tab, double quotes, UTF-8, three items")
            << 3 << 1 << 2 << QList<int>{1, 37, 61}
            << QStringList{u"--delimiter"_s, u"tab"_s, u"--quote"_s, u"double"_s, u"--encoding"_s, u"utf-8"_s,
                           u"--items"_s, u"1,37,61"_s};
        // The command line names no encoding, so the tool's default has to match the 1 set for the
        // window.
        QTest::newRow("semicolon, single quotes, a range of items")
            << 2 << 2 << 1 << QList<int>{1, 2, 49, 50}
            << QStringList{u"--delimiter"_s, u"semicolon"_s, u"--quote"_s, u"single"_s, u"--items"_s, u"1-2,49-50"_s};
    }

    void commandLineExportEqualsTheWindows()
    {
        QFETCH(int, delimiter);
        QFETCH(int, qualifier);
        QFETCH(int, encoding);
        QFETCH(QList<int>, items);
        QFETCH(QStringList, options);
        {
            storage::CustomerWriter writer;
            QVERIFY(writer.open(m_fx->data(), 1));
            // The names hold what makes separators and qualifiers matter: a comma, both kinds of
            // quote, and a character outside Shift_JIS. The other columns are a number, a date and
            // a switch, with empty values among them.
            const QList<QStringList> rows{{u"山田,太郎"_s, u"12"_s, u"2024/02/03"_s, u"1"_s},
                                          {u"佐藤\"花子'"_s, u"1234.5"_s, QString(), u"0"_s},
                                          {u"𠮷野①"_s, QString(), u"1999/12/31"_s, u"1"_s}};
            for (const QStringList &row : rows) {
                QStringList cells(storage::kBasicItems);
                // The indexes match the item lists above: cells 0 and 1 are items 1 and 2, cell 36
                // is item 37, cells 48 and 49 are items 49 and 50, and cell 60 is item 61.
                cells[0] = row[0];
                cells[1] = row[0] + u"様"_s;
                cells[36] = row[1];
                cells[48] = row[2];
                cells[49] = row[2];
                cells[60] = row[3];
                storage::CustomerRecord r = exchange::customerOfCells(cells);
                QVERIFY(writer.add(r));
            }
            QVERIFY(writer.commit());
        }
        QVERIFY(m_fx->open());
        const QString windowFile = filePath(u"window.txt"_s);
        exchange::TextExchangeOptions o;
        o.fileName = windowFile;
        o.delimiter = delimiter;
        o.qualifier = qualifier;
        o.encoding = encoding;
        o.items.fill(false);
        for (int item : items)
            o.items[size_t(item - 1)] = true;
        shell::storeTextExchangeOptions(m_fx->data(), o);
        fresh({Answer::Yes, Answer::Ok});
        DialogWatch dialog{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
        QVERIFY(m_fx->run(u"io2"_s));
        QVERIFY(dialog.shown());
        const QByteArray window = bytesOf(windowFile);
        // Guards the comparison further down: if both files were missing, both would read as empty
        // and pass as equal.
        QVERIFY(!window.isEmpty());

        const QString cliFile = filePath(u"cli.txt"_s);
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A password set in the environment of whoever runs the tests must not reach the tool and
        // change its result.
        env.remove(u"KURAMASU_PASSWORD"_s);
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(KURAMASU_CLI),
                  QStringList{u"export"_s, m_fx->dataFolder(), u"--program-folder"_s, m_fx->data().programFolder,
                              u"--group"_s, u"1"_s, u"--output"_s, cliFile, u"--quiet"_s}
                      + options);
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(bytesOf(cliFile), window);
        // The window's note on characters written as "?" is the tool's warning.
        QCOMPARE(cli.readAllStandardError().contains("?"), encoding == 1);
    }

    void characterSetOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("isText");
        const QString text = u"山田\t花子\r\n𠮷田\t太郎\r\n佐藤\t〜\r\n"_s;
        QStringEncoder le(QStringConverter::Utf16LE);
        // Encoded without a byte order mark; the rows that need one put FF FE in front by hand.
        const QByteArray utf16 = le.encode(text);
        QTest::newRow("UTF-16LE with its mark, シフトJIS chosen") << (QByteArray("\xFF\xFE") + utf16) << 1 << true;
        QTest::newRow("UTF-16LE with its mark, UTF-8 chosen") << (QByteArray("\xFF\xFE") + utf16) << 2 << true;
        // Without the mark the bytes are read in the chosen set, where each tab of the text
        // appears as 09 00. The NUL gives the file away as no Shift_JIS text.
        QTest::newRow("UTF-16LE without its mark") << utf16 << 1 << false;
        // The first character, 山, is 8E 52 in CP932, and 8E can't begin a character in UTF-8.
        QTest::newRow("シフトJIS read as UTF-8") << storage::cp932::encode(u"山田\t花子\r\n"_s) << 2 << false;
    }
    void characterSetOfTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(bool, isText);
        QVERIFY(m_fx->open());
        const QString file = filePath(u"unicode.txt"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        exchange::TextExchangeOptions o;
        o.fileName = file;
        o.delimiter = 3;
        o.encoding = encoding;
        o.items.fill(false);
        o.items[0] = o.items[1] = true;
        shell::storeTextExchangeOptions(m_fx->data(), o);
        fresh({Answer::Yes, Answer::Ok});
        DialogWatch watch{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
        QVERIFY(m_fx->run(u"io1"_s));
        QVERIFY(watch.shown());
        const QList<platform::Message> shown = platform::testing::shownMessages();
        // Both outcomes show two messages: the import question, then either the completion or the
        // refusal. A retry question would make a third.
        QCOMPARE(shown.size(), 2);
        QList<storage::CustomerListEntry> stored;
        QVERIFY(storage::loadCustomerList(m_fx->data(), 1, {}, stored));
        if (!isText) {
            const QString set = encoding == 2 ? u"UTF-8"_s : u"シフトJIS"_s;
            QCOMPARE(shown[1].kind, platform::MessageKind::Error);
            QCOMPARE(shown[1].text, u"「"_s + file + u"」は、"_s + set
                                        + u"のテキストファイルではないため、テキスト入力できません。\r（NUL文字や、"_s
                                        + set
                                        + u"にない文字コードが含まれています）\r\rファイルの文字コードを確かめて、"
                                          u"「文字コード」を選び直してください。"_s);
            QCOMPARE(stored.size(), 1);
            QCOMPARE(list()->rowCount(), 1);
            return;
        }
        QCOMPARE(shown[1].text, u"「一覧選択」テキスト入力を完了しました。"_s);
        QCOMPARE(stored.size(), 4);
        QCOMPARE(list()->rowCount(), 4);
        // Only the first two items were switched on, so the rest of the line is left out of the
        // comparison.
        const auto cells = [this](int row) { return list()->entry(row).listLine.split(u'\t').mid(0, 2); };
        QCOMPARE(cells(2), QStringList({u"山田"_s, u"花子"_s}));
        // 𠮷 has no place in CP932, so it survives only if the text is never passed through that
        // code page on its way into the list.
        QCOMPARE(cells(3), QStringList({u"𠮷田"_s, u"太郎"_s}));
        QCOMPARE(cells(4), QStringList({u"佐藤"_s, u"〜"_s}));
    }

    // Look-alikes typed outside Windows are written as the code page's own characters; what it cannot hold
    // is counted in the message. Python's csv module and cp932 codec read the file.
    void exportWritesLookAlikesAndCountsTheRest()
    {
        const QString python = QStandardPaths::findExecutable(u"python3"_s);
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        addCustomers({u"〜−‖¢£¬"_s, u"寿司😀と\U00020BB7野家"_s, u"普通"_s});
        QVERIFY(m_fx->open());
        const QString file = filePath(u"lookalikes.csv"_s);
        presetOptions(file, 1, {1});
        fresh({Answer::Yes, Answer::Ok});
        DialogWatch watch{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
        QVERIFY(m_fx->run(u"io2"_s));
        QVERIFY(watch.shown());
        // The emoji and U+20BB7 each take two UTF-16 units in a QString, yet each counts as one
        // character and is written as a single question mark. The look-alikes of the first
        // customer are converted and not counted.
        QCOMPARE(shownTexts().last(), u"■ 「一覧選択」テキスト出力 ■: 「一覧選択」テキスト出力を完了しました。\r\r"_s
                                      u"シフトJISにない文字が2文字あり、「?」に置き換えて出力しました。"_s);
        QCOMPARE(csvRowsByPython(python, file),
                 QJsonArray({QJsonArray{u"～－∥￠￡￢"_s}, QJsonArray{u"寿司?と?野家"_s}, QJsonArray{u"普通"_s}}));
    }

    // Without a path of its own the address book goes to the user's documents folder (made when missing),
    // not to the temporary folder every user shares; a character the code page lacks is counted.
    void addressBookDefaultsToTheDocumentsFolder()
    {
        QTemporaryDir home;
        // Both variables are changed before the documents folder is asked for, as its place is
        // worked out from them. The book then lands in the temporary home and not in the folder of
        // the user running the tests.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u".config"_s)));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString book = documents + u"/tmp.bab"_s;
        QStringList cells(72);
        // Cell 12 is item 13, the one that the address book takes as the mail address.
        cells[12] = u"😀@example.jp"_s;
        {
            storage::CustomerWriter writer;
            QVERIFY(writer.open(m_fx->data(), 1));
            storage::CustomerRecord r = exchange::customerOfCells(cells);
            QVERIFY(writer.add(r));
            QVERIFY(writer.commit());
        }
        const QString path = shell::addressBookPath(m_fx->data());
        QVERIFY(m_fx->open());
        const bool shown = exportAddressBookOfEveryone();
        const QStringList texts = shownTexts();
        const QByteArray bytes = bytesOf(book);
        // Put back before the comparisons, because a failing one returns at once. All that depends
        // on the temporary home, the path, the texts and the bytes, has been collected by now.
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QCOMPARE(path, book);
        QVERIFY(documents.startsWith(home.path()));
        QVERIFY(shown);
        QCOMPARE(texts.value(2), u"■ Becky2用アドレス帳出力 ■: 「"_s + book
                                     + u"」に正常に出力できました。\r\r"_s
                                       u"シフトJISにない文字が1文字あり、「?」に置き換えて出力しました。"_s);
        QVERIFY(bytes.contains("EMAIL;PREF:?@example.jp\r\n"));
    }

    // "mxo" exports the rows of the master edit dialog that asks; without a dialog it does nothing.
    void masterExportTakesTheDialogThatAsks()
    {
        QVERIFY(m_fx->open());
        const QString file = filePath(u"master.txt"_s);
        // No item is switched on. The list's export refuses that, but the rows of a master have no
        // items to choose from, so this export must still go through.
        presetOptions(file, 0, {});
        screens::MasterEditDialog dialog({u"alpha"_s, u"beta"_s}, {u"会社名"_s, false}, m_fx->window());
        shell::CommandContext context;
        context.origin = &dialog;
        fresh({});
        // Dispatched directly, because the context has to be handed over. An origin alone is not
        // enough, even though it is the dialog: the command takes its rows from masterEditor,
        // which is still unset here.
        m_fx->workbench().commands().dispatch(u"mxo"_s, context);
        QVERIFY(platform::testing::shownMessages().isEmpty());
        QVERIFY(!QFile::exists(file));

        context.masterEditor = &dialog;
        fresh({Answer::Yes, Answer::Ok});
        DialogWatch options{std::function<void(shell::TextExchangeDialog *)>(clickOk)};
        m_fx->workbench().commands().dispatch(u"mxo"_s, context);
        QVERIFY(options.shown());
        QCOMPARE(bytesOf(file), QByteArray("alpha\r\nbeta\r\n"));
    }
};

// Supplies the main function with a QApplication, which the widgets need. The class is declared in
// a source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestTextExchangeCommands)
#include "tst_textexchangecommands.moc"
