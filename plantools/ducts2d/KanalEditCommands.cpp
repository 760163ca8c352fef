// HOLEANFANG, HOLEANSCHLUSS and EINBAUTEILEDIT: a new run end given by the user, a run end and
// size taken from a duct end or net component in the drawing, and an inline part edited in place.
#include "plantools/app/PipeEnvironment.h"
#include "plantools/ducts2d/CDlgKanalEinbauteile.h"
#include "plantools/ducts2d/Kanal2dRun.h"
#include "plantools/ducts2d/KanalCommand.h"
#include "plantools/ducts2d/internal/ElementDrawing.h"
#include "plantools/ducts2d/internal/FittingFrame.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Group.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <strings.h>

using host::db::ObjectId;
using host::editor::PromptStatus;
using host::geom::Point3d;
using Kanal2d::internal::ductSetting;
using Kanal2d::internal::planeHeading;
using Kanal2d::internal::polarPoint;
namespace pp = plantools::pipes2d;

namespace {

constexpr double kEditPi = std::numbers::pi;

void writeSize(const char* key, double value)
{
    if (TARVEXVARS* store = pp::pipeSettings())
        store->set(key, value, 2);
}

void writeSwitch(const char* key, int value)
{
    if (TARVEXVARS* store = pp::pipeSettings())
        store->set(key, value, 2);
}

// A size as the palette shows it with that many decimals and takes it back.
double withDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, std::clamp(decimals, 0, 9));
    return std::round(value * scale) / scale;
}

// Where the size of a connection came from.
enum class SizeSource { None, Component, Element };

// What the entities at the pick give: the size and its source, the run end of a duct element,
// the shortest line as the candidate run end, and the layer of the last line read.
struct ConnectionFound {
    SizeSource source = SizeSource::None;
    double width = 0.0, height = 0.0;
    bool knownForm = true;
    Point3d runEnd;
    double runHeading = 0.0;
    bool lineFound = false;
    Point3d candidateEnd;
    double candidateHeading = 0.0;
    double candidateWidth = 0.0;
    CString layer;
};

void readNetComponent(ObjectId id, ConnectionFound& found)
{
    host::db::ads_name name{};
    if (host::db::acdbGetAdsName(name, id) != 0)
        return;
    Kanal2d::CNetzbauteil part(name);
    if (!part.load())
        return;
    switch (part.form) {
    case 0:
        found.width = part.size1 > 0 ? part.size1 : part.size2;
        found.height = 0.0;
        break;
    case 1:
    case 2:
        found.width = part.size1;
        found.height = part.size2;
        break;
    default:
        found.knownForm = false;
        found.width = found.height = -1.0;
        break;
    }
    found.source = SizeSource::Component;
}

void readConnectionLine(ObjectId id, double unit, ConnectionFound& found)
{
    host::db::ObjectPtr<host::db::Line> line(id);
    if (!line || line->isErased())
        return;
    auto& ed = host::editor::editor();
    const Point3d a = ed.worldToUcs(line->start());
    const Point3d b = ed.worldToUcs(line->end());
    found.layer = CString(line->layer());
    const double length = a.distanceTo(b);
    const Point3d middle = Kanal2d::internal::middleOf(a, b);
    const double across = planeHeading(a, b) + kEditPi / 2;
    if (!found.lineFound || length < found.candidateWidth) {
        found.candidateEnd = middle;
        found.candidateHeading = across;
        found.candidateWidth = length;
        found.lineFound = true;
    }
    if (found.source == SizeSource::Component)
        return;
    const host::db::ResultBuffer data = line->xData("TARVEX");
    const bool element = std::any_of(
        data.begin(), data.end(), [](const host::db::TypedValue& tv) { return tv.code() == 1070; });
    if (!element)
        return;
    found.runEnd = middle;
    found.runHeading = across;
    for (const host::db::TypedValue& tv : data) {
        if (tv.code() == 1040)
            found.height = tv.asDouble();
        else if (tv.code() == 1041 || tv.code() == 1042)
            found.width = tv.asDouble();
    }
    // A duct drawn in a metre drawing may hold its sizes in metres: both become millimetres.
    if (unit == 0.001) {
        if (std::fabs(found.width) < 1)
            found.width /= unit;
        if (std::fabs(found.height) < 1)
            found.height /= unit;
    }
    found.source = SizeSource::Element;
}

