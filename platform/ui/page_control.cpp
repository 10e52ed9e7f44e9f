#include "ui/page_control.h"

#include <QEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>

namespace ui {

namespace {

constexpr int kTabRowHeight = 20;
constexpr int kSheetInset = 4;   // the frame's two pixels and a margin of two

// Tabs as high as the platform draws them. The style lays the frame over the
// bottom of the tab bar, so the bar is that much higher than the row.
class PageTabs : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override { return withRowHeight(QTabBar::tabSizeHint(index)); }
    QSize minimumTabSizeHint(int index) const override
    {
        return withRowHeight(QTabBar::minimumTabSizeHint(index));
    }

private:
    QSize withRowHeight(QSize size) const
    {
        size.setHeight(kTabRowHeight + style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this));
        return size;
    }
};

}  // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new PageTabs(this));
    // The tab widget places its sheets by its style whenever its tabs, size
    // or style change; each time, they go back where the platform has them.
    sheets_ = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (sheets_)
        sheets_->installEventFilter(this);
}

QRect PageControl::sheetRect() const
{
    return QRect(0, kTabRowHeight, width(), height() - kTabRowHeight)
        .adjusted(kSheetInset, kSheetInset, -kSheetInset, -kSheetInset);
}

bool PageControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sheets_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeSheets();
    return QTabWidget::eventFilter(watched, event);
}

void PageControl::placeSheets()
{
    if (sheets_->geometry() != sheetRect())
        sheets_->setGeometry(sheetRect());
}

}  // namespace ui
