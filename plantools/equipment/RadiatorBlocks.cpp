// Radiator block definitions: the name that encodes a radiator's shape, the sixteen connection
// positions of each view and the three bodies (3D box, top outline, front outline with fittings).
#include "plantools/equipment/RadiatorBlocks.h"
#include "plantools/app/BlockExtents.h"
#include "plantools/app/CApp.h"
#include "plantools/app/IsoViews.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/RadiatorDrawData.h"
#include "plantools/pipes2d/PipeDrawingOps.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Solid.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/win/TextConv.h"

#include <cmath>
#include <filesystem>
#include <memory>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// The record that is made to fail: 1 the header, 2 a vertex, 3 a face, 4 the end of the sequence,
// 0 none. It stays set until failPolyfaceRecordForTesting changes it.
int g_failPolyfaceRecord = 0;

// Answers an empty text when there is no settings store; getFittingBlockPath takes that as "no
// fitting chosen".
CString settingText(const char* key, int saveType)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    CString value;
    if (store)
        store->get(key, value, saveType);
    return value;
}

int settingInt(const char* key, int saveType, int fallback)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    return store ? store->getInt(key, saveType, fallback) : fallback;
}

bool isSideLeft(char c)
{
    return c == 'A' || c == 'B';
}
bool isSideRight(char c)
{
    return c == 'G' || c == 'H';
}
bool isSide(char c)
{
    return isSideLeft(c) || isSideRight(c);
}
bool isTop(char c)
{
    return c == 'I' || c == 'J' || c == 'K' || c == 'L' || c == 'O' || c == 'P';
}
bool isBottom(char c)
{
    return c == 'C' || c == 'D' || c == 'E' || c == 'F' || c == 'M' || c == 'N';
}

// Kinds whose top and bottom connections are turned to the body's back and front.
bool turnsConnections(int kind)
{
    return kind == 9 || (kind >= 100 && kind <= 105);
}

// The sizes a view draws: the record's, or the fixed front size when all front views share it.
struct Body {
    int length;
    int depth;
    int height;
    int x0;
    int x1;
    int c;
};

// The block is centred on x = 0. x1 is derived from x0, not from a second halving, so an odd
// length keeps its full size: 1001 gives x0 = -500 and x1 = 501, with the middle c at 0.
Body bodyOf(const tRadiatorData& data, bool front, bool equalSize)
{
    Body b{data.length, data.depth, data.height, 0, 0, 0};
    if (front && equalSize) {
        b.length = 1000;
        b.height = 700;
    }
    b.x0 = -(b.length / 2);
    b.x1 = b.x0 + b.length;
    b.c = b.x0 + b.length / 2;
    return b;
}

// The letter's x along the body in the top and 3D views.
double planX(const Body& b, char letter)
{
    // The end letters lie outside the body, the others within it. For a length of 1000, A is at
    // -610, B at -540, C at -460, D at -390 and M at -35. The default serves N and O, so the
    // caller has to have checked that the letter is one of A to P.
    switch (letter) {
    case 'A':
        return b.x0 - 110;
    case 'B':
        return b.x0 - 40;
    case 'C':
    case 'L':
        return b.x0 + 40;
    case 'D':
    case 'K':
        return b.x0 + 110;
    case 'E':
    case 'J':
        return b.x1 - 110;
    case 'F':
    case 'I':
        return b.x1 - 40;
    case 'G':
        return b.x1 + 40;
    case 'H':
        return b.x1 + 110;
    case 'M':
    case 'P':
        return b.c - 35;
    default:
        return b.c + 35; // N, O
    }
}

Point3d frontPoint(const Body& b, char letter)
{
    // Here the points lie on the outline itself; frontStub adds the way outwards. On a front of
    // 1000 by 700, A is at (-500, 660), 40 below the top, and E at (390, 0).
    const double h = b.height;
    switch (letter) {
    case 'A':
        return {double(b.x0), h - 40, 0};
    case 'B':
        return {double(b.x0), 40, 0};
    case 'C':
        return {double(b.x0 + 40), 0, 0};
    case 'D':
        return {double(b.x0 + 110), 0, 0};
    case 'E':
        return {double(b.x1 - 110), 0, 0};
    case 'F':
        return {double(b.x1 - 40), 0, 0};
    case 'G':
        return {double(b.x1), 40, 0};
    case 'H':
        return {double(b.x1), h - 40, 0};
    case 'I':
        return {double(b.x1 - 40), h, 0};
    case 'J':
        return {double(b.x1 - 110), h, 0};
    case 'K':
        return {double(b.x0 + 110), h, 0};
    case 'L':
        return {double(b.x0 + 40), h, 0};
    case 'M':
        return {double(b.c - 35), 0, 0};
    case 'N':
        return {double(b.c + 35), 0, 0};
    case 'O':
        return {double(b.c + 35), h, 0};
    default:
        return {double(b.c - 35), h, 0}; // P
    }
}

