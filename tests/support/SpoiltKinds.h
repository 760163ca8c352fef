// Every entity kind the DXF reader builds, each made with one value that a test spoils in the
// written file (made no finite number), with what the reader is to say of it and to keep in its
// place: the table the reader's round trip and the end-to-end run of such a file share.
#pragma once

#include "platform/host/db/ArchWall.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/LabelReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Spline.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace tvxtest::spoilt {

using namespace host::db;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

// The value the file holds where it is spoilt: written as "777.25", found nowhere else in the
// entity before it.
constexpr double kSpoilt = 777.25;

// Rows are filled by position, so the order of the fields is part of how the table is written, and
// a new field belongs at the end with a default. Type, kind and note only point at their text and
// do not own it: string literals are fine there, a temporary string would dangle.
struct KindRow {
    std::string_view type;
    // Empty where the type alone tells the row apart; filled where one type stands for several
    // kinds, as POLYLINE does for 2D, 3D, polyface mesh and polygon mesh.
    std::string_view kind;
    // Puts the entity, with kSpoilt where the file is to be spoilt, into the block given.
    std::function<ObjectId(Database&, BlockTableRecord&)> make;
    // What the reader's note says of it.
    const char* note;
    // What is read in its place: the entities read between its two neighbours.
    std::function<void(const std::vector<const Entity*>&)> read;
    // True for the viewport row alone. A row that sets the count of notes has to write this field
    // out too, as the polyface mesh does with false, 2.
    bool paperSpace = false;
    // How many notes the reader gives: a mesh's face that goes with its vertex is named too.
    size_t notes = 1;
};

// Hands the entity over to the block, so a caller that still has to fill it keeps a raw pointer
// from before the call. A refused entity fails the test without stopping it, and the null id is
// returned in place of an id that does not exist.
template <typename T> ObjectId put(BlockTableRecord& space, std::unique_ptr<T> entity)
{
    tvx::Result<ObjectId> id = space.appendEntity(std::move(entity));
    EXPECT_TRUE(id.ok());
    return id ? *id : ObjectId();
}

template <typename T> T* opened(ObjectId id)
{
    return cast<T>(id.object());
}

// Looks the block up before making it, so rows that name the same block, as INSERT and ATTRIB do
// with "B", can run in one database without adding it twice. A new block gets one line from
// (0,0,0) to (1,0,0) so that it is not empty; none of its coordinates is kSpoilt.
inline ObjectId blockNamed(Database& db, const std::string& name)
{
    if (ObjectId found = db.findBlock(name); !found.isNull())
        return found;
    auto* blocks = cast<SymbolTable>(db.blockTableId().object());
    const ObjectId made = *blocks->add(std::make_unique<BlockTableRecord>(name));
    (void)cast<BlockTableRecord>(made.object())
        ->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    return made;
}

inline void nothingIn(const std::vector<const Entity*>& read)
{
    // The message after << is evaluated only when the check fails, which is when there is a first
    // entity to name; front() is not reached on an empty list.
    EXPECT_TRUE(read.empty()) << read.front()->dxfName();
}

// Gives the single entity read, or null when there are none, several, or one of another type. The
// failure is already recorded by then, so callers only test the pointer before they look closer.
template <typename T> const T* onlyOne(const std::vector<const Entity*>& read)
{
    EXPECT_EQ(read.size(), 1u);
    // EXPECT_EQ does not end the function, so the size is asked again here: front() on an empty
    // list would be undefined.
    const T* entity = read.size() == 1 ? cast<T>(read.front()) : nullptr;
    EXPECT_TRUE(entity) << (read.empty() ? "nothing" : read.front()->className());
    return entity;
}

// A 2D or 3D polyline of three vertices, the second spoilt: it alone is left out.
template <typename T> KindRow polylineRow(std::string_view kind, int flags)
{
    // The flags are captured by value because the lambda is stored in the row and runs long after
    // this function has returned.
    return KindRow{
        "POLYLINE", kind,
        [flags](Database&, BlockTableRecord& s) {
            auto polyline = std::make_unique<T>();
            // Moving the unique_ptr leaves the object where it is, so this pointer still reaches
            // the polyline once the block has it. The vertices are appended through it only after
            // put.
            T* raw = polyline.get();
            const ObjectId id = put(s, std::move(polyline));
            for (const Point3d& p : {Point3d(0, 0, 0), Point3d(kSpoilt, 0, 0), Point3d(50, 50, 0)})
                (void)raw->appendVertex(std::make_unique<Vertex>(p, flags));
            // The id is the polyline's, not the spoilt vertex's: spoilt() starts at the handle it
            // is given and runs on into the vertices that follow.
            return id;
        },
        "VERTEX has 1 value that is no finite number; it is left out",
        [](const std::vector<const Entity*>& read) {
            if (const auto* p = onlyOne<T>(read)) {
                // ASSERT leaves the lambda when the count is wrong, so the index 1 below is not
                // used on a shorter list. With the middle vertex gone, (50,50,0) moves from index
                // 2 to index 1.
                ASSERT_EQ(p->vertexIds().size(), 2u);
                EXPECT_EQ(cast<Vertex>(p->vertexIds()[1].object())->position(), Point3d(50, 50, 0));
            }
        }};
}

