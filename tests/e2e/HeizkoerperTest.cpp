// The radiator dialog as a user runs it in cadhost on a fresh machine: two radiators typed in and
// drawn in front view with one press, one radiator of a heating project drawn from the list page
// (a second draw of it asks first), data read back from a drawn radiator and assigned to another
// (same size: only its data; a new length: a new block), the connection assigned to two
// radiators; and the messages that change nothing.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TypedValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

struct HeizkoerperDrawn {
    std::string block;
    std::string handle;
    host::geom::Point3d position;
    std::map<std::string, host::geom::Point3d> points;
    std::string roomName;
};

// The room name of the radiator data block in the "TARVEX" record: 64 UTF-16 units after the
// room number's 16 (ASCII names only, as the test writes them).
std::string heizkoerperRoomName(const std::vector<std::uint8_t>& record)
{
    std::string name;
    for (std::size_t at = 32; at + 1 < record.size() && at < 160; at += 2) {
        if (record[at] == 0 && record[at + 1] == 0)
            break;
        name.push_back(static_cast<char>(record[at]));
    }
    return name;
}

// The radiators of the drawing in model-space order.
std::vector<HeizkoerperDrawn> heizkoerperRadiators(const fs::path& drawing)
{
    std::vector<HeizkoerperDrawn> out;
    auto db = e2e::readDrawing(drawing);
    if (!db)
        return out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref)
            continue;
        HeizkoerperDrawn r;
        r.block = ref->blockName();
        r.handle = id.handle().toString();
        r.position = ref->position();
        for (host::db::ObjectId a : ref->attributeIds())
            if (host::db::ObjectPtr<host::db::Attribute> attribute(a); attribute)
                r.points[attribute->tag()] = attribute->position();
        std::vector<std::uint8_t> record;
        for (const host::db::TypedValue& value : ref->xData("TARVEX"))
            if (value.code() == 1004)
                record.insert(record.end(), value.asBinary().begin(), value.asBinary().end());
        r.roomName = heizkoerperRoomName(record);
        out.push_back(r);
    }
    return out;
}

int heizkoerperEntityCount(const fs::path& drawing)
{
    auto db = e2e::readDrawing(drawing);
    if (!db)
        return -1;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    return static_cast<int>(space->entityIds().size());
}

} // namespace

TEST(Heizkoerper, TypedInAndProjectRadiatorsAreDrawnReadBackAndAssigned)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path project =
        fs::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/heating-project.pro";
    const fs::path middle = folder / "middle.dxf";
    const fs::path out = folder / "heizkoerper.dxf";

    // A line below the radiators: picked, it is no radiator.
    std::string script = "LINE\n0,-1000\n6000,-1000\n\n";
    // 600 × 1000 × 100 with the code HGU in front view, placed twice with one press
    // (SYMBOLE_MULTIPLE is on for a new user); Escape ends the placing.
    script += "HEIZKOERPER\n"
              "#dialog Heizkörper | vorne=1 | Bauhöhe [mm]=600 | Baulänge [mm]=1000 | "
              "Bautiefe [mm]=100 | Anbindeset=Ventilset Standard | Anschlusslage=HGU | "
              "&Zeichnen <\n1000,0\n3000,0\n#esc\n"
              "#dialog Heizkörper | &Beenden\n";
    // The project's first radiator, drawn once from the list page; the second press asks.
    script += "HEIZKOERPER\n"
              "#dialog Heizkörper | vorne=1 | Liste=1 | &Laden...\n"
              "#file " +
              project.string() +
              "\n"
              "#dialog Heizkörper | &Zeichnen <\n5500,0\n"
              "#dialog Heizkörper | &Zeichnen <\n#msgbox NO\n"
              "#dialog Heizkörper | @describe=1 | &Beenden\n";
    // Data read from the first radiator (after a pick on the line), a room name given and
    // assigned to the second: same size, same block; then 200 longer: a new block.
    script += "HEIZKOERPER\n"
              "#dialog Heizkörper | vorne=1 | Einzeln=1 | &Daten holen <\n3000,-1000\n"
              "#dialog Heizkörper | &Daten holen <\n500,400\n"
              "#dialog Heizkörper | @describe=1 | Raumbezeichnung=Kueche | Daten zuweisen <\n"
              "2500,400\n"
              "#save " +
              middle.string() +
              "\n"
              "#dialog Heizkörper | Baulänge [mm]=1200 | Daten zuweisen <\n2500,400\n"
              "#dialog Heizkörper | Anschlusslage=ABU | &Anschluss zuweisen <\n"
              "W\n0,0\n4000,800\n\n"
              "#dialog Heizkörper | &Beenden\n";

    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Heizkörper wurde bereits eingezeichnet!\nNochmal einzeichnen?"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Gewähltes Element ist kein Heizkörper!")) << result.transcript;
    // The project's room number is composed of section and room; the drawn row is ticked.
    EXPECT_TRUE(result.hasLine("Raum: 1/0.01, Wohnen")) << result.transcript;
    EXPECT_TRUE(result.hasLine("1 | 1 |  |  | 0.01 | Wohnen | 1 | Plan 22 | 850"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Baulänge [mm] (edit) = 1000")) << "read back from the radiator";

    // Front view: the body 1000 wide about the picked x, 100 above the floor (the new user's
    // height above floor), 600 high; HGU puts flow and return on the right, the flow 100 out
    // and 40 below the top, the return 70 out and 40 above the bottom.
    std::vector<HeizkoerperDrawn> before = heizkoerperRadiators(middle);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0].block, "V_HK_0600_1000_100_HGU");
    EXPECT_TRUE(before[0].position.isEqualTo({1000, 100, 0}));
    EXPECT_TRUE(before[0].points["VL_____K"].isEqualTo({1600, 660, 0}));
    EXPECT_TRUE(before[0].points["RL_____K"].isEqualTo({1570, 140, 0}));
    EXPECT_EQ(before[1].block, "V_HK_0600_1000_100_HGU") << "same size: the block stays";
    EXPECT_TRUE(before[1].position.isEqualTo({3000, 100, 0}));
    EXPECT_EQ(before[1].roomName, "Kueche") << "only the data is written";
    EXPECT_EQ(before[2].block, "V_HK_0600_1000_100_HGU");
    EXPECT_TRUE(before[2].position.isEqualTo({5500, 100, 0}));
    EXPECT_EQ(before[2].roomName, "Wohnen");

    std::vector<HeizkoerperDrawn> after = heizkoerperRadiators(out);
    ASSERT_EQ(after.size(), 3u);
    // The connection ABU on both: flow and return on the left.
    EXPECT_EQ(after[0].block, "V_HK_0600_1000_100_ABU");
    EXPECT_EQ(after[0].handle, before[0].handle) << "rebuilt in place";
    EXPECT_TRUE(after[0].position.isEqualTo({1000, 100, 0}));
    EXPECT_TRUE(after[0].points["VL_____K"].isEqualTo({400, 660, 0}));
    EXPECT_TRUE(after[0].points["RL_____K"].isEqualTo({430, 140, 0}));
    // 1200 long: rebuilt so that its connections stayed where they were (moved 100 left),
    // then given ABU.
    EXPECT_EQ(after[1].block, "V_HK_0600_1200_100_ABU");
    EXPECT_EQ(after[1].handle, before[1].handle);
    EXPECT_TRUE(after[1].position.isEqualTo({2900, 100, 0}))
        << after[1].position.x << "," << after[1].position.y;
    EXPECT_TRUE(after[1].points["VL_____K"].isEqualTo({2200, 660, 0}));
    EXPECT_EQ(after[1].roomName, "Kueche");
    EXPECT_EQ(after[2].block, "V_HK_0600_1000_100_HGU") << "outside the window";

    e2e::checkDrawingAndPicture(out, "heizkoerper.png");
}

