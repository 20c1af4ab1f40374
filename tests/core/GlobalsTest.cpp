/*
 * Tests the program's start-up. It checks InitGlobals reading print offsets and reference data and
 * reporting a missing database or log folder, ApplyUpdateSQL running and disposing of update.sql,
 * and the print-template import. It also covers ProgramEntry's path through the single-instance
 * lock, the agreement, login and main windows and start-up failures, the takeover of a stale lock,
 * and the creation of missing indexes. Most tests prepare files and SQL in a TTestProgramFolder,
 * then run one start inside a TTestContext scope, and read back the log file's messages to see
 * what each start wrote.
 */
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "core/Entry.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/TADODB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

TEST(InitGlobals, ReadsOffsetsWithDefaultsAndLoadsTheReferenceData)
{
    // The first start has no ini file and no company, so both offsets fall back to 0 and the
    // company name stays empty.
    TTestProgramFolder folder;
    {
        TTestContext context(folder);
        EXPECT_TRUE(context.InitResult());
        EXPECT_EQ(PrtOffX, 0);
        EXPECT_EQ(PrtOffY, 0);
        EXPECT_EQ(AppPath, folder.Path());
        EXPECT_EQ(UserPassword, QStringLiteral("740291"));
        EXPECT_TRUE(CorpInfo.corpName.isEmpty());
    }
    // prtOffX reads as -3, but prtOffY is not a number and falls back to 0, as the second start
    // shows.
    folder.WriteFile(QStringLiteral("Corvane.ini"), "[Print]\nprtOffX=-3\nprtOffY=abc\n");
    folder.Sql(
        QStringLiteral("insert into CLLX(cllx) values('轿车');"
                       "insert into baseinfo(corpName,corpTaxID,kpdName,flag) values('某公司','123','总部','是');"));
    {
        TTestContext context(folder);
        EXPECT_EQ(PrtOffX, -3);
        EXPECT_EQ(PrtOffY, 0);
        EXPECT_EQ(CarTypeList, QStringList{QStringLiteral("轿车")});
        EXPECT_EQ(CorpInfo.kpdName, QStringLiteral("总部"));
    }
    // Once both scopes have ended, the database and the log are freed.
    EXPECT_FALSE(DataBase);
    EXPECT_FALSE(SysLog);
    // The first start creates the log file and the second opens the existing one; each start
    // closes it when its scope ends.
    EXPECT_EQ(folder.LogMessages(), (QStringList{"Log file Create", "file closed!", "Log file Opened", "file closed!"}));
}

TEST(InitGlobals, ReportsAMissingDatabaseByNameAndCreatesNothing)
{
    TTestProgramFolder folder(false);
    try {
        InitGlobals();
        FAIL() << "expected a start-up error";
    } catch (const EStartupError& e) {
        // The error names the database by its path inside the program folder.
        EXPECT_TRUE(e.Text().contains(QStringLiteral("db/Corvane.db"))) << e.what();
    }
    // Freed by hand after the throw, so the log gets its closing line.
    FreeGlobals();
    // The failed start created no database file in its place.
    EXPECT_FALSE(QFileInfo::exists(folder.DatabaseFile()));
    EXPECT_EQ(folder.LogMessages(), (QStringList{"Log file Create", "file closed!"}));
}

TEST(InitGlobals, ReportsAMissingLogFolderByName)
{
    TTestProgramFolder folder(true, false);
    try {
        InitGlobals();
        FAIL() << "expected a start-up error";
    } catch (const EStartupError& e) {
        // The error names the log folder by its full path, and afterwards no such folder exists.
        EXPECT_TRUE(e.Text().contains(folder.Path() + QStringLiteral("log/"))) << e.what();
    }
    FreeGlobals();
    EXPECT_FALSE(QFileInfo::exists(folder.File(QStringLiteral("log"))));
}

TEST(ApplyUpdateSQL, RunsEachLineSkipsFailuresAndDeletesTheFile)
{
    TTestProgramFolder folder;
    folder.Sql(QStringLiteral("insert into baseinfo(corpName) values('旧名');"));
    // The file holds a blank line, indented text, a statement on a missing table and two
    // statements on one line, separated by CRLF.
    folder.WriteFile(QStringLiteral("update.sql"),
                     QStringLiteral("\r\n  update nosuchtable set a=1\r\n\t update baseinfo set corpName='新名称' \r\n"
                                    "insert into CLLX(cllx) values('x'); insert into CLLX(cllx) values('y')\r\n")
                         .toUtf8());
    TScriptedDialogs dialogs;
    // The start applies update.sql before the company is read, since CorpInfo already holds the
    // new name.
    TTestContext context(folder);
    EXPECT_EQ(CorpInfo.corpName, QStringLiteral("新名称"));
    EXPECT_FALSE(QFileInfo::exists(folder.File(QStringLiteral("update.sql"))));
    // The failing statement is skipped without any box, and the later line still runs.
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_FALSE(ApplyUpdateSQL());  // nothing left to run
}

