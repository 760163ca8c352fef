// The user coordinate system over every row of the sweeps: each row of the sweep tables
// (SweepTables.h) runs through cadhost from a fresh user folder twice, once in world coordinates
// and once with the same script under a user coordinate system set with AlignUcs, as a planner
// sets one for a wing of the building turned in the drawing. What the user types or picks is in
// that system, so the second drawing must be the first moved by it: every entity's points,
// insertion points, rotations, directions, normals and extents, to 1e-6 of the drawing's size.
//
// Three systems: turned (AlignUcs 20000,6000 -30), only moved (AlignUcs 20000,6000 0), and
// turned with the upper storey of a stacked drawing current (the storey rows are that already;
// the dialog and host rows get the storey sweep's storeys first). Entities are matched by kind,
// layer and block, then by their geometry.
#pragma once

#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/DxfRecords.h"
#include "tests/e2e/SweepTables.h"

#include "platform/host/db/Database.h"
#include "platform/host/geom/Matrix3d.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace e2e::ucs {

enum class System { Turned, Moved, UpperStorey };

const char* systemName(System system);
// What the user types to set the system: "AlignUcs", its origin and its angle.
std::string alignUcs(System system);
// Takes the world run's drawing onto the run under the system.
host::geom::Matrix3d movedBy(System system);

struct UcsCase {
    tables::ScriptedRow row;
    System system = System::Turned;
};

void PrintTo(const UcsCase& param, std::ostream* out);
std::string ucsCaseName(const testing::TestParamInfo<UcsCase>& info);

// A row that cannot hold under a user coordinate system, or a part of it that cannot, and why.
// Without `leftOut` the row is not run; with it, the entities it names (of either drawing) are
// left out of the comparison and the rest must hold.
//
// A row that should hold but does not yet (a fault of its tool not mended) names the systems it
// fails under in `failsUnder`, `why` saying what differs: it still runs, and its case fails once
// the row holds, so that the mark goes with the fault.
struct RowReason {
    std::string row{}; // the row's id, "Table/name"
    std::string why{};
    std::function<bool(const dxf::EntityRecord&)> leftOut{};
    std::vector<System> failsUnder{};
    // Systems the row is not run under, and why (a row written for the ground storey that stops
    // on the upper one already in world coordinates).
    std::vector<System> notUnder{};
    std::string whyNot{};
};
// The reason the tables give a row (its id), or null.
const RowReason* reasonFor(const std::string& row);
// Whether the row is marked to fail under the system.
bool markedFailing(const std::string& row, System system);
const std::vector<RowReason>& rowReasons();

// A command of the three command tables, or a host command a desktop button pastes, that has no
// row in any sweep table, and why.
struct CommandReason {
    std::string command;
    std::string why{};
};
const std::vector<CommandReason>& commandReasons();

// Every row under the system: each row without a whole-row reason; for the upper storey, the
// rows that are not storey rows (those are already on the upper storey). `whole` false takes a
// sample: the first row of each table.
std::vector<UcsCase> ucsCases(System system, bool whole);
// Whether the moved and upper-storey sweeps run whole: TVX_UCS_SWEEP=whole in the environment
// (`make ucs-sweep`), else a sample.
bool wholeSweep();

// The scripts of a case: in the world, and under the system. `command` is the part the drawing
// is saved before (a storey row's command), empty for a row compared whole.
struct CaseScripts {
    std::string worldPrepare, userPrepare;
    std::string command;
};
std::optional<CaseScripts> caseScripts(const UcsCase& which, std::string* why = nullptr);

// One entity as the comparison sees it: its groups, and its extents in the world.
struct Compared {
    dxf::EntityRecord record;
    bool hasExtents = false;
    host::geom::Point3d low, high;
};

// The model-space entities of the drawing, moved by `moved` first where it is not the identity,
// with their extents after the move.
std::vector<Compared> comparedEntities(host::db::Database& drawing,
                                       const host::geom::Matrix3d& moved);

// The differences between what the user run should hold (the world run moved) and what it holds,
// each a line a reader can follow; empty when every entity has its counterpart within
// `tolerance` (lengths; angles and directions to 1e-6).
std::vector<std::string> differences(const std::vector<Compared>& expected,
                                     const std::vector<Compared>& actual, double tolerance);

// The size of the drawing the entities make: the diagonal of their extents.
double sizeOf(const std::vector<Compared>& entities);

class UcsSweep : public testing::TestWithParam<UcsCase> {};

} // namespace e2e::ucs
