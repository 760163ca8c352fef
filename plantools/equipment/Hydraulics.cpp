// The hydraulics command: valve circuits and the hydraulic separator placed on pipes.
#include "plantools/equipment/Hydraulics.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnectedObjects.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "plantools/equipment/HydraulicAlignment.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/mfc/CWnd.h"
#include "platform/planlib/CDlgHydraulics.h"

#include <algorithm>
#include <cfloat>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;

namespace Hydraulics {
namespace {

constexpr double kHalfTurn = std::numbers::pi;
constexpr double kQuarterTurn = std::numbers::pi / 2;
// The valves, actuator and pumps are the scheme generator's armatures too, which it sets at the
// drawing unit alone into a scheme drawn in millimetres (a valve or pump 100 long). In a plan
// they stand among the plan symbols, which are drawn a 25th of that (a valve about 4 long), and
// take the symbol scale at that size: at 1:50 with the factor 0.5 a valve is 100 mm long.
constexpr double kPlanSymbolSize = 1.0 / 25.0;

// What one run works with: media, layers, scale, the entities it made so far and the lines for
// the tee fittings.
struct Run {
    // These two keys stand unless startRun finds the trade "K" and puts "VLK" and "RLK" in their
    // place.
    CString flowKey = "VL";
    CString returnKey = "RL";
    CString flowName;
    CString returnName;
    CString trade;
    // The drawing unit alone, which sizes the tee fittings. The scale below also contains the plan
    // scale and the symbol factor and sizes the blocks.
    double unit = 1.0;
    host::geom::Scale3d scale{1.0, 1.0, 1.0};
    CString hydraulicsFolder;
    CString symbolsFolder;
    // A snapshot of the lines in the drawing. It has to be collected again after pipes are cut or
    // lines erased, or a search works with lines that are gone and misses new pieces.
    std::vector<ObjectId> lines;
    // What placeAt, placeByUser and drawLine created, for undo. Pieces that come from cutting a
    // pipe are not recorded, so the pipes are cut only once a run can no longer fail.
    std::vector<ObjectId> made;
    // May hold the same line twice; placeTees keeps one of each.
    std::vector<ObjectId> fittingLines;
    CTarvexInsert insert;

