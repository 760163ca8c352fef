// The drainage document as a node tree, in ".drainage" files and in the drawing's text.
#include "plantools/drainage/DgModel.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/TreeItems.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/XData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

using DG::Point2d;

// The first leaf of the tree being read whose number the document cannot use, as "name=value";
// empty while every number read so far is usable.
std::string dgRefusedLeaf;

// What of the tree being read is more than a document may hold, as a message; the counts so
// far beside it.
std::string dgTooMany;

// What the tree being read held that was left out (a roof drain's extended data that does not
// load): how many, and the first as "name=value".
std::size_t dgLeftOutCount = 0;
// Holds only the first left-out item, as an example for the message; later ones raise the count
// alone. Like the other variables here it is shared by the reading functions below and cleared at
// the start of CDgFiler::read, so its content belongs to one read at a time.
std::string dgFirstLeftOut;
// Entities and points are totalled over the whole tree, across both systems and their nets, so the
// bounds hold for the document and not for each net.
std::size_t dgEntityCount = 0;
std::size_t dgPointCount = 0;

// Counts things read against their bound; false (and the message kept) past it.
bool dgCount(std::size_t& count, std::size_t more, std::size_t limit, const char* what)
{
    // The sum is kept even when it passes the limit, so a total that has gone over stays over and
    // later calls with it fail too. With a limit of 3, the third item gives 3 and passes, the
    // fourth gives 4 and fails.
    count += more;
    if (count <= limit)
        return true;
    // The first bound exceeded supplies the message; later ones do not replace it. Callers only
    // stop reading early, and CDgFiler::read turns the message into a refusal at the end.
    if (dgTooMany.empty())
        dgTooMany =
            "Die Dachentwässerung enthält mehr als " + std::to_string(limit) + " " + what + ".";
    return false;
}

// Does not stop the reading: it notes the leaf, and CDgFiler::read refuses the tree once it has
// been walked. The caller has already stored the number in its target, which is harmless because
// the target belongs to a document that is then dropped.
void dgCheckNumber(const CLeaf& leaf, double v)
{
    // The range test is written as a negation around isfinite, so NaN and infinities are refused
    // along with numbers whose size exceeds kMaxDrainageValue. The value is cut to 80 characters
    // to keep the message short when the leaf is a long coordinate list.
    if (dgRefusedLeaf.empty() && !(std::isfinite(v) && std::fabs(v) <= DG::kMaxDrainageValue))
        dgRefusedLeaf = leaf.GetName().str() + "=" + leaf.value().substr(0, 80);
}

// Six decimals are what a stored number keeps: 0.1234567 is written as 0.123457. asStoredPosition
// relies on this same function, so a change of format here changes what it returns as well.
CString dgFormatF(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", v);
    return CString(buf);
}

// Writes several numbers into one leaf, separated by ':'. The leaf is created empty and filled
// between InitSetValues and ExitSetValues; dgReadValues splits at the same ':', so the separator
// must be changed on both sides together.
void dgAddValues(CNode& node, const char* name, const double* values, int count)
{
    CLeaf* leaf = node.AddLeaf(CString(name), CString());
    leaf->InitSetValues(':');
    for (int i = 0; i < count; ++i) {
        if (i == 0)
            leaf->SetFirstValue(dgFormatF(values[i]));
        else
            leaf->SetNextValue(dgFormatF(values[i]));
    }
    leaf->ExitSetValues();
}

// Stores a single point as two ':'-separated values, x then y. This differs from the Coord leaf,
// where ':' separates whole points and a comma separates x from y.
void dgAddPoint(CNode& node, const char* name, const Point2d& p)
{
    const double v[2] = {p.x, p.y};
    dgAddValues(node, name, v, 2);
}

// Joins the points with ':' between them and none at the end, because dgReadCoord takes the number
// of colons plus one as the number of points.
void dgAddCoord(CNode& node, const DG::PointList& points)
{
    std::string text;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i)
            text += ':';
        text += ToString(points[i]).str();
    }
    node.AddLeaf(CString("Coord"), CString(text));
}

