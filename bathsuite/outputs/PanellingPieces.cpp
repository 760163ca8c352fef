// The panelling pieces of pre-walls and corner walls, read from rebuilt constructions.
#include "bathsuite/outputs/PanellingPieces.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/CEwKonstruktion.h"
#include "bathsuite/construction/CIwKonstruktion.h"
#include "bathsuite/construction/CVwKonstruktion.h"
#include "bathsuite/outputs/BoardOptimiser.h"
#include "bathsuite/outputs/SawList.h"
#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/CVorwand.h"

#include "platform/host/db/Ads.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>

namespace bathsuite::outputs {
namespace {

using host::geom::Point3d;

// Turns wall constructions into the flat panelling pieces that cover them, with names, sizes and
// the places of supporting profiles, and has the boards for them laid out. readPanellingOf copies
// a construction into plain data for a pre-wall or a corner wall, and the matching append function
// derives the pieces from that data alone. Sloped fronts are handled as a line of top-edge
// corners, from which frontPieceOutline cuts a stretch and finds its form again. Sizes are cut
// down to whole numbers, and zero or negative ones become 0.
unsigned panellingMm(double value)
{
    return value > 0.0 ? static_cast<unsigned>(value) : 0u;
}

CString panellingNameFormat(const char* format, const CString& name)
{
    CString text;
    text.Format(app::translate(format).GetString(), name.GetString());
    return text;
}

CString panellingNameSuffix(const char* suffix, const CString& name)
{
    return name + app::translate(suffix);
}

tFlaechenStueck panellingRectangle(const CString& name, double width, double height)
{
    tFlaechenStueck piece(0, panellingMm(width), panellingMm(height));
    piece.name = name;
    return piece;
}

// The corners of the front's top edge, left to right.
std::vector<std::pair<double, double>> panellingOutline(const tFlaechenStueck& f)
{
    // a and b are the heights of the left and right end, c and d the widths of the left and right
    // slope; only in form 4 is a the right end. Form 3 with width 1000, height 1200, a 900, b 800,
    // c 200 and d 300 gives (0,900), (200,1200), (700,1200), (1000,800).
    const double w = f.width;
    const double h = f.height;
    switch (f.form) {
    case 0:
        return {{0, h}, {w, h}};
    case 1:
        return {{0, double(f.a)}, {w, h}};
    case 4:
        return {{0, h}, {w, double(f.a)}};
    case 2:
        return {{0, double(f.a)}, {double(f.c), h}, {w, double(f.b)}};
    case 3:
        return {{0, double(f.a)}, {double(f.c), h}, {w - f.d, h}, {w, double(f.b)}};
    default:
        return {};
    }
}

// Interpolates between the two corners around x and keeps the end heights beyond both ends.
// Between (0,900) and (200,1200), x = 50 gives 900 + 300 * 50 / 200 = 975. The corners must be in
// rising x.
double panellingHeightOn(const std::vector<std::pair<double, double>>& outline, double x)
{
    if (outline.empty())
        return 0.0;
    if (x <= outline.front().first)
        return outline.front().second;
    for (std::size_t i = 1; i < outline.size(); ++i) {
        const auto& [x0, y0] = outline[i - 1];
        const auto& [x1, y1] = outline[i];
        // Two corners at practically the same x would mean a division by zero; the right one's
        // height is taken instead.
        if (x <= x1)
            return x1 - x0 <= 1e-10 ? y1 : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
    }
    return outline.back().second;
}

} // namespace

// Takes the top edge over the stretch, reduces it to a run of rising, level and falling parts, and
// picks the form from that run. A front 1000 wide that rises from 500 to 1000, cut from 200 to 600
// with base 0, has end heights 600 and 800 and becomes {1, 400, 800, 600}. A stretch without
// width, an unknown form or nothing above the base gives a default piece.
tFlaechenStueck frontPieceOutline(const tFlaechenStueck& front, double x0, double x1, double base)
{
    const std::vector<std::pair<double, double>> outline = panellingOutline(front);
    const double w = x1 - x0;
    if (outline.empty() || w <= 0.0)
        return {};
    // The corners of the top edge over [x0, x1], relative to the piece, with the heights above
    // its base; corners on a straight line are dropped.
    std::vector<std::pair<double, double>> pts{{0.0, panellingHeightOn(outline, x0) - base}};
    // Corners at the ends are left out, since both ends are added with their interpolated heights;
    // a doubled point would put a level part of no length into the run.
    for (const auto& [x, y] : outline)
        if (x > x0 + 1e-9 && x < x1 - 1e-9)
            pts.emplace_back(x - x0, y - base);
    pts.emplace_back(w, panellingHeightOn(outline, x1) - base);
    for (auto& p : pts)
        p.second = std::max(p.second, 0.0);
    auto slopeOf = [&pts](std::size_t i) {
        const double dy = pts[i + 1].second - pts[i].second;
        return std::abs(dy) <= 1e-9 ? 0 : (dy > 0 ? 1 : -1);
    };
    std::vector<std::pair<double, double>> corners{pts.front()};
    std::vector<int> slopes;
    // A part with the same direction as the one before only moves that one's end corner. So
    // corners has one entry more than slopes, and neighbours in slopes differ.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const int s = slopeOf(i);
        if (!slopes.empty() && slopes.back() == s) {
            corners.back() = pts[i + 1];
            continue;
        }
        slopes.push_back(s);
        corners.push_back(pts[i + 1]);
    }
    const double left = corners.front().second;
    const double right = corners.back().second;
    double top = 0.0;
    for (const auto& c : corners)
        top = std::max(top, c.second);
    if (top <= 0.0)
        return {};
    const unsigned width = panellingMm(w);
    if (slopes == std::vector<int>{0})
        return {0, width, panellingMm(top)};
    // Form 1 has its larger height on the right, form 4 on the left, so the two heights change
    // places between them.
    if (slopes == std::vector<int>{1})
        return {1, width, panellingMm(right), panellingMm(left)};
    if (slopes == std::vector<int>{-1})
        return {4, width, panellingMm(left), panellingMm(right)};
    if (slopes == std::vector<int>{1, -1})
        return {2,
                width,
                panellingMm(top),
                panellingMm(left),
                panellingMm(right),
                panellingMm(corners[1].first)};
    // A flat stretch at the top with a slope on one side or both: the flat-middle form.
    double c = 0.0;
    double d = 0.0;
    // The form 3 example of panellingOutline, cut from 100 to 900, has the corners (0,1050),
    // (100,1200), (600,1200) and (800,933.3). c is 100, d is 800 - 600 = 200, and the piece is {3,
    // 800, 1200, 1050, 933, 100, 200}. A side without a slope keeps 0.
    if (slopes.front() == 1)
        c = corners[1].first;
    if (slopes.back() == -1)
        d = w - corners[corners.size() - 2].first;
    return {3,
            width,
            panellingMm(top),
            panellingMm(left),
            panellingMm(right),
            panellingMm(c),
            panellingMm(d)};
}

