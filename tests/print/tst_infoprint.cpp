// The information sheet: its pages by kind, the history and extended rows each page takes, the basic
// page with headings, the memo split at its line breaks, the pictures at the layout's scale, and a PDF
// read back.
#include "print/infosheet.h"
#include "print/pdfengine.h"
#include "print/recordingengine.h"

#include "platform/message.h"
#include "storage/customer.h"
#include "storage/values.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace print;
using storage::PrintElement;

namespace {

// A customer with `historyRows` history rows whose text 1 is "履歴N", and the given memo.
storage::CustomerRecord customer(int historyRows, const QString &memo = QString())
{
    storage::CustomerRecord r = storage::newCustomerRecord(u"202401020304"_s);
    // The column is split, its first cell replaced and the cells joined again, so the remaining
    // cells keep what a new record holds.
    QStringList strings = storage::splitClip(r.qClpAabStr, storage::ClipForm::Column, storage::kStringItems).cells;
    strings[0] = u"山田太郎"_s;
    r.qClpAabStr = storage::joinClip(strings, storage::ClipForm::Column);
    r.qOboe = memo;
    QStringList checks, dates, texts, numbers;
    // Odd rows are ticked and row n holds the number n × 1000. Three rows give the checks 1, 0, 1
    // and the numbers 1000, 2000, 3000.
    for (int n = 1; n <= historyRows; ++n) {
        checks << (n % 2 ? u"1"_s : u"0"_s);
        dates << u"2024/01/02"_s;
        texts << u"履歴"_s + QString::number(n);
        numbers << QString::number(n * 1000);
    }
    r.qClpAahChk = storage::joinClip(checks, storage::ClipForm::Column);
    r.qClpAahDte = storage::joinClip(dates, storage::ClipForm::Column);
    r.qClpAahS[0] = storage::joinClip(texts, storage::ClipForm::Column);
    r.qClpAahNum = storage::joinClip(numbers, storage::ClipForm::Column);
    // One extended text but two extended checks, on and off. valuesWithoutHeadings() expects them
    // as "Ｖ" and "－".
    r.qClpAaeStr = u"拡張一\r\n"_s;
    r.qClpAaeChk = u"1\r\n0\r\n"_s;
    return r;
}

// The default layout of slot 2 in parsed form. Tests change its fields before jobFor() turns it
// back into text.
struct Layout
{
    storage::InfoLayoutHeader header = storage::parseInfoHeader(storage::defaultHeaderText(2));
    std::vector<PrintElement> elements = storage::defaultElements(2);
};

// A job carries its layout as text, so the header and elements are formatted here. Changes made to
// the layout after this call do not reach the job.
PrintJob jobFor(const Layout &layout)
{
    PrintJob job;
    job.slot = 2;
    job.output = JobOutput::Preview;
    job.headerText = storage::formatHeader(layout.header.values());
    job.elementText = storage::formatElements(layout.elements);
    return job;
}

PrintData dataFor(const storage::CustomerRecord &record)
{
    PrintData data;
    // Must be set before the next line, which builds the sheet from these definitions.
    data.items = storage::defaultItemDefinitions(1);
    data.infoSheet = std::make_shared<InfoSheet>(infoSheetOf(record, data.items));
    return data;
}

// Returns the whole texts that begin with the prefix, in the order the page's items are listed,
// and an empty list when none does.
QStringList textsOnPage(const RecordingEngine &engine, int page, const QString &prefix)
{
    QStringList out;
    for (const DrawnItem &item : engine.itemsOnPage(page))
        if (item.kind == DrawnItem::Kind::Text && item.text.startsWith(prefix))
            out << item.text;
    return out;
}

// Matches the complete text and returns the first hit, or null when there is none, so callers
// check the result before using it.
const DrawnItem *findText(const RecordingEngine &engine, const QString &text)
{
    for (const DrawnItem &item : engine.items())
        if (item.kind == DrawnItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

// Both ends are included: rowNumbers(1, 3) gives 《1》, 《2》 and 《3》.
QStringList rowNumbers(int first, int last)
{
    QStringList out;
    for (int r = first; r <= last; ++r)
        out << u"《"_s + QString::number(r) + u"》"_s;
    return out;
}

} // namespace

// The job's messages shown through the platform seam, where the tests read them back.
print::JobHooks showingMessages()
{
    print::JobHooks hooks;
    // With this hook the job's own messages reach the platform log, so the check in pages() that
    // no message was shown covers them.
    hooks.notify = platform::askMessage;
    return hooks;
}

// The printing tests share one path: adjust a Layout, turn it into a job, run that with a
// customer's data, then inspect what the recording engine noted. pdf() sends the job to a real
// file instead and reads the text back.
class TestInfoPrint : public QObject
{
    Q_OBJECT

    storage::PrintSettings m_settings;

private slots:
    // Runs before each test and each data row, so changed settings, queued answers and shown
    // messages do not carry over.
    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
        m_settings = storage::defaultPrintSettings();
    }

    // Pages by kind and the history and extended rows of each page; the page limit of lists plays no part.
    void pages_data()
    {
        QTest::addColumn<int>("historyRows");
        QTest::addColumn<int>("historySwitch");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("extendedSwitch");
        QTest::addColumn<int>("extendedPerPage");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<QStringList>>("historyByPage"); // row numbers printed on each page

        const QString basic = u"【 情 報 （基本／画像） 】"_s;
        const QString history = u"【 情 報 （履歴） 】"_s;
        const QString extended = u"【 情 報 （拡張） 】"_s;
        // The history switch is on, but without rows there is no history page. The extended page
        // depends on its switch alone.
        QTest::newRow("no history row: basic and extended")
            << 0 << 1 << 30 << 1 << 30 << QStringList{basic, extended} << QList<QStringList>{{}, {}};
        // 61 rows split into 30, 30 and 1, which makes three history pages after the basic page.
        QTest::newRow("61 rows at 30 a page")
            << 61 << 1 << 30 << 0 << 30 << QStringList{basic, history, history, history}
            << QList<QStringList>{{}, rowNumbers(1, 30), rowNumbers(31, 60), rowNumbers(61, 61)};
        // 35 rows split into 16, 16 and 3. The extended page comes after the last history page.
        QTest::newRow("35 rows at 16, extended at 30")
            << 35 << 1 << 16 << 1 << 30 << QStringList{basic, history, history, history, extended}
            << QList<QStringList>{{}, rowNumbers(1, 16), rowNumbers(17, 32), rowNumbers(33, 35), {}};
        // Zero rows a page is raised to 1, so two history rows take two pages.
        QTest::newRow("rows per page 0 counts as 1") << 2 << 1 << 0 << 0 << 30 << QStringList{basic, history, history}
                                                     << QList<QStringList>{{}, rowNumbers(1, 1), rowNumbers(2, 2)};
        QTest::newRow("both switches off") << 40 << 0 << 10 << 0 << 10 << QStringList{basic} << QList<QStringList>{{}};
        // The 20 extended rows split into 7, 7 and 6, which makes three pages although the
        // customer has a single extended text.
        QTest::newRow("extended at 7 a page")
            << 0 << 1 << 30 << 1 << 7 << QStringList{basic, extended, extended, extended}
            << QList<QStringList>{{}, {}, {}, {}};
    }

    void pages()
    {
        QFETCH(int, historyRows);
        QFETCH(int, historySwitch);
        QFETCH(int, perPage);
        QFETCH(int, extendedSwitch);
        QFETCH(int, extendedPerPage);
        QFETCH(QStringList, titles);
        QFETCH(QList<QStringList>, historyByPage);

        Layout layout;
        layout.header.historyPages = historySwitch;
        layout.header.historyRowsPerPage = perPage;
        layout.header.historyPitch = 5; // 30 rows a page fit the paper
        layout.header.extendedPages = extendedSwitch;
        layout.header.extendedRowsPerPage = extendedPerPage;
        RecordingEngine engine;
        PrintJob job = jobFor(layout);
        QVERIFY(runPrintJob(job, engine, dataFor(customer(historyRows)), m_settings, showingMessages()));
        const int n = int(titles.size());
        // The job is passed by reference and holds the number of pages after the run.
        QCOMPARE(job.pageCount, n);
        QCOMPARE(engine.pageCount(), n);
        QCOMPARE(platform::testing::shownMessages().size(), 0);
        // Pages count from 1 and the expected lists from 0, hence page - 1 below.
        for (int page = 1; page <= n; ++page) {
            // Comparing whole lists also proves that each page has exactly one title.
            QCOMPARE(textsOnPage(engine, page, u"【"_s), QStringList{titles.at(page - 1)});
            QCOMPARE(textsOnPage(engine, page, u" Page:"_s), QStringList{u" Page: %1 / %2 "_s.arg(page).arg(n)});
            QStringList printedRows = textsOnPage(engine, page, u"《"_s);
            // This text opens with the same bracket as the row numbers but is not one of them.
            printedRows.removeAll(u"《行》"_s);
            QCOMPARE(printedRows, historyByPage.at(page - 1));
        }
        // Extended pages share rows 1..20 among them.
        if (extendedSwitch == 1) {
            QList<int> pagesWithRow1;
            // Matched by its end, because a heading may stand before the value.
            for (const DrawnItem &item : engine.texts())
                if (item.text.endsWith(u"拡張一"_s))
                    pagesWithRow1 << item.page;
            // The rounded-up division gives the number of extended pages, and counting back from
            // the last page finds the first of them. With 7 a page and n = 4 it is (20 + 6) / 7 =
            // 3 pages, so row 1 belongs on page 4 - 3 + 1 = 2. The list has one entry, so row 1
            // must not be printed again on a later page.
            QCOMPARE(pagesWithRow1, QList<int>{n - (20 + extendedPerPage - 1) / extendedPerPage + 1});
        }
    }

    // A history row counts only when its check is on or another cell holds text: an unticked "0" after
    // the last such row adds no page.
    void historyRowsInUse()
    {
        storage::CustomerRecord r = customer(3);
        // Five checks against three rows of text. Rows 4 and 5 are unticked and empty, so the
        // count stays at 3.
        r.qClpAahChk = u"1\r\n0\r\n0\r\n0\r\n0\r\n"_s;
        QCOMPARE(dataFor(r).infoSheet->history.size(), size_t(3));
        r.qClpAahS[0].clear();
        r.qClpAahDte.clear();
        r.qClpAahNum.clear();
        // With texts, dates and numbers cleared, the tick in row 1 is all that is left and the
        // count falls to 1.
        QCOMPARE(dataFor(r).infoSheet->history.size(), size_t(1));
        QCOMPARE(dataFor(r).infoSheet->history[0].check, u"1"_s);
    }

    void memoLines_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("lines");
        // A break at the very end closes the last line and does not add an empty one.
        QTest::newRow("CR LF") << u"一\r\n二\r\n"_s << QStringList{u"一"_s, u"二"_s};
        // LF CR counts as a single break, just like CR LF.
        QTest::newRow("LF CR") << u"一\n\r二"_s << QStringList{u"一"_s, u"二"_s};
        QTest::newRow("CR and LF alone") << u"一\r二\n三"_s << QStringList{u"一"_s, u"二"_s, u"三"_s};
        QTest::newRow("empty line kept inside") << u"一\r\n\r\n二"_s << QStringList{u"一"_s, QString(), u"二"_s};
        // An empty memo has no lines at all, not one empty line.
        QTest::newRow("empty") << QString() << QStringList{};
    }