// A missing leaf leaves the target as it was, so the value the caller set beforehand acts as the
// default. The number is not checked; values that must lie in a set or above a bound go through
// dgReadKind or dgReadAtLeast.
void dgReadInt(const CNode& node, const char* name, int& target)
{
    if (CLeaf* leaf = node.GetLeaf(CString(name)))
        leaf->GetFirstValue(target, ':');
}

// For leaves whose number is finite but means nothing to the document. It shares dgRefusedLeaf
// with dgCheckNumber, so whichever of the two meets a bad leaf first names it in the message.
void dgRefuse(const CLeaf& leaf)
{
    if (dgRefusedLeaf.empty())
        dgRefusedLeaf = leaf.GetName().str() + "=" + leaf.value().substr(0, 80);
}

// A whole number of a kind: read only when one of `allowed`, else the document is refused.
void dgReadKind(const CNode& node, const char* name, int& target,
                std::initializer_list<int> allowed)
{
    CLeaf* leaf = node.GetLeaf(CString(name));
    if (!leaf)
        return;
    // Reads into a copy, so the target keeps its former kind when the number is not in the allowed
    // list.
    int value = target;
    leaf->GetFirstValue(value, ':');
    if (std::find(allowed.begin(), allowed.end(), value) == allowed.end())
        dgRefuse(*leaf);
    else
        target = value;
}

// Unlike dgReadKind, this stores the number before testing it, so a value below the bound stays in
// the target; the noted refusal is what keeps it out of the open document.
void dgReadAtLeast(const CNode& node, const char* name, int& target, int least)
{
    CLeaf* leaf = node.GetLeaf(CString(name));
    if (!leaf)
        return;
    leaf->GetFirstValue(target, ':');
    if (target < least)
        dgRefuse(*leaf);
}

// True when the entire text is one whole number within the inclusive bounds. The end pointer must
// reach the end of the text, so "12a" fails, and "12.5" fails against its floor of 12. NaN fails
// the comparisons and infinity the upper bound.
bool dgWholeNumber(const std::string& text, double least, double most)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && v >= least && v <= most &&
           v == std::floor(v);
}