void appendPreWallPieces(const PreWallPanelling& wall, std::vector<tFlaechenStueck>& pieces)
{
    const CString& name = wall.name;
    const double W = wall.frontLength - wall.dL - wall.dR;
    tFlaechenStueck front;
    switch (wall.topForm) {
    case 0:
        // A level front of a part-height wall is lowered by the cladding, and its shelf piece
        // follows at the end. Unequal heights give form 1 or 4, without that deduction.
        if (std::abs(wall.h1 - wall.h2) <= 1e-10)
            front = {0, panellingMm(W),
                     panellingMm(wall.partHeight ? wall.h1 - wall.cladding : wall.h1)};
        else if (wall.h2 > wall.h1)
            front = {1, panellingMm(W), panellingMm(wall.h2), panellingMm(wall.h1)};
        else
            front = {4, panellingMm(W), panellingMm(wall.h1), panellingMm(wall.h2)};
        break;
    case 1:
        // The peak is measured from the unshortened start of the front, so dL comes off to match
        // the width W: 525 with dL 25 gives 500.
        front = {2,
                 panellingMm(W),
                 panellingMm(wall.peak1),
                 panellingMm(wall.h1),
                 panellingMm(wall.h2),
                 panellingMm(wall.peakPosition - wall.dL)};
        break;
    case 2:
        front = {3,
                 panellingMm(W),
                 panellingMm(std::max(wall.peak1, wall.peak2)),
                 panellingMm(wall.h1),
                 panellingMm(wall.h2),
                 panellingMm(wall.leftSlope - wall.dL),
                 panellingMm(wall.rightSlope - wall.dR)};
        break;
    default:
        front = {0, 0, 0};
        break;
    }
    const CString frontName = panellingNameSuffix(": Frontfläche", name);
    const std::vector<std::pair<double, double>> outline = panellingOutline(front);
    double frontTop = 0.0;
    for (const auto& c : outline)
        frontTop = std::max(frontTop, c.second);

    // An opening open to the top reaches the wall's top.
    auto topOf = [frontTop](const PreWallPanelling::Blocker& b) {
        return std::min(b.top, frontTop);
    };
    auto blockerAt = [&wall](double x) -> const PreWallPanelling::Blocker* {
        // The bounds are exclusive: a profile on the edge of an opening belongs to the front
        // beside it, and a front piece ends or starts there. Where openings overlap, the first one
        // counts.
        for (const PreWallPanelling::Blocker& b : wall.blockers)
            if (x > b.left && x < b.right)
                return &b;
        return nullptr;
    };

    // A front piece follows the front's top edge over its own stretch.
    auto frontPiece = [&](double start, double end, std::vector<int> supports) {
        tFlaechenStueck piece = frontPieceOutline(front, start, end, 0.0);
        piece.name = frontName;
        piece.supports = std::move(supports);
        return piece;
    };

    std::vector<tFlaechenStueck> frontPieces;
    std::vector<PreWallPanelling::Profile> inside;
    double start = 0.0;
    std::vector<int> supports;
    bool previousInside = false;
    double previousX = 0.0;
    // With W = 2000, an opening from 600 to 1400 and profiles at 0, 600, 1000, 1400 and 2000, the
    // profile at 1000 closes a piece from 0 to 600 with supports 0 and 600. The one at 1400 starts
    // the next piece, which is closed after the loop at 2000 with support 600.
    for (const PreWallPanelling::Profile& p : wall.verticals) {
        const PreWallPanelling::Blocker* blocker = blockerAt(p.x);
        if (!blocker) {
            if (previousInside) {
                // A piece after an opening starts at this profile, which is not entered among its
                // supports; later profiles are stored as distances from it.
                start = p.x;
                supports.clear();
            } else {
                supports.push_back(static_cast<int>(p.x - start));
            }
        } else {
            inside.push_back(p);
            if (!previousInside) {
                tFlaechenStueck piece = frontPiece(start, previousX, supports);
                pieces.push_back(piece);
                frontPieces.push_back(piece);
                const double height = topOf(*blocker) - blocker->bottom;
                const CString vertical = panellingNameSuffix(": Öffnung-Innen Vertikal", name);
                const CString horizontal = panellingNameSuffix(": Öffnung-Innen Horizontal", name);
                pieces.push_back(panellingRectangle(vertical, wall.depth, height));
                pieces.push_back(panellingRectangle(vertical, wall.depth, height));
                const double width = blocker->right - blocker->left;
                pieces.push_back(panellingRectangle(horizontal, width, wall.depth));
                // An opening that begins at height 0 has no lower reveal.
                if (std::abs(blocker->bottom) > 1e-10)
                    pieces.push_back(panellingRectangle(horizontal, width, wall.depth));
            }
        }
        previousInside = blocker != nullptr;
        previousX = p.x;
    }
    {
        // The stretch after the last opening, or the whole front when no profile lies in one, runs
        // to W and not to the last profile.
        tFlaechenStueck piece = frontPiece(start, W, supports);
        pieces.push_back(piece);
        frontPieces.push_back(piece);
    }

    for (const PreWallPanelling::Blocker& b : wall.blockers) {
        std::vector<int> above;
        std::vector<int> below;
        const double top = topOf(b);
        for (const PreWallPanelling::Profile& p : inside) {
            if (!(p.x > b.left && p.x < b.right))
                continue;
            // A profile that starts at or above the opening's top supports the piece over it, one
            // that starts at or below its bottom the piece under it. Distances count from the
            // opening's left edge.
            if (p.z >= top)
                above.push_back(static_cast<int>(p.x - b.left));
            if (p.z <= b.bottom)
                below.push_back(static_cast<int>(p.x - b.left));
        }
        if (std::abs(b.bottom) > 1e-10) {
            tFlaechenStueck piece = panellingRectangle(frontName, b.right - b.left, b.bottom);
            piece.supports = below;
            pieces.push_back(piece);
        }
        // With the opening's top as base, only what stands above it is left; an opening that
        // reaches the top of the front gives an empty piece, which is dropped.
        tFlaechenStueck piece = frontPieceOutline(front, b.left, b.right, top);
        if (piece.width > 0 && piece.height > 0) {
            piece.name = frontName;
            piece.supports = above;
            pieces.push_back(piece);
        }
    }

    if (wall.partition) {
        // The loop variable is a copy, so renaming it leaves the front pieces alone. frontPieces
        // holds just the stretches beside the openings.
        for (tFlaechenStueck piece : frontPieces) {
            piece.name = panellingNameFormat("%s: Rückseite", name);
            pieces.push_back(piece);
        }
        for (const PreWallPanelling::Blocker& b : wall.blockers) {
            if (b.nicheDepth <= 0.0)
                continue;
            tFlaechenStueck piece =
                panellingRectangle(panellingNameFormat("%s: Nische Rückseite", name),
                                   b.right - b.left, topOf(b) - b.bottom);
            for (double x : wall.openingProfiles)
                if (x > b.left && x < b.right)
                    piece.supports.push_back(static_cast<int>(x - b.left));
            pieces.push_back(piece);
        }
    }
    if (wall.leftEnd)
        pieces.push_back(panellingRectangle(panellingNameFormat("%s: linke Stirnseite", name),
                                            wall.depth, wall.h1));
    if (wall.rightEnd)
        pieces.push_back(panellingRectangle(panellingNameFormat("%s: rechte Stirnseite", name),
                                            wall.depth, wall.h2));
    if (wall.topForm == 0 && wall.partHeight)
        pieces.push_back(
            panellingRectangle(panellingNameFormat("%s: Ablage", name), wall.depth, wall.length));
}

