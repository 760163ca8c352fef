// The IFC import's working context: the entity table of the file, its reader and the units the
// project declares. The stages that convert elements build on it.
#pragma once

#include "housedesk/ifc/IfcStepReader.h"
#include "platform/frame3d/tvxLayerPartRecords.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/mfc/CString.h"

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TARVEXVARS;
namespace host::db {
class BlockTableRecord;
class Database;
} // namespace host::db

namespace host::geom {
class CompositeCurve3d;
class Polyline3d;
} // namespace host::geom

namespace modeler {
class Region;
class Solid3d;
class Surface;
} // namespace modeler

namespace housedesk::ifc {

using host::db::ObjectId;

class IfcBuildingElement;
class IfcCurtainWall;
class IfcDoor;
class IfcFillingElement;
class IfcOpening;
class IfcWall;
class IfcWindow;
class CDlgRoomDataMapping;
struct IfcObjFace;

// A property of a space's property set and the set, made from the file's argument texts: strings
// and typed values are decoded to plain text.
struct ifcProperty {
    ifcProperty() = default;
    ifcProperty(std::string_view nameText, std::string_view valueText);
    std::string name;
    std::string value;
};
struct ifcPropertySet {
    ifcPropertySet() = default;
    ifcPropertySet(std::string_view nameText, std::vector<ifcProperty> initial = {});
    void addProperty(const ifcProperty& property) { properties.push_back(property); }
    bool hasProperties() const { return !properties.empty(); }
    std::string name;
    std::vector<ifcProperty> properties;
};

// The label attribute tag of a room-data mapping target ("RoomNr" gives "RNR"): the name is
// replaced and true; any other name (the comparison is exact) is left as it is, false.
bool roomDataTagOf(CString& name);

// A name a log file or a style may carry: each of | * \ : ; < > ? " , = ` % becomes '_'.
std::string ifcSafeName(std::string name);

class CIfcImporter {
public:
    CIfcImporter();
    ~CIfcImporter();
    CIfcImporter(const CIfcImporter&) = delete;
    CIfcImporter& operator=(const CIfcImporter&) = delete;

    // One import: reads the source, builds the new drawing from the template in a temporary file
    // beside the target and puts it in the target's place only when it was saved, so that a
    // failed run leaves an earlier file at the target as it was. An empty target is the source
    // with the drawing extension. True when the drawing was saved; getMessage() then holds a
    // notice or nothing, else the reason of the failure. Called once per importer.
    bool run(const std::string& sourcePath, const std::string& targetPath);
    std::string getMessage() const { return m_message; }
    // The file the run writes when no target is given: the source with the drawing extension.
    static std::string targetOfSource(const std::string& sourcePath);
    // The template the new drawing starts from: the module's localised "Templates/Default.dwt".
    // A caller may name another one (a test, a later setting); empty returns to the module's.
    void setTemplatePath(std::string path) { m_templatePath = std::move(path); }
    std::string templatePath() const;

    // 1 when obstacles (plates, members, proxies) are to be imported as well.
    void setObstacleFlag(int flag) { m_obstacleFlag = flag; }
    int obstacleFlag() const { return m_obstacleFlag; }

    // The new drawing the import builds and reports into; the run makes it, a caller may hand
    // one in to convert into without a run.
    void attachDatabase(std::unique_ptr<host::db::Database> database);
    host::db::Database* database() const { return m_database.get(); }
    // The settings store of the new drawing; null outside a run.
    TARVEXVARS* drawingSettings() const { return m_settings.get(); }

    // Reads a file's text into the entity table and binds the reader; false with a message when
    // the file ends inside an entity.
    bool loadText(std::string_view fileText, std::string& message);
    // The same for a file on disk; "IFC File not readable" when it cannot be read.
    bool loadFile(const std::string& path, std::string& message);

    const IfcEntityList& entities() const { return m_entities; }
    const IfcStepReader& reader() const { return m_reader; }
    // The table entry of a reference; empty when the file has no such entity.
    std::string getEntityText(std::string_view ref) const;

    // Reads the units of an IFCUNITASSIGNMENT; false when the reference is empty or its list of
    // units cannot be read.
    bool readUnitAssignment(std::string_view unitsRef);
    // The unit name of a unit type (".LENGTHUNIT." gives ".MILLI..METRE."); empty when unknown.
    std::string unitOf(std::string_view unitType) const;
    // Sets the length scale from the length unit. Returns a message when the file's length unit
    // is not known (lengths are then read as millimetres), empty otherwise.
    std::string setLengthScale();
    // File length units per drawing millimetre: a length L of the file is L / lengthScale().
    double lengthScale() const { return m_lengthScale; }

