// A heating calculation (the small caller module) has a top-view radiator drawn through
// "QXDrawRadiator" above the flow and return pipes of the connection example, on a fresh
// machine; the radiator is connected with ANBINDEN_STARR, redrawn 200 longer through the service
// (same handle, still connected) and labelled with HKBESCHRIFTEN. A label drawing that is missing
// is reported and changes nothing.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/ConnectionRecords.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TypedValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// A heating surface as the calculation writes it: height 600, length `length`, depth `depth`,
// code "ABU", 850 W, room 0.12 Küche.
void writeHeatingSurface(const fs::path& file, int length, bool redraw, int depth = 100,
                         const char* valves = nullptr)
{
    std::ostringstream gd;
    for (int k = 1; k <= 60; ++k) {
        std::string value = "0";
        if (k == 4)
            value = "1";
        else if (k == 5)
            value = "600";
        else if (k == 6 || k == 18 || k == 58)
            value = std::to_string(length);
        else if (k == 7)
            value = std::to_string(depth);
        else if (k == 25)
            value = "ABU";
        else if (k == 33)
            value = "850";
        gd << (k == 1 ? "" : ":") << value;
    }
    std::ofstream out(file);
    out << "<HEIZFLAECHE>\n\tExp=TARVEX:PK:Typ22:5.4:0\n\tGD=" << gd.str()
        << "\n\traumNrName=0.12:Küche:20:x:1\n";
    if (redraw)
        out << "\tRedraw=1\n";
    if (valves)
        out << valves;
    out << "</HEIZFLAECHE>\n";
}

// The lines on a layer holding the text that start or end at p.
int serviceLinesAt(host::db::Database& db, const Point3d& p, const char* layerPart)
{
    int count = 0;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Line> line(id); line)
            if (line->layer().find(layerPart) != std::string::npos &&
                (line->start().distanceTo(p) < 1e-6 || line->end().distanceTo(p) < 1e-6))
                ++count;
    return count;
}

struct ServiceRadiator {
    ObjectId id;
    std::string block;
    Point3d position;
    std::map<std::string, Point3d> points;
};

// The handle the caller printed last for the radiator.
std::vector<std::string> answeredHandles(const std::string& transcript)
{
    std::vector<std::string> out;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tag, leaf, handle;
        if (words >> tag >> leaf >> handle && tag == "Heizkoerper")
            out.push_back(handle);
    }
    return out;
}

bool lineEndsAtPoint(host::db::Database& db, const Point3d& p, const char* layerPart)
{
    return serviceLinesAt(db, p, layerPart) > 0;
}

// The radiator labels of model space: how many, each expected at `at`, and their texts.
struct DrawnLabels {
    int count = 0;
    std::map<std::string, std::string> texts;
};

DrawnLabels radiatorLabels(host::db::Database& db, const Point3d& at)
{
    DrawnLabels labels;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::BlockReference> ref(id);
            ref && ref->blockName() == "Heizung_Heizkoerper_Daten") {
            ++labels.count;
            EXPECT_TRUE(ref->position().isEqualTo(at))
                << ref->position().x << "," << ref->position().y << "," << ref->position().z;
            for (ObjectId a : ref->attributeIds())
                if (ObjectPtr<host::db::Attribute> attribute(a); attribute)
                    labels.texts[attribute->tag()] = attribute->textString();
        }
    return labels;
}

// The script on the connection example with the radiator services' caller loaded.
e2e::CadhostResult runOnConnectExample(const e2e::TempFolder& folder, const fs::path& home,
                                       const std::string& script, const fs::path& out)
{
    return e2e::runCadhostFresh(folder, home, script,
                                {"--module", TVX_SERVICECALLER, "-i",
                                 e2e::examplePath("connect.dxf").string(), "-o", out.string()});
}

} // namespace

