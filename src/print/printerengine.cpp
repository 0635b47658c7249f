/*
 * Prints painted pages on a system printer: the constructor takes over that printer's paper,
 * beginDocument applies the paper and copies set by then, and the inherited painting does the
 * drawing.
 */
#include "printerengine.h"

#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace print {

PrinterEngine::PrinterEngine(const QString &printerName) : m_printerName(printerName)
{
    if (!printerName.isEmpty())
        m_printer.setPrinterName(printerName);
    const QPageLayout layout = m_printer.pageLayout();
    // runPrintJob reads this paper back when a job ignores the layout's own.
    PrintEngine::setPaper(layout.pageSize(), layout.orientation());
}

bool PrinterEngine::beginDocument()
{
    const QPrinterInfo info =
        m_printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(m_printerName);
    if (info.isNull() || !m_printer.isValid()) {
        setError(u"no printer"_s);
        return false;
    }
    // Full page puts the painter's origin at the paper's corner, from which the millimetre
    // positions count, and not at the printable area's.
    m_printer.setFullPage(true);
    m_printer.setPageLayout(QPageLayout(pageSize(), orientation(), QMarginsF(), QPageLayout::Millimeter));
    m_printer.setCopyCount(copies());
    m_printer.setCollateCopies(true);
    m_printer.setDocName(u"クラマス"_s);
    if (!beginPainting(&m_printer, m_printer.resolution())) {
        setError(u"the printer cannot be opened"_s);
        return false;
    }
    return true;
}

bool PrinterEngine::makesCopies() const
{
    return m_printer.supportsMultipleCopies();
}

bool PrinterEngine::endDocument()
{
    return endPainting() && m_printer.printerState() != QPrinter::Error;
}

void PrinterEngine::discardOutput()
{
    m_printer.abort();
}

} // namespace print
