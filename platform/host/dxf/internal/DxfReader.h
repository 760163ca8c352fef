// Reads DXF text into a fresh drawing database, reporting what it had to repair.
#pragma once

#include "platform/Result.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/dxf/GroupReader.h"
#include "platform/host/dxf/TextCodec.h"
#include "platform/host/dxf/internal/FieldTable.h"
#include "platform/host/dxf/internal/PreparedHeap.h"

#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace host::dxf::detail {

// Text of the file that needs no decoding: ASCII without escapes.
bool isPlainText(std::string_view raw);

// The entity kinds the reader builds (entityKindsRead).
std::span<const EntityKind> kindsRead();

// How the entities of a large drawing are built on several threads while they are appended to
// the drawing in file order on one; the drawing read is the same either way. Tests take the
// threaded path on small drawings with it.
struct EntityThreads {
    // Texts from this length on are read so. None by default: on a machine shared with other
    // work, appending entities another processor built took longer than building them on the
    // appending thread (a million entities: 1.8-2.0 s against 1.2-1.4 s).
    size_t fromBytes = std::numeric_limits<size_t>::max();
    // Entities handed to a thread at a time.
    size_t chunk = 1024;
    // Building threads; 0 for as many as pay on this machine.
    unsigned threads = 0;
};

class DxfReader {
public:
    DxfReader(std::string_view text, std::vector<std::string>* warnings,
              EntityThreads threads = {});
    // Reads a file as it goes, handing back what it has read.
    DxfReader(FileText& file, std::vector<std::string>* warnings, EntityThreads threads = {});

    // The database, handed over only when the whole text was read.
    tvx::Result<std::unique_ptr<db::Database>> read();

    // A warning, or a text whose spelling is to be noted, met while an entity was built apart
    // from the drawing; passed on in order when the entity is appended.
    struct Note {
        size_t line = 0;
        std::string text;
        std::string raw;
        bool spelling = false;
    };
    using Notes = std::vector<Note>;

private:
    // The parts every object has, gathered from its groups.
    struct Head {
        std::string type;
        size_t line = 0;
        db::Handle handle;
        db::Handle owner;
        db::Handle xdict;
        std::vector<db::Handle> reactors;
        db::ResultBuffer xdata;
        size_t xdataLine = 0;
        // Entities only.
        std::string layer = "0";
        std::string linetype;
        int color = db::kColorByLayer;
        int lineWeight = db::kLineWeightByLayer;
        double linetypeScale = 1.0;
        std::int32_t trueColor = -1;
        std::int32_t transparency = -1;
        bool invisible = false;
        bool paperSpace = false;
        // Whether a subclass marker stood among the groups, the common one included.
        bool marked = false;
    };
    using Groups = std::vector<Group>;
    // A group of the type's own part, with the subclass marker in force.
    struct Item {
        const Group* group;
        std::string_view subclass;
    };

    void readHeader();
    // Whether the value of a header variable is one the host's commands would take; else a
    // warning names it and what is used instead.
    bool headerValueFits(const std::string& name, const Groups& values);
    void readTables();
    void readTableSection();
    void readTable(std::string_view name);
    void readBlocks();
    void readEntitiesSection();
    // True (and the read failed) when a section runs into the next one.
    bool startsTheNextSection(const Group& g, const char* section);
    void readObjects();

    // Names an entity built apart looks up in the drawing when it is appended.
    struct Lookups {
        std::string style;
        bool block = false;
        std::string blockName;
        // Values no finite number among the fields: the entity is left out when one is refused.
        NonFinite nonFinite;
    };

    // One entity's groups, parsed; kept between entities so their buffers are reused.
    struct Part {
        // The groups in place where the reader holds them, or a copy in `own`.
        std::span<const Group> groups;
        Groups own;
        std::vector<Item> items;
        Head head;
        // Found while parsing the groups, and while building the entity.
        Notes parseNotes, buildNotes;
        // Built ahead of appending; null for types built only when appended.
        std::unique_ptr<db::Entity> entity;
        Lookups lookups;
    };
    // An entity of a section with its attributes or vertices and their end mark, from its
    // groups to its objects ready to append.
    struct Entry {
        Part main;
        std::vector<std::unique_ptr<Part>> subs;
        size_t subCount = 0;
        Part seqend;
        bool hasSeqend = false;
        // The line of the group that stood where a SEQEND was missing; 0 when none.
        size_t noSeqendLine = 0;
        bool readFailed = false;
        bool outOfPlace = false;
        // Whether attributes or vertices were looked for after it.
        bool followed = false;
        std::exception_ptr failure;
        Part& nextSub();
    };
    struct Chunk;
    class Builders;
    // While it lives, warnings and spellings of this thread go to the notes.
    class NotesTo {
    public:
        explicit NotesTo(Notes& notes);
        ~NotesTo();
        NotesTo(const NotesTo&) = delete;
        NotesTo& operator=(const NotesTo&) = delete;

