/*
 * Runs the storage engine through its public calls on real files: it creates them, opens them with
 * and without a password, writes through cursors, prepared updates and row inserts, and reads the
 * result back. Every test starts in a new temporary directory, usually filled by one of two
 * helpers that return the path of a closed file, or an empty path on failure. Where the engine
 * offers two ways to the same end, the cursor's result is the reference for the other one. Tests
 * about transactions compare a snapshot of the whole table taken before with one taken after. Key
 * derivation, locking and foreign writes are checked from outside, with a counter, a second
 * process and the sqlcipher shell.
 */
#include "storage/engine.h"
#include "storage/keyderivation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#include "storedrows.h"

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

const QString password = u"tzq58vne"_s;

// Makes one field for each number from "from" to "to", both included, padded with zeros to the
// given width: 4 to 7 with width 1 gives bImeAah4 to bImeAah7, and width 2 gives bImeStr01. A
// "from" above "to" gives an empty list. The make pointer fits factories that take nothing but a
// name.
QList<Field> numbered(const QString &prefix, int from, int to, int width, Field (*make)(const QString &))
{
    QList<Field> out;
    for (int i = from; i <= to; ++i)
        out.append(make(prefix + QString::number(i).rightJustified(width, u'0')));
    return out;
}

// Separate from numbered because Field::text also takes a size and so does not fit that function
// pointer. Every field of the run gets the same size.
QList<Field> numberedText(const QString &prefix, int from, int to, int width, int size)
{
    QList<Field> out;
    for (int i = from; i <= to; ++i)
        out.append(Field::text(prefix + QString::number(i).rightJustified(width, u'0'), size));
    return out;
}

// For names that follow no numbering; the fields keep the order of the list, which matters because
// definitions are later compared field by field.
QList<Field> named(const QStringList &names, Field (*make)(const QString &))
{
    QList<Field> out;
    for (const QString &n : names)
        out.append(make(n));
    return out;
}

// The tables of the common file and of a group file, field by field.
QList<TableDefinition> programSchema()
{
    // The first field of all six tables and the first field of each of their indexes.
    const Field qIdu = Field::text(u"qIdu"_s, 12);
    QList<TableDefinition> tables;
    tables.append({u"TblCla"_s,
                   {qIdu, Field::longInt(u"lCla"_s), Field::text(u"qCla"_s, 80)},
                   {u"qIdulClaIDX"_s, {u"qIdu"_s, u"lCla"_s}}});
    tables.append({u"TblGrp"_s,
                   {qIdu, Field::longInt(u"lCla"_s), Field::longInt(u"lGrp"_s), Field::text(u"qGrp"_s, 80)},
                   {u"qIdulGrpIDX"_s, {u"qIdu"_s, u"lGrp"_s}}});

    QList<Field> hed{qIdu, Field::longInt(u"lCla"_s)};
    // The kinds are compared as text through QStringView, since comparing the bare pointers would
    // not compare the letters. Str gives 36 fields and the other three 12 each, so the loop adds
    // 36 + 3 * 12 = 72 fields, qHedStr01 to qHedChk12.
    for (const char16_t *kind : {u"Str", u"Num", u"Dte", u"Chk"})
        hed += numberedText(u"qHed"_s + QStringView(kind).toString(), 1, QStringView(kind) == u"Str" ? 36 : 12, 2, 40);
    hed += numberedText(u"qHedAah"_s, 1, 8, 1, 40);
    hed += numbered(u"qClpHedAae"_s, 1, 4, 1, Field::memo);
    hed += numbered(u"bImeStr"_s, 1, 36, 2, Field::boolean);
    hed += numbered(u"bImeAah"_s, 4, 7, 1, Field::boolean);
    hed += Field::memo(u"qClpImeAae"_s);
    hed += numbered(u"bCmaNum"_s, 1, 12, 2, Field::boolean);
    hed += Field::boolean(u"bCmaAah"_s);
    hed += Field::memo(u"qClpCmaAae"_s);
    hed += numbered(u"lKtaNum"_s, 1, 12, 2, Field::longInt);
    hed += Field::longInt(u"lKtaAah"_s);
    hed += Field::memo(u"qClpKtaAae"_s);
    hed += numbered(u"bAaeHed"_s, 2, 4, 1, Field::boolean);
    hed += named({u"lHedUnique"_s, u"lHedZip"_s, u"lHedAdr"_s, u"lHedSir1"_s, u"lHedSir2"_s, u"lHedSir3"_s,
                  u"lHedMail"_s, u"lHedUrl"_s, u"lHedSchedule"_s},
                 Field::longInt);
    hed += Field::memo(u"qExtra"_s);
    // The index has the same name as that of TblCla on purpose. SQLite wants index names unique
    // within a database, so the engine has to keep the two apart, and schemaReadsBack checks that
    // it does.
    tables.append({u"TblHed"_s, hed, {u"qIdulClaIDX"_s, {u"qIdu"_s, u"lCla"_s}}});

    QList<Field> prs{qIdu, Field::text(u"qFntNme"_s, 12)};
    prs += named({u"iPrvTak"_s, u"iPrvZip"_s, u"iZipNum"_s}, Field::integer);
    prs += numberedText(u"qSir"_s, 1, 3, 1, 40);
    prs += numberedText(u"qNme"_s, 1, 14, 2, 40);
    prs += numbered(u"qClp1"_s, 1, 14, 2, Field::memo);
    prs += numbered(u"qClp2"_s, 1, 14, 2, Field::memo);
    prs += Field::longInt(u"lDteUpd"_s);
    prs += Field::memo(u"qExtra"_s);
    tables.append({u"TblPrs"_s, prs, {u"qIduIDX"_s, {u"qIdu"_s}}});

    tables.append({u"TblMas"_s,
                   {qIdu, Field::longInt(u"lKnd"_s), Field::longInt(u"lRowS"_s), Field::memo(u"qClp"_s),
                    Field::memo(u"qExtra"_s)},
                   {u"qIdulKndIDX"_s, {u"qIdu"_s, u"lKnd"_s}}});

    QList<Field> cst{qIdu, Field::memo(u"qClpAas"_s)};
    cst += numberedText(u"qStr"_s, 1, 36, 2, 80);
    cst += numbered(u"dNum"_s, 1, 12, 2, Field::real);
    cst += numbered(u"lDte"_s, 1, 12, 2, Field::longInt);
    cst += numbered(u"iChk"_s, 1, 12, 2, Field::integer);
    cst +=
        named({u"qOboe"_s, u"qClpAabStr"_s, u"qClpAabNum"_s, u"qClpAabDte"_s, u"qClpAabChk"_s, u"qImg"_s}, Field::memo);
    cst += named({u"lDteUpd"_s, u"lAahRowS"_s}, Field::longInt);
    cst += Field::real(u"dAahSum"_s);
    cst += named({u"qClpAahChk"_s, u"qClpAahDte"_s, u"qClpAahS01"_s, u"qClpAahS02"_s, u"qClpAahS03"_s, u"qClpAahS04"_s,
                  u"qClpAahNum"_s, u"qClpAai1"_s, u"qClpAai2"_s, u"qClpAai3"_s, u"qClpAaeStr"_s, u"qClpAaeNum"_s,
                  u"qClpAaeDte"_s, u"qClpAaeChk"_s, u"qClpExtra"_s, u"qExtra"_s},
                 Field::memo);
    tables.append({u"TblCst"_s, cst, {u"qIduIDX"_s, {u"qIdu"_s}}});
    return tables;
}

// A small table with every field type, keyed like the configuration tables.
TableDefinition testTable()
{
    // The order of the fields is part of the contract with the tests: qIdu and lCla are filled by
    // position 0 and 1, and qName and lNum are expected at 2 and 3 of a snapshot row. The size 20
    // of qName is the limit that the tests with 20 and 21 characters probe.
    return {u"TblT"_s,
            {Field::text(u"qIdu"_s, 12), Field::longInt(u"lCla"_s), Field::text(u"qName"_s, 20),
             Field::longInt(u"lNum"_s), Field::real(u"dNum"_s), Field::integer(u"iChk"_s), Field::boolean(u"bFlag"_s),
             Field::memo(u"qMemo"_s)},
            {u"qIdulClaIDX"_s, {u"qIdu"_s, u"lCla"_s}}};
}

// Twelve digits fill qIdu to its size, and the leading zeros make the order of the texts that of
// the numbers. Without them "16" would sort before "2", and the expected key orders would no
// longer hold.
QString id(int i)
{
    return QString::number(i).rightJustified(12, u'0');
}

// Adds one row through addNew, setValue and update, stopping at the first call that fails. It then
// neither updates nor cancels, so the begun row is left to the caller. The map hands the fields
// over in the order of their names, not as written, and a field missing from it gets no value. No
// transaction is opened here.
bool addRow(Cursor &c, const QVariantMap &values)
{
    if (!c.addNew())
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!c.setValue(it.key(), it.value()))
            return false;
    }
    return c.update();
}

// The names of the query-test rows; row i has lNum 5i and dNum i/2 - 3.
const QStringList queryNames = {u"山田"_s,  u"O'Brien"_s, u"100%"_s, u"a_b"_s,  u"axb"_s,  u"x*y"_s,
                                u"[tag]"_s, u"what?"_s,   u"#1"_s,   u"カナ"_s, u"かな"_s, u"ｶﾅ"_s,
                                u"ABC"_s,   u"ａｂｃ"_s,  u"がな"_s, u"田中"_s};

// Every row of a table, field by field, in key order.
QList<QVariantList> snapshot(Database &db, const QString &table)
{
    // Sorting by qIdu alone is enough because the tables compared this way hold each qIdu once, so
    // two snapshots can be compared as lists. A query that fails gives an empty list just as an
    // empty table does, which is why some callers also check the size.
    QList<QVariantList> rows;
    Cursor *c = db.openQuery(u"SELECT * FROM "_s + table + u" ORDER BY [qIdu]ASC;"_s);
    if (!c)
        return rows;
    // moveNext also succeeds when it steps from the last row to the end, so its result alone would
    // let one pass run without a current row. The added eof test ends the loop there, and the
    // first test covers an empty table.
    for (bool more = !c->eof(); more; more = c->moveNext() && !c->eof()) {
        QVariantList row;
        for (const QString &f : c->fieldNames())
            row.append(c->value(f));
        rows.append(row);
    }
    return rows;
}

