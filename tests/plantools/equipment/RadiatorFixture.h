// A drawing with the settings the radiator tools read, as the module defines them at load.
#pragma once

#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/RadiatorDrawData.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// The constructor puts the fixture's own database and settings store into process-wide slots, and
// the destructor empties them again, so each test starts with an empty drawing and the same
// settings. A test that needs other values overwrites them with make_set before it draws.
class RadiatorDrawingTest : public ::testing::Test {
protected:
    RadiatorDrawingTest()
    {
        host::db::setWorkingDatabase(&database);
        TARVEXVARS::erase();
        plantools::app::settingsStore() = &store;
        host::app::uiDriver().reset();
        store.make_set("HK_EQUALSIZE", 0, 1);
        store.make_set("HK_FILLCOLOR", 7, 1);
        store.make_set("HK_FUELLEN", 0, 1);
        store.make_set("HK_DRAW_VALVE", 0, 1);
        store.make_set("HK_VALVE_BLOCK", "HkVentil", 1);
        store.make_set("HK_PUMP_BLOCK", "HkPump", 1);
        store.make_set("HK_PREVENTER_BLOCK", "HkRfv", 1);
        store.make_set("VLTEMP", 55.0, 0);
        store.make_set("RLTEMP", 45.0, 0);
        store.make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
        // The placement tests that need the top view set this to 0 first.
        store.make_set("FR3D_ZEICHNUNGSTYP", 1, 2);
    }
    ~RadiatorDrawingTest() override
    {
        // This body runs while database and store still exist. The process-wide pointers must be
        // cleared here, or they would dangle once the members are destroyed.
        NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", nullptr);
        host::app::uiDriver().reset();
        plantools::app::settingsStore() = nullptr;
        TARVEXVARS::erase();
        host::db::setWorkingDatabase(nullptr);
    }

    // A reference in model space to a block of that name (made empty when missing).
    host::db::ObjectId insertBlock(const char* name, const host::geom::Point3d& at = {})
    {
        // Looking the name up first lets repeated calls with one name share a single definition.
        host::db::ObjectId block = getBlockDefId(name);
        if (block.isNull())
            block = BlockDefEinfuegen(new host::db::BlockTableRecord(name));
        host::db::ObjectPtr<host::db::BlockTableRecord> space(database.modelSpaceId(),
                                                              host::db::OpenMode::ForWrite);
        return *space->appendEntity(std::make_unique<host::db::BlockReference>(at, block));
    }

public:
    static tRadiatorData sampleData()
    {
        tRadiatorData data;
        // Fields not set below, such as sections, stay 0.
        std::memset(&data, 0, sizeof data);
        setRadiatorText(data.roomNumber, 16, "0.12");
        setRadiatorText(data.roomName, 64, "Küche");
        data.roomTemperature = 20;
        data.heatOutput = 850;
        setRadiatorText(data.manufacturer, 64, "Kermi");
        setRadiatorText(data.type, 64, "22");
        setRadiatorText(data.model, 64, "FKO");
        // Height 600, length 1000 and depth 100 with the code ABU give the block name
        // O_HK_0600_1000_100_ABU that the placement tests expect, so changing one of them breaks
        // those tests.
        data.height = 600;
        data.depth = 100;
        data.length = 1000;
        data.massFlow = 36.5;
        data.waterContent = 5.4;
        setRadiatorText(data.connectionCode, 5, "ABU");
        return data;
    }

protected:
    // Must stay declared before store, which is constructed with its address and destroyed first.
    host::db::Database database;
    TARVEXVARS store{&database};
};
