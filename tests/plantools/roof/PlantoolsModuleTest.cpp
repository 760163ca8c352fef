// Tests of the built plantools module in the in-process host: what a load registers, and that an
// unload takes all of it away again.
#include "tests/platform/host/app/PrivateHostFixture.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/frame3d/tvxLabelManager.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/editor/Editor.h"
#include "platform/hostlink/CTvxArx.h"
#include "shared/ModuleState.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

const char* const kServices[] = {"QXDrawRadiator",           "QXLabelRadiator",
                                 "QXGetCurStdRadiatorWidth", "QXGetRadiatorData",
                                 "QXInsertBlockToPipe",      "QXDrawScheme"};

class PlantoolsModule : public PrivateHostFixture {
protected:
    PlantoolsModule() : PrivateHostFixture("plantools_module") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PrivateHostFixture::SetUp());
        ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    }
};

TEST_F(PlantoolsModule, LoadRegistersCommandsServicesAndLabelsAndUnloadRemovesThem)
{
    auto& modules = host::app::moduleManager();
    const tvx::Status loaded = modules.loadModule(TVX_PLANTOOLS_MODULE);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;

    auto& stack = host::editor::editor().commandStack();
    EXPECT_EQ(stack.commandsOf("TARVEX-PLANUNG").size(), 118u);
    for (const char* service : kServices)
        EXPECT_TRUE(CTvxArx::hasWrapperHandler(service)) << service;
    EXPECT_NE(tvxLabelManager::instance().getLabelUpdateFunc("tvxFmLabels"), nullptr);

    // The width service answers through the registry like any caller would reach it.
    auto reply = CTvxArx::callWrapperHandler("QXGetCurStdRadiatorWidth", nullptr);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetIntLeafValue(nullptr, hostlink::kRetCodeLeaf, -999), 0);
    EXPECT_EQ(reply->GetIntLeafValue(nullptr, "Width", -1), 0);

    ASSERT_TRUE(modules.unloadModule(TVX_PLANTOOLS_MODULE).ok());
    EXPECT_TRUE(stack.commandsOf("TARVEX-PLANUNG").empty());
    EXPECT_EQ(stack.lookupGlobalCmd("ROHR"), nullptr);
    for (const char* service : kServices)
        EXPECT_FALSE(CTvxArx::hasWrapperHandler(service)) << service;
    EXPECT_EQ(tvxLabelManager::instance().getLabelUpdateFunc("tvxFmLabels"), nullptr);
    // The library itself is gone: a module kept mapped would carry its state into the next load.
    EXPECT_EQ(dlopen(TVX_PLANTOOLS_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);

    // Commands still run after the unload: the editor must not call into the unmapped module.
    host::editor::editor().runCommandLine("LINE");
    host::editor::editor().cancel("test");
}

TEST_F(PlantoolsModule, LoadsAgainAfterTheTranslationsWereReset)
{
    auto& modules = host::app::moduleManager();
    ASSERT_TRUE(modules.loadModule(TVX_PLANTOOLS_MODULE).ok());
    ASSERT_TRUE(modules.unloadModule(TVX_PLANTOOLS_MODULE).ok());

    // The translation module of the first load is gone; the second load names its commands'
    // group through one the manager has.
    basekit::CTranslationManager::GetInstance().Clear();
    // The tests' own translation module, if an earlier test left one, went with them: the tests
    // after this one must not translate through it.
    shared::translationModule() = nullptr;
    const tvx::Status again = modules.loadModule(TVX_PLANTOOLS_MODULE);
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ(host::editor::editor().commandStack().commandsOf("TARVEX-PLANUNG").size(), 118u);
    EXPECT_NE(basekit::CTranslationManager::GetInstance().GetModule("plantools19"), nullptr);
    ASSERT_TRUE(modules.unloadModule(TVX_PLANTOOLS_MODULE).ok());
}

} // namespace