// Takes the cursor straight from openQuery, so a null from a failed query becomes an empty list
// and shows up as a mismatch in the caller's comparison. The cursor is not deleted here: it
// belongs to the Database that gave it out.
QStringList column(Cursor *c, const QString &field)
{
    QStringList out;
    if (!c)
        return out;
    for (bool more = !c->eof(); more; more = c->moveNext() && !c->eof())
        out.append(c->value(field).toString());
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data only fills a table of
// rows, and the slot of the same name without the ending then runs once for each row. The helpers
// stand outside the slots section so that they are not run as tests themselves.
class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void keyDerivationIsPbkdf2Sha1();
    void openWithPassword_data();
    void openWithPassword();
    void openMissingFile();
    void shellOpensTheFileWithThePassword();
    void reopeningSkipsTheKeyDerivation();
    void prefetchedKeysOpenTheFiles();
    void keyIsDerivedOnceAcrossThreads_data();
    void keyIsDerivedOnceAcrossThreads();

    void schemaReadsBack();
    void fieldLimits_data();
    void fieldLimits();
    void failedUpdateRollsBack();
    void preparedUpdateStoresAsTheCursor_data();
    void preparedUpdateStoresAsTheCursor();
    void preparedUpdateKeepsItsValues();
    void insertedRowStoresAsTheCursor_data();
    void insertedRowStoresAsTheCursor();
    void keyedReaderRestarts();

    void seek_data();
    void seek();
    void seekOnEmptyTable();
    void tableCursorMovesAndEdits();
    void queryCursorMoves();
    void tableReadFollowsTheIndex();

    void queries_data();
    void queries();
    void badQueriesFailAndChangeNothing_data();
    void badQueriesFailAndChangeNothing();
    void japaneseOrder();
    void orderAgreesWithComparison_data();
    void orderAgreesWithComparison();

    void rollbackLeavesTheFileAsBefore();
    void fileStateTellsEveryWrite_data();
    void fileStateTellsEveryWrite();
    void closingWithoutCommitRollsBack();
    void heldFileFailsWithinBoundedTime_data();
    void heldFileFailsWithinBoundedTime();
    void compaction();

private:
    // Replaced before every test, which deletes the previous directory with its files. It is null
    // until init has run, so path may only be called from within a test.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString makeQueryFile();
    QString makeNamedFile(const QString &name, const QString &text);
};

// Qt Test calls this before each test and again before each data row. That lets the tests use
// fixed file names such as query.mdb, although createDatabaseFile refuses to write over an
// existing file.
void TestEngine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Makes an encrypted file with one row for each entry of queryNames and returns its path, or an
// empty string on failure, since QVERIFY cannot be used in a function that returns a value. Row 3,
// for example, has the name "100%", lNum 15 and dNum -1.5; iChk, bFlag and qMemo are left without
// a value. The Database closes on return, so the caller may open the file with whatever access it
// likes.
QString TestEngine::makeQueryFile()
{
    const QString file = path(u"query.mdb"_s);
    Database db;
    // The order counts: open does not create a missing file, and createTable needs the exclusive,
    // writable access.
    if (!createDatabaseFile(file, password) || !db.open(file, Access::Exclusive, password)
        || !db.createTable(testTable()))
        return {};
    Cursor *c = db.openTable(u"TblT"_s);
    if (!c || !db.beginTransaction())
        return {};
    // An early return leaves the transaction open, and closing the Database then discards the
    // rows, so no half-filled file is passed on.
    for (int i = 1; i <= queryNames.size(); ++i) {
        if (!addRow(*c, {{u"qIdu"_s, id(i)},
                         {u"lCla"_s, 1},
                         {u"qName"_s, queryNames[i - 1]},
                         {u"lNum"_s, 5 * i},
                         {u"dNum"_s, i / 2.0 - 3}}))
            return {};
    }
    return db.commit() ? file : QString();
}

