// The sources of the parts a file shows for objects libraries draw themselves.
#include "platform/host/dxf/ShownParts.h"

#include <map>

namespace host::dxf {
namespace {

std::map<std::string, ShownPartsSource>& sources()
{
    static std::map<std::string, ShownPartsSource> all;
    return all;
}

} // namespace

void setShownPartsSource(const std::string& className, ShownPartsSource source)
{
    if (source)
        sources()[className] = std::move(source);
    else
        sources().erase(className);
}

std::vector<std::pair<std::string, ShownPartsOf>> shownPartsFor(const db::Database& db)
{
    std::vector<std::pair<std::string, ShownPartsOf>> out;
    for (const auto& [className, source] : sources())
        if (ShownPartsOf of = source(db))
            out.emplace_back(className, std::move(of));
    return out;
}

} // namespace host::dxf
