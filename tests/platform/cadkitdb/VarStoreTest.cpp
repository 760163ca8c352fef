// The settings store's rules: save types, definitions, the configuration file, hooks, listing.
#include "platform/cadkitdb/internal/VarStore.h"
#include "platform/cadkitdb/internal/ConfigFile.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace cadkitdb;

namespace {

// Ids of objects that exist only for these tests: the in-memory drawing side keys by id.
host::db::detail::IdSlot g_slots[3];
const ObjectKey kObjA{&g_slots[0]}, kObjB{&g_slots[1]}, kObjC{&g_slots[2]};

// Every caller shares the one folder, so two tests that pass the same name get the same file. The
// files also outlive a test: a test that needs a missing file removes it first, which matters when
// the tests are repeated in one process.
std::string tempPath(const std::string& name)
{
    // One folder for the whole test program, removed when it ends.
    static const win::test::TempDir dir;
    return (dir.path() / name).string();
}

// Returns the content as one string for comparison. A file that cannot be opened gives an empty
// string, just as an empty file does.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A store over an in-memory drawing, printing into a string.
struct Fixture {
    // Declared before the store because members are initialized in this order and the store's
    // initializer takes the pointer. It holds what drawings of one process have in common, so a
    // second Fixture with its own VarShared stands for a new process.
    std::shared_ptr<VarShared> shared = std::make_shared<VarShared>();
    std::string printed;
    VarStore store{std::make_unique<MemoryDrawingSide>(), shared};
    Fixture()
    {
        // The lambda holds the address of this fixture, so the fixture has to stay where it was
        // built for as long as anything can print through the shared state.
        shared->printer = [this](const std::string& t) { printed += t; };
    }
    // Another drawing of the same process: same configuration and memory.
    VarStore otherDrawing() { return VarStore(std::make_unique<MemoryDrawingSide>(), shared); }
};

// An empty result means that the store found no integer under the name at that level. The object
// key matters for kSaveObject reads and can be left out for the others.
std::optional<int> getInt(VarStore& s, const std::string& name, int type, ObjectKey obj = {})
{
    auto v = s.get(name, VarKind::Int, type, obj);
    if (!v)
        return std::nullopt;
    return std::get<int>(*v);
}

} // namespace

// The return values used throughout these tests: make gives 2 when it created the variable and 1
// when it was there already, set gives 1 when the value was taken and 0 when it was refused.
TEST(VarStore, MakeCreatesOnceAndKeepsAnExistingValue)
{
    Fixture f;
    EXPECT_EQ(f.store.make("ANBINDEN_TOLERANZ", 10.0, kSaveConfig), 2);
    EXPECT_EQ(f.store.set("ANBINDEN_TOLERANZ", 25.0, kSaveDefined), 1);
    // A second definition brings its default again, here 10.0, and must not put it over the 25.0
    // set in between. Modules can therefore repeat their definitions without losing what the user
    // chose.
    EXPECT_EQ(f.store.make("ANBINDEN_TOLERANZ", 10.0, kSaveConfig), 1);
    auto v = f.store.get("ANBINDEN_TOLERANZ", VarKind::Double, kSaveDefined);
    ASSERT_TRUE(v);
    EXPECT_EQ(std::get<double>(*v), 25.0);

    // Each level keeps its own definitions; an object value lives only on its object.
    for (int type : {kSaveDrawing, kSaveMemory, kSaveDrawingConfig}) {
        // Each level gets a name of its own. With one shared name, a value found at another level
        // could answer the read and hide a failure of the level under test.
        std::string name = std::string("V") + std::to_string(type);
        EXPECT_EQ(f.store.make(name, 1, type), 2);
        EXPECT_EQ(f.store.set(name, 5, type), 1);
        EXPECT_EQ(f.store.make(name, 1, type), 1);
        EXPECT_EQ(getInt(f.store, name, type), 5);
    }
    EXPECT_EQ(f.store.make("Marker", 3, kSaveObject, kObjA), 2);
    EXPECT_EQ(f.store.make("Marker", 9, kSaveObject, kObjA), 1);
    EXPECT_EQ(getInt(f.store, "Marker", kSaveObject, kObjA), 3);
    // The same name on another object is a different variable, and a read without an object does
    // not find it either.
    EXPECT_EQ(getInt(f.store, "Marker", kSaveObject, kObjB), std::nullopt);
    EXPECT_EQ(getInt(f.store, "Marker", kSaveDefined), std::nullopt);
}

