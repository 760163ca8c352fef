// Reading of DXF text into a drawing database: sections, tables, blocks, entities and objects.
#include "platform/host/dxf/internal/DxfReader.h"

#include "platform/host/db/HeaderLimits.h"
#include "platform/host/db/RasterImage.h"
#include "platform/host/dxf/GroupType.h"

#include "platform/host/dxf/internal/DxfWriter.h"
#include "platform/host/dxf/internal/EntityTables.h"
#include "platform/host/dxf/internal/SubclassMarkers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>
#include <utility>

namespace host::dxf::detail {

namespace {

// The notes of the part being built apart from the drawing on this thread; null otherwise.
thread_local std::vector<DxfReader::Note>* t_notes = nullptr;

// A layer's transparency by alpha, which files keep as extended data of their own application,
// taken out of the data into the layer. Other forms (by block, which a layer cannot be) stay in
// the data as read.
void takeLayerTransparency(db::LayerTableRecord& layer, db::ResultBuffer& xdata)
{
    const auto app = std::find_if(xdata.begin(), xdata.end(), [](const db::TypedValue& v) {
        return v.code() == 1001 &&
               db::upperKey(v.asString()) == db::upperKey(db::kLayerTransparencyApp);
    });
    if (app == xdata.end())
        return;
    const auto end = std::find_if(std::next(app), xdata.end(),
                                  [](const db::TypedValue& v) { return v.code() == 1001; });
    if (std::distance(app, end) != 2 || std::next(app)->code() != 1071)
        return;
    const std::int64_t value = std::next(app)->asInt();
    if ((value & db::kTransparencyByAlpha) == 0 || !layer.setTransparencyAlpha(value & 0xFF))
        return;
    xdata.erase(app, end);
}

} // namespace

DxfReader::NotesTo::NotesTo(Notes& notes) : m_before(t_notes)
{
    t_notes = &notes;
}

DxfReader::NotesTo::~NotesTo()
{
    t_notes = m_before;
}

DxfReader::DxfReader(std::string_view text, std::vector<std::string>* warnings,
                     EntityThreads threads)
    : m_reader(text), m_threads(threads), m_sourceBytes(text.size()), m_warnings(warnings)
{
}

DxfReader::DxfReader(FileText& file, std::vector<std::string>* warnings, EntityThreads threads)
    : m_reader(file), m_threads(threads), m_sourceBytes(file.size()), m_warnings(warnings)
{
}

void DxfReader::warn(size_t line, const std::string& message) const
{
    if (m_warnings && t_notes) {
        t_notes->push_back({line, message, {}, false});
        return;
    }
    // Line 0: a finding about the drawing as a whole.
    if (m_warnings)
        m_warnings->push_back(line == 0 ? message
                                        : "line " + std::to_string(line) + ": " + message);
}

void DxfReader::fail(size_t line, int code, const std::string& message)
{
    if (!m_error)
        m_error = tvx::Error{code, "line " + std::to_string(line) + ": " + message};
}

bool isPlainText(std::string_view raw)
{
    // Control characters too: a save escapes them, so their spelling is noted like any other.
    for (char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '\\')
            return false;
    }
    return true;
}

std::string DxfReader::decode(std::string_view raw) const
{
    if (isPlainText(raw))
        return std::string(raw);
    std::string text = decodeDxfText(raw, m_codepage);
    if (t_notes)
        t_notes->push_back({0, text, std::string(raw), true});
    else
        noteSpelling(text, raw, m_context);
    return text;
}

