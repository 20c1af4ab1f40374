/*
 * Google Test cases drive the main MDI window through a fresh program folder and verify its menus,
 * toolbar, status bar, child windows, log lines and message boxes. The fixture's Start seeds
 * optional SQL into the database file, builds the context (InitGlobals), then shows the window and
 * lets pending events run. The order matters because the seed SQL uses a connection of its own and
 * must finish before the program opens its connection. Scripted dialogs record each message
 * instead of showing it. Log checks take a line count as a mark and compare only the lines added
 * after it.
 */
#include "QtPrinters.h"
#include "MainTestData.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "ShellTestSupport.h"
#include "core/Common.h"
#include "core/Globals.h"
#include "core/TADODB.h"
#include "widgets/QtDialogs.h"
#include "shell/TfrmAbout.h"
#include "shell/TfrmBaseInfo.h"
#include "widgets/DataGrid.h"
#include "shell/TfrmCJCL.h"
#include "shell/TfrmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace {
// A work window that refuses every close request.
class TRefusingWindow : public QWidget {
    Q_OBJECT
public:
    // Deletes itself on close, but closeEvent ignores every request, so a close never deletes it
    // and it stays among the open children.
    explicit TRefusingWindow(QWidget* parent = nullptr) : QWidget(parent) { setAttribute(Qt::WA_DeleteOnClose); }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Menu titles in the order of main->MenuItems, so an index given to VisibleMenuEntries names the
// same menu as the index here (0 is the file menu, 7 the about menu).
const QStringList kAllMenus{"文件", "发票开具", "发票管理", "查询", "合并报表", "生成上报数据", "企业基本信息设置", "关于"};
// The toolbar buttons expected when all of them are visible, in toolbar order; the password, print
// setting, floppy data, about, help and upgrade actions have no button.
const QStringList kAllButtons{"Exit",         "KJZCFP",     "PLKJFP",       "FSFPKJ",        "FPRKGL",        "YKFPGL",
                              "WKFPGL",       "qrySaleAct", "qryInvRecAct", "importSaleAct", "exportSaleAct", "importInvAct",
                              "exportInvAct", "SCFPQD",     "SCLYCBB",      "ImportICData",  "infoAct",       "SCCJAct"};

class MainWindow : public ::testing::Test {
protected:
    void Start(const QString& sql = {})
    {
        // The seed runs before the context exists, so no program connection is open yet to hide or
        // conflict with it.
        if (!sql.isEmpty())
            folder.Sql(sql);
        context = std::make_unique<TTestContext>(folder);
        main = std::make_unique<TfrmMain>();
        main->show();
        // An assertion failure here only returns from Start; the calling test body still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // Lets queued work from showing and activating the window, such as the missing-company
        // warning, reach the dialogs before the test inspects them.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Checked while the window still holds the connection; afterwards the window goes before
        // the context, whose destructor calls FreeGlobals.
        EXPECT_TRUE(ConnectionIdle(folder)) << "at the end of the test";
        main.reset();
        context.reset();
    }
    // What the log gained since the mark.
    QStringList LogSince(int mark) const { return LogLines(folder.Path()).mid(mark); }
    // The current number of log lines; LogSince(mark) then returns only the lines written after
    // it.
    int LogMark() const { return LogLines(folder.Path()).size(); }

    // Declared first, so it is destroyed last and the program folder stays pointed at it until the
    // window and context are gone.
    TTestProgramFolder folder;
    TScriptedDialogs dialogs;
    std::unique_ptr<TTestContext> context;
    std::unique_ptr<TfrmMain> main;
};
}  // namespace