void appendCornerWallPieces(const CornerWallPanelling& wall, std::vector<tFlaechenStueck>& pieces)
{
    const Point3d& first = wall.corners[0];
    const Point3d& second = wall.corners[1];
    const Point3d& third = wall.corners[2];
    const double height = third.distanceTo(wall.top);
    struct Side {
        int index;
        const Point3d* from;
        const Point3d* to;
        const char* format;
    };
    // C first, then A and B.
    const Side sides[] = {{2, &second, &first, "%s: C-Seite"},
                          {0, &third, &second, "%s: A-Seite"},
                          {1, &first, &third, "%s: B-Seite"}};
    for (const Side& side : sides) {
        if (!wall.sideFree[static_cast<std::size_t>(side.index)])
            continue;
        const host::geom::Vector3d along = *side.to - *side.from;
        const double length = along.length();
        tFlaechenStueck piece =
            panellingRectangle(panellingNameFormat(side.format, wall.name), length, height);
        // Each profile is projected onto the side, so its support is the distance from the corner
        // the side starts at. A side of no length has no direction and is appended without
        // supports.
        if (length > 0.0) {
            const host::geom::Vector3d unit = along / length;
            for (const Point3d& p : wall.profiles[static_cast<std::size_t>(side.index)])
                piece.supports.push_back(static_cast<int>((p - *side.from).dotProduct(unit)));
        }
        pieces.push_back(piece);
    }
    // The shelf is the triangle of the three corners, as form 2 with both ends 0: the C side is
    // its base, the third corner its peak. With corners (800,0), (0,0) and (300,400), base 800,
    // foot 300 and distance 400 give {2, 800, 400, 0, 0, 300}.
    if (!wall.storeyHigh) {
        const host::geom::Vector3d along = first - second;
        const double length = along.length();
        double foot = 0.0;
        double distance = 0.0;
        if (length > 0.0) {
            const host::geom::Vector3d unit = along / length;
            foot = (third - second).dotProduct(unit);
            distance = ((third - second) - unit * foot).length();
        }
        tFlaechenStueck shelf(2, panellingMm(length), panellingMm(distance), 0, 0,
                              panellingMm(foot));
        shelf.name = panellingNameFormat("%s: Ablage", wall.name);
        pieces.push_back(shelf);
    }
}