void DxfReader::noteSpelling(const std::string& text, std::string_view raw, size_t context) const
{
    const bool unicode = m_codepage == Codepage::Utf8Only;
    auto saved = [&] {
        std::string out;
        if (unicode)
            appendUnicodeDxfText(out, text);
        else
            appendEncodedDxfText(out, text);
        return out;
    };
    std::string spelled(raw);
    if (unicode && !isValidUtf8(raw)) {
        // Bytes that are no UTF-8 in a UTF-8 file are not written again: they read as U+FFFD,
        // and other programs refuse a UTF-8 file that holds them.
        spelled = saved();
    } else {
        // Escapes go out in upper case: readers that take only upper-case hex digits cannot read
        // a text escaped in lower case at all, and the character is the same.
        for (size_t at = spelled.find("\\U+"); at != std::string::npos;
             at = spelled.find("\\U+", at + 3)) {
            if (at + 7 > spelled.size() ||
                !std::all_of(spelled.begin() + at + 3, spelled.begin() + at + 7,
                             [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
                continue;
            for (size_t i = at + 3; i < at + 7; ++i)
                spelled[i] =
                    static_cast<char>(std::toupper(static_cast<unsigned char>(spelled[i])));
        }
    }
    auto [it, added] = m_spellingsRead.try_emplace(text);
    SpellingsRead& read = it->second;
    if (added)
        read.saved = saved();
    // Texts spelled one way, as a save spells them, are most: only their places are kept.
    uint32_t variant = 0;
    while (variant < read.variants.size() && read.variants[variant] != spelled)
        ++variant;
    if (variant == read.variants.size())
        read.variants.push_back(std::move(spelled));
    read.places.emplace_back(context, variant);
    if (context != 0)
        m_spelledContexts.insert(context);
}

db::TextSpellings DxfReader::spellingsByObject()
{
    db::TextSpellings kept;
    kept.inUnicode = m_codepage == Codepage::Utf8Only;
    for (auto& [text, read] : m_spellingsRead) {
        if (read.variants.size() == 1) {
            if (read.variants.front() != read.saved)
                kept.common.emplace(text, std::move(read.variants.front()));
            continue;
        }
        db::TextSpellings::Several& several = kept.several[text];
        several.first = read.variants.front();
        for (const auto& [context, variant] : read.places) {
            // Texts of objects the reading skipped are written by none.
            uint64_t object = 0;
            if (context != 0) {
                const auto found = m_contextHandles.find(context);
                if (found == m_contextHandles.end())
                    continue;
                object = found->second;
            }
            several.byObject[object].push_back(read.variants[variant]);
        }
    }
    return kept;
}

DxfReader::Groups DxfReader::collect(const Group& first)
{
    Groups groups;
    collectInto(groups, first);
    return groups;
}

void DxfReader::collectInto(Groups& groups, const Group& first)
{
    groups.clear();
    groups.push_back(first);
    m_reader.takeUntilCodeZero(groups);
}

void DxfReader::readPart(Part& part, const Group& first)
{
    takePart(part, first);
    part.items.clear();
    part.head = parseHead(part.groups, part.items, true);
}

void DxfReader::takePart(Part& part, const Group& first)
{
    part.groups = m_reader.takeObject(first, part.own);
    part.parseNotes.clear();
    part.buildNotes.clear();
    part.entity.reset();
    part.lookups = {};
}

void DxfReader::parsePart(Part& part) const
{
    const NotesTo notes(part.parseNotes);
    part.items.clear();
    part.head = parseHead(part.groups, part.items, true);
}

void DxfReader::passOn(Notes& notes, size_t context)
{
    for (Note& note : notes) {
        if (note.spelling)
            noteSpelling(note.text, note.raw, context);
        else
            warn(note.line, note.text);
    }
    notes.clear();
}

db::ResultBuffer DxfReader::parseValues(std::span<const Group> groups, size_t from, size_t to) const
{
    db::ResultBuffer values;
    values.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
        const Group& g = groups[i];
        switch (db::TypedValue::typeOfCode(g.code)) {
        case db::ValueType::Point:
            // A point is three groups; a lone x or x and y stay separate reals.
            if (i + 2 < to && groups[i + 1].code == g.code + 10 &&
                groups[i + 2].code == g.code + 20) {
                values.emplace_back(g.code,
                                    geom::Point3d(g.real, groups[i + 1].real, groups[i + 2].real));
                i += 2;
            } else {
                values.emplace_back(g.code, g.real);
            }
            break;
        case db::ValueType::Double:
            values.emplace_back(g.code, g.real);
            break;
        case db::ValueType::Int16:
        case db::ValueType::Int32:
        case db::ValueType::Int64:
            values.emplace_back(g.code, static_cast<std::int64_t>(g.integer));
            break;
        case db::ValueType::Handle:
            values.emplace_back(g.code, db::Handle(g.handle()));
            break;
        case db::ValueType::Binary: {
            bool ok = true;
            db::BinaryChunk bytes = GroupReader::parseBinary(g.value, &ok);
            if (!ok)
                warn(g.line + 1,
                     "binary data of group " + std::to_string(g.code) + " is not hexadecimal");
            values.emplace_back(g.code, std::move(bytes));
            break;
        }
        default:
            values.emplace_back(g.code, decode(g.value));
            break;
        }
    }
    return values;
}

namespace {

// The codes parseHead takes or looks at: handles, owner, markers, application groups, extended
// data and the common properties of entities.
struct HeadCodes {
    bool codes[1002] = {};
    constexpr HeadCodes()
    {
        for (int c : {5, 6, 8, 48, 60, 62, 67, 100, 102, 105, 330, 370, 420, 440, 1001})
            codes[c] = true;
    }
    constexpr bool has(int code) const { return code >= 0 && code <= 1001 && codes[code]; }
};
constexpr HeadCodes kHeadCodes;

} // namespace

DxfReader::Head DxfReader::parseHead(std::span<const Group> groups, std::vector<Item>& rest,
                                     bool entity, bool dimensionStyleTable) const
{
    Head h;
    h.type = std::string(groups[0].value);
    h.line = groups[0].line;
    rest.reserve(groups.size());
    std::string_view subclass;
    // Only a record of the dimension style table: an entity, object or record of another table
    // that merely bears the name has its handle in 5 like any other, and is written back so.
    const bool dimensionStyle = dimensionStyleTable && groups[0].value == "DIMSTYLE";
    bool ownerSeen = false;
    const size_t n = groups.size();
    // Looked up only when a common code stands after the type's own marker, which is rare.
    int modeled = -1;
    auto modeledType = [&] {
        if (modeled < 0)
            modeled = entity && takesCommonCodesAfterItsMarker(groups[0].value) ? 1 : 0;
        return modeled == 1;
    };
    auto commonBit = [](int code) -> unsigned {
        switch (code) {
        case 8:
            return 1;
        case 6:
            return 2;
        case 62:
            return 4;
        case 370:
            return 8;
        case 48:
            return 16;
        case 60:
            return 32;
        case 67:
            return 64;
        case 420:
            return 128;
        case 440:
            return 256;
        default:
            return 0;
        }
    };
    unsigned commonSeen = 0;
    // Whether the marker in force is the common one; compared once per marker, not per group.
    bool inCommonPart = false;
    for (size_t i = 1; i < n; ++i) {
        const Group& g = groups[i];
        // Most groups (coordinates, sizes, texts) are none of those looked at below: they are
        // the type's own at once.
        if (!kHeadCodes.has(g.code)) {
            rest.push_back({&g, subclass});
            continue;
        }
        // Extended data begin with an application name; 1000-1071 before one belong to the
        // object's own data (XRECORD contents, dynamic-block objects).
        if (g.code == 1001) {
            h.xdataLine = g.line;
            h.xdata = parseValues(groups, i, n);
            break;
        }
        // A dimension style's handle is 105: its 5 names an arrow block in files before R13.
        if ((g.code == 105 || (g.code == 5 && !dimensionStyle)) && subclass.empty() &&
            h.handle.isNull()) {
            h.handle = db::Handle(g.handle());
            continue;
        }
        // The extension dictionary and reactors; a block's list of its references, which is
        // derived and may name references since gone, is dropped. Other application groups
        // (an XRECORD's attribute records) are data and stay with the rest.
        if (g.code == 102 && (g.value == "{ACAD_XDICTIONARY" || g.value == "{ACAD_REACTORS" ||
                              g.value == "{BLKREFS")) {
            const std::string_view tag = g.value;
            size_t j = i + 1;
            for (; j < n && groups[j].code != 102; ++j) {
                if (tag == "{ACAD_XDICTIONARY" && groups[j].code == 360)
                    h.xdict = db::Handle(groups[j].handle());
                else if (tag == "{ACAD_REACTORS" && groups[j].code == 330)
                    h.reactors.emplace_back(groups[j].handle());
            }
            if (j >= n)
                warn(g.line, "group list " + std::string(tag) + " is not closed");
            i = j;
            continue;
        }
        if (g.code == 330 && !ownerSeen && subclass.empty()) {
            h.owner = db::Handle(g.handle());
            ownerSeen = true;
            continue;
        }
        if (g.code == 100) {
            h.marked = true;
            subclass = g.value;
            inCommonPart = subclass == "AcDbEntity";
            if (entity && inCommonPart)
                continue;
            rest.push_back({&g, subclass});
            continue;
        }
        // Some writers put the common properties after the type's own marker; the types read
        // here use none of these codes themselves, so they are taken wherever they stand.
        const unsigned bit = commonBit(g.code);
        const bool common = subclass.empty() || inCommonPart ||
                            (bit != 0 && (commonSeen & bit) == 0 && modeledType());
        if (entity && common) {
            commonSeen |= bit;
            switch (g.code) {
            case 8:
                h.layer = decode(g.value);
                continue;
            case 6:
                h.linetype = decode(g.value);
                continue;
            case 62:
                h.color = static_cast<int>(g.integer);
                continue;
            case 370:
                h.lineWeight = static_cast<int>(g.integer);
                continue;
            case 48:
                h.linetypeScale = g.real;
                continue;
            case 60:
                h.invisible = g.integer != 0;
                continue;
            case 67:
                h.paperSpace = g.integer != 0;
                continue;
            case 420:
                h.trueColor = static_cast<std::int32_t>(g.integer);
                continue;
            case 440:
                h.transparency = static_cast<std::int32_t>(g.integer);
                continue;
            default:
                break;
            }
        }
        rest.push_back({&g, subclass});
    }
    return h;
}

db::RawGroups DxfReader::rawGroups(const std::vector<Item>& items) const
{
    size_t bytes = 0;
    for (const Item& it : items)
        bytes += it.group->value.size();
    db::RawGroups raw;
    raw.reserve(items.size(), bytes);
    for (const Item& it : items)
        keep(raw, it.group->code, it.group->value);
    return raw;
}

void DxfReader::keep(db::RawGroups& groups, int code, std::string_view raw, bool common) const
{
    if (isPlainText(raw))
        groups.push_back(code, raw, common);
    else
        groups.push_back(code, decode(raw), common);
}

db::Handle DxfReader::freeHandle(db::Handle handle, size_t line, const std::string& what)
{
    if (handle.value > db::kMaxHandle) {
        warn(line, "handle " + handle.toString() + " is beyond the largest handle; the " + what +
                       " gets a fresh handle");
        return db::Handle();
    }
    if (handle.isNull() || m_db->getObjectId(handle).isNull())
        return handle;
    warn(line,
         "handle " + handle.toString() + " is used twice; the " + what + " gets a fresh handle");
    return db::Handle();
}

db::ObjectId DxfReader::refer(db::Handle handle, size_t line, std::string what)
{
    if (handle.isNull())
        return db::ObjectId();
    if (handle.value > db::kMaxHandle) {
        warn(line, what + " points to handle " + handle.toString() +
                       ", which is beyond the largest handle; the reference is dropped");
        return db::ObjectId();
    }
    m_references.push_back({handle, line, std::move(what)});
    return m_db->idForHandle(handle);
}

tvx::Result<std::unique_ptr<db::Database>> DxfReader::read()
{
    // The drawing takes about twice the memory of its text.
    PreparedHeap heap(2 * m_sourceBytes);
    m_heap = &heap;
    m_db = std::make_unique<db::Database>(false);
    m_db->setUndoRecording(false);
    if (!m_reader.peek() && !m_reader.failed())
        return tvx::Error{kErrorStructure, "line 1: the file is empty"};
    bool sawEof = false;
    int sections = 0;
    while (!m_error) {
        std::optional<Group> g = m_reader.next();
        if (!g)
            break;
        if (g->is(0, "EOF")) {
            sawEof = true;
            break;
        }
        if (!g->is(0, "SECTION") && sections == 0) {
            fail(g->line, kErrorStructure,
                 "SECTION expected, found \"" + std::string(g->value.substr(0, 40)) + "\"");
            break;
        }
        if (!g->is(0, "SECTION")) {
            if (g->code == 9) {
                // Header variables after the header's end (some writers close it early).
                warn(g->line, "header variables outside the HEADER section were read as such");
                m_reader.unread(*g);
                readHeader();
                continue;
            }
            warn(g->line,
                 "\"" + std::string(g->value.substr(0, 40)) + "\" between sections was skipped");
            while (std::optional<Group> s = m_reader.peek()) {
                if (s->code == 0)
                    break;
                m_reader.next();
            }
            continue;
        }
        ++sections;
        std::optional<Group> name = m_reader.next();
        if (!name || name->code != 2) {
            fail(name ? name->line : m_reader.line(), kErrorStructure, "section name expected");
            break;
        }
        if (name->value == "HEADER")
            readHeader();
        else if (name->value == "TABLES")
            readTables();
        else if (name->value == "BLOCKS")
            readBlocks();
        else if (name->value == "ENTITIES")
            readEntitiesSection();
        else if (name->value == "OBJECTS")
            readObjects();
        else {
            // CLASSES and sections of later releases: kept as read, written back in place.
            m_context = 0;
            bool ended = false;
            db::KeptSection section{decode(name->value), {}};
            // Sections are few, their groups many: the texts go into the section's one block.
            while (std::optional<Group> s = m_reader.next()) {
                if (s->is(0, "ENDSEC")) {
                    ended = true;
                    break;
                }
                if (startsTheNextSection(*s, section.name.c_str()))
                    break;
                keep(section.groups, s->code, s->value);
            }
            m_db->keptFileData().sections.push_back(std::move(section));
            if (!ended)
                fail(m_reader.line(), kErrorTruncated,
                     "the file ends inside the " + std::string(name->value) +
                         " section (no ENDSEC)");
        }
    }
    if (m_reader.failed())
        return *m_reader.error();
    if (m_error)
        return *m_error;
    if (!sawEof)
        warn(m_reader.line(), "the file has no EOF mark");
    if (m_warnings)
        for (const std::string& note : m_reader.notes()) {
            // Arrow names of old dimension styles stand under 5 by right, not as handles.
            const bool arrowName =
                std::any_of(m_arrowNameLines.begin(), m_arrowNameLines.end(), [&note](size_t line) {
                    return note.rfind("line " + std::to_string(line) + ":", 0) == 0;
                });
            if (!arrowName)
                m_warnings->push_back(note);
        }
    m_context = 0;
    for (const std::string& comment : m_reader.commentTexts())
        m_db->keptFileData().comments.push_back(decode(comment));

    m_db->completeDefaults();
    if (db::ObjectId layer = m_db->findLayer(m_clayer); !layer.isNull())
        m_db->setClayer(layer);
    if (db::ObjectId style = m_db->findTextStyle(m_textstyle); !style.isNull())
        m_db->setTextstyle(style);
    checkReferences();
    if (m_ownerless)
        repairOwners();
    reportBlockCycles();
    takeActiveView();
    settleBlockMarks();
    if (!m_recordsMade.empty()) {
        // Named all: older writers leave out a score of arrow blocks, which the user looks for.
        constexpr size_t kNamesShown = 50;
        std::string names;
        for (size_t i = 0; i < std::min(m_recordsMade.size(), kNamesShown); ++i)
            names += (i ? ", " : "") + m_recordsMade[i];
        if (m_recordsMade.size() > kNamesShown)
            names += " and " + std::to_string(m_recordsMade.size() - kNamesShown) + " more";
        warn(0, std::to_string(m_recordsMade.size()) +
                    " block(s) defined without a block record were given one: " + names);
    }
    for (const BlockMarks& marks : m_blockMarks)
        if (const auto* btr = db::cast<db::BlockTableRecord>(marks.block.object())) {
            m_contextHandles[marks.begin] = btr->beginHandle().value;
            m_contextHandles[marks.end] = btr->endHandle().value;
        }
    m_db->keptFileData().spellings = spellingsByObject();
    m_spellingsRead.clear();
    m_spelledContexts.clear();
    m_contextHandles.clear();
    m_db->setHandseed(m_fileSeed);
    m_db->clearUndo();
    m_db->setDbmod(0);
    m_db->setUndoRecording(true);
    return std::move(m_db);
}

void DxfReader::readHeader()
{
    m_context = 0;
    while (true) {
        std::optional<Group> g = m_reader.next();
        if (!g) {
            fail(m_reader.line(), kErrorTruncated,
                 "the file ends inside the HEADER section (no ENDSEC)");
            return;
        }
        if (g->is(0, "ENDSEC"))
            return;
        if (g->code != 9) {
            if (g->code == 0) {
                fail(g->line, kErrorStructure, "ENDSEC expected in the HEADER section");
                return;
            }
            continue;
        }
        // Written as text, so escapes in the name are read back as what they stand for.
        const std::string name = decode(g->value);
        Groups values;
        while (std::optional<Group> v = m_reader.peek()) {
            if (v->code == 9 || v->code == 0)
                break;
            values.push_back(*m_reader.next());
        }
        auto first = [&](int code) -> const Group* {
            for (const Group& v : values)
                if (v.code == code)
                    return &v;
            return nullptr;
        };
        if (name == "$ACADVER") {
            if (const Group* v = first(1))
                m_db->keptFileData().version = std::string(v->value);
            if (const Group* v = first(1); v && v->value >= "AC1021") {
                m_codepage = Codepage::Utf8Only; // from AutoCAD 2007 on, files are UTF-8
                m_spellingsRead.clear();         // texts read so far were read otherwise
            }
        } else if (name == "$DWGCODEPAGE") {
            // Kept as text, as it is written: kept as the bytes read, a name outside ASCII came
            // back as escapes and their backslashes were escaped again at every save.
            const Group* v = first(3);
            const std::string codepage = v ? decode(v->value) : std::string();
            if (v)
                m_db->keptFileData().codepage = codepage;
            if (v && m_codepage != Codepage::Utf8Only) {
                bool known = false;
                m_codepage = codepageFromName(codepage, &known);
                if (!known)
                    warn(v->line, "code page " + codepage + " is read as ANSI_1252");
            }
        } else if (name == "$HANDSEED") {
            if (const Group* v = first(5); v && v->handle() > db::kMaxHandle) {
                warn(v->line, "$HANDSEED " + std::string(v->value) +
                                  " is beyond the largest handle; the next free handle is used");
            } else if (v) {
                m_fileSeed = db::Handle(v->handle());
                m_db->setHandseed(m_fileSeed);
            }
        } else if (name == "$INSBASE") {
            const Group *x = first(10), *y = first(20), *z = first(30);
            m_db->setInsbase({x ? x->real : 0.0, y ? y->real : 0.0, z ? z->real : 0.0});
        } else if (name == "$LTSCALE") {
            if (const Group* v = first(40))
                m_db->setLtscale(v->real);
        } else if (name == "$MIRRTEXT") {
            if (const Group* v = first(70))
                m_db->setMirrtext(v->integer != 0);
        } else if (name == "$FILLMODE") {
            if (const Group* v = first(70))
                m_db->setFillmode(v->integer != 0);
        } else if (name == "$INSUNITS") {
            if (const Group* v = first(70); v && headerValueFits(name, values))
                m_db->setInsunits(static_cast<int>(v->integer));
        } else if (name == "$CLAYER") {
            if (const Group* v = first(8))
                m_clayer = decode(v->value);
        } else if (name == "$TEXTSTYLE") {
            if (const Group* v = first(7))
                m_textstyle = decode(v->value);
        } else if (headerValueFits(name, values)) {
            m_db->otherHeaderVariables().emplace_back(name, parseValues(values, 0, values.size()));
        } else if (const db::HeaderLimit* limit = db::headerLimit(name); limit && !limit->dropped) {
            db::ResultBuffer standard;
            if (limit->whole)
                standard.emplace_back(limit->code, static_cast<std::int64_t>(limit->standard));
            else
                standard.emplace_back(limit->code, limit->standard);
            m_db->otherHeaderVariables().emplace_back(name, std::move(standard));
        }
    }
}

bool DxfReader::headerValueFits(const std::string& name, const Groups& values)
{
    const db::HeaderLimit* limit = db::headerLimit(name);
    if (!limit) {
        // A variable without a range of its own (one of another program, or a known one spelled
        // without "$") still holds no number that is not finite: kept, it would be shown and
        // saved as such.
        for (const Group& g : values)
            if (groupType(g.code) == GroupType::Double && !std::isfinite(g.real)) {
                warn(g.line + 1,
                     name + " " + std::string(g.value) + " is no finite number; it is left out");
                return false;
            }
        return true;
    }
    const Group* v = nullptr;
    for (const Group& g : values)
        if (g.code == limit->code && !v)
            v = &g;
    const bool fits = v && (limit->whole ? v->integer >= limit->min && v->integer <= limit->max &&
                                               (name != "$PDMODE" || db::isPointMode(v->integer))
                                         : std::isfinite(v->real) && v->real >= limit->min &&
                                               v->real <= limit->max);
    if (fits)
        return true;
    // Said as the user would meet it: the value as written, the range the commands take, and
    // what is used instead.
    auto shown = [](double value) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.15g", value);
        return std::string(buf);
    };
    std::string message = v ? name + " " + std::string(v->value)
                            : name + " without a value of group " + std::to_string(limit->code);
    if (v && name == "$PDMODE")
        message += " is no point style (0 to 4, plus 32 for a circle, 64 for a square)";
    else if (v && limit->max == std::numeric_limits<double>::max())
        message += " is no finite number";
    else if (v)
        message += std::string(limit->whole ? " is no whole number" : " is no number") + " from " +
                   shown(limit->min) + " to " + shown(limit->max);
    if (limit->dropped)
        message += "; it is left out";
    else
        message += "; the default " + shown(limit->standard) + " is used";
    warn(v ? v->line + 1 : values.empty() ? 0 : values.front().line + 1, message);
    return false;
}

void DxfReader::readTables()
{
    m_inTables = true;
    readTableSection();
    m_inTables = false;
    for (auto& [id, head] : m_deferredRecords)
        if (db::DbObject* record = id.object())
            finishObject(*record, head);
    m_deferredRecords.clear();
}

void DxfReader::readTableSection()
{
    while (true) {
        std::optional<Group> g = m_reader.next();
        if (!g) {
            fail(m_reader.line(), kErrorTruncated,
                 "the file ends inside the TABLES section (no ENDSEC)");
            return;
        }
        if (g->is(0, "ENDSEC"))
            return;
        if (g->is(0, "TABLE")) {
            std::optional<Group> name = m_reader.next();
            if (!name || name->code != 2) {
                fail(g->line, kErrorStructure, "table name expected");
                return;
            }
            m_reader.unread(*name);
            readTable(name->value);
            if (m_error || m_reader.failed())
                return;
        }
    }
}

void DxfReader::readTable(std::string_view tableName)
{
    m_context = 0;
    const std::string name = decode(tableName);
    const Group nameGroup = *m_reader.next();
    Group tableGroup;
    tableGroup.value = "TABLE";
    tableGroup.line = nameGroup.line;
    Groups headGroups = collect(tableGroup);
    m_context = tableGroup.line;
    std::vector<Item> headRest;
    const Head tableHead = parseHead(headGroups, headRest, false);

    std::optional<db::TableKind> kind;
    if (name == "BLOCK_RECORD") {
        kind = db::TableKind::Block;
        m_sawBlockRecords = true;
    } else if (name == "LAYER")
        kind = db::TableKind::Layer;
    else if (name == "LTYPE")
        kind = db::TableKind::Linetype;
    else if (name == "STYLE")
        kind = db::TableKind::TextStyle;
    else if (name == "APPID")
        kind = db::TableKind::RegApp;

    db::SymbolTable* table = nullptr;
    if (kind) {
        table = db::cast<db::SymbolTable>(m_db->tableId(*kind).object());
        if (!table) {
            const db::Handle h = freeHandle(tableHead.handle, tableHead.line, name + " table");
            auto id = m_db->addObject(std::make_unique<db::SymbolTable>(*kind), db::ObjectId(), h);
            table = id ? db::cast<db::SymbolTable>(id->object()) : nullptr;
            // The head's extension dictionary and reactors.
            if (table)
                m_deferredRecords.emplace_back(*id, tableHead);
        }
    }
    // Tables without a model here are kept as read: head and records become proxy objects.
    db::KeptTable* kept = nullptr;
    if (!table) {
        // A second table of a name continues the first, as the modeled tables do: the writer
        // writes one table of each name, and a second head (and whatever named it as owner)
        // would be gone at the next reading.
        for (db::KeptTable& t : m_db->keptFileData().tables)
            if (t.name == name && !kept)
                kept = &t;
        if (kept)
            warn(tableHead.line, "a second " + name + " table continues the first");
    }
    if (!table && !kept) {
        const db::Handle h = freeHandle(tableHead.handle, tableHead.line, name + " table");
        auto id = m_db->addObject(std::make_unique<db::ProxyObject>("TABLE", rawGroups(headRest)),
                                  db::ObjectId(), h);
        if (!id) {
            warn(tableHead.line, "table " + name + " was skipped: " + id.error().message);
        } else {
            m_db->keptFileData().tables.push_back({name, *id, {}});
            kept = &m_db->keptFileData().tables.back();
            m_deferredRecords.emplace_back(*id, tableHead);
        }
    }

    while (true) {
        std::optional<Group> g = m_reader.next();
        if (!g) {
            fail(m_reader.line(), kErrorTruncated,
                 "the file ends inside the " + name + " table (no ENDTAB)");
            return;
        }
        if (g->is(0, "ENDTAB"))
            return;
        if (g->code != 0)
            continue;
        // Nothing read before this object is looked at again.
        m_reader.letGoBefore(*g);
        Groups groups = collect(*g);
        m_context = g->line;
        std::vector<Item> items;
        Head head = parseHead(groups, items, false, name == "DIMSTYLE");
        // A style's handle is 105: its 5 names an arrow block, with or without markers.
        if (name == "DIMSTYLE")
            for (const Item& it : items)
                if (it.group->code == 5)
                    m_arrowNameLines.push_back(it.group->line + 1);
        std::string recordName;
        for (const Item& it : items)
            if (it.group->code == 2) {
                recordName = decode(it.group->value);
                break;
            }
        if (!table) {
            if (!kept)
                continue;
            const db::Handle h = freeHandle(head.handle, head.line, name + " record " + recordName);
            auto id = m_db->addObject(
                std::make_unique<db::ProxyObject>(head.type, rawGroups(items)), kept->head, h);
            if (!id) {
                warn(head.line,
                     name + " record \"" + recordName + "\" was skipped: " + id.error().message);
                continue;
            }
            kept->records.push_back(*id);
            m_deferredRecords.emplace_back(*id, std::move(head));
            continue;
        }

        std::unique_ptr<db::SymbolTableRecord> record;
        // The name as the file writes it (a block may be read under another).
        const std::string spelledName = recordName;
        switch (*kind) {
        case db::TableKind::Layer: {
            auto layer = std::make_unique<db::LayerTableRecord>(recordName);
            for (const Item& it : items) {
                const Group& v = *it.group;
                switch (v.code) {
                case 70:
                    layer->setIsFrozen(v.integer & 1);
                    layer->setIsLocked(v.integer & 4);
                    layer->setFlags(static_cast<int>(v.integer & ~5));
                    break;
                case 62:
                    layer->setIsOff(v.integer < 0);
                    if (!layer->setColorIndex(static_cast<int>(std::abs(v.integer))))
                        warn(v.line, "layer " + recordName + " has colour " + std::string(v.value) +
                                         ", which is not a colour index");
                    break;
                case 420:
                    layer->setTrueColor(static_cast<std::int32_t>(v.integer));
                    break;
                case 6:
                    layer->setLinetypeId(linetypeFor(decode(v.value), v.line));
                    break;
                case 290:
                    layer->setIsPlottable(v.integer != 0);
                    break;
                case 370:
                    if (!layer->setLineWeight(static_cast<int>(v.integer)))
                        warn(v.line, "layer " + recordName + " has an invalid lineweight");
                    break;
                default:
                    break;
                }
            }
            takeLayerTransparency(*layer, head.xdata);
            record = std::move(layer);
            break;
        }
        case db::TableKind::Linetype: {
            auto lt = std::make_unique<db::LinetypeTableRecord>(recordName);
            std::vector<db::LinetypeDash> dashes;
            for (const Item& it : items) {
                const Group& v = *it.group;
                db::LinetypeDash* d = dashes.empty() ? nullptr : &dashes.back();
                switch (v.code) {
                case 70:
                    lt->setFlags(static_cast<int>(v.integer));
                    break;
                case 3:
                    lt->setComments(decode(v.value));
                    break;
                case 49:
                    dashes.push_back({});
                    dashes.back().length = v.real;
                    break;
                case 74:
                    if (d)
                        d->complexType = static_cast<int>(v.integer);
                    break;
                case 75:
                    if (d)
                        d->shapeNumber = static_cast<int>(v.integer);
                    break;
                case 340:
                    if (d)
                        d->style = refer(db::Handle(v.handle()), v.line, "a linetype's text style");
                    break;
                case 46:
                    if (d)
                        d->scale = v.real;
                    break;
                case 50:
                    if (d)
                        d->rotation = radiansFromDegrees(v.real);
                    break;
                case 44:
                    if (d)
                        d->offsetX = v.real;
                    break;
                case 45:
                    if (d)
                        d->offsetY = v.real;
                    break;
                case 9:
                    if (d)
                        d->text = decode(v.value);
                    break;
                default:
                    break;
                }
            }
            lt->setDashes(std::move(dashes));
            record = std::move(lt);
            break;
        }
        case db::TableKind::TextStyle: {
            auto st = std::make_unique<db::TextStyleTableRecord>(recordName);
            for (const Item& it : items) {
                const Group& v = *it.group;
                switch (v.code) {
                case 70:
                    st->setFlags(static_cast<int>(v.integer));
                    break;
                case 40:
                    st->setTextSize(v.real);
                    break;
                case 41:
                    st->setXScale(v.real);
                    break;
                case 50:
                    st->setObliquingAngle(radiansFromDegrees(v.real));
                    break;
                case 71:
                    st->setGenerationFlags(static_cast<int>(v.integer));
                    break;
                case 42:
                    st->setPriorSize(v.real);
                    break;
                case 3:
                    st->setFileName(decode(v.value));
                    break;
                case 4:
                    st->setBigFontFileName(decode(v.value));
                    break;
                default:
                    break;
                }
            }
            record = std::move(st);
            break;
        }
        case db::TableKind::RegApp: {
            auto app = std::make_unique<db::RegAppTableRecord>(recordName);
            for (const Item& it : items)
                if (it.group->code == 70)
                    app->setFlags(static_cast<int>(it.group->integer));
            record = std::move(app);
            break;
        }
        case db::TableKind::Block: {
            // A second block whose name differs from one read only in case is a block of its
            // own (other programs take names either way): it is read under a free name.
            if (const auto* clash =
                    db::cast<db::BlockTableRecord>(m_db->findBlock(recordName).object());
                clash && (clash->name() != recordName || m_renamedBlocks.count(clash->objectId())))
                recordName = caseClashName(recordName, clash->name(), head.line);
            auto btr = std::make_unique<db::BlockTableRecord>(recordName);
            for (const Item& it : items) {
                const Group& v = *it.group;
                if (v.code == 70)
                    btr->setBlockInsertUnits(static_cast<int>(v.integer));
                else if (v.code == 280)
                    btr->setExplodable(v.integer != 0);
                else if (v.code == 340)
                    btr->setLayoutId(refer(db::Handle(v.handle()), v.line, "a block's layout"));
            }
            // The BLOCK and ENDBLK marks come later in the file; until then the record's own
            // handle stands in so that adding the record gives out no handles.
            btr->setMarkHandles(head.handle, head.handle);
            record = std::move(btr);
            break;
        }
        }
        // What the record holds beyond the model (plot-style and material links of a layer, a
        // block's preview) is kept and written back with it.
        db::RawGroups kept;
        for (const Item& it : items)
            if (!recordCodeModelled(*kind, it.group->code))
                keep(kept, it.group->code, it.group->value);
        record->setKeptGroups(std::move(kept));
        tvx::Result<db::ObjectId> id = table->add(
            std::move(record), freeHandle(head.handle, head.line, name + " record " + recordName));
        if (!id) {
            warn(head.line,
                 name + " record \"" + recordName + "\" was skipped: " + id.error().message);
            continue;
        }
        if (*kind == db::TableKind::Block) {
            m_blocksAsWritten[spelledName] = *id;
            if (recordName != spelledName)
                m_renamedBlocks.insert(*id);
        }
        // Extended data of records may name applications of the APPID table further on: checked
        // when all tables are in, so that the file's own records are not displaced by defaults.
        m_deferredRecords.emplace_back(*id, std::move(head));
    }
}

bool DxfReader::recordCodeModelled(db::TableKind kind, int code)
{
    if (code == 2 || code == 100)
        return true;
    switch (kind) {
    case db::TableKind::Layer:
        return code == 70 || code == 62 || code == 420 || code == 6 || code == 290 || code == 370;
    case db::TableKind::Linetype:
        return code == 70 || code == 3 || code == 72 || code == 73 || code == 40 ||
               (code >= 44 && code <= 46) || code == 49 || code == 50 || code == 74 || code == 75 ||
               code == 340 || code == 9;
    case db::TableKind::TextStyle:
        return code == 70 || (code >= 40 && code <= 42) || code == 50 || code == 71 || code == 3 ||
               code == 4;
    case db::TableKind::RegApp:
        return code == 70;
    case db::TableKind::Block:
        return code == 70 || code == 280 || code == 340;
    }
    return true;
}

void DxfReader::ensureTables()
{
    // As the database's own defaults, less the named-object dictionary: the file's comes later
    // and must become the database's.
    for (db::TableKind kind : {db::TableKind::Block, db::TableKind::Layer, db::TableKind::TextStyle,
                               db::TableKind::Linetype, db::TableKind::RegApp})
        if (m_db->tableId(kind).isNull())
            (void)m_db->addObject(std::make_unique<db::SymbolTable>(kind), db::ObjectId());
    auto ensure = [this](db::TableKind kind, const char* name, auto make) {
        auto* table = db::cast<db::SymbolTable>(m_db->tableId(kind).object());
        if (table && table->getAt(name).isNull())
            (void)table->add(make(name));
    };
    auto linetype = [](const char* n) { return std::make_unique<db::LinetypeTableRecord>(n); };
    ensure(db::TableKind::Linetype, "ByBlock", linetype);
    ensure(db::TableKind::Linetype, "ByLayer", linetype);
    ensure(db::TableKind::Linetype, "Continuous", linetype);
    ensure(db::TableKind::Layer, "0",
           [](const char* n) { return std::make_unique<db::LayerTableRecord>(n); });
    ensure(db::TableKind::TextStyle, "Standard",
           [](const char* n) { return std::make_unique<db::TextStyleTableRecord>(n); });
    ensure(db::TableKind::RegApp, "ACAD",
           [](const char* n) { return std::make_unique<db::RegAppTableRecord>(n); });
    auto block = [](const char* n) { return std::make_unique<db::BlockTableRecord>(n); };
    ensure(db::TableKind::Block, db::kModelSpace, block);
    ensure(db::TableKind::Block, db::kPaperSpace, block);
}

db::ObjectId DxfReader::layerFor(const std::string& name, size_t line)
{
    if (auto it = m_layersAsWritten.find(name); it != m_layersAsWritten.end())
        return it->second;
    const std::string key = db::upperKey(name);
    if (auto it = m_layers.find(key); it != m_layers.end()) {
        m_layersAsWritten.emplace(name, it->second);
        return it->second;
    }
    db::ObjectId id = m_db->findLayer(name);
    if (id.isNull()) {
        auto* table = db::cast<db::SymbolTable>(m_db->layerTableId().object());
        if (!table) {
            ensureTables();
            table = db::cast<db::SymbolTable>(m_db->layerTableId().object());
        }
        tvx::Result<db::ObjectId> made = table->add(std::make_unique<db::LayerTableRecord>(name));
        if (made) {
            id = *made;
            warn(line, "layer \"" + name + "\" is not in the LAYER table; it was created");
        } else {
            id = m_db->layerZeroId();
            warn(line, "layer \"" + name + "\" cannot be created (" + made.error().message +
                           "); layer 0 is used");
        }
    }
    m_layers[key] = id;
    m_layersAsWritten.emplace(name, id);
    return id;
}

db::ObjectId DxfReader::linetypeFor(const std::string& name, size_t line)
{
    if (auto it = m_linetypesAsWritten.find(name); it != m_linetypesAsWritten.end())
        return it->second;
    const std::string key = db::upperKey(name);
    if (auto it = m_linetypes.find(key); it != m_linetypes.end()) {
        m_linetypesAsWritten.emplace(name, it->second);
        return it->second;
    }
    db::ObjectId id = m_db->findLinetype(name);
    if (id.isNull() && m_inTables) {
        // The LTYPE table may still come; the default linetype meanwhile.
        return db::ObjectId();
    }
    if (id.isNull()) {
        ensureTables();
        id = m_db->byLayerLinetypeId();
        warn(line, "linetype \"" + name + "\" is not in the LTYPE table; ByLayer is used");
    }
    m_linetypes[key] = id;
    m_linetypesAsWritten.emplace(name, id);
    return id;
}

db::ObjectId DxfReader::textStyleFor(const std::string& name, size_t line)
{
    if (auto it = m_stylesAsWritten.find(name); it != m_stylesAsWritten.end())
        return it->second;
    const std::string key = db::upperKey(name);
    if (auto it = m_styles.find(key); it != m_styles.end()) {
        m_stylesAsWritten.emplace(name, it->second);
        return it->second;
    }
    db::ObjectId id = m_db->findTextStyle(name);
    if (id.isNull()) {
        ensureTables();
        id = m_db->standardTextStyleId();
        warn(line, "text style \"" + name + "\" is not in the STYLE table; Standard is used");
    }
    m_styles[key] = id;
    m_stylesAsWritten.emplace(name, id);
    return id;
}

db::ObjectId DxfReader::blockFor(const std::string& name, size_t line)
{
    if (auto it = m_blocksAsWritten.find(name); it != m_blocksAsWritten.end())
        return it->second;
    const std::string key = db::upperKey(name);
    if (auto it = m_blocks.find(key); it != m_blocks.end()) {
        m_blocksAsWritten.emplace(name, it->second);
        return it->second;
    }
    db::ObjectId id = m_db->findBlock(name);
    if (id.isNull()) {
        ensureTables();
        auto* table = db::cast<db::SymbolTable>(m_db->blockTableId().object());
        tvx::Result<db::ObjectId> made = table->add(std::make_unique<db::BlockTableRecord>(name));
        if (made) {
            id = *made;
            warn(line,
                 "block \"" + name + "\" is not defined in the file; an empty definition was made");
        } else {
            warn(line, "block \"" + name +
                           "\" is not defined and cannot be made: " + made.error().message);
        }
    }
    m_blocks[key] = id;
    m_blocksAsWritten.emplace(name, id);
    return id;
}

std::string DxfReader::freeBlockName(const std::string& name) const
{
    // Room for the number within the longest name a record may have.
    const std::string stem = name.substr(0, 240);
    for (int n = 2;; ++n) {
        std::string candidate = stem + "$" + std::to_string(n);
        if (m_db->findBlock(candidate).isNull() && !m_blocksAsWritten.count(candidate))
            return candidate;
    }
}

std::string DxfReader::caseClashName(const std::string& name, const std::string& other, size_t line)
{
    const std::string free = freeBlockName(name);
    if (other == name)
        warn(line, "block \"" + name + "\" was kept apart as block \"" + free +
                       "\": its name was given to another block of the file read before it");
    else
        warn(line, "block \"" + name + "\" differs from block \"" + other +
                       "\" only in case; it was kept apart as block \"" + free +
                       "\", and its references spelled \"" + name + "\" follow it");
    return free;
}

void DxfReader::readBlocks()
{
    while (true) {
        std::optional<Group> g = m_reader.next();
        if (!g) {
            fail(m_reader.line(), kErrorTruncated,
                 "the file ends inside the BLOCKS section (no ENDSEC)");
            return;
        }
        if (g->is(0, "ENDSEC"))
            return;
        if (!g->is(0, "BLOCK"))
            continue;
        Groups groups = collect(*g);
        m_context = g->line;
        BlockMarks marks{g->line, 0, {}};
        std::vector<Item> items;
        const Head head = parseHead(groups, items, true);
        std::string name;
        int flags = 0;
        geom::Point3d origin;
        std::string description;
        for (const Item& it : items) {
            const Group& v = *it.group;
            if (v.code == 2)
                name = decode(v.value);
            else if (v.code == 70)
                flags = static_cast<int>(v.integer);
            else if (v.code == 10)
                origin.x = v.real;
            else if (v.code == 20)
                origin.y = v.real;
            else if (v.code == 30)
                origin.z = v.real;
            else if (v.code == 4)
                description = decode(v.value);
        }
        ensureTables();
        // Files before R13 name the layout blocks so. A block of that very name the file already
        // has (a record of its block table, a definition made for a reference) is that block:
        // taken for the layout, it gave the layout its marks and the drawing changed at its
        // second save. A name the file spells as a record read under another name (see
        // caseClashName) is that record's.
        const std::string spelled = name;
        db::ObjectId id;
        if (auto written = m_blocksAsWritten.find(name); written != m_blocksAsWritten.end())
            id = written->second;
        else
            id = m_db->findBlock(name);
        // A second definition of a block defined already under a name that differs only in
        // case: a block of its own.
        if (auto defined = m_definedAs.find(id);
            defined != m_definedAs.end() && defined->second != name &&
            db::upperKey(defined->second) == db::upperKey(name)) {
            name = caseClashName(name, defined->second, head.line);
            id = db::ObjectId();
        }
        if (id.isNull() && db::upperKey(name) == "$MODEL_SPACE") {
            name = db::kModelSpace;
            id = m_db->findBlock(name);
        } else if (id.isNull() && db::upperKey(name) == "$PAPER_SPACE") {
            name = db::kPaperSpace;
            id = m_db->findBlock(name);
        }
        if (id.isNull()) {
            // A block the file defines without a record in its block table, as older writers
            // leave the arrow blocks of dimensions: a record is made for it. It takes the handle
            // of the BLOCK mark, which the file gives nothing else, so that no object further on
            // loses its handle to it even where the file's seed is too low; the mark gets another.
            const db::Handle own = !head.handle.isNull() && head.handle.value <= db::kMaxHandle &&
                                           m_db->getObjectId(head.handle).isNull()
                                       ? head.handle
                                       : db::Handle();
            auto* table = db::cast<db::SymbolTable>(m_db->blockTableId().object());
            tvx::Result<db::ObjectId> made =
                table->add(std::make_unique<db::BlockTableRecord>(name), own);
            if (!made) {
                warn(head.line, "block \"" + name + "\" was skipped: " + made.error().message);
            } else {
                id = *made;
                m_blocksAsWritten[spelled] = id;
                if (name != spelled)
                    m_renamedBlocks.insert(id);
                // Files before R13 have no block records at all: only a table that leaves the
                // block out is worth a word.
                if (m_sawBlockRecords)
                    m_recordsMade.push_back(name);
            }
        }
        auto* btr = db::cast<db::BlockTableRecord>(id.object());
        if (btr)
            m_definedAs.emplace(id, spelled);
        if (btr) {
            btr->setOrigin(origin);
            btr->setFlags(flags & ~3);
            if (!description.empty())
                btr->setComments(description);
            btr->setMarkHandles(head.handle, btr->endHandle());
            if (!head.xdata.empty())
                takeBlockMarkXData(*btr, head);
        }
        while (true) {
            std::optional<Group> e = m_reader.next();
            if (!e) {
                fail(m_reader.line(), kErrorTruncated,
                     "the file ends inside block \"" + name + "\" (no ENDBLK)");
                return;
            }
            if (e->is(0, "ENDBLK")) {
                Groups endGroups = collect(*e);
                m_context = marks.end = e->line;
                std::vector<Item> endItems;
                const Head endHead = parseHead(endGroups, endItems, true);
                if (btr)
                    btr->setMarkHandles(btr->beginHandle(), endHead.handle);
                break;
            }
            if (e->is(0, "ENDSEC")) {
                fail(e->line, kErrorStructure, "block \"" + name + "\" has no ENDBLK");
                return;
            }
            if (e->code != 0)
                continue;
            if (startsTheNextSection(*e, "BLOCKS"))
                return;
            if (!btr) {
                collect(*e);
                continue;
            }
            if (!readEntity(*e, id, false) && (m_error || m_reader.failed()))
                return;
        }
        if (btr && (btr->beginHandle() == btr->handle() || btr->beginHandle().isNull())) {
            // A block whose BLOCK mark has no handle (files before R13 have none).
            btr->setMarkHandles(m_db->allocateHandle(), btr->endHandle());
        }
        if (btr && (btr->endHandle() == btr->handle() || btr->endHandle().isNull()))
            btr->setMarkHandles(btr->beginHandle(), m_db->allocateHandle());
        if (btr) {
            marks.block = id;
            m_blockMarks.push_back(marks);
        }
    }
}

void DxfReader::takeBlockMarkXData(db::BlockTableRecord& block, const Head& mark)
{
    // The block's extended data live on its record; files before R13, which have no records,
    // put them on the BLOCK mark. The record's own sections win over the mark's.
    Head merged;
    merged.type = "BLOCK";
    merged.line = mark.line;
    merged.xdataLine = mark.xdataLine;
    merged.xdata = block.allXData();
    bool taking = false;
    for (const db::TypedValue& v : mark.xdata) {
        if (v.code() == 1001)
            taking = !block.hasXData(v.asString());
        if (taking)
            merged.xdata.push_back(v);
    }
    if (merged.xdata.size() > block.allXData().size())
        finishObject(block, merged);
}

void DxfReader::readEntitiesSection()
{
    ensureTables();
    m_modelSpace = m_db->modelSpaceId();
    m_paperSpace = m_db->paperSpaceId();
    m_byLayerLinetype = m_db->byLayerLinetypeId();
    if (m_sourceBytes >= m_threads.fromBytes) {
        unsigned threads = m_threads.threads;
        if (threads == 0)
            threads = std::clamp(std::thread::hardware_concurrency() / 2, 1U, 3U);
        readEntitiesThreaded(threads);
        return;
    }
    while (std::optional<Group> g = nextInEntities()) {
        // Nothing read before this entity is looked at again.
        m_reader.letGoBefore(*g);
        m_heap->poll();
        if (!readEntity(*g, db::ObjectId(), true) && (m_error || m_reader.failed()))
            return;
    }
}

std::optional<Group> DxfReader::nextInEntities()
{
    while (true) {
        std::optional<Group> g = m_reader.next();
        if (!g) {
            fail(m_reader.line(), kErrorTruncated,
                 "the file ends inside the ENTITIES section (no ENDSEC)");
            return std::nullopt;
        }
        if (g->is(0, "ENDSEC"))
            return std::nullopt;
        if (g->code != 0)
            continue;
        if (startsTheNextSection(*g, "ENTITIES"))
            return std::nullopt;
        return g;
    }
}

// Entities handed to a building thread together, appended together once built.
struct DxfReader::Chunk {
    std::vector<std::unique_ptr<Entry>> entries;
    size_t count = 0;
    // The reader's mark of the groups held when the chunk was gathered.
    size_t heldMark = 0;
    // Set by the building thread; guarded by the builders' mutex.
    bool built = false;

    Entry& next()
    {
        if (count == entries.size())
            entries.push_back(std::make_unique<Entry>());
        return *entries[count++];
    }
};

// Threads that prepare the entries of chunks, each chunk on one thread.
class DxfReader::Builders {
public:
    Builders(const DxfReader& reader, unsigned threads) : m_reader(reader)
    {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { run(); });
    }
    ~Builders()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    Builders(const Builders&) = delete;
    Builders& operator=(const Builders&) = delete;

    void build(Chunk& chunk)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            chunk.built = false;
            m_todo.push_back(&chunk);
        }
        m_work.notify_one();
    }
    bool built(const Chunk& chunk)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return chunk.built;
    }
    void waitFor(const Chunk& chunk)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&chunk] { return chunk.built; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_work.wait(lock, [this] { return m_stop || !m_todo.empty(); });
            if (m_stop)
                return;
            Chunk* chunk = m_todo.front();
            m_todo.pop_front();
            lock.unlock();
            for (size_t i = 0; i < chunk->count; ++i)
                m_reader.prepare(*chunk->entries[i]);
            lock.lock();
            chunk->built = true;
            m_done.notify_all();
        }
    }

    const DxfReader& m_reader;
    std::mutex m_mutex;
    std::condition_variable m_work, m_done;
    std::deque<Chunk*> m_todo;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

