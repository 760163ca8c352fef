// CInstwand: the common base of installation walls (pre-walls and corner walls): the wall body
// with its extended data, the wall's number and name, its parts, layers and display name.
#pragma once

#include "bathsuite/walls/IwLegacyRecords.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/tNetGeometry.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <optional>
#include <vector>

namespace host::db {
struct resbuf;
}

namespace bathsuite::walls {

class CVorwand;
class CEcke;
class CVorwandDlg;

namespace InstWall {
enum EWallType : int {
    VORWAND = 0,
    TRENNWAND = 1,
    STAENDERWAND = 2,
    MASSIVWAND = 3,
    ECKWAND = 4,
};
} // namespace InstWall

// The system marker that the first text of a wall body's record carries.
inline constexpr const char* kSystemMarker = "TALVO_STAVIK";
// The number macro of number fields that yields the drawing's cladding thickness.
inline constexpr const char* kCladdingMacro = "VERKLEIDUNGSDICKE";
// The version of the record this module writes.
inline constexpr int kXDataVersion = 2;

class CInstwand {
public:
    CInstwand();
    virtual ~CInstwand();
    CInstwand(const CInstwand&) = delete;
    CInstwand& operator=(const CInstwand&) = delete;

    // What a wall knows of its geometry, checks, drawing and dialog values comes with its kind's
    // own data; a kind without it answers each of these as failed and changes nothing.
    virtual bool getSideAngle(const host::geom::Point3d& point, double& angle);
    // The side of the body nearest to the point: its direction, outward normal and up direction.
    virtual bool getSideAxesAt(const host::geom::Point3d& point, host::geom::Vector3d& direction,
                               host::geom::Vector3d& normal, host::geom::Vector3d& up);
    virtual double getDepth();
    // The lowest top over a square of the size (mm) centred on the point, above the floor.
    virtual double getHeightAt(const host::geom::Point3d& point, double size);
    virtual bool hasFlatTop();
    virtual bool setHeight(double height);
    virtual bool createLayout(host::db::ObjectId& layout);
    virtual bool getFromDialog(CVorwandDlg* dialog);
    virtual bool setToDialog(CVorwandDlg* dialog);
    // Reads the wall from its body (bodyId set); with neighbours it also searches them, and
    // fails when that fails.
    virtual bool load(int withNeighbours);
    virtual bool check();
    virtual bool draw();
    // Without a neighbour search a wall stands alone, which is no failure of its loading.
    virtual bool connectNeighbours();

    // The base record of the body: type, version and flags, pre-assembly and legacy records.
    bool loadBase(host::db::ObjectId body, RESBUFCLASS& xdata);
    bool loadBase();
    // Appends the base groups of the record (system marker to the legacy records).
    void buildXData(RESBUFCLASS& buffer) const;
    // Writes the record onto the body and, for a numbered wall, its number as IW_ID.
    bool setXData(const RESBUFCLASS& buffer);
    virtual bool storeXData();
    // Sets the body and loads the wall from it.
    bool loadFromBody(host::db::ObjectId body, int withNeighbours);

    void setNumber(int number);
    // Gives the wall the lowest free number; false, with a message and the number unchanged,
    // when that number no longer fits the layer names.
    bool assignNewNumber();

    // Entities matching the filter (an "_X" selection) whose parts record names this wall's
    // body; with skipMarked, parts whose record marks them (a non-zero value after the handle)
    // are left out. The number of ids appended.
    int collectParts(const host::db::resbuf* filter, std::vector<host::db::ObjectId>& ids,
                     bool skipMarked);

    CEcke* asEcke();
    CVorwand* asVorwand();

    // Layers, display name and title blocks.
    void getLayerName(CString& layer, const CString& tradeKey, const CString& componentKey,
                      bool flag);
    // Numbers the wall anew and puts the body and parts on its layers; false when the wall got
    // no number (the message is shown; nothing is moved). A part keeps the trade and component
    // its layer names; `partKeys` (when given, one per part) holds those of parts whose layer
    // this drawing cannot take apart, such as parts brought in from another drawing on a
    // number this drawing has no layers of.
    bool assignLayers(host::db::ObjectId body, const std::vector<host::db::ObjectId>& parts,
                      const std::vector<std::optional<frame3d::LayerNameParts>>& partKeys = {});
    CString getDisplayName();
    bool fillTitleBlock(host::db::ObjectId blockRef);
    bool fillTitleBlocks();

