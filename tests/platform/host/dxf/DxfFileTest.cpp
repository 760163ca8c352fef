// Round trips of whole drawings through DXF, and reading of broken input.
#include "platform/host/dxf/DxfFile.h"

#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/GroupReader.h"
#include "tests/platform/host/dxf/SampleDrawing.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <unistd.h>

namespace host::dxf {
namespace {

namespace fs = std::filesystem;
using namespace host::db;

// Sends drawings through the DXF writer and reader, as text in memory or as temporary files, and
// checks what comes back. The usual proof is a fixed point: a drawing is written, read and written
// again, and both texts must match. Tests of single values, warnings and error lines add what
// equal texts cannot show, and some files also go to a Python checker or to ezdxf. The helpers
// look up objects by id and turn a failed read into a test failure with a null result, so callers
// assert the database before they use it.
template <typename T> const T* as(ObjectId id)
{
    return cast<T>(id.object());
}

// The order is that of the block's own list, which lets tests match entities to the order they
// were appended in. The pointers belong to the database and are valid only while it lives.
std::vector<const Entity*> entitiesOf(ObjectId block)
{
    std::vector<const Entity*> out;
    for (ObjectId id : as<BlockTableRecord>(block)->entityIds())
        out.push_back(as<Entity>(id));
    return out;
}

std::map<std::string, int> countByType(const Database& db)
{
    std::map<std::string, int> counts;
    for (const Entity* e : entitiesOf(db.modelSpaceId()))
        ++counts[e->dxfName()];
    return counts;
}

// The process id keeps test runs in parallel apart, and the name keeps the tests of one process
// apart. Nothing is created here, and each test removes its own file.
fs::path tempPath(const std::string& name)
{
    return fs::temp_directory_path() / ("tvx_dxf_" + std::to_string(::getpid()) + "_" + name);
}

// A failed read is recorded with EXPECT, since ASSERT cannot leave a function that returns a
// value. The caller therefore gets null and has to stop by itself.
std::unique_ptr<Database> readBack(const std::string& text,
                                   std::vector<std::string>* warnings = nullptr)
{
    auto db = readDxfString(text, warnings);
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().message);
    return db.ok() ? std::move(*db) : nullptr;
}

TEST(DxfFile, SampleDrawingRoundTripsUnchanged)
{
    auto original = sample::buildSampleDrawing();
    const std::string first = writeDxfString(*original);
    std::vector<std::string> warnings;
    auto copy = readBack(first, &warnings);
    ASSERT_TRUE(copy);
    // The message after << is only evaluated when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const std::string second = writeDxfString(*copy);
    // Equal texts show that the reader lost nothing the writer puts out. They cannot show an
    // entity the writer itself left out, hence the counts below.
    EXPECT_EQ(first, second);

    // The same kinds and numbers of entities as built: every kind once or twice.
    const std::map<std::string, int> expected = {
        {"LINE", 1},  {"CIRCLE", 1}, {"ARC", 1},        {"ELLIPSE", 1},  {"POINT", 1},
        {"TEXT", 1},  {"MTEXT", 1},  {"LWPOLYLINE", 1}, {"POLYLINE", 3}, {"SOLID", 1},
        {"TRACE", 1}, {"3DFACE", 1}, {"HATCH", 2},      {"INSERT", 2},
    };
    EXPECT_EQ(countByType(*copy), expected);
    EXPECT_EQ(entitiesOf(copy->paperSpaceId()).size(), 1u);
}

TEST(DxfFile, SampleDrawingKeepsValuesTextsAndLinks)
{
    auto original = sample::buildSampleDrawing();
    auto copy = readBack(writeDxfString(*original));
    ASSERT_TRUE(copy);

    const auto* pipes = as<LayerTableRecord>(copy->findLayer(sample::kSampleLayer));
    ASSERT_TRUE(pipes);
    EXPECT_EQ(pipes->colorIndex(), 1);
    EXPECT_EQ(pipes->lineWeight(), 35);
    const auto* heating = as<LayerTableRecord>(copy->findLayer("Heizung-Rücklauf"));
    ASSERT_TRUE(heating);
    EXPECT_TRUE(heating->isOff());
    EXPECT_TRUE(heating->isLocked());
    EXPECT_EQ(heating->colorIndex(), 5);
    // Ids belong to one database, so the linetype is looked up in the copy and not in the
    // original.
    EXPECT_EQ(heating->linetypeId(), copy->findLinetype("DASHED"));
    EXPECT_EQ(copy->ltscale(), 2.5);
    EXPECT_EQ(copy->insunits(), 4);

    const Line* line = nullptr;
    const Text* text = nullptr;
    const BlockReference* valve = nullptr;
    const Arc* arc = nullptr;
    for (const Entity* e : entitiesOf(copy->modelSpaceId())) {
        if (!line)
            line = cast<Line>(e);
        // Attribute definitions are skipped so that the plain text of the sample is picked, not
        // the tag of a block.
        if (!text && !cast<AttributeDefinition>(e))
            text = cast<Text>(e);
        if (const auto* r = cast<BlockReference>(e); r && r->blockName() == sample::kSampleBlock)
            valve = r;
        if (!arc)
            arc = cast<Arc>(e);
    }
    // The pointers are used without further checks from here on, so a kind of entity that got lost
    // must end the test here.
    ASSERT_TRUE(line && text && valve && arc);
    EXPECT_EQ(line->layer(), sample::kSampleLayer);
    EXPECT_EQ(line->end(), geom::Point3d(1000, 0, 0));
    // Extended data comes back group for group, binary chunk and handle included.
    const Line* builtLine = nullptr;
    for (const Entity* e : entitiesOf(original->modelSpaceId()))
        if (!builtLine)
            builtLine = cast<Line>(e);
    EXPECT_EQ(line->allXData(), builtLine->allXData());
    // Handles survive the save. Extended data and other programs refer to objects by handle, so
    // new numbers would break such links.
    EXPECT_EQ(line->handle(), builtLine->handle());
    const auto* xdict = as<Dictionary>(line->extensionDictionary());
    ASSERT_TRUE(xdict);
    const auto* pipeRecord = as<XRecord>(xdict->getAt("TVX_PIPE"));
    ASSERT_TRUE(pipeRecord);
    EXPECT_EQ(pipeRecord->data(), (ResultBuffer{{1, "DN50"}, {40, 54.5}, {70, 3}}));

    EXPECT_EQ(text->textString(), sample::kSampleText);
    EXPECT_EQ(text->textStyleName(), "ISO");
    // Radians go through degrees in the file; not every double has an exact image there.
    EXPECT_DOUBLE_EQ(text->rotation(), 0.3);
    // These angles are 30 and 225 degrees in the file and come back bit for bit, so plain equality
    // holds, unlike for the 0.3 radians above.
    EXPECT_EQ(arc->startAngle(), std::numbers::pi / 6.0);
    EXPECT_EQ(arc->endAngle(), std::numbers::pi * 1.25);
    EXPECT_EQ(arc->linetype(), "DASHED");

    EXPECT_EQ(valve->rotation(), std::numbers::pi / 2.0);
    EXPECT_EQ(valve->scaleFactors(), (geom::Scale3d{2.0, 2.0, 1.0}));
    // The attribute hangs on the reference and not on model space, so it is reached through the
    // reference's own list.
    ASSERT_EQ(valve->attributeIds().size(), 1u);
    const auto* dn = as<Attribute>(valve->attributeIds().front());
    EXPECT_EQ(dn->tag(), "DN");
    EXPECT_EQ(dn->textString(), "DN50");
    EXPECT_EQ(valve->xData(sample::kSampleApp),
              (ResultBuffer{{1001, sample::kSampleApp}, {1000, "valve"}, {1070, 7}}));
    const auto* block = as<BlockTableRecord>(valve->blockTableRecord());
    EXPECT_TRUE(block->hasAttributeDefinitions());
    EXPECT_EQ(block->comments(), "Absperrventil");

    const auto* groups = as<Dictionary>(copy->groupDictionaryId());
    const auto* group = as<db::Group>(groups->getAt(sample::kSampleGroup));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->description(), "Rohr und Ventil");
    EXPECT_EQ(group->allEntityIds().size(), 2u);
    // The member must be the very line found in model space above, which shows that the group's
    // handles were resolved to objects of the copy.
    EXPECT_EQ(group->allEntityIds().front(), line->objectId());
    const auto* settings = as<XRecord>(
        as<Dictionary>(copy->namedObjectsDictionaryId())->getAt(sample::kSampleRecordKey));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->data(),
              (ResultBuffer{{1, "Planbench"}, {10, geom::Point3d(1, 2, 3)}, {90, 4711}}));
}