// Checks a comma-separated list of one or more numbers, as reals and points are written. "1,2,3"
// passes; "1,,2" and "1," fail because an empty item is no number. How many numbers there are is
// not checked here.
bool dgUsableNumbers(const std::string& text)
{
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        const std::string item =
            text.substr(from, comma == std::string::npos ? comma : comma - from);
        char* end = nullptr;
        const double v = std::strtod(item.c_str(), &end);
        if (item.empty() || end != item.c_str() + item.size() || !std::isfinite(v) ||
            std::fabs(v) > DG::kMaxDrainageValue)
            return false;
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

// The groups a drawing's extended data can hold: codes 1000 to 1071, 16- and 32-bit whole
// numbers in their ranges, reals and points the canvas can use. The first leaf that is none of
// them as "name=value"; empty when every leaf is one.
std::string dgUnusableExtendedData(const CNode& list)
{
    for (int i = 0; i < list.GetLeafCount(); ++i) {
        const CLeaf& leaf = *list.GetLeaf(i);
        const std::string name = leaf.GetName().str();
        const std::string& value = leaf.value();
        // The leaf's name is the group code. It has to pass as a whole number from 1000 to 1071
        // before it is converted, since std::stoi throws on text that does not start with a
        // number.
        bool usable = dgWholeNumber(name, 1000, 1071);
        if (usable) {
            switch (cadkitdb::resbufKindOfCode(std::stoi(name))) {
            case cadkitdb::ResbufKind::Short:
                usable = dgWholeNumber(value, -32768, 32767);
                break;
            case cadkitdb::ResbufKind::Long:
                usable = dgWholeNumber(value, -2147483648.0, 2147483647.0);
                break;
            case cadkitdb::ResbufKind::Real:
            case cadkitdb::ResbufKind::Point:
                usable = dgUsableNumbers(value);
                break;
            case cadkitdb::ResbufKind::None:
                usable = false;
                break;
            // The remaining kinds are accepted with whatever value they hold; only numeric kinds
            // have a form to check.
            default:
                break;
            }
        }
        if (!usable)
            return name + "=" + value.substr(0, 80);
    }
    return {};
}

// Counterpart of dgRefuse for data the document can do without: the item is counted and reading
// goes on, and the tree is still accepted. The post-increment makes the test true for the first
// item only.
void dgLeaveOut(std::string what)
{
    if (dgLeftOutCount++ == 0)
        dgFirstLeftOut = std::move(what);
}

void dgReadDouble(const CNode& node, const char* name, double& target)
{
    if (CLeaf* leaf = node.GetLeaf(CString(name))) {
        leaf->GetFirstValue(target, ':');
        dgCheckNumber(*leaf, target);
    }
}

void dgReadText(const CNode& node, const char* name, CString& target)
{
    if (CLeaf* leaf = node.GetLeaf(CString(name)))
        target = leaf->GetValue();
}

// Fills the array from one ':'-separated leaf and stops at the first value that is missing.
// Entries after it keep what the caller put in: a Heights leaf with three numbers changes the
// first three of the seven heights and leaves the other four.
void dgReadValues(const CNode& node, const char* name, double* values, int count)
{
    CLeaf* leaf = node.GetLeaf(CString(name));
    if (!leaf || count == 0)
        return;
    if (!leaf->GetFirstValue(values[0], ':'))
        return;
    dgCheckNumber(*leaf, values[0]);
    for (int i = 1; i < count; ++i) {
        if (!leaf->GetNextValue(values[i]))
            return;
        dgCheckNumber(*leaf, values[i]);
    }
}

void dgReadPoint(const CNode& node, const char* name, Point2d& p)
{
    // Starts from the current point, so a missing leaf leaves the point unchanged and a leaf with
    // only one value replaces x and keeps y.
    double v[2] = {p.x, p.y};
    dgReadValues(node, name, v, 2);
    p = Point2d(v[0], v[1]);
}

// Empties the list first, so a missing or empty leaf, or one with too many points, gives no points
// at all. The caller's old points survive only if it does not call this function.
void dgReadCoord(const CNode& node, DG::PointList& points)
{
    points.clear();
    CLeaf* leaf = node.GetLeaf(CString("Coord"));
    if (!leaf)
        return;
    const std::string& text = leaf->value();
    if (text.empty())
        return;
    // The points are counted from the separators before any is parsed, so an oversized list is
    // turned away without building it: "0,0:5,0:5,3" has two colons and counts as three points.
    // The count is held against the bound of one line first, then added to the document's total.
    const std::size_t count =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), ':')) + 1;
    std::size_t inLine = 0;
    if (!dgCount(inLine, count, DG::kMaxDrainageLinePoints,
                 "Punkte in einer Leitung oder Dachfläche") ||
        !dgCount(dgPointCount, count, DG::kMaxDrainagePoints, "Punkte"))
        return;
    std::size_t start = 0;
    while (true) {
        const std::size_t stop = text.find(':', start);
        const std::string item =
            text.substr(start, stop == std::string::npos ? stop : stop - start);
        // An item that does not scan gives the origin (or the x it had).
        double x = 0, y = 0;
        std::sscanf(item.c_str(), "%lf,%lf", &x, &y);
        dgCheckNumber(*leaf, x);
        dgCheckNumber(*leaf, y);
        points.emplace_back(x, y);
        if (stop == std::string::npos)
            break;
        start = stop + 1;
    }
}

