/*
 * Checks the sales and stock exchange lists. TListValues matches a loaded recordset against a
 * table's columns and turns each row into typed values. QueryList picks one point's rows of one
 * month, and StoreStock and StoreSales write a loaded list into the database. TListValues checks
 * the file's columns when it is built and each value when Row is asked for, and both report by
 * throwing EListRefused. The store tests build their file by querying a folder's own table and
 * then editing the rows, so the file carries every column the table has.
 */
#include "QtPrinters.h"
#include "ProgramFolder.h"
#include "ReportTestData.h"
#include "core/Globals.h"
#include "core/TADODB.h"
#include "reports/ExchangeLists.h"

#include <gtest/gtest.h>

namespace {
// Builds the values and converts every row, so the text names the first refused row. A file whose
// columns are wrong is refused by the constructor before any row is read.
QString Refusal(const TRecordset& file, const std::vector<TTableColumn>& table)
{
    try {
        const TListValues values(file, table);
        for (size_t r = 0; r < file.rows.size(); ++r)
            values.Row(r);
    } catch (const EListRefused& e) {
        return e.Text();
    }
    // Returned when no row is refused, so a case that expects a refusal fails with a readable
    // value.
    return QStringLiteral("<stored>");
}

// A text field whose kind is replaced, so a file column can carry a type other than the one its
// table column has.
TField Typed(const char* name, TFieldKind kind)
{
    TField f = TextField(QString::fromLatin1(name));
    f.kind = kind;
    return f;
}
}  // namespace

TEST(ExchangeLists, AFileMustNameTheTablesColumnsInOrderAndHoldValuesOfTheirTypes)
{
    const std::vector<TTableColumn> table{{QStringLiteral("kprq"), QStringLiteral("TEXT")},
                                          {QStringLiteral("dj"), QStringLiteral("REAL")},
                                          {QStringLiteral("lyfs"), QStringLiteral("INTEGER")}};
    // The file's columns differ from the table's in case (KPRQ) and in kind: a date-time for TEXT,
    // text for REAL, a number for INTEGER. There is also a fourth column the table lacks. All of
    // this is taken.
    TRecordset file{{Typed("KPRQ", TFieldKind::DateTime), Typed("dj", TFieldKind::Text), Typed("lyfs", TFieldKind::Number),
                     Typed("extra", TFieldKind::Text)},
                    {{QStringLiteral("2026-02-03T04:05:06"), QStringLiteral("-12445.5"), 7.0, QStringLiteral("x")},
                     {QStringLiteral("2026-02-03"), QStringLiteral("1e3"), QVariant(), QVariant()}}};
    const TListValues values(file, table);
    // Each value becomes the table's type: the date-time is written with a space, the text
    // -12445.5 becomes a double and 7.0 becomes the integer 7.
    EXPECT_EQ(values.Row(0),
              (TRecord{QStringLiteral("2026-02-03 04:05:06"), -12445.5, qlonglong(7)}));  // the surplus column is left
    // A bare date gets midnight, the text 1e3 is read as 1000.0, and a null stays null.
    EXPECT_EQ(values.Row(1), (TRecord{QStringLiteral("2026-02-03 00:00:00"), 1000.0, QVariant()}));

    // A line break after the value is no part of a number or a date; the reason shows it on one short line.
    const QString day = QStringLiteral("日");
    // Each case edits one column of a copy of the first row and appends it as a third row, so the
    // reason names row 3. The cases are a decimal comma, an empty text, a trailing line break, 7.5
    // for an integer column, a day February lacks, control characters shown escaped, and 41
    // characters shown cut to 40 plus an ellipsis.
    for (const auto& [value, column, shown] : std::vector<std::tuple<QVariant, int, QString>>{
             {QStringLiteral("12,5"), 1, QStringLiteral("12,5")},
             {QStringLiteral(""), 1, QStringLiteral("")},
             {QStringLiteral("12.5\n"), 1, QStringLiteral("12.5\\n")},
             {7.5, 2, QStringLiteral("7.5")},
             {QStringLiteral("2026-02-30"), 0, QStringLiteral("2026-02-30")},
             {QStringLiteral("2026-02-03\r\n\x01"), 0, QStringLiteral("2026-02-03\\r\\n\\x01")},
             {day.repeated(41), 0, day.repeated(40) + u'…'}}) {
        TRecordset bad = file;
        TRecord row = bad.rows[0];
        row[column] = value;
        bad.rows.push_back(row);
        // The reason uses the table's column name, not the file's.
        EXPECT_EQ(Refusal(bad, table), QStringLiteral("第3行%1列的值不能存入：").arg(table[column].name) + shown)
            << value.toString().toStdString();
    }
    TRecordset renamed = file;
    // The second column now has another name, so the file is refused on its column order before
    // any value is checked.
    renamed.fields[1].name = QStringLiteral("jwjehj");
    EXPECT_EQ(Refusal(renamed, table), QStringLiteral("第2列是jwjehj，应为dj"));
}

