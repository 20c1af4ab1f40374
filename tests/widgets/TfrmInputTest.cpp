/*
 * Tests of the input form and the Qt dialog layer, each driving a real modal dialog. WhenModal
 * queues an action that runs once the dialog's modal loop is up. The call that opened the dialog
 * then returns whatever the action's keys or clicks produced. Values read inside the action are
 * stored in locals and checked after that call returns.
 */
#include "Typing.h"
#include "widgets/QtDialogs.h"
#include "widgets/TfrmInput.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

TEST(TfrmInput, TypingStopsAtTheMaximumAndEnterConfirms)
{
    TQtDialogs dialogs;
    QString value = QStringLiteral("before");
    QString caption, prompt;
    // Queued before InputBox is called, so the action runs inside InputBox's modal loop; an ASSERT
    // in the action leaves only the lambda.
    WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<TfrmInput*>(w);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        prompt = form->stPrompt->text();
        EXPECT_TRUE(form->edtInput->text().isEmpty());
        // Nine digits against a maximum of 8: the ninth is refused, so value becomes "12345678".
        QTest::keyClicks(form->edtInput, QStringLiteral("123456789"));
        QTest::keyClick(form->edtInput, Qt::Key_Return);
    });
    EXPECT_TRUE(dialogs.InputBox(QStringLiteral("提示"), QStringLiteral("请输入要打印的纸质发票号码"), value, 8));
    EXPECT_EQ(value, QStringLiteral("12345678"));
    EXPECT_EQ(caption, QStringLiteral("提示"));
    EXPECT_EQ(prompt, QStringLiteral("请输入要打印的纸质发票号码"));
}

TEST(TfrmInput, EscapeCancelsAndKeepsTheValueWhileOkOnEmptyGivesEmpty)
{
    TQtDialogs dialogs;
    QString value = QStringLiteral("kept");
    WhenModal([](QWidget* w) {
        QTest::keyClicks(static_cast<TfrmInput*>(w)->edtInput, QStringLiteral("abc"));
        // Escape after typing, so InputBox returns false and value keeps "kept".
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialogs.InputBox(QStringLiteral("提示"), QStringLiteral("p"), value, 12));
    EXPECT_EQ(value, QStringLiteral("kept"));

    // With nothing typed, clicking BitBtn1 accepts and replaces "kept" with an empty value.
    WhenModal([](QWidget* w) { static_cast<TfrmInput*>(w)->BitBtn1->click(); });
    EXPECT_TRUE(dialogs.InputBox(QStringLiteral("提示"), QStringLiteral("p"), value, 0));
    EXPECT_EQ(value, QString());
}

TEST(TfrmInput, ZeroMeansNoLimit)
{
    TfrmInput form;
    form.SetMaxLength(0);
    // Sixteen characters all stay, since a maximum of 0 sets no limit.
    QTest::keyClicks(form.edtInput, QStringLiteral("0123456789012345"));
    EXPECT_EQ(form.edtInput->text().size(), 16);
}

TEST(TQtDialogs, BoxesCarryTheProgramsCaptionsAndButtons)
{
    TQtDialogs dialogs;
    QString title;
    QStringList buttons;
    WhenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        // The texts are collected above before any click, so the list holds every button the box
        // offered.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("否"))
                b->click();
    });
    EXPECT_EQ(dialogs.MessageBox(TMsgKind::Confirmation, CaptionOf(TMsgKind::Confirmation), QStringLiteral("是否继续开票？"),
                                 mbYes | mbNo),
              mbNo);
    EXPECT_EQ(title, QStringLiteral("确定"));
    // Sorted before comparing, so the order that buttons() returns does not matter.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"否", "是"}));

    // Escape on a yes/no box answers mbNo.
    WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.MessageBox(TMsgKind::Warning, CaptionOf(TMsgKind::Warning), QStringLiteral("x"), mbYes | mbNo), mbNo);
}

TEST(TQtDialogs, TheSaveDialogTakesAnExistingFileWithoutAQuestion)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("2026年02月一店销售清单.xml"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TQtDialogs dialogs;
    bool asks = false;
    // A question about replacing the file would come up inside the accepting. The timer is the
    // test's own, so that it cannot fire after the test when no question came.
    QTimer question;
    question.setSingleShot(true);
    QObject::connect(&question, &QTimer::timeout, [&] {
        // Only a message box counts as a replace question; any other modal widget is left alone.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asks = true;
            box->button(QMessageBox::Yes)->click();
        }
    });
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(existing);
        // Started just before the accept, so a question opened during the accept is answered from
        // inside its own loop.
        question.start(0);
        QMetaObject::invokeMethod(dialog, "accept");  // as its Save button does
    });
    EXPECT_EQ(dialogs.SaveFileName(QStringLiteral("请选择要导出的路径"), existing, QStringLiteral("xml文件 (*.xml)")), existing);
    EXPECT_FALSE(asks);
    // Nothing is left up after the save dialog returns.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Enter presses the default button: "是" unless the caller asks for "否", as before a step that
// cannot be undone.
TEST(TQtDialogs, EnterPressesTheDefaultButton)
{
    TQtDialogs dialogs;
    QString marked;
    auto enter = [&marked](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        marked = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(w, Qt::Key_Return);
    };
    WhenModal(enter);
    EXPECT_EQ(
        dialogs.MessageBox(TMsgKind::Confirmation, CaptionOf(TMsgKind::Confirmation), QStringLiteral("继续？"), mbYes | mbNo),
        mbYes);
    EXPECT_EQ(marked, QStringLiteral("是"));
    // AskYesNo goes through the installed dialogs, so this box is installed until the previous one
    // is restored below.
    TDialogs* previous = SetDialogs(&dialogs);
    WhenModal(enter);
    // With mbNo as the default, Enter answers no and AskYesNo returns false.
    EXPECT_FALSE(AskYesNo(QStringLiteral("作废？"), TMsgKind::Warning, mbNo));
    SetDialogs(previous);
    EXPECT_EQ(marked, QStringLiteral("否"));
    WhenModal(enter);
    // The default is passed directly to MessageBox this time, and Enter again gives mbNo.
    EXPECT_EQ(dialogs.MessageBox(TMsgKind::Warning, CaptionOf(TMsgKind::Warning), QStringLiteral("x"), mbYes | mbNo, mbNo), mbNo);
    EXPECT_EQ(marked, QStringLiteral("否"));
    // A default the box does not offer falls back to its first button.
    EXPECT_EQ(DefaultButtonOf(mbOK, mbNo), mbOK);
    EXPECT_EQ(DefaultButtonOf(mbOK | mbCancel, mbNone), mbOK);
}
