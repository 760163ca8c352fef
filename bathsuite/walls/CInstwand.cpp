// The installation-wall base: the body's record, numbering, resolution of entities to walls, the
// parts of a wall and its deletion.
#include "bathsuite/walls/CInstwand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallBodies.h"
#include "bathsuite/walls/WallConstants.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/basekit/CNumString.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;

// The highest number of this many digits.
int highestNumberOfWidth(int width)
{
    // Width 2 gives 99. The guard stops before an int overflow, so widths of 9 and more stay at
    // 999999999, and a width of 0 or less gives 0.
    int highest = 0;
    for (int i = 0; i < width && highest < INT_MAX / 10; ++i)
        highest = highest * 10 + 9;
    return highest;
}

// In extended data the 1001 group names the application whose record follows, so both record
// builders put it first; 1005 holds an entity handle as text.
constexpr int kCodeAppName = 1001;
constexpr int kCodeHandle = 1005;
constexpr int kPlanningTypePart = 4;

bool claddingMacro(const CString& name, CString& value)
{
    // An answer of false leaves the value untouched, which tells the caller that the name is not
    // this macro's.
    if (name != kCladdingMacro)
        return false;
    // The setting is read when the macro is expanded, unlike the member claddingThickness, which
    // keeps the value from the wall's construction. A thickness of 12.5 becomes "12.50".
    value.Format("%.2f", getCladdingThickness());
    return true;
}

// Moves the cursor to the next item of the code after the current one; false at the end.
bool stepTo(RESBUFCLASS& buffer, int code)
{
    // The search moves on before it compares, so the current item never matches. Two calls with
    // the same code therefore reach two successive groups, as loadBase needs for the type and the
    // packed version.
    while (buffer.Next())
        if (buffer.CurrentCode() == code)
            return true;
    return false;
}

// The entities of a selection (by default "_X"); `selected` (when given) tells whether the host
// answered it.
std::vector<ObjectId> selectAll(const host::db::resbuf* filter, bool* selected = nullptr,
                                const char* mode = "_X", const double* corner1 = nullptr,
                                const double* corner2 = nullptr)
{
    std::vector<ObjectId> ids;
    host::db::ads_name ss{};
    const bool ok = host::editor::acedSSGet(mode, corner1, corner2, filter, ss) == host::db::RTNORM;
    if (selected)
        *selected = ok;
    // The result is empty both here and for a set without usable entities; a caller that must tell
    // the two apart passes `selected`.
    if (!ok)
        return ids;
    int length = 0;
    host::editor::acedSSLength(ss, &length);
    for (int i = 0; i < length; ++i) {
        host::db::ads_name name{};
        ObjectId id;
        // An entity whose name or id cannot be had is skipped, so the list can be shorter than the
        // set; the order of the set is kept.
        if (host::editor::acedSSName(ss, i, name) == host::db::RTNORM &&
            host::db::acdbGetObjectId(id, name) == 0)
            ids.push_back(id);
    }
    // The host keeps a selection set until it is freed and allows a limited number at a time. The
    // ids are copied by now and do not depend on it.
    host::editor::acedSSFree(ss);
    return ids;
}

int wallNumberFromName(const CString& text)
{
    // "Installationswand 12" gives 12; a text with another beginning or without digits after the
    // word gives -1.
    int number = -1;
    if (std::sscanf(text.GetString(), "Installationswand %d", &number) == 1)
        return number;
    return -1;
}

// The wall number the planning-type part of a body's layer gives, else the one stored with the
// body; -1 without one.
int wallNumberOf(ObjectId entityId, const CString& planningType)
{
    // The layer wins over the stored values, so a body moved to another wall's layer counts under
    // that wall's number even while its IW_ID still names the old one.
    if (const std::optional<int> number = wallNumberOfPlanningType(planningType))
        return *number;
    TARVEXVARS* store = app::vars();
    int id = 0;
    if (store->get("IW_ID", id, app::kSaveOnObject, entityId))
        return id;
    CString text;
    if (store->get("IW_NAME", text, app::kSaveOnObject, entityId)) {
        const int number = wallNumberFromName(text);
        if (number != -1) {
            // The number found in the name is stored as IW_ID, so the next lookup need not parse
            // the name. A lookup can thus write to the entity.
            store->make_set("IW_ID", number, app::kSaveOnObject, entityId);
            return number;
        }
    }
    return -1;
}

} // namespace

