// Customer file operations through the main window over real group files: copy, move and delete of the
// cursor row and of a multiple selection, the limit questions, files held by another process, the
// cross-class warning, the extraction copy, the group change from the main window and the initial menu,
// the group information window and a new customer file in a group filled meanwhile.
#include "shell/scriptedwindows.h"
#include "shell/sessionfixture.h"

#include "app/initialmenu.h"
#include "app/workbench.h"
#include "faultlayer.h"
#include "features/files/fileoperations.h"
#include "features/files/groupinfowindow.h"
#include "grid/grid.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "screens/listscreen.h"
#include "shell/selectionwindows.h"
#include "storage/configstore.h"
#include "storage/customerfiles.h"
#include "storage/customerstore.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;
using storage::CustomerListEntry;

namespace {

// The single-select window: the given row, then 決定.
std::function<void(QDialog *)> chooseRow(int row, QString *prompt = nullptr)
{
    return [row, prompt](QDialog *d) {
        auto *w = qobject_cast<SingleSelectWindow *>(d);
        QVERIFY(w);
        if (prompt)
            *prompt = w->prompt() + u'|' + QString::number(w->grid()->activeRow()) + u'|' + w->grid()->text(1, 0) + u'|'
                      + w->grid()->text(2, 0);
        w->grid()->setActiveCell(1, row);
        w->decide();
    };
}

// The multi-select window: the given rows selected, then 決定.
std::function<void(QDialog *)> selectRows(QList<int> rows, std::function<void()> before = {})
{
    return [rows, before](QDialog *d) {
        auto *w = qobject_cast<MultiSelectWindow *>(d);
        QVERIFY(w);
        for (int row : rows)
            w->grid()->selectionModel()->select(w->grid()->gridModel()->index(row - 1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (before)
            before();
        w->decide();
    };
}

// Customer files with the names 顧客1.. in the first string item, added to a group in one transaction.
void addCustomers(storage::DataFolder &data, int group, int count, const QString &stem = u"顧客"_s)
{
    storage::CustomerWriter writer;
    QVERIFY(writer.open(data, group));
    for (int n = 1; n <= count; ++n) {
        storage::CustomerRecord r = storage::newCustomerRecord(QString());
        QStringList strings(36);
        strings[0] = stem + QString::number(n);
        r.qClpAabStr = strings.join(u"\r\n"_s) + u"\r\n"_s;
        QVERIFY(writer.add(r));
    }
    QVERIFY(writer.commit());
}

// Rows that hold only an identifier, to fill a group quickly.
void fillGroup(storage::DataFolder &data, int group, int count, int first = 0)
{
    storage::Database db;
    QVERIFY(db.open(data.databasePath(group), storage::Access::Exclusive, data.password));
    QVERIFY(db.beginTransaction());
    storage::Cursor *c = db.openTable(u"TblCst"_s);
    QVERIFY(c);
    for (int n = first; n < first + count; ++n)
        QVERIFY(c->addNew() && c->setValue(u"qIdu"_s, u"1"_s + QString::number(n).rightJustified(11, u'0'))
                && c->update());
    QVERIFY(db.commit());
}

qint64 countOf(storage::DataFolder &data, int group)
{
    qint64 count = -1;
    storage::countCustomerFiles(data, group, count);
    return count;
}

QList<CustomerListEntry> storedList(storage::DataFolder &data, int group)
{
    QList<CustomerListEntry> list;
    storage::loadCustomerList(data, group, {}, list);
    return list;
}

QStringList idsOf(const QList<CustomerListEntry> &list)
{
    QStringList ids;
    for (const CustomerListEntry &e : list)
        ids.append(e.id);
    return ids;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList titles()
{
    QStringList t;
    for (const platform::Message &m : platform::testing::shownMessages())
        t.append(m.title);
    return t;
}

} // namespace

class TestFileOperations : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SessionFixture> m_fx;

    screens::ListScreen *list() { return m_fx->session().list(); }

private slots:
    void init()
    {
        m_fx.reset();
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
        scriptWindows();
    }
    void cleanup()
    {
        QCOMPARE(unexpectedWindows(), 0);
        QVERIFY(expectedWindows().isEmpty());
        stopScriptingWindows();
        m_fx.reset();
    }

    // Five customer files into a group that holds 19,998: the limit question with its figures; Yes
    // copies or moves the first two in list order, No nothing, and the list keeps every row it should.
    void fiveIntoAlmostFullGroup_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("yes");
        QTest::newRow("copy, yes") << u"fcx"_s << true;
        QTest::newRow("copy, no") << u"fcx"_s << false;
        QTest::newRow("move, yes") << u"fmx"_s << true;
        QTest::newRow("move, no") << u"fmx"_s << false;
    }
    void fiveIntoAlmostFullGroup()
    {
        QFETCH(QString, code);
        QFETCH(bool, yes);
        const bool copy = code == u"fcx";
        addCustomers(m_fx->data(), 1, 6);
        fillGroup(m_fx->data(), 2, storage::kMaxCustomersPerGroup - 2);
        QVERIFY(m_fx->open());
        const QList<CustomerListEntry> before = list()->entries();
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, yes ? Answer::Yes : Answer::No});
        expectWindow(selectRows({6, 2, 4, 3, 5}));
        expectWindow(chooseRow(2));
        QVERIFY(m_fx->run(code));

        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 3);
        const QString what = copy ? u"コピー"_s : u"移動"_s;
        QCOMPARE(shown[0].title, u"■ 顧客ファイル複数"_s + what + u" ■"_s);
        QCOMPARE(
            shown[0].text,
            u"顧客ファイル複数"_s + what
                + u"の準備をします。\r（多くの顧客ファイルがある場合、ウインドウ表示と消去に時間がかかる場合があります）\r\rよろしいですか？"_s);
        QCOMPARE(shown[1].text,
                 u"選択した顧客ファイル（５ファイル）を、「＜グループ－２＞」に"_s + what + u"してよろしいですか？"_s);
        QCOMPARE(shown[1].defaultAnswer, Answer::Yes);
        QCOMPARE(shown[2].title, u"■ 顧客ファイル"_s + what + u" ■"_s);
        QCOMPARE(
            shown[2].text,
            u"「＜グループ－２＞」の顧客ファイル数（19,998）に"_s + what
                + u"顧客ファイル数（5）を追加すると、最大顧客ファイル数（20,000）をこえます。\r\r最大数に達するまで"_s
                + what + u"しますか？"_s);

        const QList<CustomerListEntry> target = storedList(m_fx->data(), 2);
        QCOMPARE(countOf(m_fx->data(), 2), yes ? storage::kMaxCustomersPerGroup : storage::kMaxCustomersPerGroup - 2);
        QList<CustomerListEntry> expected = before;
        if (yes) {
            // The first two of the selection in list order: rows 2 and 3.
            QCOMPARE(target.at(target.size() - 2).listLine, before[1].listLine);
            QCOMPARE(target.last().listLine, before[2].listLine);
            if (!copy)
                expected.remove(1, 2);
        }
        QCOMPARE(idsOf(list()->entries()), idsOf(expected));
        QCOMPARE(idsOf(storedList(m_fx->data(), 1)), idsOf(expected));
    }

    // A customer file deleted behind the program's back between the selection and Yes: the others are
    // deleted, and the list loses every selected row, the one whose record was already gone too.
    void recordDeletedBetweenSelectionAndYes()
    {
        addCustomers(m_fx->data(), 1, 5);
        QVERIFY(m_fx->open());
        const QList<CustomerListEntry> before = list()->entries();
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes});
        expectWindow(selectRows({2, 3, 4}, [&] {
            storage::CustomerSelection gone;
            QVERIFY(storage::deleteCustomerFiles(m_fx->data(), 1, {{3, before[2].id}}, gone));
        }));
        QVERIFY(m_fx->run(u"fdx"_s));
        QCOMPARE(platform::testing::shownMessages().at(1).text,
                 u"選択した顧客ファイル（３ファイル）を、削除してよろしいですか？"_s);
        QCOMPARE(idsOf(list()->entries()), (QStringList{before[0].id, before[4].id}));
        QCOMPARE(idsOf(storedList(m_fx->data(), 1)), (QStringList{before[0].id, before[4].id}));
    }

    // Another installation on the same data folder deleted the customer file at row 2 after this one
    // loaded its list. Whatever this one then deletes, moves or copies, a row whose record is gone leaves
    // its list with the rows it deleted or moved, and the position label counts what is left.
    void theListFollowsTheFilesOfAnotherInstallation_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("target");      // the group chosen for a copy or move
        QTest::addColumn<QList<int>>("kept"); // rows of the list before, still there, in order
        QTest::addColumn<int>("appended");    // copies appended at the end of the list
        QTest::newRow("delete rows 1-3") << u"fdx"_s << 0 << QList<int>{4, 5, 6} << 0;
        QTest::newRow("move rows 1-3 to another group") << u"fmx"_s << 2 << QList<int>{4, 5, 6} << 0;
        QTest::newRow("move rows 1-3 within the group") << u"fmx"_s << 1 << QList<int>{4, 5, 6} << 2;
        QTest::newRow("copy rows 1-3 to another group") << u"fcx"_s << 2 << QList<int>{1, 3, 4, 5, 6} << 0;
        QTest::newRow("delete the cursor row 2") << u"fdl"_s << 0 << QList<int>{1, 3, 4, 5, 6} << 0;
    }
    void theListFollowsTheFilesOfAnotherInstallation()
    {
        QFETCH(QString, code);
        QFETCH(int, target);
        QFETCH(QList<int>, kept);
        QFETCH(int, appended);
        addCustomers(m_fx->data(), 1, 6);
        QVERIFY(m_fx->open());
        const QList<CustomerListEntry> before = list()->entries();

        // The other installation: its own start of work, main window and list over the same folder.
        AppSession other;
        useFolder(other.data, m_fx->dataFolder());
        other.currentGroup = 1;
        QVERIFY(storage::loadStorageAtStartup(other.data, {{}, {}, platform::askRetryOnFileError}));
        Workbench otherBench(other);
        otherBench.startSession();
        QVERIFY(otherBench.session().open());
        otherBench.session().moveCursor(2);
        platform::testing::scriptAnswers({Answer::Yes});
        otherBench.session().window()->runCommandFromMainWindow(u"fdl"_s);
        QCOMPARE(idsOf(storedList(m_fx->data(), 1)).size(), 5);
        platform::testing::reset();

        if (code == u"fdl") {
            m_fx->session().moveCursor(2);
            platform::testing::scriptAnswers({Answer::Yes});
        } else {
            platform::testing::scriptAnswers({Answer::Yes, Answer::Yes});
            expectWindow(selectRows({1, 2, 3}));
            if (target != 0)
                expectWindow(chooseRow(target));
        }
        QVERIFY(m_fx->run(code));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);

        QStringList expected;
        for (int row : kept)
            expected.append(before[row - 1].id);
        const QStringList shown = idsOf(list()->entries());
        QCOMPARE(shown.mid(0, kept.size()), expected);
        QCOMPARE(shown.size(), kept.size() + appended);
        QStringList stored = idsOf(storedList(m_fx->data(), 1));
        QStringList listed = shown;
        stored.sort();
        listed.sort();
        QCOMPARE(listed, stored);
        for (int i = 0; i < appended; ++i)
            QCOMPARE(list()->entry(kept.size() + 1 + i).listLine, before[i == 0 ? 0 : 2].listLine);
        const auto *label = m_fx->window()->findChild<QLabel *>(u"position"_s);
        QVERIFY(label);
        QCOMPARE(label->text(), screens::listPositionText(list()->cursorRow(), int(shown.size())));
    }

    // A group file held exclusively by another process: the "処理" retry, then giving up leaves both
    // files byte for byte as they were and the list unchanged.
    void heldFileRetriesThenGivesUp_data()
    {
        QTest::addColumn<int>("held");
        QTest::newRow("the target") << 2;
        QTest::newRow("the current group") << 1;
    }
    void heldFileRetriesThenGivesUp()
    {
        QFETCH(int, held);
        addCustomers(m_fx->data(), 1, 3);
        addCustomers(m_fx->data(), 2, 1);
        QVERIFY(m_fx->open());
        const QList<CustomerListEntry> before = list()->entries();
        const QByteArray one = bytesOf(m_fx->data().databasePath(1));
        const QByteArray two = bytesOf(m_fx->data().databasePath(2));
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER),
                     {m_fx->data().databasePath(held), m_fx->data().password, u"exclusive"_s});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::No});
        expectWindow(chooseRow(2));
        QVERIFY(m_fx->run(u"fmv"_s));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(titles(), (QStringList{u"■ 顧客ファイル移動 ■"_s, u"■ ファイルエラー ■"_s, u"■ ファイルエラー ■"_s}));
        QCOMPARE(shown[1].text, platform::fileErrorText(u"処理"_s));
        QCOMPARE(bytesOf(m_fx->data().databasePath(1)), one);
        QCOMPARE(bytesOf(m_fx->data().databasePath(2)), two);
        QCOMPARE(idsOf(list()->entries()), idsOf(before));
    }

    // On a full disk the file-error question of a copy, move, delete or new customer file names the cause
    // after the sentence of its verb; the question and the failure with its file are in the log, and
    // nothing changed.
    void fullDiskIsNamed_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("copy") << u"fcp"_s;
        QTest::newRow("move") << u"fmv"_s;
        QTest::newRow("delete") << u"fdl"_s;
        QTest::newRow("new customer file") << u"fnw"_s;
    }
    void fullDiskIsNamed()
    {
        QFETCH(QString, code);
        QTemporaryDir logs;
        platform::setLogFolder(logs.path());
        addCustomers(m_fx->data(), 1, 2);
        QVERIFY(m_fx->open());
        const QList<CustomerListEntry> before = list()->entries();
        const QByteArray one = bytesOf(m_fx->data().databasePath(1));
        const QByteArray two = bytesOf(m_fx->data().databasePath(2));
        // The new customer file asks nothing before it writes.
        const bool confirmed = code != u"fnw"_s;
        if (confirmed)
            platform::testing::scriptAnswers({Answer::Yes, Answer::No});
        else
            platform::testing::scriptAnswers({Answer::No});
        if (code == u"fcp"_s || code == u"fmv"_s)
            expectWindow(chooseRow(2));
        faultlayer::arm(QDir(m_fx->dataFolder()).absolutePath(), faultlayer::Call::Write, 1, faultlayer::Outcome::Fail,
                        ENOSPC);
        QVERIFY(m_fx->run(code));
        faultlayer::disarm();
        QVERIFY(faultlayer::fired());
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), confirmed ? 2 : 1);
        const platform::Message &question = shown.last();
        QCOMPARE(question.title, u"■ ファイルエラー ■"_s);
        QCOMPARE(question.text, platform::fileErrorText(u"処理"_s, platform::FileCause::NoSpace));
        QVERIFY(question.text.indexOf(u"処理を続行できません。"_s) < question.text.indexOf(u"ディスクの空き容量"_s));
        QCOMPARE(bytesOf(m_fx->data().databasePath(1)), one);
        QCOMPARE(bytesOf(m_fx->data().databasePath(2)), two);
        QCOMPARE(idsOf(list()->entries()), idsOf(before));
        QFile log(platform::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(log.readAll());
        QVERIFY2(lines.contains(u"file error dialog"_s) && lines.contains(u"no space left"_s), qPrintable(lines));
        QVERIFY2(lines.contains(u"\tdatabase\t"_s) && lines.contains(u"disk is full"_s), qPrintable(lines));
        platform::setLogFolder(QString());
    }

    // Moving the only customer file away: the list empties, the message, a new empty customer file.
    void movingTheOnlyCustomerAway()
    {
        QVERIFY(m_fx->open());
        const CustomerListEntry only = list()->entry(1);
        platform::testing::setNow(platform::now().addSecs(60));
        platform::testing::scriptAnswers({Answer::Yes});
        expectWindow(chooseRow(4));
        QVERIFY(m_fx->run(u"fmv"_s));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 3); // the new file at the start, the question, the new file again
        QCOMPARE(shown[1].text,
                 u"カーソル行（１行目）の顧客ファイルを、「＜グループ－４＞」に移動してよろしいですか？"_s);
        QCOMPARE(shown[2].title, u"■ 顧客ファイル新規作成 ■"_s);
        QCOMPARE(shown[2].text, u"現在のグループ（「＜グループ－１＞」）に顧客ファイルが登録されていませんので、"
                                u"顧客ファイルを一つ新規作成します。"_s);
        QCOMPARE(list()->rowCount(), 1);
        QVERIFY(list()->entry(1).id != only.id);
        QCOMPARE(storedList(m_fx->data(), 4).size(), 1);
        QCOMPARE(storedList(m_fx->data(), 4).at(0).listLine, only.listLine);
        QCOMPARE(countOf(m_fx->data(), 1), 1);
    }

    // A target group of another class: the warning after the question and No as the default; a group of
    // the same class asks plainly with Yes as the default.
    void crossClassWarning()
    {
        m_fx->data().config.groups[1].classNumber = 2;
        addCustomers(m_fx->data(), 1, 12);
        QVERIFY(m_fx->open());
        platform::testing::scriptAnswers({Answer::No, Answer::No});
        expectWindow(chooseRow(2));
        expectWindow(chooseRow(3));
        QVERIFY(m_fx->run(u"fcp"_s));
        QVERIFY(m_fx->run(u"fcp"_s));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].title, u"■ 顧客ファイルコピー ■"_s);
        QCOMPARE(shown[0].text,
                 u"カーソル行（１２行目）の顧客ファイルを、「＜グループ－２＞」にコピーしてよろしいですか？"
                 u"\r\r◆警告： 違うクラスにコピーしようとしています！◆"_s);
        QCOMPARE(shown[0].defaultAnswer, Answer::No);
        QCOMPARE(shown[0].kind, platform::MessageKind::Question);
        QCOMPARE(shown[1].text,
                 u"カーソル行（１２行目）の顧客ファイルを、「＜グループ－３＞」にコピーしてよろしいですか？"_s);
        QCOMPARE(shown[1].defaultAnswer, Answer::Yes);
        QCOMPARE(countOf(m_fx->data(), 2), 0);
        QCOMPARE(countOf(m_fx->data(), 3), 0);
    }

    // Within the current group: a copy is appended with a new identifier; a move goes to the end with a
    // new identifier; the cursor keeps its row. The target window offers the current group too.
    void copyAndMoveWithinTheGroup()
    {
        addCustomers(m_fx->data(), 1, 3);
        QVERIFY(m_fx->open());
        const QList<CustomerListEntry> before = list()->entries();
        m_fx->session().moveCursor(2);
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes});
        QString prompt;
        expectWindow(chooseRow(1, &prompt));
        QVERIFY(m_fx->run(u"fcp"_s));
        QCOMPARE(prompt, u" 顧客ファイルをコピーするグループを選択してください。|1|クラス名|グループ名"_s);
        QCOMPARE(list()->rowCount(), 4);
        QCOMPARE(list()->cursorRow(), 2);
        QCOMPARE(list()->entry(4).listLine, before[1].listLine);
        QVERIFY(list()->entry(4).id > before[2].id);
        QCOMPARE(idsOf(storedList(m_fx->data(), 1)), idsOf(list()->entries()));

        m_fx->session().moveCursor(1);
        expectWindow(chooseRow(1, &prompt));
        QVERIFY(m_fx->run(u"fmv"_s));
        QCOMPARE(prompt.section(u'|', 0, 0), u" 顧客ファイルを移動するグループを選択してください。"_s);
        QCOMPARE(list()->rowCount(), 4);
        QCOMPARE(list()->entry(1).id, before[1].id);
        QCOMPARE(list()->entry(4).listLine, before[0].listLine);
        QVERIFY(!idsOf(storedList(m_fx->data(), 1)).contains(before[0].id));
        QCOMPARE(idsOf(storedList(m_fx->data(), 1)), idsOf(list()->entries()));
        QCOMPARE(list()->cursorRow(), 1);
    }

    // The extraction copy: the entries marked Match, in list order; "条件抽出コピーを完了しました。" only
    // after a copy that was committed.
    void extractedCopy_data()
    {
        QTest::addColumn<int>("answer"); // to the question
        QTest::addColumn<int>("filled"); // customer files already in the target
        QTest::addColumn<int>("copied");
        QTest::addColumn<bool>("reported");
        QTest::newRow("yes") << int(Answer::Yes) << 0 << 2 << true;
        QTest::newRow("no") << int(Answer::No) << 0 << 0 << false;
        QTest::newRow("target full") << int(Answer::Yes) << storage::kMaxCustomersPerGroup << 0 << false;
        QTest::newRow("limit question answered no")
            << int(Answer::Yes) << storage::kMaxCustomersPerGroup - 1 << 0 << false;
    }
    void extractedCopy()
    {
        QFETCH(int, answer);
        QFETCH(int, filled);
        QFETCH(int, copied);
        QFETCH(bool, reported);
        addCustomers(m_fx->data(), 1, 4);
        fillGroup(m_fx->data(), 3, filled);
        QVERIFY(m_fx->open());
        list()->setEntryMark(1, storage::ConditionMark::Match);
        list()->setEntryMark(2, storage::ConditionMark::NoMatch);
        list()->setEntryMark(3, storage::ConditionMark::Match);
        const QList<CustomerListEntry> before = list()->entries();
        platform::testing::scriptAnswers({Answer(answer), Answer::No});
        expectWindow(chooseRow(3));
        m_fx->workbench().fileOperations().copyExtracted();
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown[0].title, u"■ 条件抽出コピー ■"_s);
        QCOMPARE(shown[0].text, u"条件抽出した顧客ファイルを、「＜グループ－３＞」にコピーしてよろしいですか？"_s);
        QCOMPARE(shown.last().text == u"条件抽出コピーを完了しました。"_s, reported);
        QCOMPARE(countOf(m_fx->data(), 3), qint64(filled + copied));
        if (copied) {
            const QList<CustomerListEntry> target = storedList(m_fx->data(), 3);
            QCOMPARE(target[0].listLine, before[0].listLine);
            QCOMPARE(target[1].listLine, before[2].listLine);
        }
        QCOMPARE(idsOf(list()->entries()), idsOf(before));
    }

    // The group change (F2's menu item): the new class's item definitions and widths, the old class's
    // widths kept; choosing the current group reloads its list from the file.
    void groupChange()
    {
        storage::DataFolder &s = m_fx->data();
        s.config.groups[1].classNumber = 2;
        s.config.items[1].stringHeadings[0] = u"会員名"_s;
        s.installation.listWidths[1][1] = 25.0f;
        // Stored as the settings windows store them before they make them current.
        QVERIFY(storage::saveGroups(s) && storage::saveItemDefinitions(s));
        addCustomers(m_fx->data(), 1, 2);
        addCustomers(m_fx->data(), 2, 3);
        QVERIFY(m_fx->open());
        list()->grid()->setColWidth(2, 19.0);
        platform::testing::scriptAnswers();
        expectWindow(chooseRow(2));
        QVERIFY(m_fx->run(u"sl2"_s));
        QCOMPARE(m_fx->appSession().currentGroup, 2);
        QCOMPARE(list()->rowCount(), 3);
        QCOMPARE(list()->groupName(), u"＜グループ－２＞"_s);
        QCOMPARE(list()->grid()->text(2, 0), u"会員名"_s);
        QCOMPARE(list()->grid()->colWidth(2), 25.0);
        QCOMPARE(s.installation.listWidths[0][1], 19.0f);

        addCustomers(m_fx->data(), 2, 1, u"別"_s);
        expectWindow(chooseRow(2));
        QVERIFY(m_fx->run(u"sl2"_s));
        QCOMPARE(list()->rowCount(), 4);
        QCOMPARE(platform::testing::shownMessages().size(), 0);

        // A condition search that is not released keeps the group.
        search::ConditionSet set;
        set.rows[0] = {61, u"x"_s, u"「チェックありを検索」"_s, u"1"_s, QString()};
        set.activeCount = 1;
        m_fx->session().conditionSearch().setConditions(set);
        platform::testing::queueAnswer(platform::Answer::No);
        QVERIFY(m_fx->run(u"sl2"_s));
        QCOMPARE(m_fx->appSession().currentGroup, 2);
        QCOMPARE(platform::testing::shownMessages().value(0).text,
                 u"グループ変更には、条件検索を解除する必要があります。\r\r条件検索を解除してよろしいですか？"_s);
        QVERIFY(m_fx->session().conditionSearch().isSet());
        // Released: the group changes and the new list has no condition search.
        platform::testing::queueAnswer(platform::Answer::Yes);
        expectWindow(chooseRow(1));
        QVERIFY(m_fx->run(u"sl2"_s));
        QCOMPARE(m_fx->appSession().currentGroup, 1);
        QVERIFY(!m_fx->session().conditionSearch().isSet());
    }

    // "sl1": the group chosen in the initial menu becomes current and its name shows in the menu.
    void initialMenuGroupChoice()
    {
        m_fx->appSession().currentGroup = 3;
        Workbench workbench(m_fx->appSession());
        InitialMenu menu(m_fx->appSession(), workbench.commands());
        QString prompt;
        expectWindow(chooseRow(6, &prompt));
        menu.findChild<QPushButton *>(u"sl1"_s)->click();
        QCOMPARE(prompt, u" グループを選択してください。|3|クラス名|グループ名"_s);
        QCOMPARE(m_fx->appSession().currentGroup, 6);
        QCOMPARE(menu.findChild<QLabel *>(u"lastGroup"_s)->text(), u"＜グループ－６＞"_s);
        // Cancelled: nothing changes.
        expectWindow([](QDialog *d) { d->reject(); });
        menu.findChild<QPushButton *>(u"sl1"_s)->click();
        QCOMPARE(m_fx->appSession().currentGroup, 6);
    }

    // "grp": every group's count beside the limit, the total line; a count that fails opens no window.
    void groupInformation()
    {
        addCustomers(m_fx->data(), 1, 2);
        fillGroup(m_fx->data(), 3, 1234);
        QVERIFY(m_fx->open());
        expectWindow([](QDialog *d) {
            auto *w = qobject_cast<GroupInfoWindow *>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), u"■ グループ情報表示 ■"_s);
            QCOMPARE(w->totalText(), u" 顧客ファイル数合計： 1,236 / 200,000 "_s);
            grid::Grid *g = w->grid();
            QCOMPARE(g->maxRows(), 10);
            QCOMPARE(g->text(3, 0), u"顧客ファイル数"_s);
            QCOMPARE(g->text(1, 1), u"＜クラス－１＞"_s);
            QCOMPARE(g->text(2, 10), u"＜グループ－１０＞"_s);
            QCOMPARE(g->text(3, 1), u"2 / 20,000"_s);
            QCOMPARE(g->text(3, 3), u"1,234 / 20,000"_s);
            QCOMPARE(g->text(3, 2), u"0 / 20,000"_s);
            w->findChild<QPushButton *>(u"close"_s)->click();
        });
        QVERIFY(m_fx->run(u"grp"_s));
        QVERIFY(QFile::remove(m_fx->data().databasePath(7)));
        platform::testing::scriptAnswers({Answer::No});
        QVERIFY(m_fx->run(u"grp"_s));
        QCOMPARE(titles(), QStringList{u"■ ファイルエラー ■"_s});
        QCOMPARE(platform::testing::shownMessages().at(0).text, platform::fileErrorText(u"読込"_s));
    }

    // Another installation filled the group meanwhile: the new customer file is refused inside its
    // transaction, with the limit warning and no file error.
    void newCustomerFileInAGroupFilledMeanwhile()
    {
        addCustomers(m_fx->data(), 1, 2);
        QVERIFY(m_fx->open());
        fillGroup(m_fx->data(), 1, storage::kMaxCustomersPerGroup - 2);
        platform::testing::scriptAnswers();
        QVERIFY(m_fx->run(u"fnw"_s));
        QCOMPARE(titles(), QStringList{u"■ 最大１グループ保存数オーバー ■"_s});
        QCOMPARE(platform::testing::shownMessages().at(0).text, u"これ以上新規作成できません。"_s);
        QCOMPARE(list()->rowCount(), 2);
        QCOMPARE(countOf(m_fx->data(), 1), storage::kMaxCustomersPerGroup);
    }
};

QTEST_MAIN(TestFileOperations)
#include "tst_fileoperations.moc"
