// The pieces of product and module insertion: mounting slots of a block, the attribute
// definitions hidden while a block is dragged, modules placed by their variant's references and
// offsets, the label text, the catalogue's mounting-height page and the variants refused.
#include "tests/bathsuite/walls/WallTestDrawing.h"
#include "tests/platform/win/TempDir.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CDlgMontageHeight.h"
#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/ComponentCommands.h"
#include "bathsuite/walls/InsertionJigs.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Checks the pieces of component insertion against small blocks and dialogs built in the test
// drawing. The fixture's helpers add a block with chosen attribute definitions and read their tags
// back, which is how the slot, hiding and restoring checks see the drawing. The placement check
// writes a one-line module drawing to a temporary folder and inserts it through the jig. The page
// and dialog checks switch the process-wide Montaro mode, which decides what is shown and allowed,
// so each saves that mode at its start and puts it back at its end.
class ComponentInsertion : public WallTestDrawing {
protected:
    ComponentInsertion() : WallTestDrawing("bathsuite_component_insertion") {}

    // What an attribute definition needs to count as a mounting slot or not: the tag gives the
    // number, the position the place, the normal the slot's direction, and a constant definition
    // is passed over.
    struct Definition {
        const char* tag;
        Point3d position;
        Vector3d normal;
        bool constant;
    };

    // A block definition with the attribute definitions and one line.
    ObjectId block(const char* name, const std::vector<Definition>& definitions)
    {
        host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        // The table takes over the new record, so from here on it is reached through its id and
        // opened again for writing before entities are appended.
        const ObjectId id = *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        host::db::ObjectPtr<host::db::BlockTableRecord> record(id, host::db::OpenMode::ForWrite);
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 0, 0)));
        // The order of the list is the order in the block; the checks that compare whole tag lists
        // depend on it.
        for (const Definition& d : definitions) {
            auto definition = std::make_unique<host::db::AttributeDefinition>();
            definition->setTag(d.tag);
            definition->setPosition(d.position);
            definition->setNormal(d.normal);
            definition->setConstant(d.constant);
            (void)record->appendEntity(std::move(definition));
        }
        return id;
    }

    // Tries to open each entity of the block as an attribute definition. The line that every test
    // block holds fails that and is skipped, so the result is the tags alone, in block order, and
    // an empty list means no definition can be reached through the block.
    std::vector<std::string> tagsOf(ObjectId blockDef)
    {
        std::vector<std::string> tags;
        host::db::ObjectPtr<host::db::BlockTableRecord> record(blockDef);
        for (ObjectId id : record->entityIds())
            if (host::db::ObjectPtr<host::db::AttributeDefinition> d(id); d)
                tags.push_back(d->tag());
        return tags;
    }
};

TEST_F(ComponentInsertion, SlotsAreSortedByNumberAndCountOncePerPlace)
{
    // Seven definitions leave three slots: NAME has no slot tag, SWP4 lies at the same place as
    // SWP1 (10, 0, 0) and gives way to it, SWP5 is constant, and swp6 is written in lower case.
    // SWP3 comes first in the block, so the expected 1, 2, 3 also shows the sorting.
    const ObjectId id = block("SLOTS", {{"SWP3", {30, 0, 0}, {0, -1, 0}, false},
                                        {"SWP1", {10, 0, 0}, {1, 0, 0}, false},
                                        {"NAME", {0, 0, 0}, {0, 0, 1}, false},
                                        {"SWP2", {20, 0, 0}, {0, 1, 0}, false},
                                        {"SWP4", {10, 0, 0}, {0, 1, 0}, false},
                                        {"SWP5", {50, 0, 0}, {0, 1, 0}, true},
                                        {"swp6", {60, 0, 0}, {0, 1, 0}, false}});
    const std::vector<MountingSlot> slots = collectMountingSlots(id);
    // Must stop the test on failure: the loop below uses the slot count to index two arrays of
    // three, and slots[2] is read after it.
    ASSERT_EQ(slots.size(), 3u);
    const int numbers[] = {1, 2, 3};
    const double xs[] = {10, 20, 30};
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i].number, numbers[i]);
        EXPECT_TRUE(slots[i].position.isEqualTo(Point3d(xs[i], 0, 0)));
    }
    // The side is the Z axis crossed with the slot's direction.
    EXPECT_TRUE(slots[2].direction.isEqualTo(Vector3d(0, -1, 0)));
    // Worked through: (0, 0, 1) x (0, -1, 0) = (1, 0, 0).
    EXPECT_TRUE(slots[2].side.isEqualTo(Vector3d(1, 0, 0)));

    // A block without slots is dragged by its origin, facing X.
    const std::vector<MountingSlot> none =
        collectMountingSlots(block("NOSLOTS", {{"NAME", {5, 5, 0}, {0, 0, 1}, false}}));
    // The fallback is one entry with number 0, which no tag in these blocks carries, so callers
    // get a usable slot instead of an empty list. Its side follows the same rule: Z x X = Y.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].number, 0);
    EXPECT_TRUE(none[0].position.isEqualTo(Point3d::kOrigin));
    EXPECT_TRUE(none[0].direction.isEqualTo(Vector3d::kXAxis));
    EXPECT_TRUE(none[0].side.isEqualTo(Vector3d::kYAxis));
}

