// Contour input run by a new user: a storey outline with its reference point, three rooms (drawn
// point by point, as a rectangle and as a rectangle in a turned coordinate system) with their
// labels and room data, a shaft and a roof over one room with heights from the point dialog;
// outlines that cross themselves are refused; the reference point can be left out; with the
// storeys side by side a contour started on a wall goes with that wall's storey or the current one.
#include "tests/e2e/CadhostRun.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

struct tContourE2eArea {
    int type = -1;
    std::string layer;
    std::vector<Point3d> outline;
    bool hasRefPoint = false;
    Point3d refPoint;
    ObjectId label;
};

struct tContourE2eLabel {
    std::string layer;
    Point3d position;
    double scale = 0.0;
    std::map<std::string, std::string> texts;
};

struct tContourE2eDrawing {
    std::vector<tContourE2eArea> areas;
    std::map<ObjectId, tContourE2eLabel> labels;
    int lines = 0;
};

tContourE2eDrawing contourE2eRead(const host::db::Database& db)
{
    tContourE2eDrawing d;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        tvxDbContourArea area;
        if (area.open(id)) {
            d.areas.push_back({area.getType(), entity->layer(), area.outline(), area.hasRefPoint(),
                               area.getRefPoint(), area.getLabelId()});
        } else if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            tContourE2eLabel& label = d.labels[id];
            label.layer = ref->layer();
            label.position = ref->position();
            label.scale = ref->scaleFactors().sx;
            for (ObjectId a : ref->attributeIds())
                if (ObjectPtr<host::db::Attribute> attribute(a); attribute)
                    label.texts[attribute->tag()] = attribute->textString();
        } else if (std::string(entity->dxfName()) == "LINE") {
            ++d.lines;
        }
    }
    return d;
}

void contourE2eExpectOutline(const tContourE2eArea& area, const std::vector<Point3d>& expected)
{
    ASSERT_EQ(area.outline.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(area.outline[i].x, expected[i].x, 1e-6);
        EXPECT_NEAR(area.outline[i].y, expected[i].y, 1e-6);
        EXPECT_NEAR(area.outline[i].z, expected[i].z, 1e-6);
    }
}

