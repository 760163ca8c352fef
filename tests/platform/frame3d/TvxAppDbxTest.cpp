// Tests of the framework's application object across an unload and a second load.
#include "platform/frame3d/TvxAppDbx.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Database.h"

#include <gtest/gtest.h>

#include <climits>
#include <dlfcn.h>

namespace {

constexpr int kInitApp = static_cast<int>(host::app::AppMsg::InitApp);
constexpr int kUnloadApp = static_cast<int>(host::app::AppMsg::UnloadApp);
constexpr int kOk = static_cast<int>(host::app::AppRet::Ok);

// Translates a text during each load, as a module's command registration does.
class TranslatingApp : public TvxAppDbx {
public:
    TranslatingApp(HINSTANCE instance, TARVEXVARS*& store,
                   basekit::CTranslationModule*& translation)
        : TvxAppDbx("frame3dtest19", instance, store, translation), m_translation(translation)
    {
    }
    void registerCommands() override
    {
        translated = m_translation ? m_translation->TranslateText("@CmdGrp@PRUEFEN") : "";
    }

    CString translated;

private:
    basekit::CTranslationModule*& m_translation;
};

TEST(TvxAppDbx, ASecondLoadTranslatesThroughAModuleTheManagerStillHas)
{
    auto& translations = basekit::CTranslationManager::GetInstance();
    // The program itself stands in for the module's library; its object stays across the
    // unload, as an application object does while the host keeps the library mapped.
    void* self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr);
    TARVEXVARS* store = nullptr;
    basekit::CTranslationModule* translation = nullptr;
    TranslatingApp app(static_cast<HINSTANCE>(self), store, translation);
    ASSERT_NE(translation, nullptr);

    ASSERT_EQ(app.entryPoint(kInitApp, self), kOk);
    EXPECT_EQ(app.translated, "PRUEFEN");
    ASSERT_EQ(app.entryPoint(kUnloadApp, self), kOk);

    // Everything the manager had is gone before the next load.
    translations.Clear();
    app.translated.Empty();
    ASSERT_EQ(app.entryPoint(kInitApp, self), kOk);
    EXPECT_EQ(translation, translations.GetModule("frame3dtest19"));
    EXPECT_EQ(app.translated, "PRUEFEN");
    EXPECT_EQ(app.entryPoint(kUnloadApp, self), kOk);
    translations.Clear();
    dlclose(self);
}

// The framework defines its drawing variables in every drawing while a module of it is loaded:
// a new drawing is a plan, the user may change the type, and a drawing that brings its own
// values (a template) keeps them.
TEST(TvxAppDbx, DefinesTheFrameworksDrawingVariablesWithThePlanDefaults)
{
    void* self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr);
    host::db::Database fresh, templ;
    TARVEXVARS(&templ).make("FR3D_ZEICHNUNGSTYP", 2, 0);
    TARVEXVARS(&templ).make("MASSSTAB", 100.0, 0);
    host::db::setWorkingDatabase(&fresh);

    TARVEXVARS* store = nullptr;
    basekit::CTranslationModule* translation = nullptr;
    TranslatingApp app(static_cast<HINSTANCE>(self), store, translation);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(app.entryPoint(kInitApp, self), kOk);

    int type = -1;
    EXPECT_TRUE(store->get("FR3D_ZEICHNUNGSTYP", type, 2));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(store->getDouble("MASSSTAB", 2), 50.0);
    EXPECT_EQ(store->getDouble("ZEICHNUNGSEINHEIT", 2), 1.0);
    EXPECT_EQ(store->getDouble("KONSTRUKTIONSHOEHE", 2), 0.0);
    EXPECT_TRUE(store->set("FR3D_ZEICHNUNGSTYP", 2, 2));
    EXPECT_EQ(store->getInt("FR3D_ZEICHNUNGSTYP", 2), 2);

    host::db::setWorkingDatabase(&templ);
    EXPECT_EQ(store->getInt("FR3D_ZEICHNUNGSTYP", 2), 2);
    EXPECT_EQ(store->getDouble("MASSSTAB", 2), 100.0);
    EXPECT_EQ(store->getDouble("ZEICHNUNGSEINHEIT", 2), 1.0);

    ASSERT_EQ(app.entryPoint(kUnloadApp, self), kOk);
    host::db::Database later;
    host::db::setWorkingDatabase(&later);
    EXPECT_EQ(store->getInt("FR3D_ZEICHNUNGSTYP", 2), INT_MAX);
    host::db::setWorkingDatabase(nullptr);
    basekit::CTranslationManager::GetInstance().Clear();
    dlclose(self);
}

} // namespace
