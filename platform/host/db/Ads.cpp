// Result-buffer chains, entity names and the entget/entmod family over the database.
#include "platform/host/db/Ads.h"

#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/internal/EntityGeometry.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace host::db {

namespace {

// Translates between two forms of the same data: the C resbuf chains that callers hold and free,
// and the ResultBuffer vectors used internally. kindOf decides which union member a code uses, and
// building, converting and releasing a chain all rely on its answer. A read goes from a name
// through acdbGetObjectId to the entity, then through entityGroups and resultBufferToResbuf. A
// change comes back through resbufToResultBuffer and applyGroups onto a staged copy, whose state
// is then restored into the entity. Names pair a handle with a database serial number and resolve
// against the working database, so that must be set before any lookup.
constexpr int kEok = 0;

// Says which member of resval is in use. String and Binary are the two kinds whose value is a heap
// block owned by the node; None means that no member carries a value.
enum class RbKind { None, String, Short, Long, Int64, Real, Point, Name, Binary };

// Classifies RT codes and group codes alike. Building, converting and releasing a chain must agree
// on this answer, because a code moved to another kind changes both the member that is read and
// whether acutRelRb frees a pointer.
RbKind kindOf(int code)
{
    // The RT codes are matched by name first; what falls through is treated as a group code and
    // ends at the general type table.
    switch (code) {
    case RTREAL:
    case RTANG:
        return RbKind::Real;
    case RTPOINT:
    case RT3DPOINT:
    case RTORINT:
        return RbKind::Point;
    case RTSHORT:
        return RbKind::Short;
    case RTSTR:
    case RTDXF0:
        return RbKind::String;
    case RTENAME:
    case RTPICKS:
        return RbKind::Name;
    case RTLONG:
        return RbKind::Long;
    case RTLB:
    case RTLE:
    case RTDOTE:
    case RTNIL:
    case RTT:
    case RTVOID:
    case RTNONE:
        return RbKind::None;
    default:
        break;
    }
    // The extended-data marker carries no value.
    if (code == -3)
        return RbKind::None;
    // Entity names in entity lists: the entity itself, its block's first entity, owners and links.
    if (code == -1 || code == -2 || (code >= 330 && code <= 369))
        return RbKind::Name;
    // Handles share the String kind because a chain carries them as text. The callers ask
    // typeOfCode again where they must tell a handle from plain text.
    switch (TypedValue::typeOfCode(code)) {
    case ValueType::String:
    case ValueType::Handle:
        return RbKind::String;
    case ValueType::Int16:
        return RbKind::Short;
    case ValueType::Int32:
        return RbKind::Long;
    case ValueType::Int64:
        return RbKind::Int64;
    case ValueType::Double:
        return RbKind::Real;
    case ValueType::Point:
        return RbKind::Point;
    case ValueType::Binary:
        return RbKind::Binary;
    default:
        return RbKind::None;
    }
}

// Copies the terminator along with the text, hence size + 1. The block comes from malloc because
// acutRelRb gives it back with free; new[] would not match.
char* duplicate(const std::string& s)
{
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// Text for a handle-typed group code, whether the value was stored as a real handle or already as
// a string.
std::string hexOf(const TypedValue& v)
{
    if (v.type() == ValueType::Handle)
        return v.asHandle().toString();
    return v.asString();
}

// Fills slot 0 with the handle and slot 1 with the serial number of its database. Handle 2A in a
// database with serial number 3 gives {42, 3}. A null handle gives {0, 0}, the null name that
// acdbEntNext takes as a request for the first entity.
void setName(ads_name name, Handle handle, const Database* db)
{
    name[0] = static_cast<std::int64_t>(handle.value);
    name[1] = db && !handle.isNull() ? static_cast<std::int64_t>(db->serialNumber()) : 0;
}

// Goes through acdbGetObjectId, so a null name or one of a database other than the working one
// gives nullptr. Callers that must not see an erased object check isErased themselves.
DbObject* objectOf(const ads_name name)
{
    ObjectId id;
    if (acdbGetObjectId(id, name) != kEok)
        return nullptr;
    return id.object();
}

// World point to the plane system of the given normal, for groups that are listed in entity
// coordinates. fromOcs is the inverse, and both must be given the same normal for a point to
// survive entget followed by entmod.
geom::Point3d toOcs(const geom::Point3d& p, const geom::Vector3d& normal)
{
    return p.transformedBy(geom::Matrix3d::worldToPlane(normal));
}

geom::Point3d fromOcs(const geom::Point3d& p, const geom::Vector3d& normal)
{
    return p.transformedBy(geom::Matrix3d::planeToWorld(normal));
}

// The entity's groups as entget lists them (angles in radians, OCS points where the file has them).
ResultBuffer entityGroups(const Entity& e)
{
    // Values keep their natural types here; resultBufferToResbuf later picks the chain's form by
    // code. The handle under -1 therefore leaves as an ads_name, and so does the owner under 330.
    ResultBuffer g;
    g.emplace_back(-1, e.handle());
    g.emplace_back(0, std::string(e.dxfName()));
    g.emplace_back(330, e.ownerId().handle());
    g.emplace_back(5, e.handle());
    g.emplace_back(8, e.layer());
    // Linetype, colour, linetype scale and visibility are listed just when they differ from the
    // default, so a caller has to read a missing 6, 62, 48 or 60 as ByLayer, ByLayer, 1.0 and
    // visible. The lineweight is listed in every case.
    std::string lt = e.linetype();
    if (!lt.empty() && upperKey(lt) != "BYLAYER")
        g.emplace_back(6, lt);
    if (e.colorIndex() != kColorByLayer)
        g.emplace_back(62, e.colorIndex());
    if (e.linetypeScale() != 1.0)
        g.emplace_back(48, e.linetypeScale());
    if (!e.isVisible())
        g.emplace_back(60, 1);
    g.emplace_back(370, e.lineWeight());

    // Line end points are written as stored, without toOcs, while circles, arcs, texts and block
    // references convert theirs by the normal. applyGroups makes the same distinction.
    if (auto* line = cast<Line>(&e)) {
        g.emplace_back(10, line->start());
        g.emplace_back(11, line->end());
        g.emplace_back(210, geom::Point3d(line->normal().x, line->normal().y, line->normal().z));
    } else if (auto* circle = cast<Circle>(&e)) {
        g.emplace_back(10, toOcs(circle->center(), circle->normal()));
        g.emplace_back(40, circle->radius());
        g.emplace_back(210,
                       geom::Point3d(circle->normal().x, circle->normal().y, circle->normal().z));
    } else if (auto* arc = cast<Arc>(&e)) {
        g.emplace_back(10, toOcs(arc->center(), arc->normal()));
        g.emplace_back(40, arc->radius());
        g.emplace_back(50, arc->startAngle());
        g.emplace_back(51, arc->endAngle());
        g.emplace_back(210, geom::Point3d(arc->normal().x, arc->normal().y, arc->normal().z));
    } else if (auto* text = cast<Text>(&e)) {
        // Attributes and their definitions are handled inside the Text branch, adding their own
        // groups ahead of the shared text groups. The prompt under 3 belongs to definitions alone.
        if (auto* def = cast<AttributeDefinition>(&e)) {
            g.emplace_back(3, def->prompt());
            g.emplace_back(2, def->tag());
            g.emplace_back(70, def->flags());
        } else if (auto* att = cast<Attribute>(&e)) {
            g.emplace_back(2, att->tag());
            g.emplace_back(70, att->flags());
        }
        g.emplace_back(10, toOcs(text->position(), text->normal()));
        g.emplace_back(40, text->height());
        g.emplace_back(1, text->textString());
        g.emplace_back(50, text->rotation());
        g.emplace_back(41, text->widthFactor());
        g.emplace_back(51, text->oblique());
        g.emplace_back(7, text->textStyleName());
        g.emplace_back(71, text->generationFlags());
        g.emplace_back(72, static_cast<int>(text->horizontalMode()));
        g.emplace_back(11, toOcs(text->alignmentPoint(), text->normal()));
        // The vertical mode is listed under 74 for attributes and definitions but under 73 for
        // plain text. applyGroups picks its code by the same test, so the two must change
        // together.
        g.emplace_back(cast<Attribute>(&e) || cast<AttributeDefinition>(&e) ? 74 : 73,
                       static_cast<int>(text->verticalMode()));
        g.emplace_back(210, geom::Point3d(text->normal().x, text->normal().y, text->normal().z));
    } else if (auto* ref = cast<BlockReference>(&e)) {
        // Signals that attributes follow the insert; walking on with acdbEntNext reaches them.
        if (!ref->attributeIds().empty())
            g.emplace_back(66, 1);
        g.emplace_back(2, ref->blockName());
        g.emplace_back(10, toOcs(ref->position(), ref->normal()));
        g.emplace_back(41, ref->scaleFactors().sx);
        g.emplace_back(42, ref->scaleFactors().sy);
        g.emplace_back(43, ref->scaleFactors().sz);
        g.emplace_back(50, ref->rotation());
        g.emplace_back(210, geom::Point3d(ref->normal().x, ref->normal().y, ref->normal().z));
    } else if (auto* pl = cast<LwPolyline>(&e)) {
        g.emplace_back(90, static_cast<int>(pl->numVerts()));
        // Bit 1 is closed and bit 128 is linetype generation, so a closed polyline with generation
        // on lists 129. applyGroups takes the same two bits apart.
        g.emplace_back(70, (pl->isClosed() ? 1 : 0) | (pl->plinegen() ? 128 : 0));
        // A negative constant width means there is none, and group 43 is then left out; zero is a
        // real width and is listed.
        if (pl->constantWidth() >= 0.0)
            g.emplace_back(43, pl->constantWidth());
        g.emplace_back(38, pl->elevation());
        g.emplace_back(39, pl->thickness());
        // The groups 10, 40, 41 and 42 repeat for every vertex, so their order carries meaning:
        // the widths and bulge belong to the 10 before them. The count under 90 tells a reader how
        // many such runs to expect.
        for (const LwVertex& v : pl->vertices()) {
            g.emplace_back(10, geom::Point3d(v.point.x, v.point.y, 0.0));
            g.emplace_back(40, v.startWidth);
            g.emplace_back(41, v.endWidth);
            g.emplace_back(42, v.bulge);
        }
        g.emplace_back(210, geom::Point3d(pl->normal().x, pl->normal().y, pl->normal().z));
    } else if (auto* point = cast<PointEnt>(&e)) {
        g.emplace_back(10, point->position());
    } else if (auto* mtext = cast<MText>(&e)) {
        g.emplace_back(10, mtext->location());
        g.emplace_back(40, mtext->textHeight());
        g.emplace_back(41, mtext->width());
        g.emplace_back(71, static_cast<int>(mtext->attachment()));
        g.emplace_back(1, mtext->contents());
        g.emplace_back(
            11, geom::Point3d(mtext->direction().x, mtext->direction().y, mtext->direction().z));
    } else if (auto* quad = cast<PlanarQuad>(&e)) {
        // Corners 0 to 3 go under codes 10 to 13, and applyGroups gets the index back as code
        // minus 10.
        for (int i = 0; i < 4; ++i)
            g.emplace_back(10 + i, quad->pointAt(i));
    } else if (auto* face = cast<Face>(&e)) {
        for (int i = 0; i < 4; ++i)
            g.emplace_back(10 + i, face->vertexAt(i));
        g.emplace_back(70, face->invisibleEdges());
    } else if (auto* ellipse = cast<Ellipse>(&e)) {
        g.emplace_back(10, ellipse->center());
        // The major axis is a vector, and is wrapped in a point because group 11 carries a point
        // value.
        geom::Vector3d m = ellipse->majorAxis();
        g.emplace_back(11, geom::Point3d(m.x, m.y, m.z));
        g.emplace_back(40, ellipse->radiusRatio());
        g.emplace_back(41, ellipse->startParam());
        g.emplace_back(42, ellipse->endParam());
    } else if (auto* vertex = cast<Vertex>(&e)) {
        g.emplace_back(10, vertex->position());
        g.emplace_back(40, vertex->startWidth());
        g.emplace_back(41, vertex->endWidth());
        g.emplace_back(42, vertex->bulge());
        g.emplace_back(70, vertex->flags());
    } else if (cast<Polyline2d>(&e) || cast<Polyline3d>(&e) || cast<PolyFaceMesh>(&e) ||
               cast<PolygonMesh>(&e)) {
        // The vertices are entities of their own and are not listed here; a caller steps to them
        // with acdbEntNext.
        g.emplace_back(66, 1);
    } else if (auto* hatch = cast<Hatch>(&e)) {
        g.emplace_back(2, hatch->patternName());
        g.emplace_back(70, hatch->isSolidFill() ? 1 : 0);
    }
    return g;
}

// Applies the groups entmod may change to a staged copy; names and ids resolve in db.
tvx::Status applyGroups(Entity& e, const ResultBuffer& groups, Database& db, std::string& newLayer)
{
    // Extended data is gathered over the whole loop and set in one call at the end, since its
    // groups form one list whose order matters.
    ResultBuffer xdata;
    bool inXdata = false;
    for (const TypedValue& v : groups) {
        // The marker itself is dropped, and everything after it counts as extended data. That is
        // why -3 and its groups must close the list: an ordinary group placed behind them would
        // not reach the entity.
        if (v.code() == -3) {
            inXdata = true;
            continue;
        }
        // Codes from 1000 up are taken as extended data even when the list has no -3 marker before
        // them.
        if (inXdata || v.code() >= 1000) {
            xdata.push_back(v);
            continue;
        }
        tvx::Status s = tvx::success();
        switch (v.code()) {
        case 8:
            // An unknown layer is handed back by name instead of being created here, so that a
            // later bad group can still fail the call without a new layer left in the database. If
            // the list names several unknown layers, the last one is reported.
            if (db.findLayer(v.asString()).isNull())
                newLayer = v.asString();
            else
                e.setLayer(db.findLayer(v.asString()));
            continue;
        case 6:
            s = e.setLinetype(v.asString());
            break;
        case 62:
            s = e.setColorIndex(static_cast<int>(v.asInt()));
            break;
        case 370:
            s = e.setLineWeight(static_cast<int>(v.asInt()));
            break;
        case 48:
            e.setLinetypeScale(v.asDouble());
            break;
        case 60:
            // Group 60 is inverted: 0 means visible and any other value hides the entity.
            e.setVisibility(v.asInt() == 0);
            break;
        default:
            break;
        }
        // Stops at the first group that a setter refuses. Earlier groups have already changed e by
        // then, which is why the caller passes a copy.
        if (!s)
            return s;
        int c = v.code();
        // The type branches see the groups one at a time, and a code without a match passes with
        // no error. That lets a caller send back a full entget list, whose -1, 0, 5 and 330 are
        // not meant to change anything.
        if (auto* line = cast<Line>(&e)) {
            if (c == 10)
                line->setStartPoint(v.asPoint());
            else if (c == 11)
                line->setEndPoint(v.asPoint());
        } else if (auto* circle = cast<Circle>(&e)) {
            // Brings the listed centre back to world coordinates with the normal the entity
            // already has, the reverse of toOcs in entityGroups.
            if (c == 10)
                circle->setCenter(fromOcs(v.asPoint(), circle->normal()));
            else if (c == 40)
                circle->setRadius(v.asDouble());
        } else if (auto* arc = cast<Arc>(&e)) {
            if (c == 10)
                arc->setCenter(fromOcs(v.asPoint(), arc->normal()));
            else if (c == 40)
                arc->setRadius(v.asDouble());
            else if (c == 50)
                arc->setStartAngle(v.asDouble());
            else if (c == 51)
                arc->setEndAngle(v.asDouble());
        } else if (auto* text = cast<Text>(&e)) {
            auto* def = cast<AttributeDefinition>(&e);
            auto* att = cast<Attribute>(&e);
            // Same split as in entityGroups: 74 for attributes and definitions, 73 for plain text.
            int vertical = (def || att) ? 74 : 73;
            if (c == 10)
                text->setPosition(fromOcs(v.asPoint(), text->normal()));
            else if (c == 11)
                text->setAlignmentPoint(fromOcs(v.asPoint(), text->normal()));
            else if (c == 1)
                text->setTextString(v.asString());
            else if (c == 40)
                text->setHeight(v.asDouble());
            else if (c == 41)
                text->setWidthFactor(v.asDouble());
            else if (c == 50)
                text->setRotation(v.asDouble());
            else if (c == 51)
                text->setOblique(v.asDouble());
            else if (c == 71)
                text->setGenerationFlags(static_cast<int>(v.asInt()));
            else if (c == 72)
                text->setHorizontalMode(static_cast<TextHorzMode>(v.asInt()));
            else if (c == vertical)
                text->setVerticalMode(static_cast<TextVertMode>(v.asInt()));
            else if (c == 7) {
                // A style has to exist already. Unlike a layer, a missing one fails the whole
                // change, and so does a missing block further down.
                ObjectId style = db.findTextStyle(v.asString());
                if (style.isNull())
                    return dbError(ErrorStatus::KeyNotFound,
                                   "text style " + quoted(v.asString()) + " does not exist");
                text->setTextStyle(style);
            } else if (c == 2 && def)
                def->setTag(v.asString());
            else if (c == 2 && att)
                att->setTag(v.asString());
            else if (c == 3 && def)
                def->setPrompt(v.asString());
            else if (c == 70 && def)
                def->setFlags(static_cast<int>(v.asInt()));
            else if (c == 70 && att)
                att->setFlags(static_cast<int>(v.asInt()));
        } else if (auto* ref = cast<BlockReference>(&e)) {
            // Read afresh for every group, because 41, 42 and 43 arrive separately and each
            // replaces one component. From (1, 1, 1), a 41 of 2 stores (2, 1, 1), and a following
            // 42 of 3 then stores (2, 3, 1).
            geom::Scale3d scale = ref->scaleFactors();
            if (c == 2) {
                ObjectId block = db.findBlock(v.asString());
                if (block.isNull())
                    return dbError(ErrorStatus::KeyNotFound,
                                   "block " + quoted(v.asString()) + " does not exist");
                ref->setBlockTableRecord(block);
            } else if (c == 10)
                ref->setPosition(fromOcs(v.asPoint(), ref->normal()));
            else if (c == 50)
                ref->setRotation(v.asDouble());
            else if (c >= 41 && c <= 43) {
                (c == 41 ? scale.sx : c == 42 ? scale.sy : scale.sz) = v.asDouble();
                // The setter can refuse a scale, and since it runs after each component, the
                // intermediate scales must be acceptable too, not just the final one.
                if (tvx::Status ss = ref->setScaleFactors(scale); !ss)
                    return ss;
            }
        } else if (auto* pl = cast<LwPolyline>(&e)) {
            if (c == 70) {
                // Both flags are set from the one value, so sending 70 as 1 closes the polyline
                // and also turns linetype generation off.
                pl->setClosed(v.asInt() & 1);
                pl->setPlinegen(v.asInt() & 128);
            } else if (c == 38)
                pl->setElevation(v.asDouble());
            else if (c == 43) {
                if (tvx::Status ws = pl->setConstantWidth(v.asDouble()); !ws)
                    return ws;
            }
        } else if (auto* point = cast<PointEnt>(&e)) {
            if (c == 10)
                point->setPosition(v.asPoint());
        } else if (auto* mtext = cast<MText>(&e)) {
            if (c == 10)
                mtext->setLocation(v.asPoint());
            else if (c == 1)
                mtext->setContents(v.asString());
            else if (c == 40)
                mtext->setTextHeight(v.asDouble());
            else if (c == 41)
                mtext->setWidth(v.asDouble());
        } else if (auto* quad = cast<PlanarQuad>(&e)) {
            if (c >= 10 && c <= 13)
                quad->setPointAt(c - 10, v.asPoint());
        } else if (auto* face = cast<Face>(&e)) {
            if (c >= 10 && c <= 13)
                face->setVertexAt(c - 10, v.asPoint());
            else if (c == 70)
                face->setInvisibleEdges(static_cast<int>(v.asInt()));
        } else if (auto* vertex = cast<Vertex>(&e)) {
            if (c == 10)
                vertex->setPosition(v.asPoint());
            else if (c == 42)
                vertex->setBulge(v.asDouble());
        }
    }
    // A list without extended data leaves what the entity already has untouched; it does not clear
    // it.
    if (!xdata.empty())
        return e.setXData(xdata);
    return tvx::success();
}

// Entities in drawing order with their sub-entities and end marks.
std::vector<ObjectId> walkOrder(const Database& db)
{
    // Model space comes first, then paper space. This flat list is what acdbEntNext steps through,
    // so its order decides what a caller sees next.
    std::vector<ObjectId> out;
    for (ObjectId spaceId : {db.modelSpaceId(), db.paperSpaceId()}) {
        const auto* space = cast<BlockTableRecord>(spaceId.object());
        if (!space)
            continue;
        for (ObjectId id : space->entityIds()) {
            out.push_back(id);
            const auto* complex = cast<ComplexEntity>(id.object());
            // A complex entity without sub-entities gets no end mark either, so the walk goes
            // straight on to the next top-level entity.
            if (!complex || complex->subEntityIds().empty())
                continue;
            for (ObjectId sub : complex->subEntityIds())
                if (!sub.isErased())
                    out.push_back(sub);
            // The end mark follows the last sub-entity, which lets a caller stepping through
            // vertices or attributes notice where they stop.
            if (complex->sequenceEndId().isValid())
                out.push_back(complex->sequenceEndId());
        }
    }
    return out;
}

} // namespace

// calloc zeroes the node, so rbnext is null and a string or buffer pointer not yet filled in is
// null as well. acutRelRb can then release a half-filled node, as free accepts null.
resbuf* acutNewRb(int restype)
{
    auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    rb->restype = static_cast<short>(restype);
    return rb;
}

// Releases the given node and everything linked after it, including owned strings and binary
// buffers. What is freed depends on restype at this moment, so changing the code of a live node
// from a string to another kind, or the reverse, breaks the release. A null chain is accepted.
int acutRelRb(resbuf* rb)
{
    while (rb) {
        // The link must be read before the node is freed.
        resbuf* next = rb->rbnext;
        RbKind kind = kindOf(rb->restype);
        if (kind == RbKind::String)
            std::free(rb->resval.rstring);
        else if (kind == RbKind::Binary)
            std::free(rb->resval.rbinary.buf);
        std::free(rb);
        rb = next;
    }
    return RTNORM;
}

// Takes code and value pairs up to a 0 or RTNONE, which must be present or the reading runs past
// the arguments. The caller owns the chain and releases it with acutRelRb. An empty list gives
// nullptr, the same result as an unusable code.
resbuf* acutBuildList(int restype, ...)
{
    va_list args;
    va_start(args, restype);
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (int code = restype; code != 0 && code != RTNONE; code = va_arg(args, int)) {
        // Since 0 ends the list, a caller writes RTDXF0 to ask for group 0, and the node then
        // stores the plain 0.
        resbuf* rb = acutNewRb(code == RTDXF0 ? 0 : code);
        switch (kindOf(code)) {
        case RbKind::String: {
            const char* s = va_arg(args, const char*);
            rb->resval.rstring = duplicate(s ? s : "");
            break;
        }
        case RbKind::Short:
            // Variadic arguments narrower than int arrive as int, so a short has to be fetched as
            // int and narrowed. The 64-bit case needs a real std::int64_t from the caller; a plain
            // int literal there would be misread.
            rb->resval.rint = static_cast<short>(va_arg(args, int));
            break;
        case RbKind::Long:
            rb->resval.rlong = static_cast<std::int32_t>(va_arg(args, int));
            break;
        case RbKind::Int64:
            rb->resval.mnInt64 = va_arg(args, std::int64_t);
            break;
        case RbKind::Real:
            rb->resval.rreal = va_arg(args, double);
            break;
        case RbKind::Point: {
            // Three doubles are read whatever the point code, so the caller's array must hold
            // three. A null pointer gives the origin.
            const double* p = va_arg(args, const double*);
            for (int i = 0; i < 3; ++i)
                rb->resval.rpoint[i] = p ? p[i] : 0.0;
            break;
        }
        case RbKind::Name: {
            const std::int64_t* n = va_arg(args, const std::int64_t*);
            rb->resval.rlname[0] = n ? n[0] : 0;
            rb->resval.rlname[1] = n ? n[1] : 0;
            break;
        }
        case RbKind::Binary: {
            const ads_binary* b = va_arg(args, const ads_binary*);
            short len = b && b->buf ? b->clen : 0;
            rb->resval.rbinary.clen = len;
            // Asks for at least one byte, so an empty chunk still has a valid buffer to release.
            rb->resval.rbinary.buf =
                static_cast<char*>(std::malloc(len > 0 ? static_cast<std::size_t>(len) : 1));
            if (len > 0)
                std::memcpy(rb->resval.rbinary.buf, b->buf, static_cast<std::size_t>(len));
            break;
        }
        case RbKind::None:
            // List marks such as RTLB and the -3 marker take no argument, so reading simply goes
            // on after them. For an unknown group code nobody can tell what was passed next, and
            // guessing would misread every later argument.
            if (code != -3 && TypedValue::typeOfCode(code) == ValueType::None && code < RTNONE) {
                // A group code without a known value type: the argument list cannot be read on.
                std::free(rb);
                // The current node is not linked yet, so it is freed on its own above and the
                // chain built so far is released here.
                acutRelRb(head);
                va_end(args);
                return nullptr;
            }
            break;
        }
        if (tail)
            tail->rbnext = rb;
        else
            head = rb;
        tail = rb;
    }
    va_end(args);
    return head;
}

// Copies the values out; the chain stays the caller's and is not changed. Null strings become
// empty ones, and a handle whose text cannot be parsed becomes the null handle.
ResultBuffer resbufToResultBuffer(const resbuf* rb)
{
    ResultBuffer out;
    const Database* db = workingDatabase();
    for (; rb; rb = rb->rbnext) {
        // Callers may use either spelling of group 0; after this line the rest of the code sees
        // just 0.
        int code = rb->restype == RTDXF0 ? 0 : rb->restype;
        switch (kindOf(code)) {
        case RbKind::String:
            if (TypedValue::typeOfCode(code) == ValueType::Handle)
                out.emplace_back(code,
                                 Handle::fromString(rb->resval.rstring ? rb->resval.rstring : "")
                                     .value_or(Handle()));
            else
                out.emplace_back(code, std::string(rb->resval.rstring ? rb->resval.rstring : ""));
            break;
        case RbKind::Short:
            out.emplace_back(code, static_cast<int>(rb->resval.rint));
            break;
        case RbKind::Long:
            out.emplace_back(code, static_cast<int>(rb->resval.rlong));
            break;
        case RbKind::Int64:
            out.emplace_back(code, rb->resval.mnInt64);
            break;
        case RbKind::Real:
            out.emplace_back(code, rb->resval.rreal);
            break;
        case RbKind::Point:
            out.emplace_back(code, geom::Point3d(rb->resval.rpoint[0], rb->resval.rpoint[1],
                                                 rb->resval.rpoint[2]));
            break;
        case RbKind::Name: {
            // A name of another database (or a stale one) reads as the null handle.
            bool ours = db && rb->resval.rlname[1] == static_cast<std::int64_t>(db->serialNumber());
            out.emplace_back(code,
                             Handle(ours ? static_cast<std::uint64_t>(rb->resval.rlname[0]) : 0));
            break;
        }
        case RbKind::Binary: {
            const char* b = rb->resval.rbinary.buf;
            short len = rb->resval.rbinary.clen;
            // A null buffer or a length of zero or less gives an empty range.
            out.emplace_back(code, BinaryChunk(b, b + (b && len > 0 ? len : 0)));
            break;
        }
        case RbKind::None:
            // Keeps a valueless entry in place with an empty string, so list marks and the -3
            // marker hold their position among the other values.
            out.emplace_back(code, std::string());
            break;
        }
    }
    return out;
}

// Builds a new chain that the caller must release with acutRelRb; an empty input gives nullptr.
// Handles under name codes are stamped with the working database's serial number, so the values
// should come from that database.
resbuf* resultBufferToResbuf(const ResultBuffer& values)
{
    const Database* db = workingDatabase();
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const TypedValue& v : values) {
        resbuf* rb = acutNewRb(v.code());
        switch (kindOf(v.code())) {
        case RbKind::String:
            rb->resval.rstring = duplicate(
                TypedValue::typeOfCode(v.code()) == ValueType::Handle ? hexOf(v) : v.asString());
            break;
        case RbKind::Short:
            rb->resval.rint = static_cast<short>(v.asInt());
            break;
        case RbKind::Long:
            rb->resval.rlong = static_cast<std::int32_t>(v.asInt());
            break;
        case RbKind::Int64:
            rb->resval.mnInt64 = v.asInt();
            break;
        case RbKind::Real:
            rb->resval.rreal = v.asDouble();
            break;
        case RbKind::Point: {
            geom::Point3d p = v.asPoint();
            rb->resval.rpoint[0] = p.x;
            rb->resval.rpoint[1] = p.y;
            rb->resval.rpoint[2] = p.z;
            break;
        }
        case RbKind::Name:
            setName(rb->resval.rlname, v.asHandle(), db);
            break;
        case RbKind::Binary: {
            const BinaryChunk& bytes = v.asBinary();
            rb->resval.rbinary.clen = static_cast<short>(bytes.size());
            rb->resval.rbinary.buf =
                static_cast<char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
            if (!bytes.empty())
                std::memcpy(rb->resval.rbinary.buf, bytes.data(), bytes.size());
            break;
        }
        case RbKind::None:
            break;
        }
        if (tail)
            tail->rbnext = rb;
        else
            head = rb;
        tail = rb;
    }
    return head;
}

