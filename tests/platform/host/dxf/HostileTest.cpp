// Reading and saving the hostile drawings of the shared test data: each once crashed, hung or
// exhausted memory, and must now give a drawing or a message.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/dxf/GroupReader.h"
#include "tests/support/NestedBlocksDrawing.h"
#include "tests/support/Prerequisites.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace host::dxf {
namespace {

namespace fs = std::filesystem;
using namespace host::db;

// Only joins the path. Each test checks that the file exists and skips itself when the shared data
// is absent.
fs::path hostile(const char* name)
{
    return tvxtest::testdataDir() / "dxf-hostile" / name;
}

// Matches a substring, so callers can give just the part of a warning that matters and leave out
// line numbers or endings. An empty list gives false.
bool anyWarningHas(const std::vector<std::string>& warnings, std::string_view text)
{
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::string& w) { return w.find(text) != std::string::npos; });
}

TEST(DxfHostile, HugeNumberInAnIntegerGroupIsRefusedWithoutConversion)
{
    // Values outside int64 in real form: converting them would be undefined.
    for (const char* text : {"5E55", "-5E55", "9223372036854775808.0", "1e400", "nan"}) {
        // The values fail in different ways: the fourth is too large even for a double and reads
        // as infinity, "nan" has no integer at all, and 9223372036854775808.0 is 2^63, just one
        // past the largest int64.
        SCOPED_TRACE(text);
        int64_t out = 7;
        EXPECT_FALSE(GroupReader::parseInt(text, out));
    }
    int64_t out = 0;
    // The lower end is accepted although its positive twin is refused above: -2^63 is INT64_MIN
    // itself and a double holds it exactly, so a range test that treats both ends alike would be
    // wrong here.
    EXPECT_TRUE(GroupReader::parseInt("-9223372036854775808.0", out));
    EXPECT_EQ(out, INT64_MIN);
    EXPECT_TRUE(GroupReader::parseInt("42.0", out));
    EXPECT_EQ(out, 42);

    const fs::path file = hostile("float-overflow-int-group.dxf");
    // The skip comes after the parseInt checks, so those run even without the shared data.
    if (!fs::exists(file))
        GTEST_SKIP() << file << " is not present";
    auto db = readDxfFile(file);
    ASSERT_FALSE(db);
    // The refusal has to reach the caller as a message about the integer, not merely as some
    // failed read.
    EXPECT_NE(db.error().message.find("is not an integer"), std::string::npos)
        << db.error().message;
}

TEST(DxfHostile, FarHandlesSaveInSpaceOfTheObjects)
{
    for (const char* name : {"huge-handle-save.dxf", "handle-ffffffffff.dxf"}) {
        SCOPED_TRACE(name);
        const fs::path file = hostile(name);
        // GTEST_SKIP returns from the whole test, so a missing first file also leaves the second
        // one untried.
        if (!fs::exists(file))
            GTEST_SKIP() << file << " is not present";
        std::vector<std::string> warnings;
        auto db = readDxfFile(file, &warnings);
        ASSERT_TRUE(db) << db.error().message;
        // A writer that sized its output by the largest handle would ask for about 198 terabytes
        // here: FFFFFFFFFF is 1099511627775, times 180 bytes.
        const std::string saved = writeDxfString(**db);
        // A few kilobytes of drawing, not handle x 180 bytes.
        EXPECT_LT(saved.capacity(), size_t(1) << 20);
        // The saved text must be stable: reading it back and saving again gives the same bytes, so
        // no handle is renumbered and nothing is dropped on the second trip.
        auto again = readDxfString(saved);
        ASSERT_TRUE(again) << again.error().message;
        EXPECT_EQ(writeDxfString(**again), saved);
    }
}

TEST(DxfHostile, LineWithHandleFFFFFFFFFFKeepsItWhileNotBeyondTheLimit)
{
    const fs::path file = hostile("handle-ffffffffff.dxf");
    if (!fs::exists(file))
        GTEST_SKIP() << file << " is not present";
    auto db = readDxfFile(file);
    ASSERT_TRUE(db) << db.error().message;
    // FFFFFFFFFF is 2^40 - 1, and lookup by that value shows the reader kept it and did not
    // renumber the line.
    EXPECT_TRUE((*db)->getObjectId(Handle(0xFFFFFFFFFFull)).isValid());
    // The next handle follows it: no wrap, no reuse.
    auto added = (*db)->appendToModelSpace(std::make_unique<Line>());
    // The result is dereferenced next, so a failed append must end the test here.
    ASSERT_TRUE(added);
    EXPECT_GT(added->handle().value, 0xFFFFFFFFFFull);
}

