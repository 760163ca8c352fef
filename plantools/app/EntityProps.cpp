// The picked entity's properties made current.
#include "plantools/app/EntityProps.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <string>

namespace plantools::app {

// The entity is opened for reading and stays open to the end. The test for an erased entity comes
// before the first change, so a refused entity leaves the current settings alone.
bool applyEntityPropsAsCurrent(host::db::ObjectId id)
{
    host::db::ObjectPtr<host::db::Entity> entity(id);
    if (!entity || entity->isErased())
        return false;
    const std::string layer = entity->layer();
    if (!FrameworkHelpers::IsLayerMgrActive()) {
        const std::string linetype = entity->linetype();
        GETSETVAR celtype("CELTYPE", host::db::RTSTR, 0, 0);
        celtype.set(linetype.empty() ? CString("BYLAYER") : CString(linetype.c_str()));
        if (entity->lineWeight() != host::db::kLineWeightByLayer) {
            GETSETVAR celweight("CELWEIGHT", host::db::RTSHORT, 0, 0);
            celweight.set(static_cast<int>(entity->lineWeight()));
        }
        // The colour number as text: "0" by block, "256" by layer.
        GETSETVAR cecolor("CECOLOR", host::db::RTSTR, 0, 0);
        // Colour 3 becomes the text "3".
        cecolor.set(CString(std::to_string(entity->colorIndex()).c_str()));
    } else {
        frame3d::LayerNameParts parts;
        // A layer name that cannot be taken apart changes no selection, but the page is still
        // refreshed and CLAYER still set.
        if (tvxFrameworkManager::instance().deComposeLayername(layer.c_str(), parts)) {
            for (int i = 0; i < frame3d::kLayerPartCount; ++i) {
                // The parts are counted from 0 and the enum from 1, so parts[0] belongs to the
                // layer part with value 1.
                const auto part = static_cast<frame3d::LayerPart>(i + 1);
                // A part the name does not carry keeps its active selection.
                if (parts[i].IsEmpty())
                    continue;
                // The entity's storey is made current as a user makes it: new work follows it
                // onto its working plane.
                if (part == frame3d::LayerPart::Geschoss)
                    (void)frame3d::setCurrentStorey(parts[i]);
                else
                    (void)frame3d::managerOf(part).setActSelection(parts[i]);
            }
        }
        // Comes after the loop, so that the page shows all the new selections at once.
        DesktopUtils::UpdateData("SelectMedien", 0);
    }
    GETSETVAR clayer("CLAYER", host::db::RTSTR, 0, 0);
    // Set last for both branches, so that the entity's own layer stands whatever the steps above
    // did to the current one.
    clayer.set(CString(layer.c_str()));
    return true;
}

} // namespace plantools::app
