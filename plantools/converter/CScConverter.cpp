// The scheme converter's engine: the run's set-up, the symbol mapping and the net import.
#include "plantools/converter/CScConverter.h"

#include "plantools/app/CApp.h"
#include "plantools/app/CalcModules.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/TimingTrace.h"
#include "plantools/converter/CScConfig.h"
#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/basekit/TreeItems.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/win/WinModule.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <memory>

using plantools::app::translate;

namespace SC {

// Turns the calculated net of the configuration's net type into a scheme drawing of its own.
// convert() leads the run: setUp fetches the calculation module, the unit and the symbol mapping,
// readNet fills the net, and then graphs, side drawing, layout, drawing and saving follow, each
// building on what the step before left in the members. A step that fails ends the run with false,
// which keeps the caller's dialog open. The mapping from 3D to 2D block names comes from a file,
// with a rule on the block name as fallback.
int readSymbolMapping(const basekit::CNode& root, std::map<CString, tSymbolProps>& table)
{
    const basekit::CNode* mapping = root.GetChild("Mapping");
    if (!mapping)
        return 0;
    int taken = 0;
    for (int i = 0; i < mapping->GetChildCount(); ++i) {
        const basekit::CNode* symbol = mapping->GetChild(i);
        if (symbol->GetName() != "Symbol" || !symbol->GetLeaf("BlockName3d"))
            continue;
        tSymbolProps props;
        props.name2d = symbol->GetStringLeafValue(nullptr, "BlockName2d");
        props.explode = symbol->GetIntLeafValue(nullptr, "Explode", 0);
        // Assigning through the index lets a later entry replace an earlier one, yet both are
        // counted: two symbols with the same 3D name return 2 and leave one entry in the table.
        table[symbol->GetStringLeafValue(nullptr, "BlockName3d")] = props;
        ++taken;
    }
    return taken;
}

} // namespace SC

CScConverter::CScConverter(CScConfig* config) : m_config(config)
{
    // The media are fixed here from the net type the configuration has now; setUp does not choose
    // them again.
    setDefaultMedia();
}

// Defaulted here because the header only declares the database and settings classes that the
// unique_ptr members have to delete.
CScConverter::~CScConverter() = default;

void CScConverter::setDefaultMedia()
{
    switch (m_config ? m_config->getNetType() : -1) {
    case 0:
        // Both lists hold the same three media; just the first two change places with the version.
        // The order counts, as it is the drawing order and the first medium serves as the default
        // for generic points.
        m_media =
            HmVersionIs(eHmTarvex) ? std::vector<int>{16, 32, 8} : std::vector<int>{32, 16, 8};
        break;
    case 1:
        m_media = {1, 2};
        break;
    case 2:
        m_media = {8192};
        break;
    case 3:
        m_media = {128};
        break;
    default:
        m_media.clear();
        break;
    }
}

CString CScConverter::standardDataFolder() const
{
    // A folder set by the caller goes first, then the application's. Without an application the
    // module is asked, and if that fails too the result is empty.
    if (!m_standardDataFolder.IsEmpty())
        return m_standardDataFolder;
    if (plantools::app::CApp* app = plantools::app::application())
        return app->getStandardDataFolder();
    CDllModule self;
    // The address of a function from this file identifies the module this code was loaded from,
    // which need not be the host program.
    if (self.Init(win::moduleFromAddress(reinterpret_cast<const void*>(&SC::readSymbolMapping))))
        return self.Get(DllModule::eStdData);
    return {};
}

void CScConverter::resetRun()
{
    releaseSideDrawing();
    m_net.clear();
    m_report = SC::tNetReport();
    m_storeyTable.levels.clear();
    m_symbolExtents.clear();
    m_storeyCache.clear();
}

