// The editing tools of the drainage canvas: selection, deleting, point input with snaps, and
// placing roof drains singly or in a row.
#include "plantools/drainage/CDgView.h"
#include "plantools/drainage/DgUndo.h"

#include "plantools/app/Conversions.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/CDlgInput.h"
#include "platform/host/app/UiDriver.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A row of drains is never closer than this; a row that would be is one drain in its middle.
constexpr double kDgMinDrainStep = 500.0;
// Object snap radii: drains within 480 mm or 15 pixels, pipe vertices within 7 pixels.
constexpr double kDgDrainSnapMm = 480.0;
constexpr double kDgDrainSnapPx = 15.0;
constexpr double kDgVertexSnapPx = 7.0;
constexpr double kDgGuideReach = 20000.0;

CString dgViewText(const char* text)
{
    return plantools::app::translate(text);
}

double dgDistance(const DG::Point2d& a, const DG::Point2d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool dgParsePair(const std::string& text, double& x, double& y)
{
    return std::sscanf(text.c_str(), "%lf,%lf", &x, &y) == 2 && std::isfinite(x) &&
           std::isfinite(y);
}

} // namespace

void CDgView::redraw()
{
    CDC dc(clientRect.right - clientRect.left, clientRect.bottom - clientRect.top);
    paintScene(dc);
}

void CDgView::log(bool newLine, const CString& text)
{
    if (host)
        host->logLine(newLine, dgViewText(text.GetString()));
}

void CDgView::markModified()
{
    doc->modified = 1;
    if (host)
        host->updateBalance();
}

void CDgView::invalidateEntity(DG::tEntity* e)
{
    if (!e || !e->draw)
        return;
    const Gdiplus::Rect r = e->draw->getBounds();
    if (r.Width > 0 && r.Height > 0)
        ++repaints;
}

void CDgView::notifyRoofSelection(DG::tEntity* e)
{
    if ((!e || e->isKind(DG::kRoof)) && host)
        host->refreshFields();
}

DG::tEntity* CDgView::hitTest(const POINT& p)
{
    const Gdiplus::Point at(p.x, p.y);
    for (DG::tNet& net : doc->getActiveSystem().nets)
        for (auto& e : net.entities)
            if (e && e->draw && e->draw->hitTest(at))
                return e.get();
    for (DG::tRoof& roof : doc->roofs)
        if (roof.draw && roof.draw->hitTest(at))
            return &roof;
    return nullptr;
}

void CDgView::OnLButtonDown(const POINT& p, bool ctrl)
{
    SetFocus();
    if (mode != 0) {
        downPoint = p;
        leftDown = 1;
        return;
    }
    DG::tEntity* hit = hitTest(p);
    if (!hit) {
        downPoint = p;
        leftDown = 1;
        return;
    }
    if (!hit->draw->selected) {
        // Roofs are chosen one at a time unless Ctrl is held; pipes and drains accumulate.
        if (hit->isKind(DG::kRoof) && doc->roofs.size() > 1 && !ctrl)
            for (DG::tRoof& roof : doc->roofs)
                if (&roof != hit && roof.draw && roof.draw->selected) {
                    roof.draw->selected = 0;
                    invalidateEntity(&roof);
                }
        hit->draw->selected = 1;
        invalidateEntity(hit);
        notifyRoofSelection(hit);
        return;
    }
    if (ctrl) {
        invalidateEntity(hit);
        hit->draw->selected = 0;
        notifyRoofSelection(hit);
        return;
    }
    // A press on a selected entity takes its grip; nothing moves yet.
    if (DG::tPipeline* pipe = DG::asPipeline(hit)) {
        int kind = gripKind;
        gripIndex = pipe->getDraw()->hitGripPoint(Gdiplus::Point(p.x, p.y), kind);
        if (gripIndex >= 0)
            gripKind = kind;
    } else {
        gripIndex = hit->isKind(DG::kSymbol) ? 0 : -1;
    }
    mode = 3;
    downPoint = p;
    leftDown = 1;
}