// Pins the derivation to published results first, because other tests use pbkdf2Sha1 as the
// reference for the keys that fileKey returns.
void TestEngine::keyDerivationIsPbkdf2Sha1()
{
    // RFC 6070 test vectors.
    QCOMPARE(keys::pbkdf2Sha1("password", "salt", 2, 20).toHex(),
             QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"));
    QCOMPARE(keys::pbkdf2Sha1("password", "salt", 4096, 20).toHex(),
             QByteArray("4b007901b765489abead49d926f721d065a429c1"));
    // Asks for 25 bytes where one SHA-1 block gives 20, so a second block has to be derived and
    // cut to its first 5 bytes.
    QCOMPARE(keys::pbkdf2Sha1("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25).toHex(),
             QByteArray("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"));
}

void TestEngine::openWithPassword_data()
{
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right password") << password << password << true;
    // Differs from the right password in its last character alone, so a comparison of a mere
    // prefix would be noticed.
    QTest::newRow("wrong password") << password << u"tzq58vnf"_s << false;
    QTest::newRow("missing password") << password << QString() << false;
    QTest::newRow("plain file") << QString() << QString() << true;
    // A password for a file that has none must be an error and not be passed over in silence.
    QTest::newRow("plain file with a password") << QString() << password << false;
    // Both kinds of quote and the semicolon would break an SQL statement that took the password
    // unescaped, and the kanji needs three bytes in UTF-8.
    QTest::newRow("quotes and kanji in the password") << u"a'b\"c;漢"_s << u"a'b\"c;漢"_s << true;
}

// Writes one row with the first password, looks at the raw bytes, then tries the second password
// with a reading and a writing access.
void TestEngine::openWithPassword()
{
    QFETCH(QString, created);
    QFETCH(QString, given);
    QFETCH(bool, opens);
    const QString file = path(u"p.mdb"_s);
    {
        QVERIFY(createDatabaseFile(file, created));
        QVERIFY(!createDatabaseFile(file, created)); // never over an existing file
        Database db;
        QVERIFY(db.open(file, Access::Exclusive, created));
        QVERIFY(db.createTable(testTable()));
        Cursor *c = db.openTable(u"TblT"_s);
        QVERIFY(c);
        QVERIFY(addRow(*c, {{u"qIdu"_s, id(1)}, {u"lCla"_s, 7}, {u"qName"_s, u"鈴木"_s}}));
    }
    // An encrypted file shows nothing of SQLite's header; a plain one is an ordinary SQLite file.
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The header of a plain SQLite file is this text and a closing zero byte; the 15 characters
    // without the zero are compared.
    QCOMPARE(raw.read(15) == "SQLite format 3", created.isEmpty());

    // Each pass closes its Database at the end, and it has to: the exclusive open of the second
    // pass would fail while the first still held the file.
    for (Access access : {Access::SharedReadOnly, Access::Exclusive}) {
        Database db;
        QCOMPARE(db.open(file, access, given), opens);
        QCOMPARE(db.isOpen(), opens);
        if (!opens) {
            QVERIFY(!db.errorText().isEmpty());
            continue;
        }
        Cursor *c = db.openTable(u"TblT"_s);
        QVERIFY(c);
        // No move is needed before reading, as a cursor just opened on a table with rows stands on
        // the first one.
        QCOMPARE(c->value(u"qName"_s).toString(), u"鈴木"_s);
        QCOMPARE(c->value(u"lCla"_s).toInt(), 7);
    }
}

void TestEngine::openMissingFile()
{
    Database db;
    QVERIFY(!db.open(path(u"none.mdb"_s), Access::SharedReadOnly, password));
    QVERIFY(!db.errorText().isEmpty());
    // SQLite's ordinary open creates a missing file, so the failed open must also be shown to have
    // left nothing on disk.
    QVERIFY(!QFile::exists(path(u"none.mdb"_s)));
}

void TestEngine::shellOpensTheFileWithThePassword()
{
    // The path is set by the build. If it is empty or names no file, the test is skipped and not
    // failed.
    const QString shell = QStringLiteral(SQLCIPHER_SHELL);
    if (shell.isEmpty() || !QFile::exists(shell))
        QSKIP("the sqlcipher shell is not installed");
    const QString file = makeQueryFile();
    QVERIFY(!file.isEmpty());
    // Feeds the statements to the shell on its standard input and returns what it prints. The key
    // goes between single quotes as it is, so it must not contain one.
    auto run = [&](const QString &key) {
        QProcess p;
        p.start(shell, {file});
        p.write((u"PRAGMA key = '"_s + key + u"';\nSELECT qName FROM TblT WHERE lNum = 5;\n"_s).toUtf8());
        // The shell reads its input until the end, so without closing the channel it would keep
        // waiting and the call below would run into its time limit.
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // The right password comes first and proves that the shell runs and can answer. Without that,
    // the empty output expected for the wrong password could just as well come from a shell that
    // never started.
    QCOMPARE(run(password), u"山田"_s);
    QCOMPARE(run(u"wrong"_s), QString());
}

// Measures one derivation on this machine and compares it with the mean time of an open, so the
// limit follows the speed of the machine and no fixed time is written down.
void TestEngine::reopeningSkipsTheKeyDerivation()
{
    const QString file = path(u"r.mdb"_s);
    QVERIFY(createDatabaseFile(file, password));
    QElapsedTimer t;
    t.start();
    keys::pbkdf2Sha1(password.toUtf8(), "0123456789abcdef", keys::rounds, keys::keySize);
    const qint64 derivation = t.nsecsElapsed();

    // Twenty opens spread a single slow one: one derivation among them would add a twentieth of
    // its time to the mean, well below the limit.
    constexpr int opens = 20;
    t.restart();
    for (int i = 0; i < opens; ++i) {
        Database db;
        QVERIFY(db.open(file, Access::SharedReadOnly, password));
    }
    const qint64 perOpen = t.nsecsElapsed() / opens;
    // The mean open must take less than a quarter of a derivation. With a derivation of 100 ms the
    // limit is 25 ms, which opens that each derived the key again could not meet. The division by
    // 1000 in the message turns nanoseconds into microseconds.
    QVERIFY2(perOpen * 4 < derivation,
             qPrintable(u"open %1 µs, derivation %2 µs"_s.arg(perOpen / 1000).arg(derivation / 1000)));
}

// Makes an encrypted file with a single row whose qName tells the files apart when they are read
// back. The row is added without a transaction, so update alone has to store it. Returns an empty
// string on failure, as makeQueryFile does.
QString TestEngine::makeNamedFile(const QString &name, const QString &text)
{
    const QString file = path(name);
    Database db;
    if (!createDatabaseFile(file, password) || !db.open(file, Access::Exclusive, password)
        || !db.createTable(testTable()))
        return {};
    Cursor *c = db.openTable(u"TblT"_s);
    return c && addRow(*c, {{u"qIdu"_s, id(1)}, {u"lCla"_s, 1}, {u"qName"_s, text}}) ? file : QString();
}

// Follows the derivation counter through a prefetch and the opens after it, to show that the keys
// prepared in the background are the ones that the opens use.
void TestEngine::prefetchedKeysOpenTheFiles()
{
    const QString first = makeNamedFile(u"first.mdb"_s, u"佐藤"_s);
    const QString second = makeNamedFile(u"second.mdb"_s, u"鈴木"_s);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    keys::testing::forgetKeys(); // as in a new run: creating the files derived their keys
    // The count is compared as a difference from here on, since creating the two files has already
    // moved the counter.
    const int before = keys::testing::derivations();

    keys::prefetchFileKeys({first, second}, QByteArray()); // no password, nothing to derive
    // A missing file has no salt to derive from. The count below shows that such a path costs no
    // derivation and does not stand in the way of the next prefetch.
    keys::prefetchFileKeys({path(u"missing.mdb"_s)}, password.toUtf8());
    keys::prefetchFileKeys({first, second}, password.toUtf8());
    // The prefetch runs in the background, so the counter means nothing until it has finished.
    keys::testing::waitForPrefetches();
    // Two files with a salt each need two keys, even though the password is the same.
    QCOMPARE(keys::testing::derivations() - before, 2);
    for (const auto &[file, text] : {std::pair{first, u"佐藤"_s}, std::pair{second, u"鈴木"_s}}) {
        const std::optional<QByteArray> salt = keys::fileSalt(file);
        QVERIFY(salt);
        // Compares the kept key with one worked out afresh. The direct calls of pbkdf2Sha1 do not
        // move the counter, which is why the last check of this test can still expect 2.
        QCOMPARE(keys::fileKey(password.toUtf8(), *salt),
                 keys::pbkdf2Sha1(password.toUtf8(), *salt, keys::rounds, keys::keySize));
        Database db;
        QVERIFY2(db.open(file, Access::SharedReadOnly, password), qPrintable(db.errorText()));
        Cursor *c = db.openTable(u"TblT"_s);
        QVERIFY(c);
        QCOMPARE(c->value(u"qName"_s).toString(), text);
    }
    // The opens took the prepared keys: the two background derivations were the only ones.
    QCOMPARE(keys::testing::derivations() - before, 2);
}

void TestEngine::keyIsDerivedOnceAcrossThreads_data()
{
    QTest::addColumn<bool>("prefetchFirst");
    QTest::newRow("prefetch, then readers") << true;
    QTest::newRow("readers, then prefetch") << false;
}

// Lets four threads and a prefetch ask for the same key at nearly the same time, in either order,
// and expects them to share one derivation.
void TestEngine::keyIsDerivedOnceAcrossThreads()
{
    QFETCH(bool, prefetchFirst);
    const QString file = makeNamedFile(u"shared.mdb"_s, u"高橋"_s);
    QVERIFY(!file.isEmpty());
    const QByteArray salt = keys::fileSalt(file).value_or(QByteArray());
    const QByteArray expected = keys::pbkdf2Sha1(password.toUtf8(), salt, keys::rounds, keys::keySize);
    // makeNamedFile has already caused the key to be derived, so it has to be forgotten before the
    // threads start, or there would be nothing left to share.
    keys::testing::forgetKeys();
    const int before = keys::testing::derivations();

    if (prefetchFirst)
        keys::prefetchFileKeys({file}, password.toUtf8());
    std::vector<std::future<QByteArray>> readers;
    // std::launch::async gives every reader its own thread; the default policy may put the work
    // off until get and so run the readers one after another. The lambda holds salt by reference,
    // which is sound because readers is declared later and thus destroyed first, and the
    // destructor of such a future waits for its thread.
    for (int i = 0; i < 4; ++i)
        readers.push_back(std::async(std::launch::async, [&] { return keys::fileKey(password.toUtf8(), salt); }));
    if (!prefetchFirst)
        keys::prefetchFileKeys({file}, password.toUtf8());
    for (auto &r : readers)
        QCOMPARE(r.get(), expected);
    keys::testing::forgetKeys(); // waits for a prefetch that found nothing left to do
    // One derivation for all five requests. The counter is read after forgetKeys, so forgetting
    // the keys must not reset it.
    QCOMPARE(keys::testing::derivations() - before, 1);
}

// Writes the six table definitions, closes the file and reads them back through a new Database, so
// that they come from the file and not from anything the writer remembered.
void TestEngine::schemaReadsBack()
{
    const QString file = path(u"s.mdb"_s);
    QVERIFY(createDatabaseFile(file, password));
    const QList<TableDefinition> schema = programSchema();
    {
        Database db;
        QVERIFY(db.open(file, Access::Exclusive, password));
        // All tables are created in one transaction, which also shows that createTable works
        // inside one.
        QVERIFY(db.beginTransaction());
        for (const TableDefinition &t : schema)
            QVERIFY2(db.createTable(t), qPrintable(db.errorText()));
        QVERIFY(db.commit());
        // A second table of the same name is refused and changes nothing.
        QVERIFY(!db.createTable(schema.first()));
    }
    Database db;
    QVERIFY(db.open(file, Access::SharedReadOnly, password));
    QStringList names;
    for (const TableDefinition &t : schema)
        names.append(t.name);
    // The names must come back in the order of creation. That order is not alphabetical, so a
    // sorted list would fail.
    QCOMPARE(db.tableNames(), names);
    for (const TableDefinition &t : schema)
        QCOMPARE(db.tableDefinition(t.name), t);
    // The comparison above has programSchema on both sides and would not notice a field lost in
    // building it, so the sizes are also stated as numbers. Here the 2 first fields, 72 of the
    // four kinds, 8 + 4 for qHedAah and qClpHedAae, 36 + 4 + 1 for the Ime fields, 14 each for Cma
    // and Kta, and 3 + 9 + 1 at the end make 168.
    QCOMPARE(db.tableDefinition(u"TblHed"_s).fields.size(), 168);
    // 2 + 3 + 3 names and numbers, then three runs of 14, then lDteUpd and qExtra: 8 + 42 + 2 =
    // 52.
    QCOMPARE(db.tableDefinition(u"TblPrs"_s).fields.size(), 52);
    // 2 first fields, 36 + 3 * 12 numbered ones, 6 memos, 2 longs, 1 double and 16 memos: 2 + 72 +
    // 25 = 99.
    QCOMPARE(db.tableDefinition(u"TblCst"_s).fields.size(), 99);
    // Both tables know their own "qIdulClaIDX".
    Cursor *cla = db.openTable(u"TblCla"_s);
    Cursor *hed = db.openTable(u"TblHed"_s);
    QVERIFY(cla && hed);
    QVERIFY(cla->setIndex(u"qIdulClaIDX"_s));
    QVERIFY(hed->setIndex(u"qIdulClaIDX"_s));
    // This index exists in the file but belongs to TblGrp, so a cursor on TblCla has to refuse it.
    QVERIFY(!cla->setIndex(u"qIdulGrpIDX"_s));
}

// Two other data functions call this one, so a row added here also runs against the prepared
// update and insertRow and must hold for all three ways of writing.
void TestEngine::fieldLimits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    // Twenty characters, which are sixty bytes in UTF-8: the size of a field counts characters and
    // not bytes.
    QTest::newRow("text at its size") << u"qName"_s << QVariant(u"あいうえおかきくけこさしすせそたちつてと"_s) << true;
    QTest::newRow("text one too long") << u"qName"_s << QVariant(u"あいうえおかきくけこさしすせそたちつてとな"_s)
                                       << false;
    QTest::newRow("empty text") << u"qName"_s << QVariant(QString(u""_s)) << true;
    // The LL suffix keeps the values in 64 bits, so that 2147483648 reaches the engine as it is
    // and the range check there has something to refuse.
    QTest::newRow("long at its maximum") << u"lNum"_s << QVariant(2147483647LL) << true;
    QTest::newRow("long over") << u"lNum"_s << QVariant(2147483648LL) << false;
    QTest::newRow("long under") << u"lNum"_s << QVariant(-2147483649LL) << false;
    // An Integer field holds 16 bits with a sign, from -32768 to 32767.
    QTest::newRow("integer at its minimum") << u"iChk"_s << QVariant(-32768) << true;
    QTest::newRow("integer over") << u"iChk"_s << QVariant(32768) << false;
    QTest::newRow("long from text") << u"lNum"_s << QVariant(u"42"_s) << true;
    QTest::newRow("long from non-number") << u"lNum"_s << QVariant(u"abc"_s) << false;
    QTest::newRow("double from non-number") << u"dNum"_s << QVariant(u"1,5x"_s) << false;
    QTest::newRow("no such field") << u"qNone"_s << QVariant(1) << false;
}

// Puts one value into a new row and follows it through setValue, update and reading back, or
// through the refusal at each of these steps.
void TestEngine::fieldLimits()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    const QString file = path(u"l.mdb"_s);
    QVERIFY(createDatabaseFile(file, password));
    Database db;
    QVERIFY(db.open(file, Access::Exclusive, password));
    QVERIFY(db.createTable(testTable()));
    Cursor *c = db.openTable(u"TblT"_s);
    QVERIFY(c);
    QVERIFY(c->addNew());
    QVERIFY(c->setValue(u"qIdu"_s, id(1)));
    QVERIFY(c->setValue(u"lCla"_s, 1));
    QCOMPARE(c->setValue(field, value), accepted);
    // A refused setValue must also make the update fail. A caller that misses the first result
    // then still cannot store a row without the value it meant to give.
    QCOMPARE(c->update(), accepted);
    QCOMPARE(c->recordCount(), accepted ? 1 : 0);
    if (accepted) {
        QVERIFY(c->moveFirst());
        QVERIFY(c->value(field).isValid()); // an empty text is stored as such, not as no value
        // Compared as text, because a value may come back in another type than it was given in:
        // the text "42" is read from a Long field as a number.
        QCOMPARE(c->value(field).toString(), value.toString());
    } else {
        QVERIFY(!c->errorText().isEmpty());
    }
}

// Both halves leave the table as the first snapshot shows it, once after a value that was refused
// and once after a key that is already taken.
void TestEngine::failedUpdateRollsBack()
{
    const QString file = makeQueryFile();
    QVERIFY(!file.isEmpty());
    Database db;
    QVERIFY(db.open(file, Access::Exclusive, password));
    const QList<QVariantList> before = snapshot(db, u"TblT"_s);
    Cursor *c = db.openTable(u"TblT"_s);
    QVERIFY(c && c->setIndex(u"qIdulClaIDX"_s));

    // A save: one good row changed, then a value too long for its field.
    QVERIFY(db.beginTransaction());
    // Row 1 is changed successfully first, so the rollback has real work to undo.
    QCOMPARE(c->seek({id(1), 1}), SeekResult::Found);
    QVERIFY(c->edit() && c->setValue(u"qName"_s, u"changed"_s) && c->update());
    QCOMPARE(c->seek({id(2), 1}), SeekResult::Found);
    QVERIFY(c->edit());
    QVERIFY(!c->setValue(u"qName"_s, QString(21, u'x')));
    // A good value set after the refused one must not clear the refusal, or the update below would
    // store half of the change.
    QVERIFY(c->setValue(u"lNum"_s, 1));
    QVERIFY(!c->update()); // the refused value keeps the whole update from happening
    QVERIFY(db.rollback());
    QCOMPARE(snapshot(db, u"TblT"_s), before);

    // A key that already exists fails the update the same way.
    QVERIFY(db.beginTransaction());
    // The key consists of qIdu and lCla together, and row 3 already holds this pair.
    QVERIFY(!addRow(*c, {{u"qIdu"_s, id(3)}, {u"lCla"_s, 1}}));
    QVERIFY(db.rollback());
    QCOMPARE(snapshot(db, u"TblT"_s), before);
}

void TestEngine::preparedUpdateStoresAsTheCursor_data()
{
    // Must come first, as it also adds the columns that the rows below fill.
    fieldLimits_data();
    QTest::newRow("text with kanji, quotes and line breaks") << u"qMemo"_s << QVariant(u"山田'\"\r\n\t太郎"_s) << true;
    // An invalid QVariant stands for no value. It is accepted, unlike a value of the wrong kind.
    QTest::newRow("text holding no value") << u"qName"_s << QVariant() << true;
    QTest::newRow("double") << u"dNum"_s << QVariant(1234.5) << true;
    // Shows whether both ways store the 7 in the same storage class, since SQLite can keep it as
    // an integer or as a real.
    QTest::newRow("whole number into a double") << u"dNum"_s << QVariant(7) << true;
    QTest::newRow("double from text") << u"dNum"_s << QVariant(u" 12.25"_s) << true;
    QTest::newRow("double not finite") << u"dNum"_s << QVariant(qInf()) << false;
    // 2.5 tells the two common rules apart: halves to even gives 2, halves away from zero gives 3.
    // Two ways of writing that rounded differently would store different numbers.
    QTest::newRow("long from a double, halves to even") << u"lNum"_s << QVariant(2.5) << true;
    QTest::newRow("integer from a bool") << u"iChk"_s << QVariant(true) << true;
    QTest::newRow("yes/no from a number") << u"bFlag"_s << QVariant(5) << true;
    QTest::newRow("yes/no from text") << u"bFlag"_s << QVariant(u"False"_s) << true;
}

// The prepared update of a whole-data rewrite stores every value exactly as the table cursor stores it
// (storage class and bytes), and refuses what the cursor refuses.
void TestEngine::preparedUpdateStoresAsTheCursor()
{
    // The file is plain and has two rows that differ in qIdu alone. The cursor writes the value to
    // row 1 and the prepared update writes it to row 2; afterwards the stored rows must be equal
    // but for the key. If the value is refused, both rows stay as they were and are still equal.
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    const QString file = path(u"u.mdb"_s);
    QVERIFY(createDatabaseFile(file, QString()));
    Database db;
    QVERIFY(db.open(file, Access::Exclusive, QString()));
    QVERIFY(db.createTable(testTable()));
    Cursor *c = db.openTable(u"TblT"_s);
    QVERIFY(c && c->setIndex(u"qIdulClaIDX"_s));
    // qName and dNum start with a value, so that storing another value, or none, has something to
    // replace.
    for (int row : {1, 2})
        QVERIFY(addRow(*c, {{u"qIdu"_s, id(row)}, {u"lCla"_s, 1}, {u"qName"_s, u"x"_s}, {u"dNum"_s, 1}}));
    const bool known = field != u"qNone";

    QCOMPARE(c->seek({id(1), 1}), SeekResult::Found);
    QVERIFY(c->edit());
    QCOMPARE(c->setValue(field, value), accepted);
    QCOMPARE(c->update(), accepted);

    // An unknown field already fails here with a null pointer, and the rest of the test has no
    // update to work with. "main" is SQLite's name for the database file that was opened.
    RowUpdate *update = db.prepareUpdate(u"main"_s, u"TblT"_s, u"qIdu"_s, {field});
    QCOMPARE(update != nullptr, known);
    if (!known)
        return;
    QCOMPARE(update->set(0, value), accepted);
    // Failed and not NotFound: the row exists, and it is the refused value that keeps it from
    // being written.
    QCOMPARE(update->write(id(2)), accepted ? SeekResult::Found : SeekResult::Failed);
    QCOMPARE(update->errorText().isEmpty(), accepted);
    // storedRows opens the file by itself, so the exclusive hold has to end first.
    db.close();

    const QList<QStringList> rows = storedRows(file, QString(), u"TblT"_s);
    QCOMPARE(rows.size(), 2);
    QStringList first = rows[0];
    QStringList second = rows[1];
    QCOMPARE(first.size(), testTable().fields.size());
    // Each entry has the form name=class:bytes, with the bytes in upper-case hex; the key of row 1
    // is eleven times 30 and then 31. takeFirst removes the entry while checking it, which leaves
    // the part that both rows must share.
    QCOMPARE(first.takeFirst(), u"qIdu=text:"_s + QString::fromLatin1(id(1).toLatin1().toHex().toUpper()));
    second.removeFirst();
    QCOMPARE(second, first);
}

// The fields of a prepared update are given by position; a value stays set for the next rows until it is set
// again, a refused value fails every write until it is replaced, and a key that no row has writes nothing.
void TestEngine::preparedUpdateKeepsItsValues()
{
    // The writes below run as follows: row 1 gets both values, row 2 a new name and the kept 100,
    // row 99 does not exist, and row 3 fails once with a text of 21 characters before it gets its
    // name and the kept 100.
    const QString file = makeQueryFile();
    QVERIFY(!file.isEmpty());
    Database db;
    QVERIFY(db.open(file, Access::Exclusive, password));
    const QList<QVariantList> before = snapshot(db, u"TblT"_s);
    // One unknown name among the fields is enough to refuse the whole update, and the error names
    // that field.
    QVERIFY(!db.prepareUpdate(u"main"_s, u"TblT"_s, u"qIdu"_s, {u"qName"_s, u"qNone"_s}));
    QVERIFY(db.errorText().contains(u"qNone"_s));
    QVERIFY(!db.prepareUpdate(u"main"_s, u"TblT"_s, u"qNone"_s, {u"qName"_s}));
    RowUpdate *update = db.prepareUpdate(u"main"_s, u"TblT"_s, u"qIdu"_s, {u"qName"_s, u"lNum"_s});
    QVERIFY2(update, qPrintable(db.errorText()));
    // Two fields were given, so 0 and 1 are the positions that exist. This refusal concerns no
    // field and must not make the later writes fail.
    QVERIFY(!update->set(2, 1));
    QVERIFY(db.beginTransaction());
    QVERIFY(update->set(0, u"一"_s) && update->set(1, 100));
    QCOMPARE(update->write(id(1)), SeekResult::Found);
    QVERIFY(update->set(0, u"二"_s));
    QCOMPARE(update->write(id(2)), SeekResult::Found);
    // A key without a row is an answer and not an error, so the transaction goes on.
    QCOMPARE(update->write(id(99)), SeekResult::NotFound);
    QVERIFY(!update->set(0, QString(21, u'x')));
    QCOMPARE(update->write(id(3)), SeekResult::Failed);
    QVERIFY(update->set(0, u"三"_s));
    QCOMPARE(update->write(id(3)), SeekResult::Found);
    QVERIFY(db.commit());

    // The rows of the snapshot are in key order and their values in the order of testTable, hence
    // the positions 2 and 3 below.
    QList<QVariantList> expected = before;
    const QStringList names{u"一"_s, u"二"_s, u"三"_s};
    for (int i = 0; i < 3; ++i) {
        expected[i][2] = names[i]; // qName
        expected[i][3] = 100;      // lNum, set once
    }
    QCOMPARE(snapshot(db, u"TblT"_s), expected);

    Database reader;
    // Ends the exclusive hold before the reader opens the file. The prepared update belongs to db
    // and must not be used after this.
    db.close();
    QVERIFY(reader.open(file, Access::SharedReadOnly, password));
    // A file opened for reading cannot prepare an update at all; it is refused before any value is
    // set.
    QVERIFY(!reader.prepareUpdate(u"main"_s, u"TblT"_s, u"qIdu"_s, {u"qName"_s}));
}

void TestEngine::insertedRowStoresAsTheCursor_data()
{
    // Brings the columns and all earlier rows with it; the rows added below are used for insertRow
    // alone.
    preparedUpdateStoresAsTheCursor_data();
    QTest::newRow("whole number into a long") << u"lNum"_s << QVariant(-7) << true;
    QTest::newRow("whole number at the integer's maximum") << u"iChk"_s << QVariant(32767) << true;
    QTest::newRow("whole number under the integer's minimum") << u"iChk"_s << QVariant(-32769) << false;
    // 0.1 can only be stored rounded, so the comparison of bytes also shows that neither way
    // passes through a shortened text.
    QTest::newRow("double of no exact binary value") << u"dNum"_s << QVariant(0.1) << true;
    QTest::newRow("double not a number") << u"dNum"_s << QVariant(qQNaN()) << false;
    // A valid QVariant of type QString that holds null, as opposed to the invalid QVariant in the
    // rows taken over above.
    QTest::newRow("text of no value of its type") << u"qMemo"_s << QVariant(QMetaType::fromType<QString>()) << true;
    // The first character takes two UTF-16 units, and the lone unit 0xD800 has no UTF-8 form at
    // all, so both ways must put the same bytes in its place.
    QTest::newRow("text with a surrogate pair and a lone one")
        << u"qMemo"_s << QVariant(u"𠮷"_s + QChar(0xD800) + u"a"_s) << true;
}

// A row added by insertRow stores every value exactly as the table cursor stores it (storage class and
// bytes) and refuses what the cursor refuses; with the insert trigger of a mirror held, the mirror gets the
// row's fields as the trigger gives them to the cursor's row.
void TestEngine::insertedRowStoresAsTheCursor()
{
    // Row 1 goes in through the cursor and is copied by the trigger, row 2 through insertRow while
    // that trigger is held. Table and mirror are then compared as stored.
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    const QString file = path(u"i.mdb"_s);
    QVERIFY(createDatabaseFile(file, QString()));
    Database db;
    QVERIFY(db.open(file, Access::Exclusive, QString()));
    QVERIFY(db.createTable(testTable()));
    // lCla is left out, so the mirror holds seven of the table's eight fields.
    const QStringList mirrored{u"qIdu"_s, u"qName"_s, u"lNum"_s, u"dNum"_s, u"iChk"_s, u"bFlag"_s, u"qMemo"_s};
    QVERIFY(db.createMirror(u"TblT"_s, u"TblTCopy"_s, mirrored));
    Cursor *c = db.openTable(u"TblT"_s);
    QVERIFY(c);
    QVERIFY(c->addNew() && c->setValue(u"qIdu"_s, id(1)) && c->setValue(u"lCla"_s, 1));
    QCOMPARE(c->setValue(field, value), accepted);
    QCOMPARE(c->update(), accepted);

    // Every field given (those the cursor left without a value as no value), so that the mirror's row
    // is made of the values insertRow bound.
    QList<Field> fields = testTable().fields;
    // Starts with an invalid QVariant for every field, which means no value. Only the two key
    // fields and the field under test are then filled in.
    QVariantList values(fields.size());
    values[0] = id(2);
    values[1] = 1;
    const auto known = std::find_if(fields.cbegin(), fields.cend(), [&](const Field &f) { return f.name == field; });
    // An unknown field is appended to both lists, because fields and values are matched by
    // position and have to stay equally long. insertRow then meets a name that the table does not
    // have.
    if (known == fields.cend()) {
        fields.append(Field::memo(field));
        values.append(value);
    } else {
        values[known - fields.cbegin()] = value;
    }
    QVERIFY(db.beginTransaction());
    // The mirrored fields must be passed here, since with the trigger held it is insertRow that
    // has to fill the mirror.
    QVERIFY(db.holdMirrorInserts(u"TblT"_s, {{u"TblTCopy"_s, mirrored}}));
    QCOMPARE(db.insertRow(u"main"_s, u"TblT"_s, fields, values), accepted);
    QCOMPARE(db.errorText().isEmpty(), accepted);
    QVERIFY(db.commit());
    // Once the transaction is committed, the mirror must be found again with the same fields, as
    // if nothing had been held.
    QVERIFY(db.hasMirror(u"TblT"_s, u"TblTCopy"_s, mirrored));
    db.close();

    const QList<QStringList> rows = storedRows(file, QString(), u"TblT"_s);
    const QList<QStringList> copies = storedRows(file, QString(), u"TblTCopy"_s);
    // Either both ways stored their row or neither did; a refused value must leave no row in the
    // table and, by the next check, none in the mirror.
    QCOMPARE(rows.size(), accepted ? 2 : 0);
    QCOMPARE(copies.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // The copy lacks lCla, so its entries are looked up in the table's row and the rows are
        // not compared as lists. An entry includes the field name, storage class and bytes, and
        // has to match in all three.
        for (const QString &copied : copies[r])
            QVERIFY2(rows[r].contains(copied), qPrintable(copied));
    }
    if (!accepted)
        return;
    QStringList first = rows[0];
    QStringList second = rows[1];
    first.removeFirst();
    second.removeFirst();
    QCOMPARE(second, first);
}

// A reader of rows by their keys looks up one key after another with its one statement.
void TestEngine::keyedReaderRestarts()
{
    const QString file = makeQueryFile();
    QVERIFY(!file.isEmpty());
    Database db;
    QVERIFY(db.open(file, Access::SharedReadOnly, password));
    // The two keys given at opening limit the reader to one row of the index with the fields qIdu
    // and lCla.
    RowReader *r = db.readTable(u"TblT"_s, {u"qName"_s, u"lNum"_s}, false, {id(1), 1});
    QVERIFY2(r, qPrintable(db.errorText()));
    QStringList seen;
    for (int key : {1, 16, 99, 2}) {
        // Key 1 was already given when the reader was opened, so the first pass reads without a
        // restart. Key 99 has no row and comes before key 2 on purpose: an empty result must not
        // end the reader's use.
        QVERIFY(key == 1 || r->restart({id(key), 1}));
        while (r->next())
            seen.append(r->text(0) + u'/' + QString::number(r->integer(1)));
        QVERIFY(!r->failed());
        QVERIFY(!r->next()); // stays at its end until it restarts
    }
    QCOMPARE(seen, (QStringList{u"山田/5"_s, u"田中/80"_s, u"O'Brien/10"_s}));
    QVERIFY(!r->restart({id(1)}));                // as many keys as it was opened with
    QVERIFY(!r->restart({id(1), u"x"_s}));        // a key that is no number for its field
    QVERIFY(r->restart({id(1), 1}) && r->next()); // and then it reads again
    // Opened without keys, this reader walks the whole table and has no place to put one.
    RowReader *all = db.readTable(u"TblT"_s, {u"qIdu"_s});
    QVERIFY(all && !all->restart({id(1)}));

    // A walk in batches: the reader after a key restarts after the last key of each batch.
    RowReader *first = db.readRowsAfter(u"main"_s, u"TblT"_s, {u"qIdu"_s}, u"qIdu"_s, QVariant(), 5);
    QVERIFY(first);
    QStringList walked;
    while (first->next())
        walked.append(first->text(0));
    QVERIFY(!first->restart({walked.last()})); // it has no key to start after
    RowReader *later = db.readRowsAfter(u"main"_s, u"TblT"_s, {u"qIdu"_s}, u"qIdu"_s, walked.last(), 5);
    QVERIFY(later);
    // With sixteen rows the batches are 6 to 10, 11 to 15 and 16 alone. The restart after 16 finds
    // nothing, walked does not grow, and the loop ends.
    for (;;) {
        const qsizetype before = walked.size();
        while (later->next())
            walked.append(later->text(0));
        QVERIFY(!later->failed());
        if (walked.size() == before)
            break;
        QVERIFY(later->restart({walked.last()}));
    }
    QStringList everyKey;
    for (int i = 1; i <= queryNames.size(); ++i)
        everyKey.append(id(i));
    QCOMPARE(walked, everyKey);
}

// The results are meant to keep two things apart: NotFound for a proper key that no row has, and
// Failed for keys that do not fit the index.
void TestEngine::seek_data()
{
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("name");
    QTest::newRow("both keys found") << QVariantList{id(2), 1} << int(SeekResult::Found) << u"O'Brien"_s;
    // One key for an index of two fields finds the first row whose qIdu matches.
    QTest::newRow("first key found") << QVariantList{id(16)} << int(SeekResult::Found) << u"田中"_s;
    QTest::newRow("second key differs") << QVariantList{id(2), 2} << int(SeekResult::NotFound) << QString();
    QTest::newRow("no such key") << QVariantList{id(99), 1} << int(SeekResult::NotFound) << QString();
    // Thirteen characters. Cutting the key to the size of the field would find row 2 by accident.
    QTest::newRow("key text longer than the field")
        << QVariantList{id(2) + u"0"_s} << int(SeekResult::NotFound) << QString();
    // Would match rows if the key were pasted into the statement as text; as a value it equals no
    // qIdu.
    QTest::newRow("apostrophe in the key") << QVariantList{u"1' OR '1'='1"_s} << int(SeekResult::NotFound) << QString();
    QTest::newRow("too many keys") << QVariantList{id(2), 1, 1} << int(SeekResult::Failed) << QString();
    QTest::newRow("number key not a number") << QVariantList{id(2), u"x"_s} << int(SeekResult::Failed) << QString();
}

void TestEngine::seek()
{
    QFETCH(QVariantList, keys);
    QFETCH(int, result);
    QFETCH(QString, name);
    const QString file = makeQueryFile();
    QVERIFY(!file.isEmpty());
    Database db;
    QVERIFY(db.open(file, Access::SharedReadOnly, password));
    Cursor *c = db.openTable(u"TblT"_s);
    QVERIFY(c);
    QCOMPARE(c->seek(keys), SeekResult::Failed); // no index selected yet
    QVERIFY(c->setIndex(u"qIdulClaIDX"_s));
    QCOMPARE(int(c->seek(keys)), result);
    bool ok = false;
    // ok tells whether there was a row to read from. After NotFound there is none, so it must be
    // false and the value empty.
    const QVariant v = c->value(u"qName"_s, &ok);
    if (result != int(SeekResult::Failed)) { // a failed seek leaves the position as it was
        QCOMPARE(ok, result == int(SeekResult::Found));
        QCOMPARE(v.toString(), name);
    }
    if (result == int(SeekResult::Found)) { // the cursor stands on that row in the index order
        QVERIFY(c->moveNext());
        // The key text is turned back into its number: after row 2 the next is id(3), while row 16
        // is the last, so 17 exceeds the sixteen rows and the cursor must be at the end.
        const int next = keys.first().toString().toInt() + 1;
        QCOMPARE(c->eof(), next > queryNames.size());
        if (!c->eof())
            QCOMPARE(c->value(u"qIdu"_s).toString(), id(next));
    }
}

// On an empty table bof and eof are both true, and a seek answers NotFound and not Failed, because
// the index is selected and the keys fit it.
void TestEngine::seekOnEmptyTable()
{
    const QString file = path(u"e.mdb"_s);
    QVERIFY(createDatabaseFile(file, password));
    Database db;
    QVERIFY(db.open(file, Access::Exclusive, password));
    QVERIFY(db.createTable(testTable()));
    Cursor *c = db.openTable(u"TblT"_s);
    QVERIFY(c);
    QVERIFY(c->bof() && c->eof());
    QCOMPARE(c->recordCount(), 0);
    QVERIFY(c->setIndex(u"qIdulClaIDX"_s));
    QCOMPARE(c->seek({id(1), 1}), SeekResult::NotFound);
    QVERIFY(!c->moveFirst());
}

void TestEngine::tableCursorMovesAndEdits()
{
    const QString file = path(u"m.mdb"_s);
    QVERIFY(createDatabaseFile(file, QString()));
    Database db;
    QVERIFY(db.open(file, Access::Exclusive, QString()));
    QVERIFY(db.createTable(testTable()));
    Cursor *c = db.openTable(u"TblT"_s);
    QVERIFY(c);
    // Added out of key order: the index orders them, insertion order does not.
    for (int i : {3, 1, 2})
        QVERIFY(addRow(*c, {{u"qIdu"_s, id(i)}, {u"lCla"_s, 1}, {u"bFlag"_s, i == 2}}));
    // Without an index the rows come as they were added, so 3 is first.
    QVERIFY(c->moveFirst());
    QCOMPARE(c->value(u"qIdu"_s).toString(), id(3));
    QVERIFY(c->setIndex(u"qIdulClaIDX"_s));
    // setIndex itself moves the cursor to the first row of the new order; no move is called in
    // between.
    QCOMPARE(c->value(u"qIdu"_s).toString(), id(1));
    QVERIFY(!c->bof());
    // Stepping off the first row succeeds and leaves the cursor before it. Only the next step,
    // from there, fails. The end behaves the same way below, and loops over a cursor must allow
    // for it.
    QVERIFY(c->movePrevious());
    QVERIFY(c->bof() && !c->eof());
    QVERIFY(!c->movePrevious());
    QVERIFY(c->moveLast());
    QCOMPARE(c->value(u"qIdu"_s).toString(), id(3));
    QCOMPARE(c->recordCount(), 3);
    QVERIFY(c->moveNext());
    QVERIFY(c->eof() && !c->bof());
    QVERIFY(!c->moveNext());

    // A field never written holds no value; a Boolean reads as bool.
    QCOMPARE(c->seek({id(2)}), SeekResult::Found);
    bool ok = false;
    // An invalid value with ok set to true means that the field is there and holds nothing. When
    // there is no current row, ok is false, as after the removal below.
    QVERIFY(!c->value(u"qMemo"_s, &ok).isValid());
    QVERIFY(ok);
    QCOMPARE(c->value(u"bFlag"_s), QVariant(true));

    QVERIFY(c->edit());
    QVERIFY(c->setValue(u"qMemo"_s, u"memo"_s));
    QCOMPARE(c->value(u"qMemo"_s).toString(), u"memo"_s); // the pending value
    c->cancelUpdate();
    QVERIFY(!c->value(u"qMemo"_s).isValid());
    QVERIFY(c->edit() && c->setValue(u"qMemo"_s, u"memo"_s) && c->update());
    QCOMPARE(c->value(u"qMemo"_s).toString(), u"memo"_s);

    // Deleting the middle row: no current row, the neighbours are one move away.
    QVERIFY(c->remove());
    QVERIFY(!c->value(u"qIdu"_s, &ok).isValid());
    QVERIFY(!ok);
    QVERIFY(!c->update());
    // The order was 1, 2, 3 and row 2 is gone: the next row is 3, and the one before that is now
    // 1.
    QVERIFY(c->moveNext());
    QCOMPARE(c->value(u"qIdu"_s).toString(), id(3));
    QVERIFY(c->movePrevious());
    QCOMPARE(c->value(u"qIdu"_s).toString(), id(1));
    QCOMPARE(c->recordCount(), 2);
    QVERIFY(!c->setValue(u"qMemo"_s, u"x"_s)); // without edit or addNew
}

void TestEngine::queryCursorMoves()
{
    const QString file = makeQueryFile();
    QVERIFY(!file.isEmpty());
    Database db;
    QVERIFY(db.open(file, Access::SharedReadOnly, password));
    // Selects the rows 3, 2 and 1 with lNum 15, 10 and 5, in this order.
    Cursor *c = db.openQuery(u"SELECT [qIdu],[lNum] FROM TblT WHERE [lNum]<=15 ORDER BY [lNum]DESC;"_s);
    QVERIFY2(c, qPrintable(db.errorText()));
    QCOMPARE(c->fieldNames(), (QStringList{u"qIdu"_s, u"lNum"_s}));
    QVERIFY(!c->bof() && !c->eof());
    QCOMPARE(c->value(u"lNum"_s), QVariant(15));
    QVERIFY(c->moveLast());
    QCOMPARE(c->recordCount(), 3);
    QCOMPARE(c->value(u"lNum"_s), QVariant(5));
    QVERIFY(c->moveNext() && c->eof());
    QVERIFY(c->moveFirst() && c->movePrevious() && c->bof());
    // Starts as true, so that a call which left it untouched would be noticed.
    bool ok = true;
    c->value(u"qName"_s, &ok); // not selected
    QVERIFY(!ok);
    // A cursor on a query can be moved and read but not edited, and it has no index to choose. The
    // file is also open for reading only here.
    QVERIFY(!c->edit() && !c->addNew() && !c->setIndex(u"qIdulClaIDX"_s));

    Cursor *empty = db.openQuery(u"SELECT [qIdu] FROM TblT WHERE [lNum]>1000;"_s);
    QVERIFY(empty);
    QVERIFY(empty->bof() && empty->eof());
    QCOMPARE(empty->recordCount(), 0);
}

// Compares readTable with the table cursor in both directions, then checks unknown names and what
// happens to a reader that was not read to its end.
void TestEngine::tableReadFollowsTheIndex()
{
    const QString file = path(u"t.mdb"_s);
    QVERIFY(createDatabaseFile(file, password));
    {
        Database db;
        QVERIFY(db.open(file, Access::Exclusive, password));
        QVERIFY(db.createTable(testTable()));
        Cursor *c = db.openTable(u"TblT"_s);
        QVERIFY(c);
        // Out of key order; the index has two fields, and one row's name holds no value.
        const QList<std::tuple<int, int, QString>> rows{
            {2, 1, u"a"_s}, {1, 2, u"B"_s}, {3, 1, QString()}, {1, 1, u"山田"_s}};
        // In index order these rows are 1/1 山田, 1/2 B, 2/1 a and 3/1 without a name. The two rows
        // with key 1 make the second index field count.
        for (const auto &[key, cls, name] : rows) {
            QVariantMap values{{u"qIdu"_s, id(key)}, {u"lCla"_s, cls}};
            // A null name is left out of the map, so the field holds no value, which is not the
            // same as an empty text.
            if (!name.isNull())
                values.insert(u"qName"_s, name);
            QVERIFY(addRow(*c, values));
        }
    }
    Database db;
    QVERIFY(db.open(file, Access::SharedReadOnly, password));
    // The table cursor's order after setIndex is the reference.
    Cursor *c = db.openTable(u"TblT"_s);
    QVERIFY(c && c->setIndex(u"qIdulClaIDX"_s));
    QStringList cursorOrder;
    for (bool more = !c->eof(); more; more = c->moveNext() && !c->eof())
        cursorOrder.append(c->value(u"qIdu"_s).toString() + u'/' + c->value(u"lCla"_s).toString());
    QCOMPARE(cursorOrder.size(), 4);

    for (bool descending : {false, true}) {
        // The names are given here in another case than in the definition, and fields returns them
        // in the spelling of the definition.
        RowReader *r = db.readTable(u"tblt"_s, {u"qIdu"_s, u"lcla"_s, u"qName"_s}, descending);
        QVERIFY2(r, qPrintable(db.errorText()));
        QCOMPARE(r->fields(),
                 (QList<Field>{Field::text(u"qIdu"_s, 12), Field::longInt(u"lCla"_s), Field::text(u"qName"_s, 20)}));
        QStringList order, names;
        QList<bool> nulls;
        while (r->next()) {
            order.append(r->text(0) + u'/' + r->text(1));
            names.append(r->text(2));
            nulls.append(r->isNull(2));
        }
        QVERIFY(!r->failed());
        QStringList expected = cursorOrder;
        if (descending)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(order, expected);
        // text gives an empty string for a field without a value, so the list of nulls is needed
        // to tell that row from one with an empty name.
        QStringList expectedNames{u"山田"_s, u"B"_s, u"a"_s, QString()};
        QList<bool> expectedNulls{false, false, false, true};
        if (descending) {
            std::reverse(expectedNames.begin(), expectedNames.end());
            std::reverse(expectedNulls.begin(), expectedNulls.end());
        }
        QCOMPARE(names, expectedNames);
        QCOMPARE(nulls, expectedNulls);
        QVERIFY(r->utf8(0).isNull()); // no current row after the end
    }
    QCOMPARE(db.rowCount(u"TblT"_s), qint64(4));

    QVERIFY(!db.readTable(u"TblT"_s, {u"qIdu"_s, u"qNone"_s}));
    QVERIFY(db.errorText().contains(u"qNone"_s));
    QVERIFY(!db.readTable(u"TblNone"_s, {u"qIdu"_s}));
    // -1 marks a table that does not exist, since 0 is the count of an empty one.
    QCOMPARE(db.rowCount(u"TblNone"_s), qint64(-1));

    // A reader left half-way lets go of the file when the Database closes: a writer gets in.
    RowReader *r = db.readTable(u"TblT"_s, {u"qIdu"_s});
    QVERIFY(r && r->next());
    db.close();
    Database writer;
    QVERIFY2(writer.open(file, Access::Exclusive, password), qPrintable(writer.errorText()));
}

// Each row gives the end of a SELECT and the numbers of the rows it must return, in that order.
// Row i has the i-th entry of queryNames, counted from 1.
void TestEngine::queries_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("all") << QString() << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    QTest::newRow("text equal") << u" WHERE [qName]='山田'"_s << QList<int>{1};
    QTest::newRow("doubled quote") << u" WHERE [qName]='O''Brien'"_s << QList<int>{2};
    // The doubled quotes belong to the constant, which is x' OR '1'='1 as a whole and equals no
    // name. Read as SQL, the second half would match every row.
    QTest::newRow("quote cannot end the constant") << u" WHERE [qName]='x'' OR ''1''=''1'"_s << QList<int>{};
    QTest::newRow("greater or equal") << u" WHERE [lNum]>=70"_s << QList<int>{14, 15, 16};
    QTest::newRow("less or equal") << u" WHERE [lNum]<=10"_s << QList<int>{1, 2};
    QTest::newRow("between") << u" WHERE [lNum] BETWEEN 20 AND 30"_s << QList<int>{4, 5, 6};
    // dNum is i/2 - 3, so rows 1, 2 and 3 have -2.5, -2 and -1.5; both limits are included.
    QTest::newRow("between negative decimals") << u" WHERE [dNum] BETWEEN -2.5 AND -1.5"_s << QList<int>{1, 2, 3};
    // 4.5 is reached from row 15 on, and 8e1 is 80, the lNum of row 16.
    QTest::newRow("exponent") << u" WHERE [dNum]>=4.5E0 AND [lNum]<=8e1"_s << QList<int>{15, 16};
    QTest::newRow("or") << u" WHERE [lNum]<=10 OR [lNum]>=75"_s << QList<int>{1, 2, 15, 16};
    QTest::newRow("and") << u" WHERE [lNum]>=10 AND [lNum]<=15"_s << QList<int>{2, 3};
    // AND binds more tightly than OR, so without the parentheses row 1 would be returned as well.
    QTest::newRow("parentheses") << u" WHERE ([lNum]<=5 OR [lNum]>=80) AND [qName]='田中'"_s << QList<int>{16};
    QTest::newRow("not equal") << u" WHERE [qName]<>'山田' AND [lNum]<=15"_s << QList<int>{2, 3};
    QTest::newRow("contains") << u" WHERE [qName]LIKE'*田*'"_s << QList<int>{1, 16};
    QTest::newRow("percent is literal") << u" WHERE [qName]LIKE'*100%*'"_s << QList<int>{3};
    // In SQL's own LIKE the underscore stands for any one character and would let "axb" in row 5
    // match too.
    QTest::newRow("underscore is literal") << u" WHERE [qName]LIKE'*a_b*'"_s << QList<int>{4};
    QTest::newRow("bracketed asterisk") << u" WHERE [qName]LIKE'*[*]*'"_s << QList<int>{6};
    QTest::newRow("bracketed bracket") << u" WHERE [qName]LIKE'*[[]tag]*'"_s << QList<int>{7};
    QTest::newRow("bracketed question mark") << u" WHERE [qName]LIKE'*[?]*'"_s << QList<int>{8};
    QTest::newRow("bracketed number sign") << u" WHERE [qName]LIKE'*[#]*'"_s << QList<int>{9};
    QTest::newRow("apostrophe in a pattern") << u" WHERE [qName]LIKE'*''*'"_s << QList<int>{2};
    QTest::newRow("question mark is one character") << u" WHERE [qName] LIKE 'a?b'"_s << QList<int>{4, 5};
    // A digit first and then anything: "100%" matches. "#1" does not, because here the sign is no
    // literal.
    QTest::newRow("number sign is a digit") << u" WHERE [qName] LIKE '#*'"_s << QList<int>{3};
    QTest::newRow("not like") << u" WHERE [qName] NOT LIKE '*a*' AND [lNum]<=25"_s << QList<int>{1, 2, 3};
    // Equality ignores width, kana type and case, but not voicing.
    QTest::newRow("half-width kana equals") << u" WHERE [qName]='ｶﾅ'"_s << QList<int>{10, 11, 12};
    QTest::newRow("hiragana equals") << u" WHERE [qName]='かな'"_s << QList<int>{10, 11, 12};
    QTest::newRow("case and width equal") << u" WHERE [qName]='abc'"_s << QList<int>{13, 14};
    // Finds the hiragana and the full-width forms as well, but not がな in row 15, whose voiced kana
    // is another letter.
    QTest::newRow("pattern folds too") << u" WHERE [qName]LIKE'*ｶ*'"_s << QList<int>{10, 11, 12};
    QTest::newRow("voicing differs") << u" WHERE [qName]='がな'"_s << QList<int>{15};
    QTest::newRow("text range in Japanese order")
        << u" WHERE [qName] BETWEEN 'あ' AND 'ん'"_s << QList<int>{10, 11, 12, 15};
    QTest::newRow("order descending") << u" WHERE [lNum]<=20 ORDER BY [lNum]DESC"_s << QList<int>{4, 3, 2, 1};
    // lCla is 1 in all rows, so the second key alone decides the order.
    QTest::newRow("two keys") << u" WHERE [lNum]<=25 ORDER BY [lCla]ASC,[dNum] DESC"_s << QList<int>{5, 4, 3, 2, 1};
}

