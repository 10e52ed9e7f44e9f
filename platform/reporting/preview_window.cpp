/*
 * Shows generated report pages one at a time in a window with zoom, paging controls and a status
 * bar. The report pushes pages in through addPage while it still generates, then calls
 * setFinished, which enables printer setup and lets the print action emit its signal. Each change
 * of page or zoom draws the current page again into an image through pageImage, and PageView only
 * paints that image. current_ stays -1 until the first page arrives, so the view and paging do
 * nothing before then.
 */
#include "reporting/preview_window.h"

#include "reporting/page_renderer.h"
#include "reporting/painter_canvas.h"

#include "placement/screen_centring.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace reporting {

// The image's size is the paper size in inches times the effective resolution; A4 at 96 dpi and
// zoom 1 gives 210 / 25.4 * 96, about 793.7, so 794 pixels wide.
QImage pageImage(const ReportLayout& layout, const RecordedPage& page, double zoom,
                 double screenDpi)
{
    const double dpi = screenDpi * zoom;
    const QSize size(qRound(layout.page.paperWidthMm / 25.4 * dpi),
                     qRound(layout.page.paperHeightMm / 25.4 * dpi));
    QImage image(size, QImage::Format_RGB32);
    // Storing the resolution on the image lets the canvas, which draws at its device's own
    // resolution, turn millimetres into pixels at this scale: 96 dpi is 96 / 0.0254, about 3780
    // dots per metre.
    const int dotsPerMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter, layout.fonts);
    renderPage(layout, page, canvas);
    return image;
}

