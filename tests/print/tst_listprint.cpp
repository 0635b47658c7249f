/*
 * Runs list print jobs and compares the drawing that results with exact texts, positions, fonts,
 * page counts and messages. A test builds source rows with customers() and a job with listJob(),
 * alters the job's layout text or the hooks where needed, and passes them to runPrintJob together
 * with an engine. RecordingEngine keeps the drawn items in memory for comparison, while PdfEngine
 * writes a real file that the poppler tools read back. Messages travel through the notify hook
 * into the platform test seam, so that seam and the shared settings are reset before each test.
 * Two tests go below runPrintJob and call printValueText and Composer directly.
 */
#include "print/pdfengine.h"
#include "print/printjob.h"
#include "print/recordingengine.h"

#include "platform/message.h"
#include "storage/customer.h"

#include "pdftools.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace print;
using storage::PrintElement;

namespace {

// Source rows: text item 1 "顧客N", number 1 "1234.5", check 1 "1" on odd rows, update date, N history rows.
PrintData customers(int count)
{
    PrintData data;
    data.className = u"＜クラス－１＞"_s;
    data.groupName = u"本店"_s;
    data.items = storage::defaultItemDefinitions(1);
    data.items.numberDecimals[0] = 3; // two places
    data.items.numberSeparators[0] = true;
    for (int n = 1; n <= count; ++n) {
        QStringList cells(storage::kBasicItems);
        // Cell indexes are one lower than the field numbers given to printValueText, where 0 is
        // the row number. Cell 0 is field 1, cell 36 is field 37 and cell 60 is field 61.
        cells[0] = u"顧客"_s + QString::number(n);
        cells[36] = u"1234.5"_s;
        cells[60] = n % 2 ? u"1"_s : u"0"_s;
        data.rows.push_back(storage::buildListLine(cells, 20240102, n, QString()));
    }
    return data;
}

PrintJob listJob(int first, int last, JobOutput output = JobOutput::Preview)
{
    PrintJob job;
    job.output = output;
    // Slots count from 1 while the settings' layouts count from 0, so this job belongs to
    // layouts[0]. The texts below come from the same slot's defaults, which lets a test replace
    // just one of them.
    job.slot = 1;
    job.firstRow = first;
    job.lastRow = last;
    job.headerText = storage::defaultHeaderText(1);
    job.elementText = storage::defaultElementText(1);
    return job;
}

QString headerWith(int customersPerPage)
{
    // Parsing the default header and formatting it again keeps its other values at their defaults,
    // so a test that uses this differs from the default layout in the customers per page alone.
    storage::ListLayoutHeader h = storage::parseListHeader(storage::defaultHeaderText(1));
    h.customersPerPage = customersPerPage;
    return storage::formatHeader(h.values());
}

QString elementsWith(const std::function<void(std::vector<PrintElement> &)> &change)
{
    // The callback edits the default elements in place by index. In the tests below, index 0 is
    // the title, 3 the heading row, 5 and 6 the first two text items, and 41 and 42 the first two
    // numbers, so an item's element index is its field number plus 4.
    std::vector<PrintElement> e = storage::defaultElements(1);
    change(e);
    return storage::formatElements(e);
}

// The texts starting with `prefix`, in drawing order.
QStringList textsStarting(const RecordingEngine &engine, const QString &prefix)
{
    QStringList out;
    for (const DrawnItem &item : engine.texts())
        if (item.text.startsWith(prefix))
            out << item.text;
    return out;
}

// Matches the whole text, including leading and trailing spaces, and returns the first hit in
// drawing order or nullptr. The pointer leads into the engine's own item list, so use it while the
// engine lives and before anything more is drawn.
const DrawnItem *findText(const RecordingEngine &engine, const QString &text)
{
    for (const DrawnItem &item : engine.items())
        if (item.kind == DrawnItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

} // namespace

// The job's messages shown through the platform seam, where the tests read them back.
print::JobHooks showingMessages()
{
    // Only notify is set here. Tests that need progress, pause or yield add them to the returned
    // copy.
    print::JobHooks hooks;
    hooks.notify = platform::askMessage;
    return hooks;
}

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. The settings are a member because a job may write
// default layouts back into them.
class TestListPrint : public QObject
{
    Q_OBJECT

    storage::PrintSettings m_settings;

private slots:
    // Qt Test calls this before each test function and again for each data row. Without the reset,
    // messages of an earlier test would be counted in the next one, and changed fonts or layouts
    // would carry over.
    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
        m_settings = storage::defaultPrintSettings();
    }

    // 7 rows at 2 per page: 4 pages, the last with one row and the outer rule under it.
    void pagesAndRules()
    {
        RecordingEngine engine;
        PrintJob job = listJob(1, 7);
        QVERIFY(runPrintJob(job, engine, customers(7), m_settings, showingMessages()));
        QCOMPARE(job.pageCount, 4);
        QCOMPARE(engine.pageCount(), 4);
        QCOMPARE(engine.state(), RecordingEngine::State::Ended);
        QCOMPARE(engine.pageSize().id(), QPageSize::A4);
        QCOMPARE(engine.orientation(), QPageLayout::Landscape);
        QCOMPARE(platform::testing::shownMessages().size(), 0);

        // The sequence fixes the drawing order on a page: title, heading row, then the row
        // numbers. The page number text is not in the list because it starts with a space.
        QCOMPARE(textsStarting(engine, u"【"_s),
                 (QStringList{u"【 一 覧 （クラス：＜クラス－１＞／グループ：本店） 】"_s, u"【行】"_s, u"【1】"_s,
                              u"【2】"_s, u"【 一 覧 （クラス：＜クラス－１＞／グループ：本店） 】"_s, u"【行】"_s,
                              u"【3】"_s, u"【4】"_s, u"【 一 覧 （クラス：＜クラス－１＞／グループ：本店） 】"_s,
                              u"【行】"_s, u"【5】"_s, u"【6】"_s,
                              u"【 一 覧 （クラス：＜クラス－１＞／グループ：本店） 】"_s, u"【行】"_s, u"【7】"_s}));
        QVERIFY(findText(engine, u" Page: 4 / 4 "_s));
        QCOMPARE(findText(engine, u" Page: 4 / 4 "_s)->page, 4);

        // Page 4: outer rules at the top and under the heading, one row, its inner rule and the outer rule.
        std::vector<std::pair<double, double>> rules; // y, width
        for (const DrawnItem &item : engine.itemsOnPage(4))
            if (item.kind == DrawnItem::Kind::Line) {
                QCOMPARE(item.from.x(), 5.0);
                QCOMPARE(item.to.x(), 275.0);
                QCOMPARE(item.from.y(), item.to.y());
                rules.push_back({item.from.y(), item.pen.widthMm});
            }
        // The rules step down by the row pitch of 60 mm: 15, then 15 + 60 = 75 under the heading,
        // then 75 + 60 = 135 under the single row. The thin inner rule and the thick outer rule
        // share that last position, and the outer one is drawn second.
        const std::vector<std::pair<double, double>> expected = {{15, 0.4}, {75, 0.4}, {135, 0.2}, {135, 0.4}};
        QCOMPARE(rules, expected);
        QCOMPARE(engine.itemsOnPage(1).back().from.y(), 195.0); // two rows: 15 + 3 × 60
    }

    // The job shows nothing itself: without a caller to hand them to, its messages go nowhere.
    void messagesOnlyThroughTheCaller()
    {
        RecordingEngine engine;
        // The same 1200 rows as in pageLimit, where the job raises a warning. Here no hooks are
        // passed, so the limit of 500 pages still applies and the job still succeeds, but nothing
        // is shown.
        PrintJob job = listJob(1, 1200);
        QVERIFY(runPrintJob(job, engine, customers(1200), m_settings));
        QCOMPARE(job.pageCount, 500);
        QCOMPARE(platform::testing::shownMessages().size(), 0);
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    void rowsAreClamped()
    {
        RecordingEngine engine;
        // Both ends lie outside the 150 rows. The job corrects them to 1 and 150 and writes the
        // result back into its own fields, so a caller can read the range that was really printed:
        // 150 rows at 2 per page make 75 pages.
        PrintJob job = listJob(0, 99999);
        QVERIFY(runPrintJob(job, engine, customers(150), m_settings, showingMessages()));
        QCOMPARE(job.firstRow, 1);
        QCOMPARE(job.lastRow, 150);
        QCOMPARE(job.pageCount, 75);
        // The title and the 【行】 heading start with the same bracket, so only texts with a digit
        // after it count as row numbers.
        const QStringList numbers = textsStarting(engine, u"【"_s).filter(QRegularExpression(u"^【\\d"_s));
        QCOMPARE(numbers.size(), 150);
        QCOMPARE(numbers.front(), u"【1】"_s);
        QCOMPARE(numbers.back(), u"【150】"_s);
    }

    void pageLimit()
    {
        RecordingEngine engine;
        // 1200 rows at 2 per page would need 600 pages. The job stops at 500, which makes row 1000
        // the last one printed, and it reports success with a single warning instead of failing.
        PrintJob job = listJob(1, 1200);
        QVERIFY(runPrintJob(job, engine, customers(1200), m_settings, showingMessages()));
        QCOMPARE(job.pageCount, 500);
        QCOMPARE(engine.pageCount(), 500);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 印刷／印刷プレビュ ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Warning);
        QCOMPARE(shown[0].text, u"印刷指定範囲が最大印刷頁数（５００）をこえています。\r\r"
                                u"最大印刷頁数まで、印刷／印刷プレビュ処理します。"_s);
        QVERIFY(findText(engine, u"【1000】"_s));
        QVERIFY(!findText(engine, u"【1001】"_s));
    }

    // With the heading row the first row sits one row pitch below the elements' own tops.
    void headingRow_data()
    {
        QTest::addColumn<bool>("heading");
        QTest::addColumn<double>("firstRowTop");
        // 5 is the page origin, 12 the element's own top and 60 the row pitch, so the first row
        // sits at 77 with the heading and at 17 without it.
        QTest::newRow("on") << true << 5.0 + 12 + 60;
        QTest::newRow("off") << false << 5.0 + 12;
    }

    void headingRow()
    {
        QFETCH(bool, heading);
        QFETCH(double, firstRowTop);
        RecordingEngine engine;
        PrintJob job = listJob(1, 2);
        // The print flag of element 3 switches the whole heading row, and the customer rows move
        // up to take its place when it is off.
        job.elementText = elementsWith([&](std::vector<PrintElement> &e) { e[3].print = heading ? 1 : 0; });
        QVERIFY(runPrintJob(job, engine, customers(2), m_settings, showingMessages()));
        const DrawnItem *first = findText(engine, u"顧客1"_s);
        QVERIFY(first);
        QCOMPARE(first->from, QPointF(25, firstRowTop));
        QCOMPARE(findText(engine, u"顧客2"_s)->from.y(), firstRowTop + 60);
        const DrawnItem *head = findText(engine, u"＞顧客コード"_s);
        QCOMPARE(head != nullptr, heading);
        if (heading) {
            // The heading label takes the spot the first row would have without a heading: 5 + 12
            // = 17.
            QCOMPARE(head->from, QPointF(25, 17));
            QVERIFY(head->font.bold); // the heading element's font
            QVERIFY(findText(engine, u"回数＜"_s));
            QVERIFY(findText(engine, u"履歴行数＜"_s));
            QVERIFY(findText(engine, u"＞年賀状"_s));
        }
    }

    void printedValues_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("alignment");
        // The field number selects the formatting: 0 is the row number, 1 a text, 37 and 38
        // numbers, 49 a date, 61 and 72 checks, 73 the update date, 74 the history rows and 75 the
        // history total. The alignment strings mean top right (右上) and top left (左上).
        QTest::newRow("row number") << 0 << u"12"_s << u"【12】"_s << u"右上"_s;
        // The surrounding spaces must survive, since text items are printed untrimmed.
        QTest::newRow("text") << 1 << u" 山田 "_s << u" 山田 "_s << u"左上"_s;
        QTest::newRow("number") << 37 << u"1234.5"_s << u"1,234.50"_s << u"右上"_s;
        QTest::newRow("number empty") << 37 << QString() << QString() << u"右上"_s;
        // With no decimal places, 1234.5 rounds up to 1235; rounding half to even would give 1234.
        // The missing comma comes from the separator flag being off for this item.
        QTest::newRow("number plain") << 38 << u"1234.5"_s << u"1235"_s << u"右上"_s;
        QTest::newRow("date") << 49 << u"2024/01/02"_s << u"2024/01/02"_s << u"左上"_s;
        QTest::newRow("check 1") << 61 << u"1"_s << u"Ｖ"_s << u"左上"_s;
        QTest::newRow("check 0") << 61 << u"0"_s << u"－"_s << u"左上"_s;
        // An empty check prints the same mark as 0, whereas an empty number or history total
        // prints nothing at all.
        QTest::newRow("check empty") << 72 << QString() << u"－"_s << u"左上"_s;
        QTest::newRow("update date") << 73 << u"2024/01/02"_s << u"2024/01/02"_s << u"左上"_s;
        QTest::newRow("history rows") << 74 << u"3"_s << u"3行"_s << u"右上"_s;
        QTest::newRow("history total") << 75 << u"1234567"_s << u"1,234,567"_s << u"右上"_s;
        QTest::newRow("history total empty") << 75 << QString() << QString() << u"右上"_s;
    }

