// The choice of the connection point to connect: the only one, or the user's answer point by
// point.
#include "plantools/connect/engine/CConnEngine.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/connect/engine/ConnEngineServices.h"
#include "plantools/connect/engine/PipeSearch.h"
#include "plantools/connect/engine/RigidSearch.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartRecords.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <string>

using ConnTypes::AttrArray;
using ConnTypes::tAttrData;

namespace {

// Settles which connection point is used and reports it as an index into the caller's list, or as
// a negative value when none was taken. chooseFreeConnection collects an object's free points and
// passes them to chooseConnection, which answers at once if one point is left and otherwise puts
// the candidates to the user in list order. Each question marks its point with a temporary arrow
// and maps the editor's reply to take, refuse, pass or stop.
constexpr int kArrowColour = 1;
constexpr int kKeywordAnswer = static_cast<int>(host::editor::PromptStatus::Keyword);

// The answer to one offered point.
enum class PointAnswer { Take, Refuse, Pass, Stop };

PointAnswer askForPoint(const tAttrData& point, const std::string& promptText)
{
    host::db::ads_point at = {point.position.x, point.position.y, point.position.z};
    // Converted in place, because the arrow is drawn from user coordinates while the point is
    // stored in world coordinates.
    plantools::app::wcsToUcs(at);
    plantools::app::drawTempArrow(at, 1, kArrowColour);

    TvxKeyWordManager keyWords;
    keyWords.init(CString(promptText));
    // The keywords hold just for the next input call, so this must come directly before
    // acedGetPoint; flag 0 leaves Enter allowed.
    host::editor::acedInitGet(0, keyWords.getKeyWordList().GetString());
    host::db::ads_point picked = {0.0, 0.0, 0.0};
    const int status =
        host::editor::acedGetPoint(nullptr, keyWords.getPrompt().GetString(), picked);
    std::string keyWord;
    if (status == kKeywordAnswer) {
        char input[512] = {};
        host::editor::acedGetInput(input, sizeof input);
        keyWord = keyWords.getInternalKeyWord(CString(input)).str();
    }
    host::editor::acedRedraw(nullptr, 1);

    // Plain Enter counts as taking the point.
    if (status == host::db::RTNONE || keyWord == "Anbinden")
        return PointAnswer::Take;
    if (status == kKeywordAnswer && keyWord == "Nicht")
        return PointAnswer::Refuse;
    // The clicked position itself is not used; a click just moves on to the next point.
    if (status == host::db::RTNORM)
        return PointAnswer::Pass;
    return PointAnswer::Stop;
}

} // namespace

int CConnEngine::chooseConnection(const AttrArray& points, int mask)
{
    int last = -1;
    // A single match needs no question; its index arrives through last.
    if (countConnectionsOfMedium(points, mask, 1, &last) == 1)
        return last;
    // A heat-exchanger point listed twice is one point.
    if (points.size() == 2 && points[0].medium == ConnTypes::kAllWater &&
        points[1].medium == ConnTypes::kAllWater && points[0].attributeId == points[1].attributeId)
        return 0;

    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    // Object snap is off while the user is asked for points.
    osmode.set(0);
    auto translate = [this](const std::string& text) {
        return m_services ? m_services->translate(text) : text;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const tAttrData& point = points[i];
        const int* used = m_usedConnections.find(point.attributeId);
        if (used && *used != 0)
            continue;
        if (!matchesMedium(mask, point.medium, false, true))
            continue;
        const std::string name = getMediumName(point.medium);
        std::string layerKey;
        if (!name.empty())
            layerKey = FrameworkHelpers::DKeyToLKey(CString(name),
                                                    static_cast<int>(frame3d::LayerPart::Medium))
                           .str();
        const std::string text = point.attributeId.isNull() ? std::string() : point.GetText();
        switch (askForPoint(point, connectPointPrompt(layerKey, text, translate))) {
        case PointAnswer::Take:
            return static_cast<int>(i);
        case PointAnswer::Refuse:
            // Refusing the last list entry ends with -2, whereas a click there leaves the loop and
            // gives -1: with three points, that is index 2.
            if (i + 1 == points.size())
                return -2;
            break;
        case PointAnswer::Pass:
            break;
        case PointAnswer::Stop:
            return -2;
        }
    }
    return -1;
}

int CConnEngine::chooseFreeConnection(host::db::ObjectId id, tAttrData& point)
{
    AttrArray free;
    // The generic bit is removed, so it cannot make a point count as matching.
    const int mask = getObjectMediumMask(id) & ~ConnTypes::kGenericPoint;
    if (getFreeConnections(id, mask, false, free) <= 0) {
        if (m_services)
            m_services->showMessageBox(m_services->translate("Kein freier Anschluss vorhanden!"),
                                       48);
        return 0;
    }
    // The list is already filtered by the object's mask, so any medium will do here.
    const int chosen = chooseConnection(free, ConnTypes::kAnyMedium);
    // Both -1 and -2 end here, with the caller's point left untouched.
    if (chosen < 0)
        return 0;
    point = free[static_cast<std::size_t>(chosen)];
    return 1;
}
