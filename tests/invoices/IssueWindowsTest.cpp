/*
 * Exercises the invoice issuing windows: single-car, batch, and the windows opened from
 * main-window actions. IssueWindowsTest opens a window, types a sale into its frame, queues dialog
 * answers with ScriptIssue, clicks and Settles. It then reads back whether the window closed, the
 * SaleDetail rows, the fpkcxx stock, the log lines and the words in the printed PDF.
 * IssuingAtTheKeyboard instead moves through the fields with Enter, and in one test answers real
 * Qt boxes from a timer. The last helpers check that every entry field has room to show its widest
 * value.
 */
#include "IssueWindowTest.h"
#include "IssuingTestData.h"
#include "ManagementTestData.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "Typing.h"
#include "core/Globals.h"
#include "core/TADODB.h"
#include "invoices/TframeInput.h"
#include "invoices/TfrmCHInv.h"
#include "invoices/TfrmInvDetail.h"
#include "invoices/TfrmMKNormalInv.h"
#include "invoices/TfrmPLMKInv.h"
#include "invoices/TIssueWindow.h"
#include "invoices/TfrmYKJFPGL.h"
#include "printing/TPrintTemplate.h"
#include "widgets/QtDialogs.h"
#include "widgets/TfrmInput.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMessageBox>
#include <QTimer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {
class IssueWindowsTest : public TIssueWindowTest {
protected:
    // Types a car's sale into the frame.
    static void TypeSale(TframeInput& f, int car)
    {
        // Fills buyer, buyer ID, the car's fields, price and payee in that order.
        Type(f.edtGHDW, QStringLiteral("广州某某贸易有限公司"));
        Type(f.edtGHDWID, QStringLiteral("44010119900101123X"));
        TypeCar(f, car);
        Type(f.edtDJ, QStringLiteral("98000"));
        Type(f.edtSKR, QStringLiteral("王出纳"));
    }
    // The fields of one car.
    static void TypeCar(TframeInput& f, int car)
    {
        Type(f.edtHGZHM, QStringLiteral("WAB%1").arg(car));
        Type(f.edtFDJH, QStringLiteral("ENG%1").arg(car));
        // The car number is padded to nine digits, so car 1 gives "lsvab2b3000000001"; it is
        // stored upper-cased, as the SaleDetail check shows.
        Type(f.edtCJHM, QStringLiteral("lsvab2b3%1").arg(car, 9, 10, QChar(u'0')));
    }
    // Invoice numbers stored so far, in ascending order.
    QStringList Numbers()
    {
        QStringList n;
        QSqlQuery q = DataBase->Run(QStringLiteral("select fphm from SaleDetail order by fphm"));
        while (q.next())
            n << q.value(0).toString();
        return n;
    }
};

TEST_F(IssueWindowsTest, WindowsCarryTheirCaptionsControlsAndCentredPanel)
{
    auto* w = Open<TfrmMKNormalInv>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("单车销售发票开具"));
    EXPECT_EQ(w->minimumSize(), QSize(770, 527));
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(w->btnAdd->text(), QStringLiteral("清空发票"));
    EXPECT_EQ(w->btnPrt->text(), QStringLiteral("存盘打印"));
    EXPECT_EQ(w->btnClose->text(), QStringLiteral("放弃退出"));
    for (const char* name : {"Panel1", "Panel2", "frameInput1", "btnAdd", "btnPrt", "btnClose", "edtGHDW", "cmbCPXH", "edtFDJH",
                             "stJFJEDX", "edtSKR"})
        EXPECT_NE(w->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The frame shows the first number of the seeded roll, in mode 0.
    EXPECT_EQ(w->frameInput1->stFPHM->text(), QStringLiteral("00001001"));
    EXPECT_EQ(w->frameInput1->FMode, 0);
    w->resize(1001, 800);
    // Centred with integer halving: the x position is (1001 − panel width) / 2.
    EXPECT_EQ(w->Panel1->x(), (1001 - w->Panel1->width()) / 2);
    EXPECT_EQ(w->Panel1->y(), (800 - w->Panel1->height()) / 2);
    // The panel whole in the window (the image is as wide as its longest values need).
    EXPECT_TRUE(w->rect().contains(w->Panel1->geometry()));

    // The batch window is constructed directly, only to read its caption and size, and deleted
    // here.
    auto* b = new TfrmPLMKInv;
    EXPECT_EQ(b->windowTitle(), QStringLiteral("批量销售发票开具"));
    EXPECT_EQ(b->minimumSize(), QSize(770, 532));
    delete b;
}

