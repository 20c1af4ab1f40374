/*
 * Tests of TADODB, the wrapper over an SQLite database through Qt. Each fixture test builds a
 * fresh program folder, connects to its database file, and seeds two CLLX rows (轿车 then 客车 in CJID
 * order) and one SCCJ row whose cd is NULL. The tests cover how ExecSQL and OpenSQL report kinds,
 * counts and failures, value binding, transactions and RunInTransaction's rollback rules, and the
 * text-binding helpers. They also check that reads release the connection, that TReadRows copies
 * and appends results, and that refused files and engine error texts come out as the tests expect.
 */
#include "ProgramFolder.h"
#include "core/Errors.h"
#include "core/TADODB.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <sqlite3.h>
#include <gtest/gtest.h>

namespace {
class TADODBTest : public ::testing::Test {
protected:
    // Declared before db on purpose: members are built in declaration order, and db's initializer
    // calls folder.DatabaseFile(), so swapping the two would read a folder that is not yet built.
    TTestProgramFolder folder;
    // Built but not connected; SetUp connects it, and every fixture test relies on that.
    TADODB db{folder.DatabaseFile(), QString(), QString(), QString()};

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against an
        // unconnected database.
        ASSERT_TRUE(db.Connect());
        // Seeds through the folder, not through db. The NULL cd in SCCJ is what the null-reading
        // and null-matching tests look for.
        folder.Sql(
            QStringLiteral("insert into CLLX(cllx) values('轿车');"
                           "insert into CLLX(cllx) values('客车');"
                           "insert into SCCJ(cpxh,sccj,cd) values('M1','Maker',NULL);"));
    }
};
}  // namespace

// ExecSQL returns the affected row count and ignores leading whitespace and newlines. Statements
// of any other kind get kWrongKind and are not run; the later count of 3 shows the drop never
// happened.
TEST_F(TADODBTest, ExecSQLRunsOnlyInsertUpdateDelete)
{
    EXPECT_EQ(db.ExecSQL(QStringLiteral("  \n insert into CLLX(cllx) values('货车')")), 1);
    EXPECT_EQ(db.ExecSQL(QStringLiteral("select count(*) from passwd")), TADODB::kWrongKind);
    EXPECT_EQ(db.ExecSQL(QStringLiteral("drop table CLLX")), TADODB::kWrongKind);
    TRows rows;
    // 3 rows: the two seeded plus 货车.
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select cllx from CLLX order by CJID"), rows), 3);
    // OpenSQL refuses a write, and the next line finds no 'x' row, which shows the update was
    // never run.
    EXPECT_EQ(db.OpenSQL(QStringLiteral("update CLLX set cllx='x'"), rows), TADODB::kWrongKind);
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select cllx from CLLX where cllx='x'"), rows), 0);
}

// An update matching no row is 0, a normal result distinct from kFailed, which is kept for
// statements the engine rejects.
TEST_F(TADODBTest, UpdateOfNoRowIsZeroAndBadStatementIsFailed)
{
    EXPECT_EQ(db.ExecSQL(QStringLiteral("update CLLX set cllx='x' where CJID=99")), 0);
    EXPECT_EQ(db.ExecSQL(QStringLiteral("update NoSuchTable set a=1")), TADODB::kFailed);
    // A failure leaves its message in LastErrorText for the caller.
    EXPECT_FALSE(db.LastErrorText().isEmpty());
    TRows rows;
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select nothing from CLLX"), rows), TADODB::kFailed);
}

TEST_F(TADODBTest, OpenSQLFillsRowsInOrderKeepsNullAndLeavesRowsOnNoResult)
{
    // Preset with a sentinel row so the next call can show that an empty result leaves rows
    // untouched.
    TRows rows{{QVariant(42)}};
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select * from CLLX where CJID > 100"), rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toInt(), 42);

    // A non-empty result replaces rows whole: the sentinel is gone, and each row has one value per
    // selected column, the constant included.
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select CJID, cllx, 'c' from CLLX order by CJID"), rows), 2);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[1].size(), 3u);
    EXPECT_EQ(rows[1][1].toString(), QStringLiteral("客车"));
    EXPECT_EQ(rows[1][2].toString(), QStringLiteral("c"));

    // A NULL column comes back as a null QVariant rather than an empty string or zero.
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select cd from SCCJ"), rows), 1);
    EXPECT_TRUE(rows[0][0].isNull());
}