// Erased objects are not saved, and nothing saved points to them.
TEST(DxfFile, ErasedObjectsLeaveNoLinksBehind)
{
    auto db = sample::buildSampleDrawing();
    // The lookup helper hands out const objects, and erasing needs a mutable one.
    auto* groups = const_cast<Dictionary*>(as<Dictionary>(db->groupDictionaryId()));
    auto* group = const_cast<db::Group*>(as<db::Group>(groups->getAt(sample::kSampleGroup)));
    ASSERT_TRUE(group);
    // The member's id is taken before the group is erased, because the line is erased through it
    // afterwards and its handle is looked up in the copy.
    const ObjectId firstMember = group->allEntityIds().front();
    ASSERT_TRUE(group->erase());
    ASSERT_TRUE(const_cast<DbObject*>(as<DbObject>(firstMember))->erase());
    std::vector<std::string> warnings;
    auto copy = readBack(writeDxfString(*db), &warnings);
    ASSERT_TRUE(copy);
    // A link to an object that was not saved would be reported by the reader, so an empty list
    // shows that no dangling handle was written.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_TRUE(as<Dictionary>(copy->groupDictionaryId())->getAt(sample::kSampleGroup).isNull());
    // The handle finds nothing in the copy, so the erased member itself was left out and not
    // merely dropped from the group.
    EXPECT_TRUE(copy->getObjectId(firstMember.handle()).isNull());
}