TEST_F(MainWindow, AnEmptyCompanyRecordLeavesOnlyTheFileCompanyAndAboutMenusAndWarns)
{
    // No company SQL, so the base information record is empty.
    Start();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Tallyra"));
    EXPECT_EQ(VisibleMenus(*main), (QStringList{"文件", "企业基本信息设置", "关于"}));
    EXPECT_EQ(VisibleToolButtons(*main), (QStringList{"Exit", "infoAct", "SCCJAct"}));
    EXPECT_EQ(VisibleMenuEntries(*main, 0), (QStringList{"修改口令", "打印设置", "退出"}));
    // Index 7 is the about menu, whose three entries stay visible without a company record.
    EXPECT_EQ(VisibleMenuEntries(*main, 7), (QStringList{"关于...", "帮助？", "在线升级"}));
    EXPECT_EQ(dialogs.Texts(), QStringList{"请输入企业基本信息！"});
    EXPECT_EQ(dialogs.Shown().at(0).kind, TMsgKind::Warning);
}

TEST_F(MainWindow, ABranchPointExportsAndAHeadPointImportsAndReports)
{
    // A flag of "否" marks a branch point: the report menu offers exports only and the
    // generate-report menu stays hidden.
    Start(CompanySql(QStringLiteral("否")));
    EXPECT_TRUE(dialogs.Texts().isEmpty());
    EXPECT_EQ(VisibleMenus(*main), (QStringList{"文件", "发票开具", "发票管理", "查询", "合并报表", "企业基本信息设置", "关于"}));
    EXPECT_EQ(VisibleMenuEntries(*main, 4), (QStringList{"导出机动车销售统一发票清单", "导出机动车销售统一发票领用存月报表"}));
    EXPECT_EQ(VisibleToolButtons(*main),
              (QStringList{"Exit", "KJZCFP", "PLKJFP", "FSFPKJ", "FPRKGL", "YKFPGL", "WKFPGL", "qrySaleAct", "qryInvRecAct",
                           "exportSaleAct", "exportInvAct", "infoAct", "SCCJAct"}));
    EXPECT_EQ(main->StatusPanels[2]->text(), QStringLiteral("某汽车销售有限公司-一店"));

    // The flag changes through the program's own connection, and CorpInfo is reloaded, because
    // UpdateMenus reads the in-memory record.
    DataBase->Run(QStringLiteral("update baseinfo set flag='是'"));
    LoadBaseInfo(*DataBase, CorpInfo);
    main->UpdateMenus();
    EXPECT_EQ(VisibleMenus(*main), kAllMenus);
    EXPECT_EQ(VisibleMenuEntries(*main, 4), (QStringList{"导入机动车销售统一发票清单", "导入机动车销售统一发票领用存月报表"}));
    EXPECT_EQ(VisibleMenuEntries(*main, 5),
              (QStringList{"生成《机动车销售统一发票清单》", "生成《机动车销售统一发票领用存月报表》", "导出电子申报数据",
                           "生成软盘申报数据"}));
    // A head point shows every button except the two export buttons.
    QStringList headButtons = kAllButtons;
    headButtons.removeAll(QStringLiteral("exportSaleAct"));
    headButtons.removeAll(QStringLiteral("exportInvAct"));
    EXPECT_EQ(VisibleToolButtons(*main), headButtons);
    // Panel 2 shows the record of the start only.
    EXPECT_EQ(main->StatusPanels[2]->text(), QStringLiteral("某汽车销售有限公司-一店"));

    // A flag of another value changes nothing of what is shown.
    CorpInfo.flag = QStringLiteral("X");
    // Only the in-memory flag changes here; with an unknown value, UpdateMenus leaves the
    // visibility from the previous call in place.
    main->UpdateMenus();
    EXPECT_EQ(VisibleToolButtons(*main), headButtons);
}

TEST_F(MainWindow, AnUnknownFlagAtStartUpShowsEveryMenuAndAction)
{
    Start(CompanySql(QStringLiteral("X")));
    EXPECT_EQ(VisibleMenus(*main), kAllMenus);
    EXPECT_EQ(VisibleToolButtons(*main), kAllButtons);
    // All four import and export entries of the report menu are visible.
    EXPECT_EQ(VisibleMenuEntries(*main, 4).size(), 4);
}

