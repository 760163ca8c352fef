// AcDbDrawContext: the cad kit's fill context, one hatch from collected boundary entities.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <vector>

// Collects boundary curves (lines, arcs, circles in the XY plane) and makes one hatch of them
// in the working drawing's model space, on the context's layer and in its colour and pattern.
class AcDbDrawContext {
public:
    // The hatch's layer, made with colour 7 when missing; empty keeps the drawing's current one.
    void SetLayer(const CString& layer) { m_layer = layer; }
    // The hatch's colour index (256 by layer, 0 by block).
    void SelectFillColor(int colorIndex) { m_color = colorIndex; }
    // "SOLID" fills; any other name is a predefined pattern with that scale and angle (radians).
    void SetFillPattern(const CString& name, double scale, double angle);
    void AddHatchElementId(host::db::ObjectId id) { m_elements.push_back(id); }
    void ClearHatchElements() { m_elements.clear(); }
    const std::vector<host::db::ObjectId>& HatchElements() const { return m_elements; }

    // Makes the hatch; the flags are accepted as callers pass them (1, 1, 0). 1 with its id when
    // it was made; 0 when there are no elements or they do not close into loops.
    int FillRegion(host::db::ObjectId& hatch, int associative = 1, int outer = 1, int mode = 0);

private:
    CString m_layer;
    CString m_pattern = "SOLID";
    double m_scale = 1.0;
    double m_angle = 0.0;
    int m_color = 256;
    std::vector<host::db::ObjectId> m_elements;
};
