// Tests of the property, style, label and maintenance commands run as a user runs them: criteria
// linked by "Und" and "Oder", a style without height, the letter label's scale, report markers
// removed and an entity's raw data printed.
#include "plantools/drafting/commands/TextCommands.h"
#include "plantools/drafting/commands/MaintenanceCommands.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

// Each test draws its entities with the helpers here, passes a command handler and its typed
// answers to run(), and reads the outcome back from m_db, the message box driver or the command
// line transcript. A box answer has to be queued before run() is called, because the command shows
// its box while run() is still working.
class PropertyCommandsTest : public StoreHostFixture {
protected:
    PropertyCommandsTest() : StoreHostFixture("tvx_propcmds") {}

    // Registers the handler under a temporary command name and scripts that name followed by the
    // answers, so the handler reads its prompts through the command line as it would from typed
    // input. An empty string stands for an empty input line.
    static void run(void (*handler)(), const std::vector<std::string>& answers)
    {
        host::editor::Editor& editor = host::editor::editor();
        editor.commandStack().addCommand("PROPCMDTEST", "PROPCMDTEST", "PROPCMDTEST", 0,
                                         [handler] { handler(); });
        std::vector<std::string> script = {"PROPCMDTEST"};
        script.insert(script.end(), answers.begin(), answers.end());
        editor.commandLine().appendScript(script, "test");
        editor.runInput();
        // The same group name is used again by the next call, so the registration that holds this
        // handler has to go first.
        editor.commandStack().removeGroup("PROPCMDTEST");
    }

    void layer(const char* name)
    {
        // Tests ask for the same layer several times, and the early return keeps a second record
        // of that name out of the table.
        if (!m_db->findLayer(name).isNull())
            return;
        ObjectPtr<host::db::SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
        (void)layers->add(std::make_unique<host::db::LayerTableRecord>(name));
    }

    // Creates the layer before assigning it, because the entity refers to it by name. The result
    // of the append is dereferenced unchecked, so the helper presumes that the append succeeds.
    ObjectId add(std::unique_ptr<host::db::Entity> e, const char* layerName)
    {
        layer(layerName);
        (void)e->setLayer(layerName);
        return *m_db->appendToModelSpace(std::move(e));
    }

    // The line runs from x = 0 to x = 100, so a pick at "50,0" meets the middle of a line drawn at
    // y = 0.
    ObjectId addLine(double y, const char* layerName)
    {
        return add(std::make_unique<host::db::Line>(Point3d(0, y, 0), Point3d(100, y, 0)),
                   layerName);
    }

    ObjectId addText(double y, const char* layerName, double height)
    {
        return add(std::make_unique<host::db::Text>(Point3d(0, y, 0), "T", height), layerName);
    }

    // The tests read 256 as the colour of an entity that no command has touched.
    int colour(ObjectId id) const { return ObjectPtr<host::db::Entity>(id)->colorIndex(); }

    // Searches the whole transcript for a substring, including lines from earlier runs. It can
    // therefore prove that something was printed, while a check that something was not printed
    // needs a start offset.
    static bool transcriptHas(const std::string& text)
    {
        const auto& lines = host::editor::editor().commandLine().transcript();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }
};

} // namespace

// "Und" asks for one of the layers and the type; "Oder" for any one criterion.
TEST_F(PropertyCommandsTest, ColourChangesWhatTheLinkedCriteriaSelect)
{
    struct Case {
        const char* link;
        std::vector<int> changed; // indexes into the entities below
    };
    // With "Und" the lines on A and B match; the circle and the text fail on type and the lines on
    // C fail on layer. With "Oder" the circle matches by its layer A, the text by B and the lines
    // on C by type, so all six change. An empty link gives the same result as "Und".
    for (const Case& c :
         {Case{"Und", {0, 1}}, Case{"Oder", {0, 1, 2, 3, 4, 5}}, Case{"", {0, 1}}}) {
        const std::vector<ObjectId> entities = {
            addLine(0, "A"),
            addLine(10, "B"),
            addLine(20, "C"),
            add(std::make_unique<host::db::Circle>(Point3d(0, 30, 0), host::geom::Vector3d::kZAxis,
                                                   5.0),
                "A"),
            addText(40, "B", 2.5),
            addLine(50, "C"),
        };
        // The lines on C are of the type asked for: "Oder" takes them.
        host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdYes);
        // The empty answer after "Linie" closes the list of criteria, the next one is the link,
        // and "1" is the new colour checked below.
        run(&plantools::drafting::farbAendernCommand,
            {"Layer", "A", "Layer", "B", "Elementtyp", "Linie", "", c.link, "1", "", ""});
        const std::set<int> expected(c.changed.begin(), c.changed.end());
        for (std::size_t k = 0; k < entities.size(); ++k)
            EXPECT_EQ(colour(entities[k]), expected.count(static_cast<int>(k)) ? 1 : 256)
                << c.link << " " << k;
        // The box states how many entities the filter found, 2 for "Und" and 6 for "Oder", before
        // anything is changed.
        EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
                  std::to_string(expected.size()) + " passende Elemente werden geändert!");
        // Entities left over from one case would match again in the next and raise the number in
        // its box.
        for (ObjectId id : entities)
            (void)ObjectPtr<host::db::Entity>(id, OpenMode::ForWrite)->erase();
    }
}

