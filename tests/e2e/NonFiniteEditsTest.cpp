// Values near a double's limit typed into the host's edits and the suite's commands, palettes and
// settings by a new user: what a double can hold is drawn, each value worked out by hand; what it
// cannot is refused with a message, and the drawing saved after the refusal is the one saved
// before it. No run saves a number that is no finite number.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/DrawingObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::BlockTableRecord;
using host::db::Database;
using host::db::Entity;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// Every group of a real number in the text is a finite number, read strictly.
std::vector<std::string> nonFiniteLines(const std::string& text)
{
    std::vector<std::string> bad;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line =
            text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        std::string lower;
        for (char c : line)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos)
            if (line.find_first_not_of(" +-.0123456789eEnNaAiIfF") == std::string::npos)
                bad.push_back(line);
    }
    return bad;
}

// What the drawing shows: its blocks, its entities and its view. A refused command leaves them as
// they were; a module's first command may add its settings and registered names all the same.
std::string drawn(const fs::path& path)
{
    const std::string text = e2e::readText(path);
    const auto part = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at == std::string::npos)
            return std::string();
        return text.substr(at, text.find(to, at) - at);
    };
    return part("  2\n*Active\n", "ENDTAB") + part("  2\nBLOCKS\n", "ENDSEC") +
           part("  2\nENTITIES\n", "ENDSEC");
}

std::vector<const Entity*> modelSpace(const Database& db)
{
    std::vector<const Entity*> out;
    const auto* space = host::db::cast<BlockTableRecord>(db.modelSpaceId().object());
    for (ObjectId id : space->entityIds())
        out.push_back(host::db::cast<Entity>(id.object()));
    return out;
}

// One run of a new user: `setup` draws, the drawing is saved, then `edit` is typed; the drawing
// is saved again at the end.
struct EditRun {
    e2e::TempFolder folder;
    e2e::TempFolder home;
    fs::path before = folder / "before.dxf";
    fs::path after = folder / "after.dxf";
    e2e::CadhostResult result;
    std::unique_ptr<Database> drawing;

    EditRun(const std::string& setup, const std::string& edit)
    {
        result = e2e::runCadhostFresh(folder, home.path(),
                                      setup + "#save " + before.string() + "\n" + edit,
                                      {"-o", after.string()});
        std::printf("%.1f s, %ld MB peak\n", result.seconds, result.peakKilobytes / 1024);
        EXPECT_TRUE(fs::exists(after)) << result.transcript << result.errors;
        EXPECT_EQ(nonFiniteLines(e2e::readText(after)), std::vector<std::string>{});
        EXPECT_EQ(e2e::independentCheck(after), "");
        drawing = e2e::readDrawing(after);
    }
    // The edit was refused: the run ended with `status` (a refused command fails it, a palette's
    // refusal says so), the message came, what the drawing shows is as before.
    void expectRefused(const std::string& message, int status = 1) const
    {
        EXPECT_EQ(result.status, status) << result.transcript;
        EXPECT_TRUE(result.hasLine(message)) << result.transcript;
        EXPECT_EQ(drawn(after), drawn(before));
        EXPECT_NE(drawn(after), "");
    }
};

