// Tests of the named services and the facility label function: registration, removal, and the
// standard radiator width.
#include "plantools/app/NamedServices.h"

#include "plantools/app/FacilityLabels.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/RadiatorServices.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLabelManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace plantools::app {
namespace {

const char* const kNames[] = {"QXDrawRadiator",           "QXLabelRadiator",
                              "QXGetCurStdRadiatorWidth", "QXGetRadiatorData",
                              "QXInsertBlockToPipe",      "QXDrawScheme"};

TEST(NamedServices, RegisteredInOrderAndAllRemovedAgain)
{
    registerNamedServices();
    std::vector<CString> names = CTvxArx::wrapperHandlerNames();
    std::vector<CString> ours;
    std::copy_if(names.begin(), names.end(), std::back_inserter(ours), [](const CString& name) {
        return std::find_if(std::begin(kNames), std::end(kNames),
                            [&](const char* n) { return name == n; }) != std::end(kNames);
    });
    ASSERT_EQ(ours.size(), 6u);
    for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i], kNames[i]);
    EXPECT_EQ(tvxLabelManager::instance().getLabelUpdateFunc(kFacilityLabelGroup),
              &updateFacilityLabel);

    unregisterNamedServices();
    for (const char* name : kNames)
        EXPECT_FALSE(CTvxArx::hasWrapperHandler(name)) << name;
    EXPECT_EQ(tvxLabelManager::instance().getLabelUpdateFunc(kFacilityLabelGroup), nullptr);
}

// The setting is kept for the whole process: a test that sets it puts it back to "no standard
// size", so that no other test reads what it left behind.
struct EqualSizeReset {
    ~EqualSizeReset()
    {
        TARVEXVARS store;
        store.make_set("HK_EQUALSIZE", 0, 2);
    }
};

TEST(NamedServices, StandardRadiatorWidthFollowsTheEqualSizeSetting)
{
    EqualSizeReset reset;
    EXPECT_EQ(standardRadiatorWidth(nullptr), 0);
    TARVEXVARS store;
    EXPECT_EQ(standardRadiatorWidth(&store), 0) << "no setting means no standard size";
    struct Row {
        int equalSize;
        int width;
    };
    for (const Row row : {Row{0, 0}, Row{1, 1000}, Row{-1, 1000}, Row{2, 1000}}) {
        SCOPED_TRACE(row.equalSize);
        store.make_set("HK_EQUALSIZE", row.equalSize, 2);
        EXPECT_EQ(standardRadiatorWidth(&store), row.width);
    }
}

TEST(NamedServices, WidthServiceAnswersWithANewTreeWhateverTheRequest)
{
    EqualSizeReset reset;
    TARVEXVARS store;
    store.make_set("HK_EQUALSIZE", 1, 2);
    TARVEXVARS* const before = settingsStore();
    settingsStore() = &store;
    std::unique_ptr<basekit::CNode> reply(getStdRadiatorWidthService(nullptr));
    settingsStore() = before;
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetIntLeafValue(nullptr, "Width", -1), 1000);
}

TEST(NamedServices, DrawingServicesAnswerNullForNoRequest)
{
    EXPECT_EQ(drawRadiatorService(nullptr), nullptr);
    EXPECT_EQ(labelRadiatorService(nullptr), nullptr);
}

} // namespace
} // namespace plantools::app