// Invalid input and a "No" at the box change nothing; nothing matching is said as 0.
TEST_F(PropertyCommandsTest, InvalidInputOrNoChangesNothing)
{
    const ObjectId line = addLine(0, "A");
    struct Case {
        std::vector<std::string> answers;
        bool boxShown;
    };
    // The colour 300 and the unknown link word end the command before any box, as does an empty
    // answer at the first prompt. The third case has a single criterion, so there is no link to
    // ask for and the colour "1" directly follows the empty answer that closes the list.
    const std::vector<Case> cases = {
        {{"Farbe", "300"}, false},
        {{"Layer", "A", "Layer", "B", "Vielleicht"}, false},
        {{"Layer", "A", "", "1", "", ""}, true}, // answered No
        {{""}, false},
    };
    for (const Case& c : cases) {
        // For the case with a box, queueing No raises the count from n to n + 1, and it is back at
        // n only if the box really took the answer.
        const std::size_t pending = host::app::uiDriver().pendingMessageBoxAnswers();
        if (c.boxShown)
            host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdNo);
        run(&plantools::drafting::farbAendernCommand, c.answers);
        EXPECT_EQ(host::app::uiDriver().pendingMessageBoxAnswers(), pending) << c.answers[0];
        EXPECT_EQ(colour(line), 256) << c.answers[0];
    }
}

// STILAENDERN changes texts only, whatever the link; a style of height 0 leaves every text its
// own height, a style with a height gives it to all.
TEST_F(PropertyCommandsTest, StyleGoesToTextsOnlyAndHeightZeroKeepsTheirHeights)
{
    struct Case {
        const char* styleHeight;
        double expectedFirst, expectedSecond;
    };
    // Height "0" leaves 2.5 and 7.0 as they were, while "5" sets both to 5.0. The second pass
    // finds NEU already in the database, so it also runs the command against an existing style.
    for (const Case& c : {Case{"0", 2.5, 7.0}, Case{"5", 5.0, 5.0}}) {
        const ObjectId first = addText(0, "A", 2.5);
        auto mtext = std::make_unique<host::db::MText>();
        mtext->setLocation(Point3d(0, 20, 0));
        mtext->setContents("M");
        mtext->setTextHeight(7.0);
        const ObjectId second = add(std::move(mtext), "A");
        // This line meets the layer criterion but is no text, while the text on B meets neither
        // the layer nor the colour criterion. Both have to be left out.
        const ObjectId line = addLine(40, "A");
        const ObjectId other = addText(60, "B", 2.5);
        host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdYes);
        // None of the entities has colour 3, so with "Oder" the layer alone selects them. The
        // answers after the link are the style name, font file, height, width factor, oblique
        // angle in degrees, new colour and new layer.
        run(&plantools::drafting::stilAendernCommand,
            {"Layer", "A", "Farbe", "3", "", "Oder", "NEU", "isocp.shx", c.styleHeight, "0.8", "15",
             "2", "TEXTE"});
        const ObjectId style = m_db->findTextStyle("NEU");
        ASSERT_FALSE(style.isNull());
        // The command also makes the style the current one of the drawing.
        EXPECT_EQ(m_db->textstyle(), style);
        {
            ObjectPtr<host::db::Text> text(first);
            EXPECT_EQ(text->textStyle(), style);
            EXPECT_DOUBLE_EQ(text->height(), c.expectedFirst);
            EXPECT_DOUBLE_EQ(text->widthFactor(), 0.8);
            // The angle is typed as 15 degrees and stored in radians, about 0.2618.
            EXPECT_NEAR(text->oblique(), 15 * 3.14159265358979323846 / 180, 1e-12);
            EXPECT_EQ(text->layer(), "TEXTE");
            EXPECT_EQ(text->colorIndex(), 2);
            ObjectPtr<host::db::MText> multi(second);
            EXPECT_EQ(multi->textStyle(), style);
            EXPECT_DOUBLE_EQ(multi->textHeight(), c.expectedSecond);
        }
        // The pointers to the two texts ended with the block above, so nothing holds them open
        // when the loop below opens them for writing to erase them.
        EXPECT_EQ(ObjectPtr<host::db::Entity>(line)->layer(), "A");
        EXPECT_EQ(ObjectPtr<host::db::Entity>(other)->layer(), "B");
        EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
                  "2 passende Elemente werden geändert!");
        for (ObjectId id : {first, second, line, other})
            (void)ObjectPtr<host::db::Entity>(id, OpenMode::ForWrite)->erase();
    }
}

