/*
 * Checks the layer that list printing draws on: the conversion of stored widths, colours, font
 * names and paper names, and the engines that take the drawing calls. An engine gets its paper
 * first, then beginDocument(), a font before the text that uses it, newPage() between pages, and
 * endDocument() or cancelDocument() at the end. RecordingEngine keeps the calls as items, which
 * the tests read directly, replay into a second engine or paint into an image. PdfEngine writes a
 * file that the poppler tools read back. Coordinates are millimetres from the paper's top-left
 * corner, font sizes are points.
 */
#include "print/fonts.h"
#include "print/paper.h"
#include "print/pdfengine.h"
#include "print/recordingengine.h"

#include "pdftools.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace print;

// There is no init() and no member: a test builds the engines it needs, so the slots do not depend
// on their order. The family names and text widths expected here need the IPA fonts on the
// machine.
class TestPrintEngine : public QObject
{
    Q_OBJECT

private slots:
    void pens_data()
    {
        // One stored number holds either a width or a style. A positive value is a solid width in
        // millimetres, -1 to -4 choose a dash pattern at width 0, and 0 or an unknown negative
        // such as -5 means a solid line of width 0. For a box that last case means no outline,
        // which is why forBox is a column of its own.
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("forBox");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<double>("mm");
        QTest::addColumn<int>("dash");
        QTest::newRow("0.4 mm") << 0.4 << false << true << 0.4 << int(DashStyle::Solid);
        QTest::newRow("dash") << -1.0 << false << true << 0.0 << int(DashStyle::Dash);
        QTest::newRow("dot") << -2.0 << true << true << 0.0 << int(DashStyle::Dot);
        QTest::newRow("dash-dot-dot") << -4.0 << false << true << 0.0 << int(DashStyle::DashDotDot);
        QTest::newRow("0 line") << 0.0 << false << true << 0.0 << int(DashStyle::Solid);
        QTest::newRow("0 box") << 0.0 << true << false << 0.0 << int(DashStyle::Solid);
        QTest::newRow("-5 line") << -5.0 << false << true << 0.0 << int(DashStyle::Solid);
        QTest::newRow("-5 box") << -5.0 << true << false << 0.0 << int(DashStyle::Solid);
    }

    void pens()
    {
        QFETCH(double, width);
        QFETCH(bool, forBox);
        QFETCH(bool, visible);
        QFETCH(double, mm);
        QFETCH(int, dash);
        // The colour is kept in the invisible case too; visible alone tells whether an outline is
        // to be drawn.
        const Pen pen = penForWidth(width, Qt::red, forBox);
        QCOMPARE(pen.visible, visible);
        QCOMPARE(pen.widthMm, mm);
        QCOMPARE(int(pen.dash), dash);
        QCOMPARE(pen.colour, QColor(Qt::red));
    }

    void colours()
    {
        // The stored integer has red in the lowest byte, then green, then blue: 1 + 256 × 2 +
        // 65536 × 3 = 197121 gives (1, 2, 3). Reading it in the usual RGB order would swap red and
        // blue, and 255 would come out blue.
        QCOMPARE(storedColour(0), QColor(0, 0, 0));
        QCOMPARE(storedColour(255), QColor(255, 0, 0));
        QCOMPARE(storedColour(1 + 256 * 2 + 65536 * 3), QColor(1, 2, 3));
        QCOMPARE(storedColour(16777215), QColor(255, 255, 255));
    }

    void fontNames_data()
    {
        // Japanese and English spellings of the MS fonts lead to the same IPA family, and the
        // proportional and fixed-width forms stay apart because text widths depend on that. An
        // installed family is kept as it is; an unknown or empty name gives IPAPGothic, so there
        // is a usable font in either case.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::newRow("ＭＳ Ｐゴシック") << u"ＭＳ Ｐゴシック"_s << u"IPAPGothic"_s;
        QTest::newRow("ＭＳ ゴシック") << u"ＭＳ ゴシック"_s << u"IPAGothic"_s;
        QTest::newRow("ＭＳ Ｐ明朝") << u"ＭＳ Ｐ明朝"_s << u"IPAPMincho"_s;
        QTest::newRow("ＭＳ 明朝") << u"ＭＳ 明朝"_s << u"IPAMincho"_s;
        QTest::newRow("MS PGothic") << u"MS PGothic"_s << u"IPAPGothic"_s;
        QTest::newRow("MS Mincho") << u"MS Mincho"_s << u"IPAMincho"_s;
        QTest::newRow("installed") << u"IPAMincho"_s << u"IPAMincho"_s;
        QTest::newRow("not installed") << u"ＨＧ創英角ポップ体"_s << u"IPAPGothic"_s;
        QTest::newRow("empty") << QString() << u"IPAPGothic"_s;
    }