    // One pass over the entities: the project, its one site and building, the storeys, what each
    // spatial element contains, property sets, types and parts, then the units. False when the
    // structure is not usable; the reason is in messages() or in the report.
    bool scanStructure();
    // The height of the file's world (file units) that is the drawing's zero: the floor level of
    // the file's building (see placeDrawingZero). Every placement the import reads, of storeys
    // and of what they hold alike, is taken down by it. 0 before the scan and without a building.
    double zeroHeight() const { return m_reader.zeroHeight(); }

    // Report entries of the run go into the report dictionary of the new drawing: kinds 0 error,
    // 1 warning, 2 information; a message without a position carries the largest double in all
    // three coordinates. Without a drawing nothing is added and nothing counted.
    struct ReportEntry {
        std::string category;
        std::string text;
        int kind = 0;
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };
    static constexpr double kNoPosition = std::numeric_limits<double>::max();
    void addReport(const std::string& text, int kind, double x = kNoPosition,
                   double y = kNoPosition, double z = kNoPosition);
    // The entries of the new drawing's report, in the order they came.
    std::vector<ReportEntry> report() const;
    int infoCount() const { return m_infoCount; }
    int warningCount() const { return m_warningCount; }
    int errorCount() const { return m_errorCount; }
    // Message boxes the scan asks for, in order; the run shows them.
    const std::vector<std::string>& messages() const { return m_messages; }
    // Log lines as "SECTION: text" (the text alone without a section); each also goes
    // to the base library's log when it runs.
    const std::vector<std::string>& logLines() const { return m_logLines; }
    void log(const std::string& category, const std::string& text);

    // One information entry for a kind of element left out, counting each element once.
    void reportNotImported(const std::vector<std::string>& ids, const std::string& label);
    // The texts of those entries, in the order they were made.
    const std::vector<std::string>& notImportedTexts() const { return m_notImportedTexts; }

    // The kinds of elements a stage may give up on, each with its list of ids.
    enum NotImportedKind {
        kRoofsAndSlabs,
        kWalls,
        kSpaces,
        kWindows,
        kDoors,
        kOpenings,
        kColumns,
        kCurtainWalls,
        kBeams,
        kMembers,
        kFailedProxies,
        kRamps,
        kSetAside,
        kNotImportedKinds
    };
    void addNotImported(NotImportedKind kind, const std::string& id);
    const std::vector<std::string>& notImported(NotImportedKind kind) const
    {
        return m_notImported[kind];
    }
    // An element this version has no conversion for: it goes on the list of its kind (kinds
    // outside the lists by their type name), with the openings that void it, the doors and
    // windows that fill them and the parts it aggregates, so that nothing of the file is left
    // out without a word. Each element once.
    void leaveOut(const std::string& id);
    // The elements of kinds outside the lists that were left out, by type name.
    const std::map<std::string, std::vector<std::string>>& otherNotImported() const
    {
        return m_otherNotImported;
    }

    // The model into the new drawing, after the structure scan and the units: the storeys with
    // their elements, the model checks, the storey table, the room data, the storeys and layers
    // of the objects and the report of what was left out. False when the conversion was
    // stopped; the message then says why, and the drawing keeps what was made so far.
    bool convertModel();
    // A warning with the size found when what was made is far larger or smaller than a building
    // can be (a length unit the file declares wrongly); true when the size is plausible.
    bool checkBuildingSize();
    // Each storey's outline (a storey contour round its outer walls, on its contour layer), made
    // from the walls and rooms on it, for a storey that has walls and no outline; how many were
    // made.
    int makeStoreyOutlines();
    // The storeys of the file in their order: elevations (millimetres, two decimals) and names,
    // the counters of the model checks. Sets `storeyStructure` to 1 when the file has storeys.
    bool convertStoreys(int& storeyStructure);
    // The height (file units, in the drawing's frame) a storey of the file stands at: its
    // placement through the whole chain, or its Elevation where it has no placement; where the
    // two differ, the one its walls and rooms stand at by their own placements.
    double storeyElevationOf(const std::string& storeyId, const std::string& text) const;
    // One list of contained elements; true when something of it was converted or is imported
    // with its wall.
    bool convertElements(const std::vector<std::string>& ids, const std::string& storeyName,
                         int asCurtainWallParts);
    // A storey met at `elevation` (millimetres): kept, rounded to two decimals, with its name.
    // An elevation that is no number or lies beyond a building's reach (kMaxElevation) is
    // refused with an error naming the storey (its name, else `ref`); false then.
    bool recordStorey(double elevation, const std::string& name, const std::string& ref = {});
    // The farthest a storey or the building's top may lie from the project's zero (mm).
    static constexpr double kMaxElevation = 1.0e7;
    // A wall made on a storey: its base and height (millimetres) and its length along its axis
    // raise the building's top and the storey's tallest wall.
    void noteWall(double baseElevation, double height, double length);
    // After the last storey: the top of the building closes the elevations, and the storeys at or
    // above it are dropped with a warning each. Where the top is not known, the highest storey is
    // as high as the one below it (a single storey as high as the drawing's storey 0 was), with a
    // warning. False, with the message, when walls were met and none of them could be made.
    bool finishStoreyElevations();
    // The drawing's storeys from the elevations met: one record per storey below the top; the
    // drawing's other storeys (the template's) are removed, so that no two overlap.
    bool buildStoreyTable();
    // Whether the storey table was built, and how many objects the conversion put into the
    // drawing: a run that made neither gives no drawing.
    bool storeyTableBuilt() const { return m_storeyTableBuilt; }
    int objectsMade() const { return m_objectsMade; }
    // Whether the model checks found no architectural object in the storeys (nothing, or only
    // what is set aside): such a run gives no drawing either.
    bool foundNoArchitecture() const { return m_noArchitecture; }
    // Whether walls were met and not one of them could be made: the drawing keeps what else was
    // converted, and the import is incomplete.
    bool madeNoWall() const { return m_noWallMade; }

