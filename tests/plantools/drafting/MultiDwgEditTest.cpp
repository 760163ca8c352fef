// Tests of the batch edit of drawing files: the combo texts, the layer fields' characters, which
// files of a folder are drawings, a drawing normalised with no row ticked, the linetype rows
// with AUSGEZOGEN, the DXF export, and a broken drawing that does not end the walk.
#include "plantools/drafting/commands/MultiDwgEdit.h"
#include "tests/platform/win/TempDir.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LinetypeTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
namespace dr = plantools::drafting;

namespace {

namespace fs = std::filesystem;

// The file-based tests write a small drawing into a fresh temporary folder, run the batch edit on
// it, and judge the outcome by reading the written file back or by what the callbacks reported.
// linesOf returns lines in model space order, so tests address them by index: 0 lies on the locked
// layer, 1 is drawn in AUSGEZOGEN, 2 in STRICHPUNKT. An ASSERT in a helper leaves only that
// helper, which is why callers wrap writeDrawing in ASSERT_NO_FATAL_FAILURE.
void addRecord(host::db::Database& db, ObjectId table,
               std::unique_ptr<host::db::SymbolTableRecord> record)
{
    ObjectPtr<host::db::SymbolTable> t(table, OpenMode::ForWrite);
    ASSERT_TRUE(t->add(std::move(record)).ok());
    (void)db;
}

// A drawing with a base point at 100,50, a locked layer holding a line, an unused layer, an
// unused block, and lines in the linetypes AUSGEZOGEN and STRICHPUNKT.
void writeDrawing(const fs::path& path)
{
    host::db::Database db;
    auto locked = std::make_unique<host::db::LayerTableRecord>("GESPERRT");
    locked->setIsLocked(true);
    // The layers and linetypes have to be in their tables before the lines are made, because the
    // lines look them up by name to get an id.
    addRecord(db, db.layerTableId(), std::move(locked));
    addRecord(db, db.layerTableId(), std::make_unique<host::db::LayerTableRecord>("LEER"));
    addRecord(db, db.linetypeTableId(),
              std::make_unique<host::db::LinetypeTableRecord>("AUSGEZOGEN"));
    addRecord(db, db.linetypeTableId(),
              std::make_unique<host::db::LinetypeTableRecord>("STRICHPUNKT"));
    addRecord(db, db.blockTableId(), std::make_unique<host::db::BlockTableRecord>("UNBENUTZT"));
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
    // The line starts exactly at the base point, so a move by (0,0,0) - (100,50,0) brings its
    // start to the origin.
    auto onLocked = std::make_unique<host::db::Line>(Point3d(100, 50, 0), Point3d(200, 50, 0));
    onLocked->setLayer(db.findLayer("GESPERRT"));
    (void)space->appendEntity(std::move(onLocked));
    auto drawn = std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0));
    drawn->setLinetype(db.findLinetype("AUSGEZOGEN"));
    (void)drawn->setLineWeight(host::db::kLineWeightByDefault);
    (void)space->appendEntity(std::move(drawn));
    auto dashed = std::make_unique<host::db::Line>(Point3d(0, 10, 0), Point3d(10, 10, 0));
    dashed->setLinetype(db.findLinetype("STRICHPUNKT"));
    (void)space->appendEntity(std::move(dashed));
    // Ends the write access to model space before the whole database is handed to the writer.
    space.close();
    // Base point and current layer are both set away from the origin and layer 0, so a test can
    // tell that the edit reset them.
    db.setInsbase(Point3d(100, 50, 0));
    db.setClayer(db.findLayer("GESPERRT"));
    // The content is DXF whatever the extension of the path, so the files named .dwg in these
    // tests hold DXF text too.
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

// The returned pointers refer to objects of db, so the database has to outlive the vector.
std::vector<ObjectPtr<host::db::Line>> linesOf(host::db::Database& db)
{
    std::vector<ObjectPtr<host::db::Line>> out;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Line> line(id); line)
            out.push_back(std::move(line));
    return out;
}

