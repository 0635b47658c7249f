#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// The print engine every layout draws on: geometry in millimetres from the paper's corner (no printer
// margins), fonts in points, text placed by its top-left corner. Back ends: a PDF file, a printer (pages
// composed into a recording first and handed over only when composition finished), the preview (recorded
// pages) and the recording engine that tests read.
namespace print {

struct PrintFont
{
    QString name = QStringLiteral("ＭＳ Ｐゴシック"); // as the layouts store it; mapped to an installed family
    double size = 10;                                 // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const PrintFont &) const = default;
};

enum class DashStyle { Solid, Dash, Dot, DashDot, DashDotDot };

struct Pen
{
    bool visible = true;
    QColor colour = Qt::black;
    double widthMm = 0; // 0: a hairline
    DashStyle dash = DashStyle::Solid;
    bool operator==(const Pen &) const = default;
};

// The pen of a stored line width: -4..-1 a dashed or dotted hairline (1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot), above 0 a solid pen of that many millimetres, anything else a solid hairline for lines
// and no outline for boxes.
Pen penForWidth(double width, const QColor &colour, bool forBox = false);
// A stored colour: red + 256 * green + 65536 * blue.
QColor storedColour(qint64 value);

class PrintEngine
{
public:
    virtual ~PrintEngine() = default;

    // Set before the document begins.
    virtual void setPaper(const QPageSize &size, QPageLayout::Orientation orientation);
    virtual void setCopies(int copies) { m_copies = copies < 1 ? 1 : copies; }
    QPageSize pageSize() const { return m_pageSize; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    QSizeF paperSizeMm() const; // oriented
    int copies() const { return m_copies; }
    // Whether the output makes the copies itself (a printer queue, a recording that keeps the count).
    // A document replayed onto an output that does not is drawn that many times over, copy after copy.
    virtual bool makesCopies() const { return true; }

    // One document per job. beginDocument fails with errorText() set when the output cannot be opened.
    virtual bool beginDocument() = 0;
    virtual bool endDocument() = 0;
    virtual void cancelDocument() = 0;
    virtual void newPage() = 0;
    QString errorText() const { return m_error; }

    // Pages produced, plus one for every page on which something was drawn outside the paper: such content
    // would spill onto a further sheet, and the job warns when the count differs from the one it computed.
    int pageCount() const;

    void setFont(const PrintFont &font);
    const PrintFont &font() const { return m_font; }
    QSizeF textSize(const QString &text) const; // mm, in the current font
    double ascentMm() const;
    const QFont &currentDeviceFont() const;

    // Content the composition leaves out because it lies off the paper: it counts as spilling onto a further
    // sheet (pageCount) as if it had been drawn.
    void noteUndrawn(const QRectF &mm) { noteExtent(mm); }

    virtual void drawText(const QPointF &topLeftMm, const QString &text, const QColor &colour) = 0;
    // A text turned a quarter to the right, running downwards, as vertical type sets dashes, brackets and
    // Latin words: the turned text's top-left corner at topLeftMm, as wide as the text is high.
    virtual void drawTurnedText(const QPointF &topLeftMm, const QString &text, const QColor &colour) = 0;
    virtual void drawLine(const QPointF &fromMm, const QPointF &toMm, const Pen &pen) = 0;
    virtual void drawBox(const QRectF &rectMm, const Pen &pen, const std::optional<QColor> &fill) = 0;
    // At scalePercent of the picture's own size (its resolution, 96 dpi when it has none).
    virtual void drawPicture(const QPointF &topLeftMm, const QImage &image, double scalePercent) = 0;

    static QSizeF pictureSizeMm(const QImage &image, double scalePercent);

protected:
    void startPages();                 // a document begins: page 1
    void addPage();                    // one more page
    void noteExtent(const QRectF &mm); // marks the current page when the extent leaves the paper
    int pagesProduced() const { return m_pages; }
    void setError(const QString &text) { m_error = text; }

private:
    QPageSize m_pageSize{QPageSize::A4};
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    int m_copies = 1;
    int m_pages = 0;
    int m_overflowPages = 0;
    bool m_pageOverflows = false;
    PrintFont m_font;
    QString m_error;
    // The device font and metrics of m_font, made when the font changes: every text is measured.
    mutable std::optional<QFont> m_deviceFont;
    mutable std::optional<QFontMetricsF> m_metrics;
    const QFontMetricsF &metrics() const;
    // Composition measures a text and then draws it: the second measurement comes from here.
    mutable QString m_measuredText;
    mutable QSizeF m_measuredSize;
    // Widths measured per font, kept while the font comes back: the rows of a job repeat the same marks,
    // dates and names over and over. A few fonts, a bounded number of texts each.
    struct MeasuredFont
    {
        PrintFont font;
        QHash<QString, double> widths;
    };
    mutable std::vector<MeasuredFont> m_measuredFonts;
    mutable size_t m_measuredFont = 0;
    QHash<QString, double> &widthsOfFont() const;
};

} // namespace print