TEST_F(ComponentInsertion, HiddenAttributeDefinitionsComeBackOnEveryPath)
{
    const ObjectId id = block("WC", {{"SWP1", {0, 0, 0}, {0, -1, 0}, false},
                                     {"BEZEICHNUNG", {0, 0, 20}, {0, 0, 1}, false}});
    const std::vector<std::string> all{"SWP1", "BEZEICHNUNG"};
    {
        // The guard hides on construction and restores in its destructor, so the inner braces
        // matter: the tags are compared only after it has gone.
        HiddenAttributeDefinitions hidden(id);
        EXPECT_TRUE(tagsOf(id).empty());
    }
    EXPECT_EQ(tagsOf(id), all);
    // A drag that throws leaves the definition whole too.
    try {
        HiddenAttributeDefinitions hidden(id);
        EXPECT_TRUE(tagsOf(id).empty());
        // Unwinding destroys the guard before the handler is entered, so the definitions must be
        // back by the time the tags are compared below.
        throw std::runtime_error("drag failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(tagsOf(id), all);
    // Restored early, the end of the guard changes nothing more.
    {
        HiddenAttributeDefinitions hidden(id);
        // The destructor still runs after this. If it put the definitions back a second time, the
        // last comparison would find extra tags.
        hidden.restore();
        EXPECT_EQ(tagsOf(id), all);
    }
    EXPECT_EQ(tagsOf(id), all);
}

TEST_F(ComponentInsertion, AFixedModuleIsPlacedByItsReferencesAndOffsetsAndLinkedOnlyToAWall)
{
    const win::test::TempDir folder;
    // The module's drawing is looked for in the 3D folder below the product's folder, under the
    // product's block name, so the names here and in the product have to match.
    std::filesystem::create_directories(folder.path() / "3D");
    {
        // The side database is needed only to write the file; it is closed before the insertion
        // reads that file.
        host::db::Database side;
        ASSERT_TRUE(side.appendToModelSpace(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0))));
        ASSERT_TRUE(host::dxf::writeDxfFile(side, folder.path() / "3D" / "MODUL.dxf").ok());
    }
    CIWProduct product;
    product.setKey("TEST");
    product.setArtNr("4711");
    product.setBlockName("MODUL");
    product.setFolder(CString((folder.path().string() + "/").c_str()));

    PlacementPlane plane;
    plane.origin = Point3d(100, 200, 0);
    // The slot's height of 500 must not show in the result. Expected are x 100 + 10, y 200 + 20
    // and z 50 + 30, with the 50 taken from the parent point.
    const Point3d slot(100, 200, 500);
    const Point3d parent(0, 0, 50);
    const struct {
        const char* name;
        int positionReference;
        bool withLink;
        bool linked;
    } rows[] = {
        {"module frame, the link given", 0, true, true},
        {"module frame, no link given", 0, false, false},
        // No wall face at the slot: no link at all, never one made from a null id.
        {"wall frame without a wall", 2, false, false},
    };
    // Module, id list and jig are new for each row, so an id or link left by one row cannot
    // satisfy the next.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CInstWandModul module;
        module.product = &product;
        module.heightSource = 0;
        module.heightReference = 1;
        module.positionReference = row.positionReference;
        // The offsets are held as text and have to come out as numbers in the position checked
        // below.
        module.offset1 = "10";
        module.offset2 = "20";
        module.offset3 = "30";
        RESBUFCLASS link;
        // Laid out as extended data: 1001 names the application the data belongs to, 1005 holds a
        // handle as text. The row decides whether the jig is given this or null.
        link.Add(1001, kAppIwEinricht);
        link.Add(1005, "1F");
        std::vector<ObjectId> ids;
        TvxModulInsert jig;
        ASSERT_TRUE(jig.insertModule(ids, module, "TEST\\4711", plane, slot, parent, CString(),
                                     row.withLink ? &link : nullptr));
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(module.insertedId, ids[0]);
        host::db::ObjectPtr<host::db::BlockReference> reference(ids[0]);
        ASSERT_TRUE(reference.ok());
        // The plane's origin at the parent's height, moved by the offsets along X, Y and Z.
        EXPECT_TRUE(reference->position().isEqualTo(Point3d(110, 220, 80)))
            << reference->position().x << "," << reference->position().y << ","
            << reference->position().z;
        // The link is looked up by application name, so an empty result means the reference
        // carries no wall link of any kind.
        EXPECT_EQ(!reference->xData(kAppIwEinricht).empty(), row.linked);
        const host::db::ResultBuffer productLink = reference->xData(kAppProduct);
        // Has to stop on failure because entries 2 and 3 are read next. They are the two halves of
        // the product key passed in, "TEST\4711" split at the backslash.
        ASSERT_EQ(productLink.size(), 4u);
        EXPECT_EQ(productLink[2].asString(), "TEST");
        EXPECT_EQ(productLink[3].asString(), "4711");
    }

    // A module whose article filter leaves the product's key out is not inserted.
    CInstWandModul filtered;
    filtered.product = &product;
    // Another article of the same catalogue, so the article number has to take part in the
    // comparison and not the catalogue key alone.
    filtered.articleFilter = {"TEST\\0815"};
    std::vector<ObjectId> ids;
    TvxModulInsert jig;
    EXPECT_FALSE(
        jig.insertModule(ids, filtered, "test\\4711", plane, slot, parent, CString(), nullptr));
    EXPECT_TRUE(ids.empty());
    // The same key in other letter case passes: the filter compares without regard to case.
    filtered.articleFilter = {"TEST\\4711"};
    EXPECT_TRUE(
        jig.insertModule(ids, filtered, "test\\4711", plane, slot, parent, CString(), nullptr));
}

