// Two installations on one data folder: a write prepared with the item definitions one installation
// loaded must not land in the slots of definitions the other has changed since.

#include "platform/clock.h"
#include "storage/bulkchange.h"
#include "storage/configstore.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/itemmove.h"
#include "storage/schema.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

#include "tempdatafolder.h"

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

QByteArray digestOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

QStringList basicCells(const QString &first, const QString &second)
{
    QStringList cells(kBasicItems);
    cells[0] = first;
    cells[1] = second;
    return cells;
}

CustomerRecord recordWith(const QString &id, const QString &first, const QString &second)
{
    CustomerRecord r = newCustomerRecord(id);
    const QStringList cells = basicCells(first, second);
    r.qClpAabStr = joinClip(cells.mid(0, kStringItems), ClipForm::Column);
    return r;
}

QString storedString(const DataFolder &data, int group, const QString &id, int slot)
{
    CustomerRecord r;
    if (loadCustomer(data, group, id, r) != CustomerLoad::Loaded)
        return u"<not loaded>"_s;
    return r.qStr[size_t(slot - 1)];
}

// What the other installation does meanwhile.
enum class Change { ItemMove, Heading, GroupClass };
// What this installation then writes.
enum class Write { Save, BulkChange, Import, ItemMove };

} // namespace

class TestStaleDefinitions : public QObject
{
    Q_OBJECT

private:
    // Installation A and B over one folder, both loaded; group 1 holds one customer "C1" whose string 1
    // is 名前 and string 2 紹介.
    struct Folder
    {
        TempDataFolder dir;
        DataFolder a;
        DataFolder b;
        QString id;
    };

    static void prepare(Folder &f)
    {
        QVERIFY(f.dir.isValid());
        QVERIFY(loadStorageAtStartup(f.dir.data()));
        useFolder(f.a, f.dir.path());
        useFolder(f.b, f.dir.path());
        QVERIFY(loadStorageAtStartup(f.a));
        QVERIFY(loadStorageAtStartup(f.b));
        CustomerRecord created;
        QVERIFY(createCustomerFile(f.a, 1, created));
        f.id = created.qIdu;
        CustomerRecord r = recordWith(f.id, u"名前"_s, u"紹介"_s);
        QVERIFY(saveCustomer(f.a, 1, r));
    }

    static void makeChange(DataFolder &a, Change what)
    {
        switch (what) {
        case Change::ItemMove: {
            // Strings 1 and 2 change places.
            ItemMove move = ItemMove::identity();
            move.strings[0] = 2;
            move.strings[1] = 1;
            QVERIFY(moveItems(a, 1, move));
            applyItemMove(a.config.items[0], move);
            break;
        }
        case Change::Heading:
            a.config.items[0].stringHeadings[0] = u"登録形態"_s;
            QVERIFY(saveItemDefinitions(a));
            break;
        case Change::GroupClass:
            a.config.groups[0].classNumber = 2;
            QVERIFY(saveGroups(a));
            break;
        }
    }

    static Result write(DataFolder &b, Write what, const QString &id, const QString &first, const QString &second)
    {
        switch (what) {
        case Write::Save: {
            CustomerRecord r = recordWith(id, first, second);
            return saveCustomer(b, 1, r);
        }
        case Write::BulkChange: {
            QList<BulkWrittenRow> written;
            QString error;
            switch (writeBulkChange(b, 1, {{1, id, basicCells(first, second)}}, true, written, nullptr, {}, &error)) {
            case BulkChangeResult::Written:
                return Result::done();
            case BulkChangeResult::DefinitionsChanged:
                return Result::definitionsChanged(error);
            default:
                return Result::failed(error);
            }
        }
        case Write::Import: {
            CustomerWriter writer;
            if (!writer.open(b, 1))
                return writer.definitionsChanged() ? Result::definitionsChanged(writer.errorText())
                                                   : Result::failed(writer.errorText());
            CustomerRecord r = recordWith(QString(), first, second);
            return Result::of(writer.add(r) && writer.commit(), writer.errorText());
        }
        case Write::ItemMove: {
            // Strings 1 and 3 change places, chosen in a window that showed b's definitions.
            ItemMove move = ItemMove::identity();
            move.strings[0] = 3;
            move.strings[2] = 1;
            const Result moved = moveItems(b, 1, move);
            if (moved)
                applyItemMove(b.config.items[0], move);
            return moved;
        }
        }
        return Result::failed(u"no such write"_s);
    }

private slots:
    void initTestCase() { platform::testing::setNow(QDateTime(QDate(2026, 12, 1), QTime(10, 0))); }

