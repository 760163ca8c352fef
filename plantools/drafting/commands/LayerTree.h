// The layer manager's model: layer masks parsed, layer names split into their key parts and key
// parts composed into name patterns, and the tree of key parts whose nodes show and switch one
// state (off, frozen, locked, not plotted) of whole groups of layers.
#pragma once

#include <array>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace plantools::drafting {

// The key parts in the order storey, installation, trade, plan type, component, medium.
inline constexpr int kLayerPartCount = 6;
inline constexpr char kLayerPartLetters[kLayerPartCount + 1] = "EAGPKM";
using LayerPartValues = std::array<std::string, kLayerPartCount>;

// The index of a part letter in kLayerPartLetters; -1 for any other character.
int layerPartIndex(char letter);
// The names shown next to the slider ("Geschoss" ...) and in the overlong-key warning
// ("Ebene" ...).
const char* layerPartName(int part);
const char* layerPartWarningName(int part);

struct LayerMask {
    std::string mask;
    std::string order;                         // the distinct part letters, first occurrence first
    std::array<int, kLayerPartCount> first{};  // first position of each part in the mask, -1
    std::array<int, kLayerPartCount> width{};  // characters of each part (by part index)
    std::array<int, kLayerPartCount> widths{}; // the widths, last part of the mask first
    std::array<std::string, kLayerPartCount> names; // slider names, last part first
};

// Each part letter's first occurrence starts the part; a further occurrence of a letter already
// seen counts one character towards the part most recently started; other characters are
// literals. An empty mask gives no parts.
LayerMask parseLayerMask(const std::string& mask);

// The part values of a layer name; false, and all values empty, for a name without "_" or one
// that does not fit the mask. The mask (without "<" and ">") is laid over the name character by
// character, a "_" in a part's place being filler (the plan type keeps its first two); a name
// whose keys are shorter than their places, as the framework writes them, is split at the
// mask's literals instead.
bool decomposeLayerName(const LayerMask& mask, const std::string& name, LayerPartValues& values);

// The name pattern of part values: a value beginning with a backslash (tested storey first)
// gives the one character after it; else each part letter becomes the next character of its
// value or "?", literals stay, and trailing "?" and "_" are cut off.
std::string composeLayerPattern(const LayerMask& mask, const LayerPartValues& values);

// One value of a part as the framework lists it: the designation shown, the key in names.
struct LayerPartPair {
    std::string designation;
    std::string key;
};

struct LayerRecord {
    std::string name;
    bool off = false;
    bool frozen = false;
    bool locked = false;
    bool plottable = true;
    LayerPartValues values;
    bool decomposed = false;
    bool placed = false;
    int node = -1; // the tree node the layer hangs under
};

// The tree's images: the normal state, the switched state, mixed.
enum LayerImage : int { kImageNormal = 0, kImageSwitched = 1, kImageMixed = 2 };

struct LayerTreeNode {
    std::string text;
    int parent = -1;
    int image = kImageNormal;
    std::vector<int> children;
    std::vector<int> layers; // records hung directly under the node
};

// The functions: 0 on/off, 1 frozen/thawed, 2 locked/unlocked, 3 plotted/not plotted.
class LayerTree {
public:
    explicit LayerTree(const std::string& mask) : m_mask(parseLayerMask(mask)) {}

    const LayerMask& mask() const { return m_mask; }
    int partCount() const { return static_cast<int>(m_mask.order.size()); }
    void setPairs(int part, std::vector<LayerPartPair> pairs) { m_pairs[part] = std::move(pairs); }
    // A layer of the drawing; its part values join the values found.
    void addLayer(LayerRecord record);
    void setFunction(int function) { m_function = function; }
    int function() const { return m_function; }

    // Rebuilds the tree with the last `levels` parts of the mask as its levels.
    void build(int levels);
    // A click on a node's picture: normal and mixed turn switched, switched turns normal; the
    // nodes below follow, the nodes above show what their children show.
    void click(int node);
    // Whether the layer is in the switched state of the function.
    bool isSwitched(const LayerRecord& layer) const;

    const std::vector<LayerTreeNode>& nodes() const { return m_nodes; }
    const std::vector<LayerRecord>& layers() const { return m_layers; }
    std::vector<LayerRecord>& layers() { return m_layers; }
    // The parts whose framework keys were longer than their place: letter index and key.
    const std::vector<std::pair<int, std::string>>& overlongKeys() const { return m_overlong; }
    // The node of a path of node texts joined by "\\"; -1 when there is none.
    int findNode(const std::string& path) const;
    // The warning naming the overlong keys; empty when there are none.
    std::string overlongWarning() const;

private:
    struct Walk;
    void walk(Walk& w, int depth);
    void attachMatching(Walk& w, int depth, const std::string& pattern, bool upperOnly);
    int ensurePath(Walk& w, int depth);
    int addNode(const std::string& text, int parent);
    int imageOfLayers(const std::vector<int>& layers) const;
    int combinedImage(int node) const;
    static std::string levelKey(const std::vector<int>& levels, const LayerPartValues& values,
                                bool upperOnly);

    LayerMask m_mask;
    std::array<std::vector<LayerPartPair>, kLayerPartCount> m_pairs;
    std::array<std::unordered_set<std::string>, kLayerPartCount> m_found; // upper case
    std::vector<LayerRecord> m_layers;
    std::vector<LayerTreeNode> m_nodes;
    std::vector<std::pair<int, std::string>> m_overlong;
    int m_function = 0;
};

} // namespace plantools::drafting
