// The ledger report over the data module's ledger query (held in memory).

#include "tests/support/fixed_clock.h"

#include "data/error_display.h"
#include "data/regional_settings.h"
#include "report/report.h"
#include "reporting/display_list.h"
#include "reporting/page_renderer.h"
#include "store/dm.h"
#include "tests/platform/data/memory_database.h"
#include "tests/platform/reporting/pdf_info.h"
#include "tests/platform/reporting/qt_app.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <set>

using namespace data;
using namespace reporting;
using namespace testing_support;

namespace {

const auto* const application = testing_support::registerApplication<QApplication>;

// Positions in the display list are measured from the paper's corner, so the expected columns add
// this 18 mm to the layout's own offsets.
constexpr double left = 18;  // the left margin

class LedgerReportTest : public ::testing::Test {
protected:
    // Every test starts with Chinese regional settings, the ledger and user tables, and the
    // database registered with the memory engine under tarv.mdb in the current directory.
    void SetUp() override
    {
        setRegionalSettings(RegionalSettings::chinesePrc());
        db->tables.push_back(ledgerTable());
        db->tables.push_back(userTable());
        engine->files[QDir::current().absoluteFilePath("tarv.mdb")] = db;
    }

    // Row i (from 1): contract "HT-<contract>", a date, texts and numbers.
    void addRows(int n, const QString& contract = "HT-1")
    {
        // Each call appends after any rows already there, so repeated calls accumulate. Bcd values
        // carry four implied decimal places.
        for (int i = 1; i <= n; ++i) {
            db->table("lodr").addByName({
                {QString("合同号"), contract},
                {QString("凭证号"), QString("V%1").arg(i)},
                {QString("日期"), DateTime{45000.0 + i}},
                {QString("卡号"), QString("K%1").arg(i)},
                {QString("产品名称"), QString("product %1").arg(i)},
                {QString("数量1"), std::int32_t(10 * i)},
                {QString("收入"), Bcd{125000}},  // 12.5
                {QString("数量2"), std::int32_t(i)},
                {QString("收汇"), Bcd{20000}},
                {QString("汇率"), Bcd{68000}},  // 6.8
            });
        }
    }

    std::vector<RecordedPage> generate(Tqr1& report)
    {
        // Generation needs a monitor. A default one is passed, and its state is never checked.
        GenerationMonitor quiet;
        return report.generatePages(quiet);
    }

    QString summaryText(const Tqr1& report, const RecordedPage& page, const QString& control)
    {
        const DisplayList list = displayList(report.layout(), page);
        const Control* c = report.layout().control(control);
        for (const TextItem& t : list.texts())
            if (std::abs(t.x - (left + c->x)) < 1e-6 && t.font == c->font && t.y > 20)
                return t.text;
        return "<none>";
    }

    // db and engine are shared pointers, so the engine's file map and the tests reach the same
    // tables. Members are built in order, so the engine exists before it is installed, and a
    // recording error display is in place for the test's whole life; owner parents each report.
    std::shared_ptr<MemoryDatabase> db = std::make_shared<MemoryDatabase>();
    std::shared_ptr<MemoryEngine> engine = std::make_shared<MemoryEngine>();
    ScopedMemoryEngine installed{engine};
    RecordingErrorDisplay boxes;
    ScopedErrorDisplay showing{&boxes};
    QWidget owner;
};

int detailLines(const Tqr1& report, const RecordedPage& page)
{
    // A printed band holds only an index, so detail bands are found by comparing addresses within
    // layout().bands.
    const Band* detail = report.layout().band(BandType::Detail);
    int lines = 0;
    for (const PrintedBand& b : page.bands())
        lines += &report.layout().bands[b.band] == detail;
    return lines;
}

}  // namespace

TEST_F(LedgerReportTest, PagesForTheRowCountsThatMatter)
{
    struct Case {
        int rows;
        std::vector<int> lines;
    };
    // Detail lines per page: 23 fit on the first page and 27 on later ones, so 50 rows give 23 +
    // 27, and 51 spill one line onto a third page. When the last detail page is full, the summary
    // moves to a page of its own, shown as 0 lines. Zero rows still print one empty detail line.
    const Case cases[] = {{0, {1}}, {1, {1}}, {22, {22}}, {23, {23, 0}}, {50, {23, 27, 0}},
                          {51, {23, 27, 1}}};
    // Rows accumulate across cases, so only the difference from the previous count is added.
    int added = 0;
    for (const Case& c : cases) {
        addRows(c.rows - added);
        added = c.rows;
        // The module and the report are rebuilt for each case, so generation sees every row added
        // so far.
        Tdm2 module;
        Tqr1 report(&owner);
        const auto pages = generate(report);
        std::vector<int> lines;
        for (const RecordedPage& p : pages)
            lines.push_back(detailLines(report, p));
        EXPECT_EQ(lines, c.lines) << c.rows << " rows";
        // For 51 rows, the last page must show 3 pages and 51 records.
        EXPECT_EQ(summaryText(report, pages.back(), "QRSysData2"), QString::number(pages.size()));
        EXPECT_EQ(summaryText(report, pages.back(), "QRSysData3"), QString::number(c.rows));
    }
}

