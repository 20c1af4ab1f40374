/*
 * Parses numbers strictly in the C locale and stores recordset rows compactly. A row is built in a
 * TRowDraft through its Set calls: each cell has a field, a kind byte and 64 bits of value, and
 * texts live in the draft's shared byte buffer. TRowStore::Append packs the draft, sorted by
 * field, into varint-coded bytes held in large blocks, and Row, Value and NextCell decode them
 * back into TCell or QVariant values. A field with no cell reads as Null. TRecordsetModel shows
 * chosen columns of a TRecordset, found by name, as display text.
 */
#include "RecordsetXml.h"

#include "RecordsetXmlText.h"
#include "XmlScanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace recordset_xml {
// The row number is written as given; the caller decides whether it counts from one.
QString CellName(size_t row, const QString& column) { return QStringLiteral("第%1行%2列").arg(row).arg(column); }

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// -?digits
bool IsIntegerText(std::string_view s)
{
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    // "-" and "" are refused; "-0" and "007" pass; a leading "+" never does.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace recordset_xml

// ---------------------------------------------------------------- numbers in the C locale

namespace {
using recordset_xml::IsIntegerText;
using recordset_xml::Text;

// -?(digits[.digits*] | .digits)([eE][+-]?digits)? : no blanks, no "inf" or "nan", no "+" in front.
bool IsNumberText(std::string_view s)
{
    // Examples: ".5" and "5." pass, since a mantissa needs a digit on either side of the point;
    // "." fails, "1e" fails, "1E+5" passes, and " 1" fails on its blank.
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < s.size() && s[i] == '-')
        ++i;
    size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == s.size();
}

}  // namespace

std::optional<qlonglong> IntegerFromText(std::string_view s)
{
    qlonglong v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars alone would accept a prefix: "12x" parses 12, and the check that every byte was
    // used refuses it. Overflow is refused too: "9223372036854775808" gives nullopt.
    if (!IsIntegerText(s) || r.ec != std::errc() || r.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<double> NumberFromText(std::string_view s)
{
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // IsNumberText keeps out "inf" and "nan", which from_chars would take. An overflowing value
    // such as "1e999" is refused.
    if (!IsNumberText(s) || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// ---------------------------------------------------------------- rows

namespace {
// These values are stored in each cell's kind byte and cast to TKind when a row is read back.
enum : quint8 { kText, kInteger, kUnsigned, kNumber, kBadText };

template <class T>
quint64 Bits(T v)
{
    // The 8 bytes are copied unchanged, so a double keeps its exact bits in the 64-bit payload.
    quint64 bits = 0;
    static_assert(sizeof(T) == 8);
    std::memcpy(&bits, &v, 8);
    return bits;
}
}  // namespace

void TRowDraft::Clear()
{
    // Only the entries of cells that were set are reset, so m_at keeps its size and a cleared
    // draft costs per cell, not per field.
    for (const TCell& c : m_cells)
        m_at[static_cast<size_t>(c.field)] = -1;
    m_cells.clear();
    m_text.clear();
}

TRowDraft::TCell& TRowDraft::Cell(int field, quint8 kind)
{
    // m_at maps each field to its cell's index, or -1 when the field has none. It grows to the
    // highest field set.
    if (static_cast<size_t>(field) >= m_at.size())
        m_at.resize(static_cast<size_t>(field) + 1, -1);
    int& at = m_at[static_cast<size_t>(field)];
    // The first Set of a field appends a cell; a later one rewrites the kind and returns the same
    // cell, whose bits the caller then overwrites. Replaced text bytes stay in m_text until Clear.
    if (at < 0) {
        at = static_cast<int>(m_cells.size());
        m_cells.push_back({field, kind, 0});
    }
    TCell& c = m_cells[static_cast<size_t>(at)];
    c.kind = kind;
    return c;
}

void TRowDraft::SetNull(int field)
{
    // A field with no cell is Null, so setting Null removes the cell, and does nothing when there
    // is none.
    if (field < 0 || static_cast<size_t>(field) >= m_at.size() || m_at[static_cast<size_t>(field)] < 0)
        return;
    const size_t at = static_cast<size_t>(m_at[static_cast<size_t>(field)]);
    m_cells.erase(m_cells.begin() + static_cast<std::ptrdiff_t>(at));
    m_at[static_cast<size_t>(field)] = -1;
    // Erasing shifts the later cells down by one, so their m_at indexes are renumbered.
    for (size_t i = at; i < m_cells.size(); ++i)
        m_at[static_cast<size_t>(m_cells[i].field)] = static_cast<int>(i);
}

void TRowDraft::SetText(int field, std::string_view utf8)
{
    // The offset into m_text goes in the high 32 bits and the length in the low 32.
    Cell(field, kText).bits = (static_cast<quint64>(m_text.size()) << 32) | utf8.size();
    m_text.append(utf8);
}

void TRowDraft::SetUncheckedText(int field, std::string_view bytes)
{
    SetText(field, bytes);
    // The text is stored first, and only the kind is changed afterwards; its offset and length
    // stay as they were.
    if (!IsUtf8(bytes))
        Cell(field, kBadText);
}

void TRowDraft::SetInteger(int field, qlonglong value) { Cell(field, kInteger).bits = static_cast<quint64>(value); }

void TRowDraft::SetUnsigned(int field, qulonglong value) { Cell(field, kUnsigned).bits = value; }

void TRowDraft::SetNumber(int field, double value) { Cell(field, kNumber).bits = Bits(value); }

// UTF-16 to UTF-8 without a temporary; an unpaired surrogate becomes U+FFFD and marks the text
// as one the file cannot carry.
void TRowDraft::SetString(int field, QStringView text)
{
    const size_t from = m_text.size();
    // At most 3 bytes per UTF-16 unit: a BMP character takes up to 3, and a pair's 4 bytes come
    // from two units. The spare space is cut off afterwards.
    m_text.resize(from + static_cast<size_t>(text.size()) * 3);
    char* out = m_text.data() + from;
    bool bad = false;
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p != end) {
        char32_t c = *p++;
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && p != end && QChar::isLowSurrogate(*p)) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), *p++);
        } else if (QChar::isSurrogate(c)) {
            bad = true;
            c = 0xfffd;
        }
        // Examples: U+00E9 gives c3 a9, and U+4E2D gives e4 b8 ad; a pair gives four bytes.
        if (c < 0x800) {
            *out++ = static_cast<char>(0xc0 | (c >> 6));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xe0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        } else {
            *out++ = static_cast<char>(0xf0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        }
        *out++ = static_cast<char>(0x80 | (c & 0x3f));
    }
    const size_t length = static_cast<size_t>(out - (m_text.data() + from));
    m_text.resize(from + length);
    // The kind is decided only after all units are read, because an unpaired surrogate may come
    // anywhere in the text.
    Cell(field, bad ? kBadText : kText).bits = (static_cast<quint64>(from) << 32) | length;
}

