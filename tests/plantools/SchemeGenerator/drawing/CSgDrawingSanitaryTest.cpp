// Which media the sanitary drawing lets a symbol take part in: by its type, by the calculation
// module's values for its drawn entity, or by its block's media mask.
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"
#include "plantools/SchemeGenerator/CSgFiler.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/namedvalues/CQxRnTrinkw.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "tests/plantools/SchemeGenerator/drawing/SchemeStoreFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// A calculation module that knows the cold and warm values of the entities it was given.
class MediaTrinkw : public CQxRnTrinkw {
public:
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
    bool circulationColourQuestion() override { return false; }
    bool getEntityMedia(const CString& handle, float& cold, float& warm) override
    {
        const auto found = values.find(handle.str());
        if (found == values.end())
            return false;
        cold = found->second.first;
        warm = found->second.second;
        return true;
    }
    bool linkObjects(const CString&, const CString&) override { return false; }
    CString getLabelText(const CString&) override { return {}; }

    std::map<std::string, std::pair<float, float>> values;
};

// How the module stands to a row's symbol.
enum class Module { Absent, Unknown, Answers };

struct Row {
    const char* name;
    const char* block;
    int mask;          // the block's media mask
    const char* drawn; // the block of the drawn entity; none when not drawn
    Module module;
    float cold, warm; // the module's answer
    int medium;
    bool expected;
};

class CSgDrawingSanitaryTest : public SchemeStoreFixture {
protected:
    void TearDown() override
    {
        NamedValueStore::instance().setPointer("QXRNTRINKW_PTR", nullptr);
        SchemeStoreFixture::TearDown();
    }
};

} // namespace

