// The records of a calculated pipe net as the scheme converter reads it from its calculation
// module (namespace SC): components with their connections, pipe sections, flow paths and
// plants, and the import of the net's tree text with what it found wrong.
#pragma once

#include "plantools/converter/ScGraph.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace SC {

struct tvxNetBauteil;

// One connection of a component.
struct tvxNetAnschluss {
    std::uint64_t key = 0;
    host::geom::Point3d position;
    // The component connected there (not owned); null when the "ConnId" names none.
    tvxNetBauteil* connected = nullptr;
};

// Records made one after another, kept a block at a time in making order: a walk over them in
// that order reads memory in one direction instead of jumping between scattered heap nodes. A
// record keeps its address until the store is cleared or destroyed.
template <typename T> class tRecords {
public:
    tRecords() = default;
    tRecords(const tRecords&) = delete;
    tRecords& operator=(const tRecords&) = delete;
    ~tRecords() { clear(); }

    // A new record at the end, made from `args`.
    template <typename... Args> T& add(Args&&... args)
    {
        if (m_size / kBlockSize >= m_blocks.size())
            m_blocks.push_back(std::make_unique<tSlot[]>(kBlockSize));
        T* made = ::new (static_cast<void*>(slot(m_size).bytes)) T(std::forward<Args>(args)...);
        ++m_size;
        return *made;
    }
    void clear()
    {
        for (std::size_t i = m_size; i > 0; --i)
            (*this)[i - 1].~T();
        m_size = 0;
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t i) const
    {
        return *std::launder(reinterpret_cast<T*>(slot(i).bytes));
    }
    T& front() const { return (*this)[0]; }
    T& back() const { return (*this)[m_size - 1]; }

    class iterator {
    public:
        iterator(const tRecords* records, std::size_t at) : m_records(records), m_at(at) {}
        T& operator*() const { return (*m_records)[m_at]; }
        T* operator->() const { return &(*m_records)[m_at]; }
        iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const iterator& other) const { return m_at == other.m_at; }

    private:
        const tRecords* m_records;
        std::size_t m_at;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, m_size}; }

private:
    static constexpr std::size_t kBlockSize = 512;
    struct tSlot {
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    tSlot& slot(std::size_t i) const { return m_blocks[i / kBlockSize][i % kBlockSize]; }

    std::vector<std::unique_ptr<tSlot[]>> m_blocks;
    std::size_t m_size = 0;
};

// Where the connections of a net's components lie: each component's side by side, the
// components' one after another in making order.
class tConnectionStore {
public:
    // Room for `count` connections side by side, each a fresh one.
    tvxNetAnschluss* take(std::size_t count);
    void clear();

private:
    static constexpr std::size_t kBlockSize = 2048;
    struct tChunk {
        std::unique_ptr<tvxNetAnschluss[]> records;
        std::size_t capacity = 0;
    };
    std::vector<tChunk> m_blocks;
    std::size_t m_used = 0; // in the last block
};

// The connections of one component, side by side in its net's store. Adding one beyond the
// room taken moves them all to new room (as a vector does): addresses of connections hold from
// the last addition on.
class tConnections {
public:
    explicit tConnections(tConnectionStore& store) : m_store(&store) {}

    // Makes room for `count` connections, so that adding up to them moves none.
    void reserve(std::size_t count);
    tvxNetAnschluss& add();
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    tvxNetAnschluss& operator[](std::size_t i) const { return m_first[i]; }
    tvxNetAnschluss& front() const { return m_first[0]; }
    tvxNetAnschluss& back() const { return m_first[m_size - 1]; }
    tvxNetAnschluss* begin() const { return m_first; }
    tvxNetAnschluss* end() const { return m_first + m_size; }

private:
    tConnectionStore* m_store;
    tvxNetAnschluss* m_first = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// One component of the net; made by its net (`tNet::addComponent`), whose store holds its
// connections.
struct tvxNetBauteil {
    enum Kind { kOther = -1, kPipe = 0, kBlock = 1 };
    explicit tvxNetBauteil(tConnectionStore& store) : connections(store) {}
    tvxNetBauteil(const tvxNetBauteil&) = delete;
    tvxNetBauteil& operator=(const tvxNetBauteil&) = delete;

