#pragma once

#include <QString>
#include <vector>

namespace data {

// Where failures are shown to the user. The application installs its error
// box; tests install a RecordingErrorDisplay.
class ErrorDisplay {
public:
    virtual ~ErrorDisplay() = default;
    // Shows the box's text (already with the "." rule applied).
    virtual void show(const QString& text) = 0;
};

// The box's text for a failure's message: a "." is added when the message is
// not empty and its last character sorts after "." (a letter, a digit, any
// Chinese character); a message ending in ".", "'" or ")" stays as it is.
QString errorBoxText(const QString& message);

// Shows a failure's message through the installed display.
void showError(const QString& message);

// Installs a display (nullptr: the fallback that writes to the standard
// error stream); returns the one it replaces.
ErrorDisplay* installErrorDisplay(ErrorDisplay* display);

// Keeps what would have been shown, in order.
class RecordingErrorDisplay : public ErrorDisplay {
public:
    void show(const QString& text) override { shown.push_back(text); }
    std::vector<QString> shown;
};

// Installs a display for the lifetime of a scope (tests, mostly).
class ScopedErrorDisplay {
public:
    explicit ScopedErrorDisplay(ErrorDisplay* display) : previous_(installErrorDisplay(display)) {}
    ~ScopedErrorDisplay() { installErrorDisplay(previous_); }
    ScopedErrorDisplay(const ScopedErrorDisplay&) = delete;
    ScopedErrorDisplay& operator=(const ScopedErrorDisplay&) = delete;

private:
    ErrorDisplay* previous_;
};

}  // namespace data