void DxfReader::readEntitiesThreaded(unsigned threads)
{
    // Declared before the builders, which end before the chunks they work on go.
    std::vector<std::unique_ptr<Chunk>> chunks;
    std::vector<Chunk*> spare;
    std::deque<Chunk*> building;
    Chunk* filling = nullptr;
    Builders builders(*this, threads);
    // Enough chunks under way that no thread waits for the next, few enough that the groups
    // held for them stay small.
    const size_t window = 2 * size_t{threads} + 1;
    const size_t chunkSize = std::max<size_t>(m_threads.chunk, 1);
    auto submit = [&] {
        if (!filling || filling->count == 0)
            return;
        filling->heldMark = m_reader.heldMark();
        building.push_back(filling);
        builders.build(*filling);
        filling = nullptr;
    };
    // Appends the entities of the oldest chunk; false when reading failed inside one.
    auto appendOldest = [&] {
        Chunk* chunk = building.front();
        building.pop_front();
        builders.waitFor(*chunk);
        bool ok = true;
        for (size_t i = 0; i < chunk->count && ok; ++i)
            ok =
                commit(*chunk->entries[i], db::ObjectId(), true) || !(m_error || m_reader.failed());
        m_reader.releaseHeldBefore(chunk->heldMark);
        chunk->count = 0;
        spare.push_back(chunk);
        return ok;
    };
    bool ok = true;
    m_reader.hold();
    while (ok) {
        std::optional<Group> g = nextInEntities();
        if (!g)
            break;
        // Nothing read before the oldest entity not yet appended is looked at again.
        const Chunk* oldest = building.empty() ? filling : building.front();
        m_reader.letGoBefore(oldest && oldest->count > 0 ? oldest->entries[0]->main.groups[0] : *g);
        m_heap->poll();
        if (!filling) {
            if (spare.empty()) {
                chunks.push_back(std::make_unique<Chunk>());
                spare.push_back(chunks.back().get());
            }
            filling = spare.back();
            spare.pop_back();
        }
        Entry& entry = filling->next();
        gather(entry, *g);
        if (entry.readFailed)
            break;
        if (filling->count >= chunkSize) {
            submit();
            // One chunk appended for each gathered keeps the reading thread busy.
            if (!building.empty() &&
                (building.size() > window || builders.built(*building.front())))
                ok = appendOldest();
        }
    }
    submit();
    while (ok && !building.empty())
        ok = appendOldest();
    m_reader.release();
}