TEST(DxfHostile, SeedAtTheMaximumNeverWrapsToHandleZero)
{
    const fs::path file = hostile("handseed-max-wraps.dxf");
    if (!fs::exists(file))
        GTEST_SKIP() << file << " is not present";
    std::vector<std::string> warnings;
    auto db = readDxfFile(file, &warnings);
    ASSERT_TRUE(db) << db.error().message;
    // The warning quotes the seed as the file spells it, so a user can find it there.
    EXPECT_TRUE(anyWarningHas(warnings, "$HANDSEED FFFFFFFFFFFFFFFF is beyond the largest handle"));
    auto added = (*db)->appendToModelSpace(std::make_unique<Line>());
    ASSERT_TRUE(added);
    // A counter that wrapped would start again from zero and hand out low numbers; the bound fails
    // for any handle up to 20 hex.
    EXPECT_GT(added->handle().value, 0x20u);
    const std::string saved = writeDxfString(**db);
    // Looks for a handle group whose whole value is 0. The newlines on both sides matter: without
    // the last one a handle such as 0A would match too.
    EXPECT_EQ(saved.find("\n  5\n0\n"), std::string::npos) << "a handle 0 was written";
    EXPECT_TRUE(readDxfString(saved));
}

TEST(DxfHostile, HandleAndReferenceBeyondTheLimitAreReplacedAndDropped)
{
    // The first line's own handle is 2^64 - 1. The second has an ordinary handle, 30, but its
    // reactor list points to 1000000000000, which is hex for 2^48. The two faults take separate
    // paths, so two warnings are expected below.
    const std::string text = "0\nSECTION\n2\nENTITIES\n"
                             "0\nLINE\n5\nFFFFFFFFFFFFFFFF\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
                             "0\nLINE\n5\n30\n102\n{ACAD_REACTORS\n330\n1000000000000\n102\n}\n"
                             "8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
                             "0\nENDSEC\n0\nEOF\n";
    std::vector<std::string> warnings;
    auto db = readDxfString(text, &warnings);
    ASSERT_TRUE(db) << db.error().message;
    EXPECT_TRUE(anyWarningHas(warnings, "handle FFFFFFFFFFFFFFFF is beyond the largest handle"));
    EXPECT_TRUE(anyWarningHas(warnings, "points to handle 1000000000000, which is beyond"));
    // The seed is the next handle to give out, so it may stand one past the largest handle, but no
    // further.
    EXPECT_LE((*db)->handseed().value, kMaxHandle + 1);
    const auto* ms = cast<BlockTableRecord>((*db)->modelSpaceId().object());
    // Both lines must survive: a bad handle costs the entity its number and a bad reference costs
    // only the reference.
    ASSERT_EQ(ms->entityIds().size(), 2u);
    for (ObjectId id : ms->entityIds())
        EXPECT_LE(id.handle().value, kMaxHandle);
}

TEST(DxfHostile, DanglingReferenceUnderAFarSeedIsCheckedOverTheObjectsThatExist)
{
    const fs::path file = hostile("handseed-4g-dangling.dxf");
    if (!fs::exists(file))
        GTEST_SKIP() << file << " is not present";
    std::vector<std::string> warnings;
    auto db = readDxfFile(file, &warnings);
    ASSERT_TRUE(db) << db.error().message;
    // Handle 77 is below the seed, so comparing with the seed alone could not show that it
    // dangles; the reader has to look for the object.
    EXPECT_TRUE(anyWarningHas(warnings, "points to handle 77, which the file does not define"));
    const auto* line = cast<Line>((*db)->getObjectId(Handle(0x20)).object());
    ASSERT_TRUE(line);
    // The dangling reactor is gone from the line itself, so the save below cannot write it out
    // again.
    EXPECT_TRUE(line->persistentReactors().empty());
    EXPECT_TRUE(readDxfString(writeDxfString(**db)));
}