void dgWriteSettings(CNode& node, const DG::tSettings& s)
{
    node.AddLeaf(CString("RoofDrainConnMode"), s.roofDrainConnMode);
    node.AddLeaf(CString("RoofInfoAvailable"), s.roofInfoAvailable);
    node.AddLeaf(CString("DrawServiceOpening"), s.drawServiceOpening);
    node.AddLeaf(CString("DrawServiceOpeningEmergency"), s.drawServiceOpeningEmergency);
    node.AddLeaf(CString("DrawLabels"), s.drawLabels);
    node.AddLeaf(CString("DrawGrid"), s.drawGrid);
    node.AddLeaf(CString("ServiceOpeningAngle"), s.serviceOpeningAngle);
    node.AddLeaf(CString("GridStep"), s.gridStep);
    dgAddPoint(node, "GridStartPnt", s.gridStartPnt);
    node.AddLeaf(CString("UseViewPoint"), s.useViewPoint);
    dgAddPoint(node, "ViewPoint", s.viewPoint);
    node.AddLeaf(CString("UseZoomScale"), s.useZoomScale);
    node.AddLeaf(CString("ZoomScale"), s.zoomScale);
    node.AddLeaf(CString("Regenspende"), s.regenspende);
    node.AddLeaf(CString("Jahrhundertregen"), s.jahrhundertregen);
}

// Reads the leaves dgWriteSettings writes, under the same names; a new setting needs a line in
// both. Leaves an older tree does not have keep the defaults of the fresh settings. The zoom scale
// is only checked for range here; that it is above zero is tested at the end of CDgFiler::read.
void dgReadSettings(const CNode& node, DG::tSettings& s)
{
    dgReadInt(node, "RoofDrainConnMode", s.roofDrainConnMode);
    dgReadInt(node, "RoofInfoAvailable", s.roofInfoAvailable);
    dgReadInt(node, "DrawServiceOpening", s.drawServiceOpening);
    dgReadInt(node, "DrawServiceOpeningEmergency", s.drawServiceOpeningEmergency);
    dgReadInt(node, "DrawLabels", s.drawLabels);
    dgReadInt(node, "DrawGrid", s.drawGrid);
    dgReadInt(node, "ServiceOpeningAngle", s.serviceOpeningAngle);
    // The dialog takes 100 to 10000; an old file may hold less, no file a step below nothing.
    dgReadAtLeast(node, "GridStep", s.gridStep, 0);
    dgReadPoint(node, "GridStartPnt", s.gridStartPnt);
    dgReadInt(node, "UseViewPoint", s.useViewPoint);
    dgReadPoint(node, "ViewPoint", s.viewPoint);
    dgReadInt(node, "UseZoomScale", s.useZoomScale);
    dgReadDouble(node, "ZoomScale", s.zoomScale);
    dgReadDouble(node, "Regenspende", s.regenspende);
    dgReadDouble(node, "Jahrhundertregen", s.jahrhundertregen);
}

void dgWriteRoof(CNode& node, const DG::tRoof& r)
{
    node.AddLeaf(CString("UseRectSize"), r.useRectSize);
    dgAddPoint(node, "RectSize", r.rectSize);
    dgAddCoord(node, r.coord);
    node.AddLeaf(CString("Name"), r.name);
    node.AddLeaf(CString("StorageLevel"), r.storageLevel);
    node.AddLeaf(CString("OverflowEdgeHeight"), r.overflowEdgeHeight);
    node.AddLeaf(CString("Abflussbeiwert"), r.abflussbeiwert);
    // The seven heights share one leaf and are told apart by position alone, so their order and
    // number must match the call in dgReadRoof.
    dgAddValues(node, "Heights", r.heights, 7);
}

