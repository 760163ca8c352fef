// The dialog classes of the suite found in its source tree, and the dialogs a script types.
#include "tests/e2e/DialogClasses.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace dialog_classes {
namespace {

namespace fs = std::filesystem;

// A source file larger than this is no source of the suite; it is not read.
constexpr std::uintmax_t kLargestSource = 4 * 1024 * 1024;

bool isIdentChar(char c)
{
    // The cast matters because std::isalnum is undefined for negative values, and a byte of UTF-8
    // text is negative where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The text without its comments; string and character literals stay as they are.
std::string withoutComments(const std::string& text)
{
    std::string out;
    // Later positions, such as bodyBegin in Declared, index this shortened text and not the file
    // on disk.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            // The newline itself is kept, so the words of two lines never join where a comment
            // stood between them.
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            out += ' ';
        } else if (c == '"' || c == '\'') {
            out += c;
            ++i;
            // A literal ends at its own quote or at the end of the line, so a lone apostrophe, as
            // in 1'000, affects no more than the rest of its line.
            while (i < text.size() && text[i] != c && text[i] != '\n') {
                // An escaped character is copied together with its backslash, so \" does not end
                // the literal.
                if (text[i] == '\\' && i + 1 < text.size())
                    out += text[i++];
                out += text[i++];
            }
            if (i < text.size())
                out += text[i++];
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string trim(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    // Blank input must leave here, since substr would throw on a start of npos.
    if (a == std::string::npos)
        return "";
    const std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The identifier that ends at `end` (exclusive), or "".
std::string identifierBefore(const std::string& text, std::size_t end)
{
    // An `end` of 0 gives "". classesDeclared relies on that: where find_last_not_of finds
    // nothing, npos + 1 wraps round to 0.
    std::size_t begin = end;
    while (begin > 0 && isIdentChar(text[begin - 1]))
        --begin;
    return text.substr(begin, end - begin);
}

// The result may be text.size(), so callers compare it with the size before they index.
std::size_t skipSpaces(const std::string& text, std::size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// The closing bracket matching the opening one at `open`, or npos.
std::size_t matching(const std::string& text, std::size_t open, char opening, char closing)
{
    // `open` must stand on the opening bracket, which raises the depth to 1. For "(a(b)c)" the
    // depth runs 1, 2, 1, 0, and the last position is returned.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '"') {
            i = text.find('"', i + 1);
            // Here i is npos, so a string left open reads the same to callers as a missing
            // bracket.
            if (i == std::string::npos)
                return i;
        } else if (text[i] == opening) {
            ++depth;
        } else if (text[i] == closing && --depth == 0) {
            return i;
        }
    }
    return std::string::npos;
}

// The string literals of a piece of source, as written (escapes left alone).
std::vector<std::string> literalsIn(const std::string& text)
{
    std::vector<std::string> found;
    for (std::size_t i = text.find('"'); i != std::string::npos; i = text.find('"', i + 1)) {
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != '"') {
            // The backslash and the character behind it are passed over together, so the text a\"b
            // stays one literal.
            if (text[end] == '\\')
                ++end;
            ++end;
        }
        // A literal cut off by the end of the text is dropped. Callers pass cut-out pieces of a
        // file, so this does happen.
        if (end >= text.size())
            break;
        found.push_back(text.substr(i + 1, end - i - 1));
        // Continuing from the closing quote makes the next search find a new opening quote, not
        // the closing one again.
        i = end;
    }
    return found;
}

// The last name of a base as written: "public basekit::CDialogExt" -> "CDialogExt".
std::string baseName(std::string base)
{
    base = trim(base);
    // Each word carries its trailing space, so a name such as publicThing stays whole. The inner
    // loop erases every occurrence, which handles "virtual public X" and "public virtual X" alike.
    for (const char* word : {"public ", "protected ", "private ", "virtual "})
        for (std::size_t at; (at = base.find(word)) != std::string::npos;)
            base.erase(at, std::string(word).size());
    // Template arguments go before the search for "::". Otherwise "Base<ns::T>" would give "T>"
    // instead of "Base".
    if (const std::size_t angle = base.find('<'); angle != std::string::npos)
        base.erase(angle);
    // Trimmed again because "Base <T>" leaves a space behind the name once the arguments are gone.
    base = trim(base);
    if (const std::size_t colons = base.rfind("::"); colons != std::string::npos)
        base.erase(0, colons + 2);
    return base;
}

// Positions refer to Source::text, which has lost its comments. bodyBegin is the opening brace;
// bodyEnd is the matching brace, or the text's size where none matches.
struct Declared {
    std::string name;
    std::vector<std::string> bases;
    std::size_t bodyBegin = 0, bodyEnd = 0; // the class body in the file's text
};

// Every class or struct with bases declared in the text.
std::vector<Declared> classesDeclared(const std::string& text)
{
    // Filled keyword by keyword, so structs follow all the classes and the list is not in text
    // order. ownerAt therefore compares positions itself.
    std::vector<Declared> found;
    for (const char* keyword : {"class", "struct"}) {
        const std::string word = keyword;
        for (std::size_t at = text.find(word); at != std::string::npos;
             at = text.find(word, at + 1)) {
            // The keyword must stand as a whole word; "subclass" and "classes" contain it but
            // declare nothing.
            if ((at > 0 && isIdentChar(text[at - 1])) ||
                (at + word.size() < text.size() && isIdentChar(text[at + word.size()])))
                continue;
            // "class X final : bases {", "class EXPORT X : bases {"; not "enum class", not a
            // template parameter, not a forward declaration.
            const std::size_t head = text.find_first_of(":{;<>(),=", at + word.size());
            // The first of these marks decides: "class X;" stops at ';', "template <class T>" at
            // '>' and "class X {" at '{', and each is passed over. Only a single colon, the start
            // of a base list, goes on.
            if (head == std::string::npos || text[head] != ':' || text.compare(head, 2, "::") == 0)
                continue;
            // The name is the word right before the colon, so in "class EXPORT X : B" the macro is
            // left aside and X is taken.
            std::string name =
                identifierBefore(text, text.find_last_not_of(" \t\r\n", head - 1) + 1);
            // With "class X final : B" the word before the colon is "final", so the search steps
            // back over it to X.
            if (name == "final")
                name = identifierBefore(
                    text, text.find_last_not_of(" \t\r\n", text.rfind("final", head) - 1) + 1);
            if (name.empty())
                continue;
            const std::size_t open = text.find('{', head);
            // The body's brace must come before the next semicolon. A text without a further ';'
            // passes, because npos compares greater than `open`.
            if (open == std::string::npos || text.find(';', head) < open)
                continue;
            Declared d;
            d.name = name;
            // Split the bases at the commas outside angle brackets.
            int depth = 0;
            std::string current;
            for (std::size_t i = head + 1; i < open; ++i) {
                const char c = text[i];
                // Commas count only at depth 0: "public A<B, C>, public D" gives the two bases A
                // and D, not three.
                depth += c == '<' ? 1 : c == '>' ? -1 : 0;
                if (c == ',' && depth == 0) {
                    d.bases.push_back(baseName(current));
                    current.clear();
                } else {
                    current += c;
                }
            }
            // No comma follows the last base, so it is added after the loop.
            d.bases.push_back(baseName(current));
            d.bodyBegin = open;
            d.bodyEnd = matching(text, open, '{', '}');
            // A body whose end is not found reaches to the end of the text, so ownerAt can still
            // place positions in it.
            if (d.bodyEnd == std::string::npos)
                d.bodyEnd = text.size();
            found.push_back(std::move(d));
        }
    }
    return found;
}

// `suite` tells the suite's own files from those read only for their bases; the second kind gives
// links in the chain of bases but no dialogs.
struct Source {
    fs::path path; // relative to the root
    std::string text;
    bool suite = false;
};

std::vector<Source> readSources(const fs::path& root, const std::vector<std::string>& folders,
                                bool suite)
{
    std::vector<Source> sources;
    for (const std::string& folder : folders) {
        // A folder that cannot be opened sets the error at once and adds no sources, without a
        // message. A failed step ends the walk of that folder only, as the next one starts with a
        // fresh error.
        std::error_code error;
        for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end;
             it.increment(error)) {
            const fs::path& p = it->path();
            if (!it->is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp"))
                continue;
            if (it->file_size() > kLargestSource)
                continue;
            std::ifstream in(p, std::ios::binary);
            // The extra parentheses around the first iterator are needed; without them the line
            // would declare a function.
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            sources.push_back({fs::relative(p, root), withoutComments(text), suite});
        }
    }
    // Directory order is unspecified. Sorting by path makes runs repeatable, above all the choice
    // of file for a class declared twice.
    std::sort(sources.begin(), sources.end(),
              [](const Source& a, const Source& b) { return a.path < b.path; });
    return sources;
}

// Where the member definitions of dialog classes begin in a file ("C::C(...) :" or
// "R C::f(...) const {"), in order, with their class.
std::vector<std::pair<std::size_t, std::string>>
definitionsIn(const std::string& text, const std::map<std::string, DialogClass>& dialogs)
{
    std::vector<std::pair<std::size_t, std::string>> found;
    for (std::size_t colons = text.find("::"); colons != std::string::npos;
         colons = text.find("::", colons + 2)) {
        // In "ns::C::f(" the first "::" has ns before it and is passed over; the second has C and
        // is examined.
        const std::string cls = identifierBefore(text, colons);
        if (!dialogs.count(cls))
            continue;
        std::size_t after = colons + 2;
        if (after < text.size() && text[after] == '~')
            ++after;
        std::size_t end = after;
        while (end < text.size() && isIdentChar(text[end]))
            ++end;
        const std::size_t open = skipSpaces(text, end);
        // An empty name or one without a parenthesis behind it, such as a constant C::kMax, is no
        // member function.
        if (end == after || open >= text.size() || text[open] != '(')
            continue;
        const std::size_t close = matching(text, open, '(', ')');
        if (close == std::string::npos)
            continue;
        std::size_t next = skipSpaces(text, close + 1);
        while (next < text.size() && isIdentChar(text[next])) { // const, override
            while (next < text.size() && isIdentChar(text[next]))
                ++next;
            next = skipSpaces(text, next);
        }
        // A body or an initialiser list marks a definition, while a call such as "C::f();" ends in
        // ';' and is left out. Entries arrive in rising position, the order that lower_bound in
        // ownerAt depends on.
        if (next < text.size() && (text[next] == '{' || text[next] == ':'))
            found.emplace_back(colons, cls);
    }
    return found;
}

// The dialog class whose member definition or body holds the position: the last definition
// begun before it, or a class body around it that begins later.
std::string ownerAt(std::size_t at, const std::vector<std::pair<std::size_t, std::string>>& defs,
                    const std::vector<Declared>& declared,
                    const std::map<std::string, DialogClass>& dialogs)
{
    std::string owner;
    std::size_t best = 0;
    // The empty string sorts before any class name, so the entry before `after` begins strictly
    // before `at`.
    auto after = std::lower_bound(defs.begin(), defs.end(), std::make_pair(at, std::string()));
    if (after != defs.begin()) {
        best = std::prev(after)->first;
        owner = std::prev(after)->second;
    }
    // The innermost or latest start wins. With a definition at 100 and a class body from 300 to
    // 500, position 400 belongs to the body; position 600 lies outside it and stays with the
    // definition. An empty result means no dialog class owns the position.
    for (const Declared& d : declared)
        if (d.bodyBegin < at && at < d.bodyEnd && d.bodyBegin >= best && dialogs.count(d.name)) {
            best = d.bodyBegin;
            owner = d.name;
        }
    return owner;
}

} // namespace

std::map<std::string, DialogClass> findDialogClasses(const fs::path& root,
                                                     const std::vector<std::string>& suiteFolders,
                                                     const std::vector<std::string>& baseFolders)
{
    // The work runs in passes that need each other's results: read the files, collect the bases,
    // grow the family, and only then look for names and literals, since those searches recognise
    // nothing but classes already in `dialogs`.
    std::vector<Source> sources = readSources(root, suiteFolders, true);
    for (Source& s : readSources(root, baseFolders, false))
        sources.push_back(std::move(s));

    // Every declared class with its bases; the suite's own with where they stand.
    std::map<std::string, std::set<std::string>> bases;
    std::map<std::string, fs::path> suiteDeclared;
    // Parallel to `sources`: entry i holds the declarations of source i, kept for ownerAt below.
    std::vector<std::vector<Declared>> declaredIn(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        declaredIn[i] = classesDeclared(sources[i].text);
        for (const Declared& d : declaredIn[i]) {
            // Classes are known by their last name alone, so equal names from different namespaces
            // or files pool their bases.
            bases[d.name].insert(d.bases.begin(), d.bases.end());
            // emplace keeps the first entry, so a class declared in several files stands under the
            // first path in sorted order.
            if (sources[i].suite)
                suiteDeclared.emplace(d.name, sources[i].path);
        }
    }
    // The dialog family: the headless dialog base and everything that derives from it.
    std::set<std::string> family = {"CDialog"};
    // One pass is not enough, because the map runs by name. With CA : CB and CB : CDialog, the
    // first pass adds CB, the second CA, and the third adds nothing and ends the loop. Names are
    // only ever added, so it must end.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, its] : bases)
            if (!family.count(name) && std::any_of(its.begin(), its.end(), [&](const auto& b) {
                    return family.count(b) != 0;
                }))
                grew = family.insert(name).second;
    }
    std::map<std::string, DialogClass> dialogs;
    // Platform classes may link a chain to CDialog but get no entry here. A class's own name is
    // its first script name.
    for (const auto& [name, file] : suiteDeclared)
        if (family.count(name))
            dialogs[name] = {name, file, {name}, {}};

    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i].suite)
            continue;
        const std::string& text = sources[i].text;
        const auto defs = definitionsIn(text, dialogs);
        // The name the class's code gives it: setDialogName("..."), or a dialogName() override
        // returning a literal.
        for (const char* call : {"setDialogName(\"", "dialogName() const override { return \""})
            for (std::size_t at = text.find(call); at != std::string::npos;
                 at = text.find(call, at + 1)) {
                // Both search strings end in the opening quote. setDialogName(" has 15 characters,
                // so a match at 100 puts the quote at 114.
                const std::size_t quote = at + std::string(call).size() - 1;
                // Only 200 characters are looked at; a name whose closing quote lies beyond them
                // is not taken.
                const std::vector<std::string> lits = literalsIn(text.substr(quote, 200));
                const std::string owner = ownerAt(at, defs, declaredIn[i], dialogs);
                // The owner check also protects the map: operator[] with an empty name would add a
                // nameless dialog.
                if (!lits.empty() && !owner.empty())
                    dialogs[owner].scriptNames.insert(lits.front());
            }
        // A name handed to a base's constructor: the literals of a dialog class's constructor
        // initialiser list ("C::C(...) : Base(id, \"DlgName\", ...)").
        for (const auto& [name, dialog] : dialogs) {
            const std::string definition = name + "::" + name + "(";
            for (std::size_t at = text.find(definition); at != std::string::npos;
                 at = text.find(definition, at + 1)) {
                // Passes over a longer identifier that merely ends in this class's name.
                if (at > 0 && isIdentChar(text[at - 1]))
                    continue;
                const std::size_t close = matching(text, at + definition.size() - 1, '(', ')');
                if (close == std::string::npos)
                    continue;
                const std::size_t next = skipSpaces(text, close + 1);
                // A constructor without an initialiser list hands no name to a base.
                if (next >= text.size() || text[next] != ':')
                    continue;
                // The list is read up to the first '{'. Where there is none, body - next is a huge
                // count, which substr cuts to the rest of the text.
                const std::size_t body = text.find('{', next);
                // Unlike the searches around it, this one takes every literal, not just the first.
                // The key already exists, so writing through the map during the loop adds no
                // element and leaves the iteration valid.
                for (const std::string& lit : literalsIn(text.substr(next, body - next)))
                    dialogs[name].scriptNames.insert(lit);
            }
        }
        // Desktop items whose page the class is: {"Item", ..., &ns::C::CreateWnd ...} and
        // page("Item", &ns::C::CreateWnd).
        for (std::size_t at = text.find("::CreateWnd"); at != std::string::npos;
             at = text.find("::CreateWnd", at + 1)) {
            const std::string cls = identifierBefore(text, at);
            if (!dialogs.count(cls))
                continue;
            const std::size_t amp = text.rfind('&', at);
            // The nearest '{' or '(' before the '&' is taken as the start of the entry. A missing
            // '&' does no harm here, as the next condition rejects it.
            const std::size_t start = std::max(text.rfind('{', amp), text.rfind('(', amp));
            // A '}' or ';' between the bracket and the '&' means they do not belong to one entry.
            // Not finding either gives npos, which is never below `amp`.
            if (amp == std::string::npos || start == std::string::npos ||
                text.find('}', start) < amp || text.find(';', start) < amp)
                continue;
            // The item comes first in its entry: {"Item", "Hint", &ns::C::CreateWnd} adds "Item"
            // alone.
            const std::vector<std::string> lits = literalsIn(text.substr(start, amp - start));
            if (!lits.empty())
                dialogs[cls].scriptNames.insert(lits.front());
        }
    }
    // The literals of the files that declare a class or define its constructor: among them the
    // names of its controls, wherever its code lists them.
    for (auto& [name, dialog] : dialogs)
        for (const Source& source : sources) {
            if (!source.suite)
                continue;
            const std::string definition = name + "::" + name + "(";
            if (source.path != dialog.file && source.text.find(definition) == std::string::npos)
                continue;
            // All literals of the file go in, those of other classes and of include lines too. A
            // match is thus weak evidence, and classesTypedIn uses it only for classes the script
            // claims.
            for (const std::string& lit : literalsIn(source.text))
                dialog.literals.insert(lit);
        }
    return dialogs;
}

