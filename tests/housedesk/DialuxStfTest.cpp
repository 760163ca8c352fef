// The luminaire exchange file: the writer's lines against a file written by hand, the reader's
// keys, placements and structures, its refusals, and a file of another program read in place.
#include "housedesk/rooms/DialuxStf.h"

#include "tests/platform/win/TempDir.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace housedesk::rooms;
using host::geom::Point3d;

// What the reader showed and asked, with the answer it gets to its question.
struct StfReadRecorder {
    // Texts passed to the show callback, in the order they came. The tests compare the whole list,
    // so a second message counts as a failure just as a missing one does.
    std::vector<std::string> shown;
    std::vector<std::string> asked;
    // The default is No, so a test that does not set it cannot get past an unexpected question
    // unnoticed.
    bool answer = false;

    // The default name is the one stfTestContext() writes into the description, so a file made
    // from that context is taken without a question. Another name, such as "Garage.dwg", makes the
    // reader ask.
    StfReadContext context(const char* drawingName = "Haus.dwg")
    {
        StfReadContext c;
        c.drawingName = drawingName;
        // Both callbacks capture this recorder by pointer, so it must outlive the context and stay
        // where it is while a read runs.
        c.show = [this](const CString& text) { shown.push_back(text.str()); };
        c.ask = [this](const CString& text) {
            asked.push_back(text.str());
            // Read when the question comes, not when the context is built, so a test may set the
            // answer at any time before the read.
            return answer;
        };
        return c;
    }
};

StfWriteContext stfTestContext()
{
    StfWriteContext context;
    context.projectName = "Haus Muster";
    context.date = "2026-12-15";
    // Four parts joined by "~~". The writer passes the text through unchanged, as the Planer line
    // of the hand-written file shows.
    context.planer = "Ing. Meier~~Büro Meier~~Hauptstr. 1~~12345 Ort";
    // The drawing name at the end is what the reader holds against the name in its own context. No
    // other line of the written file names the drawing.
    context.description = "~~~~Zeichnung: Haus.dwg";
    context.operatorName = "Schulz";
    return context;
}

// A room of 4 x 5 m, 2600 high, with a window of 1500 x 1250 in its south wall (drawing in mm).
DialuxSTFDocument stfTestDocument()
{
    DialuxSTFDocument document;
    auto room = std::make_unique<DialuxSTFRoom>();
    room->name = "Büro";
    // In the file this reads \\Erdgeschoss\\Büro, since C++ halves the backslashes. findStfRoom()
    // looks a room up by this path, not by its short name.
    room->description = "\\\\Erdgeschoss\\\\Büro";
    room->height = 2600;
    // The outline is open: the first corner is not repeated at the end, so the writer must give
    // NrPoints=4.
    room->points = {{0, 0, 0}, {4000, 0, 0}, {4000, 5000, 0}, {0, 5000, 0}};
    auto window = std::make_unique<DialuxSTFFurniture>();
    window->name = "win";
    window->position = {2000, 0, 900};
    // Width and height come first, and the depth of 0 is still written: "1.500 1.250 0.000".
    window->size = {1500, 1250, 0};
    // The room owns its furniture and the document its rooms, both through unique pointers, so the
    // local pointers are empty after the moves.
    room->furniture.push_back(std::move(window));
    document.rooms.push_back(std::move(room));
    return document;
}