    CString layerFor(const CString& medium) const
    {
        return FrameworkHelpers::GetLayerNameFor(trade, "SYMBOLE", medium, true,
                                                 host::db::workingDatabase());
    }
    void collectLines() { lines = CollectObjectsOfClass("AcDbLine"); }
    // A failed or cancelled run takes back everything it placed.
    void undo()
    {
        // Only erases: the snapshot in lines is left as it was, so a caller that goes on after
        // this has to call collectLines.
        if (!made.empty())
            (void)ElementeLoeschen(made);
        made.clear();
        fittingLines.clear();
    }
};

// The result is used as a factor, so it has to be positive and finite. A missing store, zero, a
// negative value, infinity and NaN all give 1.0, because NaN fails both comparisons.
double positiveSetting(TARVEXVARS* store, const char* name)
{
    const double value = store ? store->getDouble(name, 2, 1.0) : 1.0;
    return value > 0.0 && value < DBL_MAX ? value : 1.0;
}

Run startRun()
{
    Run run;
    host::db::Database* db = host::db::workingDatabase();
    run.trade = tvxGewerkeManager::instance().getActDictkuerzel(db);
    const bool cooling = run.trade.CompareNoCase("K") == 0;
    if (cooling) {
        run.flowKey = "VLK";
        run.returnKey = "RLK";
    }
    run.flowName = translate(cooling ? "Kälte-Vorlaufleitung" : "Vorlaufleitung");
    run.returnName = translate(cooling ? "Kälte-Rücklaufleitung" : "Rücklaufleitung");
    TARVEXVARS* store = plantools::app::settingsStore();
    run.unit = positiveSetting(store, "ZEICHNUNGSEINHEIT");
    // With a unit of 1, a scale of 50 and a symbol factor of 0.5 this is 1 * 50 * 0.5 / 25 = 1.
    // When all three settings fall back to 1, it is 0.04.
    const double size = run.unit * positiveSetting(store, "MASSSTAB") *
                        positiveSetting(store, "SYMBOLE_FAKTOR") * kPlanSymbolSize;
    run.scale = host::geom::Scale3d{size, size, size};
    CString folder;
    // Without the application object the folder stays empty and the block paths below become
    // relative ones.
    if (plantools::app::CApp* app = plantools::app::application())
        folder = app->getStandardDataFolder();
    run.hydraulicsFolder = folder + "Hydraulics/";
    run.symbolsFolder = folder + "Symbol Toolbars/Heizung/Symbols/";
    run.collectLines();
    return run;
}

Point3d positionOf(ObjectId block)
{
    return getConnectedObjectPoint(block);
}

// The empty result leaves the decision to the caller: runCircuit starts from the valve's position
// when P3 is missing, while runSeparator gives up without P1.
std::optional<Point3d> connection(ObjectId block, const char* tag)
{
    ConnTypes::tAttrData point;
    if (!CConnEngine::getInstance()->findConnectionByTag(block, tag, point))
        return std::nullopt;
    return point.position;
}

// A block the program places at a point, rotation 0, normal along z.
ObjectId placeAt(Run& run, const CString& file, const Point3d& at, const CString& layer)
{
    const ObjectId id = TarvexInsert(file, at, 0.0, run.scale, Vector3d::kZAxis, layer);
    if (!id.isNull())
        run.made.push_back(id);
    return id;
}

// A block the user places with the prompt; no rotation means the user gives it.
ObjectId placeByUser(Run& run, const CString& file, const CString& layer, const CString& prompt,
                     const double* rotation)
{
    const ObjectId id = run.insert.insert(file, false, layer, nullptr, rotation, run.scale, nullptr,
                                          prompt.GetString());
    // A null id means nothing was placed. It is not recorded, and callers take it as the end of
    // the run or, for the second pump, as a skipped step.
    if (!id.isNull())
        run.made.push_back(id);
    return id;
}

void forget(Run& run, ObjectId id)
{
    // Taken off the list first, so that a later undo does not try to erase the block a second
    // time.
    std::erase(run.made, id);
    (void)ElementLoeschen(id);
}

// A new line is entered in three lists: made lets undo erase it, fittingLines offers it to
// placeTees, and lines lets findLineAtPoint see it before the next collectLines.
ObjectId drawLine(Run& run, const Point3d& from, const Point3d& to, ObjectId layer)
{
    // Coinciding ends give a null id instead of a line of no length; a failed append is reported
    // the same way.
    if (from.isEqualTo(to))
        return {};
    auto line = std::make_unique<host::db::Line>(from, to);
    if (!layer.isNull())
        line->setLayer(layer);
    host::db::Database* db = host::db::workingDatabase();
    auto added = db ? db->appendToModelSpace(std::move(line))
                    : tvx::Result<ObjectId>(tvx::Error{1, "no drawing"});
    if (!added)
        return {};
    run.made.push_back(*added);
    run.fittingLines.push_back(*added);
    run.lines.push_back(*added);
    return *added;
}

void warn(const CString& text)
{
    // The German message itself is the key under which its translation is looked up.
    AfxMessageBox(translate(text.GetString()).GetString(), MB_ICONEXCLAMATION);
}

// The point the user shows from the base, in world coordinates; nothing on cancel.
std::optional<Point3d> askPoint(const CString& prompt, const Point3d& base)
{
    auto& ed = host::editor::editor();
    // The base goes to the editor in user coordinates and the answer comes back in them, while the
    // pipes and blocks are handled in world coordinates. Without the two conversions the point
    // would be off whenever the user coordinate system is not the world's.
    const auto shown = ed.getPoint(prompt.str(), ed.worldToUcs(base));
    if (!shown.ok())
        return std::nullopt;
    return ed.ucsToWorld(shown.value);
}

// The line of model space now under the block: the piece of its pipe it stands on after earlier
// cuts.
ObjectId pipeNowUnder(Run& run, ObjectId block, const CString& first, const CString& second)
{
    // After another block has been cut in, an earlier id may cover only part of its old length, so
    // the lines are read anew before the search.
    run.collectLines();
    return findLineAtPoint(positionOf(block), run.lines, first, second);
}

// The block cut into the pipe under it, else the pipes broken at it; the pieces join the list of
// lines for the fittings when asked.
void cutInto(Run& run, ObjectId block, ObjectId pipe, bool forFittings)
{
    ObjectId piece;
    // On success piece receives a line the cut produced, which the tees have to know about as well
    // as the shortened pipe.
    if (!pipe.isNull() && CConnEngine::getInstance()->insertBlockIntoPipe(block, pipe, piece)) {
        if (forFittings && !piece.isNull())
            run.fittingLines.push_back(piece);
        return;
    }
    // Reached both for a null pipe and when the engine does not insert the block.
    std::string layer;
    (void)breakPipesAtBlock(block, pipe, layer);
}

void placeTees(Run& run)
{
    std::vector<ObjectId> lines;
    // Keeps each line once, in the order of entry, and drops null ids and those that no longer
    // open as a line.
    for (const ObjectId& id : run.fittingLines)
        if (!id.isNull() && ObjectPtr<host::db::Line>(id) &&
            std::find(lines.begin(), lines.end(), id) == lines.end())
            lines.push_back(id);
    // A fitting needs at least two lines that meet.
    if (lines.size() < 2)
        return;
    CFittingsContext context(host::db::workingDatabase(), plantools::app::settingsStore());
    context.m_crossTees = 0;
    context.m_bends = 0;
    context.m_selectObjects = 0;
    context.m_recordWarnings = 0;
    context.m_tidyLines = 0;
    context.m_printMessages = 0;
    // Follows the drawing unit and not the symbol scale: a unit of 1 gives 0.1.
    context.m_fittingScale = 0.1 * run.unit;
    context.insertFittingsForIds(lines);
}

// A second pump offered with its optional prompt: aligned on the flow (else return) line
// through it and turned so that P1 faces the block; erased when no line runs through it. The
// pump and its pipe; null when skipped.
std::pair<ObjectId, ObjectId> placeSecondPump(Run& run, int mode, ObjectId towards, ObjectId pipeA,
                                              ObjectId pipeB)
{
    const double rotation = kQuarterTurn;
    const ObjectId pump = placeByUser(run, run.symbolsFolder + "H_PUMP2.dwg",
                                      run.layerFor(run.flowKey), pumpPrompt(mode, true), &rotation);
    if (pump.isNull())
        return {};
    const ObjectId pipe = findLineAtPoint(positionOf(pump), run.lines, run.flowKey, run.returnKey);
    // This pump is optional, so one placed off the pipes is erased and the run goes on without it;
    // the valve in runCircuit is asked for again instead.
    if (pipe.isNull()) {
        forget(run, pump);
        return {};
    }
    (void)alignBlockToLine(pump, pipe, pipe == pipeA ? pipeB : pipeA);
    (void)turnPumpTowards(pump, towards, 1);
    return {pump, pipe};
}

// Places the valve, finds the second pipe, then sets the pumps and the bypass, and cuts the blocks
// into the pipes at the end. The positions are worked out on pipes that are still whole, and the
// steps that return false all come before the cutting, so undo only ever has to erase what was
// placed.
bool runCircuit(Run& run, const tHydraulicsParams& params)
{
    const int mode = params.mode;
    // Modes 0 to 3 have a valve with a third port. Modes 5 and 6 use a two-way valve, and
    // hydraulicsCommand sends mode 4 to the separator.
    const bool threeWay = mode >= 0 && mode <= 3;
    const bool inFlow = params.inFlow != 0;
    const CString valveMedium = inFlow ? run.flowKey : run.returnKey;
    const CString otherMedium = inFlow ? run.returnKey : run.flowKey;
    const CString valveLayer = run.layerFor(valveMedium);
    const CString valveFile = run.hydraulicsFolder + valveFileName(params);
    // Taken from the file name so that the prompt and the later mirroring agree with the block
    // inserted. In the flow, mode 0 gives "H_MIXERVALVE_" and true, mode 2 gives "H_DISTRVALVE_"
    // and false.
    const bool mixing = valveFileName(params).Find("H_MIXERVALVE_") == 0;

    CString valvePrompt;
    const char* promptText = !threeWay ? "\nEin Durchgangsventil einfügen (%s): "
                             : mixing  ? "\nEin Mischventil einfügen (%s): "
                                       : "\nEin Verteilventil einfügen (%s): ";
    valvePrompt.Format(translate(promptText).GetString(),
                       (inFlow ? run.flowName : run.returnName).GetString());

    // 1-3: the valve on a pipe of its medium.
    const double noRotation = 0.0;
    ObjectId valve;
    ObjectId pipe1;
    // Asks again until the valve stands on a suitable pipe; a null valve ends the run.
    for (;;) {
        valve = placeByUser(run, valveFile, valveLayer, valvePrompt, &noRotation);
        if (valve.isNull())
            return false;
        // The empty second medium keeps a pipe of the opposite medium from being accepted, though
        // a line without a flow or return medium still passes.
        pipe1 = findLineAtPoint(positionOf(valve), run.lines, valveMedium, CString());
        if (!pipe1.isNull())
            break;
        warn(inFlow ? "Dreiwege-Ventil muss in eine Vorlaufleitung eingesetzt werden."
                    : "Dreiwege-Ventil muss in eine Rücklaufleitung eingesetzt werden.");
        // Erases the misplaced valve before the next attempt and reads the lines again.
        run.undo();
        run.collectLines();
    }
    // A first alignment along the pipe alone, which gives P3 a provisional place for the next
    // prompt to start from. Once the second pipe is known, the valve is aligned again to face it.
    if (!alignBlockToLine(valve, pipe1))
        return false;
    ObjectId actuator;
    if (params.actuator) {
        actuator =
            placeAt(run, run.hydraulicsFolder + "H_MIXER_Motor.dwg", positionOf(valve), valveLayer);
        // The actuator copies the valve's placement and is not tied to it, so this is repeated
        // after the valve's second alignment.
        if (!actuator.isNull())
            (void)matchMotorToValve(actuator, valve);
    }

    // 5-8: the other pipe, shown from the valve's third port.
    GETSETVAR osmode("OSMODE", 5003, 0, 0);
    // Adds one bit to the object snap mode while the second pipe is being shown; it is cleared
    // again before the pump prompts.
    osmode.set(osmode.getInt() | 0x80);
    // A valve without a P3 starts the prompt from its own position.
    const Point3d base = connection(valve, "P3").value_or(positionOf(valve));
    ObjectId pipe2;
    Point3d shown;
    for (;;) {
        const auto point =
            askPoint(translate(inFlow ? "\nEinen Punkt auf der Rücklaufleitung zeigen: "
                                      : "\nEinen Punkt auf der Vorlaufleitung zeigen: "),
                     base);
        if (!point)
            return false;
        pipe2 = findLineAtPoint(*point, run.lines, otherMedium, CString());
        // A line without a flow or return medium can pass the search for both pipes, so showing
        // the valve's own pipe again is turned down here.
        if (!pipe2.isNull() && pipe2 != pipe1) {
            // The point itself is kept besides the pipe, because the line from P3 ends there.
            shown = *point;
            break;
        }
        warn(inFlow ? "Wählen Sie bitte eine Rücklaufleitung."
                    : "Wählen Sie bitte eine Vorlaufleitung.");
    }
    (void)alignBlockToLine(valve, pipe1, pipe2);
    if (!actuator.isNull())
        (void)matchMotorToValve(actuator, valve);
    CConnEngine* engine = CConnEngine::getInstance();
    const int returnBit = static_cast<int>(engine->getMediumType(run.returnKey.str()));
    const int flowBit = static_cast<int>(engine->getMediumType(run.flowKey.str()));
    // The third port's line reaches the other medium's pipe: the fittings join it there.
    if (threeWay)
        if (const auto p3 = connection(valve, "P3"))
            markMediaJoin(
                drawLine(run, *p3, shown,
                         layerOfLineWithMedium(pipe1, pipe2, mode <= 1 ? returnBit : flowBit)));
    osmode.set(osmode.getInt() & ~0x80);

    // 9-11: the first pump.
    const double pumpRotation = kQuarterTurn;
    // In mode 6 the null rotation leaves the angle to the user, and the pump is not aligned
    // afterwards. In the other modes the quarter turn is only a start that the alignment corrects.
    const ObjectId pump1 =
        placeByUser(run, run.symbolsFolder + "H_PUMP2.dwg", run.layerFor(run.flowKey),
                    pumpPrompt(mode, false), mode == 6 ? nullptr : &pumpRotation);
    if (pump1.isNull())
        return false;
    const ObjectId pumpPipe =
        findLineAtPoint(positionOf(pump1), run.lines, run.flowKey, run.returnKey);
    // The second pipe handed to the alignment is the one the pump does not stand on. In mode 2 the
    // pump goes before the valve and turns P1 towards it; in the other modes it turns P2 towards
    // it.
    if (mode != 6) {
        (void)alignBlockToLine(pump1, pumpPipe, pumpPipe == pipe1 ? pipe2 : pipe1);
        (void)turnPumpTowards(pump1, valve, mode == 2 ? 1 : 0);
    }
    if (threeWay) {
        // A mixing valve turns P2 towards the first pump, a distributing valve P1. Mode 3 swaps
        // the two: in the flow it has a distributing valve, so towards is 1 and 3 - 1 = 2 is
        // passed.
        const int towards = mixing ? 2 : 1;
        (void)mirrorValveTowards(valve, positionOf(pump1), mode == 3 ? 3 - towards : towards);
    }

    // 12: the optional second pump.
    ObjectId pump2;
    // In the other modes pump2 stays null, and the cutting at the end skips it.
    if (mode == 3 || mode == 5)
        pump2 = placeSecondPump(run, mode, valve, pipe1, pipe2).first;

    // 13: the bypass between the pipes, midway between valve and first pump.
    if (mode == 1 || mode == 3 || mode == 5) {
        // Both pipes are read before anything is cut into them, so their ends are still the
        // original ones.
        tLineSeg first;
        tLineSeg second;
        if (first.Read(pipe1) && second.Read(pipe2)) {
            const Point3d valveAt = positionOf(valve);
            const Point3d pumpAt = positionOf(pump1);
            // With the valve at (0,0), the pump at (100,0) and the pipes along y = 0 and y = 40,
            // middle is (50,0), a is (50,0), b is (50,40) and the centre of the bypass (50,20).
            const Point3d middle = valveAt + (pumpAt - valveAt) * 0.5;
            // Measured on the endless line, so the foot is found even where the pipe itself stops
            // short of it.
            const Point3d a = host::geom::Line3d(first.m_start, first.m_end).closestPointTo(middle);
            const Point3d b =
                host::geom::Line3d(second.m_start, second.m_end).closestPointTo(middle);
            // The bypass joins flow and return on purpose; both its pieces carry the mark,
            // whichever of them the valve in it leaves at the other medium.
            const ObjectId bypass =
                drawLine(run, a, b, layerOfLineWithMedium(pipe1, pipe2, returnBit));
            markMediaJoin(bypass);
            const Point3d centre = a + (b - a) * 0.5;
            ObjectId bypassValve;
            // Mode 1 can get a control valve in the bypass, modes 3 and 5 a non-return valve. With
            // the option off, bypassValve stays null and the bypass remains one line.
            if (mode == 1 && params.controlValve) {
                bypassValve = placeAt(run, run.symbolsFolder + "H_ControlValve.dwg", centre,
                                      run.layerFor(run.returnKey));
                if (!bypassValve.isNull())
                    (void)alignBlockToLine(bypassValve, bypass);
            } else if (mode != 1 && params.nonReturnValve) {
                bypassValve = placeAt(run, run.symbolsFolder + "H_731.dwg", centre,
                                      run.layerFor(run.returnKey));
                const auto p1 = connection(bypassValve, "P1");
                const auto p2 = connection(bypassValve, "P2");
                ObjectPtr<host::db::BlockReference> block(bypassValve);
                // A block that was not inserted, lacks one of its points or sits on a bypass of no
                // length gives no direction, so it is not turned.
                if (block && p1 && p2 && !p1->isEqualTo(*p2) && !a.isEqualTo(b)) {
                    // The normal is copied before the read access is closed, because the block is
                    // opened again for writing below.
                    const Vector3d n = block->normal();
                    block.close();
                    // From the flow pipe to the return pipe.
                    const Vector3d along = (inFlow ? b - a : a - b).normal();
                    // Runs from P2 to P1, so after the turn P1 lies on the side of the return
                    // pipe. With the valve in the flow, a at (50,0) and b at (50,40), along is
                    // (0,1).
                    const Vector3d from = (*p1 - *p2).normal();
                    host::geom::Matrix3d m;
                    // In both systems y is x turned by a quarter about the same normal, so the
                    // block is rotated about centre and not mirrored.
                    m.setToAlignCoordSys(centre, from, n.crossProduct(from), n, centre, along,
                                         Vector3d(along).rotateBy(kQuarterTurn, n), n);
                    ObjectPtr<host::db::BlockReference> turned(bypassValve,
                                                               host::db::OpenMode::ForWrite);
                    if (turned)
                        (void)turned->transformBy(m);
                }
            }
            if (!bypassValve.isNull() && !bypass.isNull()) {
                (void)tiltBlockToNormal(bypassValve, valve);
                ObjectId piece;
                // drawLine has already entered the bypass for the fittings; the piece split off is
                // a new line and needs its own mark and entry.
                if (engine->insertBlockIntoPipe(bypassValve, bypass, piece) && !piece.isNull()) {
                    markMediaJoin(piece);
                    run.fittingLines.push_back(piece);
                }
            }
        }
    }

    // 14-15: the blocks cut into their pipes, the tees placed.
    run.fittingLines.push_back(pipe1);
    run.fittingLines.push_back(pipe2);
    // pipe1 can be used directly, as nothing has been cut into it yet. The pumps need a fresh
    // search, since this cut may leave them standing on a different piece.
    cutInto(run, valve, pipe1, true);
    cutInto(run, pump1, pipeNowUnder(run, pump1, run.flowKey, run.returnKey), true);
    if (!pump2.isNull())
        cutInto(run, pump2, pipeNowUnder(run, pump2, run.flowKey, run.returnKey), true);
    // Comes last because the fittings work on the pieces that the cuts leave behind.
    placeTees(run);
    return true;
}

// Sets the separator on a first pipe, turns and scales it to reach a second one, adds one pump and
// an optional second, then cuts everything in. A separator that finds no pipe ends the run; there
// is no second attempt as for the valve in runCircuit. As there, the cuts come after the last step
// that can fail.
bool runSeparator(Run& run)
{
    const CString layer = run.layerFor("$OHNE$");
    const CString file = run.symbolsFolder + "H_HYD_WEICHE.dwg";
    const auto prompt = [](int n) {
        CString text;
        text.Format(translate("\n%i. Leitung für die hydraulische Weiche wählen: ").GetString(), n);
        return text;
    };
    const double noRotation = 0.0;
    const ObjectId separator = placeByUser(run, file, layer, prompt(1), &noRotation);
    if (separator.isNull())
        return false;
    const ObjectId pipe1 =
        findLineAtPoint(positionOf(separator), run.lines, run.flowKey, run.returnKey);
    if (!alignBlockToLine(separator, pipe1))
        return false;
    // Read after the alignment, so the next prompt starts from where P1 now lies.
    const auto p1 = connection(separator, "P1");
    if (!p1)
        return false;
    ObjectId pipe2;
    {
        GETSETVAR osmode("OSMODE", 5003, 0, 0);
        osmode.set(osmode.getInt() | 0x280);
        const auto point = askPoint(prompt(2), *p1);
        osmode.set(osmode.getInt() & ~0x280);
        if (!point)
            return false;
        // Prefers the return medium, the reverse of the first search, so the return pipe wins
        // where both media pass through the point shown.
        pipe2 = findLineAtPoint(*point, run.lines, run.returnKey, run.flowKey);
    }
    // The order matters: the alignment brings the P3 side round to the second pipe, and only then
    // does the scaling make it reach that pipe. The same pipe shown twice is refused first.
    if (pipe2 == pipe1 || !alignBlockToLine(separator, pipe1, pipe2) ||
        !stretchBlockToLine(separator, pipe2))
        return false;

    const double rotation = kQuarterTurn;
    const ObjectId pump1 = placeByUser(
        run, run.symbolsFolder + "H_PUMP2.dwg", run.layerFor(run.flowKey),
        translate("\nEine Pumpe in die Vorlaufleitung in Fließrichtung nach der hydraulischen "
                  "Weiche einfügen: "),
        &rotation);
    if (pump1.isNull())
        return false;
    const ObjectId pumpPipe =
        findLineAtPoint(positionOf(pump1), run.lines, run.flowKey, run.returnKey);
    (void)alignBlockToLine(pump1, pumpPipe, pumpPipe == pipe1 ? pipe2 : pipe1);
    (void)turnPumpTowards(pump1, separator, 0);
    // Mode 4 only selects the prompt, which asks for a pump before the separator. This pump turns
    // P1 towards the separator, the first one P2.
    const ObjectId pump2 = placeSecondPump(run, 4, separator, pipe1, pipe2).first;

    // The separator connects both pipes and is therefore cut into each of them. No pieces are
    // collected, because this procedure places no tees.
    cutInto(run, separator, pipe1, false);
    cutInto(run, separator, pipe2, false);
    cutInto(run, pump1, pipeNowUnder(run, pump1, run.flowKey, run.returnKey), false);
    if (!pump2.isNull())
        cutInto(run, pump2, pipeNowUnder(run, pump2, run.flowKey, run.returnKey), false);
    return true;
}

// Runs one of the two procedures with OSMODE at 544 and takes back what a failed run placed.
bool runWith(const tHydraulicsParams& params, bool separator)
{
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(544);
    Run run = startRun();
    run.insert.setAcadInsertMode(true);
    const bool done = separator ? runSeparator(run) : runCircuit(run, params);
    // Failure includes a prompt the user leaves, so the drawing does not keep half a circuit.
    if (!done)
        run.undo();
    return done;
}

} // namespace

// A leaf that is missing takes the default given here: mode and valve kind 0, the valve in the
// flow, and the actuator and both bypass valves switched on.
tHydraulicsParams readHydraulicsParams(const basekit::CNode& tree)
{
    tHydraulicsParams p;
    p.mode = tree.GetIntLeafValue(nullptr, "eHydMode", 0);
    p.valveKind = tree.GetIntLeafValue(nullptr, "eVentilType", 0);
    p.actuator = tree.GetIntLeafValue(nullptr, "bStellmotor", 1);
    p.inFlow = tree.GetIntLeafValue(nullptr, "bVorlauf", 1);
    p.nonReturnValve = tree.GetIntLeafValue(nullptr, "bRueckflVerh", 1);
    p.controlValve = tree.GetIntLeafValue(nullptr, "bKonstBeimDross", 1);
    return p;
}

// The same mode needs the opposite valve type in the other pipe: mode 1 in the flow mixes, in the
// return it distributes. Mode 1 in the return with valve kind 2 gives "H_DISTRVALVE_Hahn.dwg".
// runCircuit tests the start of this name, so a changed prefix has to be changed there too.
CString valveFileName(const tHydraulicsParams& params)
{
    const char* prefix = "H_CONTROLVALVE_";
    if (params.mode == 0 || params.mode == 1)
        prefix = params.inFlow ? "H_MIXERVALVE_" : "H_DISTRVALVE_";
    else if (params.mode == 2 || params.mode == 3)
        prefix = params.inFlow ? "H_DISTRVALVE_" : "H_MIXERVALVE_";
    const char* kind = params.valveKind == 1   ? "Ventil"
                       : params.valveKind == 2 ? "Hahn"
                                               : "Armatur";
    return CString(prefix) + kind + ".dwg";
}

CString pumpPrompt(int mode, bool second)
{
    const char* valve = mode == 5 || mode == 6 ? "Zweiwege-Ventil" : "Dreiwege-Ventil";
    // Names no valve, so this text has no placeholder to fill.
    if (mode == 6)
        return translate("\nEine Pumpe in die Vorlaufleitung einfügen: ");
    if (mode == 4) {
        CString text = translate(
            "\nEine Pumpe in die Vorlaufleitung in Fließrichtung vor der hydraulischen Weiche "
            "einfügen: ");
        // Mid(1) drops the line feed at the start of the text, and a new one goes in front of the
        // added word, so the whole prompt stays on one line.
        return "\n" + translate("Optional") + ": " + text.Mid(1);
    }
    // A second pump always goes before the valve; the first one does so only in mode 2.
    const bool before = second || mode == 2;
    CString text;
    text.Format(translate(before ? "\nEine Pumpe in die Vorlaufleitung in Fließrichtung vor dem "
                                   "%s einfügen: "
                                 : "\nEine Pumpe in die Vorlaufleitung in Fließrichtung nach dem "
                                   "%s einfügen: ")
                    .GetString(),
                valve);
    if (second)
        return "\n" + translate("Optional") + ": " + text.Mid(1);
    return text;
}

bool drawHydraulicCircuit(const tHydraulicsParams& params)
{
    return runWith(params, false);
}

bool drawHydraulicSeparator(const tHydraulicsParams& params)
{
    return runWith(params, true);
}

void hydraulicsCommand()
{
    // Held until the command returns, so it covers the dialog as well as the drawing.
    plantools::app::ModuleResourceGuard resources;
    std::unique_ptr<basekit::CNode> tree = planlib::CDlgHydraulics::Show(nullptr);
    // Without a tree from the dialog there is nothing to draw, and the drawing is left untouched.
    if (!tree)
        return;
    const tHydraulicsParams params = readHydraulicsParams(*tree);
    // Modes outside 0 to 6 draw nothing.
    if (params.mode == 4)
        (void)drawHydraulicSeparator(params);
    else if (params.mode >= 0 && params.mode <= 6)
        (void)drawHydraulicCircuit(params);
}

} // namespace Hydraulics