void TRowDraft::SetValue(int field, const QVariant& value)
{
    if (value.isNull()) {
        SetNull(field);
        return;
    }
    // Integer types are stored as kInteger. A ULongLong stays kUnsigned only when it is above the
    // qlonglong maximum, so an unsigned 5 is stored the same as a signed 5. Other types are stored
    // by their toString text.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        SetInteger(field, value.toLongLong());
        return;
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max()))
            SetUnsigned(field, u);
        else
            SetInteger(field, static_cast<qlonglong>(u));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        SetNumber(field, value.toDouble());
        return;
    case QMetaType::QString:
        // A QString is read in place without copying it to a QString first.
        SetString(field, *static_cast<const QString*>(value.constData()));
        return;
    default:
        SetString(field, value.toString());
    }
}

TRowStore::TRowStore(const std::vector<TRecord>& rows)
{
    for (const TRecord& r : rows)
        push_back(r);
}

TRowStore::TRowStore(std::initializer_list<TRecord> rows)
{
    for (const TRecord& r : rows)
        push_back(r);
}

const TRecord TRowStore::at(size_t row) const
{
    // Bounds-checked access; the row is decoded into a new TRecord.
    if (row >= size())
        throw std::out_of_range("TRowStore::at");
    return Row(row);
}

bool TRowStore::DraftValue(const TRowDraft& draft, int field, TCell& value)
{
    // False when the field has no cell, that is, when it is Null.
    if (field < 0 || static_cast<size_t>(field) >= draft.m_at.size() || draft.m_at[static_cast<size_t>(field)] < 0)
        return false;
    const TRowDraft::TCell& c = draft.m_cells[static_cast<size_t>(draft.m_at[static_cast<size_t>(field)])];
    value = TCell{};
    value.field = field;
    value.kind = static_cast<TKind>(c.kind);
    if (c.kind == kText || c.kind == kBadText) {
        // The view points into the draft's m_text, so it holds only while the draft is left
        // unchanged.
        value.text = std::string_view(draft.m_text).substr(c.bits >> 32, c.bits & 0xffffffffU);
    } else {
        // The same 64 bits fill all three numeric members; the kind says which one holds the
        // value.
        value.integer = static_cast<qlonglong>(c.bits);
        value.unsignedInteger = c.bits;
        std::memcpy(&value.number, &c.bits, 8);
    }
    return true;
}

