// The text and XML forms of node trees: parsing with line-numbered errors, and writing.
#include "platform/basekit/internal/TreeText.h"

#include "platform/Escapes.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/internal/Numbers.h"
#include "platform/host/dxf/AtomicFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace basekit {
namespace {

// The mark is matched as raw bytes and dropped before the first line is split off; left in place
// it would stand before the root's "<" and make that line look like a leaf.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Writes what unescape reads back. A name gets a backslash before each mark that would end it or
// change how its line is read; a value has no such marks after its "=", so the name "a=b" becomes
// "a\=b" while the value "a=b" stays as it is. Line breaks and tabs are escaped in both, as a raw
// break would split the line in two.
void escapeInto(std::string& out, std::string_view text, bool isName)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '<':
        case '>':
        case '=':
        case '#':
        case '@':
        case '/':
            if (isName)
                out += '\\';
            out += c;
            break;
        case ' ':
            // Indentation is stripped on reading: a name's leading blank must survive it.
            out += (isName && i == 0) ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
}

// Thrown by the line helpers and caught in parseTreeText, which puts the line number in front; the
// helpers need not know which line they are reading.
struct ParseError {
    std::string message;
};

// What a name or value may escape: the backslash, line breaks and tab, a blank (a name's leading
// one, which indentation stripping would eat), and the marks that end a name.
constexpr tvx::EscapeSet kEscapes{"\\nrts<>=#@/", "\\\n\r\t <>=#@/"};

// Reads escaped text from `line` at `pos` up to the first unescaped character of `stops`
// (or the end); `pos` is left on that character.
std::string unescape(std::string_view line, std::size_t& pos, std::string_view stops)
{
    auto text = tvx::unescapeUntil(line, pos, stops, kEscapes);
    if (text)
        return std::move(*text);
    // The tree is read line by line: a text that ends in a backslash is a line that does.
    if (text.error().code == static_cast<int>(tvx::EscapeError::Truncated))
        throw ParseError{"backslash at the end of the line"};
    throw ParseError{text.error().message};
}

// Reads the name of a node's head (`start` 1, after "<") or end (`start` 2, after "</"). An
// escaped "\>" belongs to the name and does not end it.
std::string tagName(std::string_view line, std::size_t start)
{
    std::size_t pos = start;
    std::string name = unescape(line, pos, ">");
    if (pos >= line.size())
        throw ParseError{"\">\" missing"};
    // The ">" must be the last character of the line. Only leading blanks are stripped by the
    // caller, so even a blank after it is refused.
    if (pos + 1 != line.size())
        throw ParseError{"text after \">\""};
    return name;
}

// Takes a leaf line apart from left to right: name, optional type mark "#i" or "#d", optional flag
// "@", then "=" and the value. `width#d@=2.5` gives the name "width", the type Double, the flag
// set and the value "2.5". Nothing is added to the node unless the whole line is good.
void parseLeaf(std::string_view line, CNode& node)
{
    std::size_t pos = 0;
    std::string name = unescape(line, pos, "#@=");
    LeafType type = LeafType::Text;
    bool flag = false;
    if (pos < line.size() && line[pos] == '#') {
        if (pos + 1 < line.size() && line[pos + 1] == 'i')
            type = LeafType::Int;
        else if (pos + 1 < line.size() && line[pos + 1] == 'd')
            type = LeafType::Double;
        else
            throw ParseError{"unknown type mark after \"" + name + "\""};
        pos += 2;
    }
    // The flag comes after the type mark, the order writeTreeText uses. In "a@#i=1" the "#" stands
    // where "=" is expected and the line is refused.
    if (pos < line.size() && line[pos] == '@') {
        flag = true;
        ++pos;
    }
    if (pos >= line.size() || line[pos] != '=')
        throw ParseError{"\"=\" missing after leaf name \"" + name + "\""};
    ++pos;
    const std::string value = unescape(line, pos, "");
    // The conversions only check the value here; their result is thrown away and the leaf is given
    // the text as it was read. Being strict, they refuse "12mm" for either number type, and "2.5"
    // for a whole number.
    if (type == LeafType::Int && !textToInt(value, true))
        throw ParseError{"leaf \"" + name + "\" is no whole number: \"" + value + "\""};
    if (type == LeafType::Double && !textToDouble(value, true))
        throw ParseError{"leaf \"" + name + "\" is no number: \"" + value + "\""};
    node.AddLeaf(std::make_unique<CLeaf>(CString(name), CString(value), type, flag));
}

// Line breaks and tabs are written as character references because an XML reader turns raw ones
// inside an attribute value into blanks.
void appendXmlEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out += c;
        }
    }
}

// Decides whether a leaf can be an attribute of its node's element. "name" is refused because the
// element already carries that attribute, and XML forbids the same one twice. Bytes from 0x80
// count as letters, so UTF-8 names pass without being decoded. Digits, "-" and "." may not come
// first: "a1" passes, "1a" does not.
bool isXmlName(std::string_view name)
{
    if (name.empty() || name == "name")
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!letter && !(i > 0 && other))
            return false;
    }
    return true;
}

