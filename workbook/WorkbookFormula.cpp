/*
 * Parses a small formula language into a tree of signed terms and then computes it from cell
 * values supplied through callbacks. TParser moves one cursor over the text's bytes. For each term
 * it tries a number, then a cell reference, then SUM, and it backtracks by putting the cursor
 * back. Computing follows the same tree: Chain adds each signed Term, and Term reads a cell or
 * totals SUM arguments. The first error value met ends the computation and is returned.
 * FormulaNesting measures parenthesis depth in any formula text without parsing it.
 */
#include "WorkbookFormula.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace {
class TParser {
public:
    // ParseFormula refuses characters above 0x7f before building a parser, so each character
    // becomes one byte and byte positions match character positions.
    explicit TParser(const QString& text) : m_text(text.toLatin1()) {}

    std::optional<TParsedFormula> Formula()
    {
        TParsedFormula f;
        if (!Chain(f.chain))
            return std::nullopt;
        SkipBlanks();
        // Text left over after a complete chain fails the parse: in "B8 C9", B8 is read and the
        // cursor stops at 'C'.
        if (m_pos != m_text.size())
            return std::nullopt;
        return f;
    }

private:
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ')
            ++m_pos;
    }
    char Peek()
    {
        SkipBlanks();
        // '\0' marks the end of the text; no token starts with it, so every test on it fails.
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    bool Chain(std::vector<TFormulaTerm>& chain)
    {
        int sign = 1;
        do {
            TFormulaTerm term;
            if (!Term(term))
                return false;
            // The operator's sign multiplies the signs the term collected itself: in "B8--3", the
            // operator gives -1 and the unary '-' gives -1, so 3 is added.
            term.sign *= sign;
            chain.push_back(std::move(term));
            const char op = Peek();
            if (op != '+' && op != '-')
                break;
            ++m_pos;
            sign = op == '-' ? -1 : 1;
        } while (true);
        return true;
    }

    bool Term(TFormulaTerm& term)
    {
        // Any run of unary signs is accepted, and each '-' flips the sign, so "--B8" counts B8
        // positively.
        for (char c = Peek(); c == '+' || c == '-'; c = Peek()) {
            ++m_pos;
            if (c == '-')
                term.sign = -term.sign;
        }
        const char c = Peek();
        if ((c >= '0' && c <= '9') || c == '.')
            return Number(term);
        const qsizetype start = m_pos;
        if (TFormulaRef ref; Ref(ref)) {
            term.kind = TFormulaTerm::Ref;
            term.ref = ref;
            return true;
        }
        // Ref moves the cursor past blanks even when it fails, so the start is restored before SUM
        // is tried.
        m_pos = start;
        return Sum(term);
    }

    bool Number(TFormulaTerm& term)
    {
        const char* begin = m_text.constData() + m_pos;
        const char* end = m_text.constData() + m_text.size();
        double v = 0;
        // If no number can be read, as with a lone ".", the whole parse fails.
        const auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
        if (ec != std::errc() || !std::isfinite(v))
            return false;
        m_pos += ptr - begin;
        term.kind = TFormulaTerm::Number;
        term.number = v;
        return true;
    }

    // A cell name ("B8", "$B$8"), not the name of a function.
    bool Ref(TFormulaRef& ref)
    {
        SkipBlanks();
        qsizetype end = m_pos;
        // Letters, digits and '$' are read as one word, and a '(' right after it marks a function
        // name, which is left for Sum.
        while (end < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[end])) || m_text[end] == '$'))
            ++end;
        if (end < m_text.size() && m_text[end] == '(')
            return false;
        if (!ParseCellName(QString::fromLatin1(m_text.mid(m_pos, end - m_pos)), ref.row, ref.column))
            return false;
        m_pos = end;
        return true;
    }

    bool Sum(TFormulaTerm& term)
    {
        SkipBlanks();
        // The comparison ignores case, so "sum(" is accepted as well.
        if (m_text.mid(m_pos, 3).toUpper() != "SUM")
            return false;
        m_pos += 3;
        if (!Take('('))
            return false;
        // Parsing and computing recurse once a level: a deeper formula is refused, not a stack overflow.
        if (++m_depth > kMaxFormulaNesting)
            return false;
        term.kind = TFormulaTerm::Sum;
        do {
            TFormulaArg arg;
            if (!Arg(arg))
                return false;
            term.args.push_back(std::move(arg));
        } while (Take(','));
        // Each SUM that is still open around the cursor adds one to the counter. The counter is
        // lowered before the closing parenthesis is checked, and any failure ends the whole parse.
        --m_depth;
        return Take(')');
    }

    bool Arg(TFormulaArg& arg)
    {
        const qsizetype start = m_pos;
        TFormulaRef from;
        if (Ref(from)) {
            if (Take(':')) {
                TFormulaRef to;
                if (!Ref(to))
                    return false;
                arg.range = true;
                // The corners are set per axis, so "B9:A8" and "A8:B9" cover the same rectangle.
                arg.from = {std::min(from.row, to.row), std::min(from.column, to.column)};
                arg.to = {std::max(from.row, to.row), std::max(from.column, to.column)};
                return true;
            }
            const char next = Peek();
            // A reference counts as a one-cell range only when it is the whole argument. In "C4+1"
            // the cursor goes back and a chain is parsed, so text in C4 then gives #VALUE!.
            if (next == ',' || next == ')') {
                arg.range = true;
                arg.from = arg.to = from;
                return true;
            }
        }
        m_pos = start;
        return Chain(arg.chain);
    }

    QByteArray m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

