/*
 * Builds small Jet databases with the fixture writer, reads them back through
 * exchange::readJetTable and compares the result cell by cell. One check holds the values against
 * a list written out by hand, another against the JSON that mdb-reader prints for the same file
 * under Node. Every test makes its files in a QTemporaryDir of its own, so no test depends on
 * another having run. The remaining checks cover refused reads and the search for a file name in
 * another letter case.
 */
#include "exchange/jetreader.h"
#include "jetwriter.h"
#include "previousdata.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace jetfixture;

// The data tables carry the version inside a QVariant, from addColumn to QFETCH, which needs the
// enum known as a meta type. The macro specialises a Qt template and so has to stand outside any
// namespace.
Q_DECLARE_METATYPE(jetfixture::JetVersion)

namespace {

// The same value as mdb-reader gives it (a null text as an empty one, a null number as 0).
bool sameValue(const QVariant &ours, const QJsonValue &theirs)
{
    // Our side's type picks the comparison, because JSON has one number type for integers and
    // doubles alike. A null is accepted for texts and numbers but not for Bool, where isBool()
    // fails on it.
    switch (ours.typeId()) {
    case QMetaType::QString:
        return ours.toString() == (theirs.isNull() ? QString() : theirs.toString());
    case QMetaType::Bool:
        return theirs.isBool() && ours.toBool() == theirs.toBool();
    default:
        return (theirs.isNull() ? 0.0 : theirs.toDouble()) == ours.toDouble() && (theirs.isNull() || theirs.isDouble());
    }
}

} // namespace