    void writeWithChangedDefinitionsWritesNothing_data()
    {
        QTest::addColumn<Write>("what");
        QTest::addColumn<Change>("change");
        const std::pair<const char *, Write> writes[] = {{"save", Write::Save},
                                                         {"bulk change", Write::BulkChange},
                                                         {"import", Write::Import},
                                                         {"item move", Write::ItemMove}};
        const std::pair<const char *, Change> changes[] = {
            {"after an item move", Change::ItemMove},
            {"after a heading changed", Change::Heading},
            {"after the group changed class", Change::GroupClass}};
        for (const auto &[writeName, w] : writes)
            for (const auto &[changeName, c] : changes)
                QTest::addRow("%s %s", writeName, changeName) << w << c;
    }
    // B prepared its write with the definitions it loaded; A changes them; B's write stores nothing and
    // says why, and once B has loaded the definitions again the same write goes through.
    void writeWithChangedDefinitionsWritesNothing()
    {
        QFETCH(Write, what);
        QFETCH(Change, change);
        Folder f;
        prepare(f);
        if (QTest::currentTestFailed())
            return;
        makeChange(f.a, change);
        if (QTest::currentTestFailed())
            return;
        const QByteArray before = digestOf(f.b.databasePath(1));
        const qint64 sizeBefore = QFile(f.b.databasePath(1)).size();
        const QByteArray commonBefore = digestOf(f.b.databasePath(0));

        const Result refused = write(f.b, what, f.id, u"新しい名前"_s, u"知人"_s);
        QVERIFY2(refused.definitionsHaveChanged(), qPrintable(refused.error()));
        QCOMPARE(QFile(f.b.databasePath(1)).size(), sizeBefore);
        QCOMPARE(digestOf(f.b.databasePath(1)), before);
        QCOMPARE(digestOf(f.b.databasePath(0)), commonBefore);

        QVERIFY(loadStorageAtStartup(f.b));
        const Result written = write(f.b, what, f.id, u"新しい名前"_s, u"知人"_s);
        QVERIFY2(written.ok(), qPrintable(written.error()));
    }

    // The refusal in the reported case: B edits 名前２ before A moves strings 1 and 2, then saves; after
    // the refresh B's save lands in the slots A's move gave the items.
    void saveAfterRefreshFollowsTheMove()
    {
        Folder f;
        prepare(f);
        if (QTest::currentTestFailed())
            return;
        makeChange(f.a, Change::ItemMove);
        QCOMPARE(storedString(f.a, 1, f.id, 1), u"紹介"_s);
        QCOMPARE(storedString(f.a, 1, f.id, 2), u"名前"_s);
        QVERIFY(write(f.b, Write::Save, f.id, u"名前"_s, u"知人"_s).definitionsHaveChanged());
        QCOMPARE(storedString(f.a, 1, f.id, 1), u"紹介"_s);
        QCOMPARE(storedString(f.a, 1, f.id, 2), u"名前"_s);
        // After the refresh B's screens show the items in their new slots.
        QVERIFY(loadStorageAtStartup(f.b));
        QVERIFY(write(f.b, Write::Save, f.id, u"知人"_s, u"名前"_s).ok());
        QCOMPARE(storedString(f.a, 1, f.id, 1), u"知人"_s);
        QCOMPARE(storedString(f.a, 1, f.id, 2), u"名前"_s);
    }

    // With nothing changed in between, of two saves of one customer file the later one wins.
    void laterSaveWins()
    {
        Folder f;
        prepare(f);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(write(f.a, Write::Save, f.id, u"Ａの名前"_s, u"Ａ"_s).ok());
        QVERIFY(write(f.b, Write::Save, f.id, u"Ｂの名前"_s, u"Ｂ"_s).ok());
        QCOMPARE(storedString(f.a, 1, f.id, 1), u"Ｂの名前"_s);
        QVERIFY(write(f.a, Write::Save, f.id, u"Ａの名前"_s, u"Ａ"_s).ok());
        QCOMPARE(storedString(f.b, 1, f.id, 2), u"Ａ"_s);
    }
};

QTEST_GUILESS_MAIN(TestStaleDefinitions)
#include "tst_staledefinitions.moc"
