#include "exchange/jetpipe.h"
#include "exchange/jetprocess.h"
#include "exchange/jetreader.h"
#include "jetwriter.h"
#include "previousdata.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace jetfixture;
using exchange::JetReadEnd;

Q_DECLARE_METATYPE(jetfixture::JetVersion)
Q_DECLARE_METATYPE(exchange::JetReadEnd)

namespace {

const QString kFake = QStringLiteral(KURAMASU_FAKE_JETREAD);
constexpr qint64 plentyOfMemory = qint64(2) * 1024 * 1024 * 1024;
const QString kDamaged = QStringLiteral(KURAMASU_TEST_DATA) + u"/jet/damaged-catalog.mdb"_s;

// The table of every kind of value, with a row of code page 932's own characters and an empty text.
Table valuesTable()
{
    Table t = kindsTable();
    t.rows.append({u"髙橋①～ｶﾅ"_s, 1, 2, 3.0, false, u""_s, u""_s});
    return t;
}

QList<QVariantList> decodeAll(const QByteArray &stream, int columns, bool *ok, int piece = 1 << 20)
{
    exchange::jetpipe::Decoder d(columns);
    bool fed = true;
    for (qsizetype at = 0; fed && at < stream.size(); at += piece)
        fed = d.feed(QByteArrayView(stream).sliced(at, std::min<qsizetype>(piece, stream.size() - at)));
    *ok = fed && d.finish();
    return d.rows();
}

} // namespace

class TestJetProcess : public QObject
{
    Q_OBJECT

private slots:
    // Through the helper a good file reads exactly as libmdb reads it in this process: the same values of
    // the same types, an empty text as the same empty text.
    void readsAsTheReaderInProcess_data()
    {
        QTest::addColumn<JetVersion>("version");
        QTest::newRow("Jet 4") << JetVersion::Jet4;
        QTest::newRow("Jet 3") << JetVersion::Jet3;
    }
    void readsAsTheReaderInProcess()
    {
        QFETCH(JetVersion, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"kinds.mdb"_s);
        QString error;
        QVERIFY2(writeJetFile(path, version, {valuesTable(), customerTable({{}})}, &error), qPrintable(error));
        const QStringList columns{u"qKey"_s, u"lNum"_s, u"iChk"_s, u"dAmt"_s, u"bYes"_s, u"qMemo"_s, u"qName"_s};
        exchange::JetRows here, apart;
        QVERIFY2(exchange::readJetTable(path, u"kinds"_s, columns, here, &error), qPrintable(error));
        QCOMPARE(exchange::readJetTableApart({}, path, u"kinds"_s, columns, apart, &error), JetReadEnd::Read);
        QCOMPARE(apart.columns, columns);
        QCOMPARE(apart.rows.size(), 5);
        QCOMPARE(apart.rows, here.rows);
        for (int r = 0; r < here.rows.size(); ++r)
            for (int c = 0; c < columns.size(); ++c) {
                QCOMPARE(apart.rows[r][c].typeId(), here.rows[r][c].typeId());
                QCOMPARE(apart.rows[r][c].isNull(), here.rows[r][c].isNull());
            }
        // What the reader refuses it refuses through the helper too, with its own words.
        QCOMPARE(exchange::readJetTableApart({}, path, u"cst"_s, {u"qStr25"_s}, apart, &error), JetReadEnd::Refused);
        QVERIFY2(error.contains(u"no column qStr25 in cst"_s), qPrintable(error));
        QCOMPARE(apart.rows.size(), 5);
    }

    // The damaged file crashes libmdb: the helper dies, the read fails and says so.
    void aDamagedFileEndsOnlyTheHelper()
    {
        exchange::JetRows rows;
        QString error;
        QCOMPARE(exchange::readJetTableApart({}, kDamaged, u"grp"_s, {u"qIdn"_s, u"lGrp"_s, u"qGrp"_s}, rows, &error),
                 JetReadEnd::Broke);
        QVERIFY2(error.startsWith(u"the reader of damaged-catalog.mdb (grp) crashed (signal 11"_s), qPrintable(error));
        QVERIFY(rows.rows.isEmpty());
    }

