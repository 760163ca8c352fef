// The pre-wall's rules: each with a wall that passes and one that fails, and the message shown.
#include "tests/TestAngles.h"
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/win/WinUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using namespace bathsuite::walls;
using namespace bathsuite::app;

namespace {

// Runs the checks of a pre-wall on shapes set just inside or just outside a limit, and compares
// the result, the text shown and, where a check changes the wall, the fields it leaves behind.
// Each case begins with a new wall filled by plainWall, so a case only sets what it is about. The
// large table goes through check(), while the other tests call checkDepth, checkPrefabrication and
// checkOpenings directly. Where text matters, takeShown is called before the check to drop older
// messages and again after it to read the new ones.
class PreWallChecks : public WallTestDrawing {
protected:
    PreWallChecks() : WallTestDrawing("bathsuite_prewall_checks") {}

    void SetUp() override
    {
        // A fatal failure inside the base SetUp only returns from that function; the macro makes
        // this one return as well, so nothing goes on with a drawing that was not set up.
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        keepShownMessages();
    }

    // A level pre-wall 3000 long, 200 deep and 1200 high below a 2500 room, both ends free,
    // clad 12 mm (whole-millimetre limits).
    static void plainWall(CVorwand& wall)
    {
        // The table rows rely on these values: a row that sets only the depth, for example, needs
        // length and heights that pass by themselves. Changing a value here can move several rows
        // across their limits.
        wall.wallType = 0;
        wall.wallKind = InstWall::VORWAND;
        wall.claddingThickness = 12.0;
        wall.roomHeight = 2500.0;
        wall.length = wall.fullLength = 3000.0;
        wall.depth = 200.0;
        // height1 and height2 are the heights at the start and the end, height3 and height4 those
        // at the kinks. All four are equal, so the top is level.
        wall.height1 = wall.height2 = wall.height3 = wall.height4 = 1200.0;
        wall.topBounded[0] = wall.topBounded[1] = wall.topBounded[2] = 0;
    }
};

// The result and the message are independent: a wall higher than the room passes and still shows a
// text, so neither may be derived from the other.
struct Row {
    const char* name;
    std::function<void(CVorwand&)> shape;
    bool passes;
    // The message text as shown; empty: no message.
    std::string message;
};

TEST_F(PreWallChecks, EachRuleWithItsMessage)
{
    // The ends are 1000 and 1200 high, so the kink must reach the higher one: 1100 is refused
    // although it lies above the start. The wall stays 3000 long, which leaves a kink at 3000 no
    // distance to the end.
    auto roof1 = [](CVorwand& w, double k1, double h3) {
        w.wallType = 1;
        w.kink1Position = k1;
        w.height1 = 1000;
        w.height2 = 1200;
        w.height3 = h3;
    };
    // With kinks at 1000 and 3000, the line from the start (1000 high) to a second kink of 2000
    // passes the first kink at 1000 + 1000 * 1000 / 3000 = 1333.3. The message rounds this up to
    // 1334, so a first kink of 1000 is too low.
    auto roof2 = [](CVorwand& w, double h3, double h4) {
        w.wallType = 2;
        w.length = w.fullLength = 4000;
        w.kink1Position = 1000;
        w.kink2Position = 3000;
        w.height1 = w.height2 = 1000;
        w.height3 = h3;
        w.height4 = h4;
    };
    // Limits include the 12 mm cladding wherever a side is free. One end against a wall gives a
    // least length of 210 + 12 = 222, so 221 fails; a mitre counts towards the length, so 5000 +
    // 30 exceeds 5024. Depth loses one cladding: 157 leaves 145 inside. Heights are shown 100
    // lower than they are compared, so 1512 appears as 1412. Two broken pre-assembly rules arrive
    // as one message with nothing between the sentences.
    const Row rows[] = {
        {"plain wall", [](CVorwand&) {}, true, ""},
        // Kinks.
        {"one kink", [&](CVorwand& w) { roof1(w, 1000, 2000); }, true, ""},
        {"kink too near the start", [&](CVorwand& w) { roof1(w, 149, 2000); }, false,
         "Der Abstand zum ersten Firstpunkt muss mindestens 150 mm betragen!"},
        {"kink at the end", [&](CVorwand& w) { roof1(w, 3000, 2000); }, false,
         "Der Abstand vom ersten Firstpunkt zum Ende der Vorwand muss mindestens 150 mm "
         "betragen!\n\nVorwände mit links und rechts unterschiedlichen Höhen erstellen Sie mit "
         "'Vorwand', nicht mit 'Dachform1'."},
        {"kink below the end", [&](CVorwand& w) { roof1(w, 1000, 1100); }, false,
         "Der Firstpunkt muss mindestens die Höhe des Anfangs bzw. des Endes der Vorwand haben."},
        {"two kinks", [&](CVorwand& w) { roof2(w, 2000, 2000); }, true, ""},
        {"two kinks as high as the ends", [&](CVorwand& w) { roof2(w, 1000, 1000); }, false,
         "Der Firstpunkt muss mindestens auf einer Seite höher als die Enden der Vorwand sein."},
        {"first kink under the line to the second", [&](CVorwand& w) { roof2(w, 1000, 2000); },
         false, "Der erste Firstpunkt muss mindestens 1334mm hoch sein."},
        // Length: 5000 + 12 per free end, 210 + 12 per free end.
        {"longest length", [](CVorwand& w) { w.length = 5024; }, true, ""},
        {"too long", [](CVorwand& w) { w.length = 5025; }, false,
         "Prüfung Konstruktionslänge teilhohe Vorwand:\n\nDie maximale Wandlänge (inkl. "
         "Schrägen) von 5024 mm ist überschritten!\n"},
        {"too long with the mitre", [](CVorwand& w) { w.length = 5000, w.endExtension = 30; },
         false,
         "Prüfung Konstruktionslänge teilhohe Vorwand:\n\nDie maximale Wandlänge (inkl. "
         "Schrägen) von 5024 mm ist überschritten!\n"},
        {"too short, one end against a wall",
         [](CVorwand& w) { w.length = 221, w.endCondition = 1; }, false,
         "Prüfung Konstruktionslänge teilhohe Vorwand:\n\nDie minimale Wandlänge (inkl. "
         "Schrägen) von 222 mm ist unterschritten!\n"},
        // Height: a Stavik pre-wall with 145 inner depth is held to c + 1500, with 146 to 5080;
        // the messages give the limits over the finished floor (the test storey's 100 mm).
        {"inner depth 145 at 1512",
         [](CVorwand& w) { w.depth = 157, w.height1 = w.height2 = 1512; }, true, ""},
        {"inner depth 145 at 1513",
         [](CVorwand& w) { w.depth = 157, w.height1 = w.height2 = 1513; }, false,
         "Prüfung Konstruktionshöhe teilhohe Vorwand:\n\nDie maximale Wandhöhe (inkl. Beplankung "
         "von OKFFB) von 1412 mm ist überschritten!\n"},
        {"inner depth 146 at 1513",
         [](CVorwand& w) { w.depth = 158, w.height1 = w.height2 = 1513; }, true, ""},
        {"too low", [](CVorwand& w) { w.height1 = w.height2 = 221; }, false,
         "Prüfung Konstruktionshöhe teilhohe Vorwand:\n\nDie minimale Wandhöhe (inkl. Beplankung "
         "von OKFFB) von 122 mm ist unterschritten!\n"},
        {"higher than the room only warns",
         [](CVorwand& w) { w.topBounded[0] = 1, w.height1 = w.height2 = 2600; }, true,
         "Prüfung Konstruktionshöhe raumhohe Vorwand:\n\nVorwand ist höher als die Raumhöhe "
         "(2500 mm)!"},
        // Depth.
        {"deepest", [](CVorwand& w) { w.depth = 512; }, true, ""},
        {"too deep", [](CVorwand& w) { w.depth = 513; }, false,
         "Konstruktionsfehler:\n\nDie maximale Wandtiefe (inkl. Beplankung) von 512 mm ist "
         "überschritten!"},
        {"too shallow", [](CVorwand& w) { w.depth = 91; }, false,
         "Konstruktionsfehler:\n\nDie minimale Wandtiefe für Installationswände (inkl. "
         "Beplankung) von 92 mm ist unterschritten!\nBitte setzen sie sich mit Talvo in "
         "Verbindung, um eine Lösung auszuarbeiten."},
        {"too shallow for pre-assembly", [](CVorwand& w) { w.depth = 156, w.prefabricated = 1; },
         false,
         "Konstruktionsfehler:\n\nDie minimale Wandtiefe für Vorwände mit Vormontage (inkl. "
         "Beplankung) von 157 mm ist unterschritten!"},
        {"half-high partition too shallow",
         [](CVorwand& w) { w.wallKind = InstWall::TRENNWAND, w.depth = 103; }, false,
         "Konstruktionsfehler:\n\nDie minimale Wandtiefe für halbhohe Raumtrenner (inkl. "
         "Beplankung) von 104 mm ist unterschritten!"},
        {"steep top too shallow",
         [](CVorwand& w) { w.depth = 150, w.crossSlope = 60 * kDeg, w.topRise = 50; }, false,
         "Konstruktionsfehler:\n\nDie Wandtiefe muss bei 60° Neigung mindestens 188 mm "
         "betragen."},
        // Pre-assembly.
        {"pre-assembly of a roof form",
         [&](CVorwand& w) { roof1(w, 1000, 2000), w.prefabricated = 1, w.depth = 200; }, false,
         "Vormontage ist nur bei der Wandform 'Vorwand' möglich."},
        {"pre-assembly with two heights",
         [](CVorwand& w) { w.prefabricated = 1, w.height2 = 1300, w.endExtension = 5; }, false,
         "Vormontage ist nicht bei unterschiedlichen Höhen möglich.Vormontage ist bei schrägem "
         "Wandanschluss nicht möglich."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new wall per row, because the checks may correct the wall they are given and a change
        // must not reach the next row.
        CVorwand wall;
        plainWall(wall);
        row.shape(wall);
        takeShown();
        EXPECT_EQ(wall.check(), row.passes);
        const std::string shown = takeShown();
        // An empty message demands that nothing at all was shown. Otherwise the text must follow
        // the \") \" that ends the prefix and be closed by a line break, so a message with words
        // added at either end does not match, while further messages beside it are allowed.
        if (row.message.empty())
            EXPECT_EQ(shown, "");
        else
            EXPECT_NE(shown.find(") " + row.message + "\n"), std::string::npos) << shown;
    }
}

// The depth of 200 is above the 188 that a 60° top needs, so the wall is corrected and not
// refused. The rise of 50 is replaced: the flat part is rounded to 142 first, and the rise then
// follows from the remaining 58, giving 58 * 1.732 = 100.46 and not exactly 100.
TEST_F(PreWallChecks, SteepCrossSlopeIsCorrected)
{
    CVorwand wall;
    plainWall(wall);
    wall.crossSlope = 60 * kDeg;
    wall.topRise = 50;
    EXPECT_TRUE(wall.checkDepth());
    // floor(200 - 100 / tan 60 + 0.5) = 142
    EXPECT_EQ(wall.flatTopDepth, 142.0);
    EXPECT_NEAR(wall.topRise, 58.0 * std::tan(60 * kDeg), 1e-9);
}

// The frame length is held against the larger limit and its height against the smaller one. In the
// first row only the length is over (5000 against 4000), in the second only the height (2300
// against 2000).
TEST_F(PreWallChecks, PreAssemblySizeIsAskedAndTheAnswerDecides)
{
    const struct {
        const char* name;
        double maxLength, maxWidth, frameLength, frameHeight;
        bool asks;
    } rows[] = {
        {"longer than the larger limit", 4000, 2500, 5000, 2000, true},
        {"higher than the smaller limit", 3000, 2000, 2400, 2300, true},
        {"within both", 3000, 2000, 2400, 1900, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        vars()->set("IW_MAX_WANDLAENGE", row.maxLength, kSaveAnyLevel);
        vars()->set("IW_MAX_WANDBREITE", row.maxWidth, kSaveAnyLevel);
        // The row within both limits runs twice as well, though no answer plays a part there.
        for (const int answer : {IDNO, IDYES}) {
            CVorwand wall;
            plainWall(wall);
            wall.prefabricated = 1;
            // Both ends free and the top free: the frame is a cladding shorter each way.
            wall.length = row.frameLength + 24;
            // The height grows by one cladding only, for the free top, while the length has two
            // for its free ends: 2012 leaves a frame height of 2000, and 5024 a length of 5000.
            wall.height1 = wall.height2 = row.frameHeight + 12;
            takeShown();
            // The answer must be waiting before the check asks. It is queued only where a question
            // is expected, so that none is left over for a later one.
            if (row.asks)
                host::app::uiDriver().queueMessageBoxAnswer(answer);
            const bool passed = wall.checkPrefabrication();
            const std::string shown = takeShown();
            if (!row.asks) {
                EXPECT_TRUE(passed);
                EXPECT_EQ(shown, "");
                continue;
            }
            // Exceeding the size is not an error in itself: yes lets the wall pass, no refuses it.
            EXPECT_EQ(passed, answer == IDYES);
            char expected[256];
            // The question repeats the limits and the frame size without cladding, for the first
            // row \"(4000x2500 mm)\" and \"5000x2000 mm\".
            std::snprintf(expected, sizeof expected,
                          "Sie haben die eingestellte maximale Wandgröße für Vormontage\n"
                          "(%.0fx%.0f mm) überschritten:  %.0fx%.0f mm.\n"
                          "Wollen Sie trotzdem fortfahren?",
                          row.maxLength, row.maxWidth, row.frameLength, row.frameHeight);
            EXPECT_NE(shown.find(expected), std::string::npos) << shown;
        }
    }
}

// In these rows the result is false as soon as an opening is removed, even if others stay, whereas
// clipping and sorting leave it true. The clipped opening would reach 700 + 900 = 1600 and is cut
// to a height of 500 below the top at 1200. Of the two close ones, the first ends at 800 and the
// next starts at 1000; the gap of 200 is under 204, so the later one goes.
TEST_F(PreWallChecks, OpeningsAreClippedFlaggedSortedOrRemoved)
{
    using Opening = CVorwand::tOpening;
    // d = 2 * 12 + 180 = 204; the level top at 1200 may be open.
    const struct {
        const char* name;
        std::vector<Opening> openings;
        bool passes;
        // The last number is openEdges: 4 for an opening standing on the floor, 8 for one reaching
        // the level top. The two zeros before it are not compared.
        std::vector<Opening> kept; // x, z, width, height, openEdges checked
        std::string message;
    } rows[] = {
        {"window", {{500, 500, 600, 400}}, true, {{500, 500, 600, 400, 0, 0, 0}}, ""},
        {"door at the floor", {{500, 0, 600, 900}}, true, {{500, 0, 600, 900, 0, 0, 4}}, ""},
        {"opening up to the level top, clipped",
         {{500, 700, 600, 900}},
         true,
         {{500, 700, 600, 500, 0, 0, 8}},
         ""},
        {"sorted by position",
         {{2000, 500, 300, 300}, {500, 500, 300, 300}},
         true,
         {{500, 500, 300, 300, 0, 0, 0}, {2000, 500, 300, 300, 0, 0, 0}},
         ""},
        {"too near the left edge",
         {{203, 500, 600, 400}},
         false,
         {},
         "Öffnung liegt zu nah am linken Rand und wird ignoriert."},
        {"too near the bottom",
         {{500, 203, 600, 400}},
         false,
         {},
         "Öffnung liegt zu nah am unteren Rand (mindestens 204 mm Abstand) und wird ignoriert."},
        {"door through the whole height, the next one still checked",
         {{500, 0, 600, 1500}, {2000, 500, 150, 300}},
         false,
         {},
         "Öffnung unterbricht die Vorwand vollständig und wird ignoriert!\n\nErstellen Sie zwei "
         "Vorwände. Jeweils eine links und rechts der Öffnung."},
        {"too small",
         {{500, 500, 199, 400}},
         false,
         {},
         "Öffnung ist zu klein (min B/H = 200/200) und wird ignoriert."},
        {"the later of two close openings goes silently",
         {{500, 500, 300, 300}, {1000, 500, 300, 300}},
         false,
         {{500, 500, 300, 300, 0, 0, 0}},
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CVorwand wall;
        plainWall(wall);
        // checkOpenings edits this list in place, so the wall gets a copy and the row keeps its
        // input.
        wall.openings = row.openings;
        takeShown();
        EXPECT_EQ(wall.checkOpenings(), row.passes);
        const std::string shown = takeShown();
        if (row.message.empty())
            EXPECT_EQ(shown, "");
        else
            EXPECT_NE(shown.find(") " + row.message + "\n"), std::string::npos) << shown;
        // Fatal on purpose: the loop below indexes both lists, and with fewer openings left it
        // would read past the end.
        ASSERT_EQ(wall.openings.size(), row.kept.size());
        for (std::size_t i = 0; i < row.kept.size(); ++i) {
            EXPECT_EQ(wall.openings[i].x, row.kept[i].x);
            EXPECT_EQ(wall.openings[i].z, row.kept[i].z);
            EXPECT_EQ(wall.openings[i].width, row.kept[i].width);
            EXPECT_EQ(wall.openings[i].height, row.kept[i].height);
            EXPECT_EQ(wall.openings[i].openEdges, row.kept[i].openEdges);
        }
    }
    // The second opening of the door row was too small and reported as well.
    CVorwand wall;
    // The same two openings are checked again because a row holds just one message, and this input
    // shows two.
    plainWall(wall);
    wall.openings = {{500, 0, 600, 1500}, {2000, 500, 150, 300}};
    takeShown();
    wall.checkOpenings();
    EXPECT_NE(takeShown().find("Öffnung ist zu klein"), std::string::npos);

    CVorwand box;
    plainWall(box);
    // For wall type 4 the opening that passes as \"window\" above is dropped, yet the result stays
    // true, unlike the removals in the table.
    box.wallType = 4;
    box.openings = {{500, 500, 600, 400}};
    EXPECT_TRUE(box.checkOpenings());
    EXPECT_TRUE(box.openings.empty());
}

} // namespace