    const std::vector<double>& storeyElevations() const { return m_storeyElevations; }
    const std::map<double, std::string>& storeyNameByElevation() const
    {
        return m_storeyNameByElevation;
    }
    int elementsTotal() const { return m_elementsTotal; }
    int wallsSeen() const { return m_wallsSeen; }
    double buildingHeight() const { return m_buildingHeight; }

    // A wall made on the storey `storeyName` whose base lies at `baseElevation` (mm): the storey
    // it belongs to. A base at the elevation of another storey below its own goes to that one
    // (with a warning at the host wall), unless the wall reaches so far up that its own storey
    // is nearer; otherwise the elevation now names its own storey.
    std::string checkWallStorey(double baseElevation, double height, const std::string& storeyName,
                                const std::string& ref, host::db::ObjectId hostWall);
    // The storey an object at level z with the given height belongs to: the given one, or the
    // one above when the object reaches that one's floor and lies nearer to it. The top storey
    // has none above and keeps the object.
    std::optional<tvxGeschossRecord> chooseStorey(double z, double height,
                                                  const tvxGeschossRecord& storey) const;
    // The move onto the storey elevation nearest to z (the first of equally near ones); false
    // when z is one already or no elevation is known.
    bool snapToStoreyElevation(double z, host::geom::Matrix3d& move) const;
    // The value of the first property of that name in the first set of that name; empty when
    // there is none.
    static std::string findPropertyValue(const std::string& property, const std::string& set,
                                         const std::vector<ifcPropertySet>& sets);
    // The lower of parallel horizontal faces of a slab's polygons (in order); without such pairs
    // the first horizontal face. True when the output holds a polygon.
    bool findSlabFaces(const std::vector<IfcObjFace>& polygons, std::vector<IfcObjFace>& faces);
    // The outline of the solid at level zero appended; false without a section.
    bool sectionOutline(host::db::ObjectId solid, std::vector<IfcObjFace>& polygons) const;

    // Spaces, roofs and their contours (IfcSpaces.cpp). Faces are in file units and world
    // coordinates; contours are made in drawing millimetres.
    bool spaceFaces(const std::string& spaceId, std::vector<IfcObjFace>& outer,
                    std::vector<IfcObjFace>& inner);
    bool representationFaces(const std::vector<std::string>& representations,
                             const host::geom::Matrix3d& placement, std::vector<IfcObjFace>& outer,
                             std::vector<IfcObjFace>& inner);
    // "Standard" with the space's number and name, then the sets attached to it. True.
    bool roomPropertySets(const std::string& spaceId, std::vector<ifcPropertySet>& sets);
    // An IFCROOF or a roof slab: the faces of its body, or (a roof made of slabs) its parts
    // converted as a storey's contents on the storey `storeyName`.
    bool roofFaces(const std::string& elementId, const std::string& storeyName,
                   std::vector<IfcObjFace>& outer, std::vector<IfcObjFace>& inner);
    host::db::ObjectId createRoomContour(const IfcObjFace& outline,
                                         const std::vector<IfcObjFace>& holes);
    host::db::ObjectId createRoofContour(const IfcObjFace& outline,
                                         const std::vector<IfcObjFace>& holes);
    // An IFCPROPERTYSET with its single-value properties; nothing when it has none.
    std::optional<ifcPropertySet> readPropertySet(std::string_view entity) const;
    // The spaces' property sets declared in the new drawing, their values offered as examples.
    void declarePropertySets(CDlgRoomDataMapping& dialog);
    // The mapping dialog for the new drawing; the mapping stored on OK. False on cancel.
    bool runRoomDataMapping();
    // The mapped property values of the room's space written into its label.
    void applyRoomDataMapping(host::db::ObjectId roomContour);
    // The storey records the table made, by the IFC name of their storey.
    const std::map<std::string, CString, std::less<>>& storeyKeyByName() const
    {
        return m_storeyKeyByName;
    }