TEST(ApplyUpdateSQL, KeepsTheFileWhileThereIsNoConnection)
{
    TTestProgramFolder folder;
    TTestContext context(folder);
    folder.WriteFile(QStringLiteral("update.sql"), "update baseinfo set corpName='x'\n");
    // With the connection closed, the call reports false and keeps the file; after reconnecting,
    // the same file runs and is deleted.
    DataBase->Close();
    EXPECT_FALSE(ApplyUpdateSQL());
    EXPECT_TRUE(QFileInfo::exists(folder.File(QStringLiteral("update.sql"))));
    ASSERT_TRUE(DataBase->Connect());
    EXPECT_TRUE(ApplyUpdateSQL());
    EXPECT_FALSE(QFileInfo::exists(folder.File(QStringLiteral("update.sql"))));
}

TEST(ApplyUpdateSQL, AFileThatCannotBeTakenAwayIsLoggedAndWaitsForTheNextStart)
{
    TTestProgramFolder folder;
    QStringList renamed;
    // Puts back the file operations that were in place before, even when an assertion ends the
    // test early.
    struct TRestore {
        TUpdateFileOps previous;
        ~TRestore() { SetUpdateFileOps(previous); }
    } restore{SetUpdateFileOps({[](const QString&) { return false; },
                                [&renamed](const QString&, const QString& to) {
                                    renamed << to;
                                    return false;
                                }})};
    // Each run appends one '+', so the name counts the runs: "店" becomes "店+" after one.
    const QByteArray counting = "update baseinfo set corpName=corpName||'+'\n";
    folder.Sql(QStringLiteral("insert into baseinfo(corpName) values('店');"));
    folder.WriteFile(QStringLiteral("update.sql"), counting);
    {
        TTestContext context(folder);
        EXPECT_EQ(CorpInfo.corpName, QStringLiteral("店+"));
        EXPECT_EQ(renamed, QStringList{folder.File(QStringLiteral("update.sql.done"))});
        EXPECT_TRUE(folder.LogMessages().contains(
            QStringLiteral("update.sql 已执行，但既不能删除也不能改名为 update.sql.done，下次启动时将再次执行")));
        // The main window's showing does not run it a second time.
        EXPECT_FALSE(ApplyUpdateSQL());
        EXPECT_EQ(DataBase->Scalar(QStringLiteral("select corpName from baseinfo")).toString(), QStringLiteral("店+"));
        // A new file dropped in meanwhile is another matter.
        folder.WriteFile(QStringLiteral("update.sql"), "update baseinfo set corpName='新'\n");
        EXPECT_TRUE(ApplyUpdateSQL());
        EXPECT_EQ(DataBase->Scalar(QStringLiteral("select corpName from baseinfo")).toString(), QStringLiteral("新"));
    }
    // Counts the lines about update.sql so far; the next start must add none.
    const int lines = folder.LogMessages().filter(QStringLiteral("update.sql")).size();
    // Renamed where it cannot be deleted: nothing to say, nothing run again.
    SetUpdateFileOps({[](const QString&) { return false; }, {}});
    folder.WriteFile(QStringLiteral("update.sql"), counting);
    TTestContext context(folder);
    // "新" plus one '+': the counting file ran exactly once.
    EXPECT_EQ(CorpInfo.corpName, QStringLiteral("新+"));
    EXPECT_FALSE(QFileInfo::exists(folder.File(QStringLiteral("update.sql"))));
    EXPECT_EQ(folder.ReadFile(QStringLiteral("update.sql.done")), counting);
    EXPECT_EQ(folder.LogMessages().filter(QStringLiteral("update.sql")).size(), lines);
}