// The file as written by hand, line by line.
const char* const kStfHandWritten = "[VERSION]\r\n"
                                    "STFF=1.0.5\r\n"
                                    "Progname=DIALux\r\n"
                                    "Progvers=4.7.0.0\r\n"
                                    "\r\n"
                                    "[PROJECT]\r\n"
                                    "Name=Haus Muster\r\n"
                                    "Date=2026-12-15\r\n"
                                    "Planer=Ing. Meier~~Büro Meier~~Hauptstr. 1~~12345 Ort\r\n"
                                    "Description=~~~~Zeichnung: Haus.dwg\r\n"
                                    "Operator=Schulz\r\n"
                                    "NrRooms=1\r\n"
                                    "Room1=Room1\r\n"
                                    "\r\n"
                                    "[Room1]\r\n"
                                    "Name=Büro\r\n"
                                    "Description=\\\\Erdgeschoss\\\\Büro\r\n"
                                    "Height=2.600\r\n"
                                    "NrPoints=4\r\n"
                                    "Point1=0.000 0.000\r\n"
                                    "Point2=4.000 0.000\r\n"
                                    "Point3=4.000 5.000\r\n"
                                    "Point4=0.000 5.000\r\n"
                                    "NrFurns=1\r\n"
                                    "\r\n"
                                    "Furn1=win\r\n"
                                    "Furn1.Ref=Room1.F1\r\n"
                                    "Furn1.Rot=0.000 0.000 0.000\r\n"
                                    "Furn1.Pos=2.000 0.000 0.900\r\n"
                                    "Furn1.Size=1.500 1.250 0.000\r\n";

// What the planning program adds to the file it gets back: a field of 3 x 2 luminaires and a
// single turned one, with their two types.
const char* const kStfLuminaires = "NrStruct=1\r\n"
                                   "Struct1=Room1.LUMFIELD.1\r\n"
                                   "Struct1.Pos=0.5 1 2.6\r\n"
                                   "Struct1.Rot=0 0 0\r\n"
                                   "NrLums=1\r\n"
                                   "Lum1=LUMINAIRE.L2\r\n"
                                   "Lum1.Pos=2 2.5 2.6\r\n"
                                   "Lum1.Rot=0 0 90\r\n"
                                   "[Room1.LUMFIELD.1]\r\n"
                                   "Type=FIELD\r\n"
                                   "Lum=LUMINAIRE.L1\r\n"
                                   "Lum.Rot=0 0 0\r\n"
                                   "Extend=4 2 0\r\n"
                                   "NrLums=3 2\r\n"
                                   "[LUMINAIRE.L1]\r\n"
                                   "Manufacturer=Lichtwerk\r\n"
                                   "Name=Raster 600\r\n"
                                   "OrderNr=RL-600\r\n"
                                   "Box=0.6 0.6 0\r\n"
                                   "Shape=0\r\n"
                                   "Load=36\r\n"
                                   "Flux=3350\r\n"
                                   "NrLamps=4\r\n"
                                   "MountingType=1\r\n"
                                   "[LUMINAIRE.L2]\r\n"
                                   "Name=Downlight\r\n"
                                   "Box=0.2 0.2 0.1\r\n"
                                   "Shape=1\r\n";

TEST(DialuxStf, WritesTheRoomLineByLineAsTheHandWrittenFile)
{
    // The unit factor is shared state outside document and context and outlives a test, so a test
    // that depends on lengths sets it first. At 1.0 one drawing unit is a millimetre: 2600 is
    // written as 2.600.
    setStfUnitFactors(1.0);
    const DialuxSTFDocument document = stfTestDocument();
    // The comparison covers the whole text, so the order of keys, blank lines, line ends and three
    // decimals all count. The last argument switches the furniture on; with false the Furn lines
    // are left out.
    EXPECT_EQ(writeStfDocument(document, stfTestContext(), false, true), kStfHandWritten);

    // A drawing in centimetres (0.1 units per mm) writes the same metres.
    DialuxSTFDocument cm = stfTestDocument();
    // 260 units at 0.1 units per mm are 2600 mm, again written as 2.600.
    cm.rooms[0]->height = 260;
    for (Point3d& p : cm.rooms[0]->points)
        p = {p.x / 10, p.y / 10, 0};
    cm.rooms[0]->furniture[0]->position = {200, 0, 90};
    cm.rooms[0]->furniture[0]->size = {150, 125, 0};
    // Must be set before the write, because the writer gets the factor from the shared state and
    // not from the document.
    setStfUnitFactors(0.1);
    EXPECT_EQ(writeStfDocument(cm, stfTestContext(), false, true), kStfHandWritten);
    // The document used below is in millimetres again. A factor left at 0.1 would turn its 2600
    // into 26 metres, here and in tests that run later without setting it.
    setStfUnitFactors(1.0);

    // Without an operator the line is left out; rooms named by their path where the building has
    // several storeys; no furniture: no NrFurns.
    StfWriteContext context = stfTestContext();
    context.operatorName.Empty();
    context.namesByPath = true;
    const std::string text = writeStfDocument(document, context, false, false);
    EXPECT_EQ(text.find("Operator="), std::string::npos);
    // The section line is part of the search text, so the project's own Name line cannot satisfy
    // it, and Name must directly follow the section line.
    EXPECT_NE(text.find("[Room1]\r\nName=\\\\Erdgeschoss\\\\Büro\r\n"), std::string::npos);
    EXPECT_EQ(text.find("NrFurns"), std::string::npos);
}