TEST(RadiatorService, DrawnConnectedRedrawnAndLabelled)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path first = folder / "heizflaeche.txt";
    const fs::path longer = folder / "heizflaeche-lang.txt";
    writeHeatingSurface(first, 1000, false);
    writeHeatingSurface(longer, 1200, true);
    const fs::path out = folder / "radiator.dxf";

    // Drawn at 7500,900 with angle 0: 30 from the wall (down), the base point (0, D) there, so
    // the body spans x 7000..8000 and y 770..870; flow A at x0 - 110 = 6890, return B at
    // x0 - 40 = 6960, both at y 820, 520 above the flow pipe (y 300) and 670 above the return
    // pipe (y 150).
    const std::string script = "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 0)\n"
                               "HKZEICHNEN\n" +
                               first.string() +
                               "\n7500,900\n\n"
                               "#select W 6800,750 8100,890\n"
                               "ANBINDEN_STARR\n\n"
                               "HKZEICHNEN\n" +
                               longer.string() +
                               "\n"
                               "(tvxsetvar \"HK_LAST_USED_LABEL\" \"Fehlt\")\n"
                               "HKBESCHRIFTEN\n7500,870\n\n"
                               "(tvxsetvar \"HK_LAST_USED_LABEL\" \"Heizung_Heizkoerper_Daten\")\n"
                               "HKBESCHRIFTEN\n7500,870\n7100,1000\n\n\n";
    const e2e::CadhostResult result = runOnConnectExample(folder, home, script, out);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    const std::vector<std::string> handles = answeredHandles(result.transcript);
    ASSERT_EQ(handles.size(), 2u) << result.transcript;
    EXPECT_EQ(handles[0], handles[1]) << "the redraw keeps the radiator's handle";
    EXPECT_TRUE(result.hasLine("Beschrifterdatei Fehlt.dwg konnte nicht geladen werden."))
        << result.transcript;

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    const auto handle = host::db::Handle::fromString(handles[0]);
    ASSERT_TRUE(handle);
    ServiceRadiator radiator;
    radiator.id = db->getObjectId(*handle);
    {
        ObjectPtr<host::db::BlockReference> ref(radiator.id);
        ASSERT_TRUE(ref) << "the radiator of the answered handle is in the saved drawing";
        radiator.block = ref->blockName();
        radiator.position = ref->position();
        for (ObjectId id : ref->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(id); attribute)
                radiator.points[attribute->tag()] = attribute->position();
    }
    // 200 longer with both connections on the left: moved 100 right, connections unchanged.
    EXPECT_EQ(radiator.block, "O_HK_0600_1200_100_ABU");
    EXPECT_TRUE(radiator.position.isEqualTo({7600, 870, 0}))
        << radiator.position.x << "," << radiator.position.y;
    ASSERT_EQ(radiator.points.count("VLA1.00K"), 1u);
    EXPECT_TRUE(radiator.points["VLA1.00K"].isEqualTo({6890, 820, 0}));
    EXPECT_TRUE(radiator.points["RLA1.00K"].isEqualTo({6960, 820, 0}));
    // Still connected: the points ("A" as third tag letter) are met through connector boxes 20
    // long, so each route runs from 20 below its point straight down to its pipe.
    EXPECT_TRUE(lineEndsAtPoint(*db, {6890, 800, 0}, "_VL")) << "flow route";
    EXPECT_TRUE(lineEndsAtPoint(*db, {6890, 300, 0}, "_VL")) << "flow route at the pipe";
    EXPECT_TRUE(lineEndsAtPoint(*db, {6960, 800, 0}, "_RL")) << "return route";
    EXPECT_TRUE(lineEndsAtPoint(*db, {6960, 150, 0}, "_RL")) << "return route at the pipe";

    // One label (the missing drawing made none), at the picked point, filled from the data.
    const DrawnLabels labels = radiatorLabels(*db, {7100, 1000, 0});
    EXPECT_EQ(labels.count, 1);
    EXPECT_EQ(labels.texts.at("RNR"), "0.12");
    EXPECT_EQ(labels.texts.at("TYPMOD"), "Typ22-600/1200");
    EXPECT_EQ(labels.texts.at("QHK+"), "850 W");

    e2e::checkDrawingAndPicture(out, "radiator.png");
}

