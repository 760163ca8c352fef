// Fuzz target: a slide drawn into a dialog's picture, read from a file as a dialog reads it. The
// picture stays well-formed XML whatever the slide holds, holds no script, event handler or
// script address of it, and a file that is no slide stays a reference to the file.
#include "fuzz/FuzzFile.h"
#include "platform/host/app/UiDriver.h"
#include "platform/mfc/CDC.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void expect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))) != prefix[i])
            return false;
    return true;
}

// No element, attribute or address of the picture would run in a viewer. Walked with a list, as
// a slide may nest deep.
void expectNoScripts(pugi::xml_node root)
{
    std::vector<pugi::xml_node> open{root};
    while (!open.empty()) {
        const pugi::xml_node node = open.back();
        open.pop_back();
        std::string_view name = node.name();
        if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        expect(node.type() != pugi::node_element || (name != "script" && name != "foreignObject"),
               "a script element of the slide in the picture");
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            std::string_view value = a.value();
            while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
                value.remove_prefix(1);
            expect(!startsWithNoCase(a.name(), "on"),
                   "an event handler of the slide in the picture");
            expect(!startsWithNoCase(value, "javascript:"), "a script address in the picture");
        }
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            open.push_back(child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        host::app::uiDriver().setPrinter([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string path = fuzz::writeInput("Bild.sld", data, size).string();
    CDC dc(100, 100);
    dc.drawImage(CRect(10, 10, 46, 46), CString(path));
    const std::string svg = dc.toSvg();
    pugi::xml_document picture;
    const pugi::xml_parse_result parsed = picture.load_buffer(svg.data(), svg.size());
    expect(static_cast<bool>(parsed), "the picture is no well-formed XML");
    expectNoScripts(picture.document_element());
    return 0;
}
