// Times find and sort on a full-scale customer list (bench_generate), each beside the bare library doing
// the same work in the same run:
//   1. "fnx" with fuzzy matching over the list of group 1, the cursor in the middle and the only hit in
//      the row just above it, so that every other line is tried first; beside a bare loop over the same
//      lines in the same order that folds each line as the fuzzy find does (Qt's NFKC normalization,
//      katakana to hiragana, case folding) and looks for the folded text; and "fnx" without fuzzy
//      matching beside a bare QString::contains loop looking for the text as stored;
//   2. the list sorted by a text key, string item 9 (the kana of the name) ascending, then creation
//      order (the command from the confirmed dialog to the list read again, sorted and painted: the file
//      unwritten since the list was read, its rows are sorted as the session keeps them, the first sort
//      by the key ranking its texts); beside a bare ICU sort (ucol_strcoll of the "ja" collator in
//      std::stable_sort) of the same 20,000 texts, and the same with ICU sort keys made first; and the
//      same order after a write by another installation (the list table read again and its texts ranked,
//      nothing painted), beside the bare C API reading the rows again and sorting them with ICU.
// Runs offscreen in the main window at 1200 × 800. The data folder is only read.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_findsort DATAFOLDER [runs (default 5)]
#include "benchsupport.h"
#include "features/search/findsort.h"
#include "shell/mainwindow.h"
#include "shell/state.h"
#include "app/workbench.h"
#include "shell/worksession.h"

#include "features/search/finddialog.h"
#include "features/search/sortdialog.h"
#include "grid/grid.h"
#include "platform/settingsstore.h"
#include "screens/listscreen.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/keyderivation.h"
#include "storage/listtable.h"
#include "storage/startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <QFile>

#include <sqlite3.h>
#include <unicode/ucol.h>

using namespace Qt::StringLiterals;

namespace {

using bench::median;
using bench::print;
using bench::timeMs;

// Answers the dialog that the next command opens.
template<typename D>
void whenShown(std::function<void(D *)> answer)
{
    QTimer::singleShot(0, qApp, [answer] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget()))
            answer(d);
    });
}

void confirmFind(const QString &text, bool fuzzy)
{
    whenShown<shell::FindDialog>([text, fuzzy](shell::FindDialog *d) {
        d->textBox()->setText(text);
        d->findChild<QCheckBox *>(u"fuzzyCheck"_s)->setChecked(fuzzy);
        d->findChild<QPushButton *>(u"okButton"_s)->click();
    });
}

// Qt's folding as the fuzzy find folds: NFKC, katakana to hiragana, case folding.
QString bareFold(const QString &text)
{
    QString t = text.normalized(QString::NormalizationForm_KC);
    for (QChar &c : t) {
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
            c = QChar(char16_t(c.unicode() - 0x60));
    }
    return t.toCaseFolded();
}

} // namespace

