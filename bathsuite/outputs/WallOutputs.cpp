// The wall outputs as this build has them: position numbers, saw labels and wall dimensions (the
// lists have their own print topics); the mounting plans are not available yet.
#include "bathsuite/outputs/WallOutputs.h"

#include "bathsuite/outputs/PositionNumbers.h"
#include "bathsuite/outputs/WallDimensions.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/basekit/CTranslationModule.h"
#include "platform/host/editor/AcEd.h"

namespace bathsuite::outputs {
namespace {

void sayNotAvailable()
{
    host::editor::acutPrintf("\n%s\n", outputsNotAvailableText().GetString());
}

} // namespace

CString outputsNotAvailableText()
{
    const char* text = "@Wandausgaben@Montagepläne sind in dieser Version nicht verfügbar.";
    // The module's translations, found by its application name: this code is part of it.
    if (const basekit::CTranslationModule* module =
            basekit::CTranslationManager::GetInstance().GetModule("bathsuite19"))
        return module->TranslateText(text);
    return basekit::CTranslationModule::StripContext(CString(text));
}

host::db::ObjectId getIwLayout(const CString& /*layoutName*/, bool /*create*/)
{
    sayNotAvailable();
    return {};
}

bool setCurrentLayoutId(host::db::ObjectId /*layout*/)
{
    sayNotAvailable();
    return false;
}

bool setupWallViewports(host::db::ObjectId /*layout*/, const host::geom::Vector3d& /*viewDir*/,
                        host::db::ObjectId /*bodyId*/, int /*wallNumber*/)
{
    sayNotAvailable();
    return false;
}

void defineIwVpPropsCommand()
{
    sayNotAvailable();
}

void positionComponentCommand()
{
    positionComponent();
}

void iwLayoutCommand()
{
    sayNotAvailable();
}

void updatePosnrCommand()
{
    sayNotAvailable();
}

} // namespace bathsuite::outputs
