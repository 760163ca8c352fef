// The storey sweep's run: the drawing made as a user makes it, the command run on the storey
// worked on, and the drawings before and after it compared entity by entity.
#include "tests/e2e/StoreySweep.h"

#include "tests/e2e/DxfRecords.h"

#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>

namespace e2e::sweep {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;

namespace {

// How far an entity may stand outside its band: the drawing's own rounding, no more.
constexpr double kHeightTolerance = 0.5;

// What every storey holds before a row's own objects: a heating route of 7 m (flow along y 1000,
// return along y 900) and a radiator 1000 long above it. A stacked drawing takes each point of a
// route from the one before, a plan absolutely.
std::string sweepContent(Case which)
{
    // Both forms end the route at 7500,1000: stacked, 500,1000 plus the offset 7000,0; side by
    // side, the point itself. The two variants must be changed together, or the cases no longer
    // start from the same 7 m route.
    return std::string("TRASSE\n500,1000\n") + (stacked(which) ? "7000,0\n" : "7500,1000\n") +
           "\n"
           "HEIZKOERPER\n"
           "#dialog Heizkörper | Bauhöhe [mm]=600 | Baulänge [mm]=1000 | Bautiefe [mm]=100 | "
           "Anschlusslage=HGU | &Zeichnen <\n3000,1600\n0\n#esc\n#dialog Heizkörper | &Beenden\n";
}

// Copies what the checks need out of the entity, so that it need not stay open. If the entity
// cannot be opened, only the id is set, and the empty kind and layer show it.
Made madeOf(ObjectId id)
{
    Made made;
    made.id = id;
    ObjectPtr<host::db::Entity> entity(id);
    if (!entity)
        return made;
    made.handle = entity->handle().toString();
    made.kind = entity->dxfName();
    made.layer = entity->layer();
    if (const auto box = entity->getGeomExtents(); box.ok()) {
        made.hasExtents = true;
        made.low = box->minPoint();
        made.high = box->maxPoint();
    }
    // Only block references and texts get a position. The band check falls back on it for an
    // attribute definition without extents; for other kinds it keeps its initial value and must
    // not be relied on.
    if (ObjectPtr<host::db::BlockReference> reference(id); reference) {
        made.block = reference->blockName();
        made.position = reference->position();
    } else if (ObjectPtr<host::db::Text> text(id); text) {
        made.position = text->position();
    }
    return made;
}

// The text for failure messages: the handle lets the entity be found in the saved drawing, and the
// heights appear only where there are extents.
std::string describe(const Made& made)
{
    std::ostringstream out;
    out << made.kind << " " << made.handle << " on " << made.layer;
    if (!made.block.empty())
        out << " (block " << made.block << ")";
    if (made.hasExtents)
        out << " from z " << made.low.z << " to " << made.high.z;
    return out.str();
}

} // namespace

// The storeys made as a user makes them on the template's KG (-2750), EG, OG1, OG2 and DG (each
// 2750 high): the two top ones removed, the others levelled from the top down so that none
// overlaps another on the way. The drawing mode chosen first on the building manager's page.
std::string sweepStoreys(Case which)
{
    // The order matters: with OG2 gone, OG1 can go up to 2800 with its height of 2800, ending at
    // 5600 where OG2 began at 5500. Only then is there room for EG to grow from 2750 to 2800, and
    // KG, raised last to -2500 with a height of 2500, ends at 0 right under EG.
    return std::string("#desktop DlgDrawingMode | ") +
           (stacked(which) ? "Uebereinander=1\n" : "Nebeneinander=1\n") +
           "TvxGeschosse\nEntfernen\nDG\n"
           "TvxGeschosse\nEntfernen\nOG2\n"
           "TvxGeschosse\nKote\nOG1\n2800\n2800\n"
           "TvxGeschosse\nKote\nEG\n0\n2800\n"
           "TvxGeschosse\nKote\nKG\n-2500\n2500\n";
}

// Becomes the last part of the test's name, so each case needs its own text, of letters, digits or
// underscores only. The empty string is reached only by a value outside the enumeration.
const char* caseName(Case which)
{
    switch (which) {
    case Case::UpperStacked:
        return "UpperStacked";
    case Case::BasementStacked:
        return "BasementStacked";
    case Case::UpperSideBySide:
        return "UpperSideBySide";
    }
    return "";
}

const char* currentStorey(Case which)
{
    // Both the stacked and the side by side upper case work on OG1; only the basement case works
    // on KG.
    return which == Case::BasementStacked ? "KG" : "OG1";
}

bool stacked(Case which)
{
    return which != Case::UpperSideBySide;
}

double floorOf(Case which)
{
    return floorOf(which, currentStorey(which));
}

double floorOf(Case which, const std::string& storey)
{
    // Side by side, the storeys are set apart in the plan and not in height, so the key is not
    // looked at here.
    if (!stacked(which))
        return 0;
    for (const Storey& one : kStoreys)
        if (storey == one.key)
            return one.floor;
    // A key not in kStoreys gives no usable floor: comparisons with NAN are false, so a band check
    // built on it fails instead of passing by chance.
    return NAN;
}

// Looks only among the created entities, not the changed ones, by the exact block name. The
// pointers lead into this run's own list: they hold only while the run lives and the list is not
// altered.
std::vector<const Made*> SweepRun::references(const std::string& block) const
{
    std::vector<const Made*> found;
    for (const Made& made : created)
        if (made.block == block)
            found.push_back(&made);
    return found;
}

// Pairs each row with each case, the cases of one row staying together. The rows are copied into
// the pairs, so the given list may go afterwards.
std::vector<std::pair<Row, Case>> storeySweepCases(const std::vector<Row>& rows)
{
    std::vector<std::pair<Row, Case>> all;
    for (const Row& row : rows)
        for (const Case which : kCases)
            all.emplace_back(row, which);
    return all;
}

std::string storeySweepName(const testing::TestParamInfo<std::pair<Row, Case>>& info)
{
    return info.param.first.name + "_" + caseName(info.param.second);
}

void PrintTo(const std::pair<Row, Case>& param, std::ostream* out)
{
    *out << param.first.name << " " << caseName(param.second);
}

std::string storeyOfLayer(host::db::Database& drawing, const std::string& layer)
{
    // A layer name that does not split into its parts gives an empty key, which the sweep reads as
    // belonging to no storey.
    frame3d::LayerNameParts parts;
    if (!frame3d::tvxFrameworkManager::instance().deComposeLayername(CString(layer), parts,
                                                                     &drawing))
        return {};
    // The part taken from the name is a dictionary key; it is turned into the layer key of this
    // drawing, the form that can be compared with keys such as "KG" or "OG1".
    return frame3d::tvxGeschossManager::instance()
        .layerKeyFromDictKey(frame3d::partOf(parts, frame3d::LayerPart::Geschoss), &drawing)
        .str();
}

std::map<std::string, DxfRecord> dxfEntityRecords(const fs::path& path)
{
    std::map<std::string, DxfRecord> records;
    for (const auto& [handle, record] : dxf::entityRecordsByHandle(readText(path)))
        records[handle] = {record.text(), record.layer};
    return records;
}

SweepScript storeySweepScript(const Row& row, Case which)
{
    const bool plan = !stacked(which);
    // An empty side by side text means that the row has no variant of its own, and the common one
    // is used.
    const std::string& prepare =
        plan && !row.prepareSideBySide.empty() ? row.prepareSideBySide : row.prepare;
    // The side by side variant is asked for first, then the basement's, then the common command.
    // The first two cannot compete, as the basement case is a stacked one.
    const std::string& command = plan && !row.commandSideBySide.empty() ? row.commandSideBySide
                                 : which == Case::BasementStacked && !row.commandBasement.empty()
                                     ? row.commandBasement
                                     : row.command;
    SweepScript script;
    script.prepare = sweepStoreys(which);
    // Each storey gets the same content and the row's preparation while it is current, so a tool
    // that reaches into the wrong storey finds a matching object there. The extra preparation goes
    // to the storeys not worked on.
    for (const Storey& storey : kStoreys)
        script.prepare +=
            std::string("TvxGeschosse\nAktuell\n") + storey.key + "\n" + sweepContent(which) +
            prepare +
            (storey.key == std::string(currentStorey(which)) ? "" : row.prepareOtherStoreys);
    // The loop leaves the last storey of kStoreys current; without this switch the command would
    // run there, whatever the case.
    script.prepare += std::string("TvxGeschosse\nAktuell\n") + currentStorey(which) + "\n";
    script.command = command;
    return script;
}

// Only builds the scripts and runs nothing. Each result keeps a pointer to its row, so the list
// passed in must outlive the results and must not be resized meanwhile; a temporary list will not
// do.
std::vector<tables::ScriptedRow> storeyTableRows(const std::vector<Row>& rows, Case which)
{
    std::vector<tables::ScriptedRow> scripted;
    for (const Row& row : rows) {
        const SweepScript script = storeySweepScript(row, which);
        tables::ScriptedRow one;
        one.name = row.name;
        one.kind = tables::Kind::Storey;
        one.prepare = script.prepare;
        one.command = script.command;
        one.storeyRow = &row;
        scripted.push_back(std::move(one));
    }
    return scripted;
}

SweepRun runStoreySweep(const Row& row, Case which)
{
    SweepRun run;
    run.which = which;
    // Shared, so that the folder with both drawings lasts as long as any copy of the run that
    // holds their paths.
    run.folder = std::make_shared<TempFolder>();
    run.floor = floorOf(which);
    run.storey = currentStorey(which);
    TempFolder home;
    run.before = *run.folder / "vorher.dxf";
    run.after = *run.folder / "nachher.dxf";
    const bool plan = !stacked(which);
    const SweepScript script = storeySweepScript(row, which);
    // One session makes both drawings, the first saved between preparation and command. An entity
    // the command leaves alone thus keeps its handle, which the comparison by handle rests on; two
    // separate sessions would not ensure that.
    run.result =
        runCadhostFresh(*run.folder, home.path(),
                        script.prepare + "#save " + run.before.string() + "\n" + script.command,
                        {"-o", run.after.string()});
    EXPECT_EQ(run.result.status, 0) << run.result.transcript << run.result.errors;
    // From here the run goes back without a drawing, so a caller has to test run.drawing before
    // using it.
    if (run.result.status != 0)
        return run;
    EXPECT_EQ(independentCheck(run.before), "");
    EXPECT_EQ(independentCheck(run.after), "");

    const auto before = dxf::entityRecordsByHandle(readText(run.before));
    const auto after = dxf::entityRecordsByHandle(readText(run.after));
    EXPECT_FALSE(before.empty()) << "the storeys' content is in the drawing before the command";
    run.drawing = readDrawing(run.after);
    if (!run.drawing) {
        ADD_FAILURE() << "the drawing after the command cannot be read";
        return run;
    }
    // Holds model space only; a changed record whose handle is missing here is passed over below.
    std::map<std::string, ObjectId> byHandle;
    {
        ObjectPtr<host::db::BlockTableRecord> space(run.drawing->modelSpaceId());
        for (const ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Entity> entity(id); entity)
                byHandle[entity->handle().toString()] = id;
    }
    // NAN stands for a limit not given, since 0 is a valid limit. Each limit falls back by itself,
    // so a row may replace just one of them for the side by side case.
    const double low = plan && !std::isnan(row.lowSideBySide) ? row.lowSideBySide : row.low;
    const double high = plan && !std::isnan(row.highSideBySide) ? row.highSideBySide : row.high;
    // Made or changed on the storey it belongs to: on its layers, within the band above its floor.
    const auto expectInBand = [&](const Made& made, const std::string& storey) {
        // An attribute definition whose default is empty shows nothing and has no extents: its
        // insertion point tells its height.
        const bool placedOnly = !made.hasExtents && made.kind == "ATTDEF";
        // Only a dimension without extents is let through for such rows; one that has extents is
        // still held to the band.
        if (!made.hasExtents && made.kind == "DIMENSION" && row.dimensionsByCheck)
            return;
        EXPECT_TRUE(made.hasExtents || placedOnly) << describe(made);
        if (!made.hasExtents && !placedOnly)
            return;
        // The floor is that of the storey passed in, which for a row working on every storey need
        // not be the current one. With a floor of 2800 and a band of 0 to 1500, heights from
        // 2799.5 to 4300.5 pass.
        const double floor = floorOf(which, storey);
        EXPECT_GE(placedOnly ? made.position.z : made.low.z, floor + low - kHeightTolerance)
            << "below the tool's band on " << storey << ": " << describe(made);
        EXPECT_LE(placedOnly ? made.position.z : made.high.z, floor + high + kHeightTolerance)
            << "above the tool's band on " << storey << ": " << describe(made);
    };
    for (const auto& [handle, record] : after) {
        const auto was = before.find(handle);
        // Same handle and same record text: the command did not touch the entity.
        if (was != before.end() && was->second.text() == record.text())
            continue;
        const auto id = byHandle.find(handle);
        if (id == byHandle.end())
            continue; // not of model space
        const Made made = madeOf(id->second);
        const std::string storey = storeyOfLayer(*run.drawing, made.layer);
        const bool own = storey == run.storey;
        if (was == before.end()) {
            run.created.push_back(made);
            // A row that names a layer expects its new objects on exactly that one. The layer need
            // not tell a storey then, so the height is measured from the floor of the storey
            // worked on.
            if (!row.currentLayer.empty()) {
                EXPECT_EQ(made.layer, row.currentLayer) << describe(made);
                expectInBand(made, run.storey);
            } else if (own || (row.everyStorey && !storey.empty())) {
                // A new entity whose layer tells no storey does not get in here, even for a row
                // working on every storey; it counts as a failure.
                expectInBand(made, storey);
            } else {
                ADD_FAILURE() << "made on another storey's layers: " << describe(made);
            }
        } else if (storey.empty() || own) {
            // Unlike a new entity, a changed one may lie on a layer that belongs to no storey.
            run.changed.push_back(made);
        } else if (row.everyStorey) {
            run.changed.push_back(made);
        } else {
            ADD_FAILURE() << "changed on " << storey << ": " << describe(made);
        }
    }
    // An erased entity is gone from the later drawing, so its layer comes from the earlier record.
    // Erasing is accepted on the current storey and on layers without one; on another storey it
    // fails even for a row that works on every storey.
    for (const auto& [handle, record] : before)
        if (!after.contains(handle))
            if (const std::string storey = storeyOfLayer(*run.drawing, record.layer);
                !storey.empty() && storey != run.storey)
                ADD_FAILURE() << "erased on " << storey << ": " << record.text().substr(0, 200);
    EXPECT_GE(static_cast<int>(run.created.size()), row.minimumCreated)
        << "the command made less than it should\n"
        << run.result.transcript;
    return run;
}

TEST_P(StoreySweep, MakesItsObjectsOnTheCurrentStoreyAndLeavesTheOthers)
{
    const auto& [row, which] = GetParam();
    const SweepRun run = runStoreySweep(row, which);
    // The row's own check is optional and runs only with a drawing to look at, as a failed run
    // returns none.
    if (row.check && run.drawing)
        row.check(run);
    // Prints the last 6000 characters at most: of 10000, those from 4000 on; a shorter transcript
    // appears whole. The test on the size keeps the unsigned subtraction from wrapping round.
    if (HasFailure())
        std::cout << run.result.transcript.substr(
            run.result.transcript.size() > 6000 ? run.result.transcript.size() - 6000 : 0);
}

// The rows are instantiated by each module's table.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StoreySweep);

} // namespace e2e::sweep