// Which positions carry the connections in the top and 3D views: same-side pairs drawn apart.
std::pair<char, char> exchangedLetters(char flow, char ret, char arrangement, bool view3d)
{
    const std::string pair{flow, ret};
    if (arrangement != 'U' && arrangement != 'O')
        return {flow, ret};
    // A pair with one connection on each end is drawn at the near positions B and G, 40 outside
    // the body, whichever heights the letters name.
    if (pair == "AG" || pair == "AH" || pair == "BH")
        return {'B', 'G'};
    // A lies 110 from the end and B 40. Swapping them under 'O' puts the flow at 40 and the return
    // at 110; otherwise the flow of "AB" is the far one.
    if (arrangement == 'O' && pair == "AB")
        return {'B', 'A'};
    if (arrangement == 'O' && pair == "HG")
        return {'G', 'H'};
    // The 3D view draws this pair close together in the middle, 35 to either side, and the flow
    // keeps its side: J lies to the right of K as N lies to the right of M.
    if (view3d && pair == "JK")
        return {'N', 'M'};
    if (view3d && pair == "KJ")
        return {'M', 'N'};
    return {flow, ret};
}

// Front-view stub of one connection: direction and length.
Vector3d frontStub(char letter, bool isFlow, const std::string& pair, char arrangement)
{
    // The usual lengths: 30 for a flow, 70 for a return on an end and 30 for a return at the top
    // or bottom. Pairs on one end get their own lengths below.
    double length = isFlow ? 30 : (isSide(letter) ? 70 : 30);
    const bool over = arrangement == 'O';
    // Two connections on one end get different lengths, so that their lines do not end above each
    // other. "AB" without 'O' gives a flow of 100 and a return of 70; with 'O' it gives 30 and
    // 100. "BA" and "GH" behave the other way round.
    if ((over && (pair == "BA" || pair == "GH")) || (!over && (pair == "AB" || pair == "HG")))
        length = isFlow ? 100 : 70;
    else if ((over && (pair == "AB" || pair == "HG")) || (!over && (pair == "BA" || pair == "GH")))
        length = isFlow ? 30 : 100;
    if (isSideLeft(letter))
        return {-length, 0, 0};
    if (isSideRight(letter))
        return {length, 0, 0};
    if (isBottom(letter))
        return {0, -length, 0};
    return {0, length, 0};
}

std::unique_ptr<host::db::AttributeDefinition>
connectionAttribute(const Point3d& at, const char* tag, const CString& text, const CString& prompt)
{
    auto def =
        std::make_unique<host::db::AttributeDefinition>(at, text.str(), tag, prompt.str(), 1.0);
    // The attributes mark the connection points for later use and do not show in the drawing.
    // mergeCoolingConnections finds them by the first two letters of their tags.
    def->setFlags(host::db::kAttributeInvisible | host::db::kAttributePreset);
    return def;
}

// A new, empty definition of that name in the working database, its base point given.
ObjectId newDefinition(const CString& name, const Point3d& base)
{
    // A null id passes through to DefinitionBuilder, which then adds nothing and has nothing to
    // delete; the builders test it before they go on.
    auto* record = new host::db::BlockTableRecord(name.str());
    record->setOrigin(base);
    return BlockDefEinfuegen(record);
}

// Appends entities to a definition under construction and discards the whole definition when
// one of them cannot be added, so that a failed body leaves nothing behind.
class DefinitionBuilder {
public:
    explicit DefinitionBuilder(ObjectId definition) : m_id(definition) {}
    // Runs on every early return of the builders, which is why they can leave at a failed step
    // without clearing up themselves.
    ~DefinitionBuilder()
    {
        if (!m_kept && !m_id.isNull())
            (void)ElementLoeschen(m_id);
    }
    DefinitionBuilder(const DefinitionBuilder&) = delete;
    DefinitionBuilder& operator=(const DefinitionBuilder&) = delete;

    // Every entity of a radiator definition lies on layer "0"; the reference carries the layer.
    ObjectId add(std::unique_ptr<host::db::Entity> entity)
    {
        if (m_id.isNull() || !entity)
            return {};
        (void)entity->setLayer("0");
        // The definition is opened anew for each entity and not held open between calls, since
        // insertFittingSubBlock opens the same definition for writing in between.
        ObjectPtr<host::db::BlockTableRecord> record(m_id, OpenMode::ForWrite);
        if (!record)
            return {};
        tvx::Result<ObjectId> id = record->appendEntity(std::move(entity));
        return id ? *id : ObjectId();
    }
    ObjectId id() const { return m_id; }
    // To be called after the last entity is in: without it the destructor deletes the finished
    // definition, and the id handed to the caller names an erased block.
    void keep() { m_kept = true; }

private:
    ObjectId m_id;
    bool m_kept = false;
};

std::unique_ptr<host::db::Line> colouredLine(const Point3d& from, const Point3d& to, int colour,
                                             const char* linetype)
{
    auto line = std::make_unique<host::db::Line>(from, to);
    (void)line->setColorIndex(colour);
    (void)line->setLinetype(linetype);
    return line;
}

} // namespace

