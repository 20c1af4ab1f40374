/*
 * Tests the month's sale list: which invoices of which states and days it takes, their order, its
 * sum and framing, how it prints on A4 pages, and how it fails. Each test fills a fresh program
 * folder through Start, then calls MakeSaleList on the folder's report directory and reads the
 * written workbook back with openpyxl, or prints it to a PDF and reads that PDF's words. The
 * failure tests check that a read error or a sum that is not finite throws and leaves no list file
 * behind.
 */
#include "QtPrinters.h"
#include "OpenpyxlReader.h"
#include "PdfWords.h"
#include "ProgramFolder.h"
#include "ReportTestData.h"
#include "Typing.h"
#include "printing/PrintInvoice.h"
#include "reports/SaleList.h"
#include "workbook/PrintSheet.h"
#include "workbook/TWorkbook.h"

#include <QDialog>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <gtest/gtest.h>
#include <memory>

namespace {
const QString kMonth = QStringLiteral("2026-02");
const QString kName = QStringLiteral("list.xlsx");

class SaleList : public ::testing::Test {
protected:
    // The SQL goes into the folder before the context is created, so the context starts on the
    // filled database; every test calls this first.
    void Start(const QString& sql)
    {
        folder.Sql(HeadCompanySql() + sql);
        context = std::make_unique<TTestContext>(folder);
    }
    QString File() const { return ReportFolder(folder) + kName; }
    // A missing cell or a value that is not text comes back as an empty string, so empty cells
    // join as nothing between the bars.
    QString Cell(const QJsonObject& s, const QString& name) const { return OpenpyxlCell(s, name)["value"].toString(); }
    // Row r of the sheet as openpyxl reads it, cells joined by "|".
    QString Row(const QJsonObject& s, int r) const
    {
        QStringList cells;
        // Columns 1 to 7 are A to G, so a row with no cells reads "||||||".
        for (int c = 1; c <= 7; ++c)
            cells << Cell(s, CellName(r, c));
        return cells.join(u'|');
    }

    TTestProgramFolder folder;
    std::unique_ptr<TTestContext> context;
};
}  // namespace

TEST_F(SaleList, ValidInvoicesOfTheMonthOfEveryPointInCodeAndNumberOrderWithTheirSum)
{
    // Of these eight invoices, only the three dated inside February with state 0 or 2 are
    // expected. The ones with states 1, 3 and 4 and the ones on 31 January and 1 March must be
    // left out.
    Start(SaleSql("2026-02-10 09:00:00", "144001900111", "00000002", "2", "-80000") +
          SaleSql("2026-02-01 00:00:00", "144001900111", "00000001", "0", "100000.25", "二店") +
          SaleSql("2026-02-28 23:59:59", "133001620011", "00000009", "0", "NULL", "一店", "NULL") +
          SaleSql("2026-02-11 09:00:00", "144001900111", "00000003", "1") +
          SaleSql("2026-02-12 09:00:00", "144001900111", "00000004", "3") +
          SaleSql("2026-02-13 09:00:00", "144001900111", "00000005", "4") +
          SaleSql("2026-01-31 23:59:59", "144001900111", "00000006", "0") +
          SaleSql("2026-03-01 00:00:00", "144001900111", "00000007", "0") +
          // A column named like a value: a state written "0" in double quotes would compare with it.
          "alter table SaleDetail add column \"0\" text; update SaleDetail set \"0\"=fpzt;" +
          "update SaleDetail set sccj=' 乙厂 ' where fphm='00000001';");
    // The returned count is the number of invoice rows written.
    EXPECT_EQ(MakeSaleList(ReportFolder(folder), kName, kMonth, true), 3);

    const QJsonObject s = ReadWithOpenpyxl(File());
    ASSERT_FALSE(s.isEmpty());
    EXPECT_EQ(Cell(s, "A3"), QStringLiteral("企业名称：甲汽车销售有限公司"));
    EXPECT_EQ(Cell(s, "D3"), QStringLiteral("纳税人识别号：330100000000001"));
    EXPECT_EQ(Cell(s, "F3"), QStringLiteral("所属期限：2026年02月"));
    // Code 133… sorts before 144…, and within a code the numbers ascend. Its NULL amount leaves F
    // and G empty.
    EXPECT_EQ(Row(s, 5), QStringLiteral("1|133001620011|00000009|某汽车制造厂|某牌SV7180||"));
    // The padded factory name ' 乙厂 ' is expected trimmed.
    EXPECT_EQ(Row(s, 6), QStringLiteral("2|144001900111|00000001|乙厂|某牌SV7180|LVIN0000000000001|100000.25"));
    EXPECT_EQ(Row(s, 7), QStringLiteral("3|144001900111|00000002|某汽车制造厂|某牌SV7180|LVIN0000000000001|-80000"));
    // The sum is 100000.25 − 80000 + NULL = 20000.25, right-justified as text ten characters wide
    // with two decimals. With no invoices the same format gives "      0.00".
    EXPECT_EQ(Row(s, 8), QStringLiteral("合计||||||  20000.25"));
    EXPECT_EQ(Row(s, 9), QStringLiteral("||||||"));
    // Type "s" means the cells are stored as strings, including the amount in G6 and the total in
    // G8.
    for (const char* name : {"A5", "G6", "G8", "C5"})
        EXPECT_EQ(OpenpyxlCell(s, QString::fromLatin1(name))["type"].toString(), QStringLiteral("s")) << name;
    for (const char* name : {"A4", "G4", "D6", "A8", "G8"})
        EXPECT_EQ(OpenpyxlCell(s, QString::fromLatin1(name))["borders"].toString(), QStringLiteral("LRTB")) << name;
    EXPECT_EQ(OpenpyxlCell(s, QStringLiteral("A9"))["borders"].toString(), QString());
    // With three invoices the sheet ends at the total row, and no empty rows are added.
    EXPECT_EQ(s["dimension"].toString(), QStringLiteral("A1:G8"));
}