// Returns false when there is no wall behind the construction; isCornerWall has a meaning only
// after true. Of pre and corner, the one that applies is reset before it is filled, so a caller
// can reuse both.
bool readPanellingOf(construction::CIwKonstruktion& construction, PreWallPanelling& pre,
                     CornerWallPanelling& corner, bool& isCornerWall)
{
    walls::CInstwand* instwand = construction.getInstwand();
    if (!instwand)
        return false;
    if (auto* c = dynamic_cast<construction::CEwKonstruktion*>(&construction)) {
        isCornerWall = true;
        corner = {};
        corner.name = instwand->getDisplayName();
        for (int i = 0; i < 3; ++i)
            corner.corners[static_cast<std::size_t>(i)] = c->m_floorPt[static_cast<std::size_t>(i)];
        corner.top = c->m_topPt[2];
        for (int side = 0; side < 3; ++side) {
            corner.sideFree[static_cast<std::size_t>(side)] = c->isSideFree(side);
            for (const auto& p : c->m_vProfs[static_cast<std::size_t>(side)])
                if (p)
                    corner.profiles[static_cast<std::size_t>(side)].push_back(
                        p->getStartAxisPoint());
        }
        // Without a corner object the wall counts as storey-high, so it gets no shelf.
        corner.storeyHigh = c->m_ecke ? c->m_ecke->hasStoreyHeight() : true;
        return true;
    }
    construction::CVwKonstruktion* v = construction.asVwKonstruktion();
    if (!v || !v->m_vorwand)
        return false;
    isCornerWall = false;
    const walls::CVorwand& wall = *v->m_vorwand;
    pre = {};
    pre.name = instwand->getDisplayName();
    pre.leftEnd = v->needsLeftEndProfile();
    pre.rightEnd = v->needsRightEndProfile();
    // An end that needs a profile gets an end piece of its own, and the front gives up one
    // cladding thickness there.
    pre.dL = pre.leftEnd ? wall.claddingThickness : 0.0;
    pre.dR = pre.rightEnd ? wall.claddingThickness : 0.0;
    const Point3d& frontStart = v->m_bottom[0];
    const Point3d& frontEnd = v->m_bottom[1];
    pre.frontLength = frontStart.distanceTo(frontEnd);
    switch (wall.wallType) {
    case 1:
        pre.topForm = 1;
        break;
    case 2:
        pre.topForm = 2;
        break;
    default:
        pre.topForm = 0;
        break;
    }
    pre.h1 = wall.height1;
    pre.h2 = wall.height2;
    pre.peak1 = wall.height3;
    pre.peak2 = wall.height4;
    pre.partHeight = wall.topBounded[0] == 0;
    pre.cladding = wall.claddingThickness;
    pre.depth = wall.depth;
    pre.length = wall.length;
    // The kinks of the top edge (top points 9 and 11) along the front.
    pre.peakPosition = v->m_top[4].x - frontStart.x;
    // Only x is compared, here and for the profiles, so the front has to run along the x axis from
    // start to end.
    pre.leftSlope = v->m_top[4].x - frontStart.x;
    pre.rightSlope = frontEnd.x - v->m_top[5].x;
    pre.partition = wall.wallKind == walls::InstWall::TRENNWAND;
    // Brings the profiles into the front's own measure: frontStart.x 100, axis.x 725 and dL 25
    // give 600. Their order is kept, and appendPreWallPieces relies on it.
    const double offset = -frontStart.x;
    for (const auto& p : v->m_vProfs[0])
        if (p) {
            const Point3d axis = p->getStartAxisPoint();
            pre.verticals.push_back({offset + axis.x - pre.dL, axis.z});
        }
    for (const construction::ProfileList* list :
         {&v->m_openingFill[0][0], &v->m_openingFill[0][1], &v->m_openingFill[1][0],
          &v->m_openingBack[0], &v->m_openingBack[1]})
        for (const auto& p : *list)
            if (p)
                pre.openingProfiles.push_back(offset + p->getStartAxisPoint().x - pre.dL);
    for (const construction::CIwBlocker& b : v->m_openings)
        pre.blockers.push_back({b.m_left, b.m_right, b.m_top, b.m_bottom, b.m_openingDepth});
    return true;
}

