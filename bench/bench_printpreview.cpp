// bench_printpreview [customers] [runs]: a list job from the start dialog's OK to the first preview page
// painted (composition with the preview's yields, the preview window made, shown and its page painted),
// beside composing the same job into the recording engine alone (offscreen).

#include "benchsupport.h"

#include "print/printjob.h"
#include "print/recordingengine.h"
#include "features/printing/printpreview.h"
#include "storage/customer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

print::PrintData customers(int count)
{
    const QStringList family = {u"佐藤"_s, u"鈴木"_s, u"高橋"_s, u"田中"_s, u"伊藤"_s, u"渡辺"_s};
    const QStringList given = {u"太郎"_s, u"花子"_s, u"一郎"_s, u"美咲"_s, u"健太"_s, u"陽子"_s};
    QRandomGenerator random(21);
    print::PrintData data;
    data.className = u"＜クラス－１＞"_s;
    data.groupName = u"＜グループ－１＞"_s;
    data.items = storage::defaultItemDefinitions(1);
    for (int n = 1; n <= count; ++n) {
        QStringList cells(storage::kBasicItems);
        cells[0] = u"%1"_s.arg(n, 6, 10, QLatin1Char('0'));
        cells[2] = u"%1-%2"_s.arg(100 + random.bounded(900)).arg(random.bounded(10000), 4, 10, QLatin1Char('0'));
        cells[3] = u"東京都千代田区丸の内"_s + QString::number(1 + random.bounded(9)) + u"丁目"_s;
        cells[5] = family[random.bounded(family.size())] + u' ' + given[random.bounded(given.size())];
        cells[9] = u"03-%1-%2"_s.arg(random.bounded(10000)).arg(random.bounded(10000));
        cells[36] = QString::number(random.bounded(100));
        cells[48] = u"2024/04/01"_s;
        cells[60] = random.bounded(2) ? u"1"_s : u"0"_s;
        data.rows.push_back(storage::buildListLine(cells, 20240401, random.bounded(20), QString()));
    }
    return data;
}

print::PrintJob listJob(const storage::PrintSettings &settings, int rows)
{
    print::PrintJob job;
    job.output = print::JobOutput::Preview;
    job.slot = 1;
    job.firstRow = 1;
    job.lastRow = rows;
    job.headerText = settings.layouts[0].headerText;
    job.elementText = settings.layouts[0].elementText;
    return job;
}

class PaintSeen : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// What "prv" does after OK: compose with the preview's hooks, open the window, wait for the page's paint.
double toFirstPage(const print::PrintData &data, storage::PrintSettings &settings, int *pages)
{
    QElapsedTimer t;
    t.start();
    print::PrintJob job = listJob(settings, int(data.rows.size()));
    print::RecordingEngine document;
    if (!print::runPrintJob(job, document, data, settings, shell::previewJobHooks()))
        bench::print(u"the job failed"_s);
    shell::PrintPreviewWindow window(&document, true, 0);
    PaintSeen seen;
    window.pageWidget()->installEventFilter(&seen);
    window.show();
    while (!seen.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double ms = t.nsecsElapsed() / 1e6;
    *pages = document.pageCount();
    return ms;
}

double recordingAlone(const print::PrintData &data, storage::PrintSettings &settings)
{
    QElapsedTimer t;
    t.start();
    print::PrintJob job = listJob(settings, int(data.rows.size()));
    print::RecordingEngine document;
    print::runPrintJob(job, document, data, settings);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    bench::answerQuestionsByGivingUp(u"  message: "_s);
    const print::PrintData data = customers(count);
    storage::PrintSettings settings = storage::defaultPrintSettings();
    bench::print(u"preview of a list job, %1 customers; load %2"_s.arg(count).arg(bench::loadAverage()));
    QList<double> preview;
    QList<double> alone;
    int pages = 0;
    for (int r = 0; r < runs; ++r) {
        preview << toFirstPage(data, settings, &pages);
        alone << recordingAlone(data, settings);
        bench::print(u"  run %1: OK to first page %2 ms, recording alone %3 ms (%4 pages)"_s.arg(r + 1)
                         .arg(preview.last(), 0, 'f', 0)
                         .arg(alone.last(), 0, 'f', 0)
                         .arg(pages));
    }
    const double a = bench::median(preview);
    const double b = bench::median(alone);
    bench::print(u"median: to first page %1 ms, recording alone %2 ms, ratio %3; load %4"_s.arg(a, 0, 'f', 0)
                     .arg(b, 0, 'f', 0)
                     .arg(a / b, 0, 'f', 2)
                     .arg(bench::loadAverage()));
    return 0;
}
