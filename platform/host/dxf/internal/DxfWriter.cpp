// Writing of the drawing database as DXF: header, tables, blocks, entities and objects.
#include "platform/host/dxf/internal/DxfWriter.h"

#include "platform/host/dxf/ShownParts.h"

#include "platform/host/dxf/internal/EntityTables.h"
#include "platform/host/dxf/internal/SubclassMarkers.h"

#include "platform/host/db/ArchWall.h"
#include "platform/host/db/LabelReference.h"
#include "platform/host/db/RasterImage.h"
#include "platform/host/db/Spline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <unordered_map>

namespace host::dxf::detail {
namespace {

// MTEXT contents go out in chunks: 250 bytes is the limit older readers have for one group.
constexpr size_t kMtextChunk = 250;

const char* const kOwnHeaderVariables[] = {"$ACADVER",  "$DWGCODEPAGE", "$INSBASE", "$LTSCALE",
                                           "$MIRRTEXT", "$FILLMODE",    "$CLAYER",  "$TEXTSTYLE",
                                           "$INSUNITS", "$EXTMIN",      "$EXTMAX",  "$HANDSEED"};

// What the header says of a drawing with nothing drawn: a box inside out, which other programs
// take for no extents (and which no drawn box can be).
constexpr double kNoExtents = 1e20;

// The view of a sheet at the origin, as a new drawing shows it.
const db::DrawingView kSheetView{{210.0, 148.5}, 297.0, db::kViewAspect};

bool isFinite(const geom::Point3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The name of a record kept as read: its name group.
std::string_view keptRecordName(const db::ProxyObject& record)
{
    for (const db::GroupRef g : record.groups())
        if (g.code == 2)
            return g.text;
    return {};
}

// A number as a group of the file holds it.
std::optional<double> groupNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

bool isOwnHeaderVariable(const std::string& name)
{
    for (const char* own : kOwnHeaderVariables)
        if (name == own)
            return true;
    return false;
}

// Whether an object is of a kind that drawings hold by the hundred thousand, none of them an
// image or a draw-order table: told by its exact type, as a cast walks the class tree.
bool isCommonDrawingKind(const db::DbObject& object)
{
    const std::type_info& type = typeid(object);
    return type == typeid(db::Line) || type == typeid(db::Circle) ||
           type == typeid(db::LwPolyline) || type == typeid(db::BlockReference) ||
           type == typeid(db::Attribute) || type == typeid(db::Arc) || type == typeid(db::Text);
}

// Links to erased objects are not written: the objects themselves are not.
bool isLive(db::ObjectId id)
{
    return id.isValid() && !id.isErased();
}

// Cuts UTF-8 text into pieces of at most `limit` bytes without splitting a character.
std::vector<std::string_view> utf8Chunks(std::string_view text, size_t limit)
{
    std::vector<std::string_view> chunks;
    while (text.size() > limit) {
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        chunks.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    chunks.push_back(text);
    return chunks;
}

// Cuts a text as a file spells it into pieces of at most `limit` bytes, none inside an escape
// ("\U+XXXX", in either case) or a UTF-8 character (in files of other code pages, a byte of the
// upper half may end a piece early: no harm).
std::vector<std::string_view> spelledChunks(std::string_view text, size_t limit)
{
    std::vector<std::string_view> chunks;
    while (text.size() > limit) {
        size_t cut = limit;
        while (cut > limit - 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        // An escape that the cut would split starts the next piece.
        for (size_t back = 1; back < 7 && back < cut; ++back) {
            const size_t at = cut - back;
            if (text[at] == '\\' && at + 2 < text.size() &&
                (text[at + 1] == 'U' || text[at + 1] == 'u') && text[at + 2] == '+') {
                cut = at;
                break;
            }
        }
        chunks.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    chunks.push_back(text);
    return chunks;
}

// The subclass marker of the records of a table this model keeps as read.
std::string recordSubclass(std::string_view table)
{
    if (table == "VPORT")
        return "AcDbViewportTableRecord";
    if (table == "VIEW")
        return "AcDbViewTableRecord";
    if (table == "UCS")
        return "AcDbUCSTableRecord";
    if (table == "DIMSTYLE")
        return "AcDbDimStyleTableRecord";
    return {};
}

} // namespace

// The thread that puts the pieces into the sink, and the one piece it holds at a time.
struct DxfWriter::SinkThread {
    std::mutex mutex;
    std::condition_variable changed;
    std::string piece;
    bool full = false;
    bool failed = false;
    bool stop = false;
    std::thread thread;

    // Ends the thread; a piece it is putting in is finished first.
    void finish();
    ~SinkThread() { finish(); }
};

DxfWriter::DxfWriter(const db::Database& db, std::filesystem::path folder)
    : m_db(db), m_folder(std::move(folder)), m_w(m_out)
{
}

DxfWriter::~DxfWriter() = default;

void DxfWriter::SinkThread::finish()
{
    if (!thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    changed.notify_all();
    thread.join();
}

db::Handle DxfWriter::extraHandle(const char* key)
{
    if (!m_fileRecordHandlesTaken) {
        // The first of a key counts.
        for (const auto& [name, handle] : m_db.fileRecordHandles())
            m_extraHandles.emplace(name, handle);
        m_fileRecordHandlesTaken = true;
    }
    const auto [it, fresh] = m_extraHandles.try_emplace(key);
    if (!fresh)
        return it->second;
    // Not yet saved: the handles after the database's seed, so they collide with nothing.
    if (m_nextExtra == 0)
        m_nextExtra = m_db.handseed().value;
    it->second = db::Handle(m_nextExtra++);
    return it->second;
}

const std::string& DxfWriter::nameOf(db::ObjectId record) const
{
    static const std::string kEmpty;
    const auto* r = db::cast<db::SymbolTableRecord>(record.object());
    return r ? r->name() : kEmpty;
}

std::string DxfWriter::write()
{
    // About 180 bytes per object keeps the buffer from growing (and copying) while writing.
    m_out.reserve(m_db.objectCount() * 180 + (1 << 16));
    writeAll();
    return std::move(m_out);
}

bool DxfWriter::writeTo(const std::function<bool(std::string_view)>& sink)
{
    m_sink = &sink;
    m_out.reserve(kPiece + (1 << 16));
    // Putting a piece into a file costs about as much as formatting it: the two go side by side.
    m_sinkThread = std::make_unique<SinkThread>();
    m_sinkThread->piece.reserve(kPiece + (1 << 16));
    SinkThread& st = *m_sinkThread;
    st.thread = std::thread([&st, &sink] {
        std::unique_lock<std::mutex> lock(st.mutex);
        while (true) {
            st.changed.wait(lock, [&st] { return st.stop || st.full; });
            if (st.stop)
                return;
            lock.unlock();
            const bool ok = sink(st.piece);
            lock.lock();
            st.failed = st.failed || !ok;
            st.full = false;
            st.changed.notify_all();
        }
    });
    // The sink is the caller's: the thread ends before this returns, also by an exception.
    const std::unique_ptr<SinkThread, void (*)(SinkThread*)> finishing(
        &st, [](SinkThread* t) { t->finish(); });
    writeAll();
    handOver();
    waitForSink();
    m_sink = nullptr;
    return !m_sinkFailed;
}

void DxfWriter::waitForSink()
{
    std::unique_lock<std::mutex> lock(m_sinkThread->mutex);
    m_sinkThread->changed.wait(lock, [this] { return !m_sinkThread->full; });
    m_sinkFailed = m_sinkFailed || m_sinkThread->failed;
}

void DxfWriter::handOver()
{
    waitForSink();
    if (!m_sinkFailed && !m_out.empty()) {
        {
            std::lock_guard<std::mutex> lock(m_sinkThread->mutex);
            m_sinkThread->piece.swap(m_out);
            m_sinkThread->full = true;
        }
        m_sinkThread->changed.notify_all();
    }
    m_out.clear();
}

void DxfWriter::writeAll()
{
    // Handles of records the database does not keep are settled before the header names the seed.
    // Only for the defaults that are written: the tables a file brought keep their own.
    if (!keptTable("VPORT")) {
        extraHandle(kVportTable);
        extraHandle(kActiveVport);
    }
    if (!keptTable("VIEW"))
        extraHandle(kViewTable);
    if (!keptTable("UCS"))
        extraHandle(kUcsTable);
    if (const db::KeptTable* dimstyles = keptTable("DIMSTYLE")) {
        if (!hasStandardRecord(*dimstyles))
            extraHandle(kStandardDimstyle);
    } else {
        extraHandle(kDimstyleTable);
        extraHandle(kStandardDimstyle);
    }
    settleImageReactors();
    settleShownParts();
    settleTransparencyApp();
    // The release read, where this writer can write it; older files become AC1015.
    const std::string& read = m_db.keptFileData().version;
    for (const char* v : {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"})
        if (read == v)
            m_version = v;
    // Names of records outside ASCII can only be escapes before AC1021, and other programs refuse
    // escapes in names: such a drawing is saved as AC1021, the first release that holds them.
    if (m_version < std::string_view("AC1021") && hasNonAsciiNames())
        m_version = "AC1021";
    // From AC1021 on, files are UTF-8 throughout.
    m_w.setUnicode(m_version >= std::string_view("AC1021"));
    // Texts go back as the file spelled them, where this save is a file of the same kind.
    const db::KeptFileData& kept = m_db.keptFileData();
    if (kept.spellings.inUnicode == (m_version >= std::string_view("AC1021")))
        m_w.setSpellings(&kept.spellings);
    m_extents = m_db.modelSpaceExtents();
    if (m_extents && !(isFinite(m_extents->minPoint()) && isFinite(m_extents->maxPoint())))
        m_extents.reset();
    writeHeader();
    writeClasses();
    writeTables();
    writeBlocks();
    writeEntities();
    writeObjects();
    writeKeptSections();
    m_w.writeRaw(0, "EOF");
}

void DxfWriter::settleTransparencyApp()
{
    if (m_db.isAppRegistered(db::kLayerTransparencyApp))
        return;
    const auto* layers = db::cast<db::SymbolTable>(m_db.layerTableId().object());
    if (!layers)
        return;
    for (db::ObjectId id : layers->recordIds())
        if (const auto* layer = db::cast<db::LayerTableRecord>(id.object());
            layer && !layer->isErased() && layer->transparencyAlpha()) {
            m_transparencyAppRecord = extraHandle("APPID*ACCMTRANSPARENCY");
            return;
        }
}

bool DxfWriter::hasNonAsciiNames() const
{
    // A name the file spelled in its code page goes back as it was spelled: it needs no escape.
    const db::KeptFileData& kept = m_db.keptFileData();
    auto nonAscii = [&kept](std::string_view name) {
        if (std::none_of(name.begin(), name.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return false;
        if (kept.spellings.inUnicode)
            return true;
        auto escaped = [](const std::string& spelled) {
            return spelled.find("\\U+") != std::string::npos;
        };
        if (const auto one = kept.spellings.common.find(name); one != kept.spellings.common.end())
            return escaped(one->second);
        const auto several = kept.spellings.several.find(name);
        if (several == kept.spellings.several.end())
            return true;
        if (escaped(several->second.first))
            return true;
        for (const auto& [object, spellings] : several->second.byObject)
            if (std::any_of(spellings.begin(), spellings.end(), escaped))
                return true;
        return false;
    };
    for (db::TableKind kind : {db::TableKind::Block, db::TableKind::Layer, db::TableKind::TextStyle,
                               db::TableKind::Linetype, db::TableKind::RegApp})
        if (const auto* table = db::cast<db::SymbolTable>(m_db.tableId(kind).object()))
            for (db::ObjectId id : table->recordIds())
                if (nonAscii(nameOf(id)))
                    return true;
    for (const db::KeptTable& t : m_db.keptFileData().tables)
        for (db::ObjectId id : t.records)
            if (const auto* r = db::cast<db::ProxyObject>(id.object()))
                for (const db::GroupRef g : r->groups())
                    if (g.code == 2 && nonAscii(g.text))
                        return true;
    return false;
}

void DxfWriter::writeHeader()
{
    for (const std::string& comment : m_db.keptFileData().comments)
        m_w.writeString(999, comment);
    m_w.writeRaw(0, "SECTION");
    m_w.writeRaw(2, "HEADER");
    m_w.writeRaw(9, "$ACADVER");
    m_w.writeRaw(1, m_version);
    m_w.writeRaw(9, "$DWGCODEPAGE");
    const std::string& codepage = m_db.keptFileData().codepage;
    m_w.writeString(3, codepage.empty() ? std::string("ANSI_1252") : codepage);
    m_w.writeRaw(9, "$INSBASE");
    const geom::Point3d base = m_db.insbase();
    m_w.writePoint(10, base.x, base.y, base.z);
    m_w.writeRaw(9, "$LTSCALE");
    m_w.writeDouble(40, m_db.ltscale());
    m_w.writeRaw(9, "$MIRRTEXT");
    m_w.writeInt(70, m_db.mirrtext() ? 1 : 0);
    m_w.writeRaw(9, "$FILLMODE");
    m_w.writeInt(70, m_db.fillmode() ? 1 : 0);
    m_w.writeRaw(9, "$CLAYER");
    m_w.writeString(8, m_db.clayer().isNull() ? std::string("0") : nameOf(m_db.clayer()));
    m_w.writeRaw(9, "$TEXTSTYLE");
    m_w.writeString(7,
                    m_db.textstyle().isNull() ? std::string("Standard") : nameOf(m_db.textstyle()));
    m_w.writeRaw(9, "$INSUNITS");
    m_w.writeInt(70, m_db.insunits());
    writeExtents();
    for (const auto& [name, values] : m_db.otherHeaderVariables()) {
        if (isOwnHeaderVariable(name))
            continue;
        m_w.writeString(9, name);
        writeTypedValues(values);
    }
    m_w.writeRaw(9, "$HANDSEED");
    m_w.writeHandle(5, std::max(m_db.handseed().value, m_nextExtra));
    m_w.writeRaw(0, "ENDSEC");
}

void DxfWriter::writeClasses()
{
    m_w.writeRaw(0, "SECTION");
    m_w.writeRaw(2, "CLASSES");
    bool sortentsClass = false;
    for (const db::KeptSection& section : m_db.keptFileData().sections)
        if (section.name == "CLASSES") {
            writeRawGroups(section.groups);
            for (const db::GroupRef g : section.groups)
                sortentsClass = sortentsClass || (g.code == 1 && g.text == "SORTENTSTABLE");
        }
    // A draw-order table is a class object: other programs look its class up here.
    if (!sortentsClass && m_hasSortentsTable) {
        m_w.writeRaw(0, "CLASS");
        m_w.writeRaw(1, "SORTENTSTABLE");
        m_w.writeRaw(2, "AcDbSortentsTable");
        m_w.writeRaw(3, "ObjectDBX Classes");
        m_w.writeInt(90, 0);
        m_w.writeInt(280, 0);
        m_w.writeInt(281, 0);
    }
    // Images are class objects as well; their three classes go together.
    bool imageClasses = false;
    for (const db::KeptSection& section : m_db.keptFileData().sections)
        if (section.name == "CLASSES")
            for (const db::GroupRef g : section.groups)
                imageClasses = imageClasses || (g.code == 1 && g.text == "IMAGE");
    if (!imageClasses && !m_imageReactors.empty()) {
        struct ClassRow {
            const char* dxf;
            const char* cpp;
            int proxyFlags;
            int isEntity;
        };
        for (const ClassRow& c :
             {ClassRow{"IMAGE", "AcDbRasterImage", 127, 1},
              ClassRow{"IMAGEDEF", "AcDbRasterImageDef", 0, 0},
              ClassRow{"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", 1, 0}}) {
            m_w.writeRaw(0, "CLASS");
            m_w.writeRaw(1, c.dxf);
            m_w.writeRaw(2, c.cpp);
            m_w.writeRaw(3, "ISM");
            m_w.writeInt(90, c.proxyFlags);
            m_w.writeInt(280, 0);
            m_w.writeInt(281, c.isEntity);
        }
    }
    m_w.writeRaw(0, "ENDSEC");
}

void DxfWriter::writeKeptSections()
{
    for (const db::KeptSection& section : m_db.keptFileData().sections) {
        if (section.name == "CLASSES")
            continue;
        m_w.writeRaw(0, "SECTION");
        m_w.writeString(2, section.name);
        writeRawGroups(section.groups);
        m_w.writeRaw(0, "ENDSEC");
    }
}

void DxfWriter::writeRawGroups(const db::RawGroups& groups)
{
    for (const db::GroupRef g : groups)
        m_w.writeString(g.code, g.text);
}

const db::KeptTable* DxfWriter::keptTable(std::string_view name) const
{
    for (const db::KeptTable& t : m_db.keptFileData().tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

void DxfWriter::writeKeptTable(const db::KeptTable& table)
{
    const auto* head = db::cast<db::ProxyObject>(table.head.object());
    std::vector<const db::ProxyObject*> records;
    for (db::ObjectId id : table.records)
        if (const auto* r = db::cast<db::ProxyObject>(id.object()); r && !r->isErased())
            records.push_back(r);
    m_w.writeRaw(0, "TABLE");
    m_w.writeString(2, table.name);
    if (head) {
        m_w.writeObjectHandle(5, head->handle().value);
        writeOwnership(*head);
    } else {
        m_w.writeObjectHandle(5, 0);
        m_w.writeHandle(330, 0);
    }
    // Dimensions without a style of their own use "Standard", which a file may lack.
    const bool addStandard = table.name == "DIMSTYLE" && !hasStandardRecord(table);
    m_w.writeRaw(100, "AcDbSymbolTable");
    m_w.writeInt(70, static_cast<std::int64_t>(records.size() + (addStandard ? 1 : 0)));
    // Whatever else the head holds (the dimension-style table's own subclass and list).
    if (head)
        for (const db::GroupRef g : head->groups())
            if (g.code != 70 && !(g.code == 100 && g.text == "AcDbSymbolTable"))
                m_w.writeString(g.code, g.text);
    const std::string subclass = recordSubclass(table.name);
    // The viewport that shows model space: the first of the name, as other programs take it.
    const db::ProxyObject* activeRecord = nullptr;
    if (table.name == "VPORT")
        for (const db::ProxyObject* r : records)
            if (db::upperKey(keptRecordName(*r)) == "*ACTIVE") {
                activeRecord = r;
                break;
            }
    for (const db::ProxyObject* r : records) {
        m_w.writeRaw(0, r->originalDxfName());
        m_w.writeObjectHandle(table.name == "DIMSTYLE" ? 105 : 5, r->handle().value);
        writeOwnership(*r);
        // Records of files before R13 have no subclass markers; later readers need them.
        const auto& groups = r->groups();
        const bool marked =
            std::any_of(groups.begin(), groups.end(), [](db::GroupRef g) { return g.code == 100; });
        if (!marked) {
            m_w.writeRaw(100, "AcDbSymbolTableRecord");
            if (!subclass.empty())
                m_w.writeString(100, subclass);
        }
        // Files before AC1015 name the arrow blocks of a style, with markers (R13, R14) or
        // without; the release saved links them.
        const std::string& read = m_db.keptFileData().version;
        const bool namedArrows = !marked || (!read.empty() && read < std::string_view("AC1015"));
        if (namedArrows && table.name == "DIMSTYLE")
            writeOldDimstyleGroups(groups);
        else if (r == activeRecord)
            writeActiveViewGroups(groups);
        else
            writeRawGroups(groups);
        writeXData(*r);
    }
    if (addStandard)
        writeStandardDimstyle(head ? head->handle() : db::Handle());
    m_w.writeRaw(0, "ENDTAB");
}

bool DxfWriter::hasStandardRecord(const db::KeptTable& table) const
{
    for (db::ObjectId id : table.records)
        if (const auto* r = db::cast<db::ProxyObject>(id.object()); r && !r->isErased())
            for (const db::GroupRef g : r->groups())
                if (g.code == 2) {
                    if (db::upperKey(g.text) == "STANDARD")
                        return true;
                    break;
                }
    return false;
}

void DxfWriter::writeStandardDimstyle(db::Handle owner)
{
    m_w.writeRaw(0, "DIMSTYLE");
    m_w.writeObjectHandle(105, extraHandle(kStandardDimstyle).value);
    m_w.writeHandle(330, owner.value);
    m_w.writeRaw(100, "AcDbSymbolTableRecord");
    m_w.writeRaw(100, "AcDbDimStyleTableRecord");
    m_w.writeRaw(2, "Standard");
    m_w.writeInt(70, 0);
}

void DxfWriter::writeOldDimstyleGroups(const db::RawGroups& groups)
{
    // Before R13 the arrow blocks (5, 6, 7) are named; later releases link their block records
    // (342, 343, 344). A named arrow the drawing has no block for (a built-in one) stays named.
    for (const db::GroupRef g : groups) {
        if (g.code < 5 || g.code > 7) {
            m_w.writeString(g.code, g.text);
            continue;
        }
        if (g.text.empty())
            continue;
        db::ObjectId block = m_db.findBlock(g.text);
        if (block.isNull())
            block = m_db.findBlock("_" + std::string(g.text));
        if (isLive(block))
            m_w.writeHandle(337 + g.code, block.handle().value);
        else
            m_w.writeString(g.code, g.text);
    }
}

void DxfWriter::beginTable(const char* name, db::Handle handle, size_t count,
                           const db::DbObject* head)
{
    m_w.writeRaw(0, "TABLE");
    m_w.writeRaw(2, name);
    m_w.writeObjectHandle(5, handle.value);
    if (head)
        writeOwnership(*head);
    else
        m_w.writeHandle(330, 0);
    m_w.writeRaw(100, "AcDbSymbolTable");
    m_w.writeInt(70, static_cast<std::int64_t>(count));
    if (head)
        writeXData(*head);
}

void DxfWriter::writeRecordHead(const char* type, const db::DbObject& record, const char* subclass)
{
    writeObjectHead(record, type);
    m_w.writeRaw(100, "AcDbSymbolTableRecord");
    m_w.writeRaw(100, subclass);
    m_w.writeString(2, static_cast<const db::SymbolTableRecord&>(record).name());
}

void DxfWriter::writeLinetype(const db::LinetypeTableRecord& lt)
{
    writeRecordHead("LTYPE", lt, "AcDbLinetypeTableRecord");
    m_w.writeInt(70, lt.flags());
    m_w.writeString(3, lt.comments());
    m_w.writeInt(72, 65);
    m_w.writeInt(73, static_cast<std::int64_t>(lt.dashes().size()));
    m_w.writeDouble(40, lt.patternLength());
    for (const db::LinetypeDash& d : lt.dashes()) {
        m_w.writeDouble(49, d.length);
        m_w.writeInt(74, d.complexType);
        if (d.complexType == 0)
            continue;
        m_w.writeInt(75, d.shapeNumber);
        m_w.writeHandle(340, d.style.handle().value);
        m_w.writeDouble(46, d.scale);
        m_w.writeDouble(50, degreesForRadians(d.rotation));
        m_w.writeDouble(44, d.offsetX);
        m_w.writeDouble(45, d.offsetY);
        if (d.complexType & 2)
            m_w.writeString(9, d.text);
    }
    writeXData(lt);
}

void DxfWriter::writeLayer(const db::LayerTableRecord& layer)
{
    writeRecordHead("LAYER", layer, "AcDbLayerTableRecord");
    m_w.writeInt(70, layer.flags() | (layer.isFrozen() ? 1 : 0) | (layer.isLocked() ? 4 : 0));
    m_w.writeInt(62, layer.isOff() ? -layer.colorIndex() : layer.colorIndex());
    if (layer.trueColor() >= 0)
        m_w.writeInt(420, layer.trueColor());
    const std::string& lt = nameOf(layer.linetypeId());
    m_w.writeString(6, lt.empty() ? std::string("Continuous") : lt);
    if (!layer.isPlottable())
        m_w.writeInt(290, 0);
    m_w.writeInt(370, layer.lineWeight());
    writeXData(layer);
    // Files keep a layer's transparency as extended data of an application of their own.
    if (const std::optional<int> alpha = layer.transparencyAlpha()) {
        m_w.writeString(1001, db::kLayerTransparencyApp);
        m_w.writeInt(1071, db::kTransparencyByAlpha | *alpha);
    }
}

void DxfWriter::writeTextStyle(const db::TextStyleTableRecord& style)
{
    writeRecordHead("STYLE", style, "AcDbTextStyleTableRecord");
    m_w.writeInt(70, style.flags());
    m_w.writeDouble(40, style.textSize());
    m_w.writeDouble(41, style.xScale());
    m_w.writeDouble(50, degreesForRadians(style.obliquingAngle()));
    m_w.writeInt(71, style.generationFlags());
    m_w.writeDouble(42, style.priorSize());
    m_w.writeString(3, style.fileName());
    m_w.writeString(4, style.bigFontFileName());
    writeXData(style);
}

void DxfWriter::writeExtents()
{
    const geom::Point3d low =
        m_extents ? m_extents->minPoint() : geom::Point3d(kNoExtents, kNoExtents, kNoExtents);
    const geom::Point3d high =
        m_extents ? m_extents->maxPoint() : geom::Point3d(-kNoExtents, -kNoExtents, -kNoExtents);
    // The extents the file was read with stay as they were where they still hold: objects in a
    // tilted plane come back from a file a few units in the last place away, and a second save
    // of an unchanged drawing must be the same.
    const db::ResultBuffer* keptLow = nullptr;
    const db::ResultBuffer* keptHigh = nullptr;
    for (const auto& [name, values] : m_db.otherHeaderVariables()) {
        if (values.empty() || values.front().code() != 10 ||
            values.front().type() != db::ValueType::Point)
            continue;
        if (name == "$EXTMIN")
            keptLow = &values;
        else if (name == "$EXTMAX")
            keptHigh = &values;
    }
    const auto holds = [](const db::ResultBuffer* kept, const geom::Point3d& p) {
        if (!kept)
            return false;
        const geom::Point3d k = kept->front().asPoint();
        const double scale = 1.0 + std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        constexpr double kDigits = 1e-9;
        return std::fabs(k.x - p.x) <= kDigits * scale && std::fabs(k.y - p.y) <= kDigits * scale &&
               std::fabs(k.z - p.z) <= kDigits * scale;
    };
    const bool asRead = holds(keptLow, low) && holds(keptHigh, high);
    m_w.writeRaw(9, "$EXTMIN");
    if (asRead)
        writeTypedValues(*keptLow);
    else
        m_w.writePoint(10, low.x, low.y, low.z);
    m_w.writeRaw(9, "$EXTMAX");
    if (asRead)
        writeTypedValues(*keptHigh);
    else
        m_w.writePoint(10, high.x, high.y, high.z);
}

db::DrawingView DxfWriter::activeView() const
{
    if (const auto& view = m_db.activeView())
        return *view;
    if (!m_extents)
        return kSheetView;
    // As a zoom to the extents shows them: the height, or the width at the view's aspect.
    const geom::Point3d& low = m_extents->minPoint();
    const geom::Point3d& high = m_extents->maxPoint();
    const double height = std::max(high.y - low.y, (high.x - low.x) / db::kViewAspect);
    return {{(low.x + high.x) / 2.0, (low.y + high.y) / 2.0},
            height > 0.0 && std::isfinite(height) ? height : kSheetView.height,
            db::kViewAspect};
}

void DxfWriter::writeActiveViewGroups(const db::RawGroups& groups)
{
    const db::DrawingView view = activeView();
    for (const db::GroupRef g : groups) {
        const double wanted = g.code == 12   ? view.center.x
                              : g.code == 22 ? view.center.y
                              : g.code == 40 ? view.height
                              : g.code == 41 ? view.aspect
                                             : 0.0;
        // A value the view keeps goes back as the file spelled it.
        if ((g.code == 12 || g.code == 22 || g.code == 40 || g.code == 41) &&
            groupNumber(g.text) != wanted)
            m_w.writeDouble(g.code, wanted);
        else
            m_w.writeString(g.code, g.text);
    }
}

void DxfWriter::writeDefaultViewport()
{
    // The one viewport record other programs need to open the drawing, with the view the drawing
    // was last seen in: a program that honours it opens the drawing there.
    const db::DrawingView view = activeView();
    beginTable("VPORT", extraHandle(kVportTable), 1);
    m_w.writeRaw(0, "VPORT");
    m_w.writeObjectHandle(5, extraHandle(kActiveVport).value);
    m_w.writeHandle(330, extraHandle(kVportTable).value);
    m_w.writeRaw(100, "AcDbSymbolTableRecord");
    m_w.writeRaw(100, "AcDbViewportTableRecord");
    m_w.writeRaw(2, "*Active");
    m_w.writeInt(70, 0);
    m_w.writePoint2d(10, 0.0, 0.0);
    m_w.writePoint2d(11, 1.0, 1.0);
    m_w.writePoint2d(12, view.center.x, view.center.y);
    m_w.writeDouble(40, view.height);
    m_w.writeDouble(41, view.aspect);
    m_w.writeRaw(0, "ENDTAB");
}

void DxfWriter::writeDefaultDimstyles()
{
    beginTable("DIMSTYLE", extraHandle(kDimstyleTable), 1);
    m_w.writeRaw(100, "AcDbDimStyleTable");
    writeStandardDimstyle(extraHandle(kDimstyleTable));
    m_w.writeRaw(0, "ENDTAB");
}

void DxfWriter::writeTables()
{
    m_w.writeRaw(0, "SECTION");
    m_w.writeRaw(2, "TABLES");

    if (const db::KeptTable* vports = keptTable("VPORT")) {
        writeKeptTable(*vports);
    } else {
        writeDefaultViewport();
    }

    auto tableOf = [this](db::TableKind kind) {
        return db::cast<db::SymbolTable>(m_db.tableId(kind).object());
    };
    auto liveRecords = [](const db::SymbolTable* table) {
        std::vector<const db::DbObject*> records;
        if (table)
            for (db::ObjectId id : table->recordIds())
                if (const db::DbObject* o = id.object(); o && !o->isErased())
                    records.push_back(o);
        return records;
    };

    const db::SymbolTable* linetypes = tableOf(db::TableKind::Linetype);
    auto records = liveRecords(linetypes);
    beginTable("LTYPE", linetypes ? linetypes->handle() : db::Handle(), records.size(), linetypes);
    for (const db::DbObject* r : records)
        writeLinetype(static_cast<const db::LinetypeTableRecord&>(*r));
    m_w.writeRaw(0, "ENDTAB");

    const db::SymbolTable* layers = tableOf(db::TableKind::Layer);
    records = liveRecords(layers);
    beginTable("LAYER", layers ? layers->handle() : db::Handle(), records.size(), layers);
    for (const db::DbObject* r : records)
        writeLayer(static_cast<const db::LayerTableRecord&>(*r));
    m_w.writeRaw(0, "ENDTAB");

    const db::SymbolTable* styles = tableOf(db::TableKind::TextStyle);
    records = liveRecords(styles);
    beginTable("STYLE", styles ? styles->handle() : db::Handle(), records.size(), styles);
    for (const db::DbObject* r : records)
        writeTextStyle(static_cast<const db::TextStyleTableRecord&>(*r));
    m_w.writeRaw(0, "ENDTAB");

    for (const char* name : {"VIEW", "UCS"}) {
        if (const db::KeptTable* kept = keptTable(name)) {
            writeKeptTable(*kept);
        } else {
            beginTable(name, extraHandle(name == std::string_view("VIEW") ? kViewTable : kUcsTable),
                       0);
            m_w.writeRaw(0, "ENDTAB");
        }
    }

    const db::SymbolTable* apps = tableOf(db::TableKind::RegApp);
    records = liveRecords(apps);
    // Applications the file must register though the drawing did not: the marker of shown parts
    // and that of layers' transparency, each where it is used.
    const std::pair<db::Handle, const char*> extraApps[] = {
        {m_shownAppRecord, kShownPartApp}, {m_transparencyAppRecord, db::kLayerTransparencyApp}};
    const auto extraCount = static_cast<size_t>(std::count_if(
        std::begin(extraApps), std::end(extraApps), [](const auto& a) { return a.first.value; }));
    beginTable("APPID", apps ? apps->handle() : db::Handle(), records.size() + extraCount, apps);
    for (const db::DbObject* r : records) {
        writeRecordHead("APPID", *r, "AcDbRegAppTableRecord");
        m_w.writeInt(70, static_cast<const db::SymbolTableRecord*>(r)->flags());
        writeXData(*r);
    }
    for (const auto& [handle, name] : extraApps) {
        if (handle.value == 0)
            continue;
        m_w.writeRaw(0, "APPID");
        m_w.writeHandle(5, handle.value);
        m_w.writeHandle(330, apps ? apps->handle().value : 0);
        m_w.writeRaw(100, "AcDbSymbolTableRecord");
        m_w.writeRaw(100, "AcDbRegAppTableRecord");
        m_w.writeString(2, name);
        m_w.writeInt(70, 0);
    }
    m_w.writeRaw(0, "ENDTAB");

    if (const db::KeptTable* dimstyles = keptTable("DIMSTYLE"))
        writeKeptTable(*dimstyles);
    else
        writeDefaultDimstyles();

    const db::SymbolTable* blocks = tableOf(db::TableKind::Block);
    records = liveRecords(blocks);
    beginTable("BLOCK_RECORD", blocks ? blocks->handle() : db::Handle(), records.size(), blocks);
    for (const db::DbObject* r : records) {
        const auto& btr = static_cast<const db::BlockTableRecord&>(*r);
        writeRecordHead("BLOCK_RECORD", btr, "AcDbBlockTableRecord");
        if (!btr.layoutId().isNull())
            m_w.writeHandle(340, btr.layoutId().handle().value);
        m_w.writeInt(70, btr.insertUnits());
        m_w.writeInt(280, btr.explodable() ? 1 : 0);
        writeXData(btr);
    }
    m_w.writeRaw(0, "ENDTAB");
    for (const db::KeptTable& t : m_db.keptFileData().tables)
        if (t.name != "VPORT" && t.name != "VIEW" && t.name != "UCS" && t.name != "DIMSTYLE")
            writeKeptTable(t);
    m_w.writeRaw(0, "ENDSEC");
}

void DxfWriter::writeBlocks()
{
    m_w.writeRaw(0, "SECTION");
    m_w.writeRaw(2, "BLOCKS");
    const auto* blocks = db::cast<db::SymbolTable>(m_db.blockTableId().object());
    const db::ObjectId model = m_db.modelSpaceId();
    const db::ObjectId paper = m_db.paperSpaceId();
    for (db::ObjectId id : blocks ? blocks->recordIds() : std::vector<db::ObjectId>()) {
        const auto* btr = db::cast<db::BlockTableRecord>(id.object());
        if (!btr || btr->isErased())
            continue;
        // Every paper-space layout block ("*Paper_Space0" ...), not only the active one, holds
        // paper-space entities.
        const bool isPaper = id == paper || db::upperKey(btr->name()).starts_with("*PAPER_SPACE");
        m_w.writeRaw(0, "BLOCK");
        m_w.writeObjectHandle(5, btr->beginHandle().value);
        m_w.writeHandle(330, btr->handle().value);
        m_w.writeRaw(100, "AcDbEntity");
        if (isPaper)
            m_w.writeInt(67, 1);
        m_w.writeRaw(8, "0");
        m_w.writeRaw(100, "AcDbBlockBegin");
        m_w.writeString(2, btr->name());
        int flags = btr->flags() & ~3;
        if (btr->isAnonymous())
            flags |= 1;
        if (btr->hasAttributeDefinitions())
            flags |= 2;
        m_w.writeInt(70, flags);
        m_w.writePoint(10, btr->origin().x, btr->origin().y, btr->origin().z);
        m_w.writeString(3, btr->name());
        m_w.writeRaw(1, "");
        if (!btr->comments().empty())
            m_w.writeString(4, btr->comments());
        // Model and paper space entities belong in the ENTITIES section.
        if (id != model && id != paper)
            for (db::ObjectId e : btr->allEntityIds())
                if (const auto* entity = db::cast<db::Entity>(e.object());
                    entity && !entity->isErased())
                    writeEntity(*entity, isPaper);
        m_w.writeRaw(0, "ENDBLK");
        m_w.writeObjectHandle(5, btr->endHandle().value);
        m_w.writeHandle(330, btr->handle().value);
        m_w.writeRaw(100, "AcDbEntity");
        if (isPaper)
            m_w.writeInt(67, 1);
        m_w.writeRaw(8, "0");
        m_w.writeRaw(100, "AcDbBlockEnd");
    }
    m_w.writeRaw(0, "ENDSEC");
}

void DxfWriter::writeEntities()
{
    m_w.writeRaw(0, "SECTION");
    m_w.writeRaw(2, "ENTITIES");
    for (db::ObjectId space : {m_db.modelSpaceId(), m_db.paperSpaceId()}) {
        const auto* btr = db::cast<db::BlockTableRecord>(space.object());
        if (!btr)
            continue;
        for (db::ObjectId e : btr->allEntityIds())
            if (const auto* entity = db::cast<db::Entity>(e.object());
                entity && !entity->isErased())
                writeEntity(*entity, space == m_db.paperSpaceId());
    }
    m_w.writeRaw(0, "ENDSEC");
}

void DxfWriter::writeOwnership(const db::DbObject& object)
{
    const auto& reactors = object.persistentReactors();
    if (std::any_of(reactors.begin(), reactors.end(), isLive)) {
        m_w.writeRaw(102, "{ACAD_REACTORS");
        for (db::ObjectId r : reactors)
            if (isLive(r))
                m_w.writeHandle(330, r.handle().value);
        m_w.writeRaw(102, "}");
    }
    const db::ObjectId xdict = object.extensionDictionary();
    if (isLive(xdict)) {
        m_w.writeRaw(102, "{ACAD_XDICTIONARY");
        m_w.writeHandle(360, xdict.handle().value);
        m_w.writeRaw(102, "}");
        m_extensionDictionaries.push_back(xdict);
    }
    m_w.writeHandle(330, object.ownerId().handle().value);
}

void DxfWriter::writeObjectHead(const db::DbObject& object, std::string_view type)
{
    m_w.writeRaw(0, type);
    if (m_partHead) {
        m_w.writeObjectHandle(5, m_partHead->first.value);
        m_w.writeHandle(330, m_partHead->second.value);
        return;
    }
    m_w.writeObjectHandle(5, object.handle().value);
    writeOwnership(object);
}

namespace {

// The common property codes among the groups an entity keeps under its own subclass markers.
// The reader takes the first such group of a code as the property when the entity's head has
// none, so a head that leaves a default out would hand the kept group to the property at the
// next reading.
struct DxfKeptCommonCodes {
    bool linetype = false, color = false, trueColor = false, transparency = false,
         lineWeight = false, scale = false, invisible = false, paperSpace = false;
};

DxfKeptCommonCodes dxfKeptCommonCodes(const db::Entity& e)
{
    DxfKeptCommonCodes kept;
    auto note = [&kept](const db::RawGroups& groups) {
        for (const db::GroupRef g : groups) {
            if (g.common)
                continue;
            switch (g.code) {
            case 6:
                kept.linetype = true;
                break;
            case 62:
                kept.color = true;
                break;
            case 420:
                kept.trueColor = true;
                break;
            case 440:
                kept.transparency = true;
                break;
            case 370:
                kept.lineWeight = true;
                break;
            case 48:
                kept.scale = true;
                break;
            case 60:
                kept.invisible = true;
                break;
            case 67:
                kept.paperSpace = true;
                break;
            default:
                break;
            }
        }
    };
    note(e.keptGroups());
    // An entity of a modelled type kept as read (a polygon mesh's vertices, a hatch whose loops
    // make no sense) has its own groups written after its own marker too: a second group of a
    // common code, whose first the reading took as the property, may be among them.
    if (const auto* proxy = db::cast<db::ProxyEntity>(&e);
        proxy && takesCommonCodesAfterItsMarker(proxy->originalDxfName()))
        note(proxy->groups());
    return kept;
}

} // namespace

void DxfWriter::writeHatchEdge(const db::HatchEdge& edge)
{
    m_w.writeInt(72, static_cast<int>(edge.kind));
    switch (edge.kind) {
    case db::HatchEdgeKind::Line:
        m_w.writePoint2d(10, edge.start.x, edge.start.y);
        m_w.writePoint2d(11, edge.end.x, edge.end.y);
        return;
    case db::HatchEdgeKind::Arc:
    case db::HatchEdgeKind::Ellipse:
        m_w.writePoint2d(10, edge.center.x, edge.center.y);
        if (edge.kind == db::HatchEdgeKind::Arc) {
            m_w.writeDouble(40, edge.radius);
        } else {
            m_w.writePoint2d(11, edge.majorAxis.x, edge.majorAxis.y);
            m_w.writeDouble(40, edge.ratio);
        }
        m_w.writeDouble(50, edge.startAngle);
        m_w.writeDouble(51, edge.endAngle);
        m_w.writeInt(73, edge.counterClockwise ? 1 : 0);
        return;
    case db::HatchEdgeKind::Spline: {
        const db::HatchSpline& s = edge.spline;
        m_w.writeInt(94, s.degree);
        m_w.writeInt(73, s.rational ? 1 : 0);
        m_w.writeInt(74, s.periodic ? 1 : 0);
        m_w.writeInt(95, static_cast<std::int64_t>(s.knots.size()));
        m_w.writeInt(96, static_cast<std::int64_t>(s.controlPoints.size()));
        for (double k : s.knots)
            m_w.writeDouble(40, k);
        for (size_t i = 0; i < s.controlPoints.size(); ++i) {
            m_w.writePoint2d(10, s.controlPoints[i].x, s.controlPoints[i].y);
            if (i < s.weights.size())
                m_w.writeDouble(42, s.weights[i]);
        }
        if (!s.hasFitData && s.fitPoints.empty() && !s.startTangent && !s.endTangent)
            return;
        m_w.writeInt(97, static_cast<std::int64_t>(s.fitPoints.size()));
        for (const geom::Point2d& p : s.fitPoints)
            m_w.writePoint2d(11, p.x, p.y);
        if (s.startTangent)
            m_w.writePoint2d(12, s.startTangent->x, s.startTangent->y);
        if (s.endTangent)
            m_w.writePoint2d(13, s.endTangent->x, s.endTangent->y);
        return;
    }
    }
}

void DxfWriter::writeEntityHead(const db::Entity& e, std::string_view type, bool paperSpace)
{
    writeObjectHead(e, type);
    m_w.writeRaw(100, "AcDbEntity");
    // A default is written all the same when the entity keeps a group of its code (see above).
    const DxfKeptCommonCodes kept = dxfKeptCommonCodes(e);
    if (paperSpace || kept.paperSpace)
        m_w.writeInt(67, paperSpace ? 1 : 0);
    const std::string& layer = nameOf(e.layerId());
    m_w.writeString(8, layer.empty() ? std::string("0") : layer);
    const std::string& lt = e.linetypeId().isNull() ? std::string() : nameOf(e.linetypeId());
    if (!lt.empty() && lt != "ByLayer")
        m_w.writeString(6, lt);
    else if (kept.linetype)
        m_w.writeString(6, "ByLayer");
    if (e.colorIndex() != db::kColorByLayer || kept.color)
        m_w.writeInt(62, e.colorIndex());
    if (e.trueColor() >= 0 || kept.trueColor)
        m_w.writeInt(420, e.trueColor());
    // By layer is 0 where a group must stand.
    if (e.transparencyValue() >= 0 || kept.transparency)
        m_w.writeInt(440, std::max(e.transparencyValue(), 0));
    if (e.lineWeight() != db::kLineWeightByLayer || kept.lineWeight)
        m_w.writeInt(370, e.lineWeight());
    if (e.linetypeScale() != 1.0 || kept.scale)
        m_w.writeDouble(48, e.linetypeScale());
    if (!e.isVisible() || kept.invisible)
        m_w.writeInt(60, e.isVisible() ? 0 : 1);
    for (const db::GroupRef g : e.keptGroups())
        if (g.common)
            m_w.writeString(g.code, g.text);
}

void DxfWriter::writeSubEntities(const std::vector<db::ObjectId>& ids, db::ObjectId seqend,
                                 bool paperSpace)
{
    for (db::ObjectId id : ids)
        if (const auto* sub = db::cast<db::Entity>(id.object()); sub && !sub->isErased())
            writeEntity(*sub, paperSpace);
    if (const auto* end = db::cast<db::Entity>(seqend.object())) {
        writeEntityHead(*end, "SEQEND", paperSpace);
        writeXData(*end);
    }
}

namespace {

// The entity kinds by class name: one hash lookup instead of a chain of dynamic casts.
enum class Kind {
    Other,
    Line,
    Circle,
    Arc,
    Ellipse,
    Point,
    Attribute,
    AttributeDefinition,
    Text,
    MText,
    Insert,
    LwPolyline,
    Polyline2d,
    Polyline3d,
    PolyFaceMesh,
    PolygonMesh,
    Vertex,
    Solid,
    Trace,
    Face,
    Hatch,
    Proxy,
    Image,
    SeqEnd
};

// The groups of an entity kept as read, after its head, which ends in the common part. Groups
// that stood under a common marker after one of the entity's own go back under a common marker:
// left under the marker before them, the next reading takes them for that part's groups (under a
// marker without a name, for the type's own fields).
void writeKeptEntityGroups(GroupWriter& w, const db::RawGroups& groups)
{
    bool inCommonPart = true;
    for (const db::GroupRef g : groups) {
        if (g.common && !inCommonPart)
            w.writeRaw(100, "AcDbEntity");
        inCommonPart = g.common;
        w.writeString(g.code, g.text);
    }
}

Kind kindOf(const db::Entity& e)
{
    static const std::unordered_map<std::string_view, Kind> kKinds = {
        {"AcDbLine", Kind::Line},
        {"AcDbCircle", Kind::Circle},
        {"AcDbArc", Kind::Arc},
        {"AcDbEllipse", Kind::Ellipse},
        {"AcDbPoint", Kind::Point},
        {"AcDbAttribute", Kind::Attribute},
        {"AcDbAttributeDefinition", Kind::AttributeDefinition},
        {"AcDbText", Kind::Text},
        {"AcDbMText", Kind::MText},
        {"AcDbBlockReference", Kind::Insert},
        {"AcDbPolyline", Kind::LwPolyline},
        {"AcDb2dPolyline", Kind::Polyline2d},
        {"AcDb3dPolyline", Kind::Polyline3d},
        {"AcDbPolyFaceMesh", Kind::PolyFaceMesh},
        {"AcDbPolygonMesh", Kind::PolygonMesh},
        {"AcDbSolid", Kind::Solid},
        {"AcDbTrace", Kind::Trace},
        {"AcDbFace", Kind::Face},
        {"AcDbHatch", Kind::Hatch},
        {"AcDbProxyEntity", Kind::Proxy},
        {"AcDbSequenceEnd", Kind::SeqEnd},
        {"AcDbRasterImage", Kind::Image},
    };
    // Kept entities may carry any type name, "VERTEX" of a polygon mesh among them.
    if (e.className() == std::string_view("AcDbProxyEntity"))
        return Kind::Proxy;
    if (e.dxfName() == std::string_view("VERTEX"))
        return Kind::Vertex;
    const auto it = kKinds.find(e.className());
    // The class name must also be the class: a class derived elsewhere that keeps a base's
    // name is written as that base.
    return it != kKinds.end() ? it->second : Kind::Other;
}

} // namespace

void DxfWriter::writeEntity(const db::Entity& e, bool paperSpace)
{
    writeOwnEntity(e, paperSpace);
    if (!m_shownParts.empty())
        writeShownParts(e, paperSpace);
}

void DxfWriter::writeOwnEntity(const db::Entity& e, bool paperSpace)
{
    spill();
    using namespace db;
    auto simple = [&](const auto& table, const auto& object) {
        writeEntityHead(e, table.dxfName, paperSpace);
        writeFields(m_w, table, object);
        writeXData(e);
    };
    if (e.className() == std::string_view("AecDbWall")) {
        // Other programs see the wall's outline standing at its height, or the first piece of
        // the wall its openings cut it into; this one reads the definition behind it back into
        // the wall.
        const auto& wall = static_cast<const ArchWall&>(e);
        const auto parts = m_shownParts.find(&e);
        const auto* piece = parts != m_shownParts.end()
                                ? cast<LwPolyline>(parts->second.front().entity.get())
                                : nullptr;
        writeEntityHead(e, "LWPOLYLINE", paperSpace);
        m_w.writeRaw(100, "AcDbPolyline");
        if (piece) {
            m_w.writeInt(90, piece->numVerts());
            m_w.writeInt(70, piece->isClosed() ? 1 : 0);
            writeFields(m_w, lwpolylineTable(), *piece, 1);
            for (const LwVertex& v : piece->vertices())
                m_w.writePoint2d(10, v.point.x, v.point.y);
        } else {
            const std::array<geom::Point3d, 4> outline = wall.outline();
            m_w.writeInt(90, 4);
            m_w.writeInt(70, 1);
            if (wall.start().z != 0.0)
                m_w.writeDouble(38, wall.start().z);
            m_w.writeDouble(39, wall.height());
            for (const geom::Point3d& p : outline)
                m_w.writePoint2d(10, p.x, p.y);
        }
        writeTypedValues(wall.definition());
        writeXData(e);
        return;
    }
    // Known classes by their name; anything else (classes derived elsewhere) by dynamic cast.
    const Kind kind = kindOf(e);
    auto as = [&]<typename T>(Kind k, const T*) -> const T* {
        if (kind == Kind::Other)
            return cast<T>(&e);
        return kind == k ? static_cast<const T*>(&e) : nullptr;
    };
    if (const auto* line = as(Kind::Line, static_cast<const Line*>(nullptr))) {
        simple(lineTable(), *line);
    } else if (const auto* circle = as(Kind::Circle, static_cast<const Circle*>(nullptr))) {
        simple(circleTable(), *circle);
    } else if (const auto* arc = as(Kind::Arc, static_cast<const Arc*>(nullptr))) {
        simple(arcTable(), *arc);
    } else if (const auto* ellipse = as(Kind::Ellipse, static_cast<const Ellipse*>(nullptr))) {
        const geom::Vector3d n = ellipse->normal();
        const geom::Vector3d a = ellipse->majorAxis();
        EllipseRecord r{ellipse->center(),      {a.x, a.y, a.z},       {n.x, n.y, n.z},
                        ellipse->radiusRatio(), ellipse->startParam(), ellipse->endParam()};
        simple(ellipseTable(), r);
    } else if (const auto* point = as(Kind::Point, static_cast<const PointEnt*>(nullptr))) {
        simple(pointTable(), *point);
    } else if (const auto* attrib = as(Kind::Attribute, static_cast<const Attribute*>(nullptr))) {
        simple(attribTable(), *attrib);
    } else if (const auto* attdef = as(Kind::AttributeDefinition,
                                       static_cast<const AttributeDefinition*>(nullptr))) {
        simple(attdefTable(), *attdef);
    } else if (const auto* text = as(Kind::Text, static_cast<const Text*>(nullptr))) {
        simple(textTable(), *text);
    } else if (const auto* mtext = as(Kind::MText, static_cast<const MText*>(nullptr))) {
        writeEntityHead(e, "MTEXT", paperSpace);
        writeFields(m_w, mtextTable(), *mtext);
        if (const std::string* spelling = m_w.takeSpelling(mtext->contents())) {
            const std::vector<std::string_view> chunks = spelledChunks(*spelling, kMtextChunk);
            for (size_t i = 0; i + 1 < chunks.size(); ++i)
                m_w.writeRaw(3, chunks[i]);
            m_w.writeRaw(1, chunks.back());
        } else {
            const std::vector<std::string_view> chunks = utf8Chunks(mtext->contents(), kMtextChunk);
            for (size_t i = 0; i + 1 < chunks.size(); ++i)
                m_w.writeString(3, chunks[i]);
            m_w.writeString(1, chunks.back());
        }
        if (!mtext->textStyle().isNull())
            m_w.writeString(7, nameOf(mtext->textStyle()));
        writeXData(e);
    } else if (const auto* insert = as(Kind::Insert, static_cast<const BlockReference*>(nullptr))) {
        writeEntityHead(e, "INSERT", paperSpace);
        const bool hasAttributes = !insert->attributeIds().empty();
        // An array of references (its counts and spacings kept as read) has a part of its own.
        const auto& kept = insert->keptGroups();
        const bool array = std::any_of(kept.begin(), kept.end(), [](db::GroupRef g) {
            return !g.common && (g.code == 70 || g.code == 71);
        });
        const TypeTable<BlockReference>& table = array ? minsertTable() : insertTable();
        if (hasAttributes) {
            // The flag is part of the reference's own subclass; write the marker first.
            m_w.writeRaw(100, table.subclasses[0]);
            m_w.writeInt(66, 1);
            writeFields(m_w, table, *insert, 1);
        } else {
            writeFields(m_w, table, *insert);
        }
        writeXData(e);
        if (hasAttributes)
            writeSubEntities(insert->attributeIds(), insert->sequenceEndId(), paperSpace);
    } else if (const auto* lw = as(Kind::LwPolyline, static_cast<const LwPolyline*>(nullptr))) {
        writeEntityHead(e, "LWPOLYLINE", paperSpace);
        m_w.writeRaw(100, "AcDbPolyline");
        m_w.writeInt(90, lw->numVerts());
        m_w.writeInt(70, (lw->isClosed() ? 1 : 0) | (lw->plinegen() ? 128 : 0));
        writeFields(m_w, lwpolylineTable(), *lw, 1);
        bool widths = false;
        for (const LwVertex& v : lw->vertices())
            widths = widths || v.startWidth != 0.0 || v.endWidth != 0.0;
        for (const LwVertex& v : lw->vertices()) {
            m_w.writePoint2d(10, v.point.x, v.point.y);
            if (widths) {
                m_w.writeDouble(40, v.startWidth);
                m_w.writeDouble(41, v.endWidth);
            }
            if (v.bulge != 0.0)
                m_w.writeDouble(42, v.bulge);
        }
        writeXData(e);
    } else if (const auto* p2 = as(Kind::Polyline2d, static_cast<const Polyline2d*>(nullptr))) {
        writeEntityHead(e, "POLYLINE", paperSpace);
        m_w.writeRaw(100, "AcDb2dPolyline");
        m_w.writeInt(66, 1);
        m_w.writePoint(10, 0.0, 0.0, p2->elevation());
        writeFields(m_w, polyline2dTable(), *p2, 1);
        writeXData(e);
        writeSubEntities(p2->vertexIds(), p2->sequenceEndId(), paperSpace);
    } else if (const auto* p3 = as(Kind::Polyline3d, static_cast<const Polyline3d*>(nullptr))) {
        writeEntityHead(e, "POLYLINE", paperSpace);
        m_w.writeRaw(100, "AcDb3dPolyline");
        m_w.writeInt(66, 1);
        m_w.writePoint(10, 0.0, 0.0, 0.0);
        m_w.writeInt(70, 8 | (p3->isClosed() ? 1 : 0));
        writeFields(m_w, polyline3dTable(), *p3, 1);
        writeXData(e);
        writeSubEntities(p3->vertexIds(), p3->sequenceEndId(), paperSpace);
    } else if (const auto* mesh =
                   as(Kind::PolyFaceMesh, static_cast<const PolyFaceMesh*>(nullptr))) {
        writeEntityHead(e, "POLYLINE", paperSpace);
        m_w.writeRaw(100, "AcDbPolyFaceMesh");
        m_w.writeInt(66, 1);
        m_w.writePoint(10, 0.0, 0.0, 0.0);
        m_w.writeInt(70, 64);
        writeFields(m_w, polyfaceTable(), *mesh, 1);
        writeXData(e);
        writeSubEntities(mesh->subEntityIds(), mesh->sequenceEndId(), paperSpace);
    } else if (const auto* grid = as(Kind::PolygonMesh, static_cast<const PolygonMesh*>(nullptr))) {
        writeEntityHead(e, "POLYLINE", paperSpace);
        m_w.writeRaw(100, "AcDbPolygonMesh");
        m_w.writeInt(66, 1);
        m_w.writePoint(10, 0.0, 0.0, 0.0);
        m_w.writeInt(70, 16 | (grid->isMClosed() ? 1 : 0) | (grid->isNClosed() ? 32 : 0));
        writeFields(m_w, polygonMeshTable(), *grid, 1);
        writeXData(e);
        writeSubEntities(grid->vertexIds(), grid->sequenceEndId(), paperSpace);
    } else if (const auto* vertex = as(Kind::Vertex, static_cast<const Vertex*>(nullptr))) {
        const auto* owner = vertex->ownerId().object();
        const TypeTable<Vertex>* table = &vertex2dTable();
        if (cast<Polyline3d>(owner))
            table = &vertex3dTable();
        else if (cast<PolyFaceMesh>(owner))
            table = vertex->isFaceRecord() ? &faceRecordTable() : &meshVertexTable();
        else if (cast<PolygonMesh>(owner))
            table = &polygonMeshVertexTable();
        writeEntityHead(e, "VERTEX", paperSpace);
        writeFields(m_w, *table, *vertex);
        writeXData(e);
    } else if (const auto* solid = as(Kind::Solid, static_cast<const Solid*>(nullptr))) {
        simple(solidTable(), *solid);
    } else if (const auto* trace = as(Kind::Trace, static_cast<const Trace*>(nullptr))) {
        simple(traceTable(), *trace);
    } else if (const auto* face = as(Kind::Face, static_cast<const Face*>(nullptr))) {
        simple(faceTable(), *face);
    } else if (const auto* hatch = as(Kind::Hatch, static_cast<const Hatch*>(nullptr))) {
        writeEntityHead(e, "HATCH", paperSpace);
        writeFields(m_w, hatchTable(), *hatch);
        m_w.writeString(2, hatch->patternName());
        m_w.writeInt(70, hatch->isSolidFill() ? 1 : 0);
        m_w.writeInt(71, hatch->associative() ? 1 : 0);
        m_w.writeInt(91, static_cast<std::int64_t>(hatch->loops().size()));
        for (const HatchLoop& loop : hatch->loops()) {
            m_w.writeInt(92, loop.type);
            if (loop.isPolyline()) {
                const bool bulged = std::any_of(loop.bulges.begin(), loop.bulges.end(),
                                                [](double b) { return b != 0.0; });
                m_w.writeInt(72, bulged ? 1 : 0);
                m_w.writeInt(73, loop.closed ? 1 : 0);
                m_w.writeInt(93, static_cast<std::int64_t>(loop.vertices.size()));
                for (size_t i = 0; i < loop.vertices.size(); ++i) {
                    m_w.writePoint2d(10, loop.vertices[i].x, loop.vertices[i].y);
                    if (bulged)
                        m_w.writeDouble(42, i < loop.bulges.size() ? loop.bulges[i] : 0.0);
                }
            } else {
                m_w.writeInt(93, static_cast<std::int64_t>(loop.edges.size()));
                for (const HatchEdge& edge : loop.edges)
                    writeHatchEdge(edge);
            }
            std::vector<db::ObjectId> sources;
            for (db::ObjectId id : loop.sources)
                if (isLive(id))
                    sources.push_back(id);
            m_w.writeInt(97, static_cast<std::int64_t>(sources.size()));
            for (db::ObjectId id : sources)
                m_w.writeHandle(330, id.handle().value);
        }
        m_w.writeInt(75, hatch->hatchStyle());
        m_w.writeInt(76, static_cast<int>(hatch->patternType()));
        if (!hatch->isSolidFill()) {
            m_w.writeDouble(52, degreesForRadians(hatch->patternAngle()));
            m_w.writeDouble(41, hatch->patternScale());
            m_w.writeInt(77, hatch->patternDouble() ? 1 : 0);
            const ResultBuffer& def = hatch->patternDefinition();
            m_w.writeInt(78, std::count_if(def.begin(), def.end(),
                                           [](const TypedValue& v) { return v.code() == 53; }));
            writeTypedValues(def);
        }
        m_w.writeInt(98, static_cast<std::int64_t>(hatch->seedPoints().size()));
        for (const geom::Point2d& seed : hatch->seedPoints())
            m_w.writePoint2d(10, seed.x, seed.y);
        writeXData(e);
    } else if (const auto* proxy = as(Kind::Proxy, static_cast<const ProxyEntity*>(nullptr))) {
        const std::string& type = proxy->originalDxfName();
        writeEntityHead(e, type, paperSpace);
        // Entities of files before R13 come without subclass markers, which this release needs.
        if (std::optional<db::RawGroups> marked =
                withSubclassMarkers(type, proxy->groups(), m_keptPolyline))
            writeRawGroups(*marked);
        else
            writeKeptEntityGroups(m_w, proxy->groups());
        if (type == "POLYLINE")
            m_keptPolyline = keptPolylineKind(proxy->groups());
        else if (type == "SEQEND")
            m_keptPolyline = KeptPolyline::None;
        writeXData(e);
    } else if (const auto* image = as(Kind::Image, static_cast<const RasterImage*>(nullptr))) {
        writeImage(*image, paperSpace);
    } else if (as(Kind::SeqEnd, static_cast<const SequenceEnd*>(nullptr))) {
        // Written with the entity that owns it.
    } else if (const auto* spline = cast<Spline>(&e)) {
        writeSpline(*spline, paperSpace);
    } else if (const auto* vp = cast<Viewport>(&e)) {
        writeViewport(*vp, paperSpace);
    }
}

void DxfWriter::settleShownParts()
{
    const auto sources = shownPartsFor(m_db);
    if (sources.empty())
        return;
    // A handle kept from the file read serves only while no object took it meanwhile and no
    // other part has it (a file may say anything); else the part gets a new one.
    std::unordered_set<std::uint64_t> taken;
    for (const auto& [key, handle] : m_extraHandles)
        taken.insert(handle.value);
    const auto partHandle = [&](const std::string& key) {
        db::Handle handle = extraHandle(key.c_str());
        if (!m_db.getObjectId(handle).isNull() || !taken.insert(handle.value).second) {
            handle = extraHandle((key + "*NEW").c_str());
            taken.insert(handle.value);
        }
        return handle;
    };
    const auto* blocks = db::cast<db::SymbolTable>(m_db.blockTableId().object());
    for (db::ObjectId blockId : blocks ? blocks->recordIds() : std::vector<db::ObjectId>()) {
        const auto* btr = db::cast<db::BlockTableRecord>(blockId.object());
        if (!btr || btr->isErased())
            continue;
        for (db::ObjectId id : btr->allEntityIds()) {
            const auto* entity = db::cast<db::Entity>(id.object());
            if (!entity || entity->isErased())
                continue;
            const std::string_view className = entity->className();
            for (const auto& [name, partsOf] : sources) {
                if (name != className)
                    continue;
                std::vector<ShownPart> parts;
                for (std::unique_ptr<db::Entity>& part : partsOf(*entity)) {
                    // Only simple entities: their extended data close them, nothing follows.
                    const std::string_view kind = part ? part->className() : "";
                    if (kind == "AcDbLine" || kind == "AcDbArc" || kind == "AcDbCircle" ||
                        kind == "AcDbPolyline")
                        parts.push_back({std::move(part), db::Handle()});
                }
                // A wall's pieces stand in its outline's place only when the first is one.
                const bool wall = className == "AecDbWall";
                if (wall && !parts.empty() && !db::cast<db::LwPolyline>(parts.front().entity.get()))
                    parts.clear();
                // Each part written gets the handle it had when the file was read, else a new one.
                for (std::size_t k = wall ? 1 : 0; k < parts.size(); ++k)
                    parts[k].handle = partHandle(
                        detail::shownPartKey(entity->handle().value, k - (wall ? 1 : 0)));
                if (!parts.empty())
                    m_shownParts.emplace(entity, std::move(parts));
            }
        }
    }
    if (!m_shownParts.empty() && !m_db.isAppRegistered(kShownPartApp))
        m_shownAppRecord = extraHandle("APPID*SHOWN");
}

void DxfWriter::writeShownParts(const db::Entity& shown, bool paperSpace)
{
    const auto found = m_shownParts.find(&shown);
    if (found == m_shownParts.end())
        return;
    // A wall's first piece was written as its outline.
    const bool wall = shown.className() == std::string_view("AecDbWall");
    for (std::size_t k = wall ? 1 : 0; k < found->second.size(); ++k) {
        const ShownPart& part = found->second[k];
        m_partHead.emplace(part.handle, shown.ownerId().handle());
        writeOwnEntity(*part.entity, paperSpace);
        m_partHead.reset();
        // Which object the part shows: read back, the part is left out for that one draws it.
        m_w.writeString(1001, kShownPartApp);
        m_w.writeHandle(1005, shown.handle().value);
    }
}

void DxfWriter::writeViewport(const db::Viewport& vp, bool paperSpace)
{
    writeEntityHead(vp, "VIEWPORT", paperSpace);
    m_w.writeRaw(100, "AcDbViewport");
    m_w.writePoint(10, vp.centerPoint().x, vp.centerPoint().y, vp.centerPoint().z);
    m_w.writeDouble(40, vp.width());
    m_w.writeDouble(41, vp.height());
    // On: its place in the stack (the paper viewport first); off: 0.
    m_w.writeInt(68, vp.isOn() ? (vp.number() == 1 ? 1 : 2) : 0);
    m_w.writeInt(69, vp.number());
    m_w.writePoint2d(12, vp.viewCenter().x, vp.viewCenter().y);
    m_w.writePoint2d(13, 0.0, 0.0);
    m_w.writePoint2d(14, 10.0, 10.0);
    m_w.writePoint2d(15, 10.0, 10.0);
    const geom::Vector3d& d = vp.viewDirection();
    m_w.writePoint(16, d.x, d.y, d.z);
    const geom::Point3d& t = vp.viewTarget();
    m_w.writePoint(17, t.x, t.y, t.z);
    m_w.writeDouble(42, 50.0);
    m_w.writeDouble(43, 0.0);
    m_w.writeDouble(44, 0.0);
    m_w.writeDouble(45, vp.viewHeight());
    m_w.writeDouble(50, 0.0);
    m_w.writeDouble(51, 0.0);
    m_w.writeInt(72, 1000);
    for (db::ObjectId layer : vp.frozenLayers())
        if (isLive(layer))
            m_w.writeHandle(331, layer.handle().value);
    m_w.writeInt(90, 32864 | (vp.isOn() ? 0 : 0x20000));
    m_w.writeRaw(1, "");
    m_w.writeInt(281, 0);
    m_w.writeInt(71, 1);
    m_w.writeInt(74, 0);
    m_w.writePoint(110, 0.0, 0.0, 0.0);
    m_w.writePoint(111, 1.0, 0.0, 0.0);
    m_w.writePoint(112, 0.0, 1.0, 0.0);
    m_w.writeInt(79, 0);
    m_w.writeDouble(146, 0.0);
    writeXData(vp);
}

void DxfWriter::writeLayout(const db::Layout& layout)
{
    writeObjectHead(layout, "LAYOUT");
    const db::PlotSettings& plot = layout.plotSettings();
    m_w.writeRaw(100, "AcDbPlotSettings");
    if (!plot.kept.empty()) {
        writeRawGroups(plot.kept);
    } else {
        m_w.writeRaw(1, "");
        m_w.writeRaw(2, "none_device");
        m_w.writeString(4, plot.paperName);
        m_w.writeRaw(6, "");
        for (int code = 40; code <= 43; ++code)
            m_w.writeDouble(code, 0.0);
        m_w.writeDouble(44, plot.paperWidth);
        m_w.writeDouble(45, plot.paperHeight);
        for (int code : {46, 47, 48, 49, 140, 141})
            m_w.writeDouble(code, 0.0);
        m_w.writeDouble(142, 1.0);
        m_w.writeDouble(143, 1.0);
        m_w.writeInt(70, 688);
        m_w.writeInt(72, 1);
        m_w.writeInt(73, 0);
        m_w.writeInt(74, 5);
        m_w.writeRaw(7, "");
        m_w.writeInt(75, 16);
        m_w.writeDouble(147, 1.0);
        m_w.writeDouble(148, 0.0);
        m_w.writeDouble(149, 0.0);
    }
    m_w.writeRaw(100, "AcDbLayout");
    m_w.writeString(1, layout.layoutName());
    m_w.writeInt(70, 1);
    m_w.writeInt(71, layout.tabOrder());
    if (!layout.keptLayoutGroups().empty()) {
        writeRawGroups(layout.keptLayoutGroups());
    } else {
        m_w.writePoint2d(10, 0.0, 0.0);
        m_w.writePoint2d(11, plot.paperWidth, plot.paperHeight);
        m_w.writePoint(12, 0.0, 0.0, 0.0);
        m_w.writePoint(14, 0.0, 0.0, 0.0);
        m_w.writePoint(15, plot.paperWidth, plot.paperHeight, 0.0);
        m_w.writeDouble(146, 0.0);
        m_w.writePoint(13, 0.0, 0.0, 0.0);
        m_w.writePoint(16, 1.0, 0.0, 0.0);
        m_w.writePoint(17, 0.0, 1.0, 0.0);
        m_w.writeInt(76, 0);
    }
    m_w.writeHandle(330, layout.blockTableRecordId().handle().value);
}

void DxfWriter::writeTypedValues(const db::ResultBuffer& values)
{
    for (const db::TypedValue& v : values) {
        switch (v.type()) {
        case db::ValueType::String:
            m_w.writeString(v.code(), v.asString());
            break;
        case db::ValueType::Int16:
        case db::ValueType::Int32:
        case db::ValueType::Int64:
            m_w.writeInt(v.code(), v.asInt());
            break;
        case db::ValueType::Double:
            m_w.writeDouble(v.code(), v.asDouble());
            break;
        case db::ValueType::Point: {
            const geom::Point3d p = v.asPoint();
            m_w.writePoint(v.code(), p.x, p.y, p.z);
            break;
        }
        case db::ValueType::Handle:
            m_w.writeHandle(v.code(), v.asHandle().value);
            break;
        case db::ValueType::Binary:
            m_w.writeBinary(v.code(), v.asBinary());
            break;
        case db::ValueType::None:
            break;
        }
    }
}

void DxfWriter::writeXData(const db::DbObject& object)
{
    // The object's own groups kept from a file close its own part, before the extended data.
    for (const db::GroupRef g : object.keptGroups())
        if (!g.common)
            m_w.writeString(g.code, g.text);
    // A label is written as the block reference it is, its definition beside it.
    if (const auto* label = db::cast<db::LabelReference>(&object))
        writeTypedValues(label->definition());
    writeTypedValues(object.allXData());
}

void DxfWriter::writeObject(const db::DbObject& object, std::optional<std::string_view> ownerKey)
{
    spill();
    using namespace db;
    m_writtenObjects.insert(object.handle().value);
    if (const auto* dict = cast<Dictionary>(&object)) {
        writeObjectHead(object, "DICTIONARY");
        m_w.writeRaw(100, "AcDbDictionary");
        if (dict->isHardOwner())
            m_w.writeInt(280, 1);
        m_w.writeInt(281, dict->mergeStyle());
        dict->forEachEntry([&](std::string_view key, ObjectId id) {
            if (!isLive(id))
                return;
            m_w.writeString(3, key);
            m_w.writeHandle(dict->isHardOwner() ? 360 : 350, id.handle().value);
        });
    } else if (const auto* xrec = cast<XRecord>(&object)) {
        writeObjectHead(object, "XRECORD");
        m_w.writeRaw(100, "AcDbXrecord");
        m_w.writeInt(280, xrec->cloningFlag());
        writeTypedValues(xrec->data());
    } else if (const auto* group = cast<db::Group>(&object)) {
        writeObjectHead(object, "GROUP");
        m_w.writeRaw(100, "AcDbGroup");
        m_w.writeString(300, group->description());
        // The key the owner lists the group under, where the caller knows it: looking it up
        // for each group of a large drawing costs more than writing the group.
        const bool anonymous =
            ownerKey ? !ownerKey->empty() && ownerKey->front() == '*' : group->isAnonymous();
        m_w.writeInt(70, anonymous ? 1 : 0);
        m_w.writeInt(71, group->isSelectable() ? 1 : 0);
        for (ObjectId member : group->memberIds())
            if (isLive(member))
                m_w.writeHandle(340, member.handle().value);
    } else if (const auto* table = cast<SortentsTable>(&object)) {
        writeObjectHead(object, "SORTENTSTABLE");
        m_w.writeRaw(100, "AcDbSortentsTable");
        m_w.writeHandle(330, table->blockId().handle().value);
        // Erased entities and references a foreign file left dangling go, so that every 331
        // names an entity of the drawing.
        for (const auto& [entity, sort] : table->entries())
            if (isLive(entity) && entity.object()->ownerId() == table->blockId()) {
                m_w.writeHandle(331, entity.handle().value);
                m_w.writeHandle(5, sort.value);
            }
    } else if (const auto* def = cast<RasterImageDef>(&object)) {
        writeImageDef(*def);
    } else if (const auto* layout = cast<Layout>(&object)) {
        writeLayout(*layout);
    } else if (const auto* proxy = cast<ProxyObject>(&object)) {
        writeObjectHead(object, proxy->originalDxfName());
        writeRawGroups(proxy->groups());
    } else {
        return;
    }
    writeXData(object);
}

void DxfWriter::writeObjectTree(db::ObjectId id, std::optional<std::string_view> ownerKey)
{
    const db::DbObject* object = id.object();
    if (!object || object->isErased() || m_writtenObjects.count(object->handle().value))
        return;
    writeObject(*object, ownerKey);
    // An object listed under several keys of its owner is written at the first, in key order:
    // the key its owner names it by.
    if (const auto* dict = db::cast<db::Dictionary>(object))
        dict->forEachEntry([&](std::string_view key, db::ObjectId child) {
            if (const db::DbObject* c = child.object(); c && c->ownerId() == id)
                writeObjectTree(child, key);
        });
}

void DxfWriter::writeObjects()
{
    m_w.writeRaw(0, "SECTION");
    m_w.writeRaw(2, "OBJECTS");
    for (const db::KeptTable& t : m_db.keptFileData().tables) {
        m_writtenObjects.insert(t.head.handle().value);
        for (db::ObjectId r : t.records)
            m_writtenObjects.insert(r.handle().value);
    }
    writeObjectTree(m_db.namedObjectsDictionaryId());
    // Extension dictionaries may themselves own objects with extension dictionaries.
    for (size_t i = 0; i < m_extensionDictionaries.size(); ++i)
        writeObjectTree(m_extensionDictionaries[i]);
    // Objects reachable from nowhere above (owned by proxies, say) by handle, so none is lost.
    for (db::ObjectId id : m_db.objectIds()) {
        const db::DbObject* o = id.object();
        if (!o || o->isErased() || m_writtenObjects.count(id.handle().value) ||
            db::cast<db::Entity>(o) || db::cast<db::SymbolTable>(o) ||
            db::cast<db::SymbolTableRecord>(o))
            continue;
        // Whatever hangs below an erased object (the extension dictionary of an erased
        // entity, say) goes with it.
        bool ownersLive = true;
        // The depth bound stops at owner cycles a damaged file may have made.
        int depth = 0;
        for (db::ObjectId owner = o->ownerId(); !owner.isNull() && depth < 64;
             owner = owner.object()->ownerId(), ++depth)
            if (!isLive(owner)) {
                ownersLive = false;
                break;
            }
        if (!ownersLive)
            continue;
        writeObjectTree(o->objectId());
    }
    writeImageReactors();
    m_w.writeRaw(0, "ENDSEC");
}

void DxfWriter::settleImageReactors()
{
    // One pass over the drawing for the class objects: images and draw-order tables.
    std::unordered_set<std::uint64_t> taken;
    for (db::ObjectId id : m_db.objectIds()) {
        const db::DbObject* object = id.object();
        if (!object || isCommonDrawingKind(*object))
            continue;
        if (!m_hasSortentsTable && db::cast<db::SortentsTable>(object) && isLive(id))
            m_hasSortentsTable = true;
        const auto* image = db::cast<db::RasterImage>(object);
        // An image whose definition is gone cannot be shown; other programs drop it, and so
        // does this writer (see writeImage).
        if (!image || !isLive(id) || !isLive(image->imageDefId()) ||
            !db::cast<db::RasterImageDef>(image->imageDefId().object()))
            continue;
        // The handle the file had, unless an object of the drawing or another image has it.
        const db::Handle kept = image->reactorHandle();
        if (!kept.isNull() && kept.value < m_db.handseed().value &&
            m_db.getObjectId(kept).isNull() && taken.insert(kept.value).second) {
            m_imageReactors.emplace_back(id, kept);
        } else {
            const std::string key = "IMAGEDEF_REACTOR " + std::to_string(id.handle().value);
            m_imageReactors.emplace_back(id, extraHandle(key.c_str()));
        }
        m_reactorOfImage.emplace(id, m_imageReactors.back().second);
        m_reactorsOfDefinition[image->imageDefId()].push_back(m_imageReactors.back().second);
    }
}

void DxfWriter::writeImage(const db::RasterImage& image, bool paperSpace)
{
    const auto reactor = m_reactorOfImage.find(image.objectId());
    if (reactor == m_reactorOfImage.end())
        return;
    writeEntityHead(image, "IMAGE", paperSpace);
    m_w.writeRaw(100, "AcDbRasterImage");
    m_w.writeInt(90, 0);
    const geom::Point3d& o = image.origin();
    m_w.writePoint(10, o.x, o.y, o.z);
    m_w.writePoint(11, image.uVector().x, image.uVector().y, image.uVector().z);
    m_w.writePoint(12, image.vVector().x, image.vVector().y, image.vVector().z);
    m_w.writePoint2d(13, image.imageSize().x, image.imageSize().y);
    m_w.writeHandle(340, image.imageDefId().handle().value);
    m_w.writeInt(70, image.displayFlags());
    m_w.writeInt(280, 0);
    m_w.writeInt(281, image.brightness());
    m_w.writeInt(282, image.contrast());
    m_w.writeInt(283, image.fade());
    m_w.writeHandle(360, reactor->second.value);
    // The whole picture is shown: a rectangular boundary around its pixels.
    m_w.writeInt(71, 1);
    m_w.writeInt(91, 2);
    m_w.writePoint2d(14, -0.5, -0.5);
    m_w.writePoint2d(14, image.imageSize().x - 0.5, image.imageSize().y - 0.5);
    writeXData(image);
}

void DxfWriter::writeImageDef(const db::RasterImageDef& def)
{
    m_w.writeRaw(0, "IMAGEDEF");
    m_w.writeObjectHandle(5, def.handle().value);
    if (const auto reactors = m_reactorsOfDefinition.find(def.objectId());
        reactors != m_reactorsOfDefinition.end()) {
        m_w.writeRaw(102, "{ACAD_REACTORS");
        for (db::Handle h : reactors->second)
            m_w.writeHandle(330, h.value);
        m_w.writeRaw(102, "}");
    }
    m_w.writeHandle(330, def.ownerId().handle().value);
    m_w.writeRaw(100, "AcDbRasterImageDef");
    m_w.writeInt(90, 0);
    // An image is named from the drawing's folder, as a reader resolves it: an absolute name
    // would tie the drawing to this machine's folders.
    std::string name = def.sourceFileName();
    const std::filesystem::path source(name);
    if (!m_folder.empty() && source.is_absolute()) {
        const std::filesystem::path relative =
            source.lexically_normal().lexically_relative(m_folder.lexically_normal());
        if (!relative.empty())
            name = relative.generic_string();
    }
    m_w.writeString(1, name);
    m_w.writePoint2d(10, def.size().x, def.size().y);
    m_w.writePoint2d(11, def.pixelSize().x, def.pixelSize().y);
    m_w.writeInt(280, def.isLoaded() ? 1 : 0);
    m_w.writeInt(281, def.resolutionUnits());
}

void DxfWriter::writeImageReactors()
{
    for (const auto& [image, handle] : m_imageReactors) {
        m_w.writeRaw(0, "IMAGEDEF_REACTOR");
        m_w.writeObjectHandle(5, handle.value);
        m_w.writeHandle(330, image.handle().value);
        m_w.writeRaw(100, "AcDbRasterImageDefReactor");
        m_w.writeInt(90, 2);
        m_w.writeHandle(330, image.handle().value);
    }
}

} // namespace host::dxf::detail
