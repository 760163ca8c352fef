// The saw list: selection, profile pieces, the rail optimiser and the two listings.
#include "bathsuite/outputs/SawList.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/outputs/PositionNumbers.h"
#include "bathsuite/walls/CInstwand.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace bathsuite::outputs {

using host::db::ObjectId;

namespace {

// The rails' rests as a tree of maxima, so that the first rail that takes a piece is found in
// log n steps. A rail's room is the longest piece it still takes.
class SawRailRests {
public:
    // The tree is laid out as a heap in one array: the root is node 1, the children of n are 2n
    // and 2n + 1, and rail r is leaf m_leaves + r. The leaf count is rounded up to a power of two
    // so that all leaves lie on one level; a capacity of 5 gives 8 leaves and 16 entries.
    explicit SawRailRests(std::size_t capacity)
    {
        while (m_leaves < capacity)
            m_leaves *= 2;
        // INT_MIN marks a rail not opened yet: no piece length is that small, so the search cannot
        // land on it.
        m_tree.assign(2 * m_leaves, INT_MIN);
    }
    // The first rail whose room is at least the length; -1 when none is.
    int firstFitting(int length) const
    {
        // The root holds the largest room of all rails. Testing it first guarantees that the
        // descent below ends on a rail that really takes the piece.
        if (m_tree[1] < length)
            return -1;
        std::size_t node = 1;
        // Going left whenever the left half has enough room yields the lowest rail index. When the
        // left half has not, the right one must, because the parent is the maximum of both. With
        // rooms 10, 50, 70 and a length of 40 the result is rail 1, not the roomier rail 2.
        while (node < m_leaves)
            node = m_tree[2 * node] >= length ? 2 * node : 2 * node + 1;
        return static_cast<int>(node - m_leaves);
    }
    // The rail index must be below the capacity given to the constructor; it is not checked here.
    void setRoom(std::size_t rail, int room)
    {
        std::size_t node = rail + m_leaves;
        m_tree[node] = room;
        // A room usually shrinks, so each ancestor is recomputed from both children instead of
        // being raised to the new value. The loop ends when the root's index 1 is halved to 0.
        for (node /= 2; node >= 1; node /= 2)
            m_tree[node] = std::max(m_tree[2 * node], m_tree[2 * node + 1]);
    }

private:
    std::size_t m_leaves = 1;
    std::vector<int> m_tree;
};

// The handle that the wall's elements carry in their link record.
CString sawElementLinkOf(walls::CInstwand& wall)
{
    // The first text item with code 1005, the extended data code for a handle, wins. Without one
    // the handle of the wall's own body serves as the link.
    for (const cadkitdb::ResbufItem& item : wall.partsXData.Items())
        if (item.code == 1005)
            if (const auto* text = std::get_if<std::string>(&item.value))
                return CString(text->c_str());
    return handleStringFromObjId(wall.bodyId);
}

void sawExtendToWholeWalls(std::vector<ObjectId>& selection)
{
    bool answered = false;
    // "_X" searches the whole drawing without asking the user. The outcome flag is not looked at,
    // since a search without a result leaves the list empty and nothing is added.
    std::vector<ObjectId> gathered =
        wallOutputSelection("_X", host::db::acutBuildList(host::db::RTDXF0, "INSERT", 0), answered);
    // Each gathered reference's link, read once; the references of one wall found by its link,
    // so that many walls do not each walk the whole drawing.
    std::unordered_map<std::string, std::vector<std::size_t>> byLink;
    for (std::size_t i = 0; i < gathered.size(); ++i) {
        CString link;
        int mark = 0;
        walls::partRecordOf(gathered[i], link, mark);
        byLink[link.str()].push_back(i);
    }
    // Seeded with the present selection, so that a reference picked by the user is not appended a
    // second time.
    std::unordered_set<ObjectId> chosen(selection.begin(), selection.end());
    std::unordered_set<ObjectId> handledBodies;
    // The loop runs over a copy because the selection grows inside it, and push_back may move its
    // storage.
    const std::vector<ObjectId> picked = selection;
    for (const ObjectId id : picked) {
        std::unique_ptr<walls::CInstwand> wall = walls::getInstwandFromEntity(id, true, 0);
        // Several picked profiles may belong to one wall; its body id lets the wall be extended
        // only for the first of them.
        if (!wall || !handledBodies.insert(wall->bodyId).second)
            continue;
        const CString link = sawElementLinkOf(*wall);
        // An empty link identifies no wall. Looking it up would fetch whatever references were
        // filed above under an empty link.
        if (link.IsEmpty())
            continue;
        const auto found = byLink.find(link.str());
        if (found == byLink.end())
            continue;
        for (const std::size_t i : found->second)
            if (chosen.insert(gathered[i]).second)
                selection.push_back(gathered[i]);
    }
}

} // namespace