TEST(DxfHostile, BlockInsertingItselfIsReportedAndHasFiniteExtents)
{
    const fs::path file = hostile("block-inserts-itself.dxf");
    if (!fs::exists(file))
        GTEST_SKIP() << file << " is not present";
    std::vector<std::string> warnings;
    auto db = readDxfFile(file, &warnings);
    ASSERT_TRUE(db) << db.error().message;
    EXPECT_TRUE(anyWarningHas(warnings, "block \"VALVE\" inserts itself"));
    const auto* ms = cast<BlockTableRecord>((*db)->modelSpaceId().object());
    // Without this flag the test would pass on a drawing whose reference had been lost, since the
    // checks in the loop would never run.
    bool sawInsert = false;
    for (ObjectId id : ms->entityIds())
        if (const auto* ref = cast<BlockReference>(id.object())) {
            sawInsert = true;
            // The call must come back at all: following the self-reference without a stop would
            // recurse forever.
            auto ext = ref->getGeomExtents();
            ASSERT_TRUE(ext) << ext.error().message;
            // The valve's own lines at 500,0 with unit scale; the inner self-reference adds
            // nothing.
            EXPECT_LT(ext->maxPoint().x, 1e6);
        }
    EXPECT_TRUE(sawInsert);
}

TEST(DxfHostile, CycleThroughTwoBlocksNamesBoth)
{
    // Writes one block holding a line from 0,0 to 1,1 and a reference to the block `inner` placed
    // at 5,0. `handle` goes to the block and `h2` to the reference. The leading std::string makes
    // the chain of + join strings and not add pointers.
    auto block = [](const char* name, const char* handle, const char* inner, const char* h2) {
        return std::string("0\nBLOCK\n5\n") + handle + "\n8\n0\n2\n" + name +
               "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n0\nLINE\n8\n0\n10\n0\n20\n0\n" +
               "11\n1\n21\n1\n0\nINSERT\n5\n" + h2 + "\n8\n0\n2\n" + inner +
               "\n10\n5\n20\n0\n0\nENDBLK\n8\n0\n";
    };
    // A inserts B and B inserts A, and the drawing places A at the origin. When A is read, B is
    // not yet defined, so the cycle can be seen only once both blocks are known.
    const std::string text = "0\nSECTION\n2\nBLOCKS\n" + block("A", "A0", "B", "A1") +
                             block("B", "B0", "A", "B1") +
                             "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                             "0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    std::vector<std::string> warnings;
    auto db = readDxfString(text, &warnings);
    ASSERT_TRUE(db) << db.error().message;
    EXPECT_TRUE(anyWarningHas(warnings, "inserts itself through"))
        << testing::PrintToString(warnings);
    const auto* ms = cast<BlockTableRecord>((*db)->modelSpaceId().object());
    const auto* ref = cast<BlockReference>(ms->entityIds().front().object());
    // A's line, B's line moved by 5; the reference back to A was removed.
    ASSERT_TRUE(ref->getGeomExtents());
    // A's line ends at x = 1. B is placed at 5 inside A and its line is 1 long, so the far end is
    // 5 + 1 = 6.
    EXPECT_DOUBLE_EQ(ref->getGeomExtents()->maxPoint().x, 6.0);

    // A cycle made afterwards: the walk of extents stops where A repeats.
    auto* b = cast<BlockTableRecord>((*db)->findBlock("B").object());
    // Puts back through the API the kind of reference the reader took out, so this time no repair
    // on reading stands before the walk of extents.
    auto back = std::make_unique<BlockReference>();
    back->setBlockTableRecord((*db)->findBlock("A"));
    back->setPosition(geom::Point3d(5, 0, 0));
    ASSERT_TRUE(b->appendEntity(std::move(back)));
    auto ext = ref->getGeomExtents();
    ASSERT_TRUE(ext);
    // Following the new reference once more would put A at 5 + 5 = 10 and its line's end at 11, so
    // 6 shows that the repeated A adds nothing.
    EXPECT_DOUBLE_EQ(ext->maxPoint().x, 6.0);
}