TEST(Heizkoerper, RefusedActionsChangeNothing)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path empty = folder / "leer.pro";
    std::ofstream(empty) << "<PROJEKT>\n\tVERSION=9\n\t<GEBAEUDE>\n\t</GEBAEUDE>\n</PROJEKT>\n";
    const fs::path out = folder / "leer.dxf";

    // Without a connection position nothing is drawn; a project without radiators is refused.
    std::string script = "(tvxsetvar \"HK_ANSCHLUSS\" \"\")\n"
                         "HEIZKOERPER\n"
                         "#dialog Heizkörper | @describe=1 | &Zeichnen <\n"
                         "#dialog Heizkörper | Liste=1 | &Laden...\n"
                         "#file " +
                         empty.string() +
                         "\n"
                         "#dialog Heizkörper | @describe=1 | &Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Anschlusslage ist undefiniert!")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Projekt enthält keine Heizkörper!")) << result.transcript;
    EXPECT_TRUE(result.hasLine("&Zeichnen < (button) = &Zeichnen < [disabled]"))
        << "nothing to draw from the empty project";
    EXPECT_EQ(heizkoerperEntityCount(out), 0);
}

// A new user's radiator: drawn from the dialog, Enter at the next insertion point goes back to
// the dialog (as Escape does), and "Be&schriften <" labels it with the default label drawing,
// which shows room number, room name and output.
TEST(Heizkoerper, EnterReturnsToTheDialogAndTheDefaultLabelShowsTheRoomAndOutput)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path out = folder / "beschriftet.dxf";

    const std::string script =
        "HEIZKOERPER\n"
        "#dialog Heizkörper | vorne=1 | Einzeln=1 | Raum-Nr.=1/EG/03 | Raumbezeichnung=Kueche | "
        "Q-HK vorgeben=1 | Q-HK [W]=1000 | Bauhöhe [mm]=600 | Baulänge [mm]=1000 | "
        "Bautiefe [mm]=100 | Anschlusslage=HGU | &Zeichnen <\n1000,0\n\n"
        "#dialog Heizkörper | Be&schriften <\n500,400\n1000,900\n\n\n"
        "#dialog Heizkörper | &Zeichnen <\n3000,0\n#esc\n"
        "#dialog Heizkörper | &Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    int radiators = 0;
    for (const HeizkoerperDrawn& drawn : heizkoerperRadiators(out))
        radiators += drawn.block.rfind("V_HK_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(radiators, 2) << "Enter and Escape each ended one placing";
    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    std::map<std::string, std::string> texts;
    int labels = 0;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (host::db::ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id);
                ref && ref->blockName() == "Heizung_Heizkoerper3") {
                ++labels;
                EXPECT_TRUE(ref->position().isEqualTo({1000, 900, 0}));
                for (host::db::ObjectId a : ref->attributeIds())
                    if (host::db::ObjectPtr<host::db::Attribute> attribute(a); attribute)
                        texts[attribute->tag()] = attribute->textString();
            }
    }
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(texts["RNR"], "1/EG/03");
    EXPECT_EQ(texts["RNAME"], "Kueche");
    EXPECT_EQ(texts["QHK+"], "1000 W");
    EXPECT_EQ(texts["ABMESSUNGEN+"], "600/1000/100 mm");
    EXPECT_EQ(e2e::independentCheck(out), "");
}
