// Renders a dressed grid (text, number, date, check, button and picture cells, a frozen column,
// alternating rows) to a PNG so that its look can be checked without a display:
//   QT_QPA_PLATFORM=offscreen build/bin/grid_shot OUTDIR
#include "grid/grid.h"
#include "grid/gridconventions.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A small landscape picture standing in for a customer's photo.
QString makePicture(const QString &folder)
{
    // An RGB32 image starts with undefined pixels and has no transparency, so the gradient below
    // must cover the whole rectangle before the shapes are drawn over it.
    QImage image(64, 48, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 48);
    sky.setColorAt(0, QColor(0x7E, 0xB6, 0xE8));
    sky.setColorAt(1, QColor(0xDD, 0xEE, 0xFA));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(0x4A, 0x8C, 0x3F));
    p.setPen(Qt::NoPen);
    // The ellipse reaches past the left and bottom edges of the 64 by 48 image. Only its part from
    // y 30 down to the edge is seen, which makes it look like a hill.
    p.drawEllipse(QRect(-10, 30, 60, 40));
    p.setBrush(QColor(0xF4, 0xC4, 0x30));
    p.drawEllipse(QRect(44, 6, 12, 12));
    p.end();
    const QString path = folder + u"/photo.png"_s;
    image.save(path);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(u"IPAPGothic"_s, 9));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"shots"_s;
    QDir().mkpath(out);
    // Declared before the grid, so it is destroyed after it and the photo file exists for as long
    // as the grid does.
    QTemporaryDir folder;

    grid::Grid grid;
    grid.setMaxCols(9);
    grid.setMaxRows(12);
    const QStringList headings{u"条件検索結果"_s, u"氏名"_s,       u"フリガナ"_s, u"売上金額"_s, u"来店日"_s,
                               u"会員"_s,         u"マスタ呼出"_s, u"写真"_s,     u"住所"_s};
    // Columns count from 1 and row 0 is the heading row, while the list counts from 0. A further
    // column needs a heading, a width, a cell type and a field in each row of the block below.
    for (int col = 1; col <= headings.size(); ++col)
        grid.setText(col, 0, headings.at(col - 1));
    grid.setLabelCell(1, -1);
    grid.setTextCell(2, -1, 40);
    grid.setImeOn(2, -1, true);
    grid.setTextCell(3, -1, 40);
    grid.setNumberCell(4, -1, 0, true);
    grid.setDateCell(5, -1);
    grid.setCheckCell(6, -1);
    grid.setButtonCell(7, -1, u"呼出"_s);
    grid.setPictureCell(8, -1);
    grid.setTextCell(9, -1, 40);
    const double widths[] = {11, 12, 14, 10, 10, 5, 7, 7, 28};
    for (int col = 1; col <= 9; ++col)
        grid.setColWidth(col, widths[col - 1]);
    grid.setRowColors(QColor(0xF8, 0xF8, 0xF8), QColor(0xF0, 0xF0, 0xF0));
    grid::dressGrid(grid);
    grid.setFrozenCols(2);
    grid.setColBold(2, true);

    // Tabs separate the nine fields and CR LF ends each of the eight rows. The button and picture
    // columns stay empty, hence the three tabs before each address. The figures include a negative
    // amount, a zero and, in row 5, a missing date.
    const QString rows =
        u"○\t山田 太郎\tヤマダ タロウ\t1234567\t2004/05/01\t1\t\t\t東京都千代田区丸の内１－１－１\r\n"
        "×\t佐藤 花子\tサトウ ハナコ\t98000\t2003/12/24\t0\t\t\t大阪府大阪市北区梅田２－４－９\r\n"
        "－\t鈴木 一郎\tスズキ イチロウ\t-1500\t2004/01/15\t1\t\t\t北海道札幌市中央区北一条西２丁目\r\n"
        "○\t高橋 美咲\tタカハシ ミサキ\t0\t2002/07/07\t0\t\t\t福岡県福岡市博多区博多駅前３－２－１\r\n"
        "－\t田中 健\tタナカ ケン\t45210\t\t1\t\t\t愛知県名古屋市中村区名駅４－７－１\r\n"
        "○\t伊藤 さくら\tイトウ サクラ\t300\t2004/03/31\t0\t\t\t京都府京都市下京区烏丸通七条下る\r\n"
        "－\t渡辺 翔太\tワタナベ ショウタ\t7777777\t2001/01/01\t1\t\t\t神奈川県横浜市西区みなとみらい２－２－１\r\n"
        "×\t中村 由美\tナカムラ ユミ\t120\t2004/02/29\t0\t\t\t宮城県仙台市青葉区中央１－３－１\r\n"_s;
    grid.setClip(1, 1, 9, 8, rows);
    const QColor marks[] = {QColor(0xC0, 0xFF, 0xC0), QColor(0xFF, 0xC0, 0xC0), QColor(0xC0, 0xC0, 0xFF)};
    // The colour is chosen from the text read back from column 1, so this must follow the loading
    // of the rows. Row 3 holds neither a circle nor a cross and gets the third colour.
    for (int row = 1; row <= 8; ++row) {
        const QString mark = grid.text(1, row);
        grid.setBackground(1, row, mark == u"○"_s ? marks[0] : (mark == u"×"_s ? marks[1] : marks[2]));
    }
    grid.setRowHeight(1, 30);
    grid.setPicture(8, 1, makePicture(folder.path()));
    grid.setPicture(8, 3, folder.path() + u"/missing.png"_s); // unreadable: stays empty

    grid.resize(860, 420);
    grid.show();
    // The active cell lies outside the selected block, so one picture shows both kinds of
    // highlighting.
    grid.setActiveCell(4, 2);
    grid.setSelectedBlock({3, 5, 4, 6});
    QApplication::processEvents();
    grid.grab().save(out + u"/grid.png"_s);
    return 0;
}
