// The declaration and exchange windows as the clerks of a branch and of the head invoicing
// point get them from the main window, each point with a program folder of its own.
#include "Screen.h"
#include "QtPrinters.h"
#include "MainWindowTest.h"
#include "ReportTestData.h"
#include "core/Globals.h"
#include "core/TADODB.h"
#include "core/TextCodec.h"
#include "exchange/RecordsetXmlWriter.h"
#include "reports/ExchangeLists.h"
#include "reports/TfrmExportInvData.h"
#include "reports/TfrmExportSaleData.h"
#include "reports/TfrmImportInvData.h"
#include "reports/TfrmImportSaleData.h"
#include "reports/TExportListWindow.h"
#include "reports/TfrmMKICData.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {
// A well-formed list of another table: two columns, no row.
QByteArray TwoColumnList()
{
    // Used wherever a file must pass as a recordset but hold the wrong table's columns.
    return RecordsetBytes(TRecordset{{IntegerField(QStringLiteral("ID")), TextField(QStringLiteral("NAME"), 40)}, {}});
}

// What the declaration window shows, its lines one after another.
QString Shown(const QListView* view)
{
    // Reads the view's model row by row, one line per row.
    QStringList lines;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        lines << view->model()->index(i, 0).data().toString();
    return lines.join(u'\n');
}

// Picks the February invoices of the branch's point, to compare the branch's and the head's tables
// row for row.
const QString kFebruary = QStringLiteral("where substr(kprq,1,7)='2026-02' and kpdName='一店'");

// Runs on the database of the program last opened with OpenMain, so the same query counts the
// branch's or the head's rows.
int Count(const QString& sql) { return DataBase->Scalar(sql).toInt(); }

// The base fixture's folder serves as the branch, and head is a second program folder; the tests
// switch between them with OpenMain.
class ExchangeWindows : public TMainWindowTest {
protected:
    void SetUp() override
    {
        // Each folder gets its company row: the branch named 一店 with 否, the head named 总部 with 是.
        branch.Sql(CompanySql(QStringLiteral("否"), QStringLiteral("一店")));
        head.Sql(CompanySql(QStringLiteral("是"), QStringLiteral("总部")));
        // Sets index 33 of the invoice values, the invoice state that exports and declarations
        // select on.
        const auto invoice = [](const QString& point, const char* day, const char* number, double total, const char* state) {
            QVariantList v = InvoiceValues(point, QStringLiteral("2026-%1 10:00:00").arg(QLatin1String(day)),
                                           QString::fromLatin1(number), total);
            v[33] = QString::fromLatin1(state);
            return v;
        };
        // The branch holds three February invoices of its point, in states 0, 1 and 2, one of
        // March and one of another point. An export of February therefore counts 3.
        InsertInvoice(branch, invoice(QStringLiteral("一店"), "02-03", "00000001", 125000.5, "0"));
        InsertInvoice(branch, invoice(QStringLiteral("一店"), "02-04", "00000002", 0, "1"));
        InsertInvoice(branch, invoice(QStringLiteral("一店"), "02-05", "00000003", -12445, "2"));
        InsertInvoice(branch, invoice(QStringLiteral("一店"), "03-01", "00000004", 1, "0"));
        InsertInvoice(branch, invoice(QStringLiteral("二店"), "02-03", "00000005", 1, "0"));
        // The head holds one February invoice in state 0 and one in state 3.
        InsertInvoice(head, invoice(QStringLiteral("总部"), "02-15", "00000100", 100000, "0"));
        InsertInvoice(head, invoice(QStringLiteral("总部"), "02-16", "00000101", 0, "3"));
        // Two rolls of the branch's point in February. The head holds its own roll with the first
        // one's point and date.
        InsertRoll(branch, QStringLiteral("一店"), QStringLiteral("2026-02-01 13:28:19"), QStringLiteral("00000001"),
                   QStringLiteral("00000004"), 6);
        InsertRoll(branch, QStringLiteral("一店"), QStringLiteral("2026-02-20 13:28:19"), QStringLiteral("00000011"),
                   QStringLiteral("00000011"), 10);
        InsertRoll(head, QStringLiteral("一店"), QStringLiteral("2026-02-01 13:28:19"), QStringLiteral("00000001"),
                   QStringLiteral("00000001"), 10);
    }
    // Each of these windows comes up maximised.
    template <class T>
    T* Maximised(QAction* action)
    {
        // Opens the window through the main window's action and checks that its frame is
        // maximised. A null result is only recorded as a failure, so callers check it before use.
        T* w = Through<T>(action);
        EXPECT_TRUE(w && w->parentWidget()->isMaximized());
        return w;
    }

    // Queries and writes a list into the exchange folder; returns the file.
    template <class T>
    QString Export(QAction* action)
    {
        T* w = Maximised<T>(action);
        if (!w)
            return {};
        // The query fills the grid and the record count, which the export needs first.
        w->btnQry->click();
        counted = w->Panel3->text();
        // The save dialog is answered with a name of the test's choosing. The returned path is
        // what the window puts in its path box, so it shows which name the window used.
        dialogs.AnswerPath(exchange.filePath(QStringLiteral("typed name.xml")));
        w->SpeedButton1->click();
        const QString path = w->edtPath->text();
        w->btnExport->click();
        w->btnClose->click();
        return path;
    }
    // Loads a list and saves it; returns the last box.
    template <class T>
    QString Import(QAction* action, const QString& file)
    {
        // Opens the window, picks the file, loads it and saves it without checking between steps;
        // the text of the last message box tells the outcome.
        T* w = Maximised<T>(action);
        if (!w)
            return QStringLiteral("<no window>");
        dialogs.AnswerPath(file);
        w->SpeedButton1->click();
        w->btnImport->click();
        w->btnSave->click();
        const QString box = LastText();
        w->btnClose->click();
        return box;
    }

