#pragma once

#include "reporting/layout.h"
#include "reporting/recorded_page.h"

#include <QPrinter>
#include <stdexcept>
#include <vector>

namespace reporting {

class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Sets paper, orientation, copies, page range and destination from the settings.
void applyPrinterSettings(QPrinter& printer, const PageSettings& page,
                          const PrinterSettings& settings);
// Reads back what a print dialog chose.
void storePrinterChoices(const QPrinter& printer, PrinterSettings& settings);

// Whether printing needs the user to pick a destination first: no printer is
// installed and no output file is set.
bool needsDestination(const PrinterSettings& settings);

// Draws the pages in the printer's range (all when it gives none), as many
// copies as asked. Throws PrintError when the printer cannot be used.
void printPages(QPrinter& printer, const ReportLayout& layout,
                const std::vector<RecordedPage>& pages);

}  // namespace reporting
