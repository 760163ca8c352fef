// NUMERIEREN, HOLEATTRIBUT and HOLEBLOCKNAME.
#include "plantools/drafting/commands/BlockNumbering.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <strings.h>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

// The sizes are compared first because strcasecmp stops at the first null byte; the case is
// ignored, so "nr" and "NR" are the same tag.
bool numberingSameTag(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// One advance of a label character.
unsigned char numberingNextChar(unsigned char c)
{
    if (c == 'z')
        return 'a';
    if (c == 'Z')
        return 'A';
    // The cast wraps code 255 to 0, so a character above 'z' still comes round to 'A' in the end
    // and the loop in numberingAdvance terminates.
    return static_cast<unsigned char>(c + 1);
}

bool numberingIsLetter(unsigned char c)
{
    // Only the unaccented ASCII letters count; any other byte, part of an umlaut included, is
    // advanced code by code.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The character advanced `times` times: once it is a letter it runs round its alphabet, so
// large counts take no longer than small ones.
unsigned char numberingAdvance(unsigned char c, long long times)
{
    // Single steps are taken only until a letter is reached, which is fewer than 200 steps from
    // any code. '9' advanced 10 times passes ':' to '@', is 'A' after 8 steps and has 2 left for
    // the alphabet.
    while (times > 0 && !numberingIsLetter(c)) {
        c = numberingNextChar(c);
        --times;
    }
    if (times <= 0)
        return c;
    const unsigned char first = (c >= 'a' && c <= 'z') ? 'a' : 'A';
    // The remaining steps are taken at once, modulo 26: 'Y' with 3 left gives (24 + 3) % 26 = 1,
    // so 'B'. The case of the letter is kept, and the letters repeat after 26 steps.
    return static_cast<unsigned char>(first + (c - first + times % 26) % 26);
}

// The block entries of a selection: block references with an attribute of the tag.
struct NumberingEntry {
    ObjectId block;
    Point3d at;
};

TARVEXVARS* numberingStore()
{
    return plantools::app::settingsStore();
}

// The tags of the block reference picked last, for the attribute list.
std::vector<CString>& numberingTagList()
{
    // One list lives for the whole session and is shared by all callers, so it has to be cleared
    // before it is filled again.
    static std::vector<CString> tags;
    return tags;
}

// "Block wählen": one block reference picked; null when none was.
ObjectId numberingPickBlock()
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    host::editor::Editor& ed = host::editor::editor();
    const auto pick = host::editor::selectEntity(
        ed, *db, translate("\nBlock wählen: ").str(),
        [](const host::db::Entity& e) { return e.isKindOf<host::db::BlockReference>(); });
    return pick.ok() ? pick.value.id : ObjectId();
}

} // namespace

NumberingRule NumberingRule::fromSettings()
{
    // The rule starts with its defaults and each reader overwrites a field only when the store has
    // a value, so without a store the defaults come back unchanged.
    NumberingRule rule;
    TARVEXVARS* store = numberingStore();
    if (!store)
        return rule;
    auto readInt = [store](const char* key, int& value) {
        // INT_MAX stands for "not stored", since 0 is a valid setting: it switches off a part or
        // the separator.
        const int read = store->getInt(key, 2, INT_MAX);
        if (read != INT_MAX)
            value = read;
    };
    auto readDouble = [store](const char* key, double& value) {
        const double read = store->getDouble(key, 2, DBL_MAX);
        if (read != DBL_MAX)
            value = read;
    };
    auto readText = [store](const char* key, std::string& value) {
        // The marker for a missing text is not the empty string, so that a stored empty text
        // replaces the default. An empty NUM_ATT therefore arrives as an empty tag, which run()
        // refuses.
        const CString missing("\x01");
        const CString read = store->getString(key, 2, missing);
        if (read != missing)
            value = read.str();
    };
    readInt("NUM_XTYP", rule.columnKind);
    readInt("NUM_YTYP", rule.rowKind);
    readInt("NUM_XSTEP", rule.columnStep);
    readInt("NUM_YSTEP", rule.rowStep);
    readDouble("NUM_XTOL", rule.columnTolerance);
    readDouble("NUM_YTOL", rule.rowTolerance);
    readInt("NUM_TRENNER", rule.separator);
    readText("NUM_XSTART", rule.columnStart);
    readText("NUM_YSTART", rule.rowStart);
    readText("NUM_ATT", rule.tag);
    readText("NUM_PREFIX", rule.prefix);
    return rule;
}

