/*
 * Builds the ledger main window, connects its data source to the store's ledger query and maps
 * handler names to the members they call. Menu items switch among the three pages through
 * showPage, which first writes the focused control's pending input and keeps the current page when
 * that write fails. A timer handler writes the current time and date to the status bar, reading
 * the program's settable clock. The destructor detaches every data-aware edit before the data
 * source member is destroyed.
 */
#include "ledger_window/main.h"

#include "ledger_window/about.h"
#include "ui/application.h"
#include "ui/data_aware.h"

#include "data/clock.h"
#include "data/date_text.h"
#include "data/regional_settings.h"
#include "store/dm.h"

#include <QApplication>
#include <QDateTime>

TForm1::TForm1(QWidget* owner) : ui::Form(owner)
{
    Ui::TFORM1::setupUi(this);
    DataSource1.setAutoEdit(true);
    if (dm2)   // absent only where the frame is built without the store
        DataSource1.setDataSet(dm2->ADOQuery1);
    // The pages are built after the data source has its dataset, because the entry page binds its
    // edits by matching each one to the data source's name.
    setUpEntryPage();
    setUpQueryPages();
    registerHandler(QStringLiteral("N8Click"), [this] { N8Click(); });
    registerHandler(QStringLiteral("N10Click"), [this] { N10Click(); });
    registerHandler(QStringLiteral("N12Click"), [this] { N12Click(); });
    registerHandler(QStringLiteral("N14Click"), [this] { N14Click(); });
    registerHandler(QStringLiteral("N5Click"), [this] { N5Click(); });
    registerHandler(QStringLiteral("Timer1Timer"), [this] { Timer1Timer(); });
    registerHandler(QStringLiteral("FormActivate"), [this] { FormActivate(); });
    registerHandler(QStringLiteral("dispall"), [this] { dispall(); });
    registerHandler(QStringLiteral("BitBtn14Click"), [this] { BitBtn14Click(); });
    registerHandler(QStringLiteral("BitBtn18Click"), [this] { BitBtn18Click(); });
    registerHandler(QStringLiteral("BitBtn15Click"), [this] { BitBtn15Click(); });
    registerHandler(QStringLiteral("BitBtn17Click"), [this] { BitBtn17Click(); });
    registerHandler(QStringLiteral("BitBtn13Click"), [this] { BitBtn13Click(); });
    registerHandler(QStringLiteral("SpeedButton1Click"), [this] { SpeedButton1Click(); });
    registerHandler(QStringLiteral("heji"), [this] { heji(); });
    registerHandler(QStringLiteral("BitBtn21Click"), [this] { BitBtn21Click(); });
    // The handler lambdas take no arguments, so this one reads the button, modifiers and position
    // from the button's last recorded release.
    registerHandler(QStringLiteral("BitBtn5MouseUp"), [this] {
        const ui::BitBtn::Release& release = BitBtn5->lastRelease();
        BitBtn5MouseUp(BitBtn5, release.button, release.modifiers, release.position.x(), release.position.y());
    });
    // Labels are fitted only after the layout binding, because their width depends on the font
    // that binding sets.
    bindLayout();
    fitEntryPageLabels();
}

TForm1::~TForm1()
{
    // The controls, children of the window, outlive the data source member:
    // they leave it while it still stands.
    for (ui::DBEdit* edit : findChildren<ui::DBEdit*>())
        edit->setDataSource(nullptr);
}

void TForm1::N8Click()
{
    showPage(TabSheet1);
}

void TForm1::N10Click()
{
    showPage(TabSheet3);
}

void TForm1::N12Click()
{
    showPage(TabSheet5);
}

void TForm1::N14Click()
{
    ui::Application::instance()->terminate();
}

void TForm1::N5Click()
{
    auto* box = new TAboutBox(this);
    box->showModal();
    // Each use builds a fresh box; the one just closed is not needed again.
    box->deleteLater();
}

void TForm1::Timer1Timer()
{
    // The time is read once, so both panels show the same moment even when a tick falls on
    // midnight.
    const QDateTime now = data::currentDateTime();
    const data::RegionalSettings& settings = data::regionalSettings();
    StatusBar1->panel(3)->setPanelText(data::formatWithPattern(
        data::toDateTime(now.date(), now.time()), settings.longTimeFormat, settings));
    StatusBar1->panel(4)->setPanelText(now.date().toString(QStringLiteral("yyyy年MM月dd日")));
}

void TForm1::showPage(QWidget* page)
{
    // Asking for the page already shown changes nothing, not even the focus.
    if (PageControl1->currentWidget() == page)
        return;
    QWidget* focused = QApplication::focusWidget();
    // Only focus inside the page being left counts; focus elsewhere is neither written nor moved,
    // and the new page's first control takes the focus only in this case.
    const bool focusOnPage = focused && PageControl1->currentWidget()->isAncestorOf(focused);
    if (focusOnPage) {
        // Leaving the control first writes its pending text into its field;
        // a rejected text is reported and keeps the focus and the page.
        if (ui::DataAwareControl* control = ui::asDataAware(focused)) {
            try {
                control->writePendingInput();
            } catch (const std::exception& failure) {
                ui::Application::instance()->handleException(failure);
                focused->setFocus();
                return;
            }
        }
    }
    PageControl1->setCurrentWidget(page);
    if (focusOnPage) {
        if (QWidget* first = ui::firstFocusableIn(page))
            first->setFocus(Qt::TabFocusReason);
    }
}
