// Drawing type, view side and the pre-drawn isometric variants of blocks.
#include "plantools/app/IsoViews.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/dxf/BlockFile.h"

#include <climits>
#include <cstdio>
#include <filesystem>

namespace {

// The side is read from the drawing unless the radiator drawing has chosen it.
bool g_sideFromDrawing = true;
// Read only while g_sideFromDrawing is false. Both flags are file-wide, so a chosen side lasts
// until the next setIsoViewSide call.
bool g_sideOverride = false;

// INT_MAX stands for "no value". Turning it into 0 keeps a drawing without the setting from
// passing the "> 2" test as isometric.
int drawingType()
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    const int type = settings ? settings->getInt("FR3D_ZEICHNUNGSTYP", 2, INT_MAX) : INT_MAX;
    return type == INT_MAX ? 0 : type;
}

} // namespace

bool isIsometricDrawing()
{
    return drawingType() > 2;
}

bool isIsoLeftView()
{
    // Tested before the drawing type, so the override answers even in a non-isometric drawing.
    if (!g_sideFromDrawing)
        return g_sideOverride;
    switch (drawingType()) {
    case 3: {
        GETSETVAR pair("SNAPISOPAIR", 5003);
        return pair.getInt() <= 1;
    }
    case 4: {
        GETSETVAR snap("SNAPANG", 5001);
        // Exact comparison: even a tiny non-zero snap angle counts as the rotated side.
        return snap.getDouble() == 0.0;
    }
    default:
        return false;
    }
}

void setIsoViewSide(bool fromDrawing, bool value)
{
    g_sideFromDrawing = fromDrawing;
    g_sideOverride = value;
}

void useIsoBlockVariant(std::string& blockName, std::string& blockFile)
{
    const int type = drawingType();
    char variant[512];
    if (type == 3)
        std::snprintf(variant, sizeof variant, "%s_ISO30%c", blockName.c_str(),
                      isIsoLeftView() ? 'L' : 'R');
    else if (type == 4 && !isIsoLeftView())
        std::snprintf(variant, sizeof variant, "%s_ISO45", blockName.c_str());
    else
        return;
    // The file name (without folder and extension) becomes the variant's.
    std::string variantFile = blockFile;
    const auto slash = variantFile.find_last_of("\\/");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = variantFile.find_last_of('.');
    // A dot before the name belongs to a folder: in "lib.v2/valve" the name runs to the end.
    const std::size_t nameEnd =
        dot == std::string::npos || dot < nameStart ? variantFile.size() : dot;
    // The new stem comes from the block name, not the old stem: block "A" with "dir/b.dxf" gives
    // "dir/A_ISO30L.dxf" on the left of type 3.
    variantFile.replace(nameStart, nameEnd - nameStart, variant);
    // Checked before either argument is assigned, so name and path change together or not at all.
    if (!blockFile.empty() &&
        !host::dxf::findBlockFile(variantFile, {std::filesystem::current_path()}))
        return;
    blockName = variant;
    blockFile = variantFile;
}

bool isIso45Block(host::db::ObjectId blockReferenceId)
{
    const std::string name = getBlockname(blockReferenceId).str();
    const auto at = name.find("_ISO45");
    return at != std::string::npos && at > 0;
}
