// The roof-drainage extended data: the roof drain, flat roof and box gutter lists, the 748-byte
// drain record with its chunked list, reading it back and refusing a short or damaged one, and
// the areas a net's drains get.
#include "plantools/drainage/RoofDrainXData.h"
#include "plantools/drainage/DgModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

DG::RoofDrainListValues roofDrainXdValues()
{
    DG::RoofDrainListValues v;
    v.qmax = 12.5;
    v.value3 = 3.25;
    v.manufacturer = "NORDAL";
    v.installation = "Bitumen";
    v.value7 = 70007;
    v.raising = "Aufstockelement 100";
    v.curveKey1 = "KURVE_A";
    v.curveKey2 = "KURVE_B";
    return v;
}

float roofDrainXdFloat(const std::uint8_t* at)
{
    const std::uint32_t bits =
        static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
        static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::unique_ptr<DG::tSymbol> roofDrainXdDrain(double x, double y, double flow)
{
    auto drain =
        std::make_unique<DG::tSymbol>(DG::kRoofDrainSymbol, "DACHABLAUF_X", DG::Point2d(x, y));
    auto data = std::make_unique<DG::tRoofDrain>();
    data->xData = DG::makeRoofDrainList(roofDrainXdValues());
    data->volumenstrom = flow;
    drain->data = std::move(data);
    return drain;
}

DG::tRoof roofDrainXdRoof(double x0, double x1, double coefficient)
{
    DG::tRoof roof;
    roof.coord = {{x0, 0}, {x1, 0}, {x1, 10000}, {x0, 10000}};
    roof.abflussbeiwert = coefficient;
    return roof;
}

} // namespace

TEST(RoofDrainXData, ListsHoldTheirItemsInOrder)
{
    DG::RoofDrainListValues v = roofDrainXdValues();
    v.raising = CString();
    const RESBUFCLASS drain = DG::makeRoofDrainList(v);
    ASSERT_EQ(drain.GetCount(), 10);
    const auto& d = drain.Items();
    EXPECT_EQ(d[0].code, 1001);
    EXPECT_EQ(std::get<std::string>(d[1].value), "DACHABLAUF");
    EXPECT_EQ(std::get<double>(d[2].value), 12.5);
    EXPECT_EQ(d[6].code, 1071);
    EXPECT_EQ(std::get<std::string>(d[7].value), "0") << "no raising element";
    v.emergency = true;
    EXPECT_EQ(std::get<std::string>(DG::makeRoofDrainList(v).Items()[1].value), "NOTDACHABLAUF");

    const RESBUFCLASS roof = DG::makeFlatRoofList({"Halle", 96.0, 0.8, 50.0, 30.0, 0.0});
    ASSERT_EQ(roof.GetCount(), 12);
    EXPECT_EQ(std::get<std::string>(roof.Items()[1].value), "FLACHDACH");
    EXPECT_EQ(roof.Items()[11].code, 1005);
    const RESBUFCLASS gutter =
        DG::makeBoxGutterList({"R1", 50.0, 1.0, 10000.0, 300.0, 200.0, 10.0, 3.0, 5.0});
    ASSERT_EQ(gutter.GetCount(), 17);
    EXPECT_EQ(std::get<double>(gutter.Items()[5].value), 55.0);
    EXPECT_EQ(std::get<double>(gutter.Items()[11].value), 5.0);
    EXPECT_EQ(std::get<double>(gutter.Items()[12].value), 3.0) << "slope";
}

