// CIwKonsGeo: the frame elements of a construction (profiles, angle connectors, parallel
// connectors, brackets) in construction coordinates: geometry, splitting, weights, origin texts
// and their insertion as blocks.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <array>
#include <memory>

class RESBUFCLASS;

namespace bathsuite::construction {

class CIwKonsGeo {
public:
    virtual ~CIwKonsGeo();
    CIwKonsGeo(const CIwKonsGeo&) = delete;
    CIwKonsGeo& operator=(const CIwKonsGeo&) = delete;

    virtual void transformBy(const host::geom::Matrix3d& matrix);
    // Inserts the element's block(s) with the extended data; the id of the (last) reference,
    // null when nothing was inserted.
    virtual void insert(host::db::ObjectId& id, const RESBUFCLASS* xdata) = 0;
    // kg; an inactive element weighs 0.
    virtual double getWeight() const = 0;

    host::geom::Point3d getStartPoint() const { return m_position; }
    host::geom::Point3d getEndPoint() const;
    // End 0 the start, 1 the end, any other the origin.
    host::geom::Point3d getPoint(int end) const;
    host::geom::Vector3d getNormal() const;
    // Points on the profile's centre line, 20 mm off its reference face.
    host::geom::Point3d getStartAxisPoint() const;
    host::geom::Point3d getEndAxisPoint() const;
    host::geom::Point3d getAxisPoint(int end) const;
    // Turns the element about its direction through the start axis point.
    void rotateAboutAxis(double angle);

    // "kind, Zeile n" for a line above 0 (kind "Element" when none is given), else the kind.
    void setOrigin(const char* kind, int line);
    // Appends ", step" or ", step, routine", then ", Zeile n" for a line of at least 1.
    void appendOrigin(const char* step, const char* routine, int line);
    // The text occurs in the origin after its first character.
    bool originContains(const char* text) const;

    // The length along the direction; 0 for elements without one.
    virtual double length() const { return 0.0; }

    bool m_active = true;
    host::geom::Point3d m_position;
    host::geom::Vector3d m_direction{1.0, 0.0, 0.0};
    host::geom::Vector3d m_yAxis{0.0, 1.0, 0.0};
    CString m_origin;

protected:
    CIwKonsGeo() = default;
    CIwKonsGeo(const host::geom::Point3d& position, const host::geom::Vector3d& direction,
               const host::geom::Vector3d& normal);
};

class CIwKonsProfil : public CIwKonsGeo {
public:
    CIwKonsProfil(int line, const host::geom::Point3d& start, const host::geom::Point3d& end,
                  const host::geom::Vector3d& normal);

    void transformBy(const host::geom::Matrix3d& matrix) override;
    // Drawn in pieces of at most 5000 mm; nothing of a profile over 50000 mm.
    void insert(host::db::ObjectId& id, const RESBUFCLASS* xdata) override;
    double getWeight() const override;
    double length() const override { return m_length; }

    // Stores the element in the first free slot; with all four taken it is dropped (and false).
    bool attach(std::unique_ptr<CIwKonsGeo> element);
    CIwKonsGeo* attached(int slot) const;

    // Cuts the gap from a to b (distances from the start) out of the profile; the far piece as a
    // new profile when both pieces keep 65 mm, else null (the profile shortened or dropped).
    std::unique_ptr<CIwKonsProfil> splitAt(double a, double b);
    std::unique_ptr<CIwKonsProfil> splitAtX(double c1, double c2);
    std::unique_ptr<CIwKonsProfil> splitAtY(double c1, double c2);
    std::unique_ptr<CIwKonsProfil> splitAtZ(double c1, double c2);

    static bool isProfileBlockName(const CString& blockName);

    double m_length = 0.0;
    int m_type = 0;
    std::array<std::unique_ptr<CIwKonsGeo>, 4> m_attached;
};

class CIwKonsConnector : public CIwKonsGeo {
public:
    CIwKonsConnector(int line, const host::geom::Point3d& position,
                     const host::geom::Vector3d& direction, const host::geom::Vector3d& normal,
                     double angle, bool is45);

    void insert(host::db::ObjectId& id, const RESBUFCLASS* xdata) override;
    double getWeight() const override;

    void setProfile(CIwKonsProfil* profile) { m_profile = profile; }
    bool connectsTo(const CIwKonsProfil* profile) const
    {
        return profile != nullptr && profile == m_profile;
    }
    // The block this connector is drawn with: a file path or a generated block's name.
    CString blockName() const;

    double m_angle = 0.0;
    bool m_is45 = false;
    CIwKonsProfil* m_profile = nullptr;
};

class CIwKonsDoubleConnector : public CIwKonsGeo {
public:
    CIwKonsDoubleConnector(const host::geom::Point3d& position,
                           const host::geom::Vector3d& direction,
                           const host::geom::Vector3d& normal, double clampOffset, double distance);

    void insert(host::db::ObjectId& id, const RESBUFCLASS* xdata) override;
    double getWeight() const override { return m_active ? 0.127 : 0.0; }
    // "Parallelverbinder_<distance>_<clamp offset>": the clamps are part of the block, so two
    // connectors of one distance with other clamp offsets need blocks of their own.
    CString blockName() const;

    CString m_name = "Doppelverbinder";
    double m_distance = 0.0;
    double m_clampOffset = 0.0;
};

class CIwKonsWinkel : public CIwKonsGeo {
public:
    CIwKonsWinkel(const host::geom::Point3d& position, const host::geom::Vector3d& direction,
                  const host::geom::Vector3d& normal);

    void insert(host::db::ObjectId& id, const RESBUFCLASS* xdata) override;
    double getWeight() const override { return m_active ? 0.435 : 0.0; }

    CString m_name = "Winkel";
};

// The element blocks of the process: the block files and the layers of the four kinds.
struct ElementBlocks {
    CString profile;
    CString connector;
    CString connector2;
    CString connector45;
    CString jointScrew;
    CString profileLayer;
    CString connectorLayer;
    CString doubleConnectorLayer;
    CString bracketLayer;
};
ElementBlocks& elementBlocks();
// The folder the element block files lie in: the module's data folder unless set (tests).
CString elementDataFolder();
void setElementDataFolder(const CString& folder);
// The block files from the folder and IW_USE_SIMPLE_DRAWINGS ("_" ahead of each file name).
void updateElementBlockFiles();
// All four layers alike.
void setElementLayers(const CString& layer);

// The generated connector block of an angle and the parallel-connector block of a distance,
// built when the drawing lacks it; null when it cannot be built (nothing is left behind).
host::db::ObjectId ensureAngleConnectorBlock(double angle);
host::db::ObjectId ensureParallelConnectorBlock(double distance, double clampOffset,
                                                const CString& bodyName);
// The name of the parallel-connector block of a distance and clamp offset (whole millimetres,
// tenths where the offset has them).
CString parallelConnectorBlockName(double distance, double clampOffset);

// Inserts the block on the element's plane; the reference's id, null on failure.
host::db::ObjectId insertOnPlane(const CIwKonsGeo& element, const CString& block,
                                 const CString& layer, const host::geom::Scale3d& scale,
                                 const RESBUFCLASS* xdata);

} // namespace bathsuite::construction
