// FmaBeschriften and FmaAktualisieren: FM labels placed by the framework's label manager and kept
// current.
#include "plantools/facility/FmLabels.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/FacilityLabels.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/FmDbUtils.h"

#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/DrawTextRefLine.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxDbObjects.h"
#include "platform/frame3d/tvxEntityPropsFor.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/tvxLabelJig.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LabelReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Plane.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <cctype>
#include <cmath>
#include <filesystem>

namespace plantools::facility {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Extents3d;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;

// The framework's tolerance for parallel directions.
host::geom::Tol frameworkTol()
{
    const double tol = frame3d::frameworkTolerance();
    return host::geom::Tol(tol, tol);
}

// The print language for the scope of a labelling command, the language before at its end,
// whichever way the command ends.
class PrintLanguageScope {
public:
    PrintLanguageScope()
    {
        CTranslationManager& manager = CTranslationManager::GetInstance();
        manager.SetLanguage(manager.GetActualPrintLanguage());
    }
    ~PrintLanguageScope() { CTranslationManager::GetInstance().ResetLanguage(); }
    PrintLanguageScope(const PrintLanguageScope&) = delete;
    PrintLanguageScope& operator=(const PrintLanguageScope&) = delete;
};

// cadhost shows the plan from above and has no viewports of its own: the view looks down the
// world z axis and the current viewport is none.
Vector3d currentViewDirection()
{
    return Vector3d::kZAxis;
}

ObjectId currentViewportId()
{
    return {};
}

// The label's directions from the object: the user's x axis in plan and the world z axis, as for
// every object that is no framework connected object (this drawing model has none). The label
// reads along the user's X axis, as a block placed with rotation 0 stands in the user's system.
void objectDirections(Vector3d& xDir, Vector3d& yDir)
{
    xDir = UserXInPlan();
    yDir = Vector3d::kZAxis;
}

bool fileExists(const CString& path)
{
    // The error code keeps a missing or unreadable path from throwing; it simply counts as not
    // there. A folder of that name does not count either.
    std::error_code ec;
    std::filesystem::path file(basekit::toSlashes(path).str());
    if (std::filesystem::is_regular_file(file, ec))
        return true;
    // A ".dwg" name is read as the ".dxf" beside it.
    file.replace_extension(".dxf");
    return std::filesystem::is_regular_file(file, ec);
}

// Callers test the result only against zero, so every other stored number means on.
int settingOn(TARVEXVARS* store, const char* key)
{
    // Undefined reads as on.
    return store ? store->getInt(key, 2) : 1;
}

} // namespace

// The code is as long as the run of K in the mask, with "TXT" as its first three characters. For
// "<KKKKKK>" e - s is 6, so three characters of the name follow: "Raum" gives "TXTRAU", and the
// shorter "ab" is filled up to "TXTABX". A mask without the field, or with fewer than four K,
// falls back to "TEXTE".
CString fmLabelLayerCode(const CString& labelName, int typeDependent, const CString& layerMask)
{
    if (!typeDependent)
        return "TEXTE";
    const std::string& mask = layerMask.str();
    const std::size_t s = mask.find("<K");
    if (s == std::string::npos)
        return "TEXTE";
    const std::size_t e = mask.find("K>", s);
    if (e == std::string::npos || e - s < 4)
        return "TEXTE";
    std::string code = "TXT";
    const std::string& name = labelName.str();
    for (std::size_t i = 0; i < e - s - 3; ++i)
        code += i < name.size()
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])))
                    : 'X';
    return CString(code);
}

// The part before the first underscore names the label: "Raum_Nr" gives the translated
// "Beschriftung" followed by "Raum". Without an underscore, or with one in first place, the code
// itself is the description.
CString fmLabelComponentDescription(const CString& code, const CString& labelName)
{
    const std::string& name = labelName.str();
    const std::size_t bar = name.find('_');
    if (bar == std::string::npos || bar == 0)
        return code;
    CString description;
    description.Format("%s %s", translate("Beschriftung").GetString(), name.substr(0, bar).c_str());
    return description;
}

// A component already there is left as it is. Labels that share a code, such as "TEXTE", therefore
// share the description made from whichever label name came first.
void fmEnsureLabelComponent(const CString& code, const CString& labelName,
                            host::db::Database* database)
{
    tvxKomponentenManager& manager = tvxKomponentenManager::instance();
    if (manager.getAtLayerkuerzel(code, database))
        return;
    tvxKomponenteRecord record;
    record.dictKey = code;
    record.layerKey = code;
    record.designation = fmLabelComponentDescription(code, labelName);
    record.colour = 256;
    (void)manager.appendRec(record, database);
}

