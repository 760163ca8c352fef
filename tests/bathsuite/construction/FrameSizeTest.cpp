// The measures a wall's frame is counted from: each that is no number or lies beyond the bound
// either way refuses the frame and is named with the limit; measures within it, negative ones
// included, build.
#include "bathsuite/construction/CIwKonstruktion.h"
#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/CVorwand.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>

using namespace bathsuite;
using namespace bathsuite::construction;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Comparisons with NaN are false, so a check that only asks whether a value is above or below the
// limit would let it through; the tables below therefore include it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A pre-wall of 1500 x 1400 x 150 with one window, as the dialog builds it.
void makePreWall(walls::CVorwand& wall)
{
    // The result is a wall that is accepted as it stands, so a test that changes one measure knows
    // which one caused a refusal. The start extension is negative on purpose, as such values are
    // valid.
    wall.wallType = 0;
    wall.claddingThickness = 12.5;
    wall.length = wall.fullLength = 1500;
    wall.depth = 150;
    wall.height1 = wall.height2 = 1400;
    wall.startExtension = -20;
    // The opening measures in the table write to openings[0], so there has to be one.
    wall.openings.push_back({300, 400, 600, 500});
}

// Gives the text of the refusal, which is empty when the frame may be built. The floor build-up is
// an argument of its own because it is not a field of the wall.
std::string refusalOf(walls::CInstwand& wall, double floorBuildUp = 50)
{
    return frameSizeRefusal(wall, floorBuildUp).str();
}

TEST(FrameSize, EveryMeasureBeyondTheBoundOrNoNumberIsNamedWithTheLimit)
{
    using Set = std::function<void(walls::CVorwand&, double&, double)>;
    // Each setter gets both the wall and the floor build-up and changes just one of them, so a
    // single table covers the wall's fields and the separate argument. The names are those the
    // message must show to the user.
    const struct {
        const char* name;
        Set set;
    } measures[] = {
        {"Fußbodenaufbau", [](walls::CVorwand&, double& floor, double v) { floor = v; }},
        {"Beplankung", [](walls::CVorwand& w, double&, double v) { w.claddingThickness = v; }},
        {"Länge", [](walls::CVorwand& w, double&, double v) { w.length = v; }},
        {"Gesamtlänge", [](walls::CVorwand& w, double&, double v) { w.fullLength = v; }},
        {"Tiefe", [](walls::CVorwand& w, double&, double v) { w.depth = v; }},
        {"Höhe 2", [](walls::CVorwand& w, double&, double v) { w.height2 = v; }},
        {"Höhe 4", [](walls::CVorwand& w, double&, double v) { w.height4 = v; }},
        {"Aufkantung", [](walls::CVorwand& w, double&, double v) { w.topRise = v; }},
        {"Endverlängerung", [](walls::CVorwand& w, double&, double v) { w.endExtension = v; }},
        {"Öffnungsbreite", [](walls::CVorwand& w, double&, double v) { w.openings[0].width = v; }},
        {"Öffnung Z", [](walls::CVorwand& w, double&, double v) { w.openings[0].z = v; }},
    };
    for (const auto& m : measures) {
        // The values just outside, 100000.001 and -100000.001, pin the limit itself; the others
        // stand for wildly wrong input and for values that are no number.
        for (double v : {kNaN, kInf, -kInf, 1e300, -1e300, 2.0e9, 100000.001, -100000.001}) {
            SCOPED_TRACE(testing::Message() << m.name << " " << v);
            // Wall and floor are made anew for each value, so no bad measure is carried over into
            // the next round.
            walls::CVorwand wall;
            makePreWall(wall);
            double floor = 50;
            m.set(wall, floor, v);
            const std::string refusal = refusalOf(wall, floor);
            // The text before the name and the blank after it make sure that the whole name is
            // matched and not just part of a longer one.
            EXPECT_NE(refusal.find(std::string("Konstruktion: ") + m.name + " "), std::string::npos)
                << refusal;
            EXPECT_NE(refusal.find("liegt nicht zwischen -100000 und 100000 mm."),
                      std::string::npos)
                << refusal;
        }
        // At the bound, either way, the frame is built: a negative extension or floor build-up
        // is a measure like any other.
        for (double v : {100000.0, -100000.0, -20.0, 0.0}) {
            SCOPED_TRACE(testing::Message() << m.name << " " << v);
            walls::CVorwand wall;
            makePreWall(wall);
            double floor = 50;
            m.set(wall, floor, v);
            // Only the size is judged here: even an opening width of -100000 passes, so other
            // rules for a measure cannot rely on this check.
            EXPECT_EQ(refusalOf(wall, floor), "");
        }
    }
}

// A corner wall is measured by its height and sides rather than by length and depth, so it has its
// own names in the message. The setters need no capture and fit plain function pointers.
TEST(FrameSize, ACornerWallIsHeldToTheBoundByItsSidesAndHeight)
{
    const struct {
        const char* name;
        void (*set)(walls::CEcke&, double);
    } measures[] = {
        {"Höhe", [](walls::CEcke& e, double v) { e.height = v; }},
        {"Seite a", [](walls::CEcke& e, double v) { e.a = v; }},
        {"Seite c", [](walls::CEcke& e, double v) { e.c = v; }},
    };
    for (const auto& m : measures)
        for (double v : {kNaN, kInf, 1e300, -1e300}) {
            SCOPED_TRACE(testing::Message() << m.name << " " << v);
            walls::CEcke corner;
            corner.wallType = 5;
            corner.claddingThickness = 12.5;
            corner.height = 2000;
            corner.a = corner.b = 800;
            // About the hypotenuse over two sides of 800, which is 1131.4.
            corner.c = 1131;
            // The untouched corner must be accepted first; otherwise the refusal below might come
            // from something other than the measure just set.
            EXPECT_EQ(refusalOf(corner), "");
            m.set(corner, v);
            EXPECT_NE(refusalOf(corner).find(std::string("Konstruktion: ") + m.name + " "),
                      std::string::npos)
                << refusalOf(corner);
        }
}

// The corner's body as drawn: a wall standing 2000 high at the given floor height, in a
// drawing without storeys.
TEST(FrameSize, ACornerWallFarAboveItsStoreyIsRefused)
{
    // Only the first entry spells out the pair type, and the others take theirs from it. At 50000
    // the top lies at 52000, still within the bound, while 1e9 is far outside it in either
    // direction.
    for (const auto& [floor, refused] :
         {std::pair{0.0, false}, {50000.0, false}, {1e9, true}, {-1e9, true}, {kNaN, true}}) {
        SCOPED_TRACE(floor);
        walls::CEcke corner;
        corner.wallType = 5;
        corner.claddingThickness = 12.5;
        corner.height = 2000;
        corner.a = corner.b = 800;
        corner.c = 1131;
        // Three vertices at the floor and three 2000 above it, all at x = y = 0, because only
        // their heights matter here. With NaN as the floor, the upper three are NaN too.
        for (const double z : {floor, floor, floor, floor + 2000, floor + 2000, floor + 2000})
            corner.net.addVertex(host::geom::Point3d(0, 0, z));
        // Height and sides are all within the bound, so a refusal can only come from the vertices.
        const std::string refusal = refusalOf(corner);
        // One comparison serves both outcomes: the message must be there exactly when the row says
        // refused.
        EXPECT_EQ(refusal.find("Konstruktion: Eckpunkt über dem Geschoss ") != std::string::npos,
                  refused)
            << refusal;
    }
}

} // namespace
