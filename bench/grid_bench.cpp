// Times what users wait for on the customer list grid at full size: opening 20,000 virtual rows of 76
// columns, paging through them, jumping to the end with Ctrl+End, and (for comparison) filling every cell
// of a non-virtual grid. Beside each painting figure it prints the raw work for the same screens: a plain
// widget of the same size that splits the list lines of the rows in view and paints their cells and
// headings in the grid's font, column widths and row height. Beside the fill it prints the splitting alone
// (neither side paints there).
//   QT_QPA_PLATFORM=offscreen build/bin/grid_bench [rows]
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "storage/values.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kColumns = 76;

// Realistic list lines: mark, 36 strings (names, kana, addresses, phone numbers), 12 numbers, 12 dates,
// 12 checks, update date, history count and sum.
QStringList makeListLines(int count)
{
    const QStringList family{u"山田"_s, u"佐藤"_s, u"鈴木"_s, u"高橋"_s, u"田中"_s, u"伊藤"_s, u"渡辺"_s, u"中村"_s};
    const QStringList given{u"太郎"_s, u"花子"_s, u"一郎"_s, u"美咲"_s, u"健"_s, u"さくら"_s, u"翔太"_s, u"由美"_s};
    const QStringList kana{u"ヤマダ"_s, u"サトウ"_s, u"スズキ"_s, u"タカハシ"_s, u"タナカ"_s, u"イトウ"_s};
    const QStringList towns{u"東京都千代田区丸の内"_s, u"大阪府大阪市北区梅田"_s, u"北海道札幌市中央区北一条西"_s,
                            u"福岡県福岡市博多区博多駅前"_s, u"愛知県名古屋市中村区名駅"_s};
    QRandomGenerator random(20040501);
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList cells;
        cells << u"－"_s;
        cells << family.at(random.bounded(family.size())) + u' ' + given.at(random.bounded(given.size()));
        cells << kana.at(random.bounded(kana.size()));
        cells << u"%1-%2"_s.arg(100 + random.bounded(900)).arg(random.bounded(10000), 4, 10, QChar(u'0'));
        cells << towns.at(random.bounded(towns.size())) + QString::number(1 + random.bounded(9)) + u"－"_s
                     + QString::number(1 + random.bounded(30));
        for (int s = 5; s <= 36; ++s)
            cells << (s % 3 == 0 ? u"備考%1"_s.arg(s) : QString());
        for (int n = 0; n < 12; ++n)
            cells << storage::formatNumber(QString::number(random.bounded(2000000)),
                                           storage::screenNumberFormat(0, true));
        for (int d = 0; d < 12; ++d)
            cells << (d < 3 ? storage::formatDate(19900101 + random.bounded(15) * 10000 + random.bounded(1, 13) * 100
                                                  + random.bounded(1, 29))
                            : QString());
        for (int c = 0; c < 12; ++c)
            cells << QString::number(random.bounded(2));
        cells << u"2004/05/01"_s << QString::number(random.bounded(300))
              << storage::formatNumber(QString::number(random.bounded(100000)), storage::screenNumberFormat(0, true));
        lines << cells.join(u'\t');
    }
    return lines;
}

void report(const char *what, double gridMs, double rawMs)
{
    if (rawMs > 0)
        std::printf("%-44s %10.2f ms   raw %9.2f ms   ratio %6.1f\n", what, gridMs, rawMs, gridMs / rawMs);
    else
        std::printf("%-44s %10.2f ms\n", what, gridMs);
}

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The raw side: the least a hand-written list must do to show the same screen.
class RawList : public QWidget
{
public:
    RawList(const QStringList &lines, const grid::Grid &like) : m_lines(lines)
    {
        for (int col = 1; col <= kColumns; ++col)
            m_widths.append(like.columnWidth(col - 1));
        m_rowHeight = like.verticalHeader()->defaultSectionSize();
        m_headingHeight = like.horizontalHeader()->height();
        m_headingWidth = like.verticalHeader()->width();
        resize(like.size());
    }
    int rowsInView() const { return (height() - m_headingHeight) / m_rowHeight + 1; }
    // The first row in view (1-based), as the grid's vertical scroll position.
    void setTopRow(int row) { m_top = qBound(1, row, qMax(1, int(m_lines.size()))); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        int x = m_headingWidth;
        for (int col = 1; col <= kColumns && x < width(); x += m_widths.at(col - 1), ++col) {
            const QRect cell(x, 0, m_widths.at(col - 1), m_headingHeight);
            p.drawText(cell, int(Qt::AlignCenter), grid::columnLetters(col));
            p.drawLine(cell.topRight(), cell.bottomRight());
        }
        for (int i = 0; i < rowsInView() && m_top + i <= m_lines.size(); ++i) {
            const int row = m_top + i;
            const int y = m_headingHeight + i * m_rowHeight;
            const QStringList cells =
                storage::splitClip(m_lines.at(row - 1) + u"\r\n"_s, storage::ClipForm::Row, kColumns).cells;
            p.setPen(Qt::black);
            p.drawText(QRect(0, y, m_headingWidth, m_rowHeight), int(Qt::AlignCenter), QString::number(row));
            const QColor background = row % 2 ? QColor(0xF8, 0xF8, 0xF8) : QColor(0xF0, 0xF0, 0xF0);
            x = m_headingWidth;
            for (int col = 1; col <= kColumns && x < width(); x += m_widths.at(col - 1), ++col) {
                const QRect cell(x, y, m_widths.at(col - 1), m_rowHeight);
                p.fillRect(cell, background);
                p.setPen(Qt::black);
                p.drawText(cell.adjusted(2, 0, -2, 0), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                           cells.at(col - 1));
                p.setPen(QColor(0xC0, 0xC0, 0xC0));
                p.drawLine(cell.topRight(), cell.bottomRight());
                p.drawLine(cell.bottomLeft(), cell.bottomRight());
            }
        }
    }

private:
    const QStringList &m_lines;
    QList<int> m_widths;
    int m_rowHeight = 1;
    int m_headingHeight = 0;
    int m_headingWidth = 0;
    int m_top = 1;
};

