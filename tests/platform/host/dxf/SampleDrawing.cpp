// Builds the sample drawing used by the DXF round-trip tests.
#include "tests/platform/host/dxf/SampleDrawing.h"

#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Vertex.h"

#include <cassert>
#include <numbers>

namespace host::dxf::sample {

using namespace host::db;
using geom::Point2d;
using geom::Point3d;
using geom::Vector3d;

namespace {

// Fills one in-memory database with sample content and returns it to the caller. The order follows
// the references: symbol table records come first, then the contents of two blocks, then model
// space, a paper space line, and last the group and the settings record. Ids returned by early
// steps feed later ones, for example the linetype id goes to a layer and an arc, and the block ids
// go to the block references. An object is handed over as a unique_ptr and, where more must be set
// afterwards, reached again through its id or a raw pointer, while the database keeps ownership.
template <typename T> T* open(ObjectId id)
{
    return cast<T>(id.object());
}

// Only the length is set, the other fields keep their defaults. By the linetype convention a
// positive length is drawn and a negative one is a gap.
LinetypeDash dash(double length)
{
    LinetypeDash d;
    d.length = length;
    return d;
}

// Moves the record into the table that belongs to kind and hands back its id, so that the caller
// can link to it. Nothing here ties kind to the type of the record: the caller has to pass a
// matching pair.
ObjectId addRecord(Database& db, TableKind kind, std::unique_ptr<SymbolTableRecord> record)
{
    auto* table = open<SymbolTable>(db.tableId(kind));
    tvx::Result<ObjectId> id = table->add(std::move(record));
    assert(id.ok());
    return *id;
}

} // namespace

// The caller owns the returned database, and with it the objects created here; ids taken from it
// are of use only while it lives. The content comes from literals and the header's constants, so a
// changed constant changes the drawing and the tests' expectations together.
std::unique_ptr<Database> buildSampleDrawing()
{
    auto db = std::make_unique<Database>();
    Database& d = *db;
    d.setInsunits(4);
    d.setLtscale(2.5);

    // Has to be added before the second layer and the arc, which both refer to it by id.
    auto dashed = std::make_unique<LinetypeTableRecord>("DASHED");
    dashed->setComments("Dashed __ __ __");
    // 12.7 drawn and 6.35 left open, so the pattern repeats every 19.05 units before any linetype
    // scale.
    dashed->setDashes({dash(12.7), dash(-6.35)});
    const ObjectId dashedId = addRecord(d, TableKind::Linetype, std::move(dashed));

    // The line and the valve reference are put on this layer further down, so it must be in the
    // table before them.
    auto pipes = std::make_unique<LayerTableRecord>(kSampleLayer);
    (void)pipes->setColorIndex(1);
    (void)pipes->setLineWeight(35);
    addRecord(d, TableKind::Layer, std::move(pipes));
    // The umlaut puts a character outside ASCII into a symbol name, not just into text contents.
    auto hidden = std::make_unique<LayerTableRecord>("Heizung-Rücklauf");
    (void)hidden->setColorIndex(5);
    hidden->setLinetypeId(dashedId);
    hidden->setIsOff(true);
    hidden->setIsLocked(true);
    addRecord(d, TableKind::Layer, std::move(hidden));

    auto iso = std::make_unique<TextStyleTableRecord>("ISO");
    iso->setFileName("isocp.shx");
    iso->setXScale(0.8);
    // The angle is passed in radians: 15 degrees is about 0.2618.
    iso->setObliquingAngle(15.0 * std::numbers::pi / 180.0);
    const ObjectId isoId = addRecord(d, TableKind::TextStyle, std::move(iso));
    (void)d.registerApp(kSampleApp);

    // Block VALVE: two lines and the attribute definition DN.
    const ObjectId valveId =
        addRecord(d, TableKind::Block, std::make_unique<BlockTableRecord>(kSampleBlock));
    // The block already belongs to the database here; the entities appended through this pointer
    // become its contents.
    auto* valve = open<BlockTableRecord>(valveId);
    valve->setOrigin({0.0, 0.0, 0.0});
    valve->setComments("Absperrventil");
    (void)valve->appendEntity(std::make_unique<Line>(Point3d(-50, -25, 0), Point3d(50, 25, 0)));
    (void)valve->appendEntity(std::make_unique<Line>(Point3d(-50, 25, 0), Point3d(50, -25, 0)));
    // The tag DN returns on the attribute of the valve reference below, which pairs that value
    // with this definition.
    auto dn =
        std::make_unique<AttributeDefinition>(Point3d(0, 40, 0), "DN?", "DN", "Nennweite", 20.0);
    dn->setFlags(kAttributePreset);
    (void)valve->appendEntity(std::move(dn));

    // An anonymous block.
    const ObjectId anonId =
        addRecord(d, TableKind::Block, std::make_unique<BlockTableRecord>("*U"));
    (void)open<BlockTableRecord>(anonId)->appendEntity(
        std::make_unique<Circle>(Point3d(0, 0, 0), Vector3d::kZAxis, 5.0));

    auto* model = open<BlockTableRecord>(d.modelSpaceId());

    // A line with extended data of every kind and an extension dictionary with an xrecord.
    const ObjectId lineId =
        *model->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1000, 0, 0)));
    // The unique_ptr was given away in the append, so the line is reached again through its id.
    // Extended data and the extension dictionary are added to the line in its place in the
    // drawing.
    auto* linePtr = open<Line>(lineId);
    (void)linePtr->setLayer(kSampleLayer);
    // The 1001 group comes first and names the application the data belongs to, registered above.
    // The two 1002 groups bracket the integers and the real and must stay balanced. The 1005 group
    // holds the line's own handle, which is why the list is built after the append.
    ResultBuffer xdata{
        {1001, kSampleApp},
        {1000, "pipe-valve Ø"},
        {1002, "{"},
        {1070, 42},
        {1071, 123456789},
        {1040, 3.25},
        {1002, "}"},
        {1010, Point3d(1.5, -2.25, 0.125)},
        {1004, BinaryChunk{0x00, 0x7F, 0x80, 0xFF, 0x10}},
        {1005, lineId.handle()},
    };
    // Without maybe_unused, a build with NDEBUG would warn, because the assert is then the only
    // use and disappears. The same goes for xrecId below.
    [[maybe_unused]] tvx::Status xs = linePtr->setXData(xdata);
    assert(xs.ok());
    // The dictionary must exist before the xrecord can be filed in it under its key.
    const ObjectId xdictId = *linePtr->createExtensionDictionary();
    [[maybe_unused]] auto xrecId = open<Dictionary>(xdictId)->setAt(
        "TVX_PIPE", std::make_unique<XRecord>(ResultBuffer{{1, "DN50"}, {40, 54.5}, {70, 3}}));
    assert(xrecId.ok());

    auto circle = std::make_unique<Circle>(Point3d(200, 100, 0), Vector3d::kZAxis, 25.0);
    (void)circle->setColorIndex(3);
    circle->setThickness(2.0);
    // The id is kept because the group at the end takes the circle as its second member.
    const ObjectId circleId = *model->appendEntity(std::move(circle));

    // Runs from 30 to 225 degrees, a sweep of 195, so the arc is longer than a half circle and
    // swapped ends would give a different one.
    auto arc = std::make_unique<Arc>(Point3d(300, 100, 0), Vector3d::kZAxis, 40.0,
                                     std::numbers::pi / 6.0, std::numbers::pi * 1.25);
    arc->setLinetype(dashedId);
    arc->setLinetypeScale(0.5);
    (void)model->appendEntity(std::move(arc));

    (void)model->appendEntity(std::make_unique<Ellipse>(
        Point3d(400, 100, 0), Vector3d::kZAxis, Vector3d(60, 0, 0), 0.5, 0.0, std::numbers::pi));
    auto point = std::make_unique<PointEnt>(Point3d(10, 20, 30));
    (void)point->setLineWeight(50);
    (void)model->appendEntity(std::move(point));

    auto text = std::make_unique<Text>(Point3d(0, 200, 0), kSampleText, 3.5, 0.3);
    text->setTextStyle(isoId);
    // In DXF a centred text is placed by its alignment point. Its x of 10 differs from the 0 of
    // the position, so the two points can be told apart after a round trip.
    text->setHorizontalMode(TextHorzMode::Center);
    text->setAlignmentPoint({10, 200, 0});
    text->setWidthFactor(0.9);
    (void)model->appendEntity(std::move(text));

    auto mtext = std::make_unique<MText>();
    mtext->setLocation({0, 300, 0});
    std::string contents = "{\\fArial|b1;Überschrift}\\P";
    // Forty lines of 26 or 27 characters make 1070, far beyond the 250 characters DXF allows in
    // one MTEXT group, so the contents have to be split and joined again. The umlauts take two
    // bytes each in UTF-8, which a split must not cut apart.
    for (int i = 0; i < 40; ++i)
        contents += "Zeile " + std::to_string(i) + " mit Umlauten äöü\\P";
    mtext->setContents(contents);
    mtext->setTextHeight(5.0);
    mtext->setWidth(120.0);
    mtext->setAttachment(MText::Attachment::MiddleCenter);
    // The text runs along the y axis, a quarter turn from the usual direction.
    mtext->setDirection({0, 1, 0});
    (void)model->appendEntity(std::move(mtext));

    auto lw = std::make_unique<LwPolyline>();
    // After the point come the bulge and two widths. A bulge is the tangent of a quarter of the
    // arc's angle: 0.5 on the second vertex gives about 106 degrees, and -1 on the third a
    // clockwise half circle on the segment that closes the outline.
    lw->appendVertex({{0, 0}, 0.0, 1.0, 2.0});
    lw->appendVertex({{100, 0}, 0.5, 2.0, 1.0});
    lw->appendVertex({{100, 100}, -1.0, 0.0, 0.0});
    lw->setClosed(true);
    lw->setElevation(5.0);
    (void)model->appendEntity(std::move(lw));

    auto p2 = std::make_unique<Polyline2d>();
    p2->setElevation(1.5);
    p2->setClosed(true);
    // Taken before the move, which leaves p2 empty. The vertices are appended once the polyline is
    // in model space; the 3D polyline and the mesh below follow the same order.
    Polyline2d* p2Ptr = p2.get();
    (void)model->appendEntity(std::move(p2));
    auto v0 = std::make_unique<Vertex>(Point3d(0, 500, 1.5));
    v0->setBulge(0.25);
    v0->setWidths(1.0, 1.0);
    (void)p2Ptr->appendVertex(std::move(v0));
    (void)p2Ptr->appendVertex(std::make_unique<Vertex>(Point3d(50, 500, 1.5)));
    (void)p2Ptr->appendVertex(std::make_unique<Vertex>(Point3d(50, 550, 1.5)));

    auto p3 = std::make_unique<Polyline3d>();
    Polyline3d* p3Ptr = p3.get();
    (void)model->appendEntity(std::move(p3));
    (void)p3Ptr->appendVertex(std::make_unique<Vertex>(Point3d(0, 600, 0), kVertex3dPolyline));
    (void)p3Ptr->appendVertex(std::make_unique<Vertex>(Point3d(10, 610, 20), kVertex3dPolyline));

    // The four vertices come before the faces, which refer to them by numbers counted from 1. A 0
    // means no fourth corner, so both faces are triangles, sharing the diagonal from 1 to 3. The
    // minus in -4 hides the edge that starts at vertex 4.
    auto mesh = std::make_unique<PolyFaceMesh>();
    PolyFaceMesh* meshPtr = mesh.get();
    (void)model->appendEntity(std::move(mesh));
    (void)meshPtr->appendVertex({0, 700, 0});
    (void)meshPtr->appendVertex({10, 700, 0});
    (void)meshPtr->appendVertex({10, 710, 0});
    (void)meshPtr->appendVertex({0, 710, 5});
    (void)meshPtr->appendFace({1, 2, 3, 0});
    (void)meshPtr->appendFace({1, 3, -4, 0});

    (void)model->appendEntity(std::make_unique<Solid>(Point3d(0, 800, 0), Point3d(10, 800, 0),
                                                      Point3d(0, 810, 0), Point3d(10, 810, 0)));
    (void)model->appendEntity(std::make_unique<Trace>(Point3d(20, 800, 0), Point3d(30, 800, 0),
                                                      Point3d(20, 805, 0), Point3d(30, 805, 0)));
    // The third and fourth corners are the same point, which makes the face a triangle.
    auto face = std::make_unique<Face>(Point3d(0, 900, 0), Point3d(10, 900, 0), Point3d(10, 910, 3),
                                       Point3d(10, 910, 3));
    face->setInvisibleEdges(4);
    (void)model->appendEntity(std::move(face));

    auto solidHatch = std::make_unique<Hatch>();
    HatchLoop outer;
    outer.type = kHatchLoopPolyline | kHatchLoopExternal;
    outer.vertices = {{0, 1000}, {100, 1000}, {100, 1100}, {0, 1100}};
    // Runs parallel to the vertices, one bulge for the segment that starts at each. The 0.4
    // belongs to the side from (100, 1000) to (100, 1100) and swells it outwards by 0.4 * 50 = 20
    // units, to x = 120.
    outer.bulges = {0.0, 0.4, 0.0, 0.0};
    (void)solidHatch->appendLoop(outer);
    (void)model->appendEntity(std::move(solidHatch));

    auto patterned = std::make_unique<Hatch>();
    patterned->setPattern(Hatch::PatternType::Predefined, "ANSI31");
    patterned->setPatternAngle(std::numbers::pi / 4.0);
    patterned->setPatternScale(2.0);
    // One family of lines at 45 degrees through the origin, with no dashes. The offset (-2.245,
    // 2.245) stands square to the lines and is about 3.175 long, the distance between neighbours.
    // The group holds degrees, while the setter above takes radians.
    patterned->setPatternDefinition(
        {{53, 45.0}, {43, 0.0}, {44, 0.0}, {45, -2.245}, {46, 2.245}, {79, 0}});
    HatchLoop edges;
    // Without the polyline bit the boundary is described by edges instead of vertices and bulges.
    // Each edge starts where the one before ends, and the last returns to (200, 1000).
    edges.type = kHatchLoopExternal;
    edges.edges = {HatchEdge::line({200, 1000}, {300, 1000}),
                   HatchEdge::line({300, 1000}, {250, 1080}),
                   HatchEdge::line({250, 1080}, {200, 1000})};
    (void)patterned->appendLoop(edges);
    // Lies inside the triangle, which at y = 1030 reaches from x = 218.75 to 281.25.
    patterned->setSeedPoints({{250, 1030}});
    (void)model->appendEntity(std::move(patterned));

    // The valve reference with its attribute and extended data.
    auto insert = std::make_unique<BlockReference>(Point3d(500, 0, 0), valveId);
    insert->setLayer(d.findLayer(kSampleLayer));
    // With the scale below and the block's origin at zero, the valve corner (50, 25) becomes (100,
    // 50), turns to (-50, 100) and lands at (450, 100).
    insert->setRotation(std::numbers::pi / 2.0);
    (void)insert->setScaleFactors({2.0, 2.0, 1.0});
    const ObjectId insertId = *model->appendEntity(std::move(insert));
    // The attribute and the extended data are hung on the reference after it has joined model
    // space.
    auto* insertPtr = open<BlockReference>(insertId);
    (void)insertPtr->appendAttribute(
        std::make_unique<Attribute>(Point3d(500, 40, 0), "DN50", "DN", 20.0));
    (void)insertPtr->setXData({{1001, kSampleApp}, {1000, "valve"}, {1070, 7}});
    (void)model->appendEntity(std::make_unique<BlockReference>(Point3d(600, 0, 0), anonId));

    // Paper space holds a frame.
    (void)open<BlockTableRecord>(d.paperSpaceId())
        ->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(420, 0, 0)));

    // A group of the line and the circle, and settings in the named-object dictionary.
    auto* groups = open<Dictionary>(d.groupDictionaryId());
    // The group is filed in the dictionary first and its id kept; the members are then added by
    // id, so the line and the circle stay in model space and are only referred to.
    const ObjectId groupId =
        *groups->setAt(kSampleGroup, std::make_unique<db::Group>("Rohr und Ventil", true));
    (void)open<db::Group>(groupId)->append(lineId);
    (void)open<db::Group>(groupId)->append(circleId);
    (void)open<Dictionary>(d.namedObjectsDictionaryId())
        ->setAt(kSampleRecordKey, std::make_unique<XRecord>(ResultBuffer{
                                      {1, "Planbench"}, {10, Point3d(1, 2, 3)}, {90, 4711}}));
    // Must stay the last change: it clears the modified state that the building may have left, so
    // the drawing starts out as unchanged.
    d.setDbmod(0);
    return db;
}

} // namespace host::dxf::sample