TEST(ExchangeLists, TheMonthsRowsOfAPointWhateverItsNameHolds)
{
    TTestProgramFolder folder;
    // A point name holding quotes, a semicolon and an SQL comment marker, which must be matched as
    // plain text.
    const QString point = QStringLiteral("一店\"'; drop table SaleDetail; --");
    // Two of this point's invoices fall in February and one in March. A fourth invoice of the same
    // month belongs to a point whose name is only the start of this one.
    InsertInvoice(folder, InvoiceValues(point, QStringLiteral("2026-02-09 10:00:00"), QStringLiteral("00000002"), 1));
    InsertInvoice(folder, InvoiceValues(point, QStringLiteral("2026-02-01 10:00:00"), QStringLiteral("00000001"), 2));
    InsertInvoice(folder, InvoiceValues(point, QStringLiteral("2026-03-01 10:00:00"), QStringLiteral("00000003"), 3));
    InsertInvoice(folder,
                  InvoiceValues(QStringLiteral("一店"), QStringLiteral("2026-02-01 10:00:00"), QStringLiteral("00000004"), 4));
    TTestContext context(folder);
    const TRecordset rs = QueryList(*DataBase, SaleList(), point, QStringLiteral("2026-02"));
    // Only the two February invoices of this exact point come back, the earlier issue time first
    // even though it was inserted second.
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.fields.size(), 38u);
    EXPECT_EQ(rs.rows[0][2], QVariant(QStringLiteral("00000001")));
    EXPECT_EQ(rs.rows[1][2], QVariant(QStringLiteral("00000002")));
    EXPECT_EQ(rs.fields[14].kind, TFieldKind::Number);
}

TEST(ExchangeLists, AStoredRollTakesTheLoadedOneWholeAndANullKeyMatchesANull)
{
    TTestProgramFolder folder;
    // Two rolls with the same date, code and number range, differing only in their point.
    InsertRoll(folder, QStringLiteral("一店"), QStringLiteral("2026-02-01 13:28:19"), QStringLiteral("00000001"),
               QStringLiteral("00000001"), 10);
    InsertRoll(folder, QStringLiteral("二店"), QStringLiteral("2026-02-01 13:28:19"), QStringLiteral("00000001"),
               QStringLiteral("00000001"), 10);
    // A third roll of the same point with a NULL date, numbered 00000011 to 00000020.
    folder.Sql(QStringLiteral(
        "insert into fpkcxx values(NULL,'044001900111','00000011','00000020','000','00000011','李四',10,10,'一店');"));
    TTestContext context(folder);
    // Only the dated roll of this point falls in February; the undated one is left out.
    TRecordset file = QueryList(*DataBase, StockList(), QStringLiteral("一店"), QStringLiteral("2026-02"));
    ASSERT_EQ(file.rows.size(), 1u);
    TRecord roll = file.rows[0];
    roll[4] = QStringLiteral("101");
    roll[5] = QStringLiteral("00000004");
    roll[8] = 7;
    roll[9] = QStringLiteral("总部");
    TRecord nullDate = roll;
    nullDate[0] = QVariant();
    nullDate[2] = QStringLiteral("00000011");
    nullDate[3] = QStringLiteral("00000020");
    TRecord added = roll;
    added[2] = QStringLiteral("00000021");
    added[3] = QStringLiteral("00000030");
    // The file holds an update of the dated roll, one row that matches the undated roll because a
    // null date matches a null, and a new roll.
    file.rows = {roll, nullDate, added};
    EXPECT_EQ(StoreStock(*DataBase, file).stored, 3);
    const std::vector<QStringList> rows = TableRows(QStringLiteral("fpkcxx"));
    ASSERT_EQ(rows.size(), 4u);
    // The matched row takes every changed value, the point included, so the point plays no part in
    // the match.
    EXPECT_EQ(rows[0].mid(4), (QStringList{"101", "00000004", "李四", "10", "7", "总部"}));
    EXPECT_EQ(rows[1][9], QStringLiteral("二店"));  // the first match only
    // The undated row is updated, not added again; its date is still null.
    EXPECT_EQ(rows[2][0], QStringLiteral("∅"));
    EXPECT_EQ(rows[2][9], QStringLiteral("总部"));
    // The new roll is appended after the three stored ones.
    EXPECT_EQ(rows[3][2], QStringLiteral("00000021"));
}

TEST(ExchangeLists, AnInvoiceStoredAlreadyOrEarlierInTheFileIsSkipped)
{
    TTestProgramFolder folder;
    InsertInvoice(folder,
                  InvoiceValues(QStringLiteral("总部"), QStringLiteral("2026-02-01 10:00:00"), QStringLiteral("00000009"), 1));
    TTestContext context(folder);
    TRecordset file = QueryList(*DataBase, SaleList(), QStringLiteral("总部"), QStringLiteral("2026-02"));
    ASSERT_EQ(file.rows.size(), 1u);
    TRecord other = file.rows[0];
    other[2] = QStringLiteral("00000010");
    // The file holds a new invoice, the one already stored, and the new one again.
    file.rows = {other, file.rows[0], other};
    const TStoreResult result = StoreSales(*DataBase, file);
    // Only the first copy of the new invoice is stored. The stored one and the repeat are counted
    // as skipped, leaving two rows.
    EXPECT_EQ(result.stored, 1);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(TableRows(QStringLiteral("SaleDetail")).size(), 2u);
}