TEST_F(IssueWindowsTest, SingleCarWindowIssuesAndCloses)
{
    auto* w = Open<TfrmMKNormalInv>();
    TypeSale(*w->frameInput1, 1);
    // false queues the answers for one issue and declines to continue.
    ScriptIssue(*w->frameInput1, false);
    QTest::mouseClick(w->btnPrt, Qt::LeftButton);
    Settle();
    // Declining closes the window, and WA_DeleteOnClose makes the tracked pointer null.
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(dialogs.Unanswered(), 0);
    EXPECT_EQ(dialogs.Shown().back().text, QStringLiteral("开票成功，是否继续开票？？？"));
    EXPECT_EQ(dialogs.Shown().back().kind, TMsgKind::Confirmation);

    // Row, stock, log line and paper agree.
    QSqlQuery q = DataBase->Run(QStringLiteral("select fphm,ghdw,cjhm,dj,fdjhm from SaleDetail"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("00001001"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("广州某某贸易有限公司"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("LSVAB2B3000000001"));
    EXPECT_EQ(q.value(3).toDouble(), 98000.0);
    EXPECT_FALSE(q.next());
    // The roll moves on by one: current number 00001002, and 49 of 50 blanks left.
    EXPECT_EQ(DbValue(QStringLiteral("select dqhm||'/'||syfs from fpkcxx")).toString(), QStringLiteral("00001002/49"));
    const QStringList log = folder.LogMessages();
    // The issue line is the prefix plus the template's value string, which carries the price as
    // ^98000.00^.
    const int issued = log.indexOf(QStringLiteral("开单车销售发票:") + PrintTpl->GetValueString());
    ASSERT_GE(issued, 0) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.at(issued).contains(QStringLiteral("^98000.00^")));
    // The closing line comes directly after the issue line.
    EXPECT_EQ(log.indexOf(QStringLiteral("关闭正常销售发票开具")), issued + 1);
    // The values reach the printed page as well as the database.
    const QStringList words = PdfWords(pdf);
    for (const char* printed : {"广州某某贸易有限公司", "LSVAB2B3000000001", "98000.00", "ENG1"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(printed))) << printed;
}

TEST_F(IssueWindowsTest, ContinuingPreparesTheNextEmptyInvoice)
{
    auto* w = Open<TfrmMKNormalInv>();
    TypeSale(*w->frameInput1, 1);
    // true continues, so the window stays and the frame moves to the next number.
    ScriptIssue(*w->frameInput1, true);
    w->btnPrt->click();
    Settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(w->frameInput1->stFPHM->text(), QStringLiteral("00001002"));
    EXPECT_TRUE(w->frameInput1->edtGHDW->text().isEmpty());
    // The next invoice starts with empty, editable fields.
    EXPECT_FALSE(w->frameInput1->edtGHDW->isReadOnly());

    // Enter in the payee field issues as the button does.
    TypeSale(*w->frameInput1, 2);
    ScriptIssue(*w->frameInput1, false);
    w->frameInput1->edtSKR->setFocus();
    // Return in the payee field issues just as the button does.
    QTest::keyClick(w->frameInput1->edtSKR, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Numbers(), (QStringList{"00001001", "00001002"}));
    EXPECT_EQ(folder.LogMessages().filter(QStringLiteral("开单车销售发票:")).size(), 2);
}

TEST_F(IssueWindowsTest, AFailedCheckOrIssueKeepsTheWindowAndItsData)
{
    auto* w = Open<TfrmMKNormalInv>();
    TypeSale(*w->frameInput1, 1);
    // With place of origin empty, the check fails before any issuing dialog, and focus moves to
    // the failing field.
    w->frameInput1->edtCD->clear();
    w->btnPrt->click();
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("产地不能为空！")});
    EXPECT_TRUE(w->frameInput1->edtCD->hasFocus());

    Type(w->frameInput1->edtCD, QStringLiteral("广州"));
    // A PDF path in a folder that does not exist, so the print job cannot start.
    PrintInto(folder.File(QStringLiteral("missing/invoice.pdf")));
    dialogs.Clear();
    // The paper number is asked for first; the print failure comes after it.
    dialogs.AnswerInput(QStringLiteral("00001001"));
    w->btnPrt->click();
    Settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(dialogs.Texts().last(),
              QStringLiteral("开票失败！\n打印失败：无法开始打印作业：") + folder.File(QStringLiteral("missing/invoice.pdf")));
    // The typed sale stays, with no row and no issue line written.
    EXPECT_EQ(w->frameInput1->edtGHDW->text(), QStringLiteral("广州某某贸易有限公司"));
    EXPECT_EQ(DbCount(QStringLiteral("select count(*) from SaleDetail")), 0);
    EXPECT_TRUE(folder.LogMessages().filter(QStringLiteral("开单车销售发票:")).isEmpty());

    // The clerk fixes the printer and tries again with the same number.
    PrintInto(pdf);
    // No number was used up, so the retry issues 00001001.
    ScriptIssue(*w->frameInput1, false);
    w->btnPrt->click();
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Numbers(), QStringList{QStringLiteral("00001001")});
}