    // A load that fails keeps the window as it was and the file where it is; returns the reason
    // the box gives on its second line.
    template <class T>
    QString RefusedBy(T* window, const QString& file)
    {
        // Works on a window the caller already holds, so several files can be tried in one window.
        // Each failed load must leave the load button enabled for the next.
        if (!window)
            return QStringLiteral("<no window>");
        dialogs.AnswerPath(file);
        window->SpeedButton1->click();
        window->btnImport->click();
        EXPECT_EQ(dialogs.Shown().back().kind, TMsgKind::Error);
        EXPECT_TRUE(window->btnImport->isEnabled());
        EXPECT_FALSE(window->btnSave->isEnabled());
        EXPECT_EQ(window->dbgSale->model()->rowCount(), 0);
        EXPECT_TRUE(QFile::exists(file));
        const QStringList lines = LastText().split(u'\n');
        EXPECT_EQ(lines.value(0), QStringLiteral("导入数据失败，请检查选择的文件是否正确！！"));
        // The log checked is the head's, so these checks hold only while the head's program is
        // open.
        EXPECT_EQ(head.LogMessages().constLast(),
                  QStringLiteral("导入") + file + QStringLiteral("失败,原因为:") + lines.value(1));
        return lines.value(1);
    }

    QString counted;  // by the last export
    // The base fixture's folder under a second name.
    TTestProgramFolder& branch = folder;
    TTestProgramFolder head;
    // Files written here outlive window closes and program switches within one test.
    QTemporaryDir exchange;  // what the lists travel on
};
}  // namespace

TEST_F(ExchangeWindows, ABranchExportsTheHeadImportsTwiceAndDeclaresBothPoints)
{
    OpenMain(branch);
    const QString saleFile = Export<TfrmExportSaleData>(main->exportSaleAct);
    // The typed name was replaced by one made of the month, the point and the list's kind.
    EXPECT_EQ(saleFile, exchange.filePath(QStringLiteral("2026年02月一店销售清单.xml")));
    // Three records: the branch's February invoices of its point in all three states, not the
    // March one nor the other point's.
    EXPECT_EQ(counted, QStringLiteral("  共查询到3条记录!"));
    EXPECT_EQ(LastText(), QStringLiteral("导出数据成功！！"));
    const QString stockFile = Export<TfrmExportInvData>(main->exportInvAct);
    EXPECT_EQ(stockFile, exchange.filePath(QStringLiteral("2026年02月一店库存清单.xml")));
    // The branch's February rows, rolls and log, taken before switching to the head.
    const std::vector<QStringList> branchSales = TableRows(QStringLiteral("SaleDetail"), kFebruary);
    const std::vector<QStringList> branchRolls = TableRows(QStringLiteral("fpkcxx"));
    const QStringList branchLog = branch.LogMessages();
    // The query the export ran is logged with the point and the month in it.
    EXPECT_TRUE(
        branchLog.contains(QStringLiteral("select * from SaleDetail where kpdName = \"一店\" and  Left(kprq,7) = "
                                          "'2026-02' order by kprq,fpdm,fphm")));
    EXPECT_TRUE(branchLog.contains(QStringLiteral("导出") + saleFile + QStringLiteral("成功")));
    // A copy kept to import the same list a second time, since a stored file is taken away.
    QFile::copy(saleFile, exchange.filePath(QStringLiteral("copy of 销售清单.xml")));

    OpenMain(head);
    // A read the program holds is looked for on the database it runs on.
    DataBase->RunInTransaction([this] {
        DataBase->Scalar(QStringLiteral("select count(*) from SaleDetail"));
        EXPECT_FALSE(ProgramIdle());
    });
    // The first import stores all three invoices and removes the file it loaded.
    EXPECT_EQ(Import<TfrmImportSaleData>(main->importSaleAct, saleFile), QStringLiteral("保存销售数据成功!"));
    EXPECT_FALSE(QFile::exists(saleFile));
    EXPECT_EQ(TableRows(QStringLiteral("SaleDetail"), kFebruary), branchSales);  // every column as the branch has it
    // The second import finds all three invoices stored and says so on a second line.
    EXPECT_EQ(Import<TfrmImportSaleData>(main->importSaleAct, exchange.filePath(QStringLiteral("copy of 销售清单.xml"))),
              QStringLiteral("保存销售数据成功!\n已存在的发票3张，未重复保存。"));
    EXPECT_EQ(TableRows(QStringLiteral("SaleDetail"), kFebruary), branchSales);
    // The same stock list under a second name, for a second import.
    QFile::copy(stockFile, stockFile + QStringLiteral(".xml"));
    EXPECT_EQ(Import<TfrmImportInvData>(main->importInvAct, stockFile), QStringLiteral("保存库存数据成功!"));
    // Importing the stock list again changes no row: matching rolls are replaced, not added.
    EXPECT_EQ(Import<TfrmImportInvData>(main->importInvAct, stockFile + QStringLiteral(".xml")),
              QStringLiteral("保存库存数据成功!"));
    EXPECT_EQ(TableRows(QStringLiteral("fpkcxx")), branchRolls);  // the stored roll taken over, the other added once
    const QStringList headLog = head.LogMessages();
    EXPECT_TRUE(headLog.contains(QStringLiteral("保存") + saleFile + QStringLiteral("成功")));
    EXPECT_TRUE(headLog.contains(QStringLiteral("跳过已存在的发票3张")));
    EXPECT_TRUE(headLog.contains(QStringLiteral("保存") + stockFile + QStringLiteral("成功!")));
    // Four import windows were closed, each logging once.
    EXPECT_EQ(headLog.count(QStringLiteral("关闭导入数据")), 4);

    auto* declaration = Maximised<TfrmMKICData>(main->ImportICData);
    ASSERT_NE(declaration, nullptr);
    // By default the declaration file goes into the head's program folder.
    const QString path = head.Path() + QStringLiteral("SB_330100000000001_20260305_JDC_QYJDCXSFPB.xml");
    EXPECT_EQ(declaration->edtFName->text(), path);
    declaration->btnExport->click();
    EXPECT_EQ(LastText(), QStringLiteral("导出数据成功！"));
    const QString text = FromGbk(FileBytes(path)).value_or(QString());
    QStringList numbers;
    // Takes the eight characters after each invoice-number tag, in the order they appear.
    for (const QString& part : text.split(QStringLiteral("<JDC_QYJDCXSFPB_FPHM>")).mid(1))
        numbers << part.left(8);
    EXPECT_EQ(numbers, (QStringList{"00000001", "00000003", "00000100"}));  // valid invoices of both points in issue order
    // 125000.5 − 12445 + 100000 = 212555.5, summed over the three declared invoices. Invoice
    // 00000002 in state 1 and 00000101 in state 3 are left out.
    EXPECT_TRUE(text.contains(QStringLiteral("<JDC_QYJDCXSFPB_JFHJJE_HJ> 212555.50</")));
    EXPECT_TRUE(
        Shown(declaration->WebBrowser1).contains(QStringLiteral("\n            <JDC_QYJDCXSFPB_XH>3</JDC_QYJDCXSFPB_XH>\n")));
    EXPECT_EQ(head.LogMessages().constLast(), QStringLiteral("生成") + path);
    // Every queued dialog answer was used.
    EXPECT_EQ(dialogs.Unanswered(), 0);
}

