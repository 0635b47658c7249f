// Times the master call window on a full master of 50,000 entries beside the same work on a bare
// QStringList in the same process:
//   QT_QPA_PLATFORM=offscreen bench_masters [runs (default 5)]
// - opening: reading the master from the common file, building the window and painting it, beside
//   reading the same row with the bare SQLCipher C API and splitting its text into a QStringList;
// - sorting: "並替" (Japanese order, grid shown again), beside std::sort of the list with the same collator;
// - extracting: "抽出" with a keyword found in about one entry in ten (folded for width, kana and case),
//   beside a loop of fold and contains over the list;
// - the learning save: choosing the last entry with learning on and writing the master, beside moving the
//   entry to the top of the list, joining it and writing the same text with one UPDATE through the bare
//   SQLCipher C API.
#include "benchsupport.h"

#include "grid/grid.h"
#include "platform/message.h"
#include "screens/masterwindows.h"
#include "storage/datastore.h"
#include "storage/keyderivation.h"
#include "storage/masters.h"
#include "storage/schema.h"
#include "storage/textcompare.h"

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

using bench::median;
using bench::print;

QStringList makeEntries(int count)
{
    const char16_t *kinds[] = {u"株式会社", u"有限会社", u"合同会社", u"", u"(株)"};
    const char16_t *names[] = {u"さくら", u"ヤマト", u"ﾐﾄﾞﾘ",   u"東京",   u"大阪", u"中央",   u"ABC",  u"Ｎｅｘｔ",
                               u"富士",   u"はやて", u"ひかり", u"こだま", u"北斗", u"みなと", u"青葉", u"桜井"};
    const char16_t *trades[] = {u"商事", u"電機", u"工業", u"建設", u"食品", u"運輸", u"印刷", u"薬局"};
    QRandomGenerator random(7);
    QStringList entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        entries << QString::fromUtf16(kinds[random.bounded(5)]) + QString::fromUtf16(names[random.bounded(16)])
                       + QString::fromUtf16(trades[random.bounded(8)]) + QString::number(random.bounded(1000));
    }
    return entries;
}

// The same row written with the SQLCipher C API alone: the key as the engine derives it, one UPDATE in a
// transaction.
sqlite3 *rawOpen(storage::DataFolder &store, const QString &path, int flags)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray salt = f.read(storage::keys::saltSize);
    f.close();
    const QByteArray key = storage::keys::fileKey(store.password.toUtf8(), salt);
    const QByteArray rawKey = "x'" + key.toHex() + salt.toHex() + "'";
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK
        || sqlite3_key(db, rawKey.constData(), int(rawKey.size())) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The stored text of a kind read with the C API alone.
QString rawRead(storage::DataFolder &store, const QString &path, int kind)
{
    sqlite3 *db = rawOpen(store, path, SQLITE_OPEN_READONLY);
    sqlite3_stmt *s = nullptr;
    QString packed;
    if (db
        && sqlite3_prepare_v2(db, "SELECT qClp FROM TblMas WHERE qIdu = '000000000001' AND lKnd = ?1", -1, &s, nullptr)
               == SQLITE_OK
        && sqlite3_bind_int(s, 1, kind) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        packed = QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_text16(s, 0)),
                                    sqlite3_column_bytes16(s, 0) / 2);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return packed;
}

