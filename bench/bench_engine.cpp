// Times what users wait for in the database engine, on a group file of realistic customer rows:
//   1. open + seek one key + close (encrypted and plain file, and raw SQLite on the plain file),
//   2. the customer list read (identifier and 600-character list line of every row, in the order of the
//      identifier index, as the customer list reads it) through the engine, beside the sqlcipher shell
//      reading the same rows in the same order. The shell's figure is its own timer for one statement
//      that reads every row and measures the two texts (length(), which needs the whole text) without
//      printing them: its key derivation (paid by an earlier statement) and the formatting of rows
//      into a pipe stay out. Ours does the same (the characters of both texts counted from the UTF-8),
//      and once more making QStrings, as the list does,
//   3. the same rows through a query cursor sorted in the Japanese order of the identifier and of a
//      text field (engine only).
// The sides of each comparison take turns within every round of the median, in an order that turns.
// Usage: bench_engine [rows (default 20000)] [folder (default: a temporary folder)]
#include "benchsupport.h"
#include "platform/settingkeys.h"
#include "storage/engine.h"
#include "storage/keyderivation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

const QString password = platform::inikeys::kDatabasePassword.defaultValue.toString();

using bench::print;

using bench::median;

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

TableDefinition customerTable()
{
    QList<Field> f{Field::text(u"qIdu"_s, 12), Field::memo(u"qClpAas"_s)};
    auto n = [](const QString &p, int i) { return p + QString::number(i).rightJustified(2, u'0'); };
    for (int i = 1; i <= 36; ++i)
        f.append(Field::text(n(u"qStr"_s, i), 80));
    for (int i = 1; i <= 12; ++i)
        f.append(Field::real(n(u"dNum"_s, i)));
    for (int i = 1; i <= 12; ++i)
        f.append(Field::longInt(n(u"lDte"_s, i)));
    for (int i = 1; i <= 12; ++i)
        f.append(Field::integer(n(u"iChk"_s, i)));
    for (const char16_t *m : {u"qOboe", u"qClpAabStr", u"qClpAabNum", u"qClpAabDte", u"qClpAabChk", u"qImg"})
        f.append(Field::memo(QString::fromUtf16(m)));
    f.append(Field::longInt(u"lDteUpd"_s));
    f.append(Field::longInt(u"lAahRowS"_s));
    f.append(Field::real(u"dAahSum"_s));
    for (const char16_t *m : {u"qClpAahChk", u"qClpAahDte", u"qClpAahS01", u"qClpAahS02", u"qClpAahS03", u"qClpAahS04",
                              u"qClpAahNum", u"qClpAai1", u"qClpAai2", u"qClpAai3", u"qClpAaeStr", u"qClpAaeNum",
                              u"qClpAaeDte", u"qClpAaeChk", u"qClpExtra", u"qExtra"})
        f.append(Field::memo(QString::fromUtf16(m)));
    return {u"TblCst"_s, f, {u"qIduIDX"_s, {u"qIdu"_s}}};
}

struct Person
{
    QString name, reading, zip, address, phone;
};