const char* typeName(LeafType type)
{
    switch (type) {
    case LeafType::Int:
        return "int";
    case LeafType::Double:
        return "double";
    default:
        return "text";
    }
}

} // namespace

// Reads line by line; each line opens a node, closes one or is a leaf. Any error ends the reading,
// and the caller gets the error instead of a partly built tree.
tvx::Result<std::unique_ptr<CNode>> parseTreeText(std::string_view text)
{
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    std::unique_ptr<CNode> root;
    // The path from the root to the innermost node not yet closed. New children and leaves go to
    // its last entry, and a closing line must name that entry.
    std::vector<CNode*> open;
    bool rootClosed = false;
    int lineNo = 0;
    std::size_t start = 0;
    try {
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            // For a last line without a line break this is one past the end of the text, which
            // ends the loop.
            start = end + 1;
            // Counted before blank lines are skipped, so the number in an error is the one a text
            // editor shows.
            ++lineNo;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            if (line.empty())
                continue;
            // Tested after the blank lines are passed over, so these may follow the root's end. A
            // second root node is refused here.
            if (rootClosed)
                throw ParseError{"text after the end of the root node"};
            // Has to be tested before the single "<", which would match a closing line as well.
            if (line.substr(0, 2) == "</") {
                const std::string name = tagName(line, 2);
                if (open.empty())
                    throw ParseError{"\"</" + name + ">\" closes no node"};
                if (open.back()->GetName().str() != name)
                    throw ParseError{"\"</" + name + ">\" closes \"<" +
                                     open.back()->GetName().str() + ">\""};
                open.pop_back();
                rootClosed = open.empty();
            } else if (line.front() == '<') {
                const std::string name = tagName(line, 1);
                // The root counts as the first level: with 512 nodes open, the head of a 513th is
                // refused.
                if (open.size() >= kMaxTreeDepth)
                    throw ParseError{"nodes nested deeper than " + std::to_string(kMaxTreeDepth) +
                                     " levels"};
                if (!root) {
                    root = std::make_unique<CNode>(CString(name));
                    open.push_back(root.get());
                } else {
                    open.push_back(open.back()->AddChild(CString(name)));
                }
            } else {
                if (open.empty())
                    throw ParseError{"leaf outside of a node"};
                parseLeaf(line, *open.back());
            }
        }
        // Returned rather than thrown, so this message carries no line number: a text of nothing
        // but blank lines has no line at fault. A node left open is thrown and reported with the
        // last line read.
        if (!root)
            return tvx::Error{1, "no node found"};
        if (!open.empty())
            throw ParseError{"node \"<" + open.back()->GetName().str() + ">\" is not closed"};
    } catch (const ParseError& e) {
        return tvx::Error{1, "line " + std::to_string(lineNo) + ": " + e.message};
    }
    return tvx::Result<std::unique_ptr<CNode>>(std::move(root));
}

namespace {

// Walks the tree depth first from a list of open nodes, not by recursion: a tree built in code may
// be nested deeper than any text reads, and must not exhaust the stack. `open` writes a node's
// head and leaves, `close` its end, each with the node's level.
template <class Open, class Close>
void walkTree(const CNode& root, int level, Open open, Close close)
{
    // One open node of the walk; `next` is the index of the child to visit when the walk comes
    // back to it.
    struct Pending {
        const CNode* node;
        int level;
        int next;
    };
    std::vector<Pending> stack;
    open(root, level);
    stack.push_back({&root, level, 0});
    // The top node either hands out its next child or, when none is left, is closed and taken off.
    // A root with children a and b gives: open root, open a, close a, open b, close b, close root.
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.next < top.node->GetChildCount()) {
            const CNode& child = *top.node->GetChild(top.next++);
            // Worked out before the push below, which may move the stack's storage and leave `top`
            // dangling. `child` refers to the tree, not the stack, and is not affected.
            const int childLevel = top.level + 1;
            open(child, childLevel);
            stack.push_back({&child, childLevel, 0});
        } else {
            close(*top.node, top.level);
            stack.pop_back();
        }
    }
}

} // namespace

