// CHelpManager: the suite's help. A topic is a page of the shipped help folder ("Data/Help/"
// beside the base library), named by the topic number in eight hexadecimal digits
// ("36B40000.html"), opened with the program the user chose for such pages.
#pragma once

#include "platform/mfc/CString.h"

namespace basekit {

class CHelpManager {
public:
    // True when the topic's page exists and was handed to the shell; otherwise the command
    // line says that there is no help on it.
    static bool OpenHelpTopic(unsigned int topic);
    // The page of a topic, whether or not it exists.
    static CString TopicFile(unsigned int topic);
    // The folder the pages are looked up in, ending in "/".
    static CString HelpFolder();
};

} // namespace basekit

using basekit::CHelpManager;
