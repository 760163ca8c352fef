// Case rules for names and tags of the drawing, which the host compares without regard to case.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

// The text in upper case, character by character.
inline std::string upperText(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// True when the two texts differ in case at most.
inline bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
