// The board optimiser: strip and column patterns per surface, then the remaining parts fitted
// into the free rectangles of the boards, largest part first into the smallest rectangle.
#include "bathsuite/outputs/BoardOptimiser.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"

#include "platform/cadkitdb/TARVEXVARS.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bathsuite::outputs {
namespace {

// A rectangle in surface coordinates with doubles, y upwards.
struct BoardClipBox {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    bool empty() const { return !(x1 > x0) || !(y1 > y0); }
};

BoardClipBox boardClipIntersect(const BoardClipBox& a, const BoardClipBox& b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

struct BoardClipPoint {
    double x = 0;
    double y = 0;
};

// The bounding box of the part of the area under a slope (from its lower end point `lo` to its
// higher end point `hi`, above the lower end's height) that lies in r.
BoardClipBox boardClipSlope(BoardClipPoint lo, BoardClipPoint hi, const BoardClipBox& r)
{
    const BoardClipBox bounds{std::min(lo.x, hi.x), lo.y, std::max(lo.x, hi.x), hi.y};
    // R holds the slope's higher end: the slope's bounding rectangle cut to R.
    if (hi.x >= r.x0 && hi.x <= r.x1 && hi.y >= r.y0 && hi.y <= r.y1)
        return boardClipIntersect(bounds, r);
    // The triangle under the slope, cut to R edge by edge; its corners give the box.
    std::vector<BoardClipPoint> poly{lo, hi, {hi.x, lo.y}};
    auto cut = [&poly](auto inside, auto cross) {
        std::vector<BoardClipPoint> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const BoardClipPoint& p = poly[i];
            const BoardClipPoint& q = poly[(i + 1) % poly.size()];
            const bool pin = inside(p);
            const bool qin = inside(q);
            if (pin)
                out.push_back(p);
            if (pin != qin)
                out.push_back(cross(p, q));
        }
        poly = std::move(out);
    };
    auto atX = [](double x) {
        return [x](const BoardClipPoint& p, const BoardClipPoint& q) {
            // A vertical edge counts as running 0.00001 mm across.
            const double run = std::abs(q.x - p.x) < 1e-12 ? 0.00001 : q.x - p.x;
            return BoardClipPoint{x, p.y + (q.y - p.y) * (x - p.x) / run};
        };
    };
    auto atY = [](double y) {
        return [y](const BoardClipPoint& p, const BoardClipPoint& q) {
            const double rise = std::abs(q.y - p.y) < 1e-12 ? 0.00001 : q.y - p.y;
            return BoardClipPoint{p.x + (q.x - p.x) * (y - p.y) / rise, y};
        };
    };
    cut([&r](const BoardClipPoint& p) { return p.x >= r.x0; }, atX(r.x0));
    cut([&r](const BoardClipPoint& p) { return p.x <= r.x1; }, atX(r.x1));
    cut([&r](const BoardClipPoint& p) { return p.y >= r.y0; }, atY(r.y0));
    cut([&r](const BoardClipPoint& p) { return p.y <= r.y1; }, atY(r.y1));
    if (poly.empty())
        return {};
    BoardClipBox box{poly[0].x, poly[0].y, poly[0].x, poly[0].y};
    for (const BoardClipPoint& p : poly) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    // Whole millimetres, halves upwards.
    return {std::floor(box.x0 + 0.5), std::floor(box.y0 + 0.5), std::floor(box.x1 + 0.5),
            std::floor(box.y1 + 0.5)};
}

long long boardRestArea(const tRect& r)
{
    return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

} // namespace

CMinPlattenVerschnitt::CMinPlattenVerschnitt()
{
    int boardType = 0;
    if (TARVEXVARS* store = app::vars())
        boardType = store->getInt("IW_VERKLEIDUNGSPLATTE_TYP", app::kSaveAnyLevel);
    m_boardWidth = static_cast<unsigned>(outputs::boardWidth(boardType));
    m_boardHeight = static_cast<unsigned>(outputs::boardHeight());
    m_countOnly = app::montaroMode() != 0;
}

CMinPlattenVerschnitt::CMinPlattenVerschnitt(unsigned boardWidth_, unsigned boardHeight_,
                                             bool countOnly)
    : m_boardWidth(boardWidth_), m_boardHeight(boardHeight_), m_countOnly(countOnly)
{
}

tRect CMinPlattenVerschnitt::clipToOutline(const tFlaechenStueck& s, const tRect& rect)
{
    const BoardClipBox r{double(rect.left), double(rect.top), double(rect.right),
                         double(rect.bottom)};
    const double w = s.width;
    const double h = s.height;
    const double a = s.a;
    const double b = s.b;
    const double c = s.c;
    const double d = s.d;
    std::vector<BoardClipBox> pieces;
    switch (s.form) {
    case 0:
        pieces.push_back(boardClipIntersect({0, 0, w, h}, r));
        break;
    case 1:
        pieces.push_back(boardClipIntersect({0, 0, w, a}, r));
        pieces.push_back(boardClipSlope({0, a}, {w, h}, r));
        break;
    case 4:
        pieces.push_back(boardClipIntersect({0, 0, w, a}, r));
        pieces.push_back(boardClipSlope({w, a}, {0, h}, r));
        break;
    case 2:
    case 3: {
        const double lower = std::min(a, b);
        pieces.push_back(boardClipIntersect({0, 0, w, lower}, r));
        const double leftTo = c;
        const double rightFrom = s.form == 2 ? c : w - d;
        // The band between the end heights on the side of the higher end.
        if (a > b)
            pieces.push_back(boardClipIntersect({0, b, leftTo, a}, r));
        else if (b > a)
            pieces.push_back(boardClipIntersect({rightFrom, a, w, b}, r));
        if (s.form == 3)
            pieces.push_back(boardClipIntersect({c, lower, w - d, h}, r));
        pieces.push_back(boardClipSlope({0, a}, {leftTo, h}, r));
        pieces.push_back(boardClipSlope({w, b}, {rightFrom, h}, r));
        break;
    }
    default:
        break;
    }
    bool any = false;
    BoardClipBox box;
    for (const BoardClipBox& p : pieces) {
        if (p.empty())
            continue;
        if (!any)
            box = p;
        box = {std::min(box.x0, p.x0), std::min(box.y0, p.y0), std::max(box.x1, p.x1),
               std::max(box.y1, p.y1)};
        any = true;
    }
    if (!any)
        return {};
    return {static_cast<int>(box.x0), static_cast<int>(box.y0), static_cast<int>(box.x1),
            static_cast<int>(box.y1)};
}

int CMinPlattenVerschnitt::openBoard()
{
    m_boards->emplace_back();
    return static_cast<int>(m_boards->size()) - 1;
}

void CMinPlattenVerschnitt::addRest(int board, int left, int top, int right, int bottom)
{
    // A part wider than the board leaves nothing beside it.
    if (right > left && bottom > top)
        m_rests.push_back({board, {left, top, right, bottom}});
}

void CMinPlattenVerschnitt::placeOnBoard(int board, tPlatte part)
{
    (*m_boards)[static_cast<std::size_t>(board)].parts.push_back(part);
}

void CMinPlattenVerschnitt::addPending(tPlatte part)
{
    part.onBoard = {};
    m_pending.push_back(part);
}

void CMinPlattenVerschnitt::layStrips(const tFlaechenStueck& s, const std::vector<int>& x)
{
    const int L = static_cast<int>(std::max(m_boardWidth, m_boardHeight));
    const int S = static_cast<int>(std::min(m_boardWidth, m_boardHeight));
    const int m = static_cast<int>(x.size());
    const double lower = std::min(heightAtSupport(s, 0), heightAtSupport(s, m - 1));
    int h = static_cast<int>(lower);
    if (h % S != 0)
        h += S - h % S;

    // The sequence of parts of a row: odd rows start with one interval, then interval pairs,
    // then a last single interval. `visit` gets (from, to, column, last single).
    auto rowParts = [m](int row, auto visit) {
        int s = 0;
        if (row % 2 == 1) {
            visit(0, 1, 1, false);
            s = 1;
        }
        for (; s + 2 < m; s += 2)
            visit(s, s + 2, s, false);
        if (s + 1 < m)
            visit(s, s + 1, s, true);
    };

    int y = 0;
    for (int row = 0; y + S <= h; ++row, y += S)
        rowParts(row, [&](int from, int to, int column, bool last) {
            const int w = x[static_cast<std::size_t>(to)] - x[static_cast<std::size_t>(from)];
            tPlatte part;
            part.piece = s.index;
            part.column = column;
            part.width = w;
            part.height = S;
            part.onSurface = {x[static_cast<std::size_t>(from)], y,
                              x[static_cast<std::size_t>(from)] + w, y + S};
            if (last && static_cast<double>(w) <= L / 2.0) {
                addPending(part);
                return;
            }
            const int board = openBoard();
            part.onBoard = {0, 0, w, S};
            placeOnBoard(board, part);
            if (w < L)
                addRest(board, w, 0, L, S);
        });

    const int height = static_cast<int>(s.height);
    const int upperLimit = height + (S - height % S);
    for (int row = 0; y + S <= upperLimit; ++row, y += S)
        rowParts(row, [&](int from, int to, int column, bool) {
            const tRect r{x[static_cast<std::size_t>(from)], y, x[static_cast<std::size_t>(to)],
                          y + S};
            const tRect clip = clipToOutline(s, r);
            if (clip.right <= clip.left || clip.bottom <= clip.top)
                return;
            tPlatte part;
            part.piece = s.index;
            part.column = column;
            part.width = clip.right - clip.left;
            part.height = clip.bottom - clip.top;
            part.onSurface = clip;
            addPending(part);
        });
}

void CMinPlattenVerschnitt::layColumns(const tFlaechenStueck& s, const std::vector<int>& x)
{
    const int L = static_cast<int>(std::max(m_boardWidth, m_boardHeight));
    const int S = static_cast<int>(std::min(m_boardWidth, m_boardHeight));
    const int half = L / 2;
    const int m = static_cast<int>(x.size());
    for (int i = 0; i + 1 < m; ++i) {
        const int x0 = x[static_cast<std::size_t>(i)];
        const int x1 = x[static_cast<std::size_t>(i + 1)];
        if (x0 >= x1)
            continue;
        const int w = x1 - x0;
        const double h0 = heightAtSupport(s, i);
        const double h1 = heightAtSupport(s, i + 1);
        const double lo = std::min(h0, h1);
        double hi = std::max(h0, h1);
        if (s.form == 2 && static_cast<int>(s.c) > x0 && static_cast<int>(s.c) < x1 &&
            hi <= s.height)
            hi = s.height;
        auto part = [&](int yb, int ph) {
            tPlatte p;
            p.piece = s.index;
            p.column = i;
            p.width = w;
            p.height = ph;
            p.onSurface = {x0, yb, x1, yb + ph};
            return p;
        };

        int yb = 0;
        if (i % 2 == 1 && static_cast<int>(s.height) > L) {
            tPlatte foot = part(0, half);
            if (lo <= half || static_cast<double>(w) <= S / 2.0) {
                addPending(foot);
            } else if (m_halfBoard >= 0) {
                // The upper half of the pending half board takes this foot.
                const tRect upper{0, half, S, L};
                const auto it = std::find_if(m_rests.begin(), m_rests.end(), [&](const tRest& r) {
                    return r.board == m_halfBoard && r.free.left == upper.left &&
                           r.free.top == upper.top && r.free.right == upper.right &&
                           r.free.bottom == upper.bottom;
                });
                if (it != m_rests.end())
                    m_rests.erase(it);
                foot.onBoard = {0, half, w, L};
                placeOnBoard(m_halfBoard, foot);
                if (w < S)
                    addRest(m_halfBoard, w, half, S, L);
                m_halfBoard = -1;
            } else {
                const int board = openBoard();
                foot.onBoard = {0, 0, w, half};
                placeOnBoard(board, foot);
                addRest(board, 0, half, S, L);
                m_halfBoard = board;
                if (w < S)
                    addRest(board, w, 0, S, half);
            }
            yb = half;
        }
        while (yb + L <= hi) {
            tPlatte whole = part(yb, L);
            if (static_cast<double>(w) > S / 2.0) {
                const int board = openBoard();
                whole.onBoard = {0, 0, w, L};
                placeOnBoard(board, whole);
                if (w < S)
                    addRest(board, w, 0, S, L);
            } else {
                addPending(whole);
            }
            yb += L;
        }
        if (yb < hi) {
            const int r = static_cast<int>(hi - yb);
            tPlatte top = part(yb, r);
            if (static_cast<double>(r) > L / 2.0 && static_cast<double>(w) > S / 2.0) {
                const int board = openBoard();
                top.onBoard = {0, 0, w, r};
                placeOnBoard(board, top);
                addRest(board, 0, r, S, L);
            } else {
                addPending(top);
            }
        }
    }
}

void CMinPlattenVerschnitt::fitPending()
{
    const double minArea = 0.05 * static_cast<double>(m_boardWidth) * m_boardHeight;
    auto partArea = [](const tPlatte& p) { return static_cast<long long>(p.width) * p.height; };
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [&](const tPlatte& l, const tPlatte& r) { return partArea(l) > partArea(r); });
    auto sortRests = [this, minArea] {
        std::stable_sort(m_rests.begin(), m_rests.end(), [](const tRest& l, const tRest& r) {
            return boardRestArea(l.free) < boardRestArea(r.free);
        });
        // Too small to be worth keeping: never used.
        m_rests.erase(std::remove_if(m_rests.begin(), m_rests.end(),
                                     [minArea](const tRest& r) {
                                         return static_cast<double>(boardRestArea(r.free)) <
                                                minArea;
                                     }),
                      m_rests.end());
    };
    sortRests();
    // From here on the rests stay in that order without sorting them again: a new rest goes
    // after the rests of its area, where the stable sort put it, and one too small to be worth
    // keeping is never added. A long list sorted again for every part made large drawings
    // quadratic.
    auto restAreaBelow = [](long long area, const tRest& r) {
        return area < boardRestArea(r.free);
    };
    auto addSortedRest = [&](int board, int left, int top, int right, int bottom) {
        if (right <= left || bottom <= top)
            return;
        const tRest rest{board, {left, top, right, bottom}};
        const long long area = boardRestArea(rest.free);
        if (static_cast<double>(area) < minArea)
            return;
        m_rests.insert(std::upper_bound(m_rests.begin(), m_rests.end(), area, restAreaBelow), rest);
    };
    const int bw = static_cast<int>(m_boardWidth);
    const int bh = static_cast<int>(m_boardHeight);
    for (tPlatte part : m_pending) {
        int w = part.width;
        int h = part.height;
        bool placed = false;
        // Rests smaller than the part cannot take it.
        const long long needed = static_cast<long long>(w) * h;
        auto first = std::lower_bound(
            m_rests.begin(), m_rests.end(), needed,
            [](const tRest& r, long long area) { return boardRestArea(r.free) < area; });
        for (auto it = first; it != m_rests.end(); ++it) {
            const tRest rest = *it;
            const int rw = rest.free.right - rest.free.left;
            const int rh = rest.free.bottom - rest.free.top;
            if (needed > static_cast<long long>(rw) * rh || std::max(w, h) > std::max(rw, rh) ||
                std::min(w, h) > std::min(rw, rh))
                continue;
            if (w > rw || h > rh)
                std::swap(w, h);
            part.width = w;
            part.height = h;
            part.onBoard = {rest.free.left, rest.free.top, rest.free.left + w, rest.free.top + h};
            placeOnBoard(rest.board, part);
            m_rests.erase(it);
            // Below the part over the rest's whole width, then beside it.
            addSortedRest(rest.board, rest.free.left, rest.free.top + h, rest.free.right,
                          rest.free.bottom);
            addSortedRest(rest.board, rest.free.left + w, rest.free.top, rest.free.right,
                          rest.free.top + h);
            placed = true;
            break;
        }
        if (!placed) {
            if (w > bw || h > bh)
                std::swap(w, h);
            part.width = w;
            part.height = h;
            part.onBoard = {0, 0, w, h};
            const int board = openBoard();
            placeOnBoard(board, part);
            addSortedRest(board, 0, h, bw, bh);
            addSortedRest(board, w, 0, bw, h);
        }
    }
    m_pending.clear();
}

