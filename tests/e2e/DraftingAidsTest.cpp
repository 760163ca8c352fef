// cadhost on a fresh user folder with the drafting aids: nine luminaires of the user's own block
// numbered on the numbering page's rule, a line started at the midpoint of two points with
// 'VMIT, the snap angle set by a slope, a storey section of the two storeys ticked on its page,
// and an installation type chosen from the potable-water catalogue and written to two
// connector boxes.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// The user's luminaire: a circle with the number attribute NR.
fs::path aidsLuminaireFile(const fs::path& folder)
{
    host::db::Database db;
    (void)db.appendToModelSpace(
        std::make_unique<host::db::Circle>(Point3d(0, 0, 0), host::geom::Vector3d::kZAxis, 100.0));
    (void)db.appendToModelSpace(std::make_unique<host::db::AttributeDefinition>(
        Point3d(-80, -40, 0), "", "NR", "Nummer", 80.0));
    const fs::path path = folder / "Leuchte.dxf";
    EXPECT_TRUE(host::dxf::writeDxfFile(db, path).ok());
    return path;
}

struct AidsDrawing {
    std::map<std::string, std::string> numbers; // "x,y" -> NR
    std::vector<std::string> boxTypes;
    std::vector<std::pair<Point3d, Point3d>> lines;
    std::vector<std::pair<std::string, Point3d>> sectionTexts;
};

AidsDrawing readAidsDrawing(const fs::path& path)
{
    AidsDrawing d;
    auto db = e2e::readDrawing(path);
    EXPECT_TRUE(db);
    if (!db)
        return d;
    ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            for (ObjectId a : ref->attributeIds()) {
                ObjectPtr<host::db::Attribute> attribute(a);
                if (ref->blockName() == "Leuchte" && attribute->tag() == "NR")
                    d.numbers[std::to_string(static_cast<int>(ref->position().x)) + "," +
                              std::to_string(static_cast<int>(ref->position().y))] =
                        attribute->textString();
                if (ref->blockName() == "Dose" && attribute->tag() == "TYP")
                    d.boxTypes.push_back(attribute->textString());
            }
        } else if (ObjectPtr<host::db::Line> line(id); line) {
            d.lines.emplace_back(line->start(), line->end());
        } else if (ObjectPtr<host::db::Text> text(id);
                   text && text->layer().find("GSCHNITT") != std::string::npos) {
            d.sectionTexts.emplace_back(text->textString(), text->alignmentPoint());
        }
    }
    return d;
}

bool aidsHasLine(const AidsDrawing& d, const Point3d& a, const Point3d& b)
{
    for (const auto& [s, e] : d.lines)
        if ((s.distanceTo(a) < 1e-6 && e.distanceTo(b) < 1e-6) ||
            (s.distanceTo(b) < 1e-6 && e.distanceTo(a) < 1e-6))
            return true;
    return false;
}

} // namespace

TEST(DraftingAids, NumberingPointsAnglesStoreySectionAndInstallationTypes)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "drafting_aids.dxf";
    const fs::path luminaire = aidsLuminaireFile(folder.path());
    const fs::path box = fs::path(TVX_STAGE_DIR) / "Data/Fittings/Dose.dxf";

    std::string script;
    // Nine luminaires, three rows of three, 1000 apart, inserted in no particular order.
    bool first = true;
    for (const char* at : {"3000,3000", "1000,1000", "2000,2000", "1000,3000", "3000,1000",
                           "2000,1000", "1000,2000", "3000,2000", "2000,3000"}) {
        script += "INSERT\n" + (first ? luminaire.string() : std::string("Leuchte")) + "\n" + at +
                  "\n\n\n\n\n";
        first = false;
    }
    // The rule on the page: prefix "L-", rows as letters, columns from 1.
    script += "#desktop DlgNummerierung | Praefix=L-\n"
              "NUMERIEREN\nALL\n\n";
    // A line from the midpoint of 0,-500 and 1000,-500 to 1000,-1000.
    script += "LINE\n'VMIT\n0,-500\n1000,-500\n1000,-1000\n\n";
    // The snap angle from a 100 % slope: 45 degrees.
    script += "WINKEL\n%\n100\n";
    // The storey section of ground floor and first floor (rows 1 and 2 of the storey grid).
    script += "#desktop DlgGeschossSchnitt | Grid=1,0=1 | Grid=2,0=1\n"
              "GESCHOSSSCHNITT\n0,-6000\n8000,-6000\n";
    // Two connector boxes get the installation type "Unterputz" of the potable-water catalogue.
    script += "INSERT\n" + box.string() + "\n5000,0\n\n\n\n\n\n\n";
    script += "INSERT\nDose\n6000,0\n\n\n\n\n\n\n";
    // The drinking-water catalogues in folder order: the two hygiene catalogues, then TW_TVX.
    script += "#desktop DlgEinbauart | Hersteller\n2\n"
              "#desktop DlgEinbauart | Einbauart=Unterputz\n"
              "#desktop DlgEinbauart | Aendern\nALL\n\n";

    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;
    const AidsDrawing d = readAidsDrawing(out);

    // Columns from the left, rows from the bottom.
    const std::map<std::string, std::string> expected = {
        {"1000,1000", "L-1.A"}, {"2000,1000", "L-2.A"}, {"3000,1000", "L-3.A"},
        {"1000,2000", "L-1.B"}, {"2000,2000", "L-2.B"}, {"3000,2000", "L-3.B"},
        {"1000,3000", "L-1.C"}, {"2000,3000", "L-2.C"}, {"3000,3000", "L-3.C"}};
    EXPECT_EQ(d.numbers, expected) << result.transcript;

    EXPECT_TRUE(aidsHasLine(d, {500, -500, 0}, {1000, -1000, 0})) << result.transcript;

    // Default storeys 2750 high with a 200 slab and 100 floor build-up; text height 125, inset
    // 312.5. Ground floor from -6000: clear height at -3450, top -3250; first floor: -700, -500.
    for (double y : {-3450.0, -3250.0, -700.0, -500.0})
        EXPECT_TRUE(aidsHasLine(d, {0, y, 0}, {8000, y, 0})) << y;
    EXPECT_TRUE(aidsHasLine(d, {0, -6000, 0}, {0, -500, 0}));
    EXPECT_TRUE(aidsHasLine(d, {8000, -6000, 0}, {8000, -500, 0}));
    std::multiset<std::string> texts;
    for (const auto& [text, at] : d.sectionTexts)
        texts.insert(text);
    EXPECT_EQ(texts,
              (std::multiset<std::string>{"2.55 m", "2.55 m", "Erdgeschoss", "1. Obergeschoss"}));

    EXPECT_EQ(d.boxTypes, (std::vector<std::string>{"UP", "UP"})) << result.transcript;

    e2e::checkDrawingAndPicture(out, "drafting_aids.png");
}