std::vector<ObjectId> selectOnLayers(const char* types, const CString& mask)
{
    // The -4 groups bracket the conditions: the type must match, and the layer (group 8) must
    // match the mask. The closing 0 ends the variable argument list and must stay last.
    host::db::resbuf* filter =
        host::db::acutBuildList(-4, "<AND", host::db::RTDXF0, types, -4, "<OR", 8, mask.GetString(),
                                -4, "OR>", -4, "AND>", 0);
    std::vector<ObjectId> ids = selectAll(filter);
    // The list belongs to the caller of acutBuildList, and the selection is finished with it here.
    host::db::acutRelRb(filter);
    return ids;
}

std::optional<int> wallNumberOfPlanningType(const CString& planningType)
{
    // The first character decides and atoi stops at the first non-digit: "07" gives 7, "12a" gives
    // 12, "A7" gives none. "00" gives the number 0, which is not the same as none.
    if (!planningType.IsEmpty() && planningType[0] >= '0' && planningType[0] <= '9')
        return std::atoi(planningType.GetString());
    return std::nullopt;
}

std::optional<int> wallNumberOfLayerName(const CString& layer)
{
    return wallNumberOfPlanningType(
        FrameworkHelpers::DecomposeLayerPartDKey(layer, kPlanningTypePart));
}

CString invalidWallText()
{
    return app::translate("Das ist keine gültige Installationswand.");
}

double getCladdingThickness()
{
    return app::vars()->getDouble("IW_VERKLEIDUNGSDICKE", app::kSaveAnyLevel, DBL_MAX);
}

CInstwand::CInstwand()
{
    // Thickness and drawing unit are taken once, here; a later change of the settings does not
    // reach a wall object that already exists.
    claddingThickness = getCladdingThickness();
    drawingUnit = app::vars()->getDouble(app::kDrawingUnitKey, app::kSaveDrawing, 1.0);
    CNumString::DefineMacro(kCladdingMacro, &claddingMacro);
}

CInstwand::~CInstwand() = default;

bool CInstwand::getSideAngle(const host::geom::Point3d& /*point*/, double& /*angle*/)
{
    return false;
}

bool CInstwand::getSideAxesAt(const host::geom::Point3d& /*point*/,
                              host::geom::Vector3d& /*direction*/, host::geom::Vector3d& /*normal*/,
                              host::geom::Vector3d& /*up*/)
{
    return false;
}

double CInstwand::getDepth()
{
    return 0.0;
}

double CInstwand::getHeightAt(const host::geom::Point3d& /*point*/, double /*size*/)
{
    return 0.0;
}

bool CInstwand::hasFlatTop()
{
    return false;
}

bool CInstwand::setHeight(double /*height*/)
{
    return false;
}

bool CInstwand::createLayout(host::db::ObjectId& /*layout*/)
{
    return false;
}

WallLayoutServices& wallLayoutServices()
{
    // The one instance is made at the first call and handed out by reference, so members filled in
    // by one caller are seen by later ones.
    static WallLayoutServices services;
    return services;
}

bool CInstwand::getFromDialog(CVorwandDlg* /*dialog*/)
{
    return false;
}

bool CInstwand::setToDialog(CVorwandDlg* /*dialog*/)
{
    return false;
}

bool CInstwand::load(int withNeighbours)
{
    // The base record comes first because it sets the wall's type, layer parts and number. If it
    // fails, no neighbours are searched.
    if (!loadBase())
        return false;
    return withNeighbours == 0 || connectNeighbours();
}

bool CInstwand::check()
{
    return false;
}

bool CInstwand::draw()
{
    return false;
}

bool CInstwand::connectNeighbours()
{
    return true;
}

