// CGebaeudeStruktur: the module's one object for the building structure of a drawing, the tree of
// building records (project, buildings, sections, storeys, flats, rooms, room components and
// their sub-components). It creates records with their parent links, builds and resolves record
// paths, finds the component behind a drawing object, reads component geometry, places a
// radiator under an opening, types compass directions and clears the whole structure.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <vector>

class CTreeCtrl;
class tvxGTecBaseRecord;

namespace housedesk::building {

// The fields of a room component or sub-component as the room analysis fills them.
struct tBauteilFields {
    int art = 0;
    int art2 = 0;
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    CString name;
    std::vector<host::geom::Point3d> outline;
    bool closed = true;
    host::geom::Vector3d normal;
    double values2[2] = {0.0, 0.0};
    host::db::ObjectId linkedId;
    int lastValue = 0;
};

class CGebaeudeStruktur {
public:
    static CGebaeudeStruktur& instance();

    host::db::ObjectId createProjekt(const CString& name);
    host::db::ObjectId createGebaeude(host::db::ObjectId project, const CString& name);
    host::db::ObjectId createBauabschnitt(host::db::ObjectId building, const CString& name);
    host::db::ObjectId createGeschoss(host::db::ObjectId section, const CString& name);
    host::db::ObjectId createWohnung(host::db::ObjectId storey, const CString& name);
    // A room with its number text and its heating and cooling temperatures.
    host::db::ObjectId createRaum(host::db::ObjectId flat, const CString& name,
                                  const CString& number, double heatingTemp, double coolingTemp);
    host::db::ObjectId createRaumbauteil(host::db::ObjectId room, const tBauteilFields& fields);
    host::db::ObjectId createSubbauteil(host::db::ObjectId component, const tBauteilFields& fields);

    // building\section\storey\flat\room[\component[\sub-component]] from the record up; levels
    // that the drawing has exactly one of per level above stay empty. A parent that cannot be
    // opened, or a chain that comes back on itself, ends the walk: `complete` is then false and
    // the path holds the parts read so far.
    CString getRecordPath(host::db::ObjectId record, bool* complete = nullptr) const;
    // The record a path leads to; null when not even a building matches.
    host::db::ObjectId findRecordByPath(const CString& path) const;

    // The room component or sub-component that stands for the object, else the object itself;
    // null when the object cannot be opened.
    host::db::ObjectId getComponentRecordForEntity(host::db::ObjectId object) const;
    bool getComponentGeometry(host::db::ObjectId component,
                              std::vector<host::geom::Point3d>& outline,
                              std::vector<std::vector<host::geom::Point3d>>& holes,
                              host::geom::Vector3d& normal) const;
    bool getRadiatorPlacement(host::db::ObjectId component, host::geom::Point3d& point,
                              host::geom::Vector3d& alongWall, host::geom::Vector3d& normal) const;
    // The bottom edge (its two points) of a four-point outline.
    static void findBottomEdge(const std::vector<host::geom::Point3d>& outline,
                               host::geom::Point3d& from, host::geom::Point3d& to);

    // Compass codes 1 to 8 (1 up, 2 up right, 3 right ... 8 up left) of angles counter-clockwise
    // from X; 0 for what has no code.
    static int directionFromAngle(double angle);
    static double angleFromDirection(int code);

    // Every building record of the drawing goes; the navigator is told to refill.
    void clearAll();
    void setTreeOutdated(bool outdated) { m_treeOutdated = outdated ? 1 : 0; }
    bool isTreeOutdated() const { return m_treeOutdated != 0; }

    // ---- navigator tree and markers

    bool fillTree(CTreeCtrl& tree);
    bool buildTree(CTreeCtrl& tree);
    static CString getRoomItemText(const tvxGTecBaseRecord& record);
    // Marks every room component below the record (null: un-marks the record marked last).
    bool markRecord(host::db::ObjectId record, bool show);
    host::db::ObjectId markComponent(host::db::ObjectId component, bool show);
    void eraseComponentMarker(host::db::ObjectId component);
    // The view zooms to the components below the record (or to the object), their extents
    // widened by a fifth about their centre; the drawing objects among them become the pick-first
    // selection.
    bool zoomToRecord(host::db::ObjectId record);

    int showFlats() const { return m_showFlats; }
    void setImagesPerLevel(int count) { m_imagesPerLevel = count; }

private:
    CGebaeudeStruktur() = default;

    int m_showFlats = 0;
    int m_treeOutdated = 1;
    int m_imagesPerLevel = 0;
};

} // namespace housedesk::building
