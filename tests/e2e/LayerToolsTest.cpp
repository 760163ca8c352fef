// cadhost on a fresh user folder with the layer tools: layers switched off, frozen and emptied
// by ELAYER, the current layer refused, objects moved onto an existing layer and copied onto a
// new one, a move onto a missing layer refused, "A.1" emptied while "A-1" keeps its objects, the
// construction layer set and reset, an object's properties picked up, and the layer manager
// switching off the layers of one storey.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

const char* const kLayerScript =
    // Layers made and filled by hand: one line on each, two on the source of the move.
    "-LAYER\nMake\nA.1\nMake\nA-1\nMake\nAUS\nMake\nFRIEREN\nMake\nLEER\nMake\nQUELLE\n"
    "Make\nZIEL\nSet\n0\n\n"
    "CLAYER\nA.1\nLINE\n0,0\n100,0\n\n"
    "CLAYER\nA-1\nLINE\n0,100\n100,100\n\n"
    "CLAYER\nAUS\nLINE\n0,200\n100,200\n\n"
    "CLAYER\nFRIEREN\nLINE\n0,300\n100,300\n\n"
    "CLAYER\nLEER\nLINE\n0,400\n100,400\n\n"
    "CLAYER\nQUELLE\nLINE\n0,500\n100,500\n\nLINE\n0,550\n100,550\n\n"
    "CLAYER\nZIEL\nLINE\n0,600\n100,600\n\n"
    "CLAYER\n0\n"
    // ELAYER by keyword and pick.
    "ELAYER\nAus\n50,200\n"
    "ELAYER\nFrieren\n50,300\n"
    "ELAYER\nLöschen\n50,400\n"
    // The current layer cannot be switched off.
    "CLAYER\nZIEL\n"
    "#msgbox OK\n"
    "ELAYER\nAus\n50,600\n"
    "CLAYER\n0\n"
    // Moved by picks onto an existing layer, then copied by names onto a new one.
    "MOVELAYER\n50,500\n50,600\n"
    "COPYLAYER\nQ\nZIEL\nZ\nKOPIE\n"
    // A missing target is refused and nothing moves.
    "#msgbox OK\n"
    "MOVELAYER\nQ\nA-1\nZ\nFEHLT\n"
    // "A.1" as a name, not as a pattern.
    "DELLAYER\nLA\nA.1\n"
    // The construction layer: Enter sets it, a line on it, then back to the layer before.
    "KLAYER\n\n"
    "LINE\n0,700\n100,700\n\n"
    "KLAYER\nZurücksetzen\n"
    // The properties of the line on "A-1" become the current ones (with the framework's layer
    // manager on, its layer and the key parts of its name).
    "EIGHOLEN\n50,100\n"
    "CLAYER\n\n";

struct LayerState {
    bool off = false;
    bool frozen = false;
};

struct LayerDrawing {
    std::map<std::string, LayerState> layers;
    std::map<std::string, std::vector<double>> linesAt; // layer -> y of each line
};

LayerDrawing readLayerDrawing(const fs::path& path)
{
    LayerDrawing d;
    auto db = e2e::readDrawing(path);
    EXPECT_TRUE(db);
    if (!db)
        return d;
    ObjectPtr<host::db::SymbolTable> layers(db->layerTableId());
    for (ObjectId id : layers->liveRecordIds())
        if (ObjectPtr<host::db::LayerTableRecord> layer(id); layer)
            d.layers[layer->name()] = {layer->isOff(), layer->isFrozen()};
    ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds())
        if (ObjectPtr<host::db::Line> line(id); line)
            d.linesAt[line->layer()].push_back(line->start().y);
    return d;
}

TEST(LayerTools, LayersSwitchedEmptiedCopiedAndMovedByTheirExactNames)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "layers.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), kLayerScript, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Der aktuelle Layer kann nicht ausgeschaltet werden!"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Ungültiger Layername.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Enter new value for CLAYER <\"A-1\">:")) << result.transcript;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;

    const LayerDrawing d = readLayerDrawing(output);
    EXPECT_TRUE(d.layers.at("AUS").off);
    EXPECT_TRUE(d.layers.at("FRIEREN").frozen);
    EXPECT_FALSE(d.layers.at("ZIEL").off) << "the current layer stays on";
    EXPECT_EQ(d.linesAt.count("LEER"), 0u) << "emptied";
    EXPECT_EQ(d.layers.count("LEER"), 1u) << "the layer stays";
    EXPECT_EQ(d.linesAt.count("A.1"), 0u);
    EXPECT_EQ(d.linesAt.at("A-1"), std::vector<double>{100.0}) << "A-1 keeps its line";
    EXPECT_EQ(d.linesAt.count("QUELLE"), 0u);
    EXPECT_EQ(d.linesAt.at("ZIEL").size(), 3u) << "its own line and the two moved";
    EXPECT_EQ(d.linesAt.at("KOPIE").size(), 3u) << "copies in place";
    EXPECT_EQ(d.layers.count("FEHLT"), 0u);
    EXPECT_EQ(d.linesAt.at("Konstruktion"), std::vector<double>{700.0});
    EXPECT_EQ(e2e::independentCheck(output), "");
}

// Ducts drawn in two storeys give framework layers of each; the layer manager switches off the
// ground floor's.
const char* const kManagerScript =
    "KANAL\n"
    "#desktop SelectMedien | Gewerk=Lüftung | Medium=Zuluft\n"
    "KANAL\n0,0\n5000,0\n\n"
    "TvxGeschosse\nAktuell\nOG1\n"
    "KANAL\n0,3000\n5000,3000\n\n"
    "#dialog LayerVerwaltung | @describe= | EinAus=1 | Layer=Erdgeschoss | @describe= | OK\n"
    "LAYERVERWALTUNG\n";

TEST(LayerTools, TheLayerManagerSwitchesOffTheLayersOfOneStorey)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "storeys.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), kManagerScript, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("not used")) << result.transcript;

    const LayerDrawing d = readLayerDrawing(output);
    int groundFloor = 0;
    int upperFloor = 0;
    for (const auto& [name, state] : d.layers) {
        if (name.rfind("EG_", 0) == 0) {
            ++groundFloor;
            EXPECT_TRUE(state.off) << name;
        } else if (name.rfind("OG1_", 0) == 0) {
            ++upperFloor;
            EXPECT_FALSE(state.off) << name;
        } else {
            EXPECT_FALSE(state.off) << name;
        }
    }
    EXPECT_GT(groundFloor, 0) << result.transcript;
    EXPECT_GT(upperFloor, 0) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");
}

} // namespace