    void printedValues()
    {
        QFETCH(int, field);
        QFETCH(QString, raw);
        QFETCH(QString, text);
        QFETCH(QString, alignment);
        storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        // The stored decimals value is one more than the places printed: 3 gives two places for
        // field 37, and 1 gives none for field 38. Index 0 belongs to field 37 and index 1 to
        // field 38.
        items.numberDecimals[0] = 3;
        items.numberSeparators[0] = true;
        items.numberDecimals[1] = 1;
        items.numberSeparators[1] = false;
        const PrintedValue v = printValueText(field, raw, items);
        QCOMPARE(v.text, text);
        QCOMPARE(v.alignment, alignment);
    }

    // Right-aligned text ends at the element's right edge; bold text is placed as if 5 % wider.
    void boldIsMeasuredWider()
    {
        RecordingEngine engine;
        PrintJob job = listJob(1, 1);
        job.elementText = elementsWith([](std::vector<PrintElement> &e) {
            // Without the heading row the customer row stays at the elements' own tops, which is
            // why the number is expected at 5 + 48 below.
            e[3].print = 0;
            e[41].bold = 1;   // number 1, right edge 40
            e[42].right = -1; // number 2 without a right edge: ends at the page origin
        });
        QVERIFY(runPrintJob(job, engine, customers(1), m_settings, showingMessages()));
        const DrawnItem *number = findText(engine, u"1,234.50"_s);
        QVERIFY(number);
        QVERIFY(number->font.bold);
        // The right edge lies at 5 + 40 = 45, and the start is that edge less 1.05 times the
        // measured width. A bold text measured at 20 mm would start at 24 instead of 25.
        QVERIFY(qAbs(number->from.x() - (5 + 40 - number->size.width() * 1.05)) < 1e-9);
        const DrawnItem *rowNumber = findText(engine, u"【1】"_s);
        // The row number is not bold, so it ends exactly at its right edge, 5 + 15 = 20, without
        // the extra 5 %.
        QVERIFY(qAbs(rowNumber->from.x() + rowNumber->size.width() - (5 + 15)) < 1e-9);
        QCOMPARE(findText(engine, u"1,234.50"_s)->from.y(), 5.0 + 48);
    }

