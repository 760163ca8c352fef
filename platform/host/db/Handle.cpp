// Handle text forms.
#include "platform/host/db/Handle.h"

namespace host::db {

std::string Handle::toString() const
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Zero would never enter the loop below and would give an empty text.
    if (value == 0)
        return "0";
    std::string out;
    // Digits come out lowest first, so each goes in front: 0x1F gives "F", then "1F".
    for (std::uint64_t v = value; v != 0; v >>= 4)
        out.insert(out.begin(), kDigits[v & 0xF]);
    return out;
}

std::optional<Handle> Handle::fromString(std::string_view text)
{
    // Sixteen digits fill 64 bits exactly, so the shift below loses none; kMaxHandle is not tested
    // here.
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return std::nullopt;
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    return Handle(v);
}

} // namespace host::db