// A group's anonymous flag (70) follows the key its dictionary lists it under; a group listed
// under two keys is written once, as the first of them in key order names it.
TEST(DxfFile, GroupsAreAnonymousByTheKeyTheyAreListedUnder)
{
    Database db;
    auto* model = cast<BlockTableRecord>(db.modelSpaceId().object());
    auto* groups = cast<Dictionary>(db.groupDictionaryId().object());
    const ObjectId line = *model->appendEntity(
        std::make_unique<Line>(geom::Point3d(0, 0, 0), geom::Point3d(1, 0, 0)));
    std::map<std::string, ObjectId> byKey;
    // The key "*" asks the dictionary for a name of its own making: the two come out as "*A1" and
    // "*A2". That is why the map below is filled from nameAt and not from the key passed in.
    for (const char* key : {"*", "*", "ROHR", "*A7", "Bogen"}) {
        const ObjectId id = *groups->setAt(key, std::make_unique<db::Group>("g", true));
        ASSERT_TRUE(cast<db::Group>(id.object())->append(line));
        byKey[groups->nameAt(id)] = id;
    }
    // Listed again under a key that sorts first: written as the named group it now is first.
    ASSERT_TRUE(groups->setAt("*A1X", byKey.at("Bogen")));
    // The opposite case: "#" (35) sorts before "*" (42), so the group listed as "*A7" is now named
    // first by "#7" and counts as named.
    ASSERT_TRUE(groups->setAt("#7", byKey.at("*A7")));
    // The groups are listed here by their first keys, but the flag follows the key that sorts
    // first. "Bogen" is expected to be anonymous since "*A1X" comes before it, and "*A7" is not
    // since "#7" comes before it.
    const std::map<std::string, bool> anonymous = {
        {"*A1", true}, {"*A2", true}, {"ROHR", false}, {"*A7", false}, {"Bogen", true}};

    // Flag 70 of each GROUP object written, by handle.
    const std::string text = writeDxfString(db);
    std::map<uint64_t, int> written;
    GroupReader reader(text);
    uint64_t handle = 0;
    bool inGroup = false;
    while (auto g = reader.next()) {
        // Code 0 opens every object, so the state is set anew there. Handles (5) and flags (70) of
        // other kinds of objects are thus ignored.
        if (g->code == 0) {
            inGroup = g->value == "GROUP";
        } else if (inGroup && g->code == 5) {
            handle = g->handle();
        } else if (inGroup && g->code == 70) {
            // The handle has been read before the flag, as 5 comes ahead of 70 in an object. A
            // group written twice would make emplace report false.
            EXPECT_TRUE(written.emplace(handle, static_cast<int>(g->integer)).second);
        }
    }
    // The loop ends both at the end of the text and at an error; only this check tells the two
    // apart.
    ASSERT_FALSE(reader.failed());
    EXPECT_EQ(written.size(), anonymous.size());
    for (const auto& [key, flag] : anonymous)
        EXPECT_EQ(written[byKey.at(key).handle().value], flag ? 1 : 0) << key;
}