    void fonts()
    {
        RecordingEngine engine;
        PrintJob job = listJob(1, 1);
        // The common font serves elements that name no font of their own. Element 5 shows that
        // case and also has size 0, which falls back to 10; element 6 carries its own name and
        // size, and these win over the common font.
        m_settings.commonFont = u"ＭＳ 明朝"_s;
        job.elementText = elementsWith([](std::vector<PrintElement> &e) {
            e[5].size = 0;
            e[6].fontName = u"ＭＳ ゴシック"_s;
            e[6].size = 14;
            e[6].italic = 1;
        });
        PrintData data = customers(1);
        QStringList cells(storage::kBasicItems);
        cells[0] = u"a"_s;
        cells[1] = u"b"_s;
        // Replaces the prepared row with one whose first two texts are plain letters, so that
        // findText can tell the two elements apart by their exact text.
        data.rows[0] = storage::buildListLine(cells, 0, 0, QString());
        QVERIFY(runPrintJob(job, engine, data, m_settings, showingMessages()));
        QCOMPARE(findText(engine, u"a"_s)->font, (PrintFont{u"ＭＳ 明朝"_s, 10}));
        QCOMPARE(findText(engine, u"b"_s)->font, (PrintFont{u"ＭＳ ゴシック"_s, 14, false, true}));
    }