// Runs the same statement through openQuery and readQuery and expects the same rows in the same
// order from both.
void TestEngine::queries()
{
    QFETCH(QString, where);
    QFETCH(QList<int>, rows);
    const QString file = makeQueryFile();
    QVERIFY(!file.isEmpty());
    Database db;
    QVERIFY(db.open(file, Access::SharedReadOnly, password));
    Cursor *c = db.openQuery(u"SELECT [qIdu],[qName] FROM TblT"_s + where + u";"_s);
    // Checked before column is used, which would turn a failed query into an empty list and so
    // satisfy the row that expects no result.
    QVERIFY2(c, qPrintable(db.errorText()));
    QStringList expected;
    for (int i : rows)
        expected.append(id(i));
    QCOMPARE(column(c, u"qIdu"_s), expected);

    // The same query read row by row straight from the statement.
    RowReader *r = db.readQuery(u"SELECT [qIdu],[qName] FROM TblT"_s + where + u";"_s);
    QVERIFY2(r, qPrintable(db.errorText()));
    QStringList read;
    while (r->next())
        read.append(r->text(0));
    QVERIFY(!r->failed());
    QVERIFY(!r->next()); // stays at the end
    QCOMPARE(read, expected);
}

void TestEngine::badQueriesFailAndChangeNothing_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("unknown field") << u"SELECT [qNone] FROM TblT;"_s;
    QTest::newRow("unknown table") << u"SELECT [qIdu] FROM TblNone;"_s;
    // SQLite by itself would accept this comparison and convert the text; the engine is expected
    // to refuse it.
    QTest::newRow("text against a number") << u"SELECT [qIdu] FROM TblT WHERE [lNum]='5';"_s;
    QTest::newRow("second statement") << u"SELECT [qIdu] FROM TblT WHERE [qName]='a'; DROP TABLE TblT;"_s;
    QTest::newRow("not a select") << u"DELETE FROM TblT;"_s;
    QTest::newRow("unclosed constant") << u"SELECT [qIdu] FROM TblT WHERE [qName]='a;"_s;
    QTest::newRow("comment") << u"SELECT [qIdu] FROM TblT -- x"_s;
    // A double quote ends a quoted name in SQLite, so it must not get through from inside the
    // brackets.
    QTest::newRow("name with a quote") << u"SELECT [qIdu\"] FROM TblT;"_s;
}