bool rawUpdate(storage::DataFolder &store, const QString &path, const QString &packed, int count, int kind)
{
    sqlite3 *db = rawOpen(store, path, SQLITE_OPEN_READWRITE);
    bool ok = db && sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt *s = nullptr;
    ok = ok
         && sqlite3_prepare_v2(db, "UPDATE TblMas SET qClp = ?1, lRowS = ?2 WHERE lKnd = ?3", -1, &s, nullptr)
                == SQLITE_OK
         && sqlite3_bind_text16(s, 1, packed.utf16(), int(packed.size() * 2), SQLITE_TRANSIENT) == SQLITE_OK
         && sqlite3_bind_int(s, 2, count) == SQLITE_OK && sqlite3_bind_int(s, 3, kind) == SQLITE_OK
         && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

double elapsedMs(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    storage::DataFolder store; // the data folder the benchmark works on
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    platform::testing::scriptAnswers();
    QTemporaryDir dir;
    store.dataFolder = dir.path() + u'/';
    store.programFolder = store.dataFolder;
    store.setConfigurationDefaults();
    if (!storage::createCommonDatabase({store.databasePath(0), store.password})) {
        print(u"the common file cannot be made"_s);
        return 1;
    }
    constexpr int kKind = 101;
    const QStringList entries = makeEntries(storage::kMaxMasterEntries);
    if (!storage::saveMaster(store.database(0), kKind, entries)) {
        print(u"the master cannot be written"_s);
        return 1;
    }
    const screens::MasterField field{u"会社名"_s, true};
    const QString keyword = u"ｻｸﾗ"_s; // finds さくら in about one entry in sixteen

    QList<double> open, openBare, sort, sortBare, extract, extractBare, learn, learnBare;
    int found = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        QStringList read;
        if (!storage::loadMaster(store.database(0), kKind, read))
            return 1;
        auto dialog = std::make_unique<screens::MasterCallDialog>(read, field, true);
        dialog->show();
        dialog->grid()->repaint();
        open << elapsedMs(t);

        t.restart();
        QStringList bare = rawRead(store, store.databasePath(0), kKind).split(u"\r\n"_s);
        bare.removeLast();
        openBare << elapsedMs(t);

        t.restart();
        dialog->sortRows();
        dialog->grid()->repaint();
        sort << elapsedMs(t);

        t.restart();
        QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
        std::sort(bare.begin(), bare.end(), collator);
        sortBare << elapsedMs(t);

        // The learning save on the whole master first (an extraction switches learning off).
        t.restart();
        dialog->grid()->setActiveCell(1, int(dialog->rows().size()));
        dialog->decide();
        if (!storage::saveMaster(store.database(0), kKind, *dialog->learnedRows()))
            return 1;
        learn << elapsedMs(t);

        t.restart();
        bare.move(bare.size() - 1, 0);
        const QString joined = bare.join(u"\r\n"_s) + u"\r\n"_s;
        if (!rawUpdate(store, store.databasePath(0), joined, int(bare.size()), kKind))
            return 1;
        learnBare << elapsedMs(t);

        auto second = std::make_unique<screens::MasterCallDialog>(read, field, true);
        second->show();
        second->keyword()->setText(keyword);
        t.restart();
        second->extract();
        second->grid()->repaint();
        extract << elapsedMs(t);
        found = int(second->rows().size());

        t.restart();
        const QString folded = storage::text::fold(keyword);
        QStringList hits;
        for (const QString &entry : std::as_const(read)) {
            if (storage::text::fold(entry).contains(folded))
                hits << entry;
        }
        extractBare << elapsedMs(t);
        if (hits.size() != found)
            return 1;
    }
    if (platform::testing::unexpectedQuestions() > 0) {
        print(u"a question was asked"_s);
        return 1;
    }
    print(u"master of %1 entries, median of %2 runs"_s.arg(entries.size()).arg(runs));
    const auto line = [](const QString &what, const QList<double> &ours, const QList<double> &bare) {
        const double o = median(ours), b = median(bare);
        print(u"%1: %2 ms, bare QStringList %3 ms, ratio %4"_s.arg(what)
                  .arg(o, 0, 'f', 1)
                  .arg(b, 0, 'f', 1)
                  .arg(b > 0 ? o / b : 0, 0, 'f', 2));
    };
    line(u"opening the call window"_s, open, openBare);
    line(u"sorting (Japanese order)"_s, sort, sortBare);
    line(u"extracting (%1 hits)"_s.arg(found), extract, extractBare);
    line(u"learning save"_s, learn, learnBare);
    print(u"load average: %1"_s.arg(bench::loadAverage()));
    return 0;
}
