/*
 * Shows the recorded pages of a print job one at a time in a modal window, with page buttons and a
 * list of zoom steps. A change of page or zoom, or of the window's size while the whole page is
 * fitted, leads to applyZoom. That works out a scale in pixels per millimetre and passes it with
 * the page number to the page widget, which sizes itself from the paper and paints the recording.
 * The window does not print; it emits printRequested and leaves the work to the receiver.
 */
#include "printpreview.h"

#include "platform/message.h"
#include "platform/twips.h"
#include "platform/widgets.h"
#include "storage/config.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

namespace {
constexpr int kJump = 5;
constexpr int kPageMarginPx = 12; // grey around the page
// A twip is 1/1440 inch, so 9000 by 6000 twips are 600 by 400 pixels at 96 dpi.
constexpr int kMinWidthTwips = 9000;
constexpr int kMinHeightTwips = 6000;
} // namespace

print::JobHooks previewJobHooks()
{
    print::JobHooks hooks;
    // Clicks and keys stay queued while the pages are composed, so they cannot start another
    // command in the middle of the job.
    hooks.yield = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    hooks.yieldIntervalMs = 10;
    hooks.notify = platform::askMessage;
    return hooks;
}

QStringList previewZoomNames()
{
    // The order is part of the zoom calculation: pixelsPerMm takes index n as 20 * n percent and
    // index 0 as the fitted page. A step inserted out of line would show a wrong size.
    return {u"頁全体"_s, u"  20%"_s, u"  40%"_s, u"  60%"_s, u"  80%"_s, u" 100%"_s, u" 120%"_s};
}

QList<PageButton> previewPageButtons()
{
    // The entries' order matters too: the constructor pairs them with its icons by index and puts
    // the first three on the back toolbar. The codes must match those in pageButton.
    const QString jump = storage::fullWidthDigits(kJump);
    return {{u"p01"_s, u"最初の頁に移動"_s},
            {u"p02"_s, u"前の頁にジャンプ（"_s + jump + u"頁）移動"_s},
            {u"p03"_s, u"前の頁に移動"_s},
            {u"p11"_s, u"後の頁に移動"_s},
            {u"p12"_s, u"後の頁にジャンプ（"_s + jump + u"頁）移動"_s},
            {u"p13"_s, u"最後の頁に移動"_s}};
}

