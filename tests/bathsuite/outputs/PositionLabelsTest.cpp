// Placing position labels: in front of the profile, aside away from the centre, pushed outwards
// past earlier labels, and never endlessly; the labels a wall's profiles get in a drawing, saved
// and read back.
#include "tests/bathsuite/walls/WallTestDrawing.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"

#include "bathsuite/outputs/PositionLabels.h"
#include "bathsuite/outputs/PositionNumbers.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLabelManager.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/Line.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace bathsuite::outputs;
using host::geom::Point3d;
using host::geom::Vector3d;

TEST(PositionLabels, ALabelStandsInFrontOfItsProfileAndAsideAwayFromTheCentre)
{
    // Looking along +Y at a wall centred on the origin: the view's horizontal axis is Z x -v,
    // world +X.
    const LabelPlacement placed = placeProfileLabels(
        Point3d(0, 0, 0), Vector3d(0, 1, 0), {Point3d(1000, 0, 500), Point3d(-1000, 0, 500)});
    ASSERT_EQ(placed.points.size(), 2u);
    EXPECT_TRUE(placed.points[0].isEqualTo(Point3d(1050, 500, 500)));
    EXPECT_TRUE(placed.points[1].isEqualTo(Point3d(-1050, 500, 500)));
    EXPECT_EQ(placed.stuck, 0);
    EXPECT_TRUE(labelCentreOf({Point3d(0, 0, 0), Point3d(800, 0, 0), Point3d(800, 0, 400)})
                    .isEqualTo(Point3d(600, 0, 200)));
}

TEST(PositionLabels, TheSecondLabelOfOneMiddleIsPushedOutwardsUntilItClearsTheFirst)
{
    const Point3d m(1000, 0, 500);
    const LabelPlacement placed = placeProfileLabels(Point3d(0, 0, 0), Vector3d(0, 1, 0), {m, m});
    ASSERT_EQ(placed.points.size(), 2u);
    // Twenty steps of 10 along the direction from the centre: 200 from the first label.
    const Vector3d outward = (m - Point3d(0, 0, 0)).normal();
    EXPECT_TRUE(placed.points[1].isEqualTo(placed.points[0] + outward * 200.0));
    EXPECT_EQ(placed.stuck, 0);
}

TEST(PositionLabels, ALabelThatNoStepCanClearStopsAtTheBound)
{
    // Both profiles in the wall's centre: there is no outward direction. And two straight
    // behind one another along the view: every step moves the label along the view only.
    const LabelPlacement atCentre = placeProfileLabels(Point3d(0, 0, 0), Vector3d(0, 1, 0),
                                                       {Point3d(0, 0, 0), Point3d(0, 0, 0)});
    EXPECT_EQ(atCentre.points.size(), 2u);
    EXPECT_EQ(atCentre.stuck, 1);
    const LabelPlacement behind = placeProfileLabels(Point3d(0, -500, 0), Vector3d(0, 1, 0),
                                                     {Point3d(0, 0, 0), Point3d(0, 0, 0)});
    EXPECT_EQ(behind.stuck, 1);
}