TEST_F(TADODBTest, ValuesAreBoundNeverSpliced)
{
    // Quote, semicolon and comment marker: spliced into the SQL, this text would end the statement
    // and delete CLLX.
    const QString hostile = QStringLiteral("x'); delete from CLLX; --\"");
    EXPECT_EQ(db.ExecSQL(QStringLiteral("insert into CLLX(cllx) values(:v)"), {{QStringLiteral("v"), hostile}}), 1);
    TRows rows;
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select cllx from CLLX where cllx=:v"), rows, {{QStringLiteral("v"), hostile}}), 1);
    EXPECT_EQ(rows[0][0].toString(), hostile);
    // 3 rows (two seeded plus the hostile one) shows the text went in as one value and no delete
    // ran.
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from CLLX")).toInt(), 3);
}

TEST_F(TADODBTest, TransactionsCommitAndRollBack)
{
    EXPECT_EQ(db.BeginTrans(), 1);
    EXPECT_TRUE(db.InTransaction());
    // Only one transaction can be open at a time; a second BeginTrans throws rather than nesting.
    EXPECT_THROW(db.BeginTrans(), EDatabaseError);
    db.ExecSQL(QStringLiteral("delete from CLLX"));
    db.RollbackTrans();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from CLLX")).toInt(), 2);

    db.BeginTrans();
    db.ExecSQL(QStringLiteral("delete from CLLX"));
    db.CommitTrans();
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from CLLX")).toInt(), 0);
}

TEST_F(TADODBTest, AFailingCommitRaisesAndLeavesTheTransactionToRollBack)
{
    // The hook makes the commit fail after the delete already ran inside the transaction.
    db.SetBeforeCommitHook([] { throw EDatabaseError(QStringLiteral("disk gone")); });
    db.BeginTrans();
    db.ExecSQL(QStringLiteral("delete from CLLX"));
    // The failed commit leaves the transaction open; the explicit rollback below is what restores
    // both rows.
    EXPECT_THROW(db.CommitTrans(), EDatabaseError);
    db.RollbackTrans();
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from CLLX")).toInt(), 2);
}

TEST_F(TADODBTest, RunInTransactionRollsBackWhenTheWorkOrTheCommitFails)
{
    const auto cllx = [&] { return db.Scalar(QStringLiteral("select count(*) from CLLX")).toInt(); };
    // An exception from the work rolls back the delete and is rethrown with its own type.
    EXPECT_THROW(db.RunInTransaction([&] {
        db.Run(QStringLiteral("delete from CLLX"));
        throw EConvertError(QStringLiteral("bad number"));
    }),
                 EConvertError);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(cllx(), 2);
    // A deferred foreign key is checked only at COMMIT, which then fails and leaves the
    // transaction open.
    db.Run(QStringLiteral("PRAGMA foreign_keys = ON"));
    db.Run(QStringLiteral("create table Parent(id integer primary key)"));
    // A deferred foreign key lets the orphan insert pass and fails only at COMMIT.
    // RunInTransaction must then roll back the open transaction itself, undoing the delete as
    // well.
    db.Run(QStringLiteral("create table Child(pid integer references Parent(id) deferrable initially deferred)"));
    EXPECT_THROW(db.RunInTransaction([&] {
        db.Run(QStringLiteral("delete from CLLX"));
        db.Run(QStringLiteral("insert into Child values(7)"));
    }),
                 EDatabaseError);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(cllx(), 2);
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from Child")).toInt(), 0);
    // The connection takes the next transaction, and it commits.
    db.RunInTransaction([&] { db.Run(QStringLiteral("insert into Parent values(7)")); });
    // After the failed commit and rollback, the connection is free, so a normal transaction runs
    // and commits.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from Parent")).toInt(), 1);
}

