/*
 * Lets the clerk pick one of three operations and an end number, then records the blank numbers of
 * the current roll, from its current number up to that end number, under the state tied to the
 * chosen operation. On the first show the dialog centres itself, loads the current roll into
 * CurInfo and the fields, and puts the focus in the end field. btnBlankClick checks the end number
 * against CurInfo and the start number and asks for confirmation. RegisterBlankRange then stores
 * the run and closes through accept, or, when StoreBlankRun throws, logs, warns and reloads the
 * roll. done logs the closing once, however the dialog ends.
 */
#include "TfrmWKJFPGL.h"

#include "BlankRun.h"
#include "TframeInput.h"
#include "core/Common.h"
#include "core/Dialogs.h"
#include "core/Errors.h"
#include "core/PubFun.h"
#include "core/TLog.h"
#include "core/TextCodec.h"
#include "widgets/Guarded.h"
#include "widgets/InputHelpers.h"
#include "widgets/WindowHelpers.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// The operations in the order of the radio group, with the state each writes.
const char* const kOperations[] = {"作废", "交回", "遗失"};
// Indexed by the same button id as kOperations, so the order of the two arrays must match: caption
// and stored state come from one index.
const QString* const kStates[] = {&InvoiceState::Voided, &InvoiceState::HandedBack, &InvoiceState::Lost};

// Builds one of the three number fields in a 20-pixel bold red font; the constructor locks the
// code and start fields and leaves only the end field editable.
QLineEdit* NumberField(const char* name, bool shownOnly)
{
    auto* edit = Named(new QLineEdit, name);
    SetFieldLocked(edit, shownOnly);
    QFont font = edit->font();
    font.setPixelSize(20);
    font.setBold(true);
    edit->setFont(font);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, Qt::red);
    edit->setPalette(palette);
    return edit;
}
}  // namespace