void expectNear(const Point3d& actual, const Point3d& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

// 1e308 degrees are 296 degrees and whole turns (1e308 = 360 k + 296, worked out on the integer
// the double is): the line from 0,0 to 10,0 ends at 10 (cos 296, sin 296) = (4.3837, -8.9879).
TEST(NonFiniteEdits, RotateByTheLargestAnglesTurnsByWhatIsLeftOfTheTurns)
{
    EditRun run("LINE\n0,0\n10,0\n\n", "ROTATE\nL\n\n0,0\n1e308\n");
    ASSERT_EQ(run.result.status, 0) << run.result.transcript;
    ASSERT_TRUE(run.drawing);
    const auto entities = modelSpace(*run.drawing);
    ASSERT_EQ(entities.size(), 1u);
    const auto* line = host::db::cast<host::db::Line>(entities[0]);
    ASSERT_NE(line, nullptr);
    expectNear(line->start(), Point3d(0, 0, 0), 1e-12);
    expectNear(line->end(), Point3d(4.383711467890774, -8.98794046299167, 0), 1e-9);
}

// A block whose attribute stands at its base point, inserted at 5,5 scaled 1e300: the attribute
// stands at 5,5, 2.5e300 high, upright; the reference scaled 1e300. Scaled again by 1e300 the
// reference's scale would be 1e600: refused.
TEST(NonFiniteEdits, InsertAtAHugeScaleKeepsTheAttributeAndAFurtherScaleIsRefused)
{
    EditRun run("ATTDEF\n\nNR\nNummer\n7\n0,0\n2.5\n0\nLINE\n0,0\n10,0\n\n"
                "BLOCK\nMARKE\n0,0\nALL\n\nINSERT\nMARKE\n5,5\n1e300\n\n0\n\n",
                "SCALE\nL\n\n0,0\n1e300\n");
    run.expectRefused("would lie or scale beyond a double's range");
    ASSERT_TRUE(run.drawing);
    const auto entities = modelSpace(*run.drawing);
    ASSERT_EQ(entities.size(), 1u);
    const auto* reference = host::db::cast<host::db::BlockReference>(entities[0]);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->position(), Point3d(5, 5, 0));
    EXPECT_EQ(reference->scaleFactors().sx, 1e300);
    ASSERT_EQ(reference->attributeIds().size(), 1u);
    const auto* attribute =
        host::db::cast<host::db::Attribute>(reference->attributeIds()[0].object());
    EXPECT_EQ(attribute->textString(), "7");
    expectNear(attribute->position(), Point3d(5, 5, 0), 1e-9);
    EXPECT_EQ(attribute->height(), 2.5e300);
    EXPECT_EQ(attribute->normal(), Vector3d::kZAxis);
}

// An ellipse of major axis 10 scaled by 1e300 has the axis 1e301 and stays in the plan; scaled
// again it would not fit a double: refused.
TEST(NonFiniteEdits, ScaleOfAnEllipseKeepsItsPlaneAndRefusesOverflow)
{
    EditRun run("ELLIPSE\nC\n0,0\n10,0\n3\nSCALE\nL\n\n0,0\n1e300\n", "SCALE\nL\n\n0,0\n1e300\n");
    run.expectRefused("Cannot scale a ELLIPSE: the ELLIPSE would hold a number beyond a "
                      "double's range");
    ASSERT_TRUE(run.drawing);
    const auto entities = modelSpace(*run.drawing);
    ASSERT_EQ(entities.size(), 1u);
    const auto* ellipse = host::db::cast<host::db::Ellipse>(entities[0]);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->normal(), Vector3d::kZAxis);
    const Vector3d axis = ellipse->majorAxis();
    expectNear(Point3d(axis.x, axis.y, axis.z), Point3d(1e301, 0, 0), 1e286);
    EXPECT_NEAR(ellipse->radiusRatio(), 0.3, 1e-12);
}

// ARC through points of 1e150 and 1e300: the circle through (0,0), (1e150,1e150), (1e150,-1e150)
// has its centre at (1e150,0) and radius 1e150, the arc runs from 270 to 180 degrees through 90;
// through (0,0), (1e300,1e300), (2e300,0) the centre is (1e300,0), radius 1e300, 0 to 180
// degrees. Points 2e308 apart are refused.
TEST(NonFiniteEdits, ArcThroughFarPointsIsDrawnOrRefused)
{
    EditRun run("ARC\n0,0\n1e150,1e150\n1e150,-1e150\nARC\n0,0\n1e300,1e300\n2e300,0\n",
                "ARC\n-1e308,0\n0,1e308\n1e308,0\n");
    run.expectRefused("The points lie further apart than a number holds: no arc.");
    ASSERT_TRUE(run.drawing);
    const auto entities = modelSpace(*run.drawing);
    ASSERT_EQ(entities.size(), 2u);
    const double quarter = M_PI / 2;
    struct Expected {
        Point3d centre;
        double radius, start, end;
    };
    const Expected expected[] = {{{1e150, 0, 0}, 1e150, 3 * quarter, 2 * quarter},
                                 {{1e300, 0, 0}, 1e300, 0.0, 2 * quarter}};
    for (size_t i = 0; i < 2; ++i) {
        const auto* arc = host::db::cast<host::db::Arc>(entities[i]);
        ASSERT_NE(arc, nullptr);
        expectNear(arc->center(), expected[i].centre, expected[i].radius * 1e-12);
        EXPECT_NEAR(arc->radius() / expected[i].radius, 1.0, 1e-12);
        // Angles a whole turn apart are one.
        EXPECT_NEAR(std::remainder(arc->startAngle() - expected[i].start, 2 * M_PI), 0.0, 1e-9);
        EXPECT_NEAR(std::remainder(arc->endAngle() - expected[i].end, 2 * M_PI), 0.0, 1e-9);
        EXPECT_EQ(arc->normal(), Vector3d::kZAxis);
    }
}