// A text criterion by height and rotation: the filter compares reals and turns the angle into
// radians within one turn (-270 is a quarter turn).
TEST_F(PropertyCommandsTest, TextsAreFoundByHeightAndRotation)
{
    const ObjectId turned = addText(0, "A", 2.5);
    ObjectPtr<host::db::Text>(turned, OpenMode::ForWrite)->setRotation(3.14159265358979323846 / 2);
    // Has the right height but rotation 0, so it stays unchanged only if both criteria must hold.
    const ObjectId flat = addText(10, "A", 2.5);
    const ObjectId high = addText(20, "A", 3.5);
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdYes);
    // The second empty answer in a row takes the default link, which joins the two criteria as
    // "Und" does. For the rotation, -270 + 360 = 90 degrees, which matches the π/2 set on the
    // first text. Font, height, angle and layer are left empty, and "4" is the new colour.
    run(&plantools::drafting::stilAendernCommand,
        {"Texthöhe", "2.5", "Drehwinkel", "-270", "", "", "S2", "", "", "1", "", "4", ""});
    EXPECT_EQ(colour(turned), 4);
    EXPECT_EQ(colour(flat), 256);
    EXPECT_EQ(colour(high), 256);
}

// The second argument chooses between linking by "and" and by "or", and the third restricts the
// result to texts. An entity has one layer, so requiring both A and B would select nothing; values
// of the same code are therefore alternatives even when the criteria are linked by "and".
TEST(PropertyCriteriaFilter, GroupsByCodeForAndAndListsAllForOr)
{
    using host::db::TypedValue;
    // The type stands between the two layers on purpose: B must still join the group of A.
    const host::db::ResultBuffer criteria = {TypedValue(8, "A"), TypedValue(0, "LINE"),
                                             TypedValue(8, "B")};
    const auto texts = [](const host::db::ResultBuffer& groups) {
        std::vector<std::string> out;
        for (const TypedValue& g : groups)
            out.push_back(std::to_string(g.code()) + ":" + g.asString());
        return out;
    };
    // Groups follow the order in which their codes first appear, 8 before 0, and a group with a
    // single value gets its own OR brackets too.
    EXPECT_EQ(texts(plantools::drafting::propertyCriteriaFilter(criteria, true, false)),
              (std::vector<std::string>{"-4:<AND", "-4:<OR", "8:A", "8:B", "-4:OR>", "-4:<OR",
                                        "0:LINE", "-4:OR>", "-4:AND>"}));
    // Without grouping the criteria keep the order in which they were given.
    EXPECT_EQ(texts(plantools::drafting::propertyCriteriaFilter(criteria, false, false)),
              (std::vector<std::string>{"-4:<OR", "8:A", "0:LINE", "8:B", "-4:OR>"}));
    // The text types form a group of their own outside the criteria, so an "or" link cannot let
    // other entities in. The LINE criterion then selects nothing by itself, since a line fails the
    // first group.
    EXPECT_EQ(texts(plantools::drafting::propertyCriteriaFilter(criteria, false, true)),
              (std::vector<std::string>{"-4:<AND", "-4:<OR", "0:TEXT", "0:MTEXT", "-4:OR>",
                                        "-4:<OR", "8:A", "0:LINE", "8:B", "-4:OR>", "-4:AND>"}));
}

// The label grows with its letters: the diagonal of their box plus two text heights.
TEST(LetterLabelScale, GrowsWithTheLetters)
{
    const double one = plantools::drafting::letterLabelScale("A", 175.0);
    const double three = plantools::drafting::letterLabelScale("ABC", 175.0);
    // Two text heights make 350, so the box diagonal of a single letter must come to more than
    // 100.
    EXPECT_GT(one, 2 * 175.0 + 100.0);
    EXPECT_GT(three, one + 175.0);
    // Without letters the box has no diagonal, and just the two text heights remain: 2 * 175 =
    // 350.
    EXPECT_DOUBLE_EQ(plantools::drafting::letterLabelScale("", 175.0), 350.0);
}