void NumberingAxis::add(double value)
{
    // A value within the tolerance of one kept already belongs to it.
    auto at = m_kept.lower_bound(value - m_tolerance);
    // The first value of a cluster represents it, so the order of adding matters. With tolerance
    // 0.5, the values 10, 10.4, 10.8 keep 10 and 10.8, but 10.4, 10, 10.8 keep 10.4 alone. With
    // tolerance 0 only equal values fall together.
    if (at != m_kept.end() && *at <= value + m_tolerance)
        return;
    m_kept.insert(value);
}

void NumberingAxis::finish()
{
    // indexOf searches this sorted copy only; before this call it finds nothing and returns -1.
    m_values.assign(m_kept.begin(), m_kept.end());
}

int NumberingAxis::indexOf(double value) const
{
    // The search begins at the lower edge of the tolerance, so where two kept values are both in
    // reach the smaller one wins: with 10 and 10.8 kept and tolerance 0.5, 10.4 gets index 0.
    auto at = std::lower_bound(m_values.begin(), m_values.end(), value - m_tolerance);
    if (at == m_values.end() || *at > value + m_tolerance)
        return -1;
    return static_cast<int>(at - m_values.begin());
}

std::string numberingPart(int kind, const std::string& start, int index, int step)
{
    // Widened before multiplying, so that a large index times a large step doesn't overflow int.
    const long long advance = static_cast<long long>(index) * step;
    if (kind == 1) {
        // strtol gives 0 for a start without leading digits and drops whatever follows them. Start
        // "10", index 3 and step 5 give "25"; start "07" at index 0 gives "7", without its zero.
        const long long value = std::strtol(start.c_str(), nullptr, 10) + advance;
        return std::to_string(static_cast<int>(value));
    }
    std::string part = start.substr(0, 9);
    // Only the first character moves: "A1" at index 2 with step 1 becomes "C1". An empty start
    // stays empty, and an advance of 0 or less leaves the start as it is.
    if (!part.empty() && advance > 0)
        part[0] = static_cast<char>(numberingAdvance(static_cast<unsigned char>(part[0]), advance));
    return part;
}

std::vector<std::string> numberingLabels(const NumberingRule& rule,
                                         const std::vector<Point3d>& points)
{
    NumberingAxis columns(rule.columnTolerance);
    NumberingAxis rows(rule.rowTolerance);
    // All points go in before the first index is asked for, because a later point further left or
    // lower shifts the indexes of the others.
    for (const Point3d& p : points) {
        columns.add(p.x);
        rows.add(p.y);
    }
    columns.finish();
    rows.finish();
    std::vector<std::string> labels;
    labels.reserve(points.size());
    for (const Point3d& p : points) {
        const int column = columns.indexOf(p.x);
        const int row = rows.indexOf(p.y);
        if (column < 0 || row < 0) {
            // The empty label holds the place, so that labels[i] still belongs to points[i].
            labels.emplace_back();
            continue;
        }
        std::string label = rule.prefix;
        if (rule.columnKind != 0)
            label += numberingPart(rule.columnKind, rule.columnStart, column, rule.columnStep);
        // The dot stands only between two parts. With the default rule, points (0,0), (10,0) and
        // (0,5) get "1.A", "2.A" and "1.B".
        if (rule.separator != 0 && rule.columnKind != 0 && rule.rowKind != 0)
            label += ".";
        if (rule.rowKind != 0)
            label += numberingPart(rule.rowKind, rule.rowStart, row, rule.rowStep);
        labels.push_back(std::move(label));
    }
    return labels;
}

int CNummerierung::hasTag(ObjectId block, const std::string& tag)
{
    ObjectPtr<host::db::BlockReference> ref(block);
    if (!ref)
        return 0;
    for (ObjectId id : ref->attributeIds())
        if (ObjectPtr<host::db::Attribute> attribute(id); attribute)
            if (numberingSameTag(attribute->tag(), tag))
                return 1;
    return 0;
}

bool CNummerierung::writeLabel(ObjectId block, const std::string& tag, const std::string& label)
{
    ObjectPtr<host::db::BlockReference> ref(block);
    if (!ref)
        return false;
    bool written = false;
    for (ObjectId id : ref->attributeIds()) {
        ObjectPtr<host::db::Attribute> attribute(id, OpenMode::ForWrite);
        if (attribute && numberingSameTag(attribute->tag(), tag)) {
            attribute->setTextString(label);
            // The loop goes on after a match, so a tag that occurs several times in the block gets
            // the label everywhere.
            written = true;
        }
    }
    return written;
}

