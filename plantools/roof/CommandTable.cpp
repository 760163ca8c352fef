// The command table of plantools.
#include "plantools/roof/CommandTable.h"

#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/commands/ConnectCommands.h"
#include "plantools/connect/lines/AutoConnectLines.h"
#include "plantools/connect/lines/LineCommands.h"
#include "plantools/connect/lines/PipeLine.h"
#include "plantools/connect/routes/CTraceDrawer.h"
#include "plantools/connect/symbols/SymbolBlockCommands.h"
#include "plantools/connect/symbols/SymbolEditCommands.h"
#include "plantools/connect/symbols/SymbolInsert.h"
#include "plantools/connect/symbols/SymbolPartsList.h"
#include "plantools/converter/CDlgSchemeConverter.h"
#include "plantools/drafting/LineEditCommands.h"
#include "plantools/drafting/StoreySection.h"
#include "plantools/drafting/commands/BlockCommands.h"
#include "plantools/drafting/commands/BlockNumbering.h"
#include "plantools/drafting/commands/CDlgTranslation.h"
#include "plantools/drafting/commands/CLayerVerwaltung.h"
#include "plantools/drafting/commands/ConstructionLayer.h"
#include "plantools/drafting/commands/CurrentPaths.h"
#include "plantools/drafting/commands/EditCommands.h"
#include "plantools/drafting/commands/JunctionNodes.h"
#include "plantools/drafting/commands/LayerCommands.h"
#include "plantools/drafting/commands/Legend.h"
#include "plantools/drafting/commands/MaintenanceCommands.h"
#include "plantools/drafting/commands/MultiDwgEdit.h"
#include "plantools/drafting/commands/PartChange.h"
#include "plantools/drafting/commands/PipeCrossings.h"
#include "plantools/drafting/commands/PipeHeights.h"
#include "plantools/drafting/commands/PointAngleAids.h"
#include "plantools/drafting/commands/SearchReplace.h"
#include "plantools/drafting/commands/TextCommands.h"
#include "plantools/drafting/commands/TextRefLines.h"
#include "plantools/drainage/CDachAssistDlg.h"
#include "plantools/drainage/CDachablaufDlg.h"
#include "plantools/drainage/CDlgDrainageGenerator.h"
#include "plantools/drainage/DeflectionEditing.h"
#include "plantools/drainage/RainwaterPipes.h"
#include "plantools/ducts2d/KanalCommand.h"
#include "plantools/equipment/CDlgGaszaehler.h"
#include "plantools/equipment/CDlgHeizkoerper.h"
#include "plantools/equipment/CFbhVerteiler.h"
#include "plantools/equipment/FlatStation.h"
#include "plantools/equipment/Hydraulics.h"
#include "plantools/equipment/HygieneAssistent.h"
#include "plantools/equipment/ManifoldGenerators.h"
#include "plantools/equipment/RadiatorLabels.h"
#include "plantools/equipment/RadiatorServices.h"
#include "plantools/equipment/SprinklerAssistent.h"
#include "plantools/equipment/SprinklerRoomContour.h"
#include "plantools/facility/CDlgFMAttributeBearbeiten.h"
#include "plantools/facility/CDlgFMAttributeDatenschema.h"
#include "plantools/facility/CDlgObjektInfo.h"
#include "plantools/facility/FMAttributDefinition.h"
#include "plantools/facility/FmBlockAttributes.h"
#include "plantools/facility/FmCleanup.h"
#include "plantools/facility/FmLabels.h"
#include "plantools/facility/KvrnCompose.h"
#include "plantools/pipes2d/CDlgVerteilerAufbau.h"
#include "plantools/pipes2d/PipeRun.h"

#include "platform/host/editor/AcEd.h"

#include <array>