    // The property sets of an imported space, kept under its room contour for the room-data
    // mapping.
    void keepRoomPropertySets(host::db::ObjectId contour, std::vector<ifcPropertySet> sets);
    const std::map<host::db::ObjectId, std::vector<ifcPropertySet>>& roomPropertySets() const
    {
        return m_roomPropertySets;
    }

    // The importer's own geometry reading (IfcPlacements.cpp), on entity texts or references;
    // coordinates stay in file units and each result belongs to the caller. Axes come out unit
    // length and perpendicular (X projected off Z), an axis that cannot be used gives way to the
    // default one, and malformed input gives false.
    // An element's ObjectPlacement to the world: the root placement applied last.
    bool readLocalPlacementChain(std::string_view placement, host::geom::Matrix3d& matrix) const;
    // Uniform and non-uniform Cartesian transformation operators.
    bool readTransformationOperator(std::string_view ref, host::geom::Matrix3d& matrix) const;
    // The mapping of IFCMAPPEDITEMs (the last of the list counts): MappingOrigin · MappingTarget
    // and the mapped representation.
    bool readMappedItems(const std::vector<std::string>& items, host::geom::Matrix3d& matrix,
                         std::string& representation) const;
    bool readPoint(std::string_view ref, host::geom::Point3d& point) const;
    // "$" is false: the caller keeps its default.
    bool readDirection(std::string_view ref, host::geom::Vector3d& direction) const;
    // IFCAXIS2PLACEMENT2D and 3D alike.
    bool axisPlacementOf(std::string_view entity, host::geom::Matrix3d& matrix) const;
    // An IFCVECTOR: its orientation made unit length, times its magnitude.
    bool vectorOf(std::string_view ref, host::geom::Vector3d& vector) const;
    // An IFCPOLYLINE; a point named twice in a row is a model error, logged.
    bool polylineOf(std::string_view entity, std::unique_ptr<host::geom::Polyline3d>& polyline);
    enum class TrimKind { kParameter, kCartesian };
    // The two trims of an IFCTRIMMEDCURVE of the kind its MasterRepresentation asks for: the
    // numbers of the parameter values, or the point references.
    bool trimValuesOf(std::string_view curve, std::string& trim1, std::string& trim2,
                      TrimKind& kind);
    // A trimmed line as a two-point polyline, a trimmed circle as an arc; failures logged.
    bool trimmedCurveOf(std::string_view curve, std::unique_ptr<host::geom::Curve3d>& result);
    bool trimLineSegment(std::string_view line, const std::string& trim1, const std::string& trim2,
                         TrimKind kind, bool sense,
                         std::unique_ptr<host::geom::Curve3d>& segment) const;
    bool trimCircleArc(std::string_view circle, const std::string& trim1, const std::string& trim2,
                       TrimKind kind, bool sense, std::unique_ptr<host::geom::Curve3d>& arc) const;

    // Faces, curve sets and profile curves of representations (IfcFaces.cpp). Coordinates stay
    // in file units; curves, regions and surfaces handed out belong to the caller, and face lists
    // are appended to, never cleared.
    // A curve's sample points appended; true when the array is not empty afterwards.
    bool curvePoints(const host::geom::Curve3d& curve,
                     std::vector<host::geom::Point3d>& points) const;
    std::unique_ptr<modeler::Region>
    regionFromPointList(const std::vector<host::geom::Point3d>& points) const;
    // One plane surface per region; the first failure is logged and ends the step.
    bool planeSurfaces(const std::vector<const modeler::Region*>& regions,
                       std::vector<std::unique_ptr<modeler::Surface>>& surfaces);
    static void transformCompositeCurve(const host::geom::Matrix3d& matrix,
                                        host::geom::CompositeCurve3d& curve);
    static void transformFaces(const host::geom::Matrix3d& matrix, std::vector<IfcObjFace>& faces);
    static std::string elementEntityText(const IfcBuildingElement& element);
    static std::string elementPlacementRef(const IfcBuildingElement& element);
    static std::string elementRepresentationRef(const IfcBuildingElement& element);
    static std::string fillingOpeningRef(const IfcFillingElement& filling);

    // The outer and inner curve of an area profile, or of a curve given for one.
    bool profileCurves(std::string_view entity,
                       std::unique_ptr<host::geom::CompositeCurve3d>& outer,
                       std::unique_ptr<host::geom::CompositeCurve3d>& inner);
    bool readCurveSet(std::string_view type, std::string_view item,
                      const host::geom::Matrix3d& matrix,
                      std::unique_ptr<host::geom::CompositeCurve3d>& outer,
                      std::unique_ptr<host::geom::CompositeCurve3d>& inner);
    bool readCompositeCurve(const std::vector<std::string>& curves,
                            std::unique_ptr<host::geom::CompositeCurve3d>& composite);
    bool readFaceSurfaces(std::string_view item,
                          std::vector<std::unique_ptr<modeler::Surface>>& surfaces,
                          std::vector<std::vector<host::geom::Point3d>>& outerBounds);
    bool readFaceSurface(std::string_view face, std::unique_ptr<modeler::Surface>& surface,
                         std::vector<host::geom::Point3d>& outerBound);

