// LISP functions defined by modules: definitions, calls parsed from the command line, results.
#include "platform/host/editor/LispFunctions.h"
#include "platform/host/editor/internal/Text.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace host::editor {

namespace {

// Keeps a table of module functions and the state of one call at a time, and converts between
// command line text and flat lists of atoms. parseCall hands its text to a CallParser, which reads
// it once from left to right and flattens quoted lists. beginCall stores the code and arguments
// for the function to read, setResult stores its answer, and format turns such a list into text.
// Definitions and lookups share one lower-casing helper, so they agree whatever the case.
std::string key(std::string_view name)
{
    return text::lower(name);
}

class CallParser {
public:
    // Only a view is kept, so the text must outlive the parser.
    explicit CallParser(std::string_view text) : m_text(text) {}

    // The failure code tells the stage: 1 for a bad start, 2 for a call left open, 3 for a bad
    // argument, which includes an unclosed quoted list, and 4 for text after the call.
    tvx::Result<LispCall> parse()
    {
        using R = tvx::Result<LispCall>;
        skipBlanks();
        if (!take('('))
            return R::failure(1, "An expression must begin with \"(\".");
        skipBlanks();
        LispCall call;
        call.name = symbol();
        if (call.name.empty())
            return R::failure(1, "A function name must follow \"(\".");
        for (;;) {
            skipBlanks();
            if (atEnd())
                return R::failure(2, "Missing \")\".");
            if (take(')'))
                break;
            if (!atom(call.args))
                return R::failure(3, m_error);
        }
        skipBlanks();
        if (!atEnd())
            return R::failure(4, "Extra text after the expression.");
        return call;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The zero returned at the end lets take() fail there without an end check of its own.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    void skipBlanks()
    {
        while (!atEnd() && std::isspace(static_cast<unsigned char>(peek())))
            ++m_pos;
    }
    // Stops before a blank, parenthesis or quote without consuming it. The result may therefore be
    // empty, which both callers turn into an error.
    std::string symbol()
    {
        std::string s;
        while (!atEnd() && !std::isspace(static_cast<unsigned char>(peek())) && peek() != '(' &&
               peek() != ')' && peek() != '"' && peek() != '\'')
            s += m_text[m_pos++];
        return s;
    }
    // Appends one argument to out and calls itself for the items of a quoted list, so '(1 2) adds
    // four atoms: ListBegin, 1, 2, ListEnd. A failure may leave a partial list in out, which
    // parse() drops along with the call.
    bool atom(LispList& out)
    {
        if (take('\'')) {
            if (!take('(')) {
                m_error = "Only lists may be quoted.";
                return false;
            }
            out.push_back(LispAtom::of(LispAtom::Kind::ListBegin));
            for (;;) {
                skipBlanks();
                if (atEnd()) {
                    m_error = "Missing \")\".";
                    return false;
                }
                if (take(')'))
                    break;
                // An inner list needs its own quote: '(1 '(2 3)) parses, but a bare parenthesis in
                // here gives an empty symbol and the nested call error.
                if (!atom(out))
                    return false;
            }
            out.push_back(LispAtom::of(LispAtom::Kind::ListEnd));
            return true;
        }
        if (take('"')) {
            std::string s;
            for (;;) {
                if (atEnd()) {
                    m_error = "Missing closing quote.";
                    return false;
                }
                char c = m_text[m_pos++];
                if (c == '"')
                    break;
                // The end check keeps a final backslash from reading past the text; it then ends
                // in the missing quote error. Apart from n and t, an escaped character stands for
                // itself, so \" puts a quote in the string.
                if (c == '\\' && !atEnd()) {
                    char e = m_text[m_pos++];
                    s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    continue;
                }
                s += c;
            }
            out.push_back(LispAtom::ofString(std::move(s)));
            return true;
        }
        std::string word = symbol();
        if (word.empty()) {
            m_error = "Nested calls are not evaluated here; quote lists with '.";
            return false;
        }
        if (key(word) == "nil") {
            out.push_back(LispAtom::nil());
            return true;
        }
        if (key(word) == "t") {
            out.push_back(LispAtom::t());
            return true;
        }
        long long i = 0;
        // std::from_chars rejects a leading plus, so it is skipped when a digit follows: +5 gives
        // 5.
        const bool plus = word.size() > 1 && word.front() == '+' &&
                          std::isdigit(static_cast<unsigned char>(word[1]));
        const char* first = word.data() + (plus ? 1 : 0);
        const auto [end, ec] = std::from_chars(first, word.data() + word.size(), i);
        // The whole word must be used up. For 2.5 the conversion stops at the dot, so the word
        // goes on to the decimal parser, as does an integer too large for long long.
        if (ec == std::errc() && end == word.data() + word.size()) {
            out.push_back(LispAtom::ofInt(i));
            return true;
        }
        if (auto d = text::parseDecimal(word)) {
            out.push_back(LispAtom::ofReal(*d));
            return true;
        }
        m_error = "Unknown value \"" + text::escapeControls(word) +
                  "\" (symbols are not evaluated here).";
        return false;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    std::string m_error;
};

std::string formatReal(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string s = buf;
    // %.6g prints a whole value without a point, so 2 becomes 2.0 here and still reads as a real.
    // Text with a point or exponent is left alone, as are inf and nan, which the n catches.
    if (s.find_first_of(".eEn") == std::string::npos)
        s += ".0";
    return s;
}

} // namespace

bool LispFunctions::define(std::string_view name, int code, void* module)
{
    if (name.empty() || code < 0)
        return false;
    // The key is lower case while the definition keeps the name as given. An existing entry is
    // overwritten, its code and module included.
    m_defs[key(name)] = Definition{std::string(name), code, module};
    return true;
}

bool LispFunctions::undefine(std::string_view name)
{
    return m_defs.erase(key(name)) != 0;
}

void LispFunctions::removeModule(void* module)
{
    // erase hands back the next iterator, because the erased one can no longer be advanced.
    for (auto it = m_defs.begin(); it != m_defs.end();)
        it = it->second.module == module ? m_defs.erase(it) : std::next(it);
}

// The pointer leads into the map: it stays valid until that entry is erased, and a redefinition
// changes what it shows.
const LispFunctions::Definition* LispFunctions::find(std::string_view name) const
{
    auto it = m_defs.find(key(name));
    return it == m_defs.end() ? nullptr : &it->second;
}

// The names keep their given spelling but come in the order of their lower-case keys.
std::vector<std::string> LispFunctions::names() const
{
    std::vector<std::string> out;
    for (const auto& [k, def] : m_defs)
        out.push_back(def.name);
    return out;
}

void LispFunctions::beginCall(int code, LispList args)
{
    m_code = code;
    m_args = std::move(args);
    // Clearing the last call's result and flag lets hasResult() tell a function that set nothing
    // from one that set an empty list.
    m_result.clear();
    m_hasResult = false;
}

void LispFunctions::setResult(LispList result)
{
    m_result = std::move(result);
    m_hasResult = true;
}

tvx::Result<LispCall> LispFunctions::parseCall(std::string_view expression)
{
    return CallParser(expression).parse();
}

std::string LispFunctions::format(const LispList& value)
{
    if (value.empty())
        return "nil";
    std::string out;
    // Tells whether the next item needs a blank before it. It is false at the start and after an
    // opening parenthesis, so ListBegin, 1, 2, ListEnd prints as (1 2).
    bool needBlank = false;
    for (const LispAtom& a : value) {
        if (a.kind == LispAtom::Kind::ListEnd) {
            out += ')';
            needBlank = true;
            continue;
        }
        if (needBlank)
            out += ' ';
        needBlank = true;
        switch (a.kind) {
        case LispAtom::Kind::Nil:
            out += "nil";
            break;
        case LispAtom::Kind::T:
            out += "T";
            break;
        case LispAtom::Kind::Int:
            out += std::to_string(a.integer);
            break;
        case LispAtom::Kind::Real:
            out += formatReal(a.real);
            break;
        case LispAtom::Kind::String:
            out += '"';
            out += a.text;
            out += '"';
            break;
        case LispAtom::Kind::Point:
            out += '(';
            out += formatReal(a.point.x);
            out += ' ';
            out += formatReal(a.point.y);
            out += ' ';
            out += formatReal(a.point.z);
            out += ')';
            break;
        case LispAtom::Kind::ListBegin:
            out += '(';
            needBlank = false;
            break;
        // Not reached, since the loop handles ListEnd before the switch; the case keeps the enum
        // fully covered.
        case LispAtom::Kind::ListEnd:
            break;
        }
    }
    return out;
}

} // namespace host::editor
