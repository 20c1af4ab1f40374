// The actions of a large dealer at 100,000 and at 1,000,000 invoices, each beside its floor: the
// bare SQL or I/O the action cannot avoid, run in the same program on the same database. The
// databases are generated once (ScaleData.h) and copied into a program folder per run; the
// summary at the end pairs every action with its floor.
//
//   build/bench/scale_bench                              both sizes (the first run generates them)
//   build/bench/scale_bench --benchmark_filter=/100000/  one size
//
// The blank run and the issue also run on the one-code layout (ScaleData.h), as a second
// argument 1: BM_BlankRun/1000000/1.
#include "ProgramFolder.h"
#include "ScaleData.h"
#include "ScriptedDialogs.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include "core/TADODB.h"
#include "core/TextCodec.h"
#include "core/WholeFile.h"
#include "exchange/DeclarationXml.h"
#include "invoices/InvoiceStatements.h"
#include "invoices/ListGrid.h"
#include "invoices/TframeInput.h"
#include "invoices/TfrmQrySale.h"
#include "invoices/TfrmWKJFPGL.h"
#include "printing/PrintInvoice.h"
#include "reports/SaleList.h"
#include "reports/TfrmExportSaleData.h"
#include "reports/TfrmImportSaleData.h"
#include "reports/TfrmMKICData.h"
#include "reports/TfrmMKInvReport.h"
#include "workbook/TSheetView.h"
#include "workbook/TWorkbook.h"
#include "workbook/WorkbookPackage.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <pugixml.hpp>

namespace {
using scale::kBusyMonth;
using scale::kListMonth;
using scale::TRollLayout;

// One program folder per size, holding a copy of the cached database for this run. Benchmarks
// that write undo what they wrote, so that the next one finds the generated data.
struct TScaleFolder {
    // The benchmark size this folder's database was generated for.
    int size;
    // Holds the copied database and the print template; one folder exists per size and layout for
    // the whole run.
    TTestProgramFolder folder;
    TScaleFolder(int n, TRollLayout layout) : size(n)
    {
        const QString cached = scale::CachedDatabase(n, layout);
        // QFile::copy does not overwrite, so any database already in the folder is removed first.
        QFile::remove(folder.DatabaseFile());
        if (!QFile::copy(cached, folder.DatabaseFile()))
            throw std::runtime_error("cannot copy the cached database");
        QFile tpl(QStringLiteral(TALLYRA_RESOURCES_DIR "/PrintTemplate.xml"));
        // The template is copied only when the resource can be read; otherwise the folder goes
        // without it.
        if (tpl.open(QIODevice::ReadOnly))
            folder.WriteFile(QStringLiteral("PrintTemplate.xml"), tpl.readAll());
    }
};

// Emptied before main returns: the folders' clean-up uses the context's own statics.
std::map<std::pair<int, TRollLayout>, std::unique_ptr<TScaleFolder>>& Folders()
{
    // Keyed by size and layout, so each pair's database is copied once per run, and its changes
    // are seen by every later benchmark on it.
    static std::map<std::pair<int, TRollLayout>, std::unique_ptr<TScaleFolder>> folders;
    return folders;
}

TScaleFolder& Folder(int size, TRollLayout layout)
{
    // operator[] adds an empty pointer on first use, which the next line fills.
    auto& f = Folders()[{size, layout}];
    if (!f)
        f = std::make_unique<TScaleFolder>(size, layout);
    return *f;
}

// The context on the size's folder at a given time, for one benchmark.
struct TContext {
    TScaleFolder& f;
    // Sets the folder before InitGlobals, so the globals open this copy of the database; the clock
    // returns now for every call during the benchmark.
    TContext(int size, const QDateTime& now = FixedNow(), TRollLayout layout = TRollLayout::CodePerMonth)
        : f(Folder(size, layout))
    {
        SetClock([now] { return now; });
        SetProgramFolder(f.folder.Path());
        InitGlobals();
    }
    // Frees the globals and puts back the FixedNow clock that main installs, so the next benchmark
    // starts from the same state.
    ~TContext()
    {
        FreeGlobals();
        SetClock([] { return FixedNow(); });
    }
    QString File(const QString& relative) const { return f.folder.File(relative); }
};

// A day in the month after monthIndex: the windows then work on that month.
QDateTime After(int monthIndex) { return QDateTime(QDate(2025, 3, 5).addMonths(monthIndex + 1), QTime(10, 0)); }

// The query is forward-only, so Qt does not keep earlier rows; a failing statement throws with the
// database's error text.
QSqlQuery Open(const QString& sql, const TParams& params = {})
{
    QSqlQuery q(DataBase->Connection());
    q.setForwardOnly(true);
    if (!DataBase->Execute(q, sql, params))
        throw std::runtime_error(DataBase->LastErrorText().toStdString());
    return q;
}

// Steps every row of the statement reading every value; the number of rows.
int Walk(const QString& sql, const TParams& params = {})
{
    // Passes every column of every row through DoNotOptimize, so the values are actually fetched
    // and converted; finish releases the statement before the next query.
    QSqlQuery q = Open(sql, params);
    const int fields = q.record().count();
    int n = 0;
    while (q.next()) {
        ++n;
        for (int i = 0; i < fields; ++i)
            benchmark::DoNotOptimize(q.value(i));
    }
    q.finish();
    return n;
}

// Each benchmark given Sizes runs once at 100,000 and once at 1,000,000, timed in milliseconds.
void Sizes(benchmark::internal::Benchmark* b) { b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond); }

