// bench_listprint [customers] [runs] [yield interval ms, 0 = every element]: the list print of the default layout to a
// PDF through the whole job (yields on) beside a bare QPdfWriter loop drawing the same strings and rules at the same
// positions.

#include "benchsupport.h"

#include "print/fonts.h"
#include "print/pdfengine.h"
#include "print/printjob.h"
#include "print/recordingengine.h"
#include "storage/customer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Times a list print to PDF against a plain replay of the drawing it produces. Generated customers
// and the default settings go once through runPrintJob into a RecordingEngine, and the items it
// keeps become the script for the bare loop. Each run then times the full job with a PdfEngine and
// a yield hook, followed by the replay through QPdfWriter and QPainter. The ratio of the two
// medians means something only while the recorded job and the timed job use the same data,
// settings and layout.
print::PrintData customers(int count)
{
    const QStringList family = {u"佐藤"_s, u"鈴木"_s, u"高橋"_s, u"田中"_s, u"伊藤"_s, u"渡辺"_s};
    const QStringList given = {u"太郎"_s, u"花子"_s, u"一郎"_s, u"美咲"_s, u"健太"_s, u"陽子"_s};
    const QStringList towns = {u"東京都千代田区丸の内"_s, u"大阪府大阪市北区梅田"_s, u"愛知県名古屋市中区栄"_s};
    // The fixed seed gives the same customers in every process, so figures can be compared. Each
    // draw moves the sequence on, so adding or removing one changes the random values that follow
    // it.
    QRandomGenerator random(20);
    print::PrintData data;
    data.className = u"＜クラス－１＞"_s;
    data.groupName = u"＜グループ－１＞"_s;
    data.items = storage::defaultItemDefinitions(1);
    for (int n = 1; n <= count; ++n) {
        // Cells that are not filled below stay empty strings; the index is the item's place in the
        // row.
        QStringList cells(storage::kBasicItems);
        // Padded to six digits, so customer 1 becomes 000001.
        cells[0] = u"%1"_s.arg(n, 6, 10, QLatin1Char('0'));
        cells[2] = u"%1-%2"_s.arg(100 + random.bounded(900)).arg(random.bounded(10000), 4, 10, QLatin1Char('0'));
        cells[3] = towns[random.bounded(towns.size())] + QString::number(1 + random.bounded(9)) + u"丁目"_s;
        cells[5] = family[random.bounded(family.size())] + u' ' + given[random.bounded(given.size())];
        cells[8] = u"さとう たろう"_s;
        cells[9] = u"03-%1-%2"_s.arg(random.bounded(10000)).arg(random.bounded(10000));
        cells[36] = QString::number(random.bounded(100));
        cells[37] = QString::number(random.bounded(1000000));
        cells[48] = u"2024/04/01"_s;
        cells[60] = random.bounded(2) ? u"1"_s : u"0"_s;
        data.rows.push_back(storage::buildListLine(cells, 20240401, random.bounded(20), QString()));
    }
    return data;
}

double runJob(const QString &path, const print::PrintData &data, storage::PrintSettings &settings, int yieldInterval)
{
    print::PrintJob job;
    job.output = print::JobOutput::Preview;
    job.slot = 1;
    job.firstRow = 1;
    // Rows are counted from 1, so 1000 customers give the range 1 to 1000, while the layout of
    // slot 1 sits at index 0.
    job.lastRow = int(data.rows.size());
    job.headerText = settings.layouts[0].headerText;
    job.elementText = settings.layouts[0].elementText;
    print::JobHooks hooks;
    // User input stays queued during a yield; other pending events are handled and their cost is
    // part of the job's time.
    hooks.yield = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    hooks.yieldIntervalMs = yieldInterval;
    // The engine is made before the timer starts, and the result is computed before it is
    // destroyed, so neither step is in the figure.
    print::PdfEngine pdf(path);
    QElapsedTimer t;
    t.start();
    if (!print::runPrintJob(job, pdf, data, settings, hooks))
        bench::print(u"the job failed"_s);
    return t.nsecsElapsed() / 1e6;
}