// Uses the id's own database, not the working one. A name made for another database is valid, but
// acdbGetObjectId refuses it until that database becomes the working one. A null id clears the
// name.
int acdbGetAdsName(ads_name name, ObjectId id)
{
    if (id.isNull() || !id.database()) {
        name[0] = name[1] = 0;
        return static_cast<int>(ErrorStatus::NullObjectId);
    }
    setName(name, id.handle(), id.database());
    return kEok;
}

// Clears id first, so it is null after a refused name. A name from another database is
// InvalidInput, while one with the right serial number but an unknown handle is KeyNotFound.
int acdbGetObjectId(ObjectId& id, const ads_name name)
{
    id = ObjectId();
    Database* db = workingDatabase();
    if (!db || name[0] == 0 || name[1] != static_cast<std::int64_t>(db->serialNumber()))
        return static_cast<int>(ErrorStatus::InvalidInput);
    id = db->getObjectId(Handle(static_cast<std::uint64_t>(name[0])));
    return id.isNull() ? static_cast<int>(ErrorStatus::KeyNotFound) : kEok;
}

// Returns nullptr for a name that does not resolve, for something that is not an entity and for an
// erased entity. The caller releases the chain.
resbuf* acdbEntGet(const ads_name name)
{
    auto* entity = cast<Entity>(objectOf(name));
    if (!entity || entity->isErased())
        return nullptr;
    return resultBufferToResbuf(entityGroups(*entity));
}