void dgReadRoof(const CNode& node, DG::tRoof& r)
{
    dgReadInt(node, "UseRectSize", r.useRectSize);
    dgReadPoint(node, "RectSize", r.rectSize);
    // dgReadCoord would clear the outline even without a leaf, so it is called only when there is
    // one. A node without Coord thus keeps the outline the roof already has.
    if (node.GetLeaf(CString("Coord")))
        dgReadCoord(node, r.coord);
    dgReadText(node, "Name", r.name);
    dgReadDouble(node, "StorageLevel", r.storageLevel);
    dgReadDouble(node, "OverflowEdgeHeight", r.overflowEdgeHeight);
    dgReadDouble(node, "Abflussbeiwert", r.abflussbeiwert);
    dgReadValues(node, "Heights", r.heights, 7);
}

void dgWriteNet(CNode& node, const DG::tNet& net)
{
    node.AddLeaf(CString("NetType"), net.netType);
    for (const auto& e : net.entities) {
        // Entities that are not valid are skipped silently; CDgFiler::write uses the same test to
        // decide whether a system has anything to write.
        if (!e || !e->isValid())
            continue;
        CNode* en = node.AddChild(CString("Entity"));
        en->AddLeaf(CString("EntityType"), e->entityType);
        if (const DG::tSymbol* s = DG::asSymbol(e.get())) {
            en->AddLeaf(CString("SymbolType"), s->symbolType);
            en->AddLeaf(CString("BlockName"), s->blockName);
            en->AddLeaf(CString("FileName"), s->fileName);
            en->AddLeaf(CString("DisplayName"), s->displayName);
            dgAddPoint(*en, "Pos", s->pos);
            if (s->data)
                s->data->write(*en->AddChild(CString("Data")));
        } else if (const DG::tPipeline* p = DG::asPipeline(e.get())) {
            en->AddLeaf(CString("PipeType"), p->pipeType);
            dgAddCoord(*en, p->coord);
        }
    }
}

void dgReadNet(const CNode& node, DG::tNet& net)
{
    dgReadKind(node, "NetType", net.netType, {DG::kDrainageNet, DG::kEmergencyNet});
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const CNode* en = node.GetChild(i);
        if (en->GetName().str() != "Entity")
            continue;
        int type = 0;
        dgReadInt(*en, "EntityType", type);
        // Counted before the entity is created, so the one past the bound is never added. Children
        // of other types are neither counted nor read. After the early return the rest of the tree
        // is still walked, but each further net stops at its first symbol or pipe.
        if ((type == DG::kSymbol || type == DG::kPipeline) &&
            !dgCount(dgEntityCount, 1, DG::kMaxDrainageEntities, "Leitungen und Symbole"))
            return;
        if (type == DG::kSymbol) {
            DG::tSymbol* s = net.addSymbol();
            dgReadKind(*en, "SymbolType", s->symbolType,
                       {DG::kSymbolNone, DG::kRoofDrainSymbol, DG::kPipeEndSymbol,
                        DG::kReliefSymbol, DG::kServiceOpeningSymbol});
            dgReadText(*en, "BlockName", s->blockName);
            dgReadText(*en, "FileName", s->fileName);
            dgReadText(*en, "DisplayName", s->displayName);
            dgReadPoint(*en, "Pos", s->pos);
            // A symbol stored without a type gets it from its block name. This has to come after
            // BlockName is read and before getData is asked for the payload that the Data node is
            // read into.
            if (s->symbolType == DG::kSymbolNone)
                s->symbolType = DG::symbolTypeOfBlock(s->blockName);
            if (const CNode* data = en->GetChild(CString("Data")))
                if (DG::tSymbolData* payload = s->getData())
                    payload->read(*data);
        } else if (type == DG::kPipeline) {
            DG::tPipeline* p = net.addPipeline();
            dgReadKind(*en, "PipeType", p->pipeType,
                       {DG::kPipeNone, DG::kGroundPipe, DG::kCollectingPipe, DG::kConnectingPipe});
            dgReadCoord(*en, p->coord);
        }
    }
}

