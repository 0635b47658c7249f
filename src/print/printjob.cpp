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

bool Composer::drawElementText(const storage::PrintElement &e, const QString &text, const QString &alignment, int page,
                               Part part)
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
        const double x = h == u'左' ? x1 : h == u'右' ? x2 - size.width() : x1 + (x2 - x1 - size.width()) / 2;
        const double y = v == u'上' ? y1 : v == u'下' ? y2 - size.height() : y1 + (y2 - y1 - size.height()) / 2;
        m_engine.drawText(QPointF(x, y), text, storedColour(e.colour));
    }
    return yieldAndContinue();
}

bool Composer::drawRule(const storage::PrintElement &e, const QString &lineWidthName, double y)
{
    if (e.print != 0) {
        m_engine.drawLine(QPointF(originX + e.left, originY + y), QPointF(originX + e.right, originY + y),
                          penForWidth(storage::lineWidthMm(lineWidthName), storedColour(e.colour)));
    }
    return yieldAndContinue();
}

void Composer::drawBox(double x1, double y1, double x2, double y2, const QColor &pen, const QColor &fill, bool filled,
                       double penWidth)
{
    m_engine.drawBox(QRectF(QPointF(x1, y1), QPointF(x2, y2)), penForWidth(penWidth, pen, true),
                     filled ? std::optional<QColor>(fill) : std::nullopt);
}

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
    if (target.pageCount() != job.pageCount)
        notify(hooks, platform::MessageKind::Warning, kJobTitle, pageCountWarningText());
    return true;
}

} // namespace print
