// Files written by other programs: what the model does not hold is kept and written back, odd
// but harmless writing is read with a warning.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/Spline.h"
#include "platform/host/dxf/BinaryDxf.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/geom/Plane.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace host::dxf {
namespace {

using namespace host::db;
namespace fs = std::filesystem;

// Groups as "code\nvalue\n" lines from pairs, so fixtures read like the file.
std::string dxf(std::initializer_list<std::pair<int, const char*>> groups)
{
    // The codes go out without the right-aligning blanks the writer uses, so a fixture has "0\n"
    // where an expected piece of a save has "  0\n". A value is a C string and ends at its first
    // NUL; a value that holds NUL characters has to be joined in by hand.
    std::string out;
    for (const auto& [code, value] : groups)
        out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

// A plain search for a piece of text. The expected pieces carry the line ends and the blanks
// before a code, so that a short value such as "A" cannot match inside a longer one.
bool foreignContains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Reads a fixture that is expected to be readable. A failure is recorded here and null is
// returned, so a caller has to ASSERT the result before it uses it; this function cannot end the
// test itself because it returns a value.
std::unique_ptr<Database> readOrFail(const std::string& text,
                                     std::vector<std::string>* warnings = nullptr)
{
    // The error is streamed only when the check fails, so it is not asked for on a successful
    // result.
    auto db = readDxfString(text, warnings);
    EXPECT_TRUE(db) << db.error().message;
    return db ? std::move(*db) : nullptr;
}

// Saving, reading the save and saving again gives the same text.
std::string saveTwice(const Database& db)
{
    // This text is the measure for the second save. A group kept in the wrong place often does no
    // harm in the first save and only shows when that save is read and the group is taken for a
    // field.
    const std::string first = writeDxfString(db);
    auto again = readDxfString(first);
    EXPECT_TRUE(again);
    // The check above does not end the function, so the result is tested again before it is
    // followed.
    if (again) {
        EXPECT_EQ(writeDxfString(**again), first);
    }
    // The first save is returned so that a test can search it or read it once more; tests that
    // call this without using the result want just the comparison.
    return first;
}

// The handle seed of 100 lies above the handles of the fixtures that begin with this text. The
// HEADER section is closed here, so a fixture goes on with its next SECTION. Several fixtures
// further down are built from this string and from one another when the program starts, so each
// must stay defined above the ones that use it.
const std::string kHeader2000 = dxf({{0, "SECTION"},
                                     {2, "HEADER"},
                                     {9, "$ACADVER"},
                                     {1, "AC1027"},
                                     {9, "$HANDSEED"},
                                     {5, "100"},
                                     {0, "ENDSEC"}});

// A dimension style table, a class list and a preview section pass through the drawing as kept
// data. The test looks for each of them in the save with its groups in their old order.
TEST(DxfForeignFiles, TablesAndSectionsWithoutModelAreWrittenBackWithTheirHandles)
{
    // The 999 comment stands before the first section, so it belongs to none of them and has to be
    // kept apart.
    const std::string text = dxf({{999, "written elsewhere"}}) + kHeader2000 +
                             dxf({{0, "SECTION"},
                                  {2, "CLASSES"},
                                  {0, "CLASS"},
                                  {1, "ACDBPLACEHOLDER"},
                                  {2, "AcDbPlaceHolder"},
                                  {3, "ObjectDBX Classes"},
                                  {90, "0"},
                                  {0, "ENDSEC"},
                                  {0, "SECTION"},
                                  {2, "TABLES"},
                                  {0, "TABLE"},
                                  {2, "DIMSTYLE"},
                                  {5, "A"},
                                  {330, "0"},
                                  {100, "AcDbSymbolTable"},
                                  {70, "2"},
                                  {100, "AcDbDimStyleTable"},
                                  {71, "2"},
                                  {0, "DIMSTYLE"},
                                  {105, "27"},
                                  {330, "A"},
                                  {100, "AcDbSymbolTableRecord"},
                                  {100, "AcDbDimStyleTableRecord"},
                                  {2, "Standard"},
                                  {70, "0"},
                                  {0, "DIMSTYLE"},
                                  {105, "2A"},
                                  {330, "A"},
                                  {100, "AcDbSymbolTableRecord"},
                                  {100, "AcDbDimStyleTableRecord"},
                                  {2, "ISO-25"},
                                  {70, "0"},
                                  {41, "2.5"},
                                  {0, "ENDTAB"},
                                  {0, "ENDSEC"},
                                  {0, "SECTION"},
                                  {2, "THUMBNAILIMAGE"},
                                  {90, "2"},
                                  {310, "ABCD"},
                                  {0, "ENDSEC"},
                                  {0, "EOF"}});
    auto db = readOrFail(text);
    ASSERT_TRUE(db);
    const std::string saved = saveTwice(*db);
    // rfind with position 0 can match only at the very start, so this checks that the comment is
    // still the first thing in the file, ahead of the HEADER section.
    EXPECT_EQ(saved.rfind("999\nwritten elsewhere\n  0\nSECTION\n", 0), 0u);
    // The release the file named is written back, not one of the writer's choosing; later releases
    // spell text in another way.
    EXPECT_TRUE(foreignContains(saved, "$ACADVER\n  1\nAC1027\n"));
    EXPECT_TRUE(foreignContains(saved, "CLASSES\n  0\nCLASS\n  1\nACDBPLACEHOLDER\n"));
    // A dimension style has its handle in 105, not in 5. The record also keeps its owner A, both
    // markers and the 41 that follows the flags.
    EXPECT_TRUE(foreignContains(saved,
                                "  0\nDIMSTYLE\n105\n2A\n330\nA\n100\nAcDbSymbolTableRecord\n"
                                "100\nAcDbDimStyleTableRecord\n  2\nISO-25\n 70\n0\n 41\n2.5\n"));
    EXPECT_TRUE(foreignContains(saved, "  2\nTHUMBNAILIMAGE\n 90\n2\n310\nABCD\n  0\nENDSEC\n"));
    // The kept records keep their handles taken: new objects get others.
    auto line = db->appendToModelSpace(std::make_unique<Line>());
    ASSERT_TRUE(line);
    // 2A is the handle of the kept "ISO-25" record. If kept records did not count as taken, a new
    // line could receive it and the save would hold two objects of one handle.
    EXPECT_NE(line->handle().value, 0x2Au);
}

// Records a drawing needs are made when a file lacks them. The test shows that the ones in the
// file are used instead, whatever the order of the tables, by comparing handles: a record made by
// the reader would have another one.
TEST(DxfForeignFiles, FileRecordsWinOverDefaultsEvenWhenLayerXDataComeFirst)
{
    // The layer carries extended data of an application the APPID table lists only later;
    // the file's own Standard style (with its font) and its layout block records stay.
    const std::string text = kHeader2000 + dxf({{0, "SECTION"},
                                                {2, "TABLES"},
                                                {0, "TABLE"},
                                                {2, "LAYER"},
                                                {5, "2"},
                                                {70, "1"},
                                                {0, "LAYER"},
                                                {5, "10"},
                                                {100, "AcDbSymbolTableRecord"},
                                                {100, "AcDbLayerTableRecord"},
                                                {2, "0"},
                                                {70, "0"},
                                                {62, "7"},
                                                {6, "Continuous"},
                                                {390, "F"},
                                                {1001, "QCAD"},
                                                {1000, "x"},
                                                {0, "ENDTAB"},
                                                {0, "TABLE"},
                                                {2, "STYLE"},
                                                {5, "3"},
                                                {70, "1"},
                                                {0, "STYLE"},
                                                {5, "11"},
                                                {100, "AcDbSymbolTableRecord"},
                                                {100, "AcDbTextStyleTableRecord"},
                                                {2, "Standard"},
                                                {70, "0"},
                                                {40, "0"},
                                                {41, "1"},
                                                {3, "arial.ttf"},
                                                {0, "ENDTAB"},
                                                {0, "TABLE"},
                                                {2, "APPID"},
                                                {5, "9"},
                                                {70, "2"},
                                                {0, "APPID"},
                                                {5, "12"},
                                                {100, "AcDbSymbolTableRecord"},
                                                {100, "AcDbRegAppTableRecord"},
                                                {2, "ACAD"},
                                                {70, "0"},
                                                {0, "APPID"},
                                                {5, "13"},
                                                {100, "AcDbSymbolTableRecord"},
                                                {100, "AcDbRegAppTableRecord"},
                                                {2, "QCAD"},
                                                {70, "0"},
                                                {0, "ENDTAB"},
                                                {0, "TABLE"},
                                                {2, "BLOCK_RECORD"},
                                                {5, "1"},
                                                {70, "2"},
                                                {0, "BLOCK_RECORD"},
                                                {5, "1F"},
                                                {100, "AcDbSymbolTableRecord"},
                                                {100, "AcDbBlockTableRecord"},
                                                {2, "*Model_Space"},
                                                {0, "BLOCK_RECORD"},
                                                {5, "58"},
                                                {100, "AcDbSymbolTableRecord"},
                                                {100, "AcDbBlockTableRecord"},
                                                {2, "*Paper_Space"},
                                                {0, "ENDTAB"},
                                                {0, "ENDSEC"},
                                                {0, "EOF"}});
    // Collected because a record that was displaced or made early shows in the warnings as well as
    // in the handles.
    std::vector<std::string> warnings;
    auto db = readOrFail(text, &warnings);
    ASSERT_TRUE(db);
    // 58 and 1F are the handles of the file's own layout block records. No BLOCKS section follows,
    // so the records have to be recognised by their names in the table alone.
    EXPECT_EQ(db->paperSpaceId().handle().value, 0x58u);
    EXPECT_EQ(db->modelSpaceId().handle().value, 0x1Fu);
    // The layer's extended data name this application before its record has been read. A record
    // made at that moment would have another handle and would stand in the way of the file's 13.
    EXPECT_EQ(db->findRegApp("QCAD").handle().value, 0x13u);
    const auto* standard = cast<TextStyleTableRecord>(db->standardTextStyleId().object());
    // Ends the test before the pointer is followed when the style is missing or of another type.
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->handle().value, 0x11u);
    EXPECT_EQ(standard->fileName(), "arial.ttf");
    // Other warnings may appear. One with either of these words would say that a record of the
    // file was left out or that an application had to be entered for it.
    EXPECT_TRUE(std::none_of(warnings.begin(), warnings.end(), [](const std::string& w) {
        return foreignContains(w, "skipped") || foreignContains(w, "registered");
    })) << testing::PrintToString(warnings);
    // The layer's plot-style link is kept before its extended data.
    EXPECT_TRUE(foreignContains(saveTwice(*db), "390\nF\n1001\nQCAD\n"));
}

// The fixture breaks several habits at once, and the values still have to arrive at the right
// fields. It names AC1015 and has no handle seed, so the reader has to do without one.
TEST(DxfForeignFiles, OddWritingIsReadWithAWarning)
{
    // A comment at the top, header variables after the header's end, a style name where a
    // handle stands, properties after the type's own marker.
    const std::string text =
        dxf({{999, "dxflib 2.0"}, {0, "SECTION"},      {2, "HEADER"},     {9, "$ACADVER"},
             {1, "AC1015"},       {0, "ENDSEC"},       {9, "$INSUNITS"},  {70, "6"},
             {0, "ENDSEC"},       {0, "SECTION"},      {2, "ENTITIES"},   {0, "LINE"},
             {5, "30"},           {100, "AcDbEntity"}, {100, "AcDbLine"}, {8, "PIPES"},
             {62, "3"},           {370, "50"},         {10, "1"},         {20, "2"},
             {30, "0"},           {11, "3"},           {21, "4"},         {31, "0"},
             {340, "Standard"},   {0, "ENDSEC"},       {0, "EOF"}});
    std::vector<std::string> warnings;
    auto db = readOrFail(text, &warnings);
    ASSERT_TRUE(db);
    // $INSUNITS stands after the ENDSEC of the header and before the next SECTION, and it is taken
    // into the drawing all the same.
    EXPECT_EQ(db->insunits(), 6);
    // The line is looked up by its own handle, 30 in hexadecimal. Its layer, colour and line
    // weight stand after the line's marker instead of the common one and are still taken as common
    // properties.
    const auto* line = cast<Line>(db->getObjectId(Handle(0x30)).object());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->layer(), "PIPES");
    EXPECT_EQ(line->colorIndex(), 3);
    EXPECT_EQ(line->lineWeight(), 50);
    EXPECT_EQ(line->end(), geom::Point3d(3, 4, 0));
    // The whole list is printed into one string, so a piece can be found whichever warning holds
    // it. The printer puts a backslash before each quotation mark, which is why the search below
    // for "Standard" contains backslashes.
    const std::string all = testing::PrintToString(warnings);
    EXPECT_TRUE(foreignContains(all, "outside the HEADER section")) << all;
    EXPECT_TRUE(foreignContains(all, "\\\"Standard\\\" of group code 340")) << all;
    // The stray value is kept where it stood.
    EXPECT_TRUE(foreignContains(saveTwice(*db), "340\nStandard\n"));
}