void CDgView::OnMouseMoveTools(const POINT& p)
{
    if (OnMouseMove(p))
        return;
    if (mode == 2 || mode == 3 || !leftDown)
        return;
    const int w = std::abs(p.x - downPoint.x), h = std::abs(p.y - downPoint.y);
    if (mode == 0 && (w > 3 || h > 3))
        mode = 1;
    if (mode == 1) {
        ++rubberBand;
        overlay = DG::tOverlay();
        overlay.kind = DG::tOverlay::kRubberBand;
        overlay.band = RECT{std::min(p.x, downPoint.x), std::min(p.y, downPoint.y),
                            std::max(p.x, downPoint.x), std::max(p.y, downPoint.y)};
    }
}

void CDgView::OnLButtonUp(const POINT& p, bool ctrl)
{
    if (!leftDown)
        return;
    leftDown = 0;
    if (mode == 3) {
        endInteraction();
        return;
    }
    if (mode != 1) {
        if (hasSelection())
            clearSelection();
        return;
    }
    endInteraction();
    if (!ctrl && hasSelection())
        clearSelection();
    const Gdiplus::Rect r(std::min(p.x, downPoint.x), std::min(p.y, downPoint.y),
                          std::abs(p.x - downPoint.x), std::abs(p.y - downPoint.y));
    if (r.Width > 0 && r.Height > 0) {
        for (DG::tNet& net : doc->getActiveSystem().nets)
            for (auto& e : net.entities)
                if (e && e->draw && e->draw->intersects(r))
                    e->draw->selected = 1;
        for (DG::tRoof& roof : doc->roofs)
            if (roof.draw && roof.draw->intersects(r))
                roof.draw->selected = 1;
    }
    ++repaints;
    notifyRoofSelection(nullptr);
}

bool CDgView::PreTranslateKey(int key)
{
    if (key == DG::kKeyDelete) {
        deleteSelection();
        return true;
    }
    if ((key == DG::kKeySpace || key == DG::kKeyEnter) && mode == 0) {
        if (host)
            host->repeatLastCommand();
        return true;
    }
    return false;
}

void CDgView::endInteraction()
{
    mode = 0;
    toolCursor = 0;
    leftDown = 0;
    rubberBand = 0;
    hasRubberStart = false;
    // The picture the net left comes back.
    overlay = DG::tOverlay();
}

void CDgView::clearSelection()
{
    for (DG::tNet& net : doc->getActiveSystem().nets)
        for (auto& e : net.entities)
            if (e && e->draw && e->draw->selected) {
                invalidateEntity(e.get());
                e->draw->selected = 0;
            }
    for (DG::tRoof& roof : doc->roofs)
        if (roof.draw && roof.draw->selected) {
            invalidateEntity(&roof);
            roof.draw->selected = 0;
            notifyRoofSelection(&roof);
        }
}

int CDgView::hasSelection()
{
    for (DG::tNet& net : doc->getActiveSystem().nets)
        for (auto& e : net.entities)
            if (e && e->draw && e->draw->selected)
                return 1;
    return std::any_of(doc->roofs.begin(), doc->roofs.end(),
                       [](const DG::tRoof& r) { return r.draw && r.draw->selected; })
               ? 1
               : 0;
}

void CDgView::selectEntity(DG::tEntity* entity)
{
    if (!entity)
        return;
    if (DG::tRoof* roof = DG::asRoof(entity))
        roof->getDraw()->selected = 1;
    else if (DG::tPipeline* pipe = DG::asPipeline(entity))
        pipe->getDraw()->selected = 1;
    else if (DG::tSymbol* symbol = DG::asSymbol(entity))
        symbol->getDraw()->selected = 1;
    invalidateEntity(entity);
    notifyRoofSelection(entity);
}

int CDgView::cancel()
{
    if (mode != 0) {
        endInteraction();
        return 0;
    }
    if (hasSelection()) {
        clearSelection();
        return 0;
    }
    return 1;
}

