// The .lin text format.
#include "platform/host/db/LinFile.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/SymbolTable.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

namespace host::db {

namespace {

// Reads linetype definitions from .lin text and adds them to a drawing's linetype table. The text
// is parsed line by line: a header line opens a definition, and the pattern line after it is split
// into fields that become dashes, with bracketed elements attached to the dash before them. The
// small helpers work on views into the caller's text, so that text must outlive what they return.
// Loading parses the whole file before it opens the table, so a syntax error anywhere leaves the
// database unchanged.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Accepts a field only if the number fills it after trimming: "+.5" gives 0.5, while "0.5x" and an
// empty field give no value.
std::optional<double> number(std::string_view s)
{
    s = trim(s);
    if (s.empty())
        return std::nullopt;
    // from_chars rejects a leading '+' and accepts ".5" and "-.2" as the files write them.
    if (s.front() == '+')
        s.remove_prefix(1);
    double v = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// An angle with an optional unit suffix: d degrees (default), r radians, g grads.
std::optional<double> angle(std::string_view s)
{
    s = trim(s);
    // Degrees are the default, so "90", "90d" and "100g" all give about 1.5708, and "1.5r" stays
    // 1.5.
    double factor = M_PI / 180.0;
    if (!s.empty()) {
        char unit = static_cast<char>(std::tolower(static_cast<unsigned char>(s.back())));
        if (unit == 'd' || unit == 'r' || unit == 'g') {
            factor = unit == 'r' ? 1.0 : unit == 'g' ? M_PI / 200.0 : factor;
            s.remove_suffix(1);
        }
    }
    std::optional<double> v = number(s);
    if (!v)
        return std::nullopt;
    return *v * factor;
}

// Splits at commas outside brackets and quotes.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> out;
    // Commas count only at depth 0 and outside quotes, so A,.5,["GAS",STD,S=.1],-.2 gives four
    // fields and the bracketed element stays whole.
    int depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '[')
            ++depth;
        else if (!quoted && c == ']')
            --depth;
        else if (!quoted && depth == 0 && c == ',') {
            out.push_back(trim(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The rest after the last comma is added even when empty, so the result has at least one
    // field, and a trailing comma yields an empty one that later fails as a dash length.
    out.push_back(trim(line.substr(start)));
    return out;
}

tvx::Error lineError(int lineNo, const std::string& what)
{
    return dbError(ErrorStatus::InvalidFile, "line " + std::to_string(lineNo) + ": " + what);
}

// Turns one bracketed field into a dash that has everything but its length, which the caller fills
// in. On failure it returns no value and puts the reason in `problem`, to which the caller adds
// the line number.
std::optional<LinetypeDash> complexElement(std::string_view field, std::string& problem)
{
    // The caller has checked both brackets. They must come off before splitting, since commas
    // inside them would otherwise be at depth 1 and split nothing.
    std::string_view inner = field.substr(1, field.size() - 2);
    std::vector<std::string_view> parts = splitFields(inner);
    if (parts.size() < 2) {
        problem = "an element needs a text or shape and a style or file";
        return std::nullopt;
    }
    LinetypeDash dash;
    std::string_view first = parts[0];
    // The size check keeps a single quote character from counting as both the opening and the
    // closing one. Quoted text sets bit 2 of the type, an unquoted shape name sets bit 4.
    if (first.size() >= 2 && first.front() == '"' && first.back() == '"') {
        dash.complexType = 2;
        dash.text = std::string(first.substr(1, first.size() - 2));
    } else {
        dash.complexType = 4;
        dash.text = std::string(first);
    }
    dash.styleName = std::string(parts[1]);
    for (std::size_t i = 2; i < parts.size(); ++i) {
        std::string_view p = parts[i];
        std::size_t eq = p.find('=');
        if (eq == std::string_view::npos) {
            problem = "element parameter without '='";
            return std::nullopt;
        }
        char key = static_cast<char>(
            std::toupper(static_cast<unsigned char>(trim(p.substr(0, eq)).front())));
        std::string_view value = p.substr(eq + 1);
        // The key must be known before the value is read, because only the rotation keys take a
        // unit suffix.
        std::optional<double> v =
            (key == 'R' || key == 'A' || key == 'U') ? angle(value) : number(value);
        if (!v) {
            problem = "bad number in element parameter";
            return std::nullopt;
        }
        switch (key) {
        case 'S':
            dash.scale = *v;
            break;
        case 'R':
        case 'U':
            dash.rotation = *v;
            break;
        case 'A':
            dash.rotation = *v;
            // Added to the text or shape bit rather than replacing it: a text element with A= ends
            // as 3, a shape as 5. The rotation is stored in the same field as for R= and U=, so
            // the last of these given wins.
            dash.complexType |= 1;
            break;
        case 'X':
            dash.offsetX = *v;
            break;
        case 'Y':
            dash.offsetY = *v;
            break;
        default:
            problem = "unknown element parameter";
            return std::nullopt;
        }
    }
    return dash;
}

} // namespace

tvx::Result<std::vector<LinetypeDefinition>> parseLinText(std::string_view text)
{
    std::vector<LinetypeDefinition> out;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    // True between a header and its pattern line. While it is true `out` is not empty, which the
    // uses of out.back() below rely on.
    bool expectPattern = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string_view line = trim(raw);
        // A UTF-8 byte order mark can only stand at the very start; left in place, it would hide
        // the '*' or ';' that decides the kind of line.
        if (lineNo == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
            line = trim(line.substr(3));
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '*') {
            if (expectPattern)
                return lineError(lineNo,
                                 "linetype \"" + out.back().name + "\" has no pattern line");
            std::size_t comma = line.find(',');
            LinetypeDefinition def;
            // For "*DASHED,Dashed line" the comma is at 7, so six characters from position 1 make
            // the name. Without a comma the rest of the line is the name and the description stays
            // empty. Both are copied, since `raw` is overwritten by the next line.
            def.name = std::string(trim(line.substr(
                1, comma == std::string_view::npos ? std::string_view::npos : comma - 1)));
            if (comma != std::string_view::npos)
                def.description = std::string(trim(line.substr(comma + 1)));
            if (def.name.empty())
                return lineError(lineNo, "linetype without name");
            out.push_back(std::move(def));
            expectPattern = true;
            continue;
        }
        if (!expectPattern)
            return lineError(lineNo, "pattern line without a linetype header");
        std::vector<std::string_view> fields = splitFields(line);
        if (fields.empty() || (fields[0] != "A" && fields[0] != "a"))
            return lineError(lineNo, "only alignment A is known");
        for (std::size_t i = 1; i < fields.size(); ++i) {
            std::string_view f = fields[i];
            if (f.size() >= 2 && f.front() == '[' && f.back() == ']') {
                std::string problem;
                std::optional<LinetypeDash> element = complexElement(f, problem);
                if (!element)
                    return lineError(lineNo, problem);
                // The element sits on the dash before it, which it shares the position of.
                if (out.back().dashes.empty())
                    return lineError(lineNo, "an element must follow a dash");
                // The element takes over the length of the dash it replaces, so the count of
                // dashes does not grow: A,.5,-.2,["GAS",STD],-.25 gives three dashes, the text on
                // the one of length -.2.
                element->length = out.back().dashes.back().length;
                out.back().dashes.back() = *element;
                continue;
            }
            std::optional<double> v = number(f);
            if (!v)
                return lineError(lineNo, "bad dash length \"" + std::string(f) + "\"");
            LinetypeDash dash;
            dash.length = *v;
            out.back().dashes.push_back(dash);
        }
        // One pattern line completes a definition; a second one in a row is refused as lacking a
        // header.
        expectPattern = false;
    }
    // A header at the end of the text has no following line to expose it, so it is caught here.
    if (expectPattern)
        return lineError(lineNo, "linetype \"" + out.back().name + "\" has no pattern line");
    return out;
}

tvx::Status loadLinetypeFile(Database& db, std::string_view name, const std::string& path)
{
    // Binary mode may leave a carriage return at the end of each line; the parser trims it off as
    // white space.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return dbError(ErrorStatus::FileNotFound, "cannot read " + path);
    std::ostringstream content;
    content << file.rdbuf();
    tvx::Result<std::vector<LinetypeDefinition>> defs = parseLinText(content.str());
    if (!defs)
        return dbError(ErrorStatus::InvalidFile, path + ": " + defs.error().message);

    bool all = name == "*";
    // Asking for one loaded linetype by name is an error, whereas "*" skips those already present
    // in the loop below.
    if (!all && !db.findLinetype(name).isNull())
        return dbError(ErrorStatus::DuplicateKey,
                       "linetype " + quoted(name) + " is loaded already");
    ObjectPtr<SymbolTable> table(db.linetypeTableId(), OpenMode::ForWrite);
    if (!table)
        return table.status();
    bool found = false;
    for (LinetypeDefinition& def : *defs) {
        if (!all && upperKey(def.name) != upperKey(name))
            continue;
        // Set before the check for loaded ones, so "*" succeeds when every definition is present
        // already. A file without definitions ends in the KeyNotFound below, also for "*".
        found = true;
        if (!db.findLinetype(def.name).isNull())
            continue;
        // Only text elements (bit 2) have their style name looked up in this database; shape
        // elements keep just the name.
        for (LinetypeDash& dash : def.dashes)
            if (dash.complexType & 2)
                dash.style = db.findTextStyle(dash.styleName);
        auto record = std::make_unique<LinetypeTableRecord>(def.name);
        record->setComments(def.description);
        record->setDashes(def.dashes);
        // The table takes ownership of the record. A failure here ends the load, but records added
        // earlier in the loop are not taken back by this function.
        if (tvx::Result<ObjectId> added = table->add(std::move(record)); !added)
            return added.error();
        if (!all)
            break;
    }
    if (!found)
        return dbError(ErrorStatus::KeyNotFound,
                       "linetype " + quoted(name) + " is not defined in " + path);
    return tvx::success();
}

} // namespace host::db
