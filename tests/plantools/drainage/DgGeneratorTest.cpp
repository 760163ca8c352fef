// The drainage generator's parts: undo and redo, the options and roof size dialogs, the roof
// balance and water-head optimisation, the canvas tools fed with a user's clicks and keys, the
// polygon check and the settings read with their defaults.
#include "plantools/drainage/CDgView.h"
#include "plantools/drainage/CDlgDrainageGenerator.h"
#include "plantools/drainage/DgBalance.h"
#include "plantools/drainage/DgDialogs.h"
#include "plantools/drainage/DgDrawer.h"
#include "plantools/drainage/DgUndo.h"
#include "plantools/drainage/PolygonInput.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/TreeItems.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Database.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// A roof drain symbol whose catalogue capacity is `capacity` l/s.
std::unique_ptr<DG::tSymbol> dgGenDrain(double x, double y, double capacity)
{
    auto drain =
        std::make_unique<DG::tSymbol>(DG::kRoofDrainSymbol, "DACHABLAUF_TEST", DG::Point2d(x, y));
    auto data = std::make_unique<DG::tRoofDrain>();
    data->xData.Add(1001, "TARVEX_DRE");
    data->xData.Add(1000, "Hersteller: Test");
    data->xData.Add(1040, capacity);
    drain->displayName = "DA 100";
    drain->data = std::move(data);
    return drain;
}

DG::tRoof dgGenRectRoof(double x, double y)
{
    DG::tRoof roof;
    roof.useRectSize = 1;
    roof.rectSize = {x, y};
    roof.coord = {{0, 0}, {x * 1000, 0}, {x * 1000, y * 1000}, {0, y * 1000}};
    return roof;
}

class DgGenerator : public testing::Test {
protected:
    void SetUp() override { host::app::uiDriver().reset(); }
    void TearDown() override
    {
        host::app::uiDriver().reset();
        plantools::app::settingsStore() = nullptr;
        TARVEXVARS::erase();
    }
};

TEST_F(DgGenerator, UndoAndRedoRestoreWholeDocumentsAndEnableTheirButtons)
{
    CDgFiler doc;
    CDgUndo undo(&doc);
    CWnd undoButton, redoButton;
    undo.setButtons(&undoButton, &redoButton);
    undo.updateButtons();
    EXPECT_FALSE(undoButton.IsWindowEnabled());
    EXPECT_EQ(undo.undo(), 0);

    // Three edits, each recorded before it is made.
    for (int i = 1; i <= 3; ++i) {
        undo.takeSnapshot();
        doc.roofs.push_back(dgGenRectRoof(i, i));
        undo.pushSnapshot();
    }
    EXPECT_TRUE(undoButton.IsWindowEnabled());
    EXPECT_FALSE(redoButton.IsWindowEnabled());
    ASSERT_EQ(undo.undo(), 1);
    ASSERT_EQ(undo.undo(), 1);
    EXPECT_EQ(doc.roofs.size(), 1u);
    EXPECT_TRUE(redoButton.IsWindowEnabled());
    ASSERT_EQ(undo.redo(), 1);
    EXPECT_EQ(doc.roofs.size(), 2u);
    // A new step empties the redo stack.
    undo.pushCurrent();
    EXPECT_EQ(undo.redoCount(), 0u);
    EXPECT_FALSE(redoButton.IsWindowEnabled());
    // The active system and net are the user's, not the stored state's.
    doc.actNetType = 1;
    undo.undo();
    EXPECT_EQ(doc.actNetType, 1);
}

