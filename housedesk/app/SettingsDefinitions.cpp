// The settings of the building manager.
#include "housedesk/app/SettingsDefinitions.h"

#include "housedesk/app/ModuleGlobals.h"

#include "platform/cadkitdb/TARVEXVARS.h"

#include <climits>

namespace housedesk::app {
namespace {

constexpr const char* kBuildingManagerProfile = "Gebäude-Manager";

} // namespace

int defaultDrawingMode(const CString& lastProfile, const CString& translatedProfile,
                       int drawingType)
{
    if (lastProfile == CString(kBuildingManagerProfile) || lastProfile == translatedProfile)
        return drawingType == 2 ? 1 : 0;
    return 1;
}

void defineHousedeskVariables1(TARVEXVARS* store)
{
    if (!store)
        return;
    store->make("GM_ROOM_LABEL_BLOCK", "GMRoomLabel.dwg", 1);
}

void defineHousedeskVariables2(TARVEXVARS* store)
{
    if (!store)
        return;
    store->make("GM_WALL_WIDTH_MODE", 0, 5);
    store->make("GM_WALL_WIDTHS", "115;175;240;300;360;", 5);
    store->make("GM_OPENING_WIDTHS",
                "510;635;760;885;1010;1135;1260;1385;1510;1635;1760;1885;2010;2135;", 5);
    store->make("GM_WIDTH_ROUNDTO", 1, 5);
    store->make("GM_MAX_WALL_WIDTH", 800, 5);
    store->make("GM_MIXED_TEMP", 1, 5);
    store->make("GM_OPP_APPARTMENT_HEATED", 1, 5);
    store->make("RAUMBESCHRIFTUNGS_BLOCK", "", 0);
    store->make("NORDWINKEL", 1.5707963267948966, 0);

    // A drawing mode the user chose stays; only a drawing without one gets the default.
    int mode = 0;
    if (store->get("GM_DRAWING_MODE", mode, 0))
        return;
    const CString profile = store->getString("FR3D_LAST_ASSISTENT_PROFILE", 2);
    const int drawingType = store->getInt("FR3D_ZEICHNUNGSTYP", 2, INT_MAX);
    store->make("GM_DRAWING_MODE",
                defaultDrawingMode(profile, translate(kBuildingManagerProfile), drawingType), 0);
}

} // namespace housedesk::app
