// FM labels, clean-up and block attributes of a new user's drawing: radiators and a flow pipe
// get component groups and data, are labelled with the shipped component-data label, one value
// is changed and the labels refreshed, the drawing is cleaned for the export and the data
// written as block attributes.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/ConnectionRecords.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LabelReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;

// The order of the steps matters: a component needs a group before FmEditAttributes can fill its
// rows, and the labels are placed after the data they show. In `Grid=row,column=value` the row
// picks the key, so `Grid=2,4=R 1.01` fills RAUM, the radiators' third key, while the pipes' group
// has two keys and gets only its INV. The two #save lines keep the states before and after the
// refresh, which the final output no longer shows.
constexpr const char* kFmLabelsScript =
    R"(# The heating trade and its flow medium, chosen as a new user chooses them.
TvxMedien
Gewerk
H
TvxMedien
Medium
VL
# The radiators' group: inventory number (the ID), designation, room.
FmAttrDataScheme
#dialog DlgFMAttributeDatenschema | Grid=F5 0 | Grid=0,0=INV | Grid=0,2=1 | -
#dialog DlgFMAttributeDatenschema | Grid=F5 1 | Grid=1,0=BEZEICHNUNG | Grid=1,3=Heizkörper | -
#dialog DlgFMAttributeDatenschema | Grid=F5 2 | Grid=2,0=RAUM | -
#dialog DlgFMAttributeDatenschema | Speichern
#file Heizkoerper
#dialog DlgFMAttributeDatenschema | Zuweisen
2000,800
5500,800

#dialog DlgFMAttributeDatenschema | OK
# The pipes' group, given to the flow pipe.
FmAttrDataScheme
#dialog DlgFMAttributeDatenschema | Bauteilgruppe=< neu > | Grid=F5 0 | Grid=0,0=INV | Grid=0,2=1 | -
#dialog DlgFMAttributeDatenschema | Grid=F5 1 | Grid=1,0=BEZEICHNUNG | Grid=1,3=Vorlauf | -
#dialog DlgFMAttributeDatenschema | Speichern
#file Leitungen
#dialog DlgFMAttributeDatenschema | Zuweisen
4000,300

#dialog DlgFMAttributeDatenschema | OK
FmEditAttributes
2000,800
#dialog DlgFMAttributeBearbeiten | Grid=0,4=H-1 | Grid=2,4=R 1.01 | OK
5500,800
#dialog DlgFMAttributeBearbeiten | Grid=0,4=H-2 | Grid=2,4=R 1.02 | OK
4000,300
#dialog DlgFMAttributeBearbeiten | Grid=0,4=L-1 | OK

# The three components labelled automatically with the shipped label, chosen on the page.
#desktop DlgFMBeschriften | Beschrifter=Bauteildaten | Automatisch=1 | FmaBeschriften
2000,800
5500,800
4000,300

#save @DIR@/labelled.dxf
# One value changed, the labels refreshed.
FmEditAttributes
2000,800
#dialog DlgFMAttributeBearbeiten | Grid=0,4=H-1a | OK

FmaAktualisieren
#save @DIR@/refreshed.dxf
# Cleaned for the export, then the data written as block attributes.
(tvxsetvar "FMBEREINIGMODUS" 15)
FMBEREINIG
FMATT2BLOCKATT
)";

using host::geom::Point3d;

// Holds plain copies, so the results can be used after the label objects are closed. `inv` comes
// from the label's own variable and `text` from its attributes, so a test can find a label by one
// and check what it displays by the other.
struct FmLabelSeen {
    Point3d point;
    std::string inv;
    std::string text; // every attribute: TAG=text, in order
};

