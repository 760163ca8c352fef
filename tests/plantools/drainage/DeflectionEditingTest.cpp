// EDITUMLENKUNG on lines of a drawing of its own: the chamfer lengths of the forms, the angles
// taken for a deflection, a corner chamfered and turned back into a 90 degree bend, a third line
// erased only when it is the chamfer, and the selections refused.
#include "plantools/drainage/DeflectionEditing.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace db = host::db;
using P = host::geom::Point3d;

TEST(Deflection, ChamferLengthsAndAnglesOfTheForms)
{
    struct Case {
        double fitScale;
        double oneForm;
        double otherForm;
    };
    // Defaults: 181 · 0.9 / √2 ≈ 115 capped at 100; 181 · 1.1 / √2 ≈ 141 raised to 200.
    // FITSCALE 100: 100 capped, 341 · 1.1 / √2 ≈ 265.2.
    for (const Case& c : {Case{20, 100, 200}, Case{100, 100, 341 * 1.1 / std::numbers::sqrt2}}) {
        SCOPED_TRACE(c.fitScale);
        EXPECT_DOUBLE_EQ(DG::deflectionChamferLength(DG::kTwoBends45, c.fitScale, 141, 1.0),
                         c.oneForm);
        EXPECT_DOUBLE_EQ(DG::deflectionChamferLength(DG::kTwoBends45WithPipe, c.fitScale, 141, 1.0),
                         c.otherForm);
        EXPECT_DOUBLE_EQ(DG::deflectionChamferLength(DG::kTwoBends45, c.fitScale, 141, 0.001),
                         c.oneForm * 0.001);
    }
    EXPECT_NEAR(DG::deflectionChamferLength(DG::kTwoBends45WithPipe, 100, 141, 1.0), 265.2, 0.05);
    EXPECT_EQ(DG::deflectionChamferLength(DG::kBend90, 20, 141, 1.0), 0.0);
    const auto at = [](double degrees) {
        const double r = degrees * std::numbers::pi / 180;
        return host::geom::Vector3d(std::cos(r), std::sin(r), 0);
    };
    for (double degrees : {90.0, 87.0, 93.0, 94.9, 85.1})
        EXPECT_TRUE(DG::isDeflection(at(0), at(degrees))) << degrees;
    for (double degrees : {84.0, 95.1, 45.0, 180.0})
        EXPECT_FALSE(DG::isDeflection(at(0), at(degrees))) << degrees;
}

class DeflectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::editor::editor().reset();
        host::app::uiDriver().reset();
        plantools::app::settingsStore() = &store;
    }
    void TearDown() override
    {
        plantools::app::settingsStore() = nullptr;
        host::editor::editor().reset();
    }
    db::ObjectId line(const P& a, const P& b) { return ObjektEinfuegen(new db::Line(a, b)); }
    // The lines of model space as (start, end).
    std::vector<std::pair<P, P>> lines()
    {
        std::vector<std::pair<P, P>> out;
        db::ObjectPtr<db::BlockTableRecord> space(drawing.database.modelSpaceId());
        for (db::ObjectId id : space->entityIds())
            if (db::ObjectPtr<db::Line> l(id); l && !l->isErased())
                out.emplace_back(l->start(), l->end());
        return out;
    }
    bool hasLine(const P& a, const P& b)
    {
        for (const auto& [s, e] : lines())
            if ((s.isEqualTo(a) && e.isEqualTo(b)) || (s.isEqualTo(b) && e.isEqualTo(a)))
                return true;
        return false;
    }
    std::string run(const std::string& input)
    {
        auto& ed = host::editor::editor();
        ed.commandLine().paste(input);
        plantools::drainage::editUmlenkungCommand();
        ed.commandLine().flush();
        std::string out;
        for (const std::string& l : ed.commandLine().transcript())
            out += l + "\n";
        return out;
    }

    TestDrawing drawing;
    TARVEXVARS store{&drawing.database};
};