// Snaps a view direction to a signed world axis within 60 degrees of it (cosine 0.5). The order of
// the tests decides ties: z comes first, so a view along (1, 0, 1), with 0.707 on both axes,
// counts as a view along z.
Vector3d fmViewAxis(const Vector3d& viewDir)
{
    const Vector3d v = viewDir.isZeroLength() ? Vector3d::kZAxis : viewDir.normal();
    if (v.dotProduct(Vector3d::kZAxis) >= 0.5)
        return Vector3d::kZAxis;
    if (v.dotProduct(-Vector3d::kZAxis) >= 0.5)
        return -Vector3d::kZAxis;
    if (v.dotProduct(Vector3d::kXAxis) > 0.5)
        return Vector3d::kXAxis;
    if (v.dotProduct(-Vector3d::kXAxis) > 0.5)
        return -Vector3d::kXAxis;
    if (v.dotProduct(Vector3d::kYAxis) > 0.5)
        return Vector3d::kYAxis;
    if (v.dotProduct(-Vector3d::kYAxis) > 0.5)
        return -Vector3d::kYAxis;
    // The largest component of a unit vector is at least 0.577, so an ordinary direction has
    // already matched one of the tests above.
    return Vector3d::kZAxis;
}

// Picks the corner of the box that lies furthest along the view direction. A component of zero
// takes the low side, so the plan view (0, 0, 1) gives low x, low y and high z.
Point3d fmCornerPoint(const Extents3d& extents, const Vector3d& viewDir)
{
    const Point3d& lo = extents.minPoint();
    const Point3d& hi = extents.maxPoint();
    return Point3d(viewDir.x > 0 ? hi.x : lo.x, viewDir.y > 0 ? hi.y : lo.y,
                   viewDir.z > 0 ? hi.z : lo.z);
}

// Adjusts both directions in place to suit the view. The steps build on each other: yDir is
// settled first, xDir is then flipped against the final yDir, and the parallel check comes last.
void fmCorrectOrientation(Vector3d& xDir, Vector3d& yDir, const Vector3d& viewDir,
                          const Vector3d& viewAxis, bool automatic)
{
    const host::geom::Tol tol = frameworkTol();
    // Automatic placement ignores the sign and turns only when yDir lies more than 60 degrees off
    // the view line. Interactive placement keeps the sign: in plan, a yDir of -z gives -1 and is
    // turned, while automatic placement leaves it.
    const bool turn =
        automatic ? std::fabs(viewDir.dotProduct(yDir)) < 0.5 : viewAxis.dotProduct(yDir) < 0.5;
    if (turn) {
        if (!xDir.isParallelTo(viewAxis, tol)) {
            // The double cross product is the part of viewAxis perpendicular to xDir, so yDir
            // moves towards the view while xDir stays. With xDir = x and viewAxis = y, x cross y
            // is z, and z cross x gives y. The result is shorter than one when xDir is not
            // perpendicular to the axis.
            yDir = xDir.crossProduct(viewAxis).crossProduct(xDir);
        } else if (std::fabs(viewDir.dotProduct(xDir)) > 0.75) {
            // Here xDir itself runs along the view and the product above would vanish, so yDir
            // takes over the axis and xDir gets a new direction across it.
            yDir = viewAxis;
            xDir = viewAxis.perpVector();
        } else {
            yDir = xDir.perpVector();
        }
    }
    // A negative product means that yDir cross xDir points away from the view direction; negating
    // xDir reverses it without touching yDir.
    if (yDir.crossProduct(xDir).dotProduct(viewDir) < 0)
        xDir = -xDir;
    // Two parallel directions span no plane, so yDir is replaced by a perpendicular of xDir.
    if (xDir.isParallelTo(yDir, tol))
        yDir = xDir.perpVector();
}

// The corner counts only through its position along yDir; the rest comes from the middle of the
// box. For a box from (0, 0, 0) to (10, 4, 2), corner (0, 0, 2) and yDir along z, the centre (5,
// 2, 1) moves to (5, 2, 2).
Point3d fmAutoLabelPoint(const Extents3d& extents, const Point3d& corner, const Vector3d& yDir)
{
    const Point3d& lo = extents.minPoint();
    const Point3d centre = lo + (extents.maxPoint() - lo) * 0.5;
    if (yDir.isZeroLength())
        return centre;
    return host::geom::Plane(corner, yDir).closestPointTo(centre);
}

