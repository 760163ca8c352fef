// Tests of the framework's commands: a duct medium and a two-storey plan chosen at the command
// line, each step taken back by U, and input refused with the drawing left as it was.
#include "platform/frame3dui/FrameworkCommands.h"

#include "tests/platform/frame3dui/FrameworkHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets the host, the loaded framework library and the new drawing from FrameworkHost.
// Steps go in as script lines, and results are read from the managers, the storey lines and the
// transcript.
class FrameworkCommands : public FrameworkHost {
protected:
    FrameworkCommands() : FrameworkHost("frame3dui_commands") {}

    // Takes the managers' common base, so one helper serves trades, media, systems and plan types
    // alike. It returns the key of the current entry, not its name.
    static CString active(const tvxBaseLayerPartManager& manager)
    {
        return manager.getActDictkuerzel();
    }
};

TEST_F(FrameworkCommands, ADuctMediumAndATwoStoreyPlanAndUndoTakesEachStepBack)
{
    // Taken before the first command, to be compared once the last storey step is undone.
    const std::vector<std::string> template_ = storeyLines();
    // The trade comes first because a medium must belong to the current one. Names match whatever
    // their case: "lüftung" selects the entry with the key L.
    ASSERT_EQ(run({"TvxMedien", "Gewerk", "lüftung", "TvxMedien", "Medium", "Zuluft"}), 0);
    EXPECT_EQ(active(tvxGewerkeManager::instance()), CString("L"));
    EXPECT_EQ(active(tvxMedienManager::instance()), CString("ZUL"));
    EXPECT_TRUE(said("Aktives Medium: Zuluft."));

    // Seven commands in one script: three removals, a new height for EG, a new storey, its
    // activation and a renaming. An empty line accepts what the prompt proposes, so each line must
    // stay at its place or the later answers reach the wrong prompts.
    ASSERT_EQ(run({"TvxGeschosse",
                   "Entfernen",
                   "OG1", //
                   "TvxGeschosse",
                   "Entfernen",
                   "2. Obergeschoss", //
                   "TvxGeschosse",
                   "Entfernen",
                   "DG", //
                   "TvxGeschosse",
                   "Kote",
                   "",
                   "",
                   "2800", // the current: EG
                   "TvxGeschosse",
                   "Neu",
                   "1. OG",
                   "",
                   "", // proposed: on top of EG
                   "TvxGeschosse",
                   "Aktuell",
                   "1og", //
                   "TvxGeschosse",
                   "Umbenennen",
                   "KG",
                   "Keller",
                   "UG"}),
              0);
    // The dictionary key stays; the layer key is the new one.
    const std::vector<std::string> plan{"KG/UG Keller -1 -2750 2750", "EG/EG Erdgeschoss 0 0 2800",
                                        "*1OG/1OG 1. OG 1 2800 2800"};
    // EG starts at 0 and is now 2800 high, so the new storey is proposed at 0 + 2800 = 2800. Its
    // key 1OG comes from the name "1. OG", and the star shows that "1og" found it.
    EXPECT_EQ(storeyLines(), plan);
    EXPECT_TRUE(said("Geschoss \"1. OG\" (Kürzel 1OG) angelegt: Kote 2800, Höhe 2800 mm."));
    EXPECT_TRUE(said("Geschoss \"Kellergeschoss\" heißt jetzt \"Keller\" (Kürzel UG)."));

    // The listing shows what the drawing holds.
    ASSERT_EQ(run({"TvxGeschosse", ""}), 0);
    EXPECT_TRUE(said("* 1OG 1. OG, Kote 2800, Höhe 2800 mm"));

    // Each command is one step back.
    ASSERT_EQ(run({"U"}), 0);
    // One U takes back the renaming, although the listing ran after it: listing leaves no undo
    // step.
    EXPECT_EQ(storeyLines()[0], "KG/KG Kellergeschoss -1 -2750 2750");
    // These three take back the activation, the new storey and the new height, in that order, so
    // EG is current again with 2750.
    ASSERT_EQ(run({"U", "U", "U"}), 0);
    EXPECT_EQ(storeyLines(), (std::vector<std::string>{"KG/KG Kellergeschoss -1 -2750 2750",
                                                       "*EG/EG Erdgeschoss 0 0 2750"}))
        << "the new storey and the new height are taken back";
    // Three more bring back the three removed storeys, and the plan equals the one saved at the
    // start.
    ASSERT_EQ(run({"U", "U", "U"}), 0);
    EXPECT_EQ(storeyLines(), template_);
    // This step undoes the medium alone. The trade was chosen by a command of its own and stays L.
    ASSERT_EQ(run({"U"}), 0);
    EXPECT_EQ(active(tvxMedienManager::instance()), CString("$OHNE$"));
    EXPECT_EQ(active(tvxGewerkeManager::instance()), CString("L"));
}