TEST_F(SaleList, AMonthWithoutInvoicesGetsNineNumberedEmptyRowsFramedToRow15)
{
    Start(SaleSql("2026-03-02 09:00:00", "144001900111", "00000001", "0"));
    // The rows and the total must come out the same either way; only the frame depends on the
    // flag.
    for (bool borders : {true, false}) {
        SCOPED_TRACE(borders);
        EXPECT_EQ(MakeSaleList(ReportFolder(folder), kName, kMonth, borders), 0);
        const QJsonObject s = ReadWithOpenpyxl(File());
        ASSERT_FALSE(s.isEmpty());
        for (int r = 5; r <= 13; ++r) {
            EXPECT_EQ(Row(s, r), QString::number(r - 4) + QStringLiteral("||||||"));
            EXPECT_EQ(OpenpyxlCell(s, CellName(r, 7))["type"].toString(), QStringLiteral("s"));  // empty text, not nothing
        }
        EXPECT_EQ(Row(s, 14), QStringLiteral("合计||||||      0.00"));
        const QString frame = borders ? QStringLiteral("LRTB") : QString();
        for (const char* name : {"A4", "G13", "A14", "A15", "G15"})
            EXPECT_EQ(OpenpyxlCell(s, QString::fromLatin1(name))["borders"].toString(), frame) << name;
        EXPECT_EQ(OpenpyxlCell(s, QStringLiteral("A16"))["borders"].toString(), QString());
    }
}

TEST_F(SaleList, AHundredInvoicesPrintOnTwoA4PagesWithTheHeadingsOnBoth)
{
    InstallFontSubstitutions();
    Start(ManySalesSql(kMonth, 100));
    ASSERT_EQ(MakeSaleList(ReportFolder(folder), kName, kMonth, true), 100);
    const QString pdf = folder.File(QStringLiteral("list.pdf"));
    // PrintSheet writes to this PDF while the variable is set. It is unset at once so it does not
    // reach other tests.
    qputenv("TALLYRA_PRINT_PDF", pdf.toUtf8());
    PrintSheet(File(), nullptr);
    qunsetenv("TALLYRA_PRINT_PDF");

    const std::vector<TPdfPage> pages = ReadPdfWords(pdf);
    ASSERT_EQ(pages.size(), 2u);
    for (const TPdfPage& page : pages) {
        // 210 by 297 millimetres is A4 portrait.
        EXPECT_NEAR(page.size.width(), 210, 1);
        EXPECT_NEAR(page.size.height(), 297, 1);
        for (const char* heading : {"序号", "发票代码", "发票号码", "价税合计"})
            EXPECT_EQ(FindWords(page, QString::fromUtf8(heading)).size(), 1u) << heading;
        // The heading row stays above the invoices of its page.
        const double headings = FindWords(page, QStringLiteral("发票代码")).front().box.bottom();
        // Page y grows downwards, so a larger top means the invoice lies below the heading row.
        for (const TPdfWord& w : FindWords(page, QStringLiteral("144001900111")))
            EXPECT_GT(w.box.top(), headings);
    }
    EXPECT_EQ(FindWords(pages[0], QStringLiteral("00000001")).size(), 1u);
    EXPECT_EQ(FindWords(pages[1], QStringLiteral("00000100")).size(), 1u);
    EXPECT_EQ(FindWords(pages[1], QStringLiteral("合计")).size(), 1u);
    EXPECT_EQ(FindWords(pages[0], QStringLiteral("合计")).size(), 0u);
    // Every invoice printed once.
    EXPECT_EQ(
        FindWords(pages[0], QStringLiteral("144001900111")).size() + FindWords(pages[1], QStringLiteral("144001900111")).size(),
        100u);
}