// Both sizes on both roll layouts; the second argument is 1 for the one-code layout.
void SizesAndLayouts(benchmark::internal::Benchmark* b)
{
    // Gives four runs: 100,000 and 1,000,000, each with layout 0 (one code per month) and layout 1
    // (one code per point).
    for (int size : {100000, 1000000})
        for (int layout : {0, 1})
            b->Args({size, layout});
    b->Unit(benchmark::kMillisecond);
}

// Reads the second benchmark argument; a nonzero value selects the one-code layout.
TRollLayout Layout(const benchmark::State& state) { return state.range(1) ? TRollLayout::OneCode : TRollLayout::CodePerMonth; }

// --- The invoice list of the 10k month ------------------------------------------------------

void BM_SaleList(benchmark::State& state)
{
    TContext c(int(state.range(0)));
    int n = 0;
    for (auto _ : state)
        n = MakeSaleList(c.File(QStringLiteral("报表/")), QStringLiteral("list.xlsx"), scale::MonthKey(kListMonth), true);
    // The count comes from the last iteration; every iteration makes the same list.
    state.counters["rows"] = n;
}
BENCHMARK(BM_SaleList)->Apply(Sizes)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SaleListFloor(benchmark::State& state)
{
    TContext c(int(state.range(0)));
    int n = 0;
    // Makes the same selection the list makes: states "0" and "2" of the statement month. Each
    // point issues 1,000 invoices there, 93 in each hundred in those states, so the floor reads
    // 9,300 rows at either size.
    for (auto _ : state)
        n = Walk(QStringLiteral("select fpdm,fphm,SCCJ,cpxh,cjhm,jwjehj from SaleDetail where (fpzt='0' or fpzt='2') and "
                                "substr(kprq,1,7)=:month order by fpdm,fphm,kprq"),
                 {{QStringLiteral("month"), scale::MonthKey(kListMonth)}});
    state.counters["rows"] = n;
}
BENCHMARK(BM_SaleListFloor)->Apply(Sizes)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// --- The declaration file of the 10k month --------------------------------------------------

void BM_Declaration(benchmark::State& state)
{
    TContext c(int(state.range(0)));
    // The scripted dialogs answer any message box the window raises, so no run waits for input.
    TScriptedDialogs dialogs;
    TfrmMKICData window;
    window.show();
    // The window is shown once; each iteration writes the declaration again, and a false return
    // fails the benchmark.
    for (auto _ : state)
        if (!window.WriteDeclarationXml()) {
            state.SkipWithError("the declaration was not written");
            break;
        }
}
BENCHMARK(BM_Declaration)->Apply(Sizes)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_DeclarationFloor(benchmark::State& state)
{
    TContext c(int(state.range(0)));
    int n = 0;
    // Uses the same statement and parameters as the window's declaration, for the statement month.
    for (auto _ : state)
        n = Walk(DeclarationStatement(), {{QStringLiteral("normal"), QStringLiteral("0")},
                                          {QStringLiteral("negative"), QStringLiteral("2")},
                                          {QStringLiteral("month"), scale::MonthKey(kListMonth)}});
    state.counters["rows"] = n;
}
BENCHMARK(BM_DeclarationFloor)->Apply(Sizes)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// --- The issuing-record query of the 50k month, all states ----------------------------------

const QDate kBusyFirst(2026, 1, 1);
// The busy month's first and last days bound the query.
const QDate kBusyLast(2026, 1, 31);