void TestEngine::badQueriesFailAndChangeNothing()
{
    QFETCH(QString, query);
    const QString file = makeQueryFile();
    QVERIFY(!file.isEmpty());
    Database db;
    // Opened for writing on purpose. With a reading access a DELETE or DROP that got through could
    // change nothing, and the row count at the end would prove little.
    QVERIFY(db.open(file, Access::Exclusive, password));
    QVERIFY(!db.openQuery(query));
    QVERIFY(!db.errorText().isEmpty());
    QVERIFY(!db.readQuery(query));
    Cursor *c = db.openTable(u"TblT"_s);
    QVERIFY(c);
    QCOMPARE(c->recordCount(), int(queryNames.size()));
}

void TestEngine::japaneseOrder()
{
    // Digits, Latin (any width or case), kana by reading with hiragana, katakana and half-width side by
    // side and the unvoiced before the voiced, then kanji; equal-looking texts by code units.
    const QStringList ordered = {u"123"_s,          u"１２３"_s, u"apple"_s,    u"Apple"_s,  u"ＡＰＰＬＥ"_s,
                                 u"ＢＡＮＡＮＡ"_s, u"cherry"_s, u"あおい"_s,   u"アオイ"_s, u"ｱｵｲ"_s,
                                 u"イチゴ"_s,       u"ｳﾒ"_s,     u"えだまめ"_s, u"かき"_s,   u"カキ"_s,
                                 u"がき"_s,         u"山田"_s,   u"田中"_s,     u"鈴木"_s};
    QStringList shuffled = ordered;
    // A new random order on every run, so that the order in which the rows are stored cannot pass
    // for the sorted one.
    std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
    const QString file = path(u"j.mdb"_s);
    QVERIFY(createDatabaseFile(file, password));
    Database db;
    QVERIFY(db.open(file, Access::Exclusive, password));
    QVERIFY(db.createTable(testTable()));
    Cursor *t = db.openTable(u"TblT"_s);
    QVERIFY(t);
    for (int i = 0; i < shuffled.size(); ++i)
        QVERIFY(addRow(*t, {{u"qIdu"_s, id(i)}, {u"lCla"_s, 1}, {u"qName"_s, shuffled[i]}}));

    QCOMPARE(column(db.openQuery(u"SELECT [qName] FROM TblT ORDER BY [qName]ASC;"_s), u"qName"_s), ordered);
    // Descending must be the exact reverse, also among texts that look alike, so the order between
    // カキ and かき has to be definite.
    QStringList reversed(ordered.crbegin(), ordered.crend());
    QCOMPARE(column(db.openQuery(u"SELECT [qName] FROM TblT ORDER BY [qName]DESC;"_s), u"qName"_s), reversed);

    // Rows equal in every key come in the table's order, the same each time.
    QVERIFY(addRow(*t, {{u"qIdu"_s, id(100)}, {u"lCla"_s, 1}, {u"qName"_s, u"かき"_s}}));
    const QString query = u"SELECT [qIdu],[qName] FROM TblT WHERE [qName]='かき' ORDER BY [qName]DESC;"_s;
    const QStringList first = column(db.openQuery(query), u"qIdu"_s);
    QCOMPARE(first.size(), 3); // かき, カキ and the second かき
    // The new row has the same text as an earlier one and was added after it, so it comes last
    // even though the sort is descending.
    QCOMPARE(first.last(), id(100));
    QCOMPARE(column(db.openQuery(query), u"qIdu"_s), first);
}

