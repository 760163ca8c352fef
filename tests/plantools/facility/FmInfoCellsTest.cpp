// Information cells: descriptors matched to block names, cells attached, kept, replaced, erased.
#include "plantools/facility/CDlgObjektInfo.h"
#include "tests/plantools/facility/FmFixture.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/SymbolTable.h"

#include <map>

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
namespace fm = plantools::facility;

// An empty cells list gives a descriptor that can still be matched by name, which is all the
// matching test needs.
std::unique_ptr<fm::CObjDescriptor>
infoDescriptor(const char* name, std::vector<std::pair<const char*, const char*>> cells)
{
    auto made = std::make_unique<fm::CObjDescriptor>();
    made->name = name;
    for (const auto& [tag, value] : cells) {
        made->attributes.push_back(std::make_unique<fm::CAttDescriptor>());
        made->attributes.back()->tag = tag;
        made->attributes.back()->value = value;
    }
    return made;
}

class FmInfoCellsTest : public FmFolderTest {
protected:
    // The block is defined only when the drawing does not have it yet, so repeated calls for HK_22
    // add further references to one definition.
    ObjectId insert(const char* block, const Point3d& at = Point3d(100, 200, 0))
    {
        ObjectId def = getBlockDefId(block);
        if (def.isNull())
            def = BlockDefEinfuegen(new host::db::BlockTableRecord(block));
        ObjectPtr<host::db::BlockTableRecord> space(m_drawing.database.modelSpaceId(),
                                                    OpenMode::ForWrite);
        return *space->appendEntity(std::make_unique<host::db::BlockReference>(at, def));
    }
    // An attribute of the reference on the layer (made when missing).
    void addAttribute(ObjectId reference, const char* tag, const char* text, const char* layer)
    {
        // The layer is made before the attribute is put on it. The result of setLayer is dropped
        // below, so a missing layer would go unnoticed here.
        if (m_drawing.database.findLayer(layer).isNull()) {
            ObjectPtr<host::db::SymbolTable> layers(m_drawing.database.layerTableId(),
                                                    OpenMode::ForWrite);
            (void)layers->add(std::make_unique<host::db::LayerTableRecord>(layer));
        }
        auto attribute = std::make_unique<host::db::Attribute>(Point3d(), text, tag);
        (void)attribute->setLayer(std::string_view(layer));
        ObjectPtr<host::db::BlockReference> ref(reference, OpenMode::ForWrite);
        (void)ref->appendAttribute(std::move(attribute));
    }
    // A copy of the values, so the tests can check them after the attributes are closed again.
    struct Cell {
        std::string text;
        std::string layer;
        bool invisible = false;
        bool visible = true;
        Point3d at;
    };
    // Tag -> cells of that tag, in order.
    static std::multimap<std::string, Cell> cellsOf(ObjectId reference)
    {
        // A multimap, because the tests have to see a second cell with the same tag; a plain map
        // would hide it. Erased attributes are left out below, so an erased cell counts as gone.
        std::multimap<std::string, Cell> cells;
        ObjectPtr<host::db::BlockReference> ref(reference);
        for (ObjectId id : ref->attributeIds()) {
            ObjectPtr<host::db::Attribute> a(id);
            if (a && !a->isErased())
                cells.emplace(a->tag(), Cell{a->textString(), a->layer(), a->isInvisible(),
                                             a->isVisible(), a->position()});
        }
        return cells;
    }
};

TEST_F(FmInfoCellsTest, DescriptorsMatchByPatternOrCaseAndTheFirstWins)
{
    fm::CObjDescriptors list;
    list.push_back(infoDescriptor("HK_*", {}));
    list.push_back(infoDescriptor("hk_22", {}));
    list.push_back(infoDescriptor("Ventil", {}));
    list.push_back(infoDescriptor("V?ntil", {}));
    // Descriptors 0 and 1 both fit HK_22, and 2 and 3 both fit VENTIL; the earlier one in the list
    // must be returned. Vintil fits only the pattern V?ntil at index 3.
    const struct {
        const char* block;
        int expected; // index in the list, -1 for none
    } cases[] = {
        {"HK_22", 0},  {"HK_10", 0},  {"hk_33", 0}, // the pattern is met ignoring case
        {"VENTIL", 2}, {"Vintil", 3}, {"Pumpe", -1},
    };
    for (const auto& c : cases) {
        const fm::CObjDescriptor* found = fm::fmFindDescriptor(list, c.block);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : list[c.expected].get()) << c.block;
    }
}

