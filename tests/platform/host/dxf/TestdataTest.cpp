// Reading the hand-written DXF files of the shared test data in place.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace host::dxf {
namespace {

namespace fs = std::filesystem;
using namespace host::db;

// Only builds the path and does not look whether the file exists, so each test asks fs::exists
// first and skips when it is missing.
fs::path testdata(const char* name)
{
    return tvxtest::testdataDir() / "dxf" / name;
}

// Doubles as a type test: modelEntities and the search for the DN definition rely on a null result
// for an object of another type.
template <typename T> const T* testdataAs(ObjectId id)
{
    return cast<T>(id.object());
}

// Walks the model space in its stored order and passes over entities of other types, so the sizes
// checked below count one type only. The pointers are borrowed from the database and must not be
// used after it is gone.
template <typename T> std::vector<const T*> modelEntities(const Database& db)
{
    std::vector<const T*> out;
    for (ObjectId id : testdataAs<BlockTableRecord>(db.modelSpaceId())->entityIds())
        if (const T* e = testdataAs<T>(id))
            out.push_back(e);
    return out;
}

// The content both clean files hold: a line on PIPES, the valve block with its DN definition,
// and a reference with attribute and extended data. Returns the attribute's text.
std::string checkCleanContent(const Database& db)
{
    // EXPECT with explicit guards stands here because the ASSERT macros return without a value,
    // which a function returning a string does not allow.
    auto lines = modelEntities<Line>(db);
    EXPECT_EQ(lines.size(), 1u);
    if (!lines.empty()) {
        EXPECT_EQ(lines.front()->layer(), "PIPES");
        EXPECT_EQ(lines.front()->end(), geom::Point3d(1000, 0, 0));
    }
    const auto* valve = testdataAs<BlockTableRecord>(db.findBlock("VALVE"));
    // Without the block the function returns an empty string, so the caller's comparison with the
    // attribute text fails as well.
    EXPECT_TRUE(valve);
    if (!valve)
        return {};
    // Collected over all entities of the block, so the definition may stand at any position among
    // them.
    bool hasDn = false;
    for (ObjectId id : valve->entityIds())
        if (const auto* def = testdataAs<AttributeDefinition>(id))
            hasDn = hasDn || (def->tag() == "DN" && def->prompt() == "Nominal size");
    EXPECT_TRUE(hasDn);
    EXPECT_EQ(valve->entityIds().size(), 3u);

    auto inserts = modelEntities<BlockReference>(db);
    EXPECT_EQ(inserts.size(), 1u);
    if (inserts.empty())
        return {};
    const BlockReference* insert = inserts.front();
    EXPECT_EQ(insert->blockTableRecord(), db.findBlock("VALVE"));
    EXPECT_EQ(insert->position(), geom::Point3d(500, 0, 0));
    // Order, group codes and value types all count: the application name comes first, and the 1002
    // braces must enclose the nested string.
    const ResultBuffer expected = {
        {1001, "TESTAPP"}, {1000, "pipe-valve"}, {1070, 42},  {1040, 3.25},
        {1002, "{"},       {1000, "nested"},     {1002, "}"}, {1010, geom::Point3d(500, 0, 0)}};
    EXPECT_EQ(insert->xData("TESTAPP"), expected);
    EXPECT_EQ(insert->attributeIds().size(), 1u);
    if (insert->attributeIds().empty())
        return {};
    const auto* dn = testdataAs<Attribute>(insert->attributeIds().front());
    EXPECT_EQ(dn->tag(), "DN");
    // Returned instead of checked here because this text is what differs between the two files.
    return dn->textString();
}

TEST(DxfTestdata, CleanFilesLoadWithTheirContent)
{
    struct Row {
        const char* file;
        const char* attribute;
    };
    // The expected texts are UTF-8, so the second row passes only if the bytes of the file were
    // converted on reading.
    const Row rows[] = {
        {"tiny_r2000.dxf", "DN50"}, {"tiny_cp1252.dxf", "Größe Ø50"}, // cp1252 bytes in a CRLF file
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        // GTEST_SKIP leaves the whole test, not just this row.
        if (!fs::exists(testdata(row.file)))
            GTEST_SKIP() << "the DXF files of other programs are absent (../shared/testdata beside "
                            "the clone)";
        std::vector<std::string> warnings;
        auto db = readDxfFile(testdata(row.file), &warnings);
        ASSERT_TRUE(db.ok()) << db.error().message;
        // The streamed text is evaluated only on failure, when at least one warning exists, so
        // front() is never called on an empty list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        EXPECT_EQ(checkCleanContent(**db), row.attribute);
        EXPECT_EQ((*db)->insunits(), 4);
    }
}

TEST(DxfTestdata, BadFilesAreReportedWithoutCrash)
{
    struct Row {
        const char* file;
        bool loads;
        const char* message; // in a warning when the file loads, else in the error
    };
    const Row rows[] = {
        {"bad_missing_block.dxf", true, "block \"NOSUCHBLOCK\""},
        {"bad_xdata_appid.dxf", true, "\"UNREGAPP\""},
        {"bad_layer.dxf", true, "layer \"NOLAYER\""},
        {"bad_dup_handle.dxf", true, "handle 40 is used twice"},
        {"bad_xdata_braces.dxf", true, "unclosed list"},
        {"bad_truncated.dxf", false, "line "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        if (!fs::exists(testdata(row.file)))
            GTEST_SKIP() << "the DXF files of other programs are absent (../shared/testdata beside "
                            "the clone)";
        std::vector<std::string> warnings;
        auto db = readDxfFile(testdata(row.file), &warnings);
        // Stops the test on a mismatch, so the code below may use error() or the database
        // according to row.loads alone.
        ASSERT_EQ(db.ok(), row.loads) << (db.ok() ? "" : db.error().message);
        if (!row.loads) {
            EXPECT_NE(db.error().message.find(row.message), std::string::npos)
                << db.error().message;
            // For the truncated file the error must name both a line and the missing ENDSEC.
            EXPECT_NE(db.error().message.find("ENDSEC"), std::string::npos) << db.error().message;
            continue;
        }
        // One matching warning is enough; the file may cause others too.
        bool found = false;
        for (const std::string& w : warnings)
            found = found || w.find(row.message) != std::string::npos;
        EXPECT_TRUE(found) << (warnings.empty() ? "no warning" : warnings.front());
    }
}

TEST(DxfTestdata, DuplicateHandleKeepsBothEntities)
{
    if (!fs::exists(testdata("bad_dup_handle.dxf")))
        GTEST_SKIP()
            << "the DXF files of other programs are absent (../shared/testdata beside the clone)";
    auto db = readDxfFile(testdata("bad_dup_handle.dxf"));
    ASSERT_TRUE(db.ok());
    auto lines = modelEntities<Line>(**db);
    ASSERT_EQ(lines.size(), 1u);
    // The "handle 40" of the warning is hexadecimal, hence 0x40. The line keeps it, and the
    // attribute that also claimed it must have received another.
    EXPECT_EQ(lines.front()->handle(), Handle(0x40));
    auto inserts = modelEntities<BlockReference>(**db);
    ASSERT_EQ(inserts.size(), 1u);
    ASSERT_EQ(inserts.front()->attributeIds().size(), 1u);
    EXPECT_NE(inserts.front()->attributeIds().front().handle(), Handle(0x40));
}

} // namespace
} // namespace host::dxf
