/*
 * Runs a print job from its layout texts to finished output and gives the composing functions
 * their drawing tools. runPrintJob parses the layout, settles rows, page count and paper, and
 * passes a Composer to the function for the layout's kind. Composer's element calls add the
 * origin, set fonts, fit texts into their rooms and give the user interface its turn. When one of
 * them returns false, continueFlag has been cleared, and the document is cancelled. Printer jobs
 * are drawn into a recording first, which is replayed on the given engine once composing has
 * succeeded.
 */
#include "printjob.h"

#include "infosheet.h"
#include "paper.h"
#include "recordingengine.h"

#include "platform/message.h"

#include <QFileInfo>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace print {

namespace {

const QString kJobTitle = u"印刷／印刷プレビュ"_s;

// Hands a message of the job to the user interface, which shows it while the job goes on.
void notify(const JobHooks &hooks, platform::MessageKind kind, const QString &title, const QString &text)
{
    if (hooks.notify)
        hooks.notify({kind, platform::titled(title), text, platform::Buttons::Ok, platform::Answer::Ok});
}

// Rows of the source that a list or label job prints, clamped to the rows there are.
void clampRows(PrintJob &job, int rows)
{
    // No rows still gives the range 1 to 1, so a list without data comes to one page. With 10
    // rows, a request for 12 to 3 is clamped to 10 and 3 and then swapped to 3 and 10.
    const int last = qMax(rows, 1);
    job.firstRow = qBound(1, job.firstRow, last);
    job.lastRow = qBound(1, job.lastRow, last);
    if (job.firstRow > job.lastRow)
        std::swap(job.firstRow, job.lastRow);
}

} // namespace

QString pageLimitText(int limit)
{
    return u"印刷指定範囲が最大印刷頁数（"_s + storage::fullWidthDigits(limit) + u"）をこえています。"_s + u"\r\r"_s
           + u"最大印刷頁数まで、印刷／印刷プレビュ処理します。"_s;
}

QString pageCountWarningText()
{
    return u"「印刷値設定」の座標設定値がページの許容範囲より大きいため複数ページにまたがっている可能性があります。"_s
           + u"\r\r"_s + u"プリンタの設定及び「印刷値設定」等をご確認ください。"_s;
}

QString printerErrorText()
{
    return u"プリンタエラーが発生しました。"_s + u"\r\r"_s + u"プリンタの設定及びプリンタの状態等をご確認ください。"_s;
}

QString nothingToPrintText(const QString &layoutName)
{
    return u"「"_s + layoutName + u"」には印字する項目がありません。"_s + u"\r\r"_s
           + u"「印刷値設定」の「項目設定」で印字する項目をご確認ください。"_s;
}

bool layoutPrintsSomething(storage::LayoutKind kind, const std::vector<storage::PrintElement> &elements)
{
    using storage::LayoutKind;
    for (size_t i = 0; i < elements.size(); ++i) {
        const int n = int(i) + 1; // the element's line in the layout
        // The heading rows' elements only give the headings' font; images 4 to 9 are never drawn.
        if ((kind == LayoutKind::List && n == 4) || (kind == LayoutKind::Information && (n == 92 || (n >= 84 && n <= 89))))
            continue;
        // Rules and pictures are drawn unless switched off; texts only when set to print.
        const bool ruleOrPicture =
            (kind == LayoutKind::List && n == 3)
            || (kind == LayoutKind::Information && (n == 3 || (n >= 80 && n <= 83) || n == 90 || n == 91 || n == 101));
        if (ruleOrPicture ? elements[i].print != 0 : elements[i].print == 1)
            return true;
    }
    return false;
}

Composer::Composer(PrintEngine &engine, PrintJob &job, const JobHooks &hooks, const QString &commonFont)
    : m_engine(engine), m_job(job), m_hooks(hooks), m_commonFont(commonFont)
{}

// Calls the yield hook at most once per yieldIntervalMs, or on each call when the interval is 0 or
// less; the first call yields because the timer has not started. The timer restarts after the hook
// returns, so time spent inside it does not count. The flag is read last, so a hook that clears it
// takes effect at once.
bool Composer::yieldAndContinue()
{
    if (m_hooks.yield
        && (m_hooks.yieldIntervalMs <= 0 || !m_sinceYield.isValid()
            || m_sinceYield.elapsed() >= m_hooks.yieldIntervalMs)) {
        m_hooks.yield();
        m_sinceYield.start();
    }
    return m_job.continueFlag;
}