TEST_F(SaleList, AnInvoiceThatCannotBeReadFailsTheListInsteadOfEndingIt)
{
    // The third invoice fails when it is read, after the first ones went into the sheet.
    Start(ManySalesSql(kMonth, 5));
    // The table is renamed and a view with the old name put in its place, so the list reads rows
    // through it.
    DbExec(QStringLiteral("alter table SaleDetail rename to SaleRows"));
    DbExec(
        QStringLiteral("create view SaleDetail as select fpdm,fphm,SCCJ,cpxh,cjhm,fpzt,kprq,"
                       "case when fphm='00000003' then abs(-9223372036854775807-1) else jwjehj end as jwjehj from SaleRows"));
    EXPECT_THROW(MakeSaleList(ReportFolder(folder), kName, kMonth, true), EDatabaseError);
    EXPECT_FALSE(QFile::exists(File()));
}

TEST_F(SaleList, ATotalThatIsNotAFiniteNumberFailsTheList)
{
    // Each amount is a finite double, but 1.7e308 + 1.7e308 overflows to infinity.
    Start(SaleSql("2026-02-01 00:00:00", "144001900111", "00000001", "0", "1.7e308") +
          SaleSql("2026-02-02 00:00:00", "144001900111", "00000002", "0", "1.7e308"));
    // A try block rather than EXPECT_THROW, so that the error's text can be checked too.
    try {
        MakeSaleList(ReportFolder(folder), kName, kMonth, true);
        ADD_FAILURE() << "the list was made";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("价费合计金额的合计不是有限数值"));
    }
    EXPECT_FALSE(QFile::exists(File()));
}

TEST_F(SaleList, PrintingFromThePreviewOnAPrinterThatFailsSaysWhy)
{
    InstallFontSubstitutions();
    Start(ManySalesSql(kMonth, 3));
    ASSERT_EQ(MakeSaleList(ReportFolder(folder), kName, kMonth, true), 3);
    TWorkbook book;
    book.Open(File());
    const TSheetContent sheet = book.Content();
    // A printer that cannot start a job: its output goes where no file can be made.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // No folder can be created under /proc, so the printer cannot open its output file.
    printer.setOutputFileName(QStringLiteral("/proc/no-such-folder/list.pdf"));
    int pages = 0;
    // The handler runs on the next modal dialog, which is the preview opened by PreviewSheet.
    WhenModal([&](QWidget* w) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
        ASSERT_NE(preview, nullptr);
        auto* view = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(view, nullptr);
        // Three invoices fit on one page.
        pages = view->pageCount();
        view->print();  // what the preview's print button does once the printer is chosen
        preview->accept();
    });
    QString failure;
    try {
        PreviewSheet(sheet, printer, kName, nullptr);
    } catch (const EPrintError& e) {
        failure = e.Text();
    }
    // The printer's failure surfaces from PreviewSheet as an EPrintError, carrying the output file
    // name.
    EXPECT_EQ(failure, QStringLiteral("无法开始打印作业：/proc/no-such-folder/list.pdf"));
    EXPECT_EQ(pages, 1);  // the preview itself was drawn

    // Looked at and closed without printing: nothing failed.
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_NO_THROW(PreviewSheet(sheet, printer, kName, nullptr));
}
