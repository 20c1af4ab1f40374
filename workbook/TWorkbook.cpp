/*
 * Reads an .xlsx package, takes its first worksheet's cells, shared strings and cell formats, and
 * writes the package back with that sheet's cells, formats and computed formula values. TData
 * holds all of it. TWorkbook decodes every row at once and offers edits (SetText, SetNumber,
 * SetFormula, SetBorders) and Content. TSheetReader keeps the parsed row elements instead and
 * decodes a row only when it is first shown. A formula's value is computed on demand and cached
 * against a generation counter that every edit raises. On writing, Build refreshes the workbook,
 * styles and relationship parts, and SheetXml splices the rows back into the sheet at a comment
 * left where sheetData's children were.
 */
#include "TWorkbook.h"

#include "WorkbookFormula.h"
#include "WorkbookPackage.h"
#include "core/WholeFile.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <unordered_map>

// ---------------------------------------------------------------------------------------------
// Names and numbers

QString ColumnName(int column)
{
    QString name;
    // Column names are bijective base 26: subtracting 1 before each digit makes A to Z stand for 1
    // to 26, with no zero digit. For 28, 27 % 26 = 1 gives 'B', then c becomes 1 and gives 'A', so
    // the name is "AB". A column of 0 or less gives an empty name.
    for (int c = column; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// The column letters come before the row digits: row 8, column 7 gives "G8".
QString CellName(int row, int column) { return ColumnName(column) + QString::number(row); }

namespace {
// These are the largest row and column a spreadsheet holds; ColumnName(16384) is "XFD".
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

// "G8" at p (no "$"); false when it is not a cell name.
bool ParseName(const char* p, const char* end, int& row, int& column)
{
    column = 0;
    int letters = 0;
    // A "$" before the letters or before the digits is skipped, so "$G$8" and "G$8" parse like
    // "G8".
    if (p < end && *p == '$')
        ++p;
    while (p < end && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))) {
        // & ~0x20 folds a lower-case letter to upper case, so "ab12" reads as AB12. For "AB",
        // column is 1 * 26 + 2 = 28.
        column = column * 26 + ((*p & ~0x20) - 'A' + 1);
        // Stopping after three letters or seven digits keeps the sums well inside an int; the real
        // limits are checked at the end.
        if (++letters > 3)
            return false;
        ++p;
    }
    if (p < end && *p == '$')
        ++p;
    row = 0;
    int digits = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        row = row * 10 + (*p - '0');
        if (++digits > 7)
            return false;
        ++p;
    }
    // The whole text must be used. "G8x", "8" and "G" fail, and so do row 0, rows past 1048576 and
    // columns past 16384. Column 0 cannot pass, because at least one letter gives at least 1.
    return p == end && letters > 0 && digits > 0 && row >= 1 && row <= kMaxRow && column <= kMaxColumn;
}

std::string ShortestNumberText(double v)
{
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}
}  // namespace

bool ParseCellName(const QString& name, int& row, int& column)
{
    // toLatin1 turns any character outside Latin-1 into '?', which ParseName then rejects.
    // Surrounding spaces are trimmed first.
    const QByteArray text = name.trimmed().toLatin1();
    return ParseName(text.constData(), text.constData() + text.size(), row, column);
}

QString GeneralNumberText(double value)
{
    // Zero (including -0), the infinities and NaN all show as "0".
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    char buffer[64];
    // Fifteen significant digits, in %g style: 0.1 + 0.2 gives "0.3", and 1e20 gives "1e+20",
    // which becomes "1E+20" below.
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (ec != std::errc())
        return QStringLiteral("0");
    std::string text(buffer, ptr);
    // "1e+20" as a spreadsheet writes it: "1E+20".
    if (const auto e = text.find('e'); e != std::string::npos)
        text[e] = 'E';
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// ---------------------------------------------------------------------------------------------
// Text inside cells: XML escapes, and the spreadsheet's own _xHHHH_ escape for the characters
// XML cannot hold.

namespace {
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool IsEscapeAt(const char* p, const char* end)
{
    // The escape is seven characters with four hex digits of either case: "_x00ab_" matches,
    // "_x00G0_" and "_x41_" do not.
    return end - p >= 7 && p[0] == '_' && p[1] == 'x' && IsHex(p[2]) && IsHex(p[3]) && IsHex(p[4]) && IsHex(p[5]) && p[6] == '_';
}

void AppendHexEscape(std::string& out, unsigned code)
{
    // The escape always has four upper-case digits from the low 16 bits, so 0x1F gives "_x001F_".
    static const char digits[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(code >> shift) & 0xF];
    out += '_';
}

// Escapes UTF-8 text for element content or, when attribute is true, for an attribute value. The
// double quote is escaped only in attributes, and the apostrophe never is.
void AppendEscaped(std::string& out, const char* p, const char* end, bool attribute)
{
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            if (attribute) {
                out += "&quot;";
                continue;
            }
            break;
        case '_':
            // A text that looks like an escape is itself escaped, so it reads back as written.
            if (IsEscapeAt(p, end)) {
                // _x005F_ stands for "_" itself. A cell holding "_x0041_" is written
                // "_x005F_x0041_", and Unescaped reads that back as "_x0041_", not as "A".
                out += "_x005F_";
                continue;
            }
            break;
        case 0xEF:
            // U+FFFE and U+FFFF, encoded EF BF BE and EF BF BF, are not XML characters. They are
            // written as _xFFFE_ and _xFFFF_, and the two continuation bytes are skipped along
            // with the lead byte.
            if (end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBF &&
                (static_cast<unsigned char>(p[2]) == 0xBE || static_cast<unsigned char>(p[2]) == 0xBF)) {
                AppendHexEscape(out, static_cast<unsigned char>(p[2]) == 0xBE ? 0xFFFE : 0xFFFF);
                p += 2;
                continue;
            }
            break;
        default:
            // Control characters, and CR, which XML reading would turn into LF.
            if (c < 0x20 && c != '\t' && c != '\n') {
                // A byte 0x01 becomes "_x0001_". Tab and LF pass unchanged.
                AppendHexEscape(out, c);
                continue;
            }
        }
        // Every other byte, including each byte of a multi-byte UTF-8 character, is copied as it
        // is.
        out += static_cast<char>(c);
    }
}

void AppendEscaped(std::string& out, const std::string& text, bool attribute)
{
    AppendEscaped(out, text.data(), text.data() + text.size(), attribute);
}

QString Unescaped(const char* text)
{
    const char* end = text + std::strlen(text);
    // Text without "_x" cannot hold an escape, so it is converted in one step.
    if (!std::strstr(text, "_x"))
        return QString::fromUtf8(text, end - text);
    QString out;
    const char* run = text;
    for (const char* p = text; p < end;) {
        if (IsEscapeAt(p, end)) {
            // The runs between escapes are converted whole, so a multi-byte character is never
            // split. Each escape gives the one UTF-16 unit its four digits name; "_x005F_" gives
            // "_".
            out += QString::fromUtf8(run, p - run);
            out += QChar(static_cast<char16_t>(std::strtoul(std::string(p + 2, 4).c_str(), nullptr, 16)));
            p += 7;
            run = p;
        } else {
            ++p;
        }
    }
    out += QString::fromUtf8(run, end - run);
    return out;
}

// ---------------------------------------------------------------------------------------------
// XML helpers

const char* LocalName(const char* name)
{
    // Gives the part after the first colon: "x:row" becomes "row", and "row" stays as it is.
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node& node, const char* localName)
{
    // Matches only elements, by local name, so a prefixed "x:c" reads like "c". The namespace URI
    // is not compared.
    return node.type() == pugi::node_element && std::strcmp(LocalName(node.name()), localName) == 0;
}

// A null node comes back when no child matches. pugixml lets calls on a null node return empty
// values, so lookups can be chained without checks.
pugi::xml_node Child(const pugi::xml_node& node, const char* localName)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (Is(c, localName))
            return c;
    return {};
}

std::string PrefixOf(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    // The colon is kept: "x:worksheet" gives "x:", so a new element named prefix + "row" uses the
    // sheet's own prefix.
    return colon ? std::string(name, colon + 1) : std::string();
}

struct TStringWriter final : pugi::xml_writer {
    std::string out;
    // Collects everything pugixml writes into one string.
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

QByteArray Serialize(pugi::xml_document& doc)
{
    // The text is written as UTF-8 whatever the part was read in.
    if (pugi::xml_node decl = doc.first_child(); decl.type() == pugi::node_declaration)
        if (pugi::xml_attribute enc = decl.attribute("encoding"))
            enc.set_value("UTF-8");
    // format_raw adds no indentation or line breaks, so no element text gains whitespace on the
    // way out.
    TStringWriter w;
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray(w.out.data(), static_cast<qsizetype>(w.out.size()));
}

// parse_declaration keeps the <?xml?> declaration so Serialize can rewrite its encoding.
// parse_ws_pcdata_single keeps a text made only of whitespace when it is an element's single
// child, so a cell text of spaces survives.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

void Parse(pugi::xml_document& doc, const QByteArray& bytes, const QString& file, const QString& part)
{
    // On failure the error names the file and the part, with pugixml's description of what it
    // could not parse.
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kParseFlags);
    if (!r)
        throw EWorkbookError(file, QStringLiteral("%1 无法解析：%2").arg(part, QString::fromUtf8(r.description())));
}

