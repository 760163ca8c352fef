// Boolean results and half-space clippings of IFC bodies resolved into solids of the importer's
// drawing, on small entity tables.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcGeometryOps.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"
#include "tests/housedesk/IfcTestTables.h"

#include <gtest/gtest.h>

namespace housedesk::ifc {
namespace {

bool ifcCsgExtents(ObjectId id, Extents3d& extents)
{
    modeler::Solid3d solid;
    return modeler::readSolid(id, solid) && solid.getExtents(extents);
}

double ifcCsgVolume(ObjectId id)
{
    modeler::Solid3d solid;
    return modeler::readSolid(id, solid) ? solid.volume() : 0.0;
}

// A wall 4000 long, 200 thick and 3000 high (#10) and a box 1000 × 1000 × 1000 at (3500, 0, 2500)
// (#11); planes: #20 sloped, rising along X through (0, 0, 2000) with its normal up and back;
// #21 horizontal at 5000; #22 horizontal at 1000.
const std::string kIfcCsgTable = "#1=IFCCARTESIANPOINT((0.,0.))\n"
                                 "#2=IFCAXIS2PLACEMENT2D(#1,$)\n"
                                 "#3=IFCRECTANGLEPROFILEDEF(.AREA.,$,#2,4000.,200.)\n"
                                 "#4=IFCCARTESIANPOINT((2000.,100.,0.))\n"
                                 "#5=IFCDIRECTION((0.,0.,1.))\n"
                                 "#6=IFCAXIS2PLACEMENT3D(#4,$,$)\n"
                                 "#7=IFCRECTANGLEPROFILEDEF(.AREA.,$,#2,1000.,1000.)\n"
                                 "#8=IFCCARTESIANPOINT((4000.,500.,2500.))\n"
                                 "#9=IFCAXIS2PLACEMENT3D(#8,$,$)\n"
                                 "#10=IFCEXTRUDEDAREASOLID(#3,#6,#5,3000.)\n"
                                 "#11=IFCEXTRUDEDAREASOLID(#7,#9,#5,1000.)\n"
                                 "#12=IFCCARTESIANPOINT((0.,0.,2000.))\n"
                                 "#13=IFCDIRECTION((-0.2,0.,0.98))\n"
                                 "#14=IFCAXIS2PLACEMENT3D(#12,#13,$)\n"
                                 "#20=IFCPLANE(#14)\n"
                                 "#15=IFCCARTESIANPOINT((0.,0.,5000.))\n"
                                 "#16=IFCAXIS2PLACEMENT3D(#15,$,$)\n"
                                 "#21=IFCPLANE(#16)\n"
                                 "#17=IFCCARTESIANPOINT((0.,0.,1000.))\n"
                                 "#18=IFCAXIS2PLACEMENT3D(#17,$,$)\n"
                                 "#22=IFCPLANE(#18)\n";

} // namespace

TEST(IfcCsg, AHalfSpaceKeepsTheSideItsAgreementFlagNamesOrLeavesTheWallAsItWas)
{
    struct Row {
        const char* name;
        const char* halfSpace;
        bool made;
        double volume;
        double top; // highest z
    };
    // The sloped plane cuts the wall from 2000 at x 0 to 2816 at x 4000 (rise 0.2 / 0.98).
    const double sloped = 4000.0 * 200 * (2000 + 0.5 * 4000 * 0.2 / 0.98);
    const Row rows[] = {
        {"below the roof plane", "#30=IFCHALFSPACESOLID(#20,.F.)", true, sloped,
         2000 + 4000 * 0.2 / 0.98},
        {"above the roof plane", "#30=IFCHALFSPACESOLID(#20,.T.)", true,
         4000.0 * 200 * 3000 - sloped, 3000},
        {"nothing above: unchanged", "#30=IFCHALFSPACESOLID(#21,.T.)", true, 4000.0 * 200 * 3000,
         3000},
        {"all below: unchanged", "#30=IFCHALFSPACESOLID(#21,.F.)", true, 4000.0 * 200 * 3000, 3000},
        {"a boxed half space leaves nothing", "#30=IFCBOXEDHALFSPACE(#20,.F.,$)", false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto importer = ifcTestImporter(kIfcCsgTable + r.halfSpace +
                                            "\n#31=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#10,#30)",
                                        true);
        ObjectId id;
        int mark = 0;
        ASSERT_EQ(importer->makeItemSolid("#31", Matrix3d(), id, mark), r.made);
        EXPECT_EQ(mark, 0);
        if (!r.made) {
            EXPECT_TRUE(id.isNull());
            EXPECT_TRUE(ifcTestDrawnEntities(*importer).empty());
            continue;
        }
        EXPECT_NEAR(ifcCsgVolume(id), r.volume, r.volume * 1e-6);
        Extents3d extents;
        ASSERT_TRUE(ifcCsgExtents(id, extents));
        EXPECT_NEAR(extents.maxPoint().z, r.top, 1e-3);
        EXPECT_EQ(ifcTestDrawnEntities(*importer).size(), 1u);
    }
}

TEST(IfcCsg, BooleanResultsApplyTheirOperatorDepthFirst)
{
    struct Row {
        const char* name;
        const char* items;
        bool made;
        double volume;
    };
    const double wall = 4000.0 * 200 * 3000;
    // The box overlaps the wall 500 × 200 × 500.
    const double common = 500.0 * 200 * 500;
    const Row rows[] = {
        {"intersection", "#40=IFCBOOLEANRESULT(.INTERSECTION.,#10,#11)", true, common},
        {"union", "#40=IFCBOOLEANRESULT(.UNION.,#10,#11)", true, wall + 1e9 - common},
        {"difference", "#40=IFCBOOLEANRESULT(.DIFFERENCE.,#10,#11)", true, wall - common},
        {"unknown operator", "#40=IFCBOOLEANRESULT(.XOR.,#10,#11)", false, 0},
        // Clipped at 1000 from above, then the box taken away: the box no longer meets it.
        {"a clipping of a clipping",
         "#32=IFCHALFSPACESOLID(#22,.F.)\n#33=IFCHALFSPACESOLID(#21,.F.)\n"
         "#34=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#10,#33)\n"
         "#35=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#34,#32)\n"
         "#40=IFCBOOLEANRESULT(.DIFFERENCE.,#35,#11)",
         true, 4000.0 * 200 * 1000},
        {"a half space as first operand clips the second",
         "#32=IFCHALFSPACESOLID(#22,.F.)\n#40=IFCBOOLEANRESULT(.DIFFERENCE.,#32,#10)", true,
         4000.0 * 200 * 1000},
        {"two half spaces", "#32=IFCHALFSPACESOLID(#22,.F.)\n#40=IFCBOOLEANRESULT(.UNION.,#32,#32)",
         false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto importer = ifcTestImporter(kIfcCsgTable + r.items, true);
        ObjectId id;
        int mark = 0;
        ASSERT_EQ(importer->makeItemSolid("#40", Matrix3d(), id, mark), r.made);
        if (r.made) {
            EXPECT_NEAR(ifcCsgVolume(id), r.volume, r.volume * 1e-6);
            EXPECT_EQ(ifcTestDrawnEntities(*importer).size(), 1u);
            EXPECT_TRUE(importer->logLines().empty());
        } else {
            // Nothing is left behind, and the failure is logged as the other warnings are.
            EXPECT_TRUE(ifcTestDrawnEntities(*importer).empty());
            ASSERT_EQ(importer->logLines().size(), 1u);
            EXPECT_EQ(importer->logLines().front().rfind("WARNUNG: Fehler beim Verschneiden", 0),
                      0u);
        }
    }
}

TEST(IfcCsg, AResultThatFailsIsTriedOnceHoweverOftenTheResultsAboveUseIt)
{
    // Forty results, each using the one below twice, over one that cannot be made: followed path
    // by path the walk would meet the bottom 2^40 times. Each result is tried once and warns once;
    // one also made at a shallower place is not taken for failed by the depth of another.
    std::string items = "#40=IFCBOOLEANRESULT(.XOR.,#10,#11)\n";
    for (int i = 41; i <= 80; ++i)
        items += "#" + std::to_string(i) + "=IFCBOOLEANRESULT(.UNION.,#" + std::to_string(i - 1) +
                 ",#" + std::to_string(i - 1) + ")\n";
    auto importer = ifcTestImporter(kIfcCsgTable + items, true);
    ObjectId id;
    int mark = 0;
    EXPECT_FALSE(importer->makeItemSolid("#80", Matrix3d(), id, mark));
    EXPECT_TRUE(ifcTestDrawnEntities(*importer).empty());
    EXPECT_EQ(importer->logLines().size(), 41u);

    // A clipping that clips itself (#60 names #60) fails at once, not after hundreds of levels
    // of cuts by its half space; its warning is the only one.
    importer = ifcTestImporter(kIfcCsgTable + "#32=IFCHALFSPACESOLID(#22,.F.)\n"
                                              "#60=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#60,#32)\n"
                                              "#61=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#60,#32)",
                               true);
    EXPECT_FALSE(importer->makeItemSolid("#61", Matrix3d(), id, mark));
    EXPECT_TRUE(ifcTestDrawnEntities(*importer).empty());
    EXPECT_EQ(importer->logLines().size(), 2u);
}

TEST(IfcCsg, APolygonalBoundedHalfSpaceCutsOnlyWithinItsPolygon)
{
    // The polygon covers the wall's right half (x 2000 to 4000) and the plane is horizontal at
    // 1000: the bounded half space above it takes the right half's top away.
    const std::string table = kIfcCsgTable + "#50=IFCCARTESIANPOINT((2000.,-1000.))\n"
                                             "#51=IFCCARTESIANPOINT((5000.,-1000.))\n"
                                             "#52=IFCCARTESIANPOINT((5000.,1000.))\n"
                                             "#53=IFCCARTESIANPOINT((2000.,1000.))\n"
                                             "#54=IFCPOLYLINE((#50,#51,#52,#53,#50))\n"
                                             "#55=IFCCARTESIANPOINT((0.,0.,0.))\n"
                                             "#56=IFCAXIS2PLACEMENT3D(#55,$,$)\n";
    struct Row {
        const char* name;
        const char* halfSpace;
        double volume;
    };
    const Row rows[] = {
        // Agreement .F.: the material lies on the normal's side, above 1000, within the polygon.
        {"bounded above", "#57=IFCPOLYGONALBOUNDEDHALFSPACE(#22,.F.,#56,#54)",
         4000.0 * 200 * 3000 - 2000.0 * 200 * 2000},
        // Agreement .T.: the material lies below the plane, where the polygon is: the plain half
        // space takes everything below 1000 away.
        {"plain below", "#57=IFCPOLYGONALBOUNDEDHALFSPACE(#22,.T.,#56,#54)", 4000.0 * 200 * 2000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto importer = ifcTestImporter(
            table + r.halfSpace + "\n#58=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#10,#57)", true);
        ObjectId id;
        int mark = 0;
        ASSERT_TRUE(importer->makeItemSolid("#58", Matrix3d(), id, mark));
        EXPECT_NEAR(ifcCsgVolume(id), r.volume, r.volume * 1e-6);
        EXPECT_EQ(ifcTestDrawnEntities(*importer).size(), 1u);
    }
}

TEST(IfcCsg, OperandsThatLoopOrNestWithoutEndGiveNothing)
{
    auto importer =
        ifcTestImporter(kIfcCsgTable + "#60=IFCBOOLEANRESULT(.UNION.,#61,#10)\n"
                                       "#61=IFCBOOLEANRESULT(.UNION.,#60,#10)\n"
                                       "#62=IFCHALFSPACESOLID(#22,.F.)\n"
                                       "#63=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#10,#62)\n"
                                       "#64=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#63,#66)\n"
                                       "#65=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.,#10,#99)\n"
                                       "#66=IFCTRIANGULATEDFACESET(#1,$,$,$,$)",
                        true);
    for (const char* item : {"#60", "#64", "#65"}) {
        SCOPED_TRACE(item);
        ObjectId id;
        int mark = 0;
        importer->makeItemSolid(item, Matrix3d(), id, mark);
        EXPECT_EQ(mark, 0);
    }
    // Whatever each gave, the drawing keeps no operand that went into nothing.
    for (const ObjectId id : ifcTestDrawnEntities(*importer))
        EXPECT_GT(ifcCsgVolume(id), 0.0);
}

TEST(IfcCsg, AnOperandSharedOverAndOverIsMadeOnce)
{
    // Each result unites the one before it with itself: 2^40 uses of the wall in all.
    std::string table = kIfcCsgTable;
    std::string before = "#10";
    for (int i = 0; i < 40; ++i) {
        const std::string ref = "#" + std::to_string(100 + i);
        table += "\n" + ref + "=IFCBOOLEANRESULT(.UNION.," + before + "," + before + ")";
        before = ref;
    }
    auto importer = ifcTestImporter(table, true);
    ObjectId id;
    int mark = 0;
    ASSERT_TRUE(importer->makeItemSolid(before, Matrix3d(), id, mark));
    EXPECT_NEAR(ifcCsgVolume(id), 4000.0 * 200 * 3000, 1.0);
    EXPECT_EQ(ifcTestDrawnEntities(*importer).size(), 1u);
}

} // namespace housedesk::ifc