class TestJetReader : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryKindOfValue_data()
    {
        QTest::addColumn<JetVersion>("version");
        QTest::newRow("Jet 4") << JetVersion::Jet4;
        QTest::newRow("Jet 3, code page 932") << JetVersion::Jet3;
    }
    void readsEveryKindOfValue()
    {
        QFETCH(JetVersion, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"kinds.mdb"_s);
        QString error;
        const Table t = kindsTable();
        QVERIFY2(writeJetFile(path, version, {t}, &error), qPrintable(error));

        exchange::JetRows rows;
        // The cells of each row read come in the order of this list, and `expected` below is
        // written in the same order. The table is asked for as KINDS here and as kinds in
        // errorsSayWhat(), from the same kindsTable(), so the letter case of a table name must not
        // matter.
        const QStringList columns{u"qKey"_s, u"LNUM"_s, u"iChk"_s, u"dAmt"_s, u"bYes"_s, u"qMemo"_s, u"qName"_s};
        QVERIFY2(exchange::readJetTable(path, u"KINDS"_s, columns, rows, &error), qPrintable(error));
        QCOMPARE(rows.columns, columns);
        // Has to pass before the loops below, which index the rows unchecked; QCOMPARE leaves the
        // function when it fails.
        QCOMPARE(rows.rows.size(), 4);
        // Stored order, not key order; nulls as empty texts, 0 and false.
        const QList<QVariantList> expected{
            {u"0000000000000002"_s, 2147483647LL, -32768LL, 1234.5678, true, u"短い覚書"_s, u"山田　太郎"_s},
            {u"0000000000000001"_s, -1LL, 1LL, -0.1, false, historyText(300, u"来店・ご購入 "_s), u"abc"_s},
            {u"0000000000000003"_s, 0LL, 0LL, 0.0, false, QString(), QString()},
            {u"0000000000000004"_s, 7LL, 0LL, 0.0, true, historyText(40, u"x"_s), QString()}};
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < columns.size(); ++c)
                QVERIFY2(rows.rows[r][c] == expected[r][c],
                         qPrintable(u"row %1 column %2: %3"_s.arg(r).arg(columns[c], rows.rows[r][c].toString())));
    }

    void manyRowsSpanPagesAndMaps()
    {
        // Enough pages that the usage map needs its indirect form.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"many.mdb"_s);
        Table t{u"mas"_s, {{u"lKnd"_s, ColumnType::Long, 0}, {u"qStr"_s, ColumnType::Memo, 0}}, {}};
        // The number at the end makes each memo unique, so a memo fetched from another row's place
        // would not compare equal.
        for (int i = 0; i < 3000; ++i)
            t.rows.append({i, historyText(60, u"項目"_s) + QString::number(i)});
        QVERIFY(writeJetFile(path, JetVersion::Jet4, {t}));
        exchange::JetRows rows;
        QVERIFY(exchange::readJetTable(path, u"mas"_s, {u"lKnd"_s, u"qStr"_s}, rows));
        QCOMPARE(rows.rows.size(), 3000);
        // Samples seven rows spread over the file: 0, 499, 998 and so on up to 2994.
        for (int i = 0; i < 3000; i += 499) {
            QCOMPARE(rows.rows[i][0].toLongLong(), i);
            QCOMPARE(rows.rows[i][1].toString(), historyText(60, u"項目"_s) + QString::number(i));
        }
    }

    void errorsSayWhat()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"grp.mdb"_s);
        QVERIFY(writeJetFile(path, JetVersion::Jet4, {kindsTable()}));
        exchange::JetRows rows;
        QString error;
        QVERIFY(!exchange::readJetTable(path, u"cst"_s, {u"qKey"_s}, rows, &error));
        QVERIFY(error.contains(u"no table cst"_s));
        // One unknown column fails the whole read, although qKey beside it exists, and the message
        // names the unknown one.
        QVERIFY(!exchange::readJetTable(path, u"kinds"_s, {u"qKey"_s, u"qStr25"_s}, rows, &error));
        QVERIFY(error.contains(u"no column qStr25"_s));
        QFile junk(dir.filePath(u"junk.mdb"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // As long as one Jet 4 page, so the file is refused for its content and not for being too
        // short to hold a page.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY(!exchange::readJetTable(junk.fileName(), u"kinds"_s, {u"qKey"_s}, rows, &error));
        QVERIFY(!exchange::readJetTable(dir.filePath(u"missing.mdb"_s), u"kinds"_s, {u"qKey"_s}, rows, &error));
        // The same `rows` went through all four failed reads; none of them may leave anything in
        // it.
        QVERIFY(rows.rows.isEmpty());
    }

    // The files read the same through libmdb and through mdb-reader, a reader of its own (JavaScript).
    void readsTheSameAsMdbReader_data()
    {
        QTest::addColumn<JetVersion>("version");
        QTest::newRow("Jet 4") << JetVersion::Jet4;
        // mdb-reader reads Jet 3 texts as code page 1252: this file holds ASCII texts only.
        QTest::newRow("Jet 3") << JetVersion::Jet3;
    }
    void readsTheSameAsMdbReader()
    {
        QFETCH(JetVersion, version);
        const QString node = QStandardPaths::findExecutable(u"node"_s);
        // A missing node skips the test, but node without mdb-reader fails it below, since that
        // can be put right with the script named there.
        if (node.isEmpty())
            QSKIP("node is not installed");
        const QString script = QStringLiteral(KURAMASU_MDB_READER_DIR) + u"/dump.mjs"_s;
        QVERIFY2(QFile::exists(QStringLiteral(KURAMASU_MDB_READER_DIR) + u"/node_modules/mdb-reader/package.json"_s),
                 "mdb-reader is not installed: run scripts/install-deps.sh");

        const bool ascii = version == JetVersion::Jet3;
        auto text = [ascii](const QString &japanese, const QString &latin) { return ascii ? latin : japanese; };
        PreviousCustomer c;
        c.qIdn = u"0000000000000001"_s;
        c.strings = {text(u"山田太郎"_s, u"Yamada"_s), QString(), text(u"東京都"_s, u"Tokyo"_s)};
        c.numbers = {1234.5, -0.25};
        c.dates = {20040501};
        c.checks = {1, 0, -1};
        c.updated = 20040615;
        c.historySum = 3000;
        c.historyRows = 300;
        c.history = {historyText(300, u"1"_s), historyText(300, u"2004/01/"_s),
                     historyText(300, text(u"来店"_s, u"visit"_s))};
        c.images = {u"C:\\img\\0.jpg"_s};
        c.memo = text(u"覚書"_s, u"memo"_s);
        // Has nothing but its key set, so the unset fields of a customer are compared between the
        // two readers too.
        PreviousCustomer empty;
        empty.qIdn = u"0000000000000002"_s;
        Table kinds = kindsTable();
        // toLatin1() and toUtf8() give the same bytes for pure ASCII only: 覚書 becomes two question
        // marks in the one and six bytes in the other. Such a text is replaced by "text of 2
        // characters", which still differs with the length of the original.
        if (ascii)
            for (QVariantList &row : kinds.rows)
                for (QVariant &v : row)
                    if (v.typeId() == QMetaType::QString && v.toString().toLatin1() != v.toString().toUtf8())
                        v = u"text of %1 characters"_s.arg(v.toString().size());
        const QList<Table> tables{kinds, customerTable({c, empty}),
                                  groupTable({{u"0000000000000001"_s, 1, text(u"本店"_s, u"Main"_s)}}),
                                  masterTable({{u"0000000000000001"_s, 1001, text(u"候補"_s, u"entry"_s)}})};
        QTemporaryDir dir;
        const QString path = dir.filePath(u"cross.mdb"_s);
        QString error;
        QVERIFY2(writeJetFile(path, version, tables, &error), qPrintable(error));

        QStringList names;
        for (const Table &t : tables)
            names << t.name;
        QProcess process;
        process.start(node, QStringList{script, path} + names);
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        // Output that is no JSON ends as an empty object, every table then as an empty array, and
        // the row count below reports it.
        const QJsonObject theirs = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        for (const Table &t : tables) {
            QStringList columns;
            for (const Column &col : t.columns)
                columns << col.name;
            exchange::JetRows ours;
            QVERIFY2(exchange::readJetTable(path, t.name, columns, ours, &error), qPrintable(error));
            const QJsonArray rows = theirs.value(t.name).toArray();
            // Both counts are checked first because the loops index both sides by the same r.
            // mdb-reader's rows are objects keyed by column name, ours are lists in the order of
            // `columns`.
            QCOMPARE(rows.size(), t.rows.size());
            QCOMPARE(ours.rows.size(), t.rows.size());
            for (int r = 0; r < rows.size(); ++r)
                for (int i = 0; i < columns.size(); ++i)
                    QVERIFY2(sameValue(ours.rows[r][i], rows[r].toObject().value(columns[i])),
                             qPrintable(t.name + u" row %1 "_s.arg(r) + columns[i]));
        }
    }

    void fileNamesIgnoreCase()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(u"MLX20_03.MDB"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The path comes back with the name as it is on disk, not as it was asked for; no match
        // gives an empty string.
        QCOMPARE(exchange::findFileIgnoringCase(dir.path(), u"mlx20_03.mdb"_s), dir.filePath(u"MLX20_03.MDB"_s));
        QCOMPARE(exchange::findFileIgnoringCase(dir.path(), u"mlx20_04.mdb"_s), QString());
    }
};

// No window is needed, so a QCoreApplication will do, which also serves QProcess.
QTEST_GUILESS_MAIN(TestJetReader)
#include "tst_jetreader.moc"