// Takes ownership of the filter: it is released on success and on failure alike, so a caller must
// build a new one for each call.
std::vector<ObjectId> wallOutputSelection(const char* mode, host::db::resbuf* filter,
                                          bool& answered, int* status)
{
    std::vector<ObjectId> ids;
    host::db::ads_name ss{};
    const int result = host::editor::acedSSGet(mode, nullptr, nullptr, filter, ss);
    if (status != nullptr)
        *status = result;
    answered = result == host::db::RTNORM;
    host::db::acutRelRb(filter);
    // Nothing was selected, so there is no selection set to release on this path.
    if (!answered)
        return ids;
    int length = 0;
    host::editor::acedSSLength(ss, &length);
    // A negative length would turn into a huge size when cast, hence the lower bound of 0.
    ids.reserve(static_cast<std::size_t>(std::max(length, 0)));
    for (int i = 0; i < length; ++i) {
        host::db::ads_name name{};
        ObjectId id;
        // An entry whose name or object id cannot be obtained is skipped, so the result may be
        // shorter than the set; the order is kept.
        if (host::editor::acedSSName(ss, i, name) == host::db::RTNORM &&
            host::db::acdbGetObjectId(id, name) == 0)
            ids.push_back(id);
    }
    // The host keeps a selection set until it is freed and allows only a limited number at once.
    host::editor::acedSSFree(ss);
    return ids;
}

// The public members order and lengths serve as work space. They are emptied on success but stay
// filled when a piece is too long.
bool CMinStabVerschnitt::optimize(const std::vector<unsigned>& input,
                                  std::vector<std::vector<unsigned>>& rails)
{
    m_tooLong = -1;
    count = static_cast<int>(input.size());
    order.resize(input.size());
    std::iota(order.begin(), order.end(), 1u);
    // Longest first; equal lengths keep their input order.
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return input[a - 1] > input[b - 1]; });
    lengths.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        lengths[i] = input[order[i] - 1];
    if (order.empty())
        return false;
    // After sorting, the first length is the largest, so one test covers all pieces. It compares
    // unsigned values before the casts to int below, which therefore stay within 5000. A piece of
    // exactly 5000 passes.
    if (lengths.front() > kRailLength) {
        m_tooLong = static_cast<int>(order.front()) - 1;
        return false;
    }

    // A rail holding `sum` takes a piece while sum + allowance + length < 5000: its room is
    // 4999 - allowance - sum.
    const int limit = static_cast<int>(kRailLength) - 1 - cutAllowance;
    // In the worst case each piece opens a rail of its own, so the number of pieces is enough
    // capacity.
    SawRailRests rests(order.size());
    std::vector<std::vector<unsigned>> made;
    std::vector<int> sums;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int length = static_cast<int>(lengths[i]);
        int rail = rests.firstFitting(length);
        // A new rail takes its first piece without a room test and without an allowance. That is
        // how a piece of 5000 gets placed, although the room formula never exceeds 4998.
        if (rail < 0) {
            rail = static_cast<int>(made.size());
            made.emplace_back();
            sums.push_back(length);
        } else {
            sums[static_cast<std::size_t>(rail)] += cutAllowance + length;
        }
        made[static_cast<std::size_t>(rail)].push_back(order[i]);
        // With the default allowance of 1 a rail holding 3000 has room 4998 - 3000 = 1998: a piece
        // of 1998 brings it to 4999, one of 1999 would reach 5000 and is refused. A nearly full
        // rail gets a negative room, which not even a length of 0 fits.
        rests.setRoom(static_cast<std::size_t>(rail), limit - sums[static_cast<std::size_t>(rail)]);
    }
    // Every piece is placed.
    order.clear();
    lengths.clear();
    rails.insert(rails.end(), std::make_move_iterator(made.begin()),
                 std::make_move_iterator(made.end()));
    return true;
}