TEST_F(FrameworkCommands, RefusedInputIsSaidAndChangesNothing)
{
    // Sets a trade and a medium that differ from the defaults, so that a refused command falling
    // back to a default would be noticed.
    ASSERT_EQ(run({"TvxMedien", "Gewerk", "L", "TvxMedien", "Medium", "ABL"}), 0);
    const std::vector<std::string> before = storeyLines();
    // Each row breaks one rule. A storey from 2800 to 2800 + 2800 = 5600 runs into the one from
    // 2750 to 5500, and EG raised to 3000 passes 2750 as well. The second Erdgeschoss sits at
    // 20000, clear of the others, so only its name can be refused. "erdgeschoss" shows that names
    // are compared without regard to case, and VL exists but belongs to another trade than the
    // current one.
    const struct {
        std::vector<std::string> lines;
        const char* message;
    } rows[] = {
        {{"TvxGeschosse", "Neu", "1. OG", "2800", "2800"},
         "Das Geschoss von 2800 bis 5600 mm überschneidet das Geschoss \"1. Obergeschoss\" "
         "(2750 bis 5500 mm)."},
        {{"TvxGeschosse", "Neu", "Erdgeschoss", "20000", "2800"},
         "Ein Geschoss mit dem Namen \"Erdgeschoss\" gibt es bereits."},
        {{"TvxGeschosse", "Umbenennen", "OG2", "erdgeschoss", ""},
         "Ein Geschoss mit dem Namen \"erdgeschoss\" gibt es bereits."},
        {{"TvxGeschosse", "Kote", "EG", "0", "3000"}, "überschneidet das Geschoss"},
        {{"TvxGeschosse", "Aktuell", "Dachboden"},
         "Ein Geschoss \"Dachboden\" gibt es in der Zeichnung nicht."},
        {{"TvxMedien", "Medium", "Wasser"},
         "Ein Medium \"Wasser\" gibt es in der Zeichnung nicht."},
        {{"TvxMedien", "Medium", "VL"},
         "Das Medium \"Vorlauf\" gehört nicht zum Gewerk \"Lüftung\"."},
        {{"TvxMedien", "Gewerk", "Wasserbau"},
         "Ein Gewerk \"Wasserbau\" gibt es in der Zeichnung nicht."},
        {{"TvxAnlagen", "Aktuell", "Anlage 7"},
         "Eine Anlage \"Anlage 7\" gibt es in der Zeichnung nicht."},
    };
    for (const auto& row : rows) {
        // The trace uses the first three lines, so each row needs at least three.
        SCOPED_TRACE(row.lines[0] + " " + row.lines[1] + " " + row.lines[2]);
        // Exactly one command may fail: the refused one must end there and not leave its remaining
        // lines to be read as further commands.
        EXPECT_EQ(run(row.lines), 1);
        EXPECT_TRUE(said(row.message));
        EXPECT_EQ(storeyLines(), before);
        EXPECT_EQ(active(tvxMedienManager::instance()), CString("ABL"));
        EXPECT_EQ(active(tvxGewerkeManager::instance()), CString("L"));
        EXPECT_EQ(active(tvxAnlagenManager::instance()), CString("1"));
    }
}

TEST_F(FrameworkCommands, SystemsAndPlanTypesAreListedAndChosen)
{
    // The empty answer lists the plan types before Schema is chosen, which is why the star is
    // still on GR in the listing.
    ASSERT_EQ(run({"TvxPlanarten", "", "TvxPlanarten", "Aktuell", "Schema"}), 0);
    EXPECT_TRUE(said("* GR Grundriss"));
    EXPECT_TRUE(said("Aktiv: Schema."));
    EXPECT_EQ(tvxPlanartenManager::instance().getActDictkuerzel(), CString("SC"));
    // L asks for the same kind of list that the empty answer gave above.
    ASSERT_EQ(run({"TvxAnlagen", "L"}), 0);
    EXPECT_TRUE(said("* 1 Anlage 1"));
}

} // namespace
