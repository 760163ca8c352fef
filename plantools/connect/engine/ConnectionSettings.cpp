// The module-wide connection settings snapshot.
#include "plantools/connect/engine/ConnectionSettings.h"

#include "platform/cadkitdb/TARVEXVARS.h"

namespace {

// The single instance, created with the struct's defaults on first use and shared by the reader
// and connectionSettings().
ConnectionSettingsSnapshot& snapshot()
{
    static ConnectionSettingsSnapshot instance;
    return instance;
}

// The data folder and the relative file with exactly one separator between them.
std::string joinDataPath(const std::string& folder, const std::string& file)
{
    // An empty folder gives the file name alone, since a leading separator would make it point to
    // the root.
    if (folder.empty())
        return file;
    const char last = folder.back();
    return last == '\\' || last == '/' ? folder + file : folder + "\\" + file;
}

} // namespace

void readConnectionSettings(TARVEXVARS& settings, const std::string& dataFolder)
{
    // Works on a copy, so the shared snapshot changes only in the one assignment at the end.
    ConnectionSettingsSnapshot s = snapshot();
    settings.get("KNOTENDURCHMESSER", s.nodeDiameter, 2);
    settings.get("ANBINDEN_RICHTUNGSMODUS", s.directionMode, 2);
    settings.get("ANBINDEN_KNOTENSETZEN", s.setNodes, 2);
    settings.get("ANBINDEN_SPRUNGSYMBOL", s.jumpSymbol, 2);
    settings.get("ANBINDEN_TOLERANZ", s.tolerance, 2);
    int drawingType = 0;
    settings.get("FR3D_ZEICHNUNGSTYP", drawingType, 2);
    // The copy may still hold the values of an earlier 3D drawing, so both are cleared before the
    // type decides whether they are read.
    s.jump = 0;
    s.back = 0;
    if (drawingType == 2) {
        settings.get("ANBINDEN_UEBERSPRUNG", s.jump, 2);
        settings.get("ANBINDEN_NACHHINTEN", s.back, 2);
    }
    settings.get("ZEICHNUNGSEINHEIT", s.drawingUnit, 2);
    settings.get("MASSSTAB", s.scale, 2);
    settings.get("FITSCALE", s.fitScaleRead, 2);
    // Needs the drawing unit read above: a FITSCALE of 2.5 with a unit of 10 gives 25.
    s.fitScale = s.fitScaleRead * s.drawingUnit;
    s.jumpSymbolFile = joinDataPath(dataFolder, "Leitung\\Sprung.dwg");
    double symbolSize = 0.0;
    settings.get("LEITUNGSSYMBOLGROESSE", symbolSize, 2);
    s.lineSymbolSize = symbolSize * s.drawingUnit;
    settings.get("VXD_FASENFAKTOR", s.chamferFactor, 2);
    snapshot() = s;
}

// The reference is to the shared instance, so a later readConnectionSettings changes what its
// holder sees. Before the first read it shows the defaults.
const ConnectionSettingsSnapshot& connectionSettings()
{
    return snapshot();
}