// Texts that "=" calls equal, group by group in the Japanese order; within a group in the order of the
// second key (lNum), which differs from the order of their codes.
const QList<QStringList> equalTexts = {
    {u"ＡＢＣ"_s, u"abc"_s, u"ABC"_s},
    {u"ｶﾞｲﾄﾞ"_s, u"がいど"_s, u"ガイド"_s},
    {u"ｶﾀｶﾅ"_s, u"かたかな"_s, u"カタカナ"_s},
    {u"サクラ"_s, u"ｻｸﾗ"_s, u"さくら"_s},
    {u"山田"_s},
};

void TestEngine::orderAgreesWithComparison_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("textsDescending");
    QTest::addColumn<bool>("secondDescending");
    QTest::newRow("both ascending") << u"[qName]ASC,[lNum]ASC"_s << false << false;
    QTest::newRow("second descending") << u"[qName]ASC,[lNum]DESC"_s << false << true;
    QTest::newRow("texts descending") << u"[qName]DESC,[lNum]ASC"_s << true << false;
    QTest::newRow("both descending") << u"[qName]DESC,[lNum]DESC"_s << true << true;
}

// Checks that sorting and "=" agree on which texts are equal: first with one query per text, then
// by sorting on two keys and looking at which of them decides.
void TestEngine::orderAgreesWithComparison()
{
    QFETCH(QString, order);
    QFETCH(bool, textsDescending);
    QFETCH(bool, secondDescending);
    const QString file = path(u"o.mdb"_s);
    QVERIFY(createDatabaseFile(file, password));
    Database db;
    QVERIFY(db.open(file, Access::Exclusive, password));
    QVERIFY(db.createTable(testTable()));
    Cursor *t = db.openTable(u"TblT"_s);
    QVERIFY(t);
    struct Row
    {
        QString text;
        int number;
        int group;
    };
    QList<Row> rows;
    for (int g = 0; g < equalTexts.size(); ++g) {
        // The number is ten times the group plus the place in it, so the third text of group 2 has
        // 22. A group must stay below ten texts, or the numbers of two groups would overlap.
        for (int k = 0; k < equalTexts[g].size(); ++k)
            rows.append({equalTexts[g][k], 10 * g + k, g});
    }
    std::shuffle(rows.begin(), rows.end(), *QRandomGenerator::global());
    for (int i = 0; i < rows.size(); ++i)
        QVERIFY(addRow(*t, {{u"qIdu"_s, id(i)}, {u"lCla"_s, 1}, {u"qName"_s, rows[i].text}, {u"lNum"_s, rows[i].number}}));

    // The groups are what the comparison calls equal.
    for (const QStringList &group : equalTexts) {
        for (const QString &text : group) {
            // The text is bound to the question mark and not written into the query. Both lists
            // are sorted before the comparison because the rows are stored in shuffled order.
            QStringList equal = column(db.openQuery(u"SELECT [qName] FROM TblT WHERE [qName]=?;"_s, {text}), u"qName"_s);
            equal.sort();
            QStringList expected = group;
            expected.sort();
            QCOMPARE(equal, expected);
        }
    }

    // Sorted, a group comes as one run in its place, and within it the second key decides.
    QList<int> expected;
    for (int g = 0; g < equalTexts.size(); ++g) {
        const int group = textsDescending ? int(equalTexts.size()) - 1 - g : g;
        // With both directions descending the list begins with 40, the only text of the last
        // group, and goes on with 32, 31, 30. With both ascending it begins 0, 1, 2, 10.
        for (int k = 0; k < equalTexts[group].size(); ++k)
            expected.append(10 * group + (secondDescending ? int(equalTexts[group].size()) - 1 - k : k));
    }
    QList<int> sorted;
    for (const QString &n :
         column(db.openQuery(u"SELECT [lNum] FROM TblT ORDER BY "_s + order + u';'), u"lNum"_s))
        sorted.append(n.toInt());
    QCOMPARE(sorted, expected);
}