resbuf* acdbEntGetX(const ads_name name, const resbuf* apps)
{
    auto* entity = cast<Entity>(objectOf(name));
    if (!entity || entity->isErased())
        return nullptr;
    ResultBuffer groups = entityGroups(*entity);
    std::vector<std::string> names;
    // Collects the requested application names and skips nodes that are not strings; the kind of
    // the node says whether rstring is the member in use.
    for (const resbuf* a = apps; a; a = a->rbnext)
        if (a->resval.rstring && kindOf(a->restype) == RbKind::String)
            names.emplace_back(a->resval.rstring);
    ResultBuffer xdata = entity->xData(names);
    if (!xdata.empty()) {
        // The marker goes in just when there is extended data, and last, matching how applyGroups
        // reads it.
        groups.emplace_back(-3, std::string());
        groups.insert(groups.end(), xdata.begin(), xdata.end());
    }
    return resultBufferToResbuf(groups);
}

// Changes the entity named by the -1 group. Listed groups are applied over its present state, so
// removing a group from an entget list does not reset that property: without a 62 the colour stays
// as it is.
int acdbEntMod(const resbuf* list)
{
    Database* db = workingDatabase();
    if (!db || !list)
        return RTERROR;
    ResultBuffer groups = resbufToResultBuffer(list);
    ObjectId id;
    // Without a -1 group the id stays null and the open below fails. If there are several, the
    // last one counts.
    for (const TypedValue& v : groups)
        if (v.code() == -1)
            id = db->getObjectId(v.asHandle());
    ObjectPtr<Entity> entity(id, OpenMode::ForWrite);
    if (!entity)
        return RTERROR;
    // Changes go to a staged copy first, so a bad group leaves the entity as it was.
    std::unique_ptr<DbObject> staged = entity->snapshot();
    std::string newLayer;
    if (!applyGroups(static_cast<Entity&>(*staged), groups, *db, newLayer))
        return RTERROR;
    if (!newLayer.empty()) {
        // As the host does, a layer named in the list that does not exist yet is made.
        ObjectPtr<SymbolTable> layers(db->layerTableId(), OpenMode::ForWrite);
        if (!layers)
            return RTERROR;
        // Runs after the other groups have been accepted, so a refused group leaves no new layer
        // behind.
        tvx::Result<ObjectId> layer = layers->add(std::make_unique<LayerTableRecord>(newLayer));
        if (!layer)
            return RTERROR;
        static_cast<Entity&>(*staged).setLayer(*layer);
    }
    // The open entity takes over the staged state in one step and keeps its identity, so ids and
    // names held by callers still refer to it.
    return entity->restoreFrom(*staged) ? RTNORM : RTERROR;
}