// A radiator 200 deep, connected, redrawn 100 deep through the service: its connections come 50
// nearer the wall, which moving the radiator cannot make up, so its routes are traced away and
// drawn again from the new points to the same pipes.
TEST(RadiatorService, RedrawnShallowerItsRoutesAreTracedAndDrawnAgain)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path deep = folder / "heizflaeche-tief.txt";
    const fs::path shallow = folder / "heizflaeche-flach.txt";
    writeHeatingSurface(deep, 1000, false, 200);
    // The calculation's valve texts for the label sides of the radiator's record.
    writeHeatingSurface(shallow, 1000, true, 100,
                        "\thkVentil=TRV:DN15:Thermostat:0\n\thkRlv=RLV:DN15:Verschraubung:0:1\n");
    const fs::path out = folder / "radiator-redrawn.dxf";

    // At 7500,900 with angle 0 the base point is 30 from the wall, at y 870; 200 deep puts the
    // connections half the depth in front of it, at y 770, 100 deep at y 820: 50 up. Flow A at
    // x 7500 - 500 - 110 = 6890, return B at 6960, over the flow pipe (y 300) and the return
    // pipe (y 150) of the example.
    const std::string script = "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 0)\n"
                               "HKZEICHNEN\n" +
                               deep.string() +
                               "\n7500,900\n\n"
                               "#select W 6800,650 8100,890\n"
                               "ANBINDEN_STARR\n\n"
                               "HKZEICHNEN\n" +
                               shallow.string() + "\n";
    const e2e::CadhostResult result = runOnConnectExample(folder, home, script, out);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::vector<std::string> handles = answeredHandles(result.transcript);
    ASSERT_EQ(handles.size(), 2u) << result.transcript;
    EXPECT_EQ(handles[0], handles[1]) << "the redraw keeps the radiator's handle";

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    const auto handle = host::db::Handle::fromString(handles[0]);
    ASSERT_TRUE(handle);
    std::map<std::string, Point3d> points;
    {
        ObjectPtr<host::db::BlockReference> ref(db->getObjectId(*handle));
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->blockName(), "O_HK_0600_1000_100_ABU");
        EXPECT_TRUE(ref->position().isEqualTo({7500, 870, 0})) << "not moved";
        // The record carries both label sides now: the radiator data (626 bytes), two sides of
        // 492 and the tail, 1634 bytes; side 1 starts with its first text.
        std::vector<std::uint8_t> record;
        for (const host::db::TypedValue& value : ref->xData("TARVEX"))
            if (value.code() == 1004)
                record.insert(record.end(), value.asBinary().begin(), value.asBinary().end());
        ASSERT_EQ(record.size(), 1634u);
        EXPECT_EQ(record[626], 'T');
        for (ObjectId id : ref->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(id); attribute)
                points[attribute->tag()] = attribute->position();
    }
    EXPECT_TRUE(points["VLA1.00K"].isEqualTo({6890, 820, 0}));
    EXPECT_TRUE(points["RLA1.00K"].isEqualTo({6960, 820, 0}));
    // The routes run from 20 below the new points (past their connector boxes) down to the
    // pipes, one each; the old ones from y 750 are gone, and so are their boxes.
    EXPECT_EQ(serviceLinesAt(*db, {6890, 800, 0}, "_VL"), 1);
    EXPECT_EQ(serviceLinesAt(*db, {6890, 300, 0}, "_VL"), 1);
    EXPECT_EQ(serviceLinesAt(*db, {6960, 800, 0}, "_RL"), 1);
    EXPECT_EQ(serviceLinesAt(*db, {6960, 150, 0}, "_RL"), 1);
    EXPECT_EQ(serviceLinesAt(*db, {6890, 750, 0}, "_VL"), 0);
    EXPECT_EQ(serviceLinesAt(*db, {6960, 750, 0}, "_RL"), 0);
    std::vector<Point3d> boxes;
    {
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::BlockReference> ref(id); ref && ref->blockName() == "Dose")
                boxes.push_back(ref->position());
    }
    ASSERT_EQ(boxes.size(), 2u);
    for (const Point3d& box : boxes)
        EXPECT_DOUBLE_EQ(box.y, 820);
    // The pipes of the example stay whole.
    EXPECT_EQ(serviceLinesAt(*db, {0, 300, 0}, "_VL"), 1);
    EXPECT_EQ(serviceLinesAt(*db, {9000, 150, 0}, "_RL"), 1);

    EXPECT_EQ(e2e::independentCheck(out), "");
    if (const char* keep = std::getenv("TVX_KEEP_DXF"))
        fs::copy_file(out, keep, fs::copy_options::overwrite_existing);
}

// A radiator drawn in 3D is a body of faces: a point on it picks it for its label, not only a
// point on its outline.
TEST(RadiatorService, ARadiatorDrawnIn3DIsLabelledWhenPickedOnItsBody)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path surface = folder / "heizflaeche.txt";
    writeHeatingSurface(surface, 1000, false);
    const fs::path out = folder / "radiator3d.dxf";
    // The body spans x 7000..8000 and y 770..870 in plan; the pick in its middle is 50 from
    // every edge of it.
    const std::string script = "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)\n"
                               "HKZEICHNEN\n" +
                               surface.string() +
                               "\n7500,900\n\n"
                               "(tvxsetvar \"HK_LAST_USED_LABEL\" \"Heizung_Heizkoerper_Daten\")\n"
                               "HKBESCHRIFTEN\n7500,820\n7100,1000\n\n\n";
    const e2e::CadhostResult result = runOnConnectExample(folder, home, script, out);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    // Drawn as a body: the radiator's block holds a polyface mesh.
    bool body = false;
    double height = -1.0;
    {
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::BlockReference> ref(id);
                ref && ref->blockName() == "HK_0600_1000_100_ABU") {
                height = ref->position().z;
                ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                for (ObjectId part : block->entityIds())
                    body |= ObjectPtr<host::db::Entity>(part)->dxfName() == std::string("POLYLINE");
            }
    }
    EXPECT_TRUE(body) << result.transcript;
    // The label at the picked point in the plan, at the radiator's height.
    const DrawnLabels labels = radiatorLabels(*db, {7100, 1000, height});
    EXPECT_EQ(labels.count, 1) << result.transcript;
    EXPECT_EQ(labels.texts.count("TYPMOD") ? labels.texts.at("TYPMOD") : "", "Typ22-600/1000");
}
