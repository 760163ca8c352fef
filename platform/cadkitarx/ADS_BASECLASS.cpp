// ADS_BASECLASS and its kinds: entities made from data in user coordinates.
#include "platform/cadkitarx/ADS_BASECLASS.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Matrix3d.h"

#include <cmath>

namespace db = host::db;
using db::ObjectId;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Each build() sends its points through here, its plane through ucsZ and its angles through
// toPlaneAngle. An entity that skipped one of them would come out right only while the user system
// coincides with the world system.
Point3d toWorld(const Point3d& ucs)
{
    return host::editor::editor().ucsToWorld(ucs);
}

// The axis is brought to unit length because it is used as the normal of the entities.
Vector3d ucsZ()
{
    Point3d o;
    Vector3d x, y, z;
    host::editor::editor().ucs().getCoordSystem(o, x, y, z);
    return z.normal();
}

// An angle about the user Z axis from the user X axis, as the angle in the plane of an entity
// whose normal is the user Z axis (measured from that plane's arbitrary-axis X direction).
double toPlaneAngle(double ucsAngle)
{
    // The angle is laid out as a direction in world space and then measured against the plane's
    // own axes. With a user system turned 30 degrees about the world Z axis, the plane's X axis is
    // the world's, so a user angle of 0 comes back as 30 degrees. The result lies between -pi and
    // pi, so 270 degrees may come back as -90.
    Point3d o, po;
    Vector3d x, y, z, px, py, pz;
    host::editor::editor().ucs().getCoordSystem(o, x, y, z);
    Matrix3d::planeToWorld(z.normal()).getCoordSystem(po, px, py, pz);
    Vector3d dir = x.normal() * std::cos(ucsAngle) + y.normal() * std::sin(ucsAngle);
    return std::atan2(dir.dotProduct(py.normal()), dir.dotProduct(px.normal()));
}

// A 1001 item carries an application name. Both callers run this before setXData, so that the
// names are known to the drawing when the data are attached.
void registerApplications(db::Database& database, const db::ResultBuffer& groups)
{
    for (const auto& tv : groups)
        if (tv.code() == 1001)
            (void)database.registerApp(tv.asString());
}

} // namespace

// The kind supplies only build() and, if it needs it, made(); the order of steps is fixed here.
// Any failure returns a null id and the unfinished entity is destroyed with its pointer, but a
// layer or application added on the way stays in the drawing.
ObjectId ADS_BASECLASS::Make(const RESBUFCLASS* xdata)
{
    // Cleared first, so that after a failed second call GetId gives null and not the entity made
    // before.
    m_id = ObjectId();
    db::Database* database = db::workingDatabase();
    if (!database)
        return {};
    std::unique_ptr<db::Entity> entity = build();
    if (!entity)
        return {};
    // The defaults must come before the setters below, which would otherwise be overwritten by
    // them.
    entity->setDatabaseDefaults(*database);
    if (!m_layer.IsEmpty()) {
        ObjectId layer = tvxLayerUtil::addLayer(m_layer, CString(), -3, 7, 0, 0, database);
        if (layer.isNull())
            return {};
        entity->setLayer(layer);
    }
    if (!m_linetype.IsEmpty() && !entity->setLinetype(m_linetype.str()))
        return {};
    if (m_color != 256 && !entity->setColorIndex(m_color))
        return {};
    if (m_lineWeight != -1 && !entity->setLineWeight(m_lineWeight))
        return {};
    if (xdata && !xdata->IsEmpty()) {
        db::ResultBuffer groups = xdata->ToResultBuffer();
        registerApplications(*database, groups);
        if (!entity->setXData(groups))
            return {};
    }
    // Ownership goes to the drawing here; from now on the entity is reached only through its id.
    auto added = database->appendToModelSpace(std::move(entity));
    if (!added)
        return {};
    // The id is stored before the hook runs, so an override of made() can already rely on GetId.
    m_id = *added;
    made(m_id);
    return m_id;
}

std::unique_ptr<db::Entity> ADS_LINECLASS::build() const
{
    // One coordinate left at infinity is enough to refuse the line, since isSet wants all three.
    if (!isSet(m_start) || !isSet(m_end))
        return nullptr;
    return std::make_unique<db::Line>(toWorld(m_start), toWorld(m_end));
}

std::unique_ptr<db::Entity> ADS_CIRCLECLASS::build() const
{
    // The radius starts at 0, so a circle whose radius was never assigned is refused like one
    // without a centre.
    if (!isSet(m_center) || m_radius <= 0.0)
        return nullptr;
    return std::make_unique<db::Circle>(toWorld(m_center), ucsZ(), m_radius);
}