class ProfileLabelDrawing : public WallTestDrawing {
protected:
    ProfileLabelDrawing() : WallTestDrawing("bathsuite_profile_labels") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        // Without the module's folders the frames are found beside the shipped data.
        m_cwd = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(TVX_SOURCE_DIR) / "data/Data");
        // The settings as the module defines them (other tests of this run change them).
        bathsuite::app::defineBathsuiteVariables1(bathsuite::app::vars(), 0);
        TARVEXVARS& store = *bathsuite::app::vars();
        using bathsuite::app::kSaveAnyLevel;
        store.set("POSNR_RAHMEN", 0, kSaveAnyLevel);
        store.set("POS_FARBE_NR", 1, kSaveAnyLevel);
        store.set("POS_TXT_HOEHE", 3.5, kSaveAnyLevel);
        store.set("DIGITS_POSNR", 2, kSaveAnyLevel);
        store.set("POSNR_PREFIX", CString(), kSaveAnyLevel);
        store.set("POSNR_POSTFIX", CString(), kSaveAnyLevel);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_cwd);
        WallTestDrawing::TearDown();
    }

    // A profile of the wall: the block "Profil" is one unit along X, scaled to the length.
    host::db::ObjectId labelProfile(bathsuite::walls::CInstwand& wall, const Point3d& at,
                                    double length, const char* component = "BEFEST")
    {
        if (db().findBlock("Profil").isNull()) {
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            const host::db::ObjectId block =
                *blocks->add(std::make_unique<host::db::BlockTableRecord>("Profil"));
            host::db::ObjectPtr<host::db::BlockTableRecord> record(block,
                                                                   host::db::OpenMode::ForWrite);
            EXPECT_TRUE(record->appendEntity(
                std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0))));
        }
        const host::db::ObjectId id = addPart(wall, "S", component, "Profil");
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
        reference->setPosition(at);
        EXPECT_TRUE(reference->setScaleFactors(host::geom::Scale3d{length, 1, 1}).ok());
        return id;
    }

    static std::vector<host::db::ObjectId> labelsOf(host::db::Database& drawing)
    {
        std::vector<host::db::ObjectId> labels;
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
        for (const host::db::ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<tvxDbLabel> label(id); label.ok())
                labels.push_back(id);
        return labels;
    }

private:
    std::filesystem::path m_cwd;
};

// The wall's body is the box from (0, 0, 0) to (1000, 150, 1200): its centre by halving towards
// each vertex in turn is (398.4375, 119.53125, 1125). Seen from the front (view direction
// (0, -1, 0)) the view's horizontal axis s is Z x -v = (-1, 0, 0).
TEST_F(ProfileLabelDrawing, EachProfileOfTheWallGetsItsNumberInAFrameThatSurvivesASave)
{
    auto wall = addWall(0);
    const host::db::ObjectId low = labelProfile(*wall, Point3d(100, 0, 0), 800);
    const host::db::ObjectId high = labelProfile(*wall, Point3d(100, 0, 1000), 800);
    const host::db::ObjectId accessory = labelProfile(*wall, Point3d(100, 0, 500), 600, "BTZUB");
    ASSERT_EQ(positionComponent(), 1);
    ASSERT_EQ(positionNumberOf(low), 1);
    ASSERT_EQ(positionNumberOf(accessory), 2);

    const Vector3d front(0, -1, 0);
    keepShownMessages();
    ASSERT_EQ(labelProfilePositions(host::db::ObjectId(), *wall, front), 2) << takeShown();
    CString textLayer;
    wall->getLayerName(textLayer, "S", "TEXTE", true);

    // Middles (500, 0, 0) and (500, 0, 1000), both on the -s side of the centre: 500 towards the
    // viewer, 50 along -s; 1000 apart, so neither is pushed.
    struct Expected {
        host::db::ObjectId profile;
        Point3d attach;
        Point3d label;
    };
    const Expected expected[] = {{low, Point3d(500, 0, 0), Point3d(550, -500, 0)},
                                 {high, Point3d(500, 0, 1000), Point3d(550, -500, 1000)}};
    const auto checkLabels = [&](host::db::Database& drawing, const char* when) {
        const std::vector<host::db::ObjectId> labels = labelsOf(drawing);
        ASSERT_EQ(labels.size(), 2u) << when;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            host::db::ObjectPtr<tvxDbLabel> label(labels[i]);
            EXPECT_EQ(label->group(), "BP_Profile_Label") << when;
            EXPECT_EQ(label->kind(), 11);
            EXPECT_EQ(handleStringFromObjId(label->labelledObject()),
                      handleStringFromObjId(expected[i].profile))
                << when;
            EXPECT_TRUE(label->attachPoint().isEqualTo(expected[i].attach)) << when;
            EXPECT_TRUE(label->labelPoint().isEqualTo(expected[i].label)) << when;
            EXPECT_TRUE(label->position().isEqualTo(expected[i].label)) << when;
            EXPECT_TRUE(label->normal().isEqualTo(front)) << when;
            EXPECT_EQ(label->getVar("POSNR"), "01");
            EXPECT_EQ(label->layer(), textLayer.str()) << when;
            EXPECT_EQ(label->colorIndex(), 1);
            // Two thirds of the text height 3.5: the frame's text comes out 3.5 high.
            EXPECT_NEAR(label->extraScale(), 3.5 * 2.0 / 3.0, 1e-12);
            EXPECT_NEAR(label->scaleFactors().sx, 3.5 * 2.0 / 3.0, 1e-12) << when;
            EXPECT_EQ(label->blockName(), "PosNrCircle");
            ASSERT_EQ(label->attributeIds().size(), 1u) << when;
            host::db::ObjectPtr<host::db::Attribute> text(label->attributeIds()[0]);
            EXPECT_EQ(text->tag(), "POSNR");
            EXPECT_EQ(text->textString(), "01") << when;
            EXPECT_NEAR(text->height(), 3.5, 1e-9) << when;
            EXPECT_EQ(text->colorIndex(), 1) << when;
        }
    };
    checkLabels(db(), "drawn");

    const win::test::TempDir temp;
    auto reopened = host::dxf::test::saveAndReopen(db(), temp.path() / "labels.dxf");
    ASSERT_NE(reopened, nullptr);
    host::db::Database* before = host::db::workingDatabase();
    host::db::setWorkingDatabase(reopened.get());
    checkLabels(*reopened, "reopened");
    // Renumbering erases every label, the reopened ones too.
    EXPECT_EQ(positionComponent(), 1);
    EXPECT_TRUE(labelsOf(*reopened).empty());
    host::db::setWorkingDatabase(before);
}