QVariant TRowStore::CellValue(const TCell& c)
{
    switch (c.kind) {
    case TKind::Integer:
        return c.integer;
    case TKind::Unsigned:
        return c.unsignedInteger;
    case TKind::Number:
        return c.number;
    case TKind::Text:
    case TKind::BadText:
        break;
    }
    // Both text kinds decode as UTF-8, so the bytes of a kBadText cell come out with replacement
    // characters where they are not valid.
    return Text(c.text);
}

TRecord TRowStore::Row(size_t row) const
{
    // Sized to the widest row stored; fields with no cell stay Null QVariants.
    TRecord rec(m_width);
    ForEachCell(row, [&](const TCell& c) {
        if (static_cast<size_t>(c.field) >= rec.size())
            rec.resize(static_cast<size_t>(c.field) + 1);
        rec[static_cast<size_t>(c.field)] = CellValue(c);
    });
    return rec;
}

QVariant TRowStore::Value(size_t row, size_t field) const
{
    QVariant v;
    // Walks every cell of the row to find one field; each field has at most one cell.
    ForEachCell(row, [&](const TCell& c) {
        if (static_cast<size_t>(c.field) == field)
            v = CellValue(c);
    });
    return v;
}

void TRowStore::push_back(const TRecord& row)
{
    TRowDraft draft;
    for (size_t i = 0; i < row.size(); ++i)
        draft.SetValue(static_cast<int>(i), row[i]);
    Append(draft);
    // Counts trailing Null values as well, which Append's own width update from the cells does not
    // see.
    m_width = std::max(m_width, row.size());
}

void TRowStore::Append(const TRowDraft& draft)
{
    const std::vector<TRowDraft::TCell>* cells = &draft.m_cells;
    const auto byField = [](const TRowDraft::TCell& a, const TRowDraft::TCell& b) { return a.field < b.field; };
    // A draft keeps its cells in the order they were first set, so they are sorted into the reused
    // m_sorted buffer when needed.
    if (!std::is_sorted(cells->begin(), cells->end(), byField)) {
        m_sorted = *cells;
        std::sort(m_sorted.begin(), m_sorted.end(), byField);
        cells = &m_sorted;
    }
    // The row's bytes, measured first and then written in one go.
    const auto varintSize = [](quint64 v) {
        size_t n = 1;
        while (v >= 0x80) {
            v >>= 7;
            ++n;
        }
        return n;
    };
    // Row layout: the cell count, then for each cell its field as a varint, the kind byte, and
    // either a varint length followed by the bytes or 8 raw bytes.
    size_t bytes = varintSize(cells->size());
    for (const TRowDraft::TCell& c : *cells) {
        const size_t length = c.bits & 0xffffffffu;
        bytes += varintSize(static_cast<quint64>(c.field)) + 1 +
                 (c.kind == kText || c.kind == kBadText ? varintSize(length) + length : 8);
    }
    // m_scratch is reused from row to row, so its capacity grows only for the largest row.
    m_scratch.resize(bytes);
    char* out = m_scratch.data();
    // Low bits come first, with the high bit set on every byte but the last: 300 (0x12C) is
    // written as 0xAC 0x02.
    const auto put = [&out](quint64 v) {
        while (v >= 0x80) {
            *out++ = static_cast<char>(v | 0x80);
            v >>= 7;
        }
        *out++ = static_cast<char>(v);
    };
    put(cells->size());
    for (const TRowDraft::TCell& c : *cells) {
        put(static_cast<quint64>(c.field));
        *out++ = static_cast<char>(c.kind);
        if (c.kind == kText || c.kind == kBadText) {
            const size_t length = c.bits & 0xffffffffu;
            put(length);
            std::memcpy(out, draft.m_text.data() + (c.bits >> 32), length);
            out += length;
        } else {
            std::memcpy(out, &c.bits, 8);
            out += 8;
        }
    }
    if (!cells->empty())
        m_width = std::max(m_width, static_cast<size_t>(cells->back().field) + 1);
    // A row never spans two blocks. A new block starts when the current one would pass kBlock, and
    // a row larger than kBlock gets a block reserved to its own size.
    if (m_blocks.empty() || (!m_blocks.back().empty() && m_blocks.back().size() + m_scratch.size() > kBlock)) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlock, m_scratch.size()));
    }
    std::vector<char>& block = m_blocks.back();
    // The block index goes in the high 32 bits and the offset within the block in the low 32.
    m_rowAt.push_back((static_cast<quint64>(m_blocks.size() - 1) << 32) | block.size());
    block.insert(block.end(), m_scratch.begin(), m_scratch.end());
}

