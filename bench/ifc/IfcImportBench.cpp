// The whole conversion of an IFC model into a new drawing (storeys, walls with an opening and a
// window each, storey table, storeys and layers of the objects): generated files of 100, 1,000
// and 5,000 walls on 1, 10 and 50 storeys, which should grow linearly with the walls, and the
// corpus files' times.
#include "housedesk/ifc/CIfcImporter.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

// A project in millimetres with `storeys` storeys 3000 apart and `walls` walls spread over them,
// each 5000 long, 240 thick and 2800 high, with an opening filled by a window.
std::string makeIfcImportBenchFile(int walls, int storeys)
{
    std::ostringstream out;
    out << "ISO-10303-21;\nHEADER;\nFILE_NAME('bench','');\nENDSEC;\nDATA;\n"
           "#1=IFCPROJECT('p',$,'P',$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((#3));\n"
           "#3=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n"
           "#4=IFCSITE('s',$,'S',$,$,$,$,$,.ELEMENT.,$,$,$,$,$);\n"
           "#5=IFCBUILDING('b',$,'B',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
           "#7=IFCRELAGGREGATES('r',$,$,$,#1,(#4));\n#8=IFCRELAGGREGATES('r',$,$,$,#4,(#5));\n"
           // Shared geometry: origin, placement, Z, the wall's body and axis, the opening's body.
           "#20=IFCCARTESIANPOINT((0.,0.,0.));\n#21=IFCAXIS2PLACEMENT3D(#20,$,$);\n"
           "#22=IFCDIRECTION((0.,0.,1.));\n#23=IFCCARTESIANPOINT((2500.,0.));\n"
           "#24=IFCAXIS2PLACEMENT2D(#23,$);\n#25=IFCRECTANGLEPROFILEDEF(.AREA.,$,#24,5000.,240.);\n"
           "#26=IFCEXTRUDEDAREASOLID(#25,#21,#22,2800.);\n"
           "#27=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#26));\n"
           "#28=IFCCARTESIANPOINT((0.,0.));\n#29=IFCCARTESIANPOINT((5000.,0.));\n"
           "#30=IFCPOLYLINE((#28,#29));\n#31=IFCSHAPEREPRESENTATION($,'Axis','Curve2D',(#30));\n"
           "#32=IFCPRODUCTDEFINITIONSHAPE($,$,(#31,#27));\n"
           "#33=IFCCARTESIANPOINT((500.,120.));\n#34=IFCAXIS2PLACEMENT2D(#33,$);\n"
           "#35=IFCRECTANGLEPROFILEDEF(.AREA.,$,#34,1000.,240.);\n"
           "#36=IFCEXTRUDEDAREASOLID(#35,#21,#22,1000.);\n"
           "#37=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#36));\n"
           "#38=IFCPRODUCTDEFINITIONSHAPE($,$,(#37));\n"
           "#39=IFCCARTESIANPOINT((1000.,-120.,900.));\n#40=IFCAXIS2PLACEMENT3D(#39,$,$);\n";
    long next = 1000;
    std::ostringstream storeyList;
    std::ostringstream contained;
    const int perStorey = (walls + storeys - 1) / storeys;
    int wall = 0;
    for (int s = 0; s < storeys; ++s) {
        const long point = next++;
        const long axes = next++;
        const long placement = next++;
        const long storey = next++;
        out << '#' << point << "=IFCCARTESIANPOINT((0.,0.," << s * 3000 << ".));\n#" << axes
            << "=IFCAXIS2PLACEMENT3D(#" << point << ",$,$);\n#" << placement
            << "=IFCLOCALPLACEMENT($,#" << axes << ");\n#" << storey << "=IFCBUILDINGSTOREY('g" << s
            << "',$,'G" << s << "',$,$,#" << placement << ",$,$,.ELEMENT.," << s * 3000 << ".);\n";
        storeyList << (s ? ",#" : "#") << storey;
        std::ostringstream list;
        for (int k = 0; k < perStorey && wall < walls; ++k, ++wall) {
            const long wallPoint = next++;
            const long wallAxes = next++;
            const long wallPlacement = next++;
            const long wallId = next++;
            const long openingPlacement = next++;
            const long openingId = next++;
            const long windowPlacement = next++;
            const long windowId = next++;
            const long voids = next++;
            const long fills = next++;
            out << '#' << wallPoint << "=IFCCARTESIANPOINT((0.," << k * 1000 << ".,0.));\n#"
                << wallAxes << "=IFCAXIS2PLACEMENT3D(#" << wallPoint << ",$,$);\n#" << wallPlacement
                << "=IFCLOCALPLACEMENT(#" << placement << ",#" << wallAxes << ");\n#" << wallId
                << "=IFCWALLSTANDARDCASE('w" << wall << "',$,'W" << wall << "',$,$,#"
                << wallPlacement << ",#32,$);\n#" << openingPlacement << "=IFCLOCALPLACEMENT(#"
                << wallPlacement << ",#40);\n#" << openingId << "=IFCOPENINGELEMENT('o" << wall
                << "',$,'O',$,$,#" << openingPlacement << ",#38,$);\n#" << windowPlacement
                << "=IFCLOCALPLACEMENT(#" << openingPlacement << ",#21);\n#" << windowId
                << "=IFCWINDOW('f" << wall << "',$,'F',$,$,#" << windowPlacement
                << ",$,$,1000.,1000.);\n#" << voids << "=IFCRELVOIDSELEMENT('v',$,$,$,#" << wallId
                << ",#" << openingId << ");\n#" << fills << "=IFCRELFILLSELEMENT('f',$,$,$,#"
                << openingId << ",#" << windowId << ");\n";
            list << (k ? ",#" : "#") << wallId << ",#" << windowId;
        }
        const long relation = next++;
        contained << '#' << relation << "=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,("
                  << list.str() << "),#" << storey << ");\n";
    }
    out << contained.str() << "#9=IFCRELAGGREGATES('r',$,$,$,#5,(" << storeyList.str()
        << "));\nENDSEC;\nEND-ISO-10303-21;\n";
    return out.str();
}

