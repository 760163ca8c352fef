// The working objects of one storey's conversion: an IFC wall, curtain wall, door, window or
// opening with its identification from the file, its placements, its axis curves and the
// temporary body solids built from its representation, and the sizes measured from them. The
// converters fill them, make host objects from them and destroy them.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/host/geom/Matrix3d.h"

#include <memory>
#include <string>
#include <vector>

namespace host::db {
class BlockTableRecord;
} // namespace host::db

namespace housedesk::ifc {

// One face polygon, its corners in order.
struct IfcObjFace {
    std::vector<host::geom::Point3d> points;
};
using IfcFaceList = std::vector<IfcObjFace>;

class IfcBuildingElement {
public:
    virtual ~IfcBuildingElement();
    IfcBuildingElement(const IfcBuildingElement&) = delete;
    IfcBuildingElement& operator=(const IfcBuildingElement&) = delete;

    // The element's body solids united into one, recorded as the body solid; true on success.
    virtual bool createBodySolid() = 0;

    // The absolute placement; the reference point becomes its origin.
    void setPlacement(const host::geom::Matrix3d& matrix);
    const host::geom::Matrix3d& placement() const { return m_placement; }
    std::string getRef() const { return reference; }

    std::string entityText;
    std::string reference;
    std::string globalId;
    std::string ownerHistory;
    std::string name;
    std::string description;
    std::string objectType;
    std::string objectPlacement;
    std::string representation;
    std::string tag;
    host::geom::Matrix3d relativePlacement;
    // References of the objects this element aggregates, as the import context lists them.
    std::vector<std::string> partReferences;
    host::db::ObjectId bodySolid;
    std::unique_ptr<host::geom::Curve3d> bodyAxis;
    host::geom::Point3d referencePoint;
    // The temporary solids built from the representation, in the order built. They stay in the
    // drawing when the element goes, except a wall's (see IfcWall).
    std::vector<host::db::ObjectId> bodySolids;

protected:
    IfcBuildingElement(std::string entity, std::string ref, std::string id, std::string elementName,
                       std::string placementRef, std::string representationRef);

    host::geom::Matrix3d m_placement;
};

class IfcOpening;
class IfcDoor;
class IfcWindow;

class IfcWall : public IfcBuildingElement {
public:
    IfcWall(std::string entity, std::string ref, std::string id, std::string elementName,
            std::string placementRef, std::string representationRef, int part);
    // Erases the temporary solids of the wall and of its parts from the drawing.
    ~IfcWall() override;

    // Only a wall made of parts is united here; any other gets its body from its representation.
    bool createBodySolid() override;

    // Ownership passes; the length and the base elevation follow the axis.
    void setRepresentationAxis(std::unique_ptr<host::geom::Curve3d> axis);
    void setBodyAxis(std::unique_ptr<host::geom::Curve3d> axis);
    const host::geom::Curve3d* representationAxis() const { return m_representationAxis.get(); }
    double getLength();
    host::geom::Vector3d getAxisVector() const;
    void updateBaseElevation();

    IfcOpening* getOpening(int index) const;
    IfcWindow* getWindow(int index) const;
    IfcDoor* getDoor(int index) const;
    IfcWall* getPart(int index) const;
    void eraseBodySolids();

    double length = -1.0;
    double width = -1.0;
    double height = -1.0;
    double baseElevation = -1.0;
    int justification = 1;
    std::vector<std::string> openingRelations;
    std::vector<std::unique_ptr<IfcWall>> parts;
    std::vector<std::unique_ptr<IfcOpening>> openings;
    std::vector<std::unique_ptr<IfcWindow>> windows;
    std::vector<std::unique_ptr<IfcDoor>> doors;
    host::db::ObjectId wallStyle;
    int isPart = 0;
    // Set when the wall's body is to be built from its swept solid along with its measures.
    bool makeBody = false;
    // Set when the file gives an "Axis" representation whose curve this import cannot read (a
    // B-spline): the wall then cannot be made on it.
    bool unknownAxisKind = false;
    std::string styleName;

private:
    std::unique_ptr<host::geom::Curve3d> m_representationAxis;
};

class IfcCurtainWall : public IfcBuildingElement {
public:
    IfcCurtainWall(std::string entity, std::string ref, std::string id, std::string elementName,
                   std::string placementRef, std::string representationRef);

    // Unites the body solids and measures the union in the wall's frame: length, thickness and
    // height, and below a thickness of 1000 the axis at mid-thickness along the bottom. The
    // placement is moved to the axis start (or the union's lowest corner without an axis).
    bool createBodySolid() override;
    double getLength();
    void appendPlacements(const std::vector<host::geom::Matrix3d>& placements);

    std::vector<host::geom::Matrix3d> partPlacements;
    host::db::BlockTableRecord* modelSpace = nullptr;
    double length = -1.0;
    double thickness = -1.0;
    double height = -1.0;
    std::unique_ptr<host::geom::Curve3d> representationAxis;
    std::unique_ptr<host::geom::Curve3d> measuredAxis;
};

class IfcOpening : public IfcBuildingElement {
public:
    IfcOpening(std::string entity, std::string ref, std::string id, std::string elementName,
               std::string placementRef, std::string representationRef);
    bool createBodySolid() override { return false; }

    double offset = -1.0;
    double sillHeight = -1.0;
    double width = -1.0;
    double depth = -1.0;
    double height = -1.0;
    std::string firstString;
    std::string secondString;
    // The wall the opening was placed in.
    std::string wallReference;
};

// Doors and windows alike: the opening they fill and where they sit in their wall.
class IfcFillingElement : public IfcBuildingElement {
public:
    bool createBodySolid() override { return false; }

    double offset = -1.0;
    double sillHeight = -1.0;
    double height;
    double depth = -1.0;
    double width;
    std::string openingReference;
    std::string secondString;
    std::unique_ptr<IfcOpening> opening;

protected:
    IfcFillingElement(std::string entity, std::string ref, std::string openingRef, std::string id,
                      std::string elementName, std::string placementRef,
                      std::string representationRef, double overallHeight, double overallWidth);
};

class IfcDoor : public IfcFillingElement {
public:
    IfcDoor(std::string entity, std::string ref, std::string openingRef, std::string id,
            std::string elementName, std::string placementRef, std::string representationRef,
            double overallHeight, double overallWidth);
};

class IfcWindow : public IfcFillingElement {
public:
    IfcWindow(std::string entity, std::string ref, std::string openingRef, std::string id,
              std::string elementName, std::string placementRef, std::string representationRef,
              double overallHeight, double overallWidth);
};

} // namespace housedesk::ifc