    void fontNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QCOMPARE(mappedFamily(name), family);
        QCOMPARE(deviceFont({name, 12}).family(), family);
        QCOMPARE(deviceFont({name, 12}).pointSizeF(), 12.0);
    }

    void papers_data()
    {
        // The last character of the name gives the orientation, so 葉書縦 is 100 × 148 and 葉書横 is 148
        // × 100. The B sizes are the JIS ones: B5 is 182 × 257, not the ISO 176 × 250. An unknown
        // name gives A4 portrait.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSizeF>("mm");
        QTest::newRow("Ａ４横") << u"Ａ４横"_s << QSizeF(297, 210);
        QTest::newRow("Ａ５縦") << u"Ａ５縦"_s << QSizeF(148, 210);
        QTest::newRow("Ａ３横") << u"Ａ３横"_s << QSizeF(420, 297);
        QTest::newRow("Ｂ５縦") << u"Ｂ５縦"_s << QSizeF(182, 257);
        QTest::newRow("Ｂ４横") << u"Ｂ４横"_s << QSizeF(364, 257);
        QTest::newRow("葉書縦") << u"葉書縦"_s << QSizeF(100, 148);
        QTest::newRow("葉書横") << u"葉書横"_s << QSizeF(148, 100);
        QTest::newRow("unknown") << u"レター"_s << QSizeF(210, 297);
    }

    void papers()
    {
        QFETCH(QString, name);
        QFETCH(QSizeF, mm);
        const storage::Paper paper = storage::paperFromName(name);
        RecordingEngine engine;
        // The size is read back from the engine rather than from the Paper value, so the name, the
        // page size and the orientation are checked as one chain. Half a millimetre allows for
        // sizes kept in whole points.
        engine.setPaper(pageSizeOf(paper.size), orientationOf(paper));
        const QSizeF got = engine.paperSizeMm();
        QVERIFY2(qAbs(got.width() - mm.width()) < 0.5 && qAbs(got.height() - mm.height()) < 0.5,
                 qPrintable(u"%1 x %2"_s.arg(got.width()).arg(got.height())));
    }

    // Measurement depends on the font only: bold is wider, a larger size proportionally wider.
    void measurement()
    {
        // No document is begun here: measuring works with a font alone, so a layout can be
        // computed before anything is drawn.
        RecordingEngine engine;
        const QString text = u"顧客管理 Kuramasu"_s;
        // One em at 10 points is 10 × 25.4 / 72 = 3.53 mm. Four full-width characters take 14.11
        // mm and the nine half-width ones, the space included, take 15.88 mm, about 29.99 mm
        // together.
        engine.setFont({u"ＭＳ ゴシック"_s, 10});
        const QSizeF plain = engine.textSize(text);
        // IPAGothic is monospaced: a full-width character is 1 em, a half-width one half an em.
        QVERIFY2(qAbs(plain.width() - 4 * 10 * 25.4 / 72 - 9 * 10 * 25.4 / 72 / 2) < 0.2,
                 qPrintable(QString::number(plain.width())));
        engine.setFont({u"ＭＳ ゴシック"_s, 20});
        // Sizes round to whole device pixels at 1200 dpi: proportional within 0.5 %.
        QVERIFY2(qAbs(engine.textSize(text).width() / plain.width() - 2) < 0.01,
                 qPrintable(u"%1 %2"_s.arg(engine.textSize(text).width()).arg(plain.width())));
        QVERIFY(engine.textSize(text).height() > plain.height() * 1.9);
        QCOMPARE(engine.textSize(QString()).width(), 0.0);
    }

    void recordingKeepsEverything()
    {
        // The calls are made in the order a real document needs, and the items must come back in
        // that order with the page, font and pen in force when each was drawn.
        RecordingEngine engine;
        engine.setPaper(QPageSize(QPageSize::A4), QPageLayout::Landscape);
        QVERIFY(engine.beginDocument());
        engine.setFont({u"ＭＳ 明朝"_s, 16, true, false, true});
        engine.drawText({25, 17}, u"見出し"_s, Qt::blue);
        engine.newPage();
        engine.drawLine({5, 10}, {275, 10}, penForWidth(0.4, Qt::black));
        engine.drawBox({10, 10, 20, 5}, penForWidth(0, Qt::black, true), QColor(Qt::yellow));
        QImage image(96, 48, QImage::Format_RGB32); // one inch by half an inch at 96 dpi
        image.fill(Qt::green);
        // The scale is a percentage at this level, whereas the Composer takes a factor: 50 here
        // corresponds to 0.5 there. The image measures 25.4 × 12.7 mm, so half of it is 12.7 ×
        // 6.35.
        engine.drawPicture({30, 40}, image, 50);
        QVERIFY(engine.endDocument());

        QCOMPARE(engine.pageCount(), 2);
        QCOMPARE(int(engine.items().size()), 4);
        const DrawnItem &text = engine.items()[0];
        QCOMPARE(text.page, 1);
        QCOMPARE(text.from, QPointF(25, 17));
        QCOMPARE(text.text, u"見出し"_s);
        QCOMPARE(text.font, (PrintFont{u"ＭＳ 明朝"_s, 16, true, false, true}));
        QCOMPARE(text.colour, QColor(Qt::blue));
        QCOMPARE(engine.items()[1].page, 2);
        QCOMPARE(engine.items()[1].pen.widthMm, 0.4);
        // A box is given as corner and size but recorded with its opposite corner: 10 + 20 = 30
        // and 10 + 5 = 15.
        QCOMPARE(engine.items()[2].to, QPointF(30, 15));
        QVERIFY(!engine.items()[2].pen.visible);
        QCOMPARE(engine.items()[2].fill, std::optional<QColor>(Qt::yellow));
        QVERIFY(qAbs(engine.items()[3].size.width() - 12.7) < 0.01);
        QVERIFY(qAbs(engine.items()[3].size.height() - 6.35) < 0.01);
    }

    // Anything drawn outside the paper counts one more page, once per page.
    void spillingCountsAPage()
    {
        RecordingEngine engine;
        engine.setPaper(QPageSize(QPageSize::A4), QPageLayout::Landscape);
        engine.beginDocument();
        engine.setFont({});
        engine.drawText({20, 150}, u"inside"_s, Qt::black);
        QCOMPARE(engine.pageCount(), 1);
        // The text starts on the paper at 209 but reaches past the lower edge at 210, so its
        // measured height matters and not its corner alone. The line at 230 is outside too but
        // adds nothing, as this page has already been counted.
        engine.drawText({20, 209}, u"below"_s, Qt::black);
        engine.drawLine({5, 230}, {270, 230}, penForWidth(0.2, Qt::black));
        QCOMPARE(engine.pageCount(), 2);
        engine.newPage();
        // The right edge counts like the lower one: the line ends at 300 on paper 297 wide.
        engine.drawLine({5, 10}, {300, 10}, penForWidth(0.2, Qt::black));
        engine.endDocument();
        // pages() gives the two pages really begun, pageCount() adds one for each page that
        // spilled: 2 + 2 = 4. The difference is what lets a print job notice content that does not
        // fit.
        QCOMPARE(engine.pages(), 2);
        QCOMPARE(engine.pageCount(), 4);
    }

    void cancelledRecordingKeepsNothing()
    {
        // The text is drawn before the cancel, so the empty list shows that recorded items are
        // dropped. Replaying a cancelled recording still returns true, and a caller that must tell
        // it from an empty document has to look at the state.
        RecordingEngine engine;
        engine.beginDocument();
        engine.drawText({1, 1}, u"x"_s, Qt::black);
        engine.cancelDocument();
        QVERIFY(engine.items().empty());
        QCOMPARE(engine.state(), RecordingEngine::State::Cancelled);
        RecordingEngine target;
        QVERIFY(engine.replay(target)); // an empty document: nothing drawn
        QVERIFY(target.items().empty());
    }

    void replayDrawsTheSameDocument()
    {
        // Items lie on pages 1 and 3, while pages 2 and 4 stay empty. Replay therefore cannot
        // derive its page changes from the items alone: the empty page in between and the one at
        // the end must be produced as well, or the target would not count 4.
        RecordingEngine source;
        source.setPaper(QPageSize(QPageSize::JisB4), QPageLayout::Landscape);
        source.setCopies(3);
        source.beginDocument();
        source.setFont({u"ＭＳ Ｐ明朝"_s, 9});
        source.drawText({1, 2}, u"a"_s, Qt::red);
        source.newPage();
        source.newPage();
        source.setFont({u"ＭＳ Ｐゴシック"_s, 11, true});
        source.drawText({3, 4}, u"b"_s, Qt::black);
        source.drawLine({0, 0}, {10, 0}, penForWidth(-3, Qt::black));
        source.newPage();
        source.endDocument();

        RecordingEngine target;
        QVERIFY(source.replay(target));
        QCOMPARE(target.pageSize().id(), QPageSize::JisB4);
        QCOMPARE(target.orientation(), QPageLayout::Landscape);
        QCOMPARE(target.copies(), 3);
        QCOMPARE(target.pageCount(), 4);
        QCOMPARE(target.items().size(), source.items().size());
        // Comparing the page catches a page change replayed too early or too late, and comparing
        // the font catches one not set again when it changes between two texts.
        for (size_t i = 0; i < source.items().size(); ++i) {
            QCOMPARE(target.items()[i].page, source.items()[i].page);
            QCOMPARE(target.items()[i].from, source.items()[i].from);
            QCOMPARE(target.items()[i].text, source.items()[i].text);
            QCOMPARE(target.items()[i].font, source.items()[i].font);
            QCOMPARE(target.items()[i].pen, source.items()[i].pen);
        }
    }

    // The preview paints a recorded page at any zoom: a rule where it was drawn, text in its box.
    void previewPaintsRecordedPages()
    {
        RecordingEngine engine;
        engine.setPaper(QPageSize(QPageSize::A4), QPageLayout::Landscape);
        engine.beginDocument();
        engine.drawLine({10, 50}, {100, 50}, penForWidth(0.5, Qt::black));
        engine.newPage();
        engine.setFont({u"ＭＳ ゴシック"_s, 20});
        engine.drawText({20, 30}, u"■■"_s, Qt::blue);
        engine.endDocument();

        // At 4 pixels per millimetre the paper becomes 1188 × 840 pixels and the 0.5 mm rule is 2
        // pixels thick, enough for a single pixel to be probed on it.
        const double zoom = 4; // pixels per millimetre
        auto render = [&](int page) {
            QImage image(qRound(297 * zoom), qRound(210 * zoom), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            engine.paintPage(page, painter, zoom);
            return image;
        };
        const QImage first = render(1);
        // The rule runs from x = 10 to 100 at y = 50. The first probe lies on it, the second 5 mm
        // below it, and the third at the same height but left of its start.
        QCOMPARE(QColor(first.pixel(qRound(50 * zoom), qRound(50 * zoom))), QColor(Qt::black));
        QCOMPARE(QColor(first.pixel(qRound(50 * zoom), qRound(55 * zoom))), QColor(Qt::white));
        QCOMPARE(QColor(first.pixel(qRound(5 * zoom), qRound(50 * zoom))), QColor(Qt::white));

        const QImage second = render(2);
        // This is a point on the first page's rule; white here means that painting page 2 brings
        // in nothing from page 1.
        QCOMPARE(QColor(second.pixel(qRound(50 * zoom), qRound(50 * zoom))), QColor(Qt::white));
        // The blue squares fill most of their measured box and nothing outside it.
        const QSizeF box = engine.items().back().size;
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < second.height(); ++y)
            for (int x = 0; x < second.width(); ++x) {
                // Keeps the clearly blue pixels: white paper is left out by its high red value,
                // and so are the palest smoothed edges of the squares.
                if (QColor(second.pixel(x, y)).blue() < 200 || QColor(second.pixel(x, y)).red() > 100)
                    continue;
                // The pixel is converted back to millimetres and counted by where it lies. The box
                // is widened by 0.5 mm, 2 pixels at this zoom, so that rounding at its edge does
                // not count as outside.
                const QPointF mm(x / zoom, y / zoom);
                (QRectF(QPointF(20, 30), box).adjusted(-0.5, -0.5, 0.5, 0.5).contains(mm) ? inside : outside)++;
            }
        QCOMPARE(outside, 0);
        // The box area times zoom² is its number of pixels. A third of that is asked for, since
        // the measured box also holds the space around the glyphs.
        QVERIFY2(inside > box.width() * box.height() * zoom * zoom / 3, qPrintable(QString::number(inside)));
    }

    // The PDF back end: paper, text at its top-left corner, embedded IPA fonts.
    void pdfPlacesTextInMillimetres()
    {
        // The tool names are fixed when the test is built; an empty one means the tool was not
        // found, and the test is skipped instead of failing.
        if (QStringLiteral(PDFTOTEXT).isEmpty() || QStringLiteral(PDFFONTS).isEmpty())
            QSKIP("poppler-utils are not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.pdf"_s);
        PdfEngine engine(path);
        engine.setPaper(QPageSize(QPageSize::A4), QPageLayout::Landscape);
        QVERIFY(engine.beginDocument());
        engine.setFont({u"ＭＳ Ｐゴシック"_s, 10});
        engine.drawText({25, 17}, u"山田太郎"_s, Qt::black);
        engine.newPage();
        engine.setFont({u"ＭＳ 明朝"_s, 16});
        engine.drawText({100, 50}, u"Second"_s, Qt::black);
        engine.drawLine({5, 60}, {270, 60}, penForWidth(0.4, Qt::black));
        QVERIFY(engine.endDocument());
        QCOMPARE(engine.pageCount(), 2);

        const QString info = pdftools::run(QStringLiteral(PDFINFO), {path});
        QVERIFY2(info.contains(u"Pages:           2"_s), qPrintable(info));
        QVERIFY2(info.contains(u"841.89 x 595.276 pts"_s) || info.contains(u"842 x 595 pts"_s), qPrintable(info));

        const auto words = pdftools::words(QStringLiteral(PDFTOTEXT), path);
        // Two texts without inner spaces give two words, and the line adds none, so the indexes
        // below are fixed: 0 is on page 1 and 1 on page 2.
        QCOMPARE(int(words.size()), 2);
        QCOMPARE(words[0].text, u"山田太郎"_s);
        QCOMPARE(words[0].page, 1);
        // poppler's box starts at the glyphs' top (the ascent line) for these fonts.
        QVERIFY2(qAbs(words[0].xMinMm - 25) < 0.5 && qAbs(words[0].yMinMm - 17) < 0.5,
                 qPrintable(u"%1, %2"_s.arg(words[0].xMinMm).arg(words[0].yMinMm)));
        // The last font set was the 16 point one for page 2, so the first font has to be set again
        // before measuring. The engine still measures after endDocument(), and the width in the
        // file must agree with it.
        engine.setFont({u"ＭＳ Ｐゴシック"_s, 10});
        QVERIFY(qAbs(words[0].xMaxMm - words[0].xMinMm - engine.textSize(u"山田太郎"_s).width()) < 0.5);
        QCOMPARE(words[1].page, 2);
        QVERIFY(qAbs(words[1].xMinMm - 100) < 0.5 && qAbs(words[1].yMinMm - 50) < 0.5);

        const QString fonts = pdftools::run(QStringLiteral(PDFFONTS), {path});
        QVERIFY2(fonts.contains(u"IPAPGothic"_s) && fonts.contains(u"IPAMincho"_s), qPrintable(fonts));
        // pdffonts prints two heading lines before its table, so mid(2, 2) picks the rows of the
        // two fonts used.
        for (const QString &line : fonts.split(u'\n').mid(2, 2))
            QVERIFY2(line.contains(u" yes "_s), qPrintable(fonts)); // embedded
    }

    // A cancelled PDF leaves no file, and an older file of that name untouched.
    void cancelledPdfLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.pdf"_s);
        {
            // The inner block destroys the engine before the file is looked for, so the check also
            // covers what happens when the engine goes away.
            PdfEngine engine(path);
            QVERIFY(engine.beginDocument());
            engine.drawText({10, 10}, u"x"_s, Qt::black);
            engine.cancelDocument();
        }
        QVERIFY(!QFile::exists(path));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        {
            // Beginning a document must not already empty the existing file: the cancel comes
            // after a page change, and the old content still has to be there.
            PdfEngine engine(path);
            QVERIFY(engine.beginDocument());
            engine.newPage();
            engine.cancelDocument();
        }
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        // A single entry means that the old file is alone in the folder and no temporary file was
        // left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void unwritablePdfFails()
    {
        // The failure shows at beginDocument(), before anything is drawn, and leaves a text in
        // errorText() that a caller can show.
        PdfEngine engine(u"/nonexistent-folder/out.pdf"_s);
        QVERIFY(!engine.beginDocument());
        QVERIFY(!engine.errorText().isEmpty());
    }
};

QTEST_MAIN(TestPrintEngine)
#include "tst_printengine.moc"
