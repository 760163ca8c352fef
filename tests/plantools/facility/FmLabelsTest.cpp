// FM labels: layer code, orientation, automatic placement by viewport, refresh of all labels.
#include "plantools/facility/FmLabels.h"
#include "plantools/app/FacilityLabels.h"
#include "plantools/facility/FmDbUtils.h"
#include "tests/plantools/facility/FmFixture.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/CFmAttribTextLabel.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/LabelReference.h"
#include "platform/host/db/Line.h"

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Extents3d;
using host::geom::Point3d;
using host::geom::Vector3d;
namespace fm_labels = plantools::facility;

// The code is as long as the run of K in the mask: TXT, then the first letters of the name in
// upper case, filled up with X. Where this cannot be done or is not wanted, the fixed code TEXTE
// comes back.
TEST(FmLabelRules, LayerCodeFromTheMasksComponentField)
{
    struct Case {
        const char* name;
        int typeDependent;
        const char* mask;
        const char* code;
    };
    // Six K leave three places after TXT: Abc_Raum gives TXTABC, A gives TXTAXX. Two or three K
    // leave none, so the result is TEXTE, as it is for a mask without a closed K field or for
    // typeDependent 0. An empty name is no obstacle: five K give TXTXX.
    const Case cases[] = {
        {"Abc_Raum", 1, "<<KKKK>>", "TXTA"},
        {"Abc_Raum", 1, "<<GG>>_<<KKKKKK>>_<<MMM>>", "TXTABC"},
        {"A", 1, "<<KKKKKK>>", "TXTAXX"},
        {"abc", 1, "<<KK>>", "TEXTE"},
        {"abc", 1, "<<KKK>>", "TEXTE"},
        {"Abc_Raum", 0, "<<KKKK>>", "TEXTE"},
        {"Abc", 1, "<<GG>>_<<MMM>>", "TEXTE"},
        {"Abc", 1, "<<KKKK", "TEXTE"},
        {"", 1, "<<KKKKK>>", "TXTXX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fm_labels::fmLabelLayerCode(c.name, c.typeDependent, c.mask), c.code)
            << c.name << " " << c.mask;
}

TEST(FmLabelRules, ViewAxisCornerAndOrientation)
{
    EXPECT_EQ(fm_labels::fmViewAxis(Vector3d(0, 0, 1)), Vector3d::kZAxis);
    // The component with the largest absolute value picks the axis and its sign is kept: -1
    // outweighs 0.5, so the result is minus Z.
    EXPECT_EQ(fm_labels::fmViewAxis(Vector3d(0, 0.5, -1)), -Vector3d::kZAxis);
    EXPECT_EQ(fm_labels::fmViewAxis(Vector3d(-1, 0, 0.2)), -Vector3d::kXAxis);
    EXPECT_EQ(fm_labels::fmViewAxis(Vector3d(0, -1, 0)), -Vector3d::kYAxis);
    // All three components are equal here; the tie goes to Z.
    EXPECT_EQ(fm_labels::fmViewAxis(Vector3d(1, 1, 1)), Vector3d::kZAxis);

    const Extents3d box(Point3d(0, 0, 0), Point3d(10, 20, 30));
    // In plan the corner lies on the top; the label point is the centre of the top face.
    const Point3d corner = fm_labels::fmCornerPoint(box, Vector3d::kZAxis);
    expectNearPoint(corner, Point3d(0, 0, 30));
    Vector3d x = Vector3d::kXAxis;
    Vector3d y = Vector3d::kZAxis;
    // x and y are changed in place. Afterwards y is the direction the label faces, which
    // fmAutoLabelPoint takes to find the face of the box. In plan it is Z already, so nothing
    // changes.
    fm_labels::fmCorrectOrientation(x, y, Vector3d::kZAxis, Vector3d::kZAxis, true);
    EXPECT_EQ(x, Vector3d::kXAxis);
    EXPECT_EQ(y, Vector3d::kZAxis);
    expectNearPoint(fm_labels::fmAutoLabelPoint(box, corner, y), Point3d(5, 10, 30));

    // Seen from the front (looking along +y from -y) the label faces the viewer.
    const Vector3d front(0, -1, 0);
    x = Vector3d::kXAxis;
    y = Vector3d::kZAxis;
    // The order matters: the axis comes from the view direction, and the label point must be asked
    // for with the corrected y. Here y turns from Z to minus Y, towards the viewer.
    fm_labels::fmCorrectOrientation(x, y, front, fm_labels::fmViewAxis(front), true);
    EXPECT_TRUE(x.isEqualTo(Vector3d::kXAxis));
    EXPECT_TRUE(y.isEqualTo(-Vector3d::kYAxis));
    const Point3d frontCorner = fm_labels::fmCornerPoint(box, front);
    expectNearPoint(frontCorner, Point3d(0, 0, 0));
    // The face towards the viewer lies at y = 0, so the centre is 10 / 2 = 5 in x and 30 / 2 = 15
    // in z.
    expectNearPoint(fm_labels::fmAutoLabelPoint(box, frontCorner, y), Point3d(5, 0, 15));
}

TEST(FmLabelRules, ClipMovesPointsOntoTheFrontPlane)
{
    const fm_labels::FmClipState off;
    expectNearPoint(off.clip(Point3d(1, 2, 3)), Point3d(1, 2, 3));
    // The direction has length 2, yet the distances are not doubled: the point ends at 100 + 50 -
    // 1 = 149, the last argument being taken off.
    const fm_labels::FmClipState front = fm_labels::FmClipState::fromViewport(
        Vector3d(0, 0, 2), Point3d(0, 0, 100), true, 50.0, true, -50.0, 1.0);
    expectNearPoint(front.clip(Point3d(1, 2, 500)), Point3d(1, 2, 149));
    // With the front switched off the plane comes from the back distance: 100 - 50 - 1 = 49.
    const fm_labels::FmClipState back = fm_labels::FmClipState::fromViewport(
        Vector3d(0, 0, 1), Point3d(0, 0, 100), false, 50.0, true, -50.0, 1.0);
    expectNearPoint(back.clip(Point3d(1, 2, 500)), Point3d(1, 2, 49));
}

class FmLabelsTest : public FmFolderTest {
protected:
    // The label manager and the values source outlive a single test, so the destructor has to undo
    // both settings; otherwise a later test would run with these functions still connected.
    FmLabelsTest()
    {
        tvxLabelManager::instance().setLabelUpdateFunc(plantools::app::kFacilityLabelGroup,
                                                       &plantools::app::updateFacilityLabel);
        plantools::app::setFacilityValuesSource(&fm_labels::fmLabelValues);
    }
    ~FmLabelsTest() override
    {
        plantools::app::setFacilityValuesSource(nullptr);
        tvxLabelManager::instance().removeLabelUpdateFunc(plantools::app::kFacilityLabelGroup);
    }
    ObjectId addLine(const Point3d& a, const Point3d& b)
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_drawing.database.modelSpaceId(),
                                                    OpenMode::ForWrite);
        return *space->appendEntity(std::make_unique<host::db::Line>(a, b));
    }
    // ASSERT_TRUE leaves only this function on failure, not the test that called it.
    static void setInv(ObjectId id, const char* value)
    {
        fm_labels::CFMAttributList list;
        auto* record = new fm_labels::CFMAttributDefinition;
        record->key = "INV";
        record->name = "INV";
        record->content = value;
        list.AddTail(record);
        ASSERT_TRUE(fm_labels::CFmDbUtils::assignAttributesToEnt(list, id, "Leitung.fmt"));
    }
    // The attribute definition INV is what makes the value visible: a label made from this block
    // gets an attribute for it, which shownInv reads.
    ObjectId labelBlock()
    {
        ObjectId block = getBlockDefId("FM_Test");
        if (!block.isNull())
            return block;
        block = BlockDefEinfuegen(new host::db::BlockTableRecord("FM_Test"));
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        (void)record->appendEntity(
            std::make_unique<host::db::AttributeDefinition>(Point3d(0, 0, 0), "", "INV", "INV"));
        return block;
    }
    // options comes back as the label's kind, 13, and group as its group name. Eight K in the mask
    // leave five letters after TXT, so the name Lueftung_Klappe leads to the layer code TXTLUEFT.
    fm_labels::FmLabelRun run()
    {
        fm_labels::FmLabelRun r;
        r.labelName = "Lueftung_Klappe";
        r.group = "tvxFmLabels_Lueftung_Klappe";
        r.options = 13;
        r.block = labelBlock();
        r.typeDependent = 1;
        r.layerMask = "<<GG>>_<<KKKKKKKK>>_<<MMM>>";
        return r;
    }
    std::vector<ObjectId> labels() const
    {
        std::vector<ObjectId> out;
        ObjectPtr<host::db::BlockTableRecord> space(m_drawing.database.modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::LabelReference>(id).ok())
                out.push_back(id);
        return out;
    }
    static std::string shownInv(ObjectId label)
    {
        ObjectPtr<host::db::LabelReference> reference(label);
        for (ObjectId a : reference->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(a); attribute.ok())
                return attribute->textString();
        return "(none)";
    }
};