int CDgView::deleteSelection()
{
    CDgUndo* undo = host ? host->undoManager() : nullptr;
    if (undo)
        undo->takeSnapshot();
    int count = 0;
    for (DG::tNet& net : doc->getActiveSystem().nets)
        for (auto it = net.entities.rbegin(); it != net.entities.rend(); ++it) {
            DG::tEntity* e = it->get();
            if (!e || !e->draw || !e->draw->selected)
                continue;
            invalidateEntity(e);
            e->disconnectAll();
            // The slot stays: connection records and indexes of the others keep their meaning.
            it->reset();
            ++count;
        }
    for (std::size_t i = doc->roofs.size(); i-- > 0;) {
        DG::tRoof& roof = doc->roofs[i];
        if (!roof.draw || !roof.draw->selected)
            continue;
        invalidateEntity(&roof);
        doc->roofs.erase(doc->roofs.begin() + static_cast<std::ptrdiff_t>(i));
        notifyRoofSelection(nullptr);
        ++count;
    }
    if (count > 0) {
        CString text;
        text.Format(dgViewText("%d Objekte gelöscht").GetString(), count);
        log(true, text);
        if (undo)
            undo->pushSnapshot();
        markModified();
    }
    return count;
}

DG::tViewEvent CDgView::nextEvent()
{
    if (eventSource)
        return eventSource();
    // Headless, the user's next action on the canvas is the next answer for its dialog; the
    // point input waits for it, and nothing left to answer is an Escape.
    DG::tViewEvent ev;
    ev.kind = DG::tViewEvent::kKey;
    ev.key = DG::kKeyEscape;
    auto* owner = dynamic_cast<CDialog*>(dialog);
    auto& driver = host::app::uiDriver();
    const std::string name = owner ? owner->dialogName() : std::string("DrainageView");
    auto answer = driver.takeDialogAnswer(name);
    if (!answer) {
        driver.reportUnanswered("canvas of \"" + name + "\"");
        return ev;
    }
    for (const auto& [control, value] : answer->controls) {
        double x = 0, y = 0;
        if (control == "@click" && dgParsePair(value, x, y)) {
            ev.kind = DG::tViewEvent::kLeftDown;
            // A click is a point on the canvas: one typed beyond the screen's integers lands on
            // its edge.
            constexpr double kEdge = 1e9;
            ev.at = POINT{static_cast<int>(std::lround(std::clamp(x, -kEdge, kEdge))),
                          static_cast<int>(std::lround(std::clamp(y, -kEdge, kEdge)))};
            return ev;
        }
        if (control == "@point" && dgParsePair(value, x, y)) {
            ev.kind = DG::tViewEvent::kLeftDown;
            ev.at = modelToScreen(DG::Point2d(x, y));
            return ev;
        }
        if (control == "@key") {
            ev.kind = DG::tViewEvent::kKey;
            ev.key = value == "Enter"   ? DG::kKeyEnter
                     : value == "Space" ? DG::kKeySpace
                                        : DG::kKeyEscape;
            return ev;
        }
        if (control == "@move" && dgParsePair(value, x, y)) {
            // The pointer moved over the model point; the answer may show the picture then.
            ev.kind = DG::tViewEvent::kMove;
            ev.at = modelToScreen(DG::Point2d(x, y));
            for (const auto& [other, path] : answer->controls)
                if (other == "@picture" && owner)
                    pendingPicture = path;
            return ev;
        }
        if (control == "@outside") {
            ev.kind = DG::tViewEvent::kOtherWindow;
            return ev;
        }
    }
    driver.print("Canvas of \"" + name + "\": the answer is no point, key or click.");
    return ev;
}

