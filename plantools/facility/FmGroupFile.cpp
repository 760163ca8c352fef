/*
 * Finds, reads and writes component group files, each a node tree with a settings child first and
 * an attributes child second. A group name becomes a path through fmGroupPath, which refuses names
 * that would leave the folder. The reader goes by the position of the two children, not by their
 * names, so it and fmtFileText must keep the same order and the same field layout. Reading
 * collects into a local list and hands the records over only once nothing can fail any more.
 */
#include "plantools/facility/FmGroupFile.h"

#include "plantools/app/CApp.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/host/dxf/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <strings.h>

namespace plantools::facility {

namespace {

constexpr const char* kFmtRootName = "Tarvex Desktop FMA-Template";
constexpr const char* kFmtSettingsName = "FMA-Dialog-Settings";
constexpr const char* kFmtAttributesName = "FM-Attributes";
// A group lists a few dozen keys; anything near these sizes is no group file.
constexpr std::uintmax_t kFmtMaxFileBytes = 1u << 20;
constexpr int kFmtMaxRecords = 10000;

} // namespace

CString fmGroupFolder()
{
    // Without an application object the folder is the relative "Tools\" alone.
    plantools::app::CApp* app = plantools::app::application();
    CString folder = app ? app->getUserDataFolder() : CString();
    folder += "Tools\\";
    return folder;
}

CString fmGroupPath(const CString& name)
{
    // With separators refused, only "." and ".." as whole names could still lead elsewhere, so
    // "a..b.fmt" is accepted. Callers get an empty path for a refused name.
    const std::string& text = name.str();
    if (text.empty() || text.find_first_of("\\/") != std::string::npos || text == "." ||
        text == "..")
        return {};
    return fmGroupFolder() + name;
}

bool fmIsGroupFileName(const CString& name)
{
    const std::string& text = name.str();
    // The length test comes first because the pointer would otherwise start before the text. The
    // bare name ".fmt" passes.
    return text.size() >= 4 && strcasecmp(text.c_str() + text.size() - 4, ".fmt") == 0;
}

std::vector<CString> fmGroupFileNames()
{
    std::vector<CString> names;
    std::error_code ec;
    const std::filesystem::path folder(basekit::toSlashes(fmGroupFolder()).str());
    // The error code overloads do not throw: a missing folder sets ec at once, the loop is not
    // entered and the result is an empty list.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (fmIsGroupFileName(CString(name)) && it->is_regular_file(ec))
            names.emplace_back(name);
    }
    // The order is by bytes, so capitals come before small letters: "B.fmt" stands before "a.fmt".
    std::sort(names.begin(), names.end(),
              [](const CString& a, const CString& b) { return a.str() < b.str(); });
    return names;
}

tvx::Status readFmtFile(const CString& path, CFMAttributList& list, int& option)
{
    const std::string file = basekit::toSlashes(path).str();
    std::error_code ec;
    // The size is asked before parsing, so an oversized file is refused without being loaded; the
    // same call detects a missing file.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec)
        return tvx::Error{2, "Die Bauteilgruppe " + path.str() + " wurde nicht gefunden."};
    if (size > kFmtMaxFileBytes)
        return tvx::Error{13, "Die Bauteilgruppe " + path.str() + " ist zu groß."};
    tvx::Status status = tvx::success();
    std::unique_ptr<basekit::CNode> root(
        basekit::CNode::ReadFromFile(CString(file), false, ':', &status));
    if (!root)
        return tvx::Error{13, "Die Bauteilgruppe " + path.str() +
                                  " ist keine Bauteilgruppe: " + status.error().message};
    if (root->GetName() != kFmtRootName)
        return tvx::Error{13, "Die Bauteilgruppe " + path.str() +
                                  " ist keine Bauteilgruppe (Kopf \"" + root->GetName().str() +
                                  "\")."};

    // The records are gathered here and not in the caller's list, because the limit on entries
    // below can still refuse the file.
    CFMAttributList read;
    int readOption = 0;
    if (root->GetChildCount() >= 2) {
        const basekit::CNode* settings = root->GetChild(0);
        const basekit::CLeaf* first = settings->GetLeafCount() ? settings->GetLeaf(0) : nullptr;
        // The options are written as the leaf's name; a value in their place counts first.
        const std::string options = !first ? std::string()
                                    : first->value().rfind("OPTIONS:", 0) == 0
                                        ? first->value()
                                        : first->GetName().str();
        if (options.rfind("OPTIONS:", 0) == 0) {
            // The option number is the fifth field: "OPTIONS:0.00:0:0:3" gives 3. A shorter line
            // leaves it at 0, and atoi gives 0 for text that is no number.
            const std::vector<std::string> f = fmSplitFields(options);
            if (f.size() > 4)
                readOption = std::atoi(f[4].c_str());
        }
        const basekit::CNode* attributes = root->GetChild(1);
        if (attributes->GetLeafCount() > kFmtMaxRecords)
            return tvx::Error{13, "Die Bauteilgruppe " + path.str() + " hat zu viele Einträge."};
        for (int i = 0; i < attributes->GetLeafCount(); ++i) {
            const basekit::CLeaf* leaf = attributes->GetLeaf(i);
            // The record joins the list before it is filled, so it already has its place there if
            // filling throws.
            auto* record = new CFMAttributDefinition;
            read.AddTail(record);
            record->name = leaf->GetName();
            fmFillRecordValues(leaf->value(), *record, 4);
        }
    }
    // From here on no refusal is possible. The old records are deleted and the new ones moved over
    // as pointers in file order; they are not copied.
    list.clearRecords();
    while (!read.IsEmpty())
        list.AddTail(read.RemoveHead());
    option = readOption;
    return tvx::success();
}

CString fmtFileText(const CFMAttributList& list, int option)
{
    basekit::CNode root{CString(kFmtRootName)};
    basekit::CNode* settings = root.AddChild(CString(kFmtSettingsName));
    char options[96];
    std::snprintf(options, sizeof options, "OPTIONS:%.2f:%d:%d:%d", 0.0, 0, 0, option);
    settings->AddLeaf(CString(options), CString());
    basekit::CNode* attributes = root.AddChild(CString(kFmtAttributesName));
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        const CFMAttributDefinition* r = list.GetNext(pos);
        char switches[64];
        // After key and content come the four switches in fixed order: key "K", content "C",
        // counter 1, identifier 0, name 1 and fixed 0 give the value "K:C:1:0:1:0".
        std::snprintf(switches, sizeof switches, ":%i:%i:%i:%i", r->counter, r->idFlag, r->nameFlag,
                      r->fixed);
        // The name is written as the leaf's name, so a record without one gets the placeholder
        // there.
        const CString name = r->name.IsEmpty() ? fmPlaceholderName() : r->name;
        attributes->AddLeaf(name, r->key + ":" + r->content + switches);
    }
    CString text;
    root.WriteToString(text);
    return text;
}

bool writeFmtFile(const CString& path, const CFMAttributList& list, int option)
{
    const std::string file = basekit::toSlashes(path).str();
    const CString text = fmtFileText(list, option);
    // Replaced whole: a write that fails (or is killed) keeps the group file that was there.
    return host::dxf::writeFileAtomically(file, "\xEF\xBB\xBF" + text.str()).ok();
}

} // namespace plantools::facility
