/*
 * Lists issued invoices by date range, state, frame number and invoice number, with rows coloured
 * by state and a double-click opening the current invoice. A search builds one statement from the
 * filters, logs its text, loads the rows it reads into the model and then widens the columns to
 * fit. ColWidths is the state the searches share: MeasureRows only ever raises an entry, so a
 * column keeps the widest text of any earlier search as well as the title width that
 * ApplyColumnWidths adds. The legend and the row colouring are built from the same colours.
 */
#include "TfrmQrySale.h"

#include "InvoiceStatements.h"
#include "TframeInput.h"
#include "core/MyType.h"
#include "core/TLog.h"
#include "widgets/Guarded.h"
#include "widgets/InputHelpers.h"
#include "widgets/WindowHelpers.h"

#include <QDateEdit>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

namespace {
// Used by both the legend and dbgSaleDrawColumnCell; a colour changed in one place only would make
// the legend disagree with the rows.
const QColor kGray(0x80, 0x80, 0x80);
const QColor kGreen(0x00, 0x80, 0x00);

// A coloured square and its text.
QWidget* LegendItem(const QColor& colour, const QString& text)
{
    // Built without a parent; it is adopted when the legend layout is installed in the window.
    auto* item = new QWidget;
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* square = new QLabel;
    square->setFixedSize(14, 14);
    square->setAutoFillBackground(true);
    QPalette palette = square->palette();
    palette.setColor(QPalette::Window, colour);
    square->setPalette(palette);
    layout->addWidget(square);
    layout->addWidget(new QLabel(text));
    return item;
}
}  // namespace

