// FormatText: numbered placeholders filled from typed values.
#include "platform/basekit/FormatText.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace basekit {

CString FormatText(const CString& format, const std::vector<FormatArg>& args)
{
    const std::string& text = format.str();
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // "n!%" then flags, width and precision, then one conversion letter.
        std::size_t j = i;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && j - i < 3)
            ++j;
        if (j == i || j + 1 >= text.size() || text[j] != '!' || text[j + 1] != '%') {
            out += text[i++];
            continue;
        }
        const std::size_t number = std::stoul(text.substr(i, j - i));
        std::size_t k = j + 2;
        while (k < text.size() &&
               std::string_view("-+ #0123456789.").find(text[k]) != std::string_view::npos)
            ++k;
        if (k >= text.size() || k - j > 16 || number == 0 || number > args.size()) {
            out += text[i++];
            continue;
        }
        const char conversion = text[k];
        const std::string spec = text.substr(j + 1, k - j - 1);
        const FormatArg& arg = args[number - 1];
        char buffer[512];
        if (std::string_view("dioxXu").find(conversion) != std::string_view::npos &&
            std::holds_alternative<long long>(arg)) {
            const std::string f = spec + "ll" + conversion;
            std::snprintf(buffer, sizeof buffer, f.c_str(), std::get<long long>(arg));
            out += buffer;
        } else if (std::string_view("feEgG").find(conversion) != std::string_view::npos &&
                   std::holds_alternative<double>(arg)) {
            const std::string f = spec + conversion;
            std::snprintf(buffer, sizeof buffer, f.c_str(), std::get<double>(arg));
            out += buffer;
        } else if (conversion == 's' && std::holds_alternative<CString>(arg)) {
            out += std::get<CString>(arg).str();
        } else {
            out += text[i++];
            continue;
        }
        i = k + 1;
    }
    return CString(out);
}

} // namespace basekit