TEST(MultiDwgEditTest, ComboTextsAndLayerFieldCharacters)
{
    // The three words map to negative codes, while numbers are scaled by 100: "0.25" gives 25 and
    // "2.00" gives 200.
    EXPECT_EQ(dr::lineweightOfText("VONLAYER"), -1);
    EXPECT_EQ(dr::lineweightOfText("VONBLOCK"), -2);
    EXPECT_EQ(dr::lineweightOfText("VORGABE"), -3);
    EXPECT_EQ(dr::lineweightOfText("0.25"), 25);
    EXPECT_EQ(dr::lineweightOfText("0.13"), 13);
    EXPECT_EQ(dr::lineweightOfText("2.00"), 200);
    // A weight typed as no number or beyond every offered one matches nothing and is refused,
    // where rounding it into an int overflowed.
    for (const char* unbounded : {"1e20", "-1e300", "inf", "-inf", "nan", "1e400"})
        EXPECT_EQ(dr::lineweightOfText(unbounded), std::numeric_limits<int>::min()) << unbounded;
    EXPECT_EQ(dr::linetypeOfText("VONLAYER"), "BYLAYER");
    EXPECT_EQ(dr::linetypeOfText("VONBLOCK"), "BYBLOCK");
    EXPECT_EQ(dr::linetypeOfText("CONTINUOUS"), "CONTINUOUS");

    // An empty field is allowed, as are spaces, digits, underscore, hyphen, umlauts and ß. Other
    // accented letters such as é are refused along with punctuation like the dot and the asterisk.
    for (const char* good : {"", "Heizung VL", "Küche_2-OG", "ÄÖÜß"})
        EXPECT_TRUE(dr::isAllowedLayerFieldName(good)) << good;
    for (const char* bad : {"a;b", "Layer*", "x.y", "é"})
        EXPECT_FALSE(dr::isAllowedLayerFieldName(bad)) << bad;

    // Only the last extension counts, in upper or lower case, so a backup named plan.dwg.bak is
    // not a drawing.
    EXPECT_TRUE(dr::isBatchDrawingFile("plan.dwg"));
    EXPECT_TRUE(dr::isBatchDrawingFile("plan.Dwg"));
    EXPECT_TRUE(dr::isBatchDrawingFile("plan.DXF"));
    EXPECT_FALSE(dr::isBatchDrawingFile("plan.dwg.bak"));
    EXPECT_FALSE(dr::isBatchDrawingFile("vorlage.dwt"));
}

TEST(MultiDwgEditTest, WithNoRowTickedTheDrawingIsStillNormalisedAndSaved)
{
    win::test::TempDir dir;
    const fs::path file = dir.path() / "plan.dxf";
    ASSERT_NO_FATAL_FAILURE(writeDrawing(file));
    // A default choice has no row ticked, and the false asks for an edit in place instead of an
    // export.
    ASSERT_TRUE(dr::editDrawingFile(file, dr::MultiDwgEditChoice{}, false, ""));
    auto read = host::dxf::readDxfFile(file);
    ASSERT_TRUE(read.ok());
    host::db::Database& db = **read;
    EXPECT_LT(db.insbase().distanceTo(Point3d()), 1e-12);
    EXPECT_EQ(db.clayer(), db.layerZeroId());
    EXPECT_TRUE(db.findLayer("LEER").isNull()) << "unused layer purged";
    EXPECT_TRUE(db.findBlock("UNBENUTZT").isNull()) << "unused block purged";
    // This layer survives the purge because a line still lies on it, but it comes back unlocked.
    ObjectPtr<host::db::LayerTableRecord> locked(db.findLayer("GESPERRT"));
    ASSERT_TRUE(locked.ok());
    EXPECT_FALSE(locked->isLocked());
    const auto lines = linesOf(db);
    ASSERT_EQ(lines.size(), 3u);
    // Moved by origin - base point, the line on the locked layer too.
    EXPECT_LT(lines[0]->start().distanceTo(Point3d(0, 0, 0)), 1e-9);
    // This line started at the origin: 0 - 100 and 0 - 50 give (-100, -50).
    EXPECT_LT(lines[1]->start().distanceTo(Point3d(-100, -50, 0)), 1e-9);
    // The backup replaces the extension, giving plan.bak and not plan.dxf.bak.
    EXPECT_TRUE(fs::exists(dir.path() / "plan.bak"));
}