DrivenDialogs dialogsTypedIn(const std::string& script)
{
    DrivenDialogs driven;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests for a prefix without searching the rest of the line. The
        // substr offsets here and below equal the prefix lengths, 9, 8 and 9, and must change with
        // them.
        if (line.rfind("# drives ", 0) == 0) {
            driven.claimed.insert(trim(line.substr(9)));
            continue;
        }
        std::string rest;
        if (line.rfind("#dialog ", 0) == 0)
            rest = line.substr(8);
        else if (line.rfind("#desktop ", 0) == 0)
            rest = line.substr(9);
        else
            continue;
        // "#dialog Grid | Width=5 | OK" splits into Grid, Width=5 and OK; only Width has an '='
        // and is kept as a control.
        std::vector<std::string> parts;
        std::istringstream split(rest);
        for (std::string part; std::getline(split, part, '|');)
            parts.push_back(trim(part));
        // A line needs a definite name and at least one part behind it; "*" names no particular
        // dialog.
        if (parts.size() < 2 || parts[0].empty() || parts[0] == "*")
            continue;
        // A control needs text before its '=', and parts beginning with '@' are not counted. An
        // empty part has no '=', so its first character is never read.
        std::set<std::string> controls;
        for (std::size_t k = 1; k < parts.size(); ++k)
            if (const std::size_t eq = parts[k].find('=');
                eq != std::string::npos && eq > 0 && parts[k][0] != '@')
                controls.insert(trim(parts[k].substr(0, eq)));
        // A dialog that is answered without setting a control gets no entry, and so cannot count
        // as driven. Several lines for one name merge their controls.
        if (!controls.empty())
            driven.controlsByName[parts[0]].insert(controls.begin(), controls.end());
    }
    return driven;
}

