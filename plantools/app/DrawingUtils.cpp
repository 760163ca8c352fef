// Drawing-side operations the tools share: medium check, missing-file box, arrow marker,
// coordinates, handles, selection ids, line weights and the host's release.
#include "plantools/app/DrawingUtils.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/CTranslationModule.h"
#include "platform/basekit/StringTools.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/Application.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace plantools::app {

using host::db::ads_point;
using host::db::ObjectId;

namespace {

// Wraps host calls on points, selections, handles and messages so that callers get plain values
// and ids. Coordinate changes go through one helper that touches the point only on success.
// Selections run from selectObjectIds through getSelectionIds and collectSelectionIds to
// getObjectIdFromName, where an entity that cannot be resolved becomes a null id; selectObjectIds
// drops those nulls, the other two keep them so that positions still match. No state is kept
// between calls. The message helpers translate their text first and put the name or path in
// afterwards.
constexpr const char* kNoMedium = "$OHNE$";
constexpr unsigned kExclamationIcon = 48;
constexpr unsigned kErrorIcon = 16;
constexpr int kArrowPauseMs = 100;

// The host's standard line weights in hundredths of a millimetre, ascending.
constexpr int kLineWeights[] = {5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50, 53,
                                60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// The host expects each coordinate system as a result buffer holding a short: 0 is the world
// system, 1 the current user system. The status is passed back so that the caller can tell an
// unchanged point from a converted one.
int trans(ads_point point, int from, int to)
{
    host::db::resbuf fromRb{};
    fromRb.restype = host::db::RTSHORT;
    fromRb.resval.rint = static_cast<short>(from);
    host::db::resbuf toRb{};
    toRb.restype = host::db::RTSHORT;
    toRb.resval.rint = static_cast<short>(to);
    ads_point result = {0.0, 0.0, 0.0};
    // The 0 before the result marks the input as a point, not a displacement, so the origin of the
    // system counts as well. The result goes to a separate array, which keeps the caller's point
    // intact when the host refuses.
    const int status = host::editor::acedTrans(point, &fromRb, &toRb, 0, result);
    if (status == host::db::RTNORM) {
        point[0] = result[0];
        point[1] = result[1];
        point[2] = result[2];
    }
    return status;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

int checkMediumAllowed(const basekit::CTranslationModule* translation)
{
    const tvxMedienManager& media = tvxMedienManager::instance();
    const CString key = media.getActDictkuerzel();
    // Only the placeholder key is refused; whatever else the manager returns as the active key
    // passes.
    if (key != kNoMedium)
        return 1;
    const char* source =
        "Das Medium %s ist für diesen Befehl nicht zulässig.\nWählen Sie ein passendes Medium aus.";
    const CString format = translation ? translation->TranslateText(source) : CString(source);
    // The key stands in for the name when the medium has no record or its description is empty, so
    // the message never shows a blank.
    CString name = key;
    if (auto record = media.getAtDictkuerzel(key); record && !record->getBezeichnung().IsEmpty())
        name = record->getBezeichnung();
    CString message;
    message.Format(format.GetString(), name.GetString());
    AfxMessageBox(message, kExclamationIcon);
    return 0;
}

std::string pathAsOnDisk(const std::string& path)
{
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    std::filesystem::path file(out);
    std::string extension = file.extension().string();
    // The extension is compared in lower case, so ".DWG" matches too. Going through unsigned char
    // matters because tolower is undefined for negative values, which umlauts give where char is
    // signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // With an error code, exists does not throw on an unreadable path; such a path counts as not
    // existing.
    std::error_code ec;
    // For example, "blocks\valve.DWG" becomes "blocks/valve.dxf" when no such drawing exists. The
    // ".dxf" itself is not looked for, so the name returned may be missing as well.
    if (extension == ".dwg" && !std::filesystem::exists(file, ec)) {
        // Block drawings ship as DXF; a ".dwg" name is read as the ".dxf" beside it.
        file.replace_extension(".dxf");
        out = file.string();
    }
    return out;
}

void showFileNotFound(const std::string& path)
{
    std::string message = translate("%1 konnte nicht gefunden werden.").str();
    // A translation that lacks the placeholder is shown as it is, without the path.
    if (const auto at = message.find("%1"); at != std::string::npos)
        message.replace(at, 2, pathAsOnDisk(path));
    AfxMessageBox(message.c_str(), kErrorIcon);
}

void drawTempArrow(const ads_point point, int count, int colour)
{
    GETSETVAR viewSize("VIEWSIZE", host::db::RTREAL);
    // VIEWSIZE is the height of the current view in drawing units, so u is 1/512 of it. At a view
    // height of 1024, u is 2 and the first edge of 27 becomes 54 units long.
    const double u = viewSize.getDouble() / 512.0;

    // Each point is a polar step from the one before: a slim arrow head with its tip at the
    // point and a shaft leaving it up and to the right.
    struct Step {
        double degrees;
        double length;
    };
    // The head's edges leave the tip at 23 and about 67 degrees, symmetric about the shaft's 45
    // degrees. The two steps of 27 at 45 and 225 are the shaft's sides, and the 5 between them is
    // its width. Changing one step moves all later points.
    constexpr Step kSteps[] = {{23, 27}, {153, 7.9}, {45, 27}, {135, 5}, {225, 27}, {117, 7.9}};
    ads_point outline[7];
    for (int i = 0; i < 3; ++i)
        outline[0][i] = point[i];
    for (int i = 0; i < 6; ++i)
        host::editor::acutPolar(outline[i], radians(kSteps[i].degrees), kSteps[i].length * u,
                                outline[i + 1]);

    // A count of 0 or less draws nothing.
    for (int pass = 0; pass < count; ++pass) {
        // Six steps give seven points; the modulo joins the last one back to the tip and closes
        // the outline.
        for (int i = 0; i < 7; ++i)
            host::editor::acedGrDraw(outline[i], outline[(i + 1) % 7], colour, 0);
        if (count > 1)
            host::app::eventLoop().advance(kArrowPauseMs);
    }
}

int wcsToUcs(ads_point point)
{
    return trans(point, 0, 1);
}

int ucsToWcs(ads_point point)
{
    return trans(point, 1, 0);
}

CString getHandleString(ObjectId id)
{
    return handleStringFromObjId(id);
}

// The separator goes before each handle but the first, so three ids give a form like "1A:2B:3C"
// and no ids give an empty text. idsFromHandleList reads this form.
void idsToHandleList(const IdArray& ids, CString& text)
{
    text.Empty();
    for (int i = 0; i < ids.GetSize(); ++i) {
        if (i > 0)
            text += ":";
        text += handleStringFromObjId(ids[i]);
    }
}

// The array is not emptied first, so several lists can be gathered in one; a caller who wants only
// this list passes an empty array.
void idsFromHandleList(const CString& text, IdArray& ids)
{
    CTokenizer tokens(text, ":", true);
    CString handle;
    while (tokens.Next(handle)) {
        const ObjectId id = objIdFromHandleString(handle);
        if (!id.isNull())
            ids.Add(id);
    }
}

int roundUpToLineWeight(double width)
{
    // A width as wide as a file makes it has no line weight; one that is no number neither.
    if (!(std::fabs(width * 10.0) < 2147483647.0))
        return 0;
    // The width becomes hundredths: 2.7 gives 27, and the first weight not below it is 30. Zero
    // and negative widths give the thinnest weight, 5, while 22 gives 220, beyond the last entry
    // of 211, and so 0. The search depends on the weights being in ascending order.
    const int n = static_cast<int>(width * 10.0);
    for (int weight : kLineWeights)
        if (weight >= n)
            return weight;
    return 0;
}

ObjectId getObjectIdFromName(const host::db::ads_name name)
{
    ObjectId id;
    if (host::db::acdbGetObjectId(id, name) != 0)
        return ObjectId();
    return id;
}

IdArray& collectSelectionIds(IdArray& ids, const host::db::ads_name selection, const int* indexList)
{
    // Emptying first means that a selection whose length cannot be read returns no ids instead of
    // the caller's old ones.
    ids.SetSize(0);
    int count = 0;
    if (indexList) {
        // The list has to end in -1, as nothing else bounds this loop. A list of 4, 0, -1 gives
        // two places, holding the entities at 4 and 0 of the selection.
        while (indexList[count] != -1)
            ++count;
    } else if (host::editor::acedSSLength(selection, &count) != host::db::RTNORM) {
        return ids;
    }
    ids.SetSize(count);
    for (int j = 0; j < count; ++j) {
        host::db::ads_name entity = {0, 0};
        const int index = indexList ? indexList[j] : j;
        // A failed place is skipped, not closed up, so ids[j] still belongs to the j-th requested
        // index.
        if (host::editor::acedSSName(selection, index, entity) == host::db::RTNORM)
            ids[j] = getObjectIdFromName(entity);
    }
    return ids;
}

IdArray getSelectionIds(const host::db::ads_name selection, const int* indexList)
{
    IdArray ids;
    collectSelectionIds(ids, selection, indexList);
    return ids;
}

std::vector<host::db::ObjectId> selectObjectIds(const char* mode, host::db::resbuf* filter)
{
    std::vector<host::db::ObjectId> ids;
    host::db::ads_name set = {0, 0};
    if (host::editor::acedSSGet(mode, nullptr, nullptr, filter, set) == host::db::RTNORM) {
        for (const host::db::ObjectId id : getSelectionIds(set))
            if (!id.isNull())
                ids.push_back(id);
        // The host has only a limited number of selection sets, so the set is freed as soon as its
        // ids are copied.
        host::editor::acedSSFree(set);
    }
    // Released whether or not the selection succeeded; the caller must not use or release the
    // filter afterwards.
    host::db::acutRelRb(filter);
    return ids;
}

int getHostReleaseNumber()
{
    const host::app::Application& app = host::app::application();
    // Release 24.1 gives 241, for example, so releases can be compared as plain integers.
    return app.releaseMajorVersion() * 10 + app.releaseMinorVersion();
}

} // namespace plantools::app