TfrmWKJFPGL::TfrmWKJFPGL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWKJFPGL"));
    setWindowTitle(QStringLiteral("未开具发票管理"));
    setFixedSize(483, 300);

    rdgLX = new QGroupBox(QStringLiteral("请选择操作类型"));
    rdgLX->setObjectName(QStringLiteral("rdgLX"));
    rdgLXItems = new QButtonGroup(this);
    auto* items = new QHBoxLayout(rdgLX);
    // Button ids 0 to 2 are the kOperations indexes, and ItemIndex returns them through checkedId.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(QString::fromUtf8(kOperations[i]));
        item->setObjectName(QStringLiteral("rdgLX%1").arg(i));
        rdgLXItems->addButton(item, i);
        items->addWidget(item);
    }
    // Checked before idToggled is connected, so rdgLXClick does not run here; btnBlank gets the
    // matching caption of operation 0 when it is created.
    rdgLXItems->button(0)->setChecked(true);

    edtFPDM = NumberField("edtFPDM", true);
    edtSFPHM = NumberField("edtSFPHM", true);
    edtEFPHM = NumberField("edtEFPHM", false);
    LimitTyped(edtEFPHM, 8);
    auto* numbers = new QGroupBox(QStringLiteral("要操作的发票信息"));
    numbers->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(numbers);
    grid->addWidget(new QLabel(QStringLiteral("发票代码：")), 0, 0);
    grid->addWidget(edtFPDM, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("发票号码：")), 1, 0);
    grid->addWidget(edtSFPHM, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("至")), 1, 2);
    grid->addWidget(edtEFPHM, 1, 3);

    btnBlank = new QPushButton(QString::fromUtf8(kOperations[0]));
    btnBlank->setObjectName(QStringLiteral("btnBlank"));
    btnClose = new QPushButton(QStringLiteral("关闭"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Neither button is an auto default, so Enter reaches btnBlank only through the returnPressed
    // connection below.
    for (QPushButton* b : {btnBlank, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
        buttons->addStretch();
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rdgLX);
    layout->addWidget(numbers);
    layout->addLayout(buttons);

    // idToggled fires for the button losing the check and for the one gaining it; only the second
    // updates the caption and the Tab stop.
    connect(rdgLXItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) {
            rdgLXClick();
            TabToChosenOperation();
        }
    });
    // The initial check happened before the connection, so the Tab stop is set here once.
    TabToChosenOperation();
    for (QAbstractButton* item : rdgLXItems->buttons())
        item->installEventFilter(this);
    connect(btnBlank, &QPushButton::clicked, this, [this] { Guarded([this] { btnBlankClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    // The clerk types the end number and presses Enter: the operation, with its question.
    connect(edtEFPHM, &QLineEdit::returnPressed, btnBlank, &QPushButton::click);
}

void TfrmWKJFPGL::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // std::exchange returns the old flag, so a later show after a hide neither centres nor reloads
    // the roll.
    if (std::exchange(m_shown, true))
        return;
    CentreOnScreen(this, QGuiApplication::primaryScreen());
    Guarded([this] { FormShow(); });
    // With the text selected, typing replaces the end number, which starts equal to the current
    // number (a run of one).
    edtEFPHM->setFocus();
    edtEFPHM->selectAll();
}

void TfrmWKJFPGL::FormShow() { LoadCurInvoice(); }

void TfrmWKJFPGL::LoadCurInvoice()
{
    // Without stock the record stays empty, and so do the fields.
    CurInfo = TCurFPInfo();
    // CurInfo is reset first so that nothing of an earlier roll survives when GetCurInvoice finds
    // no stock.
    GetCurInvoice(CurInfo);
    edtFPDM->setText(CurInfo.fpdm);
    edtSFPHM->setText(CurInfo.dqhm);
    edtEFPHM->setText(CurInfo.dqhm);
}

void TfrmWKJFPGL::TabToChosenOperation()
{
    // The operations are one stop of the Tab order: the chosen one.
    for (QAbstractButton* item : rdgLXItems->buttons())
        item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TfrmWKJFPGL::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys move the choice round the operations, and the focus with it.
    const int at = event->type() == QEvent::KeyPress ? rdgLXItems->id(qobject_cast<QAbstractButton*>(watched)) : -1;
    // at is -1 for any other event and for a watched object that is not in the group.
    if (at >= 0) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int step = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down ? 1
                         : key->key() == Qt::Key_Left || key->key() == Qt::Key_Up  ? -1
                                                                                   : 0;
        // Only the keypad modifier is allowed, so Shift or Ctrl with an arrow goes on to the
        // default handling. Wrapping example with three buttons: at 0, step -1 gives (0 - 1 + 3) %
        // 3 = 2.
        if (step != 0 && !(key->modifiers() & ~Qt::KeypadModifier)) {
            const int count = int(rdgLXItems->buttons().size());
            QAbstractButton* next = rdgLXItems->button((at + step + count) % count);
            next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // click checks the button, which runs the idToggled handler; returning true keeps the
            // arrow from its default handling.
            next->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TfrmWKJFPGL::ItemIndex() const { return rdgLXItems->checkedId(); }

QString TfrmWKJFPGL::Operation() const { return btnBlank->text(); }

// An exclusive group keeps one button checked from the start, so ItemIndex is never -1 here.
void TfrmWKJFPGL::rdgLXClick() { btnBlank->setText(QString::fromUtf8(kOperations[ItemIndex()])); }

void TfrmWKJFPGL::btnBlankClick()
{
    const QString last = TrimBlanks(edtEFPHM->text());
    if (last > CurInfo.fphmz) {
        ShowWarning(QStringLiteral("发票号码止不能大于最大号码") + CurInfo.fphmz);
        return;
    }
    // The message shows CurInfo.dqhm, the value the start field was loaded with.
    if (last < edtSFPHM->text()) {
        ShowWarning(QStringLiteral("发票号码止不能小于当前号码") + CurInfo.dqhm);
        return;
    }
    // The text comparisons let "00005" or "0000500a" through between the current and the
    // last number: only a whole number ends a run.
    if (!edtSFPHM->text().isEmpty() && (last.size() != 8 || !IsDigits(last) || InvoiceCount(edtSFPHM->text(), last) < 1)) {
        RefuseInput(QStringLiteral("发票号码只能是8位！"), edtEFPHM);
        return;
    }
    const QString op = Operation();
    if (!AskYesNo(
            QStringLiteral("确定要") + op + QStringLiteral("此发票吗,\n一旦") + op + QStringLiteral("将无法恢复，请您慎重选择？"),
            TMsgKind::Warning, mbNo))
        return;
    // The state comes from the same index as the caption shown in the question.
    RegisterBlankRange(*kStates[ItemIndex()]);
}

void TfrmWKJFPGL::RegisterBlankRange(const QString& State)
{
    const QString op = Operation();
    const QString first = edtSFPHM->text();
    const QString last = TrimBlanks(edtEFPHM->text());
    const QString code = edtFPDM->text();
    // The fields are read again here; an empty code or start number means the roll loaded no
    // stock.
    if (first.isEmpty() || last.isEmpty() || code.isEmpty()) {
        ShowWarning(QStringLiteral("没有要") + op + QStringLiteral("发票"));
        return;
    }
    // Caption plus range, as in the operation followed by 00000012-00000015, used for the log line
    // and the message.
    const QString run = op + first + u'-' + last;
    try {
        StoreBlankRun(code, first, InvoiceCount(first, last), State);
    } catch (const std::exception& e) {
        WriteLogLine(run + QStringLiteral("失败！"));
        WriteLogLine(QStringLiteral("原因为:") + QString::fromUtf8(e.what()));
        ShowWarning(run + QStringLiteral("失败！"));
        // Nothing of the run was stored: the fields show the roll as it stands.
        LoadCurInvoice();
        return;
    }
    WriteLogLine(run + QStringLiteral("成功！"));
    ShowInfo(run + QStringLiteral("成功！"));
    // accept ends in done, which writes the closing line.
    accept();
}

void TfrmWKJFPGL::btnCloseClick() { reject(); }

void TfrmWKJFPGL::done(int result)
{
    // However the window goes (its button, Escape, the title bar), it says so once.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}

void TfrmWKJFPGL::FormClose() { WriteLogLine(QStringLiteral("关闭未开具发票管理")); }
