// Entity wrappers: entities made from user coordinates with their properties and data.
#include "platform/cadkitarx/ADS_BASECLASS.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace db = host::db;
using db::ObjectId;
using host::geom::Point3d;

TEST(ADS_BASECLASS, MakesEntitiesWithPropertiesAndExtendedData)
{
    // Make() is given no database, so the test drawing has to exist before the first entity is
    // made and stay until the last check.
    TestDrawing d;
    LINECLASS line({0, 0, 0}, {10, 0, 0});
    line.m_layer = "ACHSEN";
    line.m_color = 1;
    line.m_lineWeight = 25;
    RESBUFCLASS xdata;
    // Group 1001 names the application and has to come before the values that belong to it.
    xdata.Add(1001, "TARVEX");
    xdata.Add(1000, "Achse");
    ObjectId id = line.Make(&xdata);
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(line.GetId(), id);
    db::ObjectPtr<db::Line> made(id);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->layer(), "ACHSEN");
    EXPECT_EQ(made->colorIndex(), 1);
    EXPECT_EQ(made->lineWeight(), 25);
    EXPECT_TRUE(made->hasXData("TARVEX"));
    made.close();

    ADS_LINECLASS unset;
    // The end point is left unset. Make() tells that apart from a point at the origin and refuses,
    // where a default of (0, 0, 0) would draw a line without length.
    unset.m_start = {0, 0, 0};
    EXPECT_TRUE(unset.Make().isNull());
    EXPECT_TRUE(unset.GetId().isNull());
    ADS_CIRCLECLASS noRadius;
    noRadius.m_center = {0, 0, 0};
    EXPECT_TRUE(noRadius.Make().isNull());
    LINECLASS badColour({0, 0, 0}, {1, 0, 0});
    // Colour indexes end at 256, so 300 is refused; the two points are valid, and the colour alone
    // causes the null id.
    badColour.m_color = 300;
    EXPECT_TRUE(badColour.Make().isNull());
}

TEST(ADS_BASECLASS, UserCoordinatesAndAnglesBecomeWorldOnes)
{
    TestDrawing d;
    // UCS: origin (100,0), X along world Y (a quarter turn about Z).
    host::editor::editor().setUcs(
        host::geom::Matrix3d::alignCoordSys({100, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}));
    // The end point (10, 0, 0) lies 10 along the user X axis, which is world Y: (100, 0) + 10 x
    // (0, 1) = (100, 10).
    LINECLASS line({0, 0, 0}, {10, 0, 0});
    db::ObjectPtr<db::Line> l(line.Make());
    ASSERT_TRUE(l);
    expectNearPoint(l->start(), {100, 0, 0});
    expectNearPoint(l->end(), {100, 10, 0});
    l.close();

    ADS_ARCCLASS arc;
    arc.m_center = {0, 0, 0};
    arc.m_radius = 5;
    arc.m_startAngle = 0.0;
    // Angles are turned like points: the quarter turn adds pi/2 to both, so 0 to pi/2 becomes pi/2
    // to pi.
    arc.m_endAngle = M_PI / 2;
    db::ObjectPtr<db::Arc> a(arc.Make());
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->startAngle(), M_PI / 2, 1e-12);
    EXPECT_NEAR(a->endAngle(), M_PI, 1e-12);
    a.close();

    ADS_TEXTCLASS text;
    text.m_position = {1, 0, 0};
    text.m_text = "DN 50";
    // A rotation of 0 means along the user X axis and so becomes pi/2 in the world.
    text.m_rotation = 0.0;
    db::ObjectPtr<db::Text> t(text.Make());
    ASSERT_TRUE(t);
    expectNearPoint(t->position(), {100, 1, 0});
    EXPECT_NEAR(t->rotation(), M_PI / 2, 1e-12);
    EXPECT_EQ(t->textString(), "DN 50");
}

TEST(ADS_INSERTCLASS, ChangesAnAttributeAndTheExtendedDataOfAReference)
{
    TestDrawing d;
    auto record = new db::BlockTableRecord();
    ASSERT_TRUE(record->setName("KASTEN"));
    ObjectId block = BlockDefEinfuegen(record);
    {
        // The attribute definition goes in, and the block is closed, before the reference is made,
        // because the reference takes its attributes from the definition.
        db::ObjectPtr<db::BlockTableRecord> rec(block, db::OpenMode::ForWrite);
        ASSERT_TRUE(rec->appendEntity(
            std::make_unique<db::AttributeDefinition>(Point3d(0, 0, 0), "", "TYP", "", 2.5)));
    }
    ADS_INSERTCLASS make("", "KASTEN", "KAESTEN", {5, 5, 0}, 2, 2, 2, 0.0);
    RESBUFCLASS first;
    first.Add(1001, "TARVEX");
    first.Add(1000, "alt");
    ObjectId ref = make.Make(&first);
    ASSERT_FALSE(ref.isNull());

    ADS_INSERTCLASS edit(ref);
    // The tag was defined as "TYP"; the lower-case name has to find it too.
    edit.SetAttname("typ");
    edit.SetAttstring("VV_A06");
    EXPECT_TRUE(edit.ModifyAttribute());
    RESBUFCLASS record2;
    record2.Add(1001, "TARVEX");
    record2.Add(1002, "{");
    record2.Add(1000, "Tarvex");
    record2.Add(1002, "}");
    record2.Add(1070, 0);
    // The new data replaces the old list and is not added to it: the comparison below would fail
    // if "alt" were still there.
    EXPECT_TRUE(edit.ModifyHeader(record2));

    db::ObjectPtr<db::BlockReference> br(ref);
    ASSERT_TRUE(br);
    // Changing the attribute and the data must leave the placement alone.
    EXPECT_EQ(br->position(), Point3d(5, 5, 0));
    RESBUFCLASS back;
    back.FromResultBuffer(br->xData("TARVEX"));
    EXPECT_EQ(back.Items(), record2.Items());
    db::ObjectPtr<db::Attribute> att(br->attributeIds().at(0));
    EXPECT_EQ(att->textString(), "VV_A06");

    edit.SetAttname("FEHLT");
    // An unknown tag is reported as false, and no attribute is created for it.
    EXPECT_FALSE(edit.ModifyAttribute());
}