// The same strings and rules with nothing but QPdfWriter and QPainter.
double runBare(const QString &path, const print::RecordingEngine &recorded)
{
    QElapsedTimer t;
    t.start();
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QPdfWriter writer(&file);
    // Resolution, paper and zero margins are set before the painter opens the device, so the first
    // page already has them and position 0,0 is the corner of the paper.
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    // Recorded positions are in millimetres. At 1200 dots per inch one millimetre is about 47.24
    // device units, so 10 mm becomes about 472.
    const double k = 1200 / 25.4;
    int page = 1;
    print::PrintFont current;
    bool fontSet = false;
    double ascent = 0;
    for (const print::DrawnItem &item : recorded.items()) {
        // The writer starts on page 1, and a new page is added until the item's page is reached.
        // An item for page 3 after one on page 1 adds two pages. This relies on items coming in
        // page order, since the loop cannot go back.
        for (; page < item.page; ++page)
            writer.newPage();
        if (item.kind == print::DrawnItem::Kind::Text) {
            if (!fontSet || !(current == item.font)) {
                const QFont f = print::deviceFont(item.font);
                painter.setFont(f);
                // Recorded text positions are the top of the line but drawText takes the baseline,
                // so the ascent is added to y. It is measured against the writer because metrics
                // depend on the device's resolution, and kept until the font changes.
                ascent = QFontMetricsF(f, &writer).ascent();
                current = item.font;
                fontSet = true;
            }
            // Set for each text, because a rule drawn in between leaves its own pen on the
            // painter.
            painter.setPen(item.colour);
            painter.drawText(QPointF(item.from.x() * k, item.from.y() * k + ascent), item.text);
        } else if (item.kind == print::DrawnItem::Kind::Line) {
            QPen pen(item.pen.colour);
            // The width is scaled like the positions, so a 0.1 mm rule is about 4.7 units wide.
            pen.setWidthF(item.pen.widthMm * k);
            painter.setPen(pen);
            painter.drawLine(item.from * k, item.to * k);
        }
    }
    // Ending the painter makes the writer finish the PDF, so it must come before the file is
    // closed; both are inside the measured time.
    painter.end();
    file.close();
    return t.nsecsElapsed() / 1e6;
}

long peakMemoryKb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The line holds a label, padding, a number and a unit. Cutting six characters and trimming
    // leaves the number first, so "VmHWM:  20480 kB" gives 20480.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // An argument that is not a number becomes 0, which for the interval means a yield at every
    // element.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    const int yieldInterval = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 10;
    bench::answerQuestionsByGivingUp(u"  message: "_s);
    QTemporaryDir dir;
    const print::PrintData data = customers(count);
    storage::PrintSettings settings = storage::defaultPrintSettings();

    // What the job draws, recorded once for the bare loop.
    print::RecordingEngine recorded;
    {
        print::PrintJob job;
        job.slot = 1;
        job.lastRow = count;
        job.headerText = settings.layouts[0].headerText;
        job.elementText = settings.layouts[0].elementText;
        // No hooks are passed here, so the recording uses the default ones, and it is not timed.
        print::runPrintJob(job, recorded, data, settings);
    }
    // Arguments go to the lowest free place number and not to the next place in the text, so the
    // load is given fourth although it is printed last.
    bench::print(u"list print, %1 customers, %2 pages, %3 texts and rules, yield interval %5 ms; load %4"_s.arg(count)
                     .arg(recorded.pageCount())
                     .arg(recorded.items().size())
                     .arg(bench::loadAverage())
                     .arg(yieldInterval));
    QList<double> ours;
    QList<double> bare;
    for (int r = 0; r < runs; ++r) {
        ours << runJob(dir.filePath(u"job.pdf"_s), data, settings, yieldInterval);
        // Job and replay alternate within a run, so a slow change in the machine's load touches
        // both lists.
        bare << runBare(dir.filePath(u"bare.pdf"_s), recorded);
        bench::print(u"  run %1: job %2 ms, bare QPdfWriter %3 ms"_s.arg(r + 1)
                         .arg(ours.last(), 0, 'f', 0)
                         .arg(bare.last(), 0, 'f', 0));
    }
    const double a = bench::median(ours);
    const double b = bench::median(bare);
    // Each run writes the same two paths, so the sizes belong to the last run. The peak is that of
    // the whole process, recording included.
    bench::print(u"median: job %1 ms, bare %2 ms, ratio %3; PDF sizes %4 / %5 bytes; peak memory %6 MB; load %7"_s
                     .arg(a, 0, 'f', 0)
                     .arg(b, 0, 'f', 0)
                     .arg(a / b, 0, 'f', 2)
                     .arg(QFile(dir.filePath(u"job.pdf"_s)).size())
                     .arg(QFile(dir.filePath(u"bare.pdf"_s)).size())
                     .arg(peakMemoryKb() / 1024)
                     .arg(bench::loadAverage()));
    return 0;
}
