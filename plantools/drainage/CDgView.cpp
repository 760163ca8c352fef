// The drainage canvas: mapping, fitting, zoom and pan, grid and net painting.
#include "plantools/drainage/CDgView.h"

#include "platform/mfc/CDC.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// More grid lines than this across the window paint as no grid: they would fill it solid.
constexpr double kMaxGridLines = 10000;

// Window pixels are whole numbers: a place far off the window lands at kDgFarPixel, one that is
// no number at the origin. The far place stays well inside the number range, so that the few
// pixels a pen, grip or frame adds to it cannot overflow.
constexpr int kDgFarPixel = 1 << 30;

int dgRound(double v)
{
    const double r = std::floor(v + 0.5);
    if (std::isnan(r))
        return 0;
    if (r <= -double(kDgFarPixel))
        return -kDgFarPixel;
    if (r >= double(kDgFarPixel))
        return kDgFarPixel;
    return static_cast<int>(r);
}

COLORREF dgColourOf(unsigned argb)
{
    return RGB(static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
               static_cast<int>(argb & 0xff));
}

// The scale used when all roof geometry lies in one point and nothing bounds the fit.
constexpr double kDgFallbackScale = 0.1;

} // namespace

CDgView::CDgView(CDgFiler* document, CWnd* owner) : doc(document), dialog(owner) {}

CDgView::~CDgView() = default;

POINT CDgView::modelToScreen(const DG::Point2d& p) const
{
    const DG::tSettings& s = doc->settings;
    // Up is down in the window; the sum is taken in double so that a place far off the
    // window stays at the edge of the number range instead of passing it.
    const int up = dgRound(screenCentre.y + (p.y - s.viewPoint.y) * s.zoomScale);
    return POINT{dgRound(screenCentre.x + (p.x - s.viewPoint.x) * s.zoomScale),
                 dgRound(double(clientRect.bottom) - double(up))};
}

DG::Point2d CDgView::screenToModel(const POINT& p) const
{
    const DG::tSettings& s = doc->settings;
    const int dx = p.x - screenCentre.x;
    const int dy = clientRect.bottom - p.y - screenCentre.y;
    return {s.viewPoint.x + dx / s.zoomScale, s.viewPoint.y + dy / s.zoomScale};
}

void CDgView::computeExtents()
{
    extentsValid = false;
    auto add = [this](double x, double y) {
        if (!extentsValid) {
            extentsMin = extentsMax = DG::Point2d(x, y);
            extentsValid = true;
            return;
        }
        extentsMin = DG::Point2d(std::min(extentsMin.x, x), std::min(extentsMin.y, y));
        extentsMax = DG::Point2d(std::max(extentsMax.x, x), std::max(extentsMax.y, y));
    };
    for (const DG::tRoof& roof : doc->roofs) {
        if (roof.useRectSize) {
            if (roof.rectSize.x > 0 && roof.rectSize.y > 0) {
                add(0, 0);
                add(roof.rectSize.x * 1000, roof.rectSize.y * 1000);
            }
        } else {
            for (const DG::Point2d& p : roof.coord)
                add(p.x, p.y);
        }
    }
}

int CDgView::fitView()
{
    computeExtents();
    valid = extentsValid ? 1 : 0;
    if (!valid)
        return 0;
    const int left = clientRect.left + 4, top = clientRect.top + 4;
    const int right = clientRect.right - 4, bottom = clientRect.bottom - 4;
    const double vx = extentsMax.x - extentsMin.x, vy = extentsMax.y - extentsMin.y;
    // A side of zero length sets no limit (its quotient is infinite); the other side decides.
    double scale = std::min((right - left) / vx, (bottom - top) / vy);
    if (std::isinf(scale) && (right - left) > 0 && (bottom - top) > 0)
        scale = kDgFallbackScale;
    if (!(scale > 0) || !std::isfinite(scale))
        return 0;
    screenCentre = POINT{(left + right) / 2, (top + bottom) / 2};
    DG::tSettings& s = doc->settings;
    if (!s.useViewPoint)
        s.viewPoint = DG::Point2d(extentsMin.x + vx * 0.5, extentsMin.y + vy * 0.5);
    if (!s.useZoomScale)
        s.zoomScale = scale;
    computeGridLines();
    return 1;
}

