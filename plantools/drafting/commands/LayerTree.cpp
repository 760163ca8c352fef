// The layer manager's model: masks, name parts, patterns and the tree of key parts.
#include "plantools/drafting/commands/LayerTree.h"

#include "platform/host/editor/Selection.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <unordered_map>

namespace plantools::drafting {
namespace {

// Splits layer names into key parts by a mask and sorts the layers into a tree by those parts. A
// record is split once, when it is added; build then goes through the listed pairs level by level,
// skips values found in no layer and hangs the matching records under nodes made on demand.
// Records that nothing matched go under a last root node. Nodes and records refer to each other by
// index, so neither vector may be reordered between builds. Pairs, layers and function have to be
// set before build, which works out the images; afterwards click alone changes them.
constexpr int kPlanType = 3;
// Both numbers are positions in kLayerPartLetters, "EAGPKM", with P at 3 and M at 5; reordering
// the letters means changing them too.
constexpr int kMedium = 5;

// Values of parts compare without regard to case, as layer names do.
std::string upperText(const std::string& text)
{
    std::string upper = text;
    // std::toupper is undefined for negative values other than EOF, hence the detour through
    // unsigned char.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Layer names carry no markers, so these must go before mask and name are laid side by side;
// otherwise everything after one would be compared out of place.
std::string withoutMarkers(const std::string& mask)
{
    std::string out;
    for (char c : mask)
        if (c != '<' && c != '>')
            out += c;
    return out;
}

// A character of a name in a part's place: "_" fills the place, except the first two of the
// plan type.
void appendPartCharacter(LayerPartValues& values, int part, char c, int& planUnderscores)
{
    if (c != '_') {
        values[part] += c;
    } else if (part == kPlanType && planUnderscores < 2) {
        // The counter belongs to the whole name: a plan type place holding "A___" gives "A__", the
        // third underscore being filler.
        values[part] += c;
        ++planUnderscores;
    }
}

// Only the common length is compared: a shorter name leaves later parts empty, and characters past
// the mask are ignored. With mask "EE_GG", "01_HZ" gives E "01" and G "HZ", while "1_HZ" fails
// because H stands where the mask has "_". A failure can leave values half filled.
bool decomposeByPlaces(const std::string& mask, const std::string& name, LayerPartValues& values)
{
    int planUnderscores = 0;
    const std::size_t n = std::min(mask.size(), name.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int part = layerPartIndex(mask[i]);
        if (part >= 0)
            appendPartCharacter(values, part, name[i], planUnderscores);
        else if (name[i] != mask[i])
            return false;
    }
    return true;
}

// The mask in runs: a part letter repeated, or literal text.
struct MaskRun {
    int part = -1;
    int width = 0;
    std::string text;
};

std::vector<MaskRun> maskRuns(const std::string& mask)
{
    std::vector<MaskRun> runs;
    for (char c : mask) {
        const int part = layerPartIndex(c);
        // Neighbouring literals all have part -1 and join one run, so they are searched for as a
        // whole: "EE_-GG" becomes E of width 2, "_-", G of width 2.
        if (!runs.empty() && runs.back().part == part && (part >= 0 || runs.back().part < 0)) {
            ++runs.back().width;
            if (part < 0)
                runs.back().text += c;
            continue;
        }
        runs.push_back({part, 1, part < 0 ? std::string(1, c) : std::string()});
    }
    return runs;
}

// Keys shorter than their places: each part runs up to the literal after it.
bool decomposeBySeparators(const std::string& mask, const std::string& name,
                           LayerPartValues& values)
{
    // With mask "EE_GG", "1_HZ" fits here: E runs up to the "_" and becomes "1", the literal is
    // stepped over, and G takes the rest, "HZ".
    const std::vector<MaskRun> runs = maskRuns(mask);
    std::size_t j = 0;
    int planUnderscores = 0;
    for (std::size_t k = 0; k < runs.size() && j < name.size(); ++k) {
        const MaskRun& run = runs[k];
        if (run.part < 0) {
            // A name that breaks off inside a literal of several characters fails here as well,
            // because compare then sees a shorter text.
            if (name.compare(j, run.text.size(), run.text) != 0)
                return false;
            j += run.text.size();
            continue;
        }
        const bool literalNext = k + 1 < runs.size() && runs[k + 1].part < 0;
        // The first occurrence of the literal ends the value, so a value is empty when the literal
        // follows at once.
        std::size_t end = literalNext ? name.find(runs[k + 1].text, j) : std::string::npos;
        // Without a literal between two parts, the width alone tells where the first one ends.
        if (!literalNext && k + 1 < runs.size())
            end = j + static_cast<std::size_t>(run.width);
        // A literal not found, or a width reaching past the end, gives this part the rest of the
        // name, still subject to the width test.
        if (end == std::string::npos || end > name.size())
            end = name.size();
        if (end - j > static_cast<std::size_t>(run.width))
            return false;
        for (std::size_t i = j; i < end; ++i)
            appendPartCharacter(values, run.part, name[i], planUnderscores);
        j = end;
    }
    // Characters left over after the last run mean a misfit here. A name that ends early is
    // accepted, its remaining parts empty.
    return j >= name.size();
}

} // namespace

int layerPartIndex(char letter)
{
    // The bound leaves out the array's closing zero. Case counts, so a lower-case "e" in a mask is
    // a literal.
    for (int i = 0; i < kLayerPartCount; ++i)
        if (kLayerPartLetters[i] == letter)
            return i;
    return -1;
}

// An index out of range, such as the -1 of layerPartIndex, gives an empty text and not a null
// pointer, so the result can go straight into a string.
const char* layerPartName(int part)
{
    static const char* const kNames[kLayerPartCount] = {"Geschoss", "Anlage",     "Gewerk",
                                                        "Planart",  "Komponente", "Medium"};
    return part >= 0 && part < kLayerPartCount ? kNames[part] : "";
}

const char* layerPartWarningName(int part)
{
    static const char* const kNames[kLayerPartCount] = {"Ebene",   "Anlage",     "Gewerk",
                                                        "Planart", "Komponente", "Medium"};
    return part >= 0 && part < kLayerPartCount ? kNames[part] : "";
}

LayerMask parseLayerMask(const std::string& mask)
{
    LayerMask m;
    m.mask = mask;
    // 0 is a valid position, so -1 has to mark the parts not seen yet; the scan below tests for
    // it.
    m.first.fill(-1);
    int current = -1;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const int part = layerPartIndex(mask[i]);
        if (part < 0)
            continue;
        if (m.first[part] < 0) {
            m.first[part] = static_cast<int>(i);
            m.order += mask[i];
            m.width[part] = 1;
            current = part;
        } else if (current >= 0) {
            ++m.width[current];
        }
    }
    // For "EE_GG_PPP" the order is "EGP", so widths starts 3, 2, 2 and names runs from "Planart"
    // to "Geschoss". Entries beyond the number of parts stay 0 and empty.
    const int n = static_cast<int>(m.order.size());
    for (int i = 0; i < n; ++i) {
        const int part = layerPartIndex(m.order[static_cast<std::size_t>(n - 1 - i)]);
        m.widths[static_cast<std::size_t>(i)] = m.width[part];
        m.names[static_cast<std::size_t>(i)] = layerPartName(part);
    }
    return m;
}

bool decomposeLayerName(const LayerMask& mask, const std::string& name, LayerPartValues& values)
{
    values = {};
    if (name.find('_') == std::string::npos || mask.order.empty())
        return false;
    // Reading by places comes first because only it understands padding: with "EE_GG", "1__HZ"
    // gives E "1" and G "HZ", whereas the split at literals would find "_HZ", too long for G.
    const std::string places = withoutMarkers(mask.mask);
    if (decomposeByPlaces(places, name, values))
        return true;
    // The failed pass may have left characters behind, and the next one appends to the values.
    values = {};
    if (decomposeBySeparators(places, name, values))
        return true;
    values = {};
    return false;
}

std::string composeLayerPattern(const LayerMask& mask, const LayerPartValues& values)
{
    for (const std::string& value : values)
        if (!value.empty() && value.front() == '\\')
            return value.substr(1, 1);
    // Counts the characters used of each value, so a part whose letters stand apart in the mask
    // continues where it stopped.
    std::array<std::size_t, kLayerPartCount> used{};
    std::string out;
    for (char c : mask.mask) {
        const int part = layerPartIndex(c);
        if (part < 0) {
            out += c;
            continue;
        }
        const std::string& value = values[static_cast<std::size_t>(part)];
        std::size_t& k = used[static_cast<std::size_t>(part)];
        out += k < value.size() ? value[k++] : '?';
    }
    while (!out.empty() && (out.back() == '?' || out.back() == '_'))
        out.pop_back();
    return out;
}

void LayerTree::addLayer(LayerRecord record)
{
    record.decomposed = decomposeLayerName(m_mask, record.name, record.values);
    for (int part = 0; part < kLayerPartCount; ++part) {
        const std::string& value = record.values[static_cast<std::size_t>(part)];
        // walk passes over pairs whose key is not in this set, so a layer added after build shows
        // up only at the next one.
        if (!value.empty())
            m_found[static_cast<std::size_t>(part)].insert(upperText(value));
    }
    m_layers.push_back(std::move(record));
}

// Any function other than 0 to 2 tests plotting. Images keep the answer for the function set at
// build time, so a changed function needs a new build to show.
bool LayerTree::isSwitched(const LayerRecord& layer) const
{
    switch (m_function) {
    case 0:
        return layer.off;
    case 1:
        return layer.frozen;
    case 2:
        return layer.locked;
    default:
        return !layer.plottable;
    }
}

struct LayerTree::Walk {
    std::vector<int> levels; // part indexes, root level first
    // Indexed by part, not by level; parts outside the levels stay empty and match any value in
    // the patterns.
    LayerPartValues keys;
    std::vector<std::string> designations;
    // One node index per level of the current path, -1 while that node is not made.
    std::vector<int> pathNodes;
    // The records split by the mask by the key of their values at the levels, and by the key
    // of the upper levels for those without a value of the leaf part and without a medium; the
    // others are found by the patterns alone.
    std::unordered_map<std::string, std::vector<int>> byLeaf;
    std::unordered_map<std::string, std::vector<int>> byParent;
    std::vector<int> undecomposed;
};

// Appending may move the nodes in memory, so references into m_nodes do not outlive this call,
// while indexes do. The parent must exist already, which gives every child a higher index than its
// parent.
int LayerTree::addNode(const std::string& text, int parent)
{
    LayerTreeNode node;
    node.text = text;
    node.parent = parent;
    m_nodes.push_back(std::move(node));
    const int index = static_cast<int>(m_nodes.size()) - 1;
    if (parent >= 0)
        m_nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

// Runs from the root down, since a new node needs its parent's index. Nodes already made for the
// path are reused, and a path without matching layers never gets any.
int LayerTree::ensurePath(Walk& w, int depth)
{
    for (int d = 0; d <= depth; ++d) {
        int& node = w.pathNodes[static_cast<std::size_t>(d)];
        if (node < 0)
            node = addNode(w.designations[static_cast<std::size_t>(d)],
                           d == 0 ? -1 : w.pathNodes[static_cast<std::size_t>(d - 1)]);
    }
    return w.pathNodes[static_cast<std::size_t>(depth)];
}

int LayerTree::imageOfLayers(const std::vector<int>& layers) const
{
    bool normal = false;
    bool switched = false;
    for (int i : layers)
        (isSwitched(m_layers[static_cast<std::size_t>(i)]) ? switched : normal) = true;
    return switched && normal ? kImageMixed : switched ? kImageSwitched : kImageNormal;
}

// What a node's direct children show, with the states of its own layers; a node with neither
// keeps its image.
int LayerTree::combinedImage(int index) const
{
    const LayerTreeNode& node = m_nodes[static_cast<std::size_t>(index)];
    bool normal = false;
    bool switched = false;
    for (int child : node.children) {
        const int image = m_nodes[static_cast<std::size_t>(child)].image;
        if (image == kImageMixed)
            return kImageMixed;
        (image == kImageSwitched ? switched : normal) = true;
    }
    for (int layer : node.layers)
        (isSwitched(m_layers[static_cast<std::size_t>(layer)]) ? switched : normal) = true;
    if (!normal && !switched)
        return node.image;
    return switched && normal ? kImageMixed : switched ? kImageSwitched : kImageNormal;
}

// The key of a record's (or a walk's) values at the levels, the leaf left out for a parent.
std::string LayerTree::levelKey(const std::vector<int>& levels, const LayerPartValues& values,
                                bool upperOnly)
{
    // The separator keeps values apart: "A", "BC" and "AB", "C" would otherwise give the same key.
    std::string key;
    for (std::size_t d = 0; d + (upperOnly ? 1 : 0) < levels.size(); ++d) {
        for (char c : values[static_cast<std::size_t>(levels[d])])
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        key += '\x1f';
    }
    return key;
}

// Hangs the layers not yet placed that carry the walk's keys, or whose names (not split by the
// mask) match the pattern, under the node of the walk's path at that depth, made where missing.
void LayerTree::attachMatching(Walk& w, int depth, const std::string& pattern, bool upperOnly)
{
    // Records already placed are skipped, so of two pairs with the same key the first one listed
    // gets the layers.
    std::vector<int> matched;
    const auto& index = upperOnly ? w.byParent : w.byLeaf;
    if (auto it = index.find(levelKey(w.levels, w.keys, upperOnly)); it != index.end())
        for (int i : it->second)
            if (!m_layers[static_cast<std::size_t>(i)].placed)
                matched.push_back(i);
    for (int i : w.undecomposed) {
        const LayerRecord& layer = m_layers[static_cast<std::size_t>(i)];
        if (!layer.placed && host::editor::wcMatch(layer.name, pattern))
            matched.push_back(i);
    }
    if (matched.empty())
        return;
    // Two sources were joined above; sorting by index restores the order in which the layers were
    // added.
    std::sort(matched.begin(), matched.end());
    const int node = ensurePath(w, depth);
    for (int i : matched) {
        m_layers[static_cast<std::size_t>(i)].placed = true;
        m_layers[static_cast<std::size_t>(i)].node = node;
        m_nodes[static_cast<std::size_t>(node)].layers.push_back(i);
    }
    m_nodes[static_cast<std::size_t>(node)].image = combinedImage(node);
}

// Tries every pair of this level's part, with the upper levels' values fixed in w.keys. A leaf
// attaches its layers at once; an upper level first descends and then, directly above the leaves,
// attaches the layers that have no leaf value.
void LayerTree::walk(Walk& w, int depth)
{
    const auto level = static_cast<std::size_t>(depth);
    const auto part = static_cast<std::size_t>(w.levels[level]);
    const bool leaf = level + 1 == w.levels.size();
    const auto width = static_cast<std::size_t>(m_mask.width[part]);
    for (const LayerPartPair& pair : m_pairs[part]) {
        const std::string cut = pair.key.substr(0, width);
        // Recorded before the test for found values, so an overlong key is reported even if no
        // layer uses it. Leaf keys beginning with a backslash are exempt, as composeLayerPattern
        // reads them as a single character.
        if (pair.key.size() > width && !(leaf && !pair.key.empty() && pair.key.front() == '\\')) {
            // One key per part is enough, and the same pairs come round again for each value of
            // the level above.
            const bool known = std::any_of(m_overlong.begin(), m_overlong.end(),
                                           [&](const auto& o) { return o.first == int(part); });
            if (!known)
                m_overlong.emplace_back(static_cast<int>(part), pair.key);
        }
        // Cuts off whole branches early: without a layer carrying the value, no combination below
        // it is tried.
        if (m_found[part].count(upperText(cut)) == 0)
            continue;
        w.keys[part] = cut;
        w.designations[level] = pair.designation;
        // A new value starts a new path from this level down, while the nodes above stay in use.
        for (std::size_t d = level; d < w.pathNodes.size(); ++d)
            w.pathNodes[d] = -1;
        if (leaf) {
            std::string pattern = composeLayerPattern(m_mask, w.keys);
            for (const char* marker : {"<<", ">>"})
                for (std::size_t at = pattern.find(marker); at != std::string::npos;
                     at = pattern.find(marker))
                    pattern.erase(at, 2);
            if (!pattern.empty() && pattern.back() == '?') {
                while (!pattern.empty() && pattern.back() == '?')
                    pattern.pop_back();
                if (!pattern.empty() && pattern.back() == '_')
                    while (!pattern.empty() && (pattern.back() == '_' || pattern.back() == '?'))
                        pattern.pop_back();
                pattern += '*';
            }
            attachMatching(w, depth, pattern, false);
            continue;
        }
        walk(w, depth + 1);
        if (level + 2 != w.levels.size())
            continue;
        // The layers of this parent that carry no value of the leaf part.
        LayerPartValues keys = w.keys;
        // With mask "EE_GG_KK", E "01" and G "HZ", clearing K turns the pattern into "01_HZ". This
        // runs after the descent, so layers taken by a leaf stay there.
        keys[static_cast<std::size_t>(w.levels.back())].clear();
        keys[kMedium].clear();
        attachMatching(w, depth, composeLayerPattern(m_mask, keys), true);
    }
    w.keys[part].clear();
}

void LayerTree::build(int levels)
{
    m_nodes.clear();
    m_overlong.clear();
    for (LayerRecord& layer : m_layers) {
        layer.placed = false;
        layer.node = -1;
    }
    // With no levels, or an empty mask, the walk is skipped and all layers end up under the last
    // root node.
    const int n = std::clamp(levels, 0, partCount());
    if (n > 0) {
        Walk w;
        // With order "EGP" and two levels, the tree has G above P, and layers differing only in E
        // share a node.
        for (int i = partCount() - n; i < partCount(); ++i)
            w.levels.push_back(layerPartIndex(m_mask.order[static_cast<std::size_t>(i)]));
        w.designations.resize(w.levels.size());
        w.pathNodes.assign(w.levels.size(), -1);
        for (std::size_t i = 0; i < m_layers.size(); ++i) {
            const LayerRecord& layer = m_layers[i];
            if (!layer.decomposed) {
                w.undecomposed.push_back(static_cast<int>(i));
                continue;
            }
            w.byLeaf[levelKey(w.levels, layer.values, false)].push_back(static_cast<int>(i));
            if (layer.values[static_cast<std::size_t>(w.levels.back())].empty() &&
                layer.values[kMedium].empty())
                w.byParent[levelKey(w.levels, layer.values, true)].push_back(static_cast<int>(i));
        }
        walk(w, 0);
        // The nodes above the leaves show what their children show, computed once from the
        // bottom up (a child is made after its parent).
        for (std::size_t i = m_nodes.size(); i-- > 0;)
            if (!m_nodes[i].children.empty())
                m_nodes[i].image = combinedImage(static_cast<int>(i));
    }
    // Made even when nothing is left over; without children it keeps the normal image.
    const int others = addNode("Sonstige", -1);
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        LayerRecord& layer = m_layers[i];
        if (layer.placed)
            continue;
        const int node = addNode(layer.name, others);
        layer.node = node;
        m_nodes[static_cast<std::size_t>(node)].layers.push_back(static_cast<int>(i));
        m_nodes[static_cast<std::size_t>(node)].image =
            isSwitched(layer) ? kImageSwitched : kImageNormal;
    }
    m_nodes[static_cast<std::size_t>(others)].image = combinedImage(others);
}

// Changes images only; the flags in the layer records stay as they are. An index out of range is
// ignored.
void LayerTree::click(int node)
{
    if (node < 0 || node >= static_cast<int>(m_nodes.size()))
        return;
    const int image = m_nodes[static_cast<std::size_t>(node)].image == kImageSwitched
                          ? kImageNormal
                          : kImageSwitched;
    std::function<void(int)> set = [&](int index) {
        LayerTreeNode& n = m_nodes[static_cast<std::size_t>(index)];
        n.image = image;
        for (int child : n.children)
            set(child);
    };
    set(node);
    // Above the click only the children count: their layers follow their nodes now.
    for (int p = m_nodes[static_cast<std::size_t>(node)].parent; p >= 0;
         p = m_nodes[static_cast<std::size_t>(p)].parent) {
        const LayerTreeNode& parent = m_nodes[static_cast<std::size_t>(p)];
        // A parent with layers of its own adds the image it shows now to those of its children: if
        // it is normal and its only child turns switched, it becomes mixed, but without own layers
        // it becomes switched.
        bool normal = !parent.layers.empty() && parent.image != kImageSwitched;
        bool switched = !parent.layers.empty() && parent.image == kImageSwitched;
        bool mixed = !parent.layers.empty() && parent.image == kImageMixed;
        for (int child : parent.children) {
            const int i = m_nodes[static_cast<std::size_t>(child)].image;
            mixed = mixed || i == kImageMixed;
            (i == kImageSwitched ? switched : normal) = true;
        }
        m_nodes[static_cast<std::size_t>(p)].image = mixed || (normal && switched) ? kImageMixed
                                                     : switched                    ? kImageSwitched
                                                                                   : kImageNormal;
    }
}

// Texts must match exactly, case included. Among siblings with the same text the first one made is
// taken, with no second try if the rest of the path fails below it.
int LayerTree::findNode(const std::string& path) const
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', start)) {
        names.push_back(path.substr(start, at - start));
        start = at + 1;
    }
    names.push_back(path.substr(start));
    int parent = -1;
    for (const std::string& name : names) {
        int found = -1;
        for (std::size_t i = 0; i < m_nodes.size() && found < 0; ++i)
            if (m_nodes[i].parent == parent && m_nodes[i].text == name)
                found = static_cast<int>(i);
        if (found < 0)
            return -1;
        parent = found;
    }
    return parent;
}

// Covers only the parts that the last build walked through, for example "Ebene (ABC) / Gewerk
// (HZK)".
std::string LayerTree::overlongWarning() const
{
    if (m_overlong.empty())
        return {};
    std::string parts;
    for (const auto& [part, key] : m_overlong) {
        if (!parts.empty())
            parts += " / ";
        parts += std::string(layerPartWarningName(part)) + " (" + key + ")";
    }
    const char* format =
        m_overlong.size() == 1
            ? "Zu langes Layerkürzel im Bereich %s verwendet!\n\nKorrigieren Sie bitte das "
              "Kürzel oder den Layerschlüssel,\nund bereinigen Sie ggf. die unpassenden Layer."
            : "Zu lange Layerkürzel in den Bereichen %s verwendet!\n\nKorrigieren Sie bitte die "
              "Kürzel oder den Layerschlüssel,\nund bereinigen Sie ggf. die unpassenden Layer.";
    // The "%s" itself makes way for the parts, so this size suffices with two bytes to spare.
    std::vector<char> buffer(std::string(format).size() + parts.size() + 1);
    std::snprintf(buffer.data(), buffer.size(), format, parts.c_str());
    return buffer.data();
}

} // namespace plantools::drafting
