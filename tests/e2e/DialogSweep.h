// The dialog sweeps: a row is one cadhost run of a new user that types one field of a drawing
// dialog with a value other than its default, and a check of the drawing against that value,
// computed by hand. What the rows read back from a drawing: block references with their points,
// lines and texts, in world coordinates.
#pragma once

#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/SweepTables.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TypedValue.h"
#include "platform/host/geom/Extents3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace dialog_sweep {

struct SweepBlock {
    std::string name, layer;
    host::geom::Point3d at; // the insertion point in world coordinates
    double rotation = 0.0;  // radians
    double xScale = 1.0;
    std::map<std::string, host::geom::Point3d> points; // attribute positions by tag
    std::map<std::string, double> heights;             // attribute text heights by tag
    std::map<std::string, std::string> values;         // attribute texts by tag
    host::geom::Extents3d extents;
    // The roof-drainage data of roofs, gutters and drains: its texts and its reals, in order.
    std::vector<std::string> designTexts;
    std::vector<double> designReals;
};

struct SweepLine {
    std::string layer, linetype;
    host::geom::Point3d start, end;
};

struct SweepText {
    std::string layer, text;
    host::geom::Point3d at;
};

struct SweepDrawing {
    std::vector<SweepBlock> blocks;
    std::vector<SweepLine> lines;
    std::vector<SweepText> texts;
    bool read = false;
    // The drawing file, for a row that measures more than these lists hold (hatches, the
    // drawing's header).
    std::filesystem::path file;

    // The blocks whose name begins with `prefix`, in drawing order.
    std::vector<const SweepBlock*> named(const std::string& prefix) const
    {
        std::vector<const SweepBlock*> found;
        for (const SweepBlock& b : blocks)
            if (b.name.rfind(prefix, 0) == 0)
                found.push_back(&b);
        return found;
    }
    // A line from a to b (either way) on a layer containing `layer`, within 0.05.
    bool hasLine(const host::geom::Point3d& a, const host::geom::Point3d& b,
                 const std::string& layer = "") const
    {
        for (const SweepLine& l : lines)
            if (l.layer.find(layer) != std::string::npos &&
                ((l.start.distanceTo(a) < 0.05 && l.end.distanceTo(b) < 0.05) ||
                 (l.start.distanceTo(b) < 0.05 && l.end.distanceTo(a) < 0.05)))
                return true;
        return false;
    }
};

inline SweepDrawing readSweep(const std::filesystem::path& path)
{
    SweepDrawing d;
    auto db = e2e::readDrawing(path);
    if (!db)
        return d;
    d.read = true;
    d.file = path;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line) {
            d.lines.push_back({line->layer(), line->linetype(), line->start(), line->end()});
        } else if (host::db::ObjectPtr<host::db::Text> text(id); text) {
            d.texts.push_back({text->layer(), text->textString(), text->position()});
        } else if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            SweepBlock b;
            b.name = ref->blockName();
            b.layer = ref->layer();
            // The block's base point where the reference puts it: its insertion point in world
            // coordinates, whatever plane the reference lies in.
            host::geom::Point3d base = host::geom::Point3d::kOrigin;
            if (host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                block)
                base = block->origin();
            b.at = base.transformedBy(ref->blockTransform());
            b.rotation = ref->rotation();
            b.xScale = ref->scaleFactors().sx;
            for (host::db::ObjectId a : ref->attributeIds())
                if (host::db::ObjectPtr<host::db::Attribute> attribute(a); attribute) {
                    b.points[attribute->tag()] = attribute->position();
                    b.heights[attribute->tag()] = attribute->height();
                    b.values[attribute->tag()] = attribute->textString();
                }
            if (const auto box = ref->getGeomExtents(); box.ok())
                b.extents = box.value();
            for (const host::db::TypedValue& group : ref->xData("TARVEX_DRE"))
                if (group.code() == 1000)
                    b.designTexts.push_back(group.asString());
                else if (group.code() == 1040)
                    b.designReals.push_back(group.asDouble());
            d.blocks.push_back(b);
        }
    }
    return d;
}

// What a row drew, for its failure messages: the blocks with their points and scales.
inline std::string blocksDrawn(const SweepDrawing& d)
{
    std::ostringstream out;
    for (const SweepBlock& b : d.blocks)
        out << b.name << " at " << b.at.x << "," << b.at.y << "," << b.at.z << " scale " << b.xScale
            << "\n";
    return out.str();
}

// The lines a row drew, with their layers.
inline std::string linesDrawn(const SweepDrawing& d)
{
    std::ostringstream out;
    for (const SweepLine& l : d.lines)
        out << l.layer << " " << l.start.x << "," << l.start.y << "," << l.start.z << " - "
            << l.end.x << "," << l.end.y << "," << l.end.z << "\n";
    return out.str();
}

// A block turned by the angle in degrees, whole turns apart counting as the same.
inline void expectTurned(const SweepBlock& block, double degrees)
{
    const double degree = std::numbers::pi / 180.0;
    EXPECT_NEAR(std::remainder(block.rotation - degrees * degree, 2 * std::numbers::pi), 0.0, 1e-9)
        << block.name << " turned " << block.rotation / degree;
}

inline void expectAt(const host::geom::Point3d& actual, const host::geom::Point3d& expected,
                     const std::string& what, double tolerance = 0.05)
{
    EXPECT_LT(actual.distanceTo(expected), tolerance)
        << what << ": " << actual.x << "," << actual.y << "," << actual.z << " wanted "
        << expected.x << "," << expected.y << "," << expected.z;
}

// One row of a sweep: the script a new user types and what the drawing must show.
struct SweepRow {
    const char* name;
    std::string script;
    std::function<void(const SweepDrawing&, const e2e::CadhostResult&)> check;
};

inline std::ostream& operator<<(std::ostream& out, const SweepRow& row)
{
    return out << row.name;
}

// Runs the row's script from a fresh user folder, checks the drawing with the independent reader
// and draws it, then holds it against the row.
inline void runSweepRow(const SweepRow& row, const std::string& sweep)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const std::filesystem::path out = folder / "sweep.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), row.script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const SweepDrawing drawing = readSweep(out);
    ASSERT_TRUE(drawing.read) << out;
    row.check(drawing, result);
    e2e::checkDrawingAndPicture(out, sweep + "-" + row.name + ".png");
}

inline std::string sweepRowName(const testing::TestParamInfo<SweepRow>& info)
{
    return info.param.name;
}

// A dialog sweep's row as the sweep tables list it: its whole script, the drawing it starts from.
inline e2e::tables::ScriptedRow scriptedRow(const std::string& name, const std::string& script,
                                            const std::filesystem::path& input = {})
{
    e2e::tables::ScriptedRow row;
    row.name = name;
    row.kind = e2e::tables::Kind::Dialog;
    row.command = script;
    row.input = input;
    return row;
}

// A table of rows of any kind as the sweep tables list them, each described by `describe`.
template <class Rows, class Describe>
std::vector<e2e::tables::ScriptedRow> tableRows(const Rows& rows, Describe describe)
{
    std::vector<e2e::tables::ScriptedRow> all;
    for (const auto& row : rows)
        all.push_back(describe(row));
    return all;
}

template <class Rows> std::vector<e2e::tables::ScriptedRow> tableRows(const Rows& rows)
{
    return tableRows(rows, [](const SweepRow& row) { return scriptedRow(row.name, row.script); });
}

} // namespace dialog_sweep