TEST(VarStore, KeysAreFoundWhateverSaveTypeTheReaderNames)
{
    Fixture f;
    f.store.make("GM_WALL_WIDTH_MODE", 0, kSaveDrawingConfig);
    f.store.make("FITWARNING", 1, kSaveConfig);
    f.store.make("LAST_PROPAGE", 4, kSaveMemory);
    f.store.make("FITSTATE", 1, kSaveDrawing);
    // Four names, each defined at a different level, are read with five save types. All twenty
    // reads must find a value: the type says where to look first, not where the search ends.
    for (const char* name : {"GM_WALL_WIDTH_MODE", "FITWARNING", "LAST_PROPAGE", "FITSTATE"}) {
        for (int type : {0, 1, 2, 3, 5}) {
            SCOPED_TRACE(std::string(name) + " read with " + std::to_string(type));
            EXPECT_TRUE(getInt(f.store, name, type).has_value());
        }
    }
    // A key defined at two levels: the named level answers, 2 takes the persistent one.
    f.store.make("VERTEILER_RESTHOEHE", 200, kSaveConfig);
    f.store.make("VERTEILER_RESTHOEHE", 200, kSaveMemory);
    // Both levels start with 200, so the write shows which one "where defined" picks: the
    // configuration goes to 250 and the memory value stays at 200.
    f.store.set("VERTEILER_RESTHOEHE", 250, kSaveDefined);
    EXPECT_EQ(getInt(f.store, "VERTEILER_RESTHOEHE", kSaveConfig), 250);
    EXPECT_EQ(getInt(f.store, "VERTEILER_RESTHOEHE", kSaveDefined), 250);
    EXPECT_EQ(getInt(f.store, "VERTEILER_RESTHOEHE", kSaveMemory), 200);
}