// Two blocks whose names differ only in case, "B0" (a line, based at the origin) and "b0" (a
// circle, based at 5,5), with and without a block record table: the second is kept apart as
// "b0$2", the repairs name both, each reference follows the block spelled as it is (one spelled
// in a third way the first), and a save reads back with both.
TEST(DxfHostile, BlocksWhoseNamesDifferOnlyInCaseAreKeptApart)
{
    for (const bool withRecords : {false, true}) {
        SCOPED_TRACE(withRecords);
        std::vector<std::string> warnings;
        auto db = readDxfString(tvxtest::blocksNamedAlikeButForCase(withRecords), &warnings);
        ASSERT_TRUE(db) << db.error().message;
        EXPECT_TRUE(anyWarningHas(warnings, "block \"b0\" differs from block \"B0\" only in "
                                            "case; it was kept apart as block \"b0$2\", and its "
                                            "references spelled \"b0\" follow it"))
            << testing::PrintToString(warnings);
        // The first pass checks the drawing as repaired on reading and then swaps it for its own
        // saved copy; the second pass puts the same checks to that copy.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            // Looked up afresh in each pass, because ids and pointers taken before the swap belong
            // to the drawing that was replaced.
            const ObjectId first = (*db)->findBlock("B0");
            const ObjectId second = (*db)->findBlock("b0$2");
            ASSERT_FALSE(first.isNull());
            ASSERT_FALSE(second.isNull());
            ASSERT_NE(first, second);
            const auto* line = cast<BlockTableRecord>(first.object());
            const auto* circle = cast<BlockTableRecord>(second.object());
            ASSERT_EQ(line->entityIds().size(), 1u);
            ASSERT_EQ(circle->entityIds().size(), 1u);
            // The content tells the blocks apart: a mix-up that kept both names but swapped their
            // entities or base points would fail here.
            EXPECT_TRUE(cast<Line>(line->entityIds().front().object()));
            EXPECT_TRUE(cast<Circle>(circle->entityIds().front().object()));
            EXPECT_TRUE(line->origin().isEqualTo(geom::Point3d(0, 0, 0)));
            EXPECT_TRUE(circle->origin().isEqualTo(geom::Point3d(5, 5, 0)));
            const auto* ms = cast<BlockTableRecord>((*db)->modelSpaceId().object());
            const std::vector<ObjectId> placed = ms->entityIds();
            ASSERT_EQ(placed.size(), 2u);
            // The order of the placed references is part of the check: the one spelled "B0" comes
            // first, the one spelled "b0" second.
            EXPECT_EQ(cast<BlockReference>(placed[0].object())->blockTableRecord(), first);
            EXPECT_EQ(cast<BlockReference>(placed[1].object())->blockTableRecord(), second);
            // Saved and read again, the drawing holds both as they are now named.
            std::vector<std::string> again;
            // The text is written in full before the assignment, so the old drawing is still whole
            // while it is being saved.
            db = readDxfString(writeDxfString(**db), &again);
            ASSERT_TRUE(db) << db.error().message;
            // "B0" and "b0$2" differ by more than case, so the saved file gives the reader nothing
            // to repair. A second rename would make the names grow with every save.
            EXPECT_FALSE(anyWarningHas(again, "only in case")) << testing::PrintToString(again);
        }
    }
    // "Ab" and "ab": a reference spelled "AB" takes the block read first.
    std::string third = tvxtest::blocksNamedAlikeButForCase(false);
    // Cuts off everything from the entities on, the end of the file included, so that a different
    // reference can be appended below. If the marker were not in the text, erase would throw
    // instead of quietly testing the wrong drawing.
    third.erase(third.find("0\nSECTION\n2\nENTITIES\n"));
    // The search is case-sensitive and the code 2 line is part of the pattern, so each replacement
    // changes the first place where that exact spelling stands as a name.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"2\nB0\n", "2\nAb\n"}, {"2\nb0\n", "2\nab\n"}})
        third.replace(third.find(from), from.size(), to);
    std::vector<std::string> warnings;
    // "AB" matches neither spelling exactly, so the reader must fall back on the first block,
    // "Ab".
    auto db = readDxfString(third + "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nAB\n10\n0\n20\n"
                                    "0\n30\n0\n0\nENDSEC\n0\nEOF\n",
                            &warnings);
    ASSERT_TRUE(db) << db.error().message;
    const auto* ms = cast<BlockTableRecord>((*db)->modelSpaceId().object());
    ASSERT_EQ(ms->entityIds().size(), 1u);
    EXPECT_EQ(cast<BlockReference>(ms->entityIds().front().object())->blockTableRecord(),
              (*db)->findBlock("Ab"));
    // The second block is still kept although nothing refers to it.
    EXPECT_FALSE((*db)->findBlock("ab$2").isNull());
}

