// CreateSymbolBlock in the in-process host: the selected objects become the symbol's block file,
// an existing file is replaced, and the objects stay in the drawing.
#include "plantools/connect/symbols/SymbolBlockCommands.h"

#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace host::db;
using host::geom::Point3d;
namespace fs = std::filesystem;

namespace {

class SymbolBlock : public StoreHostFixture {
protected:
    SymbolBlock() : StoreHostFixture("symbol_block") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        // The DXF writer, as cadhost gives the host one.
        host::app::documentManager().setFileFormat(
            [](const std::string& path) { return host::dxf::readDxfFile(path); },
            [](const Database& db, const std::string& path) {
                return host::dxf::writeDxfFile(db, path);
            });
    }
    void TearDown() override
    {
        host::app::documentManager().setFileFormat(nullptr, nullptr);
        StoreHostFixture::TearDown();
    }

    void run(void (*command)(), const std::string& input)
    {
        auto& commandLine = host::editor::editor().commandLine();
        commandLine.flush();
        commandLine.paste(input);
        command();
        commandLine.flush();
    }
    int modelCount()
    {
        ObjectPtr<BlockTableRecord> model(m_db->modelSpaceId());
        return static_cast<int>(model->entityIds().size());
    }
};

TEST_F(SymbolBlock, SelectedObjectsAreWrittenAndStay)
{
    (void)m_db->appendToModelSpace(std::make_unique<Line>(Point3d(10, 10, 0), Point3d(20, 10, 0)));
    (void)m_db->appendToModelSpace(std::make_unique<Line>(Point3d(10, 10, 0), Point3d(10, 30, 0)));
    const fs::path file = m_dir / "Symbol.dwg";
    const fs::path written = m_dir / "Symbol.dxf";
    ASSERT_NE(m_store->make("SYMBOLS_BLOCKFILE", CString(file.string()), 3), 0);
    ASSERT_NE(m_store->make("SYMBOLS_SLIDEFILE", CString(""), 3), 0);
    EXPECT_FALSE(plantools::connect::symbolBlockFileExists(file.string()));

    run(&plantools::connect::createSymbolBlockCommand, "W\n0,0\n50,50\n\n10,10\n");
    ASSERT_TRUE(fs::exists(written)) << [] {
        std::string text;
        for (const std::string& line : host::editor::editor().commandLine().transcript())
            text += line + "\n";
        return text;
    }();
    EXPECT_TRUE(plantools::connect::symbolBlockFileExists(file.string()));
    EXPECT_EQ(modelCount(), 2) << "the written objects are back";

    // The second time the file is there: it is replaced, with the base point at the corner.
    (void)m_db->appendToModelSpace(std::make_unique<Line>(Point3d(10, 10, 0), Point3d(40, 40, 0)));
    run(&plantools::connect::createSymbolBlockCommand, "W\n0,0\n50,50\n\n10,10\n");
    EXPECT_EQ(modelCount(), 3);
    auto symbol = host::dxf::readDxfFile(written);
    ASSERT_TRUE(symbol.ok());
    ObjectPtr<BlockTableRecord> model((*symbol)->modelSpaceId());
    EXPECT_EQ(model->entityIds().size(), 3u);
}

TEST_F(SymbolBlock, SlideIsAPictureOfTheWindow)
{
    (void)m_db->appendToModelSpace(std::make_unique<Line>(Point3d(10, 10, 0), Point3d(20, 10, 0)));
    const fs::path slide = m_dir / "Symbol.sld";
    ASSERT_NE(m_store->make("SYMBOLS_SLIDEFILE", CString(slide.string()), 3), 0);
    run(&plantools::connect::createSymbolSlideCommand, "0,0\n50,50\n");
    const fs::path picture = m_dir / "Symbol.svg";
    ASSERT_TRUE(fs::exists(picture));
    std::ifstream in(picture);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The window 0,0 to 50,50 is 50 high and as wide as a landscape sheet (70.707), centred at
    // 25,25: its left edge is at x -10.354, and y runs down from its top at 50.
    EXPECT_NE(svg.find("viewBox=\"0 0 70.707 50\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("<line x1=\"20.35"), std::string::npos) << svg;
    EXPECT_NE(svg.find("y1=\"40\""), std::string::npos) << svg;
}

} // namespace
