// kuramasu-cli's maintenance run as a process, beside the initial menu's own functions on the same data:
// backup writes the menu's set and record, restore gives the data back and takes only complete sets, the
// held files and the running program refuse each command until --wait sees them let go, convert reports as
// the menu reports, and zipdb makes kuramasu-zipdb's postal file.
#include "clirun.h"

#include "app/conversioncommand.h"
#include "app/maintenance.h"
#include "shell/state.h"

#include "previousdata.h"
#include "tempdatafolder.h"

#include "exchange/conversionsettings.h"
#include "exchange/postalfile.h"
#include "exchange/textimport.h"
#include "platform/filedialogs.h"
#include "platform/log.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "storage/customerfiles.h"
#include "storage/customerstore.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace clirun;
using platform::Answer;

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : filesIn(folder))
        files.insert(name, bytesOf(QDir(folder).filePath(name)));
    return files;
}

} // namespace

class TestCliMaintenance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    shell::AppSession m_app;
    QProcessEnvironment m_env; // the CLI's: no password (quick to open), its log in the test's folder

    QString folder(const QString &name)
    {
        const QString path = m_dir->filePath(name) + u'/';
        QDir().mkpath(path);
        return path;
    }
    QString data() const { return m_app.data.dataFolder; }
    QString cliLogFolder() const { return m_dir->filePath(u"xdg/kuramasu-cli"_s); }

    Run run(QStringList arguments, const QString &lang = u"C.UTF-8"_s) { return cli(arguments, lang, m_env); }

    void addCustomers(storage::DataFolder &into, int group, const QStringList &names)
    {
        storage::CustomerWriter writer;
        QVERIFY(writer.open(into, group));
        for (const QString &name : names) {
            QStringList cells(storage::kBasicItems);
            cells[0] = name;
            storage::CustomerRecord r = exchange::customerOfCells(cells);
            QVERIFY(writer.add(r));
        }
        QVERIFY(writer.commit());
    }

    QStringList namesOfGroup(storage::DataFolder &of, int group)
    {
        QList<storage::CustomerListEntry> list;
        if (!storage::loadCustomerList(of, group, {}, list))
            return {u"(unreadable)"_s};
        QStringList names;
        for (const storage::CustomerListEntry &e : std::as_const(list))
            names.append(storage::splitClip(e.listLine, storage::ClipForm::Row, 1).cells.value(0));
        names.sort();
        return names;
    }

    // The initial menu's backup into media, every question answered Yes (replacing an older set too);
    // cancelAfter files cut it off.
    bool menuBackup(const QString &media, int cancelAfter = -1)
    {
        platform::testing::reset();
        platform::testing::resetFileDialogs();
        shell::testing::cancelCopyAfter(cancelAfter);
        platform::testing::queuePath(media);
        if (filesIn(media).isEmpty())
            platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Ok});
        else
            platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Yes, Answer::Ok});
        const bool done = shell::backupOrRestore(m_app, nullptr, {}, shell::MaintenanceMode::Backup);
        shell::testing::cancelCopyAfter(-1);
        return done;
    }

    // A previous folder with the common file (groups and masters) and group 1's customers, and the settings
    // record when asked for.
    QString previousFolder(bool withSettings)
    {
        const QString previous = folder(u"previous"_s);
        using namespace jetfixture;
        const auto customer = [](const QString &id, const QString &name) {
            PreviousCustomer c;
            c.qIdn = id;
            c.strings = {name};
            return c;
        };
        if (!writeJetFile(previous + u"MLX20_00.MDB"_s, JetVersion::Jet4,
                          {groupTable({{u"0000000000000001"_s, 1, u"本店"_s}, {u"0000000000000001"_s, 2, u"支店"_s}}),
                           masterTable({{u"0000000000000001"_s, 1001, u"東京"_s}})})
            || !writeJetFile(previous + u"MLX20_01.MDB"_s, JetVersion::Jet4,
                             {customerTable({customer(u"0000000000000001"_s, u"山田"_s),
                                             customer(u"0000000000000002"_s, u"佐藤"_s)})}))
            return {};
        if (withSettings) {
            QFile pub(previous + u"mlx20.pub"_s);
            if (!pub.open(QIODevice::WriteOnly) || pub.write(exchange::encodePreviousSettings({})) <= 0)
                return {};
        }
        return previous;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        platform::testing::reset();
        platform::testing::resetFileDialogs();
        platform::setSettingsFile(m_dir->filePath(u"user.ini"_s));
        // The menu's log where the command line's goes, so that their reports name the same file.
        platform::setLogFolder(cliLogFolder());
        m_env = QProcessEnvironment();
        m_env.insert(u"KURAMASU_PASSWORD"_s, QString());
        m_env.insert(u"XDG_DATA_HOME"_s, m_dir->filePath(u"xdg"_s));
        m_app = shell::AppSession{};
        m_app.data.password = QString();
        useFolder(m_app.data, folder(u"data"_s));
        QVERIFY(storage::loadStorageAtStartup(m_app.data));
        addCustomers(m_app.data, 1, {u"山田太郎"_s, u"佐藤花子"_s});
        addCustomers(m_app.data, 3, {u"鈴木"_s});
    }

    void cleanup() { m_dir.reset(); }

    // Wrong command lines and missing folders: status 2 or 1 with one line, nothing made anywhere.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("marker");
        QTest::newRow("backup without its media") << QStringList{u"backup"_s, u"DATA"_s} << 2 << u"backup folder"_s;
        QTest::newRow("restore, --wait no number")
            << QStringList{u"restore"_s, u"DATA"_s, u"MEDIA"_s, u"--wait"_s, u"-3"_s} << 2 << u"--wait"_s;
        QTest::newRow("convert without the previous folder")
            << QStringList{u"convert"_s, u"DATA"_s} << 2 << u"previous version's data folder"_s;
        QTest::newRow("zipdb without its list") << QStringList{u"zipdb"_s} << 2 << u"KEN_ALL.CSV"_s;
        QTest::newRow("media not mounted")
            << QStringList{u"backup"_s, u"DATA"_s, u"MEDIA/usb"_s} << 1 << u"MEDIA/usb' does not exist"_s;
        QTest::newRow("restore into no folder")
            << QStringList{u"restore"_s, u"MEDIA/gone"_s, u"MEDIA"_s} << 1 << u"does not exist"_s;
        QTest::newRow("no previous folder")
            << QStringList{u"convert"_s, u"DATA"_s, u"MEDIA/old"_s} << 1 << u"MEDIA/old' does not exist"_s;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, marker);
        const QString media = folder(u"media"_s);
        arguments.replaceInStrings(u"DATA"_s, data());
        arguments.replaceInStrings(u"MEDIA"_s, media.chopped(1));
        marker.replace(u"MEDIA"_s, media.chopped(1));
        const QMap<QString, QByteArray> before = contentsOf(data());
        const Run r = run(arguments);
        QCOMPARE(r.status, status);
        QVERIFY2(oneErrorLine(r) && r.err.contains(marker), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(contentsOf(data()), before);
        QVERIFY(filesIn(media).isEmpty());
        QCOMPARE(QDir(media).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // The help of each command names its choices, in Japanese under a Japanese language.
    void help_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("marker");
        QTest::newRow("backup") << u"backup"_s << u"C.UTF-8"_s << u"--replace"_s;
        QTest::newRow("restore, Japanese") << u"restore"_s << u"ja_JP.UTF-8"_s << u"--more-media"_s;
        QTest::newRow("convert") << u"convert"_s << u"C.UTF-8"_s << u"--wait SECONDS"_s;
        QTest::newRow("zipdb, Japanese") << u"zipdb"_s << u"ja_JP.UTF-8"_s << u"郵便番号データファイル"_s;
    }
    void help()
    {
        QFETCH(QString, command);
        QFETCH(QString, lang);
        QFETCH(QString, marker);
        const Run r = run({command, u"--help"_s}, lang);
        QCOMPARE(r.status, 0);
        QVERIFY2(QString::fromUtf8(r.out).contains(marker), r.out.constData());
        QVERIFY(run({u"--help"_s}, lang).out.contains(command.toUtf8()));
    }

    // The command line's backup is the initial menu's: the same files with the same bytes and the same record.
    // Into a folder that holds a backup already it writes only with --replace.
    void backupIsTheMenusSet()
    {
        const QString menuMedia = folder(u"menu"_s);
        const QString cliMedia = folder(u"cli"_s);
        QVERIFY(menuBackup(menuMedia));
        const Run r = run({u"backup"_s, data(), cliMedia});
        QCOMPARE(r.status, 0);
        // Not a terminal: no progress line, only the closing one.
        QCOMPARE(r.err, u"%1 files backed up to '%2'.\n"_s.arg(shell::backupSet(data()).size()).arg(cliMedia));
        QVERIFY(filesIn(cliMedia).contains(shell::backupRecordName()));
        QCOMPARE(contentsOf(cliMedia), contentsOf(menuMedia));

        addCustomers(m_app.data, 1, {u"新しい顧客"_s});
        const QMap<QString, QByteArray> before = contentsOf(cliMedia);
        Run again = run({u"backup"_s, data(), cliMedia});
        QCOMPARE(again.status, 1);
        QVERIFY2(oneErrorLine(again) && again.err.contains(u"--replace"_s), qPrintable(again.err));
        QCOMPARE(contentsOf(cliMedia), before);
        again = run({u"backup"_s, data(), cliMedia, u"--replace"_s, u"-q"_s});
        QCOMPARE(again.status, 0);
        QCOMPARE(again.err, QString());
        QVERIFY(contentsOf(cliMedia) != before);
        QVERIFY(menuBackup(menuMedia));
        QCOMPARE(contentsOf(cliMedia), contentsOf(menuMedia));
    }

    // On a terminal the copy is one progress line rewritten in place before the closing line.
    void backupProgressOnATerminal()
    {
        if (QStandardPaths::findExecutable(u"script"_s).isEmpty())
            QSKIP("script (util-linux) gives the terminal");
        const QString media = folder(u"media"_s);
        QProcess terminal;
        terminal.setProcessEnvironment(environment(u"C.UTF-8"_s, m_env));
        // script runs the command on a terminal of its own; the command's output comes out of the terminal.
        terminal.start(u"script"_s,
                       {u"-qefc"_s, QStringLiteral(KURAMASU_CLI) + u" backup '"_s + data() + u"' '"_s + media + u"'"_s,
                        u"/dev/null"_s});
        QVERIFY(terminal.waitForFinished(120000));
        QCOMPARE(terminal.exitCode(), 0);
        const QString shown = QString::fromUtf8(terminal.readAllStandardOutput());
        QVERIFY2(shown.contains(u"\rbacking up 100%"_s), qPrintable(shown));
        QVERIFY2(shown.contains(u"files backed up to"_s), qPrintable(shown));
        QVERIFY(filesIn(media).contains(shell::backupRecordName()));
    }

    // A restore of that set gives the data back: over changed files with --replace, into a folder that lost
    // its files, and medium by medium with --more-media until the last.
    void restoreGivesTheDataBack()
    {
        const QString media = folder(u"media"_s);
        QCOMPARE(run({u"backup"_s, data(), media, u"-q"_s}).status, 0);
        const QMap<QString, QByteArray> backedUp = contentsOf(data());
        const QStringList group1 = namesOfGroup(m_app.data, 1);
        QCOMPARE(group1, (QStringList{u"佐藤花子"_s, u"山田太郎"_s}));

        addCustomers(m_app.data, 1, {u"あとで追加"_s});
        QVERIFY(QFile::remove(m_app.data.databasePath(3)));
        const QMap<QString, QByteArray> changed = contentsOf(data());
        Run r = run({u"restore"_s, data(), media});
        QCOMPARE(r.status, 1);
        QVERIFY2(oneErrorLine(r) && r.err.contains(u"--replace"_s), qPrintable(r.err));
        QCOMPARE(contentsOf(data()), changed);

        r = run({u"restore"_s, data(), media, u"--replace"_s});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, u"%1 files restored from '%2'.\n"_s.arg(shell::backupSet(media).size()).arg(media));
        QCOMPARE(contentsOf(data()), backedUp);
        QCOMPARE(namesOfGroup(m_app.data, 1), group1);
        QCOMPARE(namesOfGroup(m_app.data, 3), QStringList{u"鈴木"_s});

        for (const QString &name : filesIn(data()))
            QVERIFY(QFile::remove(data() + name));
        QCOMPARE(run({u"restore"_s, data(), media, u"-q"_s}).status, 0);
        QCOMPARE(contentsOf(data()), backedUp);

        // The first of two media: the data folder stays marked as being restored until the last one.
        r = run({u"restore"_s, data(), media, u"--replace"_s, u"--more-media"_s});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.contains(u"without --more-media"_s), qPrintable(r.err));
        QCOMPARE(shell::unfinishedRestoreFolder(data()), media);
        const Run refused = run({u"backup"_s, data(), folder(u"other"_s)});
        QCOMPARE(refused.status, 1);
        QVERIFY2(oneErrorLine(refused) && refused.err.contains(u"restore"_s), qPrintable(refused.err));
        QVERIFY(filesIn(folder(u"other"_s)).isEmpty());
        QCOMPARE(run({u"restore"_s, data(), media, u"--replace"_s, u"-q"_s}).status, 0);
        QCOMPARE(shell::unfinishedRestoreFolder(data()), QString());
        QCOMPARE(contentsOf(data()), backedUp);
    }

    // Only a complete set is restored: a backup cut off on the way, a set that lost a file or holds one cut
    // short is refused, and the data folder stays as it was.
    void anIncompleteSetIsRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("backup cut off") << u"cut off"_s;
        QTest::newRow("a file missing") << u"missing"_s;
        QTest::newRow("a file cut short") << u"short"_s;
    }
    void anIncompleteSetIsRefused()
    {
        QFETCH(QString, fault);
        const QString media = folder(u"media"_s);
        if (fault == u"cut off"_s) {
            QVERIFY(!menuBackup(media, 3));
        } else {
            QCOMPARE(run({u"backup"_s, data(), media, u"-q"_s}).status, 0);
            const QString file = media + storage::databaseFileName(1);
            if (fault == u"missing"_s) {
                QVERIFY(QFile::remove(file));
            } else {
                QFile f(file);
                QVERIFY(f.resize(f.size() - 1024));
            }
        }
        QVERIFY(filesIn(media).contains(shell::backupRecordName()));
        addCustomers(m_app.data, 1, {u"あとで追加"_s});
        const QMap<QString, QByteArray> before = contentsOf(data());

        const Run r = run({u"restore"_s, data(), media, u"--replace"_s});
        QCOMPARE(r.status, 1);
        QVERIFY2(oneErrorLine(r) && r.err.contains(u"is not complete"_s), qPrintable(r.err));
        QCOMPARE(contentsOf(data()), before);
        QCOMPARE(shell::unfinishedRestoreFolder(data()), QString());
    }

    // A file of a complete set whose bytes changed on the media is never put in place of the data's file; the
    // restore is said unfinished, and stays marked for the program's next start.
    void aDamagedCopyIsNotRestored()
    {
        const QString media = folder(u"media"_s);
        QCOMPARE(run({u"backup"_s, data(), media, u"-q"_s}).status, 0);
        QFile damaged(media + storage::databaseFileName(1));
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QVERIFY(damaged.seek(damaged.size() / 2));
        const char byte = damaged.peek(1).at(0);
        QVERIFY(damaged.putChar(char(byte ^ 0x5a)));
        damaged.close();
        addCustomers(m_app.data, 1, {u"あとで追加"_s});
        const QByteArray before = bytesOf(m_app.data.databasePath(1));

        const Run r = run({u"restore"_s, data(), media, u"--replace"_s});
        QCOMPARE(r.status, 1);
        QVERIFY2(oneErrorLine(r) && r.err.contains(storage::databaseFileName(1) + u" of the backup differs"_s),
                 qPrintable(r.err));
        QCOMPARE(bytesOf(m_app.data.databasePath(1)), before);
        QCOMPARE(shell::unfinishedRestoreFolder(data()), media);
        for (const QString &name : filesIn(data()))
            QVERIFY2(!name.endsWith(u".part"_s), qPrintable(name));
    }

    // Each command is refused while another installation holds a database file, or while the program works
    // on this installation, and changes nothing; with --wait it goes on once the holder lets go.
    void heldFilesAreWaitedFor_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("program"); // the program holds its lock, else another process a group file
        for (const QString &command : {u"backup"_s, u"restore"_s, u"convert"_s}) {
            QTest::newRow(qPrintable(command + u", a held file"_s)) << command << false;
            QTest::newRow(qPrintable(command + u", the program"_s)) << command << true;
        }
    }
    void heldFilesAreWaitedFor()
    {
        QFETCH(QString, command);
        QFETCH(bool, program);
        const QString media = folder(u"media"_s);
        QStringList arguments{command, data()};
        if (command == u"backup"_s) {
            arguments << media;
        } else if (command == u"restore"_s) {
            QCOMPARE(run({u"backup"_s, data(), media, u"-q"_s}).status, 0);
            addCustomers(m_app.data, 1, {u"あとで追加"_s});
            arguments << media << u"--replace"_s;
        } else {
            const QString previous = previousFolder(true);
            QVERIFY(!previous.isEmpty());
            arguments << previous;
        }
        const QMap<QString, QByteArray> dataBefore = contentsOf(data());
        const QMap<QString, QByteArray> mediaBefore = contentsOf(media);

        auto lock = std::make_unique<QLockFile>(data() + u"kuramasu.lock"_s);
        std::unique_ptr<HeldFile> held;
        if (program) {
            QVERIFY(lock->tryLock(0));
        } else {
            lock.reset();
            held = std::make_unique<HeldFile>(m_app.data.databasePath(3), m_app.data.password);
            QVERIFY(held->ready());
        }
        const Run r = run(arguments);
        QCOMPARE(r.status, 1);
        QVERIFY2(oneErrorLine(r), qPrintable(r.err));
        QVERIFY2(r.err.contains(program ? u"running"_s : storage::databaseFileName(3)), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QMap<QString, QByteArray> dataAfter = contentsOf(data());
        QCOMPARE(dataAfter.remove(u"kuramasu.lock"_s), program ? 1 : 0); // the running program's lock
        QCOMPARE(dataAfter, dataBefore);
        QCOMPARE(contentsOf(media), mediaBefore);

        QProcess waiting;
        waiting.setProcessEnvironment(environment(u"C.UTF-8"_s, m_env));
        waiting.start(QStringLiteral(KURAMASU_CLI), arguments + QStringList{u"--wait"_s, u"60"_s, u"-q"_s});
        QVERIFY(waiting.waitForStarted());
        QVERIFY(!waiting.waitForFinished(1500)); // still waiting for the holder
        lock.reset();
        held.reset();
        QVERIFY(waiting.waitForFinished(60000));
        QCOMPARE(waiting.exitCode(), 0);
        if (command == u"backup"_s)
            QVERIFY(filesIn(media).contains(shell::backupRecordName()));
        else if (command == u"restore"_s)
            QCOMPARE(namesOfGroup(m_app.data, 1), (QStringList{u"佐藤花子"_s, u"山田太郎"_s}));
        else
            QCOMPARE(namesOfGroup(m_app.data, 1), (QStringList{u"佐藤"_s, u"佐藤花子"_s, u"山田"_s, u"山田太郎"_s}));
    }

    // convert reports as the initial menu reports the same conversion (the same text, line by line) and
    // converts the same data; a failed step makes the status 1.
    void convertReportsAsTheMenu_data()
    {
        QTest::addColumn<bool>("withSettings");
        QTest::newRow("every step") << true;
        QTest::newRow("without the settings record") << false;
    }
    void convertReportsAsTheMenu()
    {
        QFETCH(bool, withSettings);
        const QString previous = previousFolder(withSettings);
        QVERIFY(!previous.isEmpty());
        TempDataFolder menuFolder;
        menuFolder.data().password = QString();
        QVERIFY(storage::loadStorageAtStartup(menuFolder.data()));
        platform::testing::reset();
        platform::testing::scriptAnswers({Answer::Ok});
        const exchange::ConversionReport report = shell::runConversion(menuFolder.data(), nullptr, previous);
        QCOMPARE(report.succeeded[size_t(exchange::ConversionStep::General)], withSettings);
        QVERIFY(report.succeeded[size_t(exchange::ConversionStep::Customers)]);
        const QList<platform::Message> shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);

        const Run r = run({u"convert"_s, data(), previous});
        QCOMPARE(r.status, withSettings ? 0 : 1);
        QCOMPARE(QString::fromUtf8(r.out), QString(shown[0].text).replace(u'\r', u'\n') + u'\n');
        if (withSettings)
            QCOMPARE(r.err, QString());
        else
            QVERIFY2(oneErrorLine(r) && r.err.contains(u"not converted"_s), qPrintable(r.err));

        storage::DataFolder converted;
        converted.password = QString();
        useFolder(converted, data());
        QVERIFY(storage::loadStorageAtStartup(converted));
        for (int group : {1, 2})
            QCOMPARE(converted.config.group(group).name, menuFolder.data().config.group(group).name);
        QCOMPARE(converted.config.group(2).name, u"支店"_s);
        QCOMPARE(namesOfGroup(converted, 1), (QStringList{u"佐藤"_s, u"佐藤花子"_s, u"山田"_s, u"山田太郎"_s}));
        QCOMPARE(namesOfGroup(menuFolder.data(), 1), (QStringList{u"佐藤"_s, u"山田"_s}));
    }

    // zipdb makes the file kuramasu-zipdb makes from the same list, says the same counts, and what is wrong.
    void zipdbMakesThePostalFile()
    {
        const QString list = QStringLiteral(KURAMASU_TEST_DATA) + u"/postal/KEN_ALL.CSV"_s;
        const QString out = folder(u"postal"_s);
        QProcess zipdb;
        zipdb.setProcessEnvironment(environment(u"ja_JP.UTF-8"_s));
        zipdb.start(QStringLiteral(KURAMASU_ZIPDB), {list, out + u"zip23.mde"_s});
        QVERIFY(zipdb.waitForFinished(120000));
        QCOMPARE(zipdb.exitCode(), 0);
        const QString said = QString::fromUtf8(zipdb.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts).last();
        QStringList fromZipdb;
        QVERIFY(exchange::addressesForZip(out + u"zip23.mde"_s, exchange::postalPasswordOf(out), u"1000001"_s, true,
                                          fromZipdb));
        QVERIFY(QFile::remove(out + u"zip23.mde"_s));

        Run r = run({u"zipdb"_s, list, u"--output"_s, out + u"zip23.mde"_s}, u"ja_JP.UTF-8"_s);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, said + u'\n');
        QVERIFY2(said.contains(u"書いた行"_s), qPrintable(said));
        QStringList found;
        QVERIFY(exchange::addressesForZip(out + u"zip23.mde"_s, exchange::postalPasswordOf(out), u"1000001"_s, true,
                                          found));
        QCOMPARE(found, QStringList{u"東京都千代田区千代田"_s});
        QCOMPARE(found, fromZipdb);

        r = run({u"zipdb"_s, out + u"KEN_ALL.CSV"_s, u"-o"_s, out + u"zip23.mde"_s});
        QCOMPARE(r.status, 1);
        QVERIFY2(oneErrorLine(r) && r.err.contains(u"KEN_ALL.CSV does not exist"_s), qPrintable(r.err));
        r = run({u"zipdb"_s, list, u"-o"_s, out + u"no/zip23.mde"_s});
        QCOMPARE(r.status, 1);
        QVERIFY2(oneErrorLine(r) && r.err.contains(u"does not exist"_s), qPrintable(r.err));
        QVERIFY(exchange::addressesForZip(out + u"zip23.mde"_s, exchange::postalPasswordOf(out), u"1000001"_s, true,
                                          found));
    }
};

QTEST_MAIN(TestCliMaintenance)
#include "tst_climaintenance.moc"