TEST_F(DgGenerator, RoofSizeKeepsLengthsAndAreaConsistent)
{
    struct Case {
        const char* field;
        const char* value;
        double x, y, area;
    };
    const Case cases[] = {
        {"Fläche", "100", 10, 10, 100},
        {"Fläche", "50", 7.071, 7.071, 50},
        {"X-Länge", "2.5", 2.5, 4, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        host::app::uiDriver().queueDialogAnswer({"RoofSize", {{c.field, c.value}}, "OK"});
        CDlgRoofSize dialog(nullptr);
        dialog.size = {1, 4};
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_DOUBLE_EQ(dialog.size.x, c.x);
        EXPECT_DOUBLE_EQ(dialog.size.y, c.y);
        EXPECT_DOUBLE_EQ(dialog.area, c.area);
    }
    // With no area OK only moves the focus on; the dialog stays until it is cancelled.
    host::app::uiDriver().queueDialogAnswer({"RoofSize", {}, "OK"});
    host::app::uiDriver().queueDialogAnswer({"RoofSize", {}, "Cancel"});
    CDlgRoofSize empty(nullptr);
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
    // A negative product is held but shown nowhere: the area field keeps its text.
    host::app::uiDriver().queueDialogAnswer({"RoofSize", {{"X-Länge", "-2"}}, "-"});
    host::app::uiDriver().queueDialogAnswer({"RoofSize", {}, "Cancel"});
    CDlgRoofSize negative(nullptr);
    negative.size = {3, 4};
    negative.DoModal();
    EXPECT_DOUBLE_EQ(negative.area, -8);
}

TEST_F(DgGenerator, OptionsAreTakenOverOnlyAfterAClick)
{
    CDgFiler doc;
    host::app::uiDriver().queueDialogAnswer({"DgOptions", {}, "OK"});
    CDlgDgOptions untouched(&doc, nullptr);
    ASSERT_EQ(untouched.DoModal(), IDOK);
    EXPECT_EQ(doc.modified, 0);

    // A check box clicked twice is back where it was, but the settings are taken over.
    host::app::uiDriver().queueDialogAnswer({"DgOptions",
                                             {{"Objekte beschriften", "1"},
                                              {"Objekte beschriften", "0"},
                                              {"Dachabläufe seitlich anbinden", "1"},
                                              {"90°", "1"}},
                                             "OK"});
    doc.settings.gridStep = 700; // not shown; written back as it was
    CDlgDgOptions clicked(&doc, nullptr);
    ASSERT_EQ(clicked.DoModal(), IDOK);
    EXPECT_EQ(doc.modified, 1);
    EXPECT_EQ(doc.settings.drawLabels, 0);
    EXPECT_EQ(doc.settings.roofDrainConnMode, 1);
    EXPECT_EQ(doc.settings.serviceOpeningAngle, 1);
    EXPECT_EQ(doc.settings.gridStep, 700);

    host::app::uiDriver().queueDialogAnswer(
        {"DgOptions", {{"Dachabläufe von unten anbinden", "1"}, {"45°", "1"}}, "Cancel"});
    CDlgDgOptions cancelled(&doc, nullptr);
    cancelled.DoModal();
    EXPECT_EQ(doc.settings.roofDrainConnMode, 1);
}

TEST_F(DgGenerator, BalanceOfTheSelectedRoof)
{
    CDgFiler doc;
    doc.settings.roofInfoAvailable = 1;
    doc.roofs.push_back(dgGenRectRoof(10.4, 10.3));
    EXPECT_DOUBLE_EQ(DG::roofAreaOf(doc.roofs[0]), 107);
    DG::tRoof contour = doc.roofs[0];
    contour.useRectSize = 0;
    EXPECT_DOUBLE_EQ(DG::roofAreaOf(contour), 107.12);

    // 107 m² at 300 l/(s·ha), C 1: 3.21 l/s; two drains of 6 l/s at 55 mm.
    doc.systems[0].nets[0].append(dgGenDrain(1000, 1000, 6));
    doc.systems[0].nets[0].append(dgGenDrain(5000, 1000, 6));
    DG::tBalance pressure = DG::computeBalance(doc, {});
    EXPECT_DOUBLE_EQ(pressure.area, 107);
    EXPECT_DOUBLE_EQ(doc.roofs[0].getDraw()->area, 107);
    EXPECT_NEAR(pressure.load, 3.21, 1e-12);
    EXPECT_NEAR(pressure.capacity, 9.6, 1e-12); // 12 l/s × 0.8
    EXPECT_DOUBLE_EQ(pressure.coverage, 299);   // 9.6 / 3.21 = 299.07 %
    EXPECT_EQ(DG::balanceText(pressure).str(), "Dachfläche: 107 m²\r\nDachleistung: 3.2 l/s\r\n"
                                               "Ablaufleistung: 9.6 l/s\r\nDeckungsgrad: 299 %");
    doc.actDrainageType = DG::kGravityDrainage;
    doc.systems[1].nets[0].append(dgGenDrain(1000, 1000, 6));
    EXPECT_NEAR(DG::computeBalance(doc, {}).capacity, 6.0, 1e-12);

    // Without roof information, or without a roof to show, the box is empty.
    doc.settings.roofInfoAvailable = 0;
    EXPECT_EQ(DG::balanceText(DG::computeBalance(doc, {})).str(), "");
    doc.settings.roofInfoAvailable = 1;
    doc.roofs.push_back(dgGenRectRoof(2, 2));
    EXPECT_FALSE(DG::computeBalance(doc, {}).shown);
    // No load: coverage 0.
    doc.roofs.resize(1);
    doc.settings.regenspende = 0;
    EXPECT_DOUBLE_EQ(DG::computeBalance(doc, {}).coverage, 0);
}

TEST_F(DgGenerator, WaterHeadIsLoweredWhileTheRoofsDrainsCarryTheirShare)
{
    // 100 m² at 300 l/(s·ha): 3.0 l/s on one drain of 6 l/s at 55 mm, which takes
    // 6 · √(h / 55) at a lower head h.
    auto prepare = [](CDgFiler& doc, int drainageType) {
        doc.settings.roofInfoAvailable = 1;
        doc.actDrainageType = drainageType;
        doc.roofs.push_back(dgGenRectRoof(10, 10));
        doc.roofs[0].overflowEdgeHeight = 55;
        doc.roofs[0].storageLevel = 100;
        DG::tEntity* drain = doc.getActiveNet().append(dgGenDrain(5000, 5000, 6));
        DG::asSymbol(drain)->getDraw()->roof = &doc.roofs[0];
        DG::computeBalance(doc, {});
    };
    struct Case {
        int drainageType;
        double head;
    };
    // Gravity: 3.0 ≤ 6 √(h/55) from h = 13.75, so 14 mm; pressure at 80 %: from 21.48, 22 mm.
    for (const Case& c : {Case{DG::kGravityDrainage, 14}, Case{DG::kPressureDrainage, 22}}) {
        CDgFiler doc;
        prepare(doc, c.drainageType);
        const DG::tOptimizeResult r = DG::optimizeWaterHead(doc, {});
        EXPECT_EQ(r.outcome, DG::EOptimize::Optimised);
        EXPECT_DOUBLE_EQ(r.oldHead, 55);
        EXPECT_DOUBLE_EQ(r.newHead, c.head);
        EXPECT_DOUBLE_EQ(doc.roofs[0].overflowEdgeHeight, c.head);
    }
    // The emergency net lowers the storage level and keeps the overflow edge.
    CDgFiler emergency;
    emergency.actNetType = DG::kEmergencyNet;
    prepare(emergency, DG::kGravityDrainage);
    const DG::tOptimizeResult e = DG::optimizeWaterHead(emergency, {});
    ASSERT_EQ(e.outcome, DG::EOptimize::Optimised);
    EXPECT_DOUBLE_EQ(emergency.roofs[0].storageLevel, e.newHead + 55);
    // A head below 1 mm cannot be lowered; a drain on no roof does not count; no balance yet
    // means no load.
    CDgFiler low;
    prepare(low, DG::kGravityDrainage);
    low.roofs[0].overflowEdgeHeight = 0.5;
    EXPECT_EQ(DG::optimizeWaterHead(low, {}).outcome, DG::EOptimize::NotOptimised);
    CDgFiler elsewhere;
    prepare(elsewhere, DG::kGravityDrainage);
    DG::asSymbol(elsewhere.getActiveNet().entities[0].get())->getDraw()->roof = nullptr;
    EXPECT_EQ(DG::optimizeWaterHead(elsewhere, {}).outcome, DG::EOptimize::NoDrains);
    CDgFiler fresh;
    prepare(fresh, DG::kGravityDrainage);
    fresh.roofs[0].getDraw()->area = 0;
    EXPECT_EQ(DG::optimizeWaterHead(fresh, {}).outcome, DG::EOptimize::NoLoad);
}

// The canvas of a 10 m × 5 m roof in a 608 × 308 pixel window, fed with scripted user input.
class DgCanvasTools : public DgGenerator, public DG::tViewHost {
protected:
    DgCanvasTools() : undo(&doc), view(&doc, nullptr)
    {
        doc.settings.roofInfoAvailable = 1;
        doc.roofs.push_back(dgGenRectRoof(10, 5));
        view.setClientRect(RECT{0, 0, 608, 308});
        view.host = this;
        view.eventSource = [this] {
            // What the canvas showed when it asked for the next input.
            seen.push_back(view.overlay);
            DG::tViewEvent ev;
            ev.kind = DG::tViewEvent::kKey;
            ev.key = DG::kKeyEscape;
            if (!events.empty()) {
                ev = events.front();
                events.pop_front();
            }
            return ev;
        };
        view.redraw();
    }
    void clickAt(const DG::Point2d& p)
    {
        DG::tViewEvent ev;
        ev.kind = DG::tViewEvent::kLeftDown;
        ev.at = view.modelToScreen(p);
        events.push_back(ev);
    }
    void moveTo(const DG::Point2d& p)
    {
        DG::tViewEvent ev;
        ev.kind = DG::tViewEvent::kMove;
        ev.at = view.modelToScreen(p);
        events.push_back(ev);
    }
    void key(int k)
    {
        DG::tViewEvent ev;
        ev.kind = DG::tViewEvent::kKey;
        ev.key = k;
        events.push_back(ev);
    }
    std::vector<double> drainXs()
    {
        std::vector<double> xs;
        for (auto& e : doc.getActiveNet().entities)
            if (DG::tSymbol* s = DG::asSymbol(e.get()))
                xs.push_back(s->pos.x);
        return xs;
    }

    void logLine(bool newLine, const CString& text) override
    {
        if (newLine && !log.empty())
            log += "\n";
        log += text.str();
    }
    void repeatLastCommand() override { ++repeats; }
    void updateBalance() override { ++balances; }
    void refreshFields() override {}
    CDgUndo* undoManager() override { return &undo; }

    CDgFiler doc;
    CDgUndo undo;
    CDgView view;
    std::deque<DG::tViewEvent> events;
    std::vector<DG::tOverlay> seen;
    std::string log;
    int repeats = 0;
    int balances = 0;
};

TEST_F(DgCanvasTools, DrainRowIsSpacedEvenlyAndATooDenseRowIsOneDrainInTheMiddle)
{
    doc.settings.drawGrid = 0;
    auto model = dgGenDrain(0, 0, 6);
    clickAt({0, 0});
    clickAt({10000, 0});
    host::app::uiDriver().queueDialogAnswer({"DlgEingabe", {{"Text", "4"}}, "OK"});
    ASSERT_EQ(view.placeRoofDrainRow(*model), 1);
    const std::vector<double> four = drainXs();
    ASSERT_EQ(four.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(four[i], 1250 + 2500 * double(i), 1e-6);
    EXPECT_EQ(doc.modified, 1);
    EXPECT_EQ(balances, 1);

    // 25 drains would stand 400 mm apart: one drain at 5 m, and the user is told.
    doc.getActiveNet().clear();
    clickAt({0, 0});
    clickAt({10000, 0});
    host::app::uiDriver().queueDialogAnswer({"DlgEingabe", {{"Text", "25"}}, "OK"});
    ASSERT_EQ(view.placeRoofDrainRow(*model), 1);
    ASSERT_EQ(drainXs().size(), 1u);
    EXPECT_NEAR(drainXs()[0], 5000, 1e-6);
    EXPECT_NE(log.find("ein Ablauf in der Mitte"), std::string::npos) << log;

    // A count of 0 adds nothing.
    doc.getActiveNet().clear();
    clickAt({0, 0});
    clickAt({10000, 0});
    host::app::uiDriver().queueDialogAnswer({"DlgEingabe", {{"Text", "0"}}, "OK"});
    EXPECT_EQ(view.placeRoofDrainRow(*model), 0);
    EXPECT_TRUE(drainXs().empty());
}

// A click lands on a pixel, some millimetres off the point the user aimed at. A drain takes the
// grid point there, as the pipes drawn to it do, so that its pipe runs straight.
TEST_F(DgCanvasTools, ADrainStandsOnTheGridPointClickedLikeItsPipe)
{
    auto model = dgGenDrain(0, 0, 6);
    ASSERT_EQ(doc.settings.gridStep, 500);
    // A pixel of 17.3 mm.
    doc.settings.useZoomScale = 1;
    doc.settings.zoomScale = 1 / 17.3;
    view.redraw();
    // A grid point of the roof that lies between two pixels.
    DG::Point2d aimed;
    for (double x = 500; x < 10000 && aimed == DG::Point2d(); x += 500)
        for (double y = 500; y < 5000; y += 500)
            if (view.screenToModel(view.modelToScreen({x, y})).distanceTo({x, y}) > 1.0) {
                aimed = DG::Point2d(x, y);
                break;
            }
    ASSERT_NE(aimed, DG::Point2d());
    clickAt(aimed);
    ASSERT_EQ(view.placeRoofDrain(*model), 1);
    ASSERT_EQ(drainXs().size(), 1u);
    const DG::tSymbol* drain = DG::asSymbol(doc.getActiveNet().entities.front().get());
    EXPECT_EQ(drain->pos, aimed);

    // Its connection pipe from the drain down to the collector's grid point is straight.
    view.setPipeTool(DG::kConnectingPipe, 1);
    clickAt(aimed);
    DG::Point2d from;
    ASSERT_EQ(view.getPoint(nullptr, "1. Punkt angeben: ", from), 1);
    clickAt({aimed.x, aimed.y - 1500});
    DG::Point2d to;
    ASSERT_EQ(view.getPoint(&from, "2. Punkt angeben: ", to), 1);
    EXPECT_DOUBLE_EQ(from.x, to.x);
}

TEST_F(DgCanvasTools, PointInputEndsWithEnterOrEscapeAndSnapsToDrains)
{
    DG::Point2d p;
    key(DG::kKeyEnter);
    EXPECT_EQ(view.getPoint(nullptr, "Einfügepunkt: ", p), 0);
    EXPECT_NE(log.find("Einfügepunkt: fertig"), std::string::npos) << log;
    key(DG::kKeyEscape);
    EXPECT_EQ(view.getPoint(nullptr, "Einfügepunkt: ", p), 0);
    EXPECT_NE(log.find("*Abbruch*"), std::string::npos) << log;
    EXPECT_EQ(view.isBusy(), 0);

    // The drain snap radius is 480 mm or 15 pixels, whichever is larger.
    doc.getActiveNet().append(dgGenDrain(3000, 2000, 6));
    view.snapGrid = 0;
    view.snapMask = 1;
    struct Case {
        double zoom, offset;
        bool snaps;
    };
    for (const Case& c : {Case{0.1, 300, true}, Case{0.1, 500, false}, Case{0.01, 1400, true},
                          Case{0.01, 1600, false}}) {
        SCOPED_TRACE(c.offset);
        doc.settings.zoomScale = c.zoom;
        const DG::Point2d out = view.snapToObjects({3000 + c.offset, 2000});
        EXPECT_EQ(out == DG::Point2d(3000, 2000), c.snaps);
    }
}

// The labels of an overlay, in order.
std::vector<std::string> dgGenOverlayLabels(const DG::tOverlay& overlay)
{
    std::vector<std::string> out;
    for (const auto& label : overlay.labels)
        out.push_back(label.second.str());
    return out;
}

TEST_F(DgCanvasTools, MovesShowGuidesBeforeTheFirstPointAndTheRubberLineAfterIt)
{
    doc.getActiveNet().append(dgGenDrain(3000, 2500, 6));
    view.setPipeTool(DG::kCollectingPipe, 0);
    // Over 2000,1000: the bottom edge 1 m away, the drain 1.8 m away; the left edge (2 m) is
    // the third target and left out.
    moveTo({2000, 1000});
    clickAt({2000, 1000});
    // From the first point the rubber line, labelled with its length, also when it is 0.
    moveTo({6000, 1000});
    moveTo({2000, 1000});
    key(DG::kKeyEscape);
    DG::Point2d first, second;
    ASSERT_EQ(view.getPoint(nullptr, "1. Punkt angeben: ", first), 1);
    EXPECT_EQ(view.getPoint(&first, "2. Punkt angeben: ", second), 0);
    ASSERT_EQ(seen.size(), 5u);
    const DG::tOverlay& guides = seen[1];
    EXPECT_EQ(guides.kind, DG::tOverlay::kGuides);
    EXPECT_EQ(dgGenOverlayLabels(guides), (std::vector<std::string>{"1", "1.8"}));
    ASSERT_EQ(guides.lines.size(), 2u);
    const POINT foot = view.modelToScreen({2000, 0});
    EXPECT_EQ(guides.lines[0].second.x, foot.x);
    EXPECT_EQ(guides.lines[0].second.y, foot.y);
    EXPECT_EQ(seen[2].kind, DG::tOverlay::kNothing) << "a pick gives the picture back";
    EXPECT_EQ(seen[3].kind, DG::tOverlay::kRubberLine);
    EXPECT_EQ(dgGenOverlayLabels(seen[3]), (std::vector<std::string>{"4"}));
    EXPECT_EQ(dgGenOverlayLabels(seen[4]), (std::vector<std::string>{"0"}));
    EXPECT_EQ(view.overlay.kind, DG::tOverlay::kNothing) << "the input ended";

    // A guide of no length is not drawn; two targets in one direction give one guide.
    view.drawGuides(view.modelToScreen({3000, 2500}), {3000, 2500});
    EXPECT_EQ(dgGenOverlayLabels(view.overlay), (std::vector<std::string>{"2.5"}));
    doc.getActiveNet().clear();
    doc.getActiveNet().append(dgGenDrain(3000, 4000, 6));
    view.drawGuides(view.modelToScreen({3000, 3000}), {3000, 3000});
    EXPECT_EQ(dgGenOverlayLabels(view.overlay), (std::vector<std::string>{"1"}))
        << "the drain and the top edge lie in the same direction";

    // The rubber line in the pipe's colour over the picture, the labels in Arial.
    view.drawRubberLine(view.modelToScreen({6000, 1000}), {6000, 1000});
    CDC dc(608, 308);
    view.paintOverlay(dc);
    const std::string svg = dc.toSvg();
    EXPECT_NE(svg.find("#0000ff"), std::string::npos) << svg;
    EXPECT_NE(svg.find("Arial"), std::string::npos) << svg;
}

TEST_F(DgCanvasTools, ClicksSelectRubberBandsAndDeleteWithOneUndoStep)
{
    DG::tPipeline* a = doc.getActiveNet().addPipeline();
    a->pipeType = DG::kCollectingPipe;
    a->coord = {{1000, 1000}, {9000, 1000}};
    DG::tPipeline* b = doc.getActiveNet().addPipeline();
    b->pipeType = DG::kCollectingPipe;
    b->coord = {{1000, 4000}, {9000, 4000}};
    view.redraw();
    view.OnLButtonDown(view.modelToScreen({5000, 1000}), false);
    view.OnLButtonUp(view.modelToScreen({5000, 1000}), false);
    view.OnLButtonDown(view.modelToScreen({5000, 4000}), false);
    EXPECT_TRUE(a->draw->selected && b->draw->selected);
    // A click into empty space clears the selection.
    view.OnLButtonUp(view.modelToScreen({5000, 4000}), false);
    view.OnLButtonDown(POINT{300, 150}, false);
    view.OnLButtonUp(POINT{300, 150}, false);
    EXPECT_FALSE(a->draw->selected || b->draw->selected);

    // A drag of 3 pixels starts no rubber band, 4 pixels in one direction do.
    view.OnLButtonDown(POINT{300, 150}, false);
    view.OnMouseMoveTools(POINT{303, 153});
    EXPECT_EQ(view.mode, 0);
    view.OnMouseMoveTools(POINT{304, 150});
    EXPECT_EQ(view.mode, 1);
    view.OnLButtonUp(POINT{304, 150}, false);

    // Both pipes and the roof selected, then Delete: three objects, two empty slots, one step.
    view.OnLButtonDown(view.modelToScreen({5000, 1000}), false);
    view.OnLButtonDown(view.modelToScreen({5000, 4000}), false);
    view.OnLButtonDown(view.modelToScreen({0, 2500}), false);
    EXPECT_TRUE(view.PreTranslateKey(DG::kKeyDelete));
    EXPECT_NE(log.find("3 Objekte gelöscht"), std::string::npos) << log;
    EXPECT_EQ(doc.getActiveNet().entities.size(), 2u);
    EXPECT_TRUE(doc.getActiveNet().isEmpty());
    EXPECT_TRUE(doc.roofs.empty());
    EXPECT_EQ(undo.undoCount(), 1u);
    // Nothing selected: nothing deleted, no step.
    EXPECT_EQ(view.deleteSelection(), 0);
    EXPECT_EQ(undo.undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(doc.roofs.size(), 1u);
    // Space while idle repeats the last drawing command.
    EXPECT_TRUE(view.PreTranslateKey(DG::kKeySpace));
    EXPECT_EQ(repeats, 1);
}

TEST_F(DgCanvasTools, GridSnapTakesTheLaterOfTwoEquallyNearLines)
{
    view.gridLines[0] = {0, 500, 1000};
    view.gridLines[1] = {0, 500};
    const DG::Point2d p = view.snapToGrid({750, 100});
    EXPECT_DOUBLE_EQ(p.x, 1000);
    EXPECT_DOUBLE_EQ(p.y, 0);
    view.gridLines[0].clear();
    EXPECT_DOUBLE_EQ(view.snapToGrid({750, 100}).x, 750);
}

TEST_F(DgCanvasTools, GuideTargetsAreTheNearestDrainAndEdgeFeet)
{
    doc.getActiveNet().append(dgGenDrain(2000, 2000, 6));
    doc.getActiveNet().append(dgGenDrain(8000, 2000, 6));
    view.guideMask = 1 | 4;
    const std::vector<DG::Point2d> targets = view.findGuideTargets({3000, 1000});
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], DG::Point2d(3000, 0)); // the foot on the lower edge, 1 m away
    EXPECT_EQ(targets[1], DG::Point2d(2000, 2000));
}

TEST(DgPolygon, EveryPairOfEdgesThatShareNoCornerIsChecked)
{
    using P = host::geom::Point3d;
    struct Case {
        const char* name;
        std::vector<P> points;
        bool crosses;
    };
    const Case cases[] = {
        {"square", {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)}, false},
        {"L shape",
         {P(0, 0, 0), P(10, 0, 0), P(10, 5, 0), P(5, 5, 0), P(5, 10, 0), P(0, 10, 0)},
         false},
        {"bow tie, edges 0-1 and 2-3", {P(0, 0, 0), P(10, 10, 0), P(10, 0, 0), P(0, 10, 0)}, true},
        // A notch dipping through the first edge: edges 0-1 and 3-4 cross, three apart, which
        // a look at edges two apart only misses.
        {"notch through edge 0-1",
         {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(6, 10, 0), P(5, -3, 0), P(4, 10, 0),
          P(0, 10, 0)},
         true},
        // The closing edge 4-0 crosses edge 1-2.
        {"closing edge", {P(0, 0, 0), P(10, 0, 0), P(-2, 5, 0), P(0, 10, 0), P(5, 12, 0)}, true},
        {"triangle", {P(0, 0, 0), P(10, 0, 0), P(0, 10, 0)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DG::polygonCrossesItself(c.points), c.crosses) << c.name;
}

TEST_F(DgGenerator, AbsentSettingsTakeUsableDefaults)
{
    EXPECT_DOUBLE_EQ(DG::drawingUnit(nullptr), 1.0);
    host::db::Database db;
    TARVEXVARS store(&db);
    EXPECT_DOUBLE_EQ(DG::drawingUnit(&store), 1.0);
    double r = 0, r100 = 0;
    DG::designRainfall(&store, r, r100);
    EXPECT_DOUBLE_EQ(r, 300);
    EXPECT_DOUBLE_EQ(r100, 500);
    store.make_set("ZEICHNUNGSEINHEIT", 0.001);
    store.make_set("REGENSPENDE", 250.0);
    EXPECT_DOUBLE_EQ(DG::drawingUnit(&store), 0.001);
    DG::designRainfall(&store, r, r100);
    EXPECT_DOUBLE_EQ(r, 250);
    EXPECT_DOUBLE_EQ(r100, 500);
}

} // namespace

namespace {

// A roof drain dialog stand-in lent to the generator: a drain of 6 l/s at 55 mm.
bool dgGenLentChooser(CWnd*, CDgFiler&, DG::tRoof&, DG::tSymbol& model, bool& withGuideLine)
{
    auto drain = dgGenDrain(0, 0, 6);
    model.blockName = drain->blockName;
    model.displayName = drain->displayName;
    model.data = std::move(drain->data);
    withGuideLine = false;
    return true;
}

class DgGeneratorDialog : public DgGenerator {
protected:
    void TearDown() override
    {
        DG::roofDrainChooser() = nullptr;
        DgGenerator::TearDown();
    }
    static void answer(std::vector<std::pair<std::string, std::string>> controls,
                       const std::string& button = "-")
    {
        host::app::uiDriver().queueDialogAnswer({"DrainageGenerator", std::move(controls), button});
    }
};

TEST_F(DgGeneratorDialog, DrainsPlacedOnTheCanvasAreBalancedAndUndone)
{
    DG::roofDrainChooser() = &dgGenLentChooser;
    auto& driver = host::app::uiDriver();
    // A 10 m square roof from its area, with roof information.
    answer({}, "Dachgröße eingeben...");
    driver.queueDialogAnswer({"RoofSize", {{"Fläche", "100"}}, "OK"});
    answer({{"Dachinformation vorhanden", "1"}});
    // Two drains clicked in, then Escape ends the placing.
    answer({}, "Dachablauf zeichnen...");
    answer({{"@point", "2500,5000"}});
    answer({{"@point", "7500,5000"}});
    answer({{"@key", "Escape"}});
    // Undo takes the second drain back; closing keeps nothing.
    answer({}, "Rückgängig");
    answer({}, "Beenden");
    driver.queueMessageBoxAnswer(host::app::kIdNo);

    CDlgDrainageGenerator dialog(nullptr);
    dialog.DoModal();
    CDgFiler& doc = dialog.document();
    ASSERT_EQ(doc.roofs.size(), 1u);
    EXPECT_EQ(doc.roofs[0].coord.back(), DG::Point2d(0, 10000));
    std::vector<DG::Point2d> drains;
    for (auto& e : doc.getActiveNet().entities)
        if (DG::tSymbol* s = DG::asSymbol(e.get()))
            drains.push_back(s->pos);
    ASSERT_EQ(drains.size(), 1u) << "one drain left after the undo";
    EXPECT_NEAR(drains[0].x, 2500, 30); // within a pixel of the click
    EXPECT_NEAR(drains[0].y, 5000, 30);
    EXPECT_EQ(dialog.lastDrawCommand(), CDlgDrainageGenerator::kPlaceDrain);
    EXPECT_NE(dialog.logText().str().find("Symbol: DA 100"), std::string::npos)
        << dialog.logText().str();

    // 100 m² at 300 l/(s·ha): 3 l/s against one drain of 6 l/s at 80 %: 4.8 l/s, 160 %.
    CString balance;
    dialog.GetDlgItemText(CDlgDrainageGenerator::kBalance, balance);
    EXPECT_EQ(balance.str(), "Dachfläche: 100 m²\r\nDachleistung: 3 l/s\r\n"
                             "Ablaufleistung: 4.8 l/s\r\nDeckungsgrad: 160 %");
}

TEST_F(DgGeneratorDialog, ScriptedClicksThatAreNoFiniteNumberAreRefusedAndFarOnesLandOnTheEdge)
{
    answer({}, "Beenden");
    CDlgDrainageGenerator dialog(nullptr);
    dialog.DoModal();
    ASSERT_NE(dialog.view(), nullptr);
    // Far off the window: a click on its edge, which selects nothing and is no fault.
    for (const char* value : {"1e300,-1e300", "-3e9,3e9", "20,30"}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(dialog.scriptedInput("@click", value));
    }
    for (const char* value : {"nan,5", "5,inf", "-inf,0", "nan,nan"}) {
        SCOPED_TRACE(value);
        const auto status = dialog.scriptedInput("@click", value);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().message,
                  std::string("the canvas cannot take @click=\"") + value + "\"");
    }
}

TEST_F(DgGeneratorDialog, EmergencyNetTakesTheDrainageHeightsOnlyWhenItHasNone)
{
    answer({}, "Dachgröße eingeben...");
    host::app::uiDriver().queueDialogAnswer({"RoofSize", {{"Fläche", "100"}}, "OK"});
    answer({{"Dachhöhe, über 0", "3000"},
            {"Sammelleitung, bezogen auf Dach", "500"},
            {"Grundleitungshöhe", "1000"}},
           "Notentwässerung");
    // The default emergency outlet of 500 mm is a height of its own: nothing was copied. With
    // the outlet at 0 the next switch copies the drainage heights.
    answer({{"Grundleitungshöhe", "0"}}, "Entwässerung");
    answer({}, "Notentwässerung");
    answer({}, "Beenden");
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdNo);
    CDlgDrainageGenerator dialog(nullptr);
    dialog.DoModal();
    const DG::tRoof& roof = dialog.document().roofs.at(0);
    EXPECT_DOUBLE_EQ(roof.heights[4], 500);
    EXPECT_DOUBLE_EQ(roof.heights[6], 1000);
    EXPECT_EQ(dialog.document().actNetType, 1);
    CString label;
    dialog.GetDlgItemText(CDlgDrainageGenerator::kGroundLabel, label);
    EXPECT_EQ(label.str(), "Notausgang, über 0");
}

} // namespace

