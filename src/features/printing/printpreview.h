#pragma once

#include "print/printjob.h"
#include "print/recordingengine.h"

#include "platform/dialogkit.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolBar;

// The preview window ("■ 印刷プレビュ ■"): the recorded pages of a job at a chosen zoom, page by page,
// with a print button that hands the job to the printer.
namespace shell {

// The zoom list as the window shows it; index 0 fits the whole page.
QStringList previewZoomNames();
// The page buttons p01..p03 and p11..p13 with their tooltips.
struct PageButton
{
    QString code;
    QString tooltip;
};
QList<PageButton> previewPageButtons();

// The hooks a preview composes with: it yields to painting (never to input) at most every 10 ms.
print::JobHooks previewJobHooks();

class PreviewPage; // the painted page

class PrintPreviewWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    // document: the composed pages, kept alive by the caller while the window is open. canPrint: the print
    // button is enabled. zoomIndex: the remembered zoom (0..6).
    PrintPreviewWindow(const print::RecordingEngine *document, bool canPrint, int zoomIndex, QWidget *parent = nullptr);

    const print::RecordingEngine *document() const { return m_document; }
    int currentPage() const { return m_page; }
    int pageCount() const;
    int zoomIndex() const;
    // The page's size on screen in pixels per millimetre at the current zoom.
    double pixelsPerMm() const;

    // What a page button does: "p01" … "p03", "p11" … "p13".
    void pageButton(const QString &code);
    void setZoomIndex(int index);

    QAction *action(const QString &code) const;
    QToolBar *backToolbar() const { return m_back; }
    QToolBar *forwardToolbar() const { return m_forward; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QComboBox *zoomBox() const { return m_zoom; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *helpButton() const { return m_help; }
    QWidget *pageWidget() const;

signals:
    void printRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showPage(int page);
    void applyZoom();

    const print::RecordingEngine *m_document;
    int m_page = 1;
    QToolBar *m_back;
    QToolBar *m_forward;
    QLabel *m_pageLabel;
    QComboBox *m_zoom;
    QPushButton *m_close;
    QPushButton *m_print;
    QPushButton *m_help;
    QScrollArea *m_scroll;
    PreviewPage *m_view;
};

} // namespace shell