// A part name relative to the folder of another part, as relationships give it; empty for a
// target that climbs above the package's root (it names no part).
QString ResolvePart(const QString& base, const QString& target)
{
    const qsizetype slash = base.lastIndexOf(u'/');
    // From base "xl/workbook.xml", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
    // "../docProps/app.xml" gives "docProps/app.xml". A target starting with "/", such as
    // "/xl/styles.xml", starts from the root and gives "xl/styles.xml". So does any target when
    // the base has no slash, as with the empty base used for the package's own relationships.
    QStringList parts = target.startsWith(u'/') || slash < 0 ? QStringList() : base.left(slash).split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : target.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..")) {
            if (parts.isEmpty())
                return {};
            parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(u'/');
}

// The part a relationship the workbook needs names; raises for one outside the package.
QString UsedPart(const QString& base, const pugi::xml_node& relationship, const QString& file)
{
    const QString target = QString::fromUtf8(relationship.attribute("Target").value());
    const QString part = ResolvePart(base, target);
    if (part.isEmpty())
        throw EWorkbookError(file, target.isEmpty() ? QStringLiteral("工作簿的关系没有目标")
                                                    : QStringLiteral("工作簿的关系指向包外：%1").arg(target));
    return part;
}

QString RelsOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". A name without a folder, such as
    // "workbook.xml", gives "_rels/workbook.xml.rels".
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

bool EndsWith(const char* text, const char* tail)
{
    const size_t n = std::strlen(text), m = std::strlen(tail);
    // Relationship types are matched by their last segment, so "/worksheet" matches whatever URI
    // comes before it.
    return n >= m && std::strcmp(text + n - m, tail) == 0;
}

bool IsTrue(const pugi::xml_attribute& a, bool absent)
{
    // absent is the answer when the attribute is missing. A present value other than "1" or
    // "true", such as "0" or "false", is false.
    if (!a)
        return absent;
    const char* v = a.value();
    return std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0;
}

// ---------------------------------------------------------------------------------------------
// The sheet's cells

using TAttributes = std::vector<std::pair<std::string, std::string>>;

struct TFormulaCell {
    std::string text;                      // without "="
    std::optional<TParsedFormula> parsed;  // none: kept as read, with its stored value
    TAttributes attributes;                // of a formula kept as read
    // Equal to TData::generation only when cached holds the value for the workbook's present
    // contents. Each edit raises the workbook's generation, which makes every cache stale at once.
    mutable quint64 generation = 0;
    mutable TCellValue cached;
    // Set only while the formula is on ComputeChain's stack; meeting it again there means a cycle.
    mutable bool busy = false;
};

struct TCell {
    // -1 means the cell had no s attribute. It is written back without one, while LookOf and
    // BorderedXf treat it as format 0.
    int style = -1;
    TCellKind kind = TCellKind::Empty;  // of the constant, or the stored value of a formula kept as read
    QString text;
    double number = 0;
    int sharedString = -1;    // a template's shared string, written back as such while untouched
    std::string richText;     // a template's inline string with runs, written back as read
    std::string storedValue;  // <v> of a formula kept as read
    std::string storedType;
    // For a parsed formula, ValueOf computes the value, and kind, text and number keep only the
    // stored value read from the file.
    std::unique_ptr<TFormulaCell> formula;

    // The style is kept, so a cell given new content keeps its format.
    void ClearContent()
    {
        kind = TCellKind::Empty;
        text.clear();
        number = 0;
        sharedString = -1;
        richText.clear();
        storedValue.clear();
        storedType.clear();
        formula.reset();
    }
};

struct TRow {
    TAttributes attributes;                    // without r and spans
    // This is set only for a row marked customFormat with an s attribute. NewCellStyle gives it to
    // cells created in the row.
    int style = -1;                            // of a row formatted as a whole
    double height = 0;                         // points; 0 default
    std::vector<std::pair<int, TCell>> cells;  // sorted by column
};

// One <col> range, min to max inclusive. A width of 0 means none was given, and FillFrame then
// uses the sheet's default width.
struct TColumns {
    int min = 0, max = 0;
    double width = 0;
    int style = -1;
    bool hidden = false;
};

// Formulas are computed deepest first on a stack of their own, not by recursion; this only
// bounds the memory a hostile chain may take.
constexpr int kMaxChainDepth = 100000;

// A formula that cannot be computed: it takes part in a cycle, or its chain of formulas is
// deeper than kMaxChainDepth. Row and column name the cell where it was found.
struct TCycle {
    int row = 0, column = 0;
    bool tooDeep = false;
    QString Reason() const
    {
        return tooDeep ? QStringLiteral("%1 的公式引用链超过%2层").arg(CellName(row, column)).arg(kMaxChainDepth)
                       : QStringLiteral("%1 的公式循环引用").arg(CellName(row, column));
    }
};

// The cell types whose value is not read as a number (the others hold one in <v>).
bool IsTextType(const char* type)
{
    // These types are exempt from the number check in DecodeRow and CheckRow. Any other type, or
    // none, must hold a number in a non-empty <v>.
    for (const char* t : {"s", "inlineStr", "b", "e", "str", "d"})
        if (std::strcmp(type, t) == 0)
            return true;
    return false;
}

void AppendAttributes(std::string& out, const TAttributes& attributes)
{
    // Attributes are written back in the order they were read, each value escaped as attribute
    // text.
    for (const auto& [n, v] : attributes) {
        out += ' ';
        out += n;
        out += "=\"";
        AppendEscaped(out, v, true);
        out += '"';
    }
}

}  // namespace

// Holds one read package: every zip entry, since all are written back and some are replaced; the
// parsed parts it edits; the first sheet's cells; and the style nodes that border formats are
// added to. TWorkbook keeps decoded rows in rows, and TSheetReader (lazy) keeps row elements in
// rowNodes.
struct TWorkbook::TData {
    QString file;
    std::vector<TZipEntry> entries;
    // Parts are found regardless of case: the stored names and the names asked for are both
    // lower-cased.
    QHash<QString, int> entryIndex;  // lower-case part name

    QString workbookPart, sheetPart, stylesPart, sharedStringsPart, calcChainPart;
    pugi::xml_document workbookDoc, workbookRelsDoc, contentTypesDoc, sheetDoc, stylesDoc;
    bool hasStyles = false;
    // Read eagerly, this holds only the marker comment after LoadSheet; read lazily, it keeps its
    // rows.
    pugi::xml_node sheetData;
    std::string prefix;  // of the sheet's elements
    std::vector<QString> sharedStrings;

    std::map<int, TRow> rows;
    std::vector<TColumns> columns;
    // Read for showing (TSheetReader): the cells stay in the parsed sheet, a row is decoded into
    // decodedRows when first asked for.
    bool lazy = false;
    // Sorted by row number with a stable sort, so a row named twice appears more than once here,
    // in file order.
    std::vector<std::pair<int, pugi::xml_node>> rowNodes;  // by row number, in file order
    mutable std::map<int, TRow> decodedRows;
    // Filled only by CheckRow, so these are set only for a lazy read.
    int usedRows = 0, usedColumns = 0;
    double defaultColumnWidth = 8.43;
    double defaultRowHeight = 15;

    // Index i is the i-th element of its list in the style sheet, the number s, fontId and
    // borderId use. Clones are appended, so existing numbers never change.
    std::vector<pugi::xml_node> xfs, borders, fonts;
    pugi::xml_node cellXfsNode, bordersNode;
    // Maps a format or border to its bordered version, and that version to itself, so bordering
    // many cells, or the same cells twice, clones each one only once.
    std::unordered_map<int, int> borderedXf, borderedBorder;

    // Starting at 1 means the 0 a new TFormulaCell holds is never current.
    quint64 generation = 1;
    // The cell access EvaluateFormula reads through; the constructor sets it up.
    TFormulaCells access;

    TData();
    int Entry(const QString& part) const { return entryIndex.value(part.toLower(), -1); }
    const QByteArray& Bytes(const QString& part) const;
    void Load(const QByteArray& bytes, const QString& name);
    void LoadSheet();
    void LoadStyles();
    void DecodeRow(const pugi::xml_node& rowNode, int r, TRow& row) const;
    void CheckRow(const pugi::xml_node& rowNode, int r);
    double NumberOf(const char* value) const;
    void CheckNesting(const char* formula, int row, int column) const;
    const TRow* RowAt(int row) const;
    void ForRows(int top, int bottom, const std::function<bool(int, const TRow&)>& fn) const;
    void FillFrame(TSheetContent& s) const;
    QByteArray Build();
    std::string SheetXml();

    const TCell* Find(int row, int column) const;
    TCell& At(int row, int column);
    int NewCellStyle(int row, int column) const;
    TCellValue ValueOf(const TCell& cell, int row, int column) const;
    void ComputeChain(const TCell& cell, int row, int column) const;
    void FormulaInputs(const std::vector<TFormulaTerm>& chain, std::vector<std::pair<int, int>>& inputs) const;
    TCellValue Stored(const TCell& cell) const;
    void Changed() { ++generation; }

    int BorderedXf(int xf);
    int BorderedBorder(int border);
    TCellLook LookOf(int xf) const;
    void WriteCell(std::string& out, const std::string& name, const TCell& cell, int row, int column);
};