namespace plantools::roof {
namespace {

using shared::kModal;
using shared::kNoUndoMarker;
using shared::kTransparent;
using shared::kUsePickSet;

// Rows whose tool is not part of this version name shared::commandNotAvailable.
const std::array<shared::CommandRow, 118> kCommands{{
    {"HOLEATTRIBUT", kModal, &drafting::holeAttributCommand},
    {"HOLEBLOCKNAME", kModal, &drafting::holeBlocknameCommand},
    {"HOLEANFANG", kTransparent, &ducts2d::holeAnfangCommand},
    {"HOLEANSCHLUSS", kTransparent, &ducts2d::holeAnschlussCommand},
    {"BP", kTransparent, &drafting::bpCommand},
    {"BO", kTransparent, &drafting::boCommand},
    {"VMIT", kTransparent, &drafting::vmitCommand},
    {"FARBAENDERN", kModal, &drafting::farbAendernCommand},
    {"EIGWECHS", kModal, &drafting::eigWechsCommand},
    {"ELAYER", kModal, &drafting::elayerCommand},
    {"COPYLAYER", kModal, &drafting::copyLayerCommand},
    {"MOVELAYER", kModal, &drafting::moveLayerCommand},
    {"DELLAYER", kModal, &drafting::delLayerCommand},
    {"LAYERVERWALTUNG", kTransparent, &drafting::layerVerwaltungCommand},
    {"KLAYER", kModal, &drafting::klayerCommand},
    {"EIGHOLEN", kModal, &drafting::eigHolenCommand},
    {"WINKEL", kModal, &drafting::winkelCommand},
    {"TVXVERBINDEN", kModal, &drafting::tvxVerbindenCommand},
    {"REMOVEMARKER", kModal, &drafting::removeMarkerCommand},
    {"CreateSymbolBlock", kModal, &connect::createSymbolBlockCommand},
    {"CreateSymbolSlide", kModal, &connect::createSymbolSlideCommand},
    {"InsertSymbol", kModal, &connect::insertSymbolCommand},
    {"LabelSymbol", kModal, &connect::labelSymbolCommand},
    {"SymbolInfo", kNoUndoMarker, &connect::symbolInfoCommand},
    {"DeleteSymbol", kModal, &drafting::delBlockCommand},
    {"InsPair", kModal, &connect::insPairCommand},
    {"SymbolFaktor", kModal, &connect::symbolFaktorCommand},
    {"SymbolSpiegeln", kModal, &connect::symbolSpiegelnCommand},
    {"SymbolPartsList", kUsePickSet, &connect::symbolPartsListCommand},
    {"ULINIE", kModal, &connect::uLineCommand},
    {"LLINIE", kModal, &connect::lLineCommand},
    {"KNOTEN", kModal, &drafting::knotenCommand},
    {"KREUZUNG", kModal, &drafting::kreuzungCommand},
    {"3DLINIE", kModal, &connect::line3dCommand},
    {"LEGENDE", kModal, &drafting::legendeCommand},
    {"GESCHOSSSCHNITT", kModal, &drafting::geschossSchnittCommand},
    {"LEITUNG", kModal, &connect::pipeLineCommand},
    {"LEITUNG_FLEXIBEL", kModal, &connect::leitungFlexibelCommand},
    {"TRASSE", kModal, &connect::Trasse::routeCommand},
    {"ANBINDEN_STARR", kUsePickSet, &connect::anbindenStarrCommand},
    {"ANBINDEN_MANUELL", kUsePickSet, &connect::anbindenManuellCommand},
    {"ANBINDEN_FLEXIBEL", kModal, &connect::anbindenFlexibelCommand},
    {"FITTINGS", kModal, &connect::insertFittingsCommand},
    {"AutoConnectLines", kModal, &connect::autoConnectLinesCommand},
    {"ANFASEN", kModal, &drafting::anfasenCommand},
    {"ANRUNDEN", kModal, &drafting::anrundenCommand},
    {"DELBLOCK", kModal, &drafting::delBlockCommand},
    {"COPYBLOCK", kModal, &drafting::copyBlockCommand},
    {"COPYDREH", kModal, &drafting::copyDrehCommand},
    {"MOVEBLOCK", kModal, &drafting::moveBlockCommand},
    {"ROTBLOCK", kModal, &drafting::rotBlockCommand},
    {"MIRRORBLOCK", kModal, &drafting::mirrorBlockCommand},
    {"BLOCKTAUSCHEN", kModal, &drafting::blockTauschenCommand},
    {"TEILAENDERN", kModal, &drafting::teilAendernCommand},
    {"MURSPRUNG", kModal, &drafting::murSprungCommand},
    {"ZUPFEN", kModal, &drafting::zupfenCommand},
    {"TRENNEN", kModal, &drafting::trennenCommand},
    {"BLOCKVARIA", kModal, &drafting::blockVariaCommand},
    {"ATTMOVE", kModal, &drafting::attMoveCommand},
    {"EBNEN", kModal, &drafting::ebnenCommand},
    {"LINIENAUSRICHTEN", kModal, &connect::alignLinesCommand},
    {"RotateRaster", kModal, &drafting::rotateRasterCommand},
    {"HEIZKOERPER", kModal, &::heizkoerperCommand},
    {"HKBESCHRIFTEN", kModal, &Heizkoerper::labelRadiatorsCommand},
    {"FBHVERTEILER", kModal, &::fbhVerteilerCommand},
    {"VERTEILER", kModal, &::verteilerCommand},
    {"ROHR", kModal, &pipes2d::rohrCommand},
    {"EINBAUTEIL", kModal, &pipes2d::einbauteilCommand},
    {"KANAL", kModal, &ducts2d::kanalCommand},
    {"RUNDROHR", kModal, &ducts2d::rundRohrCommand},
    {"FLEXROHR", kModal, &ducts2d::flexRohrCommand},
    {"EINBAUTEILEDIT", kModal, &ducts2d::einbauteilEditCommand},
    {"DIMHILFE", kModal, &ducts2d::dimHilfeCommand},
    {"GASZAEHLER", kModal, &::gaszaehlerCommand},
    {"STROMPFAD", kModal, &drafting::strompfadCommand},
    {"TVXTEXT", kModal, &drafting::tvxTextCommand},
    {"TVXDEDIT", kModal, &drafting::tvxDEditCommand},
    {"TEXTLINIE", kModal, &drafting::textLinieCommand},
    {"ERSETZEN", kModal, &drafting::ersetzenCommand},
    {"STILAENDERN", kModal, &drafting::stilAendernCommand},
    {"NUMERIEREN", kModal, &drafting::numerierenCommand},
    {"RAUMNUMMER", kModal, &drafting::raumnummerCommand},
    {"LTBUCHSTABE", kModal, &drafting::ltBuchstabeCommand},
    {"LEITUNGSHOEHE", kModal, &drafting::leitungsHoeheCommand},
    {"UEBERSETZUNG", kModal, &drafting::translateDrawings},
    {"FmEditAttributes", kModal, &facility::fmEditAttributesCommand},
    {"FmAttrDataScheme", kUsePickSet, &facility::fmAttrDataSchemeCommand},
    {"FMATT2BLOCKATT", kModal, &facility::fmAtt2BlockAttCommand},
    {"FmaBeschriften", kModal, &facility::fmaBeschriftenCommand},
    {"FMINFO", kModal, &facility::fmInfoCommand},
    {"FMBEREINIG", kModal, &facility::fmBereinigCommand},
    {"FMREORGATTDEF", kModal, &facility::fmReorgAttDefCommand},
    {"FmaAktualisieren", kModal, &facility::fmaAktualisierenCommand},
    {"MultiDwgEdit", kModal, &drafting::multiDwgEditCommand},
    {"DACHASSISTENT", kModal, &drainage::dachAssistentCommand},
    {"DACHABLAUF", kModal, &drainage::dachablaufCommand},
    {"EDITUMLENKUNG", kModal, &drainage::editUmlenkungCommand},
    {"INSERTUNETZ", kModal, &drainage::insertUNetzCommand},
    {"INSERTTUBE", kModal, &drainage::insertTubeCommand},
    {"ANBINDEN_DRUCKROHR", kModal, &connect::anbindenDruckrohrCommand},
    {"ANBINDEN_SCHLAUCH", kModal, &connect::anbindenSchlauchCommand},
    {"ANBINDEN_EINROHR", kModal, &connect::anbindenEinrohrCommand},
    {"HygieneAssistent", kModal, &::hygieneAssistentCommand},
    {"SprinklerAssistent", kModal, &::sprinklerAssistentCommand},
    {"SprinklerManifoldGen", kModal, &ManifoldGen::sprinklerManifoldGenCommand},
    {"SprinklerRoomAssist", kModal, &::sprinklerRoomAssistCommand},
    {"FREISPIEGELABLAUF", kModal, &drainage::freispiegelablaufCommand},
    {"EntwGenerator", kModal, &drainage::entwGeneratorCommand},
    {"EntwAusgabe", kModal, &entwAusgabeCommand},
    {"Hydraulics", kModal, &Hydraulics::hydraulicsCommand},
    {"Wohnungsstation", kModal, &FlatStation::wohnungsstationCommand},
    {"RAP", kModal, &connect::rapCommand},
    {"EntGet", kModal, &drafting::entGetCommand},
    {"KvrnCompose", kModal, &facility::kvrnComposeCommand},
    {"SchemeGenerator", kModal, &::schemeGeneratorCommand},
    {"SchemeConverter", kModal, &converter::schemeConverterCommand},
    {"RedrawRadiators", kModal, &Heizkoerper::redrawRadiatorsCommand},
    {"HManifoldGen", kModal, &ManifoldGen::hManifoldGenCommand},
}};

} // namespace

// Hands out the rows in the order they are written above. A row pairs a command name with its
// flags and the function to run, and two names may share one function: DELBLOCK and DeleteSymbol
// both run delBlockCommand, so a change to it shows in both. Functions written with a leading ::
// live in the global namespace, while entwAusgabeCommand belongs to this one and is defined below
// the table, which is why it has to be declared before the rows.
std::span<const shared::CommandRow> commandTable()
{
    // The span only refers to kCommands; it stays valid because the array has static storage and
    // is const. Its length is the array's declared 118, not a count of the rows written: one row
    // more fails to compile, but a row taken out without lowering the number compiles and leaves a
    // blank row at the end, which whoever walks the span would meet as a command. Change the
    // number together with the rows.
    return kCommands;
}

// The drainage net's outputs are made in the generator's window: "Zeichnen <" draws the net
// into the drawing and "Dachablauf-Stückliste..." prints its parts list. The command of the
// desktop's "Ausgabe ..." button makes nothing itself; a user who presses it is told where to go.
void entwAusgabeCommand()
{
    // The translated text goes in as an argument of "%s" and not as the format itself, so a
    // percent sign in a translation is printed and not read as a placeholder. GetString is needed
    // because a CString object should not be passed through a variable argument list; the
    // temporary it points into lives until the whole call has ended. The message names two buttons
    // of the generator window and the command EntwGenerator, so when one of them is renamed the
    // text has to follow, or it sends the user to something that is not there.
    host::editor::acutPrintf(
        "\n%s\n",
        app::translate("EntwAusgabe gibt nichts aus: das Netz zeichnet \"Zeichnen <\" und "
                       "die Stückliste druckt \"Dachablauf-Stückliste...\" im "
                       "Netzgenerator (EntwGenerator).")
            .GetString());
}

} // namespace plantools::roof