TEST_F(ExchangeWindows, BadInputGetsItsMessageAndChangesNothing)
{
    OpenMain(branch);
    auto* stock = Maximised<TfrmExportInvData>(main->exportInvAct);
    ASSERT_NE(stock, nullptr);
    // With no rolls left, the February stock query finds nothing.
    DataBase->Run(QStringLiteral("delete from fpkcxx"));
    const int mark = branch.LogMessages().size();
    stock->btnQry->click();  // an empty month
    EXPECT_EQ(stock->Panel3->text(), QStringLiteral("  共查询到0条记录!"));
    // An empty list cannot be exported, but the query can be run again, and nothing is logged.
    EXPECT_FALSE(stock->btnExport->isEnabled());
    EXPECT_TRUE(stock->btnQry->isEnabled());
    EXPECT_EQ(branch.LogMessages().size(), mark);
    stock->btnClose->click();
    auto* sales = Maximised<TfrmExportSaleData>(main->exportSaleAct);
    sales->btnQry->click();
    // An export without a chosen path only asks for one.
    sales->btnExport->click();
    EXPECT_EQ(LastText(), QStringLiteral("请选择要导出的路径!"));
    // No answer is queued, so the file dialog is cancelled and the path stays empty.
    sales->SpeedButton1->click();  // cancelled
    EXPECT_TRUE(sales->edtPath->text().isEmpty());
    sales->btnClose->click();

    OpenMain(head);
    auto* import = Maximised<TfrmImportSaleData>(main->importSaleAct);
    ASSERT_NE(import, nullptr);
    import->btnImport->click();
    // Loading before a file is picked only asks for one.
    EXPECT_EQ(LastText(), QStringLiteral("请选择要导入的文件！"));
    import->SpeedButton1->click();  // cancelled
    EXPECT_TRUE(import->edtPath->text().isEmpty());
    // The sales window refuses a stock list's name before reading its content.
    const QString misnamed = exchange.filePath(QStringLiteral("2026年02月一店库存清单.xml"));
    WriteBytes(misnamed, TwoColumnList());
    dialogs.AnswerPath(misnamed);
    import->SpeedButton1->click();
    import->btnImport->click();
    EXPECT_EQ(LastText(), QStringLiteral("请选择正确的销售清单文件!"));
    // A folder named for the sales list lets any file through the name test.
    QDir(exchange.path()).mkdir(QStringLiteral("销售清单"));
    // The path holds the sales list's name only through its folder.
    const QString garbage = exchange.filePath(QStringLiteral("销售清单/list.xml"));
    WriteBytes(garbage, "<xml>not a record set</xml>");
    dialogs.AnswerPath(garbage);
    import->SpeedButton1->click();
    import->btnImport->click();
    // A file that is not a recordset fails with the general message on the first line and the
    // reason on the second.
    EXPECT_EQ(LastText(), QStringLiteral("导入数据失败，请检查选择的文件是否正确！！\n不是记录集文件：缺少架构或数据部分"));
    EXPECT_EQ(dialogs.Shown().back().kind, TMsgKind::Error);
    EXPECT_TRUE(import->btnImport->isEnabled());
    EXPECT_FALSE(import->btnSave->isEnabled());
    // Another table's columns are refused when the file is loaded, not only when it is stored.
    WriteBytes(garbage, TwoColumnList());
    import->btnImport->click();
    // The column count is checked on load; a sales list has 38 columns.
    EXPECT_EQ(LastText(), QStringLiteral("导入数据失败，请检查选择的文件是否正确！！\n文件只有2列，应至少38列"));
    EXPECT_EQ(head.LogMessages().constLast(),
              QStringLiteral("导入") + garbage + QStringLiteral("失败,原因为:文件只有2列，应至少38列"));
    EXPECT_FALSE(import->btnSave->isEnabled());
    EXPECT_EQ(import->dbgSale->model()->rowCount(), 0);
    // The failed file stays in place for another try.
    EXPECT_TRUE(QFile::exists(garbage));
    import->btnClose->click();

    // An empty list stores nothing, succeeds and takes the file away.
    const QString emptyList = exchange.filePath(QStringLiteral("empty库存清单.xml"));
    // A point that has no rows yields a list with columns and no rows.
    SaveRecordsetXmlFile(emptyList, QueryList(*DataBase, StockList(), QStringLiteral("无此开票点"), QStringLiteral("2026-02")));
    EXPECT_EQ(Import<TfrmImportInvData>(main->importInvAct, emptyList), QStringLiteral("保存库存数据成功!"));
    EXPECT_FALSE(QFile::exists(emptyList));
    // The head's own roll is still the only one: the empty list stored nothing.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from fpkcxx")), 1);

    // The declaration window: a folder choice, then No to rewriting an existing file.
    auto* declaration = Maximised<TfrmMKICData>(main->ImportICData);
    // The default file name, in the program folder.
    const QString inProgramFolder = declaration->edtFName->text();
    declaration->btnPath->click();  // cancelled
    EXPECT_EQ(declaration->edtFName->text(), inProgramFolder);
    // A folder answer with a trailing separator; the window keeps its file name and puts it in
    // that folder.
    dialogs.AnswerPath(exchange.path() + u'/');
    declaration->btnPath->click();
    const QString path = exchange.filePath(QStringLiteral("SB_330100000000001_20260305_JDC_QYJDCXSFPB.xml"));
    EXPECT_EQ(declaration->edtFName->text(), path);
    // An existing declaration, so the question about rewriting it comes up.
    WriteBytes(path, "old");
    const int marked = head.LogMessages().size();
    // Queues No for the question that follows.
    dialogs.Answer(mbNo);
    declaration->btnExport->click();
    EXPECT_EQ(LastText(), path + QStringLiteral("已经存在，是否重新生成？？"));
    EXPECT_EQ(FileBytes(path), "old");
    EXPECT_TRUE(Shown(declaration->WebBrowser1).isEmpty());
    // Answering No writes nothing, shows nothing and logs nothing.
    EXPECT_EQ(head.LogMessages().size(), marked);
    dialogs.Answer(mbYes);
    declaration->btnExport->click();
    // Yes logs the rewrite and then the write.
    EXPECT_EQ(head.LogMessages().mid(marked),
              (QStringList{QStringLiteral("重新生成报表:") + path, QStringLiteral("生成") + path}));
    EXPECT_NE(FileBytes(path), "old");
    EXPECT_EQ(dialogs.Unanswered(), 3);  // the cancelled file and folder dialogs
}