// Two entities whose groups reach beyond their fields: an insert repeated in rows and columns, and
// a text with a second part that uses the same codes again. The fields have to come from the right
// groups and the rest has to reach the save.
TEST(DxfForeignFiles, UninterpretedGroupsOfKnownTypesAreKept)
{
    const std::string text =
        kHeader2000 + dxf({{0, "SECTION"},
                           {2, "BLOCKS"},
                           {0, "BLOCK"},
                           {5, "40"},
                           {8, "0"},
                           {2, "FLAG"},
                           {70, "0"},
                           {10, "0"},
                           {20, "0"},
                           {30, "0"},
                           {0, "ENDBLK"},
                           {5, "41"},
                           {8, "0"},
                           {0, "ENDSEC"},
                           {0, "SECTION"},
                           {2, "ENTITIES"},
                           // An array of references: 5 x 5 at 10 units, rotated.
                           {0, "INSERT"},
                           {5, "50"},
                           {100, "AcDbEntity"},
                           {8, "0"},
                           {440, "33554661"},
                           {100, "AcDbMInsertBlock"},
                           {2, "FLAG"},
                           {10, "7"},
                           {20, "8"},
                           {30, "0"},
                           {50, "15"},
                           {70, "5"},
                           {71, "5"},
                           {44, "10"},
                           {45, "10"},
                           // A text followed by its column data, under the same codes.
                           {0, "MTEXT"},
                           {5, "51"},
                           {100, "AcDbEntity"},
                           {8, "0"},
                           {100, "AcDbMText"},
                           {10, "1"},
                           {20, "2"},
                           {30, "0"},
                           {40, "2.5"},
                           {41, "100"},
                           {71, "1"},
                           {72, "1"},
                           {1, "Text"},
                           {73, "1"},
                           {44, "1.5"},
                           {101, "Embedded Object"},
                           {70, "1"},
                           {10, "1"},
                           {20, "0"},
                           {30, "0"},
                           {11, "99"},
                           {21, "98"},
                           {31, "0"},
                           {40, "77"},
                           {71, "5"},
                           {0, "ENDSEC"},
                           {0, "EOF"}});
    auto db = readOrFail(text);
    ASSERT_TRUE(db);
    // The marker is that of a repeated insert, yet the entity is read as an ordinary block
    // reference. The counts and spacings stay with it as kept groups.
    const auto* array = cast<BlockReference>(db->getObjectId(Handle(0x50)).object());
    ASSERT_TRUE(array);
    EXPECT_EQ(array->position(), geom::Point3d(7, 8, 0));
    const auto* mtext = cast<MText>(db->getObjectId(Handle(0x51)).object());
    ASSERT_TRUE(mtext);
    // The values after the 101 mark must not overwrite the fields before it: the place is (1, 2,
    // 0), not the later (1, 0, 0), the height 2.5, not 77, and the attachment 1, not 5.
    EXPECT_EQ(mtext->location(), geom::Point3d(1, 2, 0));
    EXPECT_EQ(mtext->textHeight(), 2.5);
    EXPECT_EQ(mtext->attachment(), MText::Attachment(1));
    EXPECT_EQ(mtext->lineSpacingFactor(), 1.5);

    const std::string saved = saveTwice(*db);
    // The 440 stays directly behind the layer, in the head of the entity where it was read.
    EXPECT_TRUE(foreignContains(saved, "  8\n0\n440\n33554661\n"));
    // The four values are kept together and in their order. Without them the reference would be
    // read back as a single insert.
    EXPECT_TRUE(foreignContains(saved, " 70\n5\n 71\n5\n 44\n10\n 45\n10\n"));
    // The mark has to stay in front of what follows it; without it the 70, 10 and 40 behind would
    // be read as fields of the text.
    EXPECT_TRUE(foreignContains(saved, "101\nEmbedded Object\n 70\n1\n"));
}

// A hatch with its boundary polyline (60) as its source and a gradient fill.
const std::string kSourcedGradientHatch =
    dxf({{0, "LWPOLYLINE"},   {5, "60"},  {100, "AcDbEntity"}, {8, "0"},     {100, "AcDbPolyline"},
         {90, "3"},           {70, "1"},  {10, "0"},           {20, "0"},    {10, "4"},
         {20, "0"},           {10, "0"},  {20, "3"},           {0, "HATCH"}, {5, "61"},
         {100, "AcDbEntity"}, {8, "0"},   {100, "AcDbHatch"},  {10, "0"},    {20, "0"},
         {30, "0"},           {210, "0"}, {220, "0"},          {230, "1"},   {2, "SOLID"},
         {70, "1"},           {71, "1"},  {91, "1"},           {92, "3"},    {72, "0"},
         {73, "1"},           {93, "3"},  {10, "0"},           {20, "0"},    {10, "4"},
         {20, "0"},           {10, "0"},  {20, "3"},           {97, "1"},    {330, "60"},
         {75, "1"},           {76, "1"},  {47, "0.25"},        {98, "0"},    {450, "1"},
         {451, "0"},          {452, "0"}, {453, "2"},          {460, "0"},   {461, "0"},
         {470, "LINEAR"}});

// An empty block "CELL" (40, its end 41).
const std::string kCellBlock = dxf({{0, "SECTION"},
                                    {2, "BLOCKS"},
                                    {0, "BLOCK"},
                                    {5, "40"},
                                    {8, "0"},
                                    {2, "CELL"},
                                    {70, "0"},
                                    {10, "0"},
                                    {20, "0"},
                                    {30, "0"},
                                    {0, "ENDBLK"},
                                    {5, "41"},
                                    {8, "0"},
                                    {0, "ENDSEC"}});

// An array of references, a text with a defined height and column data, a gradient hatch: what
// they keep beyond the model is placed, so it moves with them.
const std::string kPlacedKeptData = kHeader2000 + kCellBlock +
                                    dxf({
                                        {0, "SECTION"},
                                        {2, "ENTITIES"},
                                        {0, "INSERT"},
                                        {5, "50"},
                                        {100, "AcDbEntity"},
                                        {8, "0"},
                                        {100, "AcDbMInsertBlock"},
                                        {2, "CELL"},
                                        {10, "7"},
                                        {20, "8"},
                                        {30, "0"},
                                        {70, "3"},
                                        {71, "2"},
                                        {44, "10"},
                                        {45, "5"},
                                        {0, "MTEXT"},
                                        {5, "51"},
                                        {100, "AcDbEntity"},
                                        {8, "0"},
                                        {100, "AcDbMText"},
                                        {10, "1"},
                                        {20, "2"},
                                        {30, "0"},
                                        {40, "2.5"},
                                        {41, "100"},
                                        {46, "50"},
                                        {71, "1"},
                                        {72, "1"},
                                        {1, "Text"},
                                        {101, "Embedded Object"},
                                        {70, "1"},
                                        {10, "1"},
                                        {20, "0"},
                                        {30, "0"},
                                        {11, "1"},
                                        {21, "2"},
                                        {31, "0"},
                                        {40, "77"},
                                        {71, "2"},
                                        {72, "1"},
                                        {44, "20"},
                                        {45, "12.5"},
                                        {46, "30"},
                                    }) +
                                    kSourcedGradientHatch + dxf({{0, "ENDSEC"}, {0, "EOF"}});

// The values of the kept groups of `code`, after the column mark (101) or before it.
std::vector<double> keptValues(const DbObject& object, int code, bool embedded = false)
{
    // The result keeps the order of the groups and is empty when none matches.
    std::vector<double> values;
    // Once the 101 mark has been met this stays true to the end, so it splits the groups into two
    // parts.
    bool after = false;
    for (const GroupRef g : object.keptGroups()) {
        after = after || g.code == 101;
        // A group counts only on the side that was asked for. For the text of kPlacedKeptData,
        // code 46 gives {50} before the mark and {30} after it.
        if (g.code == code && after == embedded)
            values.push_back(std::stod(std::string(g.text)));
    }
    return values;
}

// Groups under a subclass marker this model does not know are kept with their marker: written
// after the entity's own fields without it, they read back as those fields and the drawing
// changed at its next save.
TEST(DxfForeignFiles, GroupsUnderAnUnknownSubclassKeepItsMarkerAndTheSecondSaveIsTheSame)
{
    // The same coordinates are put under a foreign marker twice: once in place of the line's own
    // part, once behind it. In both cases their codes, 10 to 31, are the ones a line uses for its
    // ends.
    const struct {
        const char* what;
        const char* marker;
    } cases[] = {{"another subclass in place of the line's", "ProEl=ne"},
                 {"a subclass of another program after the line's", "AcDbLineExtra"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Decides from the marker whether the line's own part is left out.
        const bool replaced = std::string(c.marker) == "ProEl=ne";
        std::string body = dxf({{0, "SECTION"},
                                {2, "ENTITIES"},
                                {0, "LINE"},
                                {5, "30"},
                                {100, "AcDbEntity"},
                                {8, "0"}});
        // With its own part present the line has ends of its own, (1, 2, 0) and (3, 4, 0), which
        // the groups under the later marker must not replace.
        if (!replaced)
            body += dxf({{100, "AcDbLine"},
                         {10, "1"},
                         {20, "2"},
                         {30, "0"},
                         {11, "3"},
                         {21, "4"},
                         {31, "0"}});
        // Points far from the line's own, so a group taken for a field would alter the line and
        // with it the second save.
        body += dxf({{100, c.marker},
                     {10, "500"},
                     {20, "-10"},
                     {30, "0"},
                     {11, "500"},
                     {21, "10"},
                     {31, "0"},
                     {0, "ENDSEC"},
                     {0, "EOF"}});
        auto db = readOrFail(kHeader2000 + body);
        ASSERT_TRUE(db);
        const std::string first = saveTwice(*db);
        // The marker has to be in the save, not just the groups: it is what keeps them from being
        // read as the line's ends.
        EXPECT_TRUE(foreignContains(first, std::string("100\n") + c.marker + "\n")) << first;
    }
}

// Code 3 is the prompt under the definition's marker and no field under the text's. Both cases put
// a 3 under the text's marker and then look at the prompt after each of two readings.
TEST(DxfForeignFiles, GroupsNoFieldOfTheirSubclassTookStayUnderItsMarker)
{
    // A 3 under the text's marker is no field of it; written after the attribute definition's
    // marker without its own it read back as the prompt, and the drawing changed at its second
    // save. The same for a marker met again after a later one.
    const struct {
        const char* what;
        std::string groups;
        // Empty in the first case, where the 3 must not become a prompt; "ASK" in the second,
        // where the later 3 must not replace the one already read.
        const char* prompt;
    } cases[] = {
        {"the definition's marker missing",
         dxf({{100, "AcDbText"},
              {10, "1"},
              {20, "2"},
              {30, "0"},
              {40, "2.5"},
              {1, "v"},
              {3, "KEPT"},
              {2, "TAG"}}),
         ""},
        {"the text's marker again after the definition's",
         dxf({{100, "AcDbText"},
              {10, "1"},
              {20, "2"},
              {30, "0"},
              {40, "2.5"},
              {1, "v"},
              {100, "AcDbAttributeDefinition"},
              {3, "ASK"},
              {2, "TAG"},
              {70, "0"},
              {100, "AcDbText"},
              {3, "KEPT"}}),
         "ASK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case supplies what follows the common marker; the entity has handle 30 in both.
        const std::string body = dxf({{0, "SECTION"},
                                      {2, "ENTITIES"},
                                      {0, "ATTDEF"},
                                      {5, "30"},
                                      {100, "AcDbEntity"},
                                      {8, "0"}}) +
                                 c.groups + dxf({{0, "ENDSEC"}, {0, "EOF"}});
        auto db = readOrFail(kHeader2000 + body);
        ASSERT_TRUE(db);
        const auto* def = cast<AttributeDefinition>(db->getObjectId(Handle(0x30)).object());
        ASSERT_TRUE(def);
        // Checked on the first reading too, since a prompt taken wrongly from the start would be
        // saved and read back alike, and the comparison of the two saves could not show it.
        EXPECT_EQ(def->prompt(), c.prompt);
        const std::string first = saveTwice(*db);
        // The group and its marker have to stand directly together. A 3 that had moved under
        // another marker would have a different meaning at the next reading.
        EXPECT_TRUE(foreignContains(first, "100\nAcDbText\n  3\nKEPT\n")) << first;
        auto again = readOrFail(first);
        ASSERT_TRUE(again);
        const auto* read = cast<AttributeDefinition>(again->getObjectId(Handle(0x30)).object());
        ASSERT_TRUE(read);
        // Asked of the drawing read from the save, to show that the group stayed out of the prompt
        // there as well.
        EXPECT_EQ(read->prompt(), c.prompt);
    }
}

// A common property code after a type's own marker: the first group, which the reading takes as
// the property (the default or a linetype the file lacks), and a second one, which is kept.
struct CommonPropertyTwice {
    // The code both groups share. The fixtures put them behind the type's own marker, one after
    // the other.
    int code;
    const char* first;
    const char* again;
};
// In each pair the second value is not the default, so a reading that takes it for the property
// gives a visibly different entity. The name DASHED is no linetype of these fixtures.
const CommonPropertyTwice kCommonPropertiesTwice[] = {
    {62, "256", "1"},   {6, "BYLAYER", "DASHED"}, {420, "-1", "255"}, {370, "-1", "50"},
    {48, "1.0", "2.5"}, {60, "0", "1"},           {67, "0", "1"},     {440, "0", "33554559"},
};

// One row at a time, a line carries the same property code twice behind its own marker. The save
// is read again, and both the property and the kept group have to be where they were.
TEST(DxfForeignFiles, ACommonPropertyGroupKeptUnderTheTypesMarkerStaysKept)
{
    // A common property met after the type's own marker is taken once and kept when it comes
    // again. Where the first one held the default, the save left the property out of the head,
    // so the next reading took the kept group as the property and the drawing changed at its
    // second save.
    for (const auto& c : kCommonPropertiesTwice) {
        SCOPED_TRACE(c.code);
        // Both groups stand at the end of the line's part, behind its coordinates, with the one to
        // be taken first.
        const std::string body = dxf({{0, "SECTION"},
                                      {2, "ENTITIES"},
                                      {0, "LINE"},
                                      {5, "30"},
                                      {100, "AcDbEntity"},
                                      {8, "0"},
                                      {100, "AcDbLine"},
                                      {10, "0"},
                                      {20, "0"},
                                      {30, "0"},
                                      {11, "100"},
                                      {21, "0"},
                                      {31, "0"},
                                      {c.code, c.first},
                                      {c.code, c.again}}) +
                                 dxf({{0, "ENDSEC"}, {0, "EOF"}});
        auto db = readOrFail(kHeader2000 + body);
        ASSERT_TRUE(db);
        const std::string first = saveTwice(*db);
        auto again = readOrFail(first);
        ASSERT_TRUE(again);
        const auto* line = cast<Line>(again->getObjectId(Handle(0x30)).object());
        ASSERT_TRUE(line);
        // All of these are checked for every row. The row's first group sets its property to the
        // default and the other properties are not in the file, so the same values have to hold
        // whichever code is being tried.
        EXPECT_EQ(line->colorIndex(), kColorByLayer);
        EXPECT_EQ(line->trueColor(), -1);
        // The first 440 is 0, which sets no transparency of the entity's own. A value here would
        // come from the kept group.
        EXPECT_FALSE(line->transparencyAlpha());
        EXPECT_EQ(line->lineWeight(), kLineWeightByLayer);
        EXPECT_EQ(line->linetypeScale(), 1.0);
        EXPECT_TRUE(line->isVisible());
        // Exactly one group of the code may be left. Two would mean that the first was not taken
        // as the property, none that the second was taken in its place.
        int kept = 0;
        for (const GroupRef g : line->keptGroups())
            kept += g.code == c.code ? 1 : 0;
        EXPECT_EQ(kept, 1);
    }
}

// The same pairs as for the line, now on a vertex that is kept as read. The value is followed
// through two saves and then looked for among the groups of the vertex.
TEST(DxfForeignFiles, ACommonPropertyGroupOfAPolygonMeshVertexStaysWithTheVertex)
{
    // A polygon mesh is kept as read, its vertices too. The first group of a common code after a
    // vertex's own marker is its property, a second one stays among its groups. Where the first
    // named no linetype of the file or held the default, the save left the property out of the
    // head, so the next reading took the kept group as the property: a kept linetype name that
    // named no linetype was lost at the second save.
    std::vector<CommonPropertyTwice> cases(std::begin(kCommonPropertiesTwice),
                                           std::end(kCommonPropertiesTwice));
    // A name that is no linetype of the file, followed by a second that is none either. Neither
    // can be turned into a linetype, so the second has to survive as plain text.
    cases.push_back({6, "NOSUCHTYPE", "$ACADVER"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Builds one vertex of the mesh. Just the first one gets the doubled groups; the second
        // stays ordinary and completes the mesh of 2 by 1.
        auto vertex = [&](const char* handle, const char* x, bool withTheGroups) {
            std::string text = dxf({{0, "VERTEX"},
                                    {5, handle},
                                    {100, "AcDbEntity"},
                                    {8, "0"},
                                    {100, "AcDbVertex"},
                                    {100, "AcDbPolygonMeshVertex"},
                                    {10, x},
                                    {20, "0.0"},
                                    {30, "0.0"},
                                    {70, "64"}});
            // A group of another code stands between the two, so the second is recognised as a
            // repetition by its code and not because it follows directly.
            if (withTheGroups)
                text += dxf({{c.code, c.first}, {9, "$ACADVER"}, {c.code, c.again}});
            return text;
        };
        // The 70 of 16 says polygon mesh, and 71 and 72 announce 2 times 1 vertices, which is what
        // follows.
        const std::string body = dxf({{0, "SECTION"},
                                      {2, "ENTITIES"},
                                      {0, "POLYLINE"},
                                      {5, "A0"},
                                      {100, "AcDbEntity"},
                                      {8, "0"},
                                      {100, "AcDbPolygonMesh"},
                                      {66, "1"},
                                      {70, "16"},
                                      {71, "2"},
                                      {72, "1"}}) +
                                 vertex("A1", "0.0", true) + vertex("A2", "1.0", false) +
                                 dxf({{0, "SEQEND"},
                                      {5, "A3"},
                                      {100, "AcDbEntity"},
                                      {8, "0"},
                                      {0, "ENDSEC"},
                                      {0, "EOF"}});
        auto db = readOrFail(kHeader2000 + body);
        ASSERT_TRUE(db);
        // saveTwice returns its first save, so this is the drawing as another reader would find it
        // after one saving.
        auto again = readOrFail(saveTwice(*db));
        ASSERT_TRUE(again);
        // A vertex kept as read is a ProxyEntity, and its groups are asked for through groups().
        const auto* kept = cast<ProxyEntity>(again->getObjectId(Handle(0xA1)).object());
        ASSERT_TRUE(kept);
        int found = 0;
        // Code and value are both compared: the first group of the pair has the same code, and
        // counting by code alone could mistake it for the kept one.
        for (const GroupRef g : kept->groups())
            found += g.code == c.code && g.text == c.again ? 1 : 0;
        EXPECT_EQ(found, 1);
    }
}

// The groups would make a spline if they stood under its marker. They do not, so the entity has to
// stay as written through the first save and through the reading of it.
TEST(DxfForeignFiles, AKeptEntityWhoseGroupsFollowTheCommonMarkerGetsNoMarkerOfItsType)
{
    // A spline whose groups stand after the common marker without its own is kept as written.
    // The save gave the groups the spline's marker, as for a file without markers, and the next
    // reading took them for a spline of three fit points: the drawing changed at its second
    // save.
    const std::string body = dxf({{0, "SECTION"},
                                  {2, "ENTITIES"},
                                  {0, "SPLINE"},
                                  {5, "40"},
                                  {100, "AcDbEntity"},
                                  {8, "0"},
                                  {74, "3"},
                                  {11, "0.0"},
                                  {21, "0.0"},
                                  {31, "0.0"},
                                  {11, "5.0"},
                                  {21, "5.0"},
                                  {31, "0.0"},
                                  {11, "10.0"},
                                  {21, "0.0"},
                                  {31, "0.0"},
                                  {0, "ENDSEC"},
                                  {0, "EOF"}});
    auto db = readOrFail(kHeader2000 + body);
    ASSERT_TRUE(db);
    const std::string first = saveTwice(*db);
    // Searched in the whole text: there is no other spline in the drawing, so the marker can only
    // have been added by the save.
    EXPECT_FALSE(foreignContains(first, "AcDbSpline")) << first;
    auto again = readOrFail(first);
    ASSERT_TRUE(again);
    // Still kept as written after one saving. A spline here would mean that the groups had moved
    // under a marker that gives them a meaning.
    EXPECT_TRUE(cast<ProxyEntity>(again->getObjectId(Handle(0x40)).object()));
}

// The marker without a name comes first and the common one after it, the reverse of the usual
// order. The type is therefore checked after each of the two readings.
TEST(DxfForeignFiles, AKeptEntitysGroupsUnderACommonMarkerAfterItsOwnStayUnderACommonMarker)
{
    // A spline whose fit points stand under a common marker that follows a marker without a
    // name is kept as written. The save wrote the fit points right after the nameless marker,
    // and the next reading took them, by code, for a spline's own fields: the drawing changed at
    // its second save.
    const std::string body =
        dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "SPLINE"}, {5, "40"},           {100, ""},
             {11, "1.0"},    {21, "0.0"},     {3, "S1"},     {100, "AcDbEntity"}, {81, "32"},
             {74, "3"},      {11, "0.0"},     {21, "0.0"},   {31, "0.0"},         {5, "5.0"},
             {21, "5.0"},    {31, "0.0"},     {11, "10.0"},  {21, "0.5"},         {31, "0.0"},
             {0, "ENDSEC"},  {0, "EOF"}});
    auto db = readOrFail(kHeader2000 + body);
    ASSERT_TRUE(db);
    // The first reading has to keep it already; otherwise the check after the save would compare
    // something else.
    ASSERT_TRUE(cast<ProxyEntity>(db->getObjectId(Handle(0x40)).object()));
    auto again = readOrFail(saveTwice(*db));
    ASSERT_TRUE(again);
    // The fit points have codes a spline knows, so the type shows whether the save put them behind
    // the common marker again.
    EXPECT_TRUE(cast<ProxyEntity>(again->getObjectId(Handle(0x40)).object()));
}

