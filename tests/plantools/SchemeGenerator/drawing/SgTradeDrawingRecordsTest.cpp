// The trade drawings' records on entities: the component value on a drawn pipe and the link to
// another entity, for every trade.
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"

#include <gtest/gtest.h>

#include <memory>

using host::geom::Point3d;

namespace {

class SgTradeRecordsOnEntities : public TradeSchemeFixture {};

// The heating calculation as the installation hands it out: it links what it is given.
class FakeHeizung : public CQxRnHeizung2 {
public:
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
    bool linkObjects(const CString& a, const CString& b) override
    {
        linked = a + ">" + b;
        return true;
    }
    CString linked;
};

} // namespace

TEST_F(SgTradeRecordsOnEntities, ComponentValuesAndLinksGoOntoTheEntities)
{
    const host::db::ObjectId label =
        add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    struct Row {
        int trade;
        const char* application;
        std::size_t valueAt;
    };
    for (const Row& row :
         {Row{CSgFiler::kSanitary, "TVX_TW_BT", 5}, Row{CSgFiler::kGas, "TVX_GAS_BT", 8},
          Row{CSgFiler::kSewerage, "TVX_AW_BT", 6}, Row{CSgFiler::kHeating, "TVX_HZ_BT", 7}}) {
        SCOPED_TRACE(row.application);
        CSgFiler doc;
        doc.newScheme(row.trade);
        CSgDrawing* drawing = doc.getDrawing();
        const host::db::ObjectId pipe =
            add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 0, 0)));
        // Nothing for a value of 0 or less; each application registered with its first record.
        EXPECT_FALSE(drawing->writeComponentValue(8, 0.0, pipe));
        EXPECT_FALSE(drawing->writeComponentValue(8, -1.0, pipe));
        EXPECT_TRUE(xdata(pipe, row.application).empty());
        EXPECT_TRUE(drawing->writeComponentValue(8, 3.5, pipe));
        EXPECT_TRUE(db().isAppRegistered(row.application));
        EXPECT_EQ(xdata(pipe, row.application).at(row.valueAt).asDouble(), 3.5);
        EXPECT_FALSE(drawing->writeComponentValue(8, 1.0, host::db::ObjectId()));
        if (row.trade == CSgFiler::kHeating)
            continue;
        // A link to the label: into the record there is (drinking water leaves that to its
        // calculation and keeps the record), or a link record of its own.
        const host::db::ResultBuffer before = xdata(pipe, row.application);
        EXPECT_TRUE(drawing->linkComponent(pipe, label));
        bool found = false;
        for (const host::db::TypedValue& group : xdata(pipe, row.application))
            found = found || (group.code() == 1005 && group.asHandle() == label.handle());
        if (row.trade == CSgFiler::kSanitary)
            EXPECT_EQ(xdata(pipe, row.application), before);
        else
            EXPECT_TRUE(found);
        const host::db::ObjectId bare =
            add(std::make_unique<host::db::Line>(Point3d(0, 5, 0), Point3d(100, 5, 0)));
        EXPECT_TRUE(drawing->linkComponent(bare, label));
        const host::db::ResultBuffer link = xdata(bare, row.application);
        ASSERT_GE(link.size(), 5u);
        EXPECT_EQ(link[row.trade == CSgFiler::kGas ? 7 : 4].asHandle(), label.handle());
        EXPECT_FALSE(drawing->linkComponent(host::db::ObjectId(), label));
    }
    // The heating drawing links through its calculation module and not without it.
    CSgFiler heating;
    heating.newScheme(CSgFiler::kHeating);
    const host::db::ObjectId radiator =
        add(std::make_unique<host::db::Line>(Point3d(0, 9, 0), Point3d(100, 9, 0)));
    EXPECT_FALSE(heating.getDrawing()->linkComponent(radiator, label));
    FakeHeizung module;
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR",
                                           static_cast<CQxRnModuleExports*>(&module));
    EXPECT_TRUE(heating.getDrawing()->linkComponent(radiator, label));
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", nullptr);
    EXPECT_EQ(module.linked,
              CString((radiator.handle().toString() + ">" + label.handle().toString()).c_str()));
}