TEST_F(IssueWindowsTest, GivingUpClosesWithTheClosingLine)
{
    auto* w = Open<TfrmMKNormalInv>();
    TypeSale(*w->frameInput1, 1);
    // Giving up shows no box and stores nothing.
    w->btnClose->click();
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(folder.LogMessages().last(), QStringLiteral("关闭正常销售发票开具"));
    EXPECT_EQ(DbCount(QStringLiteral("select count(*) from SaleDetail")), 0);
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(IssueWindowsTest, BatchIssuesConsecutiveNumbersForOneBuyer)
{
    auto* w = Open<TfrmPLMKInv>();
    TframeInput& f = *w->frameInput1;
    TypeSale(f, 1);
    f.cmbCPXH->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is sent by hand to make the frame
    // react as to a user's pick; the final count shows model B型 with maker 乙厂.
    emit f.cmbCPXH->activated(1);
    f.edtCD->setFocus();
    // The existing place is selected so the typed text replaces it.
    f.edtCD->selectAll();
    TypeText(f.edtCD, QStringLiteral("上海嘉定"));
    Type(f.edtJWFY1, QStringLiteral("上牌"));
    Type(f.edtJWJE1, QStringLiteral("500"));
    Type(f.edtSKR, QString());
    // Three cars; only the third declines to continue, which closes the window.
    for (int car = 1; car <= 3; ++car) {
        SCOPED_TRACE(car);
        if (car > 1) {
            // Shared fields kept and locked; the car's own fields typed anew.
            EXPECT_EQ(f.edtGHDW->text(), QStringLiteral("广州某某贸易有限公司"));
            EXPECT_TRUE(f.edtGHDW->isReadOnly());
            EXPECT_FALSE(f.cmbCPXH->isEnabled());
            EXPECT_EQ(f.edtCD->text(), QStringLiteral("上海嘉定"));
            EXPECT_TRUE(f.edtCJHM->text().isEmpty());
            // Each later car begins in its certificate field.
            EXPECT_TRUE(f.edtHGZHM->hasFocus());
            TypeCar(f, car);
        }
        ScriptIssue(f, car < 3);
        w->btnPrt->click();
        Settle();
    }
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Numbers(), (QStringList{"00001001", "00001002", "00001003"}));
    // All three rows share the sale's fields typed once.
    EXPECT_EQ(DbCount(QStringLiteral("select count(*) from SaleDetail where ghdw='广州某某贸易有限公司' and cpxh='B型' "
                                     "and sccj='乙厂' and cd='上海嘉定' and dj=98000 and jwfy1='上牌' and jwje1=500 "
                                     "and skr='王出纳'")),
              3);
    // Each car's own frame number was stored.
    EXPECT_EQ(DbCount(QStringLiteral("select count(distinct cjhm) from SaleDetail")), 3);
    const QStringList log = folder.LogMessages();
    EXPECT_EQ(log.filter(QStringLiteral("批量开具发票:")).size(), 3);
    EXPECT_EQ(log.last(), QStringLiteral("关闭批量销售发票开具"));
}

TEST_F(IssueWindowsTest, BatchClearingBeforeTheFirstInvoiceLocksNothing)
{
    auto* w = Open<TfrmPLMKInv>();
    TframeInput& f = *w->frameInput1;
    // Clearing before any invoice has been issued leaves the shared fields editable.
    w->btnAdd->click();
    EXPECT_FALSE(f.edtGHDW->isReadOnly());
    EXPECT_TRUE(f.cmbCPXH->isEnabled());
    TypeSale(f, 1);
    EXPECT_EQ(f.edtGHDW->text(), QStringLiteral("广州某某贸易有限公司"));
    ScriptIssue(f, true);
    w->btnPrt->click();
    Settle();
    ASSERT_FALSE(window.isNull());
    // After the first invoice "清空发票" keeps the sale's fields.
    w->btnAdd->click();
    // After an issued invoice, clearing keeps and locks the shared fields and moves to the next
    // number.
    EXPECT_TRUE(f.edtGHDW->isReadOnly());
    EXPECT_EQ(f.edtGHDW->text(), QStringLiteral("广州某某贸易有限公司"));
    EXPECT_EQ(f.stFPHM->text(), QStringLiteral("00001002"));
}