void Composer::progressStart()
{
    if (m_job.output == JobOutput::Printer && m_hooks.progress)
        m_hooks.progress(platform::ProgressStep::Start, m_job.pageCount + 1);
}

void Composer::progressPage()
{
    if (m_job.output == JobOutput::Printer && m_hooks.progress)
        m_hooks.progress(platform::ProgressStep::Advance, 1);
}

void Composer::progressEnd()
{
    if (m_job.output != JobOutput::Printer || !m_hooks.progress)
        return;
    m_hooks.progress(platform::ProgressStep::End, 0);
    if (m_hooks.pause)
        m_hooks.pause(500);
}

// The font stays on the engine after the call, and texts drawn with Part::Text rely on that.
// Without a name the common font is used, and a size of 0 or less becomes 10 points.
void Composer::setElementFont(const storage::PrintElement &e)
{
    PrintFont f;
    f.name = e.fontName.isEmpty() ? m_commonFont : e.fontName;
    f.size = e.size > 0 ? e.size : 10;
    f.bold = e.bold == 1;
    f.italic = e.italic == 1;
    f.underline = e.underline == 1;
    m_engine.setFont(f);
}

// Describes an element for the planning of rooms, in coordinates without the origin. For a
// printing element it changes the engine's font as a side effect. The line height carries the same
// factor of 1.01 for bold as drawElementText, so that room and text agree.
TextSlot Composer::textSlot(const storage::PrintElement &e, bool alignRight)
{
    TextSlot slot;
    slot.used = e.print == 1;
    slot.left = e.left;
    slot.top = e.top;
    slot.right = e.right;
    slot.alignRight = alignRight;
    if (slot.used) {
        setElementFont(e);
        slot.lineHeight = m_engine.textSize(QString()).height() * (m_engine.font().bold ? 1.01 : 1);
    }
    return slot;
}

// The paper as seen from the layout's origin: with originX at 5 it starts at -5, so an element
// whose left is -5 sits on the paper's edge.
QRectF Composer::paperArea() const
{
    return QRectF(QPointF(-originX, -originY), m_engine.paperSizeMm());
}

// Bold text counts as 5 percent wider than measured, here and in drawElementText; with different
// factors a text could pass one width test and fail the other.
double Composer::placedWidth(const QString &text) const
{
    return m_engine.textSize(text).width() * (m_engine.font().bold ? 1.05 : 1);
}

namespace {

// Characters a wrapped line does not start with.
bool closesLine(QChar c)
{
    static const QString closing = u"、。，．）」』】〕〉》］｝・ー ？！，.,)]}"_s;
    return closing.contains(c);
}

} // namespace

// Lines of at most `width`, broken between characters, after a space within a run of Latin letters and
// digits, and not before a closing mark.
QStringList Composer::wrapped(const QString &text, double width) const
{
    QStringList lines;
    QString rest = text;
    while (!rest.isEmpty()) {
        qsizetype fit = 0;
        while (fit < rest.size() && placedWidth(rest.left(fit + 1)) <= width)
            ++fit;
        if (fit >= rest.size()) {
            lines << rest;
            break;
        }
        // A single character wider than the line is still taken; with 0 the loop could cut nothing
        // and would not end.
        fit = qMax<qsizetype>(fit, 1);
        qsizetype cut = fit;
        // The limit of 0x3000 leaves out kana, kanji and full-width letters, which may be parted
        // anywhere. With "ABC DEF" and room for 5 characters the cut falls before E; the space at
        // index 3 moves it to 4, giving "ABC " and "DEF".
        if (rest.at(cut).isLetterOrNumber() && rest.at(cut).unicode() < 0x3000) {
            const qsizetype space = rest.lastIndexOf(u' ', cut - 1);
            if (space > 0)
                cut = space + 1;
        }
        // A closing mark takes the character before it along to the next line: あい。う with room for
        // 2 becomes あ and い。う. At least one character stays on the line.
        while (cut > 1 && closesLine(rest.at(cut)))
            --cut;
        lines << rest.left(cut);
        rest = rest.mid(cut);
        while (rest.startsWith(u' ') || rest.startsWith(u'　'))
            rest.remove(0, 1);
    }
    return lines;
}