// Each row is a write that must return 0. The reads after the loop then prove that the refusal
// came before anything was stored, not after a partial write.
TEST(VarStore, RefusedWritesChangeNothing)
{
    Fixture f;
    f.store.make("KNOTENDURCHMESSER", 1.0, kSaveDrawing);
    f.store.make("FITSTATE", 1, kSaveDrawing);
    struct Row {
        const char* what;
        const char* name;
        VarValue value;
        int type;
        ObjectKey object;
    };
    // The kind of a variable is fixed by its definition and holds across levels: FITSTATE is
    // defined as an integer in the drawing, so a real is refused for the configuration as well,
    // although the configuration has no FITSTATE.
    const Row rows[] = {
        {"an integer onto a real", "KNOTENDURCHMESSER", VarValue{2}, kSaveDefined, {}},
        {"a text onto an integer", "FITSTATE", VarValue{std::string("x")}, kSaveDrawing, {}},
        {"a real onto an integer at another level", "FITSTATE", VarValue{2.0}, kSaveConfig, {}},
        {"to where an undefined name is defined", "NICHT_DEFINIERT", VarValue{1}, kSaveDefined, {}},
        {"onto no object", "Marker", VarValue{1}, kSaveObject, {}},
        {"with an unknown save type", "FITSTATE", VarValue{2}, 6, {}},
        {"under an empty name", "", VarValue{2}, kSaveDrawing, {}},
        {"under a name with a line break", "A\nB", VarValue{2}, kSaveDrawing, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(f.store.set(row.name, row.value, row.type, row.object), 0);
    }
    EXPECT_EQ(std::get<double>(*f.store.get("KNOTENDURCHMESSER", VarKind::Double, 2)), 1.0);
    EXPECT_EQ(getInt(f.store, "FITSTATE", 2), 1);
    EXPECT_FALSE(f.store.get("NICHT_DEFINIERT", VarKind::Int, 2));
    // Looks into the configuration directly, because a read through the store would fall back to
    // the drawing's FITSTATE and could not show that the configuration was left alone.
    EXPECT_FALSE(f.shared->config.find("FITSTATE").has_value());
    // Reading with another kind finds nothing: an integer is never read as a real.
    EXPECT_FALSE(f.store.get("FITSTATE", VarKind::Double, 2));
}

// A write with kSaveDefined needs an existing definition, but a write that names a level creates
// the variable there. makeSet returns 2 and 1 as make does, yet replaces an existing value: the
// second call turns "Bad" into "Küche".
TEST(VarStore, ExplicitLevelsTakeValuesOfUndefinedNames)
{
    Fixture f;
    EXPECT_EQ(f.store.set("PR_NR", std::string("4711"), kSaveDrawing), 1);
    EXPECT_EQ(std::get<std::string>(*f.store.get("PR_NR", VarKind::String, 2)), "4711");
    EXPECT_EQ(f.store.makeSet("ROOMDATA_NAME", std::string("Bad"), kSaveConfig), 2);
    EXPECT_EQ(f.store.makeSet("ROOMDATA_NAME", std::string("Küche"), kSaveConfig), 1);
    EXPECT_EQ(std::get<std::string>(*f.store.get("ROOMDATA_NAME", VarKind::String, 1)), "Küche");
}

// kSaveDrawingConfig keeps a value in two places, the drawing and the configuration. The test
// follows one value through both and through a second drawing to show when they agree and when
// they part.
TEST(VarStore, ConfigurationPageValuesReachTheConfigurationAndNewDrawings)
{
    Fixture f;
    f.store.make("HK_BODENABSTAND", 100.0, kSaveDrawingConfig);
    f.store.make("FITSTATE", 1, kSaveDrawing);
    // One write reaches both places. The drawing answers 150 right away, and the configuration
    // hands 150 to drawings that define the variable later.
    EXPECT_EQ(f.store.set("HK_BODENABSTAND", 150.0, kSaveDrawingConfig), 1);
    EXPECT_EQ(std::get<double>(*f.store.get("HK_BODENABSTAND", VarKind::Double, 0)), 150.0);

    VarStore other = f.otherDrawing();
    // The result is 2 because this drawing did not have the variable yet, but its first value is
    // the configuration's 150, not the default of 100 given here.
    EXPECT_EQ(other.make("HK_BODENABSTAND", 100.0, kSaveDrawingConfig), 2);
    EXPECT_EQ(other.make("FITSTATE", 1, kSaveDrawing), 2);
    EXPECT_EQ(std::get<double>(*other.get("HK_BODENABSTAND", VarKind::Double, 0)), 150.0);
    // A drawing value with save type 0 stays in its drawing.
    f.store.set("FITSTATE", 0, kSaveDrawing);
    EXPECT_EQ(getInt(other, "FITSTATE", 0), 1);
    // A write with 0 changes the drawing only; with 1 the configuration only.
    other.set("HK_BODENABSTAND", 120.0, kSaveDrawing);
    EXPECT_EQ(std::get<double>(f.shared->config.find("HK_BODENABSTAND")->value), 150.0);
    other.set("HK_BODENABSTAND", 130.0, kSaveConfig);
    EXPECT_EQ(std::get<double>(*other.get("HK_BODENABSTAND", VarKind::Double, 0)), 120.0);
    EXPECT_EQ(std::get<double>(*other.get("HK_BODENABSTAND", VarKind::Double, 1)), 130.0);
}

TEST(VarStore, ConfigurationValuesSurviveIntoANewProcessAndMemoryValuesDoNot)
{
    std::string path = tempPath("survive.cfg");
    // The temporary folder lives as long as the program, so a file from an earlier round could
    // still be there and would spoil the check for a missing file.
    std::filesystem::remove(path);
    {
        // The block ends the first process: its configuration, memory values and drawing are
        // destroyed before the second fixture starts, so whatever the second one finds came from
        // the file.
        Fixture first;
        ASSERT_EQ(first.store.initCfg(path), 1); // a missing file is an empty configuration
        first.store.make("ANBINDEN_TOLERANZ", 10.0, kSaveConfig);
        first.store.make("HK_VALVE_BLOCK", std::string("HkVentil"), kSaveConfig);
        first.store.make("LAST_PROPAGE", 0, kSaveMemory);
        first.store.make("FITSTATE", 1, kSaveDrawing);
        first.store.set("ANBINDEN_TOLERANZ", 25.0, kSaveDefined);
        // Backslashes, a semicolon and an umlaut in one value: characters that the text form
        // escapes, or that lie outside ASCII, must come back unchanged after writing and reading.
        first.store.set("HK_VALVE_BLOCK", std::string("C:\\Blöcke\\Ventil;2.dwg"), kSaveConfig);
        first.store.set("LAST_PROPAGE", 3, kSaveDefined);
        ASSERT_EQ(first.store.save(), 1);
    }
    Fixture second;
    ASSERT_EQ(second.store.initCfg(path), 1);
    // A value read from the file counts as existing, so make returns 1 and the default of 10.0 is
    // not used.
    EXPECT_EQ(second.store.make("ANBINDEN_TOLERANZ", 10.0, kSaveConfig), 1);
    EXPECT_EQ(std::get<double>(*second.store.get("ANBINDEN_TOLERANZ", VarKind::Double, 2)), 25.0);
    EXPECT_EQ(std::get<std::string>(*second.store.get("HK_VALVE_BLOCK", VarKind::String, 1)),
              "C:\\Blöcke\\Ventil;2.dwg");
    EXPECT_FALSE(second.store.get("LAST_PROPAGE", VarKind::Int, 2));
    EXPECT_FALSE(second.store.get("FITSTATE", VarKind::Int, 2));
    EXPECT_EQ(second.printed, "");
}

TEST(VarStore, AConfigurationWithUnreadableLinesIsUsedAsFarAsItReadsAndNeverWritten)
{
    std::string path = tempPath("garbage.cfg");
    const std::string text = "# TARVEX\n"
                             "ANBINDEN_TOLERANZ\t1\tD:25\n"
                             "this is not a setting\n"
                             "FITWARNING\t1\tI:0\n"
                             "HK_TEXTG\t1\tI:notanumber\n"
                             "\n"
                             "HK_EQUALSIZE\t9\tI:1\n"
                             "HK_TEXTS\t1\tS:Text mit Leerzeichen\r\n";
    // The stream is a temporary, so it is closed and its content written out at the end of this
    // statement, before initCfg opens the file.
    std::ofstream(path, std::ios::binary) << text;
    Fixture f;
    EXPECT_EQ(f.store.initCfg(path), 0);
    for (const char* line : {"Zeile 3:", "Zeile 5:", "Zeile 7:"})
        EXPECT_NE(f.printed.find(line), std::string::npos) << line << f.printed;
    EXPECT_EQ(f.printed.find("Zeile 2:"), std::string::npos) << f.printed;
    EXPECT_NE(f.printed.find("'" + path +
                             "' ist beschädigt (3 Zeilen nicht lesbar) und bleibt "
                             "unverändert; die Einstellungen dieses Laufs werden nicht darin "
                             "gespeichert."),
              std::string::npos)
        << f.printed;
    EXPECT_EQ(std::get<double>(*f.store.get("ANBINDEN_TOLERANZ", VarKind::Double, 1)), 25.0);
    EXPECT_EQ(getInt(f.store, "FITWARNING", 1), 0);
    EXPECT_EQ(std::get<std::string>(*f.store.get("HK_TEXTS", VarKind::String, 1)),
              "Text mit Leerzeichen");
    // The skipped names get their defaults.
    EXPECT_EQ(f.store.make("HK_TEXTG", std::string("HK_TEXTG"), kSaveConfig), 2);

    // The lines it could not read would be lost if it were written: it stays byte for byte.
    f.store.set("ANBINDEN_TOLERANZ", 30.0, kSaveConfig);
    // Saving returns 1 although nothing is written: the user was told about the damage when the
    // file was read, and leaving it alone is the intended outcome, not a failed save.
    EXPECT_EQ(f.store.save(), 1);
    EXPECT_EQ(readFile(path), text);
}

TEST(VarStore, ABinaryConfigurationNamesAFewOfItsLinesAndStaysAsItIs)
{
    std::string path = tempPath("binary.cfg");
    std::string bytes;
    // 131 is odd, so the formula runs through all 256 byte values before it repeats. In 4000 bytes
    // the line feed comes up 16 times, which gives far more bad lines than the five that are to be
    // named.
    for (int i = 0; i < 4000; ++i)
        bytes += static_cast<char>((i * 131 + 7) % 256);
    std::ofstream(path, std::ios::binary) << bytes;
    Fixture f;
    EXPECT_EQ(f.store.initCfg(path), 0);
    // Five lines named, the rest counted, and what was done with the file.
    std::size_t named = 0;
    // Counts the messages in the output. Each search starts one position after the last hit,
    // otherwise the same message would be found forever.
    for (std::size_t at = f.printed.find("nicht lesbar, übersprungen"); at != std::string::npos;
         at = f.printed.find("nicht lesbar, übersprungen", at + 1))
        ++named;
    EXPECT_EQ(named, 5u) << f.printed;
    EXPECT_NE(f.printed.find("weitere nicht lesbare Zeilen"), std::string::npos) << f.printed;
    EXPECT_NE(f.printed.find("bleibt unverändert"), std::string::npos) << f.printed;
    f.store.make("FITWARNING", 1, kSaveConfig);
    f.store.set("FITWARNING", 0, kSaveConfig);
    EXPECT_EQ(f.store.save(), 1);
    EXPECT_EQ(readFile(path), bytes);
}

// Saving merges instead of rewriting: the store remembers which configuration values this process
// changed, reads the file again and puts just those in. Several runs and hand edits can then share
// one file without undoing each other's values.
TEST(VarStore, ASaveWritesOnlyWhatThisProcessChangedOntoTheFileAsItIsThen)
{
    std::string path = tempPath("merge.cfg");
    std::ofstream(path, std::ios::binary) << "# TARVEX\n"
                                             "# von Hand: Toleranz für Baustelle Süd\n"
                                             "ANBINDEN_TOLERANZ\t1\tD:25\n"
                                             "FITWARNING\t1\tI:0\n";
    Fixture f;
    ASSERT_EQ(f.store.initCfg(path), 1);
    // Definitions meet the file: values read and defaults made are no changes.
    f.store.make("ANBINDEN_TOLERANZ", 10.0, kSaveConfig);
    f.store.make("FITWARNING", 1, kSaveConfig);
    f.store.make("HK_VALVE_BLOCK", std::string("HkVentil"), kSaveConfig);
    f.store.make("FITSTATE", 1, kSaveDrawing);
    f.store.set("FITSTATE", 0, kSaveDrawing);
    // Nothing counts as a change yet. Two definitions met values from the file, HK_VALVE_BLOCK has
    // its default, and FITSTATE belongs to the drawing.
    EXPECT_EQ(f.store.save(), 1);
    // Meanwhile another run changed a value, a hand edit added one.
    const std::string edited = "# TARVEX\n"
                               "# von Hand: Toleranz für Baustelle Süd\n"
                               "ANBINDEN_TOLERANZ\t1\tD:40\n"
                               "FITWARNING\t1\tI:0\n"
                               "HK_FUELLEN\t1\tI:1\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << edited;
    // Nothing changed here: the file is not touched.
    EXPECT_EQ(f.store.save(), 1);
    EXPECT_EQ(readFile(path), edited);

    // One value changed, one set back to what was read, one new: only the changed and the new
    // go in; what the others wrote stays.
    f.store.set("FITWARNING", 1, kSaveDefined);
    f.store.set("ANBINDEN_TOLERANZ", 30.0, kSaveDefined);
    // Back to the 25 that was read, so the variable no longer counts as changed and the 40 written
    // by the other run stays in the file. Comparing with the value in the file at save time would
    // wrongly put 25 there.
    f.store.set("ANBINDEN_TOLERANZ", 25.0, kSaveDefined);
    f.store.set("HK_VALVE_BLOCK", std::string("Ventil 2"), kSaveConfig);
    EXPECT_EQ(f.store.save(), 1);
    // FITWARNING is replaced on its own line, HK_VALVE_BLOCK is added at the end because the file
    // had no line for it, and the comment and HK_FUELLEN are kept.
    EXPECT_EQ(readFile(path), "# TARVEX\n"
                              "# von Hand: Toleranz für Baustelle Süd\n"
                              "ANBINDEN_TOLERANZ\t1\tD:40\n"
                              "FITWARNING\t1\tI:1\n"
                              "HK_FUELLEN\t1\tI:1\n"
                              "HK_VALVE_BLOCK\t1\tS:Ventil 2\n");
    // Saved changes are not written again over a later edit.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << edited;
    // The save before emptied the list of changes. If it had not, FITWARNING would be written as 1
    // again over the 0 that is now in the file.
    EXPECT_EQ(f.store.save(), 1);
    EXPECT_EQ(readFile(path), edited);
    EXPECT_EQ(f.printed, "");
}

// The damage is found by the reading that a save does before it writes. Unlike a file that was
// unreadable from the start, this save returns 0, because the user has not been told yet that the
// changes are lost, and the message names the variables concerned.
TEST(VarStore, ChangesAreNotWrittenIntoAFileDamagedSinceItWasRead)
{
    std::string path = tempPath("damaged-later.cfg");
    std::filesystem::remove(path);
    Fixture f;
    ASSERT_EQ(f.store.initCfg(path), 1);
    f.store.make("FITWARNING", 1, kSaveConfig);
    f.store.set("FITWARNING", 0, kSaveConfig);
    const std::string damaged = "FITWARNING\t1\tI:1\n\x01\x02 kein Eintrag\n";
    std::ofstream(path, std::ios::binary) << damaged;
    EXPECT_EQ(f.store.save(), 0);
    EXPECT_EQ(readFile(path), damaged);
    EXPECT_NE(f.printed.find("Zeile 2: Eintrag nicht lesbar"), std::string::npos) << f.printed;
    EXPECT_NE(f.printed.find("ist beschädigt und bleibt unverändert. Die Einstellungen dieses "
                             "Laufs wurden nicht gespeichert: FITWARNING."),
              std::string::npos)
        << f.printed;
}

TEST(VarStore, MergingChangesKeepsEveryOtherLineAsTheFileHasIt)
{
    // Each entry is a name with its value and its save type, so {1, 1} is the integer 1 for the
    // configuration.
    const ConfigVars changes = {{"FITWARNING", {1, 1}}, {"HK_TEXTS", {std::string("neu"), 1}}};
    struct Case {
        const char* name;
        std::string text;
        std::string merged;
    };
    // The rules of the merge: a known name keeps its place but takes the spelling of the change, a
    // repeated name is reduced to its first line, and new names go to the end with the line breaks
    // the file uses. A last line without a break gets one first, otherwise the addition would run
    // into it. The heading is written for an empty text only.
    const Case cases[] = {
        {"no file yet", "", "# TARVEX\nFITWARNING\t1\tI:1\nHK_TEXTS\t1\tS:neu\n"},
        {"replaced in place, case aside", "a\t1\tI:2\nfitwarning\t1\tI:0\nz\t1\tI:3\n",
         "a\t1\tI:2\nFITWARNING\t1\tI:1\nz\t1\tI:3\nHK_TEXTS\t1\tS:neu\n"},
        {"a name given twice keeps its first place",
         "FITWARNING\t1\tI:0\n# x\nFITWARNING\t1\tI:5\n",
         "FITWARNING\t1\tI:1\n# x\nHK_TEXTS\t1\tS:neu\n"},
        {"line breaks of the file", "# T\r\nHK_TEXTS\t1\tS:alt\r\nb\t1\tI:1\r\n",
         "# T\r\nHK_TEXTS\t1\tS:neu\r\nb\t1\tI:1\r\nFITWARNING\t1\tI:1\r\n"},
        {"last line without a break", "b\t1\tI:1",
         "b\t1\tI:1\nFITWARNING\t1\tI:1\nHK_TEXTS\t1\tS:neu\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mergeConfigText(c.text, changes), c.merged);
    }
}

// The one place where an integer may become a real. The file says I:25 and the definition wants a
// real, so the value is converted to 25.0 instead of being lost to the default of 10.0.
TEST(VarStore, AnIntegerInTheConfigurationIsTakenOverByARealDefinition)
{
    std::string path = tempPath("int.cfg");
    {
        // The stream has to be closed by the end of this block, or initCfg could read the file
        // before the text has reached it.
        std::ofstream out(path);
        out << "ANBINDEN_TOLERANZ\t1\tI:25\n";
    }
    Fixture f;
    f.store.initCfg(path);
    EXPECT_EQ(f.store.make("ANBINDEN_TOLERANZ", 10.0, kSaveConfig), 1);
    EXPECT_EQ(std::get<double>(*f.store.get("ANBINDEN_TOLERANZ", VarKind::Double, 2)), 25.0);
}

// A path that exists but cannot be read must not be taken for a missing file, which would count as
// an empty configuration and be written on the next save. initCfg returns 0 and names the path,
// and the later save leaves it alone.
TEST(VarStore, AnUnreadableConfigurationIsNeverOverwritten)
{
    std::string path = tempPath("dir.cfg");
    std::filesystem::create_directories(path); // a folder where the file should be
    Fixture f;
    EXPECT_EQ(f.store.initCfg(path), 0);
    EXPECT_NE(f.printed.find(path), std::string::npos);
    f.store.make("FITWARNING", 1, kSaveConfig);
    EXPECT_EQ(f.store.save(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(VarStore, ContainersAreStoredWhole)
{
    Fixture f;
    // Code 40 appears twice with different values, so the comparison fails if items are keyed by
    // their code or put in another order.
    ContainerValue record{
        6, {{40, 20.0}, {40, 25.0}, {290, 1}, {90, 2600}, {300, std::string("Whg. 1")}}};
    EXPECT_EQ(f.store.set("RoomData", record, kSaveObject, kObjC), 1);
    auto back = f.store.get("RoomData", VarKind::Container, kSaveObject, kObjC);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::get<ContainerValue>(*back), record);
}

TEST(VarStore, DrawingHooksDefineEveryDrawingOnceAndLateHooksRunAtOnce)
{
    // Static so that the lambda can count without a capture, and set to 0 again below because a
    // static keeps its value when the test is repeated in the same process.
    static int calls = 0;
    calls = 0;
    VarHook define = [](VarStore& s) {
        ++calls;
        s.make("OEMNAME", std::string("Planung"), kSaveDrawing);
    };
    Fixture f;
    VarStore::addHook(VarStore::kDwgHook, 1, define, &f.store); // no drawing met yet: runs now
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(std::get<std::string>(*f.store.get("OEMNAME", VarKind::String, 0)), "Planung");
    // A further read of the same drawing must not run the hook again, so the count stays at 1.
    f.store.get("OEMNAME", VarKind::String, 0);
    EXPECT_EQ(calls, 1);
    VarStore other = f.otherDrawing();
    EXPECT_TRUE(other.get("OEMNAME", VarKind::String, 2));
    EXPECT_EQ(calls, 2);
    // Hooks are registered for the whole process, not for one store, so each test removes its own
    // or it would run in the drawings of later tests. It is found by its list and the number given
    // to addHook.
    VarStore::removeHook(VarStore::kDwgHook, 1);
    VarStore third = f.otherDrawing();
    EXPECT_FALSE(third.get("OEMNAME", VarKind::String, 2));
    EXPECT_EQ(calls, 2);
}

// Erasing means going back to what the hooks define. Values with a hook return to their defaults,
// values without one disappear, and configuration values are not touched.
TEST(VarStore, EraseResetsDrawingAndMemoryToTheirDefinitionsAndKeepsTheConfiguration)
{
    VarHook dwg = [](VarStore& s) { s.make("FITSTATE", 1, kSaveDrawing); };
    VarHook mem = [](VarStore& s) { s.make("LAST_PROPAGE", 0, kSaveMemory); };
    Fixture f;
    VarStore::addHook(VarStore::kDwgHook, 2, dwg, &f.store);
    VarStore::addHook(VarStore::kMemHook, 3, mem, &f.store);
    f.store.initMem();
    f.store.make("FITWARNING", 1, kSaveConfig);
    f.store.set("FITSTATE", 0, 2);
    f.store.set("LAST_PROPAGE", 5, 2);
    f.store.set("FITWARNING", 0, 2);
    // No hook defines this name, so nothing brings it back after the erase below.
    f.store.set("LOSE", 1, kSaveDrawing);

    // Runs the definitions again without erasing. Since make keeps existing values, FITSTATE stays
    // 0 and LAST_PROPAGE stays 5.
    f.store.redefine();
    EXPECT_EQ(getInt(f.store, "FITSTATE", 2), 0);
    EXPECT_EQ(getInt(f.store, "LAST_PROPAGE", 2), 5);

    f.store.eraseValues();
    EXPECT_EQ(getInt(f.store, "FITSTATE", 2), 1);
    EXPECT_EQ(getInt(f.store, "LAST_PROPAGE", 2), 0);
    EXPECT_EQ(getInt(f.store, "FITWARNING", 2), 0);
    EXPECT_EQ(getInt(f.store, "LOSE", 2), std::nullopt);
    VarStore::removeHook(VarStore::kDwgHook, 2);
    VarStore::removeHook(VarStore::kMemHook, 3);
}

// The counterpart of the erase test above: this time the configuration goes back to its hook's
// defaults, while the changed drawing and memory values, 0 and 5, have to stay.
TEST(VarStore, EraseConfigResetsTheConfigurationToItsDefinitionsAndKeepsTheRest)
{
    VarHook cfg = [](VarStore& s) { s.make("FITWARNING", 1, kSaveConfig); };
    Fixture f;
    VarStore::addHook(VarStore::kCfgHook, 4, cfg, &f.store);
    f.store.make("FITSTATE", 1, kSaveDrawing);
    f.store.make("LAST_PROPAGE", 0, kSaveMemory);
    f.store.make("FITWARNING", 1, kSaveConfig);
    f.store.set("FITWARNING", 0, 2);
    // Defined by no hook: a definition whose owner is gone.
    f.store.make("SYMBOLE_USE_HELPLINE", 0, kSaveConfig);
    f.store.set("SYMBOLE_USE_HELPLINE", 1, 2);
    f.store.set("FITSTATE", 0, 2);
    f.store.set("LAST_PROPAGE", 5, 2);

    f.store.eraseConfigValues();
    EXPECT_EQ(getInt(f.store, "FITWARNING", 2), 1);
    EXPECT_EQ(getInt(f.store, "SYMBOLE_USE_HELPLINE", 2), std::nullopt);
    EXPECT_EQ(getInt(f.store, "FITSTATE", 2), 0);
    EXPECT_EQ(getInt(f.store, "LAST_PROPAGE", 2), 5);
    // Written "where defined" again, the variable is memory only and goes with the memory.
    EXPECT_EQ(f.store.makeSet("SYMBOLE_USE_HELPLINE", 1, 2), 2);
    f.store.eraseValues();
    EXPECT_EQ(getInt(f.store, "SYMBOLE_USE_HELPLINE", 2), std::nullopt);
    VarStore::removeHook(VarStore::kCfgHook, 4);
}

// The third argument chooses the target: "Bildschirm" or an empty text prints through the shared
// printer, anything else is taken as a file path. Printed lists start with a line break, lists in
// a file do not.
TEST(VarStore, ListsMatchingVariablesToTheScreenOrAFile)
{
    Fixture f;
    f.store.make("HK_BL", 1000, kSaveDrawing);
    f.store.make("HK_TEXTG", std::string("HK_TEXTG"), kSaveConfig);
    f.store.make("FITSCALE", 20.0, kSaveDrawing);
    EXPECT_EQ(f.store.listVars("hk_*", 1, "Bildschirm"), 1);
    EXPECT_EQ(f.printed, "\nHK_BL = 1000 (Integer, 0)\nHK_TEXTG = \"HK_TEXTG\" (Text, 1)\n");
    f.printed.clear();
    // An empty pattern lists the variables as "*" would. That is a rule of listVars, since
    // matchesPattern itself matches no name against an empty pattern.
    f.store.listVars("", 1, "");
    EXPECT_NE(f.printed.find("FITSCALE = 20 (Real, 0)"), std::string::npos);

    std::string path = tempPath("list.txt");
    EXPECT_EQ(f.store.listVars("FIT*", 1, path), 1);
    EXPECT_EQ(readFile(path), "FITSCALE = 20 (Real, 0)\n");
    // The folder does not exist, so the file cannot be opened and the result is 0.
    EXPECT_EQ(f.store.listVars("*", 1, tempPath("no/such/folder/list.txt")), 0);
}