TEST(HousedeskContourInput, AStoreyWithThreeRoomsAShaftAndARoofEnteredWithLabelsOnTheStoreyLayers)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "geschoss.dxf";
    const std::string script =
        // Storeys side by side: the outline asks for its reference point.
        "#desktop DlgDrawingMode | Nebeneinander=1\n"
        "(tvxsetvar \"MASSSTAB\" 50)\n"
        "InputStoreyContour\n0,0\n16000,0\n16000,10000\n0,10000\nSchließen\n500,500\n"
        // The living room point by point, closed with Enter; a wrong point taken back.
        "#dialog CDlgRoomData | Nr=0.01 | Bezeichnung=Wohnen | OK\n"
        "InputRoomContour\n0,0\n8000,0\n9000,3000\nZurück\n8000,6000\n0,6000\n\n4000,3000\n"
        // The kitchen as a rectangle.
        "#dialog CDlgRoomData | Nr=0.02 | Bezeichnung=Küche | OK\n"
        "InputRoomRectangle\n8000,0\n16000,6000\n12000,3000\n"
        // The bath as a rectangle in a coordinate system turned by 10 degrees.
        "AlignUcs\n2000,7000\n10\n"
        "#dialog CDlgRoomData | Nr=0.03 | Bezeichnung=Bad | OK\n"
        "InputRoomRectangle\n0,0\n3000,2000\n1500,1000\n"
        "UCS\nW\n"
        "InputShaftRectangle\n14000,7000\n15000,8000\n"
        // A roof over the kitchen: three heights given, the fourth point in their plane.
        "#dialog CDlgContourPoint | Absolut=2750 | OK\n"
        "#dialog CDlgContourPoint | Absolut=2750 | OK\n"
        "#dialog CDlgContourPoint | Absolut=4000 | OK\n"
        "InputRoofContour\n8000,0\n16000,0\n16000,6000\n8000,6000,0\nSchließen\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("not used")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Referenzpunkt angeben: 500,500")) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");

    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    const tContourE2eDrawing d = contourE2eRead(*drawing);
    EXPECT_EQ(d.lines, 0) << "the rubber lines are erased";
    ASSERT_EQ(d.areas.size(), 6u);
    for (const tContourE2eArea& area : d.areas) {
        SCOPED_TRACE(area.layer);
        EXPECT_EQ(area.layer.rfind("EG_", 0), 0u);
        EXPECT_NE(area.layer.find(area.type == 3 ? "_DACHKONT_" : "_RAUMKONT_"), std::string::npos);
    }

    const tContourE2eArea& storey = d.areas[0];
    EXPECT_EQ(storey.type, 0);
    contourE2eExpectOutline(storey, {{0, 0, 0}, {16000, 0, 0}, {16000, 10000, 0}, {0, 10000, 0}});
    ASSERT_TRUE(storey.hasRefPoint);
    EXPECT_NEAR(storey.refPoint.x, 500, 1e-9);
    EXPECT_NEAR(storey.refPoint.y, 500, 1e-9);
    EXPECT_TRUE(storey.label.isNull());

    EXPECT_EQ(d.areas[1].type, 1);
    contourE2eExpectOutline(d.areas[1], {{0, 0, 0}, {8000, 0, 0}, {8000, 6000, 0}, {0, 6000, 0}});
    EXPECT_EQ(d.areas[2].type, 1);
    contourE2eExpectOutline(d.areas[2],
                            {{8000, 0, 0}, {16000, 0, 0}, {16000, 6000, 0}, {8000, 6000, 0}});
    // 3000 along the turned X axis, 2000 along the turned Y axis.
    const double c = std::cos(std::numbers::pi / 18);
    const double s = std::sin(std::numbers::pi / 18);
    const Point3d b0(2000, 7000, 0);
    const Point3d b1(2000 + 3000 * c, 7000 + 3000 * s, 0);
    const Point3d b3(2000 - 2000 * s, 7000 + 2000 * c, 0);
    const Point3d b2(b1.x + b3.x - b0.x, b1.y + b3.y - b0.y, 0);
    EXPECT_EQ(d.areas[3].type, 1);
    contourE2eExpectOutline(d.areas[3], {b0, b1, b2, b3});
    EXPECT_EQ(d.areas[4].type, 2);
    contourE2eExpectOutline(
        d.areas[4], {{14000, 7000, 0}, {15000, 7000, 0}, {15000, 8000, 0}, {14000, 8000, 0}});
    EXPECT_TRUE(d.areas[4].label.isNull()) << "a shaft gets no label";
    EXPECT_EQ(d.areas[5].type, 3);
    contourE2eExpectOutline(
        d.areas[5], {{8000, 0, 2750}, {16000, 0, 2750}, {16000, 6000, 4000}, {8000, 6000, 4000}});

    // Each room's label where the script put it, 5 above the floor, at twice the scale, on the
    // storey's room-number layer, with the room data of its dialog, linked from its contour.
    const struct {
        int area;
        Point3d at;
        const char* number;
        const char* name;
        const char* heating;
    } rooms[] = {
        {1, {4000, 3000, 5}, "0.01", "Wohnen", "20°C"},
        {2, {12000, 3000, 5}, "0.02", "Küche", "20°C"},
        // The catalogue's bath is heated to 24 °C.
        {3, {2000 + 1500 * c - 1000 * s, 7000 + 1500 * s + 1000 * c, 5}, "0.03", "Bad", "24°C"}};
    ASSERT_EQ(d.labels.size(), 3u);
    for (const auto& room : rooms) {
        SCOPED_TRACE(room.name);
        const auto label = d.labels.find(d.areas[static_cast<std::size_t>(room.area)].label);
        ASSERT_NE(label, d.labels.end());
        EXPECT_NEAR(label->second.position.x, room.at.x, 1e-6);
        EXPECT_NEAR(label->second.position.y, room.at.y, 1e-6);
        EXPECT_NEAR(label->second.position.z, room.at.z, 1e-9);
        EXPECT_NEAR(label->second.scale, 100.0, 1e-9);
        EXPECT_EQ(label->second.layer.rfind("EG_", 0), 0u);
        EXPECT_NE(label->second.layer.find("_RAUMNR_"), std::string::npos);
        EXPECT_EQ(label->second.texts.at("RNR"), room.number);
        EXPECT_EQ(label->second.texts.at("RNAME"), room.name);
        EXPECT_EQ(label->second.texts.at("TI"), room.heating);
    }

    e2e::checkDrawingAndPicture(output, "geschoss.png");
}