    // The faces of a product's "Body" representations: breps and surface models, through mapped
    // representations (the matrix takes up the mapping). A clipping makes the collection fail.
    bool collectBodyFaces(const std::vector<std::string>& representations,
                          host::geom::Matrix3d& matrix, std::vector<IfcObjFace>& faces);
    bool readFacetedFaces(std::string_view item, const host::geom::Matrix3d& matrix,
                          std::vector<IfcObjFace>& faces);
    // Faces of one item: a brep's faces, an extrusion's bottom (and for a slanted one its top),
    // or the profile of the extrusion a clipping starts from (its holes into `innerFaces`).
    bool itemFaces(std::string_view type, std::string_view item, const host::geom::Matrix3d& matrix,
                   std::vector<IfcObjFace>& faces, std::vector<IfcObjFace>& innerFaces);
    // The operands of nested clippings, the innermost first operand at the front.
    bool findClippedExtrusion(std::string_view item, std::vector<std::string>& operands) const;
    bool readExtrusion(std::string_view item, std::string& profile, host::geom::Matrix3d& position,
                       host::geom::Vector3d& direction, double& depth) const;
    void curveToPolygon(const host::geom::CompositeCurve3d& curve,
                        std::vector<IfcObjFace>& faces) const;

    // Profiles and extruded solids (IfcProfiles.cpp); coordinates in file units, results owned
    // by the caller.
    // The one extruded area solid of `items`: its profile's region (holes in `voids`) and two
    // measuring lines, moved by the extrusion's position like the direction; the position, the
    // direction (+Z when the file leaves it unset) and the depth (file units) handed out.
    bool extrudedProfile(const std::vector<std::string>& items,
                         std::unique_ptr<modeler::Region>& region,
                         std::unique_ptr<host::geom::Polyline3d>& line1,
                         std::unique_ptr<host::geom::Polyline3d>& line2,
                         std::vector<std::unique_ptr<modeler::Region>>& voids,
                         host::geom::Matrix3d& position, host::geom::Vector3d& direction,
                         double& depth);
    // A rectangle, arbitrary closed or with-voids profile as a region with two measuring lines
    // (a rectangle's centre lines, else the long axis of the outline and the width across it);
    // the regions of the holes are appended to `voids`.
    bool profileRegion(std::string_view profile, std::unique_ptr<modeler::Region>& region,
                       std::vector<std::unique_ptr<modeler::Region>>& voids,
                       std::unique_ptr<host::geom::Polyline3d>& line1,
                       std::unique_ptr<host::geom::Polyline3d>& line2);
    // The extruded item of a product's "Body" representations to build a body from, through
    // mapped representations (the matrix takes up the mapping) and clippings (the extrusion is
    // used unclipped, with a warning in the report).
    bool findExtrudedItem(const std::vector<std::string>& representations,
                          host::geom::Matrix3d& matrix, std::string& item);

