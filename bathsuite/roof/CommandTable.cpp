// The command table of bathsuite.
#include "bathsuite/roof/CommandTable.h"

#include "bathsuite/construction/CIwKonstruktion.h"
#include "bathsuite/construction/ProfileCommands.h"
#include "bathsuite/outputs/WallOutputs.h"
#include "bathsuite/walls/AlcoveCommand.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/CVorwandDlg.h"
#include "bathsuite/walls/ComponentCommands.h"
#include "bathsuite/walls/WallImport.h"

#include <array>

namespace bathsuite::roof {
namespace {

using shared::kModal;
using shared::kUsePickSet;

// Binds each command name to its flags and handler, and commandTable() hands the rows to the
// application parts for registration. The desktop buttons refer to commands by these names, so
// renaming one here means changing the button table as well. BP_IwLayout alone uses kUsePickSet,
// which lets it take objects selected before the command starts. The array size is fixed at 21: a
// further row does not compile until it is raised, while removing a row without lowering it leaves
// an empty entry at the end.
const std::array<shared::CommandRow, 21> kCommands{{
    {"BP_InstallWall", kModal, &walls::installWallCommand},
    {"BP_CutWall", kModal, &walls::cutWallCommand},
    {"BP_InsertComponent", kModal, &walls::insertComponentCommand},
    {"BP_RemoveComponent", kModal, &walls::removeComponentCommand},
    {"BP_Construct", kModal, &construction::constructCommand},
    {"BP_DrawProfile", kModal, &construction::drawProfileCommand},
    {"BP_DrawConnector", kModal, &construction::drawConnectorCommand},
    {"BP_DrawDoubleConnector", kModal, &construction::drawDoubleConnectorCommand},
    {"BP_DrawAlcove", kModal, &walls::drawAlcoveCommand},
    {"BP_ChangeProfileLength", kModal, &construction::changeProfileLengthCommand},
    {"BP_DrawOpening", kModal, &walls::drawOpeningCommand},
    {"BP_DefineIwVpProps", kModal, &outputs::defineIwVpPropsCommand},
    {"BP_PositionComponent", kModal, &outputs::positionComponentCommand},
    {"BP_IwLayout", kUsePickSet, &outputs::iwLayoutCommand},
    {"BP_SawLabels", kModal, &outputs::sawLabelsCommand},
    {"BP_ShowCatalog", kModal, &walls::showCatalogCommand},
    {"BP_Label", kModal, &walls::labelCommand},
    {"BP_DimWall", kModal, &outputs::dimWallCommand},
    {"BP_UpdatePosnr", kModal, &outputs::updatePosnrCommand},
    {"BP_MeasureDistance", kModal, &construction::measureDistanceCommand},
    {"BP_InsertIwFromFile", kModal, &walls::insertIwFromFileCommand},
}};

} // namespace

// Returns a view of the static array, not a copy; it stays valid as long as the module is loaded.
std::span<const shared::CommandRow> commandTable()
{
    return kCommands;
}

} // namespace bathsuite::roof