int CDgView::getPoint(const DG::Point2d* start, const CString& prompt, DG::Point2d& out)
{
    if (!valid || mode != 0)
        return 0;
    log(true, prompt);
    mode = 2;
    hasRubberStart = start != nullptr;
    if (start)
        rubberStart = *start;
    enum { kPick, kDone, kCancel } how = kCancel;
    POINT at{0, 0};
    for (;;) {
        const DG::tViewEvent ev = nextEvent();
        if (ev.kind == DG::tViewEvent::kLeftDown) {
            at = ev.at;
            how = kPick;
            break;
        }
        if (ev.kind == DG::tViewEvent::kMove) {
            DG::Point2d p = screenToModel(ev.at);
            if (snapGrid)
                p = snapToGrid(p);
            const POINT w = modelToScreen(p);
            if (hasRubberStart)
                drawRubberLine(w, p);
            else
                drawGuides(w, p);
            if (!pendingPicture.empty()) {
                // A picture the script asked for that could not be written is a bad answer.
                if (auto* owner = dynamic_cast<CDialog*>(dialog))
                    if (const tvx::Status written = owner->writePicture(pendingPicture); !written)
                        host::app::uiDriver().reportBadAnswer(
                            host::app::DialogAnswer{owner->dialogName(), {}, {}},
                            written.error().message, false);
                pendingPicture.clear();
            }
            continue;
        }
        if (ev.kind == DG::tViewEvent::kDialogBackground || ev.kind == DG::tViewEvent::kNone)
            continue;
        if (ev.kind == DG::tViewEvent::kRightDown ||
            (ev.kind == DG::tViewEvent::kKey &&
             (ev.key == DG::kKeyEnter || ev.key == DG::kKeySpace))) {
            how = kDone;
            break;
        }
        if (ev.kind == DG::tViewEvent::kOtherWindow ||
            (ev.kind == DG::tViewEvent::kKey && ev.key == DG::kKeyEscape)) {
            how = kCancel;
            break;
        }
    }
    endInteraction();
    if (how == kCancel) {
        log(false, "*Abbruch*");
        return 0;
    }
    if (how == kDone) {
        log(false, "fertig");
        return 0;
    }
    DG::Point2d p = screenToModel(at);
    if (snapGrid)
        p = snapToGrid(p);
    out = snapToObjects(p);
    return 1;
}

void CDgView::setPipeTool(int pipeType, int gridSnap)
{
    snapGrid = gridSnap;
    paintedNet = doc->actNetType;
    rubberColour = pipeColour(pipeType, doc->actNetType);
    guideMask = 4;
    snapMask = 2;
    if (pipeType == DG::kCollectingPipe || pipeType == DG::kConnectingPipe) {
        guideMask = 1 | 4;
        snapMask = 1 | 2;
    }
    SetFocus();
}