TEST(DxfHostile, RepairedDrawingsSaveToFilesTheCheckerAccepts)
{
    // The process id keeps test runs going on at the same time from writing into each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("tvx_hostile_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* name :
         {"huge-handle-save.dxf", "handle-ffffffffff.dxf", "block-inserts-itself.dxf",
          "handseed-4g-dangling.dxf", "handseed-max-wraps.dxf"}) {
        SCOPED_TRACE(name);
        const fs::path file = hostile(name);
        if (!fs::exists(file))
            GTEST_SKIP() << file << " is not present";
        auto db = readDxfFile(file);
        ASSERT_TRUE(db) << db.error().message;
        const fs::path saved = dir / name;
        ASSERT_TRUE(writeDxfFile(**db, saved));
        // The checker is a separate program, so a mistake shared by the reader and the writer
        // here, which a round trip would hide, can still show.
        const tvxtest::PythonRun check = tvxtest::checkDxf({saved.string()});
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }
    fs::remove_all(dir);
}

TEST(DxfHostile, ASectionRunningIntoTheNextIsRefusedNotKeptAsAnObject)
{
    // Kept as an object or entity named SECTION, the marker came back inside the saved section
    // and the saved file no longer read.
    const std::string head = "  0\nSECTION\n  2\n";
    const std::string line = "  0\nLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
                             " 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n0\n 31\n0\n";
    // The handle stands between the marker and the section's name, which makes the marker look
    // like the start of an ordinary object with handle 31.
    const std::string next = "  0\nSECTION\n  5\n31\n  2\nOBJECTS\n  0\nENDSEC\n";
    // Three kinds of section run into the next SECTION marker, each with different content before
    // it. The last case runs into the end of the file instead and must be refused in the same way.
    const struct {
        const char* section;
        std::string text;
    } dxfHostileSectionCases[] = {
        {"ENTITIES", head + "ENTITIES\n" + line + next + "  0\nEOF\n"},
        {"OBJECTS", head + "OBJECTS\n  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n" +
                        next + "  0\nEOF\n"},
        {"ACDSDATA", head + "ACDSDATA\n 70\n2\n" + next + "  0\nEOF\n"},
        {"ENTITIES", head + "ENTITIES\n" + line + "  0\nEOF\n"},
    };
    for (const auto& c : dxfHostileSectionCases) {
        SCOPED_TRACE(c.text);
        auto db = readDxfString(c.text);
        ASSERT_FALSE(db);
        // The message must name the section left open, not the one that begins: in the first case
        // ENTITIES, although OBJECTS is the name read last.
        EXPECT_NE(db.error().message.find(std::string("ENDSEC expected in the ") + c.section),
                  std::string::npos)
            << db.error().message;
    }
}

TEST(DxfHostile, AGroupCodeAtTheEndOfTheIntRangeIsNoFieldOfTheEntity)
{
    // The code is compared with each field's code by their difference, which must not overflow.
    const std::string text = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n30\n100\nAcDbEntity\n"
                             "  8\n0\n100\nAcDbLine\n-2147483648\n7\n 10\n1\n 20\n2\n 30\n0\n"
                             " 11\n3\n 21\n4\n 31\n0\n  0\nENDSEC\n  0\nEOF\n";
    auto db = readDxfString(text);
    // Both outcomes are allowed, but a drawing that is given must be right, as checked below.
    if (!db)
        return; // refused with a message is as good as read
    ObjectPtr<BlockTableRecord> space((*db)->modelSpaceId());
    ASSERT_TRUE(space);
    int lines = 0;
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<Line> line(id); line) {
            ++lines;
            // The value 7 of the odd group must not end up in a coordinate, and the groups after
            // it must still be read.
            EXPECT_EQ(line->startPoint(), host::geom::Point3d(1, 2, 0));
        }
    // Also proves that the check in the loop ran, and ran once.
    EXPECT_EQ(lines, 1);
}

