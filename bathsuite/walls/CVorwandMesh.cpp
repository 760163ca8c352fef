// The pre-wall's body mesh: front and back faces cut into hole-free pieces by vertical rays
// from the opening corners, the openings' reveals and the faces around the outline.
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallConstants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bathsuite::walls {
namespace {

using host::geom::Point3d;
using host::geom::Vector3d;

// Rays start this long and are clipped at their nearest crossing.
constexpr double kRayLength = 30000.0;
// A walk round one face piece that takes more steps than this has lost its way.
constexpr int kMaxWalkSteps = 101;

// Names the list that holds the line a ray hits first, so that divideFace divides the line in the
// right list.
enum class Source { Outline, Opening, Split, Ray };

// Turns an unset or negative number into 0, so the signs that emitQuads adds keep their meaning.
int vertexOf(const CNetPoint* point)
{
    return point->vertex > 0 ? point->vertex : 0;
}

} // namespace

// The arrays of one face (front or back) that the division works on.
struct CVorwand::FaceWork {
    // References, so the division works directly on the wall's own nets and line lists.
    CNet& net;
    std::vector<CNetLine>& outline;
    std::vector<CNetLine>& openingLines;
    std::vector<CNetLine>& rays;
    std::vector<CNetLine>& splits;
};

// Builds the mesh in a fixed order: the rectangles need the outline's point count, the faces need
// the vertex numbers, and those can be given once the division has added its last point. Returns 0
// as soon as a step fails. Type 3 has a fixed set of faces and skips the division.
int CVorwand::buildBody()
{
    if (wallType == 3) {
        buildSteepTopFaces();
        return 1;
    }
    buildOutlines();
    addOpeningRectangles();
    if (!divideFaces() || !unlinkOpenEdges() || !assignVertices() || !addFrontBackFaces() ||
        !addRevealFaces() || !addSideFaces())
        return 0;
    return 1;
}

// Lays out both face rings from the numbered corners. Front numbers are even and the matching back
// numbers one lower, listed in the same order: type 2 gives 2, 6, 10, 12, 8, 4 in front and 1, 5,
// 9, 11, 7, 3 behind. backOf relies on this equal order.
void CVorwand::buildOutlines()
{
    frontNet.clear();
    backNet.clear();
    frontOutlineLines.clear();
    backOutlineLines.clear();
    std::vector<int> front{2, 6};
    std::vector<int> back{1, 5};
    if (wallType == 1 || wallType == 2) {
        front.push_back(10);
        back.push_back(9);
    }
    if (wallType == 2) {
        front.push_back(12);
        back.push_back(11);
    }
    front.insert(front.end(), {8, 4});
    back.insert(back.end(), {7, 3});
    auto ring = [this](CNet& target, std::vector<CNetLine>& lines, const std::vector<int>& ids) {
        for (const int id : ids)
            target.add(net.vertex(id), id);
        const int n = target.size();
        // The modulo closes the ring: with four points, i = 4 joins the last point to the first.
        for (int i = 1; i <= n; ++i) {
            CNetPoint* a = target.at(i - 1);
            CNetPoint* b = target.at(i % n);
            a->link(b);
            lines.emplace_back(a, b);
        }
    };
    ring(frontNet, frontOutlineLines, front);
    ring(backNet, backOutlineLines, back);
}

void CVorwand::addOpeningRectangles()
{
    frontOpeningLines.clear();
    backOpeningLines.clear();
    recessNet.clear();
    // Corner k of opening i is later found at firstOpeningPoint + 4 * i + k in either net. After a
    // four-point outline, corner 2 of opening 1 is point 10. Nothing may be added between the
    // outline and the rectangles.
    firstOpeningPoint = frontNet.size();
    const Point3d p1 = net.vertex(1);
    for (const tOpening& o : openings) {
        auto rectangle = [&](CNet& target, std::vector<CNetLine>& lines, double across) {
            // Vertex 1 is the origin: the back face lies at 0 across the wall, the front face at
            // depth. The corners run bottom left, top left, top right, bottom right.
            const Point3d bl = p1 + xAxis * across + yAxis * o.x + zAxis * o.z;
            const Point3d tl = bl + zAxis * o.height;
            const Point3d tr = tl + yAxis * o.width;
            const Point3d br = tr - zAxis * o.height;
            CNetPoint* c[4] = {target.add(bl), target.add(tl), target.add(tr), target.add(br)};
            // Edges left, top, right, bottom and the bit that leaves each open.
            const int bits[4] = {1, 8, 2, 4};
            for (int k = 0; k < 4; ++k) {
                if ((o.openEdges & bits[k]) == 0)
                    c[k]->link(c[(k + 1) % 4]);
                // An open edge gets a line even without a link, so rays can still end on it and
                // the count of four lines per opening holds.
                lines.emplace_back(c[k], c[(k + 1) % 4]);
            }
        };
        rectangle(frontNet, frontOpeningLines, depth);
        rectangle(backNet, backOpeningLines, 0.0);
        if (o.recessDepth > 0.0 && wallKind == InstWall::TRENNWAND) {
            // Kind 0 measures the recess from the front, other kinds from the back: at depth 200
            // and recess 50 the points lie at 150 or at 50.
            const double across = o.kind == 0 ? depth - o.recessDepth : o.recessDepth;
            const Point3d bl = p1 + xAxis * across + yAxis * o.x + zAxis * o.z;
            recessNet.add(bl);
            recessNet.add(bl + zAxis * o.height);
            recessNet.add(bl + zAxis * o.height + yAxis * o.width);
            recessNet.add(bl + yAxis * o.width);
        }
    }
}

int CVorwand::divideFaces()
{
    frontRays.clear();
    backRays.clear();
    frontSplitLines.clear();
    backSplitLines.clear();
    FaceWork front{frontNet, frontOutlineLines, frontOpeningLines, frontRays, frontSplitLines};
    FaceWork back{backNet, backOutlineLines, backOpeningLines, backRays, backSplitLines};
    return divideFace(front) && divideFace(back) ? 1 : 0;
}

// Cuts one face by vertical rays from the opening corners. Each ray is shortened to its nearest
// crossing, and the line it meets is divided there or joined at its end point. Returns 0 when a
// ray meets nothing within kRayLength.
int CVorwand::divideFace(FaceWork& face)
{
    // Rays of earlier openings, clipped; a removed ray leaves a null start.
    std::vector<int> rayOwner;
    for (int i = 0; i < static_cast<int>(openings.size()); ++i) {
        const int firstRay = static_cast<int>(face.rays.size());
        for (int k = 0; k < 4; ++k) {
            CNetPoint* corner = face.net.at(firstOpeningPoint + 4 * i + k);
            // The bottom corners 0 and 3 send their rays down, the top corners 1 and 2 up.
            const double reach = (k == 0 || k == 3) ? -kRayLength : kRayLength;
            CNetPoint* far = face.net.add(corner->point + zAxis * reach);
            corner->link(far);
            face.rays.emplace_back(corner, far);
            // Runs parallel to face.rays, so no entry may leave that list, or join it elsewhere,
            // before the loop is done.
            rayOwner.push_back(i);
        }
        for (int r = firstRay; r < firstRay + 4; ++r) {
            const CNetLine ray = face.rays[static_cast<std::size_t>(r)];
            const tvxLine3d rayLine = ray.line();
            double best = kRayLength;
            Source source = Source::Outline;
            int crossed = -1;
            Point3d hit;
            auto consider = [&](Source kind, int index, const std::optional<Point3d>& at) {
                if (!at)
                    return;
                const double distance = ray.start->point.distanceTo(*at);
                // On equal distances the first candidate stays, so the order of the searches below
                // decides: outline, openings, splits, rays.
                if (distance < best) {
                    best = distance;
                    source = kind;
                    crossed = index;
                    hit = *at;
                }
            };
            for (int j = 0; j < static_cast<int>(face.outline.size()); ++j)
                consider(Source::Outline, j,
                         rayLine.intersectWith(face.outline[static_cast<std::size_t>(j)].line(),
                                               0.001, 1.0));
            for (int j = 0; j < static_cast<int>(face.openingLines.size()); ++j) {
                const auto at = rayLine.intersectWith(
                    face.openingLines[static_cast<std::size_t>(j)].line(), 0.001, 0.001);
                // A ray starts where two edges of its own opening meet; without this test it would
                // end there at length zero.
                if (at && at->distanceTo(rayLine.startPoint()) > kEps &&
                    at->distanceTo(rayLine.endPoint()) > kEps)
                    consider(Source::Opening, j, at);
            }
            for (int j = 0; j < static_cast<int>(face.splits.size()); ++j)
                consider(Source::Split, j,
                         rayLine.intersectWith(face.splits[static_cast<std::size_t>(j)].line(),
                                               0.001, 1.0));
            for (int j = 0; j < firstRay; ++j) {
                const CNetLine& other = face.rays[static_cast<std::size_t>(j)];
                if (other.start == nullptr || rayOwner[static_cast<std::size_t>(j)] == i ||
                    other.start->point.isEqualTo(ray.start->point))
                    continue;
                const auto at = rayLine.intersectWith(other.line(), 0.001, 0.001);
                if (at && at->distanceTo(ray.start->point) > kEps)
                    consider(Source::Ray, j, at);
            }
            if (crossed < 0)
                return 0;

            std::vector<CNetLine>& lines = source == Source::Outline   ? face.outline
                                           : source == Source::Opening ? face.openingLines
                                           : source == Source::Split   ? face.splits
                                                                       : face.rays;
            CNetPoint* end = ray.end;
            // Moving the point itself keeps its links. A ray up from height 1200 first ends at
            // 31200; under a top edge at 2500 its end is pulled back to 2500.
            end->point = hit;
            if (source == Source::Outline && ray.start->point.distanceTo(hit) <= kEps) {
                // The corner lies on the outline: the ray vanishes into it.
                face.net.melt(ray.start, end);
                end = ray.start;
                // The slot is emptied rather than erased, which keeps the later indices and
                // rayOwner in step.
                face.rays[static_cast<std::size_t>(r)] = CNetLine();
            } else {
                face.rays[static_cast<std::size_t>(r)].end = end;
            }
            CNetLine& line = lines[static_cast<std::size_t>(crossed)];
            CNetPoint* at = nullptr;
            // A hit at an end of the line reuses that point, since dividing there would leave a
            // piece without length.
            if (line.start->point.distanceTo(hit) <= kEps)
                at = line.start;
            else if (line.end->point.distanceTo(hit) <= kEps)
                at = line.end;
            if (at != nullptr) {
                if (at != end) {
                    // The point given first survives. Lines that still refer to the other one are
                    // redirected below, or later rays would work with a melted point.
                    face.net.melt(at, end);
                    // The melted point may be the ray's end or an opening corner.
                    for (auto* list : {&face.openingLines, &face.rays, &face.splits})
                        for (CNetLine& l : *list) {
                            if (l.start == end)
                                l.start = at;
                            if (l.end == end)
                                l.end = at;
                        }
                }
            } else {
                CNetLine rest;
                line.divide(end, rest);
                // The rest of an opening line goes to the end of the list, so the first four lines
                // of each opening keep the places addRevealFaces reads. The rest of a ray goes to
                // the splits, because face.rays must keep four entries per opening here.
                if (source == Source::Outline || source == Source::Opening)
                    lines.push_back(rest);
                else
                    face.splits.push_back(rest);
            }
        }
    }
    std::erase_if(face.rays, [](const CNetLine& l) { return l.start == nullptr; });
    return 1;
}

// Compares pointers, not coordinates: two points at the same place count as different. Returns -1
// when the point is not in the list.
int CVorwand::indexOfNetPoint(const CNetPoint* point, const std::vector<CNetPoint*>& list)
{
    const auto at = std::find(list.begin(), list.end(), point);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

// Removes the links across open sides in both nets and in both directions. openEdges 5, for
// example, is left plus bottom and parts corners 0 and 1 as well as 3 and 0. Runs after the
// division and before the walks, which follow the links.
int CVorwand::unlinkOpenEdges()
{
    // Edge bits and their corners: left BL-TL, top TL-TR, right TR-BR, bottom BR-BL.
    const int edges[4][3] = {{1, 0, 1}, {8, 1, 2}, {2, 2, 3}, {4, 3, 0}};
    for (int i = 0; i < static_cast<int>(openings.size()); ++i) {
        for (const auto& edge : edges) {
            if ((openings[static_cast<std::size_t>(i)].openEdges & edge[0]) == 0)
                continue;
            for (CNet* face : {&frontNet, &backNet}) {
                CNetPoint* a = face->at(firstOpeningPoint + 4 * i + edge[1]);
                CNetPoint* b = face->at(firstOpeningPoint + 4 * i + edge[2]);
                // The open side belongs to the face around the opening: no edge between them.
                if (const int at = indexOfNetPoint(b, a->neighbours); at >= 0)
                    a->neighbours.erase(a->neighbours.begin() + at);
                if (const int at = indexOfNetPoint(a, b->neighbours); at >= 0)
                    b->neighbours.erase(b->neighbours.begin() + at);
            }
        }
    }
    return 1;
}

// Numbers the points of both nets and replaces net by a geometry that has vertices but no faces
// yet. Outline corners are copied first and so keep their numbers; other points follow, front
// before back. Returns 0 when net lacks outline corners.
int CVorwand::assignVertices()
{
    const int outline = outlineVertexCount(wallType);
    if (net.vertexCount() < outline)
        return 0;
    tNetGeometry body;
    for (int n = 1; n <= outline; ++n)
        body.addVertex(net.vertex(n));
    for (CNet* face : {&frontNet, &backNet}) {
        for (int i = 0; i < face->size(); ++i) {
            CNetPoint* p = face->at(i);
            // A melted point is represented by the one it went into; a number of its own would
            // give the mesh an unused vertex.
            if (p->meltedInto != nullptr)
                continue;
            if (p->vertex > 0 && p->vertex <= outline)
                body.vertex(p->vertex) = p->point;
            else
                p->vertex = body.addVertex(p->point);
        }
    }
    net = body;
    return 1;
}

// Finds a neighbour above the point whose sideways offset is within a tolerance that grows with
// the distance. Null when there is none; the walks need it for their first direction.
CNetPoint* CVorwand::neighbourStraightUp(const CNetPoint* point) const
{
    for (CNetPoint* n : point->neighbours) {
        const Vector3d step = n->point - point->point;
        if (step.dotProduct(zAxis) > 0.0 &&
            (step - zAxis * step.dotProduct(zAxis)).length() <= kEps * (1.0 + step.length()))
            return n;
    }
    return nullptr;
}

// Picks the way on by the angle to the incoming edge, where pi means straight ahead. Of neighbours
// at pi/2 and pi, the smallest choice takes pi/2 and the largest pi. Null at a dead end.
CNetPoint* CVorwand::nextOnRing(const CNetPoint* previous, const CNetPoint* current,
                                bool largest) const
{
    const tvxLine3d incoming(previous->point, current->point);
    CNetPoint* next = nullptr;
    double chosen = 0.0;
    for (CNetPoint* n : current->neighbours) {
        if (n == previous)
            continue;
        const double angle = incoming.getAnschlussWinkel(n->point, xAxis);
        if (next == nullptr || (largest ? angle > chosen : angle < chosen)) {
            next = n;
            chosen = angle;
        }
    }
    return next;
}

// Follows the links from one edge, turning to the same side at each point, until it is back at the
// start. The start is not repeated: a rectangle gives four points. A dead end or a walk beyond
// kMaxWalkSteps gives no ring.
std::optional<std::vector<CNetPoint*>> CVorwand::walkRing(CNetPoint* from, CNetPoint* to,
                                                          bool largest) const
{
    std::vector<CNetPoint*> ring{from};
    CNetPoint* previous = from;
    CNetPoint* current = to;
    for (int step = 0; step < kMaxWalkSteps; ++step) {
        if (current == from)
            return ring;
        ring.push_back(current);
        CNetPoint* next = nextOnRing(previous, current, largest);
        if (next == nullptr)
            return std::nullopt;
        previous = current;
        current = next;
    }
    return std::nullopt;
}

// Covers a ring with quads that share its first point, two ring edges further each time. Five
// points A to E give A B C D and then the triangle A D E, with A repeated as the fourth corner.
void CVorwand::emitFan(const std::vector<CNetPoint*>& ring)
{
    std::vector<CNetPoint*> p = ring;
    p.push_back(ring.front());
    const int n = static_cast<int>(p.size());
    for (int i = 2; i - 2 < n; i += 2) {
        const int left = n - (i - 2);
        int v[4];
        if (left > 3) {
            v[0] = p[0]->vertex, v[1] = p[i - 1]->vertex, v[2] = p[i]->vertex,
            v[3] = p[i + 1]->vertex;
        } else if (left == 3) {
            v[0] = p[0]->vertex, v[1] = p[i - 1]->vertex, v[2] = p[i]->vertex, v[3] = v[0];
        } else {
            break;
        }
        // The fan's last triangle folds back onto its first point when the ring closes on an
        // even count: it has no area and no place in the mesh.
        int distinct[4] = {v[0], v[1], v[2], v[3]};
        std::sort(distinct, distinct + 4);
        if (std::unique(distinct, distinct + 4) - distinct < 3)
            continue;
        // A negative number hides the edge that begins at that vertex, so the cuts inside a face
        // do not show.
        net.addFace(-v[0], -v[1], -v[2], -v[3]);
    }
}

// Needs exactly four points. The edge from the second to the third stays hidden because the
// neighbouring quad can draw it as its closing edge; drawing both would double it.
void CVorwand::emitQuads(const std::vector<CNetPoint*>& points, bool closingEdgeVisible)
{
    const int a = vertexOf(points[0]);
    const int b = vertexOf(points[1]);
    const int c = vertexOf(points[2]);
    const int d = vertexOf(points[3]);
    net.addFace(a, -b, c, closingEdgeVisible ? d : -d);
}

int CVorwand::addFrontBackFaces()
{
    for (auto [face, rays] : {std::pair{&frontNet, &frontRays}, std::pair{&backNet, &backRays}}) {
        if (rays->empty()) {
            // Without rays the face is a single piece, walked from the first outline point
            // upwards.
            CNetPoint* first = face->at(0);
            CNetPoint* up = neighbourStraightUp(first);
            if (up == nullptr)
                return 0;
            const auto ring = walkRing(first, up, false);
            if (!ring)
                return 0;
            emitFan(*ring);
            continue;
        }
        for (const CNetLine& ray : *rays) {
            // A ray borders one piece on either side, so it is walked with both choices. A single
            // window inside a wall has four rays and eight walks but just four pieces: left,
            // right, above and below.
            for (const bool largest : {true, false}) {
                const auto ring = walkRing(ray.start, ray.end, largest);
                if (!ring)
                    return 0;
                CNetFace piece{*ring};
                // A piece is reached from several rays; the faces noted at its points keep it from
                // being added twice.
                if (ring->front()->hasArea(piece))
                    continue;
                for (CNetPoint* p : *ring)
                    p->faces.push_back(piece);
                emitFan(*ring);
            }
        }
    }
    return 1;
}

int CVorwand::addRevealFaces()
{
    // Counts recessed openings, since recessNet has points for those alone: if openings 0 and 2
    // are recessed, opening 2 uses points 4 to 7.
    int recess = 0;
    for (std::size_t i = 0; i < openings.size(); ++i) {
        const tOpening& o = openings[i];
        // With a side open and no recess, the opening is part of the face's contour, and
        // addSideFaces closes it on its way round.
        if (o.openEdges != 0 && o.recessDepth <= 0.0)
            continue;
        auto corner = [&](const std::vector<CNetLine>& lines, int k) {
            return lines[4 * i + static_cast<std::size_t>(k)].start;
        };
        CNetPoint* fbl = corner(frontOpeningLines, 0);
        CNetPoint* ftl = corner(frontOpeningLines, 1);
        CNetPoint* ftr = corner(frontOpeningLines, 2);
        CNetPoint* fbr = corner(frontOpeningLines, 3);
        CNetPoint* bbl = corner(backOpeningLines, 0);
        CNetPoint* btl = corner(backOpeningLines, 1);
        CNetPoint* btr = corner(backOpeningLines, 2);
        CNetPoint* bbr = corner(backOpeningLines, 3);
        emitQuads({fbl, ftl, btl, bbl}, true);
        emitQuads({ftl, ftr, btr, btl}, true);
        emitQuads({ftr, fbr, bbr, btr}, true);
        // A door standing on the floor has no sill.
        if (std::abs(o.z) > kEps || o.recessDepth > 0.0)
            emitQuads({fbr, fbl, bbl, bbr}, true);
        if (o.recessDepth > 0.0 && wallKind == InstWall::TRENNWAND) {
            // Kind 1 closes the opening on the front face, other kinds on the back face.
            if (o.kind == 1)
                emitQuads({fbl, ftl, ftr, fbr}, false);
            else
                emitQuads({bbl, btl, btr, bbr}, false);
            for (int k = 0; k < 4 && 4 * recess + k < recessNet.size(); ++k) {
                CNetPoint* p = recessNet.at(4 * recess + k);
                if (p->vertex <= 0)
                    p->vertex = net.addVertex(p->point);
            }
            ++recess;
        }
    }
    return 1;
}

// Finds the counterpart by position, which works because both nets are filled in the same order. A
// step that adds a point to one net must add its partner to the other.
CNetPoint* CVorwand::backOf(const CNetPoint* front) const
{
    const int index = frontNet.indexOf(front);
    return index < 0 || index >= backNet.size() ? nullptr : backNet.at(index);
}

// Walks round the front contour and joins each edge to its counterpart on the back face. Returns 1
// once the walk is back at the first point; the step limit ends a walk that does not close.
int CVorwand::addSideFaces()
{
    CNetPoint* first = frontNet.at(0);
    CNetPoint* up = neighbourStraightUp(first);
    if (up == nullptr)
        return 0;
    CNetPoint* previous = nullptr;
    CNetPoint* a = first;
    CNetPoint* b = up;
    for (int step = 0; step <= frontNet.size(); ++step) {
        CNetPoint* backA = backOf(a);
        CNetPoint* backB = backOf(b);
        if (backA == nullptr || backB == nullptr)
            return 0;
        bool turns = true;
        if (previous != nullptr) {
            const double angle =
                tvxLine3d(previous->point, a->point).getAnschlussWinkel(b->point, xAxis);
            // Where the contour runs straight on, the edge across the depth is hidden, so points
            // that rays left on a straight side draw no line.
            turns = std::abs(angle - std::numbers::pi) > kEps;
        }
        emitQuads({a, b, backB, backA}, turns);
        if (b == first)
            return 1;
        CNetPoint* next = nextOnRing(a, b, false);
        if (next == nullptr)
            return 0;
        previous = a;
        a = b;
        b = next;
    }
    return 0;
}

// Builds type 3 from fixed vertex numbers 1 to 10, so their order must not change. Openings are
// not cut here.
void CVorwand::buildSteepTopFaces()
{
    tNetGeometry body;
    for (int n = 1; n <= net.vertexCount() && n <= 10; ++n)
        body.addVertex(net.vertex(n));
    body.addFace(2, 6, 8, 4);
    body.addFace(1, -5, 6, 2);
    // Repeating 9 makes this a triangle. The edge from 5 to 6 is hidden here and in the quad
    // before, so both read as one side; 7, 8 and 10 do the same at the other end.
    body.addFace(9, -5, 6, 9);
    body.addFace(4, -8, 7, 3);
    body.addFace(10, -8, 7, 10);
    body.addFace(5, 7, 10, 9);
    body.addFace(9, 10, 8, 6);
    net = body;
}

} // namespace bathsuite::walls