// Toggles the erased state: a first call erases the entity and a second one brings it back.
int acdbEntDel(const ads_name name)
{
    DbObject* object = objectOf(name);
    auto* entity = cast<Entity>(object);
    if (!entity)
        return RTERROR;
    // The object has to be opened even when it is erased, or the second call could not restore it.
    ObjectPtr<Entity> open(entity->objectId(), OpenMode::ForWrite, true);
    if (!open)
        return RTERROR;
    return open->erase(!open->isErased()) ? RTNORM : RTERROR;
}

// Finds the last entity in model space that is not erased. Paper space is not searched, and
// sub-entities are not looked at, so for a polyline this gives the polyline and not its last
// vertex.
int acdbEntLast(ads_name result)
{
    result[0] = result[1] = 0;
    Database* db = workingDatabase();
    if (!db)
        return RTERROR;
    const auto* space = cast<BlockTableRecord>(db->modelSpaceId().object());
    if (!space)
        return RTERROR;
    const std::vector<ObjectId>& ids = space->allEntityIds();
    // Walks backwards because erased entries remain in this list and may stand at its end.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (!it->isErased())
            return acdbGetAdsName(result, *it) == kEok ? RTNORM : RTERROR;
    return RTERROR;
}

// Steps through the order made by walkOrder, so sub-entities and end marks are visited too. A null
// name asks for the first entity; RTERROR marks the end as well as a name that is not in the walk.
int acdbEntNext(const ads_name name, ads_name result)
{
    result[0] = result[1] = 0;
    Database* db = workingDatabase();
    if (!db)
        return RTERROR;
    // Built anew on each call, so stepping sees entities added or erased in between, at the price
    // of a full pass over the drawing per step.
    std::vector<ObjectId> order = walkOrder(*db);
    if (!name || (name[0] == 0 && name[1] == 0))
        return !order.empty() && acdbGetAdsName(result, order.front()) == kEok ? RTNORM : RTERROR;
    ObjectId current;
    if (acdbGetObjectId(current, name) != kEok)
        return RTERROR;
    // The bound i + 1 keeps order[i + 1] valid, also for an empty list, where size() - 1 would
    // wrap around. The last entity has no successor and falls through to RTERROR.
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        if (order[i] == current)
            return acdbGetAdsName(result, order[i + 1]) == kEok ? RTNORM : RTERROR;
    return RTERROR;
}

