// The hostile inputs of tests/fixtures/hostile that once took seconds or gigabytes: 5,000
// chained formulas opened, saved and viewed; a merge over the whole sheet printed; a
// 40,000-character item printed; a template file of 200,000 nested elements refused.
// peak_rss_mb is the process's peak: run one benchmark alone (--benchmark_filter) to read it
// as that benchmark's.
#include "ProgramFolder.h"
#include "printing/PrintDevice.h"
#include "printing/PrintInvoice.h"
#include "printing/TPrintTemplate.h"
#include "workbook/PrintSheet.h"
#include "workbook/TSheetView.h"
#include "workbook/TWorkbook.h"
#include "exchange/XmlScanner.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {
// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes; the value only grows
// over the process's life.
double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// For its lifetime, points kPrintPdfVariable at out.pdf in a temporary folder and removes the
// variable on destruction. m_dir is built before the constructor body runs, so File() already has
// a folder.
class TPdfTarget {
public:
    TPdfTarget() { qputenv(kPrintPdfVariable, File().toUtf8()); }
    ~TPdfTarget() { qunsetenv(kPrintPdfVariable); }
    QString File() const { return m_dir.filePath(QStringLiteral("out.pdf")); }

private:
    QTemporaryDir m_dir;
};

const QString kChain = HostileFixture(QStringLiteral("wb_formula_chain5000.xlsx"));

void BM_OpenChain5000WithValues(benchmark::State& state)
{
    for (auto _ : state) {
        TWorkbook book;
        book.Open(kChain);
        const TSheetContent content = book.Content();
        // An empty sheet or any value other than "5000" in that cell fails the benchmark, so a
        // fast but wrong open is not reported as a result.
        if (content.cells.empty() || book.Value(10, 1).text != QStringLiteral("5000")) {
            state.SkipWithError("wrong value");
            break;
        }
    }
}
// Runs five timed iterations in each of three repetitions and prints only the aggregates; the
// other benchmarks here use the same shape.
BENCHMARK(BM_OpenChain5000WithValues)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SaveChain5000(benchmark::State& state)
{
    // One folder serves all iterations, so each save writes over the same file.
    QTemporaryDir dir;
    for (auto _ : state) {
        TWorkbook book;
        book.Open(kChain);
        book.SaveAs(dir.filePath(QStringLiteral("chain.xlsx")));
    }
}
BENCHMARK(BM_SaveChain5000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ViewChain5000(benchmark::State& state)
{
    // The same view loads the file in every iteration, so each load replaces what the previous one
    // held.
    TSheetView view;
    for (auto _ : state)
        if (!view.LoadFile(kChain)) {
            state.SkipWithError(view.ErrorText().toStdString().c_str());
            break;
        }
}
BENCHMARK(BM_ViewChain5000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PrintMergeOverTheWholeSheet(benchmark::State& state)
{
    TPdfTarget pdf;
    const QString file = HostileFixture(QStringLiteral("wb_merge_A1-XFD1048576_print.xlsx"));
    for (auto _ : state)
        PrintSheet(file, nullptr);
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_PrintMergeOverTheWholeSheet)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_PrintFortyThousandCharacterItem(benchmark::State& state)
{
    TPrintTemplate t;
    QFile f(HostileFixture(QStringLiteral("tpl_print_long_disname_40k.xml")));
    QString error;
    if (!t.LoadFromXML(f, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    TPdfTarget pdf;
    PrintTestPage(t, 0, 0, &error);  // the fonts load once, as for the first invoice
    for (auto _ : state)
        if (!PrintTestPage(t, 0, 0, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
}
BENCHMARK(BM_PrintFortyThousandCharacterItem)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_RefuseTemplateOf200000NestedElements(benchmark::State& state)
{
    // The document is built once, outside the timing: 200,000 nested opening tags followed by
    // their closings.
    QByteArray nested = "<?xml version=\"1.0\" encoding=\"gb2312\"?><InvoiceTemplate>";
    nested += QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000) + "</InvoiceTemplate>";
    for (auto _ : state) {
        // Each iteration gets a new buffer over the same bytes, so each load starts from the
        // beginning.
        QBuffer buffer(&nested);
        TPrintTemplate t;
        QString error;
        // The run fails unless loading is refused with the depth error; a successful load counts
        // as a failure too.
        if (t.LoadFromXML(buffer, &error) || !error.startsWith(QStringLiteral("元素嵌套超过"))) {
            state.SkipWithError("not refused for its depth");
            break;
        }
    }
}
BENCHMARK(BM_RefuseTemplateOf200000NestedElements)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// Scans a document to its end; the error it is refused with, if any.
QString ScanWhole(QByteArray& document)
{
    QBuffer buffer(&document);
    buffer.open(QIODevice::ReadOnly);
    TXmlScanner scanner(buffer, qint64(1) << 31);
    try {
        // Reads tokens until Eof. An EXmlFormat thrown on the way ends the scan and its text is
        // returned, so an empty result means the whole document was accepted.
        while (scanner.Next() != TXmlScanner::TToken::Eof) {
        }
    } catch (const EXmlFormat& e) {
        return e.Text();
    }
    return {};
}

// One row of 40,000 prefixed attributes, the last a repeat of the first under another prefix.
void BM_ScanRowOf40000PrefixedAttributes(benchmark::State& state)
{
    // Both prefixes are bound to the same namespace name, so y:a0 and z:a0 are one attribute under
    // namespace rules. The scan can report the repeat only once it reaches the last attribute.
    QByteArray row = "<xml xmlns:z='#RowsetSchema' xmlns:y='#RowsetSchema'><z:row";
    for (int i = 0; i < 40000; ++i)
        row += " z:a" + QByteArray::number(i) + "='1'";
    row += " y:a0='1'/></xml>";
    for (auto _ : state) {
        if (!ScanWhole(row).startsWith(QStringLiteral("属性y:a0重复"))) {
            state.SkipWithError("the repeat was not found");
            break;
        }
    }
}
BENCHMARK(BM_ScanRowOf40000PrefixedAttributes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// 100,000 rows under 40,000 namespace declarations, their own prefix declared first.
void BM_Scan100000RowsUnder40000Bindings(benchmark::State& state)
{
    // Declares forty thousand prefixes p0..p39999 on the root besides z. Every row uses z, and the
    // scan must accept all 100,000 rows.
    QByteArray rows = "<xml xmlns:z='#RowsetSchema'";
    for (int i = 0; i < 40000; ++i)
        rows += " xmlns:p" + QByteArray::number(i) + "='u:" + QByteArray::number(i) + "'";
    rows += "><rs:data xmlns:rs='urn:schemas-microsoft-com:rowset'>" + QByteArray("<z:row a='1'/>").repeated(100000) +
            "</rs:data></xml>";
    for (auto _ : state) {
        if (!ScanWhole(rows).isEmpty()) {
            state.SkipWithError("refused");
            break;
        }
    }
}
BENCHMARK(BM_Scan100000RowsUnder40000Bindings)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
}  // namespace