    // Stored layouts that are empty print with the defaults, which also go into the settings; fewer than
    // one customer per page prints one per page.
    void unreadableLayouts()
    {
        m_settings.layouts[0].headerText.clear();
        m_settings.layouts[0].elementText.clear();
        RecordingEngine engine;
        PrintJob job = listJob(1, 3);
        job.headerText.clear();
        job.elementText.clear();
        QVERIFY(runPrintJob(job, engine, customers(3), m_settings, showingMessages()));
        QCOMPARE(job.pageCount, 2);
        QCOMPARE(m_settings.layouts[0].headerText, storage::defaultHeaderText(1));
        QCOMPARE(m_settings.layouts[0].elementText, storage::defaultElementText(1));

        // A preview from a layout dialog prints its own texts and leaves the settings as they are.
        storage::PrintSettings untouched = storage::defaultPrintSettings();
        // Emptied on purpose: if the job wrote the default back as it does for an ordinary list
        // job, the check at the end would find the text filled in.
        untouched.layouts[0].elementText.clear();
        PrintJob fromDialog = listJob(1, 1);
        fromDialog.origin = JobOrigin::LayoutDialog;
        fromDialog.elementText.clear();
        RecordingEngine preview;
        QVERIFY(runPrintJob(fromDialog, preview, customers(1), untouched, showingMessages()));
        // The job's own text is still completed with the default, since the preview has to print
        // something. Only the write into the settings is left out for this origin.
        QCOMPARE(fromDialog.elementText, storage::defaultElementText(1));
        QVERIFY(untouched.layouts[0].elementText.isEmpty());

        // Zero and a negative count both fall back to one customer per page, so 3 rows give 3
        // pages and row 3 lands on page 3.
        for (int perPage : {0, -3}) {
            RecordingEngine one;
            PrintJob single = listJob(1, 3);
            single.headerText = headerWith(perPage);
            QVERIFY(runPrintJob(single, one, customers(3), m_settings, showingMessages()));
            QCOMPARE(single.pageCount, 3);
            QCOMPARE(one.pageCount(), 3);
            QCOMPARE(findText(one, u"【3】"_s)->page, 3);
        }
    }