// Nets are matched by position: the first goes to slot 0, the one after it to slot 1, and further
// ones are not read. Their NetType leaf sets the kind within the slot but does not choose the
// slot.
void dgReadSystem(const CNode& node, DG::tSystem& system)
{
    dgReadKind(node, "DrainageType", system.drainageType,
               {DG::kPressureDrainage, DG::kGravityDrainage});
    const CNode* nets = node.GetChild(CString("Nets"));
    const CNode* net = nets ? nets->GetChild(CString("Net")) : nullptr;
    if (!net)
        return;
    dgReadNet(*net, system.nets[0]);
    if (const CNode* second = nets->GetNextChild(net))
        dgReadNet(*second, system.nets[1]);
}

} // namespace

namespace DG {

// Gives the position as it will be after saving and loading, by formatting and parsing it: x =
// 1.23456789 becomes 1.234568. A position in memory can so be compared with one that was read
// back.
Point2d asStoredPosition(const Point2d& p)
{
    return Point2d(std::strtod(dgFormatF(p.x).GetString(), nullptr),
                   std::strtod(dgFormatF(p.y).GetString(), nullptr));
}

void tRoofDrain::write(basekit::CNode& node) const
{
    XData::SaveToNode(xData, *node.AddChild(CString("xData")));
    node.AddLeaf(CString("Volumenstrom"), volumenstrom);
}

bool tRoofDrain::read(const basekit::CNode& node)
{
    // Reading the payload always succeeds: extended data that no drawing can hold, or that
    // another tool stored in a form of its own, is left out (and counted for the message); the
    // document and the drain's other values are read.
    const CNode* list = node.GetChild(CString("xData"));
    std::string unusable = list ? dgUnusableExtendedData(*list) : std::string();
    if (list && unusable.empty() && !XData::LoadFromNode(*list, xData))
        unusable = "xData";
    // LoadFromNode may have failed part way, so the data is emptied rather than kept in pieces.
    if (!unusable.empty()) {
        xData.Empty();
        dgLeaveOut(unusable);
    } else if (list) {
        // Older tools split a long text after 127 characters into two items.
        std::vector<cadkitdb::ResbufItem> items = xData.Items();
        // Rejoins such a pair only at items 8 and 9, both with code 1000, when the first is
        // exactly 127 characters long and the second has 1 to 79. Parts of 127 and 40 characters
        // become one text of 167; a first part of 126 is taken as complete and both items stay.
        if (items.size() > 9 && items[8].code == 1000 && items[9].code == 1000) {
            const auto* first = std::get_if<std::string>(&items[8].value);
            const auto* second = std::get_if<std::string>(&items[9].value);
            if (first && second && first->size() == 127 && !second->empty() &&
                second->size() <= 79) {
                items[8].value = *first + *second;
                items.erase(items.begin() + 9);
                xData.SetItems(std::move(items));
                xData.Rewind();
            }
        }
    }
    if (CLeaf* leaf = node.GetLeaf(CString("Volumenstrom"))) {
        // Read into a copy and tested here instead of with dgReadDouble, which would refuse the
        // whole document. An unusable flow is noted as left out and the drain keeps the value it
        // had.
        double flow = volumenstrom;
        leaf->GetFirstValue(flow, ':');
        if (std::isfinite(flow) && std::fabs(flow) <= DG::kMaxDrainageValue)
            volumenstrom = flow;
        else
            dgLeaveOut(leaf->GetName().str() + "=" + leaf->value().substr(0, 80));
    }
    return true;
}

} // namespace DG