// Each make places kSpoilt as an ordinary finite number, so the entity is built and written like a
// sound one; it becomes "nan" only in the text, through spoilt(). A new row must keep kSpoilt out
// of whatever is written earlier in the entity, since the first match is the one replaced, and
// must return the id of the outermost entity.
inline std::vector<KindRow> kindRows()
{
    std::vector<KindRow> rows;
    // For the kinds that vanish whole: read is nothingIn, and paperSpace and notes keep their
    // defaults of false and 1.
    const auto leftOut = [](std::string_view type, std::string_view kind, const char* note,
                            std::function<ObjectId(Database&, BlockTableRecord&)> make) {
        return KindRow{type, kind, std::move(make), note, nothingIn};
    };
    rows.push_back(leftOut("LINE", "", "LINE has 1 value", [](Database&, BlockTableRecord& s) {
        return put(s, std::make_unique<Line>(Point3d(kSpoilt, 0, 0), Point3d(1, 1, 0)));
    }));
    // Here and in the arc the lost value is the radius, not a coordinate, so the table covers
    // plain numbers as well as points.
    rows.push_back(leftOut("CIRCLE", "", "CIRCLE has 1 value", [](Database&, BlockTableRecord& s) {
        return put(s, std::make_unique<Circle>(Point3d(1, 1, 0), Vector3d::kZAxis, kSpoilt));
    }));
    rows.push_back(leftOut("ARC", "", "ARC has 1 value", [](Database&, BlockTableRecord& s) {
        return put(s, std::make_unique<Arc>(Point3d(1, 1, 0), Vector3d::kZAxis, kSpoilt, 0.0,
                                            std::numbers::pi / 2));
    }));
    rows.push_back(
        leftOut("ELLIPSE", "", "ELLIPSE has 1 value", [](Database&, BlockTableRecord& s) {
            return put(s,
                       std::make_unique<Ellipse>(Point3d(kSpoilt, 0, 0), Vector3d::kZAxis,
                                                 Vector3d(60, 0, 0), 0.5, 0.0, std::numbers::pi));
        }));
    rows.push_back(leftOut("POINT", "", "POINT has 1 value", [](Database&, BlockTableRecord& s) {
        return put(s, std::make_unique<PointEnt>(Point3d(kSpoilt, 2, 3)));
    }));
    // The value sits in the last of the four corners: one bad corner takes the whole solid with
    // it, whichever it is. TRACE spoils the second corner and 3DFACE the y of the third.
    rows.push_back(leftOut("SOLID", "", "SOLID has 1 value", [](Database&, BlockTableRecord& s) {
        return put(s, std::make_unique<Solid>(Point3d(0, 0, 0), Point3d(10, 0, 0),
                                              Point3d(0, 10, 0), Point3d(kSpoilt, 10, 0)));
    }));
    rows.push_back(leftOut("TRACE", "", "TRACE has 1 value", [](Database&, BlockTableRecord& s) {
        return put(s, std::make_unique<Trace>(Point3d(0, 0, 0), Point3d(kSpoilt, 0, 0),
                                              Point3d(0, 5, 0), Point3d(10, 5, 0)));
    }));
    rows.push_back(leftOut("3DFACE", "", "3DFACE has 1 value", [](Database&, BlockTableRecord& s) {
        return put(s, std::make_unique<Face>(Point3d(0, 0, 0), Point3d(10, 0, 0),
                                             Point3d(10, kSpoilt, 3), Point3d(0, 10, 3)));
    }));
    rows.push_back(leftOut("TEXT", "", "TEXT has 1 value", [](Database&, BlockTableRecord& s) {
        return put(s, std::make_unique<Text>(Point3d(0, 0, 0), "Vorlauf", kSpoilt, 0.0));
    }));
    rows.push_back(leftOut("MTEXT", "", "MTEXT has 1 value", [](Database&, BlockTableRecord& s) {
        auto text = std::make_unique<MText>();
        text->setLocation({0, 0, 0});
        text->setContents("Rücklauf");
        text->setTextHeight(kSpoilt);
        return put(s, std::move(text));
    }));
    rows.push_back(leftOut("ATTDEF", "", "ATTDEF has 1 value", [](Database&, BlockTableRecord& s) {
        return put(s, std::make_unique<AttributeDefinition>(Point3d(0, 0, 0), "DN?", "DN",
                                                            "Nennweite", kSpoilt));
    }));
    rows.push_back(
        leftOut("INSERT", "", "INSERT has 1 value", [](Database& db, BlockTableRecord& s) {
            return put(
                s, std::make_unique<BlockReference>(Point3d(kSpoilt, 0, 0), blockNamed(db, "B")));
        }));
    // An attribute goes alone; its reference stays.
    rows.push_back({"ATTRIB", "",
                    [](Database& db, BlockTableRecord& s) {
                        // The reference itself holds only sound values, so the first "777.25"
                        // after its handle is the attribute's. That is why the reference's id can
                        // be returned although the attribute is the one to be lost.
                        const ObjectId id = put(s, std::make_unique<BlockReference>(
                                                       Point3d(5, 5, 0), blockNamed(db, "B")));
                        (void)opened<BlockReference>(id)->appendAttribute(
                            std::make_unique<Attribute>(Point3d(5, 5, 0), "DN50", "DN", kSpoilt));
                        return id;
                    },
                    "ATTRIB has 1 value",
                    [](const std::vector<const Entity*>& read) {
                        if (const auto* ref = onlyOne<BlockReference>(read)) {
                            EXPECT_EQ(ref->position(), Point3d(5, 5, 0));
                            EXPECT_TRUE(ref->attributeIds().empty());
                        }
                    }});
    // A label's definition that is not sound leaves the reference other programs see.
    rows.push_back({"INSERT", "label",
                    [](Database& db, BlockTableRecord& s) {
                        auto label = std::make_unique<LabelReference>();
                        label->setBlockTableRecord(blockNamed(db, "Rahmen"));
                        label->setPosition(Point3d(450, -500, 0));
                        label->setGroup("BP_Profile_Label", 11);
                        // Only the label's own placement holds kSpoilt. The position set above is
                        // finite, so the insert can still be read once the label is given up.
                        label->setPlacement(Point3d(kSpoilt, 0, 0), Point3d(450, -500, 0),
                                            Vector3d(1, 0, 0), Vector3d(0, 1, 0));
                        label->setVar("POSNR", "07");
                        return put(s, std::move(label));
                    },
                    "INSERT carries a label whose definition is not sound",
                    [](const std::vector<const Entity*>& read) {
                        const auto* ref = onlyOne<BlockReference>(read);
                        if (ref) {
                            // Finding a BlockReference is not enough: the cast has to fail to show
                            // that what came back is the plain reference and no longer a label.
                            EXPECT_FALSE(cast<LabelReference>(ref));
                            EXPECT_EQ(ref->blockName(), "Rahmen");
                            EXPECT_EQ(ref->position(), Point3d(450, -500, 0));
                        }
                    }});
    rows.push_back({"LWPOLYLINE", "",
                    [](Database&, BlockTableRecord& s) {
                        auto lw = std::make_unique<LwPolyline>();
                        lw->appendVertex({{0, 0}, 0.0, 0.0, 0.0});
                        // This is index 1, but the note counts from 1 and so says vertex 2.
                        lw->appendVertex({{kSpoilt, 0}, 0.0, 0.0, 0.0});
                        lw->appendVertex({{100, 100}, 0.0, 0.0, 0.0});
                        return put(s, std::move(lw));
                    },
                    "LWPOLYLINE has 1 vertex with a value that is no finite number (vertex 2)",
                    [](const std::vector<const Entity*>& read) {
                        if (const auto* lw = onlyOne<LwPolyline>(read)) {
                            // Three vertices less the spoilt one leave two, and (100,100) moves up
                            // to index 1; the assertion guards that index.
                            ASSERT_EQ(lw->numVerts(), 2u);
                            EXPECT_EQ(lw->getPoint2dAt(1), Point2d(100, 100));
                        }
                    }});
    // A wall whose definition is not sound stays the outline other programs see.
    rows.push_back({"LWPOLYLINE", "architecture wall",
                    [](Database&, BlockTableRecord& s) {
                        // The wall's axis runs along x = 777.25 from y = 0 to y = 3000. Both ends
                        // hold the value, but spoilt() changes only the first one it meets.
                        return put(s, std::make_unique<ArchWall>(Point3d(kSpoilt, 0, 0),
                                                                 Point3d(kSpoilt, 3000, 0), 200,
                                                                 2500));
                    },
                    "LWPOLYLINE carries an architecture wall whose definition is not sound",
                    [](const std::vector<const Entity*>& read) {
                        if (const auto* outline = onlyOne<LwPolyline>(read)) {
                            EXPECT_EQ(outline->numVerts(), 4u);
                            // The first corner lies half the thickness of 200 from the axis:
                            // 777.25 - 100 = 677.25. The outline's corner is therefore not written
                            // as "777.25" and keeps its value when the wall's definition is
                            // spoilt.
                            EXPECT_EQ(outline->getPoint2dAt(0).x, kSpoilt - 100);
                        }
                    }});
    rows.push_back(polylineRow<Polyline2d>("2D", 0));
    // Same shape and same note as the 2D row; the entity type and the flag given to each vertex
    // differ.
    rows.push_back(polylineRow<Polyline3d>("3D", kVertex3dPolyline));
    // Faces A-B-C and C-D-A, B spoilt: C-D-A remains, renumbered over A, C and D.
    rows.push_back(
        {"POLYLINE", "polyface mesh",
         [](Database&, BlockTableRecord& s) {
             // Face corners count the vertices from 1, and 0 stands for no fourth corner. The
             // vertices are appended before the faces that refer to them.
             auto mesh = std::make_unique<PolyFaceMesh>();
             PolyFaceMesh* raw = mesh.get();
             const ObjectId id = put(s, std::move(mesh));
             for (const Point3d& p :
                  {Point3d(0, 0, 0), Point3d(kSpoilt, 0, 0), Point3d(10, 10, 0), Point3d(0, 10, 0)})
                 (void)raw->appendVertex(p);
             (void)raw->appendFace({1, 2, 3, 0});
             (void)raw->appendFace({3, 4, 1, 0});
             return id;
         },
         "VERTEX has 1 value that is no finite number; it is left out",
         [](const std::vector<const Entity*>& read) {
             if (const auto* mesh = onlyOne<PolyFaceMesh>(read)) {
                 EXPECT_EQ(mesh->vertexPositions(),
                           (std::vector<Point3d>{{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
                 // Without vertex 2 the old numbers 1, 3 and 4 become 1, 2 and 3, so the face {3,
                 // 4, 1, 0} reads {2, 3, 1, 0}. The face {1, 2, 3, 0} used vertex 2 and goes with
                 // it, which is the second note this row expects.
                 EXPECT_EQ(mesh->faces(), (std::vector<std::array<std::int16_t, 4>>{{2, 3, 1, 0}}));
             }
         },
         false, 2});
    rows.push_back(leftOut("POLYLINE", "polygon mesh",
                           "POLYLINE (a polygon mesh) has 1 vertex with a value that is no finite "
                           "number (vertex 3)",
                           [](Database&, BlockTableRecord& s) {
                               // A grid of 2 by 2 needs all four vertices, and three would no
                               // longer fill it; so the whole mesh goes, where a polyline loses
                               // just the vertex. The spoilt one is at index 2, vertex 3 in the
                               // note.
                               auto mesh = std::make_unique<PolygonMesh>();
                               (void)mesh->setSize(2, 2);
                               PolygonMesh* raw = mesh.get();
                               const ObjectId id = put(s, std::move(mesh));
                               for (const Point3d& p :
                                    {Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(kSpoilt, 10, 0),
                                     Point3d(10, 10, 5)})
                                   (void)raw->appendVertex(p);
                               return id;
                           }));
    rows.push_back(leftOut("HATCH", "", "HATCH has 1 value", [](Database&, BlockTableRecord& s) {
        auto hatch = std::make_unique<Hatch>();
        HatchLoop loop;
        loop.type = kHatchLoopPolyline | kHatchLoopExternal;
        loop.vertices = {{0, 0}, {kSpoilt, 0}, {100, 100}};
        // One bulge for each vertex; zeros make the sides straight.
        loop.bulges = {0.0, 0.0, 0.0};
        (void)hatch->appendLoop(loop);
        return put(s, std::move(hatch));
    }));
    // A spline whose control point is no number is left out as any other kind holding one: kept
    // as written, it could be saved only with the value no program reads.
    rows.push_back(leftOut("SPLINE", "", "SPLINE has 1 value", [](Database&, BlockTableRecord& s) {
        auto spline = std::make_unique<Spline>();
        // The counts have to fit: three control points of degree 2 need 3 + 2 + 1 = 6 knots. The
        // check shows at once if the spline was refused, since the row would then test an empty
        // one.
        EXPECT_TRUE(
            spline->setNurbsData(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {kSpoilt, 2, 0}, {2, 0, 0}}));
        return put(s, std::move(spline));
    }));
    // An image whose corner is lost still shows its file, at the origin.
    rows.push_back({"IMAGE", "",
                    [](Database& db, BlockTableRecord& s) {
                        auto* nod = cast<Dictionary>(db.namedObjectsDictionaryId().object());
                        // The definition must be stored before the image can refer to it: the
                        // image dictionary goes into the named objects dictionary, the definition
                        // goes into that under "plan", and the id this yields is given to the
                        // image.
                        const ObjectId dict =
                            *nod->setAt(kImageDictionary, std::make_unique<Dictionary>());
                        auto def = std::make_unique<RasterImageDef>();
                        def->setSourceFileName("plan.png");
                        def->setSize({64, 32});
                        const ObjectId defId =
                            *cast<Dictionary>(dict.object())->setAt("plan", std::move(def));
                        auto image = std::make_unique<RasterImage>();
                        EXPECT_TRUE(image->setImageDefId(defId));
                        EXPECT_TRUE(image->setOrientation(Point3d(kSpoilt, 200, 0),
                                                          Vector3d(2, 0, 0), Vector3d(0, 2, 0)));
                        return put(s, std::move(image));
                    },
                    "IMAGE lies beyond the drawing's reach; it lies at the origin",
                    [](const std::vector<const Entity*>& read) {
                        if (const auto* image = onlyOne<RasterImage>(read)) {
                            // Only x was lost, yet the whole corner goes to the origin: the sound
                            // y of 200 is not kept. The viewport below differs, losing x alone.
                            EXPECT_EQ(image->origin(), Point3d(0, 0, 0));
                            EXPECT_FALSE(image->imageDefId().isNull());
                        }
                    }});
    // A viewport of the sheet stays: its lost value is read as 0.
    rows.push_back({"VIEWPORT", "",
                    [](Database&, BlockTableRecord& s) {
                        auto vp = std::make_unique<Viewport>();
                        vp->setCenterPoint(Point3d(kSpoilt, 150, 0));
                        vp->setWidth(200);
                        vp->setHeight(100);
                        return put(s, std::move(vp));
                    },
                    "VIEWPORT has 1 value that is no finite number; read as 0",
                    [](const std::vector<const Entity*>& read) {
                        if (const auto* vp = onlyOne<Viewport>(read)) {
                            // Just the lost x becomes 0; the 150 beside it and the width stay as
                            // written.
                            EXPECT_EQ(vp->centerPoint(), Point3d(0, 150, 0));
                            EXPECT_EQ(vp->width(), 200.0);
                        }
                    },
                    true});
    return rows;
}

// The text with the first "777.25" of the entity of that handle (or of what it owns after it)
// made "nan"; empty when there is none.
inline std::string spoilt(const std::string& text, Handle handle)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Group codes may be padded with blanks on the left. A line of blanks alone becomes empty, as
    // erase then takes everything.
    const auto trimmed = [](std::string s) {
        s.erase(0, s.find_first_not_of(' '));
        return s;
    };
    size_t at = 0;
    // Group code 5 carries an entity's handle. If the handle is not found, the index runs past the
    // last pair and the second loop does not start.
    while (at + 1 < lines.size() &&
           !(trimmed(lines[at]) == "5" && lines[at + 1] == handle.toString()))
        at += 2;
    // Goes on from the handle's pair to the end of the file and does not stop at the next entity.
    // That is how it reaches vertices and attributes, but it also means an entity without the
    // value would have a later one spoilt instead.
    for (; at + 1 < lines.size(); at += 2)
        if (lines[at + 1] == "777.25") {
            lines[at + 1] = "nan";
            std::string out;
            for (const std::string& line : lines)
                out += line + "\n";
            return out;
        }
    // Reached when the handle is missing or no "777.25" follows it. A text that was spoilt is
    // never empty, so a caller can tell the two apart.
    return {};
}

} // namespace tvxtest::spoilt