// Every action stands in its one menu, in the menu's order, under its own name and caption.
TEST_F(MainWindow, EachMenuHoldsItsActionsInOrder)
{
    Start(CompanySql(QStringLiteral("X")));
    const QList<QStringList> expected{
        {"passAct 修改口令", "Action2 打印设置", "Exit 退出"},
        {"KJZCFP 单车销售发票开具", "PLKJFP 批量销售发票开具", "FSFPKJ 负数发票开具"},
        {"FPRKGL 发票入库管理", "YKFPGL 已开发票管理", "WKFPGL 未开发票管理"},
        {"qrySaleAct 开票记录查询", "qryInvRecAct 查询库存记录"},
        {"importSaleAct 导入机动车销售统一发票清单", "exportSaleAct 导出机动车销售统一发票清单",
         "importInvAct 导入机动车销售统一发票领用存月报表", "exportInvAct 导出机动车销售统一发票领用存月报表"},
        {"SCFPQD 生成《机动车销售统一发票清单》", "SCLYCBB 生成《机动车销售统一发票领用存月报表》",
         "ImportICData 导出电子申报数据", "SCRPSJ 生成软盘申报数据"},
        {"infoAct 企业基本信息", "SCCJAct 生产厂家维护"},
        {"aboutAct 关于...", "HelpAct 帮助？", "Action1 在线升级"},
    };
    // Eight menus, matching kAllMenus.
    ASSERT_EQ(main->MenuItems.size(), expected.size());
    int actions = 0;
    for (int m = 0; m < expected.size(); ++m) {
        QStringList entries;
        for (const QAction* a : main->MenuItems.at(m)->actions()) {
            // Each entry is written as "objectName caption", so a wrong name or a wrong caption
            // both fail the comparison.
            entries << a->objectName() + u' ' + a->text();
            // The category a hint is shown under is the menu the action stands in.
            EXPECT_EQ(a->property("category").toString(), main->MenuItems.at(m)->title()) << a->objectName().toStdString();
        }
        EXPECT_EQ(entries, expected.at(m)) << kAllMenus.at(m).toStdString();
        actions += entries.size();
    }
    // 3+3+3+2+4+4+2+3 actions across the eight menus.
    EXPECT_EQ(actions, 24) << "every action in a menu";
}