TEST_F(DgGeneratorDialog, EnterHeldKeepsTheWindowAndEscapeHeldCancelsTheCanvasInstead)
{
    // While the window runs: Enter in an edit reaches "Beenden", Escape reaches the cancel.
    bool openAfterEnter = false, openAfterEscape = false;
    DG::roofDrainChooser() = [&](CWnd* parent, CDgFiler& doc, DG::tRoof&, DG::tSymbol&, bool&) {
        auto* dialog = dynamic_cast<CDlgDrainageGenerator*>(parent);
        doc.modified = 0;
        win::setKeyDown(0x0D, true);
        dialog->OnOK();
        win::setKeyDown(0x0D, false);
        openAfterEnter = dialog->isOpen();
        win::setKeyDown(0x1B, true);
        dialog->OnCancel();
        win::setKeyDown(0x1B, false);
        openAfterEscape = dialog->isOpen();
        return false;
    };
    answer({}, "Dachgröße eingeben...");
    host::app::uiDriver().queueDialogAnswer({"RoofSize", {{"Fläche", "100"}}, "OK"});
    answer({}, "Dachablauf zeichnen...");
    answer({}, "Beenden");
    CDlgDrainageGenerator dialog(nullptr);
    dialog.DoModal();
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(openAfterEscape);
}