bool CMinStabVerschnitt::calculate(const std::vector<tStabStueck>& pieces,
                                   std::vector<t5mStab>& rails)
{
    std::vector<unsigned> input;
    input.reserve(pieces.size());
    // The lengths go in the order of the pieces, so both the 1-based numbers that come back and
    // the index of a too long piece refer to this same list.
    for (const tStabStueck& piece : pieces)
        input.push_back(piece.length);
    std::vector<std::vector<unsigned>> numbers;
    if (!optimize(input, numbers))
        return false;
    rails.reserve(rails.size() + numbers.size());
    for (const std::vector<unsigned>& list : numbers) {
        t5mStab rail;
        rail.pieces.reserve(list.size());
        for (const unsigned number : list)
            rail.pieces.push_back(pieces[number - 1]);
        rails.push_back(std::move(rail));
    }
    return true;
}

bool selectWallElements(std::vector<ObjectId>& selection)
{
    return selectWallElements(selection,
                              host::db::acutBuildList(host::db::RTDXF0, "INSERT", -4, "<OR", 2,
                                                      "PROFIL", 2, "_PROFIL", -4, "OR>", 0));
}

bool selectWallElements(std::vector<ObjectId>& selection, host::db::resbuf* pickFilter)
{
    // A selection that was handed in is used as it is; the user is asked only when there is none.
    if (selection.empty()) {
        bool answered = false;
        selection = wallOutputSelection(nullptr, pickFilter, answered);
        if (!answered)
            return false;
    } else {
        // No pick takes place, but this function still owns the filter and has to release it.
        host::db::acutRelRb(pickFilter);
    }
    // The extension applies to given and picked selections alike. It adds block references of any
    // name, not just those the pick filter lets through.
    TARVEXVARS* store = app::vars();
    if (store != nullptr && store->getInt("STL_GANZEWAND", app::kSaveAnyLevel) != 0)
        sawExtendToWholeWalls(selection);
    return true;
}

bool collectSawPieces(tSaegeliste& list, const std::vector<ObjectId>& given)
{
    const PositionTextFormat positionText;
    // A copy, because the selection may be filled by the pick or extended to whole walls while the
    // caller's list must stay unchanged.
    std::vector<ObjectId> selection = given;
    list.pieces.clear();
    if (!selectWallElements(selection))
        return false;
    for (const ObjectId id : selection) {
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference.ok())
            continue;
        const host::db::ResultBuffer record = reference->xData(kPosNrApp);
        // The number is the third item, after the application name and the version. This test also
        // drops the references without a position record that the extension to whole walls may
        // bring in.
        if (record.size() < 3)
            continue;
        tStabStueck piece;
        piece.position = positionText(static_cast<int>(record[2].asInt()));
        // A mirrored profile has a negative X scale; its cut length is the same.
        const double length = std::trunc(std::fabs(reference->scaleFactors().sx));
        // A length beyond the rails' type, or none at all (an infinite scale times nothing),
        // counts as the longest, which no rail takes.
        piece.length =
            !(length < static_cast<double>(UINT_MAX)) ? UINT_MAX : static_cast<unsigned>(length);
        list.pieces.push_back(std::move(piece));
    }
    CMinStabVerschnitt optimiser;
    std::vector<t5mStab> rails;
    if (!optimiser.calculate(list.pieces, rails)) {
        // A negative index means that there were no pieces at all, which ends without a message.
        if (optimiser.tooLongPiece() >= 0) {
            const tStabStueck& piece =
                list.pieces[static_cast<std::size_t>(optimiser.tooLongPiece())];
            CString message;
            message.Format(app::translate("Pos.Nr. %s ist %u mm lang und passt auf keine "
                                          "5m-Schiene: es wird keine Sägeliste erstellt.")
                               .GetString(),
                           piece.position.GetString(), piece.length);
            host::editor::acutPrintf("\n%s\n", message.GetString());
        }
        // Rails from an earlier run must not remain beside the new pieces.
        list.rails.clear();
        return false;
    }
    list.rails = std::move(rails);
    return !list.rails.empty();
}