// The polyface records of the 3D body: each answers as the host's entity maker does, RTNORM when
// made, RTERROR when not.
int makePolyfaceHeader(host::db::PolyFaceMesh& mesh, int vertices, int faces)
{
    (void)mesh;
    // Checks the counts and writes nothing to the mesh; at least three vertices and one face are
    // required. The radiator body asks for 8 and 6.
    if (vertices < 3 || faces < 1 || g_failPolyfaceRecord == 1)
        return host::db::RTERROR;
    return host::db::RTNORM;
}

int makeMeshVertex(host::db::PolyFaceMesh& mesh, const Point3d& point)
{
    if (g_failPolyfaceRecord == 2)
        return host::db::RTERROR;
    // Faces refer to vertices by number, so the order of these calls decides which corner a face
    // gets.
    return mesh.appendVertex(point) ? host::db::RTNORM : host::db::RTERROR;
}

int makeMeshFace(host::db::PolyFaceMesh& mesh, const std::array<int, 4>& vertices)
{
    if (g_failPolyfaceRecord == 3)
        return host::db::RTERROR;
    const std::array<std::int16_t, 4> indices = {
        static_cast<std::int16_t>(vertices[0]), static_cast<std::int16_t>(vertices[1]),
        static_cast<std::int16_t>(vertices[2]), static_cast<std::int16_t>(vertices[3])};
    return mesh.appendFace(indices) ? host::db::RTNORM : host::db::RTERROR;
}

int makeSeqend(host::db::PolyFaceMesh& mesh)
{
    (void)mesh;
    return g_failPolyfaceRecord == 4 ? host::db::RTERROR : host::db::RTNORM;
}

// Numbers the four sides of a box whose base and top corners are each numbered in a row, both in
// the same direction. With 1 and 5 the first side is 1, 5, 6, 2; the last wraps round to 4, 8, 5,
// 1.
void fillSideFaces(int firstBase, int firstTop, std::array<int, 16>& vertices)
{
    for (int side = 0; side < 4; ++side) {
        const int next = (side + 1) % 4;
        vertices[4 * side + 0] = firstBase + side;
        vertices[4 * side + 1] = firstTop + side;
        vertices[4 * side + 2] = firstTop + next;
        vertices[4 * side + 3] = firstBase + next;
    }
}

void failPolyfaceRecordForTesting(int record)
{
    g_failPolyfaceRecord = record;
}