    void firstPageOnly()
    {
        RecordingEngine engine;
        PrintJob job = listJob(1, 4);
        // Four rows make two pages. The title is limited to the first and so appears once, while
        // the page number text keeps its setting and appears twice.
        job.elementText = elementsWith([](std::vector<PrintElement> &e) { e[0].firstPageOnly = 1; });
        QVERIFY(runPrintJob(job, engine, customers(4), m_settings, showingMessages()));
        const QStringList titles = textsStarting(engine, u"【 一 覧"_s);
        QCOMPARE(titles.size(), 1);
        QCOMPARE(textsStarting(engine, u" Page:"_s).size(), 2);
    }

    // Content below the paper makes the page count differ: the warning is shown after the document.
    void spillingContentWarns()
    {
        RecordingEngine engine;
        PrintJob job = listJob(1, 2);
        // Text item 1 of the first row would land at 5 + 250 + 60 = 315 mm on landscape A4, which
        // is 210 mm high. The job still returns true; the warning is the only sign of trouble.
        job.elementText = elementsWith([](std::vector<PrintElement> &e) { e[5].top = 250; });
        QVERIFY(runPrintJob(job, engine, customers(2), m_settings, showingMessages()));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 印刷／印刷プレビュ ■"_s);
        QCOMPARE(
            shown[0].text,
            u"「印刷値設定」の座標設定値がページの許容範囲より大きいため複数ページにまたがっている可能性があります。"
            u"\r\rプリンタの設定及び「印刷値設定」等をご確認ください。"_s);
    }

    // Printer output: composed first, handed over complete, with the progress protocol; a cancel after page 3
    // hands over nothing.
    void printerOutput()
    {
        RecordingEngine printer;
        PrintJob job = listJob(1, 7, JobOutput::Printer);
        job.copies = 2;
        QList<QPair<int, int>> steps;
        int paused = 0;
        JobHooks hooks = showingMessages();
        hooks.progress = [&](platform::ProgressStep step, int value) { steps.append({int(step), value}); };
        // Adds up the requested time instead of waiting, so the test can check the total of 500 ms
        // without spending it.
        hooks.pause = [&](int ms) { paused += ms; };
        QVERIFY(runPrintJob(job, printer, customers(7), m_settings, hooks));
        QCOMPARE(printer.state(), RecordingEngine::State::Ended);
        QCOMPARE(printer.pageCount(), 4);
        // The printer gets the copy count as a number and the 4 pages once, unlike a PDF, where
        // the copies are written out as pages.
        QCOMPARE(printer.copies(), 2);
        // One Start, one Advance for each of the 4 pages and one End. Start announces 5, one more
        // than the number of pages.
        QCOMPARE(steps.size(), 6);
        QCOMPARE(steps.front(), qMakePair(int(platform::ProgressStep::Start), 5));
        QCOMPARE(steps.back().first, int(platform::ProgressStep::End));
        QCOMPARE(paused, 500);
    }

