#pragma once

#include <QTabWidget>

class QStackedWidget;

namespace ui {

// The page control: a row of tabs along the top over the sheets, only the
// active sheet showing. Tabs and sheets stand as the platform's page control
// places them: a tab row 20 pixels high, and the sheets inside the frame
// below it, 4 pixels in from the control's left, right and bottom edges and
// from the tab row (a 951 x 459 control holds sheets of 943 x 431).
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    // Where the sheets stand, in the control's coordinates.
    QRect sheetRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeSheets();

    QStackedWidget* sheets_ = nullptr;
};

}  // namespace ui
