// Fuzz target: a route definition file (".trd") and the same text as a stored definition; every
// offset taken lies within what a route can have.
#include "fuzz/FuzzFile.h"
#include "plantools/connect/routes/RouteDefinitions.h"

#include <cstdlib>
#include <string_view>

namespace pc = plantools::connect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::writeInput("routes.trd", data, size);
    const pc::TrdContent content = pc::readTrdFile(path.string());
    if (content.status == pc::TrdStatus::BadValue && content.badLine < 2)
        std::abort();
    if (content.status != pc::TrdStatus::Ok && pc::trdProblem(content, path.string()).empty())
        std::abort();
    for (const pc::TrdLine& line : content.lines)
        if (line.offset < -pc::kMaxTraceOffset || line.offset > pc::kMaxTraceOffset)
            std::abort();
    const auto items =
        pc::parseRouteDefinitionText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& item : items)
        if (item.offset < -pc::kMaxTraceOffset || item.offset > pc::kMaxTraceOffset)
            std::abort();
    (void)pc::formatTrdText(items);
    return 0;
}
