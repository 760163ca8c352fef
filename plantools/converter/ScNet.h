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
#include <unordered_map>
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

// One component of the net.
struct tvxNetBauteil {
    enum Kind { kOther = -1, kPipe = 0, kBlock = 1 };
    int kind = kOther;
    host::db::ObjectId id;
    std::uint64_t key = 0;
    std::vector<std::unique_ptr<tvxNetAnschluss>> connections;
    // The converter's answers on the component's kind (a bit per question), each found once per
    // graph building: the walks ask for every component many times, and each question would
    // go to the calculation module.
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
    // `entityRecords`).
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
};

// The whole net: the lists own the components, sections and plants, and the entities the
// sections are cut into.
struct tNet {
    std::vector<std::unique_ptr<tvxNetAnlage>> plants;
    std::vector<std::unique_ptr<tvxNetTeilstrecke>> sections;
    std::vector<std::unique_ptr<tvxNetBauteil>> components;
    tArena<tEntity> entityRecords;

    void clear();
    std::size_t connectionCount() const;
    std::size_t flowPathCount() const;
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

// The most a net may hold; a larger one is refused before it is built.
struct tNetLimits {
    std::size_t textBytes = 64u << 20;
    std::size_t components = 200000;
    std::size_t connections = 1000000;
    std::size_t plants = 10000;
    std::size_t flowPathEntries = 2000000;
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
