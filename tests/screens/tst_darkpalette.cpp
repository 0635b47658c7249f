// The basic screen drawn under light and dark desktop palettes: every button cell's caption reads on its
// face (the contrast ratio of text and face at least 4.5, as WCAG asks of text).
#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/griddelegates.h"
#include "screens/basicscreen.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QTabWidget>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace grid;
using namespace screens;

namespace {

// Takes the button text as a parameter so that a caller can break the pairing of text and face:
// 0xEEEEEC reads on the 0x3A3A3A face, while 0x202020 hardly stands out from it.
QPalette darkPalette(const QColor &buttonText)
{
    // The colours of Adwaita-dark, as Qt's GNOME and KDE themes hand them on.
    QPalette p;
    // Without a colour group, setColor sets the role for active, inactive and disabled widgets
    // alike, so the look does not depend on the window having the focus.
    p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEC));
    p.setColor(QPalette::Base, QColor(0x2D, 0x2D, 0x2D));
    p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEC));
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::ButtonText, buttonText);
    p.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9E));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

struct CellLook
{
    QColor face;
    QColor text;   // the drawn pixel that differs most from the face
    int inked = 0; // pixels that are not the face
};

// Reads the colours back from the pixels, not from the palette, so whatever the delegate chose is
// what gets judged. This rests on the caption covering less of the cell than the face does.
CellLook lookOf(const QImage &image, const QRect &cell)
{
    // Inside the bevel: the face and the caption only.
    const QRect face = cell.adjusted(4, 4, -4, -4);
    QHash<QRgb, int> counts;
    for (int y = face.top(); y <= face.bottom(); ++y)
        for (int x = face.left(); x <= face.right(); ++x)
            ++counts[image.pixel(x, y)];
    CellLook look;
    // No colour has been counted for 0 unless the image holds it, so the first colour met wins. A
    // cell too small to leave an inner area gives a black face and no ink.
    QRgb common = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(common))
            common = it.key();
    look.face = QColor(common);
    look.text = look.face;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.key() == common)
            continue;
        look.inked += it.value();
        // Smoothed glyph edges lie between text and face, so the pixel of highest contrast comes
        // closest to the true text colour.
        if (contrastRatio(QColor(it.key()), look.face) > contrastRatio(look.text, look.face))
            look.text = QColor(it.key());
    }
    return look;
}

} // namespace

class TestDarkPalette : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same") << QColor(0x35, 0x35, 0x35) << QColor(0x35, 0x35, 0x35) << 1.0;
        QTest::newRow("either way round") << QColor(Qt::white) << QColor(0x77, 0x77, 0x77) << 4.48;
        QTest::newRow("black on dark grey") << QColor(Qt::black) << QColor(0x3A, 0x3A, 0x3A) << 1.85;
    }

    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The slot has the same name as the function under test, so the call needs its namespace.
        // The expected ratios are rounded to two places, hence the tolerance.
        QVERIFY2(qAbs(grid::contrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(grid::contrastRatio(a, b))));
    }

    void buttonCaptionsRead_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light desktop") << QApplication::style()->standardPalette();
        QTest::newRow("dark desktop") << darkPalette(QColor(0xEE, 0xEE, 0xEC));
        // A theme whose button text does not go with its face.
        QTest::newRow("dark faces, dark text") << darkPalette(QColor(0x20, 0x20, 0x20));
    }

    void buttonCaptionsRead()
    {
        QFETCH(QPalette, palette);
        const QPalette before = QApplication::palette();
        QApplication::setPalette(palette);
        // Declared before the screen, so it is destroyed after the screen that was given its
        // address.
        EditState edits;
        auto screen = std::make_unique<BasicScreen>(&edits);
        screen->resize(1366, 700);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        int checked = 0;
        // A failed check returns from the lambda alone, so the remaining grids are still examined.
        const auto checkGrid = [&](Grid *grid) {
            const QImage image = grid->viewport()->grab().toImage();
            for (int col = 1; col <= grid->maxCols(); ++col) {
                for (int row = 1; row <= grid->maxRows(); ++row) {
                    if (grid->cellStyle(col, row).kind != CellKind::Button || grid->isRowHidden(row))
                        continue;
                    // Grid cells count from 1 and model indexes from 0: column 3, row 5 is
                    // index(4, 2). The rectangle is in viewport coordinates, as is the grabbed
                    // image.
                    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col - 1));
                    // A cell partly or wholly scrolled out of view has pixels missing from the
                    // image and cannot be judged.
                    if (!image.rect().contains(cell))
                        continue;
                    const CellLook look = lookOf(image, cell);
                    const QString where = grid->objectName() + u" "_s + grid->cellStyle(col, row).caption;
                    // With no caption drawn, text and face would be the same colour; this check
                    // reports that case under its own message before the ratio is taken.
                    QVERIFY2(look.inked > 10, qPrintable(where + u": no caption drawn"_s));
                    const double ratio = grid::contrastRatio(look.text, look.face);
                    QVERIFY2(
                        ratio >= kReadableContrast,
                        qPrintable(u"%1: %2 on %3, %4"_s.arg(where, look.text.name(), look.face.name()).arg(ratio)));
                    ++checked;
                }
            }
        };
        checkGrid(screen->stringGrid());
        checkGrid(screen->sideGrid());
        screen->tabs()->setCurrentIndex(BasicScreen::DateTab);
        // Lets the events pending from the tab change run before the date grid is grabbed.
        QTest::qWait(0);
        checkGrid(screen->dateGrid());
        // Guards against a pass in which the skips above left nothing to check.
        QVERIFY2(checked >= 30, qPrintable(QString::number(checked)));
        screen.reset();
        QApplication::setPalette(before);
    }
};

QTEST_MAIN(TestDarkPalette)
#include "tst_darkpalette.moc"