bool readWallXData(ObjectId bodyId, RESBUFCLASS& xdata, int& type, bool quiet)
{
    // Emptied first so that a caller never sees groups of an earlier body when this one cannot be
    // opened.
    xdata.Empty();
    {
        // The inner scope closes the mesh before the record is examined and before a message box
        // can wait for the user with the entity open.
        host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(bodyId, host::db::OpenMode::ForRead);
        if (!mesh.ok())
            return false;
        xdata.FromResultBuffer(mesh->xData(app::kAppIwand));
    }
    xdata.Rewind();
    bool found = false;
    // The first text group alone decides: the loop ends at it whether or not it is the marker. A
    // marker further back in the record does not make the body a wall.
    for (; !xdata.AtEnd(); xdata.Next())
        if (xdata.CurrentCode() == kCodeText) {
            if (xdata.GetString() == kSystemMarker && xdata.NextIf(kCodeLong)) {
                // The cast keeps the sign of the low 16 bits: 0x00010003 gives type 3, and
                // 0x0000FFFF gives -1.
                type = static_cast<std::int16_t>(xdata.GetInt(0) & 0xFFFF);
                found = true;
            }
            break;
        }
    if (!found && !quiet)
        AfxMessageBox(invalidWallText().GetString(), MB_ICONEXCLAMATION);
    // The cursor returns to the start because loadBase steps through the same buffer from there.
    xdata.Rewind();
    return found;
}

int readWallType(ObjectId bodyId, bool quiet)
{
    RESBUFCLASS xdata;
    int type = -1;
    return readWallXData(bodyId, xdata, type, quiet) ? type : -1;
}

bool CInstwand::loadBase(ObjectId body, RESBUFCLASS& xdata)
{
    int type = -1;
    // Nothing of the wall has been changed yet, so a body without a valid record leaves the object
    // as it was. The call is quiet; messages are left to the callers.
    if (!readWallXData(body, xdata, type, true))
        return false;
    bodyId = body;
    wallType = type;
    // The cursor goes to the type group, then on to the version and flags.
    stepTo(xdata, kCodeLong);
    // The group holds the version in its high and the flags in its low 16 bits: 0x00020005 is
    // version 2 with flags 5. A record that ends after the type counts as version 0.
    if (stepTo(xdata, kCodeLong)) {
        const auto packed = static_cast<std::uint32_t>(xdata.GetInt(0));
        xdataFlags = static_cast<int>(packed & 0xFFFF);
        xdataVersion = static_cast<std::int16_t>(packed >> 16);
    } else {
        xdataVersion = 0;
    }
    // Records below the current version are not searched for the pre-assembly value or the legacy
    // texts; the value comes from a setting stored on the body and keeps its former state when
    // that is missing.
    if (xdataVersion < kXDataVersion) {
        int value = 0;
        if (app::vars()->get("IW_VORFERTIGUNG", value, app::kSaveOnObject, body))
            prefabricated = value;
    } else {
        // These three steps follow the order in which buildXData writes the groups. The cursor
        // only moves forward, so a new group must be added in both places at the same position.
        if (stepTo(xdata, kCodeShort))
            prefabricated = xdata.GetInt(0);
        if (stepTo(xdata, kCodeText)) {
            const CString text(xdata.GetString());
            if (!text.IsEmpty()) {
                // A text that does not parse still gives a default definition to work with, while
                // the text itself is kept so that buildXData can write it back unchanged.
                auto parsed = legacyDefinitionFromText(text);
                legacyDefinition =
                    std::make_unique<tIwLegacyDefinition>(parsed ? *parsed : tIwLegacyDefinition{});
                m_unparsedDefinition = parsed ? CString() : text;
            }
        }
        // This is the second text after the pre-assembly group. It is found by position, which is
        // why an empty definition must still be written as a group.
        if (stepTo(xdata, kCodeText)) {
            const CString text(xdata.GetString());
            if (!text.IsEmpty()) {
                auto parsed = legacyValuesFromText(text);
                legacyValues =
                    std::make_unique<tIwLegacyValues>(parsed ? *parsed : tIwLegacyValues{});
                m_unparsedValues = parsed ? CString() : text;
            }
        }
    }
    rebuildPartsXData();
    // One decomposition gives every part: each reads the drawing's layer part dictionaries,
    // which hold a planning type for every wall.
    LayerNameParts parts;
    (void)tvxFrameworkManager::instance().deComposeLayername(tvxLayerUtil::getLayername(body),
                                                             parts);
    storeyId = frame3d::partOf(parts, frame3d::LayerPart::Geschoss);
    systemId = frame3d::partOf(parts, frame3d::LayerPart::Anlage);
    planningTypeId = frame3d::partOf(parts, frame3d::LayerPart::Planart);
    // This must follow the decomposition, since the planning type is the first source of the
    // number.
    setNumber(wallNumberOf(body, planningTypeId));
    return true;
}