namespace {

// A length label: metres to two decimals, without trailing zeros.
CString dgLengthLabel(const DG::Point2d& a, const DG::Point2d& b)
{
    const double metres = std::floor(100.0 * dgDistance(a, b) * 0.001 + 0.5) / 100.0;
    return plantools::app::doubleToString(metres);
}

POINT dgMidPoint(const POINT& a, const POINT& b)
{
    return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

} // namespace

void CDgView::drawGuides(const POINT& w, const DG::Point2d& p)
{
    std::vector<DG::Point2d> targets = findGuideTargets(p);
    if (targets.size() == 2) {
        const double ax = targets[0].x - p.x, ay = targets[0].y - p.y;
        const double bx = targets[1].x - p.x, by = targets[1].y - p.y;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        // Two targets in the same direction show one guide.
        if (la > 0 && lb > 0 && std::fabs(ax * by - ay * bx) <= 1e-10 * la * lb &&
            ax * bx + ay * by > 0)
            targets.pop_back();
    }
    overlay = DG::tOverlay();
    overlay.kind = DG::tOverlay::kGuides;
    for (const DG::Point2d& q : targets) {
        const double metres = std::floor(100.0 * dgDistance(p, q) * 0.001 + 0.5) / 100.0;
        if (!(metres > 0))
            continue;
        const POINT to = modelToScreen(q);
        overlay.lines.emplace_back(w, to);
        overlay.labels.emplace_back(dgMidPoint(w, to), dgLengthLabel(p, q));
    }
}

void CDgView::drawRubberLine(const POINT& w, const DG::Point2d& p)
{
    overlay = DG::tOverlay();
    overlay.kind = DG::tOverlay::kRubberLine;
    const POINT from = modelToScreen(rubberStart);
    overlay.lines.emplace_back(from, w);
    overlay.labels.emplace_back(dgMidPoint(from, w), dgLengthLabel(rubberStart, p));
}

void CDgView::paintOverlay(CDC& dc) const
{
    if (overlay.kind == DG::tOverlay::kNothing)
        return;
    if (overlay.kind == DG::tOverlay::kRubberBand) {
        // The focus rectangle: dotted, not filled.
        CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
        CPen* old = dc.SelectObject(&dotted);
        const RECT& r = overlay.band;
        const POINT corners[] = {{r.left, r.top},
                                 {r.right, r.top},
                                 {r.right, r.bottom},
                                 {r.left, r.bottom},
                                 {r.left, r.top}};
        dc.Polyline(corners, 5);
        dc.SelectObject(old);
        return;
    }
    const bool rubber = overlay.kind == DG::tOverlay::kRubberLine;
    const unsigned argb = rubberColour;
    CPen pen = rubber ? CPen(PS_SOLID, 3, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF))
                      : CPen(PS_DASH, 1, RGB(50, 50, 50));
    CPen* old = dc.SelectObject(&pen);
    for (const auto& [a, b] : overlay.lines) {
        dc.MoveTo(a);
        dc.LineTo(b);
    }
    dc.SelectObject(old);
    CFont font;
    font.CreateFont(-11, "Arial", 400);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    for (const auto& [at, text] : overlay.labels)
        dc.TextOut(at.x, at.y, text);
    dc.SelectObject(oldFont);
}

DG::Point2d CDgView::snapToGrid(const DG::Point2d& p) const
{
    DG::Point2d out = p;
    double* coordinate[2] = {&out.x, &out.y};
    for (int axis = 0; axis < 2; ++axis) {
        const double v = axis == 0 ? p.x : p.y;
        double best = 0, bestDistance = -1;
        for (double line : gridLines[axis]) {
            const double d = std::fabs(line - v);
            if (bestDistance >= 0 && d > bestDistance)
                break;
            // The later of two equally near lines wins.
            best = line;
            bestDistance = d;
        }
        if (bestDistance >= 0)
            *coordinate[axis] = best;
    }
    return out;
}

DG::Point2d CDgView::snapToObjects(const DG::Point2d& p)
{
    const double s = doc->settings.zoomScale;
    if (snapMask & 1) {
        const double radius = std::max(kDgDrainSnapMm, kDgDrainSnapPx / s);
        for (DG::tNet& net : doc->getActiveSystem().nets)
            for (auto& e : net.entities)
                if (DG::tSymbol* symbol = DG::asSymbol(e.get()))
                    if (dgDistance(symbol->pos, p) < radius)
                        return symbol->pos;
    } else if (snapMask & 2) {
        const double radius = kDgVertexSnapPx / s;
        for (DG::tNet& net : doc->getActiveSystem().nets)
            for (auto& e : net.entities)
                if (DG::tPipeline* pipe = DG::asPipeline(e.get()))
                    for (const DG::Point2d& v : pipe->coord)
                        if (dgDistance(v, p) < radius)
                            return v;
    }
    return p;
}

