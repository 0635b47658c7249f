/*
 * Checks the files of a data folder against real files on disk: their creation, their tables, what
 * a save and a load carry, and how they come through failures. Before each test a fresh temporary
 * folder is made and a working copy of its description put in m_data; most tests then run
 * loadStorageAtStartup, change memory or files, and load or start again. Results are read through
 * the storage functions or, independently of them, with the sqlcipher shell and file hashes.
 * Questions to the user are answered from a queue filled beforehand, and interrupted writes are
 * played out in forked child processes.
 */
#include "storage/access.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/dispatch.h"
#include "storage/keyderivation.h"
#include "storage/schema.h"
#include "storage/startup.h"

#include "platform/errors.h"
#include "platform/message.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "storageresult.h"
#include "tempdatafolder.h"
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace storage;
using platform::Answer;

namespace {

// The start of work asks the user whether to retry a failed load or creation, as the program does.
const StartupStatus kAskUser{{}, {}, platform::askRetryOnFileError};

// Both ends are included and the number is padded with zeros to width: stem qStr, 1 to 36, width 2
// gives qStr01 to qStr36, while width 1 gives plain qSir1 to qSir3.
QStringList numberedNames(const QString &stem, int from, int to, int width)
{
    QStringList names;
    for (int n = from; n <= to; ++n)
        names << stem + u"%1"_s.arg(n, width, 10, QLatin1Char('0'));
    return names;
}

// Runs SQL in the sqlcipher shell with the password and returns its output.
QString runShell(const QString &path, const QString &sql, const QString &password = u"tzq58vne"_s)
{
    QProcess shell;
    shell.start(u"sqlcipher"_s, {path});
    // Without the shell installed the result is a null string, so the comparing test fails on a
    // mismatch.
    if (!shell.waitForStarted())
        return QString();
    // The key has to come before any statement that reads the file, since SQLCipher decrypts with
    // it from the first page on. Password and SQL are pasted in as they are, so the password must
    // hold no single quote.
    shell.write((u"PRAGMA key = '"_s + password + u"';\n"_s + sql + u"\n.quit\n"_s).toUtf8());
    // The shell reads its statements from standard input; closing it marks their end, so the shell
    // cannot sit waiting for more.
    shell.closeWriteChannel();
    shell.waitForFinished(20000);
    return QString::fromUtf8(shell.readAllStandardOutput());
}

// Returns the names in table order, read by the shell and not by the storage code, so a mistake in
// that code cannot hide itself here.
QStringList columnNames(const QString &path, const QString &table)
{
    QStringList names;
    // Lines of "cid|name|type|notnull|default|pk".
    const QStringList lines =
        runShell(path, u"PRAGMA table_info("_s + table + u");"_s).split(u'\n', Qt::SkipEmptyParts);
    // Sections count from 0, so "0|qIdu|..." gives qIdu. A line without a bar gives an empty name,
    // which shows up as a difference in the comparison.
    for (const QString &line : lines)
        names << line.section(u'|', 1, 1);
    return names;
}

// Equal hashes stand for equal content. A file that cannot be opened gives an empty array, which
// differs from the 32-byte hash of a file that is merely empty.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestStorageFiles : public QObject
{
    Q_OBJECT

private:
    // A pointer, so that startWithFreshFolders can replace the folder in the middle of a test.
    // m_data is a copy taken from it: changes to m_data do not reach the object held here.
    std::unique_ptr<TempDataFolder> m_folder;
    DataFolder m_data;

    void startWithFreshFolders()
    {
        m_folder = std::make_unique<TempDataFolder>(u"data"_s, u"program"_s);
        m_data = m_folder->data();
        // Must equal the default password of runShell; otherwise the shell could not read the
        // files the tests create.
        m_data.password = u"tzq58vne"_s;
    }

private slots:
    void init()
    {
        // Several tests compare the number of messages shown exactly, so each has to start from a
        // clean record and not from what the test before it left.
        platform::testing::reset();
        platform::testing::scriptAnswers();
        startWithFreshFolders();
    }

    void fileNames()
    {
        // Only the text of the path is tested and no file is touched. The index is padded to two
        // digits, so 5 gives mlx30x05.mdb and 10 gives mlx30x10.mdb.
        m_data.dataFolder = u"/data/"_s;
        QCOMPARE(databaseFileName(0), u"mlx30x00.mdb"_s);
        QCOMPARE(databaseFileName(1), u"mlx30x01.mdb"_s);
        QCOMPARE(databaseFileName(10), u"mlx30x10.mdb"_s);
        QCOMPARE(m_data.databasePath(5), u"/data/mlx30x05.mdb"_s);
    }

    void emptyDataFolderIsCreated()
    {
        QStringList statusTexts;
        // Stands in for the status line: the first function below reads it, the second records
        // each new text and stores it, so the start sees its own texts when it reads the line
        // again.
        QString status = u"『クラマス』を稼働中です。しばらくお待ちください…"_s;
        QVERIFY(loadStorageAtStartup(m_data, {[&] { return status; },
                                              [&](const QString &t) {
                                                  statusTexts << t;
                                                  status = t;
                                              },
                                              platform::askRetryOnFileError}));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
        // Ten progress texts and one that puts the original back make 11. The count is attached to
        // the original text, not to the previous one: the tenth ends in （10/10） alone, with no
        // earlier counts before it.
        QCOMPARE(statusTexts.size(), 11);
        QCOMPARE(statusTexts.first(), u"『クラマス』を稼働中です。しばらくお待ちください…（1/10）"_s);
        QCOMPARE(statusTexts.at(9), u"『クラマス』を稼働中です。しばらくお待ちください…（10/10）"_s);
        QCOMPARE(statusTexts.last(), u"『クラマス』を稼働中です。しばらくお待ちください…"_s);

        // Exact byte sizes, so any change to the settings files that alters their length fails
        // here.
        QCOMPARE(QFileInfo(m_data.generalSettingsPath()).size(), qint64(22));
        QCOMPARE(QFileInfo(m_data.installationSettingsPath()).size(), qint64(3946));
        for (int g = 1; g <= 10; ++g)
            QVERIFY(QFile::exists(m_data.databasePath(g)));

        // Rows of the new CommonDatabase, read through the sqlcipher shell with the password.
        const QString counts =
            runShell(m_data.databasePath(0), u"SELECT count(*) FROM TblCla; SELECT count(*) FROM TblGrp;"
                                             u" SELECT count(*) FROM TblHed; SELECT count(*) FROM TblPrs;"
                                             u" SELECT count(*) FROM TblMas;"
                                             u" SELECT qCla FROM TblCla WHERE lCla = 2;"
                                             u" SELECT qGrp FROM TblGrp WHERE lGrp = 10;"_s);
        // The shell prints one line per SELECT in the order they were sent: five row counts, then
        // the two default names.
        QCOMPARE(counts.split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{u"3"_s, u"10"_s, u"3"_s, u"1"_s, u"0"_s, u"＜クラス－２＞"_s, u"＜グループ－１０＞"_s}));
    }