TEST_F(LedgerReportTest, FirstPageMatchesTheLayoutInMillimetres)
{
    addRows(2);
    Tdm2 module;
    Tqr1 report(&owner);
    const auto pages = generate(report);
    ASSERT_EQ(pages.size(), 1u);
    const DisplayList list = displayList(report.layout(), pages[0]);

    struct Expected {
        QString text;
        double x, y;  // from the paper's corner; centred texts give their centre
        bool centred;
    };
    const double title = 10, header = 36.19, firstLine = 42.80, secondLine = 49.41;
    // Left-aligned texts are checked by their left edge and centred ones by their middle. The
    // summary labels sit 4.23 mm into the band after the second line.
    const Expected texts[] = {
        {"Haldrin", left + 95.78, title + 2.12, false},
        {"合同号：", left + 3.17, title + 13.23, false},
        {"HT-1", left + 24.34, title + 12.96, false},
        {"金额单位： 元", left + 241.56, title + 13.23, false},
        {"数量单位： 吨", left + 204.52, title + 13.23, false},
        {"入         库", left + 96.31, title + 20.64, false},
        {"日期", left + 3.17, header + 2.12, false},
        {"收汇(美元)", left + 156.37, header + 0.79, false},
        {"毛利", left + 257.97, header + 1.06, false},
        {"V1", left + 26.33, firstLine + 1.85, true},
        {"product 1", left + 68.13, firstLine + 1.32, true},
        {"K2", left + 44.58, secondLine + 1.59, true},
        {"报表日期:", left + 6.35, secondLine + 6.61 + 4.23, false},
        {"记录总数：", left + 65.62, secondLine + 6.61 + 4.23, false},
        {"当前页码：", left + 167.22, secondLine + 6.61 + 4.23, false},
    };
    for (const Expected& e : texts) {
        const TextItem* t = list.findText(e.text);
        ASSERT_NE(t, nullptr) << e.text.toStdString();
        // The 0.011 mm tolerance allows for the two-decimal figures in the table.
        EXPECT_NEAR(e.centred ? t->x + t->width / 2 : t->x, e.x, 0.011) << e.text.toStdString();
        EXPECT_NEAR(t->y, e.y, 0.011) << e.text.toStdString();
    }
    EXPECT_EQ(report.layout().fonts.at(list.findText("HT-1")->font).pointSize, 12);
    EXPECT_TRUE(report.layout().fonts.at(list.findText("入         库")->font).bold);
    EXPECT_EQ(report.layout().fonts.at(list.findText("product 1")->font).pointSize, 9);

    // Column rules of the heading and both lines: hairlines at the fourteen boundaries.
    std::map<double, int> rules;
    // Zero-width lines are hairlines. Their x is rounded to hundredths so that floating-point
    // noise cannot split one boundary into two map keys.
    for (const LineItem& l : list.lines())
        if (l.width == 0)
            ++rules[std::round((l.x1 - left) * 100) / 100];
    const double boundaries[] = {16.93, 35.45, 55.03, 81.49, 98.16, 115.36, 137.85,
                                 155.05, 171.45, 188.12, 211.67, 229.13, 251.62, 273.84};
    // The size check catches hairlines at any x outside the fourteen expected boundaries.
    EXPECT_EQ(rules.size(), std::size(boundaries));
    for (double x : boundaries)
        EXPECT_EQ(rules[x], 3) << x;  // heading and two lines

    // The detail band's frame: bottom, left and right, inside 274.11 mm.
    int frameLines = 0;
    // The window spans only the first detail line, from its top to the second line's top with
    // 0.001 mm of slack. That line's bottom, left and right rules give three; the second line's
    // rules reach past the window.
    for (const LineItem& l : list.lines())
        if (l.width > 0 && l.y1 >= firstLine && l.y2 <= secondLine + 0.001)
            ++frameLines;
    EXPECT_EQ(frameLines, 3);
}