bool CScConverter::setUp()
{
    const int netType = m_config ? m_config->getNetType() : -1;
    m_calcModule = plantools::app::calcModules().get(netType);
    // Both checks come before resetRun, so a run refused here leaves the net and report of the
    // last run untouched.
    if (!m_calcModule || FrameworkHelpers::CheckLayerMask('E') == 0)
        return false;
    resetRun();

    double unit = 1.0;
    if (TARVEXVARS* store = plantools::app::settingsStore())
        unit = store->getDouble("ZEICHNUNGSEINHEIT", 0, 1.0);
    // A unit that is no length would make every distance of the scheme infinite.
    if (!std::isfinite(unit) || unit <= 0)
        unit = 1.0;
    m_drawingUnit = unit;
    // With a unit of 1 the factor is 0.001 and the node gap below 0.3 / 0.001 = 300 drawing units;
    // with a unit of 0.001 the factor is 1 and the gap 0.3. The unit was forced above zero before,
    // so neither division meets a zero divisor.
    m_unitFactor = 0.001 / unit;
    m_nodeGap = 0.3 / m_unitFactor;
    m_tolerance = host::geom::Tol(0.1 * unit, 0.017453292519943295);
    // Fresh extents, so the bounds of an earlier scheme do not flow into this one.
    m_symbolBounds = host::geom::Extents3d();
    m_sheetExtents = host::geom::Extents3d();

    m_symbolFolder = (basekit::CDirPath(standardDataFolder()) ^ "Symbol Toolbars" ^
                      getNetSymbolFolder(*m_config) ^ "Symbols")
                         .Get();
    m_symbolFolder = basekit::CDirPath(m_symbolFolder).Get();
    return loadSymbolMapping();
}

bool CScConverter::loadSymbolMapping()
{
    // Emptied before reading: after a failed read no entries of an earlier net type remain.
    m_symbolMapping.clear();
    const basekit::CDirPath symbols(m_symbolFolder);
    // The mapping lies one level above the symbols. For net type 1 that is Converter_Heating.inf
    // in the folder that contains "Symbols".
    const CString parent = basekit::CDirPath::Normalized(symbols.Get() + "..");
    const CString path = basekit::CompleteFilePath(
        getConverterMappingName(m_config ? m_config->getNetType() : -1), parent, "inf");
    basekit::CNode* read = nullptr;
    if (!TreeItems::ReadFromFile(path, read) || !read)
        return false;
    const std::unique_ptr<basekit::CNode> tree(read);
    // The number of entries is not looked at: a readable file without symbols still counts as
    // loaded, and names then depend on the file rule in mapTo2dName.
    SC::readSymbolMapping(*tree, m_symbolMapping);
    return true;
}

CString CScConverter::mappedName(const CString& name3d) const
{
    const auto found = m_symbolMapping.find(name3d);
    return found == m_symbolMapping.end() ? CString() : found->second.name2d;
}

bool CScConverter::mapTo2dName(const CString& name3d, CString& name2d) const
{
    name2d = mappedName(name3d);
    if (name2d.IsEmpty()) {
        // Everything from the first "_3" on is dropped, provided that something stands before it
        // and the name ends in D or d. "Pump_3D" gives "Pump_V", and so does "Pump_32_D".
        const int at = name3d.Find("_3");
        const int length = name3d.GetLength();
        const char last = length > 0 ? name3d[length - 1] : '\0';
        if (at > 0 && (last == 'D' || last == 'd')) {
            const CString candidate = name3d.Left(at) + "_V";
            // The candidate counts only if its drawing lies in the symbol folder; the result is
            // taken from the file found, not from the candidate.
            if (auto file =
                    host::dxf::findBlockFile((candidate + ".dwg").str(), {m_symbolFolder.str()}))
                name2d = basekit::CFilePath(CString(file->string())).GetShortFileName();
        }
    }
    // A block mapped to its own name returns false although `name2d` is filled, so a caller who
    // needs the name has to look at it as well.
    return !name2d.IsEmpty() && name2d != name3d;
}

bool CScConverter::readNet()
{
    CString text;
    if (!m_calcModule || !m_calcModule->getNetTree(text)) {
        // Replaces the whole report, so notes of an earlier read do not stand beside this failure.
        // The module pointer comes from setUp, which has to run first.
        m_report = SC::tNetReport();
        m_report.failure = translate("Das Berechnungsmodul hat kein Rohrnetz geliefert.");
        return false;
    }
    return SC::readNetText(text, m_net, m_report);
}