    private:
        Notes* m_before;
    };

    Groups collect(const Group& first);
    void collectInto(Groups& groups, const Group& first);
    void readPart(Part& part, const Group& first);
    void takePart(Part& part, const Group& first);
    void parsePart(Part& part) const;
    Head parseHead(std::span<const Group> groups, std::vector<Item>& rest, bool entity,
                   bool dimensionStyleTable = false) const;
    db::ResultBuffer parseValues(std::span<const Group> groups, size_t from, size_t to) const;
    std::string decode(std::string_view raw) const;
    // Remembers how the file spelled a text, and where: `context` is the line of the type group
    // of the object that holds the text (0 outside objects).
    void noteSpelling(const std::string& text, std::string_view raw, size_t context) const;
    // The spellings noted, by the objects that hold them, for the drawing to keep.
    db::TextSpellings spellingsByObject();
    // Keeps a group as read, its text decoded into the list's block.
    void keep(db::RawGroups& groups, int code, std::string_view raw, bool common = false) const;
    db::RawGroups rawGroups(const std::vector<Item>& items) const;

    // Entities: the next entity of a section (with its attributes or vertices), appended to block.
    bool readEntity(const Group& first, db::ObjectId block, bool inEntitiesSection);
    // The three steps of that: taking the groups (on the reading thread), parsing and building
    // (on any thread; touches nothing but the entry), appending (on the reading thread, in file
    // order). False when reading failed inside the entity.
    void gather(Entry& entry, const Group& first);
    void prepare(Entry& entry) const;
    bool commit(Entry& entry, db::ObjectId block, bool inEntitiesSection);
    void readEntitiesThreaded(unsigned threads);
    // The group of code 0 that starts the next entity of the ENTITIES section; none at the
    // section's end, or when it is broken (then the read failed).
    std::optional<Group> nextInEntities();
    // The part's notes, to the drawing's warnings and spellings; `context` is the part's line.
    void passOn(Notes& notes, size_t context);
    std::unique_ptr<db::Entity> buildEntity(const Head& head, const std::vector<Item>& items,
                                            Lookups& lookups) const;
    void lookUp(db::Entity& entity, const Lookups& lookups, size_t line);
    // The types built only when appended, as they refer to other objects by handle.
    std::unique_ptr<db::Entity> buildReferring(const Head& head, const std::vector<Item>& items,
                                               Lookups& lookups);
    void applyEntityHead(db::Entity& entity, const Head& head);
    // Names what `found` counts in the entity of `head`; true when the entity is left out.
    bool noteNonFinite(const Head& head, const NonFinite& found) const;
    // Builds an M x N polygon mesh with its vertices, or leaves it out (with a note) when a vertex
    // has a value that is no finite number; false for a mesh the model does not hold (a smoothed
    // surface, a grid that is not the vertices there are), which is kept as read.
    bool preparePolygonMesh(Entry& entry, int flags) const;
    // Gives a polyface mesh's face record the numbers its vertices were kept under
    // (`keptNumbers`, by their number in the file; 0 for one left out). False, with a warning,
    // when the face uses a vertex left out or one the mesh lacks: it is left out.
    bool renumberFace(db::Vertex& face, const std::vector<std::int32_t>& keptNumbers,
                      size_t line) const;
    // Whether the type is built only when appended: it refers to other objects by handle.
    static bool builtOnAppend(std::string_view type);
    db::ObjectId append(db::BlockTableRecord& block, std::unique_ptr<db::Entity> entity,
                        const Head& head);
    void finishObject(db::DbObject& object, Head& head);
    void takeBlockMarkXData(db::BlockTableRecord& block, const Head& mark);
    std::unique_ptr<db::Entity> proxyEntity(const Head& head, const std::vector<Item>& items) const;
    // Whether each group of a marked entity stood before its first marker: the save writes such
    // groups after the common marker, so they are read as common groups at once.
    static std::vector<bool> beforeTheMarkers(const Head& head, const std::vector<Item>& items);
    // A SPLINE; one whose groups make no spline is kept as it was written, with a warning.
    std::unique_ptr<db::Entity> buildSpline(const Head& head, const std::vector<Item>& items,
                                            NonFinite& found) const;