TEST_F(LedgerReportTest, EveryBandIsTheLayoutsWidthSoTheRightEdgeHasNoStep)
{
    addRows(2);
    Tdm2 module;
    Tqr1 report(&owner);
    const auto pages = generate(report);
    const DisplayList list = displayList(report.layout(), pages.at(0));

    int fills = 0;
    // Each band paints one fill from the left margin across the full 274.11 mm width. Two detail
    // lines give five bands in all.
    for (const DisplayItem& item : list.items)
        if (const auto* fill = std::get_if<FillItem>(&item)) {
            ++fills;
            EXPECT_NEAR(fill->x, left, 1e-9);
            EXPECT_NEAR(fill->width, 274.11, 1e-9);
        }
    EXPECT_EQ(fills, 5) << "title, column header, two detail lines and the summary";

    // The right frame lines of the bands and of the title's last box line up.
    std::set<long> rightEdges;
    // Wide vertical lines past left + 270 mm are right frame edges. They are keyed to the
    // micrometre, so a single key means they all share one x.
    for (const LineItem& l : list.lines())
        if (l.width > 0 && l.x1 == l.x2 && l.x1 > left + 270)
            rightEdges.insert(std::lround(l.x1 * 1000));
    EXPECT_EQ(rightEdges.size(), 1u);
}

TEST_F(LedgerReportTest, PrintsTheFieldsExactlyAsTheGridsShowThem)
{
    addRows(1);
    // A row of thirteen Null values must print the same blank text the grid shows.
    std::vector<Value> empty(13);  // every stored value Null
    db->table("lodr").add(empty);
    Tdm2 module;
    Tqr1 report(&owner);
    const auto pages = generate(report);
    const Band* detail = report.layout().band(BandType::Detail);

    // The query is walked in step with the printed detail bands. b.firstValue indexes the page's
    // value list, whose values follow the detail band's FieldText controls in order.
    Query& query = *dm2->ADOQuery1;
    query.first();
    int line = 0;
    for (const PrintedBand& b : pages.at(0).bands()) {
        if (&report.layout().bands[b.band] != detail)
            continue;
        int value = b.firstValue;
        for (const Control& c : detail->controls) {
            if (c.kind != ControlKind::FieldText)
                continue;
            EXPECT_EQ(pages[0].value(value++).toString(), query.fieldByName(c.field).displayText())
                << c.field.toStdString() << " line " << line;
        }
        query.next();
        ++line;
    }
    EXPECT_EQ(line, 2);
    EXPECT_TRUE(dm2->ADOQuery1->eof()) << "the walk leaves the query on its end";
}

TEST_F(LedgerReportTest, TitleShowsTheContractNumberSearchedFor)
{
    addRows(3, "HT-1");
    addRows(2, "HT-2");
    Tdm2 module;
    Query& query = *dm2->ADOQuery1;
    // The query is reopened with a parameter on the contract number, leaving the two HT-2 rows.
    // The title and the record count must both come from those filtered rows.
    query.close();
    query.clearSql();
    query.addSql(u"select * from lodr where 合同号=:h"_qs);
    query.setParameter("h", QString("HT-2"));
    query.open();

    Tqr1 report(&owner);
    const auto pages = generate(report);
    const DisplayList list = displayList(report.layout(), pages.at(0));
    EXPECT_NE(list.findText("HT-2"), nullptr);
    EXPECT_EQ(list.findText("HT-1"), nullptr);
    EXPECT_EQ(summaryText(report, pages[0], "QRSysData3"), "2");
}

TEST_F(LedgerReportTest, APendingEditIsPostedBeforeTheFirstPage)
{
    addRows(2);
    Tdm2 module;
    Query& query = *dm2->ADOQuery1;
    // An edit left open on the last row must be posted before generation. The check is that one
    // update reaches the database and the changed text appears on page one.
    query.last();
    query.edit();
    query.fieldByName(u"产品名称"_qs).setText("changed");

    Tqr1 report(&owner);
    const auto pages = generate(report);
    EXPECT_EQ(db->updatesSent.size(), 1u);
    EXPECT_NE(displayList(report.layout(), pages.at(0)).findText("changed"), nullptr);
}

