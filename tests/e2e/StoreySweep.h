// A sweep of the placing tools over the storeys of a house, through cadhost from a fresh user
// folder: a new drawing whose storeys KG (raw floor -2500, 2500 high), EG (0, 2800) and OG1
// (2800, 2800) are made with the storey commands a user has; on every storey, made current, the
// same content drawn first; then one command run on the storey the user works on, in three cases:
// OG1 current with the storeys stacked, KG current with the storeys stacked, OG1 current with the
// storeys side by side (every floor at 0). Each run checks that every entity the command made lies
// on the current storey's layers and within the tool's own height band above that storey's floor,
// and that nothing on the other storeys' layers changed.
//
// A module's rows are a table of `Row`s instantiated over the cases with
// INSTANTIATE_TEST_SUITE_P(Name, StoreySweep, testing::ValuesIn(storeySweepCases(kRows)),
// storeySweepName) inside namespace e2e::sweep.
#pragma once

#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/SweepTables.h"

#include "platform/host/db/Database.h"
#include "platform/host/geom/Point3d.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace e2e::sweep {

// One storey of the swept drawing: its key, raw floor and height (mm).
struct Storey {
    const char* key;
    double floor;
    double height;
};
inline constexpr Storey kStoreys[] = {{"KG", -2500, 2500}, {"EG", 0, 2800}, {"OG1", 2800, 2800}};

// The three runs of a row.
enum class Case { UpperStacked, BasementStacked, UpperSideBySide };
inline constexpr Case kCases[] = {Case::UpperStacked, Case::BasementStacked, Case::UpperSideBySide};

const char* caseName(Case which);
// The storey the user works on in the case.
const char* currentStorey(Case which);
bool stacked(Case which);
// The world height of the current storey's floor: its raw floor when stacked, else 0.
double floorOf(Case which);
// The same for any storey of the drawing.
double floorOf(Case which, const std::string& storey);

// An entity of model space after the run.
struct Made {
    std::string handle;
    std::string kind; // the DXF name
    std::string layer;
    std::string block; // a block reference's block name
    host::db::ObjectId id;
    host::geom::Point3d low, high; // its extents in the world
    bool hasExtents = false;
    host::geom::Point3d position; // a block reference's or a text's insertion point
};

// What a run left: the drawing before the command and after it.
struct SweepRun {
    Case which{};
    std::shared_ptr<TempFolder> folder; // holds both drawings while the run is looked at
    CadhostResult result;
    std::filesystem::path before;
    std::filesystem::path after;
    std::unique_ptr<host::db::Database> drawing; // the drawing after the command
    std::vector<Made> created;                   // model-space entities the command made
    std::vector<Made> changed;                   // existing entities it changed (current storey)
    double floor = 0;                            // floorOf(which)
    const char* storey = "";                     // currentStorey(which)
    // The created block references of that block name.
    std::vector<const Made*> references(const std::string& block) const;
};

// One command of a module's table, driven as a user drives it.
struct Row {
    std::string name{};    // the test's name: the command, letters, digits and '_' only
    std::string buttons{}; // the desktop buttons that paste the command (for the reader)
    // Drawn on every storey made current, after the shared content and before the command: the
    // objects the command works on. Scripts for side by side when they differ (points a stacked
    // drawing takes from the point before, a plan absolutely), else the same.
    std::string prepare{};
    std::string prepareSideBySide{};
    // Drawn after `prepare` on every storey but the one worked on: another storey's object of the
    // same kind at the same spot of the plan, set otherwise (a pipe running the other way), so
    // that a tool taking it in place of its own storey's shows.
    std::string prepareOtherStoreys{};
    // The command with its answers, run on the current storey.
    std::string command{};
    std::string commandSideBySide{};
    // The command on the basement where it names the storey worked on (a dialog's tree of
    // storeys), else the stacked one.
    std::string commandBasement{};
    // The tool's own height band above the current storey's floor (mm), computed by hand; side by
    // side where it differs (a tool that draws a plan symbol flat there), else the same.
    double low = 0;
    double high = 0;
    double lowSideBySide = NAN;
    double highSideBySide = NAN;
    // The least number of entities the command makes.
    int minimumCreated = 1;
    // Set where the command works by design on the matching objects of every storey (the
    // fittings of a line system): what it makes or changes on another storey lies on that
    // storey's layers within the band above that storey's floor.
    bool everyStorey = false;
    // Set where the command draws on the current layer, which the user chooses: what it makes
    // lies on that layer (in the swept drawing "0") in place of the storey's.
    std::string currentLayer{};
    // Set where the command makes dimensions, which carry no extents: the row's `check` measures
    // their definition points against the storey's floor in place of the band.
    bool dimensionsByCheck = false;
    // Further checks with hand values of what the command drew.
    std::function<void(const SweepRun&)> check{};
};

// Every row in every case.
std::vector<std::pair<Row, Case>> storeySweepCases(const std::vector<Row>& rows);
std::string storeySweepName(const testing::TestParamInfo<std::pair<Row, Case>>& info);
void PrintTo(const std::pair<Row, Case>& param, std::ostream* out);

// The storey key a framework layer name carries in the drawing; empty for any other layer.
std::string storeyOfLayer(host::db::Database& drawing, const std::string& layer);

// The storeys KG, EG and OG1 made as a user makes them, in the case's drawing mode; no storey
// made current yet.
std::string sweepStoreys(Case which);

// The entities of a DXF file's ENTITIES section by handle: each one's group lines as text (a
// block reference's attributes and a polyline's vertices with it) and its layer.
struct DxfRecord {
    std::string text;
    std::string layer;
};
std::map<std::string, DxfRecord> dxfEntityRecords(const std::filesystem::path& path);

// What the user types in a row's run: the storeys, every storey's content and the row's objects,
// the storey worked on made current; then the command.
struct SweepScript {
    std::string prepare;
    std::string command;
};
SweepScript storeySweepScript(const Row& row, Case which);

// A module's rows as the sweep tables list them, in the case (the other harnesses take the rows
// from there): each module's table registers itself with
// `tables::addTable(name, [] { return storeyTableRows(kRows, Case::UpperStacked); })`.
std::vector<tables::ScriptedRow> storeyTableRows(const std::vector<Row>& rows, Case which);

// Runs the row in the case and checks storey, layers, heights and the other storeys; the run
// for the row's own checks.
SweepRun runStoreySweep(const Row& row, Case which);

class StoreySweep : public testing::TestWithParam<std::pair<Row, Case>> {};

} // namespace e2e::sweep