TEST_F(IssueWindowsTest, UsingTheLastBlankAndContinuingCloses)
{
    // Only the roll's last blank is left.
    DbExec(QStringLiteral("update fpkcxx set dqhm='00001050', syfs=1"));
    auto* w = Open<TfrmPLMKInv>();
    EXPECT_EQ(w->frameInput1->stFPHM->text(), QStringLiteral("00001050"));
    TypeSale(*w->frameInput1, 1);
    // Continuing is answered yes, yet with no number left the frame warns and the window closes.
    ScriptIssue(*w->frameInput1, true);
    w->btnPrt->click();
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(dialogs.Texts().last(), QStringLiteral("取当前发票号码错误,请检查是否有可用的发票!"));
    const QStringList log = folder.LogMessages();
    EXPECT_EQ(log.last(), QStringLiteral("关闭批量销售发票开具"));
    // The line before closing is the batch issue line, whose seven-character prefix is 批量开具发票:.
    EXPECT_EQ(log.at(log.size() - 2).left(7), QStringLiteral("批量开具发票:"));
}

// The issuing windows as the clerk opens them from the main window and works them from the
// keyboard.
class IssuingAtTheKeyboard : public ManagementTest {
protected:
    void SetUp() override
    {
        UseDefaultTemplate(folder);
        Start();
        // Printing goes to a PDF in the test folder.
        PrintInto(folder.File(QStringLiteral("invoice.pdf")));
    }
    // Types into the field that has the focus, as the keys would reach it.
    static void Keys(const QString& text) { TypeText(QApplication::focusWidget(), text); }
    static void Key(int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); }
    // Enter through the fields from the focused one until the focus reaches target.
    static void EnterTo(QWidget* target)
    {
        // At most 30 Enters, so a field that is never reached ends the loop.
        for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i)
            Key(Qt::Key_Return);
    }
    // Types one car's sale field by field with Enter, from the buyer on or only the car's own
    // fields, and stops in the payee field.
    static void TypeSale(TframeInput& f, int car, bool wholeSale)
    {
        // The buyer is typed into whichever field has focus, which is expected to be the buyer
        // field.
        if (wholeSale) {
            Keys(QStringLiteral("广州某某贸易有限公司"));
            EnterTo(f.edtGHDWID);
            Keys(QStringLiteral("44010119900101123X"));
        }
        EnterTo(f.edtHGZHM);
        Keys(QStringLiteral("WAB%1").arg(car));
        EnterTo(f.edtFDJH);
        Keys(QStringLiteral("ENG%1").arg(car));
        EnterTo(f.edtCJHM);
        Keys(QStringLiteral("LSVAB2B3%1").arg(car, 9, 10, QChar(u'0')));
        if (wholeSale) {
            EnterTo(f.edtDJ);
            Keys(QStringLiteral("98000"));
        }
        // Stops in the payee field; the Enter that issues is left to the caller.
        EnterTo(f.edtSKR);
    }
};

