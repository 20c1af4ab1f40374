/*
 * Shows the first sheet of a workbook in a read-only table. TSheetModel answers each cell's text,
 * font, alignment and border bits from a TSheetReader, and TSheetDelegate paints them over a light
 * grey grid. TSheetView sizes the columns, rows and merged spans from the reader's frame. LoadFile
 * and Clear replace the model's reader and then call ApplyLayout, so the sizes and spans always
 * match the new rows and columns. A failed load leaves an empty model, and the error text is
 * painted in place of the table.
 */
#include "TSheetView.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cmath>

namespace {
// Draws a cell as usual, then the sheet's light grid on its right and bottom edges and its
// borders over them. A left or top border goes on the neighbour's last pixel, where that
// neighbour's right or bottom line is, so that a line between two cells is drawn once.
class TSheetDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The text keeps clear of the lines on the cell's right and bottom edges: a text at the
        // bottom would lose its lowest pixels under the line.
        QStyleOptionViewItem text = option;
        text.rect.adjust(0, 0, -1, -1);
        QStyledItemDelegate::paint(painter, text, index);
        const QRect r = option.rect;
        // The bits come from BorderBits through data. A cell the reader has no entry for gives an
        // invalid QVariant, whose toInt is 0, so it gets the grey grid and no borders.
        const int bits = index.data(TSheetModel::BordersRole).toInt();
        painter->save();
        painter->setPen(QPen(QColor(0xd9, 0xd9, 0xd9), 1));
        // The grey line is left out on any edge that gets a black border, so the grey never shows
        // through beside the border.
        if (!(bits & TSheetModel::Right))
            painter->drawLine(r.topRight(), r.bottomRight());
        if (!(bits & TSheetModel::Bottom))
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->setPen(QPen(Qt::black, 1));
        // For example, a cell whose rect starts at x 64 draws its left border at x 63, which is
        // its left neighbour's right edge. A cell in the first column or row has no neighbour
        // there, so it uses its own first pixel.
        const int left = r.left() > 0 ? r.left() - 1 : r.left();
        const int top = r.top() > 0 ? r.top() - 1 : r.top();
        if (bits & TSheetModel::Left)
            painter->drawLine(left, top, left, r.bottom());
        if (bits & TSheetModel::Top)
            painter->drawLine(left, top, r.right(), top);
        if (bits & TSheetModel::Right)
            painter->drawLine(r.right(), top, r.right(), r.bottom());
        if (bits & TSheetModel::Bottom)
            painter->drawLine(left, r.bottom(), r.right(), r.bottom());
        painter->restore();
    }
};
}  // namespace

// Folds the four sides of a format into the model's bit flags, which the delegate reads back
// through BordersRole.
int BorderBits(const TCellLook& look)
{
    return (look.left ? TSheetModel::Left : 0) | (look.top ? TSheetModel::Top : 0) | (look.right ? TSheetModel::Right : 0) |
           (look.bottom ? TSheetModel::Bottom : 0);
}

int ColumnPixels(double characters) { return characters > 0 ? static_cast<int>(std::lround(characters * 7 + 5)) : 0; }

Qt::Alignment AlignmentOf(const TCellLook& look, TCellKind kind)
{
    Qt::Alignment a;
    switch (look.horizontal) {
    case TCellLook::General:
        // General alignment follows the value: numbers go right, booleans and errors are centred,
        // and text and empty cells go left.
        a = kind == TCellKind::Number                                ? Qt::AlignRight
            : kind == TCellKind::Boolean || kind == TCellKind::Error ? Qt::AlignHCenter
                                                                     : Qt::AlignLeft;
        break;
    case TCellLook::Left:
        a = Qt::AlignLeft;
        break;
    case TCellLook::Center:
        a = Qt::AlignHCenter;
        break;
    case TCellLook::Right:
        a = Qt::AlignRight;
        break;
    }
    switch (look.vertical) {
    case TCellLook::Bottom:
        return a | Qt::AlignBottom;
    case TCellLook::Middle:
        return a | Qt::AlignVCenter;
    case TCellLook::Top:
        return a | Qt::AlignTop;
    }
    // A vertical setting outside the three cases leaves only the horizontal alignment.
    return a;
}