TWorkbook::TData::TData()
{
    access.value = [this](int row, int column) {
        const TCell* c = Find(row, column);
        // A cell that is not present reads as a default TCellValue.
        return c ? ValueOf(*c, row, column) : TCellValue{};
    };
    access.forEach = [this](int top, int left, int bottom, int right, const std::function<bool(const TCellValue&)>& fn) {
        // Visits only the cells present in the rectangle, row by row and left to right, until fn
        // returns false.
        ForRows(top, bottom, [&](int r, const TRow& row) {
            const auto& cells = row.cells;
            auto c = std::lower_bound(cells.begin(), cells.end(), left, [](const auto& p, int col) { return p.first < col; });
            for (; c != cells.end() && c->first <= right; ++c)
                if (!fn(ValueOf(c->second, r, c->first)))
                    return false;
            return true;
        });
    };
}

// Calls fn with each row from top to bottom that has cells, in order, until it returns false;
// read for showing, the rows are decoded as they are reached.
void TWorkbook::TData::ForRows(int top, int bottom, const std::function<bool(int, const TRow&)>& fn) const
{
    // Read eagerly, the rows come straight from the map.
    if (!lazy) {
        for (auto r = rows.lower_bound(top); r != rows.end() && r->first <= bottom; ++r)
            if (!fn(r->first, r->second))
                return;
        return;
    }
    auto it = std::lower_bound(rowNodes.begin(), rowNodes.end(), top, [](const auto& p, int r) { return p.first < r; });
    while (it != rowNodes.end() && it->first <= bottom) {
        const int r = it->first;
        // A row named more than once is visited once; RowAt gathers all of its elements.
        while (it != rowNodes.end() && it->first == r)
            ++it;
        // RowAt cannot return null here, because r comes from rowNodes.
        if (!fn(r, *RowAt(r)))
            return;
    }
}

const QByteArray& TWorkbook::TData::Bytes(const QString& part) const
{
    const int i = Entry(part);
    // A missing part raises. The reference stays valid while entries is unchanged.
    if (i < 0)
        throw EWorkbookError(file, QStringLiteral("工作簿缺少 %1").arg(part));
    return entries[static_cast<size_t>(i)].data;
}

void TWorkbook::TData::Load(const QByteArray& bytes, const QString& name)
{
    file = name;
    entries = ReadZip(bytes, name);
    for (size_t i = 0; i < entries.size(); ++i)
        entryIndex.insert(QString::fromUtf8(entries[i].name).toLower(), static_cast<int>(i));

    // The package's relationships name the workbook, the workbook's name its sheets and styles.
    pugi::xml_document rels;
    Parse(rels, Bytes(QStringLiteral("_rels/.rels")), file, QStringLiteral("_rels/.rels"));
    // Each officeDocument relationship overwrites the one before, so the last one wins.
    for (pugi::xml_node r : Child(rels, "Relationships").children())
        if (Is(r, "Relationship") && EndsWith(r.attribute("Type").value(), "/officeDocument"))
            workbookPart = UsedPart(QString(), r, file);
    if (workbookPart.isEmpty())
        throw EWorkbookError(file, QStringLiteral("不是 .xlsx 工作簿：没有工作簿部件"));
    Parse(workbookDoc, Bytes(workbookPart), file, workbookPart);
    const QString relsPart = RelsOf(workbookPart);
    Parse(workbookRelsDoc, Bytes(relsPart), file, relsPart);

    const pugi::xml_node workbook = Child(workbookDoc, "workbook");
    pugi::xml_node firstSheet;
    // Only the first <sheet> of <sheets> is used. Any other sheets are written back exactly as
    // read.
    for (pugi::xml_node s : Child(workbook, "sheets").children())
        if (Is(s, "sheet")) {
            firstSheet = s;
            break;
        }
    if (!firstSheet)
        throw EWorkbookError(file, QStringLiteral("工作簿中没有工作表"));
    std::string sheetId;
    for (pugi::xml_attribute a : firstSheet.attributes())
        if (std::strchr(a.name(), ':') && std::strcmp(LocalName(a.name()), "id") == 0)
            sheetId = a.value();
    const pugi::xml_node relationships = Child(workbookRelsDoc, "Relationships");
    for (pugi::xml_node r : relationships.children()) {
        if (!Is(r, "Relationship"))
            continue;
        const char* type = r.attribute("Type").value();
        if (sheetId == r.attribute("Id").value()) {
            // A first sheet of any other type, such as a chart sheet, raises.
            if (!EndsWith(type, "/worksheet"))
                throw EWorkbookError(file, QStringLiteral("第一张表不是工作表"));
            sheetPart = UsedPart(workbookPart, r, file);
        } else if (EndsWith(type, "/styles")) {
            stylesPart = UsedPart(workbookPart, r, file);
        } else if (EndsWith(type, "/sharedStrings")) {
            sharedStringsPart = UsedPart(workbookPart, r, file);
        } else if (EndsWith(type, "/calcChain")) {
            calcChainPart = UsedPart(workbookPart, r, file);
        }
    }
    if (sheetPart.isEmpty())
        throw EWorkbookError(file, QStringLiteral("工作簿中没有工作表"));

    // A shared-strings part that is named but not in the zip is skipped. An s cell then has an
    // index but no text.
    if (!sharedStringsPart.isEmpty() && Entry(sharedStringsPart) >= 0) {
        pugi::xml_document sst;
        Parse(sst, Bytes(sharedStringsPart), file, sharedStringsPart);
        // Each <si> gives one entry, so entry i is the string that index i names in the cells.
        for (pugi::xml_node si : Child(sst, "sst").children()) {
            if (!Is(si, "si"))
                continue;
            QString text;
            for (pugi::xml_node part : si.children()) {
                // The plain <t> and the <t> of each run are joined; any other child, such as
                // phonetic text, is left out.
                if (Is(part, "t"))
                    text += Unescaped(part.child_value());
                else if (Is(part, "r"))
                    text += Unescaped(Child(part, "t").child_value());
            }
            sharedStrings.push_back(text);
        }
    }
    // Shared strings must be read before LoadSheet, because DecodeRow looks s cells up in them.
    LoadStyles();
    LoadSheet();
}

void TWorkbook::TData::LoadStyles()
{
    // Without a styles part, hasStyles stays false: BorderedXf then raises, and LookOf gives
    // default looks because xfs is empty.
    if (stylesPart.isEmpty() || Entry(stylesPart) < 0)
        return;
    Parse(stylesDoc, Bytes(stylesPart), file, stylesPart);
    hasStyles = true;
    const pugi::xml_node sheet = Child(stylesDoc, "styleSheet");
    cellXfsNode = Child(sheet, "cellXfs");
    bordersNode = Child(sheet, "borders");
    // Collected in document order, so each position matches the id the cells use. A missing
    // cellXfs or borders has no children, and its vector stays empty.
    for (pugi::xml_node x : cellXfsNode.children())
        if (Is(x, "xf"))
            xfs.push_back(x);
    for (pugi::xml_node b : bordersNode.children())
        if (Is(b, "border"))
            borders.push_back(b);
    for (pugi::xml_node f : Child(sheet, "fonts").children())
        if (Is(f, "font"))
            fonts.push_back(f);
}