TEST_F(FmLabelsTest, NewComponentRecordDescribesTheLabel)
{
    // The part of the name before the underscore follows the word Beschriftung. When that part is
    // empty or there is no underscore, the layer code itself is the description.
    EXPECT_EQ(fm_labels::fmLabelComponentDescription("TXTLUEFT", "Lueftung_Klappe"),
              "Beschriftung Lueftung");
    EXPECT_EQ(fm_labels::fmLabelComponentDescription("TXT_KL", "_Klappe"), "TXT_KL");
    EXPECT_EQ(fm_labels::fmLabelComponentDescription("TXTLUEFT", "Lueftung"), "TXTLUEFT");

    fm_labels::fmEnsureLabelComponent("TXTLUEFT", "Lueftung_Klappe", &m_drawing.database);
    // The layer code already has a record from the first call, and the second must leave it alone,
    // so the designation taken from the first name stays.
    fm_labels::fmEnsureLabelComponent("TXTLUEFT", "Anders_Name", &m_drawing.database);
    const auto record =
        tvxKomponentenManager::instance().getAtLayerkuerzel("TXTLUEFT", &m_drawing.database);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->designation, "Beschriftung Lueftung");
    EXPECT_EQ(record->colour, 256);
}

TEST_F(FmLabelsTest, AutomaticPlacementOncePerViewportAndRefreshOfEveryGroup)
{
    // The line runs from x 100 to 900 and from z 0 to 40, so the centre of its top is x (100 +
    // 900) / 2 = 500, y 200, z 40.
    const ObjectId pipe = addLine(Point3d(100, 200, 0), Point3d(900, 200, 40));
    setInv(pipe, "L-7");
    const ObjectId viewportA = addLine(Point3d(0, -500, 0), Point3d(1, -500, 0));
    const ObjectId viewportB = addLine(Point3d(0, -600, 0), Point3d(1, -600, 0));

    // An object that already has its label for this viewport is skipped: the second call makes
    // none, while viewportB gets one of its own.
    EXPECT_EQ(fm_labels::fmPlaceLabelsAutomatically(run(), {pipe}, viewportA, Vector3d::kZAxis), 1);
    EXPECT_EQ(fm_labels::fmPlaceLabelsAutomatically(run(), {pipe}, viewportA, Vector3d::kZAxis), 0);
    EXPECT_EQ(fm_labels::fmPlaceLabelsAutomatically(run(), {pipe}, viewportB, Vector3d::kZAxis), 1);
    const std::vector<ObjectId> made = labels();
    ASSERT_EQ(made.size(), 2u);
    {
        ObjectPtr<host::db::LabelReference> label(made[0]);
        EXPECT_EQ(label->group(), "tvxFmLabels_Lueftung_Klappe");
        EXPECT_EQ(label->kind(), 13);
        EXPECT_EQ(label->labelledObject(), pipe);
        EXPECT_EQ(label->viewport(), viewportA);
        // The centre of the line's top face.
        expectNearPoint(label->labelPoint(), Point3d(500, 200, 40));
        EXPECT_EQ(label->getVar("INV"), "L-7");
    }
    EXPECT_EQ(shownInv(made[0]), "L-7");
    // The label's own component record for its layer code.
    EXPECT_TRUE(
        tvxKomponentenManager::instance().getAtLayerkuerzel("TXTLUEFT", &m_drawing.database));

    // A label of another group on the same object: refreshed as well. Labels are never labelled.
    const ObjectId other = tvxLabelManager::instance().createLabel(
        "BP_Profile_Label", 11, labelBlock(), pipe, Point3d(0, 0, 0), Point3d(0, 0, 0),
        Vector3d::kXAxis, Vector3d::kZAxis, {}, ObjectId(), tvxEntityProps(), -1);
    ASSERT_FALSE(other.isNull());
    EXPECT_EQ(fm_labels::fmPlaceLabelsAutomatically(run(), {other}, ObjectId(), Vector3d::kZAxis),
              0);

    setInv(pipe, "L-8");
    ObjectPtr<host::db::BlockTableRecord> space(m_drawing.database.modelSpaceId());
    // Counted are the two automatic labels and the one of the other group. The pipe and the two
    // viewport lines are in the same id list and are passed over.
    EXPECT_EQ(fm_labels::fmRefreshLabels(space->entityIds()), 3);
    EXPECT_EQ(shownInv(made[0]), "L-8");
    EXPECT_EQ(shownInv(made[1]), "L-8");
    EXPECT_EQ(shownInv(other), "L-8");
}

