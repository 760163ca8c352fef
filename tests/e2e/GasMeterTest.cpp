// The gas meter as a user draws it in cadhost on a fresh machine: the meter sized from the
// consumer table, drawn as a right-hand and a left-hand assembly, exploded onto the symbol layer
// with the meter's data; the consumer table is kept in the user's folder.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::geom::Point3d;

} // namespace

TEST(GasMeter, AMeterSizedFromTheConsumerTableIsDrawnTwice)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "gas.dxf";
    const std::string script =
        "GASZAEHLER\n"
        "#dialog Gaszähler | Zweirohrzähler=1 | Rechner\n"
        "#dialog Überschlägige Gaszählerbestimmung | Grid=0,0=Gaskessel QL=24 kW | Grid=F5 1 | "
        "Grid=1,0=Gasherd QB=9 kW | Grid=1,2=2 | @describe= | OK\n"
        "#dialog Gaszähler | @describe= | Zeichnen <\n0,0\n\n"
        "#dialog Gaszähler | Rechtsaufbau=0 | Zeichnen <\n30000,0\n\n"
        "#dialog Gaszähler | &Beenden\n"
        // The table is kept: it opens again as it was left, and Cancel keeps it.
        "GASZAEHLER\n#dialog Gaszähler | Rechner\n"
        "#dialog Überschlägige Gaszählerbestimmung | Grid=F6 1 | @describe= | Abbrechen\n"
        "#dialog Gaszähler | &Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // 27 + 2 × 9 = 45 kW, 45 / 8.6 = 5.23 m³/h: a G6.
    EXPECT_TRUE(result.hasLine("min. Zählerbelastung (edit) = 5.23")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Gesamtbelastung (edit) = 45.00"));
    EXPECT_TRUE(result.hasLine("Nennbelastung in m³/h (combo) = G6"));
    EXPECT_TRUE(result.hasLine("Vorschau (image) = "));
    EXPECT_TRUE(result.hasLine("GasMeter/Zweirohr_ECK.bmp"));
    // After the row was deleted the totals are the one boiler's; Cancel keeps the file.
    EXPECT_TRUE(result.hasLine("Gesamtbelastung (edit) = 27.00")) << result.transcript;
    const std::string kept =
        e2e::readText(home.path() / ".local/share/TARVEX/plantools/Gasverbraucher.dat");
    EXPECT_NE(kept.find("Name=Gasherd QB=9 kW"), std::string::npos) << kept;
    EXPECT_NE(kept.find("Anzahl#i=2"), std::string::npos);

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    std::vector<Point3d> meters;
    host::geom::Extents3d right;
    host::geom::Extents3d left;
    int parts = 0;
    for (host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        ASSERT_TRUE(entity);
        ++parts;
        EXPECT_EQ(entity->layer(), "EG_1_H_GR_SYMBOLE_$OHNE$");
        const auto box = entity->getGeomExtents();
        ASSERT_TRUE(box.ok());
        (box.value().minPoint().x < 15000 ? right : left).addExt(box.value());
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref)
            continue;
        EXPECT_NE(ref->blockName().rfind("Zweirohr", 0), 0u) << "the assembly is exploded";
        if (ref->blockName() != "G_GZZ")
            continue;
        meters.push_back(Point3d::kOrigin.transformedBy(ref->blockTransform()));
        const host::db::ResultBuffer data = ref->xData("TVX_GAS_BT");
        ASSERT_EQ(data.size(), 12u);
        EXPECT_EQ(data[4].asString(), "Gaszähler (Zweistutzen)");
        EXPECT_DOUBLE_EQ(data[8].asDouble(), 5.23);
        EXPECT_EQ(data[9].asInt(), 1);
    }
    EXPECT_EQ(parts, 8);
    // At 1:50 with the symbol factor 0.5 the assembly stands at its built size: the meter 600
    // right of the inlet on the angle shut-off's outlet level (200 up); the left-hand assembly
    // mirrored about its insertion point.
    ASSERT_EQ(meters.size(), 2u);
    EXPECT_LT(meters[0].distanceTo({600, 200, 0}), 1e-6) << meters[0].x << "," << meters[0].y;
    EXPECT_LT(meters[1].distanceTo({29400, 200, 0}), 1e-6) << meters[1].x << "," << meters[1].y;
    // The whole assembly 1150 x 500 beside the pipe it sits on: from the angle shut-off 50 left
    // of the inlet to the outlet stub's end 1100 right of it, the meter body 500 high about the
    // outlet level.
    const auto expectBox = [](const host::geom::Extents3d& box, double x0, double x1) {
        EXPECT_NEAR(box.minPoint().x, x0, 1.0);
        EXPECT_NEAR(box.maxPoint().x, x1, 1.0);
        EXPECT_NEAR(box.minPoint().y, -50, 1.0);
        EXPECT_NEAR(box.maxPoint().y, 450, 1.0);
    };
    expectBox(right, -50, 1100);
    expectBox(left, 28900, 30050);

    e2e::checkDrawingAndPicture(out, "gas_meter.png");
}