    // Bodies (IfcBodies.cpp). Solids, meshes and surfaces go into the new drawing's model space
    // in drawing millimetres; without a drawing nothing is made.
    // The outer curve of an extrusion's profile, placed by placement · position, swept; red.
    ObjectId extrudedItemSolid(std::string_view item, const host::geom::Matrix3d& placement);
    // An IFCEXTRUDEDAREASOLID's profile region with its holes swept, placed by the placement.
    ObjectId extrudedSolid(std::string_view item, const host::geom::Matrix3d& placement);
    // The body of a plate, member or proxy: its faces as a solid (or a mesh when allowed), else
    // its extruded item swept. The element's placement is handed back.
    ObjectId elementBody(std::string_view element, host::geom::Matrix3d& placement,
                         bool meshAllowed);
    // Faces in file units: a solid stitched from them, else (when allowed) a polyface mesh.
    ObjectId solidOrMeshFromFaces(std::vector<IfcObjFace> faces, bool meshAllowed);
    // Faces in drawing units stitched into a solid in the drawing; the regions made are kept.
    ObjectId solidFromFaces(const std::vector<IfcObjFace>& faces,
                            std::vector<std::unique_ptr<modeler::Region>>& regions);
    // A polyface mesh of the faces (drawing units), each distinct corner one vertex.
    ObjectId meshFromFaces(const std::vector<IfcObjFace>& faces);
    // A solid sculpted from one plane surface per polygon; the caller appends it.
    bool sculptedSolidFromPolygons(const std::vector<std::vector<host::geom::Point3d>>& polygons,
                                   modeler::Solid3d& solid);
    // The solids of a representation's items by its type (swept, clipped, CSG, breps, mapped),
    // placed by the placement; the first solid of each item that gives one.
    std::vector<ObjectId> representationSolids(std::string_view type,
                                               const std::vector<std::string>& items,
                                               const host::geom::Matrix3d& placement,
                                               int depth = 0);
    // An element of its own representation (a curtain wall, a wall, an opening): its items'
    // solids, united. True when a body was set (or the element has one or is made of parts);
    // `noBody` when the representation has no items.
    bool curtainWallBody(IfcBuildingElement& element, bool& noBody);
    // An opening's axis, width, depth and height from its vertical swept solid (file units); in
    // a wall running along `wallDirection` (in the world) the profile's line along it is the axis.
    bool openingFromSweptSolid(IfcOpening& opening,
                               const host::geom::Vector3d* wallDirection = nullptr);
    // A wall's computed axis, width and height from its swept solid's measuring lines, and its
    // body when it is to have one.
    bool wallFromSweptSolid(IfcWall& wall);
    // Copies of the body solids of the wall's parts, appended to the drawing.
    std::vector<ObjectId> copyPartBodies(const IfcWall& wall);
    // The wall's axis replaced by `curve` (in the wall's own coordinates) when the axis does not
    // stand on the level of the curve and is longer; the computed axis is cleared. Bodies are
    // kept where they are: they lie in the drawing's coordinates and the curve was measured from
    // them. True when the axis was replaced.
    bool reseatWallBody(IfcWall& wall, const host::geom::Curve3d* curve);
    // Where a wall part's body lies against its wall's axis: the heights of its bottom and top
    // above the axis start and its edge offset across the axis (file units). False for a part
    // without body or an axis whose perpendicular meets no plane; true, leaving the outputs, when
    // the body cannot be opened or the wall has no axis.
    bool partLayerGeometry(const IfcWall& part, const IfcWall& wall, double& bottom, double& top,
                           double& edgeOffset);

    // Walls (IfcWalls.cpp). Preparation works in file units, creation in drawing units.
    // Placement, axis, parts, body, width, height, style and justification; false when the wall
    // is dropped (reported).
    bool prepareWall(IfcWall& wall);
    // The host wall of a prepared wall in model space; the null id when none was made (reported).
    ObjectId createHostWall(IfcWall* wall);
    // The parts the wall aggregates, each prepared; those with a body are kept. True.
    bool convertWallParts(IfcWall& wall);
    // The justification of the axis against the body's computed axis; false without both.
    bool findJustification(IfcWall& wall);
    // The justification, and the axis moved across the wall when the layer set lies off it, so
    // that the host wall covers the body: false when the body does not run along the axis.
    bool placeOnBody(IfcWall& wall);
    // The wall's body as custom geometry of the host wall's style components.
    void attachWallBody(IfcWall& wall, ObjectId hostWall);

    // Wall styles (IfcWallStyles.cpp).
    void assignWallStyle(IfcWall& wall);
    ObjectId makeMultiLayerStyle(IfcWall& wall);
    ObjectId makeLayeredStyle(const std::string& styleName, std::vector<double> thicknesses,
                              std::vector<double> offsets, std::vector<double> bottomOffsets,
                              std::vector<double> topOffsets,
                              const std::vector<std::string>& materialNames);

    // Openings, windows and doors of a wall (IfcFillings.cpp).
    // The openings and fillings of the wall's attached opening relations, placed in the wall;
    // those that cannot be are on their not-imported lists.
    void collectWallOpenings(IfcWall& wall);
    // An opening, window or door measured in the wall: offset along it, level above its axis
    // start, and the sizes.
    bool placeInWall(IfcWall& wall, IfcBuildingElement& element);
    bool placeWindowInWall(IfcWall& wall, IfcWindow& window);
    bool placeDoorInWall(IfcWall& wall, IfcDoor& door);
    bool placeOnWallAxis(IfcBuildingElement& element, IfcWall& wall);
    // The wall's collected openings, windows and doors as host objects anchored in the host wall.
    void insertCollectedFillings(ObjectId hostWall, IfcWall& wall);
    ObjectId insertHostOpening(ObjectId hostWall, IfcOpening& opening);
    ObjectId insertHostWindow(ObjectId hostWall, double offset, double width, double height,
                              double sillHeight);
    ObjectId insertHostDoor(ObjectId hostWall, double offset, double width, double height,
                            double elevation, const std::string& name,
                            const host::geom::Vector3d& direction);
    ObjectId createHostCurtainWall(IfcCurtainWall& wall);