void TRowStore::clear()
{
    m_blocks.clear();
    m_rowAt.clear();
}

bool TRowStore::operator==(const TRowStore& other) const
{
    // Rows are compared as decoded records, so equal contents are equal whatever their block
    // layout or the order their cells were set in.
    if (size() != other.size())
        return false;
    for (size_t r = 0; r < size(); ++r)
        if (Row(r) != other.Row(r))
            return false;
    return true;
}

const char* TRowStore::RowData(size_t row) const
{
    const quint64 at = m_rowAt[row];
    return m_blocks[at >> 32].data() + (at & 0xffffffffu);
}

quint64 TRowStore::Varint(const char*& p)
{
    quint64 v = 0;
    // The inverse of Append's put: 0xAC 0x02 reads back as 300, and p is left on the byte after
    // the last one read.
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        v |= static_cast<quint64>(b & 0x7f) << shift;
        if (b < 0x80)
            return v;
    }
}

// Reads one cell and moves p past it; a text cell's view points into the block.
TRowStore::TCell TRowStore::NextCell(const char*& p)
{
    TCell c{};
    c.field = static_cast<int>(Varint(p));
    const auto kind = static_cast<quint8>(*p++);
    c.kind = static_cast<TKind>(kind);
    if (kind == kText || kind == kBadText) {
        const size_t length = Varint(p);
        c.text = std::string_view(p, length);
        p += length;
        return c;
    }
    quint64 bits = 0;
    std::memcpy(&bits, p, 8);
    p += 8;
    c.integer = static_cast<qlonglong>(bits);
    c.unsignedInteger = bits;
    std::memcpy(&c.number, &bits, 8);
    return c;
}

int TRecordset::FieldIndex(const QString& name) const
{
    // The name is matched without regard to case; the first match wins, and -1 means no such
    // field.
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

TField TextField(const QString& name, int maxLength) { return TField{name, name, TFieldKind::Text, maxLength, true}; }

// The numeric argument is 8 for a number field and 4 for an integer field.
TField NumberField(const QString& name) { return TField{name, name, TFieldKind::Number, 8, true}; }

TField IntegerField(const QString& name) { return TField{name, name, TFieldKind::Integer, 4, true}; }

QString DisplayText(const QVariant& value)
{
    if (value.isNull())
        return {};
    // A double is shown with at most 15 significant digits, so 0.1+0.2 shows as "0.3".
    if (value.metaType().id() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// Every column starts with no field (-1) until SetRecordset maps it.
TRecordsetModel::TRecordsetModel(const QStringList& columns, const QStringList& titles, QObject* parent)
    : QAbstractTableModel(parent), m_columns(columns), m_titles(titles), m_fieldOf(columns.size(), -1)
{
}

void TRecordsetModel::SetRecordset(const TRecordset* rs)
{
    beginResetModel();
    m_rs = rs;
    // Columns are matched to fields by name on each call, and a column the recordset lacks shows
    // empty. Only the pointer is kept, so the recordset must stay alive while the model uses it.
    for (qsizetype c = 0; c < m_columns.size(); ++c)
        m_fieldOf[c] = rs ? rs->FieldIndex(m_columns[c]) : -1;
    endResetModel();
}

int TRecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_rs ? 0 : static_cast<int>(m_rs->rows.size());
}

int TRecordsetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns.size(); }

QVariant TRecordsetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !m_rs || !index.isValid())
        return {};
    // Each cell shown is decoded by TRowStore::Value, which walks its row's cells.
    const int field = m_fieldOf[index.column()];
    return field < 0 ? QVariant()
                     : QVariant(DisplayText(m_rs->rows.Value(static_cast<size_t>(index.row()), static_cast<size_t>(field))));
}

QVariant TRecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // value() gives an empty title for a section beyond the list of titles.
    if (role == Qt::DisplayRole)
        return m_titles.value(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}