void TWorkbook::TData::LoadSheet()
{
    Parse(sheetDoc, Bytes(sheetPart), file, sheetPart);
    const pugi::xml_node worksheet = sheetDoc.document_element();
    if (!Is(worksheet, "worksheet"))
        throw EWorkbookError(file, QStringLiteral("%1 不是工作表").arg(sheetPart));
    prefix = PrefixOf(worksheet);
    // Missing sheetData raises, since the rows need a place to go back to.
    sheetData = Child(worksheet, "sheetData");
    if (!sheetData)
        throw EWorkbookError(file, QStringLiteral("%1 没有单元格部分").arg(sheetPart));

    if (const pugi::xml_node format = Child(worksheet, "sheetFormatPr")) {
        // An absent defaultRowHeight gives 15. The default width comes from defaultColWidth, or
        // else from baseColWidth plus 0.43, so the usual 8 gives 8.43.
        defaultRowHeight = format.attribute("defaultRowHeight").as_double(15);
        if (pugi::xml_attribute w = format.attribute("defaultColWidth"))
            defaultColumnWidth = w.as_double(8.43);
        else if (pugi::xml_attribute b = format.attribute("baseColWidth"))
            defaultColumnWidth = b.as_double(8) + 0.43;
    }
    for (pugi::xml_node c : Child(worksheet, "cols").children())
        if (Is(c, "col"))
            columns.push_back({c.attribute("min").as_int(), c.attribute("max").as_int(), c.attribute("width").as_double(0),
                               c.attribute("style") ? c.attribute("style").as_int() : -1, IsTrue(c.attribute("hidden"), false)});

    int lastRow = 0;
    for (pugi::xml_node rowNode : sheetData.children()) {
        if (!Is(rowNode, "row"))
            continue;
        // A row without r takes the number after the previous row, and the first such row is 1.
        const int r = rowNode.attribute("r") ? rowNode.attribute("r").as_int() : lastRow + 1;
        if (r < 1 || r > kMaxRow)
            throw EWorkbookError(file, QStringLiteral("%1 的行号无效").arg(sheetPart));
        lastRow = r;
        // A lazy read only checks the row now; an eager read decodes it into rows[r], adding to
        // any row already read under that number.
        if (lazy) {
            rowNodes.emplace_back(r, rowNode);
            CheckRow(rowNode, r);
        } else {
            DecodeRow(rowNode, r, rows[r]);
        }
    }
    if (lazy) {
        // The cells stay in the sheet: a row is found by its number when it is asked for.
        std::stable_sort(rowNodes.begin(), rowNodes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return;
    }
    // The cells live in the rows from here on; the sheet keeps a mark where they go back.
    while (pugi::xml_node c = sheetData.first_child())
        sheetData.remove_child(c);
    sheetData.append_child(pugi::node_comment).set_value("tallyra:sheetData");
}

// The row element's attributes and cells into row (a row named twice gathers both).
void TWorkbook::TData::DecodeRow(const pugi::xml_node& rowNode, int r, TRow& row) const
{
    for (pugi::xml_attribute a : rowNode.attributes()) {
        const char* n = a.name();
        // r and spans are dropped: SheetXml writes r itself, and spans could be wrong once cells
        // change.
        if (std::strcmp(n, "r") != 0 && std::strcmp(n, "spans") != 0)
            row.attributes.emplace_back(n, a.value());
    }
    if (IsTrue(rowNode.attribute("customFormat"), false) && rowNode.attribute("s"))
        row.style = rowNode.attribute("s").as_int();
    // Every element read for the row sets the height, 0 when ht is absent, while the style is set
    // only by one marked customFormat.
    row.height = rowNode.attribute("ht").as_double(0);
    int lastColumn = 0;
    bool sorted = true;
    for (pugi::xml_node c : rowNode.children()) {
        if (!Is(c, "c"))
            continue;
        // A cell without r takes the column after the previous cell. The row in a cell's name is
        // parsed, but the cell is filed under r, the row element's number.
        int cellRow = r, column = lastColumn + 1;
        if (pugi::xml_attribute ref = c.attribute("r")) {
            const char* v = ref.value();
            if (!ParseName(v, v + std::strlen(v), cellRow, column))
                throw EWorkbookError(file, QStringLiteral("%1 的单元格名称无效：%2").arg(sheetPart, QString::fromUtf8(v)));
        }
        if (column <= lastColumn)
            sorted = false;
        lastColumn = column;
        TCell cell;
        if (pugi::xml_attribute s = c.attribute("s"))
            cell.style = s.as_int();
        const std::string type = c.attribute("t").value();
        const pugi::xml_node v = Child(c, "v");
        const char* value = v.child_value();
        if (type == "s") {
            cell.kind = TCellKind::Text;
            // atoi gives 0 for a value that is not a number. An index outside the shared strings
            // leaves the text empty but keeps the index.
            cell.sharedString = std::atoi(value);
            if (cell.sharedString >= 0 && static_cast<size_t>(cell.sharedString) < sharedStrings.size())
                cell.text = sharedStrings[static_cast<size_t>(cell.sharedString)];
        } else if (type == "inlineStr") {
            cell.kind = TCellKind::Text;
            const pugi::xml_node is = Child(c, "is");
            for (pugi::xml_node part : is.children()) {
                if (Is(part, "t")) {
                    cell.text += Unescaped(part.child_value());
                } else if (Is(part, "r")) {
                    cell.text += Unescaped(Child(part, "t").child_value());
                    // This is a marker only. When any run is found, the raw XML of every child of
                    // <is> replaces it below, so WriteCell writes the rich text back as it was
                    // read.
                    cell.richText = "rich";
                }
            }
            if (!cell.richText.empty()) {
                TStringWriter w;
                for (pugi::xml_node part : is.children())
                    part.print(w, "", pugi::format_raw);
                cell.richText = w.out;
            }
        } else if (type == "b") {
            cell.kind = TCellKind::Boolean;
            // Any non-zero value is true, and the text shows TRUE or FALSE.
            cell.number = std::atoi(value) != 0 ? 1 : 0;
            cell.text = cell.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == "e") {
            cell.kind = TCellKind::Error;
            cell.text = QString::fromUtf8(value);
        } else if (type == "str" || type == "d") {
            // A formula's string result (str) and a date written as text (d) are both kept as
            // text.
            cell.kind = TCellKind::Text;
            cell.text = Unescaped(value);
        } else if (*value) {
            const double number = NumberOf(value);
            cell.kind = TCellKind::Number;
            cell.number = number;
            cell.text = GeneralNumberText(number);
        }
        if (const pugi::xml_node f = Child(c, "f")) {
            CheckNesting(f.child_value(), r, column);
            auto formula = std::make_unique<TFormulaCell>();
            formula->text = f.child_value();
            // Only a plain, non-empty <f> is parsed. Any <f> with attributes, such as a shared or
            // array formula, is kept as read.
            const bool plain = !f.first_attribute();
            if (plain && !formula->text.empty())
                formula->parsed = ParseFormula(QString::fromUtf8(formula->text.c_str()));
            // A formula that is kept, or that fails to parse, stores its attributes, <v> and t, so
            // WriteCell writes them back unchanged.
            if (!formula->parsed) {
                for (pugi::xml_attribute a : f.attributes())
                    formula->attributes.emplace_back(a.name(), a.value());
                cell.storedValue = value;
                cell.storedType = type;
            }
            cell.formula = std::move(formula);
        }
        row.cells.emplace_back(column, std::move(cell));
    }
    if (!sorted) {
        std::stable_sort(row.cells.begin(), row.cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // A cell named twice: the last one holds.
        for (size_t i = row.cells.size(); i-- > 1;)
            if (row.cells[i - 1].first == row.cells[i].first)
                row.cells.erase(row.cells.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
}

double TWorkbook::TData::NumberOf(const char* value) const
{
    double number = 0;
    // from_chars reads the number at the start of the text in the C locale, so the system's
    // settings cannot change a decimal point. Text that does not start with a number raises.
    const auto [ptr, ec] = std::from_chars(value, value + std::strlen(value), number);
    if (ec != std::errc())
        throw EWorkbookError(file, QStringLiteral("%1 的数值无效：%2").arg(sheetPart, QString::fromUtf8(value)));
    return number;
}

// Deeper than a spreadsheet takes it: the cell would be kept blank and its total never made.
void TWorkbook::TData::CheckNesting(const char* formula, int row, int column) const
{
    if (FormulaNesting(formula) > kMaxFormulaNesting)
        throw EWorkbookError(file, QStringLiteral("%1 的公式嵌套超过%2层").arg(CellName(row, column)).arg(kMaxFormulaNesting));
}

// What decoding the row would refuse, found while the file is read, and the used range it
// gives, without decoding its cells: one pass over each cell's attributes, value and formula.
void TWorkbook::TData::CheckRow(const pugi::xml_node& rowNode, int r)
{
    int lastColumn = 0;
    for (pugi::xml_node c = rowNode.first_child(); c; c = c.next_sibling()) {
        const char* name = c.name();
        // The common unprefixed "c" is matched by its two characters before the general Is is
        // tried.
        if (c.type() != pugi::node_element || (!(name[0] == 'c' && name[1] == 0) && !Is(c, "c")))
            continue;
        const char* ref = nullptr;
        const char* type = "";
        // Only the first r and the first t attributes count.
        for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
            const char* n = a.name();
            if (n[0] == 'r' && n[1] == 0 && !ref)
                ref = a.value();
            else if (n[0] == 't' && n[1] == 0 && !*type)
                type = a.value();
        }
        int cellRow = r, column = lastColumn + 1;
        if (ref && !ParseName(ref, ref + std::strlen(ref), cellRow, column))
            throw EWorkbookError(file, QStringLiteral("%1 的单元格名称无效：%2").arg(sheetPart, QString::fromUtf8(ref)));
        lastColumn = column;
        // The largest column and row that hold a c element become the frame's used range.
        usedColumns = std::max(usedColumns, column);
        usedRows = r > usedRows ? r : usedRows;
        // These are the same checks DecodeRow makes: the cell name, a number in any value that is
        // not of a text type, and formula nesting.
        if (!IsTextType(type))
            if (const char* value = Child(c, "v").child_value(); *value)
                NumberOf(value);
        if (const pugi::xml_node f = Child(c, "f"))
            CheckNesting(f.child_value(), r, column);
    }
}

const TRow* TWorkbook::TData::RowAt(int row) const
{
    if (!lazy) {
        const auto r = rows.find(row);
        return r == rows.end() ? nullptr : &r->second;
    }
    // A lazy row is decoded once and then kept. std::map does not move its nodes, so pointers
    // returned earlier stay valid as more rows are decoded.
    if (const auto r = decodedRows.find(row); r != decodedRows.end())
        return &r->second;
    // Every element with this number is decoded, in file order, into the one TRow.
    const auto [first, last] = std::equal_range(rowNodes.begin(), rowNodes.end(), std::pair<int, pugi::xml_node>(row, {}),
                                                [](const auto& a, const auto& b) { return a.first < b.first; });
    if (first == last)
        return nullptr;
    TRow& decoded = decodedRows[row];
    for (auto it = first; it != last; ++it)
        DecodeRow(it->second, row, decoded);
    return &decoded;
}

const TCell* TWorkbook::TData::Find(int row, int column) const
{
    // Returns null for a row or a cell that is not present.
    const TRow* r = RowAt(row);
    if (!r)
        return nullptr;
    const auto& cells = r->cells;
    const auto c = std::lower_bound(cells.begin(), cells.end(), column, [](const auto& p, int col) { return p.first < col; });
    return c != cells.end() && c->first == column ? &c->second : nullptr;
}

int TWorkbook::TData::NewCellStyle(int row, int column) const
{
    // The row's own format comes first, then the format of the first col range covering the
    // column, which may be -1. With neither, the cell gets -1.
    if (const auto r = rows.find(row); r != rows.end() && r->second.style >= 0)
        return r->second.style;
    for (const TColumns& c : columns)
        if (column >= c.min && column <= c.max)
            return c.style;
    return -1;
}

TCell& TWorkbook::TData::At(int row, int column)
{
    // A position outside the sheet raises. rows[row] creates the row when it is missing.
    if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn)
        throw EWorkbookError(file, QStringLiteral("单元格位置无效：第%1行第%2列").arg(row).arg(column));
    auto& cells = rows[row].cells;
    // Rows are mostly written left to right: the end is the usual place.
    if (cells.empty() || cells.back().first < column) {
        const int style = NewCellStyle(row, column);
        cells.emplace_back(column, TCell{});
        cells.back().second.style = style;
        return cells.back().second;
    }
    auto c = std::lower_bound(cells.begin(), cells.end(), column, [](const auto& p, int col) { return p.first < col; });
    if (c != cells.end() && c->first == column)
        return c->second;
    const int style = NewCellStyle(row, column);
    c = cells.emplace(c, column, TCell{});
    c->second.style = style;
    return c->second;
}

TCellValue TWorkbook::TData::Stored(const TCell& cell) const { return {cell.kind, cell.text, cell.number}; }

TCellValue TWorkbook::TData::ValueOf(const TCell& cell, int row, int column) const
{
    // Constants and formulas kept as read give their stored value.
    if (!cell.formula || !cell.formula->parsed)
        return Stored(cell);
    const TFormulaCell& f = *cell.formula;
    if (f.generation == generation)
        return f.cached;
    // Reached from a formula being computed: its inputs were computed first, so this is a cycle.
    if (f.busy)
        throw TCycle{row, column, false};
    ComputeChain(cell, row, column);
    return f.cached;
}

// The formula cells (row, column) a formula reads, directly.
void TWorkbook::TData::FormulaInputs(const std::vector<TFormulaTerm>& chain, std::vector<std::pair<int, int>>& inputs) const
{
    auto add = [&](int row, int column, const TCell& c) {
        // Only parsed formulas that are not yet current count as inputs. Constants are read
        // directly through access as the formula runs.
        if (c.formula && c.formula->parsed && c.formula->generation != generation)
            inputs.emplace_back(row, column);
    };
    for (const TFormulaTerm& term : chain) {
        if (term.kind == TFormulaTerm::Ref) {
            if (const TCell* c = Find(term.ref.row, term.ref.column))
                add(term.ref.row, term.ref.column, *c);
        } else if (term.kind == TFormulaTerm::Sum) {
            for (const TFormulaArg& arg : term.args) {
                if (!arg.range) {
                    // A SUM argument that is not a range, such as an expression, is searched for
                    // its own references.
                    FormulaInputs(arg.chain, inputs);
                    continue;
                }
                // Every present cell in a SUM range is checked, so a range over a whole column
                // only visits the rows that exist.
                ForRows(arg.from.row, arg.to.row, [&](int r, const TRow& row) {
                    const auto& cells = row.cells;
                    auto c = std::lower_bound(cells.begin(), cells.end(), arg.from.column,
                                              [](const auto& p, int col) { return p.first < col; });
                    for (; c != cells.end() && c->first <= arg.to.column; ++c)
                        add(r, c->first, c->second);
                    return true;
                });
            }
        }
    }
}

// Computes the formula and every formula it depends on, inputs before the formulas that read
// them, on an explicit stack: a chain of any length takes no program stack.
void TWorkbook::TData::ComputeChain(const TCell& cell, int row, int column) const
{
    struct TFrame {
        const TCell* cell;
        int row, column;
        std::vector<std::pair<int, int>> inputs;
        size_t next = 0;
    };
    std::vector<TFrame> stack;
    auto push = [&](const TCell& c, int r, int col) {
        // Inputs are collected when a formula is pushed. busy is set first, so a formula that
        // reads itself finds itself busy.
        c.formula->busy = true;
        stack.push_back({&c, r, col, {}, 0});
        FormulaInputs(c.formula->parsed->chain, stack.back().inputs);
    };
    auto unwind = [&](TCycle cycle) {
        for (const TFrame& f : stack)
            f.cell->formula->busy = false;
        throw cycle;
    };
    push(cell, row, column);
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.next < top.inputs.size()) {
            // top is not used after push, which may move the stack's frames.
            const auto [r, c] = top.inputs[top.next++];
            const TCell* input = Find(r, c);
            const TFormulaCell& f = *input->formula;
            // An input reached twice is computed the first time and skipped after.
            if (f.generation == generation)
                continue;
            // An input that is still busy is on the stack, so the chain has a cycle. unwind clears
            // every busy mark before raising, or later reads would see a cycle that is not there.
            if (f.busy)
                unwind({r, c, false});
            if (stack.size() >= static_cast<size_t>(kMaxChainDepth))
                unwind({r, c, true});
            push(*input, r, c);
            continue;
        }
        const TFormulaCell& f = *top.cell->formula;
        try {
            f.cached = EvaluateFormula(*f.parsed, access);  // every input is computed by now
        } catch (const TCycle&) {
            unwind({top.row, top.column, false});
        }
        f.busy = false;
        f.generation = generation;
        stack.pop_back();
    }
}

