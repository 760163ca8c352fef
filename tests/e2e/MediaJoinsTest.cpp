// Joins between two media that the suite's tools draw on purpose, each placed by a new user in
// cadhost on a fresh machine: the hydraulic circuits' bypasses and third-port lines, which run from
// a pipe of one medium to a pipe of the other. Each join gets its tee and the pipe it meets is cut
// there. The heating plans go on to radiators joined rigidly to the mains behind the circuit, and
// the scheme converter's "Berechnen" calculates the plant with those radiators as its consumers;
// for a cooling plan no calculation exists, and the converter says so.
//
// Every row: flow 0,0 to 30000,0, return 0,-8000 to 18000,-8000 and on to the radiators; the
// valve at x 6000, the first pump at x 14000, so the bypass runs at x 10000 (midway between
// them, square to both pipes). Tees are set at 0.1 drawing unit: the pipes end 0.1 before a tee's
// point.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

// A namespace of its own: the e2e sources share compiler runs.
namespace media_joins {
namespace {

namespace fs = std::filesystem;
using host::geom::Point3d;

struct JoinPipe {
    bool flow = true; // the flow's layer, else the return's
    Point3d from, to;
};

struct JoinRow {
    const char* name;
    bool cooling;
    const char* dialog; // the hydraulics dialog's answers
    bool valveInFlow;
    bool secondPumpAsked;
    // The tees of the run (flow's layer or return's) and the pieces that meet there.
    std::vector<JoinPipe> tees; // `from` is the tee's point
    std::vector<JoinPipe> pieces;
};

std::ostream& operator<<(std::ostream& out, const JoinRow& row)
{
    return out << row.name;
}

std::string layerOf(const JoinRow& row, bool flow)
{
    return row.cooling ? (flow ? "EG_1_K_GR_ZEICHNEN_VLK" : "EG_1_K_GR_ZEICHNEN_RLK")
                       : (flow ? "EG_1_H_GR_ZEICHNEN_VL" : "EG_1_H_GR_ZEICHNEN_RL");
}

// The plan of a row: mains, the plant's pump at x 1000, the circuit, saved as `joined`; in the
// heating trade two radiators behind it joined rigidly, fittings on the mains, saved, and the
// converter's "Berechnen" and "Erstellen".
std::string joinScript(const JoinRow& row, const fs::path& joined)
{
    const std::string flow = row.cooling ? "VLK" : "VL";
    const std::string ret = row.cooling ? "RLK" : "RL";
    std::string script = std::string("(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)\n"
                                     "(tvxsetvar \"VXD_FASENFAKTOR\" 0.0)\n"
                                     "TvxMedien\nGewerk\n") +
                         (row.cooling ? "K" : "H") + "\n";
    script += "TvxMedien\nMedium\n" + ret +
              "\nLEITUNG\n0,-8000\n18000,-8000\n0,7900\n12000,0\n\n"
              "TvxMedien\nMedium\n" +
              flow +
              "\nLEITUNG\n0,0\n30000,0\n\n"
              "#desktop DlgSymbols | Symbol=Pumpe | Einfügen\n1000,0\n0\n#esc\n";
    script += std::string("Hydraulics\n#dialog Hydraulik | ") + row.dialog + " | OK\n";
    script += row.valveInFlow ? "6000,0\n6000,-8000\n" : "6000,-8000\n6000,0\n";
    script += "14000,0\n";
    if (row.secondPumpAsked)
        script += "\n";
    script += "#save " + joined.string() + "\n";
    if (row.cooling)
        return script + "SchemeConverter\n#msgbox OK\n";
    return script +
           "HEIZKOERPER\n#dialog Heizkörper | Bauhöhe [mm]=600 | Baulänge [mm]=1000 | "
           "Bautiefe [mm]=100 | Anschlusslage=HGU | &Zeichnen <\n22000,600\n0\n27000,600\n0\n"
           "#esc\n#dialog Heizkörper | &Beenden\n"
           "#select W 21000,300 29000,800\nANBINDEN_STARR\n\n"
           "FITTINGS\n25000,0\n25000,-100\n\n"
           "#save\nSchemeConverter\n#dialog DlgSchemeConverter | Berechnen\n"
           "#dialog DlgSchemeConverter | Erstellen\n";
}

struct JoinDrawing {
    struct Tee {
        std::string layer;
        Point3d at;
    };
    std::vector<Tee> tees;
    std::vector<JoinPipe> lines;
    std::vector<std::string> lineLayers;
    std::vector<std::string> radiators;
};

JoinDrawing readJoins(const fs::path& path)
{
    JoinDrawing d;
    auto db = e2e::readDrawing(path);
    EXPECT_TRUE(db) << path;
    if (!db)
        return d;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line) {
            d.lines.push_back({true, line->start(), line->end()});
            d.lineLayers.push_back(line->layer());
        } else if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            // The tee's point in world coordinates: the reference's point is in its plane's.
            if (ref->blockName() == "FIT_T")
                d.tees.push_back(
                    {ref->layer(), Point3d::kOrigin.transformedBy(ref->blockTransform())});
            if (ref->blockName().rfind("V_HK_", 0) == 0)
                d.radiators.push_back(ref->blockName());
        }
    }
    return d;
}

