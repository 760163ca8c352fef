// The installation type written into connector boxes the user selects.
#pragma once

#include <string>
#include <string_view>

namespace plantools::connect {

// An installation-type code: at most eight wide characters and a terminator.
struct tTypeCode {
    wchar_t m_code[9] = {};

    // Copies at most eight characters of the text; the code ends after the eighth.
    void assign(std::wstring_view text);
    std::wstring_view view() const { return m_code; }
};

// The code a connector box carries for an installation type: the type's seventh and eighth
// characters become "X" (a box stands for every length of its installation). A type of fewer
// than seven characters ends before them and so stays as it is.
std::wstring connectorBoxCode(std::wstring_view type);

// Lets the user select connector boxes ("DOSE") and writes the box code of the type into
// their attribute "TYP" and their component record. The host's status: 5100 also when the
// user cancels the selection (nothing changes), -5001 when the selection cannot be read.
int setConnectorBoxType(std::wstring_view type);

} // namespace plantools::connect
