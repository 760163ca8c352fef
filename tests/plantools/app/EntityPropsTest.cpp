// Tests of taking a picked entity's drawing properties as the current ones.
#include "plantools/app/EntityProps.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Checks that the properties of a picked entity become the drawing's current settings, read back
// through the host's system variables. One line carries its own colour and lineweight, the other
// takes them from its layer. The steps build on each other: each call starts from the settings the
// one before left, which is how the test sees that a value was left alone.
class EntityPropsTest : public StoreHostFixture {
protected:
    EntityPropsTest() : StoreHostFixture("tvx_entityprops") {}
};

} // namespace

TEST_F(EntityPropsTest, ThePickedEntitysPropertiesBecomeTheCurrentOnes)
{
    using namespace host::db;
    Database* db = workingDatabase();
    ASSERT_TRUE(tvxFrameworkManager::instance().setLayerMgrActive(false).ok());
    auto line = std::make_unique<Line>(Point3d(0, 0, 0), Point3d(100, 0, 0));
    ASSERT_TRUE(line->setLayer("0").ok());
    ASSERT_TRUE(line->setColorIndex(3).ok());
    ASSERT_TRUE(line->setLineWeight(35).ok());
    // Opened for writing to append both lines and closed by hand before the call under test, so
    // model space is not still held for writing when the properties are applied.
    ObjectPtr<BlockTableRecord> model(db->modelSpaceId(), OpenMode::ForWrite);
    const auto own = model->appendEntity(std::move(line));
    ASSERT_TRUE(own.ok());
    // Nothing is set on this line, so it keeps the defaults of a new entity.
    const auto byLayer =
        model->appendEntity(std::make_unique<Line>(Point3d(0, 10, 0), Point3d(100, 10, 0)));
    ASSERT_TRUE(byLayer.ok());
    model.close();
    // Upper case makes the comparison independent of how the host spells a name such as ByLayer.
    auto current = [](const char* name) {
        GETSETVAR v(name, RTSTR, 0, 0);
        std::string text = v.getString().str();
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    // Lineweights count hundredths of a millimetre, so 35 is 0.35 mm.
    auto weight = [] {
        GETSETVAR v("CELWEIGHT", RTSHORT, 0, 0);
        return v.getInt();
    };

    ASSERT_TRUE(plantools::app::applyEntityPropsAsCurrent(*own));
    EXPECT_EQ(current("CECOLOR"), "3");
    EXPECT_EQ(current("CLAYER"), "0");
    EXPECT_EQ(weight(), 35);
    // By layer: colour number 256 and linetype BYLAYER; the lineweight stays as it was.
    ASSERT_TRUE(plantools::app::applyEntityPropsAsCurrent(*byLayer));
    EXPECT_EQ(current("CECOLOR"), "256");
    EXPECT_EQ(current("CELTYPE"), "BYLAYER");
    EXPECT_EQ(weight(), 35);
    // Nothing to read: nothing changes.
    EXPECT_FALSE(plantools::app::applyEntityPropsAsCurrent(ObjectId()));
    // Still the value from the second line, so the refused call did not touch it.
    EXPECT_EQ(current("CECOLOR"), "256");
}
