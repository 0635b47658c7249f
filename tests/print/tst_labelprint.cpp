#include "print/pdfengine.h"
#include "print/printjob.h"
#include "print/recordingengine.h"

#include "platform/message.h"
#include "storage/customer.h"

#include "pdftools.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace print;

namespace {

struct Customer
{
    QString zip;
    QString company; // text item 6
    QString person;  // text item 7
};

PrintData customers(const QList<Customer> &rows)
{
    PrintData data;
    data.className = u"＜クラス－１＞"_s;
    data.groupName = u"本店"_s;
    data.items = storage::defaultItemDefinitions(1);
    for (const Customer &c : rows) {
        QStringList cells(storage::kBasicItems);
        // Cells count from 0 and items from 1, so cell 5 is text item 6 and cell 6 is text item 7.
        // Cells not set here stay empty.
        cells[2] = c.zip;
        cells[3] = u"東京都千代田区"_s;
        cells[5] = c.company;
        cells[6] = c.person;
        data.rows.push_back(storage::buildListLine(cells, 20240102, 0, QString()));
    }
    return data;
}

// Customers named "顧客1" … in text item 6.
PrintData numbered(int count)
{
    QList<Customer> rows;
    // The postal code ends in the last digit of n: customer 1 has 100-0001 and customer 10 has
    // 100-0000.
    for (int n = 1; n <= count; ++n)
        rows.append({u"100-000"_s + QString::number(n % 10), u"顧客"_s + QString::number(n), QString()});
    return customers(rows);
}

// Prints rows 1 to `rows`, both included. Preview is the default output because the frames are
// drawn only there.
PrintJob labelJob(int slot, int rows, int startPosition = 1, JobOutput output = JobOutput::Preview)
{
    PrintJob job;
    job.output = output;
    job.slot = slot;
    job.firstRow = 1;
    job.lastRow = rows;
    job.startPosition = startPosition;
    job.headerText = storage::defaultHeaderText(slot);
    job.elementText = storage::defaultElementText(slot);
    return job;
}

// The whole text must match, honorific included, so a search for customer 1 does not find customer
// 10. Null means not printed.
const DrawnItem *findText(const RecordingEngine &engine, const QString &text)
{
    for (const DrawnItem &item : engine.items())
        if (item.kind == DrawnItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

// Keeps the engine's order, which the postcard test relies on when it picks boxes by index.
QList<DrawnItem> boxes(const RecordingEngine &engine)
{
    QList<DrawnItem> out;
    for (const DrawnItem &item : engine.items())
        if (item.kind == DrawnItem::Kind::Box)
            out.append(item);
    return out;
}

// Positions are sums of decimal fractions, so they are compared to within a thousandth of a
// millimetre.
bool near(const QPointF &a, const QPointF &b)
{
    return qAbs(a.x() - b.x()) < 0.001 && qAbs(a.y() - b.y()) < 0.001;
}

// The seven postal-code boxes Japan Post prints on its 100 × 148 mm postcard: 12.0 mm below the top edge,
// the last ending 8.0 mm from the right edge, 5.7 × 8.0 mm each, with gaps of 1.3 mm between boxes 1–3,
// 1.9 mm (the hyphen) between boxes 3 and 4 and 1.1 mm between boxes 4–7.
QList<QRectF> japanPostBoxes()
{
    const double gaps[] = {1.3, 1.3, 1.9, 1.1, 1.1, 1.1};
    double width = 7 * 5.7;
    for (const double g : gaps)
        width += g;
    QList<QRectF> boxes;
    double x = 100 - 8.0 - width;
    for (int n = 0; n < 7; ++n) {
        boxes << QRectF(x, 12.0, 5.7, 8.0);
        if (n < 6)
            x += 5.7 + gaps[n];
    }
    return boxes;
}

// The single-digit texts drawn, in drawing order.
QString digitTexts(const RecordingEngine &engine)
{
    QString out;
    for (const DrawnItem &t : engine.texts())
        if (t.text.size() == 1 && t.text.front().isDigit())
            out += t.text;
    return out;
}

} // namespace

// The job's messages shown through the platform seam, where the tests read them back.
print::JobHooks showingMessages()
{
    print::JobHooks hooks;
    hooks.notify = platform::askMessage;
    return hooks;
}

class TestLabelPrint : public QObject
{
    Q_OBJECT

    storage::PrintSettings m_settings;

private slots:
    // Runs before each test function and data row; the settings a test changes are back to their
    // defaults for the next one.
    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
        m_settings = storage::defaultPrintSettings();
    }

    // The A4 portrait tack sheet (2 × 6, origin 5/5, labels 84 × 38 with gaps 5 and 4): where the first
    // customer lands for a start position, and how many sheets the rows take.
    void startPosition_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("labelRow");
        QTest::addColumn<int>("labelColumn");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<int>("lastSheetLabels");
        // A sheet holds 12 labels: 25 rows fill two sheets and put one label on the third.
        QTest::newRow("25 rows from 1") << 1 << 25 << 1 << 1 << 3 << 1;
        // Labels run across and then down. Position 5 has four labels before it, two full rows, so
        // it is row 3, column 1. Eight customers fit the first sheet and four go to the second.
        QTest::newRow("position 5") << 5 << 12 << 3 << 1 << 2 << 4;
        QTest::newRow("position 6") << 6 << 12 << 3 << 2 << 2 << 5;
        // Only one place is left on the first sheet, so the second customer opens a new one.
        QTest::newRow("position 12, last of the sheet") << 12 << 2 << 6 << 2 << 2 << 1;
        QTest::newRow("position 13 starts again at 1") << 13 << 12 << 1 << 1 << 1 << 12;
        QTest::newRow("position 0 counts as 1") << 0 << 3 << 1 << 1 << 1 << 3;
    }