// Paints the raw list with the given row on top and returns the milliseconds it took.
double rawPaint(RawList &raw, int topRow)
{
    QElapsedTimer t;
    t.start();
    raw.setTopRow(topRow);
    raw.repaint();
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(u"IPAPGothic"_s, 9));
    const int rows = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20000;
    const QStringList lines = makeListLines(rows);
    std::printf("grid benchmark: %d rows x %d columns (virtual list grid, 1,000 x 700 px)\n", rows, kColumns);

    // Raw fill: splitting every list line into its cells, the least any fill must do.
    QElapsedTimer t;
    t.start();
    qsizetype cells = 0;
    for (const QString &line : lines)
        cells += storage::splitClip(line + u"\r\n"_s, storage::ClipForm::Row, kColumns).used;
    const double rawSplitAll = ms(t);

    grid::Grid grid;
    grid.setMaxCols(kColumns);
    grid.setVirtualMode(true);
    grid.setTextCell(-1, -1, 40);
    grid.setRowColors(QColor(0xF8, 0xF8, 0xF8), QColor(0xF0, 0xF0, 0xF0));
    grid.setFrozenCols(2);
    grid.setEditable(false);
    grid::attachConventions(&grid);
    grid.setRowSource([&](int first, int count) {
        for (int row = first; row < first + count; ++row)
            grid.setClip(1, row, kColumns, row, lines.at(row - 1) + u"\r\n"_s);
        return count;
    });
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();
    RawList raw(lines, grid);
    raw.show();
    QApplication::processEvents();
    const int lastPageTop = qMax(1, rows - raw.rowsInView() + 2);

    t.restart();
    grid.setMaxRows(rows);
    grid.setActiveCell(1, rows);
    grid.repaintNow();
    const double open = ms(t);
    report("open: set row count, go to last row, paint", open, rawPaint(raw, lastPageTop));

    // Paging through the whole list, one screen at a time, painting each.
    grid.verticalScrollBar()->setValue(0);
    grid.repaintNow();
    const int pageStep = qMax(1, grid.verticalScrollBar()->pageStep());
    int pages = 0;
    t.restart();
    for (int value = 0; value <= grid.verticalScrollBar()->maximum(); value += pageStep) {
        grid.verticalScrollBar()->setValue(value);
        grid.repaintNow();
        ++pages;
    }
    const double paging = ms(t);
    double rawPaging = 0;
    for (int value = 0; value <= grid.verticalScrollBar()->maximum(); value += pageStep)
        rawPaging += rawPaint(raw, value + 1);
    report("scroll: every page top to bottom", paging, rawPaging);
    std::printf("%-44s %10.3f ms   (%d pages)\n", "  per page", paging / pages, pages);

    // Ctrl+End from the first row, as the user presses it; the raw side paints the last page.
    grid.setActiveCell(3, 1);
    grid.repaintNow();
    t.restart();
    QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &ctrlEnd);
    grid.repaintNow();
    const double jump = ms(t);
    report("Ctrl+End to the last row and paint", jump, rawPaint(raw, lastPageTop));
    std::printf("%-44s %10d\n", "  active row after Ctrl+End", grid.activeRow());

    // For comparison: a grid that holds every cell (no virtual mode), filled row by row with redraw off.
    grid::Grid full;
    full.setMaxCols(kColumns);
    full.setTextCell(-1, -1, 40);
    full.setMaxRows(rows);
    full.setRedraw(false);
    t.restart();
    for (int row = 1; row <= rows; ++row)
        full.setClip(1, row, kColumns, row, lines.at(row - 1) + u"\r\n"_s);
    full.setRedraw(true);
    const double fillAll = ms(t);
    report("fill every cell of a non-virtual grid", fillAll, rawSplitAll);
    std::printf("%-44s %10lld\n", "cells split (raw)", static_cast<long long>(cells));
    return 0;
}