TEST_F(DgGeneratorDialog, TheCanvasTakesWhatTheWindowGainsAboveItsLeastSize)
{
    const CString key = "Software\\TARVEX\\plantools\\Dialogs";
    const CString value = "DlgDrainageGenerator_WndPos";
    struct Case {
        const char* kept;
        int width, height;
    };
    // Nothing kept: the template's width and the least height of 830 pixels, 39 more than the
    // template's. A larger kept window: the canvas takes all it gains. A smaller one: the least.
    for (const Case& c :
         {Case{"", 760, 559}, Case{"100,50,1370,1050", 960, 729}, Case{"0,0,600,400", 760, 559}}) {
        SCOPED_TRACE(c.kept);
        CRegUtil::WriteProfileStringCurUser(key, value, c.kept);
        answer({}, "Freispiegelentwässerung");
        answer({}, "Notentwässerung");
        answer({}, "Beenden");
        CDlgDrainageGenerator dialog(nullptr);
        dialog.DoModal();
        ASSERT_NE(dialog.view(), nullptr);
        EXPECT_EQ(dialog.view()->clientRect.right, c.width);
        EXPECT_EQ(dialog.view()->clientRect.bottom, c.height);
        // The switches show the drainage type and the net chosen.
        EXPECT_EQ(dialog.IsDlgButtonChecked(CDlgDrainageGenerator::kGravity), 1u);
        EXPECT_EQ(dialog.IsDlgButtonChecked(CDlgDrainageGenerator::kPressure), 0u);
        EXPECT_EQ(dialog.IsDlgButtonChecked(CDlgDrainageGenerator::kEmergencyNet), 1u);
        EXPECT_EQ(dialog.IsDlgButtonChecked(CDlgDrainageGenerator::kDrainageNet), 0u);
    }
    CRegUtil::WriteProfileStringCurUser(key, value, "");
}