// Appends to `out` without clearing it. `compact` leaves out the indentation only; the line breaks
// stay, as the parser needs them. Since the parser strips indentation, both forms read back alike.
// `level` is the indentation of the root, its descendants going one deeper each.
void writeTreeText(const CNode& root, std::string& out, bool compact, int level)
{
    auto indentOf = [compact](int l) {
        // A negative level counts as 0: std::string takes an unsigned count and would be asked for
        // a huge one.
        return compact ? std::string() : std::string(std::max(l, 0), '\t');
    };
    auto open = [&](const CNode& node, int l) {
        const std::string indent = indentOf(l);
        out += indent + "<";
        escapeInto(out, node.GetName().str(), true);
        out += ">\n";
        for (int i = 0; i < node.GetLeafCount(); ++i) {
            const CLeaf& leaf = *node.GetLeaf(i);
            out += indent;
            if (!compact)
                out += '\t';
            escapeInto(out, leaf.GetName().str(), true);
            // The marks follow the name in the order parseLeaf expects: "#i" or "#d", then "@". A
            // text leaf has no type mark, which the parser reads as text.
            if (leaf.GetType() == LeafType::Int)
                out += "#i";
            else if (leaf.GetType() == LeafType::Double)
                out += "#d";
            if (leaf.GetFlag())
                out += '@';
            out += '=';
            escapeInto(out, leaf.value(), false);
            out += '\n';
        }
    };
    auto close = [&](const CNode& node, int l) {
        out += indentOf(l) + "</";
        escapeInto(out, node.GetName().str(), true);
        out += ">\n";
    };
    walkTree(root, level, open, close);
}

// Appends the tree as nested node elements, two blanks per level. A node "door" with a flagged
// leaf "id" of value 7 and nothing else becomes `<node name="door" id="7"/>`.
void writeTreeXml(const CNode& root, std::string& out, int level)
{
    // A node without elements or children closes in its head; its end then writes nothing.
    auto isEmpty = [](const CNode& node) {
        // Asked both when a node is opened and when it is closed, so the two agree on whether
        // there is an end tag. Its test of the leaves must stay the same as the one that sorts out
        // attributes below; otherwise leaves could be lost or tags left unbalanced.
        if (node.GetChildCount() > 0)
            return false;
        for (int i = 0; i < node.GetLeafCount(); ++i) {
            const CLeaf* leaf = node.GetLeaf(i);
            if (!leaf->GetFlag() || !isXmlName(leaf->GetName().str()))
                return false;
        }
        return true;
    };
    auto open = [&](const CNode& node, int l) {
        const std::string indent(std::max(l, 0) * 2, ' ');
        out += indent + "<node name=\"";
        appendXmlEscaped(out, node.GetName().str());
        out += '"';
        // Marked leaves are attributes of their node where their name allows it.
        std::vector<const CLeaf*> elements;
        for (int i = 0; i < node.GetLeafCount(); ++i) {
            const CLeaf* leaf = node.GetLeaf(i);
            if (leaf->GetFlag() && isXmlName(leaf->GetName().str())) {
                // The name needs no escaping, as isXmlName lets no character through that has a
                // meaning in a tag. An attribute has no place for the type, so only leaves written
                // as elements keep theirs.
                out += ' ' + leaf->GetName().str() + "=\"";
                appendXmlEscaped(out, leaf->value());
                out += '"';
            } else {
                elements.push_back(leaf);
            }
        }
        if (isEmpty(node)) {
            out += "/>\n";
            return;
        }
        out += ">\n";
        for (const CLeaf* leaf : elements) {
            out += indent + "  <leaf name=\"";
            appendXmlEscaped(out, leaf->GetName().str());
            out += "\" type=\"";
            out += typeName(leaf->GetType());
            out += "\">";
            appendXmlEscaped(out, leaf->value());
            out += "</leaf>\n";
        }
    };
    auto close = [&](const CNode& node, int l) {
        if (!isEmpty(node))
            out += std::string(std::max(l, 0) * 2, ' ') + "</node>\n";
    };
    walkTree(root, level, open, close);
}

// Opened in binary mode so that line ends arrive unchanged; parseTreeText drops the "\r" itself.
tvx::Result<std::string> readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return tvx::Error{2, "cannot open \"" + path + "\""};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Only the input stream is asked. Copying an empty file sets the fail state of `buffer`, not
    // of `in`, so an empty file gives an empty text and no error.
    if (in.bad())
        return tvx::Error{2, "cannot read \"" + path + "\""};
    return buffer.str();
}

tvx::Status writeTextFile(const std::string& path, std::string_view text, bool append)
{
    namespace fs = std::filesystem;
    // Replaced whole, an appended tree with what was there before it: a write that fails (or is
    // killed) keeps the file that was there.
    std::string content;
    std::error_code ec;
    // Appending to a file that is not there yet starts from nothing and is no error. The old
    // content is held in memory as a whole, so the cost of an append grows with the file.
    if (append && fs::exists(path, ec)) {
        tvx::Result<std::string> before = readTextFile(path);
        // Wrapped again so that a failure here has the code 3 like a failed write, not the 2 of
        // readTextFile.
        if (!before)
            return tvx::Error{3, before.error().message};
        content = std::move(*before);
    }
    content.append(text);
    if (const tvx::Status written = host::dxf::writeFileAtomically(fs::path(path), content);
        !written)
        return tvx::Error{3, written.error().message};
    return tvx::success();
}

} // namespace basekit