TEST_F(FmInfoCellsTest, CellsAreAttachedInvisibleOnTheirLayerAtTheInsertionPoint)
{
    const ObjectId hk = insert("HK_22", Point3d(500, 600, 0));
    const ObjectId pump = insert("Pumpe");
    fm::CObjDescriptors list;
    list.push_back(infoDescriptor("HK_*", {{"INV", "H-1"}, {"RAUM", "1.01"}}));
    // The result counts block references, not cells: two cells go to one reference, which gives 1.
    // Pumpe fits no descriptor and is not counted.
    EXPECT_EQ(fm::fmAttachInfoCells(list, 0, 0), 1);
    const auto cells = cellsOf(hk);
    ASSERT_EQ(cells.size(), 2u);
    for (const auto& [tag, cell] : cells) {
        EXPECT_EQ(cell.layer, "FM_ATTS") << tag;
        EXPECT_TRUE(cell.invisible) << tag;
        EXPECT_FALSE(cell.visible) << tag;
        EXPECT_EQ(cell.at, Point3d(500, 600, 0)) << tag;
    }
    EXPECT_EQ(cells.find("INV")->second.text, "H-1");
    EXPECT_EQ(cells.find("RAUM")->second.text, "1.01");
    EXPECT_TRUE(cellsOf(pump).empty());
    // The test never makes this layer, so attaching has to create it on first use.
    EXPECT_FALSE(m_drawing.database.findLayer("FM_ATTS").isNull());
}

TEST_F(FmInfoCellsTest, ReplaceAndUnlistedModesDecideOverExistingCells)
{
    // Mode 0 acts, mode 1 spares: replaceMode 0 gives an existing cell the value neu, unlistedMode
    // 0 erases cells the descriptor does not name. The two are independent, so all four
    // combinations are listed.
    const struct {
        int replaceMode;
        int unlistedMode;
        const char* inv; // the INV cell afterwards
        bool oldKept;    // the unlisted cell ALT afterwards
    } cases[] = {
        {0, 0, "neu", false},
        {0, 1, "neu", true},
        {1, 0, "alt", false}, // "nicht ersetzen" keeps the value; the block still counts
        {1, 1, "alt", true},  // "beibehalten" keeps the unlisted cell
    };
    for (const auto& c : cases) {
        const ObjectId hk = insert("HK_22");
        // The tag is lower case while the descriptor says INV: cells are matched ignoring case, or
        // a second cell would appear.
        addAttribute(hk, "inv", "alt", "FM_ATTS");
        addAttribute(hk, "ALT", "weg?", "FM_ATTS");
        fm::CObjDescriptors list;
        list.push_back(infoDescriptor("HK_22", {{"INV", "neu"}}));
        // The references of earlier rounds are still in the drawing and match as well, so more
        // than one may be counted; only a lower bound holds for every round.
        EXPECT_GE(fm::fmAttachInfoCells(list, c.replaceMode, c.unlistedMode), 1);
        const auto cells = cellsOf(hk);
        // A replaced cell takes the descriptor's tag, a kept one keeps its own; never two.
        const char* tag = c.replaceMode == 0 ? "INV" : "inv";
        ASSERT_EQ(cells.count(tag), 1u) << c.replaceMode << c.unlistedMode;
        EXPECT_EQ(cells.count("INV") + cells.count("inv"), 1u);
        EXPECT_EQ(cells.find(tag)->second.text, c.inv) << c.replaceMode << c.unlistedMode;
        EXPECT_EQ(cells.count("ALT"), c.oldKept ? 1u : 0u) << c.replaceMode << c.unlistedMode;
        EXPECT_EQ(cells.count("INV") + cells.count("inv"), 1u) << "no second cell of the tag";
    }
}

TEST_F(FmInfoCellsTest, AnAttributeOnAnotherLayerIsNoCell)
{
    const ObjectId hk = insert("HK_22");
    addAttribute(hk, "INV", "Typenschild", "0");
    fm::CObjDescriptors list;
    list.push_back(infoDescriptor("HK_22", {{"INV", "H-7"}}));
    // replaceMode 1 would keep an existing INV cell and add nothing. The attribute on layer 0 has
    // the same tag but does not stand in the way, so a cell is added beside it.
    EXPECT_EQ(fm::fmAttachInfoCells(list, 1, 0), 1);
    const auto cells = cellsOf(hk);
    ASSERT_EQ(cells.count("INV"), 2u);
    std::map<std::string, std::string> byLayer;
    // The values are sorted by layer since both entries share the tag and their order is not what
    // is tested.
    for (auto [it, end] = cells.equal_range("INV"); it != end; ++it)
        byLayer[it->second.layer] = it->second.text;
    EXPECT_EQ(byLayer["0"], "Typenschild");
    EXPECT_EQ(byLayer["FM_ATTS"], "H-7");
}

TEST_F(FmInfoCellsTest, ErasingTakesOnlyTheCells)
{
    const ObjectId hk = insert("HK_22");
    addAttribute(hk, "INV", "H-1", "FM_ATTS");
    addAttribute(hk, "TYP", "22", "0");
    // The layer decides, not the tag: INV on FM_ATTS is erased, TYP on layer 0 stays.
    EXPECT_EQ(fm::fmEraseInfoCells({hk}), 1);
    const auto cells = cellsOf(hk);
    EXPECT_EQ(cells.count("INV"), 0u);
    EXPECT_EQ(cells.count("TYP"), 1u);
}

} // namespace