// Looks up an entity by the text of its handle. Unreadable text, a handle of something other than
// an entity and an erased entity all give RTERROR with a null name.
int acdbHandEnt(const char* handle, ads_name result)
{
    result[0] = result[1] = 0;
    Database* db = workingDatabase();
    std::optional<Handle> h = handle ? Handle::fromString(handle) : std::nullopt;
    if (!db || !h)
        return RTERROR;
    ObjectId id = db->getObjectId(*h);
    if (!cast<Entity>(id.object()) || id.isErased())
        return RTERROR;
    return acdbGetAdsName(result, id) == kEok ? RTNORM : RTERROR;
}

// Describes one symbol table record as a chain the caller releases. The table name is compared in
// upper case, so "layer" works as well as "LAYER"; a table not handled here and a missing record
// both give nullptr.
resbuf* acdbTblSearch(const char* table, const char* symbol, int /*setnext*/)
{
    Database* db = workingDatabase();
    if (!db || !table || !symbol)
        return nullptr;
    std::string kind = upperKey(table);
    ResultBuffer g;
    if (kind == "APPID") {
        auto* app = cast<RegAppTableRecord>(db->findRegApp(symbol).object());
        if (!app)
            return nullptr;
        g = {TypedValue(0, "APPID"), TypedValue(2, app->name()), TypedValue(70, app->flags())};
    } else if (kind == "LAYER") {
        auto* layer = cast<LayerTableRecord>(db->findLayer(symbol).object());
        if (!layer)
            return nullptr;
        // Frozen is bit 1 and locked is bit 4, so a layer that is both lists 5. Being off has no
        // bit: it shows as a negative colour below, where colour 7 becomes -7.
        int flags = (layer->isFrozen() ? 1 : 0) | (layer->isLocked() ? 4 : 0);
        const auto* lt = cast<LinetypeTableRecord>(layer->linetypeId().object());
        g = {TypedValue(0, "LAYER"), TypedValue(2, layer->name()), TypedValue(70, flags),
             TypedValue(62, layer->isOff() ? -layer->colorIndex() : layer->colorIndex()),
             TypedValue(6, lt ? lt->name() : std::string("Continuous"))};
    } else if (kind == "LTYPE") {
        auto* lt = cast<LinetypeTableRecord>(db->findLinetype(symbol).object());
        if (!lt)
            return nullptr;
        g = {TypedValue(0, "LTYPE"),
             TypedValue(2, lt->name()),
             TypedValue(70, lt->flags()),
             TypedValue(3, lt->comments()),
             TypedValue(72, 65),
             TypedValue(73, static_cast<int>(lt->dashes().size())),
             TypedValue(40, lt->patternLength())};
        // One 49 per dash, in pattern order, matching the count given under 73.
        for (const LinetypeDash& d : lt->dashes())
            g.emplace_back(49, d.length);
    } else if (kind == "STYLE") {
        auto* st = cast<TextStyleTableRecord>(db->findTextStyle(symbol).object());
        if (!st)
            return nullptr;
        g = {TypedValue(0, "STYLE"),
             TypedValue(2, st->name()),
             TypedValue(70, st->flags()),
             TypedValue(40, st->textSize()),
             TypedValue(41, st->xScale()),
             TypedValue(50, st->obliquingAngle()),
             TypedValue(71, st->generationFlags()),
             TypedValue(42, st->priorSize()),
             TypedValue(3, st->fileName()),
             TypedValue(4, st->bigFontFileName())};
    } else if (kind == "BLOCK") {
        auto* block = cast<BlockTableRecord>(db->findBlock(symbol).object());
        if (!block)
            return nullptr;
        int flags = (block->isAnonymous() ? 1 : 0) | (block->hasAttributeDefinitions() ? 2 : 0);
        g = {TypedValue(0, "BLOCK"), TypedValue(2, block->name()), TypedValue(70, flags),
             TypedValue(10, block->origin())};
        std::vector<ObjectId> ids = block->entityIds();
        // Names the block's first entity, from which a caller can read the contents; an empty
        // block has no -2 group.
        if (!ids.empty())
            g.emplace_back(-2, ids.front().handle());
    } else {
        return nullptr;
    }
    return resultBufferToResbuf(g);
}

// RTNORM requires both that the call succeeded and that it reported true. A false result is
// RTERROR too, so a caller cannot tell it from a failure.
int acdbRegApp(const char* application)
{
    Database* db = workingDatabase();
    if (!db || !application)
        return RTERROR;
    tvx::Result<bool> added = db->registerApp(application);
    return added.ok() && *added ? RTNORM : RTERROR;
}

int acdbGetDbmod(Database* db)
{
    return db ? db->dbmod() : 0;
}

// Hands back the previous value so that a caller can restore it later. With a null database
// nothing is set and the result is 0.
int acdbSetDbmod(Database* db, int value)
{
    if (!db)
        return 0;
    int old = db->dbmod();
    db->setDbmod(value);
    return old;
}

// Acts on whichever database is the working one at the time of the call. If that changes before
// popDbmod, the two calls reach different databases and no longer form a pair.
void pushDbmod()
{
    if (Database* db = workingDatabase())
        db->pushDbmod();
}

void popDbmod()
{
    if (Database* db = workingDatabase())
        db->popDbmod();
}

} // namespace host::db