// The two cases differ in where the groups stand. In both, the first and the second reading have
// to find the same number of fit points in the spline with handle 40.
TEST(DxfForeignFiles, SplineGroupsOutsideTheSplinesMarkerAreReadWhereTheSaveWritesThem)
{
    // The save writes every group an entity keeps after the common marker or at the end of its
    // own part; a group read as if it stood elsewhere is read otherwise the next time.
    struct Case {
        // Shown in the trace, so that a failure says which case it belongs to.
        const char* what;
        std::string body;
        size_t fitPoints; // of the spline 40 after the first reading
    };
    // Three fit points, (0, 0, 0), (5, 5, 0) and (10, 0, 0), for the part of each case that is an
    // ordinary spline.
    const std::string fits = dxf({{11, "0.0"},
                                  {21, "0.0"},
                                  {31, "0.0"},
                                  {11, "5.0"},
                                  {21, "5.0"},
                                  {31, "0.0"},
                                  {11, "10.0"},
                                  {21, "0.0"},
                                  {31, "0.0"}});
    const Case cases[] = {
        // Knots and a weight before the common marker were read by code alone: knots without
        // control points, kept as written. The save put them after the common marker, the next
        // reading left them kept and made a spline of the three fit points.
        {"groups before the first marker",
         dxf({{0, "SECTION"},
              {2, "ENTITIES"},
              {0, "SPLINE"},
              {5, "40"},
              {40, "0.0"},
              {40, "0.0"},
              {40, "0.0"},
              {40, "1.0"},
              {40, "1.0"},
              {40, "1.0"},
              {41, "1.0"},
              {4, "41"},
              {100, "AcDbEntity"},
              {8, "0"},
              {100, "AcDbSpline"},
              {70, "8"},
              {71, "3"},
              {74, "3"}}) +
             fits + dxf({{0, "ENDSEC"}, {0, "EOF"}}),
         3},
        // A marker without a name is a marker all the same: the groups after it are no groups
        // before the first marker, and the marker itself stays at the end of the spline's part.
        {"a marker without a name",
         dxf({{0, "SECTION"},
              {2, "ENTITIES"},
              {0, "SPLINE"},
              {5, "40"},
              {100, ""},
              {11, "1.0"},
              {21, "0.0"},
              {31, "0.0"},
              {11, "0.0"},
              {21, "1.00"},
              {31, "0.0"},
              {0, "SPLINE"},
              {5, "41"},
              {100, "AcDbEntity"},
              {8, "0"},
              {100, "AcDbSpline"},
              {70, "8"},
              {71, "32"},
              {74, "3"}}) +
             fits + dxf({{0, "ENDSEC"}, {0, "EOF"}}),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These bodies are read without the common header, so there is neither a release nor a
        // handle seed in the file.
        auto db = readOrFail(c.body);
        ASSERT_TRUE(db);
        const std::string first = saveTwice(*db);
        auto again = readOrFail(first);
        ASSERT_TRUE(again);
        // Both drawings stay owned by their pointers above; the loop only borrows them. The same
        // checks on both show that the save changed nothing the reading depends on.
        for (const Database* read : {db.get(), again.get()}) {
            const auto* spline = cast<Spline>(read->getObjectId(Handle(0x40)).object());
            EXPECT_TRUE(spline);
            // The check before it does not end the test, so a missing spline in one drawing still
            // lets the other be looked at, and the null pointer is not followed.
            if (spline) {
                // In the second case the spline 40 has two points of its own, and the three of the
                // spline 41 behind it must not be added to them.
                EXPECT_EQ(spline->fitPoints().size(), c.fitPoints);
            }
        }
    }
}

// The length of (20, 0, 1) is the root of 401, about 20.025, so the unit vector is about (0.99875,
// 0, 0.04994). Its parts cannot be held exactly, and a second division would move the last digits.
TEST(DxfForeignFiles, ANormalThatIsNotUnitLengthIsMadeSoOnce)
{
    // The normal (20, 0, 1) is made unit length at the first reading. Made so again at the next
    // reading, the unit vector changed in its last digits, and so did the drawing at its second
    // save.
    const std::string body = dxf({{0, "SECTION"},
                                  {2, "ENTITIES"},
                                  {0, "LINE"},
                                  {5, "40"},
                                  {100, "AcDbEntity"},
                                  {8, "0"},
                                  {100, "AcDbLine"},
                                  {10, "300.0"},
                                  {20, "0.0"},
                                  {30, "0.0"},
                                  {11, "300.0"},
                                  {21, "0.0"},
                                  {31, "0.0"},
                                  {210, "20.0"},
                                  {220, "0.0"},
                                  {230, "1.0"},
                                  {0, "ENDSEC"},
                                  {0, "EOF"}});
    auto db = readOrFail(kHeader2000 + body);
    ASSERT_TRUE(db);
    // The comparison inside is the test here; the returned text is not needed.
    saveTwice(*db);
    const auto* line = cast<Line>(db->getObjectId(Handle(0x40)).object());
    ASSERT_TRUE(line);
    // A tolerance is needed because the length of the rounded vector need not be exactly 1. It is
    // a few units in the last place of a double, so a normal left at its old length fails.
    EXPECT_NEAR(line->normal().length(), 1.0, 1e-15);
}

// The file has no block section at all. The definition is made for the insert that names it, is
// saved, and has to be told apart from the drawing's own model space when read back.
TEST(DxfForeignFiles, ABlockNamedLikeAnOldLayoutBlockStaysItself)
{
    // A reference to "$Model_Space" gets a definition of that name. Its BLOCK was read back as
    // the model space's, as files before R13 name it: the model space took its marks' handles,
    // and the drawing changed at its second save.
    const std::string body = dxf({{0, "SECTION"},
                                  {2, "ENTITIES"},
                                  {0, "INSERT"},
                                  {5, "40"},
                                  {100, "AcDbEntity"},
                                  {8, "0"},
                                  {100, "AcDbBlockReference"},
                                  {2, "$Model_Space"},
                                  {10, "0"},
                                  {20, "0"},
                                  {30, "0"},
                                  {0, "ENDSEC"},
                                  {0, "EOF"}});
    auto db = readOrFail(kHeader2000 + body);
    ASSERT_TRUE(db);
    const std::string first = saveTwice(*db);
    auto again = readOrFail(first);
    ASSERT_TRUE(again);
    // Looked up in the drawing read from the save: the definition has to be there under its own
    // name.
    EXPECT_FALSE(again->findBlock("$Model_Space").isNull());
    // Two different records. If the names were taken for one, both lookups could give the same id.
    EXPECT_NE(again->findBlock("$Model_Space"), again->findBlock("*Model_Space"));
}

// The type name alone does not say which code holds the handle; the table the record stands in
// does. The test tries the name in the entities section and in a table that merely begins with the
// same letters.
TEST(DxfForeignFiles, AnEntityNamedLikeADimensionStyleKeepsItsHandleAtTheSecondSave)
{
    // Only the dimension style table's records have their handle in 105; an unknown entity of
    // that name is written back with 5, and read so the next time.
    const std::string body = dxf({{0, "SECTION"},
                                  {2, "ENTITIES"},
                                  {0, "DIMSTYLE"},
                                  {105, "2B"},
                                  {330, "0"},
                                  {100, "AcDbSymbolTableRecord"},
                                  {2, "Standard"},
                                  {70, "0"},
                                  {0, "ENDSEC"},
                                  {0, "EOF"}});
    auto db = readOrFail(kHeader2000 + body);
    ASSERT_TRUE(db);
    const std::string first = saveTwice(*db);
    // Read with 105 in the fixture and written with 5, while the handle itself stays 2B.
    EXPECT_TRUE(foreignContains(first, "  0\nDIMSTYLE\n  5\n2B\n")) << first;

    // A record of that name in a table of another name.
    const std::string tables = dxf({{0, "SECTION"},
                                    {2, "TABLES"},
                                    {0, "TABLE"},
                                    {2, "DIMSTYLEX"},
                                    {5, "1D"},
                                    {330, "0"},
                                    {100, "AcDbSymbolTable"},
                                    {70, "1"},
                                    {0, "DIMSTYLE"},
                                    {105, "1F"},
                                    {330, "1D"},
                                    {100, "AcDbSymbolTableRecord"},
                                    {2, "Standard"},
                                    {70, "0"},
                                    {0, "ENDTAB"},
                                    {0, "ENDSEC"},
                                    {0, "EOF"}});
    auto inTable = readOrFail(kHeader2000 + tables);
    ASSERT_TRUE(inTable);
    const std::string saved = saveTwice(*inTable);
    // The table is DIMSTYLEX, so the record in it follows the ordinary rule and gets its handle
    // under 5. The real dimension style table keeps 105, as the first test of this file expects.
    EXPECT_TRUE(foreignContains(saved, "  0\nDIMSTYLE\n  5\n1F\n")) << saved;
}

// Moves, turns and mirrors an array of references, a text with columns and a gradient hatch, and
// then reads the kept groups from the saved drawing. Each kept value has to behave as what it is:
// a place moves, a direction only turns, a length scales, and a count stays.
TEST(DxfForeignFiles, KeptPlacesAndSizesFollowATransformation)
{
    using geom::Matrix3d;
    using geom::Point3d;
    using geom::Vector3d;
    const double pi = 3.14159265358979323846;
    // A transformation and what the kept values of the three entities have to be after it. Angles
    // are in radians.
    struct Row {
        const char* name;
        Matrix3d m;
        Point3d arrayAt;
        double arrayRotation;
        double columns, rows; // spacing
        // Where the place in the second part of the text arrives, from (1, 2) in the fixture; the
        // direction after it starts as (1, 0).
        Point3d textColumnsAt;
        Vector3d textColumnsDirection;
        // The factor for lengths. It is applied to the text heights and column sizes and to the 47
        // of the hatch.
        double scale;
        double gradientAngle;
    };
    // For the quarter turn with doubling, the array's place (7, 8) becomes (-8, 7) and then (-16,
    // 14), and the text's (1, 2) becomes (-2, 1) and then (-4, 2). The matrix on the right of the
    // product acts first.
    const Row rows[] = {
        {"move",
         Matrix3d::translation({10, 20, 0}),
         {17, 28, 0},
         0.0,
         10,
         5,
         {11, 22, 0},
         {1, 0, 0},
         1.0,
         0.0},
        // Turned a quarter about the origin, then doubled.
        {"rotate and scale",
         Matrix3d::scaling(2.0) * Matrix3d::rotation(pi / 2, Vector3d::kZAxis),
         {-16, 14, 0},
         pi / 2,
         20,
         10,
         {-4, 2, 0},
         {0, 1, 0},
         2.0,
         pi / 2},
        // x -> -x: the array's X axis turns round (rotation 180 degrees), its rows then run
        // against the new Y axis; the hatch keeps its normal, so the gradient runs the other way.
        {"mirror",
         Matrix3d::mirroring(geom::Plane({0, 0, 0}, {1, 0, 0})),
         {-7, 8, 0},
         pi,
         10,
         -5,
         {-1, 2, 0},
         {-1, 0, 0},
         1.0,
         pi},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Read afresh for every row, because the transformation changes the drawing and the next
        // row has to start from the original places.
        auto db = readOrFail(kPlacedKeptData);
        ASSERT_TRUE(db);
        // The array, the text and the hatch. The polyline 60 that bounds the hatch is left where
        // it is; its place is not part of what is checked.
        for (std::uint64_t h : {0x50u, 0x51u, 0x61u}) {
            auto* e = cast<Entity>(db->getObjectId(Handle(h)).object());
            ASSERT_TRUE(e);
            ASSERT_TRUE(e->transformBy(row.m).ok()) << h;
        }
        // Saved and read again: the kept groups went out as they were transformed.
        auto again = readOrFail(saveTwice(*db));
        ASSERT_TRUE(again);
        const auto* array = cast<BlockReference>(again->getObjectId(Handle(0x50)).object());
        const auto* text = cast<MText>(again->getObjectId(Handle(0x51)).object());
        const auto* hatch = cast<Hatch>(again->getObjectId(Handle(0x61)).object());
        // One missing entity ends the row before a pointer is followed.
        ASSERT_TRUE(array && text && hatch);
        EXPECT_TRUE(array->position().isEqualTo(row.arrayAt)) << array->position().x;
        // The rotation is an ordinary field of the reference, checked here because the signs of
        // the spacings only make sense together with it.
        EXPECT_NEAR(array->rotation(), row.arrayRotation, 1e-12);
        // The count is asserted before the first value is used, so a group that was lost fails
        // here and does not lead to a read past the end.
        ASSERT_EQ(keptValues(*array, 44).size(), 1u);
        EXPECT_NEAR(keptValues(*array, 44)[0], row.columns, 1e-12);
        // A negative spacing is a valid result: in the mirrored row the rows run against the
        // reference's own Y axis, so 5 becomes -5.
        EXPECT_NEAR(keptValues(*array, 45)[0], row.rows, 1e-12);
        // A count of columns or rows must not be scaled. It stays 3 even where the lengths are
        // doubled.
        EXPECT_EQ(keptValues(*array, 70), std::vector<double>{3});

        // The same code, 46, occurs on both sides of the mark. This is the one before it, 50 in
        // the fixture, and 30 behind the mark is checked further down.
        EXPECT_NEAR(keptValues(*text, 46)[0], 50 * row.scale, 1e-12);
        // In the second part of this text, 11 and 21 are the place and 10 and 20 the direction, so
        // the two pairs have to be treated differently.
        const std::vector<double> at = {keptValues(*text, 11, true)[0],
                                        keptValues(*text, 21, true)[0]};
        EXPECT_NEAR(at[0], row.textColumnsAt.x, 1e-12);
        EXPECT_NEAR(at[1], row.textColumnsAt.y, 1e-12);
        // A direction has no place and keeps its length: the row that turns and doubles gives (0,
        // 1), not (0, 2), and the move leaves (1, 0) alone.
        EXPECT_NEAR(keptValues(*text, 10, true)[0], row.textColumnsDirection.x, 1e-12);
        EXPECT_NEAR(keptValues(*text, 20, true)[0], row.textColumnsDirection.y, 1e-12);
        // Heights, widths and gaps in the second part scale as lengths. With a factor of 2 the 77
        // becomes 154 and the 12.5 becomes 25.
        EXPECT_NEAR(keptValues(*text, 40, true)[0], 77 * row.scale, 1e-12);
        EXPECT_NEAR(keptValues(*text, 44, true)[0], 20 * row.scale, 1e-12);
        EXPECT_NEAR(keptValues(*text, 45, true)[0], 12.5 * row.scale, 1e-12);
        EXPECT_NEAR(keptValues(*text, 46, true)[0], 30 * row.scale, 1e-12);
        // The 71 of the second part is a plain number, not a length, and stays 2 in every row.
        EXPECT_EQ(keptValues(*text, 71, true), std::vector<double>{2});
        // The gradient angle starts at 0 in radians, so after the quarter turn it is half pi.
        EXPECT_NEAR(keptValues(*hatch, 460)[0], row.gradientAngle, 1e-12);
        // Kept as a length: 0.25 becomes 0.5 where the drawing is doubled.
        EXPECT_NEAR(keptValues(*hatch, 47)[0], 0.25 * row.scale, 1e-12);
    }
}

// The attribute's own fields are read from before the mark and the longer text is kept behind it.
// Moving the insert then has to carry both parts of the attribute along.
TEST(DxfForeignFiles, MultiLineAttributeKeepsItsTextPartApartAndMovesIt)
{
    // The text part after "Embedded Object" repeats codes of the attribute's own fields (73).
    const std::string text = kHeader2000 + kCellBlock +
                             dxf({{0, "SECTION"},
                                  {2, "ENTITIES"},
                                  {0, "INSERT"},
                                  {5, "60"},
                                  {100, "AcDbEntity"},
                                  {8, "0"},
                                  {100, "AcDbBlockReference"},
                                  {66, "1"},
                                  {2, "CELL"},
                                  {10, "0"},
                                  {20, "0"},
                                  {30, "0"},
                                  {0, "ATTRIB"},
                                  {5, "61"},
                                  {100, "AcDbEntity"},
                                  {8, "0"},
                                  {100, "AcDbText"},
                                  {10, "1"},
                                  {20, "2"},
                                  {30, "0"},
                                  {40, "2.5"},
                                  {1, "one"},
                                  {100, "AcDbAttribute"},
                                  {2, "TAG"},
                                  {70, "0"},
                                  {74, "2"},
                                  {280, "0"},
                                  {71, "2"},
                                  {72, "0"},
                                  {11, "1"},
                                  {21, "2"},
                                  {31, "0"},
                                  {101, "Embedded Object"},
                                  {10, "1"},
                                  {20, "2"},
                                  {30, "0"},
                                  {40, "2.5"},
                                  {41, "50"},
                                  {71, "1"},
                                  {72, "5"},
                                  {1, "one\\Ptwo"},
                                  {73, "1"},
                                  {11, "1"},
                                  {21, "0"},
                                  {31, "0"},
                                  {0, "SEQEND"},
                                  {5, "62"},
                                  {100, "AcDbEntity"},
                                  {8, "0"},
                                  {0, "ENDSEC"},
                                  {0, "EOF"}});
    // The attribute hangs on the insert 60, so the move below is applied to the insert and reaches
    // the attribute through it.
    auto db = readOrFail(text);
    ASSERT_TRUE(db);
    auto* attribute = cast<Attribute>(db->getObjectId(Handle(0x61)).object());
    ASSERT_TRUE(attribute);
    // In an attribute 73 is the field length and 74 the vertical mode. The 73 with 1 stands behind
    // the mark and is no field length, so this stays 0.
    EXPECT_EQ(attribute->fieldLength(), 0);
    EXPECT_EQ(static_cast<int>(attribute->verticalMode()), 2);
    // The single-line text from before the mark, not the "one\Ptwo" behind it.
    EXPECT_EQ(attribute->textString(), "one");
    auto* insert = cast<BlockReference>(db->getObjectId(Handle(0x60)).object());
    ASSERT_TRUE(insert->transformBy(geom::Matrix3d::translation({10, 20, 0})).ok());
    auto again = readOrFail(saveTwice(*db));
    ASSERT_TRUE(again);
    const auto* moved = cast<Attribute>(again->getObjectId(Handle(0x61)).object());
    ASSERT_TRUE(moved);
    // The place (1, 2) in 11 and 21 of the attribute itself, moved by (10, 20).
    EXPECT_EQ(keptValues(*moved, 11), std::vector<double>{11});
    EXPECT_EQ(keptValues(*moved, 21), std::vector<double>{22});
    // In the text part of an attribute, 10 and 20 are the place and 11 and 21 the direction, the
    // other way round from the second part of a column text. So here the 10 and 20 move.
    EXPECT_EQ(keptValues(*moved, 10, true), std::vector<double>{11});
    EXPECT_EQ(keptValues(*moved, 20, true), std::vector<double>{22});
    // The text part's direction and sizes stay under a move.
    EXPECT_EQ(keptValues(*moved, 11, true), std::vector<double>{1});
    // The width of the text part and its 73 are the same after the move as in the file.
    EXPECT_EQ(keptValues(*moved, 41, true), std::vector<double>{50});
    EXPECT_EQ(keptValues(*moved, 73, true), std::vector<double>{1});
}

// A hatch refers to the objects its boundary was made from and has a gradient behind its ordinary
// groups. The first is read into the loop, the second is kept.
TEST(DxfForeignFiles, HatchKeepsItsBoundarySourcesAndGradient)
{
    const std::string text = kHeader2000 + dxf({{0, "SECTION"}, {2, "ENTITIES"}}) +
                             kSourcedGradientHatch + dxf({{0, "ENDSEC"}, {0, "EOF"}});
    auto db = readOrFail(text);
    ASSERT_TRUE(db);
    const auto* hatch = cast<Hatch>(db->getObjectId(Handle(0x61)).object());
    ASSERT_TRUE(hatch);
    // The counts are asserted before the elements are used, first for the loops and then for the
    // sources of the one loop.
    ASSERT_EQ(hatch->loops().size(), 1u);
    ASSERT_EQ(hatch->loops()[0].sources.size(), 1u);
    // The source resolves to the polyline with handle 60 that stands before the hatch in the file.
    EXPECT_EQ(hatch->loops()[0].sources[0].handle().value, 0x60u);
    const std::string saved = saveTwice(*db);
    // The count in 97 has to agree with the handles that follow it, since a reader uses it to know
    // how many to take.
    EXPECT_TRUE(foreignContains(saved, " 97\n1\n330\n60\n"));
    EXPECT_TRUE(
        foreignContains(saved, "450\n1\n451\n0\n452\n0\n453\n2\n460\n0\n461\n0\n470\nLINEAR\n"));
}

// A hatch bounded by edges of every kind DXF has: a slot of two lines, a counter-clockwise half
// circle and a clockwise elliptic arc; a hole that is a whole circle (as the damper block has);
// and a loop of a rational spline with fit data and tangents closed by a line. The spline is the
// loop's last edge: its fit data's 97 comes before the loop's own count of sources.
const std::string kEdgeHatch = dxf(
    {{0, "HATCH"}, {5, "70"},    {100, "AcDbEntity"}, {8, "0"},    {100, "AcDbHatch"}, {10, "0"},
     {20, "0"},    {30, "0"},    {210, "0"},          {220, "0"},  {230, "1"},         {2, "SOLID"},
     {70, "1"},    {71, "0"},    {91, "3"},           {92, "1"},   {93, "4"},          {72, "1"},
     {10, "0"},    {20, "0"},    {11, "10"},          {21, "0"},   {72, "2"},          {10, "10"},
     {20, "5"},    {40, "5"},    {50, "270"},         {51, "90"},  {73, "1"},          {72, "1"},
     {10, "10"},   {20, "10"},   {11, "0"},           {21, "10"},  {72, "3"},          {10, "0"},
     {20, "5"},    {11, "0"},    {21, "5"},           {40, "0.4"}, {50, "270"},        {51, "90"},
     {73, "0"},    {97, "0"},    {92, "16"},          {93, "1"},   {72, "2"},          {10, "5"},
     {20, "5"},    {40, "0.75"}, {50, "0"},           {51, "360"}, {73, "1"},          {97, "0"},
     {92, "1"},    {93, "2"},    {72, "1"},           {10, "20"},  {20, "0"},          {11, "30"},
     {21, "0"},    {72, "4"},    {94, "2"},           {73, "1"},   {74, "0"},          {95, "6"},
     {96, "3"},    {40, "0"},    {40, "0"},           {40, "0"},   {40, "1"},          {40, "1"},
     {40, "1"},    {10, "30"},   {20, "0"},           {42, "1"},   {10, "25"},         {20, "8"},
     {42, "0.5"},  {10, "20"},   {20, "0"},           {42, "1"},   {97, "2"},          {11, "30"},
     {21, "0"},    {11, "20"},   {21, "0"},           {12, "-1"},  {22, "1"},          {13, "-1"},
     {23, "-1"},   {97, "0"},    {75, "0"},           {76, "1"},   {98, "0"}});

// The three loops are checked edge by edge, then saved and compared as a whole, and at last listed
// by an independent reader, so that an error shared by this reader and this writer does not pass
// unseen.
TEST(DxfForeignFiles, HatchEdgesOfEveryKindAreReadAndWrittenAsDxfDefinesThem)
{
    const std::string text = kHeader2000 + dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + kEdgeHatch +
                             dxf({{0, "ENDSEC"}, {0, "EOF"}});
    std::vector<std::string> warnings;
    auto db = readOrFail(text, &warnings);
    ASSERT_TRUE(db);
    // All the edge kinds are ones the reader knows, so nothing may be reported or repaired.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const auto* read = cast<Hatch>(db->getObjectId(Handle(0x70)).object());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->loops().size(), 3u);
    // A reference into the hatch, good for as long as the drawing read above lives.
    const std::vector<HatchEdge>& slot = read->loops()[0].edges;
    ASSERT_EQ(slot.size(), 4u);
    EXPECT_EQ(slot[1].kind, HatchEdgeKind::Arc);
    EXPECT_EQ(slot[1].center, geom::Point2d(10, 5));
    EXPECT_EQ(slot[1].radius, 5.0);
    // The edges of a hatch keep their angles in degrees as in the file, unlike the Arc entity,
    // which returns radians.
    EXPECT_EQ(slot[1].startAngle, 270.0);
    EXPECT_TRUE(slot[1].counterClockwise);
    EXPECT_EQ(slot[3].kind, HatchEdgeKind::Ellipse);
    // Measured from the centre (0, 5), so this axis ends at (0, 10) and the ratio 0.4 gives the
    // other half axis a length of 2.
    EXPECT_EQ(slot[3].majorAxis, geom::Vector2d(0, 5));
    EXPECT_EQ(slot[3].ratio, 0.4);
    EXPECT_FALSE(slot[3].counterClockwise);
    // A whole circle stays 0 to 360. Brought into the range below 360, its end would equal its
    // start and the edge would be empty.
    EXPECT_EQ(read->loops()[1].edges[0].endAngle, 360.0);
    // The second edge of the third loop, behind the line that closes it.
    const HatchSpline& spline = read->loops()[2].edges[1].spline;
    EXPECT_EQ(spline.degree, 2);
    EXPECT_TRUE(spline.rational);
    // Degree 2 with three control points needs 3 + 2 + 1 = 6 knots, which is what the file counts
    // in 95.
    EXPECT_EQ(spline.knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(spline.weights, (std::vector<double>{1, 0.5, 1}));
    EXPECT_EQ(spline.fitPoints.size(), 2u);
    // The tangents come from 12, 22 and 13, 23, behind the fit points.
    EXPECT_EQ(spline.endTangent, geom::Vector2d(-1, -1));
    // Two groups of code 97 follow each other in this loop: 2 counts the fit points and 0 the
    // sources. Taking the first for the sources would look for handles that are not there.
    EXPECT_TRUE(read->loops()[2].sources.empty());
    // The half circle reaches x = 15, the elliptic arc x = -2.
    const tvx::Result<geom::Extents3d> box = read->getGeomExtents();
    ASSERT_TRUE(box.ok());
    // The arc's centre is at x = 0 and its shorter half axis is 5 * 0.4 = 2, so the edge reaches x
    // = -2. A box made from the edges' end points would stop at 0.
    EXPECT_NEAR(box->minPoint().x, -2.0, 1e-9);

    // Saved, the edges read back the same and a second save repeats the first.
    const std::string saved = saveTwice(*db);
    // The same list of warnings is used again; it was empty before, so anything in it now comes
    // from reading the save.
    auto again = readOrFail(saved, &warnings);
    ASSERT_TRUE(again);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const auto* back = cast<Hatch>(again->getObjectId(Handle(0x70)).object());
    ASSERT_TRUE(back);
    // Compares the loops with all their edges in one step, so a value that is not named above is
    // covered as well.
    EXPECT_EQ(back->loops(), read->loops());

    // The independent reader finds the same edges.
    ASSERT_EQ(tvxtest::runPythonSnippet("import ezdxf", {}).exitCode, 0)
        << "python3 with ezdxf is needed (scripts/install-deps.sh)";
    // The process id in the name keeps tests that run at the same time from writing to one file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tvx_edges_" + std::to_string(::getpid()) + ".dxf");
    // The stream is a temporary and is closed at the end of the statement, so the file is complete
    // before the other program opens it.
    std::ofstream(file) << saved;
    // Prints one line of edge types for each loop and then the degree, the rational mark, the
    // weights and the number of fit points of the spline.
    const tvxtest::PythonRun edges = tvxtest::runPythonSnippet(
        "import sys, ezdxf\n"
        "h = ezdxf.readfile(sys.argv[1]).modelspace().query('HATCH')[0]\n"
        "for p in h.paths:\n"
        "    print(' '.join(e.type.name for e in p.edges))\n"
        "s = h.paths[2].edges[1]\n"
        "print(s.degree, s.rational, list(s.weights), len(s.fit_points))\n",
        {file.string()});
    // Removed before the comparison, so the file does not stay behind when that fails.
    std::filesystem::remove(file);
    // One line per loop in file order, then the spline. The kinds are the reader's own names, so
    // this does not rest on the enumeration used here.
    EXPECT_EQ(edges.output, "LINE ARC LINE ELLIPSE\nARC\nLINE SPLINE\n2 1 [1.0, 0.5, 1.0] 2\n");
}

// The same rules tried on a drawing file of the program's own data instead of a fixture. It has to
// read without a warning, both as it is and after a save.
TEST(DxfForeignFiles, ShippedDamperWithACircleBoundaryReopensWithoutRepair)
{
    // The damper block's hatch is bounded by a whole circle: one arc edge.
    const std::filesystem::path damper =
        std::filesystem::path(TVX_SOURCE_DIR) / "data/Data/Duct/Einbauteile/JK.dxf";
    std::vector<std::string> warnings;
    auto db = readDxfFile(damper, &warnings);
    ASSERT_TRUE(db) << db.error().message;
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    int arcs = 0;
    // All objects are searched, since the hatch belongs to a block and is not found by going
    // through model space.
    for (ObjectId id : (*db)->objectIds())
        if (const auto* hatch = cast<Hatch>(id.object()))
            for (const HatchLoop& loop : hatch->loops())
                for (const HatchEdge& edge : loop.edges)
                    arcs += edge.kind == HatchEdgeKind::Arc ? 1 : 0;
    // At least one, so the test does not depend on how many hatches the block has, but fails if
    // the circle is lost or the hatch is kept without being understood.
    EXPECT_GE(arcs, 1);
    auto again = readDxfString(saveTwice(**db), &warnings);
    ASSERT_TRUE(again);
    // The list was empty after the first reading, so a warning here comes from reading the save.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// Each case spoils one place of the well-formed edge hatch by exchanging a piece of its text. The
// hatch then has to be kept whole, with one warning, and the spoiled groups have to go out as they
// came in.
TEST(DxfForeignFiles, HatchWhoseEdgesAreBrokenIsKeptAsWrittenWithARepair)
{
    // The piece that is looked for and the one that takes its place, both as lines of codes and
    // values.
    struct Case {
        const char* what;
        std::string from, to;
    };
    // The first leaves out the 73 behind an arc's angles, the second gives an edge the kind 7, the
    // third counts four control points where three follow, and the fourth makes a radius 0.
    const Case cases[] = {
        {"an arc without its direction", "51\n90\n73\n1\n", "51\n90\n"},
        {"an edge of no kind DXF has", "72\n3\n10\n0\n", "72\n7\n10\n0\n"},
        {"a spline with fewer control points than it counts", "96\n3\n", "96\n4\n"},
        {"an arc of no radius", "40\n5\n", "40\n0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string hatch = kEdgeHatch;
        // Makes sure the piece is still in the fixture. Without it the replacement would throw,
        // and a changed fixture would not be recognised as the cause.
        ASSERT_NE(hatch.find(c.from), std::string::npos);
        // Only the first place that matches is exchanged, so one edge is broken and the others
        // stay as they were.
        hatch.replace(hatch.find(c.from), c.from.size(), c.to);
        const std::string text = kHeader2000 + dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + hatch +
                                 dxf({{0, "ENDSEC"}, {0, "EOF"}});
        std::vector<std::string> warnings;
        auto db = readOrFail(text, &warnings);
        ASSERT_TRUE(db);
        // One warning for the whole hatch, not one for each group that follows the broken place.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(foreignContains(warnings[0], "HATCH has a boundary whose groups make no loop"))
            << warnings[0];
        // Kept as groups and not as a hatch with fewer loops, which would be saved as a different
        // drawing.
        EXPECT_TRUE(cast<ProxyEntity>(db->getObjectId(Handle(0x70)).object()));
        // Written back as read, codes right-aligned as the writer puts them.
        std::string expected;
        // Takes two lines at a time, a code and its value, and puts the code into the writer's
        // form. For "51\n90\n" the number is "51", one blank goes before it, and the result is "
        // 51\n90\n".
        for (size_t at = 0; at < c.to.size();) {
            const size_t code = c.to.find('\n', at);
            const size_t value = c.to.find('\n', code + 1);
            const std::string number = c.to.substr(at, code - at);
            // The smaller of 3 and the length is subtracted, so a code of more than three digits
            // gets no blanks; the unsigned difference would otherwise wrap to a huge count.
            expected += std::string(3 - std::min<size_t>(3, number.size()), ' ') + number +
                        c.to.substr(code, value + 1 - code);
            // Behind the line end of the value, where the next code begins.
            at = value + 1;
        }
        EXPECT_TRUE(foreignContains(saveTwice(*db), expected));
    }
}

// The same name is given to a header variable, a table and a section. It has to be held decoded in
// the drawing and be written in its escaped form in all three places.
TEST(DxfForeignFiles, EscapedNamesOfHeaderVariablesSectionsAndTablesReadBackAsTheyWere)
{
    // Names in their escaped file form: a character outside ASCII (escaped before AC1021) and
    // a backslash that would read as the start of an escape (escaped in every release).
    struct Case {
        const char* release;
        const char* inFile;
        const char* name; // UTF-8
    };
    // \U+005C is the backslash itself. Decoded once, "A\U+005CU+0041B" is "A\U+0041B"; decoded a
    // second time it would be "AAB", which is another name.
    for (const Case& c : {Case{"AC1015", "GR\\U+00D6SSE", "GR\xC3\x96SSE"},
                          Case{"AC1015", "A\\U+005CU+0041B", "A\\U+0041B"},
                          Case{"AC1027", "A\\U+005CU+0041B", "A\\U+0041B"}}) {
        SCOPED_TRACE(std::string(c.release) + " " + c.inFile);
        const std::string name = c.name;
        const std::string inFile = c.inFile;
        // The text made for the variable's name is a temporary, but it lives until the whole
        // expression has been evaluated, and dxf() has copied it by then.
        const std::string text = dxf({{0, "SECTION"},
                                      {2, "HEADER"},
                                      {9, "$ACADVER"},
                                      {1, c.release},
                                      {9, ("$" + inFile).c_str()},
                                      {70, "3"},
                                      {9, "$HANDSEED"},
                                      {5, "100"},
                                      {0, "ENDSEC"},
                                      {0, "SECTION"},
                                      {2, "TABLES"},
                                      {0, "TABLE"},
                                      {2, c.inFile},
                                      {5, "A"},
                                      {330, "0"},
                                      {100, "AcDbSymbolTable"},
                                      {70, "0"},
                                      {0, "ENDTAB"},
                                      {0, "ENDSEC"},
                                      {0, "SECTION"},
                                      {2, c.inFile},
                                      {1, "kept"},
                                      {0, "ENDSEC"},
                                      {0, "EOF"}});
        auto db = readOrFail(text);
        ASSERT_TRUE(db);
        const auto& vars = db->otherHeaderVariables();
        // The names of header variables are held with their dollar sign, decoded like the rest.
        EXPECT_TRUE(std::any_of(vars.begin(), vars.end(),
                                [&name](const auto& v) { return v.first == "$" + name; }));
        const auto& sections = db->keptFileData().sections;
        EXPECT_TRUE(std::any_of(sections.begin(), sections.end(),
                                [&name](const KeptSection& s) { return s.name == name; }));
        const auto& tables = db->keptFileData().tables;
        EXPECT_TRUE(std::any_of(tables.begin(), tables.end(),
                                [&name](const KeptTable& t) { return t.name == name; }));
        // Saved, opened and saved again, the drawing is the same file: the names do not grow.
        const std::string saved = saveTwice(*db);
        // Escaped exactly once again. A writer that left the backslash bare would produce an
        // escape, and one that escaped it twice would lengthen the name at every save.
        EXPECT_TRUE(foreignContains(saved, "  9\n$" + inFile + "\n"));
        // The kept group behind the section's name shows that this is the section and not the
        // table of the same name.
        EXPECT_TRUE(foreignContains(saved, "  2\n" + inFile + "\n  1\nkept\n"));
    }
}

// Texts of another program's drawing as it spelled them: a code-page byte (0xB0, the degree
// sign) where this writer escapes, and escapes in lower case, which go back in upper case.
std::string spelledTexts(const char* release, const std::string& mtext)
{
    // The text 50 is the same for every caller, while the multiline text 51 and the release come
    // from outside. The code page is named but is none the reader can look up.
    return dxf({{0, "SECTION"},
                {2, "HEADER"},
                {9, "$ACADVER"},
                {1, release},
                {9, "$DWGCODEPAGE"},
                {3, "UNDEFINED"},
                {9, "$HANDSEED"},
                {5, "100"},
                {0, "ENDSEC"},
                {0, "SECTION"},
                {2, "ENTITIES"},
                {0, "TEXT"},
                {5, "50"},
                {100, "AcDbEntity"},
                {8, "0"},
                {100, "AcDbText"},
                {10, "0"},
                {20, "0"},
                {30, "0"},
                {40, "2.5"},
                {1, "95\xB0 \\U+041b\\U+0438"},
                {100, "AcDbText"},
                {0, "MTEXT"},
                {5, "51"},
                {100, "AcDbEntity"},
                {8, "0"},
                {100, "AcDbMText"},
                {10, "0"},
                {20, "0"},
                {30, "0"},
                {40, "2.5"},
                {1, mtext.c_str()},
                {0, "ENDSEC"},
                {0, "EOF"}});
}

// The reading turns spellings into characters, and the save has to give back the spelling as long
// as the text has not been changed. The test goes through an unchanged text, a changed one, a long
// one cut into pieces, and a file in UTF-8.
TEST(DxfForeignFiles, TextsAreWrittenBackAsTheFileSpelledThem)
{
    const std::string mtext = "\\fArial;77\xB0 \\U+00e4";
    // AC1018 comes before the releases that use UTF-8, so the byte B0 is a character of a code
    // page here.
    const std::string text = spelledTexts("AC1018", mtext);
    auto db = readOrFail(text);
    ASSERT_TRUE(db);
    const auto* read = cast<Text>(db->getObjectId(Handle(0x50)).object());
    ASSERT_TRUE(read);
    // The value in memory is UTF-8: the byte B0 has become C2 B0, and the two escapes have become
    // the Cyrillic letters they name.
    EXPECT_EQ(read->textString(), "95\xC2\xB0 \xD0\x9B\xD0\xB8");
    const std::string saved = saveTwice(*db);
    const std::string mtextSaved = "\\fArial;77\xB0 \\U+00E4";
    // The degree sign goes back as one byte and the letters as escapes, as they came, apart from
    // the upper case of the digits.
    EXPECT_TRUE(foreignContains(saved, "  1\n95\xB0 \\U+041B\\U+0438\n"));
    EXPECT_TRUE(foreignContains(saved, "  1\n" + mtextSaved + "\n"));

    // A text changed since is written as this writer writes it; the other keeps its spelling.
    cast<Text>(db->getObjectId(Handle(0x50)).object())->setTextString("96\xC2\xB0");
    const std::string edited = writeDxfString(*db);
    // The new text has no spelling to go back to, so the degree sign is written as an escape
    // although the old text had it as a byte.
    EXPECT_TRUE(foreignContains(edited, "  1\n96\\U+00B0\n"));
    // The spelling belongs to each text on its own: changing the one above leaves this one as the
    // file had it.
    EXPECT_TRUE(foreignContains(edited, "  1\n" + mtextSaved + "\n"));

    // A long multiline text goes out in pieces, none cutting an escape, and reads back the same.
    std::string longText;
    // Collects what the pieces should give when joined. It differs from the input only in the
    // upper-case digits of the escapes.
    std::string longSpelled;
    // Each round adds ten bytes, two letters, an escape of seven characters and one byte, so the
    // text has 1000 bytes and cannot go out in fewer than four pieces of 250.
    for (int i = 0; i < 100; ++i) {
        longText += "ab\\U+00e4\xB0";
        longSpelled += "ab\\U+00E4\xB0";
    }
    auto longDb = readOrFail(spelledTexts("AC1018", longText));
    ASSERT_TRUE(longDb);
    const std::string longSaved = saveTwice(*longDb);
    auto back = readOrFail(longSaved);
    ASSERT_TRUE(back);
    // The contents are compared in memory first; the loop below then looks at the bytes of the
    // file.
    EXPECT_EQ(cast<MText>(back->getObjectId(Handle(0x51)).object())->contents(),
              cast<MText>(longDb->getObjectId(Handle(0x51)).object())->contents());
    std::string joined;
    // Walks over the groups of the multiline text in the save, starting at its marker so that
    // groups of the text before it are not met.
    for (size_t at = longSaved.find("AcDbMText"); at != std::string::npos;) {
        const size_t code = longSaved.find("\n  3\n", at);
        const size_t last = longSaved.find("\n  1\n", at);
        // The nearer of the two codes comes next. A search without result gives the largest
        // possible number, so the minimum picks the one that was found.
        const size_t next = std::min(code, last);
        if (next == std::string::npos)
            break;
        // Both searched pieces are five characters long, line end, two blanks, digit, line end, so
        // the value begins there.
        const size_t start = next + 5;
        const size_t end = longSaved.find('\n', start);
        const std::string piece = longSaved.substr(start, end - start);
        // The limit counts bytes as they stand in the file, not characters of the decoded text.
        EXPECT_LE(piece.size(), 250u);
        // A backslash at the end of a piece would have been parted from the escape it begins.
        EXPECT_FALSE(piece.size() >= 1 && piece.back() == '\\');
        joined += piece;
        // Code 1 holds the last piece, so the text ends with it.
        if (next == last)
            break;
        // Goes on from the line end of this value and not behind it, because the next search needs
        // that line end as its first character.
        at = end;
    }
    EXPECT_EQ(joined, longSpelled);

    // A UTF-8 file keeps its spellings too, but never bytes that are no UTF-8.
    auto unicode = readOrFail(spelledTexts("AC1027", "\\U+00e4 \xC3\xA4"));
    ASSERT_TRUE(unicode);
    const std::string unicodeSaved = saveTwice(*unicode);
    // In AC1027 the same letter stands once as an escape and once as UTF-8, and each goes back in
    // its own form.
    EXPECT_TRUE(foreignContains(unicodeSaved, "  1\n\\U+00E4 \xC3\xA4\n"));
    // The single byte B0 in the other text is no valid UTF-8. It has been read as the replacement
    // character U+FFFD, and the save writes that character as EF BF BD instead of the byte.
    EXPECT_TRUE(foreignContains(unicodeSaved, "  1\n95\xEF\xBF\xBD \xD0\x9B\xD0\xB8\n"));
}

// The value of the first group of `code` after the object of `handle` begins in a saved text.
std::string groupOfObject(const std::string& saved, const std::string& handle, int code)
{
    // The object is found by its handle group as the writer puts it, with two blanks before the 5
    // and the handle on a line of its own, so "5" does not match inside "50".
    const size_t object = saved.find("\n  5\n" + handle + "\n");
    if (object == std::string::npos)
        return "(no object " + handle + ")";
    // Brings the code into the writer's width of three: two blanks before one digit, one before
    // two digits, none from 100 on.
    const std::string marker = (code < 10    ? "\n  "
                                : code < 100 ? "\n "
                                             : "\n") +
                               std::to_string(code) + "\n";
    // The search runs on past the end of the object. Ask only for codes the object is sure to
    // have, or the value of a later object is returned.
    const size_t at = saved.find(marker, object + 1);
    if (at == std::string::npos)
        return "(no group)";
    const size_t start = at + marker.size();
    // The value ends before the next line end. The two texts in brackets above take its place when
    // something is missing, so a failed comparison says what was not found.
    return saved.substr(start, saved.find('\n', start) - start);
}

// Several texts that are equal once decoded stand in one drawing under different spellings. The
// spelling therefore cannot be found from the decoded text; it has to be remembered for each
// entity and field.
TEST(DxfForeignFiles, TextsThatReadAlikeGoBackWithTheBytesEachWasReadWith)
{
    // Bytes a code page does not define all read as U+FFFD; an escape and the character itself
    // read as one text; a control character reads as its escape does. Each text, each entity on
    // its own, goes back as it stood, also two texts of one entity (a layer and a text).
    struct Case {
        // The release decides whether bytes are read by a code page or as UTF-8, and the name
        // below gives the code page.
        const char* release;
        const char* codepage;
        std::vector<std::string> texts;
        std::string layer; // of the last text's entity
    };
    // The repeated texts at the end of some rows show that a later spelling of the same characters
    // does not replace an earlier one. In the first two rows the layer name is also a byte outside
    // the code page.
    const std::vector<Case> cases = {
        {"AC1015", "ANSI_949", {"\x80", "\xFF", "\xA1", "a\x81 x", "a\xFE x", "\x80"}, "\xFF"},
        {"AC1015", "ANSI_1253", {"\xAA", "\xD2", "\xFF", "\x81"}, "\xD2"},
        {"AC1018", "ANSI_1252", {"94\xB0", "94\\U+00B0", "94\xB0"}, "0"},
        {"AC1032", "ANSI_1252", {"94\xC2\xB0", "94\\U+00B0", "94\xC2\xB0"}, "0"},
        {"AC1015", "ANSI_1252", {"a\tb", "a\\U+0009b", "\x01", "\\U+0001"}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.release) + " " + c.codepage);
        std::string text = dxf({{0, "SECTION"},
                                {2, "HEADER"},
                                {9, "$ACADVER"},
                                {1, c.release},
                                {9, "$DWGCODEPAGE"},
                                {3, c.codepage},
                                {9, "$HANDSEED"},
                                {5, "100"},
                                {0, "ENDSEC"},
                                {0, "SECTION"},
                                {2, "ENTITIES"}});
        for (size_t i = 0; i < c.texts.size(); ++i) {
            // The decimal digits serve as handle text: 50, 51 and so on. The same text is used to
            // search the save, so it does not matter that it is read as hexadecimal.
            const std::string handle = std::to_string(50 + i);
            // Only the last entity gets the row's layer, so two of its own fields carry texts that
            // may read alike.
            const std::string layer = i + 1 == c.texts.size() ? c.layer : "0";
            text += dxf({{0, "TEXT"},
                         {5, handle.c_str()},
                         {100, "AcDbEntity"},
                         {8, layer.c_str()},
                         {100, "AcDbText"},
                         {10, "0"},
                         {20, "0"},
                         {30, "0"},
                         {40, "2.5"},
                         {1, c.texts[i].c_str()},
                         {100, "AcDbText"}});
        }
        text += dxf({{0, "ENDSEC"}, {0, "EOF"}});
        auto db = readOrFail(text);
        ASSERT_TRUE(db);
        const std::string saved = saveTwice(*db);
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const std::string handle = std::to_string(50 + i);
            // Compared as bytes with the value that was put in. The decoded texts would be equal
            // even if two spellings had been exchanged.
            EXPECT_EQ(groupOfObject(saved, handle, 1), c.texts[i]) << handle;
        }
        // Code 8 of the last entity, whose text under code 1 has just been checked with the
        // others.
        EXPECT_EQ(groupOfObject(saved, std::to_string(50 + c.texts.size() - 1), 8), c.layer);
    }
}

// A drawing of a Central European program: Polish and Czech texts as bytes of ANSI_1250 in a
// text, a multiline text, a layer name and an attribute value.
std::string centralEuropeanDrawing()
{
    // The texts are given as hexadecimal bytes, so they do not depend on the encoding of this
    // source file. The layer name occurs twice, in its record and at the text that lies on it, and
    // both have to be decoded alike.
    return dxf(
        {{0, "SECTION"},
         {2, "HEADER"},
         {9, "$ACADVER"},
         {1, "AC1015"},
         {9, "$DWGCODEPAGE"},
         {3, "ANSI_1250"},
         {9, "$HANDSEED"},
         {5, "100"},
         {0, "ENDSEC"},
         {0, "SECTION"},
         {2, "TABLES"},
         {0, "TABLE"},
         {2, "LAYER"},
         {5, "2"},
         {100, "AcDbSymbolTable"},
         {70, "1"},
         {0, "LAYER"},
         {5, "10"},
         {100, "AcDbSymbolTableRecord"},
         {100, "AcDbLayerTableRecord"},
         {2, "\xA3\xF3\x64\x9F"}, // Łódź
         {70, "0"},
         {62, "7"},
         {6, "CONTINUOUS"},
         {0, "ENDTAB"},
         {0, "ENDSEC"},
         {0, "SECTION"},
         {2, "ENTITIES"},
         {0, "TEXT"},
         {5, "50"},
         {100, "AcDbEntity"},
         {8, "\xA3\xF3\x64\x9F"},
         {100, "AcDbText"},
         {10, "0"},
         {20, "0"},
         {30, "0"},
         {40, "2.5"},
         {1, "\x8E\x6C\x75\x9D\x6F\x75\xE8\x6B\xFD \x6B\xF9\xF2"}, // Žluťoučký kůň
         {100, "AcDbText"},
         {0, "MTEXT"},
         {5, "51"},
         {100, "AcDbEntity"},
         {8, "0"},
         {100, "AcDbMText"},
         {10, "0"},
         {20, "10"},
         {30, "0"},
         {40, "2.5"},
         {1, "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1\\P94\xB0"}, // Zażółć gęślą jaźń, 94°
         {0, "ENDSEC"},
         {0, "EOF"}});
}

// Follows texts in another code page through the reading, the save and a second program: first as
// characters, then as bytes, then as characters once more.
TEST(DxfForeignFiles, ACentralEuropeanDrawingKeepsItsTextsByteForByte)
{
    const std::string original = centralEuropeanDrawing();
    std::vector<std::string> warnings;
    auto db = readOrFail(original, &warnings);
    ASSERT_TRUE(db);
    // Every byte used is defined in this code page, so the decoding has nothing to report.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const auto* text = cast<Text>(db->getObjectId(Handle(0x50)).object());
    const auto* mtext = cast<MText>(db->getObjectId(Handle(0x51)).object());
    ASSERT_TRUE(text && mtext);
    // The expected characters are UTF-8 literals, the form in which the drawing holds its texts.
    EXPECT_EQ(text->textString(), "Žluťoučký kůň");
    EXPECT_EQ(mtext->contents(), "Zażółć gęślą jaźń\\P94°");
    // The layer can be found under its decoded name, as other code would ask for it.
    EXPECT_FALSE(db->findLayer("Łódź").isNull());

    const std::string saved = saveTwice(*db);
    // The code page has to be written with its old name, since the bytes below mean these letters
    // only under it.
    EXPECT_TRUE(foreignContains(saved, "  3\nANSI_1250\n"));
    // Each piece begins and ends with a line end, so it has to be a whole value and not a part of
    // one.
    for (const char* bytes :
         {"\n\xA3\xF3\x64\x9F\n", "\n\x8E\x6C\x75\x9D\x6F\x75\xE8\x6B\xFD \x6B\xF9\xF2\n",
          "\nZa\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1\\P94\xB0\n"}) {
        SCOPED_TRACE(bytes);
        EXPECT_TRUE(foreignContains(saved, bytes));
    }

    // Another program reads the saved texts as the same characters.
    const fs::path dir = fs::temp_directory_path() / ("tvx_cp1250_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Opened as binary so that the bytes reach the file unchanged. The temporary stream closes at
    // the end of the statement, before the other program starts.
    std::ofstream(dir / "saved.dxf", std::ios::binary) << saved;
    // Prints the layer and the text of each entity; for a multiline text the formatting codes are
    // resolved first.
    const tvxtest::PythonRun read = tvxtest::runPythonSnippet(
        "import sys, ezdxf\n"
        "d = ezdxf.readfile(sys.argv[1])\n"
        "for e in d.modelspace():\n"
        "    print(e.dxf.layer, e.plain_text() if e.dxftype() == 'MTEXT' else e.dxf.text)\n",
        {(dir / "saved.dxf").string()});
    // Where the Python library is not installed, this last step is left out and the checks on the
    // bytes above stand alone.
    if (read.output.find("No module named") == std::string::npos) {
        // The paragraph mark \P in the multiline text comes out as a line break, so two entities
        // give three lines.
        EXPECT_EQ(read.output, "Łódź Žluťoučký kůň\n0 Zażółć gęślą jaźń\n94°\n");
    }
    // Removes the folder with the saved file whether or not the comparison held.
    fs::remove_all(dir);
}

// The name of the code page is itself written in the file's encoding, so it has to be decoded
// before it can be known which code page it names. It is kept decoded and written back in its old
// form.
TEST(DxfForeignFiles, ACodePageNamedOutsideAsciiReadsBackAsItWas)
{
    // The code page's name is text like any other: a byte outside ASCII (Windows-1252 before
    // AC1021) and an escaped backslash come back as they were read, at every save.
    struct Case {
        const char* release;
        const char* inFile;
        const char* name; // UTF-8
    };
    // In Windows-1252 the byte FF is the letter with the UTF-8 form C3 BF. In the other two cases
    // \U+005C gives one backslash, and the "U+0041" behind it must not be decoded along with it.
    for (const Case& c : {Case{"AC1015",
                               "\xFF\xFF"
                               "ANSI_1252",
                               "\xC3\xBF\xC3\xBF"
                               "ANSI_1252"},
                          Case{"AC1015", "A\\U+005CU+0041", "A\\U+0041"},
                          Case{"AC1027", "\xC3\xBF\\U+005CU+0041", "\xC3\xBF\\U+0041"}}) {
        SCOPED_TRACE(std::string(c.release) + " " + c.inFile);
        const std::string text = dxf({{0, "SECTION"},
                                      {2, "HEADER"},
                                      {9, "$ACADVER"},
                                      {1, c.release},
                                      {9, "$DWGCODEPAGE"},
                                      {3, c.inFile},
                                      {9, "$HANDSEED"},
                                      {5, "100"},
                                      {0, "ENDSEC"},
                                      {0, "EOF"}});
        auto db = readOrFail(text);
        ASSERT_TRUE(db);
        // The decoded name, which the comparison of the two saves alone would not show.
        EXPECT_EQ(db->keptFileData().codepage, c.name);
        // Repeats the whole round; a name that was escaped once too often or too seldom would
        // differ in the second save.
        saveTwice(*db);
    }
}

// Handle 12 is listed in the dictionary but belongs to no object. A reading that leaves the gap
// for later would write one drawing now and another after the next opening.
TEST(DxfForeignFiles, AGroupDictionaryEntryNamingNoObjectIsReplacedAtTheFirstReading)
{
    // The named objects' ACAD_GROUP entry points at a handle the file does not hold. The save
    // leaves such an entry out; the groups' dictionary is made at once, not at the next reading.
    const std::string objects = dxf({{0, "SECTION"},
                                     {2, "OBJECTS"},
                                     {0, "DICTIONARY"},
                                     {5, "C"},
                                     {330, "0"},
                                     {100, "AcDbDictionary"},
                                     {281, "1"},
                                     {3, "ACAD_GROUP"},
                                     {350, "12"},
                                     {0, "ENDSEC"},
                                     {0, "EOF"}});
    auto db = readOrFail(kHeader2000 + objects);
    ASSERT_TRUE(db);
    // The dictionary of groups is there directly after the first reading, before any save.
    EXPECT_TRUE(db->groupDictionaryId().isValid());
    const std::string saved = saveTwice(*db);
    // The entry is in the save again, which it could not be if it still pointed to the missing
    // object.
    EXPECT_TRUE(foreignContains(saved, "  3\nACAD_GROUP\n")) << saved;
}

// The entry MINE in the dictionary C leads to the object 13, and that object names an owner that
// does not exist. The listing decides, because it is the one link that can be followed.
TEST(DxfForeignFiles, AnObjectWhoseOwnerIsMissingGetsTheDictionaryListingItAtOnce)
{
    // The owner 12 is nowhere in the file: the object is given the dictionary that lists it at
    // the first reading, not only when the save (without owner) is read again.
    const std::string objects = dxf({{0, "SECTION"},
                                     {2, "OBJECTS"},
                                     {0, "DICTIONARY"},
                                     {5, "C"},
                                     {330, "0"},
                                     {100, "AcDbDictionary"},
                                     {281, "1"},
                                     {3, "MINE"},
                                     {350, "13"},
                                     {0, "ACDBPLACEHOLDER"},
                                     {5, "13"},
                                     {330, "12"},
                                     {0, "ENDSEC"},
                                     {0, "EOF"}});
    auto db = readOrFail(kHeader2000 + objects);
    ASSERT_TRUE(db);
    const DbObject* placeholder = db->getObjectId(Handle(0x13)).object();
    ASSERT_TRUE(placeholder);
    // C is the first dictionary of the section and serves as the named objects' dictionary, so the
    // object's new owner is that one.
    EXPECT_EQ(placeholder->ownerId(), db->namedObjectsDictionaryId());
    const std::string saved = saveTwice(*db);
    // The owner in the save is C, not the missing 12 and not 0, so the next reading has nothing
    // left to mend.
    EXPECT_TRUE(foreignContains(saved, "ACDBPLACEHOLDER\n  5\n13\n330\nC\n")) << saved;
}

// The order in the section is turned round here: an ordinary object comes first, and the
// dictionary that lists it follows and names it as its own owner.
TEST(DxfForeignFiles, AFirstObjectThatIsNoDictionaryGetsTheDictionaryListingItAtOnce)
{
    // Only the named-object dictionary goes without owner. The first object of the section was
    // let go without one although it is no dictionary; the save writes the named-object
    // dictionary first, and the next reading gave the object the dictionary that lists it.
    const std::string objects = dxf({{0, "SECTION"},
                                     {2, "OBJECTS"},
                                     {0, "ACDBPLACEHOLDER"},
                                     {5, "40"},
                                     {330, "0"},
                                     {0, "DICTIONARY"},
                                     {5, "41"},
                                     {330, "40"},
                                     {100, "AcDbDictionary"},
                                     {281, "1"},
                                     {3, "MINE"},
                                     {350, "40"},
                                     {0, "ENDSEC"},
                                     {0, "EOF"}});
    auto db = readOrFail(kHeader2000 + objects);
    ASSERT_TRUE(db);
    const DbObject* placeholder = db->getObjectId(Handle(0x40)).object();
    ASSERT_TRUE(placeholder);
    // The owner is the dictionary 41, found through its entry MINE, although it had not been read
    // yet when the object was.
    EXPECT_EQ(placeholder->ownerId(), db->getObjectId(Handle(0x41)));
    // Compares the two saves, in which the order of the objects is no longer that of the fixture.
    saveTwice(*db);
}

// Two tables have the same name but different heads, 7 and 6, and a dictionary names the second
// head as its owner. The records have to end up in one table, and that owner has to be the same
// before and after a save.
TEST(DxfForeignFiles, ASecondTableOfANameKeptAsReadContinuesTheFirst)
{
    // The writer writes one UCS table: a second one's records were lost at the save, and an
    // object naming its head as owner changed owner at the next.
    auto ucsTable = [](const char* handle, const char* record, const char* recordHandle) {
        // A complete table with one record whose owner is the head of that table, so the two calls
        // differ in just the handles and the name.
        return dxf({{0, "TABLE"},
                    {2, "UCS"},
                    {5, handle},
                    {330, "0"},
                    {100, "AcDbSymbolTable"},
                    {70, "1"},
                    {0, "UCS"},
                    {5, recordHandle},
                    {330, handle},
                    {100, "AcDbSymbolTableRecord"},
                    {100, "AcDbUCSTableRecord"},
                    {2, record},
                    {70, "0"},
                    {0, "ENDTAB"}});
    };
    // The table with the higher handle comes first. The order in the file decides which one is
    // continued, not the order of the handles.
    const std::string text = kHeader2000 + dxf({{0, "SECTION"}, {2, "TABLES"}}) +
                             ucsTable("7", "FIRST", "20") + ucsTable("6", "SECOND", "21") +
                             dxf({{0, "ENDSEC"},
                                  {0, "SECTION"},
                                  {2, "OBJECTS"},
                                  {0, "DICTIONARY"},
                                  {5, "C"},
                                  {330, "0"},
                                  {100, "AcDbDictionary"},
                                  {281, "1"},
                                  {3, "MINE"},
                                  {350, "13"},
                                  {0, "DICTIONARY"},
                                  {5, "13"},
                                  {330, "6"},
                                  {100, "AcDbDictionary"},
                                  {281, "1"},
                                  {0, "ENDSEC"},
                                  {0, "EOF"}});
    std::vector<std::string> warnings;
    auto db = readOrFail(text, &warnings);
    ASSERT_TRUE(db);
    const auto& tables = db->keptFileData().tables;
    // One kept table of the name, not two standing side by side.
    ASSERT_EQ(std::count_if(tables.begin(), tables.end(),
                            [](const KeptTable& t) { return t.name == "UCS"; }),
              1);
    // Joining the tables changes the drawing's structure, so it has to be reported.
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
        return w.find("a second UCS table continues the first") != std::string::npos;
    }));
    const std::string saved = saveTwice(*db);
    // Both records are searched for in the save: the first shows that the table was not replaced,
    // the second that it was continued.
    EXPECT_TRUE(foreignContains(saved, "  2\nFIRST\n")) << saved;
    EXPECT_TRUE(foreignContains(saved, "  2\nSECOND\n")) << saved;
}