// Builds the tree that read takes apart again. Each system is written even without nets, because
// read assigns systems by position. If either net of a system has something to write, both are
// written, so that the second does not move into the first one's place.
CNode* CDgFiler::write() const
{
    auto root = std::make_unique<CNode>(CString("Root"));
    root->AddLeaf(CString("Version"), version);
    root->AddLeaf(CString("ActDrainageType"), actDrainageType);
    root->AddLeaf(CString("ActNetType"), actNetType);
    dgWriteSettings(*root->AddChild(CString("Settings")), settings);
    CNode* sys = root->AddChild(CString("Systems"));
    for (const DG::tSystem& system : systems) {
        CNode* sn = sys->AddChild(CString("System"));
        sn->AddLeaf(CString("DrainageType"), system.drainageType);
        // Entities that are never written (T-pieces, pipes short of two points) leave a system
        // as empty as one without any: empty nets written would read back as no nets at all.
        const auto written = [](const DG::tNet& net) {
            return std::any_of(net.entities.begin(), net.entities.end(),
                               [](const auto& e) { return e && e->isValid(); });
        };
        if (!written(system.nets[0]) && !written(system.nets[1]))
            continue;
        CNode* nets = sn->AddChild(CString("Nets"));
        for (const DG::tNet& net : system.nets)
            dgWriteNet(*nets->AddChild(CString("Net")), net);
    }
    CNode* rn = root->AddChild(CString("Roofs"));
    for (const DG::tRoof& roof : roofs)
        dgWriteRoof(*rn->AddChild(CString("Roof")), roof);
    // Ownership passes to the caller, who must delete the tree; writeToFile and writeToString hold
    // it in a unique_ptr.
    return root.release();
}

bool CDgFiler::writeToFile(const CString& path) const
{
    std::unique_ptr<CNode> root(write());
    return root->WriteToFile(path, false, true, false, 0, ':');
}

void CDgFiler::writeToString(CString& text, bool compact) const
{
    std::unique_ptr<CNode> root(write());
    text.Empty();
    root->WriteToString(text, false, false, compact, 0, ':');
}

bool CDgFiler::read(const CNode* root)
{
    if (!root)
        return false;
    lastErrorText.Empty();
    dgRefusedLeaf.clear();
    dgTooMany.clear();
    lastLeftOut.Empty();
    dgLeftOutCount = 0;
    dgFirstLeftOut.clear();
    dgEntityCount = dgPointCount = 0;
    // Read into a fresh document and take it over only when the tree is accepted, so that a
    // refused tree leaves the open document as it was.
    CDgFiler next;
    // The fresh document takes over the program version to compare with and the current selection,
    // so a tree without ActDrainageType or ActNetType leaves the selection as it is.
    next.version = version;
    next.actDrainageType = actDrainageType;
    next.actNetType = actNetType;
    dgReadAtLeast(*root, "Version", next.fileVersion, 0);
    // Returns before anything else is read, since a newer version may use the same names
    // differently. An equal or older version goes on.
    if (next.fileVersion > next.version) {
        lastErrorText = "Dieses Schema wurde mit einer höheren Programmversion erstellt.";
        return false;
    }
    dgReadKind(*root, "ActDrainageType", next.actDrainageType,
               {DG::kPressureDrainage, DG::kGravityDrainage});
    dgReadKind(*root, "ActNetType", next.actNetType, {DG::kDrainageNet, DG::kEmergencyNet});
    if (const CNode* settingsNode = root->GetChild(CString("Settings"))) {
        dgReadSettings(*settingsNode, next.settings);
        if (next.fileVersion == 1) {
            // Version 1 trees have no Systems node: their single net hangs under the root and
            // becomes the first net of the first system.
            const CNode* nets = root->GetChild(CString("Nets"));
            if (const CNode* net = nets ? nets->GetChild(CString("Net")) : nullptr)
                dgReadNet(*net, next.systems[0].nets[0]);
            if (const CNode* roofNode = root->GetChild(CString("Roof"))) {
                next.roofs.emplace_back();
                dgReadRoof(*settingsNode, next.roofs.back());
                dgReadRoof(*roofNode, next.roofs.front());
            }
        }
    }
    const CNode* sys = root->GetChild(CString("Systems"));
    if (const CNode* first = sys ? sys->GetChild(CString("System")) : nullptr) {
        dgReadSystem(*first, next.systems[0]);
        if (const CNode* second = sys->GetNextChild(first))
            dgReadSystem(*second, next.systems[1]);
    }
    if (const CNode* rn = root->GetChild(CString("Roofs"))) {
        for (int i = 0; i < rn->GetChildCount(); ++i) {
            const CNode* roofNode = rn->GetChild(i);
            if (roofNode->GetName().str() != "Roof")
                continue;
            if (next.roofs.size() >= DG::kMaxDrainageRoofs) {
                // A copy of the size is raised by one past the limit just to make dgCount record
                // its message; the result is not needed, as the loop ends here anyway.
                std::size_t roofs = next.roofs.size();
                (void)dgCount(roofs, 1, DG::kMaxDrainageRoofs, "Dachflächen");
                break;
            }
            next.roofs.emplace_back();
            dgReadRoof(*roofNode, next.roofs.back());
        }
    }
    // A view scale of zero or less would put the whole plan into one point.
    if (dgRefusedLeaf.empty() && !(next.settings.zoomScale > 0))
        dgRefusedLeaf = "ZoomScale=" + std::to_string(next.settings.zoomScale);
    // Judged only after the whole tree has been walked. An exceeded bound is reported ahead of a
    // refused value, and either one returns before the open document is touched.
    if (!dgTooMany.empty()) {
        lastErrorText = CString(dgTooMany);
        return false;
    }
    if (!dgRefusedLeaf.empty()) {
        lastErrorText.Format("Die Dachentwässerung enthält einen ungültigen Wert: %s",
                             dgRefusedLeaf.c_str());
        return false;
    }
    // Reached only for an accepted tree, so a refused one leaves lastLeftOut empty.
    if (dgLeftOutCount > 0)
        lastLeftOut.Format("Von %zu Dachabläufen wurden nicht lesbare Daten ausgelassen "
                           "(zuerst: %s).",
                           dgLeftOutCount, dgFirstLeftOut.c_str());
    swapContents(next);
    return true;
}

