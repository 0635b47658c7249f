// Times the vCard import of customer files beside the text import of the same customers, in the same run:
//
// Text: the customers written as "io2" writes them (every item, comma, double quotes, code page 932), then
// read and stored in an empty group as "io1" does after its questions.
// vCard: the same customers written as the vCard export writes them, then read, put on the class's items,
// matched against the customers of a group that holds them all (every card is a duplicate; the choice
// imports them anyway, so the same number of files is stored) and stored in an empty group.
//
//   bench_vcardimport [customers (default 20000)] [runs (default 3)]
//
// Every run works on a fresh empty group file; the figures are the medians. The goal: the vCard import takes
// no more than twice the text import.
#include "benchsupport.h"
#include "exchange/textfile.h"
#include "exchange/textimport.h"
#include "exchange/vcard.h"
#include "exchange/vcardimport.h"
#include "exchange/vcardreader.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;
using bench::print;

namespace {

QStringList cellsOf(int n)
{
    static const QStringList families = {u"山田"_s, u"佐藤"_s, u"鈴木"_s, u"高橋"_s, u"田中"_s, u"渡辺"_s};
    static const QStringList givens = {u"太郎"_s, u"花子"_s, u"一郎"_s, u"陽菜"_s, u"蓮"_s};
    static const QStringList kanaF = {u"やまだ"_s, u"さとう"_s, u"すずき"_s, u"たかはし"_s, u"たなか"_s, u"わたなべ"_s};
    static const QStringList kanaG = {u"たろう"_s, u"はなこ"_s, u"いちろう"_s, u"ひな"_s, u"れん"_s};
    QStringList c(storage::kBasicItems);
    c[0] = u"C%1"_s.arg(n, 5, 10, QChar(u'0'));
    c[1] = n % 3 ? u"紹介"_s : u"店頭"_s;
    c[2] = u"%1-%2"_s.arg(100 + n % 900).arg(n % 10000, 4, 10, QChar(u'0'));
    c[3] = u"東京都千代田区丸の内%1-%2"_s.arg(n % 9 + 1).arg(n % 17 + 1);
    c[4] = n % 2 ? u"丸の内ビル%1F"_s.arg(n % 30 + 1) : QString();
    c[5] = families[n % 6] + u"　"_s + givens[n % 5];
    c[8] = kanaF[n % 6] + u"　"_s + kanaG[n % 5];
    c[9] = u"03-%1-%2"_s.arg(1000 + n % 9000).arg(n % 10000, 4, 10, QChar(u'0'));
    c[11] = u"090-%1-%2"_s.arg(1000 + n % 9000).arg(n / 7 % 10000, 4, 10, QChar(u'0'));
    c[12] = u"customer%1@example.jp"_s.arg(n);
    c[13] = n % 4 ? QString() : u"https://shop%1.example.jp/"_s.arg(n);
    return c;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    QTemporaryDir dir;
    storage::DataFolder data;
    data.dataFolder = data.programFolder = dir.path() + u'/';
    data.setConfigurationDefaults();
    data.password = u"bench-vcard"_s;
    const QString empty = dir.filePath(u"empty.mdb"_s);
    if (!storage::createGroupDatabase({empty, data.password}))
        return 1;
    // Group 1 holds the customers the cards are matched against.
    QFile::copy(empty, data.databasePath(1));
    {
        storage::CustomerWriter writer;
        if (!writer.open(data, 1))
            return 1;
        for (int n = 0; n < count; ++n) {
            storage::CustomerRecord r = exchange::customerOfCells(cellsOf(n));
            if (!writer.add(r))
                return 1;
        }
        if (!writer.commit())
            return 1;
    }
    QList<storage::CustomerListEntry> list;
    if (!storage::loadCustomerList(data, 1, {}, list) || list.size() != count)
        return 1;
    const storage::ItemDefinitions items = data.config.itemsOfGroup(1);
    const exchange::ItemSelection all = exchange::TextExchangeOptions::allItems();
    QList<QStringList> rows;
    QList<exchange::VCardCustomer> customers;
    for (const storage::CustomerListEntry &e : std::as_const(list)) {
        rows.append(exchange::exportFieldsOfListLine(e.listLine, all, items));
        customers.append({e.id, storage::splitClip(e.listLine, storage::ClipForm::Row, storage::kBasicItems).cells});
    }
    const QString textFile = dir.filePath(u"customers.csv"_s);
    const QString vcardFile = dir.filePath(u"customers.vcf"_s);
    if (!exchange::writeDelimitedFile(textFile, {1, 1, exchange::TextEncoding::Cp932}, rows))
        return 1;
    {
        QFile f(vcardFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(exchange::vcardBytes(customers, exchange::vcardItemsOf(items), items)) < 0)
            return 1;
    }

    QList<double> text, vcard;
    for (int run = 0; run < runs; ++run) {
        QFile::remove(data.databasePath(2));
        QFile::copy(empty, data.databasePath(2));
        QElapsedTimer t;
        t.start();
        exchange::DelimitedText lines;
        exchange::CustomerImport imported;
        if (!exchange::readDelimitedFile(textFile, {1, 1, exchange::TextEncoding::Cp932}, storage::kMaxCustomersPerGroup,
                                         storage::kBasicItems, lines)
            || !exchange::importCustomerLines(data, 2, lines.lines, lines.fieldCount, all, imported)
            || imported.added.size() != count)
            return 1;
        text.append(double(t.nsecsElapsed()) / 1e6);

        QFile::remove(data.databasePath(2));
        QFile::copy(empty, data.databasePath(2));
        t.restart();
        QFile f(vcardFile);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const exchange::VCardFile file = exchange::readVCards(f.readAll());
        const exchange::VCardItems fields = exchange::vcardItemsOf(items);
        QList<exchange::VCardValues> values;
        values.reserve(file.cards.size());
        for (const exchange::VCardContact &card : file.cards)
            values.append(exchange::vcardValuesOf(card, fields, items));
        const QList<exchange::VCardDuplicate> duplicates = exchange::vcardDuplicates(values, list, fields);
        exchange::VCardImport result;
        if (duplicates.size() != count
            || !exchange::importVCardValues(data, 2, values, duplicates, exchange::VCardDuplicateChoice::ImportAnyway,
                                            storage::kMaxCustomersPerGroup, result)
            || result.added.size() != count)
            return 1;
        vcard.append(double(t.nsecsElapsed()) / 1e6);
    }
    const double textMs = median(text), vcardMs = median(vcard);
    print(u"customers %1, runs %2, load %3"_s.arg(count).arg(runs).arg(bench::loadAverage()));
    print(u"text import (read + store)            %1 ms"_s.arg(textMs, 0, 'f', 1));
    print(u"vCard import (read + items + duplicates + store) %1 ms"_s.arg(vcardMs, 0, 'f', 1));
    print(u"ratio %1 (goal <= 2.00)"_s.arg(vcardMs / textMs, 0, 'f', 2));
    return vcardMs <= 2 * textMs ? 0 : 2;
}
