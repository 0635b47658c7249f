/*
 * Pins down the built-in print layouts and the rules by which their stored header and element
 * texts are read, written and repaired. Slots whose names end in _data fill a table, and the slot
 * of the same name then runs once per row, fetching the columns by name. Expected numbers are
 * written out as literals, so a changed default text shows up as a failing comparison. The checks
 * build their own settings and texts, so no state passes between them and their order does not
 * matter.
 */
#include "storage/printlayout.h"
#include "storage/printsettings.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

// CR LF stands between the values and not after the last one, as in the default header texts.
// Passing fewer values than a header holds gives a text whose later values are missing.
QString listHeaderText(const QStringList &values)
{
    return values.join(u"\r\n"_s);
}

} // namespace

class TestPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    // Every slot: its name, the count of header values and element lines, and texts that read back to the
    // same values.
    void slotDefaults_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("headerValues");
        QTest::addColumn<int>("elements");
        // Indexed by slot - 1, so the order is the slot order. There are fourteen names; if
        // kPrintLayouts grows, this array must grow with it, or the loop below reads past its end.
        const char16_t *names[] = {u"＜一覧＞",   u"＜情報＞",     u"タックＡ４縦", u"タックＡ４横", u"タックＢ５縦",
                                   u"葉書縦",     u"＜書式５＞",   u"＜書式６＞",   u"＜書式７＞",   u"＜書式８＞",
                                   u"＜書式９＞", u"＜書式１０＞", u"＜書式１１＞", u"＜書式１２＞"};
        for (int slot = 1; slot <= kPrintLayouts; ++slot) {
            // Slot 1 is the list, slot 2 the information sheet and the rest are labels; 8, 17 and
            // 12 are also the member counts of the three header structs compared in
            // headerNumbers().
            const int header = slot == 1 ? 8 : slot == 2 ? 17 : 12;
            const int elements = slot == 1 ? 80 : slot == 2 ? 105 : 76;
            QTest::addRow("slot %d", slot) << slot << QString::fromUtf16(names[slot - 1]) << header << elements;
        }
    }

    void slotDefaults()
    {
        QFETCH(int, slot);
        QFETCH(QString, name);
        QFETCH(int, headerValues);
        QFETCH(int, elements);
        const PrintSettings settings = defaultPrintSettings();
        // Slots count from 1 and the layouts array from 0, so slot 14 is layouts[13].
        const PrintLayout &layout = settings.layouts[slot - 1];
        QCOMPARE(layout.name, name);
        QCOMPARE(layout.headerText, defaultHeaderText(slot));
        QCOMPARE(layout.elementText, defaultElementText(slot));

        const LayoutKind kind = layoutKind(slot);
        QCOMPARE(headerValueCount(kind), headerValues);
        QCOMPARE(elementCount(kind), elements);
        // A header separates its values, so 8 values hold 7 line ends and the split gives exactly
        // 8 parts, empty ones included. An added line end at the close would read as one more
        // value.
        QCOMPARE(layout.headerText.split(u"\r\n"_s).size(), headerValues);
        QVERIFY(!layout.headerText.endsWith(u'\n'));
        // Element lines are terminated rather than separated: 80 elements give 80 line ends, and
        // the text must close with one.
        QCOMPARE(layout.elementText.count(u"\r\n"_s), elements);
        QVERIFY(layout.elementText.endsWith(u"\r\n"_s));
        // Fourteen TABs make fifteen fields in a line, whether or not they are filled. The empty
        // part after the last line end is skipped, as it would otherwise count as a line with no
        // TABs.
        for (const QString &line : layout.elementText.split(u"\r\n"_s, Qt::SkipEmptyParts))
            QCOMPARE(line.count(u'\t'), 14);

        // Header values are written exactly as they read.
        switch (kind) {
        case LayoutKind::List:
            QCOMPARE(formatHeader(parseListHeader(layout.headerText).values()), layout.headerText);
            break;
        case LayoutKind::Information:
            QCOMPARE(formatHeader(parseInfoHeader(layout.headerText).values()), layout.headerText);
            break;
        case LayoutKind::Label:
            QCOMPARE(formatHeader(parseLabelHeader(layout.headerText).values()), layout.headerText);
            break;
        }
        // Unset reals (-1) are written empty and read back as 0, so the element texts round-trip by value.
        const std::vector<PrintElement> parsed = parseElements(layout.elementText, elements);
        QCOMPARE(int(parsed.size()), elements);
        // The parsed elements hold 0 where the text was empty, and 0 is written as "0", so
        // formatting them does not give the original text back. Only the values can be compared
        // here.
        QVERIFY(parseElements(formatElements(parsed), elements) == parsed);
        // defaultElements() still has -1 in the unset reals, which is written empty, so from this
        // source the text itself must match character for character.
        QCOMPARE(formatElements(defaultElements(slot)), layout.elementText);
    }

    void headerNumbers()
    {
        const ListLayoutHeader list = parseListHeader(defaultHeaderText(1));
        // The members come in the order of the lines in the text: memo, paper, origin x and y, row
        // pitch, customers per page, outer and inner line. The null QString stands for the empty
        // memo and compares equal to an empty one.
        QCOMPARE(list, (ListLayoutHeader{QString(), u"Ａ４横"_s, 5, 5, 60, 2, u"少し太い"_s, u"少し細い"_s}));
        const InfoLayoutHeader info = parseInfoHeader(defaultHeaderText(2));
        QCOMPARE(info, (InfoLayoutHeader{QString(), u"Ａ４横"_s, 5, 5, 1, 1, 3, 10, 16, 5.5, 30, u"少し太い"_s,
                                         u"少し細い"_s, 1, 1, u" ： "_s, 1}));
        // The tenth value is the only fractional one in this header; it must be stored with a
        // point and without padding zeros.
        QCOMPARE(defaultHeaderText(2).split(u"\r\n"_s).at(9), u"5.5"_s);
        QCOMPARE(parseLabelHeader(defaultHeaderText(3)),
                 (LabelLayoutHeader{QString(), u"Ａ４縦"_s, 5, 5, 2, 6, 84, 38, 5, 4, 0, 0}));
        QCOMPARE(parseLabelHeader(defaultHeaderText(4)),
                 (LabelLayoutHeader{QString(), u"Ａ４横"_s, 5, 5, 3, 4, 84, 38, 5, 5, 0, 0}));
        QCOMPARE(parseLabelHeader(defaultHeaderText(5)),
                 (LabelLayoutHeader{QString(), u"Ｂ５縦"_s, 5, 5, 2, 6, 76, 34, 4, 4, 0, 0}));
        // Compared as raw text, which also shows the empty memo as a leading line end and the
        // negative numbers in the last two values. Counting that empty memo there are 12 values,
        // as for the other labels.
        QCOMPARE(defaultHeaderText(6), u"\r\n葉書縦\r\n8\r\n4\r\n1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n-8\r\n-4"_s);
        // The eight free formats share one header: A4 portrait, one label across and one down, and
        // zero for every other number.
        for (int slot = 7; slot <= 14; ++slot)
            QCOMPARE(parseLabelHeader(defaultHeaderText(slot)),
                     (LabelLayoutHeader{QString(), u"Ａ４縦"_s, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}));
    }

    // Chosen elements of the default texts, as the layouts hold them in memory (-1 = not set).
    void elementNumbers_data()
    {
        QTest::addColumn<int>("slot");
        // Counted from 1, as the element's place in the layout; elementNumbers() subtracts 1 for
        // the index.
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected"); // print first left top right bottom colour font size b i u
        auto row = [](const char *tag, int slot, int line, const QString &expected) {
            QTest::newRow(tag) << slot << line << expected;
        };
        // Text-like elements set left and leave right at -1, while numbers set right and leave
        // left at -1. In the expected string "." stands for an empty font name, and rules and
        // images have -1 as their size because they carry no text.
        row("list title", 1, 1, u"1 0 0 0 -1 -1 0 . 16 0 0 0"_s);
        row("list page", 1, 2, u"1 0 250 0 -1 -1 0 . 10 0 0 1"_s);
        row("list rule", 1, 3, u"1 0 0 10 270 -1 0 . -1 0 0 0"_s);
        row("list heading", 1, 4, u"1 0 -1 -1 -1 -1 0 . 10 1 0 0"_s);
        row("list row number", 1, 5, u"1 0 -1 12 15 -1 0 . 10 0 0 0"_s);
        row("list text 1", 1, 6, u"1 0 20 12 -1 -1 0 . 10 0 0 0"_s);
        row("list text 2", 1, 7, u"1 0 100 12 -1 -1 0 . 10 0 0 0"_s);
        row("list text 3", 1, 8, u"1 0 180 12 -1 -1 0 . 10 0 0 0"_s);
        // Texts run three to a row, at left 20, 100 and 180, with rows 3 apart. Text 36 is the
        // third of row 12, so its top is 12 + 11 * 3 = 45, and its line is 5 + 36 = 41.
        row("list text 36", 1, 41, u"1 0 180 45 -1 -1 0 . 10 0 0 0"_s);
        row("list number 1", 1, 42, u"1 0 -1 48 40 -1 0 . 10 0 0 0"_s);
        row("list number 6", 1, 47, u"1 0 -1 48 240 -1 0 . 10 0 0 0"_s);
        // Numbers run six to a row with right edges 40 apart: number 6 ends at 240, and number 7
        // starts the next row at 40, with top 48 + 3 = 51.
        row("list number 7", 1, 48, u"1 0 -1 51 40 -1 0 . 10 0 0 0"_s);
        row("list date 1", 1, 54, u"1 0 20 54 -1 -1 0 . 10 0 0 0"_s);
        // Dates also run six to a row: date 12 is the sixth of the second row, so left is 20 + 5 *
        // 40 = 220 and top is 54 + 3 = 57.
        row("list date 12", 1, 65, u"1 0 220 57 -1 -1 0 . 10 0 0 0"_s);
        row("list check 12", 1, 77, u"1 0 220 63 -1 -1 0 . 10 0 0 0"_s);
        row("list update", 1, 78, u"1 0 20 66 -1 -1 0 . 10 0 0 0"_s);
        row("list history rows", 1, 79, u"1 0 -1 66 120 -1 0 . 10 0 0 0"_s);
        row("list history total", 1, 80, u"1 0 -1 66 200 -1 0 . 10 0 0 0"_s);
        row("info text 1", 2, 4, u"1 0 0 12 -1 -1 0 . 10 0 0 0"_s);
        row("info number 2", 2, 41, u"1 0 -1 48 80 -1 0 . 10 0 0 0"_s);
        row("info date 1", 2, 52, u"1 0 0 54 -1 -1 0 . 10 0 0 0"_s);
        row("info check 2", 2, 65, u"1 0 40 60 -1 -1 0 . 10 0 0 0"_s);
        row("info memo", 2, 79, u"1 0 0 70 -1 -1 0 . 10 0 0 0"_s);
        row("info image", 2, 80, u"1 0 0 100 -1 -1 0 . -1 0 0 0"_s);
        row("info image 3", 2, 83, u"1 0 180 100 -1 -1 0 . -1 0 0 0"_s);
        // An element that is switched off by default has print 0 and zero positions, yet it keeps
        // its line, so that the elements after it stay at their line numbers.
        row("info image 4", 2, 84, u"0 0 0 0 -1 -1 0 . -1 0 0 0"_s);
        row("info bottom line", 2, 90, u"1 0 0 160 270 -1 0 . -1 0 0 0"_s);
        row("info history rule", 2, 91, u"1 0 0 10 270 -1 0 . -1 0 0 0"_s);
        row("info history heading", 2, 92, u"1 0 -1 -1 -1 -1 0 . 10 1 0 0"_s);
        row("info history row", 2, 93, u"1 0 -1 12 20 -1 0 . 10 0 0 0"_s);
        row("info history text 4", 2, 99, u"1 0 140 16 -1 -1 0 . 10 0 0 0"_s);
        row("info history number", 2, 100, u"1 0 -1 12 260 -1 0 . 10 0 0 0"_s);
        row("info extended rule", 2, 101, u"1 0 0 10 270 -1 0 . -1 0 0 0"_s);
        row("info extended check", 2, 105, u"1 0 210 11 -1 -1 0 . 10 0 0 0"_s);
        row("tack row number", 3, 1, u"0 0 -1 0 0 -1 0 . 10 0 0 0"_s);
        row("tack text 2", 3, 3, u"0 0 0 0 -1 -1 0 . 10 0 0 0"_s);
        row("tack text 3", 3, 4, u"1 0 5 3 -1 -1 0 . 10 0 0 0"_s);
        row("tack text 8", 5, 9, u"1 0 5 23 -1 -1 0 . 10 0 0 0"_s);
        row("tack text 9", 4, 10, u"0 0 0 0 -1 -1 0 . 10 0 0 0"_s);
        // Even when switched off, a number keeps left unset and right set, unlike the switched-off
        // texts above.
        row("tack number 1", 4, 38, u"0 0 -1 0 0 -1 0 . 10 0 0 0"_s);
        row("tack history total", 3, 76, u"0 0 -1 0 0 -1 0 . 10 0 0 0"_s);
        row("postcard zip", 6, 4, u"1 0 35.5 8.4 -1 -1 0 ＭＳ ゴシック 20 0 0 0"_s);
        row("postcard text 4", 6, 5, u"1 0 24 45 -1 -1 0 . 12 0 0 0"_s);
        // Four texts after text 4 the top has moved from 45 to 69, which is 6 per text at size 12.
        row("postcard text 8", 6, 9, u"1 0 24 69 -1 -1 0 . 12 0 0 0"_s);
        row("format 5 text 3", 7, 4, u"0 0 0 0 -1 -1 0 . 10 0 0 0"_s);
        row("format 12 text 3", 14, 4, u"0 0 0 0 -1 -1 0 . 10 0 0 0"_s);
    }

    void elementNumbers()
    {
        QFETCH(int, slot);
        QFETCH(int, line);
        QFETCH(QString, expected);
        // Taken from defaultElements() and not parsed from the text, because parsing turns unset
        // reals into 0 and the -1 entries of the table could not be checked.
        const PrintElement e = defaultElements(slot).at(line - 1);
        auto n = [](double v) { return formatLayoutNumber(v); };
        // The dot keeps an empty font name visible in the joined string. A font name may itself
        // hold a space, as the postcard's does, so the result is compared whole and cannot be
        // split back into fields.
        const QString font = e.fontName.isEmpty() ? u"."_s : e.fontName;
        const QString got = QStringList{QString::number(e.print),
                                        QString::number(e.firstPageOnly),
                                        n(e.left),
                                        n(e.top),
                                        n(e.right),
                                        n(e.bottom),
                                        QString::number(e.colour),
                                        font,
                                        n(e.size),
                                        QString::number(e.bold),
                                        QString::number(e.italic),
                                        QString::number(e.underline)}
                                .join(u' ');
        QCOMPARE(got, expected);
    }

    void elementLineAsStored()
    {
        const QStringList lines = defaultElementText(1).split(u"\r\n"_s);
        // Index 41 is element 42, "list number 1". Counted from 0, the fields are print, first
        // page, left, top, right and bottom, then two that are empty here, colour at 8, font at 9,
        // an empty one, size at 11, then bold, italic and underline. So 48 is the top, 40 the
        // right edge and 10 the size.
        QCOMPARE(lines.at(41), u"1\t\t\t48\t40\t\t\t\t0\t\t\t10\t\t\t"_s);
        // The last field is the underline flag; the zero top is written as "0", since only -1 is
        // left empty.
        QCOMPARE(lines.at(1), u"1\t\t250\t0\t\t\t\t\t0\t\t\t10\t\t\t1"_s);
        QCOMPARE(defaultElementText(6).split(u"\r\n"_s).at(3),
                 u"1\t\t35.5\t8.4\t\t\t\t\t0\tＭＳ ゴシック\t\t20\t\t\t"_s);
    }

    // The reading rules of the element text.
    void readingElements()
    {
        PrintElement expected;
        expected.print = 1;
        expected.left = 5;
        expected.top = 3;
        // The line stops after four fields and has no line end, but still counts as an element.
        // The other two are filled up with default elements, so the result has the requested
        // length whatever the text holds.
        std::vector<PrintElement> e = parseElements(u"1\t\t5\t3"_s, 3);
        QCOMPARE(int(e.size()), 3);
        QCOMPARE(e[0], expected); // right, bottom, colour 0; common font; size 0 (printed at 10)
        QCOMPARE(e[1], PrintElement());
        QCOMPARE(e[2], PrintElement());

        // A CR ends an element, LF is ignored, "0" and anything but 1 is off, extra lines are ignored.
        e = parseElements(u"0\t1\r\n1\tx\t-2.5\t\t\t\t\t\t255\tＭＳ 明朝\t\t12\t1\t0\t1\r\n\r\n1\r\n"_s, 3);
        QCOMPARE(e[0].print, 0);
        QCOMPARE(e[0].firstPageOnly, 1);
        QCOMPARE(e[1].print, 1);
        QCOMPARE(e[1].firstPageOnly, 0);
        QCOMPARE(e[1].left, -2.5);
        QCOMPARE(e[1].colour, 255);
        QCOMPARE(e[1].fontName, u"ＭＳ 明朝"_s);
        QCOMPARE(e[1].size, 12.0);
        QCOMPARE(e[1].bold, 1);
        QCOMPARE(e[1].underline, 1);
        QCOMPARE(e[2], PrintElement());

        // Flags that are not 1 are written empty; -1 is written empty.
        PrintElement odd;
        // Print 2 and left -1 both come out empty, while the untouched right, bottom, colour and
        // size are zero and are written as "0".
        odd.print = 2;
        odd.left = -1;
        odd.top = 0.25;
        QCOMPARE(formatElements({odd}), u"\t\t\t0.25\t0\t0\t\t\t0\t\t\t0\t\t\t\r\n"_s);
    }

    void readingHeaders()
    {
        // A TAB ends the reading: the memo is the text before it and every later value is empty.
        const ListLayoutHeader tab =
            parseListHeader(u"memo\tmore\r\nＡ４横\r\n5\r\n5\r\n60\r\n2\r\n少し太い\r\n少し細い"_s);
        QCOMPARE(tab, (ListLayoutHeader{u"memo"_s, QString(), 0, 0, 0, 0, QString(), QString()}));
        // With the paper lost to the TAB, the empty name falls back to A4 portrait.
        QCOMPARE(paperFromName(tab.paper), (Paper{PaperSize::A4, false}));

        // LF ignored, missing values empty, non-numeric numbers 0, extra values ignored.
        QCOMPARE(headerValues(u"a\rb\n\rc"_s, 4), (QStringList{u"a"_s, u"b"_s, u"c"_s, QString()}));
        QCOMPARE(headerValues(u"a\r\nb\r\nc"_s, 2), (QStringList{u"a"_s, u"b"_s}));
        // Five of eight values are given. "x" reads as 0 without disturbing the values after it,
        // and customersPerPage and the line names are missing.
        const ListLayoutHeader odd = parseListHeader(listHeaderText({u"m"_s, u"Ｂ４横"_s, u"x"_s, u"-8"_s, u"35.5"_s}));
        QCOMPARE(odd.originX, 0.0);
        QCOMPARE(odd.originY, -8.0);
        QCOMPARE(odd.rowPitch, 35.5);
        QCOMPARE(odd.customersPerPage, 0);
        QCOMPARE(odd.outerLine, QString());

        QCOMPARE(formatLayoutNumber(35.5), u"35.5"_s);
        QCOMPARE(formatLayoutNumber(-8), u"-8"_s);
        QCOMPARE(formatLayoutNumber(0.1), u"0.1"_s);
        // Blanks around a number are accepted, but a thousands comma makes the whole text
        // unreadable and gives 0, not 1 or 1000.
        QCOMPARE(readLayoutNumber(u" 7 "_s), 7.0);
        QCOMPARE(readLayoutNumber(u"1,000"_s), 0.0);
    }

    // Stored texts that cannot be read at all get the slot's defaults.
    void unusableTextsGetDefaults_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("elements");
        QTest::addColumn<bool>("headerReplaced");
        QTest::addColumn<bool>("elementsReplaced");
        QTest::newRow("both empty") << QString() << QString() << true << true;
        // A header needs a second line to be kept, and the two texts are judged separately, so
        // good elements survive a replaced header.
        QTest::newRow("no paper line") << u"memo"_s << u"1\t\t5\t3\r\n"_s << true << false;
        // Two lines are enough for the header even though ten label values are missing; element
        // text made up only of line ends counts as blank.
        QTest::newRow("blank elements") << u"\r\nＡ４縦"_s << u"\r\n\r\n"_s << false << true;
        // Reading would stop at the TAB and never reach the paper, yet the text has a second line,
        // so it is kept as it stands.
        QTest::newRow("tab in the memo") << u"m\t\r\nＡ４縦"_s << u"1"_s << false << false;
    }

    void unusableTextsGetDefaults()
    {
        QFETCH(QString, header);
        QFETCH(QString, elements);
        QFETCH(bool, headerReplaced);
        QFETCH(bool, elementsReplaced);
        PrintSettings settings = defaultPrintSettings();
        settings.layouts[0].headerText = header;
        settings.layouts[0].elementText = elements;
        // The return value tells whether anything was changed, so it is false only when both texts
        // were kept.
        QCOMPARE(repairLayoutTexts(settings, 1), headerReplaced || elementsReplaced);
        QCOMPARE(settings.layouts[0].headerText, headerReplaced ? defaultHeaderText(1) : header);
        QCOMPARE(settings.layouts[0].elementText, elementsReplaced ? defaultElementText(1) : elements);
        // Only checked for a replaced header: the default has 2 customers per page, whereas the
        // kept texts in the table lack that value.
        QVERIFY(parseListHeader(settings.layouts[0].headerText).customersPerPage != 0 || !headerReplaced);
    }

    void lineWidths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("mm");
        QTest::newRow("細い") << u"細い"_s << 0.1;
        QTest::newRow("少し細い") << u"少し細い"_s << 0.2;
        QTest::newRow("普通") << u"普通"_s << 0.3;
        QTest::newRow("少し太い") << u"少し太い"_s << 0.4;
        QTest::newRow("太い") << u"太い"_s << 0.5;
        // An unknown or empty name gives 0.3, the same width as 普通, so a line is never given zero
        // width by a bad name.
        QTest::newRow("other") << u"極太"_s << 0.3;
        QTest::newRow("empty") << QString() << 0.3;
    }

    void lineWidths()
    {
        QFETCH(QString, name);
        QFETCH(double, mm);
        QCOMPARE(lineWidthMm(name), mm);
    }

    void papers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("landscape");
        // One entry per pair of names: paperNames() lists portrait, then landscape, for each size.
        // For i = 7, 7 / 2 = 3 selects JIS B5 and the odd index means landscape.
        const int sizes[] = {int(PaperSize::A5),    int(PaperSize::A4),    int(PaperSize::A3),
                             int(PaperSize::JisB5), int(PaperSize::JisB4), int(PaperSize::Postcard)};
        const QStringList names = paperNames();
        QCOMPARE(names.size(), 12);
        for (int i = 0; i < 12; ++i)
            QTest::newRow(qPrintable(names[i])) << names[i] << sizes[i / 2] << (i % 2 == 1);
        QTest::newRow("葉書") << u"葉書"_s << int(PaperSize::Postcard) << false;
        QTest::newRow("empty") << QString() << int(PaperSize::A4) << false;
        // The size and the direction are read independently: the unknown size becomes A4, but the
        // ending 横 still makes it landscape.
        QTest::newRow("Ｂ６横") << u"Ｂ６横"_s << int(PaperSize::A4) << true;
    }

    void papers()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, landscape);
        QCOMPARE(int(paperFromName(name).size), size);
        QCOMPARE(paperFromName(name).landscape, landscape);
    }
};

// Runs without a GUI application, as only texts and numbers are handled. The moc include after it
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