int main(int argc, char **argv)
{
    shell::AppSession appSession; // the data folder, installation and current group of the run
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        print(u"usage: QT_QPA_PLATFORM=offscreen bench_findsort DATAFOLDER [runs (5)]"_s);
        return 2;
    }
    const int runs = args.size() > 2 ? qMax(1, args[2].toInt()) : 5;
    QTemporaryDir user;
    platform::setSettingsFile(user.filePath(u"user.ini"_s));
    bench::answerQuestionsByGivingUp(u"message "_s);
    const QString data = QDir(args[1]).absolutePath() + u'/';
    appSession.data.dataFolder = data;
    appSession.data.programFolder = user.path() + u'/'; // the installation settings stay the defaults
    appSession.currentGroup = 1;
    appSession.data.setConfigurationDefaults();
    if (!storage::loadStorageAtStartup(appSession.data)) {
        print(u"the data folder cannot be loaded: "_s + data);
        return 1;
    }
    print(u"load average before: "_s + bench::loadAverage());

    shell::Workbench workbench(appSession);
    shell::WorkSession &session = workbench.startSession();
    session.window()->resize(1200, 800);
    if (!session.open())
        return 1;
    QApplication::processEvents();
    screens::ListScreen *list = session.list();
    const int rows = list->rowCount();
    print(u"customers in group 1: %1, median of %2 runs"_s.arg(rows).arg(runs));
    if (rows < 3)
        return 1;

    // 1. The only hit: string item 2 of the row above the cursor, written in full-width katakana; the
    // search text is the same word in half-width katakana, which only fuzzy matching finds.
    const int cursor = rows / 2;
    const int hitRow = cursor - 1;
    const QString stored = u"クラマスベンチ"_s;
    const QString typed = u"ｸﾗﾏｽﾍﾞﾝﾁ"_s;
    QStringList cells = list->entry(hitRow).listLine.split(u'\t');
    cells[1] = stored;
    list->replaceEntryLine(hitRow, cells.join(u'\t'));
    const QList<storage::CustomerListEntry> &entries = list->entries();

    const auto fnx = [&](const QString &text, bool fuzzy, QList<double> &times) {
        session.moveCursor(cursor);
        confirmFind(text, fuzzy);
        session.window()->commands().dispatch(u"fnd"_s);
        for (int r = 0; r < runs; ++r) {
            session.moveCursor(cursor);
            QApplication::processEvents();
            times << timeMs([&] {
                session.window()->commands().dispatch(u"fnx"_s);
                list->grid()->repaint();
            });
            if (list->cursorRow() != hitRow || list->grid()->activeCol() != 3)
                print(u"fnx landed on row %1 column %2, not on the hit"_s.arg(list->cursorRow())
                          .arg(list->grid()->activeCol()));
        }
    };
    QList<double> fuzzyMs, exactMs, bareFoldedMs, bareExactMs;
    fnx(typed, true, fuzzyMs);
    fnx(stored, false, exactMs);
    // The bare loops, in the command's order of lines: the row after the cursor first, round to the cursor.
    const auto bareLoop = [&](const std::function<bool(const QString &)> &hit) {
        int hits = 0;
        for (int step = 1; step <= rows; ++step) {
            const int row = (cursor - 1 + step) % rows + 1;
            hits += hit(entries.at(row - 1).listLine);
        }
        return hits;
    };
    int foldedHits = 0, exactHits = 0;
    const QString foldedTyped = bareFold(typed);
    for (int r = 0; r < runs; ++r) {
        bareFoldedMs << timeMs([&] {
            foldedHits = bareLoop([&](const QString &line) { return bareFold(line).contains(foldedTyped); });
        });
        bareExactMs << timeMs([&] { exactHits = bareLoop([&](const QString &line) { return line.contains(stored); }); });
    }
    print(u"fnx, fuzzy, %1 lines tried, hit above the cursor     %2 ms"_s.arg(rows).arg(median(fuzzyMs), 9, 'f', 2));
    print(u"bare loop, each line folded by Qt, the same lines    %1 ms   (%2 line holds the text)"_s
              .arg(median(bareFoldedMs), 9, 'f', 2)
              .arg(foldedHits));
    print(u"  ratio fuzzy fnx / bare folded loop %1"_s.arg(median(fuzzyMs) / median(bareFoldedMs), 0, 'f', 2));
    print(u"fnx, exact, the same lines                           %1 ms"_s.arg(median(exactMs), 9, 'f', 2));
    print(u"bare QString::contains loop, exact, the same lines   %1 ms   (%2 line holds the text)"_s
              .arg(median(bareExactMs), 9, 'f', 2)
              .arg(exactHits));
    print(u"  ratio exact fnx / bare contains loop %1"_s.arg(median(exactMs) / median(bareExactMs), 0, 'f', 2));

    // 2. Sorting by the kana of the name (string item 9, list key 10), then creation order.
    constexpr int textKey = 10;
    QList<double> sortMs, coldSort;
    for (int r = 0; r <= runs; ++r) {
        // Every run sorts from creation order, so the list really changes.
        appSession.data.installation.listSortKeys[0] = {1, 2};
        appSession.data.installation.listSortOrders[0] = {1, 1};
        session.loadList();
        QApplication::processEvents();
        // The clock starts when 決定 is clicked: the dialog's own opening is no part of the sort.
        QElapsedTimer fromConfirm;
        whenShown<shell::SortDialog>([&fromConfirm](shell::SortDialog *d) {
            d->keyList(1)->setCurrentIndex(textKey - 1);
            d->orderList(1)->setCurrentIndex(0);
            d->keyList(2)->setCurrentIndex(0);
            d->orderList(2)->setCurrentIndex(0);
            fromConfirm.start();
            d->findChild<QPushButton *>(u"okButton"_s)->click();
        });
        session.window()->commands().dispatch(u"srt"_s);
        session.window()->repaint();
        (r == 0 ? coldSort : sortMs) << fromConfirm.nsecsElapsed() / 1e6;
    }
    // The same order after a write by another installation: nothing kept can be used.
    QList<double> rereadMs;
    {
        appSession.data.installation.listSortKeys[0] = {textKey, 1};
        appSession.data.installation.listSortOrders[0] = {1, 1};
        for (int r = 0; r < runs; ++r) {
            storage::ListCache written;
            QList<storage::CustomerListEntry> sorted;
            rereadMs << timeMs([&] { storage::loadCustomerList(appSession.data, 1, {}, sorted, nullptr, &written); });
        }
    }
    // The same texts, in the order the list had before the sort (creation order).
    appSession.data.installation.listSortKeys[0] = {1, 2};
    QList<storage::CustomerListEntry> unsorted;
    storage::loadCustomerList(appSession.data, 1, {}, unsorted);
    QStringList texts;
    for (const storage::CustomerListEntry &e : std::as_const(unsorted))
        texts << e.listLine.section(u'\t', textKey - 2, textKey - 2);
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open("ja", &status);
    if (U_FAILURE(status)) {
        print(u"ICU has no Japanese collator"_s);
        return 1;
    }
    QList<double> icuMs, icuKeysMs;
    QStringList sortedByIcu;
    for (int r = 0; r < runs; ++r) {
        QStringList copy = texts;
        icuMs << timeMs([&] {
            std::stable_sort(copy.begin(), copy.end(), [collator](const QString &a, const QString &b) {
                return ucol_strcoll(collator, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                                    reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()))
                       == UCOL_LESS;
            });
        });
        sortedByIcu = copy;
        icuKeysMs << timeMs([&] {
            std::vector<std::pair<QByteArray, qsizetype>> keyed;
            keyed.reserve(size_t(texts.size()));
            for (qsizetype i = 0; i < texts.size(); ++i) {
                const QString &t = texts.at(i);
                QByteArray key(int(t.size()) * 4 + 16, Qt::Uninitialized);
                const int32_t n = ucol_getSortKey(collator, reinterpret_cast<const UChar *>(t.utf16()), int32_t(t.size()),
                                                  reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
                key.resize(n);
                keyed.push_back({std::move(key), i});
            }
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        });
    }
    // The same work done bare: the group read again through the C API (identifier, list line and the
    // key's field, from TblCst as the list was read before it had a table of its own) and the lines put in
    // the ICU order of the key's texts.
    QList<double> bareReadSortMs;
    {
        const QString path = appSession.data.databasePath(1);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray salt = f.read(storage::keys::saltSize);
        const QByteArray rawKey =
            "x'" + storage::keys::fileKey(appSession.data.password.toUtf8(), salt).toHex() + salt.toHex() + "'";
        for (int r = 0; r < runs; ++r) {
            bareReadSortMs << timeMs([&] {
                sqlite3 *db = nullptr;
                sqlite3_stmt *st = nullptr;
                struct Row
                {
                    QString id, line, key;
                };
                std::vector<Row> read;
                if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                    && sqlite3_key(db, rawKey.constData(), int(rawKey.size())) == SQLITE_OK
                    && sqlite3_prepare_v2(db, "SELECT qIdu, qClpAas, qStr09 FROM TblCst", -1, &st, nullptr) == SQLITE_OK) {
                    const auto text = [&st](int i) {
                        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                                 sqlite3_column_bytes(st, i));
                    };
                    while (sqlite3_step(st) == SQLITE_ROW)
                        read.push_back({text(0), text(1), text(2)});
                }
                sqlite3_finalize(st);
                sqlite3_close(db);
                std::stable_sort(read.begin(), read.end(), [collator](const Row &a, const Row &b) {
                    return ucol_strcoll(collator, reinterpret_cast<const UChar *>(a.key.utf16()), int32_t(a.key.size()),
                                        reinterpret_cast<const UChar *>(b.key.utf16()), int32_t(b.key.size()))
                           == UCOL_LESS;
                });
                if (read.size() != size_t(texts.size()))
                    print(u"the bare read found %1 rows"_s.arg(read.size()));
            });
        }
    }
    ucol_close(collator);
    // Ours breaks ties the engine's way (folded texts, then as written, then creation order); the texts'
    // order agrees with ICU's wherever ICU tells two texts apart.
    QStringList ourTexts;
    for (const storage::CustomerListEntry &e : list->entries())
        ourTexts << e.listLine.section(u'\t', textKey - 2, textKey - 2);
    print(u"srt by string item 9 (kana), then creation order, list read, sorted and painted: cold %1 ms, "
          u"warm %2 ms"_s.arg(coldSort.first(), 0, 'f', 1)
              .arg(median(sortMs), 0, 'f', 1));
    print(u"bare ICU sort of the same %1 texts (ucol_strcoll, std::stable_sort)           %2 ms   (the same "
          u"texts in the same order as ours: %3)"_s.arg(texts.size())
              .arg(median(icuMs), 0, 'f', 1)
              .arg(ourTexts == sortedByIcu ? u"yes"_s : u"no, ties broken otherwise"_s));
    print(u"bare ICU sort keys of the same texts, then std::stable_sort                  %1 ms"_s.arg(median(icuKeysMs), 0, 'f', 1));
    print(u"  ratio ours / bare ICU sort %1 (ours / ICU with sort keys %2)"_s.arg(median(sortMs) / median(icuMs), 0, 'f', 2)
              .arg(median(sortMs) / median(icuKeysMs), 0, 'f', 2));
    print(u"bare C API reading the group again (TblCst) and the ICU sort of its rows    %1 ms"_s.arg(
        median(bareReadSortMs), 0, 'f', 1));
    print(u"  ratio ours / bare read and ICU sort %1"_s.arg(median(sortMs) / median(bareReadSortMs), 0, 'f', 2));
    print(u"the same order after another installation's write: list table read again, ranked, sorted  %1 ms"_s.arg(
        median(rereadMs), 0, 'f', 1));
    print(u"  ratio ours after a write / bare read and ICU sort %1, / bare ICU sort %2"_s
              .arg(median(rereadMs) / median(bareReadSortMs), 0, 'f', 2)
              .arg(median(rereadMs) / median(icuMs), 0, 'f', 2));
    print(u"load average after:  "_s + bench::loadAverage());
    return 0;
}