TEST_F(MainWindow, StatusBarHoldsTheClockTheHintsAndTheCompany)
{
    Start(CompanySql(QStringLiteral("是")));
    // Called directly so the test need not wait for a tick; the time shown comes from the
    // program's fixed test clock.
    main->Timer1Timer();
    EXPECT_EQ(main->StatusPanels[0]->text(), QStringLiteral("当前时间：2026-03-05 14:07:09"));
    EXPECT_EQ(main->Timer1->interval(), 1000);
    EXPECT_TRUE(main->Timer1->isActive());
    EXPECT_EQ(main->StatusPanels[0]->width(), 200);
    EXPECT_EQ(main->StatusPanels[1]->width(), 300);

    // Hovering an action with a hint copies the hint into panel 1.
    main->SCFPQD->hover();
    EXPECT_EQ(main->StatusPanels[1]->text(), QStringLiteral("生成《机动车销售统一发票清单》"));
    // An action without a hint leaves the panel as it is.
    main->ImportICData->hover();
    EXPECT_EQ(main->StatusPanels[1]->text(), QStringLiteral("生成《机动车销售统一发票清单》"));
    // Moving over the bar outside its buttons clears the panel.
    QToolBar* bar = main->ActionToolBar1;
    // The point two pixels from the bar's right edge lies past its last button, and the event is
    // sent straight to the bar rather than through the window system.
    QMouseEvent move(QEvent::MouseMove, QPointF(bar->width() - 2, bar->height() / 2),
                     bar->mapToGlobal(QPointF(bar->width() - 2, bar->height() / 2)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(main->StatusPanels[1]->text(), QString());
}

TEST_F(MainWindow, IssuingWithoutStockWarnsAndTakesTheStockReceiptPath)
{
    // Car types exist but no invoice roll is booked, so getting the current invoice number fails.
    Start(CompanySql(QStringLiteral("否")) + QStringLiteral("insert into CLLX(cllx) values('轿车');"));
    for (QAction* action : {main->KJZCFP, main->PLKJFP, main->FSFPKJ}) {
        dialogs.Clear();
        // Fresh spies each round, so each count covers only the action triggered in that round.
        QSignalSpy receipt(main->FPRKGL, &QAction::triggered);
        QSignalSpy makers(main->SCCJAct, &QAction::triggered);
        action->trigger();
        EXPECT_EQ(dialogs.Texts(), QStringList{"取当前发票号码错误,请检查是否有可用的发票!"})
            << action->objectName().toStdString();
        EXPECT_EQ(dialogs.Shown().at(0).kind, TMsgKind::Warning);
        EXPECT_EQ(receipt.count(), 1);
        EXPECT_EQ(makers.count(), 0);
        // The receipt path opens the stock receipt window, replacing the one opened in the
        // previous round.
        EXPECT_EQ(OpenClasses(*main), QStringList{"TfrmLYFP"});
    }
    // One receipt-window log line for each of the three issuing actions.
    EXPECT_EQ(LogLines(folder.Path()).filter(QStringLiteral("打开发票入库管理")).size(), 3);
}

// Stock is booked, but its page is damaged: the clerk reads that, and is not sent to book rolls
// into that database.
TEST_F(MainWindow, IssuingOnADamagedStockPageNamesTheDamageAndOpensNoReceiptWindow)
{
    // The seed and the damage both happen before Start, since DamageTable needs the file with no
    // program connection open.
    folder.Sql(CompanySql(QStringLiteral("否")) + RollSql() + QStringLiteral("insert into CLLX(cllx) values('轿车');"));
    folder.DamageTable(QStringLiteral("fpkcxx"));
    Start();
    const QString reason = QStringLiteral("数据库文件已损坏（database disk image is malformed）");
    const int mark = LogMark();
    main->KJZCFP->trigger();
    // The general warning and the database's reason are joined by a line break in one message.
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("取当前发票号码错误,请检查是否有可用的发票!\n") + reason});
    EXPECT_EQ(OpenClasses(*main), QStringList());
    EXPECT_EQ(LogSince(mark), QStringList{QStringLiteral("取当前发票号码错误：") + reason});
}

TEST_F(MainWindow, IssuingWithoutCarTypesWarnsAndOpensTheMakerWindow)
{
    // A roll is booked but no car type exists.
    Start(CompanySql(QStringLiteral("否")) + RollSql());
    const int mark = LogMark();
    QSignalSpy receipt(main->FPRKGL, &QAction::triggered);
    main->KJZCFP->trigger();
    EXPECT_EQ(dialogs.Texts(), QStringList{"请录入车辆类型和生产企业!"});
    EXPECT_EQ(receipt.count(), 0);
    EXPECT_EQ(OpenClasses(*main), QStringList{"TfrmCJCL"});
    EXPECT_EQ(LogSince(mark), QStringList{"打开生产厂家维护"});
    // Asking for the current invoice opened the received roll.
    EXPECT_EQ(DataBase->Scalar(QStringLiteral("select kczt from fpkcxx")).toString(), QStringLiteral("101"));

    // With a car type entered in that window the checks pass and no message comes.
    auto* cjcl = static_cast<TfrmCJCL*>(main->OpenChildren().at(0));
    // These clicks enter the car type through the window and close it; FreeClosedWindows runs
    // before the open windows are checked again.
    cjcl->PageControl1->setCurrentIndex(1);
    cjcl->BitBtn13->click();
    cjcl->adotbCLLX->SetFieldValue(QStringLiteral("cllx"), QStringLiteral("轿车"));
    cjcl->BitBtn16->click();
    cjcl->BitBtn1->click();
    FreeClosedWindows();
    // Closing the window refreshed the global car type list.
    EXPECT_EQ(CarTypeList, QStringList{"轿车"});
    dialogs.Clear();
    const int before = LogMark();
    main->PLKJFP->trigger();
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join(u'|').toStdString();
    EXPECT_EQ(OpenClasses(*main), QStringList{"TfrmPLMKInv"});
    // Only the first new line is checked; the opening line comes before any line the closed window
    // writes.
    EXPECT_EQ(LogSince(before).value(0), QStringLiteral("打开批量销售发票开具"));
}