    void ensureTables();
    // Whether the model holds this group of a record of the table.
    static bool recordCodeModelled(db::TableKind kind, int code);
    db::ObjectId layerFor(const std::string& name, size_t line);
    db::ObjectId linetypeFor(const std::string& name, size_t line);
    db::ObjectId textStyleFor(const std::string& name, size_t line);
    db::ObjectId blockFor(const std::string& name, size_t line);
    // The free name a block is read under whose name another block of the file has but for case
    // (`other` as that one is spelled), said in the repair note; "NAME$2", "NAME$3" ...
    std::string caseClashName(const std::string& name, const std::string& other, size_t line);
    std::string freeBlockName(const std::string& name) const;
    // Whether the drawing registers the application, remembered once found.
    bool appRegistered(const std::string& app);
    // The handle, or null (a fresh one) when another object has it already, with a warning.
    db::Handle freeHandle(db::Handle handle, size_t line, const std::string& what);
    // How many parts were read, so far, for each object that parts show.
    std::unordered_map<std::uint64_t, std::size_t> m_shownPartsRead;
    db::ObjectId refer(db::Handle handle, size_t line, std::string what);
    void checkReferences();
    // Warns of blocks that insert themselves, directly or through others.
    void reportBlockCycles();
    // Gives each block mark a handle no object and no other mark has, those the file gave them
    // where it can.
    void settleBlockMarks();
    // The view of the file's "*Active" viewport, for the editor to show and the next save to keep.
    void takeActiveView();
    void repairOwners();
    static std::string nameOfRecord(db::ObjectId id);

    // Called while an entity is built apart, the warning goes to its notes.
    void warn(size_t line, const std::string& message) const;
    void fail(size_t line, int code, const std::string& message);

    GroupReader m_reader;
    EntityThreads m_threads;
    // The length of the text, for the heap's expected growth.
    size_t m_sourceBytes = 0;
    PreparedHeap* m_heap = nullptr;
    std::vector<std::string>* m_warnings;
    std::unique_ptr<db::Database> m_db;
    Codepage m_codepage = Codepage::Windows1252;
    // How the file spelled each text that needed decoding: its distinct spellings and, for each
    // time it stood in the file, the object (by the line of its type group) and the spelling.
    struct SpellingsRead {
        std::string saved; // as a save spells the text
        std::vector<std::string> variants;
        std::vector<std::pair<size_t, uint32_t>> places;
    };
    mutable std::unordered_map<std::string, SpellingsRead> m_spellingsRead;
    // The object whose groups are being decoded on the reading thread, by the line of its type
    // group; 0 outside objects (the header, sections kept as read).
    size_t m_context = 0;
    // The objects that hold such texts, and the handle each of them got, by the line of its
    // type group.
    mutable std::unordered_set<size_t> m_spelledContexts;
    std::unordered_map<size_t, uint64_t> m_contextHandles;
    // Lines of each block's BLOCK and ENDBLK marks, whose handles are settled at the end.
    struct BlockMarks {
        size_t begin = 0;
        size_t end = 0;
        db::ObjectId block;
    };
    std::vector<BlockMarks> m_blockMarks;
    std::optional<tvx::Error> m_error;
    db::Handle m_fileSeed;
    std::string m_clayer;
    std::string m_textstyle;
    db::ObjectId m_rootDictionary;
    // Names looked up once: layer, linetype, style and block records by upper-case name.
    std::map<std::string, db::ObjectId> m_layers, m_linetypes, m_styles, m_blocks;
    // The same by the name as written: most entities repeat a handful of names, found here
    // without making an upper-case copy first.
    std::map<std::string, db::ObjectId, std::less<>> m_layersAsWritten, m_linetypesAsWritten,
        m_stylesAsWritten, m_blocksAsWritten;
    // Applications of extended data found registered (they stay so while reading).
    std::vector<std::string> m_appsRegistered;
    // The model and paper space records of the drawing being read, once looked up.
    db::ObjectId m_modelSpace, m_paperSpace;
    // The ByLayer linetype, which an entity without one of its own gets on being appended.
    db::ObjectId m_byLayerLinetype;
    std::map<std::string, bool> m_warnedNames;
    struct Reference {
        db::Handle handle;
        size_t line;
        std::string what;
    };
    std::vector<Reference> m_references;
    // Blocks the file defines without a record, for which the reading made one.
    std::vector<std::string> m_recordsMade;
    // Each block a BLOCK mark defined, with the name as the mark spells it.
    std::map<db::ObjectId, std::string> m_definedAs;
    // Blocks read under another name than the file gives them.
    std::set<db::ObjectId> m_renamedBlocks;
    bool m_sawBlockRecords = false;
    // Value lines of arrow block names (5) in dimension styles of files before R13.
    std::vector<size_t> m_arrowNameLines;
    bool m_inTables = false;
    // Whether an object after the first of the OBJECTS section had no owner.
    bool m_ownerless = false;
    bool m_nextIsFirstObject = true;
    std::vector<std::pair<db::ObjectId, Head>> m_deferredRecords;
    // The entity being read on one thread, kept between entities so its buffers are reused.
    Entry m_entry;
    // The groups of the object being read, kept between objects like m_entry.
    Part m_object;
};

} // namespace host::dxf::detail