TEST(HousedeskContourInput, APlanWithAStoreyOutlineReopensWithoutRepairAndKeepsTheNextEdit)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path plan = folder / "plan.dxf";
    // Storeys stacked: the outline has no reference point, and it names no label.
    const e2e::CadhostResult drawn =
        e2e::runCadhostFresh(folder, home.path(),
                             "#desktop DlgDrawingMode | Uebereinander=1\n"
                             "InputStoreyContour\n0,0\n10000,0\n10000,8000\n0,8000\nSchließen\n"
                             "#dialog CDlgRoomData | Nr=0.01 | Bezeichnung=Wohnen | OK\n"
                             "InputRoomRectangle\n0,0\n5000,8000\n2500,4000\n",
                             {"-o", plan.string()});
    ASSERT_EQ(drawn.status, 0) << drawn.transcript << drawn.errors;

    // Opened again in place, a room added, nothing else said: it is saved back.
    const e2e::CadhostResult edited =
        e2e::runCadhostFresh(folder, home.path(),
                             "#dialog CDlgRoomData | Nr=0.02 | Bezeichnung=Küche | OK\n"
                             "InputRoomRectangle\n5000,0\n10000,8000\n7500,4000\n",
                             {"-i", plan.string()});
    EXPECT_EQ(edited.status, 0) << edited.transcript << edited.errors;
    EXPECT_FALSE(edited.hasLine("repair")) << edited.transcript;
    EXPECT_FALSE(edited.hasLine("not saved back")) << edited.transcript;
    EXPECT_EQ(e2e::independentCheck(plan), "");

    const auto drawing = e2e::readDrawing(plan);
    ASSERT_NE(drawing, nullptr);
    const tContourE2eDrawing d = contourE2eRead(*drawing);
    ASSERT_EQ(d.areas.size(), 3u);
    EXPECT_EQ(d.areas[0].type, 0);
    EXPECT_FALSE(d.areas[0].hasRefPoint);
    EXPECT_TRUE(d.areas[0].label.isNull());
    contourE2eExpectOutline(d.areas[2],
                            {{5000, 0, 0}, {10000, 0, 0}, {10000, 8000, 0}, {5000, 8000, 0}});
    std::vector<std::string> names;
    for (const auto& [id, label] : d.labels)
        names.push_back(label.texts.at("RNAME"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Küche", "Wohnen"}));
}

TEST(HousedeskContourInput, OutlinesThatCrossThemselvesAreRefusedAndLeaveNothing)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "gekreuzt.dxf";
    const std::string script = "#desktop DlgDrawingMode | Nebeneinander=1\n"
                               // A bow-tie: its first edge crosses its third.
                               "InputRoomContour\n0,0\n4000,4000\n4000,0\n0,4000\nSchließen\n"
                               // Only the closing edge crosses an edge (the third).
                               "InputRoomContour\n10000,10000\n20000,10000\n20000,0\n0,0\n"
                               "10000,-5000\nSchließen\n"
                               "(tvxgetvar \"GM_DRAWING_MODE\")\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    std::size_t count = 0;
    for (std::size_t at = result.transcript.find("Die Kontur überschneidet sich selbst");
         at != std::string::npos;
         at = result.transcript.find("Die Kontur überschneidet sich selbst", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << result.transcript;
    EXPECT_FALSE(result.hasLine("Einfügepunkt")) << "no label is asked for";
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"GM_DRAWING_MODE\")\n0\n")) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");
    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    const tContourE2eDrawing d = contourE2eRead(*drawing);
    EXPECT_TRUE(d.areas.empty());
    EXPECT_EQ(d.lines, 0);
    EXPECT_TRUE(d.labels.empty());
}

TEST(HousedeskContourInput, TheReferencePointOfAStoreyOutlineCanBeLeftOut)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "ohne-referenz.dxf";
    const std::string script = "#desktop DlgDrawingMode | Nebeneinander=1\n"
                               "InputStoreyContour\n0,0\n9000,0\n9000,6000\n0,6000\nSchließen\n\n"
                               "InputShaftRectangle\n100,100\n1100,1100\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Ein Referenzpunkt ist für die automatische Raumerfassung "
                               "notwendig."))
        << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");
    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    const tContourE2eDrawing d = contourE2eRead(*drawing);
    ASSERT_EQ(d.areas.size(), 2u) << result.transcript;
    EXPECT_EQ(d.areas[0].type, 0);
    EXPECT_FALSE(d.areas[0].hasRefPoint);
    EXPECT_EQ(d.areas[1].type, 2) << "the next command runs";
}

} // namespace

