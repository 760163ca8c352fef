// A user's data folder of its own for the FM tests, with a drawing and the settings store.
#pragma once

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/FmGroupFile.h"
#include "tests/platform/cadkitdb/TestDrawing.h"
#include "tests/platform/win/TempDir.h"

#include "platform/basekit/FilePaths.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/win/WinModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Gives each FM test surroundings of its own: a temporary user data folder, a drawing, an
// application object and a settings store. The constructor points XDG_DATA_HOME and the program's
// global pointers at them, and the destructor puts the former values back. The file helpers read
// and write bytes unchanged, so contents can be compared exactly.
inline std::string fmFixtureRead(const std::filesystem::path& file)
{
    // A file that cannot be opened gives an empty text, not an error.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces an existing file. The stream is a temporary, so the file is closed and complete when
// the function returns. A failure is not reported, and a missing folder is not created.
inline void fmFixtureWrite(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// A user's data folder of its own: the group folder lies in it.
class FmFolderTest : public ::testing::Test {
protected:
    FmFolderTest() : m_app(win::moduleFromAddress(reinterpret_cast<const void*>(&fmFixtureRead)))
    {
        // Copied at once, because setenv may invalidate the pointer getenv returned.
        const char* old = std::getenv("XDG_DATA_HOME");
        m_oldXdg = old ? old : "";
        // Keeps an unset variable apart from an empty one, so the destructor can restore either.
        m_hadXdg = old != nullptr;
        setenv("XDG_DATA_HOME", m_dir.path().string().c_str(), 1);
        m_oldApp = plantools::app::application();
        plantools::app::application() = &m_app;
        m_oldStore = plantools::app::settingsStore();
        TARVEXVARS::erase();
        plantools::app::settingsStore() = &m_store;
        // Only possible after the variable is set, since the group folder is derived from it.
        std::filesystem::create_directories(groupFolder());
        host::app::uiDriver().reset();
    }
    ~FmFolderTest() override
    {
        host::app::uiDriver().reset();
        // The globals point at members of this object, so they have to be reset before those are
        // destroyed.
        plantools::app::settingsStore() = m_oldStore;
        TARVEXVARS::erase();
        plantools::app::application() = m_oldApp;
        if (m_hadXdg)
            setenv("XDG_DATA_HOME", m_oldXdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    std::filesystem::path groupFolder() const
    {
        return basekit::toSlashes(plantools::facility::fmGroupFolder()).str();
    }

    // Declared first and so destroyed last, after the objects that may still use the folder.
    win::test::TempDir m_dir;
    TestDrawing m_drawing;
    plantools::app::CApp m_app;
    TARVEXVARS m_store;
    plantools::app::CApp* m_oldApp = nullptr;
    TARVEXVARS* m_oldStore = nullptr;
    std::string m_oldXdg;
    bool m_hadXdg = false;

    host::db::ObjectId insertRadiator(const host::geom::Point3d& at, const char* attributeText)
    {
        host::db::ObjectId block = getBlockDefId("HK_22");
        // The block is defined once per drawing; further radiators refer to the same definition.
        if (block.isNull())
            block = BlockDefEinfuegen(new host::db::BlockTableRecord("HK_22"));
        host::db::ObjectPtr<host::db::BlockTableRecord> space(m_drawing.database.modelSpaceId(),
                                                              host::db::OpenMode::ForWrite);
        const host::db::ObjectId id =
            *space->appendEntity(std::make_unique<host::db::BlockReference>(at, block));
        // The model space owns the reference now, so it is opened again by its ID to attach the
        // attribute.
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
        (void)reference->appendAttribute(
            std::make_unique<host::db::Attribute>(at, attributeText, "TYP"));
        return id;
    }
};