TEST_F(MainWindow, TheIssuingAndPrintSettingActionsOpenTheirWindows)
{
    Start(CompanySql(QStringLiteral("否")) + RollSql() + QStringLiteral("insert into CLLX(cllx) values('轿车');"));
    const int mark = LogMark();
    // Each trigger replaces the open window with the new one.
    main->KJZCFP->trigger();
    EXPECT_EQ(OpenClasses(*main), QStringList{"TfrmMKNormalInv"});
    main->FSFPKJ->trigger();
    FreeClosedWindows();
    EXPECT_EQ(OpenClasses(*main), QStringList{"TfrmCHInv"});
    main->Action2->trigger();
    FreeClosedWindows();
    EXPECT_EQ(OpenClasses(*main), QStringList{"TfrmAdjustPrint"});
    const QStringList lines = LogSince(mark);
    // These windows write the new window's opening line before the replaced window's closing line,
    // so both openings come before both closings.
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"打开单车销售发票开具", "打开负数销售发票开具", "关闭正常销售发票开具",
                                            "关闭负数发票开具", "打开打印微调"}));
    // Its frame offers the system menu and minimising only, and sits in the middle.
    QWidget* frame = main->OpenChildren().at(0)->parentWidget();
    // The frame of the print setting window has no maximise button.
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    const QSize area = main->MDIClient->viewport()->size();
    // Centred horizontally in the MDI viewport to within two pixels.
    EXPECT_NEAR(frame->geometry().center().x(), area.width() / 2, 2);
}

TEST_F(MainWindow, OneWindowReplacesAnotherWithTheLogLinesInTheActionsOrder)
{
    // Catches URLs the actions would open, so none reaches the desktop.
    TUrlCatcher urls;
    Start(CompanySql(QStringLiteral("是")) +
          QStringLiteral("insert into CLLX(cllx) values('轿车');insert into CLLX(cllx) values('货车');"));
    const int mark = LogMark();
    main->infoAct->trigger();
    EXPECT_EQ(OpenClasses(*main), QStringList{"TfrmBaseInfo"});
    main->SCCJAct->trigger();
    EXPECT_EQ(OpenClasses(*main), QStringList{"TfrmCJCL"});
    main->passAct->trigger();
    EXPECT_EQ(OpenClasses(*main), QStringList{"TfrmUpdatePass"});
    main->Action1->trigger();
    EXPECT_EQ(OpenClasses(*main), QStringList{"TfrmUpdate"});
    FreeClosedWindows();
    // Only the update window remains, in a maximised frame.
    EXPECT_EQ(main->MDIClient->subWindowList().size(), 1);
    EXPECT_TRUE(main->MDIClient->subWindowList().at(0)->isMaximized());  // its own layout
    // The car type save line contains line breaks, so the log reads back as three further lines,
    // the last one empty; the password and update windows add only the password window's opening
    // line.
    EXPECT_EQ(LogSince(mark), (QStringList{"打开企业基本信息", "关闭企业基本信息", "打开生产厂家维护", "关闭生产厂家维护",
                                           "保存车辆类型:轿车", "货车", "", "打开修改用户口令"}));
    // The raw file shows that the message's line breaks were written as CRLF.
    EXPECT_TRUE(RawLog(folder.Path()).contains(QStringLiteral("保存车辆类型:轿车\r\n货车\r\n\r\n")));

    // An opening that logs before closing writes its line before the closed window's line.
    const int second = LogMark();
    main->SCCJAct->trigger();
    const int third = LogMark();
    // The opening line is named after the action passed to OpenChild, not after the window class,
    // and it is written before the replaced window's closing line.
    auto* info = main->OpenChild<TfrmBaseInfo>(main->PLKJFP);
    EXPECT_EQ(LogSince(third).mid(0, 2), (QStringList{"打开批量销售发票开具", "关闭生产厂家维护"}));
    EXPECT_EQ(LogSince(second).at(0), QStringLiteral("打开生产厂家维护"));
    EXPECT_TRUE(static_cast<QWidget*>(info->parentWidget())->isMaximized());
}

