// The framework's label and its definition as extended data.
#include "platform/host/db/LabelReference.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <cmath>

namespace host::db {
namespace {

// Keeps what a label refers to and where it stands beside the block reference that draws it, and
// turns those fields into extended data and back. The labelled object and the viewport are held as
// handles and looked up in the label's database at each query. definition and takeDefinition share
// one fixed order of groups, so a change in one needs the same change in the other. Changes of
// scale and variables also reach the drawn reference or its attributes, but only while the label
// is in a database.
constexpr const char* kLabelDefinitionKind = "LABEL";

// Without a database, or with handle 0, the result is a null id. A label not yet appended
// therefore reports no object, though its handle is already kept.
ObjectId labelIdOfHandle(const Database* db, Handle handle)
{
    return db && handle.value ? db->getObjectId(handle) : ObjectId();
}

bool labelFinitePoint(const geom::Point3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

void LabelReference::setGroup(std::string group, int kind)
{
    assertWriteEnabled();
    m_group = std::move(group);
    m_kind = kind;
}

ObjectId LabelReference::labelledObject() const
{
    return labelIdOfHandle(database(), m_labelled);
}

ObjectId LabelReference::viewport() const
{
    return labelIdOfHandle(database(), m_viewport);
}

void LabelReference::setLabelledObject(ObjectId object)
{
    assertWriteEnabled();
    // A null id is stored as handle 0, which labelIdOfHandle turns back into a null id.
    m_labelled = object.isNull() ? Handle() : object.handle();
}

void LabelReference::setViewport(ObjectId viewport)
{
    assertWriteEnabled();
    m_viewport = viewport.isNull() ? Handle() : viewport.handle();
}

void LabelReference::setPlacement(const geom::Point3d& attach, const geom::Point3d& label,
                                  const geom::Vector3d& xDir, const geom::Vector3d& yDir)
{
    assertWriteEnabled();
    m_attach = attach;
    m_label = label;
    m_xDir = xDir;
    m_yDir = yDir;
}

void LabelReference::setExtraScale(double scale)
{
    assertWriteEnabled();
    // The frame and its texts grow about the label point; a scale that could not be undone
    // (zero, negative, not a number) is refused.
    if (!(scale > 0.0) || !std::isfinite(scale))
        return;
    // The reference already carries the old scale, so only the quotient is applied: going from 2
    // to 3 scales by 1.5. The base method is called by name so that the attach point and the
    // directions stay as they are.
    const double ratio = scale / m_extraScale;
    m_extraScale = scale;
    if (database() && ratio != 1.0)
        (void)BlockReference::transformBy(geom::Matrix3d::scaling(ratio, m_label));
}

void LabelReference::setVar(const std::string& name, const std::string& value)
{
    assertWriteEnabled();
    // The map keeps the name exactly as given, whereas the attribute tags below are matched
    // through upperKey. "posnr" and "POSNR" would be two variables.
    m_vars[name] = value;
    if (!database())
        return;
    for (ObjectId id : attributeIds()) {
        ObjectPtr<Attribute> attribute(id, OpenMode::ForWrite);
        if (attribute.ok() && upperKey(attribute->tag()) == upperKey(name))
            attribute->setTextString(value);
    }
}

std::string LabelReference::getVar(const std::string& name) const
{
    auto it = m_vars.find(name);
    return it == m_vars.end() ? std::string() : it->second;
}

tvx::Status LabelReference::transformBy(const geom::Matrix3d& m)
{
    // The base goes first: when it refuses the matrix, the placement is still untouched and agrees
    // with the reference.
    if (tvx::Status s = BlockReference::transformBy(m); !s)
        return s;
    m_attach = m_attach.transformedBy(m);
    m_label = m_label.transformedBy(m);
    m_xDir = m_xDir.transformedBy(m);
    m_yDir = m_yDir.transformedBy(m);
    return tvx::success();
}

ResultBuffer LabelReference::definition() const
{
    // Twelve fixed groups, then a name and a value for each variable; two variables make 16
    // groups. The last fixed group holds the number of variables, which lets the reader check the
    // length.
    ResultBuffer groups{TypedValue(1001, kLabelApp),
                        TypedValue(1000, kLabelDefinitionKind),
                        TypedValue(1000, m_group),
                        TypedValue(1070, m_kind),
                        TypedValue(1005, m_labelled),
                        TypedValue(1005, m_viewport),
                        TypedValue(1010, m_attach),
                        TypedValue(1010, m_label),
                        TypedValue(1010, geom::Point3d(m_xDir.x, m_xDir.y, m_xDir.z)),
                        TypedValue(1010, geom::Point3d(m_yDir.x, m_yDir.y, m_yDir.z)),
                        TypedValue(1040, m_extraScale),
                        TypedValue(1071, static_cast<int>(m_vars.size()))};
    for (const auto& [name, value] : m_vars) {
        groups.emplace_back(1000, name);
        groups.emplace_back(1000, value);
    }
    return groups;
}

bool LabelReference::takeDefinition(const ResultBuffer& g)
{
    constexpr std::size_t kFixed = 12;
    // The size is tested first, so that the indices up to 11 exist when the codes are read.
    if (g.size() < kFixed || g[0].code() != 1001 || g[0].asString() != kLabelApp ||
        g[1].code() != 1000 || g[1].asString() != kLabelDefinitionKind || g[2].code() != 1000 ||
        g[3].code() != 1070 || g[4].code() != 1005 || g[5].code() != 1005 || g[6].code() != 1010 ||
        g[7].code() != 1010 || g[8].code() != 1010 || g[9].code() != 1010 || g[10].code() != 1040 ||
        g[11].code() != 1071)
        return false;
    const std::int64_t count = g[11].asInt();
    // A negative count is refused before the cast, which would turn it into a huge size. With 3
    // variables the size must be exactly 12 + 2 * 3 = 18, so i + 1 in the loop below stays in
    // range.
    if (count < 0 || g.size() != kFixed + 2 * static_cast<std::size_t>(count))
        return false;
    for (std::size_t i = 6; i < 10; ++i)
        if (!labelFinitePoint(g[i].asPoint()))
            return false;
    if (!std::isfinite(g[10].asDouble()))
        return false;
    std::map<std::string, std::string> vars;
    for (std::size_t i = kFixed; i < g.size(); i += 2) {
        if (g[i].code() != 1000 || g[i + 1].code() != 1000)
            return false;
        // Collected aside, as a later pair may still be refused. A name that comes twice keeps its
        // last value.
        vars[g[i].asString()] = g[i + 1].asString();
    }
    const auto vectorOf = [](const geom::Point3d& p) { return geom::Vector3d(p.x, p.y, p.z); };
    // From here on nothing can be refused, so a false result leaves the label's fields unchanged.
    m_group = g[2].asString();
    m_kind = static_cast<int>(g[3].asInt());
    m_labelled = g[4].asHandle();
    m_viewport = g[5].asHandle();
    m_attach = g[6].asPoint();
    m_label = g[7].asPoint();
    m_xDir = vectorOf(g[8].asPoint());
    m_yDir = vectorOf(g[9].asPoint());
    m_extraScale = g[10].asDouble();
    m_vars = std::move(vars);
    return true;
}

void LabelReference::onAppended()
{
    BlockReference::onAppended();
    // Files keep the definition as extended data: its application must be registered.
    if (Database* db = database())
        (void)db->registerApp(kLabelApp);
}

} // namespace host::db
