// Tests of the layer manager's model: masks parsed, the framework's layer names split into their
// key parts, patterns composed, and the tree's states, clicks and levels.
#include "plantools/drafting/commands/LayerTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plantools::drafting;

namespace {

constexpr const char* kFrameworkMask = "<<EEE>>_<<AA>>_<<G>>_<<PP>>_<<KKKKKKKK>>_<<MMMMMM>>";

LayerPartValues values(const char* e, const char* a, const char* g, const char* p, const char* k,
                       const char* m)
{
    return {e, a, g, p, k, m};
}

// The tree over the framework's mask with two storeys, one component and two media.
LayerTree frameworkTree(const std::vector<std::pair<std::string, bool>>& layers)
{
    LayerTree tree(kFrameworkMask);
    tree.setPairs(0, {{"Erdgeschoss", "EG"}, {"Obergeschoss", "OG"}});
    tree.setPairs(1, {{"Anlage 1", "1"}});
    tree.setPairs(2, {{"Heizung", "H"}});
    tree.setPairs(3, {{"Grundriss", "GR"}});
    tree.setPairs(4, {{"Zeichnen", "ZEICHNEN"}});
    tree.setPairs(5, {{"Vorlauf", "VL"}, {"Rücklauf", "RL"}});
    for (const auto& [name, off] : layers) {
        LayerRecord record;
        record.name = name;
        record.off = off;
        tree.addLayer(record);
    }
    return tree;
}

std::string image(const LayerTree& tree, const std::string& path)
{
    const int node = tree.findNode(path);
    return node < 0 ? "missing"
                    : std::to_string(tree.nodes()[static_cast<std::size_t>(node)].image);
}

} // namespace

TEST(LayerMask, PartsWidthsAndNamesOfTheFrameworksMask)
{
    const LayerMask m = parseLayerMask(kFrameworkMask);
    EXPECT_EQ(m.order, "EAGPKM");
    EXPECT_EQ(m.width, (std::array<int, 6>{3, 2, 1, 2, 8, 6}));
    EXPECT_EQ(m.widths, (std::array<int, 6>{6, 8, 2, 1, 2, 3})) << "last part first";
    EXPECT_EQ(m.names[0], "Medium");
    EXPECT_EQ(m.names[5], "Geschoss");
    EXPECT_EQ(m.first[0], 2);
    // A letter seen before counts towards the part started last; an empty mask has no parts.
    const LayerMask mixed = parseLayerMask("EAE_M");
    EXPECT_EQ(mixed.order, "EAM");
    EXPECT_EQ(mixed.width[0], 1);
    EXPECT_EQ(mixed.width[1], 2);
    EXPECT_TRUE(parseLayerMask("").order.empty());
}

TEST(LayerMask, NamesSplitIntoTheirParts)
{
    struct Case {
        const char* mask;
        const char* name;
        bool fits;
        LayerPartValues parts;
    };
    const Case cases[] = {
        {kFrameworkMask, "EG_1_H_GR_ZEICHNEN_VL", true,
         values("EG", "1", "H", "GR", "ZEICHNEN", "VL")},
        {kFrameworkMask, "KG_12_S_GR_SYMBOLE", true, values("KG", "12", "S", "GR", "SYMBOLE", "")},
        // Keys padded to their places with "_".
        {kFrameworkMask, "EG__1__H_GR_ZEICHNEN_VL____", true,
         values("EG", "1", "H", "GR", "ZEICHNEN", "VL")},
        {"<<EEE>>_<<MMM>>", "1OG_KW", true, values("1OG", "", "", "", "", "KW")},
        // The plan type keeps its first two "_", other parts drop them.
        {"<<PPPP>>_<<M>>", "A__B_X", true, values("", "", "", "A__B", "", "X")},
        {"<<EEEE>>_<<M>>", "A__B_X", true, values("AB", "", "", "", "", "X")},
        // No "_", a storey key longer than its place, a literal that differs.
        {kFrameworkMask, "Bemassung", false, {}},
        {kFrameworkMask, "ERDG_1_H_GR_ZEICHNEN_VL", false, {}},
        {"<<EE>>-<<MM>>", "EG_VL", false, {}},
        {"", "EG_VL", false, {}},
    };
    for (const Case& c : cases) {
        LayerPartValues parts = values("x", "x", "x", "x", "x", "x");
        EXPECT_EQ(decomposeLayerName(parseLayerMask(c.mask), c.name, parts), c.fits) << c.name;
        EXPECT_EQ(parts, c.parts) << c.mask << " " << c.name;
    }
}