FmClipState FmClipState::fromViewport(const Vector3d& viewDir, const Point3d& target, bool frontOn,
                                      double frontDistance, bool backOn, double backDistance,
                                      double unit)
{
    FmClipState state;
    state.front = frontOn;
    state.back = backOn;
    state.viewDir = viewDir;
    if (!frontOn && !backOn)
        return state;
    const Vector3d d = viewDir.isZeroLength() ? Vector3d::kZAxis : viewDir.normal();
    // Each plane lies one unit short of its distance, measured from the target along the view
    // direction: distance 100 and unit 1 give 99. Both origins are computed even when one plane is
    // on; clip() picks by the flags.
    state.frontOrigin = target + d * (frontDistance - unit);
    state.backOrigin = target + d * (backDistance - unit);
    return state;
}

// Moves a point along the view direction onto the clipping plane, whichever side it was on, so it
// keeps its place on the screen. With a front plane at z = 99 and a view along z, (3, 4, 120) and
// (3, 4, 5) both become (3, 4, 99). The front plane wins when both are on, and a point that cannot
// be projected stays where it is.
Point3d FmClipState::clip(const Point3d& p) const
{
    if (!front && !back)
        return p;
    const host::geom::Plane plane =
        front ? host::geom::Plane(frontOrigin, viewDir) : host::geom::Plane(backOrigin, -viewDir);
    if (const std::optional<Point3d> moved = plane.projectAlong(p, viewDir))
        return *moved;
    return p;
}

// The user's folder is searched before the standard one, so a user's own drawing replaces the
// shipped one. The result keeps the ".dwg" name even when only the ".dxf" was found, and it may
// name a file that does not exist; it is empty when neither folder is known.
CString fmLabelDrawingPath(const CString& labelName)
{
    CString own;
    plantools::app::CApp* app = plantools::app::application();
    for (const CString& folder : {app ? app->getUserDataFolder() : CString(),
                                  app ? app->getStandardDataFolder() : CString()}) {
        if (folder.IsEmpty())
            continue;
        const CString path =
            CLocalizer::GetLocalizedFile(folder + "Labels\\FM\\" + labelName + ".dwg", 0);
        // Not found anywhere: named where the labels ship, the installation's data folder.
        own = path;
        if (fileExists(path))
            return path;
    }
    return own;
}

// Handles each object on its own: one that cannot be labelled is passed over and the rest still
// get their labels. The result counts only labels actually created.
int fmPlaceLabelsAutomatically(const FmLabelRun& run, const std::vector<ObjectId>& ids,
                               ObjectId viewport, const Vector3d& viewDir)
{
    tvxLabelManager& labels = tvxLabelManager::instance();
    const Vector3d viewAxis = fmViewAxis(viewDir);
    int made = 0;
    for (ObjectId id : ids) {
        std::vector<ObjectId> existing;
        // An object that already has a label of this group in the viewport is left alone, so
        // running the command again adds only what is missing.
        if (labels.getLabelsFor(existing, run.group, id, viewport) > 0)
            continue;
        const CString code = fmLabelLayerCode(run.labelName, run.typeDependent, run.layerMask);
        tvxEntityProps props;
        Extents3d extents;
        Extents3d userBox; // in the user's system
        const host::geom::Matrix3d& toWorld = host::editor::editor().ucs();
        const host::geom::Matrix3d toUser = toWorld.inverse().value_or(host::geom::Matrix3d());
        {
            // The entity is open only within this block, which copies out the boxes; the later
            // calls work from the id. Labels are excluded so that a selection containing them does
            // not produce labels of labels.
            ObjectPtr<host::db::Entity> entity(id);
            if (!entity.ok() || entity->isErased() ||
                dynamic_cast<const host::db::LabelReference*>(entity.get()))
                continue;
            const tvx::Result<Extents3d> box = entity->getGeomExtents();
            if (!box || box->isEmpty())
                continue;
            extents = *box;
            // A block reference can be measured directly in the user's system, which gives a
            // tighter box than turning its world box.
            if (const auto* reference = dynamic_cast<const host::db::BlockReference*>(entity.get()))
                if (const auto own = reference->geomExtentsBestFit(toUser))
                    userBox = *own;
            fmEnsureLabelComponent(code, run.labelName, entity->database());
        }
        frame3d::getEntityPropsFor(props, id, code);
        tvxLabelVars vars;
        // The result is not tested here, so a label is made even if the fill reports failure;
        // placeInteractively skips such an object.
        labels.fillVariablesFrom(vars, id);
        Vector3d xDir;
        Vector3d yDir;
        objectDirections(xDir, yDir);
        fmCorrectOrientation(xDir, yDir, viewDir, viewAxis, true);
        // The object's box is taken in the user's system, the label's place on it then put into
        // the world: the label sits on the object as the user sees it, wherever that system is
        // turned (a world box turned with the object grows and moves its middle).
        if (userBox.isEmpty()) {
            // Turning a box encloses its turned corners: a square of 10 turned by 45 degrees
            // becomes one of about 14.1.
            userBox = extents;
            userBox.transformBy(toUser);
        }
        // The view direction and yDir must be brought into the user's system too, because the box
        // they are combined with is measured there. Only the finished point goes back to the
        // world.
        const Point3d corner = fmCornerPoint(userBox, viewDir.transformedBy(toUser));
        const Point3d at =
            fmAutoLabelPoint(userBox, corner, yDir.transformedBy(toUser)).transformedBy(toWorld);
        if (!labels
                 .createLabel(run.group, run.options, run.block, id, at, at, xDir, yDir, vars,
                              viewport, props, -1)
                 .isNull())
            ++made;
    }
    return made;
}