// ---------------------------------------------------------------------------------------------
// Styles: thin borders by cloning a cell format once, and what a format looks like.

namespace {
const char* const kSides[] = {"left", "right", "top", "bottom", "diagonal", "vertical", "horizontal"};

// Gives a side's place in the order a border's children follow: start and end take the places of
// left and right (0 and 1), and unknown names sort last (7).
int SideOrder(const pugi::xml_node& n)
{
    const char* name = LocalName(n.name());
    if (std::strcmp(name, "start") == 0)
        return 0;
    if (std::strcmp(name, "end") == 0)
        return 1;
    for (int i = 0; i < 7; ++i)
        if (std::strcmp(name, kSides[i]) == 0)
            return i;
    return 7;
}

pugi::xml_node Side(const pugi::xml_node& border, int side)
{
    for (pugi::xml_node c : border.children())
        if (c.type() == pugi::node_element && SideOrder(c) == side)
            return c;
    return {};
}

bool IsContinuous(const pugi::xml_node& side)
{
    // Only thin, medium and thick count as a full line. A dashed or dotted side is replaced with
    // thin when borders are set.
    const std::string style = side.attribute("style").value();
    return style == "thin" || style == "medium" || style == "thick";
}

bool HasLine(const pugi::xml_node& side)
{
    // Any style but none shows as a line, dashed ones included.
    const std::string style = side.attribute("style").value();
    return !style.empty() && style != "none";
}

void SetCount(pugi::xml_node node, size_t count)
{
    // Keeps count equal to the number of elements collected, adding the attribute if it was
    // missing.
    pugi::xml_attribute a = node.attribute("count");
    if (!a)
        a = node.append_attribute("count");
    a.set_value(static_cast<unsigned long long>(count));
}
}  // namespace

int TWorkbook::TData::BorderedBorder(int border)
{
    if (const auto it = borderedBorder.find(border); it != borderedBorder.end())
        return it->second;
    // Without a borders list there is nowhere to add a clone.
    if (!bordersNode)
        throw EWorkbookError(file, QStringLiteral("工作簿的样式表没有边框部分"));
    const pugi::xml_node old =
        border >= 0 && static_cast<size_t>(border) < borders.size() ? borders[static_cast<size_t>(border)] : pugi::xml_node();
    // A border whose four sides are already full lines is used as it is.
    if (old && IsContinuous(Side(old, 0)) && IsContinuous(Side(old, 1)) && IsContinuous(Side(old, 2)) &&
        IsContinuous(Side(old, 3))) {
        borderedBorder[border] = border;
        return border;
    }
    const std::string p = PrefixOf(bordersNode);
    pugi::xml_node copy = old ? bordersNode.append_copy(old) : bordersNode.append_child((p + "border").c_str());
    for (int side = 0; side < 4; ++side) {
        pugi::xml_node n = Side(copy, side);
        // A missing side is inserted before the first later side, so the children stay in order.
        if (!n) {
            pugi::xml_node before;
            for (pugi::xml_node c : copy.children())
                if (c.type() == pugi::node_element && SideOrder(c) > side) {
                    before = c;
                    break;
                }
            n = before ? copy.insert_child_before((p + kSides[side]).c_str(), before)
                       : copy.append_child((p + kSides[side]).c_str());
        }
        if (!IsContinuous(n)) {
            if (pugi::xml_attribute s = n.attribute("style"))
                s.set_value("thin");
            else
                n.append_attribute("style").set_value("thin");
        }
        if (!Child(n, "color"))
            n.append_child((p + "color").c_str()).append_attribute("indexed").set_value(64);
    }
    borders.push_back(copy);
    SetCount(bordersNode, borders.size());
    const int made = static_cast<int>(borders.size()) - 1;
    borderedBorder[border] = made;
    // The clone's index is borders.size() - 1, and it maps to itself, so bordering it again
    // changes nothing.
    borderedBorder[made] = made;
    return made;
}