// "Drehen Ja/<Nein>": true for Ja, false for Nein or Enter, none when cancelled.
std::optional<bool> askTurn()
{
    auto& ed = host::editor::editor();
    TvxKeyWordManager keywords;
    keywords.init(CString(pp::pipeTranslate("\nDrehen Ja/<Nein>: |CMD|<Ja|Ja><Nein|Nein>")));
    ed.initGet(0, keywords.getKeyWordList().str());
    const auto answer = ed.getKword(keywords.getPrompt().str());
    if (answer.status == PromptStatus::None)
        return false;
    if (!answer.ok() && answer.status != PromptStatus::Keyword)
        return std::nullopt;
    const CString internal = keywords.getInternalKeyWord(CString(answer.value));
    if (internal.IsEmpty())
        return std::nullopt;
    return internal == "Ja";
}

ObjectId firstLineOf(ObjectId groupId)
{
    host::db::ObjectPtr<host::db::Group> group(groupId);
    if (!group)
        return {};
    for (ObjectId id : group->allEntityIds())
        if (host::db::ObjectPtr<host::db::Line> line(id); line && !line->isErased())
            return id;
    return {};
}

double roundedTo(double value, double scale)
{
    return std::floor(value * scale + 0.5) / scale;
}

} // namespace

namespace plantools::ducts2d {

void holeAnfangCommand()
{
    auto& ed = host::editor::editor();
    Kanal2d::tDrawing drawing;
    Kanal2d::loadDrawingState(drawing);
    drawing.finishRun();
    const auto point = ed.getPoint(pp::pipeTranslate("\nAnfangspunkt: "));
    if (!point.ok())
        return;
    const auto angle = ed.getAngle(pp::pipeTranslate("\nWinkel: "), point.value);
    if (!angle.ok())
        return;
    drawing.lastPoint = point.value;
    drawing.heading = angle.value;
    (void)Kanal2d::saveDrawingState(drawing);
    writeSwitch("KANAL2D_EINBAUEN", 0);
    DesktopUtils::UpdateData("DlgKanal", 0);
    // After the saving: the stored state holds no arrow.
    drawing.showDirection();
}

void holeAnschlussCommand()
{
    auto& ed = host::editor::editor();
    GETSETVAR pickstyle("PICKSTYLE", host::db::RTSHORT);
    pickstyle.set(0);
    Kanal2d::tDrawing drawing;
    Kanal2d::loadDrawingState(drawing);
    const int decimals = ductSetting("NACHKOMMASTELLEN", 0);
    const double unit = ductSetting("ZEICHNUNGSEINHEIT", 1.0);

    ObjectId picked;
    Point3d point;
    if (!Kanal2d::internal::pickDuctEntity("\nAnschluss: ", picked, point))
        return;
    ConnectionFound found;
    // The connection is read on the picked duct's storey only.
    for (ObjectId id : Kanal2d::internal::ductEntitiesAt(ed.ucsToWorld(point),
                                                         shared::storeys::storeyOf(picked))) {
        readNetComponent(id, found);
        readConnectionLine(id, unit, found);
    }
    // A component of a form without sizes gives nothing to connect to.
    if (found.source == SizeSource::Component && !found.knownForm)
        return;
    double width = found.width;
    const double height = found.height;
    if (found.source == SizeSource::Element) {
        drawing.lastPoint = found.runEnd;
        drawing.heading = found.runHeading;
    }
    if (width < 0) {
        width = -width;
        drawing.heading += kEditPi;
    }
    if (width == 0 && !found.lineFound)
        return;

    if (!found.layer.IsEmpty()) {
        (void)tvxFrameworkManager::instance().setActSettingsFromLayername(found.layer);
        (void)tvxFrameworkManager::instance().setLayerFromActSettings();
        DesktopUtils::UpdateData("SelectMedien", 0);
    }
    // What the user typed on the palette is kept first; the sizes found are written into the
    // settings directly, whether the palette is open or not, and the palette shows them.
    DesktopUtils::UpdateData("DlgKanal", 1);
    if (found.source == SizeSource::None) {
        drawing.lastPoint = found.candidateEnd;
        drawing.heading = found.candidateHeading;
        writeSize("KANAL2D_BREITE", withDecimals(found.candidateWidth, decimals));
    } else if (height == 0) {
        writeSize("KANAL2D_DURCHMESSER", withDecimals(width, decimals));
    } else {
        writeSize("KANAL2D_BREITE", withDecimals(width, decimals));
        writeSize("KANAL2D_HOEHE", withDecimals(height, decimals));
    }
    writeSwitch("KANAL2D_EINBAUEN", 0);
    if (found.source != SizeSource::None)
        writeSwitch("KANAL2D_TYP", height <= 0 ? 1 : 0);
    DesktopUtils::UpdateData("DlgKanal", 0);
    // A net component gives the size only: the run end stays.
    if (found.source == SizeSource::Component)
        return;

    const double offset = ductSetting("KANAL2D_VERSATZ", 0.0) * unit;
    drawing.lastPoint = polarPoint(drawing.lastPoint, drawing.heading + kEditPi / 2, offset);
    drawing.showDirection();
    drawing.tradeKey = frame3d::tvxGewerkeManager::instance().getActDictkuerzel();
    drawing.mediumKey = tvxMedienManager::instance().getActDictkuerzel();
    (void)Kanal2d::saveDrawingState(drawing);

    const auto turn = askTurn();
    if (!turn)
        return;
    if (*turn) {
        drawing.heading += kEditPi;
        drawing.lastPoint =
            polarPoint(drawing.lastPoint, drawing.heading + kEditPi / 2, 2 * offset);
    }
    drawing.showDirection();
    (void)Kanal2d::saveDrawingState(drawing);
}

void einbauteilEditCommand()
{
    const double unit = ductSetting("ZEICHNUNGSEINHEIT", 1.0);
    ObjectId picked;
    Point3d point;
    if (!Kanal2d::internal::pickDuctEntity("\nEinbauteil wählen: ", picked, point))
        return;

    Kanal2d::tRun run;
    run.pieceLength = ductSetting("KANAL2D_SCHUSSLAENGE", run.pieceLength);
    run.transitionLength = ductSetting("KANAL2D_UEBERGANGSLAENGE", 500.0);
    run.textHeight = ductSetting("KANAL2D_TEXTHOEHE", 2.5);
    run.textColour = Kanal2d::internal::ductTextColour(run.textHeight);
    run.axisColour = ductSetting("COLOR_ACHSEN", run.axisColour);
    run.axisLinetype = ductSetting("LTYP_ACHSEN", run.axisLinetype);

    std::string partFile;
    int code = 0;
    double size = 0.0, height = 0.0, reduced = 0.0, housing = 0.0;
    Point3d a, b;
    if (!run.readPart(picked, partFile, code, size, height, a, b, &reduced, &housing)) {
        AfxMessageBox(pp::pipeTranslate("Kein Einbauteil gewählt!").c_str(), MB_ICONEXCLAMATION);
        return;
    }
    size = roundedTo(size, 100);
    const bool round = code == 299;
    Kanal2d::tFittingParams params;
    auto& v = params.values;
    params.partFile = CString(partFile);
    v[0] = roundedTo(a.distanceTo(b) / unit, 1e5);
    if (round) {
        params.labels = "l:d:l1:d1";
        // The part's own reduced ends and housing, so that an edit of one value keeps the rest
        // of its outline.
        v[1] = size;
        v[2] = roundedTo(reduced, 1e5);
        v[3] = roundedTo(housing, 1e5);
    } else {
        params.labels = "l:a:b";
        v[1] = height;
        v[2] = size;
    }
    run.isRound = round ? 1 : 0;
    const Kanal2d::tFittingParams before = params;
    // The part's ends are read in the world, the place it goes back to is given in the user's
    // coordinates: on a storey above or below the floor those stand apart in height.
    const Point3d centre =
        host::editor::editor().worldToUcs(polarPoint(a, planeHeading(a, b), v[0] * unit / 2));

    CDlgKanalEinbauteile dialog(nullptr, &params);
    if (dialog.DoModal() != IDOK)
        return;
    bool changed = strcasecmp(params.partFile.GetString(), before.partFile.GetString()) != 0;
    for (int i = 0; i < (round ? 4 : 3); ++i)
        changed = changed || v[i] != before.values[i];
    if (!changed)
        return;

    const ObjectId straight = run.removePart(point, picked);
    if (straight.isNull())
        return;
    const int wasRound = run.isRound;
    run.partOrientation = dialog.m_rotate180;
    run.partOption2 = dialog.m_scaleToFull;
    auto insert = [&](const Kanal2d::tFittingParams& part) {
        const auto& values = part.values;
        run.partLength = values[0];
        if (round) {
            run.isRound = 1;
            run.width1 = values[1];
            run.height1 = values[2];
            run.height2 = values[3];
        } else {
            run.isRound = 0;
            run.height1 = values[1];
            run.width1 = values[2];
        }
        run.partBlockPath =
            CString(pp::pipeStandardDataFolder() + "Duct/Einbauteile/" + part.partFile.str());
        run.insertPart(point, firstLineOf(straight), centre);
        run.isRound = wasRound;
    };
    insert(params);
    // A part that does not fit (the user has been told) leaves the straight duct standing: the
    // part as it was goes back in its place rather than being lost.
    if (host::db::ObjectPtr<host::db::Group> left(straight); left && !left->isErased())
        insert(before);
    if (ductSetting("KANAL2D_FUELLEN", 0) && ductSetting("KANAL2D_REGENAUTO", 0))
        TarvexPasteToCommandLine("._regen\r", 0, 1);
}

} // namespace plantools::ducts2d
