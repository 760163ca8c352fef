// The importer builds the bodies of the real IFC files' elements into a drawing: every wall and
// curtain wall gets body solids from its representation (extrusions, clippings, breps, mapped
// ones) and is measured in its own frame, and what cannot be built says so (project0-openings.ifc
// draws its walls' profiles as indexed poly curves, which are not read); a curtain wall without a
// representation of its own is built from the parts it aggregates. Two houses are drawn whole and
// checked with an independent reader. Skipped without the files.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "housedesk/ifc/IfcGeometryOps.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"
#include "tests/housedesk/IfcCorpusImporter.h"
#include "tests/platform/win/TempDir.h"
#include "tests/support/Prerequisites.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace housedesk::ifc {
namespace {

struct IfcCorpusTally {
    int elements = 0;
    int built = 0;
    int failed = 0;
};

// The solids the importer builds of a product's "Body" representation, placed by the product's
// placement (handed back) in drawing millimetres.
std::vector<ObjectId> ifcCorpusBodies(CIfcImporter& importer, std::string_view product,
                                      Matrix3d& placement)
{
    std::string globalId, name, placementRef, representationRef;
    importer.reader().readProductArgs(product, globalId, name, placementRef, representationRef);
    if (!importer.readLocalPlacementChain(placementRef, placement))
        placement = Matrix3d();
    // Older files give an IFCPRODUCTREPRESENTATION: its list is read all the same.
    std::vector<std::string> representations;
    importer.reader().getArgumentList(representations, representationRef, 3);
    std::string body, context, identifier, type;
    std::vector<std::string> items;
    if (!importer.reader().findRepresentation(representations, "Body", body) ||
        !importer.reader().readShapeRepresentation(body, context, identifier, type, items))
        return {};
    return importer.representationSolids(type, items, placement);
}

using test::ifcCorpusImporter;

} // namespace

TEST(IfcCorpusBodies, EveryWallAndCurtainWallIsBuiltAndMeasuredOrSaysWhyNot)
{
    const std::filesystem::path corpus = tvxtest::testdataDir() / "ifc";
    if (!std::filesystem::exists(corpus))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    std::map<std::string, IfcCorpusTally> tallies;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".ifc")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::unique_ptr<CIfcImporter> made = ifcCorpusImporter(entry.path());
        if (!made)
            continue;
        CIfcImporter& importer = *made;
        IfcCorpusTally& tally = tallies[entry.path().filename().string()];
        for (std::size_t i = 0; i < importer.entities().size(); ++i) {
            const std::string text(importer.entities()[i]);
            const std::string type(getTypeOfText(text));
            const bool curtain = type == "IFCCURTAINWALL";
            if (!curtain && type != "IFCWALL" && type != "IFCWALLSTANDARDCASE")
                continue;
            ++tally.elements;
            std::string globalId, name, placementRef, representationRef;
            importer.reader().readProductArgs(text, globalId, name, placementRef,
                                              representationRef);
            std::unique_ptr<IfcBuildingElement> element;
            if (curtain)
                element = std::make_unique<IfcCurtainWall>(text, getRefOfText(text), globalId, name,
                                                           placementRef, representationRef);
            else
                element = std::make_unique<IfcWall>(text, getRefOfText(text), globalId, name,
                                                    placementRef, representationRef, 0);
            Matrix3d placement;
            element->bodySolids = ifcCorpusBodies(importer, text, placement);
            element->setPlacement(placement);
            // A curtain wall without a representation of its own is the panels and mullions it
            // aggregates, each placed on its own.
            const auto parts = importer.elementParts().find(getRefOfText(text));
            if (curtain && representationRef == "$" && parts != importer.elementParts().end())
                for (const std::string& part : parts->second) {
                    Matrix3d partPlacement;
                    for (const ObjectId id :
                         ifcCorpusBodies(importer, importer.getEntityText(part), partPlacement))
                        element->bodySolids.push_back(id);
                }
            const bool bodies = !element->bodySolids.empty();
            if (!bodies || element->bodySolids.empty()) {
                ++tally.failed;
                continue;
            }
            double length = 0, width = 0, height = 0;
            std::unique_ptr<Curve3d> axis;
            if (curtain) {
                auto* wall = static_cast<IfcCurtainWall*>(element.get());
                ASSERT_TRUE(wall->createBodySolid());
                length = wall->length;
                width = wall->thickness;
                height = wall->height;
            } else {
                const ObjectId united = uniteSolids(element->bodySolids);
                ASSERT_FALSE(united.isNull());
                std::unique_ptr<Curve3d> repAxis;
                if (importer.reader().readAxisCurve(representationRef, repAxis)) {
                    repAxis->transformBy(placement);
                    repAxis->transformBy(Matrix3d::scaling(1.0 / importer.lengthScale()));
                    static_cast<IfcWall*>(element.get())->setRepresentationAxis(std::move(repAxis));
                }
                Matrix3d framePlacement = placement;
                Matrix3d toFrame;
                computeWallFrame(united, static_cast<IfcWall*>(element.get())->representationAxis(),
                                 framePlacement, toFrame);
                measureSolid(united, toFrame, length, width, height, axis);
            }
            // tested_sample_project.ifc's curtain wall, made of 10 cm deep mullions and glass
            // panels only, stands as high as the walls beside it and runs between the two 100 mm
            // walls that meet the 7300 mm wall opposite it.
            if (entry.path().filename() == "tested_sample_project.ifc" &&
                getRefOfText(text) == "#22655") {
                EXPECT_NEAR(length, 7200.0, 0.5);
                EXPECT_NEAR(width, 100.0, 0.5);
                EXPECT_NEAR(height, 3000.0, 0.5);
            }
            EXPECT_GT(length, 0) << text;
            EXPECT_GT(width, 0) << text;
            EXPECT_GT(height, 0) << text;
            if (std::getenv("TVX_IFC_CORPUS_MEASURES"))
                std::printf("  %s %.1f x %.1f x %.1f\n", getRefOfText(text).c_str(), length, width,
                            height);
            ++tally.built;
        }
    }
    int built = 0;
    for (const auto& [file, tally] : tallies) {
        EXPECT_EQ(tally.built + tally.failed, tally.elements) << file;
        built += tally.built;
        std::printf("%s: %d walls, %d built, %d not built\n", file.c_str(), tally.elements,
                    tally.built, tally.failed);
    }
    EXPECT_GT(built, 0);
    // Every element of the corpus is built but the walls drawn with indexed poly curves.
    for (const auto& [file, tally] : tallies)
        EXPECT_EQ(tally.failed, file == "project0-openings.ifc" ? tally.elements : 0) << file;
}