TEST(DialuxStf, FileIsWindows1252BothWays)
{
    setStfUnitFactors(1.0);
    win::test::TempDir folder;
    const std::string path = (folder.path() / "Haus.STF").string();
    DialuxSTFDocument document = stfTestDocument();
    ASSERT_TRUE(saveStfFile(document, stfTestContext(), path));
    // Binary mode keeps each "\r\n" as it is on disk. Text mode on Windows would drop the "\r" and
    // the byte comparison below would fail.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The ü must be the single byte FC; in UTF-8 it would be the two bytes C3 BC.
    EXPECT_NE(bytes.find("Name=B\xFCro\r\n"), std::string::npos);
    // The hand-written text holds the furniture too, so this also shows that saveStfFile() writes
    // it without being told to.
    EXPECT_EQ(bytes, stfToCp1252(kStfHandWritten));
    // A character that 1252 lacks is written as "?"; the euro sign it has.
    EXPECT_EQ(stfToCp1252("a€b\xE2\x88\x9E"), "a\x80"
                                              "b?");
    // The way back yields UTF-8: the two bytes become five, three for the euro sign and two for
    // the ü.
    EXPECT_EQ(stfFromCp1252("\x80\xFC"), "€ü");
    // The five bytes 1252 leaves unassigned pass both ways as their C1 controls, as on Windows.
    EXPECT_EQ(stfToCp1252("\xC2\x81\xC2\x9D"), "\x81\x9D");
    EXPECT_EQ(stfFromCp1252("\x8D"), "\xC2\x8D");

    // Read back: the same room under its path, found again by it.
    DialuxSTFDocument read;
    StfReadRecorder recorder;
    ASSERT_TRUE(loadStfFile(read, path, recorder.context()));
    EXPECT_TRUE(recorder.shown.empty());
    EXPECT_TRUE(recorder.asked.empty());
    EXPECT_EQ(read.name, CString("Haus Muster"));
    ASSERT_EQ(read.rooms.size(), 1u);
    EXPECT_EQ(read.rooms[0]->name, CString("Büro"));
    // The file says 2.600 metres; the reader turns that back into drawing units, 2600 at a factor
    // of 1.0.
    EXPECT_DOUBLE_EQ(read.rooms[0]->height, 2600.0);
    EXPECT_EQ(findStfRoom(read, "\\\\Erdgeschoss\\\\Büro"), read.rooms[0].get());
    // The window in the file is furniture and does not count as a placement.
    EXPECT_EQ(countStfPlacements(read), 0);
    EXPECT_FALSE(loadStfFile(read, (folder.path() / "fehlt.STF").string(), recorder.context()));
}