TEST_F(DeflectionTest, ACornerIsChamferedAndTurnedBackIntoANinetyDegreeBend)
{
    // In along x to the corner (1000,0), out along y.
    line(P(0, 0, 0), P(1000, 0, 0));
    line(P(1000, 0, 0), P(1000, 1000, 0));
    // A pipe of the user's crossing the window that is no chamfer of the corner.
    line(P(800, 300, 0), P(1200, 300, 0));
    // Two 45 degree bends: each line 100 short of the corner, the chamfer between. The window
    // holds only the two corner lines.
    run("850,-50\n1050,150\n1\n");
    EXPECT_TRUE(hasLine(P(0, 0, 0), P(900, 0, 0))) << run("");
    EXPECT_TRUE(hasLine(P(1000, 100, 0), P(1000, 1000, 0)));
    EXPECT_TRUE(hasLine(P(900, 0, 0), P(1000, 100, 0)));
    // With a pipe: 200 from the corner.
    store.make_set("FITSCALE", 20.0, 2);
    run("850,-50\n1050,150\n2\n");
    EXPECT_TRUE(hasLine(P(0, 0, 0), P(800, 0, 0)));
    EXPECT_TRUE(hasLine(P(1000, 200, 0), P(1000, 1000, 0)));
    EXPECT_TRUE(hasLine(P(800, 0, 0), P(1000, 200, 0)));
    EXPECT_FALSE(hasLine(P(900, 0, 0), P(1000, 100, 0))) << "the old chamfer went";
    // Back to one bend: the chamfer is the third line and goes; the lines meet at the corner.
    run("750,-50\n1050,250\n0\n");
    EXPECT_TRUE(hasLine(P(0, 0, 0), P(1000, 0, 0)));
    EXPECT_TRUE(hasLine(P(1000, 0, 0), P(1000, 1000, 0)));
    EXPECT_FALSE(hasLine(P(800, 0, 0), P(1000, 200, 0)));

    // The window takes the user's pipe as third line: it joins neither corner line, so it stays.
    const std::string said = run("850,-50\n1050,350\n0\n");
    EXPECT_TRUE(hasLine(P(800, 300, 0), P(1200, 300, 0))) << said;
    EXPECT_TRUE(hasLine(P(0, 0, 0), P(1000, 0, 0)));
    EXPECT_TRUE(hasLine(P(1000, 0, 0), P(1000, 1000, 0)));
}

TEST_F(DeflectionTest, AChamferCutShortByItsBendsIsStillTakenForTheChamfer)
{
    // The lines end where bends took them: 150 from the corner, the chamfer between the bends.
    line(P(0, 0, 0), P(850, 0, 0));
    line(P(1000, 150, 0), P(1000, 1000, 0));
    line(P(920, 20, 0), P(980, 80, 0));
    run("800,-50\n1050,200\n0\n");
    EXPECT_FALSE(hasLine(P(920, 20, 0), P(980, 80, 0)));
    EXPECT_TRUE(hasLine(P(0, 0, 0), P(1000, 0, 0)));
    EXPECT_TRUE(hasLine(P(1000, 0, 0), P(1000, 1000, 0)));
}

TEST_F(DeflectionTest, SelectionsThatAreNoDeflectionAreRefusedAndChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<std::pair<P, P>> lines;
        const char* message;
    };
    const double r = 84 * std::numbers::pi / 180;
    for (const Case& c :
         {Case{"one line", {{P(0, 0, 0), P(1000, 0, 0)}}, "Ungültige Auswahl !"},
          Case{"four lines",
               {{P(0, 0, 0), P(1000, 0, 0)},
                {P(1000, 0, 0), P(1000, 1000, 0)},
                {P(900, -100, 0), P(900, 100, 0)},
                {P(950, -100, 0), P(950, 100, 0)}},
               "Ungültige Auswahl !"},
          Case{"parallel lines",
               {{P(0, 0, 0), P(1000, 0, 0)}, {P(0, 50, 0), P(1000, 50, 0)}},
               "Gewählte Linien haben keinen gemeinsamen Schnittpunkt!"},
          Case{"84 degrees",
               {{P(0, 0, 0), P(1000, 0, 0)},
                {P(1000, 0, 0), P(1000 + 1000 * std::cos(r), 1000 * std::sin(r), 0)}},
               "Keine 90 Grad Umlenkung gewählt !"}}) {
        SCOPED_TRACE(c.name);
        TestDrawing fresh;
        for (const auto& [a, b] : c.lines)
            ObjektEinfuegen(new db::Line(a, b));
        auto& ed = host::editor::editor();
        ed.reset();
        ed.commandLine().paste("850,-150\n1050,150\n");
        plantools::drainage::editUmlenkungCommand();
        ed.commandLine().flush();
        std::string said;
        for (const std::string& l : ed.commandLine().transcript())
            said += l + "\n";
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        db::ObjectPtr<db::BlockTableRecord> space(fresh.database.modelSpaceId());
        std::size_t kept = 0;
        for (db::ObjectId id : space->entityIds())
            if (db::ObjectPtr<db::Line> l(id); l && !l->isErased())
                ++kept;
        EXPECT_EQ(kept, c.lines.size());
    }
}

} // namespace