    void memoLines()
    {
        QFETCH(QString, memo);
        QFETCH(QStringList, lines);
        // The qualifier is needed because this test function has the same name and hides the
        // function under test.
        QCOMPARE(print::memoLines(memo), lines);
    }

    // Headings on: every printed basic field carries its heading and the suffix, also when empty; the
    // memo starts right of "覚書" + suffix and its second line is one memo pitch lower at the same left.
    void basicPageWithHeadings()
    {
        Layout layout;
        layout.header.basicHeadings = 1;
        layout.header.headingSuffix = u"："_s;
        layout.header.memoPitch = 4.5;
        RecordingEngine engine;
        PrintJob job = jobFor(layout);
        // Two history rows, so the row count is 2 and the sum is 1000 + 2000 = 3,000.
        PrintData data = dataFor(customer(2, u"最初の行\r\n次の行\r\n"_s));
        QVERIFY(runPrintJob(job, engine, data, m_settings, showingMessages()));

        const QString heading1 = data.items.heading(1);
        QVERIFY(findText(engine, heading1 + u"：山田太郎"_s));
        QVERIFY(findText(engine, data.items.heading(2) + u"："_s)); // empty value, heading still printed
        QVERIFY(findText(engine, u"履歴行数：2行"_s));
        QVERIFY(findText(engine, u"履歴数値合計：3,000"_s));

        const DrawnItem *caption = findText(engine, u"覚書："_s);
        const DrawnItem *first = findText(engine, u"最初の行"_s);
        const DrawnItem *second = findText(engine, u"次の行"_s);
        // All three must exist before their positions are read below.
        QVERIFY(caption && first && second);
        // Index 78 is element 79, as elements are numbered from 1.
        const PrintElement &memo = layout.elements[78];
        // Element positions are relative to the layout's origin, so the origin is added to get the
        // place on the paper.
        const double x = layout.header.originX + memo.left;
        const double y = layout.header.originY + memo.top;
        QCOMPARE(caption->from, QPointF(x, y));
        // The first memo line begins where the caption ends. The caption's width depends on the
        // font, so it is taken from the drawn item.
        QVERIFY(qAbs(first->from.x() - (x + caption->size.width())) < 0.01);
        QCOMPARE(first->from.y(), y);
        QCOMPARE(second->from.x(), first->from.x());
        QVERIFY(qAbs(second->from.y() - (y + 4.5)) < 0.001);
    }

