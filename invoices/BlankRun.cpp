/*
 * Stores a run of count invoice numbers from first, under one code and state, as SaleDetail rows
 * carrying the company's seller details, all inside one transaction. StoreBlankRun refuses a
 * missing connection and passes StoreNumbers to RunInTransaction. StoreNumbers prepares the insert
 * once, then for each number checks that it is not issued yet, inserts its row and advances the
 * stock. The first failure throws out of the loop and so out of the transaction call, and no later
 * number is tried.
 */
#include "BlankRun.h"

#include "TframeInput.h"
#include "core/Clock.h"
#include "core/Common.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/PubFun.h"
#include "core/TADODB.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
void StoreNumbers(const QString& code, const QString& first, int count, const QString& state)
{
    QSqlQuery insert(DataBase->Connection());
    // Prepared once for the run; each pass rebinds all twelve placeholders, so no value of one
    // number's row carries into the next.
    if (!insert.prepare(QStringLiteral(
            "insert into SaleDetail(kprq,fpdm,fphm,fpzt,saleName,saleAdd,saleTel,saleTaxID,saleBank,saleAcount,saleMan,"
            "kpdName)\nValues(:kprq,:fpdm,:fphm,:fpzt,:saleName,:saleAdd,:saleTel,:saleTaxID,:saleBank,:saleAcount,"
            ":saleMan,:kpdName)")))
        throw EDatabaseError(DatabaseReason(insert.lastError()));
    TInvoiceAdvance advance;  // its statements prepared once for the whole run
    TIssuedCounter issued;
    // A count of zero or less runs no pass: nothing is stored and nothing is raised.
    for (int k = 0; k < count; ++k) {
        const QString no = IncInvoiceNo(first, k);
        if (issued.Count(code, no) != 0)
            throw EDatabaseError(QStringLiteral("发票代码") + code + QStringLiteral("发票号码") + no +
                                 QStringLiteral("已经存在！"));
        // Now() is read for each row, so the rows of one run can carry different times.
        insert.bindValue(QStringLiteral(":kprq"), DateTimeText(Now()));
        insert.bindValue(QStringLiteral(":fpdm"), TextParam(code));
        insert.bindValue(QStringLiteral(":fphm"), no);
        insert.bindValue(QStringLiteral(":fpzt"), TextParam(state));
        insert.bindValue(QStringLiteral(":saleName"), TextParam(CorpInfo.corpName));
        insert.bindValue(QStringLiteral(":saleAdd"), TextParam(CorpInfo.corpAdd));
        insert.bindValue(QStringLiteral(":saleTel"), TextParam(CorpInfo.corpTel));
        insert.bindValue(QStringLiteral(":saleTaxID"), TextParam(CorpInfo.corpTaxID));
        insert.bindValue(QStringLiteral(":saleBank"), TextParam(CorpInfo.corpBank));
        insert.bindValue(QStringLiteral(":saleAcount"), TextParam(CorpInfo.corpAcount));
        insert.bindValue(QStringLiteral(":saleMan"), TextParam(CorpInfo.OperMan));
        insert.bindValue(QStringLiteral(":kpdName"), TextParam(CorpInfo.kpdName));
        if (!insert.exec())
            throw EDatabaseError(DatabaseReason(insert.lastError()));
        // Exactly one row per number; any other count ends the run with an error naming the
        // number.
        if (insert.numRowsAffected() != 1)
            throw EDatabaseError(QStringLiteral("插入发票号码") + no + QStringLiteral("失败！"));
        // Stock and paper must agree: each number takes exactly one copy off one roll.
        if (advance.Advance(no, code) != 1)
            throw EDatabaseError(QStringLiteral("发票号码") + no + QStringLiteral("不在本开票点的发票卷中！"));
    }
}
}  // namespace

void StoreBlankRun(const QString& code, const QString& first, int count, const QString& state)
{
    if (!DataBase)
        throw EDatabaseError(QStringLiteral("数据库未连接"));
    // One transaction for the whole run: a run stored in part would leave the window's start
    // number behind the roll, and a second try would store those numbers twice.
    DataBase->RunInTransaction([&] { StoreNumbers(code, first, count, state); });
}