TEST_F(DgGeneratorDialog, ImageButtonsCarryTheirTooltipsRolesAndCaptionsWithoutBitmaps)
{
    // The test program ships no bitmaps: the undo, redo and table buttons keep their captions,
    // in the dialog's picture too.
    const std::string picture = (std::filesystem::temp_directory_path() /
                                 ("tvx-generator-buttons-" + std::to_string(::getpid()) + ".svg"))
                                    .string();
    answer({{"@picture", picture}});
    answer({}, "Beenden");
    CDlgDrainageGenerator dialog(nullptr);
    dialog.DoModal();

    EXPECT_EQ(dialog.GetTooltip(CDlgDrainageGenerator::kUndo).str(), "Rückgängig");
    EXPECT_EQ(dialog.GetTooltip(CDlgDrainageGenerator::kRedo).str(), "Wiederherstellen");
    EXPECT_EQ(dialog.GetTooltip(CDlgDrainageGenerator::kChooseCoefficient).str(),
              "Abflussbeiwert aus Tabelle auswählen");
    for (int id : {CDlgDrainageGenerator::kUndo, CDlgDrainageGenerator::kRedo,
                   CDlgDrainageGenerator::kChooseCoefficient})
        EXPECT_FALSE(dialog.imageButton(id)->HasBitmap()) << id;

    // Which of the 18 never become the default button and which are switches.
    const std::set<int> neverDefault = {2505, 2506, 2728, 2733, 2736, 2739, 2740,
                                        2741, 2754, 2747, 2752, 2767, 2756};
    const std::set<int> switches = {2764, 2765, 2757, 2758};
    for (int id : CDlgDrainageGenerator::kImageButtons) {
        SCOPED_TRACE(id);
        CDesktopButton* button = dialog.imageButton(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsNeverDefault(), neverDefault.count(id) == 1);
        EXPECT_EQ(button->IsSwitch(), switches.count(id) == 1);
        EXPECT_EQ(button->GetDlgCtrlID(), id) << "bound to its control";
    }
    EXPECT_EQ(dialog.imageButton(CDlgDrainageGenerator::kLog), nullptr);

    const std::string svg = [&picture] {
        std::ifstream in(picture);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    std::filesystem::remove(picture);
    EXPECT_NE(svg.find(">Rückgängig</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">Wiederherstellen</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">Abflussbeiwert aus Tabelle auswählen</text>"), std::string::npos);
    EXPECT_EQ(svg.find("<image"), std::string::npos);
    // The drainage type switch that is on is drawn pressed.
    EXPECT_NE(svg.find("#cce4f7"), std::string::npos);
}

TEST_F(DgGeneratorDialog, TheGridStartIsPickedOnTheCanvasWithoutSnapping)
{
    // The 500 mm grid would pull 2730,5120 onto 2500,5000: the start takes the point as picked.
    answer({}, "Dachgröße eingeben...");
    host::app::uiDriver().queueDialogAnswer({"RoofSize", {{"Fläche", "100"}}, "OK"});
    answer({{"Raster zeigen", "1"}}, "Rasteranfang setzen");
    answer({{"@point", "2730,5120"}});
    answer({}, "Beenden");
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdNo);
    CDlgDrainageGenerator dialog(nullptr);
    dialog.DoModal();
    const DG::Point2d start = dialog.document().settings.gridStartPnt;
    EXPECT_NEAR(start.x, 2730, 30); // within a pixel of the click
    EXPECT_NEAR(start.y, 5120, 30);
    EXPECT_TRUE(dialog.document().settings.drawGrid);
    EXPECT_NE(dialog.logText().str().find("Punkt angeben: "), std::string::npos)
        << dialog.logText().str();
}