// The program's own boxes, answered with Enter as they come up: the paper number typed, the
// paper loaded, "是" (the default) to go on. The clerk then types the next buyer at once: it
// lands in the buyer field, not in the payee, where Enter would start an empty invoice.
TEST_F(IssuingAtTheKeyboard, AfterYesTheNextInvoiceStartsInTheBuyerField)
{
    auto* w = Through<TIssueWindow>(main->KJZCFP);
    ASSERT_NE(w, nullptr);
    TframeInput& f = *w->frameInput1;
    TypeSale(f, 1, true);

    // Real Qt boxes replace the scripted dialogs for this sequence; the scripted ones are restored
    // after the keystroke returns.
    TQtDialogs boxes;
    TDialogs* scripted = SetDialogs(&boxes);
    QStringList seen;
    // The last box handled, so each box is answered only once; QPointer turns null when that box
    // is deleted.
    QPointer<QWidget> answered;
    QTimer poll;
    // A zero-interval timer keeps firing inside each nested modal loop, so every box is seen while
    // the keystroke is still being handled.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box == answered)
            return;
        // An inactive box is activated first and answered on a later tick.
        if (!box->isActiveWindow()) {
            box->activateWindow();
            return;
        }
        answered = box;
        if (qobject_cast<TfrmInput*>(box)) {
            seen << QStringLiteral("input");
            // The paper number is typed digit by digit into the input box.
            for (const QChar c : QStringLiteral("00001001"))
                QTest::keyClick(box->windowHandle(), c.toLatin1());
        } else if (auto* message = qobject_cast<QMessageBox*>(box)) {
            // Only the first line of each message is recorded.
            seen << message->text().section(u'\n', 0, 0);
        }
        // Return accepts each box's default button.
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    poll.start(0);
    // Return in the payee field starts issuing and comes back only after every box has closed.
    QTest::keyClick(w->window()->windowHandle(), Qt::Key_Return);
    poll.stop();
    SetDialogs(scripted);
    EXPECT_EQ(seen, (QStringList{"input", "当前要打印的发票号码是：00001001", "开票成功，是否继续开票？？？"}));
    EXPECT_EQ(DbCount(QStringLiteral("select count(*) from SaleDetail")), 1);
    ASSERT_EQ(f.stFPHM->text(), QStringLiteral("00001002"));
    // The window system hands the activation back to the main window.
    if (!main->isActiveWindow()) {
        ASSERT_TRUE(ShowActive(main.get()));
    }
    // Focus sits in the buyer field, so keys sent to the main window land there and not in the
    // payee.
    EXPECT_EQ(QApplication::focusWidget(), f.edtGHDW);
    for (const char key : std::string("ABC"))
        QTest::keyClick(main->windowHandle(), key);
    EXPECT_EQ(f.edtGHDW->text(), QStringLiteral("ABC"));
    EXPECT_TRUE(f.edtSKR->text().isEmpty());

    // "清空发票" too starts the invoice in the buyer field.
    w->btnAdd->setFocus();
    // Return on the focused clear button clears the invoice and focuses the buyer field.
    QTest::keyClick(main->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.edtGHDW);
    EXPECT_TRUE(f.edtGHDW->text().isEmpty());
}

// In a batch the next car starts in its certificate field; the question's default is "是".
TEST_F(IssuingAtTheKeyboard, InABatchTheNextCarStartsInTheCertificateField)
{
    auto* w = Through<TIssueWindow>(main->PLKJFP);
    ASSERT_NE(w, nullptr);
    TframeInput& f = *w->frameInput1;
    for (int car = 1; car <= 2; ++car) {
        // The first car is typed as a whole sale, and later cars only get their own fields.
        TypeSale(f, car, car == 1);
        // Three answers queued: the paper number, OK, then Yes to continue.
        dialogs.AnswerInput(f.stFPHM->text());
        dialogs.Answer(mbOK);
        dialogs.Answer(mbYes);
        Key(Qt::Key_Return);
        ASSERT_EQ(DbCount(QStringLiteral("select count(*) from SaleDetail where ghdw='广州某某贸易有限公司'")), car)
            << dialogs.Texts().join(u'|').toStdString();
        // The continue question offers Yes as its default.
        EXPECT_EQ(dialogs.Shown().back().defaultButton, mbYes);
        EXPECT_EQ(QApplication::focusWidget(), f.edtHGZHM);
    }
    Keys(QStringLiteral("WAB3"));
    EXPECT_EQ(f.edtHGZHM->text(), QStringLiteral("WAB3"));
    // Every queued answer was used.
    EXPECT_EQ(dialogs.Unanswered(), 0);
}

namespace {
// The width an edit has for its text: what the style leaves inside its frame, less the margins
// the edit keeps on each side.
int TextRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    // The option is built as the edit's own painting builds it, so the style returns the same
    // contents rectangle.
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    // 2 pixels are taken off each side: a 200-pixel contents area with no text margins leaves 196.
    return contents.width() - e->textMargins().left() - e->textMargins().right() - 2 * 2;
}