std::set<std::string> classesTypedIn(const std::string& script,
                                     const std::map<std::string, DialogClass>& classes)
{
    const DrivenDialogs driven = dialogsTypedIn(script);
    std::set<std::string> found;
    for (const auto& [name, controls] : driven.controlsByName) {
        // These pointers lead into `classes`, which stays unchanged here; the comparison with
        // &page below relies on both addressing the same map entries.
        std::vector<const DialogClass*> bearers;
        for (const auto& [cls, dialog] : classes)
            if (dialog.scriptNames.count(name))
                bearers.push_back(&dialog);
        // A single bearer counts without a claim. If A and B share the name, neither counts here,
        // and "# drives B" then adds B.
        if (bearers.size() == 1)
            found.insert(bearers.front()->name);
        // Claims hold for the whole script, wherever they stand in it, so each is tried against
        // every name typed.
        for (const std::string& claim : driven.claimed) {
            const auto claimed = classes.find(claim);
            // A claim for an unknown class is ignored without a finding.
            if (claimed == classes.end())
                continue;
            const DialogClass& page = claimed->second;
            const bool declares =
                std::any_of(controls.begin(), controls.end(),
                            [&](const std::string& c) { return page.literals.count(c) != 0; });
            // A page of a dialog of the platform (the host's configuration dialog) declares the
            // control; a page of a dialog of the suite stands beside it too.
            if (bearers.empty() && declares)
                found.insert(page.name);
            for (const DialogClass* bearer : bearers)
                if (bearer == &page ||
                    (declares && page.file.parent_path() == bearer->file.parent_path()))
                    found.insert(page.name);
        }
    }
    return found;
}

std::vector<std::string> coverageFindings(const std::map<std::string, DialogClass>& classes,
                                          const std::set<std::string>& driven,
                                          const std::map<std::string, std::string>& reasons)
{
    std::vector<std::string> findings;
    for (const auto& [name, dialog] : classes) {
        // Exactly one of the two must hold. Neither means a gap, both mean an outdated reason, and
        // either alone gives no finding.
        const bool swept = driven.count(name) != 0;
        const bool reasoned = reasons.count(name) != 0;
        if (!swept && !reasoned)
            findings.push_back(name + " (" + dialog.file.string() +
                               "): no row of the sweeps types a field of it and no reason says "
                               "why none does");
        else if (swept && reasoned)
            findings.push_back(name + ": a row types a field of it; its reason for none \"" +
                               reasons.at(name) + "\" no longer holds");
    }
    // The loop above visits known classes only, so a reason left behind by a renamed or removed
    // class shows up just here.
    for (const auto& [name, reason] : reasons)
        if (!classes.count(name))
            findings.push_back(name + ": a reason for a dialog class the suite does not have");
    return findings;
}

} // namespace dialog_classes
