/*
 * Sends failure messages, after errorBoxText's period rule, to one process-wide display.
 * installErrorDisplay swaps that display, and nullptr selects a fallback that writes to the
 * standard error stream.
 */
#include "data/error_display.h"

#include <cstdio>

namespace data {

QString errorBoxText(const QString& message)
{
    // Compared as a UTF-16 unit: "Done" becomes "Done.", and "Done!" stays as it is.
    if (!message.isEmpty() && message.back() > u'.') return message + u'.';
    return message;
}

namespace {

class StandardErrorDisplay : public ErrorDisplay {
public:
    void show(const QString& text) override { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }
};

StandardErrorDisplay fallback;

ErrorDisplay*& installed()
{
    // Starts at the fallback, so showError works before any display is installed.
    static ErrorDisplay* display = &fallback;
    return display;
}

}  // namespace

void showError(const QString& message) { installed()->show(errorBoxText(message)); }

ErrorDisplay* installErrorDisplay(ErrorDisplay* display)
{
    ErrorDisplay* previous = installed();
    installed() = display ? display : &fallback;
    return previous;
}

}  // namespace data