    // Boolean results and half-space clipping (IfcCsg.cpp). The placement is in file units.
    // True when a solid, or a half space that is to cut its partner (mark 1), resulted.
    bool makeItemSolid(std::string_view item, const host::geom::Matrix3d& placement,
                       ObjectId& solid, int& halfSpaceMark);
    // The solid cut by the half space: the side the agreement flag names stays.
    void clipByHalfSpace(ObjectId& result, std::string_view item,
                         const host::geom::Matrix3d& placement, ObjectId solid);
    // A polygonal bounded half space as a solid, or (mark 1) as a plain half space.
    void boundedHalfSpaceSolid(ObjectId& result, std::string_view item,
                               const host::geom::Matrix3d& placement, int& halfSpaceMark);

    // Materials and layer sets (IfcMaterials.cpp).
    // The material layers of an element and the name of its wall style (written only when a
    // layer set is found); thicknesses and offsets in file units.
    void materialLayers(std::string_view element, std::string& styleName,
                        std::vector<std::string>& materialNames, std::vector<double>& thicknesses,
                        std::vector<double>& offsets);
    // The layers of a layer set appended; false when a layer lacks its material or thickness.
    bool layerSetLayers(std::string_view layerSet, std::vector<std::string>& materialNames,
                        std::vector<double>& thicknesses, std::vector<double>& offsets,
                        bool negative);

    using IdLists = std::unordered_map<std::string, std::vector<std::string>>;
    const std::string& projectId() const { return m_projectId; }
    const std::vector<std::string>& spatialIds() const { return m_spatialIds; }
    const IdLists& siteParts() const { return m_siteParts; }
    const IdLists& buildingParts() const { return m_buildingParts; }
    const IdLists& storeyParts() const { return m_storeyParts; }
    const IdLists& containedElements() const { return m_containedElements; }
    // Made at the first call from the relations the scan found: a large file has a relation
    // for nearly every element, and the import's stages do not ask for them.
    const IdLists& propertyDefinitions() const;
    const IdLists& elementParts() const { return m_elementParts; }
    const std::unordered_map<std::string, std::string>& elementTypes() const
    {
        return m_elementTypes;
    }
    const std::unordered_map<std::string, int>& materialRelations() const
    {
        return m_materialRelations;
    }
    // The openings of each contained element that openings void, in relation order: the id of
    // the IFCRELFILLSELEMENT when the opening is filled, else the opening's own id.
    const IdLists& elementOpenings() const { return m_elementOpenings; }
    // IFCRELFILLSELEMENT id to the opening it fills, for the fillings linked to an element.
    const std::unordered_map<std::string, std::string>& fillingOpening() const
    {
        return m_fillingOpening;
    }
    // Contained doors and windows that fill no opening.
    const std::vector<std::string>& standaloneFillings() const { return m_standaloneFillings; }

private:
    bool placeFillingInWall(IfcWall& wall, IfcFillingElement& filling);
    void wallReport(const IfcWall& wall, const std::string& text, int kind, bool divided);
    ObjectId keepBodyCopy(const IfcWall& wall);
    bool findExtrudedItemAt(const std::vector<std::string>& representations,
                            host::geom::Matrix3d& matrix, std::string& item, int depth);
    struct CsgWalk;
    bool makeItemSolidAt(std::string_view item, const host::geom::Matrix3d& placement,
                         ObjectId& solid, int& halfSpaceMark, int depth, CsgWalk& walk);
    bool makeBooleanResult(std::string_view text, const host::geom::Matrix3d& placement,
                           ObjectId& solid, int depth, CsgWalk& walk);
    ObjectId facetedBrepSolid(std::string_view item, const host::geom::Matrix3d& placement);
    ObjectId appendToDrawing(const modeler::Solid3d& solid);
    bool collectBodyFacesAt(const std::vector<std::string>& representations,
                            host::geom::Matrix3d& matrix, std::vector<IfcObjFace>& faces,
                            int depth);
    struct StructureRelations;
    bool checkProject(const StructureRelations& relations);
    void placeDrawingZero();
    bool registerSite(const StructureRelations& relations, const std::string& siteId);
    void collectBuildings(const StructureRelations& relations, const std::string& projectBuilding);
    void collectStoreyParts(const StructureRelations& relations);
    void collectContainment(const StructureRelations& relations);
    void collectElementTypes(const StructureRelations& relations);
    void collectElementParts(const StructureRelations& relations);
    void collectOpenings(const StructureRelations& relations);
    void resetStructure();
    bool runStages(const std::string& sourcePath, const std::string& target);
    void prepareDrawingSettings();
    void defineImportComponents();
    bool mapRoomData();
    void assignStoreysAndLayers();
    host::db::ObjectId createContour(int type, const IfcObjFace& outline,
                                     const std::vector<IfcObjFace>& holes);
    bool convertWall(const std::string& id, const std::string& text, const std::string& storeyName);
    void convertCurtainWall(const std::string& id, const std::string& text,
                            const std::string& storeyName);
    bool convertSpace(const std::string& id, const std::string& storeyName);
    bool convertRoof(const std::string& id, const std::string& storeyName);
    void leaveOutElementsOutsideTheStoreys();
    void reportAllNotImported();
    // The storeys the table made, read once by height for the pass over the objects.
    void indexStoreys();
    // The elements of a storey refused for its elevation go with it: left out, and counted by
    // kind in one report naming the storey.
    void leaveOutRefusedStorey(const std::string& shownName, const std::vector<std::string>& ids);
    void nameFirstStorey();
    void releaseDrawing();