TEST_F(MainWindow, InvokingTheActionOfTheOpenWindowLeavesThatWindowOpen)
{
    Start(CompanySql(QStringLiteral("是")));
    const int mark = LogMark();
    main->infoAct->trigger();
    QWidget* first = main->OpenChildren().value(0);
    // Triggering the open window's own action closes it and opens a new instance.
    main->infoAct->trigger();
    FreeClosedWindows();
    ASSERT_EQ(OpenClasses(*main), QStringList{"TfrmBaseInfo"});
    EXPECT_NE(main->OpenChildren().at(0), first);  // the closed one is never reused
    EXPECT_TRUE(main->OpenChildren().at(0)->isVisible());
    EXPECT_EQ(main->MDIClient->subWindowList().size(), 1);
    // The close of the first instance is logged between the two openings.
    EXPECT_EQ(LogSince(mark), (QStringList{"打开企业基本信息", "关闭企业基本信息", "打开企业基本信息"}));
}

TEST_F(MainWindow, AWindowThatClosesItselfTakesItsFrameAndOneThatRefusesStays)
{
    Start(CompanySql(QStringLiteral("是")));
    main->infoAct->trigger();
    auto* info = static_cast<TfrmBaseInfo*>(main->OpenChildren().at(0));
    info->btnClose->click();
    // The window leaves the open children at once, but its frame stays in the MDI area until
    // FreeClosedWindows runs.
    EXPECT_TRUE(main->OpenChildren().isEmpty());
    FreeClosedWindows();
    EXPECT_TRUE(main->MDIClient->subWindowList().isEmpty());

    auto* refusing = main->OpenChild<TRefusingWindow>(main->infoAct);
    // The open window refuses the close, so the second request returns that window instead of a
    // second one.
    EXPECT_EQ(main->OpenChild<TRefusingWindow>(main->infoAct), refusing);
    // A refused close does not stop the new window from opening beside the old one.
    main->SCCJAct->trigger();  // the refusing window stays beside the new one
    FreeClosedWindows();
    EXPECT_EQ(OpenClasses(*main), (QStringList{"TRefusingWindow", "TfrmCJCL"}));
}