void BM_SalesQuery(benchmark::State& state)
{
    TContext c(int(state.range(0)));
    TfrmQrySale window;
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();  // exposed, so that a repaint paints
    window.dtpStart->setDate(kBusyFirst);
    window.dtpEnd->setDate(kBusyLast);
    // Status index 5 is the one the floor passes to SalesStatement, so both read the same rows.
    window.cmbZT->setCurrentIndex(5);
    for (auto _ : state) {
        window.btnQry->click();
        // The repaint is timed as well, so painting the new rows is part of the action.
        window.dbgSale->viewport()->repaint();
    }
    // The busy month holds 20,000 invoices of point 1 and 30,000 of the others, 50,000 in all, so
    // any other count fails the run.
    if (window.Panel3->text() != QStringLiteral("  共查询到50000条记录!"))
        state.SkipWithError(qPrintable(QStringLiteral("the query did not list the month: ") + window.Panel3->text()));
}
BENCHMARK(BM_SalesQuery)->Apply(Sizes)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// The grid's fields of every row once, in the order shown.
void BM_SalesQueryFloor(benchmark::State& state)
{
    TContext c(int(state.range(0)));
    // Builds the grid's statement with the same arguments as the window's controls: the busy
    // month, status 5 and two empty filters.
    const TStatement statement = SalesStatement(kBusyFirst, kBusyLast, 5, QString(), QString());
    QStringList fields;
    for (const TGridColumn& column : SaleColumns())
        fields << column.field;
    int n = 0;
    // Only reading the rows is timed; the statement and the field list are made once.
    for (auto _ : state)
        n = Walk(statement.SelectOf(fields), statement.Params);
    state.counters["rows"] = n;
}
BENCHMARK(BM_SalesQueryFloor)->Apply(Sizes)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// --- The monthly statement: 10 points, 500 ranges, the opening ranges without a code ---------

void BM_Statement(benchmark::State& state)
{
    TContext c(int(state.range(0)));
    TScriptedDialogs dialogs;
    // Held by a unique_ptr so that the window can be destroyed before the clean-up below.
    auto window = std::make_unique<TfrmMKInvReport>();
    window->show();
    for (auto _ : state) {
        // Once a report file exists, a Yes answer is queued before each click.
        if (QFileInfo::exists(window->ReportFile))
            dialogs.Answer(mbYes);
        window->btnMakeRep->click();
    }
    // The last dialog must be the success text followed by the report's name.
    if (dialogs.Shown().empty() || dialogs.Shown().back().text != QStringLiteral("成功生成") + window->edtRepName->text())
        state.SkipWithError("the statement was not made");
    // Counts the qmkc rows of the month after the statement month, which the generated data has
    // none of. They are deleted at the end, so the next repetition and the floor see only the
    // generated data.
    state.counters["carried"] = DataBase->Scalar(QStringLiteral("select count(*) from qmkc where ssrq='2026-03'")).toDouble();
    window->close();
    window.reset();
    DataBase->Run(QStringLiteral("delete from qmkc where ssrq='2026-03'"));
}
BENCHMARK(BM_Statement)->Apply(Sizes)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// The statement's own SQL: for every point its ranges, and for every range the three
// movements, the received copies of a roll and the largest number touched.
void BM_StatementFloor(benchmark::State& state)
{
    // For each point, the opening ranges from qmkc come first, then the rolls received in the
    // statement month from fpkcxx. Every range then runs the three movement queries and the
    // largest-number query, and only received rolls also sum their received copies. With the
    // generated data, each point has 25 opening ranges and 25 rolls received in the month, which
    // makes 500 ranges over the ten points.
    TContext c(int(state.range(0)));
    const QString month = scale::MonthKey(kListMonth);
    const char* const movements[] = {"(fpzt='0' or fpzt='2')", "fpzt='3'", "(fpzt='1' or fpzt='4')"};
    int ranges = 0;
    for (auto _ : state) {
        ranges = 0;
        // Reads all the points before the per-point queries run on the same connection.
        QStringList points;
        for (QSqlQuery q = Open(QStringLiteral("select distinct kpdName from fpkcxx order by kpdName")); q.next();)
            points << q.value(0).toString();
        for (const QString& point : points) {
            struct TRange {
                QString code, first, last;
            };
            std::vector<TRange> list;
            const TParams pm{{QStringLiteral("month"), month}, {QStringLiteral("point"), point}};
            for (QSqlQuery q =
                     Open(QStringLiteral("select qzhm,fs from qmkc where ssrq=:month and kpdName=:point order by ssrq,qzhm"), pm);
                 q.next();) {
                const QString qzhm = q.value(0).toString();
                // Without a ':', indexOf gives −1 and mid(0) keeps the whole text, so a bare
                // "first-last" range still splits into first and last.
                const QString numbers = qzhm.mid(qzhm.indexOf(u':') + 1);
                // The code is the part before ':', or empty for the statement month's opening
                // ranges.
                list.push_back({qzhm.contains(u':') ? qzhm.left(qzhm.indexOf(u':')) : QString(), numbers.section(u'-', 0, 0),
                                numbers.section(u'-', 1)});
            }
            // Entries before this index are opening ranges; the rest are received rolls.
            const size_t opening = list.size();
            for (QSqlQuery q = Open(QStringLiteral("select fphmq,fphmz,dqhm,fpdm from fpkcxx where substr(lyrq,1,7)=:month and "
                                                   "kpdName=:point order by lyrq,fpdm,fphmq,fphmz"),
                                    pm);
                 q.next();)
                list.push_back({q.value(3).toString(), q.value(0).toString(), q.value(1).toString()});
            for (size_t i = 0; i < list.size(); ++i) {
                const TRange& r = list[i];
                const bool code = !r.code.isEmpty();
                TParams p = pm;
                p.insert(QStringLiteral("first"), r.first);
                p.insert(QStringLiteral("last"), r.last);
                if (code)
                    p.insert(QStringLiteral("code"), r.code);
                // A range without a code is matched on point and numbers alone, across every code.
                const QString codeClause = code ? QStringLiteral(" and fpdm=:code") : QString();
                // Only received rolls have copies to sum, so opening ranges skip this query.
                if (i >= opening)
                    Walk(QStringLiteral("select sum(lyfs) from fpkcxx where substr(lyrq,1,7)=:month and kpdName=:point and "
                                        "fphmq>=:first and fphmz<=:last and fpdm=:code"),
                         p);
                for (const char* m : movements)
                    Walk(QStringLiteral(
                             "select fphm from SaleDetail where %1 and substr(kprq,1,7)=:month and kpdName=:point%2 and "
                             "fphm>=:first and fphm<=:last order by fphm")
                             .arg(QLatin1String(m), codeClause),
                         p);
                Walk(QStringLiteral("select max(fphm) from SaleDetail where substr(kprq,1,7)=:month and kpdName=:point and "
                                    "fphm>=:first%1 and fphm<=:last")
                         .arg(codeClause),
                     p);
                ++ranges;
            }
        }
    }
    // Reports the last iteration's count; each iteration recounts from zero.
    state.counters["ranges"] = ranges;
}
BENCHMARK(BM_StatementFloor)->Apply(Sizes)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// --- 1,000 blank numbers of the head point's open roll -------------------------------------

