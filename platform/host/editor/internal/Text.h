// Small text helpers of the editor: case folding and trimming as the command line needs them.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace host::editor::text {

// ASCII upper case: command names, keywords and variable names compare this way.
inline std::string upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

inline std::string lower(std::string_view s)
{
    std::string l(s);
    for (char& c : l)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

inline std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

} // namespace host::editor::text