// The ids may be of any kind: whatever does not open as a label is skipped, so a selection of the
// whole drawing can be passed in. A label counts as refreshed once its object supplied variables,
// whether or not a text changed.
int fmRefreshLabels(const std::vector<ObjectId>& ids)
{
    int refreshed = 0;
    for (ObjectId id : ids) {
        ObjectPtr<tvxDbLabel> label(id, OpenMode::ForWrite);
        if (!label.ok() || label->isErased())
            continue;
        tvxLabelVars vars;
        if (!tvxLabelManager::instance().fillVariablesFrom(vars, label->labelledObject()))
            continue;
        // Only variables the object supplies are written; others on the label keep their text.
        for (const auto& [name, value] : vars)
            label->setVar(name.str(), value.str());
        ++refreshed;
    }
    return refreshed;
}

// Works in two passes: the first reads the records only to learn the keys, the second fetches the
// values by id, with references resolved. An object that cannot be opened or carries no FM data
// gives an empty result.
tvxLabelVars fmLabelValues(ObjectId object)
{
    tvxLabelVars vars;
    CFMAttributList list;
    CString group;
    {
        ObjectPtr<host::db::DbObject> open(object);
        if (!open.ok() || !CFmDbUtils::readFmAttribDataFromEntity(open.get(), list, group))
            return vars;
    }
    std::vector<CString> keys;
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        const CFMAttributDefinition* record = list.GetNext(pos);
        if (!record->key.IsEmpty())
            keys.push_back(record->key);
    }
    const std::vector<CString> values = CFmDbUtils::readFmValuesFromEntity(object, keys);
    // The values are empty when the object has no FM data, hence the second bound. A key written
    // as a reference loses its brackets: "<Raum>" becomes the variable "Raum".
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        vars.emplace_back(fmReferenceName(keys[i]), values[i]);
    return vars;
}

void installFacilityLabels()
{
    // The application side reaches the values through this function pointer, so fmLabelValues must
    // keep the signature expected there.
    plantools::app::setFacilityValuesSource(&fmLabelValues);
}