TEST_F(ProfileLabelDrawing, AWallWithoutProfilesOrWithoutAFrameGetsNoLabel)
{
    auto wall = addWall(0);
    EXPECT_EQ(labelProfilePositions(host::db::ObjectId(), *wall, Vector3d(0, -1, 0)), 0);
    labelProfile(*wall, Point3d(100, 0, 0), 800);
    bathsuite::app::vars()->set("POSNR_RAHMEN", 2, bathsuite::app::kSaveAnyLevel);
    EXPECT_EQ(labelProfilePositions(host::db::ObjectId(), *wall, Vector3d(0, -1, 0)), 0);
    EXPECT_TRUE(labelsOf(db()).empty());
}

TEST(PositionLabels, BubblesOnASheetStandApartBesideTheirProfilesAndOffEveryProfile)
{
    using bathsuite::outputs::SheetBox;
    // A frame on the sheet: five verticals 1 wide, 12 apart, 40 high, and three rails across,
    // all labelled, in a view 100 x 80; a dimension band below the frame. Bubbles of radius 2.
    std::vector<SheetBox> profiles;
    for (int i = 0; i < 5; ++i)
        profiles.push_back({20.0 + 12 * i, 20, 21.0 + 12 * i, 60});
    for (double y : {20.0, 40.0, 59.0})
        profiles.push_back({20, y, 69, y + 1});
    const std::vector<SheetBox> dims{{20, 10, 69, 19}};
    const SheetBox area{0, 0, 100, 80};
    const auto placed = bathsuite::outputs::spreadBubbles(profiles, dims, area, 2.0);
    ASSERT_EQ(placed.centres.size(), profiles.size());
    EXPECT_EQ(placed.stuck, 0);
    auto distance = [](const SheetBox& b, const host::geom::Point3d& p) {
        const double dx = std::max({b.minX - p.x, 0.0, p.x - b.maxX});
        const double dy = std::max({b.minY - p.y, 0.0, p.y - b.maxY});
        return std::hypot(dx, dy);
    };
    for (std::size_t i = 0; i < placed.centres.size(); ++i) {
        const auto& c = placed.centres[i];
        for (std::size_t j = i + 1; j < placed.centres.size(); ++j)
            EXPECT_GE(c.distanceTo(placed.centres[j]), 4.0) << i << " " << j;
        for (const SheetBox& b : profiles)
            EXPECT_GE(distance(b, c), 2.0) << i;
        EXPECT_GE(distance(dims[0], c), 2.0) << i;
        // Beside its own profile: within a few radii of it.
        EXPECT_LE(distance(profiles[i], c), 12.0) << i;
        EXPECT_TRUE(c.x >= 2 && c.x <= 98 && c.y >= 2 && c.y <= 78) << i;
    }
}