// The body has carriage returns, up to three at one line end, while the header in front has none,
// so the reader has to deal with both kinds of line in one file.
TEST(DxfForeignFiles, EveryCarriageReturnAtALineEndIsNoPartOfTheValue)
{
    // A type ending in CR CR LF: kept with one CR, it was written as "THING" and a line end and
    // read back without it, and the drawing changed at its second save.
    const std::string body = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTHING\r\r\n  5\r\n30\r\n"
                             "100\r\nAcDbEntity\r\n  8\r\n0\r\n  1\r\nvalue\r\r\r\n"
                             "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    auto db = readOrFail(kHeader2000 + body);
    ASSERT_TRUE(db);
    const auto* thing = cast<ProxyEntity>(db->getObjectId(Handle(0x30)).object());
    ASSERT_TRUE(thing);
    // The name without the carriage return. With one left on it, the type would look right when
    // printed and still be another name.
    EXPECT_EQ(thing->originalDxfName(), "THING");
    const std::string saved = saveTwice(*db);
    EXPECT_TRUE(foreignContains(saved, "  0\nTHING\n")) << saved;
    // The value had three carriage returns before its line end; the save ends the line as the
    // writer does for all others.
    EXPECT_TRUE(foreignContains(saved, "  1\nvalue\n")) << saved;
}

