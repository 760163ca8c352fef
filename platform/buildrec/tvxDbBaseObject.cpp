// The grip providers per entity class.
#include "platform/buildrec/tvxDbBaseObject.h"

#include <map>
#include <string>

namespace {

// The two functions are added separately, so either may be null while the other is set.
struct GripProviders {
    tvxDbBaseObject::GetGripPointsFn get = nullptr;
    tvxDbBaseObject::MoveGripPointsAtFn move = nullptr;
};

// Made on first use, so a module may add its providers during its own static initialisation,
// whatever the order. The key is a copy of the class name; the caller's text need not live on.
std::map<std::string, GripProviders>& gripProvidersByClass()
{
    static std::map<std::string, GripProviders> providers;
    return providers;
}

} // namespace

void tvxDbBaseObject::AddFuncGetBaseGripPoints(const char* className, GetGripPointsFn fn)
{
    // Makes the entry when the class is new and otherwise leaves its move function alone. A null
    // `fn` keeps the entry, but a lookup then gives null just as for an unknown class.
    if (className)
        gripProvidersByClass()[className].get = fn;
}

void tvxDbBaseObject::AddFuncMoveBaseGripPointsAt(const char* className, MoveGripPointsAtFn fn)
{
    if (className)
        gripProvidersByClass()[className].move = fn;
}

tvxDbBaseObject::GetGripPointsFn tvxDbBaseObject::getBaseGripPointsFunc(const char* className)
{
    const auto& providers = gripProvidersByClass();
    // A null name must not reach find, which would build a std::string from it. Using find rather
    // than [] keeps a mere question from adding an entry.
    const auto it = className ? providers.find(className) : providers.end();
    return it == providers.end() ? nullptr : it->second.get;
}

tvxDbBaseObject::MoveGripPointsAtFn tvxDbBaseObject::moveBaseGripPointsAtFunc(const char* className)
{
    const auto& providers = gripProvidersByClass();
    const auto it = className ? providers.find(className) : providers.end();
    return it == providers.end() ? nullptr : it->second.move;
}

int tvxDbBaseObject::getGripPoints(const char* className, host::db::ObjectId entity,
                                   std::vector<tvxGripData>& grips)
{
    GetGripPointsFn fn = getBaseGripPointsFunc(className);
    // Without a provider `grips` is left as it was.
    return fn ? fn(entity, grips) : eNotApplicable;
}

int tvxDbBaseObject::moveGripPointsAt(const char* className, host::db::ObjectId entity,
                                      std::vector<tvxGripData>& hotGrips,
                                      const host::geom::Vector3d& offset)
{
    MoveGripPointsAtFn fn = moveBaseGripPointsAtFunc(className);
    return fn ? fn(entity, hotGrips, offset) : eNotApplicable;
}

tvxGripData tvxDbBaseObject::createGrip(const CString& name)
{
    // The points, direction and callbacks keep their defaults and are left for the caller to fill
    // in.
    tvxGripData grip;
    grip.name = name;
    grip.colour = 0x00FFFF;
    return grip;
}