int TWorkbook::TData::BorderedXf(int xf)
{
    // A cell without a format (-1) is bordered from format 0.
    const int base = xf < 0 ? 0 : xf;
    if (const auto it = borderedXf.find(base); it != borderedXf.end())
        return it->second;
    // A format number outside cellXfs raises instead of cloning nothing.
    if (!hasStyles || !cellXfsNode || static_cast<size_t>(base) >= xfs.size())
        throw EWorkbookError(file, QStringLiteral("工作簿的样式表缺少单元格格式 %1").arg(base));
    const pugi::xml_node old = xfs[static_cast<size_t>(base)];
    const int border = old.attribute("borderId").as_int(0);
    const int bordered = BorderedBorder(border);
    int result = base;
    // A clone is made only when the border changes, or when borderId is missing, so the format
    // comes to name its border. A format already fully bordered maps to itself.
    if (bordered != border || !old.attribute("borderId")) {
        pugi::xml_node copy = cellXfsNode.append_copy(old);
        if (pugi::xml_attribute b = copy.attribute("borderId"))
            b.set_value(bordered);
        else
            copy.append_attribute("borderId").set_value(bordered);
        if (pugi::xml_attribute a = copy.attribute("applyBorder"))
            a.set_value("1");
        else
            copy.append_attribute("applyBorder").set_value("1");
        xfs.push_back(copy);
        SetCount(cellXfsNode, xfs.size());
        result = static_cast<int>(xfs.size()) - 1;
    }
    borderedXf[base] = result;
    borderedXf[result] = result;
    return result;
}

TCellLook TWorkbook::TData::LookOf(int xf) const
{
    TCellLook look;
    // A negative format reads as 0, and a number outside cellXfs gives the default look.
    if (xf < 0)
        xf = 0;
    if (static_cast<size_t>(xf) >= xfs.size())
        return look;
    const pugi::xml_node x = xfs[static_cast<size_t>(xf)];
    const int fontId = x.attribute("fontId").as_int(0);
    if (fontId >= 0 && static_cast<size_t>(fontId) < fonts.size()) {
        const pugi::xml_node font = fonts[static_cast<size_t>(fontId)];
        look.fontName = QString::fromUtf8(Child(font, "name").attribute("val").value());
        // A font without sz gives 11. A <b> without val is bold.
        look.fontSize = Child(font, "sz").attribute("val").as_double(11);
        if (const pugi::xml_node b = Child(font, "b"))
            look.bold = IsTrue(b.attribute("val"), true);
    }
    if (const pugi::xml_node a = Child(x, "alignment")) {
        const std::string h = a.attribute("horizontal").value();
        // Fill, justify and distributed show as left, and centerContinuous as centre. Any other
        // value keeps the default.
        if (h == "left" || h == "fill" || h == "justify" || h == "distributed")
            look.horizontal = TCellLook::Left;
        else if (h == "center" || h == "centerContinuous")
            look.horizontal = TCellLook::Center;
        else if (h == "right")
            look.horizontal = TCellLook::Right;
        const std::string v = a.attribute("vertical").value();
        // Any vertical value other than center or top, and none, gives bottom.
        look.vertical = v == "center" ? TCellLook::Middle : v == "top" ? TCellLook::Top : TCellLook::Bottom;
        look.wrap = IsTrue(a.attribute("wrapText"), false);
    }
    const int borderId = x.attribute("borderId").as_int(0);
    if (borderId >= 0 && static_cast<size_t>(borderId) < borders.size()) {
        const pugi::xml_node b = borders[static_cast<size_t>(borderId)];
        // The indices follow SideOrder: 0 left, 1 right, 2 top, 3 bottom.
        look.left = HasLine(Side(b, 0));
        look.right = HasLine(Side(b, 1));
        look.top = HasLine(Side(b, 2));
        look.bottom = HasLine(Side(b, 3));
    }
    return look;
}

// ---------------------------------------------------------------------------------------------
// Writing

void TWorkbook::TData::WriteCell(std::string& out, const std::string& name, const TCell& cell, int row, int column)
{
    // Writes one <c> with the sheet's prefix: r, then s if the cell has a format, then its content
    // by kind.
    const std::string& p = prefix;
    out += '<';
    out += p;
    out += "c r=\"";
    out += name;
    out += '"';
    if (cell.style >= 0) {
        out += " s=\"";
        out += std::to_string(cell.style);
        out += '"';
    }
    auto element = [&out, &p](const char* tag, const std::string& text, bool escape) {
        out += '<';
        out += p;
        out += tag;
        out += '>';
        if (escape)
            AppendEscaped(out, text, false);
        else
            out += text;
        out += "</";
        out += p;
        out += tag;
        out += '>';
    };
    if (cell.formula) {
        const TFormulaCell& f = *cell.formula;
        std::string type, value;
        // A parsed formula writes its computed value: an error as t="e" with its text, and any
        // other result as its number, with no type.
        if (f.parsed) {
            TCellValue v;
            try {
                v = ValueOf(cell, row, column);
            } catch (const TCycle& cycle) {
                // A cycle found while writing stops Build with its reason.
                throw EWorkbookError(file, cycle.Reason());
            }
            if (v.kind == TCellKind::Error) {
                type = "e";
                value = v.text.toStdString();
            } else {
                value = ShortestNumberText(v.number);
            }
        } else {
            // A kept formula writes back the t and <v> it was read with.
            type = cell.storedType;
            value = cell.storedValue;
        }
        if (!type.empty()) {
            out += " t=\"";
            out += type;
            out += '"';
        }
        out += "><";
        out += p;
        out += 'f';
        // Parsed formulas have no attributes, so a plain <f> is written.
        AppendAttributes(out, f.attributes);
        out += '>';
        AppendEscaped(out, f.text, false);
        out += "</";
        out += p;
        out += "f>";
        // An empty value writes no <v>.
        if (!value.empty())
            element("v", value, true);
        out += "</";
        out += p;
        out += "c>";
        return;
    }
    switch (cell.kind) {
    case TCellKind::Empty:
        // An empty cell is kept for its format, as <c r="…" s="…"/>.
        out += "/>";
        return;
    case TCellKind::Number:
        out += '>';
        element("v", ShortestNumberText(cell.number), false);
        break;
    case TCellKind::Boolean:
        out += " t=\"b\">";
        element("v", cell.number ? "1" : "0", false);
        break;
    case TCellKind::Error:
        out += " t=\"e\">";
        element("v", cell.text.toStdString(), true);
        break;
    case TCellKind::Text:
        // The shared string's index is written back as read. SetText clears it, so edited text is
        // written inline.
        if (cell.sharedString >= 0) {
            out += " t=\"s\">";
            element("v", std::to_string(cell.sharedString), false);
        } else {
            out += " t=\"inlineStr\"><";
            out += p;
            out += "is>";
            if (!cell.richText.empty()) {
                out += cell.richText;
            } else {
                const QByteArray utf8 = cell.text.toUtf8();
                // Any space, tab, CR or LF makes the text xml:space="preserve", so readers keep
                // its whitespace as it is.
                const bool preserve = cell.text.contains(u' ') || cell.text.contains(u'\t') || cell.text.contains(u'\n') ||
                                      cell.text.contains(u'\r');
                out += '<';
                out += p;
                out += preserve ? "t xml:space=\"preserve\">" : "t>";
                AppendEscaped(out, utf8.constData(), utf8.constData() + utf8.size(), false);
                out += "</";
                out += p;
                out += "t>";
            }
            out += "</";
            out += p;
            out += "is>";
        }
        break;
    }
    out += "</";
    out += p;
    out += "c>";
}