    // Each way a reader can go wrong ends in a failed read with a reason, never in a hang or a half table.
    void misbehavingReaders_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<qint64>("memory");
        QTest::addColumn<JetReadEnd>("end");
        QTest::addColumn<QString>("says");
        const qint64 plenty = plentyOfMemory;
        QTest::newRow("crash") << QByteArray("crash") << plenty << JetReadEnd::Broke << u"crashed (signal 6"_s;
        QTest::newRow("hang") << QByteArray("hang") << plenty << JetReadEnd::Broke
                              << u"was ended after 1 seconds without output"_s;
        // 512 MB is allowed by the default limit: the same reader under 128 MB dies.
        QTest::newRow("memory within the limit")
            << QByteArray("memory 536870912") << plenty << JetReadEnd::Read << QString();
        QTest::newRow("memory beyond the limit")
            << QByteArray("memory 536870912") << qint64(128) * 1024 * 1024 << JetReadEnd::Broke
            << u"crashed (signal 6; limits 600 s of processor time, 128 MB of memory)"_s;
        QTest::newRow("garbage") << QByteArray("garbage") << plenty << JetReadEnd::Broke
                                 << u"sent a broken stream: a frame of unknown kind 90"_s;
        QTest::newRow("bytes after the end") << QByteArray("trailing") << plenty << JetReadEnd::Broke
                                             << u"sent a broken stream: data after the end of the stream"_s;
        QTest::newRow("nothing sent") << QByteArray("quiet") << plenty << JetReadEnd::Broke
                                      << u"ended (exit code 0) with a broken stream"_s;
        QTest::newRow("failing exit status")
            << QByteArray("exit3") << plenty << JetReadEnd::Broke << u"ended with exit code 3"_s;
    }
    void misbehavingReaders()
    {
        QFETCH(QByteArray, mode);
        QFETCH(qint64, memory);
        QFETCH(JetReadEnd, end);
        QFETCH(QString, says);
        if (memory < plentyOfMemory && !exchange::jetReaderMemoryLimitApplies())
            QSKIP("a build with AddressSanitizer sets no address-space limit");
        QTemporaryDir dir;
        QFile order(dir.filePath(u"order.mdb"_s));
        QVERIFY(order.open(QIODevice::WriteOnly));
        order.write(mode);
        order.close();
        // Only the hanging reader is waited for briefly: the others may take a while on a busy machine
        // (filling 512 MB of memory is no output either).
        const int idleSeconds = mode == "hang" ? 1 : 60;
        exchange::JetReaderProcess reader{kFake, idleSeconds, 600, memory};
        exchange::JetRows rows;
        QString error;
        QCOMPARE(
            exchange::readJetTableApart(reader, order.fileName(), u"cst"_s, {u"qIdn"_s, u"qStr01"_s}, rows, &error),
            end);
        if (end == JetReadEnd::Read)
            QCOMPARE(rows.columns, (QStringList{u"qIdn"_s, u"qStr01"_s}));
        else
            QVERIFY2(error.contains(u"the reader of order.mdb (cst) "_s + says), qPrintable(error));
    }

    void aMissingHelperIsSaidSo()
    {
        QTemporaryDir dir;
        exchange::JetReaderProcess reader;
        reader.program = dir.filePath(u"no-such-reader"_s);
        exchange::JetRows rows;
        QString error;
        QCOMPARE(exchange::readJetTableApart(reader, kDamaged, u"grp"_s, {u"qIdn"_s}, rows, &error),
                 JetReadEnd::NotStarted);
        QVERIFY2(error.startsWith(reader.program + u" cannot be started"_s), qPrintable(error));
    }

    // The stream reads back whole however it is cut into pieces; a stream cut short anywhere, or with
    // one byte changed where the checks can see it, is refused.
    void streamRoundTripAndItsChecks()
    {
        const QList<QVariantList> rows{{u"髙橋"_s, qint64(-5), 0.5, true, historyText(20, u"来店"_s)},
                                       {QString(), qint64(1) << 40, -1e300, false, u"x"_s}};
        QByteArray stream = exchange::jetpipe::encodeStart(5);
        for (const QVariantList &row : rows)
            stream += exchange::jetpipe::encodeRow(row);
        stream += exchange::jetpipe::encodeEnd(rows.size());
        for (int piece : {1, 3, 7, 4096}) {
            bool ok = false;
            QCOMPARE(decodeAll(stream, 5, &ok, piece), rows);
            QVERIFY(ok);
        }
        for (qsizetype cut = 0; cut < stream.size(); ++cut) {
            bool ok = true;
            decodeAll(stream.first(cut), 5, &ok);
            QVERIFY2(!ok, qPrintable(u"cut at %1"_s.arg(cut)));
        }
        struct Change
        {
            const char *what;
            qsizetype at;
            char to;
        };
        const qsizetype firstRow = 4 + 9; // magic, header frame
        const qsizetype boolOfFirstRow = firstRow + 5 + 5 + 6 + 9 + 9 + 1;
        const QList<Change> changes{{"magic", 0, 'X'},
                                    {"column count", 4 + 5, 6},
                                    {"frame kind", firstRow, 'Q'},
                                    {"value kind", firstRow + 5, 'I'},
                                    {"yes/no value", boolOfFirstRow, 2},
                                    {"text not UTF-8", firstRow + 5 + 5, char(0xff)},
                                    {"text cut inside a character", firstRow + 5 + 5 + 5, char(0x20)},
                                    {"row count at the end", stream.size() - 8, 3}};
        for (const Change &c : changes) {
            QByteArray changed = stream;
            changed[c.at] = c.to;
            bool ok = true;
            decodeAll(changed, 5, &ok);
            QVERIFY2(!ok, c.what);
        }
        bool ok = true;
        decodeAll(stream, 4, &ok);
        QVERIFY2(!ok, "a stream of another column count");
    }
};

QTEST_GUILESS_MAIN(TestJetProcess)
#include "tst_jetprocess.moc"
