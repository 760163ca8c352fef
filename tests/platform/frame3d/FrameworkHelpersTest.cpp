// Tests of the framework helpers: layers for the active parts, part keys, display texts.
#include "platform/frame3d/FrameworkHelpers.h"

#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"

#include <gtest/gtest.h>

namespace {

using host::db::Database;

// Tests the helpers that build layer names from the active parts, take such names apart again and
// look up display texts. A name has six parts joined by underscores, in the order storey, system,
// trade, plan type, component and medium. The active parts and the layer mask belong to the
// drawing passed in, so selections and mask changes have to come before the calls that depend on
// them.
TEST(FrameworkHelpers, LayersOfTheActiveStoreySystemAndPlanType)
{
    Database db;
    ASSERT_TRUE(tvxGeschossManager::instance().setActSelection("OG2", &db).ok());
    // An empty trade stands for the active one, here H.
    EXPECT_EQ(FrameworkHelpers::GetLayerNameFor("", "SYMBOLE", "VL", false, &db),
              CString("OG2_1_H_GR_SYMBOLE_VL"));
    EXPECT_EQ(FrameworkHelpers::GetLayerNameFor("S", "ZEICHNEN", "$OHNE$", false, &db),
              CString("OG2_1_S_GR_ZEICHNEN_$OHNE$"));
    // The flag decides whether a missing layer is created: false gives a null id, true a valid
    // one.
    EXPECT_TRUE(FrameworkHelpers::GetLayerId("S", "ZEICHNEN", "TWK", false, &db).isNull());
    EXPECT_FALSE(FrameworkHelpers::GetLayerId("S", "ZEICHNEN", "TWK", true, &db).isNull());
    // A component without a record gives an empty name, even with the flag set.
    EXPECT_EQ(FrameworkHelpers::GetLayerNameFor("", "FEHLT", "VL", true, &db), CString());
    EXPECT_TRUE(FrameworkHelpers::IsLayerMgrActive(&db));
}

TEST(FrameworkHelpers, PartsOfLayerNames)
{
    Database db;
    // Dictionary key and layer key differ here, so a mix-up of the two shows in the checks below.
    ASSERT_TRUE(
        FrameworkHelpers::appendKomponente("Dämmung", "DÄMMUNG", "DAEMM", 254, 25, &db).ok());
    EXPECT_EQ(FrameworkHelpers::DKeyToLKey("DÄMMUNG", 5, &db), CString("DAEMM"));
    EXPECT_EQ(FrameworkHelpers::DKeyToLKey("DÄMMUNG", 6, &db), CString()) << "not a medium";
    EXPECT_EQ(FrameworkHelpers::DKeyToLKey("VL", 7, &db), CString());
    const CString layer = "KG_1_H_SP_DAEMM_RL";
    struct Row {
        int part;
        const char* key;
    };
    // Parts count from 1, so 0 and 7 give an empty key. Part 5 is translated from DAEMM back to
    // DÄMMUNG.
    const Row rows[] = {{1, "KG"},      {2, "1"},  {3, "H"}, {4, "SP"},
                        {5, "DÄMMUNG"}, {6, "RL"}, {0, ""},  {7, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.part);
        EXPECT_EQ(FrameworkHelpers::DecomposeLayerPartDKey(layer, row.part, &db), CString(row.key));
    }
    EXPECT_EQ(FrameworkHelpers::DecomposeLayerPart("0", 1, &db), CString());
    EXPECT_EQ(FrameworkHelpers::SetComponentInLayerName(layer, "SYMBOLE", &db),
              CString("KG_1_H_SP_SYMBOLE_RL"));
    EXPECT_EQ(FrameworkHelpers::SetComponentInLayerName("Walls", "SYMBOLE", &db), CString());
    EXPECT_EQ(FrameworkHelpers::GetMaxLayerKeyLength('E', &db), 3);
    EXPECT_EQ(FrameworkHelpers::GetMaxLayerKeyLength('K', &db), 8);
    EXPECT_EQ(FrameworkHelpers::GetMaxLayerKeyLength('G', &db), 1);
    EXPECT_EQ(FrameworkHelpers::GetMaxLayerKeyLength('X', &db), 0);
    EXPECT_EQ(FrameworkHelpers::CheckLayerMask('P', &db), 1);
    ASSERT_TRUE(FrameworkHelpers::ChangeLayerMask("<<EEE>>_<<G>>_<<KKKKKKKK>>", 0, 0, &db).ok());
    // The new mask has no P, so that part is reported as absent and its length as 0.
    EXPECT_EQ(FrameworkHelpers::CheckLayerMask('P', &db), 0);
    EXPECT_EQ(FrameworkHelpers::GetMaxLayerKeyLength('P', &db), 0);
}

TEST(FrameworkHelpers, DisplayStringsOfFrameworkKeys)
{
    EXPECT_EQ(frame3dLayers::GetDisplayString("KOMPONENTE_DAEMMUNG"), CString("Dämmung"));
    EXPECT_EQ(frame3dLayers::GetDisplayString("KOMPONENTE_GERAET_LKRZ"), CString("GERAET"));
    EXPECT_EQ(frame3dLayers::GetDisplayString("Planung Lueftung 2D"),
              CString("Planung Lüftung 2D"));
    // A key without a text comes back unchanged.
    EXPECT_EQ(frame3dLayers::GetDisplayString("UNBEKANNT"), CString("UNBEKANNT"));
}

} // namespace