TEST_F(ExchangeWindows, AFailureKeepsTheFileTheGridAndTheButtonsAndTheRetryStoresOnce)
{
    OpenMain(branch);
    // Gives invoice 00000003 a buyer name holding a NUL character, bound as a parameter so it
    // reaches the table whole.
    DataBase->Run(QStringLiteral("update SaleDetail set ghdw=:bad where fphm='00000003'"),
                  {{QStringLiteral("bad"), QStringLiteral("某") + QChar(0) + QStringLiteral("公司")}});
    auto* sales = Maximised<TfrmExportSaleData>(main->exportSaleAct);
    // The window's month starts at 1 February 2026, the month the invoices lie in.
    EXPECT_EQ(sales->dtpDate->date(), QDate(2026, 2, 1));
    sales->btnQry->click();
    EXPECT_FALSE(sales->btnQry->isEnabled());
    // The first invoice's buyer name holds quotes, an ampersand and angle brackets, all special in
    // XML.
    EXPECT_EQ(sales->dbgSale->model()->index(0, 3).data().toString(), QStringLiteral("某'\"&<>贸易公司"));
    const QString path = exchange.filePath(QStringLiteral("2026年02月一店销售清单.xml"));
    // An earlier file at the export's path, which a failed export must leave as it was.
    WriteBytes(path, "the old list");
    dialogs.AnswerPath(path);
    sales->SpeedButton1->click();
    sales->btnExport->click();
    EXPECT_EQ(LastText(), QStringLiteral("导出数据失败！！"));
    EXPECT_EQ(branch.LogMessages().constLast(),
              QStringLiteral("导出") + path + QStringLiteral("失败,原因为:第3行ghdw列的值含有文件不能写入的字符"));
    EXPECT_EQ(FileBytes(path), "the old list");
    // No partial or temporary file is left beside it.
    EXPECT_EQ(QDir(exchange.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    EXPECT_TRUE(sales->btnExport->isEnabled());
    EXPECT_EQ(sales->edtPath->text(), path);
    EXPECT_EQ(sales->dbgSale->model()->rowCount(), 3);
    // Removes the NUL so the next export succeeds to the same path.
    DataBase->Run(QStringLiteral("update SaleDetail set ghdw='某公司' where fphm='00000003'"));
    sales->btnClose->click();
    ASSERT_EQ(Export<TfrmExportSaleData>(main->exportSaleAct), path);

    OpenMain(head);
    // A value the file carries but the table cannot store, in the last row.
    QByteArray list = FileBytes(path);
    // Declares dj a string column in the file's schema, so a value that is no number gets past the
    // reader and reaches the check against the table.
    list.replace(
        "name='dj' rs:number='15' rs:nullable='true' rs:write='true'>\r\n\t\t\t<s:datatype dt:type='float' dt:maxLength='8'",
        "name='dj' rs:number='15' rs:nullable='true' rs:write='true'>\r\n\t\t\t<s:datatype dt:type='string' dt:maxLength='8'");
    // 24 is the length of the replaced attribute. Its last occurrence is in the third row, the one
    // the reason names.
    list.replace(list.lastIndexOf("dj='0.10000000000000001'"), 24, "dj='0,1'");
    WriteBytes(path, list);
    auto* import = Maximised<TfrmImportSaleData>(main->importSaleAct);
    EXPECT_EQ(RefusedBy(import, path), QStringLiteral("第3行dj列的值不能存入：0,1"));
    // Only the head's own two invoices are stored.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from SaleDetail")), 2);
    list.replace("dj='0,1'", "dj='0.1'");
    WriteBytes(path, list);
    import->btnClose->click();
    import = Maximised<TfrmImportSaleData>(main->importSaleAct);
    dialogs.AnswerPath(path);
    import->SpeedButton1->click();
    import->btnImport->click();
    // Every commit now fails, so the save must roll back.
    DataBase->SetBeforeCommitHook([] { throw EDatabaseError(QStringLiteral("disk full")); });
    import->btnSave->click();
    EXPECT_EQ(LastText(), QStringLiteral("保存销售数据失败!原因为:disk full"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from SaleDetail")), 2);
    EXPECT_TRUE(QFile::exists(path));
    // The loaded rows, the path and the save button stay, so the save can be tried again without
    // loading.
    EXPECT_EQ(import->dbgSale->model()->rowCount(), 3);
    EXPECT_TRUE(import->btnSave->isEnabled());
    EXPECT_FALSE(import->btnImport->isEnabled());
    EXPECT_EQ(import->edtPath->text(), path);
    DataBase->SetBeforeCommitHook({});
    // The file cannot be removed after the retry stored it: the save still stands.
    QFile::remove(path);
    // A folder with a child in it takes the file's path, so removing the file after the save
    // fails.
    QDir().mkpath(path + QStringLiteral("/kept"));
    import->btnSave->click();
    EXPECT_EQ(LastText(), QStringLiteral("保存销售数据成功!"));
    // Two of the head's invoices and three of the branch's, none of them twice.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from SaleDetail")), 5);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from (select 1 from SaleDetail group by fpdm,fphm having count(*)>1)")), 0);
    EXPECT_EQ(head.LogMessages().constLast(), QStringLiteral("删除") + path + QStringLiteral("失败"));
    // The path is cleared after the save even though the file could not be removed.
    EXPECT_TRUE(import->edtPath->text().isEmpty());

    // A declaration that cannot be written keeps the file it would replace.
    auto* declaration = Maximised<TfrmMKICData>(main->ImportICData);
    // The default declaration path in the head's folder, filled with an earlier file's content.
    const QString sb = declaration->edtFName->text();
    WriteBytes(sb, "last month's");
    const std::pair<const char*, const char*> faults[] = {
        {"update SaleDetail set jwjehj=NULL where fphm='00000100'", "发票 044001900111 00000100 的价费合计金额不是数值"},
        {"update SaleDetail set cpxh='SV한' where fphm='00000100'",
         "发票 044001900111 00000100 的车辆型号含有 GBK 没有的字符 한"},
        {"update SaleDetail set sccj='某汽车®制造厂' where fphm='00000003'",
         "发票 044001900111 00000003 的生产企业名称含有 GBK 没有的字符 ®"},
        {"update SaleDetail set cjhm='LSV\nAB2' where fphm='00000001'", "发票 044001900111 00000001 的车架号码含有控制字符"}};
    for (const auto& [fault, why] : faults) {
        // Resets the four columns on every invoice, so only this case's one fault is present.
        DataBase->Run(QStringLiteral("update SaleDetail set jwjehj=1, cpxh='SV', sccj='某厂', cjhm='LSV'"));
        DataBase->Run(QString::fromUtf8(fault));
        // Yes to rewriting, so the export reaches the check of the values.
        dialogs.Answer(mbYes);
        declaration->btnExport->click();
        EXPECT_EQ(LastText(), QStringLiteral("导出数据失败！\n") + QString::fromUtf8(why)) << fault;
        // The earlier file keeps its content after each failure.
        EXPECT_EQ(FileBytes(sb), "last month's");
        EXPECT_EQ(head.LogMessages().constLast(), QStringLiteral("生成") + sb + QStringLiteral("失败"));
    }
    // Only the earlier declaration remains: the failures left no other file.
    EXPECT_EQ(QDir(head.Path()).entryList(QDir::Files), QStringList{QFileInfo(sb).fileName()});
}

TEST_F(ExchangeWindows, AFilePickedAfterLoadingIsNotTheOneStoredAndTakenAway)
{
    OpenMain(branch);
    const QString saleFile = Export<TfrmExportSaleData>(main->exportSaleAct);
    OpenMain(head);
    auto* import = Maximised<TfrmImportSaleData>(main->importSaleAct);
    ASSERT_NE(import, nullptr);
    dialogs.AnswerPath(saleFile);
    import->SpeedButton1->click();
    import->btnImport->click();
    // A second file picked after the load but not loaded itself.
    const QString picked = exchange.filePath(QStringLiteral("2026年02月二店销售清单.xml"));
    WriteBytes(picked, TwoColumnList());
    dialogs.AnswerPath(picked);
    import->SpeedButton1->click();  // the loaded rows stay in the grid
    import->btnSave->click();
    // The save stores the loaded rows: three invoices of the branch's point.
    EXPECT_EQ(LastText(), QStringLiteral("保存销售数据成功!"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from SaleDetail where kpdName='一店'")), 3);
    // The file taken away is the one loaded; the one picked later is untouched.
    EXPECT_FALSE(QFile::exists(saleFile));
    EXPECT_EQ(FileBytes(picked), TwoColumnList());
    EXPECT_TRUE(head.LogMessages().contains(QStringLiteral("保存") + saleFile + QStringLiteral("成功")));
}

TEST_F(ExchangeWindows, TheDeclarationsFolderOutlastsMinimisingItsWindow)
{
    OpenMain(head);
    auto* declaration = Maximised<TfrmMKICData>(main->ImportICData);
    ASSERT_NE(declaration, nullptr);
    dialogs.AnswerPath(exchange.path() + u'/');
    declaration->btnPath->click();
    const QString chosen = declaration->edtFName->text();
    // The window's frame in the main window's MDI area.
    auto* frame = qobject_cast<QMdiSubWindow*>(declaration->parentWidget());
    frame->showMinimized();
    QApplication::processEvents();
    frame->showMaximized();
    QApplication::processEvents();
    // The chosen folder outlasts the frame being minimised and maximised again.
    EXPECT_EQ(declaration->edtFName->text(), chosen);
}

TEST_F(ExchangeWindows, AListTheWindowCannotTakeIsRefusedWhenLoadedAndSaysWhy)
{
    OpenMain(branch);
    const QString saleFile = Export<TfrmExportSaleData>(main->exportSaleAct);
    const QString stockFile = Export<TfrmExportInvData>(main->exportInvAct);
    OpenMain(head);
    const int invoices = Count(QStringLiteral("select count(*) from SaleDetail"));
    const int rolls = Count(QStringLiteral("select count(*) from fpkcxx"));
    auto* sales = Maximised<TfrmImportSaleData>(main->importSaleAct);
    ASSERT_NE(sales, nullptr);
    // A stock list whose name passes the sales window's name test, so only its content can refuse
    // it.
    const QString stockAsSales = exchange.filePath(QStringLiteral("库存清单改名销售清单.xml"));
    QFile::copy(stockFile, stockAsSales);
    EXPECT_EQ(RefusedBy(sales, stockAsSales), QStringLiteral("这是库存清单文件，不是销售清单文件"));
    // Rows the reader does not take: in another namespace, or next to an element that is no row.
    const QByteArray list = FileBytes(saleFile);
    const QString odd = exchange.filePath(QStringLiteral("odd销售清单.xml"));
    // Binds the row prefix to a namespace that differs only in case, so its rows are not the
    // rowset's rows.
    WriteBytes(odd, QByteArray(list).replace("xmlns:z='#RowsetSchema'", "xmlns:z='#rowsetschema'"));
    EXPECT_TRUE(RefusedBy(sales, odd).startsWith(QStringLiteral("不是记录集文件：数据部分含有不是行的元素z:row")));
    // Puts an element of the rs namespace among the rows.
    WriteBytes(odd, QByteArray(list).replace("<rs:data>", "<rs:data><rs:row/>"));
    EXPECT_TRUE(RefusedBy(sales, odd).startsWith(QStringLiteral("不是记录集文件：数据部分含有不是行的元素rs:row")));
    // A tab entity in a field value becomes a NUL entity.
    WriteBytes(odd, QByteArray(list).replace("cd='广州&#x9;黄埔", "cd='广州&#x0;黄埔"));
    EXPECT_EQ(RefusedBy(sales, odd), QStringLiteral("不是记录集文件：含有NUL字符"));
    // The hostile file of 2,000 columns goes no further than its schema.
    const QString wide = exchange.filePath(QStringLiteral("wide销售清单.xml"));
    // A prepared file whose schema has 2,000 columns is refused on its column count alone.
    QFile::copy(QStringLiteral(TALLYRA_HOSTILE_FIXTURES "/rs_2000cols_40000emptyrows.xml"), wide);
    EXPECT_EQ(RefusedBy(sales, wide), QStringLiteral("文件的列多于102列"));
    // One row more than a million, each with only the values every row must hold: refused, not held.
    QFile many(exchange.filePath(QStringLiteral("many销售清单.xml")));
    ASSERT_TRUE(many.open(QIODevice::WriteOnly));
    // Everything up to the first row: the schema and the start of the data.
    many.write(list.left(list.indexOf("\t<z:row")));
    // A row holding only the four values every row must carry.
    const QByteArray row = "\t<z:row kprq='2026-02-03 10:00:00' fpdm='044001900111' fphm='00000001' fpzt='0'/>\r\n";
    const QByteArray rows = row.repeated(1000);
    // 1,000 writes of 1,000 rows plus one more row make 1,000,001 rows, one over the limit.
    for (int i = 0; i < 1000; ++i)
        many.write(rows);
    many.write(row + "</rs:data>\r\n</xml>");
    many.close();
    EXPECT_EQ(RefusedBy(sales, many.fileName()), QStringLiteral("文件的行多于1000000行"));
    sales->btnClose->click();

    auto* stock = Maximised<TfrmImportInvData>(main->importInvAct);
    ASSERT_NE(stock, nullptr);
    const QString salesAsStock = exchange.filePath(QStringLiteral("销售清单改名库存清单.xml"));
    // A sales list named as a stock list, refused by its content.
    QFile::copy(saleFile, salesAsStock);
    EXPECT_EQ(RefusedBy(stock, salesAsStock), QStringLiteral("这是销售清单文件，不是库存清单文件"));
    // A value the table cannot store.
    QByteArray rollList = FileBytes(stockFile);
    // Declares lyfs a string in the schema, so the text 十 reaches the table check.
    rollList.replace("name='lyfs' rs:number='8' rs:nullable='true' rs:write='true'>\r\n\t\t\t<s:datatype dt:type='int'",
                     "name='lyfs' rs:number='8' rs:nullable='true' rs:write='true'>\r\n\t\t\t<s:datatype dt:type='string'");
    rollList.replace("lyfs='10'", "lyfs='十'");
    WriteBytes(stockFile, rollList);
    EXPECT_EQ(RefusedBy(stock, stockFile), QStringLiteral("第1行lyfs列的值不能存入：十"));
    // Neither table changed after all the refusals.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from SaleDetail")), invoices);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from fpkcxx")), rolls);
}

TEST_F(ExchangeWindows, APointNameThatCannotBeInAFileNameIsRefusedBeforeAnyQuery)
{
    OpenMain(branch);
    // A slash, a NUL character and a name of two dots, each refused in turn.
    for (const auto& [name, fault] : {std::pair{QStringLiteral("一店/二楼"), QStringLiteral("/")},
                                      std::pair{QStringLiteral("一店") + QChar(0), QStringLiteral("NUL")},
                                      std::pair{QStringLiteral(".."), QStringLiteral("..")}}) {
        // The point name the export uses, changed for each case.
        CorpInfo.kpdName = name;
        auto* sales = Maximised<TfrmExportSaleData>(main->exportSaleAct);
        ASSERT_NE(sales, nullptr);
        const int mark = branch.LogMessages().size();
        const QString message = QStringLiteral("开票点名称含有不能用于文件名的字符：") + fault;
        sales->btnQry->click();
        EXPECT_EQ(LastText(), message);
        EXPECT_EQ(dialogs.Shown().back().kind, TMsgKind::Warning);
        EXPECT_TRUE(sales->Panel3->text().isEmpty());  // no query ran
        EXPECT_FALSE(sales->btnExport->isEnabled());
        sales->SpeedButton1->click();  // no save dialog
        EXPECT_EQ(LastText(), message);
        EXPECT_TRUE(sales->edtPath->text().isEmpty());
        // The warning is logged at each of the two clicks.
        EXPECT_EQ(branch.LogMessages().mid(mark), (QStringList{message, message}));
        sales->btnClose->click();
    }
    // No save dialog was opened in any case.
    EXPECT_EQ(dialogs.Unanswered(), 0);
}

// Each window says which month it works on, in text the clerk reads: the exports their month,
// black and unchangeable, the declaration the month it declares.
TEST_F(ExchangeWindows, TheMonthWorkedOnReadsAsText)
{
    OpenMain(branch);
    for (QAction* action : {main->exportSaleAct, main->exportInvAct}) {
        // Both export windows are opened as TExportListWindow to check their month picker.
        auto* w = Maximised<TExportListWindow>(action);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->dtpDate->text(), QStringLiteral("2026-02"));
        EXPECT_TRUE(w->dtpDate->isEnabled());
        EXPECT_TRUE(w->dtpDate->isReadOnly());
        // A label of the same text, font and size gives the darkness of plain text to compare
        // against.
        QLabel plain(w->dtpDate->text());
        plain.setFont(w->dtpDate->font());
        plain.resize(w->dtpDate->size());
        EXPECT_LE(Darkest(w->dtpDate), Darkest(&plain) + 16) << "black, not the grey of a disabled picker";
        // Neither keys nor the wheel change it.
        QTest::keyClick(w->dtpDate, Qt::Key_Up);
        // A wheel step of 120, one notch up, at a point inside the picker.
        QWheelEvent wheel(QPointF(5, 5), w->dtpDate->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->dtpDate, &wheel);
        // The month is still February after the key and the wheel.
        EXPECT_EQ(w->dtpDate->date(), QDate(2026, 2, 1));
        w->btnClose->click();
    }

    OpenMain(head);
    auto* declaration = Maximised<TfrmMKICData>(main->ImportICData);
    ASSERT_NE(declaration, nullptr);
    EXPECT_TRUE(declaration->stSSQ->isVisible());
    EXPECT_EQ(declaration->stSSQ->text(), QStringLiteral("申报所属期：2026年02月"));
    EXPECT_EQ(declaration->ReportMonth, QStringLiteral("2026-02"));

    // Writing over an earlier file is asked with "否" as the button Enter presses.
    declaration->btnExport->click();
    ASSERT_EQ(LastText(), QStringLiteral("导出数据成功！"));
    // Clears the shown dialogs so the next check counts only the question.
    dialogs.Clear();
    dialogs.Answer(mbNo);
    declaration->btnExport->click();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown().front().text, declaration->edtFName->text() + QStringLiteral("已经存在，是否重新生成？？"));
    EXPECT_EQ(dialogs.Shown().front().defaultButton, mbNo);
}

// Each file holds one value no window of this program stores in its column: the load fails with
// the row, the column and the value, and nothing is stored. What the branch's own windows wrote,
// in every state and at the edges of what they take, loads and stores as the branch has it.
TEST_F(ExchangeWindows, AValueNoWindowOfThisProgramStoresFailsTheLoad)
{
    // At the edges of what the windows write: blank numbers without amounts, the largest amounts, a
    // negative invoice; a roll used up and one of a single copy.
    branch.Sql(
        QStringLiteral("insert into SaleDetail(kprq,fpdm,fphm,fpzt,kpdName) values"
                       "('2026-02-06 10:00:00','044001900111','00000006','3','一店'),"
                       "('2026-02-07 10:00:00','044001900111','00000007','4','一店');"
                       "insert into fpkcxx values"
                       "('2026-02-21 13:28:19','044001900111','00000021','00000030','101','00000030','李四',10,0,'一店'),"
                       "('2026-02-22 13:28:19','044001900111','00000031','00000031','000','00000031','李四',1,1,'一店');"));
    // Two invoices of zero total whose amounts are then set to the limits.
    for (const char* day : {"08", "09"})
        InsertInvoice(branch, InvoiceValues(QStringLiteral("一店"), QStringLiteral("2026-02-%1 10:00:00").arg(QLatin1String(day)),
                                            QStringLiteral("000000") + QLatin1String(day), 0));
    // Invoice 00000008 gets the largest amounts, 4 × 9999999999 = 39999999996 in total; 00000009
    // gets a negative price and total, in state 2.
    branch.Sql(QStringLiteral(
        "update SaleDetail set dj=9999999999,jwje1=9999999999,jwje2=9999999999,jwje3=9999999999,jwjehj=39999999996 "
        "where fphm='00000008';"
        "update SaleDetail set dj=-9999999999,jwje1=0,jwjehj=-123456.78901234567,fpzt='2' where fphm='00000009';"));
    OpenMain(branch);
    const QString saleFile = Export<TfrmExportSaleData>(main->exportSaleAct);
    const QString stockFile = Export<TfrmExportInvData>(main->exportInvAct);
    const std::vector<QStringList> branchSales = TableRows(QStringLiteral("SaleDetail"), kFebruary);
    const std::vector<QStringList> branchRolls =
        TableRows(QStringLiteral("fpkcxx"), QStringLiteral("where lyrq like '2026-02%'"));

    OpenMain(head);
    // Sales or stock, a value of the first row of the list and what it becomes, the reason. The first
    // rows: the invoice 00000001 and the roll 00000001-00000010 with 6 left.
    const std::tuple<bool, const char*, const char*, const char*> bad[] = {
        {true, "kprq='2026-02-03 10:00:00'", "kprq='abc'", "第1行kprq列的值不是“yyyy-mm-dd HH:MM:SS”形式的日期时间：abc"},
        {true, "kprq='2026-02-03 10:00:00'", "kprq='2024-02-30 10:00:00'",
         "第1行kprq列的值不是“yyyy-mm-dd HH:MM:SS”形式的日期时间：2024-02-30 10:00:00"},
        {true, "kprq='2026-02-03 10:00:00'", "kprq='0000-00-00 00:00:00'",
         "第1行kprq列的值不是“yyyy-mm-dd HH:MM:SS”形式的日期时间：0000-00-00 00:00:00"},
        {true, "kprq='2026-02-03 10:00:00'", "kprq='2026-02-03 24:00:00'",
         "第1行kprq列的值不是“yyyy-mm-dd HH:MM:SS”形式的日期时间：2026-02-03 24:00:00"},
        {true, "kprq='2026-02-03 10:00:00' ", "", "第1行kprq列没有值"},
        {true, "fphm='00000001'", "fphm='0000A001'", "第1行fphm列的值不是8位数字的发票号码：0000A001"},
        {true, "fphm='00000001'", "fphm='000000001'", "第1行fphm列的值不是8位数字的发票号码：000000001"},
        {true, "fpdm='044001900111'", "fpdm='0440019001111'", "第1行fpdm列的值不是12位数字的发票代码：0440019001111"},
        {true, "fpdm='044001900111'", "fpdm='04400190011A'", "第1行fpdm列的值不是12位数字的发票代码：04400190011A"},
        {true, "fpzt='0'", "fpzt='9'", "第1行fpzt列的值不是发票状态0至4：9"},
        {true, "jwjehj='125000.5'", "jwjehj='1E+308'", "第1行jwjehj列的值超出开具发票能录入的金额：1e+308"},
        {true, "jwjehj='125000.5'", "jwjehj='-40000000000'", "第1行jwjehj列的值超出开具发票能录入的金额：-4e+10"},
        {true, "dj='0.10000000000000001'", "dj='10000000000'", "第1行dj列的值超出开具发票能录入的金额：1e+10"},
        {false, "lyrq='2026-02-01 13:28:19'", "lyrq='2026-13-01 13:28:19'",
         "第1行lyrq列的值不是“yyyy-mm-dd HH:MM:SS”形式的日期时间：2026-13-01 13:28:19"},
        {false, "fpdm='044001900111'", "fpdm='04400190011'", "第1行fpdm列的值不是12位数字的发票代码：04400190011"},
        {false, "fphmz='00000010'", "fphmz='0000010'", "第1行fphmz列的值不是8位数字的发票号码：0000010"},
        {false, "kczt='101'", "kczt='102'", "第1行kczt列的值不是库存状态000或101：102"},
        {false, "fphmq='00000001'", "fphmq='00000011'", "第1行fphmq列的值在发票号码止之后：00000011"},
        {false, "dqhm='00000004'", "dqhm='00000011'", "第1行dqhm列的值不在发票号码起止之间：00000011"},
        {false, "lyfs='10'", "lyfs='11'", "第1行lyfs列的值与发票号码起止的份数不符：11"},
        {false, "syfs='6'", "syfs='-1'", "第1行syfs列的值不在0和领用份数之间：-1"},
        {false, "syfs='6'", "syfs='11'", "第1行syfs列的值不在0和领用份数之间：11"},
    };
    // Each case writes the edited list over the previous case's file of its kind and loads it in a
    // newly opened window. QByteArray::replace changes every occurrence, but the reason names row
    // 1, the first row refused.
    for (const auto& [sales, from, to, reason] : bad) {
        const QString file = exchange.filePath(sales ? QStringLiteral("bad销售清单.xml") : QStringLiteral("bad库存清单.xml"));
        WriteBytes(file, FileBytes(sales ? saleFile : stockFile).replace(from, to));
        // The amount limit sits between 9999999999, which invoice 00000008 carries and stores, and
        // 10000000000, which is refused.
        EXPECT_EQ(sales ? RefusedBy(Maximised<TfrmImportSaleData>(main->importSaleAct), file)
                        : RefusedBy(Maximised<TfrmImportInvData>(main->importInvAct), file),
                  QString::fromUtf8(reason))
            << to;
    }

    // Another point's program writes kprq as a typed date-time and a zero charge as -0: taken as the
    // branch's own values.
    QByteArray typed = FileBytes(saleFile).replace("jwje2='0'", "jwje2='-0'").replace(" 10:00:00'", "T10:00:00'");
    typed.replace(typed.indexOf("dt:type='string'"), 16, "dt:type='dateTime'");  // of kprq, the first column
    // One typed column plus seven date-times, one for each February invoice of the branch's point.
    ASSERT_EQ(typed.count("dt:type='dateTime'") + typed.count("T10:00:00'"), 8);
    const QString typedFile = exchange.filePath(QStringLiteral("typed销售清单.xml"));
    WriteBytes(typedFile, typed);
    EXPECT_EQ(Import<TfrmImportSaleData>(main->importSaleAct, typedFile), QStringLiteral("保存销售数据成功!"));
    // The typed date-times and the -0 are stored just as the branch wrote them.
    EXPECT_EQ(TableRows(QStringLiteral("SaleDetail"), kFebruary), branchSales);
    // All seven invoices are then found stored.
    EXPECT_EQ(Import<TfrmImportSaleData>(main->importSaleAct, saleFile),
              QStringLiteral("保存销售数据成功!\n已存在的发票7张，未重复保存。"));
    EXPECT_EQ(Import<TfrmImportInvData>(main->importInvAct, stockFile), QStringLiteral("保存库存数据成功!"));
    // The head's February rolls now equal the branch's.
    EXPECT_EQ(TableRows(QStringLiteral("fpkcxx"), QStringLiteral("where lyrq like '2026-02%'")), branchRolls);
}
