// The room-capture test fixture: a private host with the building manager's settings, storeys
// and layers, and helpers that draw storey outlines, room contours, walls and texts.
#pragma once

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"
#include "housedesk/building/Contour.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/rooms/RoomAnalysis.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"

#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace housedesk::rooms::test {

using building::CContour;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using Loop = tvxFlaecheMitPunkten::Loop;

// Prepares a drawing in which the room capture can run and gives its tests short ways to fill it.
// Set-up defines the variables and framework components and brings the settings to known values.
// The static helpers then append outlines, walls and texts to the working database and return
// their ids, so a test draws first, runs a CRoomAnalysis next and reads back contours and reports
// last. Rectangles run counter-clockwise from the lower left corner, lie at one height and do not
// repeat the first point at the end.
inline Loop roomCaptureRect(double x0, double y0, double x1, double y1, double z = 0.0)
{
    return Loop{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

class HousedeskRoomCapture : public PrivateHostFixture {
protected:
    explicit HousedeskRoomCapture(const char* name = "housedesk_room_capture")
        : PrivateHostFixture(name)
    {
    }

    void SetUp() override
    {
        // The base class goes first; the variables must then be defined before the make_set calls
        // below write to them.
        PrivateHostFixture::SetUp();
        app::defineHousedeskVariables1(app::vars());
        app::defineHousedeskVariables2(app::vars());
        app::defineFrameworkComponents();
        setMode(1);
        // The settings store outlives the drawing: each test starts at 1 unit per millimetre.
        app::vars()->make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
        // The module folder is the staged module's; the shipped label block is read in place.
        app::vars()->make_set("GM_ROOM_LABEL_BLOCK",
                              TVX_SOURCE_DIR "/data/Data/housedesk/GMRoomLabel.dwg", 1);
    }

    static void setMode(int mode) { app::vars()->make_set("GM_DRAWING_MODE", mode, 2); }
    static void setStoreys(double height)
    {
        // KG, EG, OG1, OG2, DG one above the other, each `height` high, EG at 0.
        auto& manager = tvxGeschossManager::instance();
        // The storey number gives the elevation: with a height of 3000, number 1 stands at 3000
        // and number -1 at -3000.
        for (tvxGeschossRecord record : manager.getAll()) {
            record.elevation = record.number * height;
            record.height = height;
            ASSERT_TRUE(manager.updateRec(record).ok());
        }
    }
    // A name that cannot be formed is recorded as a failure and comes back empty, so the caller
    // goes on.
    static CString layerOf(const char* storey, const char* component)
    {
        LayerNameParts parts;
        frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey;
        frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = "A";
        frame3d::partOf(parts, frame3d::LayerPart::Komponente) = component;
        frame3d::partOf(parts, frame3d::LayerPart::Medium) = "$OHNE$";
        const auto name = tvxFrameworkManager::instance().getLayername(parts, true);
        EXPECT_TRUE(name.ok());
        return name ? *name : CString();
    }
    // Storey outlines, rooms and shafts all go to the RAUMKONT layer of their storey; only the
    // type tells them apart.
    static ObjectId area(tvxDbContourArea::EType type, const Loop& points, const char* storey,
                         const Point3d* ref = nullptr)
    {
        tvxDbContourArea a;
        a.setContour(points);
        a.setType(type);
        if (ref)
            a.setRefPoint(*ref);
        return a.append(nullptr, layerOf(storey, "RAUMKONT"));
    }
    // The height is fixed at 2600, so a wall standing at 0 ends below a storey floor at 3000.
    static ObjectId wall(const Point3d& from, const Point3d& to, double width)
    {
        AecDbWall w;
        EXPECT_TRUE(w.set(from, to, {0, 0, 1}));
        EXPECT_TRUE(w.setInstanceWidth(width));
        EXPECT_TRUE(w.setBaseHeight(2600));
        return w.append();
    }
    static CContour loaded(ObjectId id)
    {
        CContour c;
        EXPECT_TRUE(c.load(id));
        return c;
    }
    static std::vector<tvxReport> reports()
    {
        // A drawing without a report dictionary counts as one without reports, so callers can
        // compare with an empty list.
        auto dict = TvxReportDict::getInstance(host::db::workingDatabase(), false);
        return dict ? dict->reports() : std::vector<tvxReport>{};
    }
    static ObjectId text(const Point3d& at, const char* what, const CString& layer = "0")
    {
        auto t = std::make_unique<host::db::Text>(at, what, 100.0);
        // The layer is set while `t` still owns the text; appendEntity takes the ownership and
        // leaves `t` empty.
        EXPECT_TRUE(t->setLayer(layer.str()).ok());
        ObjectPtr<host::db::BlockTableRecord> space(host::db::workingDatabase()->modelSpaceId(),
                                                    OpenMode::ForWrite);
        return *space->appendEntity(std::move(t));
    }
    // Every entity of model space erased, for the next case of a table.
    static void clearDrawing()
    {
        ObjectPtr<host::db::BlockTableRecord> space(host::db::workingDatabase()->modelSpaceId());
        // The ids are copied and the block record closed before erasing, so nothing is deleted
        // while the record is held open.
        const std::vector<ObjectId> ids = space->entityIds();
        space.close();
        for (ObjectId id : ids)
            ElementLoeschen(id);
    }
    // A context checked against the drawing (unit, tolerance, mode).
    static void ready(CRoomAnalysis& context) { EXPECT_EQ(context.checkDrawing(), 1); }
};

} // namespace housedesk::rooms::test