// Draws a text inside its room in up to three stages: as it is, on one line at a smaller size,
// then wrapped. Positions are in paper coordinates; x1 to y2 are the box the alignment refers to,
// and room limits where the text may end up. The measured size must be in the engine's current
// font and include the bold allowance.
void Composer::drawFitted(const QString &text, const QSizeF &measured, const QString &alignment, double x1, double x2,
                          double y1, double y2, const QRectF &room, const QColor &colour)
{
    const QChar h = alignment.isEmpty() ? QChar() : alignment.front();
    const QChar v = alignment.isEmpty() ? QChar() : alignment.back();
    const auto placeX = [&](double w) {
        const double x = h == u'左' ? x1 : h == u'右' ? x2 - w : x1 + (x2 - x1 - w) / 2;
        // The upper bound must not fall below the lower one: a text wider than the room starts at
        // the room's left edge.
        return qBound(room.left(), x, qMax(room.left(), room.right() - w));
    };
    const auto placeY = [&](double blockHeight) {
        const double y = v == u'上' ? y1 : v == u'下' ? y2 - blockHeight : y1 + (y2 - y1 - blockHeight) / 2;
        return qBound(room.top(), y, qMax(room.top(), room.bottom() - blockHeight));
    };
    const auto lineHeight = [&] { return m_engine.textSize(QString()).height() * (m_engine.font().bold ? 1.01 : 1); };
    const auto drawLines = [&](const QStringList &lines) {
        const double lh = lineHeight();
        double y = placeY(lh * double(lines.size()));
        for (const QString &line : lines) {
            m_engine.drawText(QPointF(placeX(placedWidth(line)), y), line, colour);
            y += lh;
        }
    };

    // Most texts fit as they are: placed with the size already measured, nothing measured again.
    const double width = room.width();
    double w = measured.width();
    if (w <= width) {
        m_engine.drawText(QPointF(placeX(w), placeY(measured.height())), text, colour);
        return;
    }
    const PrintFont element = m_engine.font();
    PrintFont f = element;
    const auto setSize = [&](double size) {
        f.size = size;
        m_engine.setFont(f);
    };
    // Smaller until it fits on its line: the width follows the size closely, so few steps are needed.
    double size = element.size;
    while (w > width && size > kSmallestTextPt) {
        // Scales by the ratio of room to text: 10 pt at 60 mm wide for a room of 40 mm tries 6.67
        // pt next, unless kSmallestTextPt is larger. Taking off at least 0.1 keeps the loop moving
        // when the ratio is close to 1.
        size = qMax(kSmallestTextPt, qMin(size - 0.1, size * width / w));
        setSize(size);
        w = placedWidth(text);
    }
    if (w <= width) {
        drawLines({text});
    } else {
        // Wrapped at the largest size whose lines fit the room's height; at the smallest size, the lines that
        // fit, the last one ending in "…".
        bool done = false;
        // Starts over at the element's full size, since wrapped text may stay larger than it could
        // on one line. kSmallestTextPt itself is left to the branch below.
        for (size = element.size; size > kSmallestTextPt && !done; size = qMax(kSmallestTextPt, size - 0.5)) {
            setSize(size);
            const QStringList lines = wrapped(text, width);
            // One line here can be a lone character wider than the room, so it does not count as a
            // fit. The 0.01 allows for rounding.
            if (lines.size() >= 2 && lineHeight() * double(lines.size()) <= room.height() + 0.01) {
                drawLines(lines);
                done = true;
            }
        }
        if (!done) {
            setSize(kSmallestTextPt);
            QStringList lines = wrapped(text, width);
            const int fit = qMax(1, int((room.height() + 0.01) / lineHeight()));
            if (lines.size() > fit) {
                lines = lines.mid(0, fit);
                QString last = lines.back() + u"…"_s;
                while (last.size() > 1 && placedWidth(last) > width)
                    last.remove(last.size() - 2, 1);
                lines.back() = last;
            }
            drawLines(lines);
        }
    }
    // A list's headings are drawn one after another without setting the font again, so a reduced
    // size must not stay behind.
    m_engine.setFont(element);
}