// A line 2e308 long has no view that shows it all: ZOOM E is refused, the view saved as it was.
TEST(NonFiniteEdits, ZoomExtentsBeyondADoubleIsRefused)
{
    EditRun run("LINE\n-1e308,0\n1e308,0\n\n", "ZOOM\nE\n");
    run.expectRefused("The view would be larger than a number holds; the view is unchanged.");
    ASSERT_TRUE(run.drawing);
    ASSERT_TRUE(run.drawing->activeView().has_value());
    EXPECT_TRUE(std::isfinite(run.drawing->activeView()->height));
}

// MOVE of two lines by 1e308, one of which would leave the range: neither moves, one step.
TEST(NonFiniteEdits, MoveOfASelectionIsAllOrNothing)
{
    EditRun run("LINE\n0,0\n10,0\n\nLINE\n0,1e308\n10,1e308\n\n", "MOVE\nALL\n\n0,0\n0,1e308\n");
    run.expectRefused("Cannot move a LINE: the LINE would hold a number beyond a double's range");
    ASSERT_TRUE(run.drawing);
    const auto entities = modelSpace(*run.drawing);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(host::db::cast<host::db::Line>(entities[0])->start(), Point3d(0, 0, 0));
    EXPECT_EQ(host::db::cast<host::db::Line>(entities[1])->start(), Point3d(0, 1e308, 0));
}

// ---- the suite ------------------------------------------------------------------------------

namespace {

const host::db::BlockReference* referenceNamed(const Database& db, const std::string& name,
                                               size_t index = 0)
{
    for (const Entity* e : modelSpace(db))
        if (const auto* reference = host::db::cast<host::db::BlockReference>(e))
            if (reference->blockName() == name && index-- == 0)
                return reference;
    return nullptr;
}

std::vector<const host::db::Line*> linesOf(const Database& db)
{
    std::vector<const host::db::Line*> lines;
    for (const Entity* e : modelSpace(db))
        if (const auto* line = host::db::cast<host::db::Line>(e))
            lines.push_back(line);
    return lines;
}

const std::string kHeatingMains = "TvxMedien\nMedium\nVL\nLEITUNG\n2000,5000\n4000,5000\n\n";

} // namespace

// A pump at 1:50 and the legend's "Symbolfaktor" 1e300: the pump's row draws it at 50 x 1e300 =
// 5e301; its circle of radius 1.5 is 1.5e302 wide and high, so the row's middle lies half of that
// below the rows' start (5000 - 500), and its text starts 500 plus half the width right of the
// corner: about 7.5e301 either way. The title stands at the corner, 5 x 50 high.
TEST(NonFiniteEdits, LegendWithAHugeSymbolFactorDrawsTheSymbolThatLarge)
{
    const std::string pump =
        (fs::path(TVX_CADHOST).parent_path() / "Data/Planungssymbole/Pumpe.dxf").string();
    EditRun run("ATTREQ\n0\nTvxMedien\nGewerk\nH\nINSERT\n" + pump + "\n8000,1000\n50\n50\n0\n",
                "#desktop DlgLegende | Symbolfaktor=1e300\nLEGENDE\nH\n10000,5000\n");
    ASSERT_EQ(run.result.status, 0) << run.result.transcript;
    ASSERT_TRUE(run.drawing);
    const auto* symbol = referenceNamed(*run.drawing, "Pumpe", 1);
    ASSERT_NE(symbol, nullptr);
    EXPECT_NEAR(symbol->scaleFactors().sx / 5e301, 1.0, 1e-12);
    EXPECT_NEAR(symbol->position().y / -7.5e301, 1.0, 1e-9);
    bool title = false, row = false;
    for (const Entity* e : modelSpace(*run.drawing))
        if (const auto* text = host::db::cast<host::db::Text>(e)) {
            if (text->textString() == "Legende Heizung") {
                title = true;
                EXPECT_EQ(text->position(), Point3d(10000, 5000, 0));
                EXPECT_NEAR(text->height(), 250, 1e-9);
            } else if (text->textString() == "Pumpe") {
                row = true;
                EXPECT_NEAR(text->position().x / 7.5e301, 1.0, 1e-9);
                EXPECT_NEAR(text->position().y / -7.5e301, 1.0, 1e-9);
                EXPECT_NEAR(text->height(), 125, 1e-9);
            }
        }
    EXPECT_TRUE(title && row) << run.result.transcript;
}

