// The saw list: the profile pieces of selected walls cut from 5 m stock rails, listed rail by
// rail and by length.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace host::db {
struct resbuf;
}

namespace bathsuite::outputs {

// Stock rail length (mm) and the cut allowance added for each further piece on a rail.
inline constexpr unsigned kRailLength = 5000;
inline constexpr unsigned kCutAllowance = 1;
// A rail with at least this rest (mm) could hold a wall rail split in two: the note says so.
inline constexpr unsigned kSplitRest = 1200;

struct tStabStueck {
    unsigned length = 0; // whole millimetres
    CString position;    // the position text of the profile
};

struct t5mStab {
    std::vector<tStabStueck> pieces; // in cutting order
};

struct tSaegeliste {
    std::vector<tStabStueck> pieces; // in selection order
    std::vector<t5mStab> rails;      // in the order the optimiser opened them
    std::vector<CString> optimisedLines;
    std::vector<CString> sortedLines;
};

// First fit over decreasing lengths: pieces longest first (equal lengths in input order), each
// on the first rail it fits. A piece fits an empty rail up to 5000 mm, and a rail holding `sum`
// while sum + 1 + length stays below 5000. The first rail that fits is found through a tree of
// the rails' rests, so that long lists take n log n.
class CMinStabVerschnitt {
public:
    // Distributes the pieces over rails (appended to `rails`); false, rails unchanged, for an
    // empty input or a piece longer than a rail (tooLongPiece() then names it).
    bool calculate(const std::vector<tStabStueck>& pieces, std::vector<t5mStab>& rails);
    // The core on plain lengths: one list of piece numbers (1-based, input order) per rail.
    bool optimize(const std::vector<unsigned>& lengths, std::vector<std::vector<unsigned>>& rails);

    // The input index of the first piece found longer than a rail; -1 when none was.
    int tooLongPiece() const { return m_tooLong; }

    int cutAllowance = static_cast<int>(kCutAllowance);
    std::vector<unsigned> order;   // piece numbers, longest first
    std::vector<unsigned> lengths; // their lengths, parallel to order
    int count = 0;

private:
    int m_tooLong = -1;
};

// The objects the user selects with the filter (freed here) and selection mode; `answered` is
// false when the selection did not complete normally; `status` gets the selection's result (a
// cancel is RTCAN, a pick that found nothing RTERROR).
std::vector<host::db::ObjectId> wallOutputSelection(const char* mode, host::db::resbuf* filter,
                                                    bool& answered, int* status = nullptr);
// The wall elements for the saw list: the selection when not empty, else the user picks
// profiles; with STL_GANZEWAND every block reference of each touched wall is added. False when
// the pick was cancelled.
bool selectWallElements(std::vector<host::db::ObjectId>& selection);
// The same with the filter of the user's pick (freed here).
bool selectWallElements(std::vector<host::db::ObjectId>& selection, host::db::resbuf* pickFilter);
// The numbered profile pieces of the selection (see above) into `list.pieces` and their rails
// into `list.rails`; true when at least one rail results. A piece longer than a rail is named on
// the command line.
bool collectSawPieces(tSaegeliste& list, const std::vector<host::db::ObjectId>& selection);
// Rail by rail, then the notes.
void listRailsOptimized(tSaegeliste& list);
// One line per distinct length, longest first.
void listPiecesSorted(tSaegeliste& list);

// The saw labels of a filled saw list: one label per piece, rail by rail. False (and the running
// command failed) when they could not be printed.
bool printSawLabels(const tSaegeliste& list);

} // namespace bathsuite::outputs