TEST_F(TADODBTest, RunInTransactionInsideAnotherIsRefusedBeforeItsWorkRuns)
{
    bool innerRan = false;
    db.RunInTransaction([&] {
        db.Run(QStringLiteral("delete from CLLX where cllx='轿车'"));
        // The nested call throws before its lambda runs. The outer work catches the error, so the
        // outer transaction still commits its delete.
        EXPECT_THROW(db.RunInTransaction([&] { innerRan = true; }), EDatabaseError);
        // The refusal left the outer transaction open.
        EXPECT_TRUE(db.InTransaction());
    });
    EXPECT_FALSE(innerRan);
    // Only 客车 is left, showing the outer delete of 轿车 was committed.
    EXPECT_EQ(db.Scalar(QStringLiteral("select cllx from CLLX")).toString(), QStringLiteral("客车"));

    // Let through, the refusal rolls the outer work back whole.
    EXPECT_THROW(db.RunInTransaction([&] {
        db.Run(QStringLiteral("delete from CLLX"));
        // Left uncaught, the inner refusal leaves the outer work, and the whole outer transaction
        // is rolled back. The count stays at 1, the row the first part kept.
        db.RunInTransaction([] {});
    }),
                 EDatabaseError);
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from CLLX")).toInt(), 1);
}

TEST_F(TADODBTest, RunInTransactionHandsAFailedRollbackOnAndRaisesTheFirstError)
{
    // The raw handle is needed to install an SQLite progress handler, which Qt does not expose.
    auto* handle = static_cast<sqlite3*>(db.Handle());
    QStringList rollbackErrors;
    EXPECT_THROW(db.RunInTransaction(
                     [&] {
                         db.Run(QStringLiteral("delete from CLLX"));
                         // From here every statement is interrupted, the ROLLBACK too.
                         sqlite3_progress_handler(
                             handle, 1, [](void*) { return 1; }, nullptr);
                         // This first error is what RunInTransaction rethrows; the rollback
                         // failure goes to the second callback instead.
                         throw EConvertError(QStringLiteral("first"));
                     },
                     [&](const std::exception& e) { rollbackErrors << QString::fromUtf8(e.what()); }),
                 EConvertError);
    // The handler is removed so that the manual rollback below can run. The failed automatic
    // rollback left the transaction open.
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    EXPECT_EQ(rollbackErrors.size(), 1);
    ASSERT_TRUE(db.InTransaction());
    db.RollbackTrans();
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from CLLX")).toInt(), 2);
}

TEST_F(TADODBTest, TextsBindAsTheirHelperSays)
{
    // What each binds as, read back by the engine: its type and its text.
    const auto stored = [&](const QVariant& value) {
        // typeof reports the storage class the bound value got, and ifnull turns NULL into '-', so
        // null and empty text read differently.
        return db.Scalar(QStringLiteral("select typeof(:v) || '|' || ifnull(:v, '-')"), {{QStringLiteral("v"), value}})
            .toString();
    };
    // A null QString binds as NULL; the helpers exist to choose text or NULL explicitly.
    EXPECT_EQ(stored(QString()), QStringLiteral("null|-")) << "what the helpers are for";
    EXPECT_EQ(stored(TextParam(QString())), QStringLiteral("text|"));
    EXPECT_EQ(stored(TextParam(QStringLiteral(""))), QStringLiteral("text|"));
    EXPECT_EQ(stored(TextParam(QStringLiteral("A 1"))), QStringLiteral("text|A 1"));
    EXPECT_EQ(stored(NullText()), QStringLiteral("null|-"));
    // A variant carrying only the QString type binds as NULL, while one holding a QString binds as
    // text, even an empty one.
    EXPECT_EQ(stored(TextKeepingNull(QVariant(QMetaType::fromType<QString>()))), QStringLiteral("null|-"));
    EXPECT_EQ(stored(TextKeepingNull(QVariant(QString()))), QStringLiteral("text|"));
    EXPECT_EQ(stored(TextKeepingNull(QVariant(QStringLiteral("LSV")))), QStringLiteral("text|LSV"));

    // A NULL read back finds its row again; a null text finds the empty one, not the NULL.
    folder.Sql(QStringLiteral("insert into SCCJ(cpxh,sccj,cd) values('M2','Maker','');"));
    const QVariant nullOrigin = db.Scalar(QStringLiteral("select cd from SCCJ where cpxh='M1'"));
    ASSERT_TRUE(nullOrigin.isNull());
    // SQLite's IS treats NULL as equal to NULL, so a bound NULL matches M1 while empty text
    // matches only M2's ''.
    const QString find = QStringLiteral("select group_concat(cpxh) from SCCJ where cd is :cd");
    EXPECT_EQ(db.Scalar(find, {{QStringLiteral("cd"), TextKeepingNull(nullOrigin)}}).toString(), QStringLiteral("M1"));
    EXPECT_EQ(db.Scalar(find, {{QStringLiteral("cd"), TextParam(QString())}}).toString(), QStringLiteral("M2"));
}