TEST_F(LedgerReportTest, AClosedQueryGivesOnePageWithNoRows)
{
    addRows(3);
    // The fixed clock sets the report date. QRSysData1 prints it as year-month-day without leading
    // zeros, which here is 2003-6-10.
    testing_support::FixedClock clock(QDateTime(QDate(2003, 6, 10), QTime(23, 59, 59)));
    Tdm2 module;
    // A closed query prints like an empty one: one page, one blank detail line and zero records.
    dm2->ADOQuery1->close();
    Tqr1 report(&owner);
    const auto pages = generate(report);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(detailLines(report, pages[0]), 1);
    EXPECT_EQ(summaryText(report, pages[0], "QRSysData3"), "0");
    EXPECT_EQ(summaryText(report, pages[0], "QRSysData1"), "2003-6-10");
}

TEST_F(LedgerReportTest, NeedsTheDataModule)
{
    // dm2 is null when no Tdm2 is in scope, so building the report must throw a data::Error that
    // names the missing query.
    ASSERT_EQ(dm2, nullptr);
    try {
        Tqr1 report(&owner);
        FAIL();
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), u"dm2.ADOQuery1: 数据模块未创建"_qs);
    }
}

TEST_F(LedgerReportTest, PrintButtonPreviewsPrintsAndReleasesTheReport)
{
    addRows(30);
    Tdm2 module;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ledger.pdf");
    int secondPresses = 0;

    // runLedgerReport returns only once the preview closes, so all checks run inside this poll. It
    // acts once, after generation has finished.
    QTimer poll;  // acts once the preview has every page
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* report = owner.findChild<Tqr1*>();
        if (!report || !report->previewWindow() || !report->previewWindow()->isFinished())
            return;
        poll.stop();
        EXPECT_EQ(report->objectName(), "qr1");
        PreviewWindow* preview = report->previewWindow();
        EXPECT_EQ(preview->pageText(), "Page 1 of 2");
        // A second press while the preview is open must not create another report: exactly one
        // Tqr1 child remains under owner.
        runLedgerReport(&owner);  // a second press brings this preview forward
        ++secondPresses;
        EXPECT_EQ(owner.findChildren<Tqr1*>().size(), 1u);
        // Printing to this PDF file lets the test read back the page count and size. 841.89 x
        // 595.28 pt is A4 landscape.
        report->printerSettings().outputFileName = pdf;
        preview->printAction()->trigger();
        preview->close();
    });
    poll.start();
    runLedgerReport(&owner);

    EXPECT_EQ(secondPresses, 1);
    EXPECT_TRUE(owner.findChildren<Tqr1*>().empty()) << "released when its preview closed";
    EXPECT_TRUE(dm2->ADOQuery1->eof());
    const testing_support::PdfInfo info = testing_support::readPdfInfo(pdf);
    EXPECT_EQ(info.pages, 2);
    EXPECT_NEAR(info.widthPt, 841.89, 0.5);
    EXPECT_NEAR(info.heightPt, 595.28, 0.5);

    // The bands run from the left margin (18 mm) to 5 mm before the right
    // edge; nothing prints above the top margin (10 mm).
    const QRectF ink = testing_support::inkBoxMm(pdf, 1);
    EXPECT_NEAR(ink.left(), 18, 0.3);
    // The 274.11 mm of bands starting at 18 mm ends at 292.11 mm, 4.89 mm short of A4's 297.
    EXPECT_NEAR(ink.right(), 18 + 274.11, 0.3);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.bottom(), 200);
    // Setting HALDRIN_KEEP_REPORT_PDF to a path keeps a copy of the printed file for inspection.
    if (const char* keep = std::getenv("HALDRIN_KEEP_REPORT_PDF"))
        QFile::copy(pdf, keep);
}

TEST_F(LedgerReportTest, AFailedPostIsShownAndThePreviewStaysOpen)
{
    addRows(2);
    Tdm2 module;
    Query& query = *dm2->ADOQuery1;
    query.edit();
    query.fieldByName(u"产品名称"_qs).setText("changed");
    // The memory database refuses the next write with this text, so posting the pending edit
    // fails.
    db->refuseNextWrite = QString("The record is locked");

    runLedgerReport(&owner);
    // The failure is shown exactly once through the recording display. The report stays alive with
    // an open preview that has no pages.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].indexOf("locked"), -1);
    auto* report = owner.findChild<Tqr1*>();
    ASSERT_NE(report, nullptr) << "kept while its preview is open";
    ASSERT_TRUE(report->previewWindow());
    EXPECT_EQ(report->previewWindow()->pageCount(), 0);
    report->previewWindow()->close();
    // Closing the preview schedules the report's deletion. Sending deferred deletes and then
    // processing events lets that deletion happen before the final check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.findChildren<Tqr1*>().empty());
}
