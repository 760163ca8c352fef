// Block-name builders of the scheme trades.
#include "plantools/SchemeGenerator/SgBlockNames.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDataBlocks.h"

#include <algorithm>

namespace {
// Upper bound for the outlet count in the "VV_" names; the floor-heating name does not use it.
constexpr int kMaxOutlets = 16;
}

CString manifoldOutletBlockName(int side, int outlets)
{
    CString name;
    // A count of 0 or less gives "01" and 20 gives "16"; a side other than 1 gets 'R'.
    name.Format("VV_%c%02d", side == 1 ? 'L' : 'R', std::clamp(outlets, 1, kMaxOutlets));
    return name;
}

CString floorManifoldBlockName(int medium, int outlets)
{
    // Counts below 1 end here, so only the upper bound is applied below: medium 8 with 20 outlets
    // gives "VV_R16".
    if ((medium != 8 && medium != 16) || outlets <= 0)
        return {};
    CString name;
    name.Format("VV_%c%02d", medium == 8 ? 'R' : 'L', std::min(outlets, kMaxOutlets));
    return name;
}

CString floorHeatingManifoldBlockName(int outlets)
{
    CString name;
    // The count goes in unbounded; the format pads to two digits but does not cut longer numbers.
    name.Format("FBHVVL%02d", outlets);
    return name;
}

bool usesPlasticManifold(int connType, int medium)
{
    switch (connType) {
    case 1:
    case 3:
        return true;
    case 2:
        return medium == 16 || medium == 32;
    case 4:
        return medium == 32;
    default:
        return false;
    }
}

CString gasMeterFileName(const SG::tGasMeterData& data, bool vertical)
{
    CString name = data.meterKind == 0 ? "EINROHR" : data.meterKind == 1 ? "ZWEIROHR" : "";
    // A vertical meter takes the corner suffix whatever its form: kind 1, form 1, without further
    // options, gives "ZWEIROHR_ECK_VERT.dwg".
    if (data.form == 0 || vertical)
        name += "_ECK";
    else if (data.form == 1)
        name += "_DG";
    if (data.shutOff == 1)
        name += "_TAE";
    else if (data.shutOff == 2)
        name += "_GS";
    // regulatorGs has an effect only together with regulator.
    if (data.regulator && data.regulatorGs)
        name += "_DRG_GS";
    else if (data.regulator)
        name += "_DRG";
    if (data.outletValve)
        name += "_2V";
    if (vertical)
        name += "_VERT";
    return name + ".dwg";
}

CString gasShutoffBlockName(int form, int shutOff)
{
    CString name = "G_";
    if (form == 0)
        name += "AEH";
    else if (form == 1)
        name += "AH";
    if (shutOff == 1)
        name += "_TAE";
    else if (shutOff == 2)
        name += "_GS";
    return name;
}

CString riserBendBlockName(int trade)
{
    switch (trade) {
    case CSgFiler::kSanitary:
    case CSgFiler::kSewerage:
        return "S_R90";
    case CSgFiler::kHeating:
        return "H_R90";
    case CSgFiler::kGas:
        return "G_R90";
    default:
        return {};
    }
}

CString waterHeaterComponentName(const CString& heaterBlock, bool circulation, bool swiss)
{
    const char* kind = circulation ? "TEZ" : "TE";
    CString name;
    // Tested first, so the Swiss name does not depend on the heater block; with circulation it is
    // "SVGW_TEZKomponenteN_V1".
    if (swiss)
        name.Format("SVGW_%sKomponenteN_V1", kind);
    else if (heaterBlock == "WWB_Direkt")
        name.Format("X_%sKomponenteN_V2", kind);
    else if (heaterBlock == "WWB_Indirekt")
        name.Format("X_%sKomponenteN_V1", kind);
    else if (heaterBlock == "EN806_WWB_Direkt")
        name.Format("EN806_X_%sKomponenteN_V2", kind);
    else if (heaterBlock == "EN806_WWB_Indirekt")
        name.Format("EN806_X_%sKomponenteN_V1", kind);
    return name;
}

CString flatStationFileForSide(const CString& path, int side, bool& mirror)
{
    // The lower-case copy serves the search only, so "_L.DWG" matches too; the returned path keeps
    // its own case.
    CString lower = path;
    lower.MakeLower();
    const int at = lower.Find("_l.dwg");
    if (at >= 0) {
        mirror = false;
        if (side != 1)
            return path;
        CString twin = path;
        // at is the underscore's position, so the side letter follows it: "a_L.dwg" becomes
        // "a_R.dwg", "a_l.dwg" becomes "a_r.dwg".
        twin.SetAt(at + 1, path[at + 1] == 'l' ? 'r' : 'R');
        return twin;
    }
    // Without the suffix one file serves both sides, and side 1 needs it mirrored.
    mirror = side == 1;
    return path;
}
