// Folder lists of the host profile: splitting and joining at a separator, the startup folder.
#include "bootdeck/PathList.h"

#include "platform/basekit/FilePaths.h"
#include "shared/SplitText.h"

#include <cstring>

namespace bootdeck {

// Handles folder lists by cutting them into elements, testing or replacing these, and joining them
// again. The functions that change a path list return a new text and leave their argument
// untouched, so the caller has to store the result.
int splitPathList(const CString& text, const char* separator, std::vector<CString>& list)
{
    list.clear();
    for (std::string& piece : shared::splitAtSeparator(text.str(), separator))
        list.emplace_back(std::move(piece));
    return static_cast<int>(list.size());
}

CString joinPathList(const std::vector<CString>& list, const char* separator)
{
    CString joined;
    for (const CString& element : list) {
        joined += element;
        joined += separator ? separator : "";
    }
    // The loop puts a separator after every element, so the last one is cut off again: "a;b;"
    // becomes "a;b". An empty list has none to cut.
    if (!list.empty() && separator)
        joined = joined.Left(joined.GetLength() - static_cast<int>(std::strlen(separator)));
    return joined;
}

bool pathListHasFolder(const CString& pathList, const CString& folder)
{
    std::vector<CString> elements;
    splitPathList(pathList, ";", elements);
    for (const CString& element : elements)
        if (!element.IsEmpty() && CDirPath::IsEqual(element, folder))
            return true;
    return false;
}

CString addFolderInFront(const CString& pathList, const CString& folder)
{
    if (pathListHasFolder(pathList, folder))
        return pathList;
    return folder + ";" + pathList;
}

CString withStartupFolder(const CString& pathList, const CString& startupFolder)
{
    std::vector<CString> elements;
    splitPathList(pathList, ";", elements);
    bool replaced = false;
    // There is no break after a match: each matching element is replaced, so two of them leave the
    // startup folder in the list twice.
    for (CString& element : elements) {
        // The profile may hold the folder with either separator.
        if (basekit::toSlashes(element).Find("/Startup/") >= 0) {
            element = startupFolder;
            replaced = true;
        }
    }
    // Without a match the original text is kept, including a ";" at its end; the rejoined list
    // below loses that one.
    if (!replaced)
        return startupFolder + ";" + pathList;
    return joinPathList(elements, ";");
}

} // namespace bootdeck