    void cancelAfterPageThree()
    {
        RecordingEngine printer;
        PrintJob job = listJob(1, 7, JobOutput::Printer);
        int pages = 0;
        JobHooks hooks = showingMessages();
        // Advance arrives before the elements of its page are drawn, so the counter reads 3 while
        // page 3 is being composed and the next yield then clears the flag.
        hooks.progress = [&](platform::ProgressStep step, int) {
            if (step == platform::ProgressStep::Advance)
                ++pages;
        };
        hooks.yield = [&] {
            if (pages == 3)
                job.continueFlag = false; // the cancel button, while page 3 is drawn
        };
        QVERIFY(!runPrintJob(job, printer, customers(7), m_settings, hooks));
        QCOMPARE(pages, 3);
        // Idle means the document was not even begun on the printer: pages are composed elsewhere
        // first, so a cancel in the middle leaves no partial printout. A cancel also shows no
        // message, unlike a printer error.
        QCOMPARE(printer.state(), RecordingEngine::State::Idle);
        QVERIFY(printer.items().empty());
        QCOMPARE(platform::testing::shownMessages().size(), 0);

        // The same into a PDF file: no file.
        QTemporaryDir dir;
        PdfEngine pdf(dir.filePath(u"list.pdf"_s));
        PrintJob preview = listJob(1, 7);
        pages = 0;
        // The old yield function clears the flag of the first job, so it has to be replaced by one
        // that stops this preview. It does so at the first yield.
        hooks.yield = [&] { preview.continueFlag = false; };
        QVERIFY(!runPrintJob(preview, pdf, customers(7), m_settings, hooks));
        QVERIFY(!QFile::exists(dir.filePath(u"list.pdf"_s)));
    }