    // Headings off: the bare values; the history check as stored, the extended check as "Ｖ" and "－".
    void valuesWithoutHeadings()
    {
        Layout layout;
        layout.header.basicHeadings = 0;
        layout.header.extendedHeadings = 0;
        layout.header.extendedPages = 1;
        // Two rows a page put both stored checks on the first extended page and no later row
        // beside them.
        layout.header.extendedRowsPerPage = 2;
        RecordingEngine engine;
        PrintJob job = jobFor(layout);
        QVERIFY(runPrintJob(job, engine, dataFor(customer(1)), m_settings, showingMessages()));
        QVERIFY(findText(engine, u"山田太郎"_s));
        QVERIFY(findText(engine, u"1行"_s));
        // Page 1 is the basic page, page 2 the single history page, and page 3 the first extended
        // page.
        const std::vector<DrawnItem> historyPage = engine.itemsOnPage(2);
        QVERIFY(std::any_of(historyPage.begin(), historyPage.end(),
                            [](const DrawnItem &i) { return i.text == u"1"_s; })); // the check as stored
        QVERIFY(std::any_of(historyPage.begin(), historyPage.end(),
                            [](const DrawnItem &i) { return i.text == u"1,000"_s; }));
        // The two searches are joined, so this compares which marks are present and how often, not
        // their order on the page.
        const QStringList checks = textsOnPage(engine, 3, u"Ｖ"_s) + textsOnPage(engine, 3, u"－"_s);
        QCOMPARE(checks, (QStringList{u"Ｖ"_s, u"－"_s}));
    }

