// AcDbDrawContext: the cad kit's turtle drawing context, with its fill of collected boundaries.
#pragma once

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <vector>

// Draws in turtle fashion in the current user coordinate system: a current point and a heading
// (radians from the user X axis); Left and Right are 90 degrees from the heading. Lengths are
// drawing units. The groups added to the context's own list become the extended data of every
// entity it makes until the list is emptied. Every entity made, except hatches, is recorded for
// the group that MakeGroup makes.
//
// The fill part collects boundary curves (lines, arcs, circles, polylines in the XY plane) and
// makes one hatch of them in the working drawing's model space, on the fill layer and in its
// colour and pattern.
class AcDbDrawContext : public RESBUFCLASS {
public:
    // --- turtle state, read and assigned by callers ------------------------------------------
    host::geom::Point3d m_point;
    double m_angle = 0.0;
    host::db::ObjectId m_lastId;           // the entity made last
    std::vector<host::db::ObjectId> m_ids; // recorded for the group

    // --- properties of later entities; each returns the previous value -----------------------
    double SelectAngle(double heading);
    int SelectColor(int colorIndex);
    // A lineweight that is no standard one is taken up to the next standard one.
    int SelectWeight(int lineWeight);
    // A linetype the drawing does not hold draws continuous rather than not at all.
    CString SelectLinetype(const CString& name, const char* file = nullptr);
    // Layer of later entities (empty: the drawing's current one); a missing one is made with
    // the colour. The font layer is that of texts.
    void SelectLayer(const CString& name, const char* unused = nullptr,
                     const char* lineWeight = "0.25", int colorIndex = 7, int flags = 0);
    void SelectFontLayer(const CString& name, const char* unused = nullptr,
                         const char* lineWeight = "0.25", int colorIndex = 7, int flags = 0);

    // --- moving and drawing -------------------------------------------------------------------
    const host::geom::Point3d& MoveFront(double distance);
    const host::geom::Point3d& MoveBack(double distance);
    const host::geom::Point3d& MoveLeft(double distance);
    const host::geom::Point3d& MoveRight(double distance);
    // A line from the current point; the point moves to its end. Each returns the new id, null
    // when the entity could not be made.
    host::db::ObjectId LineFront(double distance);
    host::db::ObjectId LineBack(double distance);
    host::db::ObjectId LineLeft(double distance);
    host::db::ObjectId LineRight(double distance);
    // current -> point (the point becomes current) / point -> current (current stays) / a -> b.
    host::db::ObjectId LineTo(const host::geom::Point3d& point);
    host::db::ObjectId LineFrom(const host::geom::Point3d& point);
    host::db::ObjectId Line(const host::geom::Point3d& a, const host::geom::Point3d& b);
    // An arc tangent to the heading with its centre on that side, through the angle (radians);
    // point and heading follow the arc.
    host::db::ObjectId ArcLeft(double radius, double angle);
    host::db::ObjectId ArcRight(double radius, double angle);
    host::db::ObjectId Circle(double radius);
    // Texts at the current point: font (null: the drawing's style), height, lineweight,
    // horizontally centred (1) or left (0), on the baseline (0).
    void SelectFont(const char* font, double height, int lineWeight, int centred, int baseline);
    double SelectFontAngle(double angle);
    int SelectFontColor(int colorIndex);
    host::db::ObjectId TextOutW(const CString& text);

    // --- records and group ------------------------------------------------------------------
    void AddElementId(host::db::ObjectId id);
    // An unnamed group of everything recorded; its id in `group` and as the result, null when
    // nothing was recorded or the group could not be made. The name is accepted as callers
    // pass it (null).
    host::db::ObjectId MakeGroup(host::db::ObjectId& group, const char* name = nullptr);
    // Exchanges start and end of the line; false when it is no line or cannot be written.
    static bool SwapLineEndpoints(host::db::ObjectId line);

    // --- fill ----------------------------------------------------------------------------------
    // The hatch's layer, made with colour 7 when missing; empty keeps the drawing's current one.
    void SetLayer(const CString& layer) { m_fillLayer = layer; }
    // The hatch's colour index (256 by layer, 0 by block).
    void SelectFillColor(int colorIndex) { m_fillColor = colorIndex; }
    void SelectFillProperties(const CString& layer, int colorIndex)
    {
        m_fillLayer = layer;
        m_fillColor = colorIndex;
    }
    // "SOLID" fills; any other name is a predefined pattern with that scale and angle (radians).
    void SetFillPattern(const CString& name, double scale, double angle);
    void AddHatchElementId(host::db::ObjectId id) { m_elements.push_back(id); }
    void ClearHatchElements() { m_elements.clear(); }
    void RemoveHatchIds() { m_elements.clear(); }
    const std::vector<host::db::ObjectId>& HatchElements() const { return m_elements; }

    // Makes the hatch; the flags are accepted as callers pass them (1, 1, 0). 1 with its id when
    // it was made; 0 when there are no elements or they do not close into loops.
    int FillRegion(host::db::ObjectId& hatch, int associative = 1, int outer = 1, int mode = 0);

private:
    host::db::ObjectId makeLine(const host::geom::Point3d& a, const host::geom::Point3d& b);
    host::db::ObjectId arc(double radius, double angle, bool left);
    host::db::ObjectId recordMade(host::db::ObjectId id);

    CString m_layer;
    CString m_linetype;
    int m_color = 256;
    int m_lineWeight = -1;
    CString m_fontLayer;
    double m_fontHeight = 2.5;
    int m_fontWeight = -1;
    bool m_fontCentred = false;
    double m_fontAngle = 0.0;
    int m_fontColor = 256;

    CString m_fillLayer;
    CString m_pattern = "SOLID";
    double m_scale = 1.0;
    double m_fillAngle = 0.0;
    int m_fillColor = 256;
    std::vector<host::db::ObjectId> m_elements;
};