    // The expected lists are in table order, and the comparison is by position: a field that
    // exists but has moved fails as well.
    void schemaReadBack_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        const QString id = u"qIdu"_s;
        QTest::newRow("TblCla") << 0 << u"TblCla"_s << QStringList{id, u"lCla"_s, u"qCla"_s};
        QTest::newRow("TblGrp") << 0 << u"TblGrp"_s << QStringList{id, u"lCla"_s, u"lGrp"_s, u"qGrp"_s};
        QStringList hed{id, u"lCla"_s};
        // The sum behind the 168 checked below: 2 leading fields, 72 headings of the four basic
        // kinds, 8 and 4 more headings, 36 + 4 + 1 for bIme and qClpIme, 12 + 1 + 1 for the Cma
        // fields, the same 14 for the Kta fields, 3 bAaeHed and 10 at the end.
        hed << numberedNames(u"qHedStr"_s, 1, 36, 2) << numberedNames(u"qHedNum"_s, 1, 12, 2)
            << numberedNames(u"qHedDte"_s, 1, 12, 2) << numberedNames(u"qHedChk"_s, 1, 12, 2)
            << numberedNames(u"qHedAah"_s, 1, 8, 1) << numberedNames(u"qClpHedAae"_s, 1, 4, 1)
            << numberedNames(u"bImeStr"_s, 1, 36, 2) << numberedNames(u"bImeAah"_s, 4, 7, 1) << u"qClpImeAae"_s
            << numberedNames(u"bCmaNum"_s, 1, 12, 2) << u"bCmaAah"_s << u"qClpCmaAae"_s
            << numberedNames(u"lKtaNum"_s, 1, 12, 2) << u"lKtaAah"_s << u"qClpKtaAae"_s
            << numberedNames(u"bAaeHed"_s, 2, 4, 1)
            << QStringList{u"lHedUnique"_s, u"lHedZip"_s,  u"lHedAdr"_s, u"lHedSir1"_s,     u"lHedSir2"_s,
                           u"lHedSir3"_s,   u"lHedMail"_s, u"lHedUrl"_s, u"lHedSchedule"_s, u"qExtra"_s};
        QTest::newRow("TblHed") << 0 << u"TblHed"_s << hed;
        QStringList prs{id, u"qFntNme"_s, u"iPrvTak"_s, u"iPrvZip"_s, u"iZipNum"_s};
        // 5 fields above, 3 qSir, three runs of 14 and 2 at the end make the 52 checked below.
        prs << numberedNames(u"qSir"_s, 1, 3, 1) << numberedNames(u"qNme"_s, 1, 14, 2)
            << numberedNames(u"qClp1"_s, 1, 14, 2) << numberedNames(u"qClp2"_s, 1, 14, 2) << u"lDteUpd"_s
            << u"qExtra"_s;
        QTest::newRow("TblPrs") << 0 << u"TblPrs"_s << prs;
        QTest::newRow("TblMas") << 0 << u"TblMas"_s << QStringList{id, u"lKnd"_s, u"lRowS"_s, u"qClp"_s, u"qExtra"_s};
        QStringList cst{id, u"qClpAas"_s};
        // 2 fields above, 36 + 12 + 12 + 12 numbered ones and the 25 listed after them make 99.
        cst << numberedNames(u"qStr"_s, 1, 36, 2) << numberedNames(u"dNum"_s, 1, 12, 2)
            << numberedNames(u"lDte"_s, 1, 12, 2) << numberedNames(u"iChk"_s, 1, 12, 2)
            << QStringList{u"qOboe"_s,      u"qClpAabStr"_s, u"qClpAabNum"_s, u"qClpAabDte"_s, u"qClpAabChk"_s,
                           u"qImg"_s,       u"lDteUpd"_s,    u"lAahRowS"_s,   u"dAahSum"_s,    u"qClpAahChk"_s,
                           u"qClpAahDte"_s, u"qClpAahS01"_s, u"qClpAahS02"_s, u"qClpAahS03"_s, u"qClpAahS04"_s,
                           u"qClpAahNum"_s, u"qClpAai1"_s,   u"qClpAai2"_s,   u"qClpAai3"_s,   u"qClpAaeStr"_s,
                           u"qClpAaeNum"_s, u"qClpAaeDte"_s, u"qClpAaeChk"_s, u"qClpExtra"_s,  u"qExtra"_s};
        QTest::newRow("TblCst") << 3 << u"TblCst"_s << cst;
    }
    void schemaReadBack()
    {
        QFETCH(int, file);
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        QCOMPARE(columnNames(m_data.databasePath(file), table), fields);
        // The columns already equal the expected list at this point; the fixed sizes guard that
        // list itself, in case a wrong range in numberedNames and the schema were changed alike.
        if (table == u"TblHed")
            QCOMPARE(fields.size(), 168);
        if (table == u"TblPrs")
            QCOMPARE(fields.size(), 52);
        if (table == u"TblCst")
            QCOMPARE(fields.size(), 99);
        // Types and index as the engine reads them back.
        Database db;
        QVERIFY(db.open(m_data.databasePath(file), Access::SharedReadOnly, m_data.password));
        // The position in this list picks the definition from commonTables, so the names must
        // stand in that function's order: TblPrs, for example, takes entry 3. The group file has
        // the single table TblCst.
        const TableDefinition expected =
            file == 0 ? commonTables().value(
                QStringList{u"TblCla"_s, u"TblGrp"_s, u"TblHed"_s, u"TblPrs"_s, u"TblMas"_s}.indexOf(table))
                      : tblCst();
        QCOMPARE(db.tableDefinition(table), expected);
    }

    void missingGroupFileIsRecreated()
    {
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        QVERIFY(QFile::remove(m_data.databasePath(5)));
        // Hashed after the removal, so the second start is the only thing that can change a file
        // between the two readings. Entry 5 is the empty array of the missing file; it keeps index
        // and file number in step and is skipped below.
        QList<QByteArray> before;
        for (int i = 0; i <= 10; ++i)
            before << fileHash(m_data.databasePath(i));
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        QVERIFY(QFile::exists(m_data.databasePath(5)));
        for (int i = 0; i <= 10; ++i)
            if (i != 5)
                QCOMPARE(fileHash(m_data.databasePath(i)), before[i]);
        // Only the last line counts, so anything the shell prints before the result of the SELECT
        // does not matter.
        QCOMPARE(
            runShell(m_data.databasePath(5), u"SELECT count(*) FROM TblCst;"_s).split(u'\n', Qt::SkipEmptyParts).last(),
            u"0"_s);
    }

    void configurationRoundTrip()
    {
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        // A reference into m_data, so the changes below go straight into what is saved.
        Configuration &c = m_data.config;
        c.classes[1].name = u"会員"_s;
        c.groups[3] = {2, 4, u"東京支店"_s};
        ItemDefinitions &d = c.items[1];
        d.stringHeadings[4] = u"勤務先"_s;
        d.stringIme[0] = false;
        d.numberDecimals[2] = 3;
        d.numberSeparators[5] = false;
        d.historyHeadings[2] = u"予定"_s;
        d.extendedShown[1] = false;
        d.uniqueItem = 40;
        d.extendedDecimals = u"小数桁２\r\n"_s;
        m_data.print.honorifics[1] = u"殿"_s;
        m_data.print.layouts[13].headerText = u"header 14"_s;
        // This has to be a copy: c would follow m_data through the reset and the load, and the
        // comparison would then be of m_data with itself.
        const Configuration saved = c;
        const PrintSettings savedPrint = m_data.print;
        QVERIFY(save(m_data, u"db1"_s, platform::askRetryOnFileError));

        // Memory is put back to the defaults first, so the changed values can only return from the
        // file. Without this step the test would pass even if the load read nothing.
        m_data.setConfigurationDefaults();
        QVERIFY(load(m_data, u"db1"_s, platform::askRetryOnFileError));
        QVERIFY(m_data.config == saved);
        QVERIFY(m_data.print == savedPrint);
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // A new data folder stores the default layout texts; texts of slots no dialog shows come back byte for
    // byte, whatever they hold.
    void printLayoutTextsAreStored()
    {
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        const PrintSettings defaults = defaultPrintSettings();
        // The texts are emptied in memory only; that they equal the defaults after the load shows
        // the start had stored them.
        for (PrintLayout &l : m_data.print.layouts)
            l.headerText = l.elementText = QString();
        QVERIFY(load(m_data, u"prs"_s, platform::askRetryOnFileError));
        QVERIFY(m_data.print == defaults);
        // Guards the comparison above: had the default texts been empty, it would have held with
        // nothing stored.
        QVERIFY(!m_data.print.layouts[0].elementText.isEmpty());

        // Texts that trimming or line-end conversion would alter: leading and doubled tabs, a
        // trailing space, a lone line feed, a lone carriage return and no text at all.
        const QString odd[] = {u"\tmemo\r\n\r\nＡ４横 "_s, u"1\t\t5\t3\n"_s, QString(), u"x\r"_s};
        for (int slot = 11; slot <= 14; ++slot) {
            // Slots count from 1 and the array from 0, so slot 11 is layouts[10]. The header takes
            // the texts forwards and the element backwards: slot 11 gets odd[0] and odd[3], slot
            // 14 odd[3] and odd[0], so both fields meet all four texts.
            m_data.print.layouts[slot - 1].headerText = odd[slot - 11];
            m_data.print.layouts[slot - 1].elementText = odd[14 - slot];
        }
        const PrintSettings saved = m_data.print;
        QVERIFY(save(m_data, u"prs"_s, platform::askRetryOnFileError));
        m_data.setConfigurationDefaults();
        QVERIFY(load(m_data, u"prs"_s, platform::askRetryOnFileError));
        for (int slot = 11; slot <= 14; ++slot)
            QCOMPARE(m_data.print.layouts[slot - 1], saved.layouts[slot - 1]);
    }

    // Two data folders open side by side: every load and save works on the folder it is given, so what one
    // stores is never read from or written to the other.
    void dataFoldersStayApart_data()
    {
        // Each row names the code of one part of the data, which is saved and loaded on its own.
        QTest::addColumn<QString>("code");
        QTest::newRow("class names") << u"cla"_s;
        QTest::newRow("groups") << u"grp"_s;
        QTest::newRow("print settings") << u"prs"_s;
        QTest::newRow("general settings") << u"dt1"_s;
    }
    void dataFoldersStayApart()
    {
        QFETCH(QString, code);
        TempDataFolder other;
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        QVERIFY(loadStorageAtStartup(other.data(), kAskUser));
        // All four parts are changed in memory whatever the row, but only the one named by code is
        // saved and then compared.
        m_data.config.classes[0].name = u"こちら"_s;
        m_data.config.groups[1].name = u"こちらのグループ"_s;
        m_data.print.honorifics[0] = u"殿"_s;
        m_data.general.jumpStep = 7;
        QVERIFY(save(m_data, code, platform::askRetryOnFileError));

        // The copy keeps the folder and the password, and the reset then drops the values, so what
        // is compared below was read from the files.
        DataFolder fresh = m_data;
        fresh.setConfigurationDefaults();
        QVERIFY(load(fresh, code, platform::askRetryOnFileError));
        other.data().setConfigurationDefaults();
        QVERIFY(load(other.data(), code, platform::askRetryOnFileError));
        // Each branch looks at both sides: the first folder must give back the new value and the
        // other its default. The last branch stands for dt1, the only code left.
        if (code == u"cla"_s) {
            QCOMPARE(fresh.config.classes[0].name, u"こちら"_s);
            QCOMPARE(other.data().config.classes[0].name, u"＜クラス－１＞"_s);
        } else if (code == u"grp"_s) {
            QCOMPARE(fresh.config.groups[1].name, u"こちらのグループ"_s);
            QCOMPARE(other.data().config.groups[1].name, defaultConfiguration().groups[1].name);
        } else if (code == u"prs"_s) {
            QCOMPARE(fresh.print.honorifics[0], u"殿"_s);
            QCOMPARE(other.data().print.honorifics[0], defaultPrintSettings().honorifics[0]);
        } else {
            QCOMPARE(fresh.general.jumpStep, 7);
            QCOMPARE(other.data().general.jumpStep, defaultGeneralSettings().jumpStep);
        }
    }

    // A field without value keeps the default in memory; a missing row too.
    void nullFieldKeepsTheDefault()
    {
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        {
            // The session has the file for itself, so it is committed and closed within this
            // block, before the load below opens the same file.
            TableSession s;
            QVERIFY(s.openTable(m_data.database(0), AccessMode::ExclusiveReadWrite, u"TblCla"_s, true));
            // The key is the id followed by the class number, so this finds the row of class 2,
            // which is classes[1] in memory.
            QCOMPARE(s.seekKey(u"qIdulClaIDX"_s, {u"000000000001"_s, 2}), kFound);
            QVERIFY(s.cursor()->edit());
            // An invalid QVariant stores NULL, which is not the same as an empty text: the load is
            // to leave the name in memory alone.
            QVERIFY(s.cursor()->setValue(u"qCla"_s, QVariant()));
            QVERIFY(s.cursor()->update());
            QCOMPARE(s.seekKey(u"qIdulClaIDX"_s, {u"000000000001"_s, 3}), kFound);
            QVERIFY(s.cursor()->remove());
            QVERIFY(s.closeAll(CloseAction::Commit));
        }
        // Names that differ from the defaults, so a load that fell back on a default or an empty
        // text would be noticed.
        m_data.config.classes[1].name = u"前の値"_s;
        m_data.config.classes[2].name = u"前の値３"_s;
        QVERIFY(load(m_data, u"cla"_s, platform::askRetryOnFileError));
        QCOMPARE(m_data.config.classes[1].name, u"前の値"_s);
        QCOMPARE(m_data.config.classes[2].name, u"前の値３"_s);
        QCOMPARE(m_data.config.classes[0].name, u"＜クラス－１＞"_s);
    }

    // A value too long for its field fails the save half-way; the rows written before it are rolled back.
    void failedSaveLeavesRowsUnchanged()
    {
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        // A valid change in the first class, written before the third one fails. It is the row
        // that would stay changed if the save were not a single transaction.
        m_data.config.classes[0].name = u"変更した名前"_s;
        m_data.config.classes[2].name = QString(81, u'x'); // Text(80)
        // One No refuses the retry, so exactly one message is shown and the save returns false.
        platform::testing::queueAnswer(Answer::No);
        QVERIFY(!save(m_data, u"cla"_s, platform::askRetryOnFileError));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(u"ファイルエラーのため、保存できません。"_s));
        m_data.setConfigurationDefaults();
        // A field without value leaves memory as it is, so this marker would survive if the row
        // gave nothing. The default name below must therefore have come from the file.
        m_data.config.classes[0].name = u"未読込"_s;
        QVERIFY(load(m_data, u"cla"_s, platform::askRetryOnFileError));
        QCOMPARE(m_data.config.classes[0].name, u"＜クラス－１＞"_s);
        QCOMPARE(m_data.config.classes[2].name, u"＜クラス－３＞"_s);
    }

    // Another process holds the CommonDatabase exclusively: the load offers the retry dialog with "読込".
    void loadMeetsAnotherProcess()
    {
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER), {m_data.databasePath(0), m_data.password, u"exclusive"_s});
        QVERIFY(holder.waitForStarted());
        // The helper prints its line once it is ready. Loading before that could find the file
        // still free, and the test would then depend on timing.
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

        // Yes makes the load try again while the file is still held, No then ends it; hence the
        // two messages counted below.
        platform::testing::queueAnswer(Answer::Yes);
        platform::testing::queueAnswer(Answer::No);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!load(m_data, u"db1"_s, platform::askRetryOnFileError));
        QVERIFY(timer.elapsed() < 10000); // bounded waits, never blocked
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].title, u"■ ファイルエラー ■"_s);
        QVERIFY(shown[0].text.contains(u"ファイルエラーのため、読み込めません。"_s));

        // The end of its input tells the helper to finish. Once it has, the same load succeeds,
        // which shows that the lock alone was in the way.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(load(m_data, u"db1"_s, platform::askRetryOnFileError));
    }

    // A bulk write killed before its commit leaves a journal behind: the next load rolls it back and reads
    // the rows as they were before the write, instead of failing until some writer repairs the file.
    void loadAfterAnInterruptedWrite()
    {
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        {
            // Leaves one committed record as the state to return to. The block closes the writer
            // before the fork, because an SQLite connection must not be carried over into a child
            // process.
            CustomerWriter w;
            QVERIFY(w.open(m_data, 1));
            CustomerRecord r = newCustomerRecord(QString());
            QVERIFY(w.add(r));
            QVERIFY(w.commit());
        }
        const pid_t pid = fork();
        if (pid == 0) {
            CustomerWriter w;
            // The child leaves with _exit, so it runs none of the exit handlers it inherited from
            // the test. The codes 3, 4 and 5 tell a failed step apart from the intended death by
            // signal.
            if (!w.open(m_data, 1))
                _exit(3);
            // 3000 records of 2000 characters are 6 million characters in one transaction. SQLite
            // writes pages to the file before the commit once its cache is full, after saving
            // their old content in the journal; that half-written state is what the load has to
            // undo.
            for (int i = 0; i < 3000; ++i) {
                CustomerRecord r = newCustomerRecord(QString());
                r.qOboe = QString(2000, QChar(u'あ' + i % 50));
                if (!w.add(r))
                    _exit(4);
            }
            ::kill(::getpid(), SIGKILL);
            // Reached only if the signal was not delivered. SIGKILL cannot be caught, so no
            // destructor gets the chance to roll the transaction back.
            _exit(5);
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        // This and the check for the journal make sure the interruption really happened; otherwise
        // the load below would have nothing to repair.
        QVERIFY(WIFSIGNALED(status));
        QVERIFY(QFileInfo::exists(m_data.databasePath(1) + u"-journal"_s));
        QList<CustomerListEntry> list;
        QString error;
        QVERIFY2(succeeded(loadCustomerList(m_data, 1, {}, list), error), qPrintable(error));
        // Only the record committed before the fork is left, and none of those the child added.
        QCOMPARE(list.size(), 1);
        // Readers still cannot write.
        Database db;
        QVERIFY(db.open(m_data.databasePath(1), Access::SharedReadOnly, m_data.password));
        Cursor *c = db.openTable(u"TblCst"_s);
        QVERIFY(c);
        // The refusal may come from either step: if addNew already fails, update is not called.
        QVERIFY(!c->addNew() || !c->update());
    }

    // The keys prepared while the initial menu waits are the ones the start of work and the list use.
    void startupKeysArePreparedInTheBackground()
    {
        QVERIFY(loadStorageAtStartup(m_data));
        // The load above has derived keys of its own; they are dropped so that the prefetch has to
        // do the work again.
        keys::testing::forgetKeys();
        // The counter runs on through the whole program, so only differences from this value say
        // anything.
        const int before = keys::testing::derivations();
        prefetchStartupKeys(m_data, 7);
        // The keys are derived in the background; read too early, the counter could still be
        // short.
        keys::testing::waitForPrefetches();
        // Two keys, for the common file and for the file of group 7: the start and the list of
        // group 7 below then add none, while group 3 adds one and brings the difference to 3.
        QCOMPARE(keys::testing::derivations() - before, 2);
        m_data.setConfigurationDefaults();
        QVERIFY(loadStorageAtStartup(m_data));
        QList<CustomerListEntry> list;
        QVERIFY(loadCustomerList(m_data, 7, {}, list));
        QCOMPARE(keys::testing::derivations() - before, 2); // nothing derived again
        // Another group's file still derives its own key.
        QVERIFY(loadCustomerList(m_data, 3, {}, list));
        QCOMPARE(keys::testing::derivations() - before, 3);
    }

    void commonCreationFailureOffersStartRetry()
    {
        QDir().mkpath(m_data.databasePath(0)); // a folder in the way of the file
        // Yes answers the first question and No the second. The folder stays in the way
        // throughout, so the retry cannot succeed.
        platform::testing::queueAnswer(Answer::Yes);
        platform::testing::queueAnswer(Answer::No);
        QVERIFY(!loadStorageAtStartup(m_data, kAskUser));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[1].text.contains(u"ファイルエラーのため、稼動できません。"_s));
        QVERIFY(!QFile::exists(m_data.databasePath(1))); // start-up stopped before the group files
    }

    // Files left by a creation cut off in an older version, zero length or a header without a table, hold
    // nothing and are made again.
    void emptyAndTablelessFilesAreMadeAgain()
    {
        // Opening for writing and closing at once leaves a file of zero length, the first of the
        // two kinds; the second is made below in the place of group 3.
        QFile empty(m_data.databasePath(0));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(createDatabaseFile(m_data.databasePath(3), m_data.password)); // the header and no table
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        for (int index = 0; index <= kGroups; ++index)
            QCOMPARE(inspectDatabaseFile(m_data.databasePath(index), m_data.password), DatabaseFileState::HasTables);
        // The common file was made again together with its default rows, not just with its tables.
        QCOMPARE(m_data.config.classes[0].name, u"＜クラス－１＞"_s);
    }

    // A file under a data file's name that does not open is never overwritten.
    void aFileThatDoesNotOpenIsKept()
    {
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        // QFile::copy does not overwrite, so the group's own file has to go before the foreign one
        // can take its name.
        QVERIFY(QFile::remove(m_data.databasePath(2)));
        QVERIFY(QFile::copy(QStringLiteral(KURAMASU_TEST_DATA) + u"/foreign-group-file/mlx30x02.mdb"_s,
                            m_data.databasePath(2)));
        const QByteArray before = fileHash(m_data.databasePath(2));
        // One group file that cannot be opened does not stop the start.
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        QCOMPARE(fileHash(m_data.databasePath(2)), before);
        QCOMPARE(inspectDatabaseFile(m_data.databasePath(2), m_data.password), DatabaseFileState::NotOpened);
    }

    // A program killed while it makes a new data folder leaves no half-made file under a real name: the
    // next start makes what is missing, and every file has its tables.
    void creationKilledOnTheWayIsRepaired()
    {
        // The child is killed after 5, 40, 75, 110, 145 and 180 ms, so the cut can fall at
        // different stages of the creation. Each trial needs new folders, as the one before ends
        // with a complete set.
        for (int trial = 0; trial < 6; ++trial) {
            startWithFreshFolders();
            const pid_t pid = fork();
            if (pid == 0) {
                loadStorageAtStartup(m_data);
                _exit(0);
            }
            QThread::msleep(5 + 35 * trial);
            ::kill(pid, SIGKILL);
            int status = 0;
            // The child may have finished before the signal, so how it ended is not checked. Until
            // it is waited for here its process number stays taken, so the signal cannot reach
            // another process.
            QCOMPARE(waitpid(pid, &status, 0), pid);
            QVERIFY(loadStorageAtStartup(m_data, kAskUser));
            for (int index = 0; index <= kGroups; ++index)
                QVERIFY2(inspectDatabaseFile(m_data.databasePath(index), m_data.password)
                             == DatabaseFileState::HasTables,
                         qPrintable(u"trial %1 file %2"_s.arg(trial).arg(index)));
        }
        // Covers all six trials together: no repair may have asked the user anything.
        QCOMPARE(platform::testing::shownMessages().size(), 0);
    }

    // A password that does not fit the files there are makes no file at all: made with it, new files could
    // never be opened beside the old ones once the password is put right.
    void wrongPasswordMakesNothing_data()
    {
        QTest::addColumn<int>("missing"); // the file taken away first, -1 none
        QTest::newRow("a group file missing") << 2;
        QTest::newRow("the common file missing") << 0;
        QTest::newRow("nothing missing") << -1;
    }
    void wrongPasswordMakesNothing()
    {
        QFETCH(int, missing);
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        // The file is removed while the password is still right, so the start below meets both
        // conditions at once: a file to make and a password that does not open the others.
        if (missing >= 0)
            QVERIFY(QFile::remove(m_data.databasePath(missing)));
        m_data.password = u"wrongpwd"_s;
        StartupProblem problem;
        QVERIFY(!loadStorageAtStartup(m_data, kAskUser, &problem));
        QCOMPARE(problem.kind, StartupProblem::PasswordDoesNotFit);
        QVERIFY(!problem.file.isEmpty());
        // The point of the test: the file taken away must still be missing after the refused
        // start.
        if (missing >= 0)
            QVERIFY(!QFileInfo::exists(m_data.databasePath(missing)));
        QVERIFY(platform::testing::shownMessages().isEmpty()); // no retry question: retrying cannot help
        m_data.password = u"tzq58vne"_s;
        QVERIFY(loadStorageAtStartup(m_data, kAskUser)); // put right, the start makes the missing file
    }

    // A full disk while the settings file is written keeps the old file whole.
    void failedWriteKeepsTheOldSettingsFile()
    {
        const QString path = m_data.installationSettingsPath();
        InstallationSettings settings = defaultInstallationSettings();
        // The old file holds 6 and the child tries to write 2, so the value read at the end tells
        // which of the two was kept.
        settings.imageSizeStep = 6;
        QVERIFY(saveInstallationSettings(path, settings));
        const QByteArray before = fileHash(path);
        const pid_t pid = fork();
        // Going over the limit sends SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error, which the save can then report. The limit holds for the
        // child only, so the parent still reads and writes freely.
        if (pid == 0) {
            // Files may not grow beyond 1000 bytes in this process: writing behaves as on a full disk.
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit
            {
                // Soft and hard limit. It lies well below the 3946 bytes that
                // emptyDataFolderIsCreated finds for this settings file, so the write is cut off
                // part of the way through.
                1000, 1000
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            settings.imageSizeStep = 2;
            // The exit code is reversed: 0 means the save reported its failure as it must, 1 that
            // it claimed success.
            _exit(saveInstallationSettings(path, settings) ? 1 : 0);
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0); // the write reported its failure
        QCOMPARE(fileHash(path), before);
        InstallationSettings read;
        QVERIFY(loadInstallationSettings(path, &read));
        QCOMPARE(read.imageSizeStep, 6);
    }

    // Standalone, the database files are their owner's alone; in network operation the folder decides.
    void newFilesAreTheOwnersAlone_data()
    {
        QTest::addColumn<bool>("privateFiles");
        QTest::newRow("standalone") << true;
        QTest::newRow("network") << false;
    }
    void newFilesAreTheOwnersAlone()
    {
        QFETCH(bool, privateFiles);
        // Fixes the mask so the result does not depend on the user's settings: with 022 an
        // ordinary new file gets 0666 less 022, that is 0644, readable by group and others. The
        // old mask is put back because it applies to the whole process.
        const mode_t previous = ::umask(022);
        m_data.privateFiles = privateFiles;
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        ::umask(previous);
        m_data.privateFiles = true;
        const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther;
        for (int index = 0; index <= kGroups; ++index) {
            const QFile::Permissions p = QFileInfo(m_data.databasePath(index)).permissions();
            QVERIFY(p & QFile::ReadOwner && p & QFile::WriteOwner);
            // Standalone, neither group nor others may read the file; in network operation the
            // 0644 from the mask remains and the expression is true.
            QCOMPARE(bool(p & others), !privateFiles);
        }
    }

    void wrongPasswordFailsTheLoad()
    {
        QVERIFY(loadStorageAtStartup(m_data, kAskUser));
        m_data.password = u"wrongpwd"_s;
        // Refuses the one retry question; the password stays wrong, so another try would fail in
        // the same way.
        platform::testing::queueAnswer(Answer::No);
        QVERIFY(!load(m_data, u"db1"_s, platform::askRetryOnFileError));
        // value(0) gives an empty message if none was shown, so the check fails instead of reading
        // past the end of the list.
        QVERIFY(platform::testing::shownMessages().value(0).text.contains(u"読み込めません。"_s));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStorageFiles)
#include "tst_storagefiles.moc"