    // The basic image and images 1 to 3 at the layout's scale, each at its element; a missing file draws
    // nothing.
    void pictures()
    {
        QTemporaryDir dir;
        QImage image(200, 100, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        image.fill(Qt::blue);
        const QString file = dir.filePath(u"写真.png"_s);
        QVERIFY(image.save(file));
        storage::CustomerRecord r = customer(0);
        r.qImg = file;
        // One row with three names parted by tabs, for images 1 to 3. The second file does not
        // exist.
        r.qClpAai[0] = file + u"\t"_s + dir.filePath(u"ない.png"_s) + u"\t"_s + file + u"\r\n"_s;
        Layout layout;
        layout.header.imageScale = 0.5;
        RecordingEngine engine;
        PrintJob job = jobFor(layout);
        QVERIFY(runPrintJob(job, engine, dataFor(r), m_settings, showingMessages()));
        std::vector<QPointF> at;
        for (const DrawnItem &item : engine.items())
            if (item.kind == DrawnItem::Kind::Picture) {
                // The layout stores the scale as a factor and the engine receives a percentage:
                // 0.5 becomes 50.
                QCOMPARE(item.scalePercent, 50.0);
                QCOMPARE(item.page, 1);
                at.push_back(item.from);
            }
        // Gives the paper position of an element from its number, which starts at 1.
        const auto corner = [&](int element) {
            const PrintElement &e = layout.elements[size_t(element - 1)];
            return QPointF(layout.header.originX + e.left, layout.header.originY + e.top);
        };
        // Element 80 is the basic image and 81 to 83 are images 1 to 3. The missing file leaves 82
        // out, and image 3 keeps its own place instead of moving up.
        QCOMPARE(at, (std::vector<QPointF>{corner(80), corner(81), corner(83)}));
    }

    // The sheet as a PDF: the texts of every page read back.
    void pdf()
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const QString file = dir.filePath(u"情報.pdf"_s);
        PdfEngine engine(file);
        PrintJob job = jobFor(Layout());
        QVERIFY(runPrintJob(job, engine, dataFor(customer(20, u"覚書の一行目"_s)), m_settings, showingMessages()));
        QProcess p;
        // "-" makes pdftotext write to standard output. The engine object still exists at this
        // point, so the PDF has to be complete once runPrintJob() returns.
        p.start(u"pdftotext"_s, {file, u"-"_s});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // pdftotext ends each page with a form feed. Skipping empty parts drops the piece after
        // the last one, which would otherwise count as a page.
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), job.pageCount);
        // KURAMASU_PDF_OUT=folder keeps the sheet to look at.
        if (const QString keep = qEnvironmentVariable("KURAMASU_PDF_OUT"); !keep.isEmpty())
            QFile::copy(file, keep + u"/info-sheet.pdf"_s);
        QVERIFY(pages.at(0).contains(u"山田太郎"_s));
        QVERIFY(pages.at(0).contains(u"覚書の一行目"_s));
        // The default layout is used unchanged here: row 16 fits on the first history page and row
        // 20 falls on the second.
        QVERIFY(pages.at(1).contains(u"履歴16"_s));
        QVERIFY(pages.at(2).contains(u"履歴20"_s));
        // A row must not be repeated on the following page.
        QVERIFY(!pages.at(2).contains(u"履歴16"_s));
        QVERIFY(pages.last().contains(u"拡張一"_s));
    }
};

// Creates a GUI application, which Qt needs for measuring and drawing text with fonts.
QTEST_MAIN(TestInfoPrint)
#include "tst_infoprint.moc"
