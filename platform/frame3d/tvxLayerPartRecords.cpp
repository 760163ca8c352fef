// Small operations of the layer-part records.
#include "platform/frame3d/tvxLayerPartRecords.h"

#include <algorithm>

namespace frame3d {
namespace {

// Converts layer parts between enum value, number and mask letter, and answers membership
// questions for trade and storey records. The letters stand in the enum's order, because both
// letter lookups use the position plus one as the part's value.
constexpr char kLetters[kLayerPartCount] = {'E', 'A', 'G', 'P', 'K', 'M'};

} // namespace

char layerPartLetter(LayerPart part)
{
    return kLetters[static_cast<int>(part) - 1];
}

std::optional<LayerPart> layerPartFromLetter(char letter)
{
    // Folds only a to z, so 'g' becomes 'G', is found at index 2 and gives part 3, Gewerk;
    // Geschoss answers to 'E'.
    const char upper =
        (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    for (int i = 0; i < kLayerPartCount; ++i)
        if (kLetters[i] == upper)
            return static_cast<LayerPart>(i + 1);
    return std::nullopt;
}

std::optional<LayerPart> layerPartFromNumber(int number)
{
    if (number < 1 || number > kLayerPartCount)
        return std::nullopt;
    return static_cast<LayerPart>(number);
}

bool tvxGewerkRecord::isMediumActive(const CString& mediumKey) const
{
    return std::none_of(deactivatedMedia.begin(), deactivatedMedia.end(),
                        [&](const CString& key) { return key.CompareNoCase(mediumKey) == 0; });
}

bool tvxGeschossRecord::containsHeight(double z) const
{
    // The top is excluded so that stacked storeys don't share a height: with elevation 0 and
    // height 3000, z = 3000 belongs to the storey that starts there.
    return z >= elevation && z < elevation + height;
}

} // namespace frame3d