TEST_F(MainWindow, AboutAndHelpLeaveTheWorkWindowInPlaceAndWriteNoLine)
{
    TUrlCatcher urls;
    Start(CompanySql(QStringLiteral("是")));
    main->SCCJAct->trigger();
    const int mark = LogMark();
    QString title, label;
    // Runs once the about box is modal: reads its title, label and image, then dismisses it so
    // trigger returns.
    WhenModal([&](QWidget* w) {
        auto* about = qobject_cast<TfrmAbout*>(w);
        ASSERT_NE(about, nullptr);
        title = about->windowTitle();
        label = about->Label1->text();
        EXPECT_FALSE(about->Image1->pixmap().isNull());
        about->BitBtn1->click();
    });
    main->aboutAct->trigger();
    EXPECT_EQ(title, QStringLiteral("关于"));
    EXPECT_EQ(label, QStringLiteral("Tallyra"));

    // Help opens nothing unless the help file exists in the program folder.
    main->HelpAct->trigger();  // no help file in this folder: nothing happens
    EXPECT_TRUE(urls.Urls.isEmpty());
    folder.WriteFile(QStringLiteral("Corvane.html"), "<html></html>");
    main->HelpAct->trigger();
    // Once the file exists, Help opens it as a local-file URL.
    EXPECT_EQ(urls.Urls, QList<QUrl>{QUrl::fromLocalFile(folder.File(QStringLiteral("Corvane.html")))});

    FreeClosedWindows();
    EXPECT_EQ(OpenClasses(*main), QStringList{"TfrmCJCL"});
    // Neither about nor help writes a log line or closes the work window.
    EXPECT_EQ(LogSince(mark), QStringList());
}

TEST_F(MainWindow, TheMissingCompanyWarningComesOncePerActivationNotAgainWhenItsBoxCloses)
{
    TQtDialogs qtDialogs;
    // Real message boxes replace the scripted dialogs; the previous dialogs are kept and restored
    // at the end.
    TDialogs* scripted = SetDialogs(&qtDialogs);
    int warnings = 0, answered = 0;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Polled every 5 ms; each modal message box found is counted if it is the warning, then
        // answered with its first button.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box->text() == QStringLiteral("请输入企业基本信息！"))
            ++warnings;
        box->buttons().at(0)->click();
        ++answered;
        // As a window manager does, the activation goes back to the window under the box; a
        // few times at most, should each coming back bring up another box.
        if (answered < 4)
            QTimer::singleShot(0, main.get(), [this] { main->activateWindow(); });
    });
    // Settled once the main window is active again after the last box (its activation handled
    // whole, box and all), or a box too many came.
    const auto settled = [&](int boxes) { return answered > boxes || (answered == boxes && main->isActiveWindow()); };
    // Started before Start, so the warning box raised when the window first activates is answered
    // and does not block the test.
    closer.start();
    Start();
    // settled(1) is true once one box has been answered and the main window is active again, or as
    // soon as a second box appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(1); }));
    EXPECT_EQ(warnings, 1);

    QWidget elsewhere;
    // Moving the activation to another window and back counts as a new activation, which warns
    // once more.
    ASSERT_TRUE(ShowActive(&elsewhere));
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(2); }));
    EXPECT_EQ(warnings, 2);
    SetDialogs(scripted);
}

TEST_F(MainWindow, SavingTheCompanyAsABranchShowsTheBranchMenusOnClose)
{
    Start();
    main->infoAct->trigger();
    auto* info = static_cast<TfrmBaseInfo*>(main->OpenChildren().at(0));
    const QStringList values{
        "某汽车销售有限公司", "某市某路1号", "0571-8800000", "330100000000001", "某银行", "6222000000000001", "张三",
        "13301000000",        "一店"};
    QLineEdit* edits[] = {info->edtName,   info->edtAdd,   info->edtTel,         info->edtTaxID, info->edtBank,
                          info->edtAcount, info->edtMKMan, info->edtManageTaxID, info->edtKPD};
    // Nine edits filled with nine values, in the same order.
    for (int i = 0; i < 9; ++i)
        edits[i]->setText(values[i]);
    info->cmbFlag->setCurrentIndex(info->cmbFlag->findText(QStringLiteral("否")));
    info->btnSave->click();
    // Saving alone does not refresh the menus.
    EXPECT_EQ(VisibleMenus(*main), (QStringList{"文件", "企业基本信息设置", "关于"}));  // not before the close
    info->btnClose->click();
    // Closing the window refreshes them from the saved branch record, so only the export entries
    // appear.
    EXPECT_EQ(VisibleMenus(*main), (QStringList{"文件", "发票开具", "发票管理", "查询", "合并报表", "企业基本信息设置", "关于"}));
    EXPECT_EQ(VisibleMenuEntries(*main, 4), (QStringList{"导出机动车销售统一发票清单", "导出机动车销售统一发票领用存月报表"}));
}