bool CNummerierung::run()
{
    // Checked before the selection, so the user isn't asked to pick blocks for a rule that can't
    // produce a numbering.
    if (m_rule.tag.empty() || (m_rule.columnKind == 0 && m_rule.rowKind == 0))
        return false;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return false;
    host::editor::Editor& ed = host::editor::editor();
    const auto chosen = host::editor::selectObjects(ed, *db);
    if (!chosen.ok())
        return false;
    // Columns run along the user's X axis and rows along its Y axis, as the user sees the plan:
    // the blocks' places are taken in the user's system.
    std::vector<NumberingEntry> entries;
    for (ObjectId id : chosen.value) {
        ObjectPtr<host::db::BlockReference> ref(id);
        // Blocks without the tag are left out here; otherwise their places would form columns and
        // rows of their own and leave gaps in the numbers.
        if (ref && hasTag(id, m_rule.tag))
            entries.push_back({id, ed.worldToUcs(ref->position())});
    }
    std::vector<Point3d> points;
    points.reserve(entries.size());
    for (const NumberingEntry& entry : entries)
        points.push_back(entry.at);
    const std::vector<std::string> labels = numberingLabels(m_rule, points);
    // Every value is kept, so every block has its column and row.
    for (std::size_t i = 0; i < entries.size(); ++i)
        writeLabel(entries[i].block, m_rule.tag, labels[i]);
    return true;
}

CDlgAttribute::CDlgAttribute(std::vector<CString> tags, CWnd* parent)
    : CDialogExt(kTemplateId, parent), m_tags(std::move(tags))
{
    setDialogName("DlgAttribute");
    SetWindowText(translate("vorhandene Attribute"));
    AddControl(kList, "Attribute", mfc::ControlKind::ListBox);
    AddControl(IDOK, "OK", mfc::ControlKind::Button, "OK");
    AddControl(IDCANCEL, "Abbrechen", mfc::ControlKind::Button, translate("Abbrechen").GetString());
}

CDlgAttribute::~CDlgAttribute() = default;

BOOL CDlgAttribute::OnInitDialog()
{
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kList)))
        for (const CString& tag : m_tags)
            list->AddString(tag);
    // The list is filled and the first tag preselected before the base class runs, since MFC's
    // OnInitDialog carries the members into the controls through DoDataExchange.
    m_selected = m_tags.empty() ? -1 : 0;
    return CDialogExt::OnInitDialog();
}

void CDlgAttribute::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_LBIndex(dx, kList, m_selected);
}

void CDlgAttribute::OnOK()
{
    // Brings the list's selection into m_selected; if the exchange fails, the dialog stays open.
    if (!UpdateData(TRUE))
        return;
    // The list position serves as the index into m_tags, so both must have the same order. With
    // nothing selected (-1) m_chosen stays empty, and holeAttributCommand then stores nothing.
    if (m_selected >= 0 && m_selected < static_cast<int>(m_tags.size()))
        m_chosen = m_tags[static_cast<std::size_t>(m_selected)];
    CDialogExt::OnOK();
}

void numerierenCommand()
{
    // The rule is read afresh for each command, so a tag stored by HOLEATTRIBUT applies from the
    // next NUMERIEREN on.
    CNummerierung context(NumberingRule::fromSettings());
    (void)context.run();
}

void holeAttributCommand()
{
    const ObjectId picked = numberingPickBlock();
    if (picked.isNull())
        return;
    std::vector<CString>& tags = numberingTagList();
    tags.clear();
    if (ObjectPtr<host::db::BlockReference> ref(picked); ref)
        for (ObjectId id : ref->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(id); attribute)
                tags.emplace_back(attribute->tag().c_str());
    if (tags.empty()) {
        AfxMessageBox(translate("Element enthält keine Attribute!"), MB_ICONEXCLAMATION);
        return;
    }
    // The dialog takes its own copy of the tags, so clearing the shared list afterwards doesn't
    // touch it.
    CDlgAttribute dialog(tags);
    if (dialog.DoModal() == IDOK && !dialog.chosen().IsEmpty()) {
        if (TARVEXVARS* store = numberingStore())
            store->set("NUM_ATT", dialog.chosen(), 2);
        DesktopUtils::UpdateData("DlgNummerierung", FALSE);
    }
    tags.clear();
}

void holeBlocknameCommand()
{
    // The name is read; nothing further is done with it.
    if (ObjectPtr<host::db::BlockReference> ref(numberingPickBlock()); ref)
        (void)ref->blockName();
}

} // namespace plantools::drafting