void CScConverter::printReport() const
{
    for (const CString& note : m_report.notes)
        host::editor::acutPrintf("\n%s", note.GetString());
    if (m_report.droppedNotes > 0) {
        CString more;
        // The casts make the arguments fit %llu: a variadic call does not convert them, and the
        // width of a size type depends on the platform.
        more.Format(translate("... und %llu weitere Meldungen zum Rohrnetz.").GetString(),
                    static_cast<unsigned long long>(m_report.droppedNotes));
        host::editor::acutPrintf("\n%s", more.GetString());
    }
    if (!m_report.notes.empty())
        host::editor::acutPrintf("\n");
}

bool CScConverter::convert()
{
    plantools::app::TimingTrace trace("Draw", "Draw");
    trace.start();
    // Ends without a message, whereas an unreadable net is explained in a message box below.
    if (!setUp())
        return false;
    if (!readNet()) {
        const CString text =
            translate("Das Rohrnetz kann nicht gelesen werden:") + "\n" + m_report.failure.str();
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return false;
    }
    printReport();
    CString summary;
    summary.Format(translate("Rohrnetz gelesen: %llu Bauteile, %llu Anschlüsse, %llu Anlagen, "
                             "%llu Fließwege, %llu Teilstrecken.")
                       .GetString(),
                   static_cast<unsigned long long>(m_net.components.size()),
                   static_cast<unsigned long long>(m_net.connectionCount()),
                   static_cast<unsigned long long>(m_net.plants.size()),
                   static_cast<unsigned long long>(m_net.flowPathCount()),
                   static_cast<unsigned long long>(m_net.sections.size()));
    host::editor::acutPrintf("\n%s\n", summary.GetString());

    buildGraphs();
    // The net has been read and its graphs built by now, so a failure up to this point leaves no
    // half-drawn scheme.
    if (!createSideDrawing())
        return false;
    layout();
    std::size_t runs = 0;
    std::size_t placed = 0;
    for (const auto& plant : m_net.plants)
        for (const auto& run : plant->runs) {
            ++runs;
            // Counts the nodes entered in the levels of each run: a run with levels of 3 and 2
            // nodes adds 1 to the runs and 5 to the symbols.
            for (const auto& level : run->levels)
                placed += level->nodes.size();
        }
    CString arranged;
    arranged.Format(translate("Schema angeordnet: %llu Stränge, %llu Symbole.").GetString(),
                    static_cast<unsigned long long>(runs), static_cast<unsigned long long>(placed));
    host::editor::acutPrintf("\n%s\n", arranged.GetString());

    drawScheme();
    if (!saveSideDrawing()) {
        CString failed;
        failed.Format(
            translate("Die Schemazeichnung \"%s\" kann nicht gespeichert werden.").GetString(),
            m_sidePath.GetString());
        host::editor::acutPrintf("\n%s\n", failed.GetString());
        return false;
    }
    CString saved;
    saved.Format(translate("Schemazeichnung gespeichert: %s").GetString(), m_sidePath.GetString());
    host::editor::acutPrintf("\n%s\n", saved.GetString());
    // Parts of the net on storeys the drawing does not know are missing from the scheme: said
    // by name, and the run does not count as done.
    if (!m_unplaced.empty()) {
        CString missing = translate("Das Schema ist unvollständig:");
        for (const auto& [where, count] : m_unplaced) {
            CString line;
            // The flag in the key tells what the name is: true for a layer that names no storey,
            // false for a storey key the drawing does not have.
            if (where.second)
                line.Format(translate("Der Layer \"%s\" nennt kein Geschoss der Zeichnung: %llu "
                                      "Bauteile fehlen im Schema.")
                                .GetString(),
                            where.first.GetString(), static_cast<unsigned long long>(count));
            else
                line.Format(translate("Das Geschoss \"%s\" gibt es in der Zeichnung nicht: %llu "
                                      "Bauteile fehlen im Schema.")
                                .GetString(),
                            where.first.GetString(), static_cast<unsigned long long>(count));
            host::editor::acutPrintf("\n%s", line.GetString());
            missing += "\n" + line;
        }
        host::editor::acutPrintf("\n");
        AfxMessageBox(missing, MB_ICONEXCLAMATION);
        // The scheme file has been saved by now; false still keeps the dialog open, since onCreate
        // closes it on true alone.
        return false;
    }
    return true;
}
