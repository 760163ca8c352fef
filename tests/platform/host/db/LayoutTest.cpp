// Layouts and viewports: made, cloned, made current and deleted by name; viewports with their
// view, the model-to-sheet mapping and frozen layers; all of it saved and read back.
#include "platform/host/db/LayoutManager.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Viewport.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

using namespace host::db;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

ObjectId addLayer(Database& db, const std::string& name)
{
    ObjectPtr<SymbolTable> table(db.layerTableId(), OpenMode::ForWrite);
    auto added = table->add(std::make_unique<LayerTableRecord>(name));
    return added ? *added : ObjectId();
}

ObjectId addViewport(ObjectId layout, const Vector3d& direction, ObjectId frozen)
{
    ObjectPtr<Layout> l(layout);
    ObjectPtr<BlockTableRecord> block(l->blockTableRecordId(), OpenMode::ForWrite);
    auto vp = std::make_unique<Viewport>();
    vp->setCenterPoint(Point3d(100, 100, 0));
    vp->setWidth(80);
    vp->setHeight(40);
    EXPECT_TRUE(vp->setViewDirection(direction));
    EXPECT_TRUE(vp->setViewHeight(400));
    vp->freezeLayersInViewport({frozen});
    auto added = block->appendEntity(std::move(vp));
    return added ? *added : ObjectId();
}

} // namespace

TEST(Layouts, AreMadeClonedMadeCurrentAndDeletedByName)
{
    Database db;
    EXPECT_EQ(layoutNames(db), (std::vector<std::string>{"Layout1", "Model"}));
    auto sheet = createLayout(db, "Wand 1");
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(createLayout(db, "wand 1")) << "names are compared without case";
    EXPECT_FALSE(createLayout(db, ""));
    // A new sheet has its paper viewport first, and the tab after the others.
    ASSERT_EQ(layoutViewports(*sheet).size(), 1u);
    {
        ObjectPtr<Viewport> paper(layoutViewports(*sheet).front());
        EXPECT_EQ(paper->number(), 1);
        EXPECT_DOUBLE_EQ(paper->width(), 420.0);
        ObjectPtr<Layout> l(*sheet);
        EXPECT_EQ(l->tabOrder(), 2);
    }
    const ObjectId hidden = addLayer(db, "VERSTECKT");
    const ObjectId vp = addViewport(*sheet, Vector3d(0, -1, 0), hidden);
    ASSERT_EQ(layoutViewports(*sheet), (std::vector<ObjectId>{layoutViewports(*sheet)[0], vp}));

    // Clone at tab 1: the others move up, the copy has its own viewports.
    auto copy = cloneLayout(db, *sheet, "Kopie", 1);
    ASSERT_TRUE(copy);
    EXPECT_EQ(layoutViewports(*copy).size(), 2u);
    {
        ObjectPtr<Layout> c(*copy), l1(findLayout(db, "Layout1"));
        EXPECT_EQ(c->tabOrder(), 1);
        EXPECT_EQ(l1->tabOrder(), 2);
    }

    // Current: the sheet's block becomes "*Paper_Space"; the old one gets its name.
    const ObjectId sheetBlock = ObjectPtr<Layout>(*sheet)->blockTableRecordId();
    ASSERT_TRUE(setCurrentLayout(db, "Wand 1"));
    EXPECT_EQ(currentLayoutName(db), "Wand 1");
    EXPECT_EQ(db.paperSpaceId(), sheetBlock);
    EXPECT_FALSE(setCurrentLayout(db, "Fehlt"));

    // Deleting the current sheet hands paper space to another; Model stays.
    ASSERT_TRUE(deleteLayout(db, "Wand 1"));
    EXPECT_TRUE(findLayout(db, "Wand 1").isNull());
    EXPECT_TRUE(vp.isErased());
    EXPECT_FALSE(db.paperSpaceId().isNull());
    EXPECT_FALSE(deleteLayout(db, "Model"));
    ASSERT_TRUE(deleteLayout(db, "Kopie"));
    EXPECT_FALSE(deleteLayout(db, "Layout1")) << "a drawing keeps one paper layout";
}

TEST(Viewports, MapModelSpaceOntoTheSheetAlongTheirViewDirection)
{
    Viewport vp;
    vp.setCenterPoint(Point3d(100, 50, 0));
    vp.setWidth(80);
    vp.setHeight(40);
    ASSERT_TRUE(vp.setViewHeight(400)); // 1:10
    vp.setViewCenter(Point2d(1000, 500));
    EXPECT_FALSE(vp.setViewDirection(Vector3d(0, 0, 0))) << "a zero direction is refused";
    // From the front (looking along +y), model x runs right and z up on the sheet.
    ASSERT_TRUE(vp.setViewDirection(Vector3d(0, -1, 0)));
    Point3d p(1100, 777, 700);
    p.transformBy(vp.modelToPaper());
    EXPECT_NEAR(p.x, 110, 1e-9);
    EXPECT_NEAR(p.y, 70, 1e-9);
    EXPECT_NEAR(p.z, 0, 1e-9);
    // From above, model y runs up.
    ASSERT_TRUE(vp.setViewDirection(Vector3d(0, 0, 1)));
    Point3d q(1000, 600, 123);
    q.transformBy(vp.modelToPaper());
    EXPECT_NEAR(q.x, 100, 1e-9);
    EXPECT_NEAR(q.y, 60, 1e-9);
}

TEST(Layouts, AreSavedWithTheirViewportsAndFrozenLayersForEveryReader)
{
    Database db;
    auto sheet = createLayout(db, "Montageplan");
    ASSERT_TRUE(sheet);
    const ObjectId hidden = addLayer(db, "VERSTECKT");
    const ObjectId vp = addViewport(*sheet, Vector3d(1, -1, 1), hidden);
    {
        ObjectPtr<Viewport> v(vp, OpenMode::ForWrite);
        v->setOn(false);
    }
    {
        ObjectPtr<BlockTableRecord> model(db.modelSpaceId(), OpenMode::ForWrite);
        model->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1000, 0, 0)));
    }
    ASSERT_TRUE(setCurrentLayout(db, "Montageplan"));
    const win::test::TempDir dir;
    auto back = host::dxf::test::saveAndReopen(db, dir.path() / "layouts.dxf");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(layoutNames(*back), (std::vector<std::string>{"Layout1", "Model", "Montageplan"}));
    const ObjectId read = findLayout(*back, "Montageplan");
    ASSERT_FALSE(read.isNull());
    const std::vector<ObjectId> vps = layoutViewports(read);
    ASSERT_EQ(vps.size(), 2u);
    ObjectPtr<Viewport> v(vps[1]);
    EXPECT_TRUE(v->viewDirection().isEqualTo(Vector3d(1, -1, 1)));
    EXPECT_DOUBLE_EQ(v->viewHeight(), 400);
    EXPECT_FALSE(v->isOn());
    ASSERT_EQ(v->frozenLayers().size(), 1u);
    EXPECT_EQ(v->frozenLayers().front(), back->findLayer("VERSTECKT"));
    // The current sheet is the file's paper space.
    EXPECT_EQ(ObjectPtr<Layout>(read)->blockTableRecordId(), back->paperSpaceId());
}
