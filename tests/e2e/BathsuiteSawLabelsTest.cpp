// BP_PositionComponent and BP_SawLabels in cadhost on two framed pre-walls: every profile is
// numbered by its cut length, and one label per profile piece is printed, rail by rail.
#include "tests/e2e/CadhostRun.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;

// Runs a script on a stored drawing through cadhost, then checks the two results against each
// other. The saved drawing gives a list of profiles, each as its X scale and the number in its
// extended data, and that list is first tested against numbers counted afresh. The label tree
// written under the temporary home is then read and compared with the same list. The drawing must
// therefore be read before the labels, and the list must keep drawing order for the numbering
// check.
TEST(BathsuiteSawLabels, TwoFramedWallsAreNumberedByLengthAndGetOneLabelPerPiece)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/bathsuite/prewall.dxf";
    const fs::path output = folder / "etiketten.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), readText(scriptPath("bathsuite_sawlabels.scr")),
                        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");

    // The numbers as worked out by hand: in drawing order, each new length the next number.
    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    std::vector<std::pair<double, int>> profiles; // X scale, number
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (host::db::ObjectId id : space->entityIds()) {
            host::db::ObjectPtr<host::db::BlockReference> ref(id);
            if (!ref.ok() || ref->blockName() != "Profil")
                continue;
            const host::db::ResultBuffer record = ref->xData("TARVEX_POSNR");
            // Stops here on any other size, since entries 1 and 2 are indexed below.
            ASSERT_EQ(record.size(), 3u);
            EXPECT_EQ(record[1].asInt(), 1);
            profiles.emplace_back(ref->scaleFactors().sx, static_cast<int>(record[2].asInt()));
        }
    }
    // Keeps the loops below from passing on an empty or nearly empty list.
    ASSERT_GT(profiles.size(), 12u);
    std::vector<double> lengths;
    for (const auto& [scale, number] : profiles) {
        // Lengths match only when the scales are exactly equal. Scales 1420, 400, 1420 must carry
        // the numbers 1, 2, 1.
        auto known = std::find(lengths.begin(), lengths.end(), scale);
        // Inserting can move the vector's storage, so the iterator is taken anew from insert
        // before the index is computed from it.
        if (known == lengths.end())
            known = lengths.insert(lengths.end(), scale);
        EXPECT_EQ(number, static_cast<int>(known - lengths.begin()) + 1) << scale;
    }

    // One label per profile of both walls, with its number and whole millimetres; rails in
    // order, none holding more than 5 m.
    const fs::path tree = home.path() / ".local/share/TARVEX/labellib/Etiketten.txt";
    const fs::path pdf = home.path() / ".local/share/TARVEX/labellib/Etiketten.pdf";
    ASSERT_TRUE(fs::exists(tree)) << result.transcript;
    ASSERT_TRUE(fs::exists(pdf));
    // The command says where the labels went.
    EXPECT_NE(result.transcript.find(std::to_string(profiles.size()) +
                                     " Sägeetiketten gedruckt: " + pdf.string()),
              std::string::npos)
        << result.transcript;
    std::unique_ptr<CNode> root(CNode::ReadFromFile(CString(tree.string().c_str())));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(static_cast<std::size_t>(root->GetChildCount()), profiles.size());
    std::multiset<std::pair<std::string, int>> labelled;
    std::map<int, int> railSums;
    int lastRail = 1;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const CNode* content = root->GetChild(i)->GetChild(CString("Content"));
        ASSERT_NE(content, nullptr);
        ASSERT_EQ(content->GetLeafCount(), 3);
        char position[32] = {};
        int length = 0;
        int rail = 0;
        // The width 31 leaves room for the terminating zero in the 32 characters.
        ASSERT_EQ(
            std::sscanf(content->GetLeaf(0)->GetValue().GetString(), "Pos.Nr. %31s", position), 1);
        ASSERT_EQ(std::sscanf(content->GetLeaf(1)->GetValue().GetString(), "Länge: %d mm", &length),
                  1)
            << content->GetLeaf(1)->GetValue().str();
        ASSERT_EQ(
            std::sscanf(content->GetLeaf(2)->GetValue().GetString(), "von 5m-Stab Nr. %d", &rail),
            1);
        // Rail numbers may neither fall back nor skip one from label to label.
        EXPECT_TRUE(rail == lastRail || rail == lastRail + 1);
        lastRail = rail;
        // Each piece after a rail's first adds one extra millimetre: 1000, 1500 and 2000 sum to
        // 4502. The right side is evaluated before railSums[rail] creates the entry, so the first
        // piece adds none.
        railSums[rail] += length + (railSums.count(rail) ? 1 : 0);
        labelled.emplace(position, length);
    }
    for (const auto& [rail, sum] : railSums)
        EXPECT_LE(sum, 5000) << rail;
    // A multiset ignores order but counts repeats, so two equal pieces need two equal labels.
    std::multiset<std::pair<std::string, int>> expected;
    for (const auto& [scale, number] : profiles) {
        char text[16];
        // Labels are compared as text, so the number is padded as printed: 3 becomes "03".
        std::snprintf(text, sizeof text, "%02d", number);
        // The fraction is cut off, not rounded: 1419.6 gives 1419.
        expected.emplace(text, static_cast<int>(std::trunc(scale)));
    }
    EXPECT_EQ(labelled, expected);
}