// ColWidths has one entry per sale column, all starting at zero, so before any search the widths
// come from the titles alone.
TfrmQrySale::TfrmQrySale(QWidget* parent)
    : TListWindow({QStringLiteral("开票记录查询"), QStringLiteral("frmQrySale"), QSize(720, 420), QStringLiteral("yyyy年M月d日"),
                   QStringLiteral("关闭开票记录查询"), SaleColumns(), false},
                  parent),
      ColWidths(SaleColumns().size(), 0)
{
    edtCJHM = Named(new QLineEdit, "edtCJHM");
    LimitTyped(edtCJHM, 20);
    edtFPHM = Named(new QLineEdit, "edtFPHM");
    LimitTyped(edtFPHM, 8);
    cmbZT = Named(new QComboBox, "cmbZT");
    // The position in this list, not the text, is passed to SalesStatement, so reordering or
    // inserting an entry changes what each choice searches for; "全部" is index 5.
    cmbZT->addItems({QStringLiteral("正常"), QStringLiteral("作废"), QStringLiteral("负数"), QStringLiteral("交回"),
                     QStringLiteral("遗失"), QStringLiteral("全部")});
    btnQry = Named(new QPushButton(QStringLiteral("查询")), "btnQry");
    btnClose = Named(new QPushButton(QStringLiteral("关闭")), "btnClose");
    dbgSale->setToolTip(QStringLiteral("双击查看该发票的详细信息"));

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("起始时间")), 0, 0);
    filters->addWidget(dtpStart, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("结束时间")), 0, 2);
    filters->addWidget(dtpEnd, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("发票状态")), 0, 4);
    filters->addWidget(cmbZT, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("车架号码/车辆识别代码")), 1, 0);
    filters->addWidget(edtCJHM, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("发票号码")), 1, 2);
    filters->addWidget(edtFPHM, 1, 3);
    filters->addWidget(btnQry, 1, 4);
    filters->addWidget(btnClose, 1, 5);
    auto* legend = new QHBoxLayout;
    legend->addWidget(LegendItem(Qt::red, QStringLiteral("负数")));
    legend->addWidget(LegendItem(kGray, QStringLiteral("作废")));
    legend->addWidget(LegendItem(Qt::blue, QStringLiteral("交回")));
    legend->addWidget(LegendItem(kGreen, QStringLiteral("遗失")));
    legend->addStretch();
    // Row 2, spanning all six grid columns, so the legend sits under the filters.
    filters->addLayout(legend, 2, 0, 1, 6);
    TopBar()->addLayout(filters);
    TopBar()->addStretch();
    setTabOrder(dtpStart, dtpEnd);
    setTabOrder(dtpEnd, cmbZT);
    setTabOrder(cmbZT, edtCJHM);
    setTabOrder(edtCJHM, edtFPHM);
    setTabOrder(edtFPHM, btnQry);

    dsSale = List();
    // The model asks this for each row's state; an empty result leaves the row in the grid's own
    // colours.
    dsSale->RowColours = [this](const QString& state) { return dbgSaleDrawColumnCell(state); };
    connect(btnQry, &QPushButton::clicked, this, [this] { Guarded([this] { btnQryClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(dbgSale, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { dbgSaleDblClick(); }); });
}

void TfrmQrySale::FormShow() { InitForm(); }

void TfrmQrySale::InitForm()
{
    // Runs before any rows are read, so the column widths applied here are the title widths.
    ShowThisMonth();
    ApplyColumnWidths();
}

void TfrmQrySale::btnQryClick() { QuerySales(); }

void TfrmQrySale::QuerySales()
{
    const TStatement statement =
        SalesStatement(dtpStart->date(), dtpEnd->date(), cmbZT->currentIndex(), edtCJHM->text(), edtFPHM->text());
    WriteLogLine(QStringLiteral("查询开票记录,条件为:") + statement.Text);
    // The grid waits while the rows are walked, so that it paints once, at the end.
    dbgSale->setUpdatesEnabled(false);
    // Turns painting back on even when reading the statement throws; otherwise the grid would stay
    // frozen.
    const auto resume = qScopeGuard([this] { dbgSale->setUpdatesEnabled(true); });
    dsSale->SetRows(ReadStatement(statement));
    MeasureRows();
    ApplyColumnWidths();
    // The rows read are the rows counted: a count of its own could see another moment.
    Panel3->setText(QStringLiteral("  共查询到") + QString::number(dsSale->rowCount()) + QStringLiteral("条记录!"));
}

void TfrmQrySale::MeasureRows()
{
    TTextWidths widths(dbgSale);
    const int rows = dsSale->rowCount();
    // The smaller of the two counts, so a model with fewer or more columns than ColWidths is never
    // read or written out of range.
    const int columns = std::min(int(ColWidths.size()), dsSale->columnCount());
    // Row by row: each row's values lie together, so the rows are walked once.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            ColWidths[size_t(c)] = std::max(ColWidths[size_t(c)], dsSale->TextWidth(r, c, widths));
}

void TfrmQrySale::ApplyColumnWidths()
{
    TTextWidths widths(dbgSale);
    for (int c = 0; c < int(ColWidths.size()); ++c) {
        const int title = widths.Width(dsSale->headerData(c, Qt::Horizontal).toString());
        // ColWidths[c] is the widest cell text measured so far and title the header's width;
        // ColumnWidth derives the column width from both.
        dbgSale->setColumnWidth(c, ColumnWidth(ColWidths[c], title));
    }
}

std::optional<TRowColours> TfrmQrySale::dbgSaleDrawColumnCell(const QString& fpzt) const
{
    if (fpzt == InvoiceState::Voided)
        return TRowColours{kGray, Qt::white};
    if (fpzt == InvoiceState::Negative)
        return TRowColours{Qt::red, Qt::white};
    if (fpzt == InvoiceState::HandedBack)
        return TRowColours{Qt::blue, Qt::white};
    if (fpzt == InvoiceState::Lost)
        return TRowColours{kGreen, Qt::white};
    // Normal invoices, and any state not named above, keep the default colours.
    return std::nullopt;
}

void TfrmQrySale::dbgSaleDblClick() { ShowCurrentInvoice(); }

void TfrmQrySale::btnCloseClick() { close(); }