TEST(ComponentLabel, AOneLineTextBreaksAfterItsFirstBlank)
{
    // The blank stays and the break mark || goes in behind it, once only, as "Wand WC weiss"
    // shows. A blank at the very start does not count, and a text that already has line breaks is
    // left alone even though "H 1120" contains a blank.
    const struct {
        const char* text;
        const char* label;
    } rows[] = {
        {"Wand WC", "Wand ||WC"}, {"Wand WC weiss", "Wand ||WC weiss"},         {" Wand", " Wand"},
        {"Wand-WC", "Wand-WC"},   {"WC:H 1120\nB 500\n", "WC:H 1120\nB 500\n"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(labelLineBreak(row.text), CString(row.label)) << row.text;
}

TEST_F(ComponentInsertion, TheHeightPageFollowsTheChosenItem)
{
    CDlgMontageHeight* page = nullptr;
    ASSERT_TRUE(createMountingHeightPage(page, nullptr));
    // The page comes back as a raw pointer that the caller must delete. Its window is destroyed
    // explicitly at the end, before this owner deletes the object.
    std::unique_ptr<CDlgMontageHeight> owned(page);
    // The loop below uses only checks that carry on after a failure, so the mode is put back
    // whatever the rows find.
    const int savedMode = montaroMode();

    CIWProduct wc;
    wc.setKey("TALV_STAV");
    wc.mountingHeight = 400;
    CIWProduct roomHeight;
    roomHeight.setKey("TALV_STAV");
    roomHeight.mountingHeight = -1;
    CIWProduct ceramic;
    ceramic.setKey("3DBAD_KER");
    ceramic.mountingHeight = 850;
    tvxCatalogItem group;

    // Enabled and shown are separate: ceramics in Montaro hide the field yet still set their
    // height of 850. A group or no item gives 0 and a disabled field that stays visible.
    const struct {
        const char* name;
        int montaro;
        const tvxCatalogItem* item;
        double height;
        bool enabled;
        bool shown;
    } rows[] = {
        {"a product", 0, &wc, 400, true, true},
        {"a group", 0, &group, 0, false, true},
        {"nothing", 0, nullptr, 0, false, true},
        // Mounted at the room height in a catalogue that was not scanned: kept as it is.
        {"room height", 0, &roomHeight, -1, true, true},
        {"ceramics in Montaro", 1, &ceramic, 850, true, false},
        {"ceramics in Stavik", 0, &ceramic, 850, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        montaroModeRef() = row.montaro;
        // A value no row expects, so each row proves that the page wrote the setting itself.
        // Without it the row "nothing" would pass on the 0 left by the group before it.
        vars()->set("BP_MHEIGHT", 123.0, kSaveLastValues);
        EXPECT_EQ(page->onProductChange(row.item), 0);
        EXPECT_EQ(vars()->getDouble("BP_MHEIGHT", kSaveAnyLevel, 0.0), row.height);
        EXPECT_EQ(page->GetDlgItem(CDlgMontageHeight::kIdHeight)->IsWindowEnabled() != FALSE,
                  row.enabled);
        // The field, its label and its unit are shown or hidden together.
        for (int id : {CDlgMontageHeight::kIdHeight, CDlgMontageHeight::kIdHeightLabel,
                       CDlgMontageHeight::kIdUnit})
            EXPECT_EQ(page->GetDlgItem(id)->IsWindowVisible() != FALSE, row.shown) << id;
    }
    montaroModeRef() = savedMode;

    // A height typed into the page is the setting once the field is left.
    ASSERT_TRUE(page->setControlValue("Montagehoehe", "950").ok());
    // The last row left 850 here, so 950 can only come from the typed text.
    EXPECT_EQ(vars()->getDouble("BP_MHEIGHT", kSaveAnyLevel, 0.0), 950.0);
    page->DestroyWindow();
}

// The variant choice: the Stavik line offers the variants alone, the Montaro line their mounting
// height too, which follows the variant picked; the first variant is chosen at the start.
TEST_F(ComponentInsertion, TheVariantChoiceProposesTheHeightOfTheVariantPicked)
{
    const int savedMode = montaroMode();
    CInstWandModulVariante low;
    low.name = "Unten";
    low.defaultReferenceHeight = 400;
    CInstWandModulVariante high;
    high.name = "Oben";
    high.defaultReferenceHeight = 820;
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // Set before the dialog is built, because the mode decides which template it uses and so
        // which controls exist.
        montaroModeRef() = mode;
        // The choice is given pointers to the two variants, which are declared outside the loop
        // and outlive it.
        ModulVariantenChoice choice({&low, &high});
        CModulVariantenDlg dialog(choice);
        ASSERT_TRUE(dialog.Create(dialog.templateId(), nullptr));
        EXPECT_EQ(dialog.templateId(), mode != 0 ? 2004u : 2003u);
        EXPECT_EQ(dialog.GetWindowText(), CString("Variante wählen"));
        ASSERT_NE(dialog.GetDlgItem(1184), nullptr);
        EXPECT_EQ(choice.selectedIndex(), 0);
        // These two controls exist only in the Montaro template, while 1184 is in both.
        EXPECT_EQ(dialog.GetDlgItem(1264) != nullptr, mode != 0);
        EXPECT_EQ(dialog.GetDlgItem(1268) != nullptr, mode != 0);
        ASSERT_TRUE(dialog.setControlValue("Varianten", "Oben").ok());
        EXPECT_EQ(choice.selectedIndex(), 1);
        // Holds in both modes: the choice follows the picked variant's reference height, from 400
        // to 820, even when the dialog has no field to show it.
        EXPECT_EQ(choice.mountingHeight(), 820);
        if (mode != 0) {
            EXPECT_EQ(CWnd::controlValue(*dialog.GetDlgItem(1264)), "820");
            // A typed height wins over the proposed 820 and is read from the choice after OK.
            ASSERT_TRUE(dialog.setControlValue("Montagehoehe", "900").ok());
            ASSERT_TRUE(dialog.pressButton("OK").ok());
            EXPECT_EQ(choice.mountingHeight(), 900);
        }
        dialog.DestroyWindow();
    }
    montaroModeRef() = savedMode;
}

TEST_F(ComponentInsertion, AMontaroVariantWithoutModulesIsRefused)
{
    // Needed first, so that the message of the refusal can be read back as text further down.
    keepShownMessages();
    const int savedMode = montaroMode();
    CInstWandModulVariante empty;
    CInstWandModulVariante withModule;
    withModule.modules.push_back(std::make_unique<CInstWandModul>());
    montaroModeRef() = 0;
    // Outside Montaro a variant without modules is accepted; the same object is refused once the
    // mode is 1.
    EXPECT_TRUE(isVariantInsertable(empty));
    montaroModeRef() = 1;
    EXPECT_TRUE(isVariantInsertable(withModule));
    // Both accepted variants must have passed without a message, so the text found below belongs
    // to the refusal alone.
    EXPECT_EQ(takeShown(), "");
    EXPECT_FALSE(isVariantInsertable(empty));
    EXPECT_NE(takeShown().find("Die gewählte Modulvariante enthält keine Module."),
              std::string::npos);
    montaroModeRef() = savedMode;
}

} // namespace