TSheetModel::TSheetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TSheetModel::SetSheet(TSheetReader sheet)
{
    // The reset makes the view drop every index and ask again for the row and column counts of the
    // new reader.
    beginResetModel();
    m_sheet = std::move(sheet);
    endResetModel();
}

QFont TSheetModel::FontOf(const TCellLook& l)
{
    // A look with no font name falls back to 宋体, and one with no positive size falls back to 11
    // points.
    QFont f(l.fontName.isEmpty() ? QStringLiteral("宋体") : l.fontName);
    f.setPointSizeF(l.fontSize > 0 ? l.fontSize : 11);
    f.setBold(l.bold);
    return f;
}

// Any valid parent gives 0 rows, which keeps the model a flat table.
int TSheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Frame().rows; }
int TSheetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Frame().columns; }

QVariant TSheetModel::data(const QModelIndex& index, int role) const
{
    TCellValue value;
    TCellLook look;
    // The model counts from 0 and the reader from 1, so row 0, column 0 is cell A1. A cell the
    // reader does not hold has no data in any role.
    if (!m_sheet.Cell(index.row() + 1, index.column() + 1, value, look))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return value.text;
    case Qt::FontRole:
        return FontOf(look);
    case Qt::TextAlignmentRole:
        return static_cast<int>(AlignmentOf(look, value.kind));
    case BordersRole:
        return BorderBits(look);
    default:
        return {};
    }
}

TSheetView::TSheetView(QWidget* parent) : QTableView(parent), m_model(new TSheetModel(this))
{
    setModel(m_model);
    setItemDelegate(new TSheetDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    // A minimum of 0 lets a hidden column, at 0 pixels, stay fully hidden.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);  // the cells draw the grid, under their borders
    setStyleSheet(QStringLiteral("QTableView { background: white; }"));
}

// m_file keeps the name even when reading fails. The result is true only when no ETallyraError was
// caught, and any other exception passes to the caller.
bool TSheetView::LoadFile(const QString& file)
{
    m_file = file;
    try {
        TSheetReader sheet;
        sheet.Open(file);
        m_model->SetSheet(std::move(sheet));
        m_error.clear();
    } catch (const ETallyraError& e) {
        m_model->SetSheet({});
        m_error = e.Text();
    }
    ApplyLayout();
    viewport()->update();
    return m_error.isEmpty();
}

void TSheetView::Clear()
{
    m_file.clear();
    m_error.clear();
    m_model->SetSheet({});
    ApplyLayout();
    viewport()->update();
}

void TSheetView::ApplyLayout()
{
    const TSheetContent& c = m_model->Frame();
    // Spans left from the previous sheet are cleared first, because they could reach past the new
    // rows and columns.
    clearSpans();
    for (int col = 0; col < c.columns; ++col)
        setColumnWidth(col, ColumnPixels(c.columnWidths[static_cast<size_t>(col)]));
    // At 96 dpi there are 1.333 pixels per point, so the default 15 points become 20 pixels.
    const double pixelsPerPoint = logicalDpiY() / 72.0;
    verticalHeader()->setDefaultSectionSize(static_cast<int>(std::lround(c.defaultRowHeight * pixelsPerPoint)));
    // rowHeights is keyed by 1-based row numbers. Rows past the frame's row count are skipped.
    for (const auto& [row, height] : c.rowHeights)
        if (row <= c.rows)
            setRowHeight(row - 1, static_cast<int>(std::lround(height * pixelsPerPoint)));
    for (const TCellRange& m : c.merges)
        if (m.bottom > m.top || m.right > m.left)
            setSpan(m.top - 1, m.left - 1, m.bottom - m.top + 1, m.right - m.left + 1);
}

void TSheetView::paintEvent(QPaintEvent* event)
{
    // Without an error the table paints as usual. With one, the viewport shows only the message,
    // in dark red with a 16-pixel margin.
    if (m_error.isEmpty()) {
        QTableView::paintEvent(event);
        return;
    }
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().base());
    p.setPen(Qt::darkRed);
    p.drawText(viewport()->rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, m_error);
}
