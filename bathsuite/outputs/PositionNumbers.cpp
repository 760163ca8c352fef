// Position numbers: clearing and renumbering the profiles of the drawing.
#include "bathsuite/outputs/PositionNumbers.h"

#include "bathsuite/app/CApp.h"
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CInstwand.h"

#include "platform/basekit/CDllModule.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TypedValue.h"
#include "platform/host/editor/AcEd.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>

namespace bathsuite::outputs {

using host::db::ObjectId;
using host::db::OpenMode;
using host::db::TypedValue;

namespace {

// Takes ownership of the filter chain: it is released once the selection has run, so callers can
// build it in the call itself and must not touch it afterwards.
std::vector<ObjectId> posnrSelect(host::db::resbuf* filter)
{
    std::vector<ObjectId> ids = walls::selectEntities(filter);
    host::db::acutRelRb(filter);
    return ids;
}

// Every block reference named "PROFIL" or "_PROFIL" (the host matches names without case).
std::vector<ObjectId> posnrSelectProfiles()
{
    // RTDXF0 stands in for group code 0, because a plain 0 ends the argument list. Conditions in a
    // filter are joined by AND, so the two names need the -4 "<OR" ... "OR>" bracket to match
    // either one.
    return posnrSelect(host::db::acutBuildList(host::db::RTDXF0, "INSERT", -4, "<OR", 2, "PROFIL",
                                               2, "_PROFIL", -4, "OR>", 0));
}

} // namespace

// `digits` is a minimum width filled with leading zeros, never a limit: 7 with 3 digits and prefix
// "P" gives "P007", while 1234 with 3 digits stays "1234".
CString makePositionText(int number, const CString& prefix, const CString& postfix, int digits)
{
    // printf reads a negative `*` width as left alignment, which would put blanks behind the
    // number instead of zeros before it.
    if (digits < 0)
        digits = 0;
    // The first call only measures. The size it returns leaves out the terminator, hence the extra
    // character below, which is dropped again after printing.
    const int size = std::snprintf(nullptr, 0, "%0*d", digits, number);
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%0*d", digits, number);
    text.pop_back();
    return prefix + CString(text.c_str()) + postfix;
}

// The settings are read once, here: a formatter that already exists does not follow later changes
// to them.
PositionTextFormat::PositionTextFormat()
{
    if (TARVEXVARS* store = app::vars()) {
        m_digits = store->getInt("DIGITS_POSNR", app::kSaveAnyLevel);
        m_prefix = store->getString("POSNR_PREFIX", app::kSaveAnyLevel);
        m_postfix = store->getString("POSNR_POSTFIX", app::kSaveAnyLevel);
    }
}

CString PositionTextFormat::operator()(int number) const
{
    return makePositionText(number, m_prefix, m_postfix, m_digits);
}

// The result runs parallel to the input and counts from 1 in order of first appearance: {1.5, 2.0,
// 1.5} gives {1, 2, 1}. There is no tolerance, so scales differing only in the last digit get
// different numbers.
std::vector<int> numbersOfScales(const std::vector<double>& scales)
{
    // Exact equality of the doubles: a hash of the values keeps the numbering linear in the
    // number of profiles. NaN equals nothing, so each gets a number of its own.
    std::unordered_map<double, int> known;
    known.reserve(scales.size());
    std::vector<int> numbers;
    numbers.reserve(scales.size());
    int next = 0;
    for (const double scale : scales) {
        if (std::isnan(scale)) {
            numbers.push_back(++next);
            continue;
        }
        // An existing entry is left untouched, so `next` advances only for a new scale and the
        // numbers have no gaps.
        auto [it, added] = known.try_emplace(scale, next + 1);
        if (added)
            ++next;
        numbers.push_back(it->second);
    }
    return numbers;
}

// Reads back what renumberProfiles writes: the application name, a constant 1, then the number. 0
// means no number, and labelProfilePositions then leaves the label without its text.
int positionNumberOf(ObjectId profile)
{
    host::db::ObjectPtr<host::db::DbObject> object(profile);
    if (!object.ok())
        return 0;
    const host::db::ResultBuffer record = object->xData(kPosNrApp);
    if (record.size() < 3 || record[2].code() != 1071)
        return 0;
    return static_cast<int>(record[2].asInt());
}

// Covers every block reference, not just the profiles, and returns 1 even when there was nothing
// to clear.
int clearPositionData(int /*mode*/)
{
    const std::vector<ObjectId> references =
        posnrSelect(host::db::acutBuildList(host::db::RTDXF0, "INSERT", 0));
    for (const char* application : {kPosNrApp, kPosKreisApp})
        for (const ObjectId id : references) {
            host::db::ObjectPtr<host::db::DbObject> reference(id, OpenMode::ForWrite);
            if (reference.ok() && reference->hasXData(application))
                (void)reference->setXData({TypedValue(1001, application)});
        }
    ElementeLoeschen(
        posnrSelect(host::db::acutBuildList(host::db::RTDXF0, "TvxPosNr,TvxDbLabel", 0)));
    return 1;
}

// Works in two passes: the x scales of all writable profiles are gathered first, then numbered
// together, so profiles of equal scale share a number. Returns 1 if at least one number was
// written, otherwise 0.
int renumberProfiles()
{
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    if (!lock.ok())
        return 0;
    const std::vector<ObjectId> profiles = posnrSelectProfiles();
    if (profiles.empty())
        return 0;

    // A profile that cannot be written (on a locked layer) must not keep every other profile
    // from its number: it is left out and named.
    std::vector<ObjectId> writable;
    std::vector<double> scales;
    writable.reserve(profiles.size());
    scales.reserve(profiles.size());
    std::vector<ObjectId> refused;
    for (const ObjectId id : profiles) {
        // Opened for writing although this pass only reads, so that a refused profile shows up
        // before numbering and its scale uses up no number.
        host::db::ObjectPtr<host::db::BlockReference> profile(id, OpenMode::ForWrite);
        if (!profile.ok()) {
            refused.push_back(id);
            continue;
        }
        // `writable` and `scales` must grow together, since numbers[i] is later written to
        // writable[i].
        writable.push_back(id);
        scales.push_back(profile->scaleFactors().sx);
    }
    for (const ObjectId id : refused) {
        CString message;
        message.Format(app::translate("Profil %s kann nicht geändert werden (gesperrter "
                                      "Layer?) und bleibt ohne Positionsnummer.")
                           .GetString(),
                       handleStringFromObjId(id).GetString());
        host::editor::acutPrintf("\n%s\n", message.GetString());
    }
    if (writable.empty())
        return 0;

    const std::vector<int> numbers = numbersOfScales(scales);
    int written = 0;
    for (std::size_t i = 0; i < writable.size(); ++i) {
        host::db::ObjectPtr<host::db::DbObject> profile(writable[i], OpenMode::ForWrite);
        if (profile.ok() && profile
                                ->setXData({TypedValue(1001, kPosNrApp), TypedValue(1071, 1),
                                            TypedValue(1071, numbers[i])})
                                .ok())
            ++written;
    }
    return written > 0 ? 1 : 0;
}

// Clearing must come first; the other way round it would wipe the numbers just written.
int positionComponent()
{
    clearPositionData(0);
    return renumberProfiles();
}

CString getUserDataFolder()
{
    if (app::CApp* app = app::application())
        return app->Get(DllModule::eUserData);
    return CString();
}

// Shapes other than 0 and 1 give an empty path.
CString positionFrameFile(int frameShape)
{
    const char* name = frameShape == 0 ? "PosNrCircle" : frameShape == 1 ? "PosNrRect" : nullptr;
    if (name == nullptr)
        return CString();
    // A user who has never made an own frame has an empty (or no) user folder: the shipped one
    // is taken then, so that a label never goes without its frame.
    const CString own = getUserDataFolder() + "Labels/" + name;
    // With the error code, a failing lookup counts as "not there" instead of throwing. The test
    // for an empty folder keeps the relative path "Labels/..." from being searched in the current
    // directory.
    std::error_code ec;
    if (!getUserDataFolder().IsEmpty() && (std::filesystem::exists((own + ".dwg").str(), ec) ||
                                           std::filesystem::exists((own + ".dxf").str(), ec)))
        return own + ".dwg";
    app::CApp* app = app::application();
    const CString shipped = app != nullptr ? app->Get(DllModule::eStdData) : CString();
    return shipped + "Labels/" + name + ".dwg";
}

} // namespace bathsuite::outputs