namespace {
// A template store that records what start-up asks of it.
struct FakeStore {
    // The results the fake load and save report; calls records each request in order.
    bool loadOk = true;
    bool saveOk = true;
    QStringList calls;
    void Install()
    {
        TPrintTemplateStore s;
        s.Create = [] {
            return std::shared_ptr<TPrintTemplate>(reinterpret_cast<TPrintTemplate*>(new int(0)),
                                                   [](TPrintTemplate* p) { delete reinterpret_cast<int*>(p); });
        };
        s.LoadFromXML = [this](TPrintTemplate&, const QString& f, QString*) {
            // Only the file name is recorded, so the expectations do not depend on the folder.
            calls << "xml:" + QFileInfo(f).fileName();
            return loadOk;
        };
        s.SaveToDB = [this](TPrintTemplate&, TADODB&, QString*) {
            calls << "save";
            return saveOk;
        };
        s.LoadFromDB = [this](TPrintTemplate&, TADODB&) {
            calls << "load";
            return true;
        };
        SetPrintTemplateStore(s);
    }
    // Clears the store again, so later tests start without this fake.
    ~FakeStore() { SetPrintTemplateStore({}); }
};
}  // namespace

TEST(ImportTemplateXML, DeletesTheFileOnlyOnceItIsStored)
{
    TTestProgramFolder folder;
    FakeStore store;
    store.Install();
    folder.WriteFile(QStringLiteral("PrintTemplate.xml"), "<x/>");
    // With the save failing, the file must stay for the next start; the template is still loaded
    // from the database.
    store.saveOk = false;
    {
        TTestContext context(folder);
        // The order is XML first, then the save into the database, then the load from it.
        EXPECT_EQ(store.calls, (QStringList{"xml:PrintTemplate.xml", "save", "load"}));
        EXPECT_TRUE(PrintTpl);
    }
    EXPECT_TRUE(QFileInfo::exists(folder.File(QStringLiteral("PrintTemplate.xml"))));
    // Ending the context frees the template.
    EXPECT_FALSE(PrintTpl);
    store.saveOk = true;
    store.calls.clear();
    {
        TTestContext context(folder);
        EXPECT_EQ(store.calls, (QStringList{"xml:PrintTemplate.xml", "save", "load"}));
    }
    // Only a successful save deletes the XML file.
    EXPECT_FALSE(QFileInfo::exists(folder.File(QStringLiteral("PrintTemplate.xml"))));
}

TEST(ProgramEntry, ASecondCopyEndsWithItsMessageAndTouchesNothing)
{
    TTestProgramFolder folder;
    QTemporaryDir lockDir;
    // This guard holds the lock in lockDir, so ProgramEntry below meets a running copy.
    TSingleInstance first(lockDir.path());
    ASSERT_TRUE(first.Acquired());
    TScriptedDialogs dialogs;
    bool loginShown = false;
    // The three windows are agreement, login and main; only the login one is given here, and it
    // must not be shown.
    const int code = ProgramEntry({nullptr, [&] { return loginShown = true; }, nullptr}, lockDir.path());
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(loginShown);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text, QStringLiteral("Tallyra已运行！！"));
    EXPECT_EQ(dialogs.Shown()[0].caption, QStringLiteral("提示"));
    // The second copy writes nothing at all to the log.
    EXPECT_TRUE(folder.LogMessages().isEmpty());
}

TEST(ProgramEntry, ShowsTheAgreementOnlyWhileTheTaxpayerNumberIsEmpty)
{
    TTestProgramFolder folder;
    QTemporaryDir lockDir;
    QStringList shown;
    // The agreement is declined: the start ends with 0, neither login nor main is shown, and the
    // log is closed.
    TEntryWindows w{[&] {
                        shown << "agreement";
                        return false;
                    },
                    [&] {
                        shown << "login";
                        return true;
                    },
                    [&] {
                        shown << "main";
                        // Frees the globals as the main window's destruction does.
                        FreeGlobals();
                        return 0;
                    }};
    EXPECT_EQ(ProgramEntry(w, lockDir.path()), 0);
    EXPECT_EQ(shown, QStringList{"agreement"});
    EXPECT_EQ(folder.LogMessages().last(), QStringLiteral("file closed!"));

    // With a taxpayer number stored, the agreement is skipped and login leads on to the main
    // window.
    folder.Sql(QStringLiteral("insert into baseinfo(corpTaxID) values('4401')"));
    shown.clear();
    EXPECT_EQ(ProgramEntry(w, lockDir.path()), 0);
    EXPECT_EQ(shown, (QStringList{"login", "main"}));
}