void CDgView::computeGridLines()
{
    const DG::tSettings& s = doc->settings;
    const int g = s.gridStep;
    if (g < 100)
        return;
    const POINT start = modelToScreen(s.gridStartPnt);
    const double d = g * s.zoomScale;
    if (!(d > 0))
        return;
    if (double(clientRect.right) / d > kMaxGridLines ||
        double(clientRect.bottom) / d > kMaxGridLines) {
        gridLines[0].clear();
        gridLines[1].clear();
        return;
    }
    const double windowStart[2] = {double(start.x), double(start.y)};
    const double modelStart[2] = {s.gridStartPnt.x, s.gridStartPnt.y};
    const double modelStep[2] = {double(g), -double(g)};
    const double limit[2] = {double(clientRect.right), double(clientRect.bottom)};
    for (int i = 0; i < 2; ++i) {
        double w = windowStart[i], m = modelStart[i];
        // To the last line at or before the window's edge in one step: the start may lie far
        // off the window on either side.
        const double steps = w > 0 ? -std::ceil(w / d) : std::floor(-w / d);
        w += steps * d;
        m += steps * modelStep[i];
        gridLines[i].clear();
        while (w < limit[i]) {
            gridLines[i].push_back(m);
            m += modelStep[i];
            w += d;
        }
    }
}

BOOL CDgView::OnMouseWheel(int delta)
{
    if (!valid)
        return FALSE;
    doc->settings.zoomScale *= delta > 0 ? 1.25 : 0.8;
    doc->settings.useZoomScale = 1;
    ++repaints;
    return TRUE;
}

void CDgView::OnMButtonDown(const POINT& p)
{
    if (!valid)
        return;
    SetFocus();
    panPoint = p;
    panning = 1;
}

bool CDgView::OnMouseMove(const POINT& p)
{
    if (!panning)
        return false;
    DG::tSettings& s = doc->settings;
    const int dx = p.x - panPoint.x, dy = panPoint.y - p.y;
    s.viewPoint = DG::Point2d(s.viewPoint.x - dx / s.zoomScale, s.viewPoint.y - dy / s.zoomScale);
    s.useViewPoint = 1;
    panPoint = p;
    ++repaints;
    return true;
}

void CDgView::OnMButtonDblClk()
{
    doc->settings.useViewPoint = 0;
    doc->settings.useZoomScale = 0;
    ++repaints;
}

unsigned CDgView::pipeColour(int pipeType, int netType)
{
    switch (pipeType) {
    case DG::kConnectingPipe:
        return netType == 0 ? 0xFF00008Bu : netType == 1 ? 0xFF8B008Bu : 0xFF000000u;
    case DG::kCollectingPipe:
        return netType == 0 ? 0xFF0000FFu : netType == 1 ? 0xFFFF00FFu : 0xFF000000u;
    case DG::kGroundPipe:
        return 0xFFA52A2Au;
    default:
        return 0xFF000000u;
    }
}

unsigned CDgView::symbolColour(const DG::tSymbol& symbol) const
{
    return symbol.draw && symbol.draw->selected ? 0xFF0000FFu : 0xFF323232u;
}

void CDgView::paintScene(CDC& dc)
{
    ++repaints;
    // The system window colour.
    dc.FillSolidRect(clientRect.left, clientRect.top, clientRect.right - clientRect.left,
                     clientRect.bottom - clientRect.top, RGB(255, 255, 255));
    if (fitView() != 1)
        return;
    if (doc->settings.drawGrid)
        paintGrid(dc);
    paintNets(dc);
}

void CDgView::paintGrid(CDC& dc)
{
    if (gridLines[0].empty() || gridLines[1].empty())
        return;
    const DG::tSettings& s = doc->settings;
    const double d = s.gridStep * s.zoomScale;
    const int major = std::max(1, dgRound(25 / d));
    const int minor = std::max(1, dgRound(7 / d));
    const bool dense = major > 1 && d > 5;
    CPen solid(PS_SOLID, 1, dgColourOf(0xFFFA9696u));
    CPen dotted(PS_DOT, 1, dgColourOf(0xFFFA9696u));
    CPen* old = dc.SelectObject(&solid);
    const POINT first = modelToScreen(DG::Point2d(gridLines[0].front(), gridLines[1].front()));
    for (int axis = 0; axis < 2; ++axis) {
        double current = axis == 0 ? first.x : first.y;
        for (std::size_t k = 0; k < gridLines[axis].size(); ++k, current += d) {
            const int v = dgRound(current);
            const int ki = static_cast<int>(k);
            if (ki % major == 0)
                dc.SelectObject(&solid);
            else if (dense || ki % minor == 0)
                dc.SelectObject(&dotted);
            else
                continue;
            if (axis == 0) {
                dc.MoveTo(v, 0);
                dc.LineTo(v, clientRect.bottom);
            } else {
                dc.MoveTo(0, v);
                dc.LineTo(clientRect.right, v);
            }
        }
    }
    dc.SelectObject(old);
}