TEST(DialuxStf, ReadsTheLuminairesThePlanningProgramAdded)
{
    setStfUnitFactors(1.0);
    DialuxSTFDocument document;
    StfReadRecorder recorder;
    // The added text begins without a section line, so its NrStruct, Struct1 and Lum1 lines still
    // belong to [Room1], the last section of the hand-written part.
    ASSERT_TRUE(parseStfDocument(document, std::string(kStfHandWritten) + kStfLuminaires,
                                 recorder.context()));
    EXPECT_TRUE(recorder.shown.empty());
    ASSERT_EQ(document.rooms.size(), 1u);
    const DialuxSTFRoom& room = *document.rooms[0];
    EXPECT_EQ(room.name, CString("Büro"));
    // One structure and one single luminaire. The field counts once, not as its 3 x 2 = 6
    // luminaires.
    EXPECT_EQ(countStfPlacements(document), 2);
    ASSERT_EQ(room.structures.size(), 1u);
    EXPECT_EQ(room.structures[0]->definition, CString("Room1.LUMFIELD.1"));
    // Positions stay in the metres of the file, unlike the room height, which is converted to
    // drawing units.
    EXPECT_EQ(room.structures[0]->position, (Point3d{0.5, 1, 2.6}));
    ASSERT_EQ(room.singles.size(), 1u);
    EXPECT_EQ(room.singles[0]->type, CString("LUMINAIRE.L2"));
    EXPECT_EQ(room.singles[0]->rotation, (Point3d{0, 0, 90}));
    ASSERT_EQ(room.definitions.size(), 1u);
    const DialuxSTFLuminaireStructDef& field = *room.definitions[0];
    EXPECT_EQ(field.kind, 1);
    EXPECT_EQ(field.type, CString("LUMINAIRE.L1"));
    EXPECT_EQ(field.extent, (Point3d{4, 2, 0}));
    EXPECT_EQ(field.count1, 3);
    EXPECT_EQ(field.count2, 2);
    // The file has no key for this, so the value is the default, a full circle.
    EXPECT_DOUBLE_EQ(field.sectorEnd, 360.0);
    ASSERT_EQ(document.types.size(), 2u);
    const DialuxSTFLuminaireType* grid = findStfLuminaireType(document, "LUMINAIRE.L1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->manufacturer, CString("Lichtwerk"));
    EXPECT_EQ(grid->name, CString("Raster 600"));
    EXPECT_EQ(grid->orderNumber, CString("RL-600"));
    EXPECT_EQ(grid->box, (Point3d{0.6, 0.6, 0}));
    EXPECT_EQ(grid->shape, 0);
    EXPECT_DOUBLE_EQ(grid->flux, 3350);
    EXPECT_EQ(grid->lamps, 4);
    EXPECT_EQ(findStfLuminaireType(document, "LUMINAIRE.L2")->shape, 1);
}

TEST(DialuxStf, MatchesWholeKeysOnly)
{
    // Keys that hold another key inside ("ModelName", "Lum10", "Struct1x") and names that hold
    // "Name=" or "[Room" in their values do not stand for it.
    const std::string text = "[VERSION]\r\nSTFF=1.0.5\r\nProgname=DIALux\r\n[PROJECT]\r\n"
                             "Name=Projekt [Room9]\r\nNrRooms=1\r\nRoom1=Room1\r\n"
                             "[Room1]\r\nName=Flur Name=2\r\nRoomName=falsch\r\n"
                             "Lum10=LUMINAIRE.X\r\nLum1.Pos=1 2 3\r\nLum1=LUMINAIRE.Name=1\r\n"
                             "Lum10.Pos=9 9 9\r\nLum2=LUMINAIRE.B\r\nLum1.Rot=0 0 45\r\n"
                             "Struct1x=Room1.LUMLINE.1\r\n"
                             "[Room1.F1]\r\nName=Stuhl\r\n"
                             "[Room1.LUMLINE.1]\r\nLum=LUMINAIRE.B\r\nNrLums=4\r\n"
                             "[LUMINAIRE.Name=1]\r\nModelName=falsch\r\nName=Richtig\r\n"
                             "Description=Name=\r\n";
    DialuxSTFDocument document;
    StfReadRecorder recorder;
    ASSERT_TRUE(parseStfDocument(document, text, recorder.context("")));
    // "[Room9]" inside a value opens no section; otherwise the project name would be cut and a
    // second room might appear.
    EXPECT_EQ(document.name, CString("Projekt [Room9]"));
    ASSERT_EQ(document.rooms.size(), 1u);
    const DialuxSTFRoom& room = *document.rooms[0];
    EXPECT_EQ(room.name, CString("Flur Name=2"));
    // Lum1's lines wherever they stand in the room, Lum10 only after Lum9.
    ASSERT_EQ(room.singles.size(), 2u);
    EXPECT_EQ(room.singles[0]->type, CString("LUMINAIRE.Name=1"));
    // Lum1.Pos stands before the Lum1 line in the text, so a reader that expects the type first
    // would lose it.
    EXPECT_EQ(room.singles[0]->position, (Point3d{1, 2, 3}));
    EXPECT_EQ(room.singles[0]->rotation, (Point3d{0, 0, 45}));
    // Lum2 is the last one read: there is no Lum3, so the numbering ends there and Lum10 is never
    // reached.
    EXPECT_EQ(room.singles[1]->type, CString("LUMINAIRE.B"));
    EXPECT_TRUE(room.structures.empty());
    // The definition is kept although no structure refers to it, as "Struct1x" is not a Struct1
    // line.
    ASSERT_EQ(room.definitions.size(), 1u);
    // This section has no Type line, so the kind follows from LUMLINE in the section name. A field
    // has kind 1.
    EXPECT_EQ(room.definitions[0]->kind, 2);
    EXPECT_EQ(room.definitions[0]->count1, 4);
    // NrLums=4 gives one number only, and the missing second count is 0.
    EXPECT_EQ(room.definitions[0]->count2, 0);
    // LUMINAIRE.B is used by Lum2 and by the line but has no section of its own, so it yields no
    // type.
    ASSERT_EQ(document.types.size(), 1u);
    EXPECT_EQ(document.types[0]->name, CString("Richtig"));
    EXPECT_EQ(document.types[0]->model, CString());
    EXPECT_EQ(document.types[0]->description, CString("Name="));
}

TEST(DialuxStf, ValuesAfterTheFirstEqualsSign)
{
    Point3d p;
    EXPECT_EQ(stfValuePoint("Pos=1.5 2", p), 0);
    EXPECT_EQ(p, (Point3d{1.5, 2, 0}));
    // The point still holds 1.5 and 2 from the call before. Coordinates missing in the text are
    // set to 0, not left as they were.
    EXPECT_EQ(stfValuePoint("Pos=7", p), 0);
    EXPECT_EQ(p, (Point3d{7, 0, 0}));
    // Each word is read by itself: "a" is no number and 1e400 overflows a double, so both give 0,
    // and the -2 after them still lands in z.
    EXPECT_EQ(stfValuePoint("Pos=a 1e400 -2", p), 0);
    EXPECT_EQ(p, (Point3d{0, 0, -2}));
    // -1 means that the line has no equals sign; a value that is merely no number returns 0.
    EXPECT_EQ(stfValuePoint("Pos 1 2", p), -1);
    int n = 5;
    // Too large for an int, so the result is held at INT_MAX and does not wrap round.
    EXPECT_EQ(stfValueInt("NrLums=99999999999", n), 0);
    EXPECT_EQ(n, INT_MAX);
    // Reading stops at the first character that does not belong to the number.
    EXPECT_EQ(stfValueInt("NrLums=-3x", n), 0);
    EXPECT_EQ(n, -3);
    double d = 1;
    EXPECT_EQ(stfValueDouble("Load=Autodesk.Revit.DB.Parameter", d), 0);
    EXPECT_EQ(d, 0.0);
    CString text;
    EXPECT_EQ(stfValueText("Name=a=b", text), 0);
    EXPECT_EQ(text, CString("a=b"));
}

TEST(DialuxStf, RefusesBrokenFilesWithTheirMessage)
{
    const std::string good = std::string(kStfHandWritten) + kStfLuminaires;
    // Changes the first occurrence only and leaves the good text as it is. The searched text must
    // be there: otherwise find() gives npos and replace() throws.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each row holds its own full file text. The cut at 12 characters leaves "[VERSION]", its line
    // end and a single "S", so the version key itself is incomplete.
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"wrong version", replaced("STFF=1.0.5", "STFF=2.0"), "Unpassendes Dateiformat!"},
        {"no version line", replaced("STFF=1.0.5\r\n", ""), "Unpassendes Dateiformat!"},
        {"cut before the version", good.substr(0, 12), "Unpassendes Dateiformat!"},
        {"other program", replaced("Progname=DIALux", "Progname=Relux"), "Keine DIALux-Datei!"},
        {"more rooms than announced", good + "[Room2]\r\nLum1=LUMINAIRE.L1\r\n",
         "Anzahl gelesener Räume ist fehlerhaft!"},
        {"count beyond the file's lines", replaced("NrRooms=1", "NrRooms=2147483647"),
         "Anzahl gelesener Räume ist fehlerhaft!"},
        {"cut after the room list", good.substr(0, good.find("[Room1]")),
         "Anzahl gelesener Räume ist fehlerhaft!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialuxSTFDocument document;
        StfReadRecorder recorder;
        EXPECT_FALSE(parseStfDocument(document, c.text, recorder.context()));
        // Exactly one message is expected: the reader stops at the first fault and does not report
        // another on top.
        EXPECT_EQ(recorder.shown, std::vector<std::string>{c.message});
    }

    // A file from another drawing asks; No refuses it before its rooms, Yes reads them.
    for (const bool yes : {false, true}) {
        DialuxSTFDocument document;
        StfReadRecorder recorder;
        recorder.answer = yes;
        // The file is sound apart from its drawing name, so the result is the user's answer and
        // nothing else.
        EXPECT_EQ(parseStfDocument(document, good, recorder.context("Garage.dwg")), yes);
        EXPECT_EQ(recorder.asked,
                  std::vector<std::string>{"Unpassende Zeichnungsdatei!\nTrotzdem einlesen?"});
        // Saying No is no error, so no message follows the question.
        EXPECT_TRUE(recorder.shown.empty());
        EXPECT_EQ(document.rooms.size(), yes ? 1u : 0u);
    }
}

