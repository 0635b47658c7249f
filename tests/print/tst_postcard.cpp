#include "print/pdfengine.h"
#include "print/printjob.h"
#include "print/recordingengine.h"
#include "print/verticaltext.h"

#include "storage/customer.h"

#include "pdftools.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace print;

namespace {

// One customer of the default item set: postal code 3, address 4 and 5, company 6, department 7, person 8.
struct Addressee
{
    QString zip;
    QString address;
    QString building;
    QString company;
    QString person;
    QString honorific; // text item 9
    QStringList joint = {};    // text items 10..12: joint names
    QStringList jointOwn = {}; // text items 13..15: their honorifics
};

PrintData addressees(const QList<Addressee> &rows)
{
    PrintData data;
    data.items = storage::defaultItemDefinitions(1);
    for (const Addressee &a : rows) {
        QStringList cells(storage::kBasicItems);
        cells[2] = a.zip;
        cells[3] = a.address;
        cells[4] = a.building;
        cells[5] = a.company;
        cells[7] = a.person;
        cells[8] = a.honorific;
        for (qsizetype i = 0; i < a.joint.size(); ++i)
            cells[9 + i] = a.joint[i];
        for (qsizetype i = 0; i < a.jointOwn.size(); ++i)
            cells[12 + i] = a.jointOwn[i];
        data.rows.push_back(storage::buildListLine(cells, 20240102, 0, QString()));
    }
    return data;
}

// The postcard slot with the given switches.
PrintJob postcardJob(const storage::LabelLayoutHeader &header, int rows, JobOutput output = JobOutput::Printer)
{
    PrintJob job;
    job.output = output;
    job.slot = 6;
    job.firstRow = 1;
    job.lastRow = rows;
    job.headerText = storage::formatHeader(header.values());
    job.elementText = storage::defaultElementText(6);
    return job;
}

storage::LabelLayoutHeader postcardHeader()
{
    return storage::parseLabelHeader(storage::defaultHeaderText(6));
}

QByteArray pdfOf(const QString &path, PrintJob job, const PrintData &data, storage::PrintSettings settings)
{
    {
        PdfEngine pdf(path);
        if (!runPrintJob(job, pdf, data, settings))
            return {};
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // The writer stamps the time of writing; everything else must be the same.
    const qsizetype at = bytes.indexOf("/CreationDate");
    if (at >= 0)
        bytes.remove(at, bytes.indexOf('\n', at) - at);
    return bytes;
}

double centreX(const pdftools::Word &w)
{
    return (w.xMinMm + w.xMaxMm) / 2;
}

// The postcard layout with joint names from items 10..12 and their honorifics from items 13..15.
storage::LabelLayoutHeader jointHeader(int vertical)
{
    storage::LabelLayoutHeader h = postcardHeader();
    h.vertical = vertical;
    h.jointName1 = 10;
    h.jointName2 = 11;
    h.jointName3 = 12;
    h.jointHonorific1 = 13;
    h.jointHonorific2 = 14;
    h.jointHonorific3 = 15;
    return h;
}

} // namespace

class TestPostcard : public QObject
{
    Q_OBJECT

    storage::PrintSettings m_settings;

private slots:
    void init() { m_settings = storage::defaultPrintSettings(); }

    void kanjiNumerals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withTen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chome ban go") << u"1丁目2番3号"_s << false << u"一丁目二番三号"_s;
        QTest::newRow("hyphens") << u"1-2-3"_s << false << u"一－二－三"_s;
        QTest::newRow("full-width hyphens") << u"３－１０－５"_s << false << u"三－一〇－五"_s;
        QTest::newRow("tens with 十") << u"３－１０－５"_s << true << u"三－十－五"_s;
        QTest::newRow("twelve with 十") << u"12番地"_s << true << u"十二番地"_s;
        QTest::newRow("twenty with 十") << u"20階"_s << true << u"二十階"_s;
        QTest::newRow("twenty-three with 十") << u"23号"_s << true << u"二十三号"_s;
        QTest::newRow("twelve digit by digit") << u"12番地"_s << false << u"一二番地"_s;
        QTest::newRow("three digits never 十") << u"105号室"_s << true << u"一〇五号室"_s;
        QTest::newRow("hyphen after a letter stays") << u"A-1"_s << false << u"A-一"_s;
        QTest::newRow("long vowel between digits") << u"2ー5"_s << false << u"二－五"_s;
        QTest::newRow("no numbers") << u"丸の内ビル"_s << true << u"丸の内ビル"_s;
    }
    void kanjiNumerals()
    {
        QFETCH(QString, text);
        QFETCH(bool, withTen);
        QFETCH(QString, expected);
        QCOMPARE(print::kanjiNumerals(text, withTen), expected);
    }