namespace {

// The kinds whose bodies a house is drawn with; proxies, plates and members are obstacles, built
// as the conversion builds them (faces, else their extruded item, meshes allowed).
const char* const kIfcCorpusKinds[] = {
    "IFCWALL",           "IFCWALLSTANDARDCASE",     "IFCCURTAINWALL", "IFCSLAB",  "IFCROOF",
    "IFCOPENINGELEMENT", "IFCBUILDINGELEMENTPROXY", "IFCPLATE",       "IFCMEMBER"};

bool ifcCorpusIsObstacle(std::string_view type)
{
    return type == "IFCBUILDINGELEMENTPROXY" || type == "IFCPLATE" || type == "IFCMEMBER";
}

// Built and failed per kind; an element whose body is its parts' (a roof of slabs) counts apart.
struct IfcCorpusKindTally {
    int built = 0;
    int failed = 0;
    int ofParts = 0;
};

std::map<std::string, IfcCorpusKindTally> ifcCorpusBuildAll(CIfcImporter& importer)
{
    std::map<std::string, IfcCorpusKindTally> kinds;
    for (std::size_t i = 0; i < importer.entities().size(); ++i) {
        const std::string text(importer.entities()[i]);
        const std::string type(getTypeOfText(text));
        if (std::find(std::begin(kIfcCorpusKinds), std::end(kIfcCorpusKinds), type) ==
            std::end(kIfcCorpusKinds))
            continue;
        IfcCorpusKindTally& tally = kinds[type];
        Matrix3d placement;
        bool built = false;
        if (ifcCorpusIsObstacle(type))
            built = !importer.elementBody(getRefOfText(text), placement, true).isNull();
        else
            built = !ifcCorpusBodies(importer, text, placement).empty();
        if (built)
            ++tally.built;
        else if (importer.elementParts().count(getRefOfText(text)) != 0)
            ++tally.ofParts;
        else
            ++tally.failed;
    }
    return kinds;
}

} // namespace

