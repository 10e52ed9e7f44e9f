/*
 * Moves print settings onto a QPrinter and back, and sends recorded pages to it.
 * applyPrinterSettings prepares a printer before any dialog, storePrinterChoices copies a
 * confirmed dialog's choices back into the settings, and printPages renders each selected page
 * through the same page renderer the preview uses, with a PainterCanvas on the printer.
 */
#include "reporting/printing.h"

#include "reporting/page_renderer.h"
#include "reporting/painter_canvas.h"

#include <QPainter>
#include <QPrinterInfo>
#include <algorithm>

namespace reporting {

void applyPrinterSettings(QPrinter& printer, const PageSettings& page,
                          const PrinterSettings& settings)
{
    if (!settings.printerName.isEmpty())
        printer.setPrinterName(settings.printerName);
    if (!settings.outputFileName.isEmpty())
        printer.setOutputFileName(settings.outputFileName);
    // The layout places everything from the paper's own corner.
    printer.setFullPage(true);
    // Zero margins with full-page mode make the paper's top-left corner the drawing origin.
    printer.setPageLayout(QPageLayout(QPageSize(page.paper), settings.orientation, QMarginsF()));
    // Copy counts below 1 become 1.
    printer.setCopyCount(std::max(1, settings.copies));
    printer.setDuplex(settings.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    // A range is set only when well formed: 3 to 5 prints pages 3 to 5, while 0 to anything, or 5
    // to 3, prints every page.
    if (settings.firstPage > 0 && settings.lastPage >= settings.firstPage) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(settings.firstPage, settings.lastPage);
    } else {
        printer.setPrintRange(QPrinter::AllPages);
        printer.setFromTo(0, 0);
    }
}

void storePrinterChoices(const QPrinter& printer, PrinterSettings& settings)
{
    settings.copies = printer.copyCount();
    settings.printerName = printer.printerName();
    settings.outputFileName = printer.outputFileName();
    settings.orientation = printer.pageLayout().orientation();
    if (printer.printRange() == QPrinter::PageRange) {
        settings.firstPage = printer.fromPage();
        settings.lastPage = printer.toPage();
    } else {
        // Zero for both is the form applyPrinterSettings reads as all pages.
        settings.firstPage = settings.lastPage = 0;
    }
}

bool needsDestination(const PrinterSettings& settings)
{
    return settings.outputFileName.isEmpty() && settings.printerName.isEmpty() &&
           QPrinterInfo::defaultPrinter().isNull();
}

void printPages(QPrinter& printer, const ReportLayout& layout,
                const std::vector<RecordedPage>& pages)
{
    if (pages.empty())
        return;
    int first = 1;
    int last = int(pages.size());
    // The printer's range is cut to the pages that exist: pages 3 to 20 of a ten-page report print
    // 3 to 10.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage());
    }
    if (first > last)
        return;
    // Devices that cannot make copies themselves get each copy drawn.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());

    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError(QStringLiteral("Cannot print to \"%1\"")
                             .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                     : printer.outputFileName()));
    PainterCanvas canvas(painter, layout.fonts);
    // A new sheet starts before every page but the first, also between copies, so no blank sheet
    // leads.
    bool firstSheet = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int number = first; number <= last; ++number) {
            if (!firstSheet)
                printer.newPage();
            firstSheet = false;
            renderPage(layout, pages[number - 1], canvas);
        }
    }
    if (!painter.end())
        throw PrintError(QStringLiteral("Printing did not finish"));
}

}  // namespace reporting