// Failures are told apart by two texts: lastReadReason says why the file gave no tree,
// lastErrorText why a tree was refused as a document. Only the second is given the path in front.
bool CDgFiler::readFromFile(const CString& path)
{
    lastErrorText.Empty();
    lastReadReason.Empty();
    CNode* tree = nullptr;
    tvx::Status status = tvx::success();
    if (!TreeItems::ReadFromFile(path, tree, 0, &status) || !tree) {
        lastReadReason = status ? CString() : CString(status.error().message);
        return false;
    }
    std::unique_ptr<CNode> owned(tree);
    if (read(owned.get()))
        return true;
    if (!lastErrorText.IsEmpty())
        lastErrorText = path + ": " + lastErrorText;
    return false;
}

// Empty text returns false with both texts empty, which lets a caller tell "nothing stored" from
// text that could not be read or was refused.
bool CDgFiler::readFromString(const CString& text)
{
    lastErrorText.Empty();
    lastReadReason.Empty();
    if (text.IsEmpty())
        return false;
    CNode* tree = nullptr;
    tvx::Status status = tvx::success();
    if (!TreeItems::ReadFromString(text, tree, 0, &status) || !tree) {
        lastReadReason = status ? CString() : CString(status.error().message);
        return false;
    }
    std::unique_ptr<CNode> owned(tree);
    return read(owned.get());
}

// Stores the same tree text that readFromString accepts, under the variable name and index that
// loadFromDrawing asks for; the two must stay alike. True only when make_set returns a number
// above zero.
bool CDgFiler::saveToDrawing(TARVEXVARS& store) const
{
    CString text;
    writeToString(text);
    return store.make_set(CString("DrainageDefinition"), text, 0) > 0;
}

bool CDgFiler::loadFromDrawing(TARVEXVARS& store)
{
    return readFromString(store.getString(CString("DrainageDefinition"), 0));
}
