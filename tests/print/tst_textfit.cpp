// Long values on every composition (list, information sheet, labels, postcards): every text stays on the
// paper, inside its label, clear of its neighbours and at 6 pt or more; a value that fits by being drawn
// smaller or wrapped is printed whole. What the recording holds is what the preview paints and the printer
// gets; the postcard is also read back from its PDF.
#include "print/infosheet.h"
#include "print/pdfengine.h"
#include "print/recordingengine.h"

#include "platform/message.h"
#include "storage/customer.h"
#include "storage/values.h"

#include "pdftools.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace print;

namespace {

constexpr double kTolerance = 0.05;

const QString kAddress = u"東京都千代田区丸の内一丁目二番三号新丸の内ビルディング三十五階"_s;
const QString kCompany = u"株式会社西新宿ホールディングス関東支社営業部第二課"_s;

// Every text item long, the postal code as stored, numbers with many digits.
QStringList longCells()
{
    QStringList cells(storage::kBasicItems);
    for (int i = 0; i < storage::kStringItems; ++i)
        cells[i] = (i % 2 ? kAddress : kCompany) + QString::number(i + 1);
    cells[2] = u"〒220-2137"_s;
    for (int i = 36; i < 48; ++i)
        cells[i] = u"1234567890123.5"_s;
    for (int i = 48; i < 60; ++i)
        cells[i] = u"2024/12/31"_s;
    for (int i = 60; i < 72; ++i)
        cells[i] = u"1"_s;
    return cells;
}

PrintData longRows(int count)
{
    PrintData data;
    data.className = u"＜クラス－１＞顧客管理の長いクラス名"_s;
    data.groupName = u"本店営業部第一グループの長いグループ名"_s;
    data.items = storage::defaultItemDefinitions(1);
    for (int n = 0; n < count; ++n)
        data.rows.push_back(storage::buildListLine(longCells(), 20241231, 300, u"123456789012"_s));
    return data;
}

std::shared_ptr<InfoSheet> longSheet(const storage::ItemDefinitions &items)
{
    auto sheet = std::make_shared<InfoSheet>();
    const QStringList line =
        storage::splitClip(storage::buildListLine(longCells(), 20241231, 300, u"123456789012"_s),
                           storage::ClipForm::Row, 75)
            .cells;
    sheet->fields = line;
    sheet->memo = kAddress + kCompany + u"\r\n"_s + kCompany + kAddress + u"\r\n"_s;
    for (int r = 0; r < 20; ++r) {
        InfoHistoryRow row;
        row.check = u"1"_s;
        row.date = u"2024/12/31"_s;
        row.texts = {kCompany, kAddress, kCompany, kAddress};
        row.number = u"1,234,567,890,123"_s;
        sheet->history.push_back(row);
    }
    for (int r = 0; r < 20; ++r) {
        InfoExtendedRow row;
        row.textHeading = u"拡張項目の長い見出し"_s;
        row.text = kAddress;
        row.numberHeading = u"数値の見出し"_s;
        row.number = u"1,234,567,890"_s;
        row.dateHeading = u"日付の見出し"_s;
        row.date = u"2024/12/31"_s;
        row.checkHeading = u"チェックの見出し"_s;
        row.check = u"1"_s;
        sheet->extended.push_back(row);
    }
    sheet->extendedShown = {true, true, true};
    Q_UNUSED(items);
    return sheet;
}

PrintJob jobOf(int slot, int rows)
{
    PrintJob job;
    job.output = JobOutput::Preview;
    job.slot = slot;
    job.firstRow = 1;
    job.lastRow = rows;
    job.headerText = storage::defaultHeaderText(slot);
    job.elementText = storage::defaultElementText(slot);
    return job;
}

QRectF boxOf(const DrawnItem &t)
{
    return QRectF(t.from, t.size);
}

bool inside(const QRectF &box, const QRectF &area)
{
    return box.left() >= area.left() - kTolerance && box.top() >= area.top() - kTolerance
           && box.right() <= area.right() + kTolerance && box.bottom() <= area.bottom() + kTolerance;
}

// Two texts run into each other when they overlap across and the lower one reaches more than a quarter of
// the way into the upper one's line: lines of a layout may sit closer than their fonts are high.
bool collide(const QRectF &a, const QRectF &b)
{
    const QRectF both = a & b;
    const QRectF &upper = a.top() <= b.top() ? a : b;
    return both.width() > kTolerance && both.height() > 0.25 * upper.height();
}

QString describe(const DrawnItem &t)
{
    return u"「%1」 page %2 at %3/%4, %5 × %6 mm, %7 pt"_s.arg(t.text)
        .arg(t.page)
        .arg(t.from.x())
        .arg(t.from.y())
        .arg(t.size.width())
        .arg(t.size.height())
        .arg(t.font.size);
}

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT

    storage::PrintSettings m_settings;

private slots:
    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
        m_settings = storage::defaultPrintSettings();
    }

    void everyComposition_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("rows");
        QTest::newRow("list") << 1 << 3;
        QTest::newRow("information sheet") << 2 << 1;
        QTest::newRow("A4 labels") << 3 << 14;
        QTest::newRow("A4 landscape labels") << 4 << 12;
        QTest::newRow("postcard") << 6 << 2;
    }

    void everyComposition()
    {
        QFETCH(int, slot);
        QFETCH(int, rows);
        PrintData data = longRows(rows);
        if (slot == 2)
            data.infoSheet = longSheet(data.items);
        PrintJob job = jobOf(slot, rows);
        if (slot == 1 || slot == 3 || slot == 4) {
            // Every field printed where the layout puts it: the list's heading row too, on the labels the
            // fields the default leaves off at the places the list layout gives them.
            std::vector<storage::PrintElement> e = storage::defaultElements(slot);
            if (slot != 1) {
                // Beside the default lines: two texts on one line, a text facing a right-aligned number,
                // a date at the label's foot.
                const auto place = [&](int field, double left, double top, double right) {
                    e[size_t(field)].print = 1;
                    e[size_t(field)].left = left;
                    e[size_t(field)].top = top;
                    e[size_t(field)].right = right;
                };
                place(9, 5, 27, -1);
                place(10, 45, 27, -1);
                place(11, 5, 31, -1);
                place(37, -1, 31, 80);
                place(49, 60, 35, -1);
            }
            job.elementText = storage::formatElements(e);
        }
        RecordingEngine engine;
        JobHooks hooks;
        hooks.notify = platform::askMessage;
        QVERIFY(runPrintJob(job, engine, data, m_settings, hooks));

        const QRectF paper(QPointF(0, 0), engine.paperSizeMm());
        const storage::LabelLayoutHeader label = storage::parseLabelHeader(job.headerText);
        const std::vector<DrawnItem> texts = engine.texts();
        QVERIFY(texts.size() > 10);
        int smaller = 0;
        for (const DrawnItem &t : texts) {
            QVERIFY2(inside(boxOf(t), paper), qPrintable(u"off the paper: "_s + describe(t)));
            QVERIFY2(t.font.size >= kSmallestTextPt - 1e-9, qPrintable(describe(t)));
            smaller += t.font.size < 10 - 1e-9;
            if (slot == 3 || slot == 4) {
                bool inLabel = false;
                for (int r = 0; r < label.down && !inLabel; ++r)
                    for (int c = 0; c < label.across && !inLabel; ++c)
                        inLabel = inside(boxOf(t), QRectF(label.originX + c * (label.labelWidth + label.gapX),
                                                          label.originY + r * (label.labelHeight + label.gapY),
                                                          label.labelWidth, label.labelHeight));
                QVERIFY2(inLabel, qPrintable(u"outside its label: "_s + describe(t)));
            }
        }
        QVERIFY2(smaller > 0, "the long values were drawn smaller");
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (texts[i].page == texts[j].page)
                    QVERIFY2(!collide(boxOf(texts[i]), boxOf(texts[j])),
                             qPrintable(describe(texts[i]) + u" runs into "_s + describe(texts[j])));
    }

    // A value that fits smaller is drawn whole on one line; one that does not fit even at 6 pt is wrapped at
    // the largest size whose lines its room holds, losing nothing; one that the room cannot hold at 6 pt
    // shows the lines that fit, the last ending in "…".
    void shrinkThenWrap_data()
    {
        QTest::addColumn<int>("repeat"); // of the company name in text item 6 (top 15) of the A4 label
        QTest::addColumn<QString>("outcome");
        QTest::newRow("fits smaller") << 1 << u"one line"_s;
        QTest::newRow("wrapped") << 3 << u"wrapped"_s;
        QTest::newRow("more than the room holds") << 20 << u"cut"_s;
    }

    void shrinkThenWrap()
    {
        QFETCH(int, repeat);
        QFETCH(QString, outcome);
        PrintData data;
        data.items = storage::defaultItemDefinitions(1);
        data.items.honorificItems = {0, 0, 0};
        QStringList cells(storage::kBasicItems);
        const QString value = kCompany.repeated(repeat);
        cells[5] = value;
        data.rows.push_back(storage::buildListLine(cells, 0, 0, QString()));
        std::vector<storage::PrintElement> e = storage::defaultElements(3);
        for (int field = 1; field <= 36; ++field)
            e[size_t(field)].print = field == 6 ? 1 : 0;
        e[6].size = 12;
        PrintJob job = jobOf(3, 1);
        job.elementText = storage::formatElements(e);
        RecordingEngine engine;
        QVERIFY(runPrintJob(job, engine, data, m_settings));
        const std::vector<DrawnItem> texts = engine.texts();
        QVERIFY(!texts.empty());
        const QRectF label(5, 5, 84, 38);
        QString joined;
        for (size_t i = 0; i < texts.size(); ++i) {
            const DrawnItem &t = texts[i];
            joined += t.text;
            QVERIFY2(inside(boxOf(t), label), qPrintable(describe(t)));
            QCOMPARE(t.from.x(), 5.0 + 5); // the label's corner and the element's left
            QCOMPARE(t.font.size, texts[0].font.size);
            QVERIFY(t.font.size <= 12 && t.font.size >= kSmallestTextPt);
            if (i > 0)
                QVERIFY(qAbs(t.from.y() - texts[i - 1].from.y() - texts[i - 1].size.height()) < 1e-6);
        }
        QCOMPARE(texts[0].from.y(), 5.0 + 15);
        if (outcome == u"one line"_s) {
            QCOMPARE(int(texts.size()), 1);
            QVERIFY(texts[0].font.size < 12);
            QCOMPARE(joined, value);
        } else if (outcome == u"wrapped"_s) {
            QVERIFY(texts.size() > 1);
            QVERIFY(texts[0].font.size > kSmallestTextPt); // the largest size whose lines the room holds
            QCOMPARE(joined, value);
        } else {
            QCOMPARE(texts[0].font.size, kSmallestTextPt);
            QVERIFY(joined.endsWith(u"…"_s));
            QVERIFY(value.startsWith(joined.chopped(1)));
            QVERIFY(joined.size() > value.size() / 3);
            // Another line would not have fitted.
            QVERIFY(texts.back().from.y() + 2 * texts.back().size.height() > label.bottom());
        }
    }

    // Elements at the paper's edges: a right-aligned text ending on the right edge is drawn there; a text
    // reaching past the right edge is drawn inside it; one below the paper's foot is left out and counts as
    // a further page.
    void atThePapersEdges_data()
    {
        QTest::addColumn<double>("right"); // of number item 1, right-aligned, on the A4 landscape list
        QTest::addColumn<double>("top");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<double>("endsAt");
        QTest::newRow("on the right edge") << 292.0 << 48.0 << true << 297.0;
        QTest::newRow("past the right edge") << 320.0 << 48.0 << true << 297.0;
        QTest::newRow("below the foot") << 40.0 << 260.0 << false << 0.0;
    }

    void atThePapersEdges()
    {
        QFETCH(double, right);
        QFETCH(double, top);
        QFETCH(bool, drawn);
        QFETCH(double, endsAt);
        std::vector<storage::PrintElement> e = storage::defaultElements(1);
        e[3].print = 0; // no heading row
        e[41].right = right;
        e[41].top = top;
        PrintJob job = jobOf(1, 1);
        job.elementText = storage::formatElements(e);
        PrintData data = longRows(0);
        QStringList cells(storage::kBasicItems);
        cells[36] = u"98765"_s;
        data.rows.push_back(storage::buildListLine(cells, 0, 0, QString()));
        RecordingEngine engine;
        QVERIFY(runPrintJob(job, engine, data, m_settings));
        const QString printed = printValueText(37, u"98765"_s, data.items).text;
        // texts() hands back a copy: keep it, for the pointer below points into it.
        const std::vector<DrawnItem> texts = engine.texts();
        const DrawnItem *number = nullptr;
        for (const DrawnItem &t : texts)
            if (t.text == printed)
                number = &t;
        QCOMPARE(number != nullptr, drawn);
        QCOMPARE(engine.pageCount(), drawn ? 1 : 2);
        if (drawn)
            QVERIFY2(qAbs(number->from.x() + number->size.width() - endsAt) < 1e-6, qPrintable(describe(*number)));
    }

    // The postcard read back from its PDF: the long address ends on the card.
    void postcardPdfStaysOnTheCard()
    {
        if (QStringLiteral(PDFTOTEXT).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"postcard.pdf"_s);
        PdfEngine pdf(path);
        PrintJob job = jobOf(6, 30);
        job.output = JobOutput::Printer;
        QVERIFY(runPrintJob(job, pdf, longRows(30), m_settings));
        const auto words = pdftools::words(QStringLiteral(PDFTOTEXT), path);
        QVERIFY(words.size() >= 30 * 5);
        int lastWord = 0;
        for (const pdftools::Word &w : words) {
            QVERIFY2(w.xMaxMm <= 100 + kTolerance && w.yMaxMm <= 148 + kTolerance && w.xMinMm >= 0,
                     qPrintable(u"%1 ends at %2 mm"_s.arg(w.text).arg(w.xMaxMm)));
            lastWord += w.text.endsWith(u"階4"_s);
        }
        QCOMPARE(lastWord, 30); // the address item's last characters, on every card
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