// Reading, the structure, the units and the whole conversion into a new drawing; the number of
// objects the drawing then holds, -1 when the conversion failed.
long importIfcBenchText(const std::string& text)
{
    housedesk::ifc::CIfcImporter importer;
    std::string message;
    if (!importer.loadText(text, message))
        return -1;
    importer.attachDatabase(std::make_unique<host::db::Database>());
    if (!importer.scanStructure())
        return -1;
    (void)importer.setLengthScale();
    if (!importer.convertModel())
        return -1;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(importer.database()->modelSpaceId());
    return space ? static_cast<long>(space->entityIds().size()) : -1;
}

void BM_IfcImportGenerated(benchmark::State& state)
{
    const int walls = static_cast<int>(state.range(0));
    const int storeys = static_cast<int>(state.range(1));
    const std::string text = makeIfcImportBenchFile(walls, storeys);
    long objects = 0;
    for (auto _ : state) {
        objects = importIfcBenchText(text);
        benchmark::DoNotOptimize(objects);
        if (objects < 0)
            state.SkipWithError("not imported");
    }
    // Each wall with its window: the objects the drawing holds.
    state.counters["objects"] = static_cast<double>(objects);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * walls);
    state.SetComplexityN(walls);
}
BENCHMARK(BM_IfcImportGenerated)
    ->ArgNames({"walls", "storeys"})
    ->ArgsProduct({{100, 1'000, 5'000}, {1, 10, 50}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_IfcImportCorpus(benchmark::State& state, const std::string& file)
{
    const auto path = std::filesystem::path(TVX_TESTDATA_DIR) / "ifc" / file;
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("IFC corpus absent");
        return;
    }
    for (auto _ : state) {
        housedesk::ifc::CIfcImporter importer;
        std::string message;
        bool ok = importer.loadFile(path.string(), message);
        if (ok) {
            importer.attachDatabase(std::make_unique<host::db::Database>());
            ok = importer.scanStructure();
            (void)importer.setLengthScale();
            (void)importer.convertModel();
        }
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK_CAPTURE(BM_IfcImportCorpus, roof, std::string("Roof-01_BCAD.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, p1_cm, std::string("P1_cm.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, sample, std::string("tested_sample_project.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, openhouse, std::string("IfcOpenHouse_IFC4.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, openings, std::string("project0-openings.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, acad2010, std::string("acad2010_objects.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, revit2011, std::string("revit2011_wall1.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, configuration,
                  std::string("building_element_configuration_wall.ifc"))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