bool DxfReader::appRegistered(const std::string& app)
{
    if (std::find(m_appsRegistered.begin(), m_appsRegistered.end(), app) != m_appsRegistered.end())
        return true;
    if (!m_db->isAppRegistered(app))
        return false;
    // A handful of applications in most files; a file with very many is still read correctly.
    if (m_appsRegistered.size() < 64)
        m_appsRegistered.push_back(app);
    return true;
}

void DxfReader::finishObject(db::DbObject& object, Head& head)
{
    // Only objects that hold texts needing a spelling are looked up later: a large drawing's
    // objects would cost a map entry each.
    if (!m_spelledContexts.empty() && m_spelledContexts.count(head.line) != 0)
        m_contextHandles[head.line] = object.handle().value;
    if (!head.xdict.isNull())
        object.setExtensionDictionary(
            refer(head.xdict, head.line, head.type + "'s extension dictionary"));
    for (db::Handle r : head.reactors)
        object.addPersistentReactor(refer(r, head.line, head.type + "'s reactor"));
    if (head.xdata.empty())
        return;
    // Most extended data is sound: registered applications, balanced lists, chunks the model
    // takes. That is checked in one pass and handed over without copying.
    bool sound = head.xdata.front().code() == 1001;
    int depth = 0;
    for (const db::TypedValue& v : head.xdata) {
        if (!sound)
            break;
        if (v.code() == 1001)
            sound = depth == 0 && appRegistered(v.asString());
        else if (v.code() == 1002)
            sound = (v.asString() == "{" && ++depth > 0) || (v.asString() == "}" && depth-- > 0);
        // Handle 0 is the null handle: extended data that names no object, nothing to resolve.
        else if (v.code() == 1005 && !v.asHandle().isNull())
            m_references.push_back(
                {v.asHandle(), head.xdataLine, head.type + "'s extended-data handle"});
        else if (v.code() == 1004)
            sound = v.asBinary().size() <= 127;
    }
    if (sound && depth == 0) {
        object.setAllXDataUnchecked(std::move(head.xdata));
        return;
    }
    // Repair what would make the data unusable, and say so: unregistered applications are
    // registered, unclosed lists closed, stray closings dropped.
    db::ResultBuffer xdata;
    depth = 0;
    std::string app;
    auto closeOpen = [&] {
        if (depth > 0)
            warn(head.xdataLine, head.type + " has extended data of " + app +
                                     " with an unclosed list; it was closed");
        for (; depth > 0; --depth)
            xdata.emplace_back(1002, std::string("}"));
    };
    for (const db::TypedValue& v : head.xdata) {
        if (v.code() == 1001) {
            closeOpen();
            app = v.asString();
            if (!m_db->isAppRegistered(app)) {
                ensureTables();
                warn(head.xdataLine,
                     head.type + " has extended data of application \"" + app +
                         "\", which the APPID table does not list; it was registered");
                (void)m_db->registerApp(app);
            }
        } else if (v.code() == 1002) {
            if (v.asString() == "{") {
                ++depth;
            } else if (depth > 0) {
                --depth;
            } else {
                warn(head.xdataLine, head.type + " has extended data of " + app +
                                         " with a stray list end; it was dropped");
                continue;
            }
        } else if (xdata.empty()) {
            warn(head.xdataLine,
                 head.type + " has extended data without an application name; it was dropped");
            break;
        }
        xdata.push_back(v);
    }
    closeOpen();
    if (tvx::Status s = object.setXData(xdata); !s)
        warn(head.xdataLine, head.type + "'s extended data was dropped: " + s.error().message);
}