// The open roll back as generated, and the numbers registered taken away.
void ResetOpenRoll(TRollLayout layout)
{
    // The generated invoices never reach this month, so the rows dated at or after it are the ones
    // the benchmarks issued.
    DataBase->Run(QStringLiteral("delete from SaleDetail where kprq >= '2026-03'"));
    // The open roll is the only roll under its code that starts at 00000001. Under OneCode, the
    // other rolls of that code start later; under CodePerMonth, the month rolls have other codes.
    // The roll is set back to its first number with every copy left.
    DataBase->Run(QStringLiteral("update fpkcxx set dqhm=fphmq, syfs=lyfs where fpdm=:code and fphmq='00000001'"),
                  {{QStringLiteral("code"), scale::OpenRollCode(0, layout)}});
}

// Only the click is timed. Building the window, typing the end number 00001000 and queuing a Yes
// happen with timing paused, and so do the check and the reset.
void BM_BlankRun(benchmark::State& state)
{
    const TRollLayout layout = Layout(state);
    TContext c(int(state.range(0)), FixedNow(), layout);
    TScriptedDialogs dialogs;
    ResetOpenRoll(layout);
    for (auto _ : state) {
        state.PauseTiming();
        dialogs.Clear();
        auto window = std::make_unique<TfrmWKJFPGL>();
        window->show();
        window->edtEFPHM->setText(QStringLiteral("00001000"));
        dialogs.Answer(mbYes);
        state.ResumeTiming();

        window->btnBlank->click();

        state.PauseTiming();
        // The second dialog text must report the range 00000001-00001000 as stored.
        if (dialogs.Texts().value(1) != QStringLiteral("作废00000001-00001000成功！")) {
            state.SkipWithError(qPrintable(QStringLiteral("the run was not stored: ") + dialogs.Texts().join(u'|')));
            break;
        }
        window.reset();
        // Each iteration starts from the roll as generated, without the previous run's rows.
        ResetOpenRoll(layout);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BlankRun)->Apply(SizesAndLayouts)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// The same rows inserted and the roll moved a number at a time by its row id, in one
// transaction.
void BM_BlankRunFloor(benchmark::State& state)
{
    const TRollLayout layout = Layout(state);
    TContext c(int(state.range(0)), FixedNow(), layout);
    ResetOpenRoll(layout);
    const QString code = scale::OpenRollCode(0, layout);
    // The head point's open roll is looked up once, and the updates address it by rowid.
    const qint64 roll =
        DataBase
            ->Scalar(QStringLiteral("select rowid from fpkcxx where fpdm=:code and fphmq='00000001' and kpdName=:p"),
                     {{QStringLiteral("code"), code}, {QStringLiteral("p"), scale::kHead}})
            .toLongLong();
    for (auto _ : state) {
        // All 1,000 inserts and roll updates run in one transaction, each number a row in state
        // "1". For k = 1, the row gets "00000001" and the roll moves to "00000002" with one fewer
        // left.
        DataBase->RunInTransaction([&] {
            QSqlQuery insert(DataBase->Connection());
            insert.prepare(QStringLiteral(
                "insert into "
                "SaleDetail(kprq,fpdm,fphm,fpzt,saleName,saleAdd,saleTel,saleTaxID,saleBank,saleAcount,saleMan,kpdName) "
                "values(:kprq,:fpdm,:fphm,:fpzt,:saleName,:saleAdd,:saleTel,:saleTaxID,:saleBank,:saleAcount,:saleMan,:"
                "kpdName)"));
            QSqlQuery advance(DataBase->Connection());
            advance.prepare(QStringLiteral("update fpkcxx set dqhm=:next, syfs=syfs-1 where rowid=:roll"));
            for (int k = 1; k <= 1000; ++k) {
                const QString no = QStringLiteral("%1").arg(k, 8, 10, QLatin1Char('0'));
                insert.bindValue(QStringLiteral(":kprq"), DateTimeText(Now()));
                insert.bindValue(QStringLiteral(":fpdm"), code);
                insert.bindValue(QStringLiteral(":fphm"), no);
                insert.bindValue(QStringLiteral(":fpzt"), QStringLiteral("1"));
                // Every seller column gets the company name, since the floor measures the writes,
                // not their values.
                for (const char* f : {":saleName", ":saleAdd", ":saleTel", ":saleTaxID", ":saleBank", ":saleAcount", ":saleMan"})
                    insert.bindValue(QLatin1String(f), CorpInfo.corpName);
                insert.bindValue(QStringLiteral(":kpdName"), CorpInfo.kpdName);
                insert.exec();
                advance.bindValue(QStringLiteral(":next"), QStringLiteral("%1").arg(k + 1, 8, 10, QLatin1Char('0')));
                advance.bindValue(QStringLiteral(":roll"), roll);
                advance.exec();
            }
        });
        state.PauseTiming();
        // The reset runs with timing paused, as in BM_BlankRun.
        ResetOpenRoll(layout);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BlankRunFloor)->Apply(SizesAndLayouts)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// --- Issuing one invoice (not in the table: it must not get slower) -------------------------

void BM_Issue(benchmark::State& state)
{
    const TRollLayout layout = Layout(state);
    TContext c(int(state.range(0)), FixedNow(), layout);
    ResetOpenRoll(layout);
    // Sends the printout to invoice.pdf in the folder.
    qputenv("TALLYRA_PRINT_PDF", c.File(QStringLiteral("invoice.pdf")).toUtf8());
    TScriptedDialogs dialogs;
    auto frame = std::make_unique<TframeInput>();
    int car = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame->InitInvoice();
        // The counter makes the engine and chassis numbers new for each invoice: car = 3 gives
        // "B3", and "LFV" followed by 3 padded to 14 digits.
        ++car;
        frame->edtGHDW->setText(QStringLiteral("广州某某贸易有限公司"));
        frame->edtGHDWID->setText(QStringLiteral("44010119900101123X"));
        frame->edtFDJH->setEditText(QStringLiteral("B%1").arg(car));
        frame->edtCJHM->setText(QStringLiteral("LFV%1").arg(car, 14, 10, QChar(u'0')));
        frame->edtDJ->setText(QStringLiteral("123456.00"));
        frame->edtJWFY1->setText(QStringLiteral("上牌"));
        frame->edtJWJE1->setText(QStringLiteral("500.00"));
        dialogs.Clear();
        // The prompt for the invoice number is answered with the number the frame shows.
        dialogs.AnswerInput(frame->stFPHM->text());
        state.ResumeTiming();
        // As "存盘打印" runs it: the checks, then the transaction.
        if (!frame->CheckInput(QStringLiteral("0")) || !frame->SaveAndPrint(QStringLiteral("0"))) {
            state.SkipWithError("the issue failed");
            break;
        }
    }
    // The frame is destroyed before the reset, so the open roll and the issued rows are put back
    // for later benchmarks.
    frame.reset();
    ResetOpenRoll(layout);
}
BENCHMARK(BM_Issue)->Apply(SizesAndLayouts)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

// --- Start-up, and its check of the database's tables alone (not in the table: the check must
// add under 5 ms) --------------------------------------------------------------------------------

void BM_StartUp(benchmark::State& state)
{
    // Uses the folder directly rather than TContext, so only InitGlobals is timed and the clock
    // stays as main set it.
    TScaleFolder& f = Folder(int(state.range(0)), TRollLayout::CodePerMonth);
    SetProgramFolder(f.folder.Path());
    for (auto _ : state) {
        InitGlobals();
        state.PauseTiming();
        // FreeGlobals runs with timing paused, so each timed InitGlobals starts from nothing.
        FreeGlobals();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUp)->Apply(Sizes)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SchemaCheck(benchmark::State& state)
{
    TContext c(int(state.range(0)));
    for (auto _ : state) {
        // An empty result from MissingSchema means no part of the schema is absent; anything else
        // fails the run.
        if (!MissingSchema(DataBase->Handle()).isEmpty()) {
            state.SkipWithError("the database is short of the schema");
            break;
        }
    }
}
BENCHMARK(BM_SchemaCheck)->Apply(Sizes)->Iterations(100)->Repetitions(3)->ReportAggregatesOnly(true);

// --- The sales list exported: 20,000 rows, and 100,000 at 1,000,000 --------------------------

struct TExportCase {
    int point;
    int month;
};
// 20,000 rows mean point 1's busy month; any other count means point 2's month of 100,000, which
// exists only at 1,000,000.
TExportCase ExportCase(int rows) { return rows == 20000 ? TExportCase{1, kBusyMonth} : TExportCase{2, scale::kBigExportMonth}; }

// The path depends only on the row count, so BM_Export, its floor and BM_Import all find the same
// file.
QString ExportFile(const TContext& c, int rows) { return c.File(QStringLiteral("export-%1.xml").arg(rows)); }

void BM_Export(benchmark::State& state)
{
    const int rows = int(state.range(1));
    const TExportCase e = ExportCase(rows);
    // The clock stands in the month after the exported one, so the window works on that month.
    TContext c(int(state.range(0)), After(e.month));
    // Set after TContext's InitGlobals, so the export runs as the chosen point; CorpInfo.flag is
    // changed as well.
    CorpInfo.kpdName = scale::Point(e.point);
    CorpInfo.flag = QStringLiteral("否");
    TScriptedDialogs dialogs;
    TfrmExportSaleData window;
    window.show();
    for (auto _ : state) {
        window.QuerySales();
        window.edtPath->setText(ExportFile(c, rows));
        window.ExportToFile();
        // Success is read from the last dialog text.
        if (dialogs.Texts().constLast() != QStringLiteral("导出数据成功！！")) {
            state.SkipWithError("the list was not exported");
            break;
        }
    }
    // Reports the size of the last iteration's file, which the floor writes again.
    state.counters["bytes"] = static_cast<double>(QFileInfo(ExportFile(c, rows)).size());
}
BENCHMARK(BM_Export)
    ->Args({100000, 20000})
    ->Args({1000000, 20000})
    ->Args({1000000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The list's rows read and a file of the exported size written.
void BM_ExportFloor(benchmark::State& state)
{
    const int rows = int(state.range(1));
    const TExportCase e = ExportCase(rows);
    TContext c(int(state.range(0)), After(e.month));
    QFile exported(ExportFile(c, rows));
    // The file comes from BM_Export, registered earlier; without it, the floor has no size to
    // write.
    if (!exported.open(QIODevice::ReadOnly)) {
        state.SkipWithError("run BM_Export first");
        return;
    }
    const QByteArray bytes = exported.readAll();
    int n = 0;
    for (auto _ : state) {
        n = Walk(QStringLiteral("select * from SaleDetail where kpdName = :point and substr(kprq,1,7) = :month"),
                 {{QStringLiteral("point"), scale::Point(e.point)}, {QStringLiteral("month"), scale::MonthKey(e.month)}});
        // Writes the exported bytes again, so the floor's file has the action's size.
        SaveWholeFile(c.File(QStringLiteral("floor.xml")), [&](QIODevice& f) { return f.write(bytes) == bytes.size(); });
    }
    state.counters["rows"] = n;
}
BENCHMARK(BM_ExportFloor)
    ->Args({100000, 20000})
    ->Args({1000000, 20000})
    ->Args({1000000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// --- That list imported at the head point, its rows taken away first ------------------------

qint64 PeakKb()
{
    // VmHWM is the peak resident size in kB; 0 is returned when the line is missing.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    return 0;
}

qint64 ResetPeak()
{
    malloc_trim(0);  // freed memory would be taken again without raising the peak
    // Writing 5 to clear_refs resets the peak resident size to the current one, so VmHWM
    // afterwards measures only what follows.
    std::ofstream("/proc/self/clear_refs") << "5";
    // Returns the current resident size in kB, the baseline for PeakKb.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return 0;
}

void DeleteExported(const TExportCase& e)
{
    DataBase->Run(QStringLiteral("delete from SaleDetail where kpdName = :point and substr(kprq,1,7) = :month"),
                  {{QStringLiteral("point"), scale::Point(e.point)}, {QStringLiteral("month"), scale::MonthKey(e.month)}});
}

// The exported rows kept aside on the connection, and put back whatever the import did. The
// temporary table goes with the connection (a statement the window left active would refuse
// the drop).
struct TKeptRows {
    TExportCase e;
    QString table;
    explicit TKeptRows(const TExportCase& c) : e(c)
    {
        // Gives each instance a new name, since an earlier table stays on the connection until it
        // closes.
        static int count = 0;
        table = QStringLiteral("temp.kept%1").arg(++count);
        DataBase->Run(QStringLiteral("create table %1 as select * from SaleDetail where kpdName = :point and "
                                     "substr(kprq,1,7) = :month")
                          .arg(table),
                      {{QStringLiteral("point"), scale::Point(e.point)}, {QStringLiteral("month"), scale::MonthKey(e.month)}});
    }
    ~TKeptRows()
    {
        try {
            DeleteExported(e);
            DataBase->Run(QStringLiteral("insert into SaleDetail select * from %1").arg(table));
        } catch (const ETallyraError& error) {
            std::fprintf(stderr, "the exported rows were not put back: %s\n", qPrintable(error.Text()));
        }
    }
};

void BM_Import(benchmark::State& state)
{
    const int rows = int(state.range(1));
    const TExportCase e = ExportCase(rows);
    TContext c(int(state.range(0)));
    QFile exported(ExportFile(c, rows));
    if (!exported.open(QIODevice::ReadOnly)) {
        state.SkipWithError("run BM_Export first");
        return;
    }
    const QByteArray list = exported.readAll();
    // Builds the file name from the month key's year and month and the point's name.
    const QString name = QStringLiteral("%1年%2月%3销售清单.xml")
                             .arg(scale::MonthKey(e.month).left(4), scale::MonthKey(e.month).mid(5), scale::Point(e.point));
    // The rows are kept aside before the window exists. kept is destroyed after the window and the
    // dialogs, so the rows are restored last.
    TKeptRows kept(e);
    TScriptedDialogs dialogs;
    TfrmImportSaleData window;
    window.show();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration removes the point's month before importing it again, so the import
        // inserts every row.
        DeleteExported(e);
        c.f.folder.WriteFile(name, list);
        window.edtPath->setText(c.File(name));
        // The peak is reset just before the timed part, so the difference is the import's own
        // growth.
        const qint64 before = ResetPeak();
        state.ResumeTiming();
        window.LoadFile();
        window.SaveSales();
        state.PauseTiming();
        // Converts the kilobytes over the baseline to megabytes; the largest value over the
        // iterations is reported.
        peak = std::max(peak, (PeakKb() - before) / 1024.0);
        if (dialogs.Texts().constLast() != QStringLiteral("保存销售数据成功!")) {
            state.SkipWithError(qPrintable(QStringLiteral("the list was not stored: ") + dialogs.Texts().join(u'|')));
            break;
        }
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_Import)
    ->Args({100000, 20000})
    ->Args({1000000, 20000})
    ->Args({1000000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The file read and parsed as XML, and its rows inserted by a prepared statement.
void BM_ImportFloor(benchmark::State& state)
{
    const int rows = int(state.range(1));
    const TExportCase e = ExportCase(rows);
    TContext c(int(state.range(0)));
    TKeptRows kept(e);
    // Reads the kept rows into memory once, in column order, to be inserted as they were.
    std::vector<std::vector<QVariant>> stored;
    for (QSqlQuery q = Open(QStringLiteral("select * from ") + kept.table); q.next();) {
        std::vector<QVariant> row;
        for (int i = 0; i < q.record().count(); ++i)
            row.push_back(q.value(i));
        stored.push_back(std::move(row));
    }
    const QString file = ExportFile(c, rows);
    // stored.front() below needs at least one row.
    if (stored.empty()) {
        state.SkipWithError("no rows to import");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        DeleteExported(e);
        state.ResumeTiming();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        pugi::xml_document doc;
        // Parses the document and then drops it; only its parsing counts, as the rows come from
        // memory.
        if (!doc.load_buffer(bytes.constData(), size_t(bytes.size()))) {
            state.SkipWithError("run BM_Export first");
            break;
        }
        DataBase->RunInTransaction([&] {
            QSqlQuery insert(DataBase->Connection());
            // Builds one placeholder per column of the kept rows; values are bound by position.
            QString marks = QStringLiteral("?");
            for (size_t i = 1; i < stored.front().size(); ++i)
                marks += QStringLiteral(",?");
            insert.prepare(QStringLiteral("insert into SaleDetail values(") + marks + u')');
            for (const auto& row : stored) {
                for (size_t i = 0; i < row.size(); ++i)
                    insert.bindValue(int(i), row[i]);
                insert.exec();
            }
        });
    }
    state.counters["rows"] = double(stored.size());
}
BENCHMARK(BM_ImportFloor)
    ->Args({100000, 20000})
    ->Args({1000000, 20000})
    ->Args({1000000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// --- The list of the 50k month opened into the sheet view -----------------------------------

QString BusyList(TContext& c)
{
    // The busy month's list is made once per folder and reused by both view benchmarks.
    const QString file = c.File(QStringLiteral("报表/busy.xlsx"));
    if (!QFileInfo::exists(file))
        MakeSaleList(c.File(QStringLiteral("报表/")), QStringLiteral("busy.xlsx"), scale::MonthKey(kBusyMonth), true);
    return file;
}

void BM_OpenIntoView(benchmark::State& state)
{
    TContext c(int(state.range(0)));
    const QString file = BusyList(c);
    TSheetView view;
    view.resize(1000, 700);
    for (auto _ : state)
        if (!view.LoadFile(file)) {
            state.SkipWithError("the list did not open");
            break;
        }
    // Reports the view's row count after the last load.
    state.counters["rows"] = view.model()->rowCount();
}
BENCHMARK(BM_OpenIntoView)->Apply(Sizes)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// The file read, its sheet inflated and parsed.
void BM_OpenIntoViewFloor(benchmark::State& state)
{
    TContext c(int(state.range(0)));
    const QString file = BusyList(c);
    for (auto _ : state) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        const std::vector<TZipEntry> entries = ReadZip(f.readAll(), file);
        // Only worksheet parts are parsed; the other entries are just unpacked.
        for (const TZipEntry& entry : entries)
            if (entry.name.startsWith("xl/worksheets/")) {
                pugi::xml_document doc;
                benchmark::DoNotOptimize(doc.load_buffer(entry.data.constData(), size_t(entry.data.size())));
            }
    }
}
BENCHMARK(BM_OpenIntoViewFloor)->Apply(Sizes)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// --- The declaration of the 50k month written and shown -------------------------------------

void BM_DeclarationShown(benchmark::State& state)
{
    TContext c(int(state.range(0)), After(kBusyMonth));
    TScriptedDialogs dialogs;
    TfrmMKICData window;
    window.show();
    for (auto _ : state) {
        // Once the declaration file exists, a Yes answer is queued before each click.
        if (QFileInfo::exists(window.edtFName->text()))
            dialogs.Answer(mbYes);
        window.btnExport->click();
    }
    // Fewer than 50,000 rows in the view fails the run.
    if (window.WebBrowser1->model()->rowCount() < 50000)
        state.SkipWithError("the declaration was not shown");
}
BENCHMARK(BM_DeclarationShown)->Apply(Sizes)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);

// Its rows queried, the file's bytes written whole, read back and decoded: the export's floor
// writes its file too.
void BM_DeclarationShownFloor(benchmark::State& state)
{
    TContext c(int(state.range(0)), After(kBusyMonth));
    // Opens the file that BM_DeclarationShown wrote for this clock's date; the floor writes the
    // same bytes.
    QFile declaration(AppPath + DeclarationFileName(CorpInfo.corpTaxID, Now().date()));
    if (!declaration.open(QIODevice::ReadOnly)) {
        state.SkipWithError("run BM_DeclarationShown first");
        return;
    }
    const QByteArray bytes = declaration.readAll();
    const QString file = c.File(QStringLiteral("floor.xml"));
    for (auto _ : state) {
        Walk(DeclarationStatement(), {{QStringLiteral("normal"), QStringLiteral("0")},
                                      {QStringLiteral("negative"), QStringLiteral("2")},
                                      {QStringLiteral("month"), scale::MonthKey(kBusyMonth)}});
        // QSaveFile writes to a temporary file and replaces floor.xml on commit.
        QSaveFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.commit();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        // Decodes the read-back bytes with FromGbk, so decoding counts in the floor.
        benchmark::DoNotOptimize(FromGbk(f.readAll()));
    }
}
BENCHMARK(BM_DeclarationShownFloor)->Apply(Sizes)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);

// Prints every action beside its floor once the runs are done.
class TPairingReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the median of each benchmark's repetitions, with its real time in the benchmark's
    // unit.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                m_medians.emplace_back(r.run_name.str(), r.GetAdjustedRealTime());
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %12s %12s %8s\n", "action", "ms", "floor ms", "ratio");
        for (const auto& [name, ms] : m_medians) {
            // Floors are printed only beside their actions.
            if (name.find("Floor") != std::string::npos)
                continue;
            std::string floorName = name;
            const size_t slash = floorName.find('/');
            // Builds the floor's name by putting "Floor" before the first '/', so
            // BM_SaleList/100000/... becomes BM_SaleListFloor/100000/...; the rest of the name,
            // arguments and settings included, must then match exactly.
            floorName.insert(slash == std::string::npos ? floorName.size() : slash, "Floor");
            double floor = 0;
            for (const auto& [other, value] : m_medians)
                if (other == floorName)
                    floor = value;
            // An action without a floor, such as BM_Issue, gets dashes for the floor and the
            // ratio. Otherwise the ratio is action over floor, so 120 ms against a 40 ms floor
            // prints 3.00.
            if (floor > 0)
                std::printf("%-40s %12.1f %12.1f %8.2f\n", name.c_str(), ms, floor, ms / floor);
            else
                std::printf("%-40s %12.1f %12s %8s\n", name.c_str(), ms, "-", "-");
        }
    }

private:
    std::vector<std::pair<std::string, double>> m_medians;
};
}  // namespace

int main(int argc, char** argv)
{
    // Fresh pages cost this virtual machine several microseconds each, and more when the host
    // is busy: large blocks stay in the heap between runs, so that a run measures the work.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // The offscreen platform lets windows be created and shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // This is the default clock that every TContext puts back.
    SetClock([] { return FixedNow(); });
    InstallFontSubstitutions();
    InstallPrintTemplateStore();
    // Benchmark flags such as --benchmark_filter are taken out of argv here.
    benchmark::Initialize(&argc, argv);
    TPairingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The folders and their database copies go while QApplication still exists.
    Folders().clear();
    return 0;
}