bool near(const Point3d& a, const Point3d& b)
{
    return a.distanceTo(b) < 0.01;
}

class MediaJoins : public testing::TestWithParam<JoinRow> {};

TEST_P(MediaJoins, GetTheirTeeAndCutThePipeTheyMeet)
{
    const JoinRow& row = GetParam();
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path joined = folder / "joined.dxf";
    const fs::path plan = folder / "plan.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), joinScript(row, joined), {"-o", plan.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    // The circuit's tees and nothing else: each at its point on the layer of the pipe it sits
    // in, and each piece of pipe ending 0.1 before it.
    const JoinDrawing d = readJoins(joined);
    EXPECT_EQ(d.tees.size(), row.tees.size()) << result.transcript;
    for (const JoinPipe& tee : row.tees) {
        bool found = false;
        for (const JoinDrawing::Tee& t : d.tees)
            found |= near(t.at, tee.from) && t.layer == layerOf(row, tee.flow);
        EXPECT_TRUE(found) << "a tee on " << layerOf(row, tee.flow) << " at " << tee.from.x << ","
                           << tee.from.y;
    }
    for (const JoinPipe& piece : row.pieces) {
        bool found = false;
        for (std::size_t i = 0; i < d.lines.size(); ++i)
            found |= d.lineLayers[i] == layerOf(row, piece.flow) &&
                     ((near(d.lines[i].from, piece.from) && near(d.lines[i].to, piece.to)) ||
                      (near(d.lines[i].from, piece.to) && near(d.lines[i].to, piece.from)));
        EXPECT_TRUE(found) << "a line on " << layerOf(row, piece.flow) << " from " << piece.from.x
                           << "," << piece.from.y << " to " << piece.to.x << "," << piece.to.y;
    }
    e2e::checkDrawingAndPicture(joined, std::string("media-joins-") + row.name + ".png");

    if (row.cooling) {
        // No calculation module reads a cooling net: the converter says so and opens nothing.
        EXPECT_TRUE(result.hasLine("Für das Gewerk \"Kälte\" gibt es keine Rohrnetzberechnung: "
                                   "Der Schemakonverter arbeitet mit Sanitär, Heizung, Gas und "
                                   "Abwasser."))
            << result.transcript;
        EXPECT_FALSE(result.hasLine("DlgSchemeConverter")) << result.transcript;
        return;
    }
    // The plant runs from its pump through the circuit, past the bypass's tee on the flow, to
    // the two radiators: they are its consumers, and nothing of the plan is left out.
    EXPECT_TRUE(result.hasLine("Rohrnetz Heizung berechnet: 1 Anlagen, 2 Verbraucher,"))
        << result.transcript;
    EXPECT_FALSE(result.hasLine("fehlt")) << result.transcript;
    const fs::path scheme = folder / "plan Schema.dxf";
    ASSERT_TRUE(result.hasLine("Schemazeichnung gespeichert: " + scheme.string()))
        << result.transcript;
    EXPECT_EQ(readJoins(scheme).radiators.size(), 2u);
    e2e::checkDrawingAndPicture(plan, std::string("media-joins-") + row.name + "-plan.png");
    e2e::checkDrawingAndPicture(scheme, std::string("media-joins-") + row.name + "-scheme.png");
}

// The bypass at x 10000 on the flow: the flow cut at 9999.9 and 10000.1 (its pieces from the
// valve's P2 at 6050 and to the pump's P1 at 13950), the bypass's upper piece from 0.1 below the
// flow down to the valve in it (100 long about -4000); its lower piece reaches the return's tee.
std::vector<JoinPipe> bypassInFlowPieces(bool lowerPiece)
{
    std::vector<JoinPipe> pieces = {{true, {6050, 0, 0}, {9999.9, 0, 0}},
                                    {true, {10000.1, 0, 0}, {13950, 0, 0}},
                                    {false, {10000, -0.1, 0}, {10000, -3950, 0}}};
    if (lowerPiece)
        pieces.push_back({false, {10000, -4050, 0}, {10000, -7999.9, 0}});
    return pieces;
}

