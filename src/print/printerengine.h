#pragma once

#include "pdfengine.h"

#include <QPrinter>

namespace print {

// A printer of the system (CUPS): the default one, or the one named. Jobs hand it a complete recording
// (runPrintJob), so it only ever sees whole documents. Without a usable printer beginDocument fails.
class PrinterEngine : public PainterEngine
{
public:
    // Starts with the printer's current paper and orientation.
    explicit PrinterEngine(const QString &printerName = QString());

    bool beginDocument() override;
    bool endDocument() override;
    // A queue without a copy count (no CUPS) is sent the copies as pages.
    bool makesCopies() const override;

protected:
    void discardOutput() override;

private:
    QPrinter m_printer{QPrinter::HighResolution};
    QString m_printerName;
};

} // namespace print
