// Wall styles of imported walls: a layered style from a wall's material layer set, shared by name
// in the drawing, or one multi-layer style gathering the layers of a wall's parts.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "housedesk/ifc/IfcStepReader.h"
#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace housedesk::ifc {

namespace {

// Whether any wall of the drawing's model space carries the style.
bool wallStylesInUse(host::db::Database& db, ObjectId style)
{
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    // A space that cannot be opened counts as using the style, so makeMultiLayerStyle keeps a
    // style it could not check.
    if (!space)
        return true;
    const std::vector<ObjectId> ids = space->entityIds();
    space.close();
    for (const ObjectId id : ids) {
        AecDbWall wall;
        if (wall.open(id) && wall.styleId() == style)
            return true;
    }
    return false;
}

} // namespace

// A wall with parts gets its style from makeMultiLayerStyle, which writes it into the wall itself.
// Any other wall gets a layered style from its material layers. Its part walls must have been
// through prepareWall before, since their styles, widths and bodies are read here.
void CIfcImporter::assignWallStyle(IfcWall& wall)
{
    if (!wall.parts.empty()) {
        (void)makeMultiLayerStyle(wall);
        return;
    }
    std::string styleName;
    std::vector<std::string> names;
    std::vector<double> thicknesses;
    std::vector<double> offsets;
    // The layer sum replaces the width measured from the body: layers of 115 and 140 give 255.
    // Without layers the measured width stays.
    const auto takeWidth = [&] {
        if (thicknesses.empty())
            return;
        const double sum = std::accumulate(thicknesses.begin(), thicknesses.end(), 0.0);
        if (std::fabs(sum - wall.width) > 1e-10)
            wall.width = sum;
    };
    materialLayers(wall.reference, styleName, names, thicknesses, offsets);
    takeWidth();
    // The wall's own layer set comes first; its element type is asked only when that yields no
    // thickness.
    if (thicknesses.empty())
        if (const auto type = m_elementTypes.find(wall.reference); type != m_elementTypes.end()) {
            materialLayers(type->second, styleName, names, thicknesses, offsets);
            takeWidth();
        }
    const std::vector<double> zeros(names.size(), 0.0);
    // Without layers this yields the drawing's standard style. A null result leaves wall.wallStyle
    // as it was.
    const ObjectId style = makeLayeredStyle(styleName, thicknesses, offsets, zeros, zeros, names);
    if (!style.isNull())
        wall.wallStyle = style;
}

ObjectId CIfcImporter::makeLayeredStyle(const std::string& styleName,
                                        std::vector<double> thicknesses,
                                        std::vector<double> offsets,
                                        std::vector<double> bottomOffsets,
                                        std::vector<double> topOffsets,
                                        const std::vector<std::string>& materialNames)
{
    AecDictWallStyle dictionary;
    if (!m_database || !archlink::InitAecDict(dictionary, m_database.get()))
        return {};
    if (thicknesses.empty())
        return dictionary.getStandardWallStyle();
    // Several layers without offsets have no known position across the wall, so no style is made.
    if (thicknesses.size() >= 2 && offsets.empty())
        return {};
    // A single layer without an offset lies on the reference line.
    if (thicknesses.size() == 1 && offsets.empty())
        offsets.push_back(0.0);
    const std::size_t n = thicknesses.size();
    if (offsets.size() != n || bottomOffsets.size() != n || topOffsets.size() != n ||
        materialNames.size() != n)
        return {};
    const CString name(ifcSafeName(styleName).c_str());
    // m_lengthScale is file units per millimetre, so dividing gives millimetres: in a file in
    // metres the scale is 0.001 and 0.24 becomes 240. The vectors are by-value parameters, so the
    // caller's values keep file units.
    for (std::vector<double>* values : {&thicknesses, &offsets, &bottomOffsets, &topOffsets})
        for (double& v : *values)
            v /= m_lengthScale;
    AecDbWallStyle standard;
    ObjectId material;
    // New components take the material of the standard style's first component; it stays null if
    // that style has none.
    if (standard.open(dictionary.getStandardWallStyle()) && standard.numComponents() > 0)
        material = standard.components().front().materialId;
    // A style already under this name is returned unchanged, and the layers passed in are not
    // used.
    if (const ObjectId found = dictionary.getAt(name); !found.isNull())
        return found;
    AecDbWallStyle style;
    for (std::size_t i = 0; i < n; ++i) {
        AecWallStyleComp component;
        component.setName(CString(decodeStepString(materialNames[i]).c_str()));
        component.position().setWidth(thicknesses[i]);
        component.position().setEdgeOffset(offsets[i]);
        component.position().bottomElevation().setElevationType(3);
        component.position().bottomElevation().setElevationOffset(bottomOffsets[i]);
        component.position().topElevation().setElevationType(3);
        component.position().topElevation().setElevationOffset(topOffsets[i]);
        const int id = style.addComponent(component);
        style.setComponentMaterial(id, material);
    }
    return dictionary.addNewRecord(name, style) == 0 ? style.id() : ObjectId();
}