// Each code is added to 33 times the sum so far, wrapping at 32 bits: "AB" gives 65 * 33 + 66 =
// 2211. The result goes into block names, so another formula would no longer find the definitions
// already in a drawing.
std::uint32_t blockNameHash(const CString& text)
{
    std::uint32_t h = 0;
    for (wchar_t c : win::toWide(text.str())) {
        const auto code = static_cast<std::uint32_t>(c);
        // A character beyond 16 bits is counted as its two UTF-16 units, so the sum is the same
        // whether wchar_t has 16 or 32 bits. 0x1F600 is counted as 0xD83D and then 0xDE00.
        if (code > 0xFFFF) {
            h = h * 33 + (0xD800 + ((code - 0x10000) >> 10));
            h = h * 33 + (0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            h = h * 33 + code;
        }
    }
    return h;
}

CString getFittingBlockPath(const char* settingsKey)
{
    CString name = settingText(settingsKey, 1);
    if (name.IsEmpty())
        return name;
    // A name without an extension is taken as a drawing: "ventil" becomes "ventil.dwg". An
    // extension already given stays.
    std::filesystem::path file(name.str());
    if (!file.has_extension())
        file += ".dwg";
    // A full path is taken as it stands; neither the user's folder nor the standard one is
    // searched.
    if (file.is_absolute())
        return CString(file.string());
    // The user's own drawing of the fitting wins over the one shipped with the program.
    plantools::app::CApp* app = plantools::app::application();
    if (!app)
        return CString(file.string());
    const std::filesystem::path own = std::filesystem::path(app->getUserDataFolder().str()) / file;
    std::error_code ec;
    std::filesystem::path asDxf = own;
    // A DXF file of the same name in the user's folder counts as the user's own drawing too, but
    // the path answered keeps the extension of the setting.
    asDxf.replace_extension(".dxf");
    // With the error code a folder that cannot be read counts as "not there" instead of throwing,
    // and the standard folder is used.
    if (std::filesystem::exists(own, ec) || std::filesystem::exists(asDxf, ec))
        return CString(own.string());
    // This last choice is not tested for existence; a missing file shows when
    // insertFittingSubBlock tries to load it.
    return CString((std::filesystem::path(app->getStandardDataFolder().str()) / file).string());
}

CString getValveBlockPath()
{
    return getFittingBlockPath("HK_VALVE_BLOCK");
}
CString getPumpBlockPath()
{
    return getFittingBlockPath("HK_PUMP_BLOCK");
}
CString getPreventerBlockPath()
{
    return getFittingBlockPath("HK_PREVENTER_BLOCK");
}

bool insertFittingSubBlock(const Heizkoerper::tDrawData& record, ObjectId target,
                           const CString& drawing, const Point3d& start, const Point3d& end,
                           int colour, Point3d& fittingEnd)
{
    (void)record;
    // On each way out with false the target is left without the fitting and fittingEnd is not set,
    // so the caller keeps the plain line for the whole segment.
    if (drawing.IsEmpty())
        return false;
    const ObjectId fitting = BlockDefLoad(drawing);
    if (fitting.isNull())
        return false;
    // The fitting's own x axis is laid along the pipe from start to end, so the two points must
    // lie apart to give a direction.
    const Vector3d d = (end - start).normal();
    Vector3d p = d.perpVector();
    // Turns the fitting's y axis so that it does not point down, which would put the fitting
    // upside down on a level pipe. On an upright pipe p has no y part and stays as it is.
    if (p.dotProduct(-Vector3d::kYAxis) > 1e-9)
        p = -p;
    // The cross product keeps the axes right-handed, so the reference is rotated and not mirrored.
    // For a pipe to the left, d = (-1, 0, 0) with p = (0, 1, 0) gives n = (0, 0, -1).
    const Vector3d n = d.crossProduct(p);
    host::geom::Extents3d extents;
    if (!getBlockContentExtents(fitting, extents))
        return false;
    // Just x is shifted: the left edge of the contents comes to the start, while the drawing's
    // line y = 0 stays on the pipe. Contents from x = 5 to 25 are moved by -5 and end 20 along the
    // pipe.
    const Point3d base(extents.minPoint().x, 0, 0);
    auto reference = std::make_unique<host::db::BlockReference>(Point3d(), fitting);
    (void)reference->setBlockTransform(host::geom::Matrix3d::alignCoordSys(start, d, p, n) *
                                       host::geom::Matrix3d::translation(-base.asVector()));
    (void)reference->setColorIndex(colour);
    (void)reference->setLinetype("Continuous");
    (void)reference->setLineWeight(host::db::kLineWeightByBlock);
    (void)reference->setLayer("0");
    ObjectPtr<host::db::BlockTableRecord> definition(target, OpenMode::ForWrite);
    if (!definition || !definition->appendEntity(std::move(reference)))
        return false;
    fittingEnd = start + d * (extents.maxPoint().x - extents.minPoint().x);
    return true;
}

// Appends the fill, the outline, the fittings, the lines and the attributes in that order. A
// fitting that cannot be inserted is passed over, whereas a failure of another entity discards the
// definition and answers null.
ObjectId buildFrontViewBlock(const Heizkoerper::tDrawData& record, const CString& name,
                             double width, double height, const Heizkoerper::tConnection& flow,
                             const Heizkoerper::tConnection& ret)
{
    DefinitionBuilder block(newDefinition(name, Point3d()));
    if (block.id().isNull())
        return {};
    const Point3d corners[4] = {
        {-width / 2, 0, 0}, {width / 2, 0, 0}, {width / 2, height, 0}, {-width / 2, height, 0}};
    if (record.fill) {
        // A solid takes its corners in zigzag order, so the last two are exchanged; in outline
        // order it would be drawn as two triangles meeting in a point.
        auto solid =
            std::make_unique<host::db::Solid>(corners[0], corners[1], corners[3], corners[2]);
        (void)solid->setColorIndex(record.fillColour);
        (void)solid->setLinetype("Continuous");
        (void)solid->setLineWeight(host::db::kLineWeightByBlock);
        if (block.add(std::move(solid)).isNull())
            return {};
    }
    auto outline = std::make_unique<host::db::LwPolyline>();
    for (unsigned i = 0; i < 4; ++i)
        outline->addVertexAt(i, host::geom::Point2d(corners[i].x, corners[i].y));
    outline->setClosed(true);
    (void)outline->setColorIndex(host::db::kColorByBlock);
    (void)outline->setLinetype("Continuous");
    (void)outline->setLineWeight(host::db::kLineWeightByBlock);
    if (block.add(std::move(outline)).isNull())
        return {};

    // Each connection: its segment, and where the line drawn along it starts and ends.
    struct Run {
        Point3d start;
        Point3d end;       // the segment's end
        Point3d lineStart; // after a fitting: the fitting's end
        Point3d lineEnd;
        int colour;
    };
    // Index 0 is the flow and 1 the return, here and in the fittings below. Without a fitting the
    // line covers the whole segment.
    Run runs[2] = {{flow.attachment, flow.outer, flow.attachment, flow.outer, record.flowColour},
                   {ret.attachment, ret.outer, ret.attachment, ret.outer, record.returnColour}};
    if (record.drawValve) {
        // With a pump the preventer goes into the flow and the pump into the return. Without one
        // the valve goes into the flow and the return keeps its plain line.
        const CString flowFitting = record.pump ? getPreventerBlockPath() : getValveBlockPath();
        const CString returnFitting = record.pump ? getPumpBlockPath() : CString();
        const CString fittings[2] = {flowFitting, returnFitting};
        for (int i = 0; i < 2; ++i) {
            Point3d fittingEnd;
            if (!fittings[i].IsEmpty() &&
                insertFittingSubBlock(record, block.id(), fittings[i], runs[i].start, runs[i].end,
                                      runs[i].colour, fittingEnd)) {
                // The fitting takes the place of the line: start and end fall together, so nothing
                // is drawn after it unless the lengthening below moves the end outwards.
                runs[i].lineStart = fittingEnd;
                runs[i].lineEnd = fittingEnd;
                runs[i].end = runs[i].end; // the segment stays as given
            }
        }
    }
    // Lines that run the same way keep their difference in length: the longer segment's line is
    // lengthened (never shortened) past the other by what its segment exceeded the other's.
    const Vector3d flowSegment = flow.outer - flow.attachment;
    const Vector3d returnSegment = ret.outer - ret.attachment;
    if (flowSegment.length() > 1e-9 && returnSegment.length() > 1e-9 &&
        flowSegment.isCodirectionalTo(returnSegment)) {
        const double flowLine = (runs[0].lineEnd - runs[0].start).length();
        const double returnLine = (runs[1].lineEnd - runs[1].start).length();
        const double excess = flowSegment.length() - returnSegment.length();
        if (excess >= 0) {
            // Segments of 100 and 70 differ by 30. A valve 50 long leaves a flow line of 50, and
            // 70 + 30 = 100 is more, so a line from 50 to 100 follows the valve. Without a fitting
            // the flow is already 100 and nothing changes.
            if (returnLine + excess > flowLine)
                runs[0].lineEnd = runs[0].start + flowSegment.normal() * (returnLine + excess);
        } else if (flowLine - excess > returnLine) {
            // The same for a longer return; excess is negative here. With segments of 30 and 100
            // and a valve of 50 in the flow, the return grows to 50 + 70 = 120.
            runs[1].lineEnd = runs[1].start + returnSegment.normal() * (flowLine - excess);
        }
    }
    // Skips the empty line behind a fitting that was not lengthened.
    for (const Run& run : runs)
        if ((run.lineEnd - run.lineStart).length() > 1e-9) {
            auto line = colouredLine(run.lineStart, run.lineEnd, run.colour, "Continuous");
            (void)line->setLineWeight(host::db::kLineWeightByBlock);
            if (block.add(std::move(line)).isNull())
                return {};
        }
    using plantools::app::translate;
    // The attributes go to the ends of the lines, not of the segments, because a fitting or the
    // lengthening may have moved the end where a pipe is to join.
    if (block
            .add(connectionAttribute(runs[0].lineEnd, "VL_____K", translate("Vorlauf"),
                                     translate("Vorlauf")))
            .isNull() ||
        block
            .add(connectionAttribute(runs[1].lineEnd, "RL_____K", translate("Rücklauf"),
                                     translate("Rücklauf")))
            .isNull())
        return {};
    block.keep();
    return block.id();
}

namespace Heizkoerper {

// Composes the name from height, length and depth, in that order, then the codes, the fill and the
// fittings. A 3D radiator 600 high, 1000 long and 100 deep with code AB is "HK_0600_1000_100_AB".
// As buildBlockDefinition reuses a definition by name, what changes the drawing has to change the
// name.
CString tDrawData::getBlockName(bool withCode, bool withCoolingCode) const
{
    const char* prefix = "";
    if (view == k3dView)
        prefix = "HK";
    else if (view == kFrontView || view == kFrontViewAlso)
        prefix = "V_HK";
    else if (view == kTopView)
        prefix = "O_HK";
    int height = data.height;
    int length = data.length;
    // The same fixed size as in bodyOf; the two must agree, since radiators of different length
    // and height then share one front definition.
    if ((view == kFrontView || view == kFrontViewAlso) && equalSize) {
        height = 700;
        length = 1000;
    }
    CString name;
    name.Format("%s_%04d_%04d_%03d", prefix, height, length, data.depth);
    const CString code = radiatorText(data.connectionCode, 5);
    if (withCode)
        name += "_" + code;
    if (withCoolingCode) {
        const CString coolingCode = radiatorText(cooling.connectionCode, 5);
        // A cooling code is added when its first two letters differ from the heating pair: with AB
        // for heating, a cooling code GH adds "_GH" and AB adds nothing.
        if (coolingCode.GetLength() >= 2 && coolingCode.Left(2) != code.Left(2))
            name += "_" + coolingCode;
    }
    CString suffix;
    if (fill) {
        suffix.Format("_F%i", fillColour);
        name += suffix;
    }
    if (drawValve) {
        if (pump) {
            // The settings' texts are hashed, not the files they lead to. Choosing another fitting
            // can thus give another name and a new definition; the remainder keeps the number
            // between 0 and 936.
            const std::uint32_t sum = blockNameHash(settingText("HK_PUMP_BLOCK", 1)) +
                                      blockNameHash(settingText("HK_PREVENTER_BLOCK", 1));
            suffix.Format("_P%u", sum % 937u);
        } else {
            suffix.Format("_V%u", blockNameHash(settingText("HK_VALVE_BLOCK", 1)) % 937u);
        }
        name += suffix;
    }
    return name;
}

bool tDrawData::connectionGeometry(const CString& code, tConnection& flow, tConnection& ret) const
{
    const std::string& text = code.str();
    // Two letters from A to P are required and a third, if present, gives the arrangement. When
    // they are missing, flow and ret stay untouched.
    if (text.size() < 2)
        return false;
    const char f = text[0];
    const char r = text[1];
    if (f < 'A' || f > 'P' || r < 'A' || r > 'P')
        return false;
    const char arrangement = text.size() > 2 ? text[2] : '\0';
    const bool front = view == kFrontView || view == kFrontViewAlso;
    const Body b = bodyOf(data, front, equalSize != 0);
    const char letters[2] = {f, r};
    tConnection* out[2] = {&flow, &ret};

    if (front) {
        const std::string pair{f, r};
        for (int i = 0; i < 2; ++i) {
            // For "AB" on a front of 1000 by 700 the flow runs from (-500, 660) to (-600, 660) and
            // the return from (-500, 40) to (-570, 40).
            out[i]->attachment = frontPoint(b, letters[i]);
            out[i]->outer = out[i]->attachment + frontStub(letters[i], i == 0, pair, arrangement);
        }
        if (turnsConnections(kind))
            for (int i = 0; i < 2 && !isSide(letters[i]); ++i) {
                // Moves bottom connections up and top ones down by half the record's height. Both
                // ends of the stub move alike, so it keeps its length and direction.
                const Vector3d shift(0, isBottom(letters[i]) ? data.height / 2 : -(data.height / 2),
                                     0);
                out[i]->attachment += shift;
                out[i]->outer += shift;
            }
        return true;
    }

    const bool view3d = view == k3dView;
    // The exchanged letters supply just the x; side, height and direction below still follow the
    // letters of the code.
    const auto [fx, rx] = exchangedLetters(f, r, arrangement, view3d);
    const char placed[2] = {fx, rx};
    // Halved as whole numbers: a depth of 65 gives 32.
    const double midY = b.depth / 2;
    for (int i = 0; i < 2; ++i) {
        const double x = planX(b, placed[i]);
        const char letter = letters[i];
        if (!view3d) {
            // Seen from above a connection is a point, so both ends coincide; buildTopBlock sets
            // an attribute there and draws no line.
            out[i]->outer = Point3d(x, midY, 0);
            out[i]->attachment = out[i]->outer;
            continue;
        }
        if (letter == 'A' || letter == 'H') {
            // The stub runs level from the end face to the planX position. With 1000 by 600, A
            // goes from x = -500 to -610 at a height of 560, unless the letters were exchanged.
            out[i]->outer = Point3d(x, midY, b.height - 40);
            out[i]->attachment = Point3d(letter == 'A' ? b.x0 : b.x1, midY, b.height - 40);
        } else if (letter == 'B' || letter == 'G') {
            out[i]->outer = Point3d(x, midY, 40);
            out[i]->attachment = Point3d(letter == 'B' ? b.x0 : b.x1, midY, 40);
        } else if (isTop(letter)) {
            out[i]->attachment = Point3d(x, midY, b.height);
            out[i]->outer = Point3d(x, midY, b.height + 30);
        } else {
            out[i]->attachment = Point3d(x, midY, 0);
            out[i]->outer = Point3d(x, midY, -30);
        }
    }
    if (turnsConnections(kind))
        for (int i = 0; i < 2 && !isSide(letters[i]); ++i) {
            const double x = out[i]->attachment.x;
            const double halfH = b.height / 2;
            if (!view3d) {
                // Moves the point from the middle to an edge: with a depth of 100, bottom letters
                // go from y = 50 to 0 and top letters to 100.
                out[i]->outer.y += isBottom(letters[i]) ? -midY : midY;
                out[i]->attachment = out[i]->outer;
            } else if (isBottom(letters[i])) {
                // In 3D the stub is set anew: it leaves the face at y = 0, or at y = depth for top
                // letters, at half the height and runs 30 outwards.
                out[i]->attachment = Point3d(x, 0, halfH);
                out[i]->outer = Point3d(x, -30, halfH);
            } else {
                out[i]->attachment = Point3d(x, b.depth, halfH);
                out[i]->outer = Point3d(x, b.depth + 30, halfH);
            }
        }
    return true;
}

int tDrawData::buildBlockDefinition(const CString& name, bool useConnectionCode,
                                    bool useCoolingCode)
{
    // An existing definition of that name counts as success and is not drawn again, even if the
    // record would now give another picture.
    if (!getBlockDefId(name).isNull())
        return 1;
    CString code;
    // The heating code goes first when both flags are set; with neither there is nothing to draw
    // and the answer is 0.
    if (useConnectionCode)
        code = radiatorText(data.connectionCode, 5);
    else if (useCoolingCode)
        code = radiatorText(cooling.connectionCode, 5);
    else
        return 0;
    // A pair on one end given twice is drawn as that end's usual pair; the name keeps the code.
    const CString pair = code.Left(2);
    if (pair == "AA" || pair == "BB")
        code = "AB" + code.Mid(2);
    else if (pair == "GG" || pair == "HH")
        code = "HG" + code.Mid(2);
    // The definitions are written straight into the database in world coordinates: neither the
    // user's coordinate system nor object snaps can move a point.
    const std::string& letters = code.str();
    if (letters.size() < 2 || letters[0] < 'A' || letters[0] > 'P' || letters[1] < 'A' ||
        letters[1] > 'P')
        return 0;
    // A body without depth would collapse to a line in the top view. The value is written into the
    // record itself, so it remains after the call, and it has to be set before the geometry is
    // computed.
    if (data.depth == 0)
        data.depth = 100;
    tConnection flow, ret;
    if (!connectionGeometry(code, flow, ret))
        return 0;
    const bool front = view == kFrontView || view == kFrontViewAlso;
    const Body b = bodyOf(data, front, equalSize != 0);
    // The corners lie in the plane z = 0; their y is the height in the front view and the depth in
    // the others. The builders read their sizes back from these corners.
    const double far = front ? b.height : b.depth;
    const std::array<Point3d, 4> corners = {Point3d(b.x0, 0, 0), Point3d(b.x1, 0, 0),
                                            Point3d(b.x1, far, 0), Point3d(b.x0, far, 0)};
    switch (view) {
    case k3dView:
        return build3dBlock(name, corners, flow, ret) ? 1 : 0;
    case kFrontView:
    case kFrontViewAlso:
        return buildFrontBlock(name, corners, flow, ret) ? 1 : 0;
    case kTopView:
        return buildTopBlock(name, corners, flow.outer, ret.outer) ? 1 : 0;
    default:
        return 0;
    }
}

bool tDrawData::build3dBlock(const CString& name, const std::array<Point3d, 4>& corners,
                             const tConnection& flow, const tConnection& ret) const
{
    // Fill and colour are read from the settings at this moment; without a settings store the body
    // is not filled.
    const int fillOn = settingInt("HK_FUELLEN", 1, 0);
    const int fillColourNow = settingInt("HK_FILLCOLOR", 2, 7);
    // The body takes the colour current while it is made: the fill colour, else by block.
    const int bodyColour = fillOn ? fillColourNow : host::db::kColorByBlock;
    const double depth = corners[3].y;
    // The base point is the middle of the edge at y = depth, so the inserted radiator extends from
    // there towards smaller y.
    DefinitionBuilder block(newDefinition(name, Point3d(0, depth, 0)));
    if (block.id().isNull())
        return false;

    auto mesh = std::make_unique<host::db::PolyFaceMesh>();
    (void)mesh->setColorIndex(bodyColour);
    (void)mesh->setLinetype("ByBlock");
    if (makePolyfaceHeader(*mesh, 8, 6) != host::db::RTNORM)
        return false;
    // The mesh goes into the definition before it has any vertices; add takes it over, so it is
    // reopened by its id. The block around that work ends the access before further entities are
    // added.
    const ObjectId meshId = block.add(std::move(mesh));
    if (meshId.isNull())
        return false;
    {
        ObjectPtr<host::db::PolyFaceMesh> body(meshId, OpenMode::ForWrite);
        if (!body)
            return false;
        // The base corners become vertices 1 to 4 and the top ones 5 to 8; the side faces and the
        // two end faces below count on this order.
        for (const Point3d& p : corners)
            if (makeMeshVertex(*body, p) != host::db::RTNORM)
                return false;
        for (const Point3d& p : corners)
            if (makeMeshVertex(*body, p + Vector3d(0, 0, data.height)) != host::db::RTNORM)
                return false;
        std::array<int, 16> sides{};
        fillSideFaces(1, 5, sides);
        for (int face = 0; face < 4; ++face)
            if (makeMeshFace(*body, {sides[4 * face], sides[4 * face + 1], sides[4 * face + 2],
                                     sides[4 * face + 3]}) != host::db::RTNORM)
                return false;
        if (makeMeshFace(*body, {1, 2, 3, 4}) != host::db::RTNORM ||
            makeMeshFace(*body, {5, 6, 7, 8}) != host::db::RTNORM ||
            makeSeqend(*body) != host::db::RTNORM)
            return false;
    }
    // The fill covers the footprint at z = 0, in addition to the coloured body.
    if (fillOn) {
        auto solid =
            std::make_unique<host::db::Solid>(corners[0], corners[1], corners[3], corners[2]);
        (void)solid->setColorIndex(fillColourNow);
        (void)solid->setLinetype("ByBlock");
        if (block.add(std::move(solid)).isNull())
            return false;
    }
    // The two colours also identify these lines later: mergeCoolingConnections recognises them by
    // flowColour and returnColour.
    if (block.add(colouredLine(ret.outer, ret.attachment, returnColour, "ByBlock")).isNull() ||
        block.add(colouredLine(flow.outer, flow.attachment, flowColour, "ByBlock")).isNull())
        return false;
    using plantools::app::translate;
    if (block.add(connectionAttribute(ret.outer, "RLA1.00K", translate("Ruecklauf"), CString()))
            .isNull() ||
        block.add(connectionAttribute(flow.outer, "VLA1.00K", translate("Vorlauf"), CString()))
            .isNull())
        return false;
    block.keep();
    plantools::pipes2d::setBlockDefInsertUnits(name, 0);
    return true;
}

bool tDrawData::buildTopBlock(const CString& name, const std::array<Point3d, 4>& corners,
                              const Point3d& flow, const Point3d& ret) const
{
    const double depth = corners[3].y;
    DefinitionBuilder block(newDefinition(name, Point3d(0, depth, 0)));
    if (block.id().isNull())
        return false;
    if (settingInt("HK_FUELLEN", 1, 0)) {
        auto solid =
            std::make_unique<host::db::Solid>(corners[0], corners[1], corners[3], corners[2]);
        (void)solid->setColorIndex(settingInt("HK_FILLCOLOR", 2, 7));
        (void)solid->setLinetype("ByBlock");
        if (block.add(std::move(solid)).isNull())
            return false;
    }
    // The remainder closes the outline: the fourth line runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        if (block
                .add(colouredLine(corners[i], corners[(i + 1) % 4], host::db::kColorByBlock,
                                  "ByBlock"))
                .isNull())
            return false;
    using plantools::app::translate;
    if (block.add(connectionAttribute(ret, "RLA1.00K", translate("Ruecklauf"), CString()))
            .isNull() ||
        block.add(connectionAttribute(flow, "VLA1.00K", translate("Vorlauf"), CString())).isNull())
        return false;
    block.keep();
    plantools::pipes2d::setBlockDefInsertUnits(name, 0);
    return true;
}

bool tDrawData::buildFrontBlock(const CString& name, const std::array<Point3d, 4>& corners,
                                const tConnection& flow, const tConnection& ret) const
{
    // The corners already contain the fixed size of 1000 by 700 when all front views share it.
    const double width = corners[1].x - corners[0].x;
    const double height = corners[2].y;
    if (buildFrontViewBlock(*this, name, width, height, flow, ret).isNull())
        return false;
    // In an isometric drawing the front stands in the view side the radiator is drawn on.
    if (isIsometricDrawing())
        Iso::rotateBlockDefinition(name.GetString());
    return true;
}

// Copies the connections of the source into the target as cooling connections and moves them apart
// from the target's own. Answers 0 if either definition cannot be opened, else 1, even when
// nothing was found to copy.
int tDrawData::mergeCoolingConnections(ObjectId source, ObjectId target,
                                       const Vector3d& offset) const
{
    ObjectPtr<host::db::BlockTableRecord> from(source);
    ObjectPtr<host::db::BlockTableRecord> into(target, OpenMode::ForWrite);
    if (!from || !into)
        return 0;
    const host::geom::Matrix3d move = host::geom::Matrix3d::translation(offset);
    const auto isConnectionTag = [](const std::string& tag) {
        return tag.compare(0, 2, "VL") == 0 || tag.compare(0, 2, "RL") == 0;
    };
    // Noted before any copy is appended, so that the move back below affects the target's former
    // entities and not the new copies.
    const std::vector<ObjectId> own = into->entityIds();
    for (ObjectId id : from->entityIds()) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        std::unique_ptr<host::db::Entity> copy;
        if (const auto* def = dynamic_cast<const host::db::AttributeDefinition*>(entity.get());
            def && isConnectionTag(def->tag())) {
            std::unique_ptr<host::db::AttributeDefinition> cooled(
                static_cast<host::db::AttributeDefinition*>(def->clone().release()));
            std::string tag = def->tag();
            // "VLA1.00K" becomes "VKA1.00K" and "RLA1.00K" becomes "RKA1.00K". The first letter
            // still tells flow from return, and isConnectionTag no longer matches the copy.
            tag[1] = 'K';
            const bool isFlow = tag[0] == 'V';
            const CString prompt =
                plantools::app::translate(isFlow ? "Kälte Vorlauf" : "Kälte Rücklauf");
            cooled->setTag(tag);
            cooled->setPrompt(prompt.str());
            cooled->setTextString(prompt.str());
            copy = std::move(cooled);
        } else if (const auto* line = dynamic_cast<const host::db::Line*>(entity.get());
                   line &&
                   (line->colorIndex() == flowColour || line->colorIndex() == returnColour)) {
            std::unique_ptr<host::db::Line> cooled(
                static_cast<host::db::Line*>(line->clone().release()));
            (void)cooled->setColorIndex(line->colorIndex() == flowColour ? 5 : 4);
            copy = std::move(cooled);
        } else {
            continue;
        }
        (void)copy->transformBy(move);
        (void)into->appendEntity(std::move(copy));
    }
    // The copies have moved by the offset and the target's own connections now move the other way,
    // so the gap is twice the offset: with 20 in x, two connections at 100 end at 120 and 80.
    if (offset.length() > 1e-12) {
        const host::geom::Matrix3d back = host::geom::Matrix3d::translation(-offset);
        for (ObjectId id : own) {
            ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
            if (!entity)
                continue;
            const auto* def = dynamic_cast<const host::db::AttributeDefinition*>(entity.get());
            const auto* line = dynamic_cast<const host::db::Line*>(entity.get());
            // The same test as for copying, so the outline and the fill stay in place unless a
            // line happens to have a connection colour.
            if ((def && isConnectionTag(def->tag())) ||
                (line && (line->colorIndex() == flowColour || line->colorIndex() == returnColour)))
                (void)entity->transformBy(back);
        }
    }
    return 1;
}

} // namespace Heizkoerper