Person randomPerson(QRandomGenerator &rng)
{
    static const QList<QPair<QString, QString>> family = {
        {u"佐藤"_s, u"サトウ"_s},   {u"鈴木"_s, u"スズキ"_s},   {u"高橋"_s, u"タカハシ"_s}, {u"田中"_s, u"タナカ"_s},
        {u"伊藤"_s, u"イトウ"_s},   {u"渡辺"_s, u"ワタナベ"_s}, {u"山本"_s, u"ヤマモト"_s}, {u"中村"_s, u"ナカムラ"_s},
        {u"小林"_s, u"コバヤシ"_s}, {u"加藤"_s, u"カトウ"_s},   {u"吉田"_s, u"ヨシダ"_s},   {u"山田"_s, u"ヤマダ"_s},
        {u"佐々木"_s, u"ササキ"_s}, {u"山口"_s, u"ヤマグチ"_s}, {u"松本"_s, u"マツモト"_s}, {u"井上"_s, u"イノウエ"_s},
        {u"木村"_s, u"キムラ"_s},   {u"林"_s, u"ハヤシ"_s},     {u"斎藤"_s, u"サイトウ"_s}, {u"清水"_s, u"シミズ"_s}};
    static const QList<QPair<QString, QString>> given = {
        {u"太郎"_s, u"タロウ"_s},   {u"花子"_s, u"ハナコ"_s}, {u"一郎"_s, u"イチロウ"_s}, {u"美咲"_s, u"ミサキ"_s},
        {u"翔太"_s, u"ショウタ"_s}, {u"陽菜"_s, u"ヒナ"_s},   {u"健"_s, u"ケン"_s},       {u"さくら"_s, u"サクラ"_s},
        {u"大輔"_s, u"ダイスケ"_s}, {u"由美"_s, u"ユミ"_s},   {u"拓也"_s, u"タクヤ"_s},   {u"愛"_s, u"アイ"_s}};
    static const QStringList towns = {u"東京都千代田区丸の内"_s,       u"大阪府大阪市北区梅田"_s,
                                      u"愛知県名古屋市中区栄"_s,       u"北海道札幌市中央区大通西"_s,
                                      u"福岡県福岡市博多区博多駅前"_s, u"神奈川県横浜市西区みなとみらい"_s,
                                      u"京都府京都市下京区烏丸通"_s};
    const auto &f = family[rng.bounded(family.size())];
    const auto &g = given[rng.bounded(given.size())];
    Person p;
    p.name = f.first + u'　' + g.first;
    // Readings come in the forms users type: katakana, hiragana, or both mixed.
    auto hiragana = [](QString t) {
        for (QChar &c : t)
            if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
                c = QChar(c.unicode() - 0x60);
        return t;
    };
    switch (rng.bounded(3)) {
    case 1:
        p.reading = hiragana(f.second) + u' ' + hiragana(g.second);
        break;
    case 2:
        p.reading = hiragana(f.second) + u' ' + g.second;
        break;
    default:
        p.reading = f.second + u' ' + g.second;
        break;
    }
    p.zip = u"%1-%2"_s.arg(rng.bounded(100, 999)).arg(rng.bounded(0, 9999), 4, 10, QChar(u'0'));
    p.address = towns[rng.bounded(towns.size())]
                + u"%1丁目%2番%3号"_s.arg(rng.bounded(1, 9)).arg(rng.bounded(1, 30)).arg(rng.bounded(1, 20));
    p.phone = u"0%1-%2-%3"_s.arg(rng.bounded(3, 99)).arg(rng.bounded(100, 9999)).arg(rng.bounded(1000, 9999));
    return p;
}

bool makeFile(const QString &file, const QString &pw, int rows)
{
    QFile::remove(file);
    Database db;
    if (!createDatabaseFile(file, pw) || !db.open(file, Access::Exclusive, pw) || !db.createTable(customerTable()))
        return false;
    Cursor *c = db.openTable(u"TblCst"_s);
    if (!c || !db.beginTransaction())
        return false;
    QRandomGenerator rng(20040501);
    for (int i = 0; i < rows; ++i) {
        const Person p = randomPerson(rng);
        const QString id = u"38106%1%2"_s.arg(i / 100, 5, 10, QChar(u'0')).arg(i % 100, 2, 10, QChar(u'0'));
        // The list line: the basic cells separated by TAB, padded out to 600 characters.
        QString line = QStringList{p.name, p.reading, p.zip, p.address, p.phone}.join(u'\t');
        while (line.size() < 598)
            line += u'\t' + p.address;
        line = line.left(598) + u"\r\n"_s;
        const bool ok = c->addNew() && c->setValue(u"qIdu"_s, id) && c->setValue(u"qClpAas"_s, line)
                        && c->setValue(u"qStr01"_s, p.name) && c->setValue(u"qStr02"_s, p.reading)
                        && c->setValue(u"qStr03"_s, p.zip) && c->setValue(u"qStr04"_s, p.address)
                        && c->setValue(u"qStr05"_s, p.phone) && c->setValue(u"dNum01"_s, rng.bounded(100000) / 10.0)
                        && c->setValue(u"lDte01"_s, 19500101 + rng.bounded(50) * 10000 + 101)
                        && c->setValue(u"lDteUpd"_s, 20040501) && c->update();
        if (!ok)
            return false;
    }
    return db.commit();
}

qint64 utf8Characters(QByteArrayView text)
{
    return std::count_if(text.begin(), text.end(), [](char c) { return (uchar(c) & 0xC0) != 0x80; });
}

// The engine: open shared read-only, read identifier and list line of every row in the order of the
// identifier index, counting characters (what the shell's length() does) or making QStrings.
qint64 readIndexOrder(const QString &file, const QString &pw, bool strings)
{
    Database db;
    if (!db.open(file, Access::SharedReadOnly, pw))
        return -1;
    RowReader *r = db.readTable(u"TblCst"_s, {u"qIdu"_s, u"qClpAas"_s});
    if (!r)
        return -1;
    qint64 chars = 0;
    while (r->next()) {
        if (strings)
            chars += r->text(0).size() + r->text(1).size();
        else
            chars += utf8Characters(r->utf8(0)) + utf8Characters(r->utf8(1));
    }
    return r->failed() ? -1 : chars;
}

