// Aligned dimensions of the framework: a "DIMENSION" entity whose look (extension lines, dimension
// line, ticks and text) lies in its own "*D" block, as other programs draw dimensions.
#include "platform/frame3d/TarvexDim.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Proxy.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/dxf/GroupReader.h"
#include "platform/host/geom/Ocs.h"

#include <charconv>
#include <cmath>

namespace TarvexDim {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr double kTiny = 1e-9;

std::string number(double value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

void putPoint(host::db::RawGroups& groups, int code, const Point3d& p)
{
    groups.push_back(code, number(p.x));
    groups.push_back(code + 10, number(p.y));
    groups.push_back(code + 20, number(p.z));
}

std::unique_ptr<host::db::Line> line(const Point3d& a, const Point3d& b)
{
    auto made = std::make_unique<host::db::Line>(a, b);
    // The block's parts take the dimension's layer and colour.
    (void)made->setColorIndex(0);
    return made;
}

// The room a one-line text of height `h` takes along its line: digits and most letters of the
// sans fonts prints use are up to 0.7 of the height wide.
double textWidth(const std::string& text, double h)
{
    std::size_t shown = 0;
    for (unsigned char c : text)
        shown += (c & 0xC0) != 0x80;
    return static_cast<double>(shown) * 0.7 * h;
}

} // namespace

ObjectId FromAlignedDim(const CTvxAlignedDim& given, ObjectId entity, ObjectId viewport, int row,
                        const Vector3d& givenView, const Sizes& givenSizes)
{
    host::db::Database* db = entity.isNull() ? host::db::workingDatabase() : entity.database();
    if (!db)
        return {};
    // In a viewport the dimension lies on its sheet, where the viewport shows the points, in
    // the sheet's millimetres; otherwise in model space.
    CTvxAlignedDim dim = given;
    Vector3d viewDirection = givenView;
    Sizes sizes = givenSizes;
    ObjectId owner = db->modelSpaceId();
    if (ObjectPtr<host::db::Viewport> vp(viewport); vp.ok() && !viewport.isNull()) {
        const host::geom::Matrix3d toPaper = vp->modelToPaper();
        dim.first.transformBy(toPaper);
        dim.second.transformBy(toPaper);
        dim.offsetDirection.transformBy(toPaper);
        viewDirection = Vector3d::kZAxis;
        sizes = Sizes{2.5, 8.0};
        owner = vp->ownerId();
    }
    const Vector3d along = dim.second - dim.first;
    if (along.length() < kTiny || dim.offsetDirection.length() < kTiny)
        return {};
    const Vector3d t = along.normal();
    // Only the part of the offset across the measured points moves the line.
    Vector3d d = dim.offsetDirection - t * dim.offsetDirection.dotProduct(t);
    if (d.length() < kTiny)
        return {};
    d = d.normal();
    const double h = sizes.textHeight;
    const double offset = std::max(row, 0) * sizes.rowSpacing;
    const Point3d a = dim.first + d * offset;
    const Point3d b = dim.second + d * offset;

    // The text lies in the dimension's plane facing the viewer and reads upright there: its up
    // direction points up the view (north in a plan, up in an elevation).
    Vector3d normal = t.crossProduct(d).normal();
    const Vector3d view = viewDirection.isZeroLength() ? Vector3d::kZAxis : viewDirection.normal();
    if (normal.dotProduct(view) < 0.0)
        normal = -normal;
    const Vector3d viewUp = view.isParallelTo(Vector3d::kZAxis, host::geom::Tol())
                                ? Vector3d::kYAxis
                                : Vector3d::kZAxis;
    const Vector3d viewRight = viewUp.crossProduct(view);
    Vector3d textDir = t;
    const double upright = normal.crossProduct(textDir).dotProduct(viewUp);
    if (upright < -kTiny || (upright <= kTiny && textDir.dotProduct(viewRight) < 0.0))
        textDir = -textDir;

    std::vector<std::unique_ptr<host::db::Entity>> parts;
    const double gap = 0.2 * h;
    if (offset > gap) {
        parts.push_back(line(dim.first + d * gap, a + d * (0.5 * h)));
        parts.push_back(line(dim.second + d * gap, b + d * (0.5 * h)));
    }
    // A text wider than the room between its extension lines would run into its neighbours'
    // texts: it goes outside beside the line, which is drawn on under it, or off the line.
    const double room = along.length();
    const double width = textWidth(dim.text.str(), h);
    Point3d textAt = a + (b - a) * 0.5 + d * (0.8 * h);
    if (width + 0.5 * h > room) {
        using Place = CTvxAlignedDim::ChainPlace;
        const double reach = 0.5 * h + width;
        switch (dim.place) {
        case Place::First:
            textAt = a - t * (0.5 * h + 0.5 * width) + d * (0.8 * h);
            parts.push_back(line(a, a - t * reach));
            break;
        case Place::Inside:
            // Off the line on the far side, clear of a row further out, or on the near side.
            textAt = a + (b - a) * 0.5 + d * (dim.index % 2 == 0 ? 1.9 * h : -0.8 * h);
            break;
        case Place::Single:
        case Place::Last:
            textAt = b + t * (0.5 * h + 0.5 * width) + d * (0.8 * h);
            parts.push_back(line(b, b + t * reach));
            break;
        }
    }
    parts.push_back(line(a, b));
    const Vector3d tick = (t + d).normal() * (0.35 * h);
    parts.push_back(line(a - tick, a + tick));
    parts.push_back(line(b - tick, b + tick));
    auto text = std::make_unique<host::db::MText>();
    text->setLocation(textAt);
    text->setContents(dim.text.str());
    text->setTextHeight(h);
    text->setNormal(normal);
    text->setDirection(textDir);
    text->setAttachment(host::db::MText::Attachment::MiddleCenter);
    (void)text->setColorIndex(0);
    parts.push_back(std::move(text));

    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId(), OpenMode::ForWrite);
        if (!blocks)
            return {};
        auto added = blocks->add(std::make_unique<host::db::BlockTableRecord>("*D"));
        if (!added)
            return {};
        block = *added;
    }
    std::string blockName;
    {
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        if (!record)
            return {};
        blockName = record->name();
        for (auto& part : parts)
            if (!record->appendEntity(std::move(part)))
                return {};
    }

    // Aligned (1) with its geometry in a block of its own (32); the text given is the text shown.
    host::db::RawGroups groups;
    groups.push_back(2, blockName);
    putPoint(groups, 10, b);
    putPoint(groups, 11, host::geom::wcsToOcs(textAt, normal));
    groups.push_back(70, "33");
    groups.push_back(1, dim.text.str());
    groups.push_back(3, "Standard");
    if (!normal.isEqualTo(Vector3d::kZAxis))
        putPoint(groups, 210, Point3d(normal.x, normal.y, normal.z));
    putPoint(groups, 13, dim.first);
    putPoint(groups, 14, dim.second);
    ObjectPtr<host::db::BlockTableRecord> model(owner, OpenMode::ForWrite);
    if (!model)
        return {};
    auto made = model->appendEntity(
        std::make_unique<host::db::ProxyEntity>("DIMENSION", std::move(groups)));
    return made ? *made : ObjectId();
}

std::optional<AlignedDimData> readAlignedDim(const host::db::Entity& entity)
{
    const auto* proxy = host::db::cast<host::db::ProxyEntity>(&entity);
    if (!proxy || proxy->originalDxfName() != "DIMENSION")
        return std::nullopt;
    AlignedDimData data;
    auto coordinate = [&](int code) -> double* {
        Point3d* p = nullptr;
        switch (code / 10) {
        case 1:
        case 2:
        case 3:
            p = code % 10 == 0   ? &data.linePoint
                : code % 10 == 3 ? &data.first
                : code % 10 == 4 ? &data.second
                                 : nullptr;
            break;
        default:
            break;
        }
        if (!p)
            return nullptr;
        return code < 20 ? &p->x : code < 30 ? &p->y : &p->z;
    };
    for (const host::db::GroupRef g : proxy->groups()) {
        if (g.code == 1)
            data.text = std::string(g.text);
        else if (g.code == 2)
            data.block = std::string(g.text);
        else if (double* target = coordinate(g.code))
            (void)host::dxf::GroupReader::parseDouble(g.text, *target);
    }
    return data;
}

} // namespace TarvexDim