// Lines, polylines and references on "REPORT" layers go; a text and a circle there stay, as
// does a reference on another layer.
TEST_F(PropertyCommandsTest, ReportMarkersAreRemovedAndNothingElse)
{
    const ObjectId marker = addLine(0, "REPORT_KOLLISION");
    const ObjectId text = addText(10, "REPORT_KOLLISION", 2.5);
    const ObjectId circle = add(
        std::make_unique<host::db::Circle>(Point3d(0, 30, 0), host::geom::Vector3d::kZAxis, 5.0),
        "REPORT");
    // Of a kind that is removed, but on an ordinary layer, so it shows that the type alone does
    // not decide.
    const ObjectId plain = addLine(40, "HZ_VL");
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
        (void)blocks->add(std::make_unique<host::db::BlockTableRecord>("MARKE"));
    }
    // Both references insert the same definition, so their layer is the one thing that decides
    // which of them is removed.
    const ObjectId reportRef = TarvexInsert("MARKE", {0, 50, 0}, 0.0, {1, 1, 1});
    (void)ObjectPtr<host::db::Entity>(reportRef, OpenMode::ForWrite)->setLayer("REPORT");
    const ObjectId otherRef = TarvexInsert("MARKE", {0, 60, 0}, 0.0, {1, 1, 1});
    run(&plantools::drafting::removeMarkerCommand, {});
    EXPECT_TRUE(marker.isErased());
    EXPECT_TRUE(reportRef.isErased());
    EXPECT_FALSE(text.isErased());
    EXPECT_FALSE(circle.isErased());
    EXPECT_FALSE(plain.isErased());
    EXPECT_FALSE(otherRef.isErased());
}

// The pick at "50,0" lies on the line drawn from (0,0) to (100,0). Single values print as dotted
// pairs, a point as a plain list, and the extended data nested in one list under -3 with the
// application name first.
TEST_F(PropertyCommandsTest, EntGetPrintsTheGroupsWithTheExtendedData)
{
    const ObjectId line = addLine(0, "A");
    (void)m_db->registerApp("TVXTEST");
    (void)ObjectPtr<host::db::Entity>(line, OpenMode::ForWrite)
        ->setXData({host::db::TypedValue(1001, "TVXTEST"), host::db::TypedValue(1070, 7)});
    run(&plantools::drafting::entGetCommand, {"50,0", ""});
    EXPECT_TRUE(transcriptHas("(0 . \"LINE\")"));
    EXPECT_TRUE(transcriptHas("(8 . \"A\")"));
    EXPECT_TRUE(transcriptHas("(10 0.0 0.0 0.0)"));
    EXPECT_TRUE(transcriptHas("(-3 (1001 . \"TVXTEST\") (1070 . 7))"));
}

// TVXDEDIT hands a text to the text editor and a block to the attribute editor; a line goes
// to neither. TVXTEXT places the text typed at the point given.
TEST_F(PropertyCommandsTest, TextsAreEditedAndPlacedAndALineIsLeftAlone)
{
    // The line and the text lie 100 apart, so each of the picks below can meet just one of them.
    addLine(0, "A");
    addText(100, "A", 2.5);
    (void)host::editor::editor().sysVars().set("CMDECHO", 1);
    // The transcript also holds earlier output, so the search for a passed-on command, recognised
    // by "._", starts at this offset. CMDECHO is switched on beforehand so that such a command
    // would show up.
    const std::size_t before = host::editor::editor().commandLine().transcript().size();
    run(&plantools::drafting::tvxDEditCommand, {"50,0"});
    const auto& lines = host::editor::editor().commandLine().transcript();
    EXPECT_TRUE(
        std::none_of(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                     [](const std::string& l) { return l.find("._") != std::string::npos; }));
    run(&plantools::drafting::tvxDEditCommand, {"0,100"});
    EXPECT_TRUE(transcriptHas("Edit text: T"));

    run(&plantools::drafting::tvxTextCommand, {"Vorlauf 55 Grad", "300,300"});
    ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
    // New entities are appended at the end, so the placed text is the last id. Had nothing been
    // placed, the last entity would be the single-line text from above, and opening it as MText
    // would fail the assertion.
    const ObjectId last = space->entityIds().back();
    ObjectPtr<host::db::MText> placed(last);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->contents(), "Vorlauf 55 Grad");
    EXPECT_EQ(placed->location(), Point3d(300, 300, 0));
}

// Without a room-number block the box names the missing file and nothing is inserted.
TEST_F(PropertyCommandsTest, RoomNumberWithoutItsBlockFileSaysSoAndChangesNothing)
{
    // Opens the model space anew for each count and closes it on return, so it is not held open
    // while the command runs.
    const auto count = [this] {
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        return space->entityIds().size();
    };
    const std::size_t before = count();
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    run(&plantools::drafting::raumnummerCommand, {"0,0", "0"});
    // The actual box text is printed on failure, as the search result alone would not show what
    // was said.
    EXPECT_NE(host::app::uiDriver().lastMessageBoxText().find("Raumnr.dwg"), std::string::npos)
        << host::app::uiDriver().lastMessageBoxText();
    EXPECT_EQ(count(), before);
}