    // In a column the marks that lie along a horizontal line are turned, the comma sits high on the right,
    // small kana move up and right, Latin words turn as a whole or stand letter by letter, and two digits
    // share one place when asked.
    void verticalMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("latinUpright");
        QTest::addColumn<bool>("twoDigits");
        QTest::addColumn<QStringList>("turned");
        QTest::addColumn<QStringList>("upright");
        QTest::newRow("marks") << u"ビル（ー〜…－）"_s << false << false
                               << QStringList{u"（"_s, u"ー"_s, u"〜"_s, u"…"_s, u"－"_s, u"）"_s}
                               << QStringList{u"ビ"_s, u"ル"_s};
        QTest::newRow("latin turned") << u"ABCビル"_s << false << false << QStringList{u"ABC"_s}
                                      << QStringList{u"ビ"_s, u"ル"_s};
        QTest::newRow("latin upright") << u"ABビル"_s << true << false << QStringList{}
                                       << QStringList{u"A"_s, u"B"_s, u"ビ"_s, u"ル"_s};
        QTest::newRow("two digits across") << u"12階"_s << false << true << QStringList{}
                                           << QStringList{u"12"_s, u"階"_s};
        QTest::newRow("digits one by one") << u"12階"_s << false << false << QStringList{}
                                           << QStringList{u"1"_s, u"2"_s, u"階"_s};
    }
    void verticalMarks()
    {
        QFETCH(QString, text);
        QFETCH(bool, latinUpright);
        QFETCH(bool, twoDigits);
        QFETCH(QStringList, turned);
        QFETCH(QStringList, upright);
        RecordingEngine engine;
        engine.beginDocument();
        PrintFont font;
        font.name = u"ＭＳ 明朝"_s;
        font.size = 20;
        engine.setFont(font);
        const double bottom = drawVertical(engine, text, 50, 10, Qt::black, {latinUpright, twoDigits});
        QStringList gotTurned;
        QStringList gotUpright;
        double y = 0;
        for (const DrawnItem &t : engine.texts()) {
            (t.turned ? gotTurned : gotUpright) << t.text;
            QVERIFY2(t.from.y() >= y - 0.01, qPrintable(t.text)); // top to bottom
            y = t.from.y();
        }
        QCOMPARE(gotTurned, turned);
        QCOMPARE(gotUpright, upright);
        QVERIFY(bottom > 10);
    }

    void stopsAndSmallKana()
    {
        RecordingEngine engine;
        engine.beginDocument();
        PrintFont font;
        font.name = u"ＭＳ 明朝"_s;
        font.size = 20;
        engine.setFont(font);
        drawVertical(engine, u"あ、かゃ"_s, 50, 10, Qt::black, {});
        const std::vector<DrawnItem> t = engine.texts();
        QCOMPARE(t.size(), size_t(4));
        const double em = 20 * 25.4 / 72;
        // 、 drawn right of and above the centre of its place; ゃ a little right and up of か's place.
        QVERIFY(t[1].from.x() > t[0].from.x() + em * 0.4);
        QVERIFY(t[1].from.y() < t[0].from.y() + em - em * 0.4);
        QVERIFY(t[3].from.x() > 50 - t[3].size.width() / 2 + 0.05 * em);
        QVERIFY(t[3].from.y() < t[2].from.y() + em - 0.05 * em);
    }

    // The vertical card read back from its PDF: the address, its second line, the company and the person
    // each a column of the same x with the characters going down, the columns from right to left; the
    // address numbers as kanji numerals; no 御中 beside the person's 様.
    void verticalPostcardPdf()
    {
        if (QStringLiteral(PDFTOTEXT).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        storage::LabelLayoutHeader h = postcardHeader();
        h.vertical = 1;
        h.kanjiNumerals = 1;
        h.tensWithJu = 1;
        const PrintData data = addressees(
            {{u"100-0005"_s, u"東京都千代田区丸の内1丁目2番3号"_s, u"丸の内ビル12階"_s, u"株式会社西新宿"_s,
              u"佐藤一郎"_s, QString()}});
        const QString path = dir.filePath(u"vertical.pdf"_s);
        PdfEngine pdf(path);
        PrintJob job = postcardJob(h, 1);
        QVERIFY(runPrintJob(job, pdf, data, m_settings));
        const auto words = pdftools::words(QStringLiteral(PDFTOTEXT), path);
        QString all;
        for (const auto &w : words)
            all += w.text;
        QVERIFY2(!all.contains(u"御中"_s) && !all.contains(u'御'), qPrintable(all));

        // Each column's characters in order: their centres on one x and their tops going down.
        const auto column = [&](const QString &text) -> double {
            double x = -1;
            double y = -1;
            qsizetype from = 0;
            for (const QChar ch : text) {
                const pdftools::Word *found = nullptr;
                for (qsizetype i = from; i < qsizetype(words.size()); ++i) {
                    if (words[size_t(i)].text == QString(ch)) {
                        found = &words[size_t(i)];
                        from = i + 1;
                        break;
                    }
                }
                if (!found) {
                    qWarning() << "missing" << ch << "of" << text << all;
                    return -1;
                }
                if (x < 0)
                    x = centreX(*found);
                if (qAbs(centreX(*found) - x) > 0.6 || found->yMinMm <= y) {
                    qWarning() << ch << "of" << text << "at" << centreX(*found) << found->yMinMm;
                    return -1;
                }
                y = found->yMinMm;
            }
            return x;
        };
        const double address = column(u"東京都千代田区丸の内一丁目二番三号"_s);
        const double building = column(u"丸の内ビル十二階"_s);
        const double company = column(u"株式会社西新宿"_s);
        const double person = column(u"佐藤一郎様"_s);
        QVERIFY(address > 0 && building > 0 && company > 0 && person > 0);
        QVERIFY(address > building && building > company && company > person);
        QVERIFY2(address > 75 && person > 35 && person < 60,
                 qPrintable(u"%1 %2 %3 %4"_s.arg(address).arg(building).arg(company).arg(person)));
        // The postal code still in the card's boxes, one digit each.
        for (const QString &digit : {u"1"_s, u"0"_s, u"5"_s}) {
            const bool inBoxes = std::any_of(words.begin(), words.end(), [&](const pdftools::Word &w) {
                return w.text == digit && w.yMinMm > 11 && w.yMaxMm < 21 && w.xMinMm > 44;
            });
            QVERIFY2(inBoxes, qPrintable(digit));
        }
    }

    // The honorific of the person: an item of the customer when the layout names one and it is not blank,
    // else the honorific of the item; a company keeps 御中 only when no person follows it with 様 or with an
    // honorific of the customer's own.
    void honorificOfTheCustomer_data()
    {
        QTest::addColumn<int>("honorificItem");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("company alone") << 9 << u"東西商事"_s << QString() << QString()
                                       << QStringList{u"東西商事御中"_s};
        QTest::newRow("company and person") << 0 << u"東西商事"_s << u"山田"_s << QString()
                                            << QStringList{u"東西商事"_s, u"山田様"_s};
        QTest::newRow("person's own honorific") << 9 << QString() << u"山田"_s << u"先生"_s
                                                << QStringList{u"山田先生"_s};
        QTest::newRow("own honorific blank") << 9 << QString() << u"山田"_s << u"　"_s
                                             << QStringList{u"山田様"_s};
        QTest::newRow("company with a person's 殿") << 9 << u"東西商事"_s << u"山田"_s << u"殿"_s
                                                   << QStringList{u"東西商事"_s, u"山田殿"_s};
        QTest::newRow("company with a person's 先生") << 9 << u"東西商事"_s << u"山田"_s << u"先生"_s
                                                     << QStringList{u"東西商事"_s, u"山田先生"_s};
        QTest::newRow("company, the person's own 御中") << 9 << u"東西商事"_s << u"営業部"_s << u"御中"_s
                                                       << QStringList{u"東西商事御中"_s, u"営業部御中"_s};
        QTest::newRow("item ignored without the switch") << 0 << QString() << u"山田"_s << u"先生"_s
                                                         << QStringList{u"山田様"_s};
    }
    void honorificOfTheCustomer()
    {
        QFETCH(int, honorificItem);
        QFETCH(QString, company);
        QFETCH(QString, person);
        QFETCH(QString, own);
        QFETCH(QStringList, expected);
        storage::LabelLayoutHeader h = postcardHeader();
        h.honorificItem = honorificItem;
        RecordingEngine engine;
        PrintJob job = postcardJob(h, 1, JobOutput::Printer);
        QVERIFY(runPrintJob(job, engine, addressees({{QString(), QString(), QString(), company, person, own}}),
                            m_settings));
        QStringList names;
        for (const DrawnItem &t : engine.texts())
            if (t.from.y() > 50 && t.from.y() < 75)
                names << t.text;
        QCOMPARE(names, expected);
    }

    // Joint names read back from the PDF: across, every given name starts at the x of the person's given
    // name, one line under the other, each followed by its honorific, the honorifics one under the other;
    // in vertical type, every given name starts at the height of the person's given name, in columns from
    // right to left, each with its honorific below it at one height. The family name is printed once, and
    // the company loses its 御中 beside the person's 様.
    void jointNamesAlign_data()
    {
        QTest::addColumn<int>("vertical");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QStringList>("joint");
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("honorifics");
        const QStringList joint{u"花子"_s, u"山田 一郎"_s, u"美由紀"_s};
        const QStringList own{QString(), u"くん"_s, u"　"_s};
        const QStringList given{u"太郎"_s, u"花子"_s, u"一郎"_s, u"美由紀"_s};
        const QStringList honorifics{u"様"_s, u"様"_s, u"くん"_s, u"様"_s};
        QTest::newRow("across") << 0 << u"山田 太郎"_s << joint << own << given << honorifics;
        QTest::newRow("across, ideographic space") << 0 << u"山田　太郎"_s << joint << own << given << honorifics;
        QTest::newRow("across, a gap in the items") << 0 << u"山田 太郎"_s << QStringList{QString(), u"花子"_s}
                                                    << QStringList{} << QStringList{u"太郎"_s, u"花子"_s}
                                                    << QStringList{u"様"_s, u"様"_s};
        QTest::newRow("vertical") << 1 << u"山田 太郎"_s << joint << own << given << honorifics;
    }
    void jointNamesAlign()
    {
        if (QStringLiteral(PDFTOTEXT).isEmpty())
            QSKIP("pdftotext is not installed");
        QFETCH(int, vertical);
        QFETCH(QString, person);
        QFETCH(QStringList, joint);
        QFETCH(QStringList, own);
        QFETCH(QStringList, given);
        QFETCH(QStringList, honorifics);
        Addressee a{u"100-0005"_s, u"東京都千代田区丸の内1-2-3"_s, QString(), u"東西商事"_s, person, QString()};
        a.joint = joint;
        a.jointOwn = own;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"joint.pdf"_s);
        {
            PdfEngine pdf(path);
            PrintJob job = postcardJob(jointHeader(vertical), 1);
            QVERIFY(runPrintJob(job, pdf, addressees({a}), m_settings));
        }
        const auto words = pdftools::words(QStringLiteral(PDFTOTEXT), path);
        QString all;
        for (const auto &w : words)
            all += w.text + u' ';
        QVERIFY2(!all.contains(u'御'), qPrintable(all));
        QCOMPARE(all.count(u'山'), 1);
        QVERIFY2(all.contains(u"東西商事"_s.at(0)), qPrintable(all));
        const auto box = [](const pdftools::Word &w) {
            return u"%1 %2–%3, %4–%5"_s.arg(w.text).arg(w.xMinMm).arg(w.xMaxMm).arg(w.yMinMm).arg(w.yMaxMm);
        };

        if (vertical == 0) {
            // The words of the name lines, below the company's line (item 6 at 57 mm, the person at 69 mm).
            std::vector<pdftools::Word> lines;
            for (const auto &w : words)
                if (w.yMinMm > 66)
                    lines.push_back(w);
            const auto wordOf = [&](const QString &text, double y) -> const pdftools::Word * {
                for (const auto &w : lines)
                    if (w.text.startsWith(text) && (y < 0 || qAbs(w.yMinMm - y) < 0.5))
                        return &w;
                return nullptr;
            };
            const pdftools::Word *first = wordOf(given[0], -1);
            QVERIFY2(first, qPrintable(all));
            double previousY = -1;
            double honorificX = -1;
            for (qsizetype i = 0; i < given.size(); ++i) {
                const pdftools::Word *g = wordOf(given[i], -1);
                QVERIFY2(g, qPrintable(given[i] + u" in "_s + all));
                QVERIFY2(qAbs(g->xMinMm - first->xMinMm) < 0.3, qPrintable(box(*g) + u" / "_s + box(*first)));
                QVERIFY2(g->yMinMm > previousY + 2, qPrintable(box(*g)));
                previousY = g->yMinMm;
                // The honorific on the same line after the name: in the same word or the next one.
                const pdftools::Word *h = g->text.endsWith(honorifics[i]) && g->text != given[i]
                                              ? g
                                              : wordOf(honorifics[i], g->yMinMm);
                QVERIFY2(h, qPrintable(honorifics[i] + u" after "_s + box(*g)));
                const double hx = h == g ? g->xMaxMm - (g->xMaxMm - g->xMinMm) * honorifics[i].size() / g->text.size()
                                         : h->xMinMm;
                QVERIFY2(hx >= g->xMinMm + 1, qPrintable(box(*h)));
                if (honorificX < 0)
                    honorificX = hx;
                QVERIFY2(qAbs(hx - honorificX) < 0.5, qPrintable(box(*h)));
            }
            // The family name before the first given name, once.
            const pdftools::Word *family = wordOf(u"山田"_s, first->yMinMm);
            QVERIFY(family && family->xMaxMm < first->xMinMm + 0.1);
            return;
        }

        // Vertical: each character is a word of its own, found by where it stands (pdftotext reorders them).
        const auto find = [&](QChar ch, const auto &where) -> const pdftools::Word * {
            for (const auto &w : words)
                if (w.text == QString(ch) && where(w))
                    return &w;
            return nullptr;
        };
        const pdftools::Word *familyHead = find(u'山', [](const pdftools::Word &) { return true; });
        QVERIFY(familyHead);
        double previousX = centreX(*familyHead);
        double givenTop = -1;
        double honorificTop = -1;
        for (qsizetype i = 0; i < given.size(); ++i) {
            // The person's given name in the family name's column, each joint name a column further left.
            const pdftools::Word *head = find(given[i].front(), [&](const pdftools::Word &w) {
                return i == 0 ? qAbs(centreX(w) - previousX) < 0.6 : centreX(w) < previousX - 3;
            });
            QVERIFY2(head, qPrintable(given[i]));
            const double x = centreX(*head);
            previousX = x;
            if (givenTop < 0)
                givenTop = head->yMinMm;
            QVERIFY2(qAbs(head->yMinMm - givenTop) < 0.3, qPrintable(box(*head)));
            double y = head->yMinMm;
            for (const QString &text : {given[i].mid(1), honorifics[i]}) {
                for (const QChar ch : text) {
                    const pdftools::Word *w = find(ch, [&](const pdftools::Word &o) {
                        return qAbs(centreX(o) - x) < 1 && o.yMinMm > y;
                    });
                    QVERIFY2(w, qPrintable(QString(ch) + u" of "_s + text + u" below "_s + box(*head)));
                    if (text == honorifics[i] && ch == text.front()) {
                        if (honorificTop < 0)
                            honorificTop = w->yMinMm;
                        QVERIFY2(qAbs(w->yMinMm - honorificTop) < 0.5, qPrintable(box(*w)));
                    }
                    y = w->yMinMm;
                }
            }
        }
        // The person's column starts with the family name, above the given names.
        QVERIFY(familyHead->yMinMm < givenTop - 5);
    }

    // Joint-name items that are empty on a card, or a card without the person's name, print nothing more
    // than the layout without joint names: the same PDF.
    void emptyJointNamesPrintNothingExtra_data()
    {
        QTest::addColumn<int>("vertical");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QStringList>("joint");
        QTest::newRow("across, empty items") << 0 << u"山田 太郎"_s << QStringList{QString(), u"　"_s, QString()};
        QTest::newRow("vertical, empty items") << 1 << u"山田 太郎"_s << QStringList{};
        QTest::newRow("no person") << 0 << QString() << QStringList{u"花子"_s, u"一郎"_s};
        QTest::newRow("vertical, no person") << 1 << QString() << QStringList{u"花子"_s};
    }
    void emptyJointNamesPrintNothingExtra()
    {
        QFETCH(int, vertical);
        QFETCH(QString, person);
        QFETCH(QStringList, joint);
        Addressee a{u"100-0005"_s, u"東京都千代田区丸の内1-2-3"_s, QString(), u"東西商事"_s, person, QString()};
        a.joint = joint;
        a.jointOwn = {u"くん"_s};
        const PrintData data = addressees({a});
        QTemporaryDir dir;
        storage::LabelLayoutHeader plain = postcardHeader();
        plain.vertical = vertical;
        PrintJob job = postcardJob(plain, 1);
        const QByteArray without = pdfOf(dir.filePath(u"plain.pdf"_s), job, data, m_settings);
        QVERIFY(!without.isEmpty());
        job.headerText = storage::formatHeader(jointHeader(vertical).values());
        QCOMPARE(pdfOf(dir.filePath(u"joint.pdf"_s), job, data, m_settings), without);
        // A joint name on the card does change it: the comparison above sees what it claims to.
        if (!person.isEmpty()) {
            a.joint = QStringList{u"花子"_s};
            QVERIFY(pdfOf(dir.filePath(u"one.pdf"_s), job, addressees({a}), m_settings) != without);
        }
    }

    // The joint-name settings are stored after the postcard switches and read back; a layout that sets
    // none of them writes none.
    void jointNameSettingsStored()
    {
        storage::LabelLayoutHeader h = postcardHeader();
        h.jointName2 = 11;
        h.jointHonorific3 = 15;
        const QString text = storage::formatHeader(h.values());
        QCOMPARE(storage::parseLabelHeader(text), h);
        QCOMPARE(storage::headerValues(text, 30).indexOf(u"15"_s), 24);
        QCOMPARE(storage::formatHeader(postcardHeader().values()), storage::defaultHeaderText(6));
    }

    // A layout written before the postcard switches keeps its text when read and written, and prints the
    // same PDF as the layout read and written back, or with every switch written as off.
    void oldLayoutsPrintAsBefore()
    {
        const QString old = u"\r\n葉書縦\r\n8\r\n4\r\n1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n-8\r\n-4"_s;
        QCOMPARE(storage::formatHeader(storage::parseLabelHeader(old).values()), old);
        QCOMPARE(storage::parseLabelHeader(old).vertical, 0);
        QTemporaryDir dir;
        const PrintData data = addressees(
            {{u"〒160-0023"_s, u"東京都新宿区西新宿2-8-1"_s, u"都庁ビル"_s, u"株式会社西新宿"_s, u"佐藤"_s, u"先生"_s}});
        PrintJob job = postcardJob(postcardHeader(), 1);
        job.headerText = old;
        const QByteArray before = pdfOf(dir.filePath(u"old.pdf"_s), job, data, m_settings);
        QVERIFY(!before.isEmpty());
        job.headerText = storage::formatHeader(storage::parseLabelHeader(old).values());
        QCOMPARE(pdfOf(dir.filePath(u"rewritten.pdf"_s), job, data, m_settings), before);
        job.headerText = old + u"\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0"_s;
        QCOMPARE(pdfOf(dir.filePath(u"off.pdf"_s), job, data, m_settings), before);
        job.headerText = old + u"\r\n0"_s.repeated(storage::labelOptionCount());
        QCOMPARE(pdfOf(dir.filePath(u"alloff.pdf"_s), job, data, m_settings), before);
        // The switch on changes the card: the test above compares what it claims to.
        job.headerText = old + u"\r\n1"_s;
        QVERIFY(pdfOf(dir.filePath(u"on.pdf"_s), job, data, m_settings) != before);
    }

    // The sender of the settings in the card's lower left, inside its area, vertical or across with the
    // layout, and not at all when the layout does not ask for it. An address too long for one line or
    // column goes on in the next one, its numbers kanji numerals when the layout has them.
    void senderInItsArea_data()
    {
        QTest::addColumn<int>("vertical");
        QTest::addColumn<int>("printSender");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("joint");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("kanji");
        const QString shortAddress = u"渋谷区神宮前"_s;
        const QString longAddress = u"東京都渋谷区神宮前1丁目2番3号 クラマスビル5階"_s;
        QTest::newRow("across") << 0 << 1 << QStringList{u"〒150-0001"_s, u"渋谷区神宮前"_s, u"山本花子"_s, u"03-1234-5678"_s}
                                << QStringList{} << shortAddress << 0;
        QTest::newRow("vertical") << 1 << 1 << QStringList{u"〒150-0001"_s, u"渋"_s, u"前"_s, u"山"_s, u"子"_s, u"03-1234-5678"_s}
                                  << QStringList{} << shortAddress << 0;
        // Three joint names with long given names reach over the sender's area: their columns end above it.
        QTest::newRow("vertical, joint names") << 1 << 1 << QStringList{u"〒150-0001"_s, u"渋"_s, u"03-1234-5678"_s}
                                               << QStringList{u"美由紀"_s, u"奈々子"_s, u"佳代子"_s} << shortAddress << 0;
        QTest::newRow("across, long address")
            << 0 << 1
            << QStringList{u"〒150-0001"_s, u"東京都渋谷区神宮前1丁目2番3号"_s, u"クラマスビル5階"_s, u"山本花子"_s,
                           u"03-1234-5678"_s}
            << QStringList{} << longAddress << 0;
        QTest::newRow("vertical, long address, kanji numerals")
            << 1 << 1
            << QStringList{u"〒150-0001"_s, u"渋"_s, u"前"_s, u"一"_s, u"三"_s, u"号"_s, u"ク"_s, u"五"_s, u"階"_s,
                           u"山"_s, u"子"_s, u"03-1234-5678"_s}
            << QStringList{} << longAddress << 1;
        QTest::newRow("not asked") << 1 << 0 << QStringList{} << QStringList{} << shortAddress << 0;
    }
    void senderInItsArea()
    {
        if (QStringLiteral(PDFTOTEXT).isEmpty())
            QSKIP("pdftotext is not installed");
        QFETCH(int, vertical);
        QFETCH(int, printSender);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, joint);
        QFETCH(QString, address);
        QFETCH(int, kanji);
        storage::LabelLayoutHeader h = jointHeader(vertical);
        h.printSender = printSender;
        h.kanjiNumerals = kanji;
        PrintData data = addressees({{u"100-0005"_s, u"東京都千代田区丸の内1-2-3"_s, QString(), QString(),
                                      joint.isEmpty() ? u"佐藤"_s : u"佐藤 太郎"_s, QString(), joint}});
        data.sender = {u"150-0001"_s, address, u"山本花子"_s, u"03-1234-5678"_s};
        QTemporaryDir dir;
        const QString path = dir.filePath(u"sender.pdf"_s);
        {
            PdfEngine pdf(path);
            PrintJob job = postcardJob(h, 1);
            QVERIFY(runPrintJob(job, pdf, data, m_settings));
        }
        const auto words = pdftools::words(QStringLiteral(PDFTOTEXT), path);
        const QRectF area = kSenderArea.adjusted(-0.3, -0.3, 0.3, 0.3);
        int inArea = 0;
        for (const auto &w : words) {
            // Every word that reaches into the area, the addressee's too, lies inside it: the sender's.
            const QRectF word(QPointF(w.xMinMm, w.yMinMm), QPointF(w.xMaxMm, w.yMaxMm));
            if (word.intersects(kSenderArea)) {
                ++inArea;
                QVERIFY2(area.contains(word),
                         qPrintable(u"%1 at %2 %3 – %4 %5"_s.arg(w.text).arg(w.xMinMm).arg(w.yMinMm).arg(w.xMaxMm).arg(w.yMaxMm)));
            }
        }
        for (const QString &text : expected) {
            const bool found = std::any_of(words.begin(), words.end(), [&](const pdftools::Word &w) {
                return w.text == text && area.contains(QPointF(w.xMinMm, w.yMinMm));
            });
            QVERIFY2(found, qPrintable(text));
        }
        if (expected.isEmpty())
            QCOMPARE(inArea, 0);
        // The addressee's columns above the area end a character's height above it: none reads on into
        // the sender's columns.
        for (const auto &w : words) {
            const QRectF word(QPointF(w.xMinMm, w.yMinMm), QPointF(w.xMaxMm, w.yMaxMm));
            if (printSender == 1 && word.right() > kSenderArea.left() && word.left() < kSenderArea.right()
                && word.bottom() <= kSenderArea.top() + 0.3)
                QVERIFY2(word.bottom() < kSenderArea.top() - 3,
                         qPrintable(u"%1 ends at %2"_s.arg(w.text).arg(w.yMaxMm)));
        }
        if (vertical == 1 && !expected.isEmpty()) {
            // The address column right of the name column, each character below the one before.
            const auto at = [&](const QString &ch) {
                return std::find_if(words.begin(), words.end(), [&](const pdftools::Word &w) { return w.text == ch; });
            };
            QVERIFY(at(u"渋"_s)->xMinMm > at(u"山"_s)->xMaxMm);
            QVERIFY(at(u"前"_s)->yMinMm > at(u"渋"_s)->yMinMm);
            QVERIFY(qAbs(centreX(*at(u"前"_s)) - centreX(*at(u"渋"_s))) < 0.6);
        }
    }

    // The label sheets sold for printers: each fits A4 with even margins, and choosing one keeps the memo,
    // the frame adjustments and the switches.
    void labelSheets()
    {
        QList<int> counts;
        for (const storage::LabelSheet &s : storage::labelSheets()) {
            counts << s.across * s.down;
            const double right = 210 - s.left - s.across * s.labelWidth - (s.across - 1) * s.gapX;
            const double bottom = 297 - s.top - s.down * s.labelHeight - (s.down - 1) * s.gapY;
            QVERIFY2(right >= -0.01 && qAbs(right - s.left) < 0.1, qPrintable(s.name));
            QVERIFY2(bottom >= -0.01 && qAbs(bottom - s.top) < 0.1, qPrintable(s.name));
            QVERIFY2(s.name.contains(u"%1列×%2段"_s.arg(s.across).arg(s.down)), qPrintable(s.name));
            storage::LabelLayoutHeader h = storage::parseLabelHeader(storage::defaultHeaderText(9));
            h.memo = u"年賀"_s;
            h.zipFrameX = 1.5;
            h.vertical = 1;
            const storage::LabelLayoutHeader with = storage::withLabelSheet(h, s);
            QCOMPARE(labelsPerSheet(with), s.across * s.down);
            QCOMPARE(with.paper, u"Ａ４縦"_s);
            QCOMPARE(with.memo, h.memo);
            QCOMPARE(with.zipFrameX, h.zipFrameX);
            QCOMPARE(with.vertical, 1);
            QCOMPARE(storage::parseLabelHeader(storage::formatHeader(with.values())), with);
        }
        for (const int n : {10, 12, 18, 21, 24, 44})
            QVERIFY2(counts.contains(n), qPrintable(QString::number(n)));
    }
};

QTEST_MAIN(TestPostcard)
#include "tst_postcard.moc"