// A database that is missing, or is not this program's, ends the start with an error box naming
// it; one that is there is logged and left byte for byte as it was: no journal mode, index or
// update.sql goes into it.
TEST(ProgramEntry, AStartUpFailureIsShownAsAnErrorAndEndsTheProgram)
{
    // Every table the program needs; a file without any of them gets this reason.
    const QString allTables =
        QStringLiteral("缺少表：baseinfo、passwd、CLLX、SCCJ、fpkcxx、SaleDetail、qmkc、PrintTemplate、PrintTemplateItem");
    const struct {
        const char* name;
        std::function<void(const TTestProgramFolder&)> make;
        QString reason;  // the box's second line; none for a missing file
    } cases[] = {
        {"no file", [](auto& f) { QFile::remove(f.DatabaseFile()); }, {}},
        {"an empty file", [](auto& f) { f.WriteFile(QStringLiteral("db/Corvane.db"), {}); }, allTables},
        {"another program's database",
         [](auto& f) {
             QFile::remove(f.DatabaseFile());
             f.Sql(QStringLiteral("create table accounts(name text)"));
         },
         allTables},
        {"the program's short of a table and a column",
         [](auto& f) { f.Sql(QStringLiteral("drop table qmkc; alter table fpkcxx drop column lyr;")); },
         QStringLiteral("缺少表：qmkc；缺少列：fpkcxx.lyr")},
        {"no database at all", [](auto& f) { f.WriteFile(QStringLiteral("db/Corvane.db"), QByteArray(4096, 'x')); },
         QStringLiteral("数据库文件已损坏（file is not a database）")},
    };
    // Each case gets a fresh folder. update.sql, the database's bytes and the folder's file list
    // are recorded first, to show later that nothing was touched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestProgramFolder folder;
        c.make(folder);
        const QByteArray update = "create table t(a)\n";
        folder.WriteFile(QStringLiteral("update.sql"), update);
        const QStringList files = QDir(folder.File(QStringLiteral("db"))).entryList(QDir::Files | QDir::Hidden);
        const QByteArray before = folder.ReadFile(QStringLiteral("db/Corvane.db"));
        QTemporaryDir lockDir;
        TScriptedDialogs dialogs;
        bool windowShown = false;
        const auto window = [&] { return windowShown = true; };
        // Any window shown would set windowShown; the start must return 1 first.
        EXPECT_EQ(ProgramEntry({window, window, nullptr}, lockDir.path()), 1);

        EXPECT_FALSE(windowShown);
        const QString db = folder.DatabaseFile();
        // A missing file gets the one-line text; every other case gets a second line with its
        // reason.
        const QString box = c.reason.isEmpty() ? QStringLiteral("无法打开数据库文件：") + db
                                               : QStringLiteral("数据库文件不是本程序的数据库或已损坏：") + db + u'\n' + c.reason;
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].kind, TMsgKind::Error);
        EXPECT_EQ(dialogs.Shown()[0].text, box);
        // In the log the line break becomes a Chinese comma; the missing-file case logs no error
        // line, only opening and closing.
        const QStringList logged{"Log file Create", QString(box).replace(u'\n', QStringLiteral("，")), "file closed!"};
        EXPECT_EQ(folder.LogMessages(), (c.reason.isEmpty() ? QStringList{logged[0], logged[2]} : logged));
        EXPECT_TRUE(folder.ReadFile(QStringLiteral("db/Corvane.db")) == before) << "the database file was written";
        // No journal or other file appears beside the database.
        EXPECT_EQ(QDir(folder.File(QStringLiteral("db"))).entryList(QDir::Files | QDir::Hidden), files);
        EXPECT_EQ(folder.ReadFile(QStringLiteral("update.sql")), update);
    }
}