bool DxfReader::startsTheNextSection(const Group& g, const char* section)
{
    // A section that runs into the next one (or the file's end marker) lost its ENDSEC: kept as
    // an object or entity, the marker would be written back inside the section and the saved
    // file would no longer read.
    if (!g.is(0, "SECTION") && !g.is(0, "EOF"))
        return false;
    fail(g.line, kErrorStructure,
         std::string("ENDSEC expected in the ") + section + " section before " +
             std::string(g.value));
    return true;
}

void DxfReader::readObjects()
{
    while (true) {
        std::optional<Group> g = m_reader.next();
        if (!g) {
            fail(m_reader.line(), kErrorTruncated,
                 "the file ends inside the OBJECTS section (no ENDSEC)");
            return;
        }
        if (g->is(0, "ENDSEC"))
            return;
        if (g->code != 0)
            continue;
        if (startsTheNextSection(*g, "OBJECTS"))
            return;
        // Nothing read before this object is looked at again.
        m_reader.letGoBefore(*g);
        collectInto(m_object.own, *g);
        m_context = g->line;
        m_object.groups = m_object.own;
        std::vector<Item>& items = m_object.items;
        items.clear();
        Head head = parseHead(m_object.groups, items, false);
        // An image's reactor only ties it to its definition; saving makes it anew.
        if (head.type == "IMAGEDEF_REACTOR")
            continue;
        const db::Handle h = freeHandle(head.handle, head.line, head.type);
        const db::ObjectId owner = refer(head.owner, head.line, head.type + "'s owner");
        // Only the named-object dictionary (the first object, when it is a dictionary) goes
        // without owner: the save writes that dictionary first, so any other object without
        // one gets an owner at the next reading, and gets it here already.
        m_ownerless = m_ownerless ||
                      (head.owner.isNull() && !(m_nextIsFirstObject && head.type == "DICTIONARY"));
        m_nextIsFirstObject = false;

        std::unique_ptr<db::DbObject> object;
        std::vector<std::pair<std::string, db::Handle>> entries;
        std::vector<db::Handle> members;
        if (head.type == "DICTIONARY") {
            auto dict = std::make_unique<db::Dictionary>();
            std::string key;
            for (const Item& it : items) {
                const Group& v = *it.group;
                if (v.code == 280)
                    dict->setHardOwner(v.integer != 0);
                else if (v.code == 281)
                    dict->setMergeStyle(static_cast<int>(v.integer));
                else if (v.code == 3)
                    key = decode(v.value);
                else if (v.code == 350 || v.code == 360)
                    entries.emplace_back(key, db::Handle(v.handle()));
            }
            object = std::move(dict);
        } else if (head.type == "XRECORD") {
            auto xrec = std::make_unique<db::XRecord>();
            Groups data;
            bool flagSeen = false;
            for (const Item& it : items) {
                if (it.group->code == 100)
                    continue;
                if (!flagSeen && data.empty() && it.group->code == 280) {
                    xrec->setCloningFlag(static_cast<int>(it.group->integer));
                    flagSeen = true;
                    continue;
                }
                data.push_back(*it.group);
            }
            xrec->setDataAsRead(parseValues(data, 0, data.size()));
            object = std::move(xrec);
        } else if (head.type == "SORTENTSTABLE") {
            auto table = std::make_unique<db::SortentsTable>();
            std::vector<std::pair<db::ObjectId, db::Handle>> sorted;
            bool blockSeen = false;
            for (size_t i = 0; i < items.size(); ++i) {
                const Group& v = *items[i].group;
                if (v.code == 330 && !blockSeen) {
                    table->setBlockId(refer(db::Handle(v.handle()), head.line, "sorted block"));
                    blockSeen = true;
                } else if (v.code == 331 && i + 1 < items.size() && items[i + 1].group->code == 5) {
                    sorted.emplace_back(refer(db::Handle(v.handle()), head.line, "sorted entity"),
                                        db::Handle(items[i + 1].group->handle()));
                    ++i;
                }
            }
            table->setEntriesAsRead(std::move(sorted));
            object = std::move(table);
        } else if (head.type == "GROUP") {
            auto group = std::make_unique<db::Group>();
            for (const Item& it : items) {
                const Group& v = *it.group;
                if (v.code == 300)
                    group->setDescription(decode(v.value));
                else if (v.code == 71)
                    group->setSelectable(v.integer != 0);
                else if (v.code == 340)
                    members.emplace_back(v.handle());
            }
            object = std::move(group);
        } else if (head.type == "IMAGEDEF") {
            auto def = std::make_unique<db::RasterImageDef>();
            geom::Point2d size;
            geom::Point2d pixel{1.0, 1.0};
            for (const Item& it : items) {
                const Group& v = *it.group;
                if (v.code == 1)
                    def->setSourceFileName(decode(v.value));
                else if (v.code == 10)
                    size.x = v.real;
                else if (v.code == 20)
                    size.y = v.real;
                else if (v.code == 11)
                    pixel.x = v.real;
                else if (v.code == 21)
                    pixel.y = v.real;
                else if (v.code == 280)
                    def->setLoaded(v.integer != 0);
                else if (v.code == 281)
                    def->setResolutionUnits(static_cast<int>(v.integer));
            }
            // The size is the file's as it was last loaded; a drawing may say anything there.
            if (!db::isUsableImageSize(size) && (size.x != 0.0 || size.y != 0.0)) {
                warn(head.line, "IMAGEDEF has no usable size in pixels; it was left out");
                size = geom::Point2d();
            }
            if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y) || pixel.x <= 0 ||
                pixel.y <= 0) {
                warn(head.line, "IMAGEDEF has no usable pixel size; one unit is assumed");
                pixel = geom::Point2d(1.0, 1.0);
            }
            def->setSize(size);
            def->setPixelSize(pixel);
            // Its reactors are those left out above.
            head.reactors.clear();
            object = std::move(def);
        } else if (head.type == "LAYOUT") {
            auto layout = std::make_unique<db::Layout>();
            db::PlotSettings plot;
            db::RawGroups own;
            for (const Item& it : items) {
                const Group& v = *it.group;
                if (it.subclass == "AcDbPlotSettings") {
                    if (v.code == 100)
                        continue;
                    keep(plot.kept, v.code, v.value);
                    if (v.code == 44 && std::isfinite(v.real))
                        plot.paperWidth = v.real;
                    else if (v.code == 45 && std::isfinite(v.real))
                        plot.paperHeight = v.real;
                    else if (v.code == 4)
                        plot.paperName = decode(v.value);
                } else if (it.subclass == "AcDbLayout") {
                    if (v.code == 1)
                        layout->setLayoutName(decode(v.value));
                    else if (v.code == 71)
                        layout->setTabOrder(static_cast<int>(v.integer));
                    else if (v.code == 330)
                        layout->setBlockTableRecordId(
                            refer(db::Handle(v.handle()), head.line, "a layout's block"));
                    else if (v.code != 70 && v.code != 100)
                        keep(own, v.code, v.value);
                }
            }
            layout->setPlotSettings(plot);
            layout->setKeptLayoutGroups(std::move(own));
            object = std::move(layout);
        } else {
            object = std::make_unique<db::ProxyObject>(head.type, rawGroups(items));
        }
        // The first dictionary without owner is the named-object dictionary; the database
        // recognises it by exactly that.
        tvx::Result<db::ObjectId> id = m_db->addObject(std::move(object), owner, h);
        if (!id) {
            warn(head.line, head.type + " was skipped: " + id.error().message);
            continue;
        }
        db::DbObject* added = id->object();
        if (auto* dict = db::cast<db::Dictionary>(added))
            for (const auto& [key, handle] : entries) {
                const db::ObjectId entry =
                    refer(handle, head.line, "dictionary entry \"" + key + "\"");
                if (tvx::Status s = dict->setAt(key, entry); !s)
                    warn(head.line,
                         "dictionary entry \"" + key + "\" dropped: " + s.error().message);
            }
        if (auto* group = db::cast<db::Group>(added))
            for (db::Handle member : members)
                (void)group->append(refer(member, head.line, "group member"));
        finishObject(*added, head);
    }
}