void listRailsOptimized(tSaegeliste& list)
{
    list.optimisedLines.clear();
    bool splitNote = false;
    const CString head = app::translate("5m-Schiene Nr. %i (Rest: %i mm)\n");
    const CString line = app::translate("   %ix Pos.Nr. %s: %i mm\n");
    int number = 0;
    for (const t5mStab& rail : list.rails) {
        ++number;
        long long used = 0;
        for (const tStabStueck& piece : rail.pieces)
            used += piece.length;
        // The rest counts the piece lengths only, not the cut allowances: pieces of 3000 and 900
        // leave 1100.
        const int rest = static_cast<int>(kRailLength - used);
        if (rail.pieces.empty() || rest >= static_cast<int>(kSplitRest))
            splitNote = true;
        CString entry;
        entry.Format(head.GetString(), number, rest);
        // Only neighbouring pieces with the same position text are combined. Positions 1, 1, 2, 1
        // on a rail give three lines: 2x, 1x and 1x.
        for (std::size_t i = 0; i < rail.pieces.size();) {
            std::size_t end = i + 1;
            while (end < rail.pieces.size() && rail.pieces[end].position == rail.pieces[i].position)
                ++end;
            entry.AppendFormat(line.GetString(), static_cast<int>(end - i),
                               rail.pieces[i].position.GetString(),
                               static_cast<int>(rail.pieces[i].length));
            i = end;
        }
        list.optimisedLines.push_back(entry);
    }
    list.optimisedLines.push_back(app::translate(
        "\n\nDie ermittelte Anzahl an 5m-Schienen kann im Vergleich zur Stückliste abweichen,\nda "
        "diese Sägeliste immer den Stab-Verschnitt berücksichtigt.\n"));
    if (splitNote)
        list.optimisedLines.push_back(app::translate(
            "\nEine weitere manuelle Optimierung ist evtl. noch möglich: Schienen, die an Wand, "
            "Decke oder Boden\ngeschraubt werden können in 1200mm-Stücke aufgeteilt werden. "
            "Dadurch kann sich eine bessere\nAusnutzung der 5m-Schienen ergeben."));
}

void listPiecesSorted(tSaegeliste& list)
{
    list.sortedLines.clear();
    struct Entry {
        CString position;
        int count = 0;
    };
    // Longest first; a length keeps the position text of its first piece.
    std::map<unsigned, Entry, std::greater<>> lengths;
    for (const tStabStueck& piece : list.pieces) {
        // try_emplace leaves an existing entry alone, so new entries start at 0 and the increment
        // below counts first and further pieces alike.
        auto [it, added] = lengths.try_emplace(piece.length, Entry{piece.position, 0});
        ++it->second.count;
    }
    const CString line = app::translate("%ix%sPos.Nr. %s: %i mm\n");
    for (const auto& [length, entry] : lengths) {
        // Count and padding together take four characters up to 999, which keeps the position
        // column aligned.
        const char* pad = entry.count < 10 ? "   " : entry.count < 100 ? "  " : " ";
        CString text;
        text.Format(line.GetString(), entry.count, pad, entry.position.GetString(),
                    static_cast<int>(length));
        list.sortedLines.push_back(text);
    }
}

} // namespace bathsuite::outputs
