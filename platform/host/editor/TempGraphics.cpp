// Temporary graphics and input-point monitors.
#include "platform/host/editor/TempGraphics.h"

#include <algorithm>

namespace host::editor {

namespace {
std::vector<InputPointMonitor*>& monitors()
{
    static std::vector<InputPointMonitor*> list;
    return list;
}
} // namespace

std::vector<TempVector>& temporaryGraphics()
{
    static std::vector<TempVector> vectors;
    return vectors;
}

std::vector<int>& redrawLog()
{
    static std::vector<int> log;
    return log;
}

std::string& statusAreaText()
{
    static std::string text;
    return text;
}

void addInputPointMonitor(InputPointMonitor* monitor)
{
    auto& list = monitors();
    if (monitor && std::find(list.begin(), list.end(), monitor) == list.end())
        list.push_back(monitor);
}

void removeInputPointMonitor(InputPointMonitor* monitor)
{
    auto& list = monitors();
    list.erase(std::remove(list.begin(), list.end(), monitor), list.end());
}

std::string notifyInputPoint(const host::geom::Point3d& raw, const host::geom::Point3d& computed,
                             bool picked)
{
    InputPoint point{raw, computed, picked, {}};
    std::string tooltip;
    const std::vector<InputPointMonitor*> list = monitors();
    for (InputPointMonitor* m : list) {
        m->monitorInputPoint(point);
        if (!point.tooltip.empty())
            tooltip = point.tooltip;
    }
    return tooltip;
}

} // namespace host::editor
