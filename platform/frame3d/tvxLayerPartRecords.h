// The records of the framework's layer parts: storeys, systems, trades, plan types, components,
// media.
#pragma once

#include "platform/mfc/CString.h"

#include <optional>
#include <vector>

namespace frame3d {

// The six parts of a framework layer name, numbered as the layer-name operations count them.
enum class LayerPart : int {
    Geschoss = 1,
    Anlage = 2,
    Gewerk = 3,
    Planart = 4,
    Komponente = 5,
    Medium = 6
};
inline constexpr int kLayerPartCount = 6;
inline constexpr LayerPart kAllLayerParts[kLayerPartCount] = {
    LayerPart::Geschoss, LayerPart::Anlage,     LayerPart::Gewerk,
    LayerPart::Planart,  LayerPart::Komponente, LayerPart::Medium};

// The letter that stands for a part in layer masks: E storey, A system, G trade, P plan type,
// K component, M medium.
char layerPartLetter(LayerPart part);
std::optional<LayerPart> layerPartFromLetter(char letter);
// 1 to 6; nothing for other numbers.
std::optional<LayerPart> layerPartFromNumber(int number);

// The medium key that stands for "no medium".
inline constexpr const char* kNoMedium = "$OHNE$";

// What every layer-part record has. The dictionary key is how code and drawings name the
// record; the layer key is the abbreviation that layer names carry; the designation is shown.
struct tvxLayerPartsBaseRecord {
    CString dictKey;
    CString layerKey;
    CString designation;
    bool inUse = false;
    // Position in the manager's list; records are listed by it.
    int order = 0;

    const CString& getDictkuerzel() const { return dictKey; }
    const CString& getLayerkuerzel() const { return layerKey; }
    const CString& getBezeichnung() const { return designation; }
    bool isInUse() const { return inUse; }
    void setInUse(bool on) { inUse = on; }
};

struct tvxAnlageRecord : tvxLayerPartsBaseRecord {};

struct tvxPlanartRecord : tvxLayerPartsBaseRecord {};

struct tvxGewerkRecord : tvxLayerPartsBaseRecord {
    // What the trade plans, as the layer dialogs show it ("Planung Heizung 2D").
    CString description;
    // Dictionary keys of the media this trade does not offer.
    std::vector<CString> deactivatedMedia;

    bool isMediumActive(const CString& mediumKey) const;
};

struct tvxKomponenteRecord : tvxLayerPartsBaseRecord {
    int colour = 7;      // index colour, 256 by layer, 0 by block
    int lineweight = 25; // hundredths of a millimetre, -1 by layer
    CString dataText;    // free text the defining module keeps with the component
};

struct tvxMediumRecord : tvxLayerPartsBaseRecord {
    double dimension = 0.0;       // nominal size in drawing units (mm)
    double chamferDistance = 0.0; // bevel length at corners of its lines
    int colour = 256;
    CString linetype = "Continuous";
    int lineweight = -1;
};

// Heights in millimetres; the storey reaches from its elevation to elevation + height.
struct tvxGeschossRecord : tvxLayerPartsBaseRecord {
    int number = 0;
    double elevation = 0.0;
    double height = 0.0;
    double slabThickness = 0.0;
    double floorBuildUp = 0.0;
    double suspendedCeiling = 0.0;

    // Whether the absolute height z lies in [elevation, elevation + height).
    bool containsHeight(double z) const;
};

} // namespace frame3d

using frame3d::tvxAnlageRecord;
using frame3d::tvxGeschossRecord;
using frame3d::tvxGewerkRecord;
using frame3d::tvxKomponenteRecord;
using frame3d::tvxLayerPartsBaseRecord;
using frame3d::tvxMediumRecord;
using frame3d::tvxPlanartRecord;