std::unique_ptr<db::Entity> ADS_ARCCLASS::build() const
{
    if (!isSet(m_center) || m_radius <= 0.0)
        return nullptr;
    // Both angles are measured in the plane of the same normal, so the arc still runs
    // counter-clockwise from start to end. In a user system turned 30 degrees about the world Z
    // axis, 0 to 90 degrees becomes 30 to 120.
    return std::make_unique<db::Arc>(toWorld(m_center), ucsZ(), m_radius,
                                     toPlaneAngle(m_startAngle), toPlaneAngle(m_endAngle));
}

std::unique_ptr<db::Entity> ADS_TEXTCLASS::build() const
{
    if (!isSet(m_position) || m_height <= 0.0)
        return nullptr;
    auto text = std::make_unique<db::Text>(toWorld(m_position), m_text.str(), m_height,
                                           toPlaneAngle(m_rotation));
    // The rotation above was worked out for the plane with this normal, so the two must be changed
    // together.
    text->setNormal(ucsZ());
    // A text that is not left-aligned is placed by its alignment point, so the position has to be
    // given again there.
    if (m_centred) {
        text->setHorizontalMode(db::TextHorzMode::Center);
        text->setAlignmentPoint(toWorld(m_position));
    }
    if (!m_style.IsEmpty()) {
        db::Database* database = db::workingDatabase();
        ObjectId style = database ? database->findTextStyle(m_style.str()) : ObjectId();
        // A style that was named but not found makes the whole text fail; only an empty name keeps
        // the default.
        if (style.isNull())
            return nullptr;
        text->setTextStyle(style);
    }
    return text;
}

std::unique_ptr<db::Entity> ADS_ATTDEFCLASS::build() const
{
    // The tag is required, since ModifyAttribute finds an attribute by its tag alone.
    if (!isSet(m_position) || m_height <= 0.0 || m_tag.IsEmpty())
        return nullptr;
    auto def = std::make_unique<db::AttributeDefinition>(toWorld(m_position), m_text.str(),
                                                         m_tag.str(), m_prompt.str(), m_height);
    def->setRotation(toPlaneAngle(m_rotation));
    def->setNormal(ucsZ());
    def->setFlags(m_flags);
    return def;
}

ADS_INSERTCLASS::ADS_INSERTCLASS(const CString& file, const CString& blockName,
                                 const CString& layer, const Point3d& point, double xScale,
                                 double yScale, double zScale, double rotation)
    : m_file(file), m_blockName(blockName), m_point(point), m_xScale(xScale), m_yScale(yScale),
      m_zScale(zScale), m_rotation(rotation)
{
    // Assigned in the body because m_layer belongs to the base class and cannot stand in the
    // initialiser list.
    m_layer = layer;
}

std::unique_ptr<db::Entity> ADS_INSERTCLASS::build() const
{
    db::Database* database = db::workingDatabase();
    if (!database || !isSet(m_point))
        return nullptr;
    // The drawing's own block wins and the file is read only when the name is empty or not found.
    // A changed block file therefore does not replace a definition the drawing already holds.
    ObjectId block = m_blockName.IsEmpty() ? ObjectId() : database->findBlock(m_blockName.str());
    if (block.isNull() && !m_file.IsEmpty())
        block = BlockDefLoad(database, m_file, m_blockName);
    if (block.isNull())
        return nullptr;
    auto ref = std::make_unique<db::BlockReference>(toWorld(m_point), block);
    ref->setNormal(ucsZ());
    ref->setRotation(toPlaneAngle(m_rotation));
    if (!ref->setScaleFactors({m_xScale, m_yScale, m_zScale}))
        return nullptr;
    return ref;
}

void ADS_INSERTCLASS::made(ObjectId id)
{
    // From here ModifyAttribute and ModifyHeader work on the new reference, just as they do on one
    // passed to the constructor.
    m_reference = id;
    AttributeEinfuegen(id);
}

bool ADS_INSERTCLASS::ModifyAttribute()
{
    db::ObjectPtr<db::BlockReference> ref(m_reference);
    if (!ref || m_attName.IsEmpty())
        return false;
    // The first attribute whose tag matches is changed and the search ends, so a second one with
    // the same tag keeps its text. An attribute that cannot be opened is passed over.
    for (ObjectId id : ref->attributeIds()) {
        db::ObjectPtr<db::Attribute> att(id, db::OpenMode::ForWrite);
        if (att && CString(att->tag().c_str()).CompareNoCase(m_attName) == 0) {
            att->setTextString(m_attString.str());
            return true;
        }
    }
    return false;
}

bool ADS_INSERTCLASS::ModifyHeader(const RESBUFCLASS& xdata)
{
    db::ObjectPtr<db::BlockReference> ref(m_reference, db::OpenMode::ForWrite);
    if (!ref || xdata.IsEmpty())
        return false;
    db::ResultBuffer groups = xdata.ToResultBuffer();
    // The applications go into the reference's own database, which need not be the working one
    // that Make uses.
    if (db::Database* database = ref->database())
        registerApplications(*database, groups);
    return ref->setXData(groups).ok();
}