// Collects the component-data labels in model-space order; other entities and labels of other
// groups are passed over.
std::vector<FmLabelSeen> fmLabelsOf(host::db::Database& db)
{
    std::vector<FmLabelSeen> out;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::LabelReference> label(id);
        if (!label.ok() || label->group() != "tvxFmLabels_Bauteildaten")
            continue;
        FmLabelSeen seen{label->labelPoint(), label->getVar("INV"), ""};
        // A blank follows each attribute, the last one too, so expected texts end with a blank and
        // an empty room reads "RAUM= ".
        for (ObjectId a : label->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(a); attribute.ok())
                seen.text += attribute->tag() + "=" + attribute->textString() + " ";
        out.push_back(seen);
    }
    return out;
}

// The result points into `labels`, so it is valid only while that vector lives unchanged. With
// equal INV values the first label wins; null means that none carries the value, which the refresh
// check also uses to show that an old value is gone.
const FmLabelSeen* fmLabelWithInv(const std::vector<FmLabelSeen>& labels, const std::string& inv)
{
    for (const FmLabelSeen& label : labels)
        if (label.inv == inv)
            return &label;
    return nullptr;
}

// Every attribute of the references of `block` (tag=text, "i" when invisible), by position x.
std::map<double, std::vector<std::string>> fmAttributesOf(host::db::Database& db,
                                                          const std::string& block)
{
    std::map<double, std::vector<std::string>> out;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference.ok() || reference->blockName() != block)
            continue;
        // The entry is created before the attributes are read, so a reference without attributes
        // still appears with an empty list. The check on the third radiator relies on this,
        // because at(17000.0) would throw for a missing key. Keys are exact doubles, and
        // references with the same x would share one list.
        std::vector<std::string>& tags = out[reference->position().x];
        for (ObjectId a : reference->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(a); attribute.ok())
                tags.push_back(attribute->tag() + "=" + attribute->textString() +
                               (attribute->isInvisible() ? " i" : ""));
    }
    return out;
}

} // namespace