void DxfReader::repairOwners()
{
    // Objects some writers leave without owner (330): the dictionary that lists them, or the
    // object that holds them by a hard-owner link (360), is their owner. Other readers delete
    // objects without one.
    std::map<db::ObjectId, db::ObjectId> holder;
    const std::vector<db::ObjectId> ids = m_db->objectIds();
    for (db::ObjectId id : ids) {
        const db::DbObject* o = id.object();
        if (const auto* dict = db::cast<db::Dictionary>(o)) {
            for (const auto& [key, entry] : dict->entries())
                holder.emplace(entry, id);
            continue;
        }
        const db::RawGroups* raw = nullptr;
        if (const auto* pe = db::cast<db::ProxyEntity>(o))
            raw = &pe->groups();
        else if (const auto* po = db::cast<db::ProxyObject>(o))
            raw = &po->groups();
        if (!raw)
            continue;
        // A dictionary of a kind without a model here ("ACDBDICTIONARYWDFLT") lists by 350 too.
        const bool dictionary = std::any_of(raw->begin(), raw->end(), [](db::GroupRef g) {
            return g.code == 100 && g.text == "AcDbDictionary";
        });
        for (const db::GroupRef g : *raw)
            if (g.code == 360 || (dictionary && g.code == 350))
                if (std::optional<db::Handle> h = db::Handle::fromString(g.text))
                    holder.emplace(m_db->getObjectId(*h), id);
    }
    // A table head has no owner, a kept one (read as a proxy) neither: a dictionary that lists
    // one by mistake does not become its owner, which the next reading would not repeat.
    std::set<db::ObjectId> tableHeads;
    for (const db::KeptTable& t : m_db->keptFileData().tables)
        tableHeads.insert(t.head);
    size_t repaired = 0;
    for (db::ObjectId id : ids) {
        db::DbObject* o = id.object();
        if (!o || !o->ownerId().isNull() || id == m_db->namedObjectsDictionaryId() ||
            tableHeads.count(id) != 0 || db::cast<db::Entity>(o) || db::cast<db::SymbolTable>(o) ||
            db::cast<db::SymbolTableRecord>(o))
            continue;
        if (auto it = holder.find(id); it != holder.end() && it->second != id) {
            o->setOwnerId(it->second);
            ++repaired;
        }
    }
    if (repaired > 0)
        warn(0, std::to_string(repaired) +
                    " object(s) without owner were given the one that lists them");
}

