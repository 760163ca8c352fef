// TreeItems: reading node trees from files and texts into a caller's tree, and the XML form.
#include "platform/basekit/TreeItems.h"

#include "platform/basekit/CLogger.h"
#include "platform/basekit/internal/TreeText.h"

namespace basekit::TreeItems {
namespace {

// Common end of both readers. `read` comes by value, so its tree is owned here and deleted on
// return unless it is released.
bool take(tvx::Result<std::unique_ptr<CNode>> read, CNode*& tree, tvx::Status* status)
{
    if (!read) {
        CLogger::Write("NodeTree", "%s", read.error().message.c_str());
        if (status)
            *status = read.error();
        return false;
    }
    // Assigning into a given tree keeps the caller's pointer valid; a null one takes over the new
    // node.
    if (tree)
        *tree = **read;
    else
        tree = read->release();
    if (status)
        *status = tvx::success();
    return true;
}

} // namespace

bool ReadFromFile(const CString& path, CNode*& tree, int, tvx::Status* status)
{
    auto text = readTextFile(path.str());
    if (!text)
        return take(text.error(), tree, status);
    auto read = parseTreeText(*text);
    // The parser sees only the text, so the path is put before its message here; the error code is
    // kept.
    if (!read)
        return take(tvx::Error{read.error().code, path.str() + ", " + read.error().message}, tree,
                    status);
    return take(std::move(read), tree, status);
}

bool ReadFromString(const CString& text, CNode*& tree, int, tvx::Status* status)
{
    return take(parseTreeText(text.str()), tree, status);
}

bool WriteToXml(const CNode* tree, CString& xml)
{
    if (!tree)
        return false;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    writeTreeXml(*tree, out, 0);
    // Set only once the text is complete; a null tree leaves `xml` untouched.
    xml = out;
    return true;
}

} // namespace basekit::TreeItems