// Codes from 1000 on elsewhere begin an object's extended data, which stand last. In the data of
// an XRECORD they are ordinary values, so the 40 that follows them still belongs to the data.
TEST(DxfForeignFiles, ObjectDataAfterAnIntegerGroupOfTheXDataRangeAreKept)
{
    const std::string text = kHeader2000 + dxf({{0, "SECTION"},
                                                {2, "OBJECTS"},
                                                {0, "DICTIONARY"},
                                                {5, "C"},
                                                {330, "0"},
                                                {100, "AcDbDictionary"},
                                                {3, "DATA"},
                                                {350, "D"},
                                                {0, "XRECORD"},
                                                {5, "D"},
                                                {330, "C"},
                                                {100, "AcDbXrecord"},
                                                {280, "1"},
                                                {1070, "7"},
                                                {1000, "after"},
                                                {40, "2.5"},
                                                {0, "ENDSEC"},
                                                {0, "EOF"}});
    auto db = readOrFail(text);
    ASSERT_TRUE(db);
    const auto* xrec = cast<XRecord>(db->getObjectId(Handle(0xD)).object());
    ASSERT_TRUE(xrec);
    // The values have their types by code: 1070 an integer, 1000 a text, 40 a real number. The 280
    // in front is a field of the record and not part of its data.
    const ResultBuffer expected = {{1070, 7}, {1000, "after"}, {40, 2.5}};
    EXPECT_EQ(xrec->data(), expected);
}