// The engine's query cursor: identifier and list line of every row in the query's order.
qint64 readList(const QString &file, const QString &pw, const QString &query)
{
    Database db;
    if (!db.open(file, Access::SharedReadOnly, pw))
        return -1;
    Cursor *c = db.openQuery(query);
    if (!c)
        return -1;
    qint64 chars = 0;
    for (bool more = !c->eof(); more; more = c->moveNext() && !c->eof())
        chars += c->value(u"qIdu"_s).toString().size() + c->value(u"qClpAas"_s).toString().size();
    return chars;
}

struct ShellRun
{
    double statementMs = -1; // the shell's own timer for the reading statement
    qint64 characters = -1;  // what the statement counted
};

ShellRun shellRead(const QString &shell, const QString &file, const QString &pw)
{
    ShellRun r;
    QProcess p;
    p.start(shell, {u"-batch"_s, file});
    // The first statement pays the key derivation; the timed one then reads every row in the order of
    // the identifier index (the subquery's ORDER BY is served by the index, no sort) and prints one line.
    p.write((u"PRAGMA key = '"_s + pw
             + u"';\nSELECT count(*) FROM sqlite_master;\n.timer on\n"
               u"SELECT sum(length(qIdu) + length(qClpAas)) FROM (SELECT qIdu, qClpAas FROM TblCst ORDER BY qIdu);\n"_s)
                .toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith("Run Time: real "))
            continue;
        const QByteArray rest = lines[i].mid(15);
        r.statementMs = rest.left(rest.indexOf(' ')).toDouble() * 1000.0;
        if (i > 0)
            r.characters = lines[i - 1].trimmed().toLongLong();
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? args[1].toInt() : 20000;
    QTemporaryDir temp;
    const QString folder = args.size() > 2 ? args[2] : temp.path();
    const QString encrypted = folder + u"/bench_encrypted.mdb"_s;
    const QString plain = folder + u"/bench_plain.mdb"_s;
    const int repeats = 5;

    print(u"load average before: "_s + bench::loadAverage());
    print(u"SQLCipher %1, %2 rows, median of %3 runs"_s.arg(QString::fromUtf8(sqlite3_libversion()))
              .arg(rows)
              .arg(repeats));

    double made = timeMs([&] {
        if (!makeFile(encrypted, password, rows))
            print(u"could not build the encrypted file"_s);
    });
    print(u"build encrypted file (one transaction)      %1 ms"_s.arg(made, 9, 'f', 1));
    made = timeMs([&] {
        if (!makeFile(plain, QString(), rows))
            print(u"could not build the plain file"_s);
    });
    print(u"build plain file (one transaction)          %1 ms"_s.arg(made, 9, 'f', 1));

    // 1. Open + seek + close.
    const double derivation =
        timeMs([] { keys::pbkdf2Sha1(password.toUtf8(), "0123456789abcdef", keys::rounds, keys::keySize); });
    print(u"key derivation (once per file and run)      %1 ms"_s.arg(derivation, 9, 'f', 1));
    const QString key =
        u"38106%1%2"_s.arg((rows / 2) / 100, 5, 10, QChar(u'0')).arg((rows / 2) % 100, 2, 10, QChar(u'0'));
    // Each round runs the three sides one after the other, in an order that turns every round, so that
    // neither side always follows the same one and a change of the machine's load meets all three.
    constexpr int seeks = 200;
    auto openSeekClose = [&](const QString &file, const QString &pw) {
        return timeMs([&] {
                   for (int i = 0; i < seeks; ++i) {
                       Database db;
                       Cursor *c = nullptr;
                       if (!db.open(file, Access::SharedReadOnly, pw) || !(c = db.openTable(u"TblCst"_s))
                           || !c->setIndex(u"qIduIDX"_s) || c->seek({key}) != SeekResult::Found)
                           print(u"seek failed: "_s + db.errorText());
                   }
               })
               / seeks;
    };
    const QByteArray plainPath = QFile::encodeName(plain);
    const QByteArray rawKey = key.toUtf8();
    auto rawOpenSeekClose = [&] {
        return timeMs([&] {
                   for (int i = 0; i < seeks; ++i) {
                       sqlite3 *db = nullptr;
                       sqlite3_stmt *s = nullptr;
                       sqlite3_open_v2(plainPath.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
                       sqlite3_prepare_v2(db, "SELECT * FROM TblCst WHERE qIdu = ?1", -1, &s, nullptr);
                       sqlite3_bind_text(s, 1, rawKey.constData(), int(rawKey.size()), SQLITE_STATIC);
                       if (sqlite3_step(s) != SQLITE_ROW)
                           print(u"raw seek failed"_s);
                       sqlite3_finalize(s);
                       sqlite3_close(db);
                   }
               })
               / seeks;
    };
    {
        Database warm; // the first open of the run derives the key (here already done while building)
        warm.open(encrypted, Access::SharedReadOnly, password);
    }
    QList<double> seekEncrypted, seekPlain, seekRaw;
    for (int r = 0; r < repeats; ++r) {
        const std::function<void()> sides[] = {[&] { seekEncrypted.append(openSeekClose(encrypted, password)); },
                                               [&] { seekPlain.append(openSeekClose(plain, QString())); },
                                               [&] { seekRaw.append(rawOpenSeekClose()); }};
        for (int k = 0; k < 3; ++k)
            sides[(r + k) % 3]();
    }
    const double oursEncrypted = median(seekEncrypted);
    const double oursPlain = median(seekPlain);
    const double raw = median(seekRaw);
    print(u"open+seek+close, ours, encrypted file       %1 ms"_s.arg(oursEncrypted, 9, 'f', 3));
    print(u"open+seek+close, ours, plain file           %1 ms"_s.arg(oursPlain, 9, 'f', 3));
    print(u"open+seek+close, raw SQLite, plain file     %1 ms"_s.arg(raw, 9, 'f', 3));
    print(u"  encrypted ours - raw plain                %1 ms   ratio ours/raw %2"_s.arg(oursEncrypted - raw, 9, 'f', 3)
              .arg(oursEncrypted / raw, 0, 'f', 2));
    print(u"  plain ours / raw plain (the same file)    %1"_s.arg(oursPlain / raw, 9, 'f', 2));

    // 2. The list read in the order of the identifier index; each round runs ours (characters counted,
    // QStrings made) and the shell, in an order that turns every round.
    const QString shell = QStandardPaths::findExecutable(u"sqlcipher"_s);
    QList<double> oursCount, oursStrings, statement;
    qint64 counted = 0, stringChars = 0, shellChars = 0;
    for (int r = 0; r < repeats; ++r) {
        std::vector<std::function<void()>> sides{
            [&] { oursCount.append(timeMs([&] { counted = readIndexOrder(encrypted, password, false); })); },
            [&] { oursStrings.append(timeMs([&] { stringChars = readIndexOrder(encrypted, password, true); })); }};
        if (!shell.isEmpty())
            sides.push_back([&] {
                const ShellRun s = shellRead(shell, encrypted, password);
                statement.append(s.statementMs);
                shellChars = s.characters;
            });
        for (size_t k = 0; k < sides.size(); ++k)
            sides[(size_t(r) + k) % sides.size()]();
    }
    const double oursRead = median(oursCount);
    print(u"list read in index order, ours, characters counted  %1 ms   (%2 characters; open..close)"_s
              .arg(oursRead, 9, 'f', 1)
              .arg(counted));
    print(u"list read in index order, ours, QStrings made       %1 ms   (%2 UTF-16 units)"_s
              .arg(median(oursStrings), 9, 'f', 1)
              .arg(stringChars));
    if (shell.isEmpty()) {
        print(u"list read in index order, sqlcipher shell           not installed"_s);
    } else {
        const double st = median(statement);
        print(u"list read in index order, shell statement timer     %1 ms   (%2 characters; %3)"_s.arg(st, 9, 'f', 1)
                  .arg(shellChars)
                  .arg(shellChars == counted ? u"the same as ours"_s : u"NOT the same as ours"_s));
        print(u"  ratio ours (characters counted) / shell           %1"_s.arg(oursRead / st, 9, 'f', 2));
        print(u"  ratio ours (QStrings made) / shell                %1"_s.arg(median(oursStrings) / st, 9, 'f', 2));
    }

    // 3. Query cursors, sorted in the Japanese order (ours only).
    for (const auto &[what, query] :
         {std::pair{u"identifier"_s, u"SELECT [qIdu],[qClpAas] FROM TblCst ORDER BY [qIdu]ASC;"_s},
          std::pair{u"reading (qStr02)"_s, u"SELECT [qIdu],[qClpAas] FROM TblCst ORDER BY [qStr02]ASC,[qIdu]ASC;"_s}}) {
        QList<double> runs;
        for (int r = 0; r < repeats; ++r)
            runs.append(timeMs([&] { readList(encrypted, password, query); }));
        print(u"query cursor in the Japanese order of the %1  %2 ms   ratio to the index-order read %3"_s.arg(what, -16)
                  .arg(median(runs), 9, 'f', 1)
                  .arg(median(runs) / median(oursStrings), 0, 'f', 2));
    }
    print(u"load average after:  "_s + bench::loadAverage());
    return 0;
}
