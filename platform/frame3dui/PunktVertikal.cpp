// getPunktVertikal: the framework's vertical point input.
#include "platform/frame3dui/PunktVertikal.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <array>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <optional>

namespace frame3dui {
namespace {

struct LevelKeyword {
    const char* keyword;
    int level; // index into the storey manager's levels
};
constexpr LevelKeyword kLevels[] = {
    {"Rohfußboden", 0}, {"Fußboden", 1}, {"Abhangdecke", 2}, {"Decke", 3}, {"Oberkante", 4}};

// Drawing units per mm; a drawing without the setting is drawn in mm.
double drawingUnit()
{
    TARVEXVARS* settings = GetTarvexVarsPtr();
    const double unit = settings ? settings->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    return unit > 0.0 && unit < DBL_MAX ? unit : 1.0;
}

std::optional<std::array<double, 6>> storeyLevels()
{
    return frame3d::tvxGeschossManager::instance().getCurGeschossHoehenMM();
}

// The typed or picked height; the base's own on Enter, nothing on cancel or a word that is
// neither a number nor (with storey keywords) a level of the active storey.
std::optional<double> askHeight(const host::geom::Point3d& base, bool storeyKeywords)
{
    using namespace host::editor;
    char prompt[256];
    std::snprintf(prompt, sizeof prompt,
                  storeyKeywords ? "\nneue Höhe oder "
                                   "[Rohfußboden/Fußboden/Abhangdecke/Decke/Oberkante] <%.2f>: "
                                 : "\nneue Höhe <%.2f>: ",
                  base.z);
    acedInitGet(kAcceptOther,
                storeyKeywords ? "Rohfußboden Fußboden Abhangdecke Decke Oberkante" : "");
    const ads_point at{base.x, base.y, base.z};
    ads_point picked{};
    const int status = acedGetPoint(at, prompt, picked);
    if (status == RTNORM)
        return editor().ucsToWorld({picked[0], picked[1], picked[2]}).z;
    if (status == RTNONE)
        return base.z;
    if (status != static_cast<int>(PromptStatus::Keyword))
        return std::nullopt;
    char input[512] = {};
    acedGetInput(input, sizeof input);
    if (auto number = Editor::parseReal(input))
        return *number;
    if (storeyKeywords) {
        auto levels = storeyLevels();
        double heightMM = 0.0;
        if (levels && storeyLevelOfKeyword(input, levels->data(), heightMM))
            return heightMM * drawingUnit();
    }
    editor().commandLine().printLine(std::string("Ungültige Höhe: \"") + input + "\".");
    return std::nullopt;
}

} // namespace

bool storeyLevelOfKeyword(const char* keyword, const double levels[5], double& heightMM)
{
    for (const LevelKeyword& level : kLevels)
        if (keyword && std::strcmp(keyword, level.keyword) == 0) {
            heightMM = levels[level.level];
            return true;
        }
    return false;
}

} // namespace frame3dui

bool getPunktVertikal(host::geom::Plane& plane, host::geom::Point3d& point,
                      const host::geom::Point3d& base, int mode)
{
    using frame3dui::VerticalMode;
    std::optional<double> height;
    switch (static_cast<VerticalMode>(mode)) {
    case VerticalMode::UnderCeiling:
    case VerticalMode::AbovePassage: {
        const auto levels = frame3dui::storeyLevels();
        if (!levels)
            return false;
        const double mm = mode == 1 ? (*levels)[2] : (*levels)[1] + frame3dui::kPassageHeightMM;
        height = mm * frame3dui::drawingUnit();
        break;
    }
    case VerticalMode::Manual:
    case VerticalMode::StoreyTable:
        height = frame3dui::askHeight(base, mode == 3);
        break;
    default:
        return false;
    }
    if (!height)
        return false;
    point = host::geom::Point3d(base.x, base.y, *height);
    plane = host::geom::Plane(point, host::geom::Vector3d::kZAxis);
    return true;
}