// Part::Font just sets the font, Part::Text draws in whatever font is set, and Part::Both does
// both. Without a room the text is placed by its alignment alone and may run over its box; with
// one it goes through drawFitted. A skipped element returns the flag without giving the hook a
// turn.
bool Composer::drawElementText(const storage::PrintElement &e, const QString &text, const QString &alignment, int page,
                               Part part, const QRectF *room)
{
    if (e.print != 1)
        return m_job.continueFlag;
    if (page > 1 && e.firstPageOnly == 1)
        return m_job.continueFlag;
    if (part != Part::Text)
        setElementFont(e);
    if (part != Part::Font && !text.isEmpty()) {
        QSizeF size = m_engine.textSize(text);
        if (m_engine.font().bold)
            size = QSizeF(size.width() * 1.05, size.height() * 1.01);
        const double x1 = originX + e.left;
        const double x2 = originX + e.right;
        const double y1 = originY + e.top;
        const double y2 = originY + e.bottom;
        const QChar h = alignment.isEmpty() ? QChar() : alignment.front();
        const QChar v = alignment.isEmpty() ? QChar() : alignment.back();
        if (!room) {
            const double x = h == u'左' ? x1 : h == u'右' ? x2 - size.width() : x1 + (x2 - x1 - size.width()) / 2;
            const double y = v == u'上' ? y1 : v == u'下' ? y2 - size.height() : y1 + (y2 - y1 - size.height()) / 2;
            m_engine.drawText(QPointF(x, y), text, storedColour(e.colour));
        } else {
            const QRectF paper(QPointF(0, 0), m_engine.paperSizeMm());
            // Off the paper: below its foot, or starting beyond the edge the text runs towards. An element a
            // little above or left of the paper is drawn inside it.
            const bool right = h == u'右';
            if (y1 >= paper.bottom() || (right ? x2 <= paper.left() : x1 >= paper.right())) {
                m_engine.noteUndrawn(QRectF(QPointF(right ? x2 - size.width() : x1, y1), size));
            } else {
                QRectF r = room->translated(originX, originY) & paper;
                // Moved with its element, the room may reach past the paper: it keeps one line on it.
                if (r.height() < size.height()) {
                    // With paper 297 mm high and a line of 5 mm, a room from 290 to 293 grows down
                    // to 295; one from 295 to 297 would end at 300, so its top moves up to 292
                    // instead.
                    if (r.top() + size.height() <= paper.bottom())
                        r.setBottom(r.top() + size.height());
                    else
                        r.setTop(qMax(paper.top(), paper.bottom() - size.height()));
                }
                drawFitted(text, size, alignment, x1, x2, y1, y2, r, storedColour(e.colour));
            }
        }
    }
    return yieldAndContinue();
}

// The height comes from the caller and not from the element's top, so one element can serve for
// the rules of a whole page.
bool Composer::drawRule(const storage::PrintElement &e, const QString &lineWidthName, double y)
{
    if (e.print != 0) {
        m_engine.drawLine(QPointF(originX + e.left, originY + y), QPointF(originX + e.right, originY + y),
                          penForWidth(storage::lineWidthMm(lineWidthName), storedColour(e.colour)));
    }
    return yieldAndContinue();
}

// Unlike the element calls, this takes paper coordinates: the origin is not added here. It does
// not give the hook a turn either.
void Composer::drawBox(double x1, double y1, double x2, double y2, const QColor &pen, const QColor &fill, bool filled,
                       double penWidth)
{
    m_engine.drawBox(QRectF(QPointF(x1, y1), QPointF(x2, y2)), penForWidth(penWidth, pen, true),
                     filled ? std::optional<QColor>(fill) : std::nullopt);
}

// An empty name, a missing file or an image that cannot be read is passed over and the job goes
// on. A scale of 0.5 becomes 50 percent, and 0 or less counts as 1.
bool Composer::drawElementPicture(const storage::PrintElement &e, const QString &file, double scale, int page)
{
    if (e.print != 0 && !(page > 1 && e.firstPageOnly == 1) && !file.isEmpty() && QFileInfo(file).isFile()) {
        QImageReader reader(file);
        const QImage image = reader.read();
        if (!image.isNull())
            m_engine.drawPicture(QPointF(originX + e.left, originY + e.top), image, (scale > 0 ? scale : 1) * 100);
    }
    return yieldAndContinue();
}