TEST_F(MainWindow, ShowingRunsALeftOverUpdateFileAndClosingLogsTheExit)
{
    folder.Sql(CompanySql(QStringLiteral("是")));
    // Built by hand instead of Start, so the update file can be written after the context exists
    // and before the window shows.
    context = std::make_unique<TTestContext>(folder);
    folder.WriteFile(QStringLiteral("update.sql"), "insert into CLLX(cllx) values('客车')\n");
    main = std::make_unique<TfrmMain>();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    // Showing the window ran the update file's statement against the database and then removed the
    // file.
    EXPECT_EQ(DataBase->Scalar(QStringLiteral("select cllx from CLLX")).toString(), QStringLiteral("客车"));
    EXPECT_FALSE(QFileInfo::exists(folder.File(QStringLiteral("update.sql"))));

    main->SCCJAct->trigger();
    main->Exit->trigger();
    EXPECT_FALSE(main->isVisible());
    main.reset();
    // Destroying the window released the global connection and log while the context still lives.
    EXPECT_FALSE(DataBase);
    EXPECT_FALSE(SysLog);
    const QStringList log = folder.LogMessages();
    ASSERT_GE(log.size(), 2);
    // The last two messages are the exit line and the log's closing line.
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{"退出开票系统！", "file closed!"}));
}

TEST_F(MainWindow, EachActionShowsACharacterOfItsOwn)
{
    Start();
    // The white strokes of the character, whatever the tile's colour.
    QSet<QByteArray> glyphs;
    // Only the window's direct child actions count, which is where the 24 menu actions live.
    const QList<QAction*> actions = main->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    int iconed = 0;
    for (const QAction* a : actions) {
        if (a->icon().isNull())
            continue;
        ++iconed;
        // Each icon is rendered at 32 pixels, and every pixel brighter than 200 in all three
        // channels becomes '1', so the tile colour drops out and only the white strokes remain.
        const QImage image = a->icon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
        QByteArray strokes(image.width() * image.height(), '\0');
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                strokes[y * image.width() + x] = c.red() > 200 && c.green() > 200 && c.blue() > 200 ? '1' : '0';
            }
        // Two actions with the same stroke mask would show the same character.
        EXPECT_FALSE(glyphs.contains(strokes)) << a->objectName().toStdString();
        glyphs.insert(strokes);
    }
    EXPECT_EQ(iconed, 24);
}

TEST(MainWindowBackground, BandsRunFromBlue239DownToBlack)
{
    QImage image(10, 512, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // With 512 rows and 256 bands, each band is two rows high and band k has blue 239-k until it
    // reaches 0.
    PaintBands(painter, image.size());
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 0), QColor(0, 0, 239));
    EXPECT_EQ(image.pixelColor(5, 2), QColor(0, 0, 238));
    // Band 238 at row 476 has blue 1; band 239 at row 478 is black, and everything below stays
    // black.
    EXPECT_EQ(image.pixelColor(5, 2 * 238), QColor(0, 0, 1));
    EXPECT_EQ(image.pixelColor(5, 2 * 239), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(5, 511), QColor(0, 0, 0));
    // A height that does not divide into 256 bands still leaves no gap.
    QImage odd(3, 300, QImage::Format_RGB32);
    odd.fill(Qt::white);
    QPainter p2(&odd);
    PaintBands(p2, odd.size());
    p2.end();
    // With 300 rows, no row is left white, so the bands cover the whole height.
    for (int y = 0; y < odd.height(); ++y)
        ASSERT_NE(odd.pixelColor(1, y), QColor(Qt::white)) << y;
}

#include "TfrmMainTest.moc"