void TestEngine::rollbackLeavesTheFileAsBefore()
{
    const QString file = makeQueryFile();
    QVERIFY(!file.isEmpty());
    QList<QVariantList> before;
    {
        Database db;
        QVERIFY(db.open(file, Access::Exclusive, password));
        before = snapshot(db, u"TblT"_s);
        QCOMPARE(before.size(), queryNames.size());
        Cursor *c = db.openTable(u"TblT"_s);
        QVERIFY(c && c->setIndex(u"qIdulClaIDX"_s));
        // The transaction holds one change of each kind: a new row, a changed one, a removed one
        // and a new table. The rollback has to undo all four.
        QVERIFY(db.beginTransaction());
        QVERIFY(addRow(*c, {{u"qIdu"_s, id(50)}, {u"lCla"_s, 1}}));
        QCOMPARE(c->seek({id(4), 1}), SeekResult::Found);
        QVERIFY(c->edit() && c->setValue(u"qMemo"_s, u"x"_s) && c->update());
        QCOMPARE(c->seek({id(5), 1}), SeekResult::Found);
        QVERIFY(c->remove());
        QVERIFY(db.createTable({u"TblNew"_s, {Field::text(u"qIdu"_s, 12)}, {u"qIduIDX"_s, {u"qIdu"_s}}}));
        QVERIFY(db.rollback());
        QCOMPARE(c->recordCount(), int(before.size()));
        QVERIFY(c->moveFirst()); // the cursor reads the rolled-back table again
        QCOMPARE(c->value(u"qIdu"_s).toString(), id(1));
    }
    // Reads through a new Database, so the comparison is made with the file and not with what the
    // first one had in memory.
    Database db;
    QVERIFY(db.open(file, Access::SharedReadOnly, password));
    QCOMPARE(snapshot(db, u"TblT"_s), before);
    QCOMPARE(db.tableNames(), QStringList{u"TblT"_s});
}

namespace {

// What is done to the file between two readings of its state; each value is one case in
// fileStateTellsEveryWrite.
enum class FileEvent { Read, RolledBack, Committed, CommittedByShared, Compacted, WrittenByShell };

} // namespace

