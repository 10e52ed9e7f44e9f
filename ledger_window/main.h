#pragma once

#include "data/data_source.h"
#include "forms/ui_entry_page.h"
#include "forms/ui_main.h"
#include "forms/ui_print_page.h"
#include "forms/ui_query_page.h"
#include "ui/form.h"

// The main window: the page control with its three pages, the menus, the
// record actions and the status-bar clock. The pages' content is added to
// the layout and to this class as the pages are built.
class TForm1 : public ui::Form,
               public Ui::TFORM1,
               public Ui::EntryPage,
               public Ui::QueryPage,
               public Ui::PrintPage {
    Q_OBJECT
public:
    explicit TForm1(QWidget* owner);
    ~TForm1() override;

    void N8Click();
    void N10Click();
    void N12Click();
    void N14Click();
    void N5Click();
    void Timer1Timer();
    void BitBtn5MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

    // The data source of every data-aware control and record action of the
    // window: the ledger query, with automatic edit.
    data::DataSource DataSource1{QStringLiteral("DataSource1")};

    // The query and print pages (query_pages.cpp).
    void FormActivate();
    void filldata(QComboBox* box);
    void search(QComboBox* box, QLineEdit* edit);
    void dispall();
    void BitBtn14Click();
    void BitBtn18Click();
    void BitBtn15Click();
    void BitBtn17Click();
    void BitBtn13Click();
    void SpeedButton1Click();
    void heji();

    // The print page's print button (print_button.cpp).
    void BitBtn21Click();

private:
    void showPage(QWidget* page);
    void setUpEntryPage();
    void fitEntryPageLabels();
    void setUpQueryPages();
};