bool CInstwand::loadBase()
{
    RESBUFCLASS xdata;
    return loadBase(bodyId, xdata);
}

void CInstwand::rebuildPartsXData()
{
    // The record for parts consists of the application name and the body's handle. It carries no
    // value after the handle, so partRecordOf reads a mark of 0 from it.
    partsXData.Empty();
    partsXData.Add(kCodeAppName, app::kAppIwEinricht);
    partsXData.Add(kCodeHandle, handleStringFromObjId(bodyId).str());
}

void CInstwand::buildXData(RESBUFCLASS& buffer) const
{
    buffer.Add(kCodeAppName, app::kAppIwand);
    buffer.Add(kCodeText, kSystemMarker);
    buffer.Add(kCodeLong, wallType);
    // The current version is written, not the one that was read, so storing an older wall brings
    // its record up to date. Version 2 with flags 5 packs to 131077; the mask keeps higher flag
    // bits out of the version.
    const std::uint32_t packed = (static_cast<std::uint32_t>(kXDataVersion) << 16) |
                                 (static_cast<std::uint32_t>(xdataFlags) & 0xFFFF);
    buffer.Add(kCodeLong, static_cast<int>(packed));
    buffer.Add(kCodeShort, prefabricated);
    // The kept text takes precedence over the structure, because after a failed parse the
    // structure holds mere defaults that would overwrite the stored data.
    CString definition = m_unparsedDefinition;
    if (definition.IsEmpty() && legacyDefinition)
        definition = legacyDefinitionToText(*legacyDefinition);
    CString values = m_unparsedValues;
    if (values.IsEmpty() && legacyValues)
        values = legacyValuesToText(*legacyValues);
    buffer.Add(kCodeText, definition.str());
    buffer.Add(kCodeText, values.str());
}

bool CInstwand::setXData(const RESBUFCLASS& buffer)
{
    if (!XData::SetXData(bodyId, buffer))
        return false;
    // A wall without a number holds -1, which must not be stored: wallNumberOf would return any
    // IW_ID it finds as a valid number.
    if (wallNumber > 0)
        app::vars()->make_set("IW_ID", wallNumber, app::kSaveOnObject, bodyId);
    // The parts record names the body's handle, so it is built again from the current bodyId.
    rebuildPartsXData();
    return true;
}

bool CInstwand::loadFromBody(ObjectId body, int withNeighbours)
{
    bodyId = body;
    return load(withNeighbours);
}

bool CInstwand::storeXData()
{
    // buildXData appends, so it needs a fresh buffer; a reused one would carry the groups twice.
    RESBUFCLASS buffer;
    buildXData(buffer);
    return setXData(buffer);
}

void CInstwand::setNumber(int number)
{
    wallNumber = number;
    name.Format(app::translate("Installationswand %i").GetString(), number);
}

bool CInstwand::assignNewNumber()
{
    const int number = findFreeWallNumber();
    // The number is the wall's planning type in its layer names: one wider than the mask's part
    // would leave the wall on no layer of its own, and every later wall would get it again.
    const int width = FrameworkHelpers::GetMaxLayerKeyLength('P');
    // The length of the key counts, not the number's digits: with a width of 2, wall 99 fits and
    // 100 is refused with 99 as the limit. A width of 0 or less means no known limit and skips the
    // test.
    if (width > 0 && planningTypeKey(number).GetLength() > width) {
        CString text;
        text.Format(app::translate("Es kann keine weitere Installationswand angelegt werden: die "
                                   "Layernamen fassen nur Wandnummern bis %i.")
                        .GetString(),
                    highestNumberOfWidth(width));
        AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
        return false;
    }
    setNumber(number);
    return true;
}