namespace {

TEST(HousedeskContourInput, ACancelledRoomDataLeavesNoLabelAndEditRoomDataPlacesOneLater)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "nachbeschriftet.dxf";
    // The room data of the new room is cancelled: the room stays without a label. EditRoomData
    // on that room contour places the label first, then edits its data.
    const std::string script = "#desktop DlgDrawingMode | Nebeneinander=1\n"
                               "#dialog CDlgRoomData | Nr=1 | Abbrechen\n"
                               "InputRoomRectangle\n0,0\n5000,4000\n2500,2000\n"
                               "#dialog CDlgRoomData | Nr=1.01 | Bezeichnung=Büro | OK\n"
                               "#dialog CDlgRoomData | Kuehltemperatur=22 | OK\n"
                               "EditRoomData\n0,1000\n3000,1500\n\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("not used")) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");
    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    const tContourE2eDrawing d = contourE2eRead(*drawing);
    ASSERT_EQ(d.areas.size(), 1u);
    ASSERT_EQ(d.labels.size(), 1u) << result.transcript;
    const auto label = d.labels.find(d.areas[0].label);
    ASSERT_NE(label, d.labels.end());
    EXPECT_NEAR(label->second.position.x, 3000, 1e-6);
    EXPECT_NEAR(label->second.position.y, 1500, 1e-6);
    EXPECT_EQ(label->second.texts.at("RNR"), "1.01");
    EXPECT_EQ(label->second.texts.at("RNAME"), "Büro");
    EXPECT_EQ(label->second.texts.at("TIKUEHL"), "22°C");
}

// Storeys side by side: a contour started on an architecture wall goes with the wall's storey
// where the storey drawings lie apart, whichever storey is current; where a storey's drawing is
// laid over another's, inside the current storey's outline, it stays on the current storey. The
// ground floor (EG) and the second upper storey (OG2) drawn at x 0 .. 6240, the first upper
// storey (OG1) beside them at x 20000; each room's walls made by CreateWalls, 240 thick outside.
TEST(HousedeskContourInput, AContourStartedOnAWallGoesWithItsStoreyUnlessDrawnInTheCurrentStorey)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "schaechte.dxf";
    auto storey = [](const char* key, int x) {
        const std::string at = std::to_string(x);
        const std::string right = std::to_string(x + 6240);
        const std::string inner = std::to_string(x + 240);
        const std::string far = std::to_string(x + 6000);
        return std::string("TvxGeschosse\nAktuell\n") + key + "\nInputStoreyContour\n" + at +
               ",0\n" + right + ",0\n" + right + ",4240\n" + at + ",4240\nSchließen\n" + at +
               ",0\n#dialog CDlgRoomData | Nr=1 | Bezeichnung=Raum | OK\nInputRoomRectangle\n" +
               inner + ",240\n" + far + ",4000\n" + inner + ",1000\n";
    };
    const std::string script =
        "#desktop DlgDrawingMode | Nebeneinander=1\n" + storey("EG", 0) + storey("OG1", 20000) +
        "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\nCreateWalls\n" +
        // OG2's outline over the ground floor's, its walls not made yet.
        "TvxGeschosse\nAktuell\nOG2\nInputStoreyContour\n0,0\n6240,0\n6240,4240\n0,4240\n"
        "Schließen\n0,0\n"
        // Shafts started on a room face's corner of the walls: EG current, on OG1's walls beside;
        // OG1 current, on the ground floor's walls; OG2 current, on the same ground-floor walls.
        "TvxGeschosse\nAktuell\nEG\nInputShaftRectangle\n20240,240\n21240,1240\n"
        "TvxGeschosse\nAktuell\nOG1\nInputShaftRectangle\n240,240\n1240,1240\n"
        "TvxGeschosse\nAktuell\nOG2\nInputShaftRectangle\n240,240\n1240,1240\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    e2e::checkDrawingAndPicture(output, "schaechte.png");
    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    std::vector<std::string> shafts;
    for (const tContourE2eArea& area : contourE2eRead(*drawing).areas)
        if (area.type == 2 && !area.outline.empty())
            shafts.push_back(area.layer + " from " + std::to_string(int(area.outline[0].x)) + "," +
                             std::to_string(int(area.outline[0].y)) + "," +
                             std::to_string(int(area.outline[0].z)));
    std::sort(shafts.begin(), shafts.end());
    EXPECT_EQ(shafts, (std::vector<std::string>{"EG_1_A_GR_RAUMKONT_$OHNE$ from 240,240,0",
                                                "OG1_1_A_GR_RAUMKONT_$OHNE$ from 20240,240,0",
                                                "OG2_1_A_GR_RAUMKONT_$OHNE$ from 240,240,0"}));
}

} // namespace
