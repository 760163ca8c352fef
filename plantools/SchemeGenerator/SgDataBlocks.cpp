// The fixed-width data blocks of scheme symbols.
#include "plantools/SchemeGenerator/SgDataBlocks.h"

#include "platform/win/TextConv.h"

#include <algorithm>
#include <cstring>

CString fixedFieldText(const char* field, int width)
{
    const char* end = std::find(field, field + width, '\0');
    return CString(std::string(field, end));
}

void setFixedFieldText(char* field, int width, const CString& text)
{
    std::memset(field, 0, static_cast<std::size_t>(width));
    const std::string& s = text.str();
    std::size_t n = 0;
    // Cut at a character boundary, so the field never ends inside a UTF-8 sequence.
    while (n < s.size()) {
        const std::size_t len = win::utf8SequenceLength(s, n);
        if (n + len > static_cast<std::size_t>(width - 1))
            break;
        n += len;
    }
    std::memcpy(field, s.data(), n);
}

CString tFbhVerteilerData::GetName() const
{
    return fixedFieldText(name, sizeof(name));
}

void tFbhVerteilerData::SetName(const CString& text)
{
    setFixedFieldText(name, sizeof(name), text);
}

namespace SG {

double tHouseConnData::getOperatingPressure() const
{
    double p = 0;
    if (mode == 0)
        p = minPressure - pipeLoss - meterLoss;
    else if (mode == 1)
        p = minPressure;
    return std::max(p, 0.0);
}

double tHouseConnData::getBoosterLift() const
{
    return std::max(boosterSetting - getOperatingPressure(), 0.0);
}

double tHouseConnData::getReducerPressureDrop() const
{
    const double inlet = booster ? boosterSetting : getOperatingPressure();
    return std::max(inlet - reducerSetting + reducerFilterLoss, 0.0);
}

} // namespace SG