// Header values the host's commands and dialogs would refuse: each is named with its value and
// replaced by the default (a date or time is left out), and the drawing reads on. Values at the
// ends of the ranges are taken as they are.
TEST(DxfHostile, HeaderValuesTheCommandsRefuseGiveWayToTheirDefaultsWithAWarning)
{
    // One header variable and what becomes of it. `code` is the group code written before the
    // value, and `warning` need only be a part of the message.
    struct Case {
        const char* name;
        int code;
        const char* value;
        const char* warning; // empty: taken as it is
        const char* saved;   // the value group the save writes, empty: none
    };
    // The cases go from refused values to the ends of the ranges, then to names without a range of
    // their own. $PDMODE is not a plain range: 5 is refused but 100 is taken. The $LUPREC case
    // with code 40 shows that a value under the wrong group is not rounded to fit: 2.5 gives the
    // default 4, not 2 or 3.
    for (const Case& c : {
             Case{"$LUPREC", 70, "32000",
                  "$LUPREC 32000 is no whole number from 0 to 8; the default 4 is used",
                  " 70\n4\n"},
             Case{"$AUPREC", 70, "-7",
                  "$AUPREC -7 is no whole number from 0 to 8; the default 0 is used", " 70\n0\n"},
             Case{"$PDMODE", 70, "99999", "$PDMODE 99999 is no point style", " 70\n0\n"},
             Case{"$PDMODE", 70, "5", "$PDMODE 5 is no point style", " 70\n0\n"},
             Case{"$INSUNITS", 70, "9999",
                  "$INSUNITS 9999 is no whole number from 0 to 20; the default 4 is used",
                  " 70\n4\n"},
             Case{"$ANGBASE", 50, "1e308",
                  "$ANGBASE 1e308 is no number from -1000000 to 1000000; the default 0 is used",
                  " 50\n0.0\n"},
             Case{"$PDSIZE", 40, "nan", "$PDSIZE nan is no number from -100 to 1000000000",
                  " 40\n0.0\n"},
             Case{"$TEXTSIZE", 40, "-inf",
                  "$TEXTSIZE -inf is no finite number; the default 2.5 is used", " 40\n2.5\n"},
             Case{"$TDCREATE", 40, "1.5e300",
                  "$TDCREATE 1.5e300 is no number from 0 to 5373484.5; it is left out", ""},
             Case{"$TDCREATE", 40, "NaN", "$TDCREATE NaN is no number", ""},
             Case{"$TDINDWG", 40, "-0.5", "$TDINDWG -0.5 is no number from 0 to 3652425", ""},
             Case{"$LUPREC", 40, "2.5",
                  "$LUPREC without a value of group 70; the default 4 is used", " 70\n4\n"},
             Case{"$LUPREC", 70, "8", "", " 70\n8\n"},
             Case{"$PDMODE", 70, "100", "", " 70\n100\n"},
             Case{"$ANGBASE", 50, "-1000000", "", " 50\n-1e+06\n"},
             Case{"$TDCREATE", 40, "5373484.5", "", " 40\n5373484.5\n"},
             Case{"$INSUNITS", 70, "20", "", " 70\n20\n"},
             // Spelled without "$", or a variable without a range of its own: no finite number
             // is still refused, any other value kept as read.
             Case{"ANGBASE", 50, "nan", "ANGBASE nan is no finite number; it is left out", ""},
             Case{"$ACME_SCALE", 40, "-inf", "$ACME_SCALE -inf is no finite number; it is left out",
                  ""},
             Case{"ANGBASE", 50, "1e300", "", " 50\n1e+300\n"},
         }) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        const std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n" +
                                 std::string(c.name) + "\n" + std::to_string(c.code) + "\n" +
                                 c.value + "\n  0\nENDSEC\n  0\nEOF\n";
        std::vector<std::string> warnings;
        auto db = readDxfString(text, &warnings);
        ASSERT_TRUE(db) << db.error().message;
        if (*c.warning) {
            // Exactly one warning: the replaced value must not set off further complaints, and the
            // rest of the header gives none.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings.front().find(c.warning), std::string::npos) << warnings.front();
            EXPECT_EQ(warnings.front().rfind("line 12: ", 0), 0u) << warnings.front();
        } else {
            // The message after << is evaluated only when the check fails, and then the list has a
            // first element to show.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        }
        const std::string saved = writeDxfString(**db);
        // Ends with the name's newline, so the value group appended to it must follow at once; a
        // matching value under another variable does not count. The code line in front keeps
        // ANGBASE from matching inside $ANGBASE.
        const std::string named = "  9\n" + std::string(c.name) + "\n";
        if (*c.saved)
            EXPECT_NE(saved.find(named + c.saved), std::string::npos) << saved.substr(0, 600);
        else
            EXPECT_EQ(saved.find(named), std::string::npos);
    }
}

} // namespace
} // namespace host::dxf