int CInstwand::collectParts(const host::db::resbuf* filter, std::vector<ObjectId>& ids,
                            bool skipMarked)
{
    bool selected = false;
    const std::vector<ObjectId> candidates = selectAll(filter, &selected);
    if (!selected)
        return 0;
    // The link is compared as handle text. A wall without a body has an empty handle, and the test
    // below then lets no part through.
    const CString own = handleStringFromObjId(bodyId);
    int count = 0;
    for (ObjectId id : candidates) {
        CString handle;
        int mark = 0;
        if (own.IsEmpty() || !partRecordOf(id, handle, mark) || handle != own)
            continue;
        if (skipMarked && mark != 0)
            continue;
        ids.push_back(id);
        ++count;
    }
    return count;
}

CEcke* CInstwand::asEcke()
{
    // The conditional operator binds weaker than ||, so both types lead to the cast. An object
    // whose class does not agree with its type gives null.
    return wallType == 5 || wallType == 6 ? dynamic_cast<CEcke*>(this) : nullptr;
}

CVorwand* CInstwand::asVorwand()
{
    // A wall whose type still has its initial -1 gives null here, even when the object is a
    // CVorwand.
    return wallType >= 0 && wallType <= 4 ? dynamic_cast<CVorwand*>(this) : nullptr;
}

int getWallNumber(ObjectId entityId)
{
    const CString layer = tvxLayerUtil::getLayername(entityId);
    return wallNumberOf(entityId,
                        FrameworkHelpers::DecomposeLayerPartDKey(layer, kPlanningTypePart));
}

int lowestFreeNumber(std::vector<int> numbers)
{
    // Walls without a number arrive as -1 and would shift the positions compared below.
    std::erase_if(numbers, [](int n) { return n <= 0; });
    if (numbers.empty())
        return 1;
    std::sort(numbers.begin(), numbers.end());
    // The loop compares a number with its position, so duplicates must go: {1, 1, 1, 4} would
    // otherwise give 5 instead of 2.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] > static_cast<int>(i) + 1)
            return static_cast<int>(i) + 1;
    return numbers.back() + 1;
}

ObjectId getWallBodyId(ObjectId entityId)
{
    {
        host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(entityId, host::db::OpenMode::ForRead);
        // Being a mesh is enough here; whether it carries a wall record is settled later by
        // readWallType.
        if (mesh.ok())
            return entityId;
    }
    CString handle;
    int mark = 0;
    if (!partRecordOf(entityId, handle, mark))
        return {};
    const ObjectId body = objIdFromHandleString(handle);
    // The handle in a part's record can outlive its body or name something else, so it counts only
    // if it opens as a mesh.
    host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(body, host::db::OpenMode::ForRead);
    return mesh.ok() ? body : ObjectId();
}

std::unique_ptr<CInstwand> makeInstwandOfType(int type)
{
    if (type >= 0 && type <= 4)
        return std::make_unique<CVorwand>();
    if (type == 5 || type == 6)
        return std::make_unique<CEcke>();
    return nullptr;
}

std::unique_ptr<CInstwand> getInstwandFromEntity(ObjectId entityId, bool quiet, int withNeighbours)
{
    const ObjectId body = getWallBodyId(entityId);
    if (body.isNull())
        return nullptr;
    // An invalid record gives type -1, for which no object is made, so the one null test covers
    // both cases.
    std::unique_ptr<CInstwand> wall = makeInstwandOfType(readWallType(body, quiet));
    if (!wall)
        return nullptr;
    // load takes no body of its own; loadBase reads the one set here.
    wall->bodyId = body;
    if (!wall->load(withNeighbours))
        return nullptr;
    return wall;
}

int pickWallPart(const char* prompt, host::db::ads_name entity, host::db::ads_point point)
{
    // The filter accepts a body or a linked part and refuses other entities, using the same rule
    // that later resolves the pick to its body.
    return shared::storeys::entSel(prompt, entity, point, [](const host::db::Entity& part) {
        return !getWallBodyId(part.objectId()).isNull();
    });
}