namespace {

void placeAutomatically(const FmLabelRun& base, const CString& language)
{
    FmLabelRun run = base;
    CString blockName;
    // The language is part of the block name, so each print language gets its own definition:
    // "Raum" with "de" gives "FM_Raum_de". The interactive mode uses the prefix "FMA_" and so
    // keeps separate blocks.
    blockName.Format("FM_%s_%s", run.labelName.GetString(), language.GetString());
    run.block = BlockDefLoad(fmLabelDrawingPath(run.labelName), blockName);
    if (run.block.isNull())
        return;
    // The selection is asked for only after the block has loaded, so nobody picks objects for a
    // label that cannot be placed.
    const std::vector<ObjectId> ids = plantools::app::selectObjectIds(nullptr, nullptr);
    if (ids.empty())
        return;
    fmPlaceLabelsAutomatically(run, ids, currentViewportId(), currentViewDirection());
}

void placeInteractively(const FmLabelRun& base, const CString& language)
{
    FmLabelRun run = base;
    const CString path = fmLabelDrawingPath(run.labelName);
    CString blockName;
    blockName.Format("FMA_%s_%s", run.labelName.GetString(), language.GetString());
    run.block = BlockDefLoad(path, blockName);
    if (run.block.isNull()) {
        // The jig cannot place a label without its block.
        CString message;
        message.Format(translate("Die Beschriftungszeichnung %s wurde nicht gefunden.").GetString(),
                       plantools::app::pathAsOnDisk(path.str()).c_str());
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const Vector3d viewDir = currentViewDirection();
    const Vector3d viewAxis = fmViewAxis(viewDir);
    // cadhost's view has no clipping planes.
    const FmClipState clip;
    const CString prompt = translate("\nZu beschriftendes Bauteil wählen: ");
    for (;;) {
        host::db::ads_name picked = {0, 0};
        host::db::ads_point pickPoint = {0, 0, 0};
        // Any answer other than a successful pick ends the command; the continue statements
        // further down only drop the current object and ask for the next.
        if (host::editor::acedEntSel(prompt.GetString(), picked, pickPoint) != host::db::RTNORM)
            break;
        ObjectId id;
        if (host::db::acdbGetObjectId(id, picked) != 0 || id.isNull())
            continue;
        host::db::ads_point snapped = {pickPoint[0], pickPoint[1], pickPoint[2]};
        // The label should point at the object itself, so the pick is moved to the nearest point
        // on it. If the snap fails, all three coordinates are set back to the raw pick.
        if (host::editor::acedOsnap(pickPoint, "_NEA", snapped) != host::db::RTNORM) {
            snapped[0] = pickPoint[0];
            snapped[1] = pickPoint[1];
            snapped[2] = pickPoint[2];
        }
        // Pick and snap both work in the user's system, so the conversion must follow them and
        // must happen exactly once, before the point meets the world extents.
        plantools::app::ucsToWcs(snapped);
        const Point3d pick = clip.clip(Point3d(snapped[0], snapped[1], snapped[2]));

        const CString code = fmLabelLayerCode(run.labelName, run.typeDependent, run.layerMask);
        tvxEntityProps props;
        Point3d corner;
        {
            ObjectPtr<host::db::Entity> entity(id);
            if (!entity.ok())
                continue;
            const tvx::Result<Extents3d> box = entity->getGeomExtents();
            if (!box || box->isEmpty())
                continue;
            corner = clip.clip(fmCornerPoint(*box, viewDir));
            fmEnsureLabelComponent(code, run.labelName, entity->database());
        }
        frame3d::getEntityPropsFor(props, id, code);
        tvxLabelVars vars;
        if (!tvxLabelManager::instance().fillVariablesFrom(vars, id))
            continue;
        Vector3d xDir;
        Vector3d yDir;
        objectDirections(xDir, yDir);
        // False selects the signed test against the view axis, as a user places this label by
        // hand.
        fmCorrectOrientation(xDir, yDir, viewDir, viewAxis, false);
        tvxLabelJig jig(run.group, run.options, vars, run.block, id, props, pick, corner, xDir,
                        yDir, 1.0, -1);
        jig.setOptions(1, 0, CString());
        jig.doIt();
    }
}

} // namespace

// Gathers the settings into one run and hands it to one of the two placement modes. Undefined
// settings count as on, so an empty store leads to automatic placement with the option bits 1, 4
// and 8 all set.
void fmaBeschriftenCommand()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    FmLabelRun run;
    if (settingOn(store, "LABEL_BEZUGSLINIE"))
        run.options |= 1;
    if (settingOn(store, "LABEL_AUTOPOSITION"))
        run.options |= 4;
    if (settingOn(store, "LABEL_3DORIENTATION"))
        run.options |= 8;
    run.labelName = store ? store->getString("FMA_LABEL_NAME", 2, CString()) : CString();
    run.typeDependent = settingOn(store, "LABEL_KOMP_TYPE_DEPENDENT");
    run.layerMask = store ? store->getString("FR3D_LAYERMASKE", 2, CString()) : CString();
    // The label name is part of the group, so one object can carry labels of several names, and
    // the check for existing labels sees only those of the same name.
    run.group = CString(plantools::app::kFacilityLabelGroup) + "_" + run.labelName;
    // The object must live until placement is done, since its destructor puts the previous
    // language back.
    PrintLanguageScope printLanguage;
    const CString language = CTranslationManager::GetInstance().GetActualPrintLanguage();
    if (settingOn(store, "LABEL_AUTO"))
        placeAutomatically(run, language);
    else
        placeInteractively(run, language);
}

void fmaAktualisierenCommand()
{
    // "_X" selects the whole drawing without asking; fmRefreshLabels then sorts out the labels.
    if (fmRefreshLabels(plantools::app::selectObjectIds("_X", nullptr)) == 0)
        host::editor::acutPrintf(
            "\n%s\n", translate("Die Zeichnung hat keine FM-Beschriftungen: nichts aktualisiert.")
                          .GetString());
}

} // namespace plantools::facility