TEST_F(DgGeneratorDialog, CommandsWithoutWhatTheyNeedSaySoWithTheirIcons)
{
    const std::filesystem::path notANet =
        std::filesystem::temp_directory_path() /
        ("tvx-generator-no-net-" + std::to_string(::getpid()) + ".drainage");
    std::ofstream(notANet) << "Einkaufsliste\n";
    // Nested deeper than the base library's reader goes: its reason follows the message.
    const std::filesystem::path tooDeep =
        std::filesystem::temp_directory_path() /
        ("tvx-generator-deep-" + std::to_string(::getpid()) + ".drainage");
    {
        std::ofstream deep(tooDeep);
        for (int i = 0; i < 5000; ++i)
            deep << "<Root>\n";
        for (int i = 0; i < 5000; ++i)
            deep << "</Root>\n";
    }
    const std::string noFolder = (notANet.parent_path() / "fehlt" / "netz.drainage").string();
    struct Case {
        const char* button;
        bool roof;
        const char* file;
        const char* box; // "(icon) text"
    };
    const Case cases[] = {
        {"Dachablauf zeichnen...", false, nullptr,
         "(64) Bitte zuerst eine Zeichenfläche eingeben."},
        {"Stauhöhen optimieren", false, nullptr, "(48) Bitte zuerst ein Dach auswählen."},
        {"Stauhöhen optimieren", true, nullptr,
         "(48) Es fehlen Dachabläufe für das ausgewählte Dach."},
        {"Abflussbeiwert aus Tabelle auswählen", false, nullptr,
         "(64) Bitte zuerst ein Dach auswählen."},
        {"Laden...", false, "no net", "(48) Diese Datei enthält kein Entwässerungsnetz."},
        {"Laden...", false, "too deep", "(48) Diese Datei enthält kein Entwässerungsnetz.\n"},
        {"Speichern...", true, "no folder", "(16) Datei konnte nicht gespeichert werden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto& driver = host::app::uiDriver();
        driver.reset();
        std::string boxes;
        const auto keep = [&boxes](std::string_view line) { boxes.append(line).append("\n"); };
        driver.setPrinter(keep);
        driver.setErrorPrinter(keep);
        if (c.roof) {
            answer({}, "Dachgröße eingeben...");
            driver.queueDialogAnswer({"RoofSize", {{"Fläche", "100"}}, "OK"});
        }
        answer({{"Dachinformation vorhanden", "1"}}, c.button);
        if (c.file)
            driver.queueFileAnswer(std::string(c.file) == "no net"     ? notANet.string()
                                   : std::string(c.file) == "too deep" ? tooDeep.string()
                                                                       : noFolder);
        answer({}, "Beenden");
        driver.queueMessageBoxAnswer(host::app::kIdOk);
        driver.queueMessageBoxAnswer(host::app::kIdNo);
        CDlgDrainageGenerator dialog(nullptr);
        dialog.DoModal();
        EXPECT_NE(boxes.find(c.box), std::string::npos) << boxes;
        if (c.file && std::string(c.file) == "too deep") {
            CNode* none = nullptr;
            tvx::Status said = tvx::success();
            ASSERT_FALSE(TreeItems::ReadFromFile(CString(tooDeep.string()), none, 0, &said));
            EXPECT_NE(boxes.find(said.error().message), std::string::npos) << boxes;
        }
        EXPECT_EQ(dialog.document().roofs.size(), c.roof ? 1u : 0u) << "nothing else changed";
        driver.setPrinter(nullptr);
        driver.setErrorPrinter(nullptr);
    }
    std::filesystem::remove(notANet);
    std::filesystem::remove(tooDeep);
}

TEST(DgDrawing, ExtentsRecordReadsBackAndADamagedOneNamesNothingToErase)
{
    using P = host::geom::Point3d;
    using H = host::db::Handle;
    struct Case {
        const char* name;
        host::geom::Extents3d extents;
        std::vector<H> handles;
    };
    for (const Case& c : {Case{"empty", host::geom::Extents3d(), {}},
                          Case{"box", host::geom::Extents3d(P(-1, -2, -3), P(4, 5, 6)), {}},
                          Case{"box and what was written",
                               host::geom::Extents3d(P(0, 0, 0), P(1, 1, 1)),
                               {H(0x2A), H(0xFFFF), H(0x1)}}}) {
        SCOPED_TRACE(c.name);
        DG::tDrawing written;
        written.extents = c.extents;
        written.written = c.handles;
        RESBUFCLASS list;
        written.toResbuf(list);
        ASSERT_EQ(list.GetCount(), 2 + static_cast<int>(c.handles.size()));
        list.Rewind();
        DG::tDrawing back;
        ASSERT_EQ(back.fromResbuf(list), 1);
        EXPECT_EQ(back.extents, c.extents);
        EXPECT_EQ(back.written, c.handles);
    }
    // A handle that is none makes the record name nothing to erase.
    for (const char* handle : {"XYZ", "0", ""}) {
        SCOPED_TRACE(handle);
        RESBUFCLASS list;
        list.Add(10, P(0, 0, 0));
        list.Add(10, P(1, 1, 1));
        list.Add(1005, "2A");
        list.Add(1005, handle);
        DG::tDrawing bad;
        EXPECT_EQ(bad.fromResbuf(list), 0);
        EXPECT_TRUE(bad.written.empty());
    }
    RESBUFCLASS damaged;
    damaged.Add(10, P(0, 0, 0));
    damaged.Add(10, P(std::nan(""), 0, 0));
    DG::tDrawing none;
    EXPECT_EQ(none.fromResbuf(damaged), 0);
    EXPECT_TRUE(none.extents.isEmpty());
    RESBUFCLASS text;
    text.Add(1000, "10");
    EXPECT_EQ(none.fromResbuf(text), 0);
}

TEST_F(DgGeneratorDialog, HeightsTheEmergencyNetCannotHaveStopTheDrawingAtTheirField)
{
    // A 10 m roof at 3000 with one emergency pipe starting on it. The outlet must stay below the
    // roof, though a gravity outlet may leave at the roof's own height; the emergency collector
    // must lie below the roof and not below the outlet.
    struct Case {
        const char* system;
        const char* pipe;
        const char* collectorOffset; // below the roof
        const char* outlet;          // above 0
    };
    const Case cases[] = {
        {"Druckentwässerung", "Grundleitung zeichnen", "500", "3000"},
        {"Freispiegelentwässerung", "Grundleitung zeichnen", "500", "3500"},
        {"Druckentwässerung", "Sammelleitung zeichnen", "0", "500"},
        {"Freispiegelentwässerung", "Sammelleitung zeichnen", "2000", "1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + ", " + c.pipe + ", " + c.collectorOffset + ", " +
                     c.outlet);
        auto& driver = host::app::uiDriver();
        driver.reset();
        std::string boxes;
        driver.setPrinter([&boxes](std::string_view line) { boxes.append(line).append("\n"); });
        answer({}, "Dachgröße eingeben...");
        driver.queueDialogAnswer({"RoofSize", {{"Fläche", "100"}}, "OK"});
        answer({}, c.system);
        answer({{"Dachhöhe, über 0", "3000"}}, "Notentwässerung");
        answer({{"Sammelleitung, bezogen auf Dach", c.collectorOffset},
                {"Grundleitungshöhe", c.outlet}},
               c.pipe);
        answer({{"@point", "5000,5000"}});
        answer({{"@point", "5000,-2000"}});
        answer({{"@key", "Enter"}});
        // Back on the drainage net, so that the refusal has to switch to the emergency net.
        answer({}, "Entwässerung");
        answer({}, "Zeichnen <");
        driver.queueMessageBoxAnswer(host::app::kIdOk);
        answer({}, "Beenden");
        driver.queueMessageBoxAnswer(host::app::kIdNo);
        CDlgDrainageGenerator dialog(nullptr);
        dialog.DoModal();
        EXPECT_NE(boxes.find("Eine der angegebenen Höhen für die Notentwässerung ist unzulässig."),
                  std::string::npos)
            << boxes;
        EXPECT_EQ(dialog.document().actNetType, 1);
        driver.setPrinter(nullptr);
    }
}