// "Breite" 1e300 at 1:50: the crossings stand at the picked points along the return pipe (90
// degrees), scaled 50 x 1e300 = 5e301. Their gaps reach far beyond the pipe, which stays whole.
TEST(NonFiniteEdits, CrossingWithAHugeWidthScalesTheSymbol)
{
    EditRun run(kHeatingMains + "TvxMedien\nMedium\nRL\nLEITUNG\n3000,4000\n3000,6000\n\n",
                "KREUZUNG\nBreite\n1e300\n3000,5500\n3000,4500\n\n");
    ASSERT_EQ(run.result.status, 0) << run.result.transcript;
    ASSERT_TRUE(run.drawing);
    for (size_t i = 0; i < 2; ++i) {
        const auto* crossing = referenceNamed(*run.drawing, "Kreuzung", i);
        ASSERT_NE(crossing, nullptr) << i;
        EXPECT_EQ(crossing->position(), Point3d(3000, i == 0 ? 5500 : 4500, 0));
        EXPECT_NEAR(crossing->scaleFactors().sx / 5e301, 1.0, 1e-12);
        EXPECT_NEAR(crossing->rotation(), M_PI / 2, 1e-12);
    }
    EXPECT_EQ(linesOf(*run.drawing).size(), 2u);
}

// "Breite" 1e308 through the palette: 50 x 1e308 overflows. KREUZUNG makes an undo step of each
// crossing it places, so the refusal takes back every pass, not only the last one.
TEST(NonFiniteEdits, CrossingWhoseWidthOverflowsIsTakenBackWithAllItsCrossings)
{
    EditRun run(kHeatingMains + "TvxMedien\nMedium\nRL\nLEITUNG\n3000,4000\n3000,6000\n\n",
                "#desktop DlgKreuzung | Breite=1e308\nKREUZUNG\n3000,5500\n3000,4500\n\n");
    run.expectRefused("would hold a number beyond a double's range");
    ASSERT_TRUE(run.drawing);
    EXPECT_EQ(referenceNamed(*run.drawing, "Kreuzung", 0), nullptr);
    EXPECT_EQ(linesOf(*run.drawing).size(), 2u);
}

// The linetype factor times the drawing's scale (50) must stay a number: 1e308 is refused in the
// dialog and the drawing's linetype scale stays as it was.
TEST(NonFiniteEdits, LinetypeFactorWhoseProductOverflowsIsRefusedInTheDialog)
{
    EditRun run("PSLTSCALE\n0\n", "#desktop DlgEinstellungen | Linientypfaktor=1e308\n");
    run.expectRefused("Der Linientypfaktor ergibt mit dem Maßstab keinen gültigen Linientypfaktor "
                      "der Zeichnung.",
                      0);
    ASSERT_TRUE(run.drawing);
    EXPECT_TRUE(std::isfinite(run.drawing->ltscale()));
}

// MASSSTAB 1e300 and -1e300: a crossing of the default width 3 is scaled 3 x MASSSTAB, 3e300 or
// -3e300, at the crossing point, along the picked vertical pipe.
TEST(NonFiniteEdits, ScaleSettingAtTheLimitsScalesTheCrossing)
{
    for (const char* scale : {"1e300", "-1e300"}) {
        SCOPED_TRACE(scale);
        EditRun run("LINE\n2000,0\n4000,0\n\nLINE\n3000,-1000\n3000,1000\n\n",
                    std::string("(tvxsetvar \"MASSSTAB\" ") + scale +
                        ")\nKREUZUNG\n3000,0\n3000,600\n\n");
        ASSERT_EQ(run.result.status, 0) << run.result.transcript;
        ASSERT_TRUE(run.drawing);
        const auto* crossing = referenceNamed(*run.drawing, "Kreuzung");
        ASSERT_NE(crossing, nullptr);
        EXPECT_EQ(crossing->position(), Point3d(3000, 0, 0));
        EXPECT_NEAR(crossing->scaleFactors().sx / (3 * std::stod(scale)), 1.0, 1e-12);
    }
}