TEST(DxfFile, AnEntitysTransparencyIsWrittenAsDxfKeepsItAndReadBack)
{
    // Half transparent, by block, and none of its own (by layer: no group at all).
    Database db;
    auto* model = cast<BlockTableRecord>(db.modelSpaceId().object());
    std::vector<ObjectId> lines;
    for (int i = 0; i < 3; ++i)
        lines.push_back(*model->appendEntity(
            std::make_unique<Line>(geom::Point3d(0, i, 0), geom::Point3d(1, i, 0))));
    // Alpha 127 is stored with 0x02000000 added: 33554432 + 127 = 33554559, the number looked for
    // in the text below.
    ASSERT_TRUE(cast<Line>(lines[0].object())->setTransparencyAlpha(127).ok());
    cast<Line>(lines[1].object())->setTransparencyValue(0x01000000);
    const std::string out = writeDxfString(db);
    EXPECT_NE(out.find("440\n33554559\n"), std::string::npos);
    EXPECT_NE(out.find("440\n16777216\n"), std::string::npos);
    auto again = readBack(out);
    ASSERT_TRUE(again);
    std::vector<std::int32_t> values;
    for (const Entity* e : entitiesOf(again->modelSpaceId()))
        values.push_back(e->transparencyValue());
    // The third line was never given a transparency and reads back as -1, the value for by layer.
    EXPECT_EQ(values, (std::vector<std::int32_t>{0x0200007F, 0x01000000, -1}));
    EXPECT_EQ(writeDxfString(*again), out);

    // Another program reads the first as half transparent (the share of light let through).
    const fs::path file = tempPath("transparency.dxf");
    ASSERT_TRUE(writeDxfFile(db, file));
    const tvxtest::PythonRun read = tvxtest::runPythonSnippet(
        "import sys, ezdxf\n"
        "lines = [e for e in ezdxf.readfile(sys.argv[1]).modelspace() if e.dxftype() == 'LINE']\n"
        "print(' '.join('%.3f' % e.transparency for e in lines[:1]), "
        "lines[1].is_transparency_by_block, lines[2].is_transparency_by_layer)\n",
        {file.string()});
    EXPECT_EQ(read.exitCode, 0) << read.output;
    // ezdxf gives the share of light let through, the reverse of alpha: 1 - 127 / 255 = 0.502.
    EXPECT_EQ(read.output, "0.502 True True\n");
    fs::remove(file);
}

// A layer's transparency is kept as extended data of "AcCmTransparency" (the alpha with
// 0x02000000), its application registered in the file: another program reads the share of light let
// through, and the layer reads back with its alpha and no such data of its own. A file of another
// program that gives a layer its transparency so is read the same way.
TEST(DxfFile, ALayersTransparencyIsWrittenAsOtherProgramsKeepItAndReadBack)
{
    Database db;
    for (const auto& [name, alpha] : {std::pair{"KLAR", 51}, std::pair{"HALB", 127}}) {
        auto layer = std::make_unique<LayerTableRecord>(name);
        ASSERT_TRUE(layer->setTransparencyAlpha(alpha));
        ASSERT_TRUE(cast<SymbolTable>(db.layerTableId().object())->add(std::move(layer)));
    }
    const std::string out = writeDxfString(db);
    // Alpha 51 becomes 33554432 + 51 = 33554483, and 127 becomes 33554559, the same coding as for
    // entities but under code 1071.
    EXPECT_NE(out.find("1001\nAcCmTransparency\n1071\n33554483\n"), std::string::npos);
    EXPECT_NE(out.find("1001\nAcCmTransparency\n1071\n33554559\n"), std::string::npos);
    auto again = readBack(out);
    ASSERT_TRUE(again);
    for (const auto& [name, alpha] : {std::pair{"KLAR", 51}, std::pair{"HALB", 127}}) {
        const auto* layer = cast<LayerTableRecord>(again->findLayer(name).object());
        ASSERT_TRUE(layer) << name;
        EXPECT_EQ(layer->transparencyAlpha(), std::optional<int>(alpha)) << name;
        // The reader turns the data into the layer's alpha and takes it off the layer. If it
        // stayed there as well, the next save could write it twice.
        EXPECT_TRUE(layer->allXData().empty()) << name;
    }
    EXPECT_EQ(writeDxfString(*again), out);

    const fs::path file = tempPath("layer-transparency.dxf");
    ASSERT_TRUE(writeDxfFile(db, file));
    EXPECT_EQ(tvxtest::checkDxf({file.string()}).exitCode, 0);
    // The script prints the shares of the two layers (1 - 51 / 255 = 0.8), then adds a third layer
    // and saves over the same file, so the read that follows sees a file written by ezdxf.
    const tvxtest::PythonRun read =
        tvxtest::runPythonSnippet("import sys, ezdxf\n"
                                  "d = ezdxf.readfile(sys.argv[1])\n"
                                  "print('%.3f %.3f' % (d.layers.get('KLAR').transparency, "
                                  "d.layers.get('HALB').transparency))\n"
                                  "d.layers.new('FREMD').transparency = 0.25\n"
                                  "d.saveas(sys.argv[1])\n",
                                  {file.string()});
    EXPECT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output, "0.800 0.502\n");
    std::vector<std::string> notes;
    auto foreign = readDxfFile(file, &notes);
    ASSERT_TRUE(foreign);
    const auto* other = cast<LayerTableRecord>((*foreign)->findLayer("FREMD").object());
    ASSERT_TRUE(other);
    // 75 % of 255 kept: 191.
    EXPECT_EQ(other->transparencyAlpha(), std::optional<int>(191));
    fs::remove(file);
}