// Two uprights one behind the other show one box on the sheet; reached through a turned view,
// the box of one of them comes a few 1e-13 off. The nearest places lie exactly the clearance
// off both, so the last digits decided which of the two bubbles went left: now each keeps its
// side whatever the last digits, as the boxes exactly alike place them.
TEST(PositionLabels, BubblesOfUprightsOneBehindTheOtherKeepTheirSidesWhateverTheLastDigits)
{
    using bathsuite::outputs::SheetBox;
    // The sheet's figures of a mounting plan: uprights 1.6 wide at 1:25, bubbles of radius
    // 2.333 (a text height of 3.5), a view at the sheet's own place.
    const double radius = 3.5 * 2.0 / 3.0;
    const SheetBox area{140.0, 150.0, 400.0, 370.0};
    auto layout = [&](double off) {
        std::vector<SheetBox> profiles{{209.0025, 190.0, 210.6025, 300.0},
                                       {209.0025 + off, 190.0, 210.6025 + off, 300.0},
                                       {221.0025, 190.0, 222.6025, 300.0}};
        return bathsuite::outputs::spreadBubbles(profiles, {}, area, radius);
    };
    const auto alike = layout(0.0);
    ASSERT_EQ(alike.centres.size(), 3u);
    // The two bubbles of the one box stand on either side of it.
    EXPECT_GT(alike.centres[0].x, 210.6025);
    EXPECT_LT(alike.centres[1].x, 209.0025);
    for (const double off : {4e-13, -4e-13, 1e-12, -2.3e-13, 5.7e-14}) {
        const auto shifted = layout(off);
        ASSERT_EQ(shifted.centres.size(), 3u) << off;
        EXPECT_EQ(shifted.stuck, alike.stuck) << off;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_LT(shifted.centres[i].distanceTo(alike.centres[i]), 1e-9)
                << "bubble " << i << " with the second box " << off << " off";
    }
}

// Sizes from a file far beyond the bubbles end the search at once: a view 1e300 wide, a profile
// standing at 1e300, a bubble radius of 0 or not a number, a view of no finite size. Each bubble
// still gets a place, beside its profile when nowhere else.
TEST(PositionLabels, BubblesOfViewsAndProfilesOfHugeOrNoSizeArePlacedWithoutSearchingForever)
{
    using bathsuite::outputs::SheetBox;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        SheetBox profile;
        SheetBox area;
        double radius;
        bool free; // a free place is found
    } cases[] = {
        {"view 1e300 wide", {20, 20, 21, 60}, {0, 0, 1e300, 80}, 2.0, true},
        {"profile at 1e300", {1e300, 20, 1e300, 60}, {0, 0, 100, 80}, 2.0, false},
        {"profile 1e300 long", {-1e300, 20, 1e300, 21}, {0, 0, 100, 80}, 2.0, false},
        {"radius 0", {20, 20, 21, 60}, {0, 0, 100, 80}, 0.0, false},
        {"radius nan", {20, 20, 21, 60}, {0, 0, 100, 80}, nan, false},
        {"view infinite", {20, 20, 21, 60}, {0, 0, inf, 80}, 2.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placed = bathsuite::outputs::spreadBubbles({c.profile}, {}, c.area, c.radius);
        ASSERT_EQ(placed.centres.size(), 1u);
        EXPECT_EQ(placed.stuck, c.free ? 0 : 1);
    }
}