namespace {

// Asks for a wall, notes the pick in LASTPOINT and gives the body of the picked wall or part;
// null when the pick ends otherwise, and (with the message) when it hits no wall.
ObjectId pickWallBody()
{
    host::db::ads_name picked{};
    host::db::ads_point point{};
    const CString prompt = app::translate("\nInstallationswand wählen: ");
    if (pickWallPart(prompt.GetString(), picked, point) != host::db::RTNORM)
        return {};
    GETSETVAR lastPoint("LASTPOINT", host::db::RT3DPOINT, 0, 0);
    // LASTPOINT is set before the entity is resolved, so it moves even when the pick turns out to
    // be no wall.
    lastPoint.set(host::geom::Point3d(point[0], point[1], point[2]));
    host::editor::acutPrintf("\n");
    ObjectId entity;
    if (host::db::acdbGetObjectId(entity, picked) != 0)
        return {};
    const ObjectId body = getWallBodyId(entity);
    // A pick of anything else than a wall or its part deserves the same answer as a bad body.
    if (body.isNull())
        AfxMessageBox(invalidWallText().GetString(), MB_ICONEXCLAMATION);
    return body;
}

// The picked wall as an object of its kind on its body, not loaded yet; null without one.
std::unique_ptr<CInstwand> pickWall()
{
    const ObjectId body = pickWallBody();
    if (body.isNull())
        return nullptr;
    // Not quiet: a picked mesh without a wall record passes getWallBodyId and gets its message
    // from here.
    std::unique_ptr<CInstwand> wall = makeInstwandOfType(readWallType(body, false));
    if (wall)
        wall->bodyId = body;
    return wall;
}

} // namespace

std::unique_ptr<CInstwand> selectInstwand(int withNeighbours)
{
    std::unique_ptr<CInstwand> wall = pickWall();
    if (wall)
        wall->load(withNeighbours);
    return wall;
}

std::unique_ptr<CInstwand> pickWallForDialog(CVorwandDlg* dialog)
{
    std::unique_ptr<CInstwand> wall = pickWall();
    if (!wall)
        return nullptr;
    const bool loaded = wall->load(1);
    if (wall->asVorwand() && !loaded) {
        AfxMessageBox(app::translate("Das ist keine Stavik-Installationswand.").GetString(),
                      MB_ICONEXCLAMATION);
        return nullptr;
    }
    // A corner wall goes to the dialog whatever its loading reported.
    wall->setToDialog(dialog);
    return wall;
}

std::vector<ObjectId> selectEntities(const host::db::resbuf* filter)
{
    return selectAll(filter);
}

std::vector<ObjectId> selectPrevious()
{
    return selectAll(nullptr, nullptr, "_P");
}

std::vector<ObjectId> selectCrossing(const host::db::resbuf* filter,
                                     const host::geom::Point3d& corner1,
                                     const host::geom::Point3d& corner2)
{
    // The host spans a crossing window in the user's system: the world box goes there as large
    // about the same middle, so that it catches what lies at that point under any system.
    const host::geom::Point3d middle = KoordtransWCS_UCS(corner1 + (corner2 - corner1) / 2.0);
    // Half sizes are absolute, so the corners may come in either order: (10, 5) and (4, 1) give a
    // middle of (7, 3) before the change of system and halves of 3 and 2.
    const double halfX = std::abs(corner2.x - corner1.x) / 2.0;
    const double halfY = std::abs(corner2.y - corner1.y) / 2.0;
    const double p1[3] = {middle.x - halfX, middle.y - halfY, middle.z};
    const double p2[3] = {middle.x + halfX, middle.y + halfY, middle.z};
    return selectAll(filter, nullptr, "_C", p1, p2);
}

bool partRecordOf(ObjectId entity, CString& handle, int& mark)
{
    RESBUFCLASS data;
    if (!XData::GetXData(entity, app::kAppIwEinricht, data))
        return false;
    for (; !data.AtEnd(); data.Next())
        if (data.CurrentCode() == kCodeHandle) {
            handle = CString(data.GetString());
            // The mark is the group right after the handle; a record that ends there counts as
            // unmarked.
            mark = data.Next() ? data.GetInt(0) : 0;
            return true;
        }
    return false;
}