// The three codes have in common that their lowest 16 bits are 0, so each would turn into the code
// that begins a new object if it were cut to that size.
TEST(DxfForeignFiles, ObjectDataWithACodePast16BitsAreRefusedNotReadAsAnotherCode)
{
    // XRECORD data keep their codes in 16 bits. A code read as -2147483648 was kept as 0 and
    // written back as "0 XRECORD": the next reading found an object more, without its marker
    // and listed by no dictionary, and the second save differed from the first.
    for (const char* code : {"-2147483648", "65536", "131072"}) {
        SCOPED_TRACE(code);
        // The code is put into the text between two calls of dxf(), followed by a value that would
        // pass as a type name. The groups behind it would then make up a second record.
        const std::string text =
            kHeader2000 +
            dxf({{0, "SECTION"},
                 {2, "OBJECTS"},
                 {0, "DICTIONARY"},
                 {5, "C"},
                 {330, "0"},
                 {100, "AcDbDictionary"},
                 {3, "DATA"},
                 {350, "D"},
                 {0, "XRECORD"},
                 {5, "D"},
                 {330, "C"},
                 {100, "AcDbXrecord"},
                 {280, "1"},
                 {45, "100.0"}}) +
            code + "\nXRECORD\n" +
            dxf({{5, "E"}, {330, "C"}, {100, "AcDbXrecord"}, {1, "EG"}, {0, "ENDSEC"}, {0, "EOF"}});
        // Reads directly instead of through readOrFail, because here a successful reading is the
        // failure.
        auto db = readDxfString(text);
        // Has to end the test when the reading succeeds, since the error asked for below exists
        // only after a refusal.
        ASSERT_FALSE(db);
        EXPECT_TRUE(foreignContains(db.error().message, "group code")) << db.error().message;
        // The message shows the code as the file has it, not the 0 that would be left after
        // cutting.
        EXPECT_TRUE(foreignContains(db.error().message, code)) << db.error().message;
    }
}

