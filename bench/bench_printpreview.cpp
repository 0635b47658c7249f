// bench_printpreview [customers] [runs]: a list job from the start dialog's OK to the first preview page
// painted (composition with the preview's yields, the preview window made, shown and its page painted),
// beside composing the same job into the recording engine alone, and beside bare Qt doing the same work: the
// same texts, rules and boxes (recorded once before the runs) drawn page by page into QPictures with QPainter,
// then a plain window made, shown and painted with the first page at the preview's scale (offscreen).

#include "benchsupport.h"

#include "features/printing/printpreview.h"
#include "print/printjob.h"
#include "print/recordingengine.h"
#include "storage/customer.h"

#include "print/fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPicture>
#include <QRandomGenerator>
#include <QWidget>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Measures how long a list job takes to reach a painted first preview page, beside composing the
// same job with no window. Both sides build their job with listJob and draw into a fresh
// RecordingEngine from the same customers and settings. The preview side adds the preview's hooks,
// opens a PrintPreviewWindow on the recorded document and handles events until PaintSeen reports a
// paint of the page widget. The ratio of the medians therefore shows what yields and window cost
// on top of composition.
print::PrintData customers(int count)
{
    const QStringList family = {u"佐藤"_s, u"鈴木"_s, u"高橋"_s, u"田中"_s, u"伊藤"_s, u"渡辺"_s};
    const QStringList given = {u"太郎"_s, u"花子"_s, u"一郎"_s, u"美咲"_s, u"健太"_s, u"陽子"_s};
    // A fixed seed, so every process composes the same customers.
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
    // Used by both measurements, so a change here keeps them comparable. Rows count from 1, and
    // slot 1 goes with layout index 0.
    print::PrintJob job;
    job.output = print::JobOutput::Preview;
    job.slot = 1;
    job.firstRow = 1;
    job.lastRow = rows;
    job.headerText = settings.layouts[0].headerText;
    job.elementText = settings.layouts[0].elementText;
    return job;
}

// An event filter that notes the first paint of the widget it is installed on.
class PaintSeen : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter runs before the widget handles the event, so the flag means that a paint has
        // arrived, not that it is finished.
        if (event->type() == QEvent::Paint)
            painted = true;
        // False lets the event go on to the widget; returning true would swallow the paint and
        // leave the page undrawn.
        return false;
    }
};

// What "prv" does after OK: compose with the preview's hooks, open the window, wait for the page's paint.
// The page's size and scale on screen go to pagePixels and pixelsPerMm.
double toFirstPage(const print::PrintData &data, storage::PrintSettings &settings, int *pages, QSize *pagePixels,
                   double *pixelsPerMm)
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
    *pagePixels = window.pageWidget()->size();
    *pixelsPerMm = window.pixelsPerMm();
    return ms;
}

// A plain window that paints one recorded page.
class BarePage : public QWidget
{
public:
    const QPicture *page = nullptr;
    bool painted = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (page)
            painter.drawPicture(0, 0, *page);
        painted = true;
    }
};

// Bare Qt: every page drawn into a QPicture at the preview's scale, then a plain window of the page's size
// shown and painted with the first page.
double bareToFirstPage(const print::RecordingEngine &recorded, QSize pagePixels, double pixelsPerMm)
{
    QElapsedTimer t;
    t.start();
    std::vector<QPicture> pages(size_t(std::max(1, recorded.pageCount())));
    QPainter painter;
    int current = 0;
    print::PrintFont font; // the painter's font, set again only when a text's font differs
    bool fontSet = false;
    double ascent = 0;
    for (const print::DrawnItem &item : recorded.items()) {
        if (item.page != current) {
            if (painter.isActive())
                painter.end();
            current = item.page;
            painter.begin(&pages[size_t(std::clamp(current, 1, int(pages.size())) - 1)]);
            fontSet = false;
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
        }
        QPen pen(item.pen.colour);
        pen.setWidthF(item.pen.widthMm * pixelsPerMm);
        switch (item.kind) {
        case print::DrawnItem::Kind::Text: {
            if (!fontSet || !(font == item.font)) {
                QFont f = print::deviceFont(item.font);
                f.setPixelSize(
                    std::max(1, qRound((item.font.size > 0 ? item.font.size : 10) * 25.4 / 72 * pixelsPerMm)));
                painter.setFont(f);
                ascent = QFontMetricsF(f).ascent();
                font = item.font;
                fontSet = true;
            }
            painter.setPen(item.colour);
            painter.drawText(QPointF(item.from.x() * pixelsPerMm, item.from.y() * pixelsPerMm + ascent), item.text);
            break;
        }
        case print::DrawnItem::Kind::Line:
            painter.setPen(pen);
            painter.drawLine(item.from * pixelsPerMm, item.to * pixelsPerMm);
            break;
        case print::DrawnItem::Kind::Box:
            painter.setPen(item.pen.visible ? pen : QPen(Qt::NoPen));
            painter.setBrush(item.fill ? QBrush(*item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(QRectF(item.from * pixelsPerMm, item.to * pixelsPerMm));
            painter.setBrush(Qt::NoBrush);
            break;
        case print::DrawnItem::Kind::Picture:
            painter.drawImage(QRectF(item.from * pixelsPerMm, item.size * pixelsPerMm), item.image);
            break;
        }
    }
    if (painter.isActive())
        painter.end();
    BarePage window;
    window.page = &pages.front();
    window.resize(pagePixels);
    window.show();
    while (!window.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return t.nsecsElapsed() / 1e6;
}

double recordingAlone(const print::PrintData &data, storage::PrintSettings &settings)
{
    QElapsedTimer t;
    t.start();
    print::PrintJob job = listJob(settings, int(data.rows.size()));
    print::RecordingEngine document;
    // No hooks are given, so the job runs with the default ones and without the preview's yields.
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
    // What the job draws, recorded once for the bare side.
    print::RecordingEngine recorded;
    {
        print::PrintJob job = listJob(settings, int(data.rows.size()));
        print::runPrintJob(job, recorded, data, settings);
    }
    bench::print(u"preview of a list job, %1 customers, %2 texts, rules and boxes; load %3"_s.arg(count)
                     .arg(recorded.items().size())
                     .arg(bench::loadAverage()));
    QList<double> preview;
    QList<double> alone;
    QList<double> bare;
    int pages = 0;
    QSize pagePixels;
    double pixelsPerMm = 1;
    for (int r = 0; r < runs; ++r) {
        preview << toFirstPage(data, settings, &pages, &pagePixels, &pixelsPerMm);
        alone << recordingAlone(data, settings);
        bare << bareToFirstPage(recorded, pagePixels, pixelsPerMm);
        bench::print(u"  run %1: OK to first page %2 ms, recording alone %3 ms, bare Qt %4 ms (%5 pages)"_s.arg(r + 1)
                         .arg(preview.last(), 0, 'f', 0)
                         .arg(alone.last(), 0, 'f', 0)
                         .arg(bare.last(), 0, 'f', 0)
                         .arg(pages));
    }
    const double a = bench::median(preview);
    const double b = bench::median(alone);
    const double c = bench::median(bare);
    bench::print(u"median: to first page %1 ms, recording alone %2 ms, ratio %3; bare Qt %4 ms, ratio ours/bare %5; "
                 u"load %6"_s.arg(a, 0, 'f', 0)
                     .arg(b, 0, 'f', 0)
                     .arg(a / b, 0, 'f', 2)
                     .arg(c, 0, 'f', 0)
                     .arg(a / c, 0, 'f', 2)
                     .arg(bench::loadAverage()));
    return 0;
}