TEST(FacilityLabelsSession, LabelledRefreshedCleanedAndWrittenAsBlockAttributes)
{
    e2e::TempFolder folder;
    win::test::TempDir home;
    std::string script = kFmLabelsScript;
    // Each search starts again at the beginning, so the loop ends only if the folder's path does
    // not itself contain the mark. The 5 is the length of "@DIR@".
    for (std::size_t at = script.find("@DIR@"); at != std::string::npos; at = script.find("@DIR@"))
        script.replace(at, 5, folder.path().string());
    const fs::path output = folder / "fm_export.dxf";
    const e2e::CadhostResult run = e2e::runCadhostFresh(
        folder, home.path(), script,
        {"-i", e2e::examplePath("connect.dxf").string(), "-o", output.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(run.hasLine("nicht verfügbar")) << run.transcript;
    EXPECT_TRUE(run.hasLine("Unbenutzte Attribute werden entfernt...")) << run.transcript;
    // No framework 3D objects: no question.
    EXPECT_FALSE(run.hasLine("proxyfreien Export")) << run.transcript;

    // Labelled: one label per component, each filled with the component's data; the pipe's
    // label in the middle of the pipe (0,300 to 9000,300).
    {
        // Saved in the middle of the run, before H-1 was renamed, so the old number is still
        // expected here.
        const fs::path labelled = folder / "labelled.dxf";
        auto db = e2e::readDrawing(labelled);
        ASSERT_TRUE(db);
        EXPECT_EQ(e2e::independentCheck(labelled), "");
        const std::vector<FmLabelSeen> labels = fmLabelsOf(*db);
        ASSERT_EQ(labels.size(), 3u);
        const FmLabelSeen* pipe = fmLabelWithInv(labels, "L-1");
        ASSERT_NE(pipe, nullptr);
        // The pipe was picked at x = 4000, but its label belongs at (0 + 9000) / 2 = 4500: the
        // place follows from the pipe's geometry, not from the pick.
        EXPECT_NEAR(pipe->point.x, 4500.0, 1e-6);
        EXPECT_NEAR(pipe->point.y, 300.0, 1e-6);
        // The order is the label's, not the group's, which starts with INV. RAUM stays empty
        // because the pipes' group has no such key.
        EXPECT_EQ(pipe->text, "BEZEICHNUNG=Vorlauf INV=L-1 RAUM= ");
        ASSERT_NE(fmLabelWithInv(labels, "H-2"), nullptr);
        EXPECT_EQ(fmLabelWithInv(labels, "H-2")->text,
                  "BEZEICHNUNG=Heizkörper INV=H-2 RAUM=R 1.02 ");
        EXPECT_NE(fmLabelWithInv(labels, "H-1"), nullptr);
    }
    // Refreshed: the changed value is shown, the others kept.
    {
        auto db = e2e::readDrawing(folder / "refreshed.dxf");
        ASSERT_TRUE(db);
        const std::vector<FmLabelSeen> labels = fmLabelsOf(*db);
        // Still three: the refresh changes the existing labels and adds none.
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_EQ(fmLabelWithInv(labels, "H-1"), nullptr);
        ASSERT_NE(fmLabelWithInv(labels, "H-1a"), nullptr);
        EXPECT_EQ(fmLabelWithInv(labels, "H-1a")->text,
                  "BEZEICHNUNG=Heizkörper INV=H-1a RAUM=R 1.01 ");
        EXPECT_NE(fmLabelWithInv(labels, "H-2"), nullptr);
    }

    // Cleaned and converted: the radiators lost their connection attributes and carry their
    // data as invisible attributes; the pipe is a block reference of an anonymous block that
    // holds it in place, with its data; the labels are still there.
    auto db = e2e::readDrawing(output);
    ASSERT_TRUE(db);
    EXPECT_EQ(e2e::independentCheck(output), "");
    const auto radiators = fmAttributesOf(*db, "HK_22");
    // The key is the insertion point's x, not the x = 2000 at which the script picked this
    // radiator. Stopping here keeps at() below from throwing.
    ASSERT_EQ(radiators.count(1500.0), 1u);
    // The whole list is compared, so a connection attribute left behind would fail as well as a
    // missing value. The order is that of the group's keys.
    EXPECT_EQ(
        radiators.at(1500.0),
        (std::vector<std::string>{"INV=H-1a i", "BEZEICHNUNG=Heizkörper i", "RAUM=R 1.01 i"}));
    // The third radiator has no data: only its connection attributes went.
    EXPECT_TRUE(radiators.at(17000.0).empty());
    int pipes = 0;
    {
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<host::db::BlockReference> reference(id);
            // rfind with position 0 tests only the start of the name, so this keeps the anonymous
            // "*U" blocks.
            if (!reference.ok() || reference->blockName().rfind("*U", 0) != 0)
                continue;
            ObjectPtr<host::db::BlockTableRecord> block(reference->blockTableRecord());
            ASSERT_TRUE(block.ok());
            for (ObjectId e : block->entityIds())
                if (ObjectPtr<host::db::Line> line(e); line.ok()) {
                    ++pipes;
                    // The end points are read from the block definition, without applying the
                    // reference's position, rotation or scale.
                    EXPECT_NEAR(line->startPoint().distanceTo(Point3d(0, 300, 0)), 0.0, 1e-6);
                    EXPECT_NEAR(line->endPoint().distanceTo(Point3d(9000, 300, 0)), 0.0, 1e-6);
                }
            std::vector<std::string> tags;
            for (ObjectId a : reference->attributeIds())
                if (ObjectPtr<host::db::Attribute> attribute(a); attribute.ok())
                    tags.push_back(attribute->tag() + "=" + attribute->textString());
            // Two tags only, as the pipes' group has no RAUM. This runs for every "*U" reference,
            // so an anonymous block made from anything else would fail here.
            EXPECT_EQ(tags, (std::vector<std::string>{"INV=L-1", "BEZEICHNUNG=Vorlauf"}));
        }
    }
    // Without this count the test would pass if the loop had found no converted pipe at all.
    EXPECT_EQ(pipes, 1);
    EXPECT_EQ(fmLabelsOf(*db).size(), 3u);

    // The picture is taken from the refreshed state, before the clean-up and the conversion.
    e2e::checkDrawingAndPicture(folder / "refreshed.dxf", "labelled.png");
}