std::vector<JoinRow> joinRows()
{
    std::vector<JoinRow> rows;
    for (const bool cooling : {false, true}) {
        const std::string trade = cooling ? "Cooling" : "Heating";
        // Mode 1: the mixing valve's third port joins the return (one medium), the bypass with
        // its control valve joins both.
        rows.push_back(
            {cooling ? "Mode1Cooling" : "Mode1Heating",
             cooling,
             "Schaltung=Beimischschaltung mit Bypass | Ventil im Vorlauf=1 | Regulierventil=1",
             true,
             false,
             {{true, {10000, 0, 0}, {}},
              {false, {10000, -8000, 0}, {}},
              {false, {6000, -8000, 0}, {}}},
             bypassInFlowPieces(true)});
        // Mode 3: the distributing valve's third-port line lies on the flow's layer and joins
        // the return at 6000,-8000, the return cut either side; the bypass as in mode 1 with a
        // non-return valve.
        std::vector<JoinPipe> pieces = bypassInFlowPieces(true);
        pieces.push_back({true, {6000, -50, 0}, {6000, -7999.9, 0}});
        pieces.push_back({false, {0, -8000, 0}, {5999.9, -8000, 0}});
        pieces.push_back({false, {6000.1, -8000, 0}, {9999.9, -8000, 0}});
        rows.push_back({cooling ? "Mode3Cooling" : "Mode3Heating",
                        cooling,
                        "Schaltung=Einspritzschaltung mit Dreiwegeventil | Ventil im Vorlauf=1 | "
                        "Rückflussverhinderer=1",
                        true,
                        true,
                        {{true, {10000, 0, 0}, {}},
                         {false, {10000, -8000, 0}, {}},
                         {false, {6000, -8000, 0}, {}}},
                        pieces});
        // Mode 5: a two-way valve without a third port; only the bypass joins the pipes.
        pieces = bypassInFlowPieces(true);
        pieces.push_back({false, {0, -8000, 0}, {9999.9, -8000, 0}});
        rows.push_back(
            {cooling ? "Mode5Cooling" : "Mode5Heating",
             cooling,
             "Schaltung=Einspritzschaltung mit Durchgangsventil | Rückflussverhinderer=1",
             true,
             true,
             {{true, {10000, 0, 0}, {}}, {false, {10000, -8000, 0}, {}}},
             pieces});
    }
    // Mode 1 with the valve in the return: its third port's line lies on the return's layer and
    // joins the flow at 6000,0; the bypass runs from the return up to the flow, so the piece the
    // control valve leaves at the flow is the one that joins it there.
    rows.push_back(
        {"Mode1ValveInReturn",
         false,
         "Schaltung=Beimischschaltung mit Bypass | Ventil im Vorlauf=0 | "
         "Regulierventil=1",
         false,
         false,
         {{true, {6000, 0, 0}, {}}, {true, {10000, 0, 0}, {}}, {false, {10000, -8000, 0}, {}}},
         {{true, {1037.5, 0, 0}, {5999.9, 0, 0}},
          {true, {6000.1, 0, 0}, {9999.9, 0, 0}},
          {true, {10000.1, 0, 0}, {13950, 0, 0}},
          {false, {6000, -7950, 0}, {6000, -0.1, 0}},
          {false, {10000, -3950, 0}, {10000, -0.1, 0}},
          {false, {10000, -4050, 0}, {10000, -7999.9, 0}}}});
    // Mode 2 (no bypass): the distributing valve's third-port line on the flow's layer joins
    // the return.
    rows.push_back({"Mode2Distributing",
                    false,
                    "Schaltung=Verteilschaltung | Ventil im Vorlauf=1",
                    true,
                    false,
                    {{false, {6000, -8000, 0}, {}}},
                    {{true, {6000, -50, 0}, {6000, -7999.9, 0}},
                     {false, {0, -8000, 0}, {5999.9, -8000, 0}},
                     {false, {6000.1, -8000, 0}, {18000, -8000, 0}}}});
    // Mode 0 with the valve in the return: the mixing circuit's third port reaches the flow on
    // the return's layer.
    rows.push_back({"Mode0ValveInReturn",
                    false,
                    "Schaltung=Beimischschaltung | Ventil im Vorlauf=0",
                    false,
                    false,
                    {{true, {6000, 0, 0}, {}}},
                    {{false, {6000, -7950, 0}, {6000, -0.1, 0}},
                     {true, {1037.5, 0, 0}, {5999.9, 0, 0}},
                     {true, {6000.1, 0, 0}, {13950, 0, 0}}}});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Hydraulics, MediaJoins, testing::ValuesIn(joinRows()),
                         [](const testing::TestParamInfo<JoinRow>& info) {
                             return std::string(info.param.name);
                         });