std::string TWorkbook::TData::SheetXml()
{
    // The used range into the dimension.
    int top = 0, left = 0, bottom = 0, right = 0;
    // Cells at B2 and D5 give "B2:D5", a single cell at C3 gives "C3", and no cells give "A1".
    // Rows without cells do not count.
    for (const auto& [r, row] : rows) {
        if (row.cells.empty())
            continue;
        if (!top)
            top = r;
        bottom = r;
        const int first = row.cells.front().first, last = row.cells.back().first;
        left = left ? std::min(left, first) : first;
        right = std::max(right, last);
    }
    const QString ref = !top                               ? QStringLiteral("A1")
                        : (top == bottom && left == right) ? CellName(top, left)
                                                           : CellName(top, left) + u':' + CellName(bottom, right);
    pugi::xml_node worksheet = sheetDoc.document_element();
    pugi::xml_node dimension = Child(worksheet, "dimension");
    // A new dimension goes after sheetPr, or first, where the schema places it.
    if (!dimension) {
        const std::string tag = prefix + "dimension";
        const pugi::xml_node sheetPr = Child(worksheet, "sheetPr");
        dimension = sheetPr ? worksheet.insert_child_after(tag.c_str(), sheetPr) : worksheet.prepend_child(tag.c_str());
    }
    if (pugi::xml_attribute a = dimension.attribute("ref"))
        a.set_value(ref.toLatin1().constData());
    else
        dimension.append_attribute("ref").set_value(ref.toLatin1().constData());

    const QByteArray rest = Serialize(sheetDoc);
    static const QByteArray mark = QByteArrayLiteral("<!--tallyra:sheetData-->");
    // pugixml writes the marker as "<!--tallyra:sheetData-->", and the rows replace it.
    const qsizetype at = rest.indexOf(mark);
    if (at < 0)
        throw EWorkbookError(file, QStringLiteral("工作表无法写出"));

    std::string out;
    size_t cellCount = 0;
    for (const auto& [r, row] : rows)
        cellCount += row.cells.size();
    // The reserve is only an estimate of 64 bytes per cell and 32 per row.
    out.reserve(static_cast<size_t>(rest.size()) + cellCount * 64 + rows.size() * 32);
    out.append(rest.constData(), static_cast<size_t>(at));
    // Each column's letters are worked out once and reused for every row.
    std::vector<std::string> columnNames;
    std::string name;
    for (const auto& [r, row] : rows) {
        const std::string number = std::to_string(r);
        out += '<';
        out += prefix;
        out += "row r=\"";
        out += number;
        out += '"';
        AppendAttributes(out, row.attributes);
        // A row without cells is still written, for its attributes.
        if (row.cells.empty()) {
            out += "/>";
            continue;
        }
        out += '>';
        for (const auto& [c, cell] : row.cells) {
            if (columnNames.size() <= static_cast<size_t>(c))
                columnNames.resize(static_cast<size_t>(c) + 1);
            std::string& column = columnNames[static_cast<size_t>(c)];
            if (column.empty())
                column = ColumnName(c).toStdString();
            name = column;
            name += number;
            WriteCell(out, name, cell, r, c);
        }
        out += "</";
        out += prefix;
        out += "row>";
    }
    out.append(rest.constData() + at + mark.size(), static_cast<size_t>(rest.size() - at - mark.size()));
    return out;
}

QByteArray TWorkbook::TData::Build()
{
    // Other programs recalculate on opening; the values stored are what they will show.
    pugi::xml_node workbook = Child(workbookDoc, "workbook");
    // A missing calcPr goes after the last of these elements that is present, or at the end.
    // fullCalcOnLoad makes other programs recompute every formula when they open the file.
    pugi::xml_node calcPr = Child(workbook, "calcPr");
    if (!calcPr) {
        pugi::xml_node after;
        for (const char* n : {"sheets", "functionGroups", "externalReferences", "definedNames"})
            if (pugi::xml_node c = Child(workbook, n))
                after = c;
        const std::string tag = PrefixOf(workbook) + "calcPr";
        calcPr = after ? workbook.insert_child_after(tag.c_str(), after) : workbook.append_child(tag.c_str());
    }
    if (pugi::xml_attribute a = calcPr.attribute("fullCalcOnLoad"))
        a.set_value("1");
    else
        calcPr.append_attribute("fullCalcOnLoad").set_value("1");

    // The calculation chain no longer matches the formulas: it goes, with what names it.
    bool dropChain = !calcChainPart.isEmpty();
    if (dropChain) {
        pugi::xml_node relationships = Child(workbookRelsDoc, "Relationships");
        for (pugi::xml_node r = relationships.first_child(); r;) {
            const pugi::xml_node next = r.next_sibling();
            // The next sibling is taken before removing, so the loop can go on.
            if (Is(r, "Relationship") && EndsWith(r.attribute("Type").value(), "/calcChain"))
                relationships.remove_child(r);
            r = next;
        }
        // [Content_Types].xml is parsed on the first Build only; later Builds reuse the edited
        // document.
        if (Entry(QStringLiteral("[Content_Types].xml")) >= 0 && !contentTypesDoc.document_element()) {
            Parse(contentTypesDoc, Bytes(QStringLiteral("[Content_Types].xml")), file, QStringLiteral("[Content_Types].xml"));
            pugi::xml_node types = contentTypesDoc.document_element();
            // Content types name parts from the root with a leading "/", and they are compared
            // regardless of case.
            const std::string partName = "/" + calcChainPart.toStdString();
            for (pugi::xml_node o = types.first_child(); o;) {
                const pugi::xml_node next = o.next_sibling();
                if (Is(o, "Override") && QString::fromUtf8(o.attribute("PartName").value())
                                                 .compare(QString::fromStdString(partName), Qt::CaseInsensitive) == 0)
                    types.remove_child(o);
                o = next;
            }
        }
    }

    // The sheet is built before any entry is copied, so a cycle raises before anything is written.
    const std::string sheet = SheetXml();
    std::vector<TZipEntry> out;
    out.reserve(entries.size());
    const QString relsPart = RelsOf(workbookPart).toLower();
    for (const TZipEntry& e : entries) {
        const QString name = QString::fromUtf8(e.name).toLower();
        if (dropChain && name == calcChainPart.toLower())
            continue;
        // Parts that are not edited keep their bytes as read.
        TZipEntry entry{e.name, e.data};
        if (name == sheetPart.toLower())
            entry.data = QByteArray(sheet.data(), static_cast<qsizetype>(sheet.size()));
        else if (hasStyles && name == stylesPart.toLower())
            entry.data = Serialize(stylesDoc);
        else if (name == workbookPart.toLower())
            entry.data = Serialize(workbookDoc);
        else if (dropChain && name == relsPart)
            entry.data = Serialize(workbookRelsDoc);
        else if (dropChain && contentTypesDoc.document_element() && name == QLatin1String("[content_types].xml"))
            entry.data = Serialize(contentTypesDoc);
        out.push_back(std::move(entry));
    }
    return WriteZip(out, file);
}

// ---------------------------------------------------------------------------------------------
// The workbook

TWorkbook::TWorkbook() : d(std::make_unique<TData>()) {}
TWorkbook::~TWorkbook() = default;
TWorkbook::TWorkbook(TWorkbook&&) noexcept = default;
TWorkbook& TWorkbook::operator=(TWorkbook&&) noexcept = default;

namespace {
void ReadFile(const QString& file, const std::function<void(QIODevice&)>& read)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EWorkbookError(file, QStringLiteral("无法打开文件：") + f.errorString());
    read(f);
}

std::unique_ptr<TWorkbook::TData> ReadData(QIODevice& device, const QString& name, bool lazy)
{
    // The size is checked before reading it all. d is replaced only after Load succeeds, so a
    // failed read leaves the previous workbook as it was.
    if (device.size() > kMaxPackageBytes)
        throw EWorkbookError(name, QStringLiteral("文件过大"));
    const QByteArray bytes = device.readAll();
    auto data = std::make_unique<TWorkbook::TData>();
    data->lazy = lazy;
    data->Load(bytes, name);
    return data;
}
}  // namespace

void TWorkbook::Open(const QString& file)
{
    // The file's open error is raised with its own message.
    ReadFile(file, [&](QIODevice& device) { Read(device, file); });
}

void TWorkbook::Read(QIODevice& device, const QString& name) { d = ReadData(device, name, false); }

void TWorkbook::Write(QIODevice& device, const QString& name)
{
    // Build also edits the parsed parts (calcPr, dimension, calculation chain), so each call
    // writes the same changes again.
    const QByteArray bytes = d->Build();
    // A short write raises with the device's error.
    if (device.write(bytes) != bytes.size())
        throw EWorkbookError(name, QStringLiteral("无法写入文件：") + device.errorString());
}

void TWorkbook::SaveAs(const QString& file)
{
    try {
        // SaveWholeFile's file errors are raised again as EWorkbookError with the same file and
        // reason.
        SaveWholeFile(file, [&](QIODevice& f) {
            Write(f, file);
            return true;
        });
    } catch (const EFileError& e) {
        // The file's own failures reach the callers as the workbook's.
        throw EWorkbookError(e.File(), e.Reason());
    }
}

void TWorkbook::SetText(int row, int column, const QString& text)
{
    TCell& c = d->At(row, column);
    // Any formula is dropped, and the format stays.
    c.ClearContent();
    c.kind = TCellKind::Text;
    c.text = text;
    d->Changed();
}

void TWorkbook::SetNumber(int row, int column, double value)
{
    // An infinite or NaN value raises, because it could not be written as a number.
    if (!std::isfinite(value))
        throw EWorkbookError(d->file, QStringLiteral("%1 的数值无效").arg(CellName(row, column)));
    TCell& c = d->At(row, column);
    c.ClearContent();
    c.kind = TCellKind::Number;
    // -0 becomes +0, so it shows and writes as "0".
    c.number = value == 0 ? 0 : value;
    c.text = GeneralNumberText(value);
    d->Changed();
}

void TWorkbook::SetFormula(int row, int column, const QString& formula)
{
    const QString text = formula.trimmed();
    std::optional<TParsedFormula> parsed;
    // The text must start with "=" after trimming; "=A1+1" keeps "A1+1" as its formula text.
    if (text.startsWith(u'='))
        parsed = ParseFormula(text.mid(1));
    if (!parsed)
        throw EWorkbookError(d->file, QStringLiteral("%1 的公式无法计算：%2").arg(CellName(row, column), formula));
    TCell& c = d->At(row, column);
    TCell previous;
    // The old content is set aside, keeping its format, so it can come back if the formula turns
    // out to be in a cycle.
    std::swap(previous, c);
    c.style = previous.style;
    c.formula = std::make_unique<TFormulaCell>();
    c.formula->text = text.mid(1).toStdString();
    c.formula->parsed = std::move(parsed);
    d->Changed();
    try {
        // The formula is computed now, so a cycle is found here and not on saving.
        d->ValueOf(c, row, column);
    } catch (const TCycle& cycle) {
        std::swap(previous, c);
        // The generation is raised again so that no value cached while trying the formula
        // survives.
        d->Changed();
        throw EWorkbookError(d->file, cycle.tooDeep
                                          ? cycle.Reason()
                                          : QStringLiteral("%1 的公式循环引用：%2").arg(CellName(row, column), formula));
    }
}