// The file's state as a reader sees it stays the same exactly as long as no one commits a change, whoever
// writes and however, in encrypted and plain files.
void TestEngine::fileStateTellsEveryWrite_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<FileEvent>("event");
    QTest::addColumn<bool>("changes");
    for (const QString &key : {password, QString()}) {
        // Goes into the name of the row, so that a failure tells which kind of file it concerns.
        // The six events for both kinds make twelve rows.
        const char *kind = key.isEmpty() ? "plain" : "encrypted";
        QTest::addRow("%s: read by others, shared and exclusive", kind) << key << FileEvent::Read << false;
        QTest::addRow("%s: a write rolled back", kind) << key << FileEvent::RolledBack << false;
        QTest::addRow("%s: a write committed", kind) << key << FileEvent::Committed << true;
        QTest::addRow("%s: a write committed without holding the file", kind)
            << key << FileEvent::CommittedByShared << true;
        QTest::addRow("%s: compacted in place", kind) << key << FileEvent::Compacted << true;
        QTest::addRow("%s: an UPDATE of the sqlcipher shell", kind) << key << FileEvent::WrittenByShell << true;
    }
}

void TestEngine::fileStateTellsEveryWrite()
{
    QFETCH(QString, key);
    QFETCH(FileEvent, event);
    QFETCH(bool, changes);
    const QString file = path(u"state.mdb"_s);
    {
        Database db;
        QVERIFY(createDatabaseFile(file, key) && db.open(file, Access::Exclusive, key));
        QVERIFY(db.createTable(testTable()));
        Cursor *c = db.openTable(u"TblT"_s);
        QVERIFY(c && db.beginTransaction());
        // Each memo takes 900 bytes in UTF-8, about 180 KB in all, so the data spreads over many
        // pages of the file.
        for (int i = 1; i <= 200; ++i)
            QVERIFY(addRow(*c, {{u"qIdu"_s, id(i)}, {u"lCla"_s, 1}, {u"qMemo"_s, QString(300, u'あ')}}));
        QVERIFY(db.commit());
    }
    // Opens and closes the file for each reading, as another program would, and holds nothing in
    // between. An empty result means that the open failed.
    const auto stateNow = [&] {
        Database db;
        return db.open(file, Access::SharedReadOnly, key) ? db.fileState() : QByteArray();
    };
    const QByteArray before = stateNow();
    QVERIFY(!before.isEmpty());
    // Taking the state must not change it; otherwise the comparison at the end would say nothing
    // about the event.
    QCOMPARE(stateNow(), before);

    // Changes rows 1, 8, 15 and so on up to 197, which makes 29, and then commits or rolls back.
    // On a failure it returns false with the transaction open, and closing the Database undoes it.
    const auto changeRows = [&](Access access, bool commit) {
        Database db;
        if (!db.open(file, access, key) || !db.beginTransaction())
            return false;
        Cursor *c = db.openTable(u"TblT"_s);
        if (!c || !c->setIndex(u"qIdulClaIDX"_s))
            return false;
        for (int i = 1; i <= 200; i += 7) {
            if (c->seek({id(i), 1}) != SeekResult::Found || !c->edit() || !c->setValue(u"qMemo"_s, u"x"_s)
                || !c->update())
                return false;
        }
        return commit ? db.commit() : db.rollback();
    };
    switch (event) {
    case FileEvent::Read:
        for (const Access access : {Access::SharedReadOnly, Access::ExclusiveReadOnly, Access::Exclusive}) {
            Database db;
            QVERIFY(db.open(file, access, key));
            QCOMPARE(db.rowCount(u"TblT"_s), 200);
        }
        break;
    case FileEvent::RolledBack:
        QVERIFY(changeRows(Access::Exclusive, false));
        break;
    case FileEvent::Committed:
        QVERIFY(changeRows(Access::Exclusive, true));
        break;
    case FileEvent::CommittedByShared:
        QVERIFY(changeRows(Access::Shared, true));
        break;
    case FileEvent::Compacted:
        QVERIFY(compactDatabaseFileInPlace(file, unusedTemporaryPath(file), key));
        break;
    case FileEvent::WrittenByShell: {
        const QString shell = QStandardPaths::findExecutable(u"sqlcipher"_s);
        if (shell.isEmpty())
            QSKIP("the sqlcipher shell is not installed");
        QProcess p;
        p.start(shell, {u"-batch"_s, file});
        p.write(((key.isEmpty() ? QString() : u"PRAGMA key = '"_s + key + u"';\n"_s)
                 + u"UPDATE TblT SET qMemo = 'y' WHERE qIdu = '"_s + id(3) + u"';\n"_s)
                    .toUtf8());
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(30000));
        // The shell reports a wrong key or a failed statement here, so the reason is seen now and
        // not just as an unchanged state below.
        QCOMPARE(p.readAllStandardError(), QByteArray());
        break;
    }
    }
    const QByteArray after = stateNow();
    QVERIFY(!after.isEmpty());
    QCOMPARE(after != before, changes);
}

// Three sessions one after another: the first is closed in the middle of a transaction, the second
// must find its row gone and be able to commit one of its own, and the third sees that one.
void TestEngine::closingWithoutCommitRollsBack()
{
    const QString file = makeQueryFile();
    QVERIFY(!file.isEmpty());
    {
        Database db;
        QVERIFY(db.open(file, Access::Exclusive, password));
        Cursor *c = db.openTable(u"TblT"_s);
        QVERIFY(db.beginTransaction());
        QVERIFY(addRow(*c, {{u"qIdu"_s, id(50)}, {u"lCla"_s, 1}}));
        QVERIFY(db.beginTransaction() == false); // one transaction at a time
    }                                            // closed with the transaction open
    {
        Database db;
        QVERIFY(db.open(file, Access::Exclusive, password));
        Cursor *c = db.openTable(u"TblT"_s);
        // Sixteen rows, without the one with id(50). The beginTransaction after it also shows that
        // nothing of the abandoned transaction is left.
        QCOMPARE(c->recordCount(), int(queryNames.size()));
        QVERIFY(db.beginTransaction());
        QVERIFY(addRow(*c, {{u"qIdu"_s, id(51)}, {u"lCla"_s, 1}}));
        QVERIFY(db.commit());
    }
    Database db;
    QVERIFY(db.open(file, Access::SharedReadOnly, password));
    QCOMPARE(db.openTable(u"TblT"_s)->recordCount(), int(queryNames.size()) + 1);
}

void TestEngine::heldFileFailsWithinBoundedTime_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<int>("access");
    QTest::addColumn<bool>("opens");
    QTest::newRow("exclusive meets exclusive") << u"exclusive"_s << int(Access::Exclusive) << false;
    QTest::newRow("reader meets exclusive") << u"exclusive"_s << int(Access::SharedReadOnly) << false;
    QTest::newRow("exclusive meets a reader") << u"shared"_s << int(Access::Exclusive) << false;
    QTest::newRow("reader meets a reader") << u"shared"_s << int(Access::SharedReadOnly) << true;
}

// A second process holds the file, because the lock must work between programs and not just
// between two objects in this one.
void TestEngine::heldFileFailsWithinBoundedTime()
{
    QFETCH(QString, holder);
    QFETCH(int, access);
    QFETCH(bool, opens);
    const QString file = makeQueryFile();
    QVERIFY(!file.isEmpty());

    QProcess other;
    other.start(QStringLiteral(LOCK_HOLDER), {file, password, holder});
    QVERIFY(other.waitForStarted());
    QVERIFY(other.waitForReadyRead(30000));
    // The helper prints this line once it has the file. Without waiting for it, the open below
    // could come first and succeed.
    QCOMPARE(other.readLine().trimmed(), QByteArray("ready"));

    QElapsedTimer t;
    t.start();
    {
        Database db;
        QCOMPARE(db.open(file, Access(access), password), opens);
        // Holds for successful opens too. The limit is a multiple of the engine's own waiting
        // time, so it moves along if lockWaitMs is changed.
        QVERIFY2(t.elapsed() < 5 * lockWaitMs, qPrintable(QString::number(t.elapsed())));
        if (!opens)
            QVERIFY(!db.errorText().isEmpty());
    }
    // The end of its input tells the helper to let go of the file and exit.
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 0);

    // Once the other process has let go, the file opens.
    Database db;
    QVERIFY(db.open(file, Access(access), password));
}

void TestEngine::compaction()
{
    const QString source = path(u"c.mdb"_s);
    const QString target = path(u"c2.mdb"_s);
    QVERIFY(createDatabaseFile(source, password));
    {
        Database db;
        QVERIFY(db.open(source, Access::Exclusive, password));
        QVERIFY(db.createTable(testTable()));
        Cursor *c = db.openTable(u"TblT"_s);
        QVERIFY(db.beginTransaction());
        // 2000 characters of three bytes each, so a memo takes 6000 bytes. The letter changes with
        // i % 80, which makes a mix-up of neighbouring rows visible in the comparison.
        for (int i = 0; i < 200; ++i)
            QVERIFY(
                addRow(*c, {{u"qIdu"_s, id(i)}, {u"lCla"_s, i}, {u"qMemo"_s, QString(2000, QChar(u'あ' + i % 80))}}));
        QVERIFY(c->setIndex(u"qIdulClaIDX"_s));
        // Removes every fourth row, 50 of 200, which leaves the 150 counted below and about 300 KB
        // of unused space in the file.
        for (int i = 0; i < 200; i += 4) {
            QCOMPARE(c->seek({id(i)}), SeekResult::Found);
            QVERIFY(c->remove());
        }
        QVERIFY(db.commit());
    }
    QList<QVariantList> rows;
    {
        Database db;
        QVERIFY(db.open(source, Access::SharedReadOnly, password));
        rows = snapshot(db, u"TblT"_s);
    }
    QCOMPARE(rows.size(), 150);

    const Result compacted = compactDatabaseFile(source, target, password);
    QVERIFY2(compacted, qPrintable(compacted.error()));
    // SQLite keeps the pages of removed rows in the file for later use; the copy holds just the
    // remaining data and has to be smaller.
    QVERIFY(QFileInfo(target).size() < QFileInfo(source).size());
    {
        Database db;
        // The copy must be encrypted like its source: without the password it does not open.
        QVERIFY(!db.open(target, Access::SharedReadOnly, QString()));
        QVERIFY(db.open(target, Access::SharedReadOnly, password));
        QCOMPARE(snapshot(db, u"TblT"_s), rows);
        QCOMPARE(db.tableDefinition(u"TblT"_s), testTable());
    }

    // Never over an existing file: the target stays as it was.
    const QByteArray existing = "keep me";
    QFile other(path(u"other.mdb"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(existing);
    other.close();
    QVERIFY(!compactDatabaseFile(source, other.fileName(), password));
    // Read again from disk, since a refusal reported after the file had been emptied would still
    // have destroyed it.
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), existing);
    // A wrong password leaves no target behind.
    QVERIFY(!compactDatabaseFile(source, path(u"c3.mdb"_s), u"wrong"_s));
    QVERIFY(!QFile::exists(path(u"c3.mdb"_s)));
}

// Provides a main function with a QCoreApplication, so the tests need no display. The class is
// declared in a .cpp file, so the code that moc generates for it has to be included below.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
