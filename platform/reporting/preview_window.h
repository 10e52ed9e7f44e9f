#pragma once

#include "reporting/layout.h"
#include "reporting/recorded_page.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <vector>

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace reporting {

class PageView;

// The preview window: a tool bar, the page in view and a status bar with the
// generation progress and "Page n of m". It holds the generated pages and
// frees itself, and them, when it closes.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    enum class ZoomMode { Percent, FitPage, FitWidth };

    explicit PreviewWindow(const ReportLayout& layout);
    ~PreviewWindow() override;

    void addPage(RecordedPage&& page);
    void setProgressText(const QString& text);
    // Every page exists: printing and printer setup become available.
    void setFinished();
    bool isFinished() const { return finished_; }
    bool isClosing() const { return closing_; }

    const std::vector<RecordedPage>& pages() const { return pages_; }
    int pageCount() const { return int(pages_.size()); }
    int currentPage() const { return current_ + 1; }  // 0 before the first page exists
    void showPage(int number);
    double zoom() const { return zoom_; }  // 1.0 is 100 %
    void setZoom(double zoom);
    void setZoomMode(ZoomMode mode);

    QString progressText() const;
    QString pageText() const;
    QAction* printAction() const { return print_; }
    QAction* printerSetupAction() const { return printerSetup_; }
    QAction* closeAction() const { return close_; }

signals:
    void generationFinished();
    void printRequested();
    void printerSetupRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolBar(QToolBar* bar);
    void addShortcut(const QKeySequence& keys, void (PreviewWindow::*slot)());
    void firstPage() { showPage(1); }
    void priorPage() { showPage(currentPage() - 1); }
    void nextPage() { showPage(currentPage() + 1); }
    void lastPage() { showPage(pageCount()); }
    void updateView();
    void updatePageText();
    double fittingZoom(bool widthOnly) const;

    const ReportLayout& layout_;
    std::vector<RecordedPage> pages_;
    int current_ = -1;
    double zoom_ = 1.0;
    ZoomMode zoomMode_ = ZoomMode::Percent;
    bool finished_ = false;
    bool closing_ = false;

    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QSpinBox* goTo_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QAction* print_ = nullptr;
    QAction* printerSetup_ = nullptr;
    QAction* close_ = nullptr;
    QPointer<QWidget> returnTo_;   // the window that was active when the preview opened
};

// Draws one recorded page at a zoom, as an image at the screen's resolution.
QImage pageImage(const ReportLayout& layout, const RecordedPage& page, double zoom,
                 double screenDpi);

}  // namespace reporting