TEST(DialuxStf, ReadsTheFileOfAnotherProgramInPlace)
{
    // The sample is looked up in the test data folder; where it is absent the test is skipped, not
    // failed.
    const std::filesystem::path path = tvxtest::testdataDir() / "stf" / "revit-exporter-test.stf";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path;
    // The file comes from another program's exporter: the reader says so and takes nothing.
    DialuxSTFDocument document;
    StfReadRecorder recorder;
    EXPECT_FALSE(loadStfFile(document, path.string(), recorder.context()));
    EXPECT_EQ(recorder.shown, std::vector<std::string>{"Keine DIALux-Datei!"});
    // The document must still be empty here because it is used again for the second read below.
    EXPECT_TRUE(document.rooms.empty());

    // Its content past that line: the two rooms its list announces, found under the section
    // names the list gives ("[ROOM.R1]"), with their names and heights (8 and 9 "metres"); no
    // placement, although NrLums says 2 and 1, and no luminaire type section of this format;
    // the numbers that are no numbers ("Load=Autodesk.Revit.DB.Parameter") read as 0.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 14 is the length of "Progname=Revit". Only the copy in memory changes, so the sample file
    // stays as the other program wrote it.
    text.replace(text.find("Progname=Revit"), 14, "Progname=DIALux");
    setStfUnitFactors(1.0);
    StfReadRecorder again;
    // parseStfDocument() takes UTF-8, so the raw bytes are converted first; loadStfFile() above
    // was given the path and needed no such step.
    ASSERT_TRUE(parseStfDocument(document, stfFromCp1252(text), again.context()));
    EXPECT_TRUE(again.shown.empty());
    ASSERT_EQ(document.rooms.size(), 2u);
    EXPECT_EQ(document.rooms[0]->name, CString("Space 1"));
    EXPECT_DOUBLE_EQ(document.rooms[0]->height, 8000.0);
    EXPECT_EQ(document.rooms[1]->name, CString("Space 2"));
    EXPECT_DOUBLE_EQ(document.rooms[1]->height, 9000.0);
    EXPECT_EQ(countStfPlacements(document), 0);
    EXPECT_TRUE(document.types.empty());
}

} // namespace