// Code 102 opens and closes groups of an application. In the record they are data and have to stay
// among the other values; in the head of the table they link to a dictionary, which in turn names
// the table as its owner.
TEST(DxfForeignFiles, ApplicationGroupsOfObjectDataAndTableHeadLinksAreKept)
{
    // An XRECORD whose data hold application groups (closed by "NAME}"), a layer table with an
    // extension dictionary.
    const std::string text = kHeader2000 + dxf({{0, "SECTION"},
                                                {2, "TABLES"},
                                                {0, "TABLE"},
                                                {2, "LAYER"},
                                                {5, "2"},
                                                {102, "{ACAD_XDICTIONARY"},
                                                {360, "E"},
                                                {102, "}"},
                                                {330, "0"},
                                                {100, "AcDbSymbolTable"},
                                                {70, "0"},
                                                {0, "ENDTAB"},
                                                {0, "ENDSEC"},
                                                {0, "SECTION"},
                                                {2, "OBJECTS"},
                                                {0, "DICTIONARY"},
                                                {5, "C"},
                                                {330, "0"},
                                                {100, "AcDbDictionary"},
                                                {3, "DATA"},
                                                {350, "D"},
                                                {0, "XRECORD"},
                                                {5, "D"},
                                                {330, "C"},
                                                {100, "AcDbXrecord"},
                                                {280, "1"},
                                                {1, "Schema"},
                                                {102, "{ATTRRECORD"},
                                                {2, "AcDbDs::Legacy"},
                                                {291, "1"},
                                                {102, "ATTRRECORD}"},
                                                {90, "8"},
                                                {0, "DICTIONARY"},
                                                {5, "E"},
                                                {330, "2"},
                                                {100, "AcDbDictionary"},
                                                {281, "1"},
                                                {0, "ENDSEC"},
                                                {0, "EOF"}});
    std::vector<std::string> warnings;
    auto db = readOrFail(text, &warnings);
    ASSERT_TRUE(db);
    // Nothing here is odd, so the closing mark with a name before the brace must not be reported.
    EXPECT_TRUE(warnings.empty()) << testing::PrintToString(warnings);
    const std::string saved = saveTwice(*db);
    // The group stands between the 1 and the 90 as in the file. Taken out of the data and written
    // elsewhere, it would change their order.
    EXPECT_TRUE(foreignContains(saved,
                                "  1\nSchema\n102\n{ATTRRECORD\n  2\nAcDbDs::Legacy\n291\n1\n"
                                "102\nATTRRECORD}\n 90\n8\n"));
    // The link comes directly behind the handle of the table's head, in front of its owner.
    EXPECT_TRUE(
        foreignContains(saved, "  2\nLAYER\n  5\n2\n102\n{ACAD_XDICTIONARY\n360\nE\n102\n}\n"))
        << saved.substr(saved.find("LAYER"), 120);
    // The dictionary is still owned by the table 2, so the link holds in both directions.
    EXPECT_TRUE(foreignContains(saved, "  0\nDICTIONARY\n  5\nE\n330\n2\n"));
}

