// cadhost drawing a pipe network with the suite and placing its fittings with FITTINGS: one
// fitting of the right kind at each corner and junction of the picked line systems, and clean
// lines ending at the fittings' legs.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace e2e;
using namespace host::db;
using host::geom::Point3d;

namespace {

// The drawing the script starts from: empty, with the pipe layers it draws on.
void writeFittingsStartDrawing(const std::filesystem::path& path)
{
    // The ASSERT_ macros need a function that returns void and leave only this function, so a
    // failure here is recorded while the calling test goes on with its next statement.
    Database db;
    {
        // The inner block ends the life of the write-mode pointer before the database is written
        // out.
        ObjectPtr<SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
        for (const char* name : {"HZ_VL", "HZ_RL", "TW_K"})
            ASSERT_TRUE(layers->add(std::make_unique<LayerTableRecord>(name)).ok());
    }
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

// A block reference as read back from a saved drawing. The values are copied out, so the checks
// can run after the database objects have been let go.
struct Fitting {
    std::string block;
    Point3d at;
    // The x scale factor alone. The removal test puts 0.0 here because it does not compare scales.
    double scale = 0.0;
    std::string layer;
};

// A line as read back, in its stored direction. Which end is the start depends on how it was drawn
// or rebuilt, so comparisons either accept both directions or rely on the drawing order.
struct FittingSegment {
    Point3d start;
    Point3d end;
    std::string layer;
};

// The drawn network: where each fitting belongs, from the script's points.
struct FittingExpected {
    const char* block;
    Point3d at;
    const char* layer;
};
// One cross tee, two tees and four bends, which are the counts the transcript must show. The block
// names and points are all different, and the checks below rely on both. 1707.1068 is 1000 plus
// 1000 times the cosine of 45 degrees, rounded. Since leg ends are compared to 1e-6, a point
// changed here must still match the drawn corner that closely.
const FittingExpected kExpected[] = {
    {"FIT_T", {500, 0, 0}, "HZ_VL"},
    {"FIT_R90", {1000, 0, 0}, "HZ_VL"},
    {"FIT_T60", {1000, 500, 0}, "HZ_VL"},
    {"FIT_R135", {1000, 1000, 0}, "HZ_VL"},
    {"FIT_R150", {1707.1068, 1707.1068, 0}, "HZ_VL"},
    {"FIT_KT", {500, -400, 0}, "HZ_VL"},
    {"FIT_R45", {5000, 0, 0}, "HZ_RL"},
};

// True when both segments lie on the same endless line, whichever way each runs and whether or not
// they touch. 0,0 to 480,0 and 980,0 to 520,0 qualify. Both segments need a length, as a
// zero-length one has no direction.
bool onOneStraightLine(const FittingSegment& a, const FittingSegment& b)
{
    const auto da = (a.end - a.start).normal();
    const auto db = (b.end - b.start).normal();
    // With unit vectors the first product vanishes only for parallel directions. The second is the
    // distance of b's start from a's line, so parallel pipes 300 apart give 300 and are turned
    // down.
    return da.crossProduct(db).length() < 1e-6 &&
           (b.start - a.start).crossProduct(da).length() < 1e-6;
}

TEST(FittingsSuite, NetworkGetsOneFittingOfItsKindAtEachCornerAndJunction)
{
    TempFolder folder;
    const auto start = folder / "start.dxf";
    const auto drawing = folder / "fittings.dxf";
    writeFittingsStartDrawing(start);
    const CadhostResult result = runCadhost(folder, readText(scriptPath("fittings_network.scr")),
                                            {"-i", start.string(), "-o", drawing.string()});
    // Stops here on a failed run, as everything after it needs the saved drawing. The transcript
    // is printed to show how far the script got.
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Element aus 3.Leitungssystem wählen: ")) << result.transcript;
    EXPECT_TRUE(result.hasLine("1 Kreuz-T-Stücke werden eingesetzt")) << result.transcript;
    EXPECT_TRUE(result.hasLine("2 T-Stücke werden eingesetzt")) << result.transcript;
    EXPECT_TRUE(result.hasLine("4 Bögen werden eingesetzt")) << result.transcript;

    auto db = readDrawing(drawing);
    ASSERT_TRUE(db);
    std::vector<Fitting> fittings;
    std::vector<FittingSegment> lines;
    std::vector<Point3d> markers;
    {
        ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
        for (ObjectId id : model->entityIds()) {
            // Each pointer tests true only if the entity is of its type, so the chain sorts by
            // kind and passes over anything else.
            if (ObjectPtr<BlockReference> ref(id); ref)
                fittings.push_back(
                    {ref->blockName(), ref->position(), ref->scaleFactors().sx, ref->layer()});
            else if (ObjectPtr<Line> line(id); line)
                lines.push_back({line->start(), line->end(), line->layer()});
            else if (ObjectPtr<Circle> circle(id); circle)
                markers.push_back(circle->center());
        }
    }

    // One fitting of the right kind at each corner and junction, nothing else.
    ASSERT_EQ(fittings.size(), std::size(kExpected));
    // The points are distinct, so one hit at each together with the equal total leaves no room for
    // a stray fitting. The search goes by place alone, so a wrong kind at the right place is
    // reported as a mismatch and not as missing.
    for (const FittingExpected& e : kExpected) {
        SCOPED_TRACE(e.block);
        int found = 0;
        for (const Fitting& f : fittings)
            if (f.at.distanceTo(e.at) < 1e-3) {
                ++found;
                EXPECT_EQ(f.block, e.block);
                EXPECT_EQ(f.layer, e.layer);
                // Belongs with the distance of 20 at which the line ends are counted below; the
                // two change together.
                EXPECT_DOUBLE_EQ(f.scale, 20.0);
            }
        EXPECT_EQ(found, 1);
        int marked = 0;
        for (const Point3d& m : markers)
            marked += m.distanceTo(e.at) < 1e-3;
        EXPECT_EQ(marked, 1) << "one marker circle";
    }
    // With one circle found at each point, an equal total rules out circles elsewhere.
    EXPECT_EQ(markers.size(), std::size(kExpected));

    // Lines end at the fittings' legs, none has zero length, none lies over another.
    std::map<std::string, int> legEnds;
    // Measures both ends of each line against each fitting. The piece between the tee at 500,0 and
    // the bend at 1000,0 runs from 520 to 980, so it adds one leg to each of them. Only ends are
    // measured; a line left running through a fitting shows up as missing legs in the count.
    for (const FittingSegment& s : lines) {
        EXPECT_GT(s.start.distanceTo(s.end), 1.0);
        for (const FittingExpected& e : kExpected)
            for (const Point3d& p : {s.start, s.end}) {
                const double d = p.distanceTo(e.at);
                EXPECT_FALSE(d < 19.999) << e.block << ": a line reaches into the fitting";
                if (std::fabs(d - 20.0) < 1e-6)
                    ++legEnds[e.block];
            }
    }
    // Counting by block name works because each kind occurs once in the network. A fitting that no
    // line reaches has no entry in the counted map, so the comparison fails for it too.
    const std::map<std::string, int> legs = {{"FIT_T", 3},    {"FIT_R90", 2},  {"FIT_T60", 3},
                                             {"FIT_R135", 2}, {"FIT_R150", 2}, {"FIT_KT", 4},
                                             {"FIT_R45", 2}};
    EXPECT_EQ(legEnds, legs);
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            if (!onOneStraightLine(lines[i], lines[j]))
                continue;
            // Lines along one straight line may only be apart, never overlap.
            const auto axis = (lines[i].end - lines[i].start).normal();
            // Signed distance from the start of line i along its direction. Line i covers 0 to its
            // length, and line j may run backwards, hence the min and max. For 0 to 480 against
            // 980 to 520 the ranges are 0..480 and 520..980, which are apart. The 1e-6 lets ends
            // touch.
            const auto along = [&](const Point3d& p) {
                return (p - lines[i].start).dotProduct(axis);
            };
            const double a0 = std::min(along(lines[i].start), along(lines[i].end));
            const double a1 = std::max(along(lines[i].start), along(lines[i].end));
            const double b0 = std::min(along(lines[j].start), along(lines[j].end));
            const double b1 = std::max(along(lines[j].start), along(lines[j].end));
            EXPECT_TRUE(a1 <= b0 + 1e-6 || b1 <= a0 + 1e-6) << "lines " << i << " and " << j;
        }
    // The corner of the system that was not picked stays as drawn.
    int untouched = 0;
    // Counts lines, not ends: two must still meet exactly at 8000,0, where a fitting would have
    // cut them back.
    for (const FittingSegment& s : lines)
        if (s.layer == "TW_K")
            untouched +=
                s.start.distanceTo({8000, 0, 0}) < 1e-9 || s.end.distanceTo({8000, 0, 0}) < 1e-9;
    EXPECT_EQ(untouched, 2);
    EXPECT_EQ(independentCheck(drawing), "");
}

// The second run starts from the file the first one saved, so removal has to find the fittings and
// the lines to join from the drawing itself.
TEST(FittingsSuite, RemovalJoinsTheLinesAgainAndKeepsTheCrossTee)
{
    TempFolder folder;
    const auto start = folder / "start.dxf";
    const auto placed = folder / "placed.dxf";
    const auto removed = folder / "removed.dxf";
    writeFittingsStartDrawing(start);
    ASSERT_EQ(runCadhost(folder, readText(scriptPath("fittings_network.scr")),
                         {"-i", start.string(), "-o", placed.string()})
                  .status,
              0);
    const CadhostResult result = runCadhost(folder, readText(scriptPath("fittings_remove.scr")),
                                            {"-i", placed.string(), "-o", removed.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Wollen Sie wirklich Fittings entfernen?")) << result.transcript;
    // The two tees and four bends; the cross tee is the seventh fitting and stays.
    EXPECT_TRUE(result.hasLine("6 Fittings werden entfernt, Linien werden wieder verbunden"))
        << result.transcript;

    auto db = readDrawing(removed);
    ASSERT_TRUE(db);
    std::vector<Fitting> fittings;
    std::vector<FittingSegment> lines;
    int circles = 0;
    {
        ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
        for (ObjectId id : model->entityIds()) {
            if (ObjectPtr<BlockReference> ref(id); ref)
                fittings.push_back({ref->blockName(), ref->position(), 0.0, ref->layer()});
            else if (ObjectPtr<Line> line(id); line)
                lines.push_back({line->start(), line->end(), line->layer()});
            else if (ObjectPtr<Circle>(id))
                ++circles;
        }
    }
    ASSERT_EQ(fittings.size(), 1u);
    EXPECT_EQ(fittings[0].block, "FIT_KT");
    EXPECT_EQ(circles, 1) << "the cross tee's marker only";
    // The drawn lines are whole again where a fitting went: split runs joined into one line.
    const auto has = [&](const Point3d& a, const Point3d& b) {
        // Both ends must belong to a single line, in either direction. Two halves such as 0 to 480
        // and 520 to 980 therefore do not pass for 0 to 1000.
        for (const FittingSegment& s : lines)
            if ((s.start.distanceTo(a) < 1e-3 && s.end.distanceTo(b) < 1e-3) ||
                (s.start.distanceTo(b) < 1e-3 && s.end.distanceTo(a) < 1e-3))
                return true;
        return false;
    };
    // This run passes the former tee at 500,0 and the next one the tee at 1000,500, so each needs
    // its pieces joined as well as its ends extended to the corners.
    EXPECT_TRUE(has({0, 0, 0}, {1000, 0, 0}));
    EXPECT_TRUE(has({1000, 0, 0}, {1000, 1000, 0}));
    EXPECT_TRUE(has({1000, 1000, 0}, {1707.1068, 1707.1068, 0}));
    EXPECT_TRUE(has({4000, 0, 0}, {5000, 0, 0}));
    EXPECT_TRUE(has({5000, 0, 0}, {4300, 700, 0}));
    // At the top the line reaches the tee's point again; at the bottom it stops at -400 + 20 =
    // -380 because the cross tee is still there.
    EXPECT_TRUE(has({500, 0, 0}, {500, -380, 0})) << "up to the cross tee's leg";
    EXPECT_EQ(independentCheck(removed), "");
}

} // namespace

// Lines of one medium on two storeys' layers (a main in the basement, the branch drawn on the
// ground floor from its end) are one line system: the bend goes where they meet.
TEST(FittingsSuite, LinesOfOneMediumOnTwoStoreysLayersGetTheirBend)
{
    TempFolder folder;
    TempFolder home;
    const auto drawing = folder / "storeys.dxf";
    // The order of the script matters: the storey set before each LEITUNG decides that line's
    // layer, while the medium is chosen once and holds for both. The pick at 2500,0 touches only
    // the first line, so the second has to be found through the shared end at 5000,0.
    const CadhostResult result = runCadhostFresh(folder, home.path(),
                                                 "TvxMedien\nGewerk\nH\n"
                                                 "TvxGeschosse\nAktuell\nKG\n"
                                                 "TvxMedien\nMedium\nVL\n"
                                                 "LEITUNG\n0,0\n5000,0\n\n"
                                                 "TvxGeschosse\nAktuell\nEG\n"
                                                 "LEITUNG\n5000,0\n5000,3000\n\n"
                                                 "FITTINGS\n2500,0\n\n",
                                                 {"-o", drawing.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("1 Bögen werden eingesetzt")) << result.transcript;
    auto db = readDrawing(drawing);
    ASSERT_TRUE(db);
    std::vector<Fitting> fittings;
    std::vector<FittingSegment> lines;
    {
        ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
        for (ObjectId id : model->entityIds()) {
            // The place is taken by sending the block's origin through the reference's transform,
            // which shows where the inserted geometry really lands.
            if (ObjectPtr<BlockReference> ref(id); ref)
                fittings.push_back({ref->blockName(),
                                    Point3d::kOrigin.transformedBy(ref->blockTransform()),
                                    ref->scaleFactors().sx, ref->layer()});
            else if (ObjectPtr<Line> line(id); line)
                lines.push_back({line->start(), line->end(), line->layer()});
        }
    }
    ASSERT_EQ(fittings.size(), 1u) << result.transcript;
    EXPECT_EQ(fittings[0].block, "FIT_R90");
    EXPECT_TRUE(fittings[0].at.isEqualTo({5000, 0, 0}))
        << fittings[0].at.x << "," << fittings[0].at.y;
    // Each line ends at the bend's leg, 20 short of the corner, on its own storey's layer.
    ASSERT_EQ(lines.size(), 2u);
    // Relies on the lines coming back in the order and direction they were drawn: the first ends
    // at the corner, the second starts there.
    EXPECT_EQ(lines[0].layer, "KG_1_H_GR_ZEICHNEN_VL");
    EXPECT_TRUE(lines[0].end.isEqualTo({4980, 0, 0})) << lines[0].end.x;
    EXPECT_EQ(lines[1].layer, "EG_1_H_GR_ZEICHNEN_VL");
    EXPECT_TRUE(lines[1].start.isEqualTo({5000, 20, 0})) << lines[1].start.y;
}
