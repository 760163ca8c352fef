// The grouping of a strand side's symbols into trees that start at its T-pieces, which the
// generator's dialog lays a side out by.
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/SchemeGenerator/SgTypes.h"
#include "platform/basekit/ReportException.h"
#include "platform/mfc/CException.h"

#include <memory>
#include <vector>

namespace SG {
namespace {

// Turns a side's symbol array into reference trees by walking outward from the T-pieces. addTree
// picks the walks to the left and right by the T-piece's connection mode, and walk calls addTree
// for the next T-piece it meets, so the two recurse into each other. The visited flags are shared
// by the whole run: they end that recursion and keep a symbol from being taken twice. The trees
// hold array indices only, so they must be rebuilt once symbols are inserted, removed or
// reordered.
constexpr const char* kSource = "SchemeGenerator\\SgSymbolGroups";

// A caller resumes one step past last. It stays -1 when the start lies outside the array, which
// does no harm because last is read only after grew is true.
struct WalkEnd {
    bool grew = false;
    int last = -1;
};

class Grouping {
public:
    explicit Grouping(const tStrangSide& side)
        : m_side(side), m_count(side.symbols.GetSize()),
          m_visited(static_cast<std::size_t>(m_count), false)
    {
    }

    void build(CArrayEx<tSymbolGroup>& groups)
    {
        for (int i = 0; i < m_count; ++i)
            if (!visited(i) && isTee(i)) {
                groups.Add(tSymbolGroup());
                addTree(i, groups[groups.GetSize() - 1].refs);
            }
        if (!groups.IsEmpty())
            return;
        // Reached only without T-pieces, so nothing is visited yet and every symbol goes in flat;
        // an empty side gets one group without references.
        tSymbolGroup all;
        for (int i = 0; i < m_count; ++i)
            if (!visited(i))
                all.addRef(i, true);
        groups.Add(all);
    }

private:
    bool visited(int i) const { return m_visited[static_cast<std::size_t>(i)]; }
    void visit(int i) { m_visited[static_cast<std::size_t>(i)] = true; }
    bool isTee(int i) const { return m_side.symbols[i].isType(eTPeace); }
    bool inside(int i) const { return i >= 0 && i < m_count; }
    // Connection modes as seen from the right side.
    int mode(int i) const
    {
        const int stored = m_side.symbols[i].ConnMode;
        return m_side.side == 0 ? mirrorConnMode(stored) : stored;
    }

    static void add(CArrayEx<tSymbolRef>& list, int index, bool atFront)
    {
        if (atFront)
            list.InsertAt(0, tSymbolRef(index));
        else
            list.Add(tSymbolRef(index));
    }

    bool addTree(int i, CArrayEx<tSymbolRef>& list)
    {
        list.Add(tSymbolRef(i));
        // Marked before the walks, since a nested T-piece may walk back to this one and must stop
        // here.
        visit(i);
        const int afterOwn = list.GetSize();
        auto children = std::make_unique<CArrayEx<tSymbolRef>>();
        const int m = mode(i);
        if (m == 3) {
            // The near run on the left becomes the branch, and what lies past it goes in front of
            // the T-piece. With the T-piece at 2, if the first walk takes 1 and ends there, the
            // second starts at 0 and the right walk appends 3: the list reads 0, 2, 3, with 1
            // under 2.
            if (const WalkEnd left = walk(i - 1, -1, *children, false); left.grew)
                walk(left.last - 1, -1, list, true);
            walk(i + 1, 1, list, false);
        } else if (m == 5) {
            walk(i - 1, -1, list, true);
            if (const WalkEnd right = walk(i + 1, 1, *children, false); right.grew)
                walk(right.last + 1, 1, list, false);
        } else if (m_side.symbols[i].ConnMode == 4) {
            if (const WalkEnd left = walk(i - 1, -1, *children, false); left.grew)
                walk(left.last - 1, -1, list, true);
            if (const WalkEnd right = walk(i + 1, 1, *children, false); right.grew)
                walk(right.last + 1, 1, list, false);
        }
        // Walks to the left put symbols before it: its reference is looked up again.
        int own = 0;
        while (list[own].index != i)
            ++own;
        int size = list.GetSize();
        if (children->IsEmpty()) {
            // Without a branch the T-piece keeps no reference, though it stays visited; its group
            // is empty if the walks added nothing either.
            list.RemoveAt(own);
            --size;
        } else {
            list[own].children = std::move(children);
        }
        return size > afterOwn;
    }

    WalkEnd walk(int start, int step, CArrayEx<tSymbolRef>& list, bool atFront)
    {
        const int sideMode = step < 0 ? 0 : 2;
        const int opposite = mirrorConnMode(sideMode);
        const int before = list.GetSize();
        WalkEnd end;
        for (int k = start; inside(k); k += step) {
            end.last = k;
            if (visited(k))
                break;
            if (isTee(k)) {
                addTree(k, list);
                break;
            }
            const int m = mode(k);
            if (m != opposite) {
                // A symbol without a block name is left unvisited and the walk goes on past it.
                if (!m_side.symbols[k].hasBlockName())
                    continue;
                add(list, k, atFront);
                visit(k);
                if (m == sideMode || !inside(k + step))
                    break;
                continue;
            }
            // A symbol turned against the walk: a T-piece beyond the plain pieces takes over.
            int beyond = k + step;
            // The pieces skipped here are neither added nor visited, so the tree of the T-piece
            // beyond can still pick them up.
            while (inside(beyond) && !visited(beyond) && (mode(beyond) == 0 || mode(beyond) == 2) &&
                   !isTee(beyond))
                beyond += step;
            if (inside(beyond) && !visited(beyond) && isTee(beyond)) {
                end.last = beyond;
                addTree(beyond, list);
            } else {
                end.last = k - step;
            }
            break;
        }
        // Measured by list size, so a nested T-piece that dropped its own reference and added
        // nothing else does not count as growth.
        end.grew = list.GetSize() > before;
        return end;
    }

    const tStrangSide& m_side;
    int m_count;
    std::vector<bool> m_visited;
};

} // namespace

void tStrangSide::buildGroups(int /*unused1*/, int /*unused2*/, int /*unused3*/)
{
    groups.RemoveAll();
    try {
        // Groups are filled in place, so those built before an exception remain.
        Grouping(*this).build(groups);
    } catch (CSimpleException* e) {
        ReportException(e, kSource);
    }
}

} // namespace SG