    void startPosition()
    {
        QFETCH(int, start);
        QFETCH(int, rows);
        QFETCH(int, labelRow);
        QFETCH(int, labelColumn);
        QFETCH(int, sheets);
        QFETCH(int, lastSheetLabels);
        RecordingEngine engine;
        PrintJob job = labelJob(3, rows, start);
        QVERIFY(runPrintJob(job, engine, numbered(rows), m_settings, showingMessages()));
        QCOMPARE(job.pageCount, sheets);
        QCOMPARE(engine.pageCount(), sheets);
        QCOMPARE(platform::testing::shownMessages().size(), 0);
        const DrawnItem *first = findText(engine, u"顧客1御中"_s);
        QVERIFY(first);
        QCOMPARE(first->page, 1);
        // Text item 6 sits at left 5, top 15 of its label.
        const QPointF corner(5 + (labelColumn - 1) * 89.0, 5 + (labelRow - 1) * 42.0);
        QVERIFY2(near(first->from, corner + QPointF(5, 15)),
                 qPrintable(u"%1 %2"_s.arg(first->from.x()).arg(first->from.y())));
        // The preview outlines every printed label, nothing more.
        int onLastSheet = 0;
        for (const DrawnItem &box : boxes(engine))
            onLastSheet += box.page == sheets;
        QCOMPARE(onLastSheet, lastSheetLabels);
        const DrawnItem *last = findText(engine, u"顧客"_s + QString::number(rows) + u"御中"_s);
        QVERIFY(last);
        QCOMPARE(last->page, sheets);
    }

    // The honorific of the first honorific item that names the field, directly after a value that is not
    // blank; the row number right-aligned at its element's right edge.
    void honorifics()
    {
        m_settings.honorifics = {u"御中"_s, u"殿"_s, u"様"_s};
        PrintData data = customers({{u"100-0001"_s, u"東西商事"_s, u"山田"_s},
                                    {u"100-0002"_s, QString(), u"　 "_s},
                                    {u"100-0003"_s, u"南北工業 "_s, u"川口"_s}});
        data.items.honorificItems = {6, 7, 6}; // item 6 twice: honorific 1 only
        std::vector<storage::PrintElement> e = storage::defaultElements(3);
        e[0].print = 1; // the row number, right edge 20 of the label
        e[0].right = 20;
        RecordingEngine engine;
        PrintJob job = labelJob(3, 3);
        job.elementText = storage::formatElements(e);
        QVERIFY(runPrintJob(job, engine, data, m_settings, showingMessages()));
        QVERIFY(findText(engine, u"東西商事御中"_s));
        QVERIFY(findText(engine, u"山田殿"_s));
        QVERIFY(findText(engine, u"南北工業 御中"_s));
        QVERIFY(findText(engine, u"川口殿"_s));
        QStringList withHonorific;
        for (const DrawnItem &t : engine.texts())
            if (t.text.endsWith(u"殿"_s) || t.text.endsWith(u"御中"_s) || t.text.endsWith(u"様"_s))
                withHonorific << t.text;
        QCOMPARE(withHonorific.size(), 4); // the blank values of customer 2 get none
        const DrawnItem *rowNumber = findText(engine, u"【2】"_s);
        QVERIFY(rowNumber);
        QVERIFY(qAbs(rowNumber->from.x() + rowNumber->size.width() - (5 + 89 + 20)) < 0.001);
    }