TEST_F(FmLabelsTest, ObjectWithoutDataGivesNoVariables)
{
    const ObjectId plain = addLine(Point3d(0, 0, 0), Point3d(10, 0, 0));
    tvxLabelVars vars;
    EXPECT_EQ(tvxLabelManager::instance().fillVariablesFrom(vars, plain), 0);
    EXPECT_TRUE(fm_labels::fmLabelValues(plain).empty());
}

TEST_F(FmLabelsTest, MissingLabelDrawingStopsInteractivePlacementNamingTheFile)
{
    // As a user sets them on the framework's labelling page.
    CFmAttribTextLabel::defineSettings(&m_store);
    ASSERT_TRUE(m_store.set("LABEL_AUTO", 0, 2));
    ASSERT_TRUE(m_store.set("FMA_LABEL_NAME", CString("Fehlt"), 2));
    const CString language = CTranslationManager::GetInstance().GetLanguage();
    fm_labels::fmaBeschriftenCommand();
    // The command returns nothing, so the reason it stopped can be read only from the message box.
    const std::string& shown = host::app::uiDriver().lastMessageBoxText();
    // Named where the labels ship, as the ".dxf" read in place of the ".dwg".
    EXPECT_NE(shown.find("Labels/FM/Fehlt.dxf"), std::string::npos) << shown;
    EXPECT_NE(shown.find("nicht gefunden"), std::string::npos) << shown;
    EXPECT_TRUE(labels().empty());
    // The language is the one before the command.
    EXPECT_EQ(CTranslationManager::GetInstance().GetLanguage(), language);
}

} // namespace