// Returns true when the document was completed, even if a page count warning was shown. It also
// writes to the job: repaired texts, clamped rows, the label start position and the page count.
bool runPrintJob(PrintJob &job, PrintEngine &engine, const PrintData &data, storage::PrintSettings &settings,
                 const JobHooks &hooks)
{
    if (job.slot < 1 || job.slot > storage::kPrintLayouts)
        return false;
    // An unreadable stored layout prints with the slot's defaults, and the settings keep them too.
    // A preview from a layout dialog shows the dialog's unsaved texts and leaves the settings alone.
    if (storage::repairLayoutTexts(job.slot, job.headerText, job.elementText) && job.origin != JobOrigin::LayoutDialog)
        storage::repairLayoutTexts(settings, job.slot);

    const storage::LayoutKind kind = storage::layoutKind(job.slot);
    if (kind == storage::LayoutKind::Information && !data.infoSheet)
        return false;

    const std::vector<storage::PrintElement> elements =
        storage::parseElements(job.elementText, storage::elementCount(kind));
    if (!layoutPrintsSomething(kind, elements)) {
        notify(hooks, platform::MessageKind::Warning, kJobTitle,
               nothingToPrintText(settings.layouts[size_t(job.slot - 1)].name));
        return false;
    }
    storage::ListLayoutHeader listHeader;
    storage::InfoLayoutHeader infoHeader;
    storage::LabelLayoutHeader labelHeader;
    QString paperName;
    double originX = 0;
    double originY = 0;
    if (kind == storage::LayoutKind::Information) {
        // One customer file, however many pages it takes: the rows and the page limit play no part.
        infoHeader = storage::parseInfoHeader(job.headerText);
        paperName = infoHeader.paper;
        originX = infoHeader.originX;
        originY = infoHeader.originY;
        job.pageCount = infoPages(infoHeader, *data.infoSheet).total();
    } else {
        clampRows(job, int(data.rows.size()));
        const int rows = job.lastRow - job.firstRow + 1;
        if (kind == storage::LayoutKind::List) {
            listHeader = storage::parseListHeader(job.headerText);
            paperName = listHeader.paper;
            originX = listHeader.originX;
            originY = listHeader.originY;
            const int perPage = qMax(listHeader.customersPerPage, 1);
            // Rounds up: 25 rows at 10 to a page give 34 / 10 = 3 pages. composeList applies the
            // same minimum of 1 customer per page.
            job.pageCount = (rows + perPage - 1) / perPage;
        } else {
            labelHeader = storage::parseLabelHeader(job.headerText);
            paperName = labelHeader.paper;
            originX = labelHeader.originX;
            originY = labelHeader.originY;
            job.startPosition = labelStartPosition(job.startPosition, labelHeader);
            job.pageCount = labelPageCount(rows, job.startPosition, labelHeader);
        }
        if (job.pageCount > kMaxPrintPages) {
            notify(hooks, platform::MessageKind::Warning, kJobTitle, pageLimitText(kMaxPrintPages));
            job.pageCount = kMaxPrintPages;
        }
    }

    // Printer output is composed into a recording and handed to the printer only when complete.
    RecordingEngine buffer;
    PrintEngine &target = job.output == JobOutput::Printer ? static_cast<PrintEngine &>(buffer) : engine;
    if (job.output == JobOutput::Printer)
        target.setCopies(job.copies);
    // The paper has to be set before beginDocument, where PdfEngine fixes its page layout. When
    // the layout's paper is ignored, the recording takes over the given engine's own.
    if (job.ignoreLayoutPaper) {
        target.setPaper(engine.pageSize(), engine.orientation());
    } else {
        const storage::Paper paper = storage::paperFromName(paperName);
        target.setPaper(pageSizeOf(paper.size), orientationOf(paper));
    }

    if (!target.beginDocument()) {
        notify(hooks, platform::MessageKind::Error, u"プリンタエラー"_s, printerErrorText());
        return false;
    }
    Composer composer(target, job, hooks, settings.commonFont);
    composer.originX = originX;
    composer.originY = originY;
    bool composed = false;
    if (kind == storage::LayoutKind::List)
        composed = composeList(composer, listHeader, elements, data);
    else if (kind == storage::LayoutKind::Information)
        composed = composeInfoSheet(composer, infoHeader, elements, *data.infoSheet, data.items);
    else
        composed = composeLabels(composer, labelHeader, elements, data, settings);
    // A stop answered during the pause after the last page still comes before the printer has anything.
    if (!composed || !job.continueFlag) {
        target.cancelDocument();
        return false;
    }
    if (!target.endDocument()) {
        if (job.output == JobOutput::Printer)
            notify(hooks, platform::MessageKind::Error, u"プリンタエラー"_s, printerErrorText());
        return false;
    }
    if (job.output == JobOutput::Printer && !buffer.replay(engine)) {
        notify(hooks, platform::MessageKind::Error, u"プリンタエラー"_s, printerErrorText());
        return false;
    }
    // job.pageCount was worked out before drawing. A different count in the target brings a
    // warning and not a failure, because the output is already complete.
    if (target.pageCount() != job.pageCount)
        notify(hooks, platform::MessageKind::Warning, kJobTitle, pageCountWarningText());
    return true;
}

} // namespace print