// A file of AC1009 has neither handles nor subclass markers in these fixtures' form. The save is
// made in a release that needs both, so they have to be supplied for the kept view record as well
// as for the entities.
TEST(DxfForeignFiles, OldReleaseIsSavedWithHandlesAndMarkers)
{
    // The layer and block ends here have no handles either, and the line leaves out both of its z
    // values.
    const std::string text = dxf({{0, "SECTION"}, {2, "HEADER"},  {9, "$ACADVER"},
                                  {1, "AC1009"},  {0, "ENDSEC"},  {0, "SECTION"},
                                  {2, "TABLES"},  {0, "TABLE"},   {2, "VIEW"},
                                  {70, "1"},      {0, "VIEW"},    {2, "NORTH"},
                                  {70, "0"},      {40, "10"},     {0, "ENDTAB"},
                                  {0, "ENDSEC"},  {0, "SECTION"}, {2, "BLOCKS"},
                                  {0, "BLOCK"},   {8, "0"},       {2, "$MODEL_SPACE"},
                                  {70, "0"},      {10, "0"},      {20, "0"},
                                  {30, "0"},      {0, "ENDBLK"},  {8, "0"},
                                  {0, "BLOCK"},   {8, "0"},       {2, "B"},
                                  {70, "0"},      {10, "0"},      {20, "0"},
                                  {30, "0"},      {0, "ENDBLK"},  {8, "0"},
                                  {0, "ENDSEC"},  {0, "SECTION"}, {2, "ENTITIES"},
                                  {0, "LINE"},    {8, "0"},       {10, "0"},
                                  {20, "0"},      {11, "1"},      {21, "0"},
                                  {0, "ENDSEC"},  {0, "EOF"}});
    auto db = readOrFail(text);
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->findBlock("B").isNull());
    // In this release the name stands for model space itself, so it does not become a block of its
    // own, unlike the later drawing above that refers to a block so named.
    EXPECT_TRUE(db->findBlock("$MODEL_SPACE").isNull());
    const std::string saved = saveTwice(*db);
    // The oldest release the drawing can be written as with handles and markers is named, and not
    // the one it was read from.
    EXPECT_TRUE(foreignContains(saved, "$ACADVER\n  1\nAC1015\n"));
    // The leading line end and blanks make this the handle group of a record. A handle of 0 would
    // mean that none was given out.
    EXPECT_FALSE(foreignContains(saved, "\n  5\n0\n")) << "a record or mark without handle";
    // The view record is kept as read, yet both of its markers have been put in front of its name.
    EXPECT_TRUE(foreignContains(
        saved, "100\nAcDbSymbolTableRecord\n100\nAcDbViewTableRecord\n  2\nNORTH\n"));
}

// Builds a small binary drawing by hand, group by group, and compares what is read with the same
// values in text form. The shortened copy at the end shows that a file cut in the middle is
// refused.
TEST(DxfForeignFiles, BinaryDxfReadsAsItsTextForm)
{
    // Sentinel, then groups with two-byte codes: 0 SECTION, 2 ENTITIES, a LINE with a real,
    // 0 ENDSEC, 0 EOF.
    std::string bin("AutoCAD Binary DXF\r\n\x1a\0", 22);
    // Codes take two bytes, the low one first.
    auto code = [&](int c) {
        bin += static_cast<char>(c & 0xFF);
        bin += static_cast<char>(c >> 8);
    };
    // Texts end with a NUL character and have no length in front, so the one at the end has to be
    // added by hand.
    auto text = [&](const char* s) {
        bin += s;
        bin += '\0';
    };
    // Copies the eight bytes as they lie in memory, which is the order the format wants on a
    // machine that stores the low byte first.
    auto real = [&](double d) { bin.append(reinterpret_cast<const char*>(&d), 8); };
    code(0), text("SECTION"), code(2), text("ENTITIES"), code(0), text("LINE"), code(8), text("0");
    code(10), real(1.5), code(20), real(-2), code(11), real(3), code(21), real(4);
    code(0), text("ENDSEC"), code(0), text("EOF");
    // The sentinel at the start is what tells the two forms apart, and the reader below is called
    // in the same way for both.
    ASSERT_TRUE(isBinaryDxf(bin));
    auto db = readDxfString(bin);
    ASSERT_TRUE(db) << db.error().message;
    const auto* ms = cast<BlockTableRecord>((*db)->modelSpaceId().object());
    // Two coordinates for each end and no z: the group for it is missing, not zero, and the line
    // is still complete.
    ASSERT_EQ(ms->entityIds().size(), 1u);
    const auto* line = cast<Line>(ms->entityIds().front().object());
    ASSERT_TRUE(line);
    // The real numbers arrive bit for bit, so they can be compared exactly; z comes out as 0.
    EXPECT_EQ(line->start(), geom::Point3d(1.5, -2, 0));

    // Cut inside a real number: refused with a message saying where.
    auto cut = readDxfString(bin.substr(0, 70));
    // The sentinel takes 22 bytes and the groups up to the code 20 take 44 more, so the second
    // real number begins at byte 66 and the cut at 70 leaves four of its eight bytes.
    ASSERT_FALSE(cut);
    EXPECT_TRUE(foreignContains(cut.error().message, "binary DXF")) << cut.error().message;
}

// The name begins with a type the reader knows and goes on with NUL characters. It has to be
// handled by its full length at each step: when the type is looked up, when it is stored and when
// it is written.
TEST(DxfForeignFiles, ATypeNameWithNulCharactersIsWrittenWholeAndTheSecondSaveIsTheSame)
{
    // A type padded with NUL characters is no type this model knows; written up to the first
    // NUL it read back as a block reference, which made its block and took the attribute after
    // it, and the drawing changed at its second save.
    const std::string type("INSERT\0\0\0", 9);
    // The length 9, six letters and three NUL characters, is given because the literal alone would
    // end at the first of them. For the same reason the type is joined in here and not passed to
    // dxf().
    const std::string body = dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + "  0\n" + type + "\n" +
                             dxf({{5, "41"},
                                  {100, "AcDbEntity"},
                                  {8, "0"},
                                  {100, "AcDbBlockReference"},
                                  {66, "1"},
                                  {2, "VALVE"},
                                  {10, "500"},
                                  {20, "0"},
                                  {30, "0"},
                                  {0, "ATTRIB"},
                                  {5, "42"},
                                  {330, "41"},
                                  {100, "AcDbEntity"},
                                  {8, "0"},
                                  {100, "AcDbText"},
                                  {10, "500"},
                                  {20, "40"},
                                  {30, "0"},
                                  {40, "20"},
                                  {1, "DN50"},
                                  {100, "AcDbAttribute"},
                                  {2, "DN"},
                                  {70, "0"},
                                  {0, "ENDSEC"},
                                  {0, "EOF"}});
    auto db = readOrFail(kHeader2000 + body);
    ASSERT_TRUE(db);
    // Kept as written, although the groups that follow are those of a complete insert.
    const auto* proxy = cast<ProxyEntity>(db->getObjectId(Handle(0x41)).object());
    ASSERT_TRUE(proxy);
    // Compares the lengths too, so a name cut at its first NUL character would not be equal.
    EXPECT_EQ(proxy->originalDxfName(), type);
    // An insert that names a missing block would have made one; no such block means that the
    // entity was not taken for an insert.
    EXPECT_TRUE(db->findBlock("VALVE").isNull());
    const std::string first = saveTwice(*db);
    // The whole name with its three NUL characters stands between the two line ends.
    EXPECT_TRUE(foreignContains(first, "  0\n" + type + "\n")) << first;
    auto again = readOrFail(first);
    ASSERT_TRUE(again);
    // The same question after the save, where a shortened type name would have turned the entity
    // into an insert.
    EXPECT_TRUE(again->findBlock("VALVE").isNull());
}

// Two entries lead to objects without an owner. One is the head of a table and has to stay as it
// is; the other is an ordinary record and has to be given its dictionary.
TEST(DxfForeignFiles, AKeptTableHeadADictionaryListsStaysWithoutOwner)
{
    // A dictionary entry names the head of a table kept as read. Made its owner while objects
    // without one were given theirs, the head was written with it and read back without, as
    // every table head is, and the drawing changed at its second save.
    const std::string text = kHeader2000 + dxf({{0, "SECTION"},
                                                {2, "TABLES"},
                                                {0, "TABLE"},
                                                {2, "DIMSTYLE"},
                                                {5, "1A"},
                                                {330, "0"},
                                                {100, "AcDbSymbolTable"},
                                                {70, "0"},
                                                {0, "ENDTAB"},
                                                {0, "ENDSEC"},
                                                {0, "SECTION"},
                                                {2, "OBJECTS"},
                                                {0, "DICTIONARY"},
                                                {5, "C"},
                                                {330, "0"},
                                                {100, "AcDbDictionary"},
                                                {3, "ACAD_LAYOUT"},
                                                {350, "D"},
                                                {3, "DATA"},
                                                {350, "E"},
                                                {0, "DICTIONARY"},
                                                {5, "D"},
                                                {330, "C"},
                                                {100, "AcDbDictionary"},
                                                {3, "Model"},
                                                {350, "1A"},
                                                {0, "XRECORD"},
                                                {5, "E"},
                                                {330, "0"},
                                                {100, "AcDbXrecord"},
                                                {1, "no owner"},
                                                {0, "ENDSEC"},
                                                {0, "EOF"}});
    auto db = readOrFail(text);
    ASSERT_TRUE(db);
    const DbObject* head = db->getObjectId(Handle(0x1A)).object();
    // The head is an object with the handle 1A and can be looked up like any other, which is why a
    // dictionary entry can reach it.
    ASSERT_TRUE(head);
    // The entry "Model" in the dictionary D lists it, and it still has no owner after the reading.
    EXPECT_TRUE(head->ownerId().isNull());
    // The record without owner is given the dictionary that lists it all the same.
    const DbObject* data = db->getObjectId(Handle(0xE)).object();
    ASSERT_TRUE(data);
    // E is listed under DATA in C, so C becomes its owner in place of the 0 in the file.
    EXPECT_EQ(data->ownerId().handle(), Handle(0xC));
    const std::string first = saveTwice(*db);
    // The head is written with the owner 0, the same as it was read, and so the next reading finds
    // it unchanged.
    EXPECT_TRUE(foreignContains(first, "  2\nDIMSTYLE\n  5\n1A\n330\n0\n")) << first;
}

} // namespace
} // namespace host::dxf