TCellValue NumberValue(double v) { return {TCellKind::Number, GeneralNumberText(v), v}; }
TCellValue ErrorValue(const QString& e) { return {TCellKind::Error, e, 0}; }

// Term and Chain call each other through SUM arguments that are chains.
TCellValue Chain(const std::vector<TFormulaTerm>& chain, const TFormulaCells& cells);

TCellValue Term(const TFormulaTerm& term, const TFormulaCells& cells)
{
    switch (term.kind) {
    case TFormulaTerm::Number:
        return NumberValue(term.number);
    case TFormulaTerm::Ref: {
        const TCellValue v = cells.value(term.ref.row, term.ref.column);
        // An empty cell counts as 0 and a boolean counts as its number. Text becomes #VALUE!, and
        // an error stored in the cell is passed on as it is.
        switch (v.kind) {
        case TCellKind::Empty:
            return NumberValue(0);
        case TCellKind::Number:
        case TCellKind::Boolean:
            return NumberValue(v.number);
        case TCellKind::Text:
            return ErrorValue(QStringLiteral("#VALUE!"));
        case TCellKind::Error:
            return v;
        }
        break;
    }
    case TFormulaTerm::Sum: {
        double total = 0;
        for (const TFormulaArg& arg : term.args) {
            if (arg.range) {
                std::optional<TCellValue> error;
                // The walk stops at the first error cell. Only Number cells are added, so unlike a
                // lone term, a range skips booleans as well as text.
                cells.forEach(arg.from.row, arg.from.column, arg.to.row, arg.to.column, [&](const TCellValue& v) {
                    if (v.kind == TCellKind::Error) {
                        error = v;
                        return false;
                    }
                    if (v.kind == TCellKind::Number)
                        total += v.number;
                    return true;
                });
                if (error)
                    return *error;
            } else {
                const TCellValue v = Chain(arg.chain, cells);
                if (v.kind == TCellKind::Error)
                    return v;
                total += v.number;
            }
        }
        return NumberValue(total);
    }
    }
    // This is reached only when a cell kind falls outside the cases handled above.
    return ErrorValue(QStringLiteral("#VALUE!"));
}

TCellValue Chain(const std::vector<TFormulaTerm>& chain, const TFormulaCells& cells)
{
    double total = 0;
    for (const TFormulaTerm& term : chain) {
        const TCellValue v = Term(term, cells);
        if (v.kind == TCellKind::Error)
            return v;
        // For example, B8+D8-3 with B8=5 and D8=2 gives 5+2-3=4.
        total += term.sign * v.number;
    }
    return NumberValue(total);
}
}  // namespace

std::optional<TParsedFormula> ParseFormula(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    return TParser(text).Formula();
}

int FormulaNesting(std::string_view text)
{
    int depth = 0, deepest = 0;
    char quote = 0;  // a doubled quote inside closes and opens again
    for (const char c : text) {
        // Inside a quote, parentheses are ignored, so IF(A1="(",1,2) returns 1.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

TCellValue EvaluateFormula(const TParsedFormula& formula, const TFormulaCells& cells)
{
    TCellValue v = Chain(formula.chain, cells);
    // The test holds for both signed zeros, since -0 == 0.
    if (v.kind == TCellKind::Number && v.number == 0)
        v = NumberValue(0);  // never "-0"
    return v;
}
