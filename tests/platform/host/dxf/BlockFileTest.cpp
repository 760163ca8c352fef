// Tests of finding and reading block files.
#include "platform/host/dxf/BlockFile.h"

#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace host::dxf {
namespace {

namespace fs = std::filesystem;

// Searches for block drawings by the names other drawings refer to them with, then reads one back.
// Before each test the fixture writes the same one-circle drawing under four paths in a fresh
// folder tree, and removes the tree afterwards. The lookup test compares hits by file identity,
// and the reading test passes the found path on to the reader and looks for that circle in model
// space.
class BlockFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("tvx_blocks_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        // The folders must exist before the loop below, as writing a file does not create its
        // parent folder.
        fs::create_directories(m_root / "Symbole");
        fs::create_directories(m_root / "Fittings" / "Dose");
        db::Database db;
        (void)db.appendToModelSpace(
            std::make_unique<db::Circle>(geom::Point3d(0, 0, 0), geom::Vector3d::kZAxis, 10.0));
        const std::string text = writeDxfString(db);
        for (const char* file : {"Symbole/Ventil.dxf", "Symbole/Pumpe.DXF",
                                 "Fittings/Dose/T-Stueck.dxf", "Symbole/DN 1.5.dxf"})
            ASSERT_TRUE(writeFileAtomically(m_root / file, text));
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

TEST_F(BlockFileTest, FindsDwgNamesAsDxfIgnoringCase)
{
    // "Leer" is never created, so a search folder that does not exist must be passed over. The
    // root comes last, for names that carry their own subfolders.
    const std::vector<fs::path> folders = {m_root / "Leer", m_root / "Symbole", m_root};
    struct Row {
        std::string name;
        std::string found; // relative to the root; empty when nothing is found
    };
    // "DN 1.5" shows that ".5" is not taken for an extension, while "Ventil.txt" shows that a
    // foreign extension is not swapped for ".dxf".
    const Row rows[] = {
        {"Ventil.dwg", "Symbole/Ventil.dxf"},
        {"ventil.DWG", "Symbole/Ventil.dxf"},
        {"Ventil", "Symbole/Ventil.dxf"},
        {"Ventil.dxf", "Symbole/Ventil.dxf"},
        {"Pumpe.dwg", "Symbole/Pumpe.DXF"},
        {"DN 1.5", "Symbole/DN 1.5.dxf"},
        {"Fittings\\Dose\\T-Stueck.dwg", "Fittings/Dose/T-Stueck.dxf"},
        {"fittings/dose/t-stueck.dwg", "Fittings/Dose/T-Stueck.dxf"},
        {"Fehlt.dwg", ""},
        {"Ventil.txt", ""},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = findBlockFile(row.name, folders);
        if (row.found.empty()) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            EXPECT_TRUE(fs::equivalent(*found, m_root / row.found));
        }
    }
    // An absolute name is found without any search folder, again with ".dwg" read as ".dxf" and
    // case ignored.
    const std::string absolute = (m_root / "Symbole" / "VENTIL.dwg").string();
    ASSERT_TRUE(findBlockFile(absolute, {}));
    EXPECT_TRUE(fs::equivalent(*findBlockFile(absolute, {}), m_root / "Symbole/Ventil.dxf"));
}

TEST_F(BlockFileTest, ReadsTheBlockDrawing)
{
    auto found = findBlockFile("Ventil.dwg", {m_root / "Symbole"});
    ASSERT_TRUE(found);
    auto block = readBlockFile(*found);
    ASSERT_TRUE(block.ok()) << block.error().message;
    const auto* model = db::cast<db::BlockTableRecord>((*block)->modelSpaceId().object());
    ASSERT_EQ(model->entityIds().size(), 1u);
    EXPECT_TRUE(db::cast<db::Circle>(model->entityIds().front().object()));
    EXPECT_FALSE(readBlockFile(m_root / "Symbole" / "Fehlt.dxf").ok());
}

} // namespace
} // namespace host::dxf