void CDgView::paintNets(CDC& dc)
{
    for (DG::tSystem& system : doc->systems) {
        paintedSystem = system.drainageType;
        for (DG::tNet& net : system.nets) {
            paintedNet = net.netType;
            for (auto& entity : net.entities) {
                if (DG::tPipeline* pipe = DG::asPipeline(entity.get()))
                    paintPipeline(dc, *pipe);
                else if (DG::tSymbol* symbol = DG::asSymbol(entity.get());
                         symbol && symbol->isSymbolType(DG::kRoofDrainSymbol))
                    paintRoofDrain(dc, *symbol);
            }
        }
    }
    for (DG::tRoof& roof : doc->roofs)
        paintRoof(dc, roof);
}

namespace {

// Maps the model points into the draw state's screen points (the first repeated at the end
// when `closed`) and strokes them with the pen.
template <typename Map>
void dgStrokePoints(CDC& dc, CPen& pen, const DG::PointList& coord, bool closed,
                    std::vector<Gdiplus::Point>& screen, Map map)
{
    screen.resize(coord.size() + (closed ? 1 : 0));
    for (std::size_t i = 0; i < coord.size(); ++i) {
        const POINT p = map(coord[i]);
        screen[i] = Gdiplus::Point(p.x, p.y);
    }
    if (closed)
        screen.back() = screen.front();
    CPen* old = dc.SelectObject(&pen);
    for (std::size_t i = 1; i < screen.size(); ++i) {
        dc.MoveTo(screen[i - 1].X, screen[i - 1].Y);
        dc.LineTo(screen[i].X, screen[i].Y);
    }
    dc.SelectObject(old);
}

} // namespace

void CDgView::paintPipeline(CDC& dc, DG::tPipeline& pipe)
{
    DG::tPipeline::tDraw* d = pipe.getDraw();
    const bool inactive = paintedSystem != doc->actDrainageType;
    CPen pen(inactive ? PS_GEOMETRIC | PS_DASH : PS_SOLID, inactive ? 2 : 3,
             dgColourOf(pipeColour(pipe.pipeType, paintedNet)));
    dgStrokePoints(dc, pen, pipe.coord, false, d->screenPoints,
                   [this](const DG::Point2d& p) { return modelToScreen(p); });
    if (d->selected) {
        std::vector<Gdiplus::Point> grips;
        d->getGripPoints(grips);
        paintGrips(dc, grips);
    }
}

void CDgView::paintRoof(CDC& dc, DG::tRoof& roof)
{
    if (roof.coord.empty())
        return;
    DG::tRoof::tDraw* d = roof.getDraw();
    const bool withInfo = doc->settings.roofInfoAvailable != 0;
    CPen pen(withInfo ? PS_SOLID : PS_DASH, withInfo ? 2 : 1, dgColourOf(0xFF323232u));
    dgStrokePoints(dc, pen, roof.coord, true, d->screenPoints,
                   [this](const DG::Point2d& p) { return modelToScreen(p); });
    if (d->selected) {
        std::vector<Gdiplus::Point> grips;
        d->getGripPoints(grips);
        paintGrips(dc, grips);
    }
}

void CDgView::paintRoofDrain(CDC& dc, DG::tSymbol& symbol)
{
    const int diameter = std::max(dgRound(doc->settings.zoomScale * 480), 15);
    const int half = dgRound(diameter * 0.5);
    const POINT p = modelToScreen(symbol.pos);
    DG::tSymbol::tDraw* d = symbol.getDraw();
    d->screenRect = Gdiplus::Rect(p.x - half, p.y - half, diameter, diameter);
    const COLORREF colour = dgColourOf(symbolColour(symbol));
    CPen pen(PS_SOLID, paintedNet == 1 ? 2 : 1, colour);
    CPen* oldPen = dc.SelectObject(&pen);
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    const Gdiplus::Rect& r = d->screenRect;
    dc.Ellipse(r.X, r.Y, r.X + r.Width, r.Y + r.Height);
    if (d->selected) {
        CBrush fill(colour);
        CPen none(PS_NULL, 1, colour);
        dc.SelectObject(&fill);
        dc.SelectObject(&none);
        dc.Ellipse(r.X + 2, r.Y + 2, r.X + r.Width - 2, r.Y + r.Height - 2);
        dc.SelectObject(&pen);
    }
    dc.SelectObject(oldPen);
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc.SelectObject(brush);
}

void CDgView::paintGrips(CDC& dc, const std::vector<Gdiplus::Point>& grips)
{
    for (const Gdiplus::Point& g : grips)
        dc.FillSolidRect(g.X - 3, g.Y - 3, 7, 7, dgColourOf(0xFF0000FFu));
}
