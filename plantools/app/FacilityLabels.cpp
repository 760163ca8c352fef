// Facility labels.
#include "plantools/app/FacilityLabels.h"

namespace plantools::app {
namespace {

// The static lives inside the function, so it is ready at first use, whatever the start-up order.
FacilityValuesFn& valuesSource()
{
    static FacilityValuesFn fn = nullptr;
    return fn;
}

} // namespace

void setFacilityValuesSource(FacilityValuesFn fn)
{
    valuesSource() = fn;
}

FacilityValuesFn facilityValuesSource()
{
    return valuesSource();
}

void updateFacilityLabel(host::db::ObjectId object, tvxDbLabel& label)
{
    const FacilityValuesFn fn = valuesSource();
    // Without a source the label stays unchanged, so labels may be updated before the facility
    // tools have started.
    if (!fn)
        return;
    for (const auto& [name, value] : fn(object))
        label.setVar(name.str(), value.str());
}

} // namespace plantools::app