TEST(SingleInstance, ALockOfADeadProcessIsTakenOver)
{
    QTemporaryDir lockDir;
    // A lock file naming a process that does not exist, as a killed copy leaves it.
    QFile stale(lockDir.filePath(QStringLiteral("Corvane.lock")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // A process number that does not exist, followed by a name and this machine's host name.
    stale.write("999999999\ntallyra\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    TSingleInstance guard(lockDir.path());
    EXPECT_TRUE(guard.Acquired());
}

namespace {
// Keeps, in order, the messages that begin with start. Failure lines begin with "无法", so the
// prefix "创建索引" never matches them.
QStringList IndexLines(const QStringList& messages, const QString& start)
{
    QStringList lines;
    for (const QString& m : messages)
        if (m.startsWith(start))
            lines << m;
    return lines;
}
}  // namespace

TEST(InitGlobals, GivesAnOlderDatabaseTheSchemasIndexesOnceAndLogsThem)
{
    TTestProgramFolder folder;
    // Index name to its SQL, taken from a fresh database; the test then drops them all.
    const std::map<QString, QString> schema = folder.Indexes();
    ASSERT_FALSE(schema.empty());
    folder.DropIndexes();
    // A table holding one index's name: that index alone cannot be created.
    folder.Sql(
        QStringLiteral("insert into baseinfo(corpName,kpdName) values('某公司','总部');"
                       "create table SaleDetail_month_point_number(x);"));
    ASSERT_TRUE(folder.Indexes().empty());
    {
        TTestContext context(folder);
        EXPECT_EQ(CorpInfo.kpdName, QStringLiteral("总部"));
    }
    std::map<QString, QString> expected = schema;
    expected.erase(QStringLiteral("SaleDetail_month_point_number"));
    // Every index but the blocked one was created.
    EXPECT_EQ(folder.Indexes(), expected);
    const QStringList failed = IndexLines(folder.LogMessages(), QStringLiteral("无法创建索引"));
    ASSERT_EQ(failed.size(), 1);
    // The log line carries SQLite's own message after the index name.
    EXPECT_TRUE(failed[0].startsWith(QStringLiteral(
        "无法创建索引SaleDetail_month_point_number：there is already a table named SaleDetail_month_point_number")))
        << failed[0].toStdString();

    // The name free again, the next start creates the one missing: each index logged once.
    folder.Sql(QStringLiteral("drop table SaleDetail_month_point_number;"));
    {
        TTestContext context(folder);
    }
    EXPECT_EQ(folder.Indexes(), schema);
    QStringList created;
    for (const auto& [name, sql] : schema)
        created << QStringLiteral("创建索引") + name;
    QStringList logged = IndexLines(folder.LogMessages(), QStringLiteral("创建索引"));
    // Sorted, since the order in which indexes are created is not checked.
    logged.sort();
    // Across the two starts, each index is logged exactly once.
    EXPECT_EQ(logged, created);

    // The next start finds them all and writes nothing about them.
    {
        TTestContext context(folder);
    }
    // The third start adds no index lines.
    EXPECT_EQ(IndexLines(folder.LogMessages(), QStringLiteral("创建索引")).size(), schema.size());
}

TEST(InitGlobals, GoesOnWithADatabaseThatCannotTakeTheIndexes)
{
    TTestProgramFolder folder;
    const size_t indexes = folder.Indexes().size();
    folder.DropIndexes();
    folder.Sql(
        QStringLiteral("insert into baseinfo(corpName,corpTaxID,kpdName) values('某公司','123','总部');"
                       "insert into CLLX(cllx) values('轿车');"));
    // A file format's write version above 2 makes SQLite open the file read-only, even for root.
    {
        QFile file(folder.DatabaseFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(18));
        ASSERT_EQ(file.write("\x03", 1), 1);
    }
    {
        TScriptedDialogs dialogs;
        TTestContext context(folder);
        // The start still succeeds: the reference data loads, a month query on SaleDetail runs
        // without its index, and no box is shown.
        EXPECT_TRUE(context.InitResult());
        EXPECT_EQ(CorpInfo.kpdName, QStringLiteral("总部"));
        EXPECT_EQ(CarTypeList, QStringList{QStringLiteral("轿车")});
        EXPECT_EQ(DataBase->Scalar(QStringLiteral("select count(*) from SaleDetail where substr(kprq,1,7)='2026-02'")).toInt(),
                  0);
        EXPECT_TRUE(dialogs.Shown().empty());
    }
    const QStringList failed = IndexLines(folder.LogMessages(), QStringLiteral("无法创建索引"));
    // One failure line per index, each ending with the read-only message that names the file.
    ASSERT_EQ(size_t(failed.size()), indexes);
    for (const QString& line : failed)
        EXPECT_TRUE(line.endsWith(QStringLiteral("：数据库文件只读：") + folder.DatabaseFile() +
                                  QStringLiteral("（attempt to write a readonly database）")))
            << line.toStdString();
    EXPECT_TRUE(std::any_of(failed.begin(), failed.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("无法创建索引SaleDetail_month_point_number："));
    }));
}