void TWorkbook::SetBorders(const QString& from, const QString& to)
{
    int top = 0, left = 0, bottom = 0, right = 0;
    // Either cell name may include "$". The corners may be given in any order.
    if (!ParseCellName(from, top, left) || !ParseCellName(to, bottom, right))
        throw EWorkbookError(d->file, QStringLiteral("单元格区域无效：%1:%2").arg(from, to));
    SetBorders(top, left, bottom, right);
}

void TWorkbook::SetBorders(int top, int left, int bottom, int right)
{
    if (top > bottom)
        std::swap(top, bottom);
    if (left > right)
        std::swap(left, right);
    // Every cell in the rectangle is created, empty ones too, so the borders have a cell to belong
    // to. Each cell gets its format's bordered clone.
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            TCell& cell = d->At(r, c);
            cell.style = d->BorderedXf(cell.style);
        }
    d->Changed();
}

TCellValue TWorkbook::Value(int row, int column) const
{
    const TCell* c = d->Find(row, column);
    // A cell that is not present gives a default TCellValue.
    if (!c)
        return {};
    try {
        return d->ValueOf(*c, row, column);
    } catch (const TCycle& cycle) {
        throw EWorkbookError(d->file, cycle.Reason());
    }
}

QString TWorkbook::Formula(int row, int column) const
{
    const TCell* c = d->Find(row, column);
    // Gives the text after "=" with "=" put back, or an empty string for a cell without a formula.
    return c && c->formula ? u'=' + QString::fromStdString(c->formula->text) : QString();
}

// Everything of the sheet but its cells: merges (clipped to the used range), column widths,
// page set-up and print titles. s holds the used range of the cells.
void TWorkbook::TData::FillFrame(TSheetContent& s) const
{
    s.defaultRowHeight = defaultRowHeight;
    // s.rows and s.columns must already hold the used range when this is called.
    const int cellRows = s.rows, cellColumns = s.columns;

    const pugi::xml_node worksheet = sheetDoc.document_element();
    for (pugi::xml_node m : Child(worksheet, "mergeCells").children()) {
        if (!Is(m, "mergeCell"))
            continue;
        const QStringList ends = QString::fromUtf8(m.attribute("ref").value()).split(u':');
        TCellRange range;
        if (ends.size() != 2 || !ParseCellName(ends[0], range.top, range.left) ||
            !ParseCellName(ends[1], range.bottom, range.right))
            continue;
        if (range.top > range.bottom)
            std::swap(range.top, range.bottom);
        if (range.left > range.right)
            std::swap(range.left, range.right);
        // Clipped to the cells: a merge over the whole sheet must not make a million empty rows
        // to show and print.
        if (range.top > cellRows || range.left > cellColumns)
            continue;
        range.bottom = std::min(range.bottom, cellRows);
        range.right = std::min(range.right, cellColumns);
        s.merges.push_back(range);
    }
    // Each column takes the first col range covering it: 0 if hidden, its width if positive,
    // otherwise the default.
    for (int c = 1; c <= s.columns; ++c) {
        double width = defaultColumnWidth;
        for (const TColumns& range : columns)
            if (c >= range.min && c <= range.max) {
                width = range.hidden ? 0 : range.width > 0 ? range.width : defaultColumnWidth;
                break;
            }
        s.columnWidths.push_back(width);
    }

    const pugi::xml_node setup = Child(worksheet, "pageSetup");
    s.landscape = std::strcmp(setup.attribute("orientation").value(), "landscape") == 0;
    // A missing pageSetup gives portrait and paper size 9. Margins keep the defaults of
    // TSheetContent when pageMargins is missing, and take 0.7 and 0.75 for any attribute it lacks.
    s.paperSize = setup.attribute("paperSize").as_int(9);
    if (const pugi::xml_node margins = Child(worksheet, "pageMargins")) {
        s.marginLeft = margins.attribute("left").as_double(0.7);
        s.marginRight = margins.attribute("right").as_double(0.7);
        s.marginTop = margins.attribute("top").as_double(0.75);
        s.marginBottom = margins.attribute("bottom").as_double(0.75);
    }
    s.centredHorizontally = IsTrue(Child(worksheet, "printOptions").attribute("horizontalCentered"), false);

    // Print titles: a name of the first sheet, "'Sheet'!$1:$4" (perhaps after columns).
    for (pugi::xml_node n : Child(Child(workbookDoc, "workbook"), "definedNames").children()) {
        if (!Is(n, "definedName") || std::strcmp(n.attribute("name").value(), "_xlnm.Print_Titles") != 0 ||
            n.attribute("localSheetId").as_int(-1) != 0)
            continue;
        for (const QString& part : QString::fromUtf8(n.child_value()).split(u',')) {
            // "'Sheet'!$1:$4" keeps the part after the last "!", drops "$" and reads "1:4" as rows
            // 1 to 4. A column part such as "$A:$B" fails toInt and is skipped, and the last valid
            // row part wins.
            QString area = part.mid(part.lastIndexOf(u'!') + 1);
            area.remove(u'$');
            const QStringList ends = area.split(u':');
            bool ok1 = false, ok2 = false;
            if (ends.size() == 2) {
                const int first = ends[0].toInt(&ok1), last = ends[1].toInt(&ok2);
                if (ok1 && ok2 && first >= 1 && last >= first) {
                    s.titleFirstRow = first;
                    s.titleLastRow = last;
                }
            }
        }
    }
}

TSheetContent TWorkbook::Content() const
{
    TSheetContent s;
    std::unordered_map<int, int> lookIndex;
    // Each format used gets one entry in s.looks; cells hold its index. Format 0 is added first,
    // so it is always index 0.
    auto look = [&](int xf) {
        xf = xf < 0 ? 0 : xf;
        const auto [it, added] = lookIndex.emplace(xf, static_cast<int>(s.looks.size()));
        if (added)
            s.looks.push_back(d->LookOf(xf));
        return it->second;
    };
    look(0);
    for (const auto& [r, row] : d->rows) {
        // Heights are taken from every row with one, whether or not it holds cells.
        if (row.height > 0)
            s.rowHeights[r] = row.height;
        for (const auto& [c, cell] : row.cells) {
            TSheetContent::TCell out;
            out.row = r;
            out.column = c;
            try {
                out.value = d->ValueOf(cell, r, c);
            } catch (const TCycle& cycle) {
                throw EWorkbookError(d->file, cycle.Reason());
            }
            out.look = look(cell.style);
            // Only rows and columns that hold a cell make up the used range.
            s.rows = std::max(s.rows, r);
            s.columns = std::max(s.columns, c);
            s.cells.push_back(std::move(out));
        }
    }
    d->FillFrame(s);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Reading for showing

TSheetReader::TSheetReader() = default;
TSheetReader::~TSheetReader() = default;
TSheetReader::TSheetReader(TSheetReader&&) noexcept = default;
TSheetReader& TSheetReader::operator=(TSheetReader&&) noexcept = default;

void TSheetReader::Open(const QString& file)
{
    ReadFile(file, [&](QIODevice& device) { Read(device, file); });
}

void TSheetReader::Read(QIODevice& device, const QString& name)
{
    // Nothing in this reader changes until the new data is read in full, so a failed read leaves
    // it as it was.
    std::unique_ptr<TWorkbook::TData> data = ReadData(device, name, true);
    TSheetContent frame;
    frame.rows = data->usedRows;
    frame.columns = data->usedColumns;
    // A row named twice takes the height of its last element, as TWorkbook reads it.
    for (size_t i = 0; i < data->rowNodes.size(); ++i) {
        const auto& [r, node] = data->rowNodes[i];
        // For a row named twice, only the last element's height is used.
        if (i + 1 < data->rowNodes.size() && data->rowNodes[i + 1].first == r)
            continue;
        if (const double height = node.attribute("ht").as_double(0); height > 0)
            frame.rowHeights[r] = height;
    }
    frame.looks.push_back(data->LookOf(0));
    data->FillFrame(frame);
    d = std::move(data);
    m_frame = std::move(frame);
    // Formats cached for the previous file are dropped.
    m_looks.clear();
}

bool TSheetReader::Cell(int row, int column, TCellValue& value, TCellLook& look) const
{
    // A reader that has read nothing has no data, and gives false for every cell.
    const TCell* cell = d ? d->Find(row, column) : nullptr;
    if (!cell)
        return false;
    try {
        value = d->ValueOf(*cell, row, column);
    } catch (const TCycle& cycle) {
        // Found only when the cell is shown: the cell says why it has no value.
        value = {TCellKind::Error, cycle.Reason(), 0};
    }
    const int xf = cell->style < 0 ? 0 : cell->style;
    // Each format's look is worked out once per file and cached in m_looks.
    auto it = m_looks.find(xf);
    if (it == m_looks.end())
        it = m_looks.emplace(xf, d->LookOf(xf)).first;
    look = it->second;
    return true;
}