TEST_F(CSgDrawingSanitaryTest, SymbolsTakePartInTheMediaOfTheirTypeCalculationOrBlock)
{
    constexpr int kNone = 0;
    constexpr float kNo = 0;
    const Row rows[] = {
        // Tees carry every medium but waste water.
        {"tee circulation", "TPeace", kNone, nullptr, Module::Absent, kNo, kNo, 32, true},
        {"tee flow", "TPeace", kNone, nullptr, Module::Absent, kNo, kNo, 1, true},
        {"tee waste water", "TPeace", 0x80, nullptr, Module::Absent, kNo, kNo, 128, false},
        // Pipe-run symbols, meters and valves carry cold and warm water only, whatever their
        // blocks declare.
        {"run start cold", "PipeRunStart", kNone, nullptr, Module::Absent, kNo, kNo, 8, true},
        {"run start warm", "PipeRunStart", kNone, nullptr, Module::Absent, kNo, kNo, 16, true},
        {"run end circulation", "PipeRunEnd", 0x38, nullptr, Module::Absent, kNo, kNo, 32, false},
        {"meter warm", "S_4102", kNone, nullptr, Module::Absent, kNo, kNo, 16, true},
        {"meter circulation", "S_4102", 0x38, nullptr, Module::Absent, kNo, kNo, 32, false},
        {"free-flow valve cold", "S_VALVE_FREEFLOW_UP", kNone, nullptr, Module::Absent, kNo, kNo, 8,
         true},
        {"free-flow valve circ.", "S_VALVE_FREEFLOW_UP", 0x38, nullptr, Module::Absent, kNo, kNo,
         32, false},
        {"valve warm", "S_VALVE", kNone, nullptr, Module::Absent, kNo, kNo, 16, true},
        {"valve circulation", "S_VALVE", 0x38, "S_VALVE", Module::Absent, kNo, kNo, 32, false},
        // Floor distributions and pipe-run manifolds add circulation.
        {"distribution circ.", "ConnType_Einzel", kNone, nullptr, Module::Absent, kNo, kNo, 32,
         true},
        {"distribution waste", "ConnType_Einzel", 0x80, nullptr, Module::Absent, kNo, kNo, 128,
         false},
        {"run manifold circ.", "S_PipeRunManifold", kNone, nullptr, Module::Absent, kNo, kNo, 32,
         true},
        {"run manifold flow", "S_PipeRunManifold", 0x1, nullptr, Module::Absent, kNo, kNo, 1,
         false},
        // Control valves sit on circulation alone.
        {"control valve circ.", "S_CONTROLVALVE_STAT", kNone, nullptr, Module::Absent, kNo, kNo, 32,
         true},
        {"control valve cold", "S_CONTROLVALVE_STAT", 0x38, nullptr, Module::Absent, kNo, kNo, 8,
         false},
        {"control valve warm", "S_CONTROLVALVE_STAT", 0x38, nullptr, Module::Absent, kNo, kNo, 16,
         false},
        // A flat station has circulation when drawn with a circulation block ("_TEZ_" after
        // the first letter) or when its block declares it.
        {"station TEZ block", "WoSt", kNone, "HS_TEZ_WoSt", Module::Absent, kNo, kNo, 32, true},
        {"station TE block", "WoSt", kNone, "HS_TE_WoSt", Module::Absent, kNo, kNo, 32, false},
        {"station TEZ in front", "WoSt", kNone, "_TEZ_WoSt", Module::Absent, kNo, kNo, 32, false},
        {"station declared circ.", "WoSt", 0x20, nullptr, Module::Absent, kNo, kNo, 32, true},
        {"station not drawn", "WoSt", kNone, nullptr, Module::Absent, kNo, kNo, 32, false},
        // ... and takes cold and warm water as any other symbol.
        {"station cold", "WoSt", kNone, "HS_TE_WoSt", Module::Absent, kNo, kNo, 8, true},
        {"station warm", "WoSt", 0x8, "HS_TEZ_WoSt", Module::Absent, kNo, kNo, 16, false},
        {"station warm declared", "WoSt", 0x18, nullptr, Module::Absent, kNo, kNo, 16, true},
        // The main manifold goes by its block's mask like any other: the shipped one declares
        // cold water only, so no warm chain runs through it.
        {"main manifold cold", "S_MainManifold", 0x8, nullptr, Module::Absent, kNo, kNo, 8, true},
        {"main manifold warm", "S_MainManifold", 0x8, nullptr, Module::Absent, kNo, kNo, 16, false},
        // Without the calculation: cold water always, the rest by the block's mask, where a
        // generic point names no medium.
        {"consumer cold", "S_WC", kNone, nullptr, Module::Absent, kNo, kNo, 8, true},
        {"consumer cold only", "S_WC", 0x8, "S_WC", Module::Absent, kNo, kNo, 16, false},
        {"consumer warm", "S_Waschtisch", 0x18, "S_Waschtisch", Module::Absent, kNo, kNo, 16, true},
        {"consumer generic", "S_Waschtisch", 0x400, nullptr, Module::Absent, kNo, kNo, 16, false},
        {"consumer circulation", "S_Waschtisch", 0x18, nullptr, Module::Absent, kNo, kNo, 32,
         false},
        {"consumer declared circ.", "S_Waschtisch", 0x38, nullptr, Module::Absent, kNo, kNo, 32,
         true},
        // With the calculation knowing the drawn consumer, its values decide cold and warm.
        {"calc cold only, cold", "S_Waschtisch", 0x18, "S_Waschtisch", Module::Answers, 1.5f, kNo,
         8, true},
        {"calc cold only, warm", "S_Waschtisch", 0x18, "S_Waschtisch", Module::Answers, 1.5f, kNo,
         16, false},
        {"calc warm only, cold", "S_WC", 0x8, "S_WC", Module::Answers, kNo, 0.5f, 8, false},
        {"calc warm only, warm", "S_WC", 0x8, "S_WC", Module::Answers, kNo, 0.5f, 16, true},
        // ... and the mask the rest.
        {"calc circulation", "S_Waschtisch", 0x38, "S_Waschtisch", Module::Answers, 1, 1, 32, true},
        // The calculation is not asked about an entity it does not know, an undrawn symbol or
        // one outside the sanitary block class.
        {"calc unknown entity", "S_WC", 0x8, "S_WC", Module::Unknown, kNo, kNo, 8, true},
        {"calc unknown, warm", "S_Waschtisch", 0x18, "S_Waschtisch", Module::Unknown, kNo, kNo, 16,
         true},
        {"calc, not drawn", "S_WC", 0x8, nullptr, Module::Answers, kNo, 2, 16, false},
        {"calc, heater class", "WWB_Direkt", 0x18, "WWB_Direkt", Module::Answers, kNo, kNo, 8,
         true},
    };

    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    auto* drawing = dynamic_cast<CSgDrawingSanitary*>(doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    MediaTrinkw module;
    std::map<std::string, ObjectId> blocks;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SG::tSymbol symbol;
        symbol.setBlockName(row.block);
        SG::tSymbolProps props;
        props.mediaMask = row.mask;
        drawing->setBlockProps(row.block, props);
        if (row.drawn) {
            ObjectId& block = blocks[row.drawn];
            if (block.isNull())
                block = defineBlock(row.drawn, {});
            symbol.drawState.entityId = TarvexInsert(block, Point3d());
            ASSERT_FALSE(symbol.drawState.entityId.isNull());
        }
        module.values.clear();
        if (row.module == Module::Answers && row.drawn)
            module.values[symbol.drawState.entityId.handle().toString()] = {row.cold, row.warm};
        if (row.module == Module::Answers && !row.drawn)
            module.values[std::string()] = {row.cold, row.warm};
        NamedValueStore::instance().setPointer(
            "QXRNTRINKW_PTR",
            row.module == Module::Absent ? nullptr : static_cast<CQxRnModuleExports*>(&module));
        EXPECT_EQ(drawing->connectsToMedium(symbol, row.medium), row.expected);
    }
}

TEST_F(CSgDrawingSanitaryTest, ASymbolsOwnHeightLeavesItsBlocksPropertiesAlone)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    auto* drawing = dynamic_cast<CSgDrawingSanitary*>(doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    SG::tSymbolProps block;
    block.mediaMask = 0x18;
    block.UseSymbolFactor = 1;
    block.Explode = 1;
    block.LayerComponent = "SYT";
    // A washbasin and a drinking-water consumer (a type that stores heights) hung at their
    // own height.
    for (const char* name : {"S_Waschtisch", "S_PotableWaterConsumer"}) {
        SCOPED_TRACE(name);
        drawing->setBlockProps(name, block);
        SG::tSymbol symbol;
        symbol.setBlockName(name);
        symbol.getOwnProps().Height = 800;
        const SG::tSymbolProps props = drawing->getSymbolProps(symbol);
        EXPECT_EQ(props.mediaMask, 0x18);
        EXPECT_EQ(props.UseSymbolFactor, 1);
        EXPECT_EQ(props.Explode, 1);
        EXPECT_EQ(props.LayerComponent, "SYT");
        EXPECT_TRUE(drawing->connectsToMedium(symbol, 16)) << "it keeps its warm water";
    }
}