// One page of the recording on white paper, at the window's zoom.
class PreviewPage : public QWidget
{
public:
    PreviewPage(const print::RecordingEngine *document, QWidget *parent) : QWidget(parent), m_document(document)
    {
        setObjectName(u"previewPage"_s);
        // paintEvent fills the whole widget, so Qt need not erase the background first, which
        // avoids flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void showAt(int page, double pixelsPerMm)
    {
        m_page = page;
        m_pixelsPerMm = pixelsPerMm;
        const QSizeF mm = m_document->paperSizeMm();
        // A4 paper, 210 by 297 mm, at 96 dpi and 100% has about 3.78 pixels per mm and becomes 794
        // by 1123 pixels. The lower bound keeps at least one pixel each way.
        setFixedSize(qMax(1, qRound(mm.width() * pixelsPerMm)), qMax(1, qRound(mm.height() * pixelsPerMm)));
        // Needed when only the page number changes, because an unchanged size triggers no repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        m_document->paintPage(m_page, painter, m_pixelsPerMm);
        painter.setPen(QColor(128, 128, 128));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so
        // without the adjustment the right and bottom edges would be cut off.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const print::RecordingEngine *m_document;
    int m_page = 1;
    double m_pixelsPerMm = 1;
};

PrintPreviewWindow::PrintPreviewWindow(const print::RecordingEngine *document, bool canPrint, int zoomIndex,
                                       QWidget *parent)
    : ModalWindow(parent, platform::WindowFrame::Resizable), m_document(document), m_back(new QToolBar(this)), m_forward(new QToolBar(this)),
      m_pageLabel(new QLabel(this)), m_zoom(new QComboBox(this)), m_close(new QPushButton(u"閉じる"_s, this)),
      m_print(new QPushButton(u"印刷(&P)"_s, this)), m_help(new QPushButton(u"ヘルプ(&H)"_s, this)),
      m_scroll(new QScrollArea(this)), m_view(new PreviewPage(document, nullptr))
{
    setObjectName(u"prv"_s);
    setTitle(u"印刷プレビュ"_s);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setHelpTopic(u"prv"_s);
    setSizeGripEnabled(true);

    // The page buttons, back and forward, with the page label between them.
    const QList<PageButton> buttons = previewPageButtons();
    const QStyle::StandardPixmap icons[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                            QStyle::SP_ArrowLeft,         QStyle::SP_ArrowRight,
                                            QStyle::SP_MediaSeekForward,  QStyle::SP_MediaSkipForward};
    for (int i = 0; i < buttons.size(); ++i) {
        QToolBar *bar = i < 3 ? m_back : m_forward;
        QAction *a = bar->addAction(style()->standardIcon(icons[i]), buttons[i].tooltip);
        // The code doubles as the object name, by which action() finds the button again.
        a->setObjectName(buttons[i].code);
        a->setToolTip(buttons[i].tooltip);
        const QString code = buttons[i].code;
        connect(a, &QAction::triggered, this, [this, code] { pageButton(code); });
    }
    m_back->setObjectName(u"backPages"_s);
    m_forward->setObjectName(u"forwardPages"_s);
    m_pageLabel->setObjectName(u"pageLabel"_s);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_pageLabel->setMinimumWidth(80);
    m_pageLabel->setFrameShape(QFrame::StyledPanel);

    m_zoom->setObjectName(u"zoom"_s);
    m_zoom->addItems(previewZoomNames());
    auto *zoomCaption = new QLabel(u"表示倍率(&R)："_s, this);
    zoomCaption->setBuddy(m_zoom);

    m_print->setEnabled(canPrint);
    m_close->setShortcut(Qt::Key_Escape);
    auto *row = new QHBoxLayout;
    row->addWidget(m_close);
    row->addWidget(m_print);
    row->addWidget(m_help);
    row->addSpacing(16);
    row->addWidget(m_back);
    row->addWidget(m_pageLabel);
    row->addWidget(m_forward);
    row->addSpacing(16);
    row->addWidget(zoomCaption);
    row->addWidget(m_zoom);
    row->addStretch(1);

    m_scroll->setObjectName(u"previewView"_s);
    // The scroll area takes ownership of the page widget, which is why that was created without a
    // parent.
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The page keeps the size showAt gives it, and scroll bars appear when it is larger than the
    // view.
    m_scroll->setWidgetResizable(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(row);
    layout->addWidget(m_scroll, 1);

    connect(m_close, &QPushButton::clicked, this, &ModalWindow::reject);
    connect(m_print, &QPushButton::clicked, this, &PrintPreviewWindow::printRequested);
    connect(m_help, &QPushButton::clicked, this, &ModalWindow::requestHelp);

    setMinimumSize(platform::pixelsFromTwips(kMinWidthTwips), platform::pixelsFromTwips(kMinHeightTwips));
    const QRect area = platform::workArea();
    // Takes 95% of the work area but no less than the minimum: an area of 1920 by 1040 gives 1824
    // by 988.
    resize(qMax(minimumWidth(), area.width() * 95 / 100), qMax(minimumHeight(), area.height() * 95 / 100));

    // A document of one page needs no page buttons.
    const bool several = pageCount() > 1;
    m_back->setVisible(several);
    m_forward->setVisible(several);
    // Set before the signal is connected, so the first layout comes from showPage below. A
    // remembered index outside the list moves to the nearest end: 9 becomes 6 and -1 becomes 0.
    m_zoom->setCurrentIndex(qBound(0, zoomIndex, int(previewZoomNames().size()) - 1));
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { applyZoom(); });
    showPage(1);
}

int PrintPreviewWindow::pageCount() const
{
    // An empty recording counts as one page, which keeps the range in showPage valid and the label
    // at "1/1".
    return qMax(m_document->pages(), 1);
}

int PrintPreviewWindow::zoomIndex() const
{
    return m_zoom->currentIndex();
}

QWidget *PrintPreviewWindow::pageWidget() const
{
    return m_view;
}

QAction *PrintPreviewWindow::action(const QString &code) const
{
    return findChild<QAction *>(code);
}

double PrintPreviewWindow::pixelsPerMm() const
{
    const int index = m_zoom->currentIndex();
    // The smaller ratio wins, so the whole page fits. A4 in a room of 840 by 594 pixels gives 4
    // and 2, and at 2 the page is 420 by 594.
    if (index <= 0) {
        const QSizeF mm = m_document->paperSizeMm();
        const QSize room = m_scroll->viewport()->size() - QSize(2 * kPageMarginPx, 2 * kPageMarginPx);
        // Without paper or room there is no usable ratio, and an empty paper size could mean
        // dividing by zero.
        if (mm.isEmpty() || room.isEmpty())
            return 1;
        return qMin(room.width() / mm.width(), room.height() / mm.height());
    }
    // Index 3 is 60%, which at 96 dpi gives about 2.27 pixels per mm.
    const double percent = 20.0 * index;
    return logicalDpiX() / 25.4 * percent / 100;
}

// Only works out the target and leaves the limits to showPage. On page 3 of 7, "p02" gives -2 and
// shows page 1, while "p12" gives 8 and shows page 7. An unknown code shows the current page
// again.
void PrintPreviewWindow::pageButton(const QString &code)
{
    int page = m_page;
    if (code == u"p01")
        page = 1;
    else if (code == u"p02")
        page -= kJump;
    else if (code == u"p03")
        page -= 1;
    else if (code == u"p11")
        page += 1;
    else if (code == u"p12")
        page += kJump;
    else if (code == u"p13")
        page = pageCount();
    showPage(page);
}

void PrintPreviewWindow::setZoomIndex(int index)
{
    // Goes through the combo box, whose change signal applies the zoom.
    m_zoom->setCurrentIndex(index);
}

void PrintPreviewWindow::showPage(int page)
{
    m_page = qBound(1, page, pageCount());
    m_pageLabel->setText(QString::number(m_page) + u"/"_s + QString::number(pageCount()));
    applyZoom();
}

void PrintPreviewWindow::applyZoom()
{
    m_view->showAt(m_page, pixelsPerMm());
}

void PrintPreviewWindow::resizeEvent(QResizeEvent *event)
{
    ModalWindow::resizeEvent(event);
    // The percentages do not depend on the window's size, so only the fitted page is scaled again.
    if (m_zoom->currentIndex() == 0)
        applyZoom();
}

void PrintPreviewWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    // The scale from the constructor was worked out before the layout gave the view its real size,
    // so it is repeated here.
    applyZoom();
}

} // namespace shell
