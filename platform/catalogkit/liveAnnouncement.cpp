// catalogkit: announcements of new product catalogues, handed to the suite when there is one.
#include <cstdio>

#include <string>

namespace {
std::string g_text;
}

// Calls back at once when there is something to announce; an empty text announces nothing.
extern "C" __attribute__((visibility("default"))) void
liveAnnouncement_initAndYellWhenReady(const char* text, void (*callback)())
{
    g_text = text ? text : "";
    if (!g_text.empty() && callback)
        callback();
}

// The announcement dialog, headless: the text on the standard output.
extern "C" __attribute__((visibility("default"))) void liveAnnouncement_showDialog(void*, int first)
{
    std::printf("Neue Kataloge%s: %s\n", first ? "" : " (erneut)", g_text.c_str());
}
