#pragma once

#include "pdfengine.h"

#include <QPrinter>

namespace print {

// The default printer of the system (CUPS). Jobs hand it a complete recording (runPrintJob), so it only
// ever sees whole documents. Without a usable printer beginDocument fails.
class PrinterEngine : public PainterEngine
{
public:
    PrinterEngine(); // starts with the printer's current paper and orientation

    bool beginDocument() override;
    bool endDocument() override;

protected:
    void discardOutput() override;

private:
    QPrinter m_printer{QPrinter::HighResolution};
};

} // namespace print
