// A drawing with the shipped drain catalogues and a settings store, for tests that size, place
// and insert roof drains through the roof drain dialog.
#pragma once

#include "plantools/drainage/CDachablaufDlg.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/matlib/MatData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Points the process-wide catalogue folder, drain selection, editor, dialog driver and settings
// store at a known state before each test, and puts the folder back afterwards. Tests work on the
// drawing and read the outcome through textOf() and drainPositions().
class RoofDrainFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the folder is replaced, since TearDown restores this value.
        m_savedCatalogs = tvxCatalogManager::instance().catalogFolder();
        tvxCatalogManager::instance().setCatalogFolder(
            CString((std::filesystem::path(TVX_SOURCE_DIR) / "data/Data/Kataloge").string() + "/"));
        // Follows the folder change here and in TearDown, so material data is reset while the new
        // folder is already set.
        matlib::resetMatData();
        dachablaufEinbauOrt() = 0;
        dachablaufSelectedDrain() = 0;
        dachablaufHersteller() = CString();
        host::editor::editor().reset();
        host::app::uiDriver().reset();
        plantools::app::settingsStore() = &store;
    }
    void TearDown() override
    {
        // The global holds a pointer to a member of this fixture and would dangle once the test
        // object is destroyed.
        plantools::app::settingsStore() = nullptr;
        host::app::uiDriver().reset();
        host::editor::editor().reset();
        tvxCatalogManager::instance().setCatalogFolder(m_savedCatalogs);
        matlib::resetMatData();
        dachablaufHersteller() = CString();
    }

    static std::string textOf(CDachablaufDlg& dlg, int id)
    {
        CString out;
        dlg.GetDlgItemText(id, out);
        return out.str();
    }

    // The positions of the roof drains in model space, sorted by x, then y.
    std::vector<host::geom::Point3d> drainPositions()
    {
        std::vector<host::geom::Point3d> out;
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
        for (host::db::ObjectId id : space->entityIds()) {
            host::db::ObjectPtr<host::db::BlockReference> ref(id);
            // The name may contain DACHABLAUF at any position; entities that are no block
            // reference give a null ref and are passed over.
            if (ref && ref->blockName().find("DACHABLAUF") != std::string::npos)
                out.push_back(ref->position());
        }
        // Makes the result independent of insertion order: (3,1), (0,9), (0,5) come back as (0,5),
        // (0,9), (3,1). The x values compare exactly, so y decides only between identical ones.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return std::pair(a.x, a.y) < std::pair(b.x, b.y);
        });
        return out;
    }

    // Must stay declared before store, which takes the address of its database on construction and
    // is destroyed first.
    TestDrawing drawing;
    TARVEXVARS store{&drawing.database};

private:
    CString m_savedCatalogs;
};
