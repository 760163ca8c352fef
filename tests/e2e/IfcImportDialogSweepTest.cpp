// The IFC import's dialogs swept field by field, as a new user types them in cadhost: the user's
// own IFC file lies in the folder of the run, the import is started from the building manager's
// button, one field of the import dialog or of the room-data mapping is typed off its default,
// and the drawing the import builds and opens is measured against the file by hand.
//
// The file (tests/fixtures/housedesk/stuetze.ifc): one storey at level 0 in millimetres, a wall
// 6000 x 240 x 2600 along x from the origin, a column of 300 x 300, 2600 high, with its middle at
// (1000, 2000), and a room of 6000 x 4000 north of the wall, numbered 0.01 and named Wohnen,
// whose property set "Raumbuch" gives its use ("Nutzung") as Büro.
#include "tests/e2e/DialogSweep.h"

#include "platform/host/db/Entity.h"

#include <filesystem>
#include <functional>

namespace ifc_import_sweep {
namespace {

namespace fs = std::filesystem;
using dialog_sweep::blocksDrawn;
using dialog_sweep::SweepDrawing;

const fs::path kFile = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/housedesk/stuetze.ifc";

// The import of the user's copy, `importFields` typed into the import dialog and `mapping` into
// the room-data mapping the file's room property set brings up.
std::string importScript(const std::string& importFields, const std::string& mapping)
{
    return "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" +
           std::string(e2e::tables::kFolderToken) + "/stuetze.ifc | " + importFields +
           "OK\n#dialog CDlgRoomDataMapping | " + mapping +
           "OK\n#dialog CDlgIfcImportSuccessful | Nein\n";
}

struct IfcRow {
    const char* name;
    std::string script;
    std::function<void(const SweepDrawing&)> check;
};

std::ostream& operator<<(std::ostream& out, const IfcRow& row)
{
    return out << row.name;
}

e2e::tables::ScriptedRow scripted(const IfcRow& row)
{
    e2e::tables::ScriptedRow scripted = dialog_sweep::scriptedRow(row.name, row.script);
    scripted.files = {kFile};
    return scripted;
}

// The extents of the model space's entities on a layer whose name holds `layer`, each one.
std::vector<host::geom::Extents3d> extentsOn(const SweepDrawing& d, const std::string& layer)
{
    std::vector<host::geom::Extents3d> found;
    auto db = e2e::readDrawing(d.file);
    if (!db)
        return found;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::Entity> entity(id);
            entity && entity->layer().find(layer) != std::string::npos)
            if (const auto box = entity->getGeomExtents(); box.ok())
                found.push_back(box.value());
    return found;
}

const IfcRow kRows[] = {
    // "Störkörper importieren" on (default off): the column, which the import otherwise only
    // lists, becomes a body of its own on the drawing layer: the box of 850..1150 by 1850..2150
    // from the floor up to 2600.
    {"Stoerkoerper", importScript("Stoerkoerper=1 | ", ""),
     [](const SweepDrawing& d) {
         const auto bodies = extentsOn(d, "_ZEICHNEN_");
         ASSERT_EQ(bodies.size(), 1u);
         dialog_sweep::expectAt(bodies[0].minPoint(), {850, 1850, 0}, "the column's low corner");
         dialog_sweep::expectAt(bodies[0].maxPoint(), {1150, 2150, 2600},
                                "the column's high corner");
     }},
    // The mapping's "Bezeichnung" taken from the file's own set "Raumbuch", property "Nutzung"
    // (default: the import's set "Standard", "Raumname"): the room's label, in the middle of the
    // room (3000, 120 + 2000), names the room Büro; its number stays 0.01.
    {"RaumangabenBezeichnung", importScript("", "Grid=1,1=Raumbuch | Grid=1,2=Nutzung | "),
     [](const SweepDrawing& d) {
         const auto labels = d.named("GMRoomLabel");
         ASSERT_EQ(labels.size(), 1u) << blocksDrawn(d);
         dialog_sweep::expectAt(labels[0]->at, {3000, 2120, 0}, "the room's label");
         EXPECT_EQ(labels[0]->values.at("RNAME"), "Büro");
         EXPECT_EQ(labels[0]->values.at("RNR"), "0.01");
     }},
};

class IfcImportDialogSweep : public testing::TestWithParam<IfcRow> {};

TEST_P(IfcImportDialogSweep, TheTypedFieldIsDrawn)
{
    const IfcRow& row = GetParam();
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const std::string script = e2e::tables::bringFiles(scripted(row), folder.path(), row.script);
    // The drawing the import builds, which it opens: saved as the run's output too.
    const fs::path out = folder / "sweep.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(fs::exists(folder / "stuetze.dxf")) << result.transcript;
    const SweepDrawing drawing = dialog_sweep::readSweep(out);
    ASSERT_TRUE(drawing.read) << out;
    row.check(drawing);
    e2e::checkDrawingAndPicture(out, std::string("ifc-import-sweep-") + row.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(IfcImport, IfcImportDialogSweep, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<IfcRow>& info) {
                             return std::string(info.param.name);
                         });
[[maybe_unused]] const bool kIfcImportTable =
    e2e::tables::addTable("IfcImport", [] { return dialog_sweep::tableRows(kRows, scripted); });

} // namespace
} // namespace ifc_import_sweep