namespace {

bool appendPanellingPiecesOf(construction::CIwKonstruktion& construction,
                             std::vector<tFlaechenStueck>& pieces)
{
    PreWallPanelling pre;
    CornerWallPanelling corner;
    bool isCorner = false;
    if (!readPanellingOf(construction, pre, corner, isCorner))
        return false;
    if (isCorner)
        appendCornerWallPieces(corner, pieces);
    else
        appendPreWallPieces(pre, pieces);
    return true;
}

} // namespace

// Adds to the pieces of earlier calls. A construction that cannot be read adds none, and the
// result is 1 all the same.
int calcPanellingPieces(construction::CIwKonstruktion& construction,
                        std::vector<tFlaechenStueck>& pieces, std::vector<tGrundPlatte>& boards)
{
    appendPanellingPiecesOf(construction, pieces);
    // The boards are those of all pieces so far, laid out once: appending the layout of every
    // call would count the earlier walls' boards again.
    boards.clear();
    CMinPlattenVerschnitt().run(pieces, boards);
    return 1;
}

// An empty id list means asking the user; a pick without an answer returns 0 and leaves the list
// as it was. Otherwise the result is 1, even when no piece comes out.
int buildPanellingList(tBeplankungsliste& list, const std::vector<host::db::ObjectId>& ids)
{
    std::vector<host::db::ObjectId> selection = ids;
    if (selection.empty()) {
        bool answered = false;
        selection =
            wallOutputSelection(nullptr,
                                host::db::acutBuildList(-4, "<OR", host::db::RTDXF0, "INSERT",
                                                        host::db::RTDXF0, "POLYLINE", -4, "OR>", 0),
                                answered);
        if (!answered)
            return 0;
    }
    std::vector<host::db::ObjectId> bodies;
    std::unordered_set<host::db::ObjectId> seen;
    for (const host::db::ObjectId id : selection) {
        const host::db::ObjectId body = walls::getWallBodyId(id);
        // Several picked objects can belong to one wall body. Each body is taken once, in the
        // order first met, so a wall's pieces are not counted twice.
        if (!body.isNull() && seen.insert(body).second)
            bodies.push_back(body);
    }
    list.pieces.clear();
    for (const host::db::ObjectId body : bodies)
        if (auto construction = construction::getKonstruktionOfEntity(body, false))
            appendPanellingPiecesOf(*construction, list.pieces);
    // One layout over the pieces of every wall, after the last one.
    list.boards.clear();
    CMinPlattenVerschnitt().run(list.pieces, list.boards);
    return 1;
}

} // namespace bathsuite::outputs