    // The pause after the last page is the last moment to stop: a stop answered then hands nothing to the
    // printer, and without it the whole job is handed over.
    void stopInTheLastPause_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stopped in the pause") << true;
        QTest::newRow("not stopped") << false;
    }

    void stopInTheLastPause()
    {
        QFETCH(bool, stop);
        RecordingEngine printer;
        PrintJob job = listJob(1, 7, JobOutput::Printer);
        bool barFull = false;
        JobHooks hooks = showingMessages();
        hooks.progress = [&](platform::ProgressStep step, int) { barFull = step == platform::ProgressStep::End; };
        hooks.pause = [&](int) {
            // A failing QVERIFY inside a lambda leaves only the lambda; the failure is recorded
            // and the job runs on. The check proves the order: the End step comes before the
            // pause.
            QVERIFY(barFull);
            if (stop)
                job.continueFlag = false; // はい to the stop question while the full bar shows
        };
        // The flag has to be read once more after the pause. If it were last read when the final
        // page was drawn, a stop given here would be lost and the printer would receive all 4
        // pages.
        QCOMPARE(runPrintJob(job, printer, customers(7), m_settings, hooks), !stop);
        QCOMPARE(printer.state(), stop ? RecordingEngine::State::Idle : RecordingEngine::State::Ended);
        QCOMPARE(printer.items().empty(), stop);
        QCOMPARE(printer.pageCount(), stop ? 0 : 4);
        QCOMPARE(platform::testing::shownMessages().size(), 0);
    }

    // A PDF has no copy count: it holds the copies asked for, collated, each copy's pages in order.
    void copiesInAPdf()
    {
        if (QStringLiteral(PDFTOTEXT).isEmpty() || QStringLiteral(PDFINFO).isEmpty())
            QSKIP("poppler-utils are not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"copies.pdf"_s);
        PdfEngine pdf(path);
        PrintJob job = listJob(1, 3, JobOutput::Printer);
        job.copies = 3;
        QVERIFY(runPrintJob(job, pdf, customers(3), m_settings, showingMessages()));
        QCOMPARE(platform::testing::shownMessages().size(), 0);
        const QString info = pdftools::run(QStringLiteral(PDFINFO), {path});
        // 3 rows at 2 per page give 2 pages, and 3 copies of them give 6.
        QVERIFY2(info.contains(u"Pages:           6"_s), qPrintable(info));
        // Page by page: the page number printed on it ("Page: k / 2") and the customers on it.
        QStringList pages(6);
        QString previous;
        for (const pdftools::Word &w : pdftools::words(QStringLiteral(PDFTOTEXT), path)) {
            // Guards the index into the six entries of pages below.
            QVERIFY(w.page >= 1 && w.page <= 6);
            // The number after "Page:" comes as a word of its own, so the previous word is
            // remembered. It is put in front so that the result reads the same wherever the number
            // stands among the page's words.
            if (previous == u"Page:"_s)
                pages[w.page - 1].prepend(w.text + u":"_s);
            // The size check comes first because the title can yield a lone bracket, for which
            // at(1) would be out of range. The digit check then drops the 【行】 heading.
            if (w.text.startsWith(u"【"_s) && w.text.size() > 2 && w.text.at(1).isDigit())
                pages[w.page - 1] += w.text;
            previous = w.text;
        }
        QCOMPARE(pages, (QStringList{u"1:【1】【2】"_s, u"2:【3】"_s, u"1:【1】【2】"_s, u"2:【3】"_s, u"1:【1】【2】"_s,
                                     u"2:【3】"_s}));
    }

    // With a yield interval the window is served at most that often, but the continue flag is still read
    // after every element.
    void yieldInterval()
    {
        int yields = 0;
        JobHooks hooks = showingMessages();
        hooks.yield = [&] { ++yields; };
        RecordingEngine every;
        PrintJob job = listJob(1, 2);
        QVERIFY(runPrintJob(job, every, customers(2), m_settings, hooks));
        // With no interval set, yield runs more often than there are drawn items, so a window
        // stays responsive throughout a page.
        QVERIFY2(yields > int(every.items().size()), qPrintable(QString::number(yields)));

        yields = 0;
        hooks.yieldIntervalMs = 60000;
        RecordingEngine printer;
        PrintJob cancelled = listJob(1, 7, JobOutput::Printer);
        hooks.progress = [&](platform::ProgressStep step, int) {
            // At the start of page 1 no yield has happened and the flag stays true. The first
            // element brings the only yield allowed within 60 seconds, so at the start of page 2
            // the flag turns false. The job must notice this without another yield, or it would
            // print to the end.
            if (step == platform::ProgressStep::Advance)
                cancelled.continueFlag = yields == 0; // cleared from page 2 on, after the one yield
        };
        QVERIFY(!runPrintJob(cancelled, printer, customers(7), m_settings, hooks));
        QCOMPARE(yields, 1);
        QVERIFY(printer.items().empty());
    }

    // Pictures sit at the element's corner at the scale given (0 or less: 100 %); a missing or unreadable
    // file draws nothing. Boxes take the pen rules of lines, without an outline for width 0.
    void picturesAndBoxes()
    {
        QTemporaryDir dir;
        QImage image(96, 96, QImage::Format_RGB32); // one inch at 96 dpi
        image.fill(Qt::red);
        const QString png = dir.filePath(u"photo.png"_s);
        QVERIFY(image.save(png));
        QFile broken(dir.filePath(u"broken.png"_s));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();

        RecordingEngine engine;
        PrintJob job = listJob(1, 1);
        JobHooks hooks = showingMessages();
        // Composer is driven directly here, with the origin and the document start and end set by
        // the test. An element's position is added to the origin: (5 + 60, 10 + 100) gives the
        // corner at (65, 110).
        Composer c(engine, job, hooks, m_settings.commonFont);
        c.originX = 5;
        c.originY = 10;
        engine.beginDocument();
        PrintElement e;
        e.print = 1;
        e.left = 60;
        e.top = 100;
        // The last argument is the page number, which matters for elements limited to the first
        // page. The result stays true even when nothing is drawn, so a missing photo does not stop
        // a job.
        QVERIFY(c.drawElementPicture(e, png, 0.5, 1));
        QVERIFY(c.drawElementPicture(e, png, 0, 1));
        QVERIFY(c.drawElementPicture(e, dir.filePath(u"missing.png"_s), 1, 1));
        QVERIFY(c.drawElementPicture(e, broken.fileName(), 1, 1));
        e.firstPageOnly = 1;
        // Page 2 with firstPageOnly set draws nothing; the next call draws nothing because the
        // print flag is off.
        QVERIFY(c.drawElementPicture(e, png, 1, 2));
        e.print = 0;
        e.firstPageOnly = 0;
        QVERIFY(c.drawElementPicture(e, png, 1, 1));
        c.drawBox(1, 2, 3, 4, Qt::blue, Qt::yellow, true, 0);
        // A negative width selects a line style instead of a thickness, here -2 for dots. The fill
        // colour is passed but ignored because the fill flag is false.
        c.drawBox(1, 2, 3, 4, Qt::blue, Qt::yellow, false, -2);
        engine.endDocument();

        const auto &items = engine.items();
        // Two pictures and two boxes. The missing file, the broken file, the wrong page and the
        // switched-off element add no items.
        QCOMPARE(int(items.size()), 4);
        QCOMPARE(items[0].from, QPointF(65, 110));
        // The picture is 25.4 mm wide at full size, so scale 0.5 gives 12.7, and scale 0 in the
        // next check counts as 100 %.
        QVERIFY(qAbs(items[0].size.width() - 12.7) < 0.01);
        QVERIFY(qAbs(items[1].size.width() - 25.4) < 0.01);
        QCOMPARE(items[2].kind, DrawnItem::Kind::Box);
        QVERIFY(!items[2].pen.visible);
        QCOMPARE(items[2].fill, std::optional<QColor>(Qt::yellow));
        QCOMPARE(items[3].pen.dash, DashStyle::Dot);
        QCOMPARE(items[3].pen.colour, QColor(Qt::blue));
        QVERIFY(!items[3].fill);
    }

    void printerThatCannotOpen()
    {
        // The folder does not exist, so the engine fails when it opens its output. The job then
        // returns false with one error message, where a cancel returns false silently.
        PdfEngine broken(u"/nonexistent-folder/list.pdf"_s);
        PrintJob job = listJob(1, 2, JobOutput::Printer);
        QVERIFY(!runPrintJob(job, broken, customers(2), m_settings, showingMessages()));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ プリンタエラー ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Error);
        QCOMPARE(shown[0].text,
                 u"プリンタエラーが発生しました。\r\rプリンタの設定及びプリンタの状態等をご確認ください。"_s);
    }

    // The default list layout for 7 customers read back from the PDF.
    void pdfOfTheDefaultLayout()
    {
        if (QStringLiteral(PDFTOTEXT).isEmpty())
            QSKIP("poppler-utils are not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"list.pdf"_s);
        PdfEngine pdf(path);
        PrintJob job = listJob(1, 7);
        QVERIFY(runPrintJob(job, pdf, customers(7), m_settings, showingMessages()));
        const QString info = pdftools::run(QStringLiteral(PDFINFO), {path});
        QVERIFY2(info.contains(u"Pages:           4"_s), qPrintable(info));
        // A4 landscape, 297 by 210 mm, in points of 1/72 inch. Both the exact and the rounded form
        // are accepted.
        QVERIFY2(info.contains(u"841.89 x 595.276 pts"_s) || info.contains(u"842 x 595 pts"_s), qPrintable(info));
        const QString text = pdftools::run(QStringLiteral(PDFTOTEXT), {u"-layout"_s, path, u"-"_s});
        QVERIFY(text.contains(u"【 一 覧 （クラス：＜クラス－１＞／グループ：本店） 】"_s));
        QVERIFY(text.contains(u"Page: 1 / 4"_s));
        const auto words = pdftools::words(QStringLiteral(PDFTOTEXT), path);
        // Finds the first word with the given start; the pointer stays valid because words is
        // constant for the rest of the test.
        auto at = [&](const QString &word) -> const pdftools::Word * {
            for (const auto &w : words)
                if (w.text.startsWith(word))
                    return &w;
            return nullptr;
        };
        const pdftools::Word *heading = at(u"＞顧客"_s);
        QVERIFY(heading);
        // The same corner the recording engine reports for the heading, (25, 17), with half a
        // millimetre allowed because the position is measured from glyphs in the finished PDF.
        QVERIFY2(qAbs(heading->xMinMm - 25) < 0.5 && qAbs(heading->yMinMm - 17) < 0.5,
                 qPrintable(u"%1 %2"_s.arg(heading->xMinMm).arg(heading->yMinMm)));
        const pdftools::Word *name = at(u"顧客1"_s);
        QVERIFY(name);
        // One row pitch lower than the heading: 17 + 60 = 77.
        QVERIFY(qAbs(name->xMinMm - 25) < 0.5 && qAbs(name->yMinMm - 77) < 0.5);
        const QString fonts = pdftools::run(QStringLiteral(PDFFONTS), {path});
        QVERIFY2(fonts.contains(u"IPAPGothic"_s), qPrintable(fonts));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it; without that include the test would not link.
QTEST_MAIN(TestListPrint)
#include "tst_listprint.moc"
