// Storeys as a planner edits them: added, renamed, re-levelled, removed and made current, with the
// checks that keep the storey table and the drawing's layer names sound.
#pragma once

#include "platform/Result.h"
#include "platform/frame3d/tvxLayerPartRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace basekit {
class CNode;
}
namespace host::db {
class Database;
}

namespace frame3d {

// Each operation works on the drawing given, else the working drawing. A refused edit changes
// nothing and says why in German, as the user reads it. Storeys may not overlap: each reaches from
// its elevation up to elevation + height, and one may stand on the next. After every change the
// storeys are numbered by height (the storey that holds the height 0, else the lowest above it,
// is number 0) and listed in that order.

// The drawing's storeys, lowest first.
std::vector<tvxGeschossRecord> storeysByHeight(host::db::Database* db = nullptr);

// The storey a user names: by its name, else its dictionary key, else its layer key; case is
// ignored.
std::optional<tvxGeschossRecord> findStorey(const CString& nameOrKey,
                                            host::db::Database* db = nullptr);

// A key for a new storey called `name`: its letters and digits in capitals, as many as the layer
// mask gives a storey, made unique with a number where another storey has it.
CString proposeStoreyKey(const CString& name, host::db::Database* db = nullptr);

// Layer keys for storeys given by their height, as a table of many storeys is made: "EG" for the
// ground floor (number 0), "OG1", "OG2" … above it, "KG", "KG2" … below it; shortened to "O12",
// "K3" where the mask's width for storeys does not hold the long form, and where that is taken
// or too long as well, the next free key of capitals and digits of that width (longer keys only
// when every key of the width is taken). Each key once, without regard to case.
class StoreyKeyMaker {
public:
    // `width`: the longest storey key the layer mask allows; 0 or less for no limit.
    explicit StoreyKeyMaker(int width);
    // A key already in use, which no storey made here may get.
    void take(const CString& key);
    CString forNumber(int number);

private:
    bool free(const std::string& key) const;
    std::size_t m_width;
    std::unordered_set<std::string> m_taken;
    // Where the search for a free key of the width goes on: what lies before it is taken.
    std::uint64_t m_next = 0;
    std::size_t m_nextWidth;
};

// The entities anywhere in the drawing (model and paper space and block definitions) that stand
// on layers of the storey.
int countStoreyObjects(const CString& dictKey, host::db::Database* db = nullptr);

// A new storey; its key comes from its name, slab and floor build-up from the storey below it.
tvx::Result<tvxGeschossRecord> addStorey(const CString& name, double elevation, double height,
                                         host::db::Database* db = nullptr);
// A new name, and a new layer key when `newKey` is not empty: the storey's layers then take it.
tvx::Status renameStorey(const CString& storey, const CString& newName, const CString& newKey,
                         host::db::Database* db = nullptr);
tvx::Status relevelStorey(const CString& storey, double elevation, double height,
                          host::db::Database* db = nullptr);
// Refused for the last storey and for a storey whose layers still hold objects; its empty layers
// go with it. When it was the current storey, the one below it (else above) becomes current.
// Gives the dictionary key of the current storey afterwards.
tvx::Result<CString> removeStorey(const CString& storey, host::db::Database* db = nullptr);
// Makes the storey current: new work goes to its layers and onto its working plane (below).
tvx::Status setCurrentStorey(const CString& storey, host::db::Database* db = nullptr);

// The height (drawing units) at which new work of the storey is drawn: where the drawing stacks
// its storeys (a 3D drawing), the storey's floor at its elevation; where it lays them out side
// by side (plans, isometrics), every storey's floor lies at 0. Nothing in a scheme drawing, whose
// storeys are rows of the scheme.
std::optional<double> storeyPlaneHeight(const tvxGeschossRecord& storey,
                                        host::db::Database* db = nullptr);
// Puts the working plane onto the current storey: the construction height (KONSTRUKTIONSHOEHE)
// becomes the plane's height in mm and, in the working drawing, the user coordinate system's
// origin moves up or down onto it (its axes and its x and y kept while its plane lies level;
// a tilted system is given the world's axes). The edits above that change the current storey or
// its elevation call it; a change of drawing type calls it too. Nothing happens in a scheme
// drawing or a drawing without a current storey.
void applyStoreyPlane(host::db::Database* db = nullptr);

// The storeys a calculation module hands over: one child node "Geschoss" per storey with the
// leaves "Name", "Kote" (elevation, mm) and "Hoehe" (height, mm). A storey of a known name is
// re-levelled, any other added. Refused, with nothing changed, when the tree holds no storey or
// one that is not complete; a storey the edits refuse (an overlap) ends the load there.
tvx::Status loadStoreysFromNode(const basekit::CNode& node, host::db::Database* db = nullptr);

} // namespace frame3d
