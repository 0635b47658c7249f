#include "storage/configstore.h"
#include "storage/datastore.h"
#include "storage/dispatch.h"
#include "storage/initialvaluesstore.h"
#include "storage/startup.h"

#include "platform/errors.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "tempdatafolder.h"

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the CommonDatabase and the general settings file hold, read into a fresh memory.
struct Stored
{
    Configuration config;
    GeneralSettings general;
};

Stored readBack(const DataFolder &data)
{
    DataFolder fresh = data;
    fresh.setConfigurationDefaults();
    Stored s;
    if (load(fresh, u"db1"_s) && load(fresh, u"dt1"_s)) {
        s.config = fresh.config;
        s.general = fresh.general;
    }
    return s;
}

} // namespace

// Saving the copies the settings windows edit: memory stays as it is, the stores change together or not
// at all.
class TestConfigSave : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    DataFolder m_data;

    GeneralSettings changedGeneral() const
    {
        GeneralSettings g;
        g.frozenColumns = 0;
        g.jumpStep = 1;
        g.startScreen = 4;
        g.findImeOn = 0;
        g.addPrefecture = -1;
        g.fullWidthZip = 0;
        g.noticeDays = 7;
        return g;
    }

private slots:
    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
        m_dir = std::make_unique<QTemporaryDir>();
        useFolder(m_data, m_dir->path() + u'/');
        QVERIFY(loadStorageAtStartup(m_data, {{}, {}, platform::askRetryOnFileError}));
    }

    void initialValuesAreStoredTogether()
    {
        const DataFolder memory = m_data;
        auto classes = memory.config.classes;
        auto groups = memory.config.groups;
        classes[2].name = u"会員クラス"_s;
        groups[1].classNumber = 3;
        groups[1].name = u"ああああああああああああああああああああ"_s; // 20 full-width characters
        const GeneralSettings general = changedGeneral();
        QVERIFY(saveInitialValues(m_data.database(0), m_data.generalSettingsPath(), general, classes, groups));
        QVERIFY(m_data.config == memory.config);
        QVERIFY(m_data.general == memory.general);

        const Stored stored = readBack(m_data);
        QVERIFY(stored.config.classes == classes);
        QVERIFY(stored.config.groups == groups);
        QVERIFY(stored.general == general);
        // Frozen columns 0 and a jump step of 1, byte for byte.
        QCOMPARE(fileBytes(m_data.generalSettingsPath()), QByteArray::fromHex("00000000"
                                                                              "01000000"
                                                                              "04000000"
                                                                              "0000"
                                                                              "ffff"
                                                                              "0000"
                                                                              "07000000"));
    }

    // A group name the table cannot take fails the save after the class names were written: neither is
    // stored, and the general settings file keeps its bytes.
    void classesAndGroupsShareOneTransaction()
    {
        const QByteArray dt1 = fileBytes(m_data.generalSettingsPath());
        auto classes = m_data.config.classes;
        auto groups = m_data.config.groups;
        classes[0].name = u"変更した名前"_s;
        groups[9].name = QString(81, u'x'); // Text(80)
        QVERIFY(
            !saveInitialValues(m_data.database(0), m_data.generalSettingsPath(), changedGeneral(), classes, groups));
        const Stored stored = readBack(m_data);
        QCOMPARE(stored.config.classes[0].name, u"＜クラス－１＞"_s);
        QVERIFY(stored.config.groups == defaultConfiguration().groups);
        QCOMPARE(fileBytes(m_data.generalSettingsPath()), dt1);
    }

    // The settings file cannot be written (its folder is gone): the rows written before are rolled back.
    void settingsFileFailureRollsBackTheRows()
    {
        auto classes = m_data.config.classes;
        classes[1].name = u"変更"_s;
        const QString unreachable = m_dir->filePath(u"gone/mlx30x.dt1"_s);
        QVERIFY(!saveInitialValues(m_data.database(0), unreachable, changedGeneral(), classes, m_data.config.groups));
        QVERIFY(!QFile::exists(unreachable));
        QCOMPARE(readBack(m_data).config.classes[1].name, u"＜クラス－２＞"_s);
    }

    // Another process holds the CommonDatabase: nothing is written, the settings file included.
    void heldDatabaseChangesNothing()
    {
        const QByteArray dt1 = fileBytes(m_data.generalSettingsPath());
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER), {m_data.databasePath(0), m_data.password, u"exclusive"_s});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
        auto classes = m_data.config.classes;
        classes[0].name = u"変更"_s;
        QVERIFY(!saveInitialValues(m_data.database(0), m_data.generalSettingsPath(), changedGeneral(), classes,
                                   m_data.config.groups));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(fileBytes(m_data.generalSettingsPath()), dt1);
        QCOMPARE(readBack(m_data).config.classes[0].name, u"＜クラス－１＞"_s);
    }

    // A failed load or save says why in the engine's words, for the log, and is one the retry question is
    // asked for; a transaction of several steps returns the failing step's description.
    void failureCarriesTheEnginesDescription()
    {
        auto groups = m_data.config.groups;
        groups[9].name = QString(81, u'x'); // Text(80)
        const Result refused = writeGroups(m_data.database(0), groups);
        QCOMPARE(refused.status(), Result::Status::Failed);
        QVERIFY(!refused.error().isEmpty());
        QCOMPARE(saveClassesAndGroups(m_data.database(0), m_data.config.classes, groups).error(), refused.error());

        DataFolder locked = m_data;
        locked.password = u"違う鍵"_s;
        const Configuration before = locked.config;
        const Result unread = loadClasses(locked);
        QCOMPARE(unread.status(), Result::Status::Failed);
        QVERIFY(!unread.error().isEmpty());
        QVERIFY(!unread.error().contains(locked.password));
        QVERIFY(locked.config == before);
    }

    // The item definitions given are stored, memory keeps its own.
    void itemDefinitionsOfACopy()
    {
        const Configuration memory = m_data.config;
        auto items = memory.items;
        items[2].stringHeadings[0] = u"会員番号"_s;
        items[0].uniqueItem = 39;
        QVERIFY(writeItemDefinitions(m_data.database(0), items));
        QVERIFY(m_data.config == memory);
        QVERIFY(readBack(m_data).config.items == items);
    }
};

QTEST_GUILESS_MAIN(TestConfigSave)
#include "tst_configsave.moc"