TEST_F(TADODBTest, ConnectClosesTheSharedQuery)
{
    // Runs a select on the shared query and leaves it positioned, so that it is active.
    ASSERT_TRUE(db.Execute(db.Query(), QStringLiteral("select * from CLLX"), {}));
    EXPECT_TRUE(db.Query().isActive());
    // Connecting again on an open connection succeeds and resets the shared query, so no stale
    // read survives.
    EXPECT_TRUE(db.Connect());
    EXPECT_FALSE(db.Query().isActive());
}

// Every read lets go of the connection once its values are taken, so that a second
// connection's writes are seen and its checkpoint passes; a query of one's own holds its read
// until it is read out or let go.
TEST_F(TADODBTest, ReadsLetGoOfTheConnection)
{
    TRows rows;
    ASSERT_EQ(db.OpenSQL(QStringLiteral("select cllx from CLLX order by CJID"), rows), 2);
    // ConnectionIdle comes from the test folder helpers; here it checks that OpenSQL held no read
    // once its rows were copied.
    EXPECT_TRUE(ConnectionIdle(folder, db));
    const std::optional<QSqlRecord> first = db.FirstRow(QStringLiteral("select cllx from CLLX order by CJID"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value(QStringLiteral("cllx")).toString(), QStringLiteral("轿车"));
    // FirstRow reads one row of two yet still releases the read.
    EXPECT_TRUE(ConnectionIdle(folder, db)) << "one row of two read";
    EXPECT_FALSE(db.FirstRow(QStringLiteral("select cllx from CLLX where CJID < 0")));
    EXPECT_EQ(db.Scalar(QStringLiteral("select cllx from CLLX order by CJID")).toString(), QStringLiteral("轿车"));
    EXPECT_EQ(db.ReadRows(QStringLiteral("select cllx from CLLX")).RowCount(), 2);
    EXPECT_TRUE(ConnectionIdle(folder, db));

    folder.Sql(QStringLiteral("insert into CLLX(cllx) values('货车');"));
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from CLLX")).toInt(), 3);
    {
        // A query of one's own keeps its statement open while rows remain. The connection lists it
        // as active, and the folder's checkpoint counts one busy reader.
        QSqlQuery q = db.Run(QStringLiteral("select cllx from CLLX"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(db.ActiveStatements(), QStringList{"select cllx from CLLX"});
        EXPECT_EQ(folder.CheckpointBusy(), 1);
    }
    // Destroying q at the end of the block releases the read.
    EXPECT_TRUE(ConnectionIdle(folder, db));
    // Failing reads throw instead of returning a code, and leave the connection idle as well.
    EXPECT_THROW(db.FirstRow(QStringLiteral("select nothing from CLLX")), EDatabaseError);
    EXPECT_THROW(db.ReadRows(QStringLiteral("select nothing from CLLX")), EDatabaseError);
    EXPECT_TRUE(ConnectionIdle(folder, db));
}

// Rows read out whole give back what a query gives: the kinds of the values, Null as Null,
// values bound as Qt binds them (a null text as NULL, an empty one as empty text).
TEST_F(TADODBTest, RowsReadOutWholeHoldWhatAQueryGives)
{
    // en and nn test binding: the empty text is not null (0), while the null QString binds as NULL
    // (1).
    const QString select = QStringLiteral(
        "select 7 as i, 2.5 as r, 'é文' as t, x'00ff' as b, null as n, '' as e, :v as v, :empty is null as en, "
        ":null is null as nn");
    const TParams params{{QStringLiteral("v"), QStringLiteral("a'b")},
                         {QStringLiteral(":empty"), QStringLiteral("")},
                         {QStringLiteral("null"), QString()}};
    const TReadRows rows = db.ReadRows(select, params);
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.Fields(), (QStringList{"i", "r", "t", "b", "n", "e", "v", "en", "nn"}));
    QSqlQuery q = db.Run(select, params);
    ASSERT_TRUE(q.next());
    for (int c = 0; c < rows.ColumnCount(); ++c) {
        // Each column must match a live QSqlQuery in value, nullness and type, so TReadRows loses
        // nothing by copying.
        EXPECT_EQ(rows.Value(0, c), q.value(c)) << c;
        EXPECT_EQ(rows.Value(0, c).isNull(), q.value(c).isNull()) << c;
        EXPECT_EQ(rows.Value(0, c).typeId(), q.value(c).typeId()) << c;
    }
    // Releases the query's read before the remaining checks.
    q = QSqlQuery();
    EXPECT_EQ(rows.Value(0, 6).toString(), QStringLiteral("a'b"));
    EXPECT_EQ(rows.Value(0, 7).toInt(), 0);
    EXPECT_EQ(rows.Value(0, 8).toInt(), 1);
    EXPECT_EQ(rows.Record(0).value(QStringLiteral("t")).toString(), QStringLiteral("é文"));
    // A row past the end gives an invalid QVariant, not a throw.
    EXPECT_FALSE(rows.Value(1, 0).isValid());

    // Many rows in order; none when nothing matches, with the fields still named.
    const TReadRows many = db.ReadRows(
        QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < 5000) select i, 'v'||i from n"));
    ASSERT_EQ(many.RowCount(), 5000);
    EXPECT_EQ(many.Value(4999, 1).toString(), QStringLiteral("v5000"));
    const TReadRows none = db.ReadRows(QStringLiteral("select cllx from CLLX where CJID < 0"));
    EXPECT_EQ(none.RowCount(), 0);
    EXPECT_EQ(none.Fields(), QStringList{"cllx"});
    // :b is left unbound, which is an error rather than a NULL.
    EXPECT_THROW(db.ReadRows(QStringLiteral("select :a, :b"), {{QStringLiteral("a"), 1}}), EDatabaseError);
}

// Reads appended one to another hold every row in order with its values, after the reads
// they came from are gone; rows of other fields are refused; a dropped key field is not shown.
TEST_F(TADODBTest, RowsOfSeveralReadsAppendInOrder)
{
    const QString numbers = QStringLiteral(
        "with recursive n(i) as (select :from union all select i+1 from n where i < :to) "
        "select i, 'v'||i as t, i*0.5 as r, rowid_ from (select i, -i as rowid_ from n where i <= :to)");
    TReadRows all;
    EXPECT_EQ(all.ColumnCount(), 0);
    // Three parts: 1..20000, 20001..40000 and 40001..60000.
    for (int from = 1; from <= 60000; from += 20000) {
        TReadRows part = db.ReadRows(numbers, {{QStringLiteral("from"), from}, {QStringLiteral("to"), from + 19999}});
        part.DropTrailingFields(1);
        ASSERT_EQ(part.Fields(), (QStringList{"i", "t", "r"}));
        EXPECT_FALSE(part.Value(0, 3).isValid()) << "the dropped field";
        // Append takes the rows by move, which is why part reads empty afterwards.
        all.Append(std::move(part));
        EXPECT_EQ(part.RowCount(), 0);
    }
    // An empty read of the same fields adds nothing.
    TReadRows none = db.ReadRows(numbers, {{QStringLiteral("from"), 2}, {QStringLiteral("to"), 1}});
    none.DropTrailingFields(1);
    all.Append(std::move(none));
    ASSERT_EQ(all.RowCount(), 60000);
    EXPECT_EQ(all.Fields(), (QStringList{"i", "t", "r"}));
    // The first and last row of each part; row r holds i = r+1, for example row 20000 holds 20001,
    // 'v20001' and 10000.5.
    for (int row : {0, 19999, 20000, 39999, 40000, 59999}) {
        EXPECT_EQ(all.Value(row, 0).toLongLong(), row + 1) << row;
        EXPECT_EQ(all.Value(row, 1).toString(), QStringLiteral("v%1").arg(row + 1)) << row;
        EXPECT_EQ(all.Value(row, 2).toDouble(), (row + 1) * 0.5) << row;
    }
    // A read with different fields is refused and leaves all unchanged.
    EXPECT_THROW(all.Append(db.ReadRows(QStringLiteral("select cllx from CLLX"))), EDatabaseError);
    EXPECT_EQ(all.RowCount(), 60000);
    EXPECT_TRUE(ConnectionIdle(folder, db));
}

TEST(TADODBConnect, NeverCreatesAMissingFileAndRefusesNonDatabases)
{
    // The folder is built with false, after which the database file does not exist; Connect must
    // not create it.
    TTestProgramFolder folder(false);
    const QString file = folder.DatabaseFile();
    TADODB db(file, QString(), QString(), QString());
    EXPECT_FALSE(db.Connect());
    EXPECT_FALSE(QFileInfo::exists(file));
    // Unconnected, the code-returning calls give kFailed and BeginTrans throws.
    EXPECT_EQ(db.ExecSQL(QStringLiteral("delete from CLLX")), TADODB::kFailed);
    TRows rows;
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select * from CLLX"), rows), TADODB::kFailed);
    EXPECT_THROW(db.BeginTrans(), EDatabaseError);

    // A file full of non-database bytes exists now, and Connect still refuses it.
    folder.WriteFile(QStringLiteral("db/Corvane.db"), QByteArray(4096, 'x'));
    EXPECT_FALSE(db.Connect());
    EXPECT_FALSE(db.Connected());
}

TEST_F(TADODBTest, AFailureOfTheFileSaysWhatItIsFirst)
{
    const QString big = QStringLiteral("insert into SCCJ(cpxh) values(hex(zeroblob(100000)))");
    // Another program holds the write lock.
    sqlite3* other = nullptr;
    sqlite3_open(folder.DatabaseFile().toUtf8().constData(), &other);
    // Another connection's immediate transaction holds the write lock.
    sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr);
    // No busy wait, so the insert fails at once instead of retrying.
    db.Run(QStringLiteral("PRAGMA busy_timeout=0"));
    EXPECT_EQ(db.ExecSQL(big), TADODB::kFailed);
    // The message gives its own text first and the engine's text in parentheses.
    EXPECT_EQ(db.LastErrorText(), QStringLiteral("数据库正被其他程序使用（database is locked）"));
    sqlite3_close_v2(other);  // its transaction rolls back
    // A full disk: no page beyond those the file has.
    db.Run(QStringLiteral("PRAGMA max_page_count=1"));
    EXPECT_EQ(db.ExecSQL(big), TADODB::kFailed);
    EXPECT_EQ(db.LastErrorText(), QStringLiteral("磁盘空间不足（database or disk is full）"));
    // A damaged page, read straight from the engine.
    db.Close();
    folder.DamageTable(QStringLiteral("CLLX"));
    // Only CLLX's data is damaged, so connecting succeeds and the damage shows only when the table
    // is read.
    ASSERT_TRUE(db.Connect()) << "the schema itself is whole";
    try {
        db.ReadRows(QStringLiteral("select cllx from CLLX"));
        ADD_FAILURE() << "a damaged table was read";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("数据库文件已损坏（database disk image is malformed）"));
    }
}