bool relinkPart(ObjectId part, const CString& oldHandle, const CString& newHandle)
{
    RESBUFCLASS data;
    if (!XData::GetXData(part, app::kAppIwEinricht, data))
        return false;
    std::vector<cadkitdb::ResbufItem> items = data.Items();
    bool changed = false;
    for (auto& item : items) {
        // Items hold values of different types, so the text is fetched with get_if, which gives
        // null for a number instead of throwing.
        const auto* text = std::get_if<std::string>(&item.value);
        if (item.code == kCodeHandle && text != nullptr && CString(*text) == oldHandle) {
            // The item is replaced in place, so a mark after the handle keeps its position and
            // value.
            item = cadkitdb::ResbufItem{kCodeHandle, newHandle.str()};
            changed = true;
        }
    }
    // A record that does not name the old handle is not written, which lets relinkParts run over
    // the whole drawing and change linked entities alone.
    if (!changed)
        return false;
    data.SetItems(std::move(items));
    return XData::SetXData(part, data);
}

std::vector<ObjectId> linkedOtherParts(const CString& handle)
{
    std::vector<ObjectId> parts;
    for (ObjectId id : selectAll(nullptr)) {
        {
            host::db::ObjectPtr<host::db::BlockReference> reference(id);
            // Block references are left to the layer search in deleteInstwand, so the two searches
            // do not return the same part.
            if (reference.ok())
                continue;
        }
        CString partHandle;
        int mark = 0;
        if (partRecordOf(id, partHandle, mark) && partHandle == handle)
            parts.push_back(id);
    }
    return parts;
}

int relinkParts(ObjectId oldBody, ObjectId newBody)
{
    const CString oldHandle = handleStringFromObjId(oldBody);
    const CString newHandle = handleStringFromObjId(newBody);
    if (oldHandle.IsEmpty() || newHandle.IsEmpty())
        return 0;
    // Every entity linked to the body follows it, not only block references.
    const std::vector<ObjectId> references = selectAll(nullptr);
    int count = 0;
    for (ObjectId id : references)
        if (relinkPart(id, oldHandle, newHandle))
            ++count;
    return count;
}

int deleteInstwand(ObjectId bodyId)
{
    // The walls coupled with a pre-wall lose their coupling with it: with automatic rebuilding
    // their frames are built again once it is gone.
    std::vector<ObjectId> coupled;
    // The coupled bodies are collected before anything is erased, because they are found from the
    // loaded wall and its neighbours. When the setting is missing, INT_MAX differs from 2 and
    // nothing is rebuilt.
    if (app::vars()->getInt("AUTO_KOMPLETT", app::kSaveAnyLevel, INT_MAX) == 2)
        if (auto wall = getInstwandFromEntity(bodyId, true, 1))
            if (auto* preWall = dynamic_cast<CVorwand*>(wall.get()))
                coupled = preWall->coupledWallBodies();
    // Handle and linked parts are also gathered while the body still exists; the searches after
    // its erasure rely on the handle text alone.
    const CString handle = handleStringFromObjId(bodyId);
    // Linked parts that are no block references (lines, texts) go with the wall as well.
    const std::vector<ObjectId> others =
        handle.IsEmpty() ? std::vector<ObjectId>{} : linkedOtherParts(handle);
    ElementLoeschen(bodyId);
    for (ObjectId id : others)
        ElementLoeschen(id);
    if (handle.IsEmpty())
        return 1;
    const struct {
        const char* trade;
        const char* component;
    } kPartLayers[] = {{"S", "BEFEST"}, {"S", "BTZUB"}, {"A", "FLIESEN"}};
    for (const auto& layers : kPartLayers) {
        const CString mask =
            FrameworkHelpers::ComposeLayerMaskFor(layers.trade, layers.component, "");
        // A component the drawing does not know has no layers: an empty mask would match all.
        if (mask.IsEmpty())
            continue;
        // The layer merely narrows the search; the handle in the part's record decides, so fixings
        // and tiles of other walls on the same layers stay.
        for (ObjectId id : selectOnLayers("INSERT", mask)) {
            CString partHandle;
            int mark = 0;
            if (partRecordOf(id, partHandle, mark) && partHandle == handle)
                ElementLoeschen(id);
        }
    }
    // The frames come last, when the wall and its parts are gone and can no longer be met as
    // neighbours.
    for (ObjectId body : coupled)
        (void)buildWallFrame(body);
    runQuedel();
    return 1;
}

} // namespace bathsuite::walls