TEST(RoofDrainXData, RecordFieldsSitAtTheirOffsetsLittleEndian)
{
    DG::DrainRecord r;
    r.area = 66.5f;
    r.volumeFlow = 2.0f;
    r.emergency = 1;
    DG::RoofDrainListValues v = roofDrainXdValues();
    v.manufacturer = "ABCDEFGHIJKL"; // longer than the field: its first 9 characters
    DG::fillDrainRecord(DG::makeRoofDrainList(v), r);
    const auto bytes = DG::encodeDrainRecord(r);
    EXPECT_EQ(roofDrainXdFloat(&bytes[0]), 66.5f);
    EXPECT_EQ(roofDrainXdFloat(&bytes[4]), 2.0f);
    EXPECT_EQ(roofDrainXdFloat(&bytes[8]), 12.5f);
    EXPECT_EQ(roofDrainXdFloat(&bytes[12]), 3.25f);
    // 70007 keeps its low 16 bits: 0x1177.
    EXPECT_EQ(bytes[16], 0x77);
    EXPECT_EQ(bytes[17], 0x11);
    EXPECT_EQ(bytes[18], 1);
    EXPECT_EQ(bytes[21], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[22])), "ABCDEFGHI");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[32])), "Bitumen");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[132])), "Aufstockelement 100");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[232])), "KURVE_A");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[488])), "KURVE_B");
    EXPECT_EQ(bytes[744], 1);
    EXPECT_EQ(bytes[747], 0);

    // A list of another application gives zeros apart from area, flow and emergency flag.
    RESBUFCLASS other;
    other.Add(1001, "TARVEX");
    other.Add(1000, "DACHABLAUF");
    other.Add(1040, 9.0);
    DG::fillDrainRecord(other, r);
    EXPECT_EQ(r.area, 66.5f);
    EXPECT_EQ(r.capacity, 0.0f);
    EXPECT_TRUE(r.manufacturer.IsEmpty());
}

TEST(RoofDrainXData, RecordListIsSixChunksRefilledInPlaceAndReadsBackEqual)
{
    DG::DrainRecord r;
    r.area = 200.0f;
    r.volumeFlow = 6.0f;
    DG::RoofDrainListValues v = roofDrainXdValues();
    v.installation = "Folie (Weich-PVC), Ø 110"; // code page 1252 in the record
    v.value7 = -2;
    DG::fillDrainRecord(DG::makeRoofDrainList(v), r);
    RESBUFCLASS list;
    ASSERT_TRUE(DG::writeDrainRecordList(list, r));
    r.area = 100.0f;
    ASSERT_TRUE(DG::writeDrainRecordList(list, r)) << "the same list refilled";

    const auto& items = list.Items();
    std::vector<int> codes;
    for (const auto& item : items)
        if (item.code != 1004)
            codes.push_back(item.code);
    // The empty handle text (1005) keeps its place, item 6 of the "TARVEX" group.
    EXPECT_EQ(codes,
              (std::vector<int>{-3, 1001, 1002, 1000, 1000, 1000, 1002, 1005, 1070, 1011, 1001}));
    EXPECT_EQ(std::get<std::string>(items[1].value), "TARVEX");
    EXPECT_EQ(std::get<std::string>(items[7].value), "");
    EXPECT_EQ(std::get<std::string>(items[10].value), "TARVEX_12056");
    std::vector<std::size_t> chunks;
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k].code == 1004)
            chunks.push_back(std::get<std::vector<std::uint8_t>>(items[k].value).size());
    EXPECT_EQ(chunks, (std::vector<std::size_t>{127, 127, 127, 127, 127, 113}));
    EXPECT_EQ(items.size(), 17u);

    // What the drawing keeps: the list without its marker group.
    std::vector<cadkitdb::ResbufItem> stored(items.begin() + 1, items.end());
    RESBUFCLASS kept;
    kept.SetItems(stored);
    DG::DrainRecord back;
    CString message;
    ASSERT_TRUE(DG::readDrainRecord(kept.ToResultBuffer(), back, message)) << message.str();
    EXPECT_EQ(back, r);
    EXPECT_EQ(back.installation, "Folie (Weich-PVC), Ø 110");
    EXPECT_EQ(back.value7, -2);
}