    int kind = kOther;
    // The graph building whose answers `askedKinds` and `kinds` hold (see below).
    mutable std::uint32_t kindsPass = 0;
    host::db::ObjectId id;
    std::uint64_t key = 0;
    tConnections connections;
    // A block's name and layer as the import read them from its reference (names of the net's
    // `names`), so that the graph building need not open the reference again; null when not
    // read, and then the graph building reads the drawing.
    const CString* blockName = nullptr;
    const CString* layerName = nullptr;
    // The converter's answers on the component's kind (a bit per question), each found once per
    // graph building: the walks ask for every component many times, and each question would
    // go to the calculation module. Answers of an earlier building (`kindsPass`) count as not
    // asked, so that a new building need not walk all components to forget them.
    mutable unsigned askedKinds = 0;
    mutable unsigned kinds = 0;
    // The graph that last made a node of it, and that node's place there, so that a graph finds
    // it without a look-up by address. The graph checks both before it trusts them (the node
    // may be from an earlier pass); only compared, never followed.
    const tGraph* nodeGraph = nullptr;
    std::size_t nodeIndex = 0;
    // Its entry in a plant's `tGraph::sectionOfComponent` in the same way.
    mutable const tSectionsOfComponents* sectionTable = nullptr;
    mutable std::size_t sectionEntry = 0;
};

// One pipe section: its components in flow order (not owned).
struct tvxNetTeilstrecke {
    std::uint64_t key = 0;
    std::vector<tvxNetBauteil*> components;
    // The section that followed this one in the last flow path read; null when none. The
    // import never leaves a ring of these.
    tvxNetTeilstrecke* next = nullptr;
    // Its runs of pipe and single blocks, cut by the graph building (records of the net's
    // `entityRecords`, their blocks of its `blockRecords`).
    std::vector<tEntity*> entities;
};

// One flow path: its sections in flow order (not owned).
struct tvxNetFliessweg {
    std::uint64_t key = 0;
    std::vector<tvxNetTeilstrecke*> sections;
};

// One plant with its flow paths.
struct tvxNetAnlage {
    std::uint64_t key = 0;
    std::vector<std::unique_ptr<tvxNetFliessweg>> flowPaths;
    // The section of each component (from the import) and the graph built on it.
    tGraph graph;
    // The pipe runs of the layout.
    std::vector<std::unique_ptr<tPipeRun>> runs;
    // The storey the plant starts in (its first node's), where its risers rise from.
    int baseStorey = 0;
};

// The whole net: the lists own the components with their connections, sections and plants,
// and the entities the sections are cut into. The components lie in making order side by side
// (the import makes them in the order of the tree, which is the order the sections name them
// in), and so do their connections.
struct tNet {
    tNet() = default;
    tNet(const tNet&) = delete;
    tNet& operator=(const tNet&) = delete;

    std::vector<std::unique_ptr<tvxNetAnlage>> plants;
    std::vector<std::unique_ptr<tvxNetTeilstrecke>> sections;
    tConnectionStore connectionRecords;
    tRecords<tvxNetBauteil> components;
    tArena<tEntity> entityRecords;
    tArena<tBlock> blockRecords;

    // The block and layer names the components name, each once.
    tRecords<CString> names;

    // A new component at the end of `components`, without connections.
    tvxNetBauteil& addComponent() { return components.add(connectionRecords); }
    // The net's record of that name, made when missing.
    const CString* name(const std::string& text);
    void clear();
    std::size_t connectionCount() const;
    std::size_t flowPathCount() const;

private:
    std::unordered_map<std::string, const CString*> m_nameIndex;
};

// What an import found. `failure` says why a net was refused (empty when it was read); the notes
// say what was read in spite of faults, the first kMaxNotes of them, `droppedNotes` counts the
// rest.
struct tNetReport {
    static constexpr std::size_t kMaxNotes = 50;
    CString failure;
    std::vector<CString> notes;
    std::size_t droppedNotes = 0;

    void note(const CString& text);
};

// The most a net may hold; a larger one is refused before it is built. A heating plan of
// 100,000 consumers (some 320,000 components, a tree text of about 120 MiB) still converts.
struct tNetLimits {
    std::size_t textBytes = 256u << 20;
    std::size_t components = 1000000;
    std::size_t connections = 4000000;
    std::size_t plants = 10000;
    std::size_t flowPathEntries = 8000000;
};

// A key as the calculation module writes it: hexadecimal, at most 16 digits, optionally with
// "0x" and surrounding blanks. False for anything else; an empty text is key 0.
bool parseNetKey(const CString& text, std::uint64_t& key);

// Builds the net from the text of the module's tree into `net` (emptied first). Handles are
// looked up in the working drawing, when there is one. False, with the reason in
// `report.failure`, when the text is no tree, has no "Bauteile" or exceeds the limits; the net
// is then left empty.
bool readNetText(const CString& text, tNet& net, tNetReport& report,
                 const tNetLimits& limits = tNetLimits());

} // namespace SC