// The scheme generator's heating scheme of a main manifold (the heat generator beside it) with
// two strands of one radiator each, as a user loads it from a scheme file and draws it.
constexpr const char* kManifoldScheme = R"(<Root>
	NetType#i=1
	Version#i=3
	EditionName=
	<Storey>
		LayerKey=-1
		Name=Keller
		Height#i=2800
		<Strang>
			<L>
				<0>
					BlockName=H_MainManifold
				</0>
				<1>
					BlockName=X_KESSELKomponente_V
				</1>
			</L>
		</Strang>
		<Strang>
		</Strang>
	</Storey>
	<Storey>
		LayerKey=00
		Name=Erdgeschoss
		Height#i=2800
		<Strang>
			<R>
				<0>
					BlockName=Radiator1
					ConnSetName=Set A
					RadiatorData=0.01:Wohnen:20:850:Tarvex:22:Plan:600:100:1000:0:0.000000:0.500000:CFU:
					ConnMode#i=1
				</0>
			</R>
		</Strang>
		<Strang>
			<R>
				<0>
					BlockName=Radiator1
					ConnSetName=Set A
					RadiatorData=0.11:Bad:24:500:Tarvex:22:Plan:600:100:1000:0:0.000000:0.500000:CFU:
					ConnMode#i=1
				</0>
			</R>
		</Strang>
	</Storey>
	<StrangData>
		Name=Strang West
		VLTemp#d=70
		RLTemp#d=50
	</StrangData>
	<StrangData>
		Name=Strang Ost
		VLTemp#d=70
		RLTemp#d=50
	</StrangData>
</Root>
)";

// The main manifold's mixing circuit (the strands' default control valve is the three-way
// valve): a bypass from the mixer on the flow lane to a tee that the scheme sets into the return
// lane at the mixer's height, 200 to its right. The bypass leaves the mixer's third port, 50
// right of it, and runs straight across to the tee's branch, 1 short of the tee's point (a unit
// tee turned upright); the return lane ends at the tee's run, 1 below and 1 above its point.
// A scheme drawing is the converter's output, not a plan: "Berechnen" has nothing to read here.
TEST(MediaJoins, TheSchemeGeneratorsMixingCircuitBypassEndsOnItsTeesBranch)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path file = folder / "verteiler.scheme";
    std::ofstream(file) << kManifoldScheme;
    const fs::path out = folder / "schema.dxf";
    const std::string script = "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n"
                               "#desktop press bnSchemaAssistentH\n#wait 200\n#file " +
                               file.string() +
                               "\n#dialog DlgSchemeGenerator | Laden\n"
                               "#dialog DlgSchemeGenerator | Zeichnen\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    std::vector<Point3d> mixers;
    std::vector<std::pair<std::string, Point3d>> tees;
    std::vector<std::pair<std::string, std::pair<Point3d, Point3d>>> lines;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line)
            lines.push_back({line->layer(), {line->start(), line->end()}});
        else if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            if (ref->blockName() == "H_MIXERVALVE_Armatur")
                mixers.push_back(ref->position());
            if (ref->blockName() == "FIT_T")
                tees.push_back({ref->layer(), ref->position()});
        }
    }
    ASSERT_EQ(mixers.size(), 1u) << result.transcript;
    const Point3d mixer = mixers[0];
    const Point3d tee = mixer + host::geom::Vector3d(200, 0, 0);
    const auto at =
        std::find_if(tees.begin(), tees.end(), [&](const auto& t) { return near(t.second, tee); });
    ASSERT_NE(at, tees.end()) << "a tee 200 right of the mixer";
    EXPECT_EQ(at->first, "EG_1_H_GR_ZEICHNEN_RL");
    const auto hasLine = [&](const Point3d& a, const Point3d& b) {
        for (const auto& [layer, ends] : lines)
            if (layer == "EG_1_H_GR_ZEICHNEN_RL" &&
                ((near(ends.first, a) && near(ends.second, b)) ||
                 (near(ends.first, b) && near(ends.second, a))))
                return true;
        return false;
    };
    EXPECT_TRUE(
        hasLine(mixer + host::geom::Vector3d(50, 0, 0), tee - host::geom::Vector3d(1, 0, 0)))
        << "the bypass from the mixer's third port to the tee's branch";
    // The return lane below and above the tee, each ending at a run end of it.
    bool below = false;
    bool above = false;
    for (const auto& [layer, ends] : lines) {
        if (layer != "EG_1_H_GR_ZEICHNEN_RL")
            continue;
        for (const auto& [end, other] : {ends, std::pair{ends.second, ends.first}}) {
            below |= near(end, tee - host::geom::Vector3d(0, 1, 0)) && other.y < end.y &&
                     std::abs(other.x - end.x) < 0.01;
            above |= near(end, tee + host::geom::Vector3d(0, 1, 0)) && other.y > end.y &&
                     std::abs(other.x - end.x) < 0.01;
        }
    }
    EXPECT_TRUE(below) << "the return lane up to the tee";
    EXPECT_TRUE(above) << "the return lane on from the tee";
    e2e::checkDrawingAndPicture(out, "media-joins-scheme-manifold.png");
}

} // namespace
} // namespace media_joins
