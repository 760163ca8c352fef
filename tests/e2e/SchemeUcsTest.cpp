// A scheme drawn at a lower left corner the user shows ("Einfuegepunkt") under a user coordinate
// system stands in that system: storeys up its Y axis, strands along its X axis, every line,
// block and text of it. Without a corner it stands at the generator's own place in the world.
//
// The heating scheme of the scheme generator's sweep: five storeys of 2750 from the framework,
// one strand, a radiator on the first storey's right side. Drawn at the generator's place (lower
// left corner 2000,1500), the radiator stands at 4212.5,1700, its flow runs from 3112.5,1575 to
// 4792.5,1575 and the strand's label stands at 2162.5,15350: from the corner 2212.5,200,
// 1112.5,75 to 2792.5,75 and 162.5,13850.
#include "tests/e2e/DialogSweep.h"

#include "platform/host/geom/Matrix3d.h"

#include <cmath>
#include <numbers>
#include <sstream>

namespace scheme_ucs {
namespace {

using dialog_sweep::blocksDrawn;
using dialog_sweep::expectAt;
using dialog_sweep::linesDrawn;
using dialog_sweep::SweepDrawing;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

constexpr double kQuarter = std::numbers::pi / 2;

// The heating scheme with its radiator, drawn after `before`; `corner` shown when not empty.
std::string heatingScheme(const std::string& before, const std::string& corner)
{
    const std::string draw =
        corner.empty()
            ? "#dialog DlgSchemeGenerator | Zeichnen\n"
            : "#dialog DlgSchemeGenerator | Einfuegepunkt=1 | Zeichnen\n" + corner + "\n";
    return before +
           "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n#desktop press bnSchemaAssistentH\n#wait 200\n"
           "#dialog DlgSgSymbols | Seite=Heizflächen | -\n"
           "#dialog DlgSchemeGenerator | @drag=Symbol5000>585,606 | -\n#dialog Heizkörper | OK\n"
           "#msgbox YES\n" +
           draw;
}

SweepDrawing drawn(const std::string& script, const std::string& name)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const std::filesystem::path out = folder / "scheme.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
    SweepDrawing drawing = dialog_sweep::readSweep(out);
    EXPECT_TRUE(drawing.read) << out;
    if (drawing.read)
        e2e::checkDrawingAndPicture(out, "scheme-ucs-" + name + ".png");
    return drawing;
}

const dialog_sweep::SweepBlock* single(const SweepDrawing& d, const std::string& name)
{
    const auto found = d.named(name);
    EXPECT_EQ(found.size(), 1u) << name << "\n" << blocksDrawn(d);
    return found.size() == 1 ? found[0] : nullptr;
}

// How far apart two angles are, whole turns aside.
double angleGap(double a, double b)
{
    const double d = std::remainder(a - b, 2 * std::numbers::pi);
    return std::abs(d);
}

// Under "AlignUcs 0,0 90" (the user's X axis along the world's Y, the user's Y along the world's
// -X) the corner 1000,500: the radiator at 1000 + 2212.5, 500 + 200 in the user's system, world
// -700,3212.5, turned 90 degrees; the flow from world -575,2112.5 to -575,3792.5; the label at
// user 1162.5,14350, world -14350,1162.5.
TEST(SchemeUnderAUserSystem, ACornerShownInATurnedSystemTurnsTheWholeSchemeWithIt)
{
    const SweepDrawing d = drawn(heatingScheme("AlignUcs\n0,0\n90\n", "1000,500"), "quarter");
    ASSERT_TRUE(d.read);
    if (const auto* radiator = single(d, "V_HK_0500_1000_100_HGU")) {
        expectAt(radiator->at, {-700, 3212.5, 0}, "the radiator");
        EXPECT_LT(angleGap(radiator->rotation, kQuarter), 1e-9);
    }
    EXPECT_TRUE(d.hasLine({-575, 2112.5, 0}, {-575, 3792.5, 0}, "_VL")) << linesDrawn(d);
    if (const auto* label = single(d, "Heizung_Strang")) {
        expectAt(label->at, {-14350, 1162.5, 0}, "the strand's label");
        EXPECT_LT(angleGap(label->rotation, kQuarter), 1e-9);
    }
}

// The same corner 1000,500 shown in the world and under "AlignUcs 20000,6000 -30": every line,
// block and text of the second scheme is the first's moved by the system, none left behind.
TEST(SchemeUnderAUserSystem, ACornerShownUnderTheSweepsSystemGivesTheWorldSchemeMovedByIt)
{
    const SweepDrawing world = drawn(heatingScheme("", "1000,500"), "world");
    const SweepDrawing turned =
        drawn(heatingScheme("AlignUcs\n20000,6000\n-30\n", "1000,500"), "turned");
    ASSERT_TRUE(world.read && turned.read);
    const double turn = -30 * std::numbers::pi / 180;
    const Matrix3d system = Matrix3d::translation(Vector3d(20000, 6000, 0)) *
                            Matrix3d::rotation(turn, Vector3d::kZAxis);

    // By hand: the radiator at user 3212.5,700 lies at world
    // 20000 + 3212.5 cos30 + 700 sin30, 6000 - 3212.5 sin30 + 700 cos30.
    const double c = std::cos(std::numbers::pi / 6);
    const double s = 0.5;
    if (const auto* radiator = single(turned, "V_HK_0500_1000_100_HGU")) {
        expectAt(radiator->at, {20000 + 3212.5 * c + 700 * s, 6000 - 3212.5 * s + 700 * c, 0},
                 "the radiator");
        EXPECT_LT(angleGap(radiator->rotation, turn), 1e-9);
    }

    ASSERT_EQ(turned.lines.size(), world.lines.size()) << linesDrawn(turned);
    ASSERT_EQ(turned.blocks.size(), world.blocks.size()) << blocksDrawn(turned);
    ASSERT_EQ(turned.texts.size(), world.texts.size());
    std::ostringstream missing;
    for (const auto& line : world.lines) {
        const Point3d a = line.start.transformedBy(system);
        const Point3d b = line.end.transformedBy(system);
        if (!turned.hasLine(a, b, line.layer))
            missing << "line " << line.layer << " " << a.x << "," << a.y << " - " << b.x << ","
                    << b.y << "\n";
    }
    for (const auto& block : world.blocks) {
        const Point3d at = block.at.transformedBy(system);
        bool found = false;
        for (const auto& other : turned.blocks)
            found = found || (other.name == block.name && other.at.distanceTo(at) < 0.05 &&
                              angleGap(other.rotation, block.rotation + turn) < 1e-6);
        if (!found)
            missing << "block " << block.name << " " << at.x << "," << at.y << "\n";
    }
    for (const auto& text : world.texts) {
        const Point3d at = text.at.transformedBy(system);
        bool found = false;
        for (const auto& other : turned.texts)
            found = found || (other.text == text.text && other.at.distanceTo(at) < 0.05);
        if (!found)
            missing << "text " << text.text << " " << at.x << "," << at.y << "\n";
    }
    EXPECT_EQ(missing.str(), "");
}

// Drawn at a corner under "AlignUcs 0,0 90" and drawn again from the generator opened anew,
// without showing a corner: the second draw finds the turned scheme, erases it whole and draws it
// at the kept corner in the same system: one radiator, at world -700,3212.5 turned 90 degrees,
// and no more lines than one draw makes.
TEST(SchemeUnderAUserSystem, DrawnAgainTheTurnedSchemeReplacesItselfAtItsCorner)
{
    const std::string once = heatingScheme("AlignUcs\n0,0\n90\n", "1000,500");
    const SweepDrawing first = drawn(once, "drawn-once");
    const SweepDrawing again =
        drawn(once + "#desktop press bnSchemaAssistentH\n#wait 200\n#msgbox YES\n"
                     "#dialog DlgSchemeGenerator | Einfuegepunkt=0 | Zeichnen\n",
              "drawn-again");
    ASSERT_TRUE(first.read && again.read);
    EXPECT_EQ(again.lines.size(), first.lines.size()) << linesDrawn(again);
    EXPECT_EQ(again.blocks.size(), first.blocks.size()) << blocksDrawn(again);
    if (const auto* radiator = single(again, "V_HK_0500_1000_100_HGU")) {
        expectAt(radiator->at, {-700, 3212.5, 0}, "the radiator");
        EXPECT_LT(angleGap(radiator->rotation, kQuarter), 1e-9);
    }
}

// Without a corner the scheme stands at the generator's place in the world whatever system is
// current: the radiator at 4212.5,1700, square to the world.
TEST(SchemeUnderAUserSystem, WithoutACornerTheSchemeStaysAtItsWorldPlace)
{
    const SweepDrawing d = drawn(heatingScheme("AlignUcs\n20000,6000\n-30\n", ""), "own-place");
    ASSERT_TRUE(d.read);
    if (const auto* radiator = single(d, "V_HK_0500_1000_100_HGU")) {
        expectAt(radiator->at, {4212.5, 1700, 0}, "the radiator");
        EXPECT_LT(angleGap(radiator->rotation, 0), 1e-9);
    }
    EXPECT_TRUE(d.hasLine({3112.5, 1575, 0}, {4792.5, 1575, 0}, "_VL")) << linesDrawn(d);
}

} // namespace
} // namespace scheme_ucs