std::vector<DG::Point2d> CDgView::findGuideTargets(const DG::Point2d& p)
{
    std::vector<double> distances;
    std::vector<DG::Point2d> points;
    auto offer = [&](const DG::Point2d& q, std::size_t limit) {
        const double d = dgDistance(p, q);
        if (d > kDgGuideReach)
            return;
        std::size_t at = 0;
        if (distances.empty() || d < distances[0])
            at = 0;
        else if (distances.size() == 1 || d < distances[1])
            at = 1;
        else
            return;
        if (at >= limit)
            return;
        if (distances.size() >= limit) {
            distances.resize(limit - 1);
            points.resize(limit - 1);
        }
        distances.insert(distances.begin() + static_cast<std::ptrdiff_t>(at), d);
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), q);
    };
    if (guideMask & 1)
        for (DG::tNet& net : doc->getActiveSystem().nets)
            for (auto& e : net.entities)
                if (DG::tSymbol* symbol = DG::asSymbol(e.get()))
                    offer(symbol->pos, 1);
    if ((guideMask & 4) && doc->settings.roofInfoAvailable)
        for (const DG::tRoof& roof : doc->roofs) {
            const std::size_t n = roof.coord.size();
            for (std::size_t c = 0; c < n; ++c) {
                const DG::Point2d& a = roof.coord[c];
                const DG::Point2d& b = roof.coord[(c + 1) % n];
                const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
                if (!(len2 > 0))
                    continue;
                const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
                const DG::Point2d foot = t <= 0   ? a
                                         : t >= 1 ? b
                                                  : DG::Point2d(a.x + t * dx, a.y + t * dy);
                if (foot == a || foot == b)
                    continue;
                offer(foot, 2);
            }
        }
    return points;
}

void CDgView::addDrainCopy(const DG::tSymbol& model, const DG::Point2d& at)
{
    DG::tSymbol* symbol = doc->getActiveNet().addSymbol();
    symbol->symbolType = model.symbolType;
    symbol->blockName = model.blockName;
    symbol->fileName = model.fileName;
    symbol->displayName = model.displayName;
    symbol->data = model.data ? model.data->clone() : nullptr;
    symbol->pos = DG::asStoredPosition(at);
}

int CDgView::placeRoofDrain(DG::tSymbol& model)
{
    toolCursor = 2746;
    guideMask = 1 | 4;
    snapMask = 2;
    // A click lands some millimetres off the point aimed at; the drain takes the grid point
    // there, as the pipes drawn to it do, so that they run straight from it.
    snapGrid = 1;
    DG::Point2d at;
    if (!getPoint(nullptr, "Einfügepunkt: ", at))
        return 0;
    model.pos = at;
    addDrainCopy(model, at);
    CString text;
    text.Format(dgViewText("Symbol: %s").GetString(), model.displayName.GetString());
    log(true, text);
    markModified();
    redraw();
    return 1;
}

int CDgView::placeRoofDrainRow(DG::tSymbol& model)
{
    guideMask = 1 | 4;
    snapMask = 2;
    DG::Point2d a, b;
    if (!getPoint(nullptr, "Startpunkt: ", a))
        return 0;
    if (!getPoint(&a, "Endpunkt: ", b))
        return 0;
    CDlgInput input(dgViewText("Dachablauf-Reihe"), "0", dialog);
    if (input.DoModal() != IDOK)
        return 0;
    const int n = std::atoi(input.text().GetString());
    if (n <= 0)
        return 0;
    const double length = dgDistance(a, b);
    if (!(length > 0))
        return 0;
    const DG::Point2d u((b.x - a.x) / length, (b.y - a.y) / length);
    double step = length / n;
    int count = n;
    if (step < kDgMinDrainStep) {
        // Drains closer than the least spacing cannot be built: one drain in the middle of the
        // row, and the user is told.
        count = 1;
        step = length;
        CString text;
        text.Format(dgViewText("Abstand unter %.0f mm: ein Ablauf in der Mitte").GetString(),
                    kDgMinDrainStep);
        log(true, text);
    }
    for (int i = 0; i < count; ++i) {
        const double along = step * 0.5 + i * step;
        DG::Point2d at(a.x + u.x * along, a.y + u.y * along);
        if (snapGrid)
            at = snapToGrid(at);
        addDrainCopy(model, at);
    }
    CString text;
    text.Format(dgViewText("Symbol: %s").GetString(), model.displayName.GetString());
    log(true, text);
    markModified();
    redraw();
    return 1;
}