    int noCouplingUpdate = 0;
    host::db::ObjectId bodyId;
    // The layer parts of the body, as the framework's dictionary keys (set at load); empty
    // means the current storey or system when a layer name is composed.
    CString storeyId;
    CString systemId;
    CString planningTypeId;
    tNetGeometry net;
    RESBUFCLASS partsXData;
    std::unique_ptr<tIwLegacyDefinition> legacyDefinition;
    std::unique_ptr<tIwLegacyValues> legacyValues;
    int wallType = -1;
    InstWall::EWallType wallKind = InstWall::VORWAND;
    int prefabricated = 0;
    double claddingThickness = 0.0;
    double drawingUnit = 1.0;
    int xdataVersion = 0;
    int xdataFlags = 0;
    int wallNumber = -1;
    CString name;

private:
    void rebuildPartsXData();
    // A legacy text that does not parse is written back as it came.
    CString m_unparsedDefinition;
    CString m_unparsedValues;
};

// The body's "TARVEX_Iwand" record; true when it carries the system marker and a type (the low
// 16 bits of the first 1071 group, signed). Unless quiet, an entity that is a mesh without such a
// record is reported in a message box.
bool readWallXData(host::db::ObjectId bodyId, RESBUFCLASS& xdata, int& type, bool quiet);
// The wall type of the body; -1 when it has no valid record.
int readWallType(host::db::ObjectId bodyId, bool quiet);

// The number of the wall that the body or part belongs to: the planning type of its layer, the
// body's IW_ID, or the number in its IW_NAME; -1 when none gives one.
int getWallNumber(host::db::ObjectId entityId);
// The number the planning type of a wall's layer gives (the number it starts with); none when
// it gives none and the body's own IW_ID or IW_NAME must.
std::optional<int> wallNumberOfPlanningType(const CString& planningType);
// The same for the planning type of a layer name.
std::optional<int> wallNumberOfLayerName(const CString& layer);
// The lowest number not taken by a wall of the drawing, kept by the drawing's body index.
int findFreeWallNumber();
// The lowest number from 1 up missing from the list (numbers not above 0 are ignored).
int lowestFreeNumber(std::vector<int> numbers);

// The wall body of a body or part; null for anything else.
host::db::ObjectId getWallBodyId(host::db::ObjectId entityId);
// A new wall object of the right kind loaded from the body or part; null when there is none or it
// does not load. The caller owns the wall.
std::unique_ptr<CInstwand> getInstwandFromEntity(host::db::ObjectId entityId, bool quiet,
                                                 int withNeighbours);
// The wall of a type: a pre-wall for 0-4, a corner wall for 5-6, null otherwise.
std::unique_ptr<CInstwand> makeInstwandOfType(int type);
// The host's entity selection of a wall body or part (`acedEntSel`, its status): where the
// storeys' walls lie over one another in the plan, the pick takes the wall of the storey worked
// on, not another storey's on top in the drawing order.
int pickWallPart(const char* prompt, host::db::ads_name entity, host::db::ads_point point);
// Asks the user to pick a wall; null when the pick ends otherwise or hits no valid wall.
std::unique_ptr<CInstwand> selectInstwand(int withNeighbours);
// The same pick for the wall dialog: the wall loaded with its neighbours and written into the
// dialog; a pre-wall that does not load is refused with a message.
std::unique_ptr<CInstwand> pickWallForDialog(CVorwandDlg* dialog);
// Erases the wall body and the fixings, accessories and tiles linked to it. Returns 1.
int deleteInstwand(host::db::ObjectId bodyId);

// The entities of the whole drawing that pass the selection filter.
std::vector<host::db::ObjectId> selectEntities(const host::db::resbuf* filter);
// The entities of the types (a wildcard pattern: "POLYLINE", "LINE,AEC_WALL") on the layers of
// a wildcard mask, as an "_X" selection gives them.
std::vector<host::db::ObjectId> selectOnLayers(const char* types, const CString& mask);
// The host's previous selection set, in its order.
std::vector<host::db::ObjectId> selectPrevious();
// Those that cross or lie in the window of the two corners (world points).
std::vector<host::db::ObjectId> selectCrossing(const host::db::resbuf* filter,
                                               const host::geom::Point3d& corner1,
                                               const host::geom::Point3d& corner2);

// The entities other than block references (lines, texts) whose link record names the handle.
std::vector<host::db::ObjectId> linkedOtherParts(const CString& handle);
// Every part whose link record names the old body is linked to the new one; the number of parts.
int relinkParts(host::db::ObjectId oldBody, host::db::ObjectId newBody);
// The handle text of a part record's 1005 group and the value that follows it; false without one.
bool partRecordOf(host::db::ObjectId entity, CString& handle, int& mark);
// The part's link record names the new handle where it named the old one; false when it named
// no such handle or the record could not be written back.
bool relinkPart(host::db::ObjectId part, const CString& oldHandle, const CString& newHandle);

// The planning type of a wall's layers: its number with two digits at least ("07").
CString planningTypeKey(int wallNumber);

// The message of an entity that is no installation wall.
CString invalidWallText();

// The drawing's cladding thickness: the setting IW_VERKLEIDUNGSDICKE (DBL_MAX when unset).
double getCladdingThickness();

// The mounting-plan layouts belong to the wall outputs, which build on the walls: they hand over
// how a wall's layout is found or made, made current and its viewports set up (createLayout).
// Without them a wall has no layout; null members do nothing.
struct WallLayoutServices {
    host::db::ObjectId (*getIwLayout)(const CString& layoutName, bool create) = nullptr;
    bool (*setCurrentLayoutId)(host::db::ObjectId layout) = nullptr;
    bool (*setupWallViewports)(host::db::ObjectId layout, const host::geom::Vector3d& viewDir,
                               host::db::ObjectId bodyId, int wallNumber) = nullptr;
};
WallLayoutServices& wallLayoutServices();

} // namespace bathsuite::walls
