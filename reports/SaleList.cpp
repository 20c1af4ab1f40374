/*
 * Fills a sales invoice list workbook for one month and saves it. MakeSaleList opens the template,
 * calls FillSaleList and saves the result under the report path. FillSaleList writes the company's
 * name, tax ID and period into row 3. Below that it puts one numbered row for each invoice of
 * state 0 or 2 issued in the month, then a row with the sum of their amounts. It needs a database
 * connection and a workbook that already holds the template's layout.
 */
#include "SaleList.h"

#include "core/Errors.h"
#include "core/Globals.h"
#include "core/PubFun.h"
#include "core/TADODB.h"
#include "core/TextCodec.h"
#include "workbook/TWorkbook.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <cmath>

namespace {
// Sheet columns from 1: the running number, then the six queried fields in select order, so jwjehj
// (field 5) lands in colAmount (7).
enum { colNo = 1, colCode, colNumber, colMaker, colModel, colFrame, colAmount };

// A stored amount as the sheet shows it: a number in general format, a text as stored,
// trimmed; Null is empty.
QString CellText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return GeneralNumberText(v.toDouble());
    default:
        return TrimBlanks(v.toString());
    }
}

// An amount for the sum: Null counts as 0 and a number is taken as it is. A text must parse in the
// C locale after trimming: " 12.50 " gives 12.5, while "12,50" raises EConvertError and stops the
// fill.
double AmountOf(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (v.typeId() != QMetaType::QString)
        return v.toDouble();
    bool ok = false;
    const double d = QLocale::c().toDouble(TrimBlanks(v.toString()), &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
}
}  // namespace

QString SaleListFileName(const QString& corpName, const QString& month)
{
    return corpName + MonthTitle(month) + QStringLiteral("机动车销售统一发票清单.xlsx");
}

QString SaleListTemplate() { return AppPath + QStringLiteral("template/机动车销售统一发票清单.xlsx"); }

int FillSaleList(TWorkbook& book, const QString& month, bool borders)
{
    if (!DataBase)
        throw EDatabaseError(QStringLiteral("数据库未连接"));
    book.SetText(3, 1, QStringLiteral("企业名称：") + CorpInfo.corpName);
    book.SetText(3, 4, QStringLiteral("纳税人识别号：") + CorpInfo.corpTaxID);
    book.SetText(3, 6, QStringLiteral("所属期限：") + MonthTitle(month));

    // substr(kprq,1,7) compares the first seven characters of the issue date with month, so month
    // must have that same form.
    QSqlQuery q =
        DataBase->Run(QStringLiteral("select fpdm,fphm,SCCJ,cpxh,cjhm,jwjehj from SaleDetail where (fpzt='0' or fpzt='2') and "
                                     "substr(kprq,1,7)=:month order by fpdm,fphm,kprq"),
                      {{QStringLiteral("month"), month}});
    int n = 0;
    double total = 0;
    while (FetchNext(q)) {
        ++n;
        // Row 4 ends the header, so the nth invoice goes to row 4+n. With three invoices that is
        // rows 5 to 7, and the sum row is n+5 = 8.
        const int row = 4 + n;
        book.SetText(row, colNo, QString::number(n));
        for (int field = 0; field < 6; ++field)
            book.SetText(row, colCode + field, CellText(q.value(field)));
        total += AmountOf(q.value(5));
    }
    // Amounts near the largest double add up to infinity: the list would show "inf" as its sum.
    if (!std::isfinite(total))
        throw EConvertError(QStringLiteral("价费合计金额的合计不是有限数值"));
    if (n > 0) {
        book.SetText(n + 5, colNo, QStringLiteral("合计"));
        book.SetText(n + 5, colAmount, FormatAmount(total));
    } else {
        // With no invoice the sheet still shows nine blank numbered rows (5 to 13) and a zero sum
        // in row 14.
        for (int i = 1; i <= 9; ++i) {
            book.SetText(4 + i, colNo, QString::number(i));
            for (int c = colCode; c <= colAmount; ++c)
                book.SetText(4 + i, c, QString(""));
        }
        book.SetText(14, colNo, QStringLiteral("合计"));
        book.SetText(14, colAmount, FormatAmount(0));
    }
    if (borders)
        book.SetBorders(4, colNo, n > 0 ? n + 5 : 15, colAmount);
    return n;
}

// Returns the number of invoice rows written. An error in FillSaleList propagates before SaveAs,
// so no file is saved then.
int MakeSaleList(const QString& folder, const QString& name, const QString& month, bool borders)
{
    const QString file = ReportPath(folder, name);
    TWorkbook book;
    book.Open(SaleListTemplate());
    const int n = FillSaleList(book, month, borders);
    book.SaveAs(file);
    return n;
}