TEST(MultiDwgEditTest, LinetypeAndLineweightRows)
{
    struct Case {
        std::string oldType, newType;
        const char* drawnAfter;  // the AUSGEZOGEN line's linetype afterwards
        const char* dashedAfter; // the STRICHPUNKT line's
    };
    // In the first case both lines end as STRICHPUNKT, one by the change and one because it
    // already was. In the last case BYLAYER matches neither line, since both carry a linetype of
    // their own, so both keep it.
    const Case cases[] = {
        // CONTINUOUS catches AUSGEZOGEN.
        {"CONTINUOUS", "STRICHPUNKT", "STRICHPUNKT", "STRICHPUNKT"},
        // Back to CONTINUOUS: the drawing has it, so it is taken.
        {"STRICHPUNKT", "CONTINUOUS", "AUSGEZOGEN", "Continuous"},
        {"BYLAYER", "STRICHPUNKT", "AUSGEZOGEN", "STRICHPUNKT"},
    };
    for (const Case& c : cases) {
        // The edit saves over its input, so each case needs its own folder and an unedited
        // drawing.
        win::test::TempDir dir;
        const fs::path file = dir.path() / "plan.dwg";
        ASSERT_NO_FATAL_FAILURE(writeDrawing(file));
        dr::MultiDwgEditChoice choice;
        choice.linetype = true;
        choice.oldLinetype = c.oldType;
        choice.newLinetype = c.newType;
        choice.lineweight = true;
        // This yields -3, which is meant to match the line written with kLineWeightByDefault. The
        // new weight "0.50" becomes 50.
        choice.oldLineweight = dr::lineweightOfText("VORGABE");
        choice.newLineweight = dr::lineweightOfText("0.50");
        ASSERT_TRUE(dr::editDrawingFile(file, choice, false, ""));
        auto read = host::dxf::readDxfFile(file);
        ASSERT_TRUE(read.ok());
        const auto lines = linesOf(**read);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1]->linetype(), c.drawnAfter) << c.oldType << " -> " << c.newType;
        EXPECT_EQ(lines[2]->linetype(), c.dashedAfter) << c.oldType << " -> " << c.newType;
        EXPECT_EQ(lines[1]->lineWeight(), 50) << "VORGABE is the default weight";
        // No weight was set on this line, so it is by layer (-1), does not match -3 and stays as
        // it was.
        EXPECT_EQ(lines[2]->lineWeight(), host::db::kLineWeightByLayer);
    }
}

TEST(MultiDwgEditTest, FolderWalkReportsABrokenDrawingAndGoesOn)
{
    win::test::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(writeDrawing(dir.path() / "a.dxf"));
    // Group code 10 must be followed by a coordinate, and the text there is no number, so reading
    // this file fails.
    std::ofstream(dir.path() / "b.dwg") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nkaputt\n";
    ASSERT_NO_FATAL_FAILURE(writeDrawing(dir.path() / "c.DXF"));
    std::ofstream(dir.path() / "plan.dwg.bak") << "Sicherung";
    // A folder whose name ends like a drawing must not be taken for a file.
    fs::create_directories(dir.path() / "unter.dxf");
    std::vector<std::string> seen, failed;
    // The first callback hears of each drawing tried, the second of those that failed, and the
    // result counts the successes: three tried, one failed, two done.
    const int done = dr::editDrawingFolder(
        dir.path(), dr::MultiDwgEditChoice{}, false, "",
        [&](const std::string& p) { seen.push_back(fs::path(p).filename().string()); },
        [&](const std::string& p) { failed.push_back(fs::path(p).filename().string()); });
    EXPECT_EQ(done, 2);
    // The order is checked as well, and the broken file appears between the others, so the walk
    // went on after it.
    EXPECT_EQ(seen, (std::vector<std::string>{"a.dxf", "b.dwg", "c.DXF"}));
    EXPECT_EQ(failed, std::vector<std::string>{"b.dwg"});
    // The existing backup is neither visited nor overwritten; its text is still the one written
    // above.
    std::ifstream backup(dir.path() / "plan.dwg.bak");
    std::string text;
    std::getline(backup, text);
    EXPECT_EQ(text, "Sicherung");
}

TEST(MultiDwgEditTest, ExportWritesDxfBesideAndLeavesTheDrawing)
{
    win::test::TempDir dir;
    const fs::path file = dir.path() / "plan.dwg";
    ASSERT_NO_FATAL_FAILURE(writeDrawing(file));
    // Taken after the drawing is written and before the export, so any later save of the source
    // would show as a changed time.
    const auto before = fs::last_write_time(file);
    dr::MultiDwgEditChoice choice;
    choice.colour = true;
    // The colour row is ticked with a value that the exported line really has, so an edit slipping
    // into the export would turn its 256 into 1.
    choice.oldColour = 256;
    choice.newColour = 1;
    ASSERT_TRUE(dr::editDrawingFile(file, choice, true, ""));
    EXPECT_EQ(fs::last_write_time(file), before);
    // The export goes into a subfolder DXF beside the drawing, under the same stem with the
    // extension .dxf.
    auto exported = host::dxf::readDxfFile(dir.path() / "DXF" / "plan.dxf");
    ASSERT_TRUE(exported.ok());
    EXPECT_EQ(linesOf(**exported)[0]->colorIndex(), 256) << "exported as it is";
}

} // namespace