TEST(RoofDrainXData, ShortOrDamagedRecordsAreRefusedWithAMessage)
{
    DG::DrainRecord r;
    r.curveKey1 = "K";
    r.area = 1.0f; // 0x3F800000
    const auto good = DG::encodeDrainRecord(r);
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t at;
        std::uint8_t byte;
        const char* message;
    };
    const Case cases[] = {
        {"short", 747, 0, 0, "unvollständig"},
        {"last field not 1", 748, 744, 2, "beschädigt"},
        {"emergency flag 5", 748, 18, 5, "beschädigt"},
        {"area infinite", 748, 3, 0x7F, "beschädigt"},
        {"manufacturer without its zero", 748, 31, 'X', "beschädigt"},
        {"second curve without its zero", 748, 743, 'X', "beschädigt"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(good.begin(), good.end());
        bytes.resize(c.size);
        if (c.at < bytes.size())
            bytes[c.at] = c.byte;
        DG::DrainRecord out;
        out.area = 7.0f;
        CString message;
        EXPECT_FALSE(DG::decodeDrainRecord(bytes.data(), bytes.size(), out, message)) << c.what;
        EXPECT_NE(message.str().find(c.message), std::string::npos) << c.what;
        EXPECT_EQ(out.area, 7.0f) << c.what << ": nothing taken";
    }

    // A drain list whose record is cut short after its fourth chunk.
    RESBUFCLASS list;
    ASSERT_TRUE(DG::writeDrainRecordList(list, r));
    std::vector<cadkitdb::ResbufItem> items(list.Items().begin() + 1, list.Items().end() - 2);
    RESBUFCLASS cut;
    cut.SetItems(items);
    CString message;
    DG::DrainRecord out;
    EXPECT_FALSE(DG::readDrainRecord(cut.ToResultBuffer(), out, message));
    EXPECT_NE(message.str().find("unvollständig"), std::string::npos) << message.str();
    RESBUFCLASS none;
    none.Add(1001, "TARVEX_DRE");
    EXPECT_FALSE(DG::readDrainRecord(none.ToResultBuffer(), out, message));
    EXPECT_EQ(message, "Der Dachablauf trägt keinen Datensatz.");
}

TEST(RoofDrainXData, NetAreasFollowTheFlowsAndEachDrainsOwnRoof)
{
    CDgFiler doc;
    doc.settings.regenspende = 300.0;
    doc.settings.jahrhundertregen = 500.0;
    DG::tNet& net = doc.systems[0].nets[0];
    EXPECT_TRUE(DG::netDrainRecords(doc, net, false).empty()) << "no roof, no records";

    doc.roofs.push_back(roofDrainXdRoof(0, 10000, 1.0));
    net.append(roofDrainXdDrain(2000, 5000, 2.0));
    net.append(roofDrainXdDrain(8000, 5000, 6.0));
    // A drain without payload gets no record.
    net.append(std::make_unique<DG::tSymbol>(DG::kRoofDrainSymbol, "DACHABLAUF_X",
                                             DG::Point2d(5000, 5000)));
    auto records = DG::netDrainRecords(doc, net, false);
    ASSERT_EQ(records.size(), 2u);
    // A = 8 / (300 · 1) · 10000 = 266.67 m², shared as 2 : 6.
    EXPECT_NEAR(records[0].record.area + records[1].record.area, 266.67, 0.01);
    EXPECT_NEAR(records[0].record.area, 66.67, 0.01);
    EXPECT_NEAR(records[1].record.area, 200.0, 0.01);
    EXPECT_EQ(records[1].record.volumeFlow, 6.0f);
    EXPECT_EQ(records[0].record.emergency, 0);
    EXPECT_EQ(records[0].record.manufacturer, "NORDAL");

    // The emergency net takes the century rain.
    records = DG::netDrainRecords(doc, net, true);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NEAR(records[1].record.area, 120.0, 0.01);
    EXPECT_EQ(records[1].record.emergency, 1);

    // A second roof with C 0.5: its drain drains twice the area for its flow (the first
    // roof's coefficient would give it 200 m²).
    doc.roofs.push_back(roofDrainXdRoof(10000, 20000, 0.5));
    net.entities.pop_back();
    net.entities.pop_back();
    net.append(roofDrainXdDrain(15000, 5000, 6.0));
    records = DG::netDrainRecords(doc, net, false);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NEAR(records[0].record.area, 66.67, 0.01);
    EXPECT_NEAR(records[1].record.area, 400.0, 0.01);

    // Flows of 0 in all: no records.
    for (auto& e : net.entities)
        if (auto* s = DG::asSymbol(e.get()))
            static_cast<DG::tRoofDrain*>(s->data.get())->volumenstrom = 0.0;
    EXPECT_TRUE(DG::netDrainRecords(doc, net, false).empty());
}