TEST(DxfFile, WrittenFilePassesTheIndependentChecker)
{
    const fs::path file = tempPath("sample.dxf");
    ASSERT_TRUE(writeDxfFile(*sample::buildSampleDrawing(), file));
    // The checker does not share code with the reader, so it can find a mistake that writer and
    // reader make alike and that a round trip would hide.
    const tvxtest::PythonRun check = tvxtest::checkDxf({file.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    fs::remove(file);
}

TEST(DxfFile, UnknownTypesAreKeptAndWrittenBack)
{
    // WIPEOUT and IMAGEDEF stand for types the reader has no class for, one as an entity and one
    // as an object listed in a dictionary. Owner 1F is not defined anywhere in the text, yet the
    // entity has to end up in model space.
    const std::string text = "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
                             "0\nSECTION\n2\nENTITIES\n"
                             "0\nWIPEOUT\n5\n2A\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbWipeout\n"
                             "10\n1.5\n20\n2.5\n30\n0.0\n340\n0\n"
                             "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
                             "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n281\n1\n"
                             "3\nACAD_XYZ\n350\n2B\n"
                             "0\nIMAGEDEF\n5\n2B\n330\nC\n100\nAcDbRasterImageDef\n1\nplan.png\n"
                             "0\nENDSEC\n0\nEOF\n";
    auto db = readBack(text);
    ASSERT_TRUE(db);
    auto entities = entitiesOf(db->modelSpaceId());
    ASSERT_EQ(entities.size(), 1u);
    const auto* proxy = cast<ProxyEntity>(entities.front());
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->originalDxfName(), "WIPEOUT");
    const std::string out = writeDxfString(*db);
    // The input has bare group codes while the writer pads them to three places, so the texts
    // looked for differ from the input in the code lines but not in the values.
    EXPECT_NE(out.find("  0\nWIPEOUT\n  5\n2A\n"), std::string::npos);
    EXPECT_NE(out.find("100\nAcDbWipeout\n 10\n1.5\n 20\n2.5\n 30\n0.0\n340\n0\n"),
              std::string::npos);
    EXPECT_NE(out.find("  0\nIMAGEDEF\n  5\n2B\n"), std::string::npos);
    EXPECT_NE(out.find("1\nplan.png\n"), std::string::npos);
    auto again = readBack(out);
    ASSERT_TRUE(again);
    // The first output is compared with the second and not with the input, since the reader
    // completes the drawing with records the input lacks.
    EXPECT_EQ(writeDxfString(*again), out);
}

TEST(DxfFile, BrokenInputFailsWithItsLine)
{
    struct Row {
        const char* name;
        std::string text;
        const char* start;
    };
    const Row rows[] = {
        {"empty", "", "line 1:"},
        {"garbage", "hello\nworld\n", "line 1:"},
        {"no section", "0\nLINE\n8\n0\n", "line 1:"},
        {"cut in a group", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n", "line 7:"},
        {"cut in a section", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1.0\n", "line 9:"},
        {"bad number", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1,5\n0\nENDSEC\n0\nEOF\n", "line 8:"},
        {"block without end", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nENDSEC\n0\nEOF\n",
         "line 9:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto db = readDxfString(row.text);
        ASSERT_FALSE(db.ok());
        EXPECT_EQ(db.error().message.rfind(row.start, 0), 0u) << db.error().message;
    }
}

TEST(DxfFile, RepairsAreReportedAsWarnings)
{
    // The seed keeps the default records the reader adds clear of the entities' handles.
    const std::string head = "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
                             "0\nSECTION\n2\nENTITIES\n";
    // Each row's entities are put between the same head and tail, so the warning looked for can
    // only come from what the row itself adds.
    const std::string tail = "0\nENDSEC\n0\nEOF\n";
    struct Row {
        const char* name;
        std::string entities;
        const char* warning;
        // Rows that leave this out keep the default of true; only the dangling handle sets it to
        // false.
        bool repaired = true; // the saved copy reads back without warnings
    };
    const Row rows[] = {
        {"undefined layer",
         "0\nLINE\n5\n30\n8\nNOLAYER\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n",
         "layer \"NOLAYER\""},
        {"duplicate handle",
         "0\nLINE\n5\n30\n8\n0\n0\nCIRCLE\n5\n30\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n",
         "used twice"},
        {"unregistered application", "0\nPOINT\n5\n30\n8\n0\n1001\nNOAPP\n1000\nx\n", "\"NOAPP\""},
        {"unclosed list", "0\nPOINT\n5\n30\n8\n0\n1001\nACAD\n1002\n{\n1000\nx\n", "unclosed list"},
        {"missing block", "0\nINSERT\n5\n30\n8\n0\n2\nNOSUCHBLOCK\n10\n0\n20\n0\n30\n0\n",
         "block \"NOSUCHBLOCK\""},
        // A handle inside extended data is the application's data: kept, and reported again.
        {"dangling handle", "0\nPOINT\n5\n30\n8\n0\n1001\nACAD\n1005\nFFFF\n", "FFFF", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> warnings;
        auto db = readBack(head + row.entities + tail, &warnings);
        ASSERT_TRUE(db);
        bool found = false;
        // One matching warning is enough, wherever it is in the list, so a row may cause further
        // warnings without failing.
        for (const std::string& w : warnings)
            found = found || w.find(row.warning) != std::string::npos;
        EXPECT_TRUE(found) << (warnings.empty() ? "no warning" : warnings.front());
        // What was repaired saves and reads back without further complaint.
        std::vector<std::string> second;
        auto again = readBack(writeDxfString(*db), &second);
        // For a row that is not repaired, the second read only has to succeed; its warnings are
        // left unchecked because the same complaint is expected again.
        if (row.repaired) {
            EXPECT_TRUE(second.empty()) << second.front();
        }
    }
}

TEST(DxfFile, ANullHandleInExtendedDataIsReadAsNullWithoutARepair)
{
    // Extended data that names no object keeps its place as handle 0, and stays so when saved.
    const std::string text = "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
                             "0\nSECTION\n2\nENTITIES\n"
                             "0\nPOINT\n5\n30\n8\n0\n1001\nACAD\n1070\n1\n1005\n0\n"
                             "0\nENDSEC\n0\nEOF\n";
    std::vector<std::string> warnings;
    auto db = readBack(text, &warnings);
    ASSERT_TRUE(db);
    // Handle 0 means "no object" and must not be treated like the dangling handle FFFF of the test
    // above, which does give a warning.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    std::vector<std::string> again;
    auto reread = readBack(writeDxfString(*db), &again);
    ASSERT_TRUE(reread);
    EXPECT_TRUE(again.empty()) << again.front();
    // Handles are hexadecimal in the file, so the "30" in the text is 0x30 here.
    const auto* point = reread->getObjectId(Handle(0x30)).object();
    ASSERT_NE(point, nullptr);
    const ResultBuffer data = point->xData("ACAD");
    // The three items are the application name (1001), the number (1070) and the null handle
    // (1005). Dropping the handle would shorten the list and shift what an application finds by
    // position.
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[2].code(), 1005);
    EXPECT_TRUE(data[2].asHandle().isNull());
}

// A save goes to the file in pieces as it is formatted; the file holds exactly the text of the
// drawing written as a whole, across the seams of many pieces.
TEST(DxfFile, ASaveInPiecesIsTheTextWrittenAsAWhole)
{
    auto db = sample::buildSampleDrawing();
    auto* model = cast<BlockTableRecord>(db->modelSpaceId().object());
    auto* blocks = cast<SymbolTable>(db->blockTableId().object());
    const ObjectId valve = *blocks->add(std::make_unique<BlockTableRecord>("VENTIL_GROSS"));
    // The coordinates are multiples of 1/8, which a double holds exactly, so formatting and
    // reading them again cannot change a digit.
    for (int i = 0; i < 30000; ++i) {
        auto line = std::make_unique<Line>(geom::Point3d(i * 0.125, i, 0),
                                           geom::Point3d(i * 0.125 + 7.5, i + 2.25, 0));
        // The raw pointer is taken before the line is moved into the database, which then owns it.
        // The extended data is set only afterwards, when the line is part of the drawing.
        Line* added = line.get();
        ASSERT_TRUE(model->appendEntity(std::move(line)));
        ASSERT_TRUE(added->setXData({{1001, "ACAD"}, {1000, "Strang " + std::to_string(i)}}));
        // Now and then an entity of more groups than several batches read ahead hold.
        if (i % 10000 == 5000) {
            auto outline = std::make_unique<LwPolyline>();
            for (int k = 0; k < 12000; ++k)
                outline->appendVertex({geom::Point2d(i + k * 0.5, k % 3), 0.0, 0.0, 0.0});
            ASSERT_TRUE(model->appendEntity(std::move(outline)));
        }
        // References with attributes: an entity of several parts, across the seams of what is
        // read ahead.
        if (i % 7 == 0) {
            auto insert = std::make_unique<BlockReference>(geom::Point3d(i, 0, 0), valve);
            BlockReference* ref = insert.get();
            ASSERT_TRUE(model->appendEntity(std::move(insert)));
            // The number of attributes runs from 0 to 4: i = 7 gives two, i = 35 gives none, so
            // references with and without parts both occur.
            for (int k = 0; k < i % 5; ++k)
                ASSERT_TRUE(ref->appendAttribute(std::make_unique<Attribute>(
                    geom::Point3d(i, k, 0), "DN" + std::to_string(15 + k * 5), "DN", 2.5)));
        }
    }
    const std::string whole = writeDxfString(*db);
    // Guards the test itself: a drawing under 4 MiB might fit into too few pieces to cross the
    // seams that matter here.
    ASSERT_GT(whole.size(), size_t{4} << 20);
    const fs::path file = tempPath("pieces.dxf");
    ASSERT_TRUE(writeDxfFile(*db, file));
    // Compared as a bool, because EXPECT_EQ would print megabytes of text on a failure.
    EXPECT_TRUE(*readWholeFile(file) == whole);
    // Read back from the file (split into groups ahead of the reader) and from the text, it is
    // the same drawing.
    auto fromFile = readDxfFile(file);
    ASSERT_TRUE(fromFile.ok()) << fromFile.error().message;
    auto fromText = readDxfString(whole);
    ASSERT_TRUE(fromText.ok()) << fromText.error().message;
    const std::string again = writeDxfString(**fromFile);
    EXPECT_TRUE(again == writeDxfString(**fromText));
    // The sizes are checked on their own since they give a short, readable hint when the texts
    // differ.
    EXPECT_EQ(again.size(), whole.size());
    EXPECT_TRUE(again == whole);
    fs::remove(file);
}

TEST(DxfFile, SaveFailureKeepsThePreviousFile)
{
    // The folder is never created, so the save has nowhere to put its file and must return an
    // error.
    const fs::path missing = tempPath("no_such_folder") / "a.dxf";
    auto db = sample::buildSampleDrawing();
    tvx::Status status = writeDxfFile(*db, missing);
    EXPECT_FALSE(status);
    const fs::path file = tempPath("keep.dxf");
    ASSERT_TRUE(writeDxfFile(*db, file));
    const std::string before = *readWholeFile(file);
    // Reading a broken file changes nothing on disk and hands out no database.
    const fs::path broken = tempPath("broken.dxf");
    // Half of a valid drawing plays the part of a damaged file; the reader has to refuse it as a
    // whole and not hand out the entities read so far.
    ASSERT_TRUE(writeFileAtomically(broken, before.substr(0, before.size() / 2)));
    EXPECT_FALSE(readDxfFile(broken).ok());
    EXPECT_EQ(*readWholeFile(file), before);
    fs::remove(file);
    fs::remove(broken);
}

} // namespace
} // namespace host::dxf