TEST(IfcCorpusBodies, TwoHousesAreDrawnWithTheirBodiesAndReadByAnIndependentReader)
{
    const std::filesystem::path corpus = tvxtest::testdataDir() / "ifc";
    struct Row {
        const char* file;
        // What the house spans in drawing millimetres, as the file places it.
        Point3d low;
        Point3d high;
    };
    const Row rows[] = {
        {"IfcOpenHouse_IFC4.ifc", Point3d(-6000, -2000, -1), Point3d(6000, 6000, 6000)},
        {"Roof-01_BCAD.ifc", Point3d(-1, -36000, -1), Point3d(25001, 1, 9000)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        if (!std::filesystem::exists(corpus / r.file))
            GTEST_SKIP() << "no " << r.file;
        std::unique_ptr<CIfcImporter> importer = ifcCorpusImporter(corpus / r.file);
        ASSERT_TRUE(importer);
        const auto kinds = ifcCorpusBuildAll(*importer);
        for (const auto& [kind, tally] : kinds) {
            std::printf("%s %s: %d built, %d failed, %d of parts\n", r.file, kind.c_str(),
                        tally.built, tally.failed, tally.ofParts);
            EXPECT_EQ(tally.failed, 0) << kind;
        }
        for (const char* kind : {"IFCWALLSTANDARDCASE", "IFCSLAB"})
            EXPECT_GT(kinds.count(kind) ? kinds.at(kind).built : 0, 0) << kind;
        // Everything drawn lies where the house stands.
        Extents3d all;
        {
            host::db::ObjectPtr<host::db::BlockTableRecord> space(
                importer->database()->modelSpaceId());
            ASSERT_TRUE(space);
            for (const ObjectId id : space->entityIds()) {
                host::db::ObjectPtr<host::db::Entity> entity(id);
                if (!entity || entity->isErased())
                    continue;
                tvx::Result<Extents3d> extents = entity->getGeomExtents();
                if (extents.ok()) {
                    all.addPoint(extents->minPoint());
                    all.addPoint(extents->maxPoint());
                }
            }
        }
        ASSERT_FALSE(all.isEmpty());
        for (const Point3d& corner : {all.minPoint(), all.maxPoint()}) {
            EXPECT_GE(corner.x, r.low.x);
            EXPECT_GE(corner.y, r.low.y);
            EXPECT_GE(corner.z, r.low.z);
            EXPECT_LE(corner.x, r.high.x);
            EXPECT_LE(corner.y, r.high.y);
            EXPECT_LE(corner.z, r.high.z);
        }
        const win::test::TempDir dir;
        const auto path = dir.path() / "house.dxf";
        ASSERT_TRUE(host::dxf::writeDxfFile(*importer->database(), path).ok());
        const auto png = dir.path() / "house.png";
        const tvxtest::PythonRun check = tvxtest::checkDxf({path.string(), png.string()});
        EXPECT_EQ(check.exitCode, 0) << check.output;
        EXPECT_TRUE(std::filesystem::exists(png));
        // TVX_KEEP_PNG names a folder that gets the drawing and its picture to look at.
        if (const char* keep = std::getenv("TVX_KEEP_PNG"))
            for (const auto& made : {png, path})
                std::filesystem::copy_file(
                    made,
                    std::filesystem::path(keep) /
                        (std::filesystem::path(r.file).stem().string() + made.extension().string()),
                    std::filesystem::copy_options::overwrite_existing);
    }
}

TEST(IfcCorpusBodies, EveryFileBuildsItsBodiesOrCountsWhatFailedByKind)
{
    const std::filesystem::path corpus = tvxtest::testdataDir() / "ifc";
    if (!std::filesystem::exists(corpus))
        GTEST_SKIP() << "the IFC files of other programs are absent (../shared/testdata/ifc beside "
                        "the clone)";
    int built = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".ifc")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::unique_ptr<CIfcImporter> importer = ifcCorpusImporter(entry.path());
        if (!importer)
            continue;
        for (const auto& [kind, tally] : ifcCorpusBuildAll(*importer)) {
            std::printf("%s %s: %d built, %d failed, %d of parts\n",
                        entry.path().filename().string().c_str(), kind.c_str(), tally.built,
                        tally.failed, tally.ofParts);
            built += tally.built;
        }
    }
    EXPECT_GT(built, 0);
}

} // namespace housedesk::ifc