void DxfReader::settleBlockMarks()
{
    auto* table = db::cast<db::SymbolTable>(m_db->blockTableId().object());
    if (!table)
        return;
    std::vector<db::BlockTableRecord*> blocks;
    for (db::ObjectId id : table->recordIds())
        if (auto* btr = db::cast<db::BlockTableRecord>(id.object()))
            blocks.push_back(btr);
    // The marks are no objects, so nothing kept their handles from being given out: new handles
    // come after every handle the file holds, marks included.
    for (const db::BlockTableRecord* btr : blocks)
        for (db::Handle mark : {btr->beginHandle(), btr->endHandle()})
            if (mark.value <= db::kMaxHandle)
                m_db->noteHandle(mark);
    // A mark keeps its handle unless it has none (a record whose BLOCK never came stands in with
    // its own), an object has it (one the reading made while the file's seed was too low, a
    // record made under its BLOCK mark's handle) or another mark had it first.
    std::unordered_set<std::uint64_t> taken;
    auto settle = [&](db::Handle mark, const db::BlockTableRecord& btr) {
        if (mark.isNull() || mark == btr.handle() || mark.value > db::kMaxHandle ||
            !m_db->getObjectId(mark).isNull() || !taken.insert(mark.value).second)
            return m_db->allocateHandle();
        return mark;
    };
    for (db::BlockTableRecord* btr : blocks) {
        const db::Handle begin = settle(btr->beginHandle(), *btr);
        const db::Handle end = settle(btr->endHandle(), *btr);
        if (begin != btr->beginHandle() || end != btr->endHandle())
            btr->setMarkHandles(begin, end);
    }
}

