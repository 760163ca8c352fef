// The width settings of the room search and their rounding rules.
#include "housedesk/rooms/RoomSearchOptions.h"

#include "housedesk/app/ModuleGlobals.h"

#include "platform/cadkitdb/TARVEXVARS.h"

#include <algorithm>

namespace housedesk::rooms {

namespace {

// A list setting read, split and written back unchanged as the drawing's own.
void readWidthList(TARVEXVARS& store, const char* key, bool dropZeros, std::vector<int>& out)
{
    // The text is kept whole beside the split list, because it is the text that goes back to the
    // store; the dropped zeros and the sorting affect only `out`.
    const CString text = store.getString(key, 0);
    splitToInts(text, ';', out);
    // An empty piece splits to 0, so "115;;240" gives 115, 0, 240 and leaves 115, 240 here.
    if (dropZeros)
        out.erase(std::remove(out.begin(), out.end(), 0), out.end());
    std::sort(out.begin(), out.end());
    store.set(key, text, 1);
}

} // namespace

tWidthSettings& widthSettings()
{
    static tWidthSettings settings;
    return settings;
}

void readWidthSettings()
{
    tWidthSettings& settings = widthSettings();
    // Cleared before the store is fetched, so without a store both lists end up empty while mode
    // and step keep their earlier values.
    settings.wallWidths.clear();
    settings.openingWidths.clear();
    TARVEXVARS* store = app::vars();
    if (!store)
        return;
    int mode = 0;
    int step = 1;
    // A failed read falls back to mode 0, the standard lists, and below to step 1.
    if (!store->get("GM_WALL_WIDTH_MODE", mode, 0))
        mode = 0;
    if (!store->get("GM_WIDTH_ROUNDTO", step, 0))
        step = 1;
    settings.mode = mode;
    settings.step = step;
    store->set("GM_WALL_WIDTH_MODE", mode, 1);
    store->set("GM_WIDTH_ROUNDTO", step, 1);
    // Outside mode 0 the lists stay empty, and their settings are neither read nor written back.
    if (mode != 0)
        return;
    readWidthList(*store, "GM_WALL_WIDTHS", true, settings.wallWidths);
    readWidthList(*store, "GM_OPENING_WIDTHS", false, settings.openingWidths);
}

double roundOpeningWidth(double widthMm)
{
    const tWidthSettings& settings = widthSettings();
    return roundToStandard(widthMm, settings.openingWidths, settings);
}

double roundWallWidth(double widthMm)
{
    const tWidthSettings& settings = widthSettings();
    return roundToStandard(widthMm, settings.wallWidths, settings);
}

} // namespace housedesk::rooms