    // On postcard paper the postal code keeps only its digits when the switch is on, one in each of the
    // card's boxes; label sheets print it as stored.
    void postalCodeDigits_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("digitsOnly");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("postcard")
            << 6 << 1 << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"東西商事御中"_s};
        QTest::newRow("postcard, switch off") << 6 << 0 << QStringList{u"〒１２３－4567"_s, u"東西商事御中"_s};
        QTest::newRow("A4 labels") << 3 << 1 << QStringList{u"〒１２３－4567"_s, u"東京都千代田区"_s, u"東西商事御中"_s};
    }

    void postalCodeDigits()
    {
        QFETCH(int, slot);
        QFETCH(int, digitsOnly);
        QFETCH(QStringList, printed);
        m_settings.zipDigitsOnly = qint16(digitsOnly);
        RecordingEngine engine;
        PrintJob job = labelJob(slot, 1);
        QVERIFY(runPrintJob(job, engine, customers({{u"〒１２３－4567"_s, u"東西商事"_s, QString()}}), m_settings,
                            showingMessages()));
        QStringList texts;
        for (const DrawnItem &t : engine.texts())
            if (t.font.name != u"ＭＳ 明朝"_s && t.text != u"葉書"_s && t.text != u"日本郵便"_s) // not the frame's
                texts << t.text;
        if (slot == 6)
            texts.removeAll(u"東京都千代田区"_s);
        QCOMPARE(texts, printed);
    }

    // Outlines and the postal-code frame belong to the preview, and only when switched on; the postal code
    // itself is printed either way.
    void framesInThePreviewOnly_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<int>("tack");
        QTest::addColumn<int>("zip");
        QTest::addColumn<int>("outlines"); // boxes drawn with the 0.25 mm outline pen
        QTest::addColumn<bool>("zipFrame");
        QTest::newRow("labels, preview") << 3 << true << 1 << 1 << 2 << false;
        QTest::newRow("labels, preview, outlines off") << 3 << true << 0 << 1 << 0 << false;
        QTest::newRow("labels, printer") << 3 << false << 1 << 1 << 0 << false;
        // The two switches are independent: the postcard shows its postal frame with outlines off,
        // and the last row shows that neither reaches the printer even with both on.
        QTest::newRow("postcard, preview") << 6 << true << 0 << 1 << 0 << true;
        QTest::newRow("postcard, preview, frame off") << 6 << true << 0 << 0 << 0 << false;
        QTest::newRow("postcard, printer") << 6 << false << 1 << 1 << 0 << false;
    }

    void framesInThePreviewOnly()
    {
        QFETCH(int, slot);
        QFETCH(bool, preview);
        QFETCH(int, tack);
        QFETCH(int, zip);
        QFETCH(int, outlines);
        QFETCH(bool, zipFrame);
        m_settings.showTackFrame = qint16(tack);
        m_settings.showZipFrame = qint16(zip);
        RecordingEngine engine;
        const int rows = slot == 6 ? 1 : 2;
        PrintJob job = labelJob(slot, rows, 1, preview ? JobOutput::Preview : JobOutput::Printer);
        QVERIFY(runPrintJob(job, engine, numbered(rows), m_settings, showingMessages()));
        QCOMPARE(engine.state(), RecordingEngine::State::Ended);
        if (slot == 6)
            QCOMPARE(digitTexts(engine), u"1000001"_s);
        else
            QVERIFY(findText(engine, u"100-0001"_s));

        int outlineBoxes = 0;
        for (const DrawnItem &box : boxes(engine))
            outlineBoxes += box.pen.widthMm == 0.25 && !box.fill && box.pen.colour != QColor(255, 0, 0);
        QCOMPARE(outlineBoxes, outlines);
        if (outlines > 0) {
            const DrawnItem outline = boxes(engine).front();
            QVERIFY(near(outline.from, {5, 5}));
            QVERIFY(near(outline.to, {89, 43}));
        }
        QCOMPARE(findText(engine, u"郵   便   は   が   き"_s) != nullptr, zipFrame);
        QCOMPARE(findText(engine, u"日本郵便"_s) != nullptr, zipFrame);
        if (zipFrame) {
            // The frame on the card's own boxes (P = (44, 12) on the default postcard): the stamp box, then
            // the seven digit boxes, three with the heavier pen.
            const QList<DrawnItem> b = boxes(engine);
            QCOMPARE(b.size(), 8);
            QVERIFY(near(b[0].from, {44 - 32.8, 12 - 0.4}));
            QCOMPARE(b[0].fill, std::optional<QColor>(QColor(224, 255, 224)));
            QCOMPARE(b[0].pen.colour, QColor(128, 192, 128));
            const QList<QRectF> real = japanPostBoxes();
            for (int n = 0; n < 7; ++n) {
                QVERIFY2(near(b[n + 1].from, real[n].topLeft()) && near(b[n + 1].to, real[n].bottomRight()),
                         qPrintable(u"box %1 at %2 %3"_s.arg(n + 1).arg(b[n + 1].from.x()).arg(b[n + 1].from.y())));
                QCOMPARE(b[n + 1].pen.widthMm, n < 3 ? 0.5 : 0.25);
                QCOMPARE(b[n + 1].pen.colour, QColor(255, 0, 0));
            }
            const DrawnItem *hagaki = findText(engine, u"葉書"_s);
            QVERIFY(hagaki);
            QCOMPARE(hagaki->colour, QColor(0, 255, 0));
            QVERIFY(qAbs(hagaki->from.x() + hagaki->size.width() / 2 - (44 - 32.8 + 9.1)) < 0.001);
        }
    }

    // The default postcard printed to a PDF at 100 %: each digit of the postal code centred in its Japan Post
    // box, whatever form the code was stored in.
    void postcardDigitsInTheCardsBoxes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("half-width with hyphen") << u"220-2137"_s;
        QTest::newRow("half-width") << u"2202137"_s;
        QTest::newRow("full-width with hyphen") << u"２２０－２１３７"_s;
        QTest::newRow("full-width") << u"２２０２１３７"_s;
        QTest::newRow("postal mark, half-width") << u"〒220-2137"_s;
        QTest::newRow("postal mark, full-width, long vowel as hyphen") << u"〒２２０ー２１３７"_s;
        QTest::newRow("postal mark and space") << u"〒 220－2137"_s;
    }

    void postcardDigitsInTheCardsBoxes()
    {
        QFETCH(QString, stored);
        if (QStringLiteral(PDFTOTEXT).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"postcard.pdf"_s);
        PdfEngine pdf(path);
        PrintJob job = labelJob(6, 1, 1, JobOutput::Printer);
        QVERIFY(runPrintJob(job, pdf, customers({{stored, u"株式会社西新宿"_s, u"佐藤"_s}}), m_settings,
                            showingMessages()));
        std::vector<pdftools::Word> digits;
        for (const pdftools::Word &w : pdftools::words(QStringLiteral(PDFTOTEXT), path))
            if (w.yMaxMm < 30 && w.text.size() == 1 && w.text.front().isDigit())
                digits.push_back(w);
        std::sort(digits.begin(), digits.end(), [](const auto &a, const auto &b) { return a.xMinMm < b.xMinMm; });
        QString read;
        for (const pdftools::Word &w : digits)
            read += w.text;
        QCOMPARE(read, u"2202137"_s);
        const QList<QRectF> boxes = japanPostBoxes();
        for (int n = 0; n < 7; ++n) {
            const pdftools::Word &w = digits[size_t(n)];
            const QPointF centre((w.xMinMm + w.xMaxMm) / 2, (w.yMinMm + w.yMaxMm) / 2);
            QVERIFY2(qAbs(centre.x() - boxes[n].center().x()) <= 0.7 && qAbs(centre.y() - boxes[n].center().y()) <= 0.7,
                     qPrintable(u"digit %1 centred at %2 %3, its box at %4 %5"_s.arg(n + 1)
                                    .arg(centre.x())
                                    .arg(centre.y())
                                    .arg(boxes[n].center().x())
                                    .arg(boxes[n].center().y())));
        }
    }

    // A layout with no element set to print says so, for printer and preview alike, and begins no document.
    void nothingToPrint_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("switchOff"); // every element of the slot's default layout set not to print
        QTest::addColumn<QString>("name");
        QTest::newRow("＜書式５＞ as it comes") << 7 << false << u"＜書式５＞"_s;
        QTest::newRow("labels, all off") << 3 << true << u"タックＡ４縦"_s;
        QTest::newRow("list, all off") << 1 << true << u"＜一覧＞"_s;
    }

    void nothingToPrint()
    {
        QFETCH(int, slot);
        QFETCH(bool, switchOff);
        QFETCH(QString, name);
        for (const JobOutput output : {JobOutput::Printer, JobOutput::Preview}) {
            platform::testing::reset();
            platform::testing::scriptAnswers();
            RecordingEngine engine;
            PrintJob job = labelJob(slot, 30, 1, output);
            if (switchOff) {
                std::vector<storage::PrintElement> e = storage::defaultElements(slot);
                for (storage::PrintElement &element : e)
                    element.print = 0;
                job.elementText = storage::formatElements(e);
            }
            QVERIFY(!runPrintJob(job, engine, numbered(30), m_settings, showingMessages()));
            QCOMPARE(engine.state(), RecordingEngine::State::Idle);
            QCOMPARE(engine.pageCount(), 0);
            const auto shown = platform::testing::shownMessages();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].title, u"■ 印刷／印刷プレビュ ■"_s);
            QCOMPARE(shown[0].kind, platform::MessageKind::Warning);
            QCOMPARE(shown[0].text, u"「"_s + name + u"」には印字する項目がありません。\r\r"
                                                     u"「印刷値設定」の「項目設定」で印字する項目をご確認ください。"_s);
        }
        // One element set to print is enough: the rule alone on the list, one text on the labels.
        std::vector<storage::PrintElement> e = storage::defaultElements(slot);
        for (storage::PrintElement &element : e)
            element.print = 0;
        e[slot == 1 ? 2 : 5].print = 1;
        RecordingEngine engine;
        PrintJob job = labelJob(slot, 30);
        job.elementText = storage::formatElements(e);
        QVERIFY(runPrintJob(job, engine, numbered(30), m_settings, showingMessages()));
        QCOMPARE(engine.state(), RecordingEngine::State::Ended);
    }

    // A postcard and a label sheet read back from their PDFs: postal codes, names and honorifics where
    // the layouts put them.
    void pdfPositions()
    {
        if (QStringLiteral(PDFTOTEXT).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const PrintData data = customers({{u"〒160-0023"_s, u"株式会社西新宿"_s, u"佐藤"_s},
                                          {u"530-0001"_s, u"梅田商店"_s, u"鈴木"_s},
                                          {u"460-0008"_s, u"栄工業"_s, u"田中"_s}});
        struct Expect
        {
            QString word;
            int page;
            double x;
            double y;
        };
        const auto check = [&](int slot, const QList<Expect> &expected) {
            const QString path = dir.filePath(u"slot%1.pdf"_s.arg(slot));
            PdfEngine pdf(path);
            PrintJob job = labelJob(slot, 3, slot == 3 ? 2 : 1, JobOutput::Printer);
            QVERIFY(runPrintJob(job, pdf, data, m_settings, showingMessages()));
            const auto words = pdftools::words(QStringLiteral(PDFTOTEXT), path);
            for (const Expect &e : expected) {
                const pdftools::Word *found = nullptr;
                for (const auto &w : words)
                    if (w.text == e.word && w.page == e.page)
                        found = &w;
                QVERIFY2(found, qPrintable(e.word));
                QVERIFY2(qAbs(found->xMinMm - e.x) < 0.5 && qAbs(found->yMinMm - e.y) < 0.5,
                         qPrintable(u"%1 at %2 %3"_s.arg(e.word).arg(found->xMinMm).arg(found->yMinMm)));
            }
        };
        // Postcards, printed from 8/4: the company at 24/57 and the person at 24/63 of the layout (the postal
        // codes' digits are read box by box above).
        check(6, {{u"株式会社西新宿御中"_s, 1, 8 + 24, 4 + 57},
                  {u"佐藤"_s, 1, 8 + 24, 4 + 63},
                  {u"梅田商店御中"_s, 2, 8 + 24, 4 + 57},
                  {u"栄工業御中"_s, 3, 8 + 24, 4 + 57}});
        // Labels from position 2: the first customer in column 2, the next two in row 2.
        check(3, {{u"〒160-0023"_s, 1, 5 + 89 + 5, 5 + 3},
                  {u"株式会社西新宿御中"_s, 1, 5 + 89 + 5, 5 + 15},
                  {u"佐藤"_s, 1, 5 + 89 + 5, 5 + 19},
                  {u"梅田商店御中"_s, 1, 5 + 5, 5 + 42 + 15},
                  {u"栄工業御中"_s, 1, 5 + 89 + 5, 5 + 42 + 15}});
    }

    // One sheet of every kind sold for printers, filled with customers through the default label layout
    // (made for 84 × 38 mm labels) and read back from its PDF: each label's six lines inside the label the
    // sheet's geometry puts it in, one under the other and none over the next. On labels lower than the
    // layout's lines the texts are set closer and smaller.
    void labelSheetsHoldTheirTexts_data()
    {
        QTest::addColumn<int>("sheet");
        for (size_t n = 0; n < storage::labelSheets().size(); ++n)
            QTest::newRow(qPrintable(storage::labelSheets()[n].name)) << int(n);
    }
    void labelSheetsHoldTheirTexts()
    {
        if (QStringLiteral(PDFTOTEXT).isEmpty())
            QSKIP("pdftotext is not installed");
        QFETCH(int, sheet);
        const storage::LabelSheet &kind = storage::labelSheets()[size_t(sheet)];
        const storage::LabelLayoutHeader h =
            storage::withLabelSheet(storage::parseLabelHeader(storage::defaultHeaderText(3)), kind);
        const int count = kind.across * kind.down;
        PrintData data;
        data.items = storage::defaultItemDefinitions(1);
        for (int n = 0; n < count; ++n) {
            QStringList cells(storage::kBasicItems);
            cells[2] = u"160-00%1"_s.arg(n + 10);
            cells[3] = u"東京都新宿区西新宿2-8-1"_s;
            cells[4] = u"新宿ビル%1階"_s.arg(n + 1);
            cells[5] = u"株式会社みどり商事"_s;
            cells[6] = u"営業部"_s;
            cells[7] = u"佐藤 太郎%1"_s.arg(n + 1);
            data.rows.push_back(storage::buildListLine(cells, 20240102, 0, QString()));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(u"sheet.pdf"_s);
        {
            PdfEngine pdf(path);
            PrintJob job = labelJob(3, count, 1, JobOutput::Printer);
            job.headerText = storage::formatHeader(h.values());
            QVERIFY(runPrintJob(job, pdf, data, m_settings, showingMessages()));
        }
        const auto words = pdftools::words(QStringLiteral(PDFTOTEXT), path);
        int label = 0;
        for (int r = 0; r < kind.down; ++r) {
            for (int c = 0; c < kind.across; ++c, ++label) {
                const QRectF rect(kind.left + c * (kind.labelWidth + kind.gapX),
                                  kind.top + r * (kind.labelHeight + kind.gapY), kind.labelWidth, kind.labelHeight);
                // The label's words as lines: words whose tops are level belong to one line.
                std::vector<pdftools::Word> lines;
                bool named = false;
                for (const auto &w : words) {
                    const QRectF box(QPointF(w.xMinMm, w.yMinMm), QPointF(w.xMaxMm, w.yMaxMm));
                    if (!rect.contains(box.center()))
                        continue;
                    const QString where = u"%1 at %2 %3 – %4 %5 on label %6"_s.arg(w.text)
                                              .arg(w.xMinMm).arg(w.yMinMm).arg(w.xMaxMm).arg(w.yMaxMm).arg(label + 1);
                    QVERIFY2(rect.adjusted(-0.3, -0.3, 0.3, 0.3).contains(box), qPrintable(where));
                    named = named || w.text == u"太郎%1様"_s.arg(label + 1);
                    const auto level = std::find_if(lines.begin(), lines.end(), [&](const pdftools::Word &l) {
                        return qAbs(l.yMinMm - w.yMinMm) < 0.3;
                    });
                    if (level == lines.end())
                        lines.push_back(w);
                }
                QVERIFY2(named, qPrintable(QString::number(label + 1)));
                QCOMPARE(int(lines.size()), 6);
                std::sort(lines.begin(), lines.end(),
                          [](const pdftools::Word &a, const pdftools::Word &b) { return a.yMinMm < b.yMinMm; });
                for (size_t i = 1; i < lines.size(); ++i) {
                    const double height = lines[i - 1].yMaxMm - lines[i - 1].yMinMm;
                    QVERIFY2(lines[i].yMinMm - lines[i - 1].yMinMm >= height * 0.9,
                             qPrintable(u"%1 over %2 on label %3"_s.arg(lines[i].text, lines[i - 1].text).arg(label + 1)));
                }
            }
        }
    }
};

// A GUI application is created because Qt needs one to load fonts.
QTEST_MAIN(TestLabelPrint)
#include "tst_labelprint.moc"