void CMinPlattenVerschnitt::fit(std::vector<tPlatte> parts, std::vector<tGrundPlatte>& boards)
{
    if (m_boardWidth == 0 || m_boardHeight == 0)
        return;
    m_boards = &boards;
    m_rests.clear();
    m_pending = std::move(parts);
    fitPending();
    m_boards = nullptr;
}

void CMinPlattenVerschnitt::run(const std::vector<tFlaechenStueck>& surfaces,
                                std::vector<tGrundPlatte>& boards)
{
    if (surfaces.empty())
        return;
    const unsigned long long boardArea =
        static_cast<unsigned long long>(m_boardWidth) * m_boardHeight;
    if (m_countOnly) {
        // Wide sums: a drawing's whole cladding must not wrap around.
        unsigned long long total = 0;
        for (const tFlaechenStueck& s : surfaces)
            total += static_cast<unsigned long long>(s.width) * s.height;
        boards.assign(boardArea == 0 ? 0 : (total + boardArea - 1) / boardArea, tGrundPlatte{});
        return;
    }
    if (boardArea == 0)
        return;

    m_boards = &boards;
    m_pending.clear();
    m_rests.clear();
    m_halfBoard = -1;

    std::vector<tFlaechenStueck> copies = surfaces;
    for (std::size_t i = 0; i < copies.size(); ++i)
        copies[i].index = static_cast<int>(i);
    std::stable_sort(
        copies.begin(), copies.end(),
        [](const tFlaechenStueck& l, const tFlaechenStueck& r) { return l.width > r.width; });

    const double L = std::max(m_boardWidth, m_boardHeight);
    for (const tFlaechenStueck& s : copies) {
        std::vector<int> x;
        x.push_back(0);
        x.insert(x.end(), s.supports.begin(), s.supports.end());
        x.push_back(static_cast<int>(s.width));
        const std::size_t m = x.size();
        bool strips = m >= 5 && x[1] > L / 2.0 && s.width > s.height;
        for (std::size_t i = 0; strips && i + 2 < m; ++i)
            strips = x[i + 2] - x[i] <= L;
        if (strips)
            layStrips(s, x);
        else
            layColumns(s, x);
    }
    fitPending();
    m_boards = nullptr;
}

} // namespace bathsuite::outputs
