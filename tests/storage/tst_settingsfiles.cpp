/*
 * Checks the two binary settings files byte by byte: where each value lies, what replaces a value
 * out of range, and how files that are short or cannot be opened behave. Most checks encode the
 * defaults, patch bytes at a fixed offset through the small put helpers, decode, and look at the
 * outcome. The offsets are written as literals on purpose, because the layout is a stored format
 * that must not shift when the structs change. Only the checks that save or load touch the disk,
 * each in its own temporary folder.
 */
#include "storage/settingsfiles.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>
#include <limits>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace storage;

namespace {
// Overwrites four bytes in place, little-endian; the array is not enlarged, so offset + 4 must lie
// within it.
void putLong(QByteArray &b, int offset, qint32 v)
{
    qToLittleEndian(v, b.data() + offset);
}
// The two-byte counterpart of putLong(). Using the four-byte one on such a field would also
// overwrite the field after it.
void putInteger(QByteArray &b, int offset, qint16 v)
{
    qToLittleEndian(v, b.data() + offset);
}
// The float's bits are copied into an integer of the same size, so that the byte order can be set
// without converting the value.
void putSingle(QByteArray &b, int offset, float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    qToLittleEndian(bits, b.data() + offset);
}
float singleAt(const QByteArray &b, int offset)
{
    const quint32 bits = qFromLittleEndian<quint32>(b.constData() + offset);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
qint32 longAt(const QByteArray &b, int offset)
{
    return qFromLittleEndian<qint32>(b.constData() + offset);
}
} // namespace

class TestSettingsFiles : public QObject
{
    Q_OBJECT

private slots:
    void newGeneralFileBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(generalSettingsFileName());
        QVERIFY(saveGeneralSettings(path, defaultGeneralSettings()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is 22 bytes with no padding: three longs (1, 50, 1), three two-byte flags at
        // -1, which means yes, and a final long 0. Hex 32 is the jump step of 50.
        QCOMPARE(f.readAll(), QByteArray::fromHex("01000000"
                                                  "32000000"
                                                  "01000000"
                                                  "ffff"
                                                  "ffff"
                                                  "ffff"
                                                  "00000000"));
    }

    void generalSubstitutions_data()
    {
        // Byte offset of the field: longs at 0, 4, 8 and 18, two-byte flags at 12, 14 and 16. The
        // width column must match, as it selects the helper that patches the bytes.
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("loaded");
        QTest::newRow("frozen columns 0 survive") << 0 << 4 << 0 << 0;
        QTest::newRow("frozen columns 13") << 0 << 4 << 13 << 1;
        QTest::newRow("jump step 0 loads as 10") << 4 << 4 << 0 << 10;
        QTest::newRow("jump step 1000 kept") << 4 << 4 << 1000 << 1000;
        QTest::newRow("start screen 5 loads as 1") << 8 << 4 << 5 << 1;
        QTest::newRow("start screen 4 kept") << 8 << 4 << 4 << 4;
        QTest::newRow("IME flag 0 kept") << 12 << 2 << 0 << 0;
        // Any non-zero flag is normalised to -1, so 1 and 2 both come back as -1 while 0 stays.
        QTest::newRow("IME flag 1 is yes") << 12 << 2 << 1 << -1;
        QTest::newRow("prefecture flag 2") << 14 << 2 << 2 << -1;
        QTest::newRow("full-width zip flag 0") << 16 << 2 << 0 << 0;
        QTest::newRow("notice days 8") << 18 << 4 << 8 << 0;
        QTest::newRow("notice days 7 kept") << 18 << 4 << 7 << 7;
    }
    void generalSubstitutions()
    {
        QFETCH(int, offset);
        QFETCH(int, width);
        QFETCH(int, stored);
        QFETCH(int, loaded);
        QByteArray bytes = encodeGeneralSettings(defaultGeneralSettings());
        if (width == 4)
            putLong(bytes, offset, stored);
        else
            putInteger(bytes, offset, qint16(stored));
        // Decoding and encoding again lets the result be read at the same offset, so one check
        // serves all fields without naming them.
        const QByteArray reencoded = encodeGeneralSettings(decodeGeneralSettings(bytes));
        const int value =
            width == 4 ? longAt(reencoded, offset) : qFromLittleEndian<qint16>(reencoded.constData() + offset);
        QCOMPARE(value, loaded);
    }

    void shortGeneralFileKeepsWhatItHolds()
    {
        // Ten bytes: two whole longs and half of the third. The half value 3 is not used, so the
        // start screen and the fields after it keep their defaults, while the stored 0 for the
        // frozen columns counts as a real value.
        QByteArray bytes = QByteArray::fromHex("00000000"
                                               "07000000"
                                               "0300"); // the start screen is cut short
        const GeneralSettings s = decodeGeneralSettings(bytes);
        QCOMPARE(s.frozenColumns, 0);
        QCOMPARE(s.jumpStep, 7);
        QCOMPARE(s.startScreen, 1);
        QCOMPARE(s.findImeOn, qint16(-1));
    }

    void installationDefaultsAtTheirOffsets()
    {
        const QByteArray b = encodeInstallationSettings(defaultInstallationSettings());
        QCOMPARE(b.size(), kInstallationSettingsSize);
        QCOMPARE(longAt(b, 0), 4);
        QCOMPARE(longAt(b, 4), 1);
        // The file name field is 480 bytes, padded with spaces and not with zeros.
        QCOMPARE(b.mid(8, 480), QByteArray(480, ' '));
        QCOMPARE(longAt(b, 488), 1);
        QCOMPARE(longAt(b, 492), 3);
        // Item 72, the last one: 496 + 142 = 638, and its two bytes end right where the sort keys
        // begin at 640.
        QCOMPARE(qFromLittleEndian<qint16>(b.constData() + 496 + 71 * 2), qint16(1));
        QCOMPARE(longAt(b, 640), 1);                           // list sort key 1 of class 1
        // The tables are stored with the class running fastest, eight classes to a step. Key k of
        // class c lies at 640 + 4 * (8 * (k - 1) + c - 1), so key 2 of class 1 is 8 longs after
        // key 1.
        QCOMPARE(longAt(b, 640 + 8 * 4), 2);                   // list sort key 2 of class 1
        QCOMPARE(longAt(b, 768 + 2 * 4), 2);                   // history sort key 1 of class 3
        QCOMPARE(longAt(b, 768 + 9 * 4), 3);                   // history sort key 2 of class 2
        // (964 - 896) / 4 = 17 = 2 * 8 + 1, hence the third column and the second class. In memory
        // the indexes are the other way round, class first.
        QCOMPARE(singleAt(b, 964), 9.57f);                     // list width of class 2, column 3
        QCOMPARE(singleAt(b, 896), 4.35f);                     // class 1, column 1
        QCOMPARE(singleAt(b, 896 + (61 * 8) * 4), 6.09f);      // class 1, column 62
        QCOMPARE(singleAt(b, 896 + (75 * 8 + 2) * 4), 11.31f); // class 3, column 76
        QCOMPARE(singleAt(b, 3328 + (3 * 8) * 4), 21.75f);     // history column 4
        QCOMPARE(singleAt(b, 3584 + (1 * 8) * 4), 21.75f);     // extended column 2
        QCOMPARE(singleAt(b, 3584 + (2 * 8) * 4), 5.22f);      // extended column 3
        QCOMPARE(longAt(b, 3936), 3);
        QCOMPARE(longAt(b, 3940), 0);
        QCOMPARE(qFromLittleEndian<qint16>(b.constData() + 3944), qint16(0));
    }

    void installationSubstitutions()
    {
        QByteArray b = encodeInstallationSettings(defaultInstallationSettings());
        // A width that is too small is raised to the minimum and does not return to its default,
        // which is 9.57 for this column.
        putSingle(b, 964, 1.0f);         // list width class 2 column 3
        putSingle(b, 3328, 0.0f);        // history width class 1 column 1
        // Sort keys, orders and single settings out of range go back to the default of that very
        // field: history key 1 becomes 2, and key 2 below becomes 3.
        putLong(b, 768, 9);              // history sort key 1 of class 1
        putLong(b, 768 + 8 * 4, 0);      // history sort key 2 of class 1
        putLong(b, 640 + 8 * 4 + 4, 77); // list sort key 2 of class 2
        putLong(b, 704, 3);              // list sort order
        putLong(b, 0, 8);                // image size
        putLong(b, 4, 2);                // master learning
        putInteger(b, 496, 5);           // exchange item 1
        putLong(b, 3936, 15);            // print output kind
        putLong(b, 3940, 7);             // preview zoom
        // The counter-example in this list: -1 is a legal yes and must come through unchanged,
        // although the default is 0.
        putInteger(b, 3944, -1);         // ignore individual settings: yes is valid
        const InstallationSettings s = decodeInstallationSettings(b);
        QCOMPARE(s.listWidths[1][2], kMinimumColumnWidth);
        QCOMPARE(s.historyWidths[0][0], kMinimumColumnWidth);
        QCOMPARE(s.historySortKeys[0][0], 2);
        QCOMPARE(s.historySortKeys[0][1], 3);
        QCOMPARE(s.listSortKeys[1][1], 2);
        QCOMPARE(s.listSortOrders[0][0], 1);
        QCOMPARE(s.imageSizeStep, 4);
        QCOMPARE(s.masterLearning, 1);
        QCOMPARE(s.exchangeItems[0], qint16(1));
        QCOMPARE(s.printOutputKind, 3);
        QCOMPARE(s.previewZoom, 0);
        QCOMPARE(s.ignoreIndividualSettings, qint16(-1));
    }

    // Widths that are not numbers or out of all proportion never reach the grids (a width of +inf once
    // shrank every list column to one pixel and was written back at every end).
    void columnWidthsAreBounded_data()
    {
        QTest::addColumn<float>("stored");
        QTest::addColumn<float>("read");
        QTest::newRow("+inf") << std::numeric_limits<float>::infinity() << kMaximumColumnWidth;
        QTest::newRow("1e30") << 1e30f << kMaximumColumnWidth;
        QTest::newRow("-inf") << -std::numeric_limits<float>::infinity() << kMinimumColumnWidth;
        // NaN compares false with everything, so plain limit comparisons can let it pass; it has
        // to end up at the minimum.
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << kMinimumColumnWidth;
        QTest::newRow("just below the minimum") << 2.6f << kMinimumColumnWidth;
        QTest::newRow("the maximum itself") << kMaximumColumnWidth << kMaximumColumnWidth;
        QTest::newRow("an ordinary width") << 20.5f << 20.5f;
    }
    void columnWidthsAreBounded()
    {
        QFETCH(float, stored);
        QFETCH(float, read);
        QByteArray b = encodeInstallationSettings(defaultInstallationSettings());
        // All three offsets are in class 2. List index 41 = 5 * 8 + 1 is column 6, history index 9
        // is column 2 and extended index 17 is column 3, which are the elements read below.
        for (int offset : {896 + 4 * (8 * 5 + 1), 3328 + 4 * 9, 3584 + 4 * 17}) // list, history, extended
            putSingle(b, offset, stored);
        const InstallationSettings s = decodeInstallationSettings(b);
        QCOMPARE(s.listWidths[1][5], read);
        QCOMPARE(s.historyWidths[1][1], read);
        QCOMPARE(s.extendedWidths[1][2], read);
    }

    void exchangeFileNameInCp932()
    {
        InstallationSettings s = defaultInstallationSettings();
        s.exchangeFileName = u"/home/利用者/顧客一覧.txt"_s;
        QByteArray b = encodeInstallationSettings(s);
        QStringEncoder enc("Shift_JIS");
        const QByteArray sjis = enc.encode(s.exchangeFileName);
        QCOMPARE(b.mid(8, sjis.size()), sjis);
        // The byte right after the name is already padding, so no terminator is stored.
        QCOMPARE(b.at(8 + sjis.size()), ' ');
        QCOMPARE(decodeInstallationSettings(b).exchangeFileName, s.exchangeFileName);

        // A name longer than the field is cut at a character boundary: 241 double-byte characters
        // after one single-byte character leave 239 characters and one padding space.
        s.exchangeFileName = u"a"_s + QString(241, QChar(0x9867));
        b = encodeInstallationSettings(s);
        QCOMPARE(b.size(), kInstallationSettingsSize);
        QCOMPARE(b.at(8 + 479), ' ');
        QCOMPARE(decodeInstallationSettings(b).exchangeFileName, u"a"_s + QString(239, QChar(0x9867)));
    }

    void roundTripThroughTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(installationSettingsFileName());
        InstallationSettings s = defaultInstallationSettings();
        // Changes three tables away from their defaults, the width in the last list column, so
        // that equality after loading cannot come from defaults alone.
        s.listWidths[2][75] = 20.5f;
        s.exchangeItems[40] = 0;
        s.historySortOrders[1][1] = 2;
        QVERIFY(saveInstallationSettings(path, s));
        QCOMPARE(QFileInfo(path).size(), qint64(kInstallationSettingsSize));
        InstallationSettings loaded;
        QVERIFY(loadInstallationSettings(path, &loaded));
        QVERIFY(loaded == s);

        // A save that cannot be written reports failure and leaves the old file alone.
        QVERIFY(!saveInstallationSettings(dir.filePath(u"missing/mlx30x.dt2"_s), s));
        GeneralSettings g;
        QVERIFY(!loadGeneralSettings(dir.filePath(u"none.dt1"_s), &g));

        // A failure is one the retry question is asked for, with the system's words for the log; a failed
        // load leaves the settings as they were.
        const Result unwritten = saveInstallationSettings(dir.filePath(u"missing/mlx30x.dt2"_s), s);
        QCOMPARE(unwritten.status(), Result::Status::Failed);
        QVERIFY(!unwritten.error().isEmpty());
        // Differs from the default step of 50, so a failed load that reset the settings would be
        // noticed below.
        g.jumpStep = 7;
        const Result unread = loadGeneralSettings(dir.filePath(u"none.dt1"_s), &g);
        QCOMPARE(unread.status(), Result::Status::Failed);
        QVERIFY(!unread.error().isEmpty());
        QCOMPARE(g.jumpStep, 7);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