// The valve along a help line from 3000,4000 to 3000,1e300 across the main 2000,5000 - 4000,5000:
// it stands where the two cross, 3000,5000, and breaks the main at its points 50 either side.
TEST(NonFiniteEdits, SymbolAlongAHelpLineToTheLimitStandsAtTheCrossing)
{
    EditRun run(kHeatingMains, "#desktop DlgSymbolFuncs | Hilfslinie=1\n"
                               "#desktop DlgSymbols | Symbol=Absperrventil | Einfügen\n"
                               "3000,5000\n\n3000,4000\n3000,1e300\n");
    ASSERT_EQ(run.result.status, 0) << run.result.transcript;
    ASSERT_TRUE(run.drawing);
    const auto* valve = referenceNamed(*run.drawing, "Absperrventil");
    ASSERT_NE(valve, nullptr);
    EXPECT_EQ(valve->position(), Point3d(3000, 5000, 0));
    const auto lines = linesOf(*run.drawing);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->start(), Point3d(2000, 5000, 0));
    EXPECT_EQ(lines[0]->end(), Point3d(2950, 5000, 0));
    EXPECT_EQ(lines[1]->start(), Point3d(3050, 5000, 0));
    EXPECT_EQ(lines[1]->end(), Point3d(4000, 5000, 0));
}

// A room with a corner at 1e300,1e300 would be (1e300 - 8000) x 1e300 mm, no number: the
// building manager's contour input refuses it, point by point and as a rectangle.
TEST(NonFiniteEdits, RoomContourWithACornerAtTheLimitIsRefused)
{
    for (const char* input : {"InputRoomContour\n8000,0\n1e300,0\n1e300,1e300\n8000,1e300\n\n",
                              "InputRoomRectangle\n8000,0\n1e300,1e300\n"}) {
        SCOPED_TRACE(input);
        EditRun run("", input);
        run.expectRefused(
            "Die Fläche der Kontur übersteigt den Zahlenbereich; die Kontur wird nicht erzeugt.",
            0);
    }
}

// A roof contour whose third corner stands at 1e300,1e300: its plane's normal is no number.
TEST(NonFiniteEdits, RoofContourWithACornerAtTheLimitIsRefused)
{
    EditRun run("", "#dialog CDlgContourPoint | Absolut=2750 | OK\n"
                    "#dialog CDlgContourPoint | Absolut=2750 | OK\n"
                    "#dialog CDlgContourPoint | Absolut=4000 | OK\n"
                    "InputRoofContour\n8000,0\n16000,0\n1e300,1e300\n8000,6000,0\nSchließen\n");
    run.expectRefused(
        "Die Fläche der Kontur übersteigt den Zahlenbereich; die Kontur wird nicht erzeugt.", 0);
}

// The roof assistant's flat roof and the sprinkler room contour, outlined with corners at 1e300:
// their areas, (1e300 - 8000) x 1e300 mm, are no number.
TEST(NonFiniteEdits, RoofAndSprinklerContoursAtTheLimitAreRefused)
{
    const std::string outline = "8000,0\n1e300,0\n1e300,1e300\n8000,1e300\nSchließen\n";
    {
        EditRun roof("", "DACHASSISTENT\n#dialog DachAssist | Abflussbeiwert=0.8 | "
                         "Bezeichnung=Halle | Zeichnen <\n" +
                             outline + "#dialog DachAssist | Beenden\n");
        roof.expectRefused(
            "Die Dachfläche übersteigt den Zahlenbereich; das Dach wird nicht gezeichnet.", 0);
    }
    EditRun sprinkler("", "SprinklerRoomAssist\n#dialog Sprinkler-Raumkontur | "
                          "Brandgefahrenklasse=OH2 | Zeichnen <\n" +
                              outline);
    sprinkler.expectRefused(
        "Die Raumkontur übersteigt den Zahlenbereich und wird nicht gezeichnet.", 0);
}
