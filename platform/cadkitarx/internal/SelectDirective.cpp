// The "#select" directive of command scripts.
#include "platform/cadkitarx/internal/SelectDirective.h"

#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace cadkitarx::internal {
namespace {

// Provides a command line directive that fills the pick-first set from a script line. The handler
// splits the line into words, reads them as two corners or as a list of points, gathers a
// selection set and hands it to the editor. Input is parsed completely before the first selection
// call, so a faulty line returns with the old pick-first set in place. A registration object built
// at library load ties the handler to the command line.
std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

// "x,y" or "x,y,z", read as the editor reads a typed point, in the form the selection calls take.
std::optional<std::array<double, 3>> parsePoint(const std::string& text)
{
    const auto point = host::editor::Editor::parsePoint(text);
    if (!point)
        return std::nullopt;
    return std::array<double, 3>{point->x, point->y, point->z};
}

tvx::Status bad(const std::string& why)
{
    return tvx::Status::failure(2, "#select " + why);
}

// Adds the objects of `part` to `all`, then frees `part`.
void merge(host::db::ads_name all, bool& has, host::db::ads_name part)
{
    using namespace host::editor;
    // The first set is taken over by copying its name, not its members, so it must not be freed
    // here; it lives on as `all`, which the caller frees.
    if (!has) {
        all[0] = part[0];
        all[1] = part[1];
        has = true;
        return;
    }
    int length = 0;
    acedSSLength(part, &length);
    for (int i = 0; i < length; ++i) {
        host::db::ads_name entity{0, 0};
        // `all` is both source and result, so the set grows in place.
        if (acedSSName(part, i, entity) == RTNORM)
            acedSSAdd(entity, all, all);
    }
    acedSSFree(part);
}

} // namespace

tvx::Status selectFromScript(std::string_view rest)
{
    using namespace host::editor;
    const std::vector<std::string> parts = words(rest);
    if (parts.empty())
        return bad("needs \"W x,y x,y\", \"C x,y x,y\" or points");

    host::db::ads_name set{0, 0};
    bool hasSet = false;
    // Only a single letter W or C, in either case, chooses a window mode. Any other first word is
    // read as a point, so "WP" fails with the point message.
    const std::string mode = parts[0] == "w" ? "W" : parts[0] == "c" ? "C" : parts[0];
    if (mode == "W" || mode == "C") {
        if (parts.size() != 3)
            return bad(mode + " needs two corners");
        auto a = parsePoint(parts[1]);
        auto b = parsePoint(parts[2]);
        if (!a || !b)
            return bad("has a corner that is no point");
        // The leading underscore names the option in its language-independent form.
        const std::string option = "_" + mode;
        // When nothing is found hasSet stays false, so the code below neither measures nor frees
        // the unset name.
        hasSet = acedSSGet(option.c_str(), a->data(), b->data(), nullptr, set) == RTNORM;
    } else {
        // All points are read before the first pick: a bad third word then returns while no
        // selection set is open that would need freeing.
        std::vector<std::array<double, 3>> points;
        for (const std::string& word : parts) {
            auto point = parsePoint(word);
            if (!point)
                return bad("cannot read the point \"" + word + "\"");
            points.push_back(*point);
        }
        for (const auto& point : points) {
            host::db::ads_name picked{0, 0};
            // A point that hits nothing is passed over without an error; the printed count shows
            // the result.
            if (acedSSGet(nullptr, point.data(), nullptr, nullptr, picked) == RTNORM)
                merge(set, hasSet, picked);
        }
    }
    int length = 0;
    if (hasSet) {
        // The length is read and the set handed over before the free, since its name is not usable
        // afterwards.
        acedSSLength(set, &length);
        acedSSSetFirst(set, nullptr);
        acedSSFree(set);
    } else {
        // Null clears the pick-first set, so the next command does not work on an earlier
        // selection.
        acedSSSetFirst(nullptr, nullptr);
    }
    host::editor::editor().commandLine().printLine(std::to_string(length) + " selected");
    return tvx::success();
}

namespace {

// The directive is there while the library is loaded. The editor is made before the
// registration, so it is still there when the registration ends.
struct SelectDirectiveRegistration {
    SelectDirectiveRegistration()
    {
        host::editor::editor().commandLine().registerDirective("select", &selectFromScript);
    }
    ~SelectDirectiveRegistration()
    {
        host::editor::editor().commandLine().unregisterDirective("select");
    }
};

// Runs when the library is loaded. The function-local static is built once, and its destructor
// takes the directive away at unload or program end.
__attribute__((constructor)) void registerSelectDirective()
{
    static SelectDirectiveRegistration registration;
}

} // namespace

} // namespace cadkitarx::internal
