// Generating the ledger report's preview from the ledger query over the big
// ledger file: the first 10,000 rows, then all of them. Prints pages per
// second and the process's memory.
//
//   build/release/bench/report_preview_bench

#include "bench/big_ledger_copy.h"
#include "report/report.h"
#include "store/dm.h"

#include <QApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

// The first `limit` rows of a row source.
class FirstRows : public reporting::RowSource {
public:
    FirstRows(reporting::RowSource& rows, int limit) : rows_(rows), limit_(limit) {}
    bool isOpen() const override { return rows_.isOpen(); }
    void first() override
    {
        rows_.first();
        read_ = 0;
    }
    void next() override
    {
        rows_.next();
        ++read_;
    }
    bool eof() const override { return read_ >= limit_ || rows_.eof(); }
    int recordCount() const override { return std::min(limit_, rows_.recordCount()); }
    QString displayText(const QString& field) const override { return rows_.displayText(field); }

private:
    reporting::RowSource& rows_;
    int limit_;
    int read_ = 0;
};

long megabytes(long kilobytes) { return kilobytes / 1024; }

long residentKilobytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void measure(reporting::RowSource& ledger, int limit)
{
    FirstRows rows(ledger, limit);
    reporting::Report report(ledgerReportLayout(), rows);
    // Counts the pages once generated, then closes the preview.
    int pages = 0;
    QObject::connect(&report, &reporting::Report::previewOpened, [&](reporting::PreviewWindow* w) {
        QObject::connect(w, &reporting::PreviewWindow::generationFinished, w, [&pages, w] {
            pages = w->pageCount();
            QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
        });
    });
    const long before = residentKilobytes();
    const auto start = std::chrono::steady_clock::now();
    report.preview();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%7d rows: %5d pages in %7.1f ms  %8.0f pages/s  %8.0f rows/s  "
                "resident before %ld MB, peak %ld MB\n",
                rows.recordCount(), pages, seconds * 1e3, pages / seconds,
                rows.recordCount() / seconds, megabytes(before), megabytes(peakKilobytes()));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    // The module opens its file for writing: work on a copy.
    QTemporaryDir folder;
    const QString copy = copyBigLedgerInto(folder);
    if (copy.isEmpty()) return 1;

    Tdm2 module;
    DatasetRows ledger(*module.ADOQuery1);
    std::printf("ledger query: %d rows; resident %ld MB\n", module.ADOQuery1->recordCount(),
                megabytes(residentKilobytes()));
    measure(ledger, 10'000);
    measure(ledger, 100'000);
    return 0;
}