TEST(LayerMask, PatternsOfPartValues)
{
    struct Case {
        const char* mask;
        LayerPartValues parts;
        const char* pattern;
    };
    const Case cases[] = {
        {"EEE_AA_MMM", values("EG", "", "", "", "", ""), "EG"},
        {"EEE_AA_MMM", values("EG", "", "", "", "", "VL"), "EG?_??_VL"},
        {"<<EEE>>_<<MMM>>", values("", "", "", "", "", "VL"),
         "<<??"
         "?>>_<<VL?>>"},
        // A value beginning with a backslash stands for itself alone; the storey is tested first.
        {"EEE_MMM", values("EG", "", "", "", "", "\\X"), "X"},
        {"EEE_MMM", values("\\1", "\\2", "", "", "", ""), "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composeLayerPattern(parseLayerMask(c.mask), c.parts), c.pattern) << c.pattern;
}

TEST(LayerTreeModel, ALeafOverStoreysWithMixedStatesShowsMixedAndAClickTurnsEverythingBelow)
{
    LayerTree tree = frameworkTree({{"EG_1_H_GR_ZEICHNEN_VL", true},
                                    {"OG_1_H_GR_ZEICHNEN_VL", false},
                                    {"EG_1_H_GR_ZEICHNEN_RL", false},
                                    {"Bemassung", true}});
    tree.setFunction(0);
    // The slider at the bottom: one level, the last part of the mask.
    tree.build(1);
    EXPECT_EQ(image(tree, "Vorlauf"), "2");
    EXPECT_EQ(image(tree, "Rücklauf"), "0");
    EXPECT_EQ(image(tree, "Sonstige\\Bemassung"), "1");
    EXPECT_EQ(image(tree, "Sonstige"), "1");
    for (const LayerTreeNode& node : tree.nodes())
        EXPECT_TRUE(node.parent >= 0 || node.text == "Vorlauf" || node.text == "Rücklauf" ||
                    node.text == "Sonstige")
            << node.text;

    // All six levels: the storey at the root.
    tree.build(6);
    const std::string eg = "Erdgeschoss\\Anlage 1\\Heizung\\Grundriss\\Zeichnen";
    EXPECT_EQ(image(tree, eg + "\\Vorlauf"), "1");
    EXPECT_EQ(image(tree, eg + "\\Rücklauf"), "0");
    EXPECT_EQ(image(tree, "Erdgeschoss"), "2");
    EXPECT_EQ(image(tree, "Obergeschoss"), "0");
    // A click on the mixed storey switches it and all below; the root of the other storey
    // keeps its image.
    tree.click(tree.findNode("Erdgeschoss"));
    EXPECT_EQ(image(tree, "Erdgeschoss"), "1");
    EXPECT_EQ(image(tree, eg + "\\Rücklauf"), "1");
    EXPECT_EQ(image(tree, eg), "1");
    EXPECT_EQ(image(tree, "Obergeschoss"), "0");
    // A switched node turns normal, and its parent shows the mix of its children.
    tree.click(tree.findNode(eg + "\\Vorlauf"));
    EXPECT_EQ(image(tree, eg + "\\Vorlauf"), "0");
    EXPECT_EQ(image(tree, eg), "2");
    EXPECT_EQ(image(tree, "Erdgeschoss"), "2");
    EXPECT_TRUE(tree.overlongKeys().empty());
}

TEST(LayerTreeModel, LayersWithoutAMediumHangUnderTheirParentAndTheFunctionChoosesTheState)
{
    LayerTree tree =
        frameworkTree({{"EG_1_H_GR_ZEICHNEN", false}, {"EG_1_H_GR_ZEICHNEN_VL", false}});
    for (LayerRecord& layer : tree.layers())
        layer.frozen = layer.name == "EG_1_H_GR_ZEICHNEN";
    tree.setFunction(0);
    tree.build(2);
    const int parent = tree.findNode("Zeichnen");
    ASSERT_GE(parent, 0);
    ASSERT_EQ(tree.nodes()[static_cast<std::size_t>(parent)].layers.size(), 1u);
    EXPECT_EQ(tree.layers()[static_cast<std::size_t>(
                                tree.nodes()[static_cast<std::size_t>(parent)].layers[0])]
                  .name,
              "EG_1_H_GR_ZEICHNEN");
    EXPECT_EQ(image(tree, "Zeichnen"), "0");
    // Freezing: the same tree shows the frozen layer.
    tree.setFunction(1);
    tree.build(2);
    EXPECT_EQ(image(tree, "Zeichnen"), "2");
    EXPECT_EQ(image(tree, "Zeichnen\\Vorlauf"), "0");
}

TEST(LayerTreeModel, AKeyLongerThanItsPlaceIsNamedAndCut)
{
    LayerTree tree = frameworkTree({{"EGX_1_H_GR_ZEICHNEN_VL", false}});
    tree.setPairs(0, {{"Erdgeschoss", "EGXY"}});
    tree.build(6);
    ASSERT_EQ(tree.overlongKeys().size(), 1u);
    EXPECT_EQ(tree.overlongWarning(),
              "Zu langes Layerkürzel im Bereich Ebene (EGXY) verwendet!\n\nKorrigieren Sie bitte "
              "das Kürzel oder den Layerschlüssel,\nund bereinigen Sie ggf. die unpassenden "
              "Layer.");
    EXPECT_EQ(image(tree, "Erdgeschoss\\Anlage 1\\Heizung\\Grundriss\\Zeichnen\\Vorlauf"), "0")
        << "the cut key still finds the storey";
    tree.setPairs(5, {{"Vorlauf", "VORLAUFX"}});
    tree.build(6);
    EXPECT_NE(tree.overlongWarning().find("Bereichen Ebene (EGXY) / Medium (VORLAUFX)"),
              std::string::npos)
        << tree.overlongWarning();
}

TEST(LayerTreeModel, AnEmptyMaskListsEveryLayerUnderSonstige)
{
    LayerTree tree("");
    LayerRecord a;
    a.name = "EG_VL";
    tree.addLayer(a);
    tree.build(5);
    ASSERT_EQ(tree.nodes().size(), 2u);
    EXPECT_EQ(tree.findNode("Sonstige\\EG_VL"), 1);
}