// The widest values of n GBK bytes: a name or a place in Chinese or in digits, a number or a
// code in digits or in digits and capitals.
QStringList WidestValues(int bytes, bool name)
{
    const QString chinese = QStringLiteral("广东省广州市天河区某某汽车贸易服务有限责任公司车辆购置税代办欧阳王出纳");
    // Up to 100 digits, which covers the longest byte limit in the field table.
    const QString digits = QStringLiteral("0123456789").repeated(10).left(bytes);
    if (name)
        return {QString(chinese + chinese).left(bytes / 2), digits};
    // 36 letters and digits repeated three times give 108 characters, enough for 100 bytes.
    return {digits, QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ").repeated(3).left(bytes)};
}

// Every entry field of an invoice image has room for each of its widest values in its own font.
void ExpectEveryFieldShowsItsWidestValues(const TframeInput& f, const char* window)
{
    const struct {
        QLineEdit* edit;
        int bytes;
        bool name;
    } fields[] = {
        {f.edtGHDW, 90, true},     {f.edtGHDWID, 25, false}, {f.edtCD, 40, true},     {f.edtHGZHM, 40, false},
        {f.edtJKZMHM, 100, false}, {f.edtSJDHM, 100, false}, {f.edtCJHM, 17, false},  {f.edtDJ, 10, false},
        {f.edtHTDH, 16, false},    {f.edtJWFY1, 20, true},   {f.edtJWFY2, 20, true},  {f.edtJWFY3, 20, true},
        {f.edtJWJE1, 10, false},   {f.edtJWJE2, 10, false},  {f.edtJWJE3, 10, false}, {f.edtSKR, 10, true},
    };
    for (const auto& field : fields)
        for (const QString& value : WidestValues(field.bytes, field.name)) {
            field.edit->setText(value);
            // The whole value must be kept, so no field's length limit cuts it short.
            EXPECT_EQ(field.edit->text(), value) << "set whole: " << field.edit->objectName().toStdString();
            const int width = field.edit->fontMetrics().horizontalAdvance(value);
            // The +1 means the text's advance must be strictly less than the room.
            EXPECT_LE(width + 1, TextRoom(field.edit))
                << window << ' ' << field.edit->objectName().toStdString() << ' ' << value.toStdString();
        }
    // The table must list every edit: its 16 entries plus the three lists make up EntryControls.
    EXPECT_EQ(std::size(fields) + 3, size_t(f.EntryControls().size())) << "every edit of the image, the three lists aside";
}
}  // namespace

TEST_F(IssuingAtTheKeyboard, EveryFieldShowsItsLongestValueWhole)
{
    const auto check = [&](auto* w) {
        // ASSERT inside the lambda only leaves the lambda.
        ASSERT_NE(w, nullptr);
        ExpectEveryFieldShowsItsWidestValues(*w->frameInput1, w->metaObject()->className());
        // The window shows the whole image and stays whole in the workspace.
        EXPECT_TRUE(w->rect().contains(w->Panel1->geometry()));
        // The window's MDI subwindow must lie inside the workspace viewport.
        EXPECT_TRUE(main->MDIClient->viewport()->rect().contains(w->parentWidget()->geometry()));
    };
    check(Through<TIssueWindow>(main->KJZCFP));
    check(Through<TIssueWindow>(main->PLKJFP));
    check(Through<TfrmCHInv>(main->FSFPKJ));

    // A sale gives the issued-invoice list a row to open.
    AddSale(QStringLiteral("00000001"), QStringLiteral("0"), QStringLiteral("2026-03-01 09:00:00"));
    auto* issued = Through<TfrmYKJFPGL>(main->YKFPGL);
    ASSERT_NE(issued, nullptr);
    issued->btnQry->click();
    // The callback runs on the window that comes up from the double-click, here the invoice
    // detail.
    EXPECT_TRUE(DoubleClickRow(issued->dbgSale, 0, [](QWidget* up) {
        auto* detail = qobject_cast<TfrmInvDetail*>(up);
        ASSERT_NE(detail, nullptr);
        ExpectEveryFieldShowsItsWidestValues(*detail->frameInput1, "TfrmInvDetail");
    }));
}

TEST_F(IssueWindowsTest, OpeningWithoutStockShowsTheWarningAndIssuesNothing)
{
    // No blanks are left, so the window warns on opening and issuing fails with an empty code and
    // number.
    DbExec(QStringLiteral("update fpkcxx set syfs=0"));
    auto* w = Open<TfrmMKNormalInv>();
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("取当前发票号码错误,请检查是否有可用的发票!")});
    TypeSale(*w->frameInput1, 1);
    dialogs.Clear();
    w->btnPrt->click();
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("开票失败！\n发票代码“”或发票号码“”不正确")});
    EXPECT_EQ(DbCount(QStringLiteral("select count(*) from SaleDetail")), 0);
}
}  // namespace