// Builds one style from the styles of the wall's parts and names it after their widths. Components
// are added in part order because attachWallBody pairs component i with part i, and attaches no
// body when the counts differ.
ObjectId CIfcImporter::makeMultiLayerStyle(IfcWall& wall)
{
    if (wall.parts.empty())
        return {};
    std::string name = "MultiLayerWall";
    AecDbWallStyle style;
    // The parts' own styles go once the new one holds their layers, but only those no wall of
    // the drawing uses: styles are shared by name. Each is erased once, after every part has
    // read it.
    std::vector<ObjectId> gathered;
    for (const auto& part : wall.parts) {
        double bottom = 0.0;
        double top = 0.0;
        double edge = 0.0;
        // False means a part without a body or a wall axis without direction. If the axis or the
        // body's extents cannot be read it returns true, and the part joins with offsets of zero.
        if (!partLayerGeometry(*part, wall, bottom, top, edge))
            continue;
        AecDbWallStyle partStyle;
        if (!partStyle.open(part->wallStyle))
            continue;
        // A copy is scaled, so part->width stays in file units.
        double width = part->width;
        for (double* v : {&width, &bottom, &top, &edge})
            *v /= m_lengthScale;
        for (const AecWallStyleComponent& component : partStyle.components()) {
            if (component.name == CString("Außenkanten"))
                continue;
            AecWallStyleComp made;
            made.setName(component.name);
            made.setMaterialId(component.materialId);
            made.position().setWidth(width);
            made.position().setEdgeOffset(edge);
            made.position().bottomElevation().setElevationType(3);
            made.position().bottomElevation().setElevationOffset(bottom);
            made.position().topElevation().setElevationType(3);
            made.position().topElevation().setElevationOffset(top);
            style.addComponent(made);
        }
        if (std::find(gathered.begin(), gathered.end(), part->wallStyle) == gathered.end())
            gathered.push_back(part->wallStyle);
        // Rounding to a tenth before cutting keeps measuring noise out of the name: 239.96 becomes
        // 240.0 and gives "_240", while 239.94 becomes 239.9 and gives "_239". Adding 0.0 turns a
        // negative zero into zero, so "-0" is not written.
        char suffix[64];
        // Written from the double: a width of the file beyond an int's range keeps its digits.
        std::snprintf(suffix, sizeof suffix, "_%.0f",
                      std::trunc(std::round(width * 10.0) / 10.0) + 0.0);
        name += suffix;
    }
    AecDictWallStyle dictionary;
    if (!m_database || !archlink::InitAecDict(dictionary, m_database.get()))
        return {};
    const ObjectId standard = dictionary.getStandardWallStyle();
    // The standard style is kept even when no wall carries it.
    for (const ObjectId used : gathered)
        if (used != standard && !wallStylesInUse(*m_database, used))
            (void)AecDbWallStyle::erase(used);
    const CString safe(ifcSafeName(name).c_str());
    ObjectId id = dictionary.getAt(safe);
    // The gathered style is added only if the name is still free; otherwise the one found is used.
    if (id.isNull() && dictionary.addNewRecord(safe, style) == 0)
        id = style.id();
    if (!id.isNull())
        wall.wallStyle = id;
    return id;
}

} // namespace housedesk::ifc