// A consumer table file is the user's own: what the table would refuse typed is refused read,
// named by the file and the line, and the rows that are good are kept; OK replaces a file that
// was not read whole only when the user agrees.
TEST(GasMeter, AHostileConsumerFileIsRefusedByRowAndKeptUnlessTheUserAgrees)
{
    const auto row = [](const std::string& name, const std::string& count,
                        const std::string& load) {
        return "\t<Verbraucherdaten>\n\t\tName=" + name + "\n\t\tAnzahl#i=" + count +
               "\n\t\tQbelastung#d=" + load + "\n\t</Verbraucherdaten>\n";
    };
    const std::string head = "<KLDaten>\n\tDATAVERSION#i=1\n";
    const std::string good = row("Gasherd QB=9 kW", "2", "9");
    struct Case {
        std::string label, text;
        std::vector<std::string> lines; // what the message names
        std::string total;              // the total load of the rows kept, kW
    };
    const Case cases[] = {
        {"huge values",
         head + row("Riese", "2147483647", "27") + row("Sonne", "1", "1e308") + good +
             "</KLDaten>\n",
         {"Zeile 3: Anzahl \"2147483647\" ist größer als 1000000",
          "Zeile 8: Qbelastung \"1e308\" ist größer als 1000000"},
         "18.00"},
        {"malformed number",
         head + good + row("Kessel", "zwei", "27") + row("Gaskessel QL=24 kW", "1", "27") +
             "</KLDaten>\n",
         {"Zeile 8: Anzahl \"zwei\" ist keine Zahl"},
         "45.00"},
        {"broken count",
         head + good + row("Halb", "1.5", "9") + "</KLDaten>\n",
         {"Zeile 8: Anzahl \"1.5\" ist keine ganze Zahl"},
         "18.00"},
        {"broken file",
         head + good + "\t<Verbraucherdaten>\n",
         {"Die Verbrauchertabelle kann nicht gelesen werden:", "line "},
         "12.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path file = home.path() / ".local/share/TARVEX/plantools/Gasverbraucher.dat";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.text;
        const std::string script = "GASZAEHLER\n#dialog Gaszähler | Rechner\n#msgbox OK\n"
                                   "#dialog Überschlägige Gaszählerbestimmung | @describe= | OK\n"
                                   "#msgbox NO\n#dialog Gaszähler | @describe= | &Beenden\n";
        const e2e::CadhostResult result = e2e::runCadhostFresh(folder, home.path(), script, {});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_TRUE(result.hasLine(file.string())) << result.transcript;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(result.hasLine(line)) << line << "\n" << result.transcript;
        EXPECT_TRUE(result.hasLine("Gesamtbelastung (edit) = " + c.total)) << result.transcript;
        EXPECT_FALSE(result.hasLine("= inf")) << result.transcript;
        EXPECT_TRUE(result.hasLine("Soll sie durch die gezeigte Tabelle ersetzt werden?"));
        EXPECT_EQ(e2e::readText(file), c.text) << "the file is unchanged";
    }

    // Agreeing keeps the good rows and drops the refused ones.
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path file = home.path() / ".local/share/TARVEX/plantools/Gasverbraucher.dat";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << cases[1].text;
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(),
                             "GASZAEHLER\n#dialog Gaszähler | Rechner\n#msgbox OK\n"
                             "#dialog Überschlägige Gaszählerbestimmung | OK\n#msgbox YES\n"
                             "#dialog Gaszähler | @describe= | &Beenden\n",
                             {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // 45 kW / 8.6 = 5.23 m³/h: a G6.
    EXPECT_TRUE(result.hasLine("Nennbelastung in m³/h (combo) = G6")) << result.transcript;
    const std::string kept = e2e::readText(file);
    EXPECT_NE(kept.find("Name=Gasherd QB=9 kW"), std::string::npos) << kept;
    EXPECT_NE(kept.find("Name=Gaskessel QL=24 kW"), std::string::npos);
    EXPECT_EQ(kept.find("Kessel\n"), std::string::npos);
}
