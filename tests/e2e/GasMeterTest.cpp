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