    int m_obstacleFlag = 0;
    std::string m_templatePath;
    std::string m_message;
    std::string m_logName;
    // The new drawing, its settings store and its model space, open for write while converting.
    std::unique_ptr<host::db::Database> m_database;
    std::unique_ptr<TARVEXVARS> m_settings;
    host::db::BlockTableRecord* m_modelSpace = nullptr;

    IfcEntityList m_entities;
    IfcEntityIndex m_index;
    IfcStepReader m_reader;
    std::map<std::string, std::string, std::less<>> m_unitTable;
    // Millimetres per file unit, by unit type, for the units whose size could be read.
    std::map<std::string, double, std::less<>> m_unitMillimetres;
    double m_lengthScale = 1.0;

    std::string m_projectId;
    std::string m_unitsRef;
    std::vector<std::string> m_spatialIds;
    IdLists m_siteParts;
    IdLists m_buildingParts;
    IdLists m_storeyParts;
    IdLists m_containedElements;
    mutable IdLists m_propertyDefinitions;
    // The IFCRELDEFINESBYPROPERTIES entities the scan found, until the definitions are made.
    mutable std::vector<std::size_t> m_propertyRelations;
    IdLists m_elementParts;
    std::unordered_map<std::string, std::string> m_elementTypes;
    std::unordered_map<std::string, int> m_materialRelations;
    IdLists m_elementOpenings;
    std::unordered_map<std::string, std::string> m_fillingOpening;
    std::vector<std::string> m_standaloneFillings;
    // The same, to look one up: a file of many doors standing in no wall looked each up in the
    // list.
    std::unordered_set<std::string> m_standaloneFillingSet;
    // The walls whose parts are being made, outermost first.
    std::vector<std::string> m_wallPartChain;

    std::array<std::vector<std::string>, kNotImportedKinds> m_notImported;
    std::map<std::string, std::vector<std::string>> m_otherNotImported;
    std::unordered_set<std::string> m_leftOut;
    std::vector<std::string> m_notImportedTexts;
    bool m_storeyTableBuilt = false;
    int m_objectsMade = 0;
    bool m_noArchitecture = false;
    std::map<host::db::ObjectId, std::vector<ifcPropertySet>> m_roomPropertySets;
    // The roof contours made, by their corners: a face that several roofs share is made once.
    std::map<std::string, host::db::ObjectId> m_roofContours;
    std::vector<double> m_storeyElevations;
    std::map<double, std::string> m_storeyNameByElevation;
    std::map<std::string, double, std::less<>> m_storeyElevationByName;
    std::map<std::string, CString, std::less<>> m_storeyKeyByName;
    // The elevation of the storey the file contains each object made in (what a storey's
    // elements became, a wall moved to the storey below with that storey's): the object goes on
    // that storey's layers.
    std::unordered_map<host::db::ObjectId, double> m_containingStorey;
    // The table's storeys by height, once it is built; the storey elevations met, sorted.
    std::vector<tvxGeschossRecord> m_storeysByHeight;
    std::vector<double> m_sortedStoreyElevations;
    // The parts of the curtain wall being converted: the objects made and their placements.
    std::vector<host::db::ObjectId> m_curtainParts;
    std::vector<host::geom::Matrix3d> m_curtainPartMatrices;
    // How deep the conversion is in nested roofs and curtain walls.
    int m_convertDepth = 0;
    // Every element that is a part of another, made at the first conversion.
    std::unordered_set<std::string> m_partIds;
    bool m_partIdsMade = false;
    // The elements the conversion took on.
    std::unordered_set<std::string> m_convertedIds;
    // Set when the user stopped the conversion with Escape.
    bool m_stoppedByUser = false;
    // Not one of the file's walls could be made: the import is abandoned, no drawing is kept.
    bool m_noWallMade = false;
    // Highest wall (one decimal) by the elevation it stands on.
    std::map<double, double> m_tallestWall;
    double m_buildingHeight = 0.0;
    int m_wallsSeen = 0;
    // Walls left out with the storey that held them, refused for its elevation.
    int m_wallsRefused = 0;
    int m_elementsTotal = 0;

    int m_infoCount = 0;
    int m_warningCount = 0;
    int m_errorCount = 0;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_logLines;
};

} // namespace housedesk::ifc
