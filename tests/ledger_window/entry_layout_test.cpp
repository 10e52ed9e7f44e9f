// The entry page as laid out: labels, edits and buttons where the page puts
// them, with their captions, fields and keyboard order.

#include "tests/ledger_window/entry_page_fixture.h"

#include <QLabel>

namespace {

using testing_support::EntryPageTest;

// One entry per data edit: its object name, bound field, top-left corner and width, and the name,
// caption and position of its label. The height is checked as 21 for every edit.
struct EditPlace {
    const char* edit;
    const char* field;
    QPoint at;
    int width;
    const char* label;
    QString caption;
    QPoint labelAt;
};

// Twelve edits in the order they are listed, not in the order of their names or tabs.
const EditPlace kEdits[] = {
    {"DBEdit4", "合同号", {90, 10}, 81, "Label7", "合同号：", {22, 14}},
    {"DBEdit12", "凭证号", {288, 9}, 138, "Label16", "凭证号：", {224, 13}},
    {"DBEdit10", "日期", {511, 9}, 73, "Label4", "日期：", {451, 14}},
    {"DBEdit1", "卡号", {86, 46}, 113, "Label1", "卡 号：", {24, 50}},
    {"DBEdit11", "产品名称", {288, 46}, 138, "Label5", "产品名称：", {216, 50}},
    {"DBEdit2", "数量1", {82, 130}, 73, "Label2", "入库数量：", {15, 134}},
    {"DBEdit5", "收入", {84, 181}, 85, "Label8", "入库单价：", {17, 184}},
    {"DBEdit3", "合计", {86, 223}, 99, "Label6", "入库金额：", {18, 226}},
    {"DBEdit6", "数量2", {382, 118}, 81, "Label9", "销售数量：", {311, 124}},
    {"DBEdit9", "收汇", {383, 156}, 86, "Label3", "收  汇：", {321, 160}},
    {"DBEdit8", "汇率", {385, 191}, 86, "Label15", "汇  率：", {321, 192}},
    {"DBEdit7", "销售金额", {384, 228}, 107, "Label10", "销售金额：", {312, 231}},
};

TEST_F(EntryPageTest, EditsAndTheirLabelsStandWhereThePageSays)
{
    openWindow();
    // Panel2 holds all the edits; Panel3 sits below it.
    EXPECT_EQ(form->Panel2->geometry(), QRect(8, 8, 697, 337));
    EXPECT_EQ(form->Panel3->geometry(), QRect(88, 352, 505, 57));
    for (const EditPlace& e : kEdits) {
        auto* edit = form->findChild<ui::DBEdit*>(QLatin1String(e.edit));
        auto* label = form->findChild<QLabel*>(QLatin1String(e.label));
        // A missing widget ends the test here, naming the edit, before anything is dereferenced.
        ASSERT_TRUE(edit && label) << e.edit;
        EXPECT_EQ(edit->parentWidget(), form->Panel2) << e.edit;
        // The rectangle is built from the listed corner, the listed width and a fixed height of
        // 21.
        EXPECT_EQ(edit->geometry(), QRect(e.at, QSize(e.width, 21))) << e.edit;
        EXPECT_EQ(edit->dataField(), QString::fromUtf8(e.field)) << e.edit;
        // Every edit reads and writes through the same data source, DataSource1.
        EXPECT_EQ(edit->dataSource(), &form->DataSource1) << e.edit;
        EXPECT_EQ(label->text(), e.caption) << e.label;
        EXPECT_EQ(label->pos(), e.labelAt) << e.label;
    }
}

TEST_F(EntryPageTest, UnitLabelsAreMaroonAndTheDateHintStandsBesideTheDate)
{
    openWindow();
    // A unit or hint label: its caption, its position, and whether its text should be maroon.
    struct Beside {
        QLabel* label;
        QString caption;
        QPoint at;
        bool maroon;
    };
    const Beside labels[] = {
        {form->Label26, "年-月-日", {594, 11}, false}, {form->Label11, "吨", {168, 134}, true},
        {form->Label13, "元", {179, 185}, true},       {form->Label12, "吨", {486, 124}, true},
        {form->Label14, "美元", {485, 158}, true},
    };
    // Maroon is RGB 128, 0, 0; the label's WindowText palette colour is compared with it exactly.
    const QColor maroon(128, 0, 0);
    for (const Beside& b : labels) {
        EXPECT_EQ(b.label->text(), b.caption);
        EXPECT_EQ(b.label->pos(), b.at) << b.caption.toStdString();
        const QColor shown = b.label->palette().color(QPalette::WindowText);
        // For the date hint, any colour other than maroon passes; for the unit labels, only exact
        // maroon passes.
        EXPECT_EQ(shown == maroon, b.maroon) << b.caption.toStdString();
    }
}

TEST_F(EntryPageTest, TabRunsThroughTheEditsInTheirOwnOrderThenTheButtons)
{
    openWindow();
    // The order is neither numeric nor positional: DBEdit9 comes right after DBEdit2, and DBEdit12
    // comes last before the buttons.
    const QWidget* expected[] = {form->DBEdit1,  form->DBEdit2, form->DBEdit9, form->DBEdit10, form->DBEdit11,
                                 form->DBEdit3,  form->DBEdit4, form->DBEdit5, form->DBEdit6,  form->DBEdit7,
                                 form->DBEdit8,  form->DBEdit12, form->BitBtn1, form->BitBtn2,  form->BitBtn3,
                                 form->BitBtn4,  form->BitBtn5, form->BitBtn10};
    // The focus reason is Tab, as when the page is entered from the keyboard.
    form->DBEdit1->setFocus(Qt::TabFocusReason);
    for (const QWidget* next : expected) {
        EXPECT_EQ(form->focusWidget(), next) << next->objectName().toStdString();
        // Tab is sent to whichever widget really has focus, so one wrong step shows up as a
        // failure naming the widget expected at that point.
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
    }
}

TEST_F(EntryPageTest, ButtonsCarryTheirCaptionsSizesActionsAndPictures)
{
    openWindow();
    // One entry per navigation or action button: caption, geometry, the name of the action it
    // triggers, and whether it shows a picture.
    struct Button {
        ui::BitBtn* button;
        QString caption;
        QRect geometry;
        const char* action;
        bool picture;
    };
    const Button buttons[] = {
        {form->BitBtn1, "第一条", {16, 16, 57, 25}, "DataSetFirst1", false},
        {form->BitBtn2, "上一条", {80, 16, 57, 25}, "DataSetPrior1", false},
        {form->BitBtn3, "下一条", {144, 16, 57, 25}, "DataSetNext1", false},
        {form->BitBtn4, "最后一条", {208, 16, 65, 25}, "DataSetLast1", false},
        {form->BitBtn5, "添加记录", {320, 8, 89, 41}, "DataSetInsert1", true},
        {form->BitBtn10, "保存修改", {416, 8, 81, 41}, "DataSetPost1", true},
    };
    for (const Button& b : buttons) {
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_EQ(b.button->geometry(), b.geometry) << b.caption.toStdString();
        // The action is read back as a dynamic property holding the action's object name.
        EXPECT_EQ(b.button->property("Action").toString(), QLatin1String(b.action));
        // Only the two taller buttons, 添加记录 and 保存修改, carry pictures.
        EXPECT_EQ(!b.button->icon().isNull(), b.picture) << b.caption.toStdString();
    }
    // The picture's bottom-left colour shows as the button face.
    const QImage normal = form->BitBtn5->icon().pixmap(16, 16).toImage();
    // Pixel (0, 15) is the bottom-left corner of the 16x16 image; alpha 0 means that corner colour
    // was turned transparent.
    EXPECT_EQ(qAlpha(normal.pixel(0, 15)), 0);
    // The disabled state has its own, different rendering of the picture.
    EXPECT_NE(form->BitBtn5->icon().pixmap(16, 16, QIcon::Disabled).toImage(), normal);
}

}  // namespace
