// The pipe network of a trade as the calculation modules' stand-in reads it from a drawing: the
// pipes of the trade's media and the blocks whose connection points meet them, linked where their
// points coincide, cut into plants, flow paths and pipe sections from each plant's start to its
// consumers, and written as the node tree the scheme converter imports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::db {
class Database;
}

namespace pipenet {

// The media of a net type (0 drinking water, 1 heating, 2 gas, 3 waste water) as the framework's
// medium keys; the first is the medium whose pipes lead from a plant's start to its consumers.
struct tTrade {
    int netType = -1;
    const char* name = "";
    std::vector<std::string> media;
};
// Null for another net type.
const tTrade* tradeOf(int netType);

// What a component is to the calculation (the kinds the scheme converter asks about).
enum : std::uint8_t { kNoKind = 0, kEndComponent = 1, kBend = 2, kBranchComponent = 3 };

struct tNet {
    // The node tree: "Bauteile" with every component ("Bt": "Id", "Ptr", its connections "Ans"
    // with "Ptr", "Pos" and "ConnId", and what the drawing tells of it), and "Anlagen" with the
    // plants, their flow paths and sections.
    std::string tree;
    // The kind of each component by its key ("Ptr", counted from 1); index 0 is unused.
    std::vector<std::uint8_t> kinds;
    std::size_t pipes = 0;
    std::size_t blocks = 0;
    std::size_t plants = 0;
    std::size_t consumers = 0;
    std::size_t sections = 0;
    // Why the net has no plant: the user's message; empty when it has one.
    std::string failure;
    // What of the drawing the net leaves out, or cannot reach from its start, and why: one
    // line each, the first `kNoteLimit` kept and the rest counted.
    static constexpr std::size_t kNoteLimit = 20;
    std::vector<std::string> notes;
    std::size_t moreNotes = 0;

    bool calculated() const { return plants > 0; }
    int kindOf(std::uint64_t key) const
    {
        return key < kinds.size() ? kinds[static_cast<std::size_t>(key)] : int(kNoKind);
    }
};

// Reads the net of the trade from the drawing's model space. Points closer than the tolerance
// (drawing units; half the drawing's unit when not positive) are one place. The work grows with
// the pipes and points, wherever they lie and however many share a place; a pipe or block with a
// coordinate that is no finite number is left out and named in the notes.
tNet readNet(host::db::Database& db, int netType, double tolerance = 0.0);

} // namespace pipenet