void DxfReader::takeActiveView()
{
    for (const db::KeptTable& table : m_db->keptFileData().tables) {
        if (table.name != "VPORT")
            continue;
        for (db::ObjectId id : table.records) {
            const auto* record = db::cast<db::ProxyObject>(id.object());
            if (!record)
                continue;
            std::optional<std::string_view> name;
            std::optional<double> values[4];
            for (const db::GroupRef g : record->groups()) {
                const int slot = g.code == 12   ? 0
                                 : g.code == 22 ? 1
                                 : g.code == 40 ? 2
                                 : g.code == 41 ? 3
                                                : -1;
                if (g.code == 2 && !name)
                    name = g.text;
                if (slot < 0 || values[slot])
                    continue;
                std::string_view text = g.text;
                while (!text.empty() && text.front() == ' ')
                    text.remove_prefix(1);
                double v = 0.0;
                const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
                if (ec == std::errc() && std::isfinite(v))
                    values[slot] = v;
            }
            if (!name || db::upperKey(*name) != "*ACTIVE")
                continue;
            // A view must show something: a record without a height or width is no view.
            if (values[0] && values[1] && values[2] && *values[2] > 0.0 && values[3] &&
                *values[3] > 0.0)
                m_db->setActiveView(
                    db::DrawingView{{*values[0], *values[1]}, *values[2], *values[3]});
            return;
        }
    }
}

void DxfReader::reportBlockCycles()
{
    // Depth-first over "block inserts block"; a reference back into the current path closes a
    // cycle. Such drawings are kept (other programs refuse to draw them, not to open them); every
    // walk of block contents stops at the repeat.
    const auto* blocks = db::cast<db::SymbolTable>(m_db->blockTableId().object());
    if (!blocks)
        return;
    enum class Mark { New, OnPath, Done };
    std::map<db::ObjectId, Mark> marks;
    std::vector<db::ObjectId> path;
    // The references of a block: (reference, block referred to).
    using Link = std::pair<db::ObjectId, db::ObjectId>;
    auto inserted = [](db::ObjectId block) {
        std::vector<Link> out;
        if (const auto* btr = db::cast<db::BlockTableRecord>(block.object()))
            for (db::ObjectId e : btr->entityIds())
                if (const auto* ref = db::cast<db::BlockReference>(e.object()))
                    out.emplace_back(e, ref->blockTableRecord());
        return out;
    };
    // Layout blocks cannot be inserted: their (many) entities need no look.
    marks[m_db->modelSpaceId()] = Mark::Done;
    marks[m_db->paperSpaceId()] = Mark::Done;
    for (db::ObjectId start : blocks->recordIds()) {
        if (marks[start] != Mark::New)
            continue;
        // Each frame: a block and its references still to visit.
        std::vector<std::pair<db::ObjectId, std::vector<Link>>> stack;
        stack.emplace_back(start, inserted(start));
        marks[start] = Mark::OnPath;
        while (!stack.empty()) {
            auto& [block, next] = stack.back();
            if (next.empty()) {
                marks[block] = Mark::Done;
                stack.pop_back();
                continue;
            }
            const auto [reference, child] = next.back();
            next.pop_back();
            const Mark m = marks[child];
            if (m == Mark::OnPath) {
                std::string through;
                bool inCycle = false;
                for (const auto& frame : stack) {
                    inCycle = inCycle || frame.first == child;
                    if (inCycle && frame.first != child)
                        through += (through.empty() ? "" : ", ") + nameOfRecord(frame.first);
                }
                // The reference that closes the cycle can never be drawn and makes other
                // programs refuse the drawing: it goes.
                if (db::DbObject* closing = reference.object())
                    (void)closing->erase();
                warn(0, "block \"" + nameOfRecord(child) + "\" inserts itself" +
                            (through.empty() ? "" : " through " + through) +
                            "; the reference closing the cycle was removed");
            } else if (m == Mark::New && !child.isNull()) {
                marks[child] = Mark::OnPath;
                stack.emplace_back(child, inserted(child));
            }
        }
    }
}

std::string DxfReader::nameOfRecord(db::ObjectId id)
{
    const auto* r = db::cast<db::SymbolTableRecord>(id.object());
    return r ? r->name() : std::string();
}

void DxfReader::checkReferences()
{
    bool dangling = false;
    for (const Reference& r : m_references) {
        if (!m_db->getObjectId(r.handle).isNull())
            continue;
        dangling = true;
        warn(r.line, r.what + " points to handle " + r.handle.toString() +
                         ", which the file does not define");
    }
    if (!dangling)
        return;
    // Remove what points nowhere from groups, dictionaries and objects, so nothing dangles.
    for (db::ObjectId objectId : m_db->objectIds()) {
        db::DbObject* o = objectId.object();
        if (!o->extensionDictionary().isNull() && !o->extensionDictionary().isValid())
            o->setExtensionDictionary(db::ObjectId());
        for (db::ObjectId r : std::vector<db::ObjectId>(o->persistentReactors()))
            if (!r.isValid())
                o->removePersistentReactor(r);
        if (!o->ownerId().isNull() && !o->ownerId().isValid()) {
            // Saved without owner, it would be given the one that lists it at the next reading.
            o->setOwnerId(db::ObjectId());
            m_ownerless = true;
        }
        if (auto* group = db::cast<db::Group>(o))
            for (db::ObjectId m : std::vector<db::ObjectId>(group->memberIds()))
                if (!m.isValid())
                    (void)group->remove(m);
        if (auto* dict = db::cast<db::Dictionary>(o))
            for (const auto& [key, id] : dict->entries())
                if (!id.isValid())
                    dict->remove(key);
    }
}

} // namespace host::dxf::detail