namespace {

// The keys that turn the pages, alone or with Ctrl.
bool isPageKey(const QKeyEvent& key)
{
    // The keypad flag is dropped so the number-pad Page Up or Home counts like the main keys;
    // Shift, Alt or any other modifier leaves the key to the focused widget.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Shows the current page's image, drawn once per page and zoom.
class PageView : public QWidget {
public:
    using QWidget::QWidget;
    // The widget takes the image's size plus the margin on every side, so the scroll area gets
    // scroll bars once the page outgrows the viewport.
    void setImage(QImage image)
    {
        image_ = std::move(image);
        setFixedSize(image_.size().grownBy(QMargins(margin, margin, margin, margin)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().dark());
        if (!image_.isNull())
            painter.drawImage(QPoint(margin, margin), image_);
    }

private:
    static constexpr int margin = 8;
    QImage image_;
};

PreviewWindow::PreviewWindow(const ReportLayout& layout) : layout_(layout)
{
    // The window deletes itself when closed; the report watches that destruction to end its wait.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Print Preview"));

    auto* bar = new QToolBar(this);
    buildToolBar(bar);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView;
    scroll_->setWidget(view_);
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    progress_ = new QLabel(this);
    pageLabel_ = new QLabel(this);
    status->addWidget(progress_, 1);
    status->addWidget(pageLabel_, 3);

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(bar);
    layoutBox->addWidget(scroll_, 1);
    layoutBox->addWidget(status);

    // The page keys work wherever the focus is in the window, also in the
    // page-number box, where they would otherwise move the text cursor.
    goTo_->installEventFilter(this);
    addShortcut(Qt::Key_PageUp, &PreviewWindow::priorPage);
    addShortcut(Qt::Key_PageDown, &PreviewWindow::nextPage);
    addShortcut(Qt::Key_Home, &PreviewWindow::firstPage);
    addShortcut(Qt::Key_End, &PreviewWindow::lastPage);
    // Ctrl+Page Up and Ctrl+Page Down are aliases of Home and End.
    addShortcut(Qt::CTRL | Qt::Key_PageUp, &PreviewWindow::firstPage);
    addShortcut(Qt::CTRL | Qt::Key_PageDown, &PreviewWindow::lastPage);
    // A null slot makes addShortcut connect the key to close, so Escape closes the preview.
    addShortcut(Qt::Key_Escape, static_cast<void (PreviewWindow::*)()>(nullptr));

    // The focus starts on the page, not in the page-number box.
    scroll_->setFocusPolicy(Qt::StrongFocus);
    scroll_->setFocus(Qt::OtherFocusReason);
    // Taken while the preview is not yet shown, so it is the window that was active before, the
    // one closeEvent later hands the focus back to.
    returnTo_ = QApplication::activeWindow();

    resize(500, 500);
    placement::centreOnScreenWhenShown(this);
    updatePageText();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildToolBar(QToolBar* bar)
{
    auto add = [&](const QString& text, const QString& hint, auto slot) {
        QAction* action = bar->addAction(text);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("Fit"), QStringLiteral("Zoom to fit"),
        [this] { setZoomMode(ZoomMode::FitPage); });
    add(QStringLiteral("100%"), QStringLiteral("100 %"), [this] { setZoom(1.0); });
    add(QStringLiteral("Width"), QStringLiteral("Zoom to width"),
        [this] { setZoomMode(ZoomMode::FitWidth); });
    bar->addSeparator();
    add(QStringLiteral("|<"), QStringLiteral("First page"), [this] { firstPage(); });
    add(QStringLiteral("<"), QStringLiteral("Previous page"), [this] { priorPage(); });
    add(QStringLiteral(">"), QStringLiteral("Next page"), [this] { nextPage(); });
    add(QStringLiteral(">|"), QStringLiteral("Last page"), [this] { lastPage(); });
    goTo_ = new QSpinBox(bar);
    goTo_->setToolTip(QStringLiteral("Go to page"));
    // The range 0..0 holds the box at zero until addPage widens it to 1..pageCount.
    goTo_->setRange(0, 0);
    // Without keyboard tracking the page changes only when the typed number is committed, so
    // typing 12 does not first jump to page 1.
    goTo_->setKeyboardTracking(false);
    connect(goTo_, &QSpinBox::valueChanged, this, [this](int page) { showPage(page); });
    bar->addWidget(goTo_);
    bar->addSeparator();
    // Before setFinished the print action does nothing.
    print_ = add(QStringLiteral("Print"), QStringLiteral("Print"), [this] {
        if (finished_)
            emit printRequested();
    });
    printerSetup_ = add(QStringLiteral("Setup"), QStringLiteral("Printer setup"),
                        [this] { emit printerSetupRequested(); });
    printerSetup_->setEnabled(false);
    bar->addSeparator();
    close_ = add(QStringLiteral("&Close"), QStringLiteral("Close"), [this] { close(); });
}

void PreviewWindow::addShortcut(const QKeySequence& keys, void (PreviewWindow::*slot)())
{
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    if (slot)
        connect(shortcut, &QShortcut::activated, this, slot);
    else
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
}

void PreviewWindow::addPage(RecordedPage&& page)
{
    pages_.push_back(std::move(page));
    goTo_->setRange(1, pageCount());
    // The first page that arrives is shown at once; later ones only change the "of m" count,
    // leaving the current page in view.
    if (current_ < 0)
        showPage(1);
    else
        updatePageText();
}

void PreviewWindow::setProgressText(const QString& text)
{
    progress_->setText(text);
}

QString PreviewWindow::progressText() const
{
    return progress_->text();
}

QString PreviewWindow::pageText() const
{
    return pageLabel_->text();
}

void PreviewWindow::setFinished()
{
    finished_ = true;
    progress_->clear();
    printerSetup_->setEnabled(true);
    emit generationFinished();
}

void PreviewWindow::showPage(int number)
{
    if (pages_.empty())
        return;
    // Out-of-range numbers snap to the nearest page: nextPage on the last page asks for pageCount
    // + 1, which clamps to the current page and returns through the check below.
    number = std::clamp(number, 1, pageCount());
    if (number - 1 == current_)
        return;
    current_ = number - 1;
    {
        // Blocking the box's signals keeps setValue from firing valueChanged, which would call
        // showPage again.
        const QSignalBlocker block(goTo_);
        goTo_->setValue(number);
    }
    updateView();
    updatePageText();
}

void PreviewWindow::setZoom(double zoom)
{
    zoomMode_ = ZoomMode::Percent;
    // The zoom stays between 10 % and 500 %; a set percentage ends any fit mode, so later resizes
    // no longer change it.
    zoom_ = std::clamp(zoom, 0.1, 5.0);
    updateView();
}

void PreviewWindow::setZoomMode(ZoomMode mode)
{
    zoomMode_ = mode;
    if (mode != ZoomMode::Percent)
        zoom_ = fittingZoom(mode == ZoomMode::FitWidth);
    updateView();
}

double PreviewWindow::fittingZoom(bool widthOnly) const
{
    const double dpi = logicalDpiX();
    // The room for the page is the viewport less the view's 8-pixel margin on each side and less
    // the vertical scroll bar's width, whether or not that bar shows.
    const QSize room = scroll_->viewport()->size() - QSize(16 + scroll_->verticalScrollBar()->width(), 16);
    // Each ratio is room over the page's size at zoom 1: 468 pixels of width against A4's 793.7
    // gives about 0.59. Fit page takes the smaller ratio, fit width the width one, never below
    // 0.1.
    const double byWidth = room.width() / (layout_.page.paperWidthMm / 25.4 * dpi);
    const double byHeight = room.height() / (layout_.page.paperHeightMm / 25.4 * dpi);
    return std::max(0.1, widthOnly ? byWidth : std::min(byWidth, byHeight));
}

void PreviewWindow::updateView()
{
    if (current_ < 0)
        return;
    // The whole page is rendered again on every call, at the screen's logical resolution times the
    // zoom.
    view_->setImage(pageImage(layout_, pages_[current_], zoom_, logicalDpiX()));
}

void PreviewWindow::updatePageText()
{
    pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(currentPage()).arg(pageCount()));
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && isPageKey(*static_cast<QKeyEvent*>(event)))
        return true;   // not taken by the box: the window's page shortcut runs
    return QWidget::eventFilter(watched, event);
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    // isClosing turns true here, which the report's monitor reads as a cancel and which stops
    // further pages being added.
    closing_ = true;
    event->accept();
    // Closing the active preview (or one while no window of the program is
    // active, as after a dialog where no window manager hands the focus on)
    // gives the focus back to the window that had it when the preview opened.
    if ((isActiveWindow() || !QApplication::activeWindow()) && returnTo_ && returnTo_ != this) {
        // With the guarded window as the timer's context, the deferred call is dropped if that
        // window is destroyed first; it also gives up if the window is hidden or a modal dialog is
        // up.
        QPointer<QWidget> target = returnTo_;
        QTimer::singleShot(0, target, [target] {
            if (target->isVisible() && !QApplication::activeModalWidget())
                target->activateWindow();
        });
    }
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // In a fit mode the zoom is recomputed for the new viewport size; a set percentage stays.
    if (zoomMode_ != ZoomMode::Percent)
        setZoomMode(zoomMode_);
}

}  // namespace reporting
