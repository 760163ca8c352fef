// The settings store's rules: where each save type reads and writes, definitions, hooks, files.
#include "platform/cadkitdb/internal/VarStore.h"

#include "platform/cadkitdb/internal/ConfigFile.h"
#include "platform/host/dxf/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

namespace cadkitdb {
namespace {

constexpr const char* kNotSaved = "die Einstellungen dieses Laufs werden nicht darin gespeichert.";

struct HookEntry {
    std::uintptr_t key;
    VarHook fn;
};

std::vector<HookEntry>& hookList(int which)
{
    static std::vector<HookEntry> lists[3];
    return lists[which];
}

bool isLevelType(int saveType)
{
    return saveType >= kSaveDrawing && saveType <= kSaveDrawingConfig;
}

// A definition meets a stored value of another kind: an integer where a real is defined is
// taken over as that real (a hand-edited configuration writes "25" for 25.0); anything else
// cannot be reconciled.
std::optional<VarValue> reconcile(const VarValue& stored, const VarValue& defined)
{
    if (kindOf(stored) == kindOf(defined))
        return stored;
    if (kindOf(stored) == VarKind::Int && kindOf(defined) == VarKind::Double)
        return VarValue{static_cast<double>(std::get<int>(stored))};
    return std::nullopt;
}

std::string listValue(const VarValue& value)
{
    switch (kindOf(value)) {
    case VarKind::Int:
        return std::to_string(std::get<int>(value));
    case VarKind::Double: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(value));
        return buf;
    }
    case VarKind::String:
        return std::string("\"") + std::get<std::string>(value) + "\"";
    case VarKind::Container:
        return std::string("<") + std::to_string(std::get<ContainerValue>(value).items.size()) +
               " Werte>";
    }
    return {};
}

} // namespace

VarKind kindOf(const VarValue& value)
{
    return static_cast<VarKind>(value.index());
}

bool matchesPattern(const std::string& name, const std::string& pattern)
{
    // Iterative wildcard match with one back-tracking point for the last '*'.
    std::size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

VarStore::VarStore(std::unique_ptr<DrawingSide> drawing, std::shared_ptr<VarShared> shared)
    : m_drawing(std::move(drawing)), m_shared(std::move(shared))
{
}

void VarStore::print(const std::string& text) const
{
    if (m_shared->printer)
        m_shared->printer(text);
    else
        std::fputs(text.c_str(), stdout);
}

VarLevel* VarStore::drawing()
{
    bool firstUse = false;
    VarLevel* level = m_drawing->drawingLevel(firstUse);
    if (level && firstUse && !m_inDrawingHooks) {
        m_inDrawingHooks = true;
        runHooks(kDwgHook);
        m_inDrawingHooks = false;
    }
    return level;
}

int VarStore::make(const std::string& name, const VarValue& value, int saveType, ObjectKey object)
{
    if (!isValidVarName(name) || !isLevelType(saveType))
        return 0;
    if (saveType == kSaveObject) {
        if (object.isNull())
            return 0;
        if (auto existing = m_drawing->findOnObject(object, name)) {
            auto kept = reconcile(existing->value, value);
            if (!kept)
                return 0;
            if (*kept != existing->value &&
                !m_drawing->writeOnObject(object, name, {*kept, existing->saveType}))
                return 0;
            return 1;
        }
        return m_drawing->writeOnObject(object, name, {value, kSaveObject}) ? 2 : 0;
    }

    VarLevel* level = nullptr;
    int recordType = saveType;
    switch (saveType) {
    case kSaveDrawing:
    case kSaveDrawingConfig:
        level = drawing();
        break;
    case kSaveConfig:
        level = &m_shared->config;
        break;
    case kSaveMemory:
        level = &m_shared->memory;
        break;
    case kSaveDefined: {
        // Defined anywhere: that definition stands. Else it becomes a memory variable.
        VarLevel* levels[] = {drawing(), &m_shared->config, &m_shared->memory};
        for (VarLevel* l : levels) {
            if (!l)
                continue;
            if (auto existing = l->find(name)) {
                auto kept = reconcile(existing->value, value);
                if (!kept)
                    return 0;
                if (*kept != existing->value && !l->write(name, {*kept, existing->saveType}, true))
                    return 0;
                return 1;
            }
        }
        level = &m_shared->memory;
        recordType = kSaveMemory;
        break;
    }
    }
    if (!level)
        return 0;

    if (auto existing = level->find(name)) {
        auto kept = reconcile(existing->value, value);
        if (!kept)
            return 0;
        if (*kept != existing->value && !level->write(name, {*kept, existing->saveType}, true))
            return 0;
        return 1;
    }
    VarValue initial = value;
    if (saveType == kSaveDrawingConfig) {
        // The configuration page's last value is the default of every new drawing.
        if (auto fromConfig = m_shared->config.find(name))
            if (auto v = reconcile(fromConfig->value, value))
                initial = *v;
    }
    return level->write(name, {initial, recordType}, true) ? 2 : 0;
}

int VarStore::makeSet(const std::string& name, const VarValue& value, int saveType,
                      ObjectKey object)
{
    int made = make(name, value, saveType, object);
    if (made == 0)
        return 0;
    if (made == 2 && saveType != kSaveDrawingConfig)
        return 2;
    return set(name, value, saveType, object) ? made : 0;
}

std::optional<VarValue> VarStore::get(const std::string& name, VarKind kind, int saveType,
                                      ObjectKey object)
{
    if (!isValidVarName(name) || !isLevelType(saveType))
        return std::nullopt;
    std::optional<VarRecord> found;
    if (saveType == kSaveObject) {
        if (object.isNull())
            return std::nullopt;
        found = m_drawing->findOnObject(object, name);
    } else {
        // The named level first; a key is found at any level, since callers read variables
        // with other save types than they were defined with.
        VarLevel* dwg = drawing();
        VarLevel* order[3] = {dwg, &m_shared->config, &m_shared->memory};
        if (saveType == kSaveConfig)
            std::swap(order[0], order[1]);
        if (saveType == kSaveMemory)
            order[0] = &m_shared->memory, order[1] = dwg, order[2] = &m_shared->config;
        for (VarLevel* level : order) {
            if (level && (found = level->find(name)))
                break;
        }
    }
    if (!found || kindOf(found->value) != kind)
        return std::nullopt;
    return found->value;
}

int VarStore::set(const std::string& name, const VarValue& value, int saveType, ObjectKey object)
{
    if (!isValidVarName(name) || !isLevelType(saveType))
        return 0;
    VarKind kind = kindOf(value);
    if (saveType == kSaveObject) {
        if (object.isNull())
            return 0;
        auto existing = m_drawing->findOnObject(object, name);
        if (existing && kindOf(existing->value) != kind)
            return 0;
        return m_drawing->writeOnObject(object, name, {value, kSaveObject}) ? 1 : 0;
    }

    VarLevel* dwg = drawing();
    VarLevel* levels[3] = {dwg, &m_shared->config, &m_shared->memory};
    // A name keeps one kind at every level.
    for (VarLevel* level : levels) {
        if (!level)
            continue;
        if (auto existing = level->find(name); existing && kindOf(existing->value) != kind)
            return 0;
    }

    auto writeTo = [&](VarLevel* level, int defaultType) {
        if (!level)
            return false;
        auto existing = level->find(name);
        return level->write(name, {value, existing ? existing->saveType : defaultType});
    };
    switch (saveType) {
    case kSaveDrawing:
        return writeTo(dwg, kSaveDrawing) ? 1 : 0;
    case kSaveConfig:
        return writeTo(&m_shared->config, kSaveConfig) ? 1 : 0;
    case kSaveMemory:
        return writeTo(&m_shared->memory, kSaveMemory) ? 1 : 0;
    case kSaveDrawingConfig:
        if (!dwg)
            return 0;
        if (!dwg->write(name, {value, kSaveDrawingConfig}))
            return 0;
        return writeTo(&m_shared->config, kSaveDrawingConfig) ? 1 : 0;
    case kSaveDefined:
        for (VarLevel* level : levels) {
            if (!level)
                continue;
            if (auto existing = level->find(name))
                return level->write(name, {value, existing->saveType}) ? 1 : 0;
        }
        return 0; // defined nowhere: there is no place to write to
    }
    return 0;
}

void VarStore::addHook(int which, std::uintptr_t key, VarHook hook, VarStore* current)
{
    auto& list = hookList(which);
    for (const auto& entry : list)
        if (entry.key == key)
            return;
    list.push_back({key, hook});
    if (!current)
        return;
    bool phaseRan = which == kCfgHook   ? current->m_shared->configRead
                    : which == kMemHook ? current->m_shared->memoryInitialised
                                        : false;
    if (which == kDwgHook) {
        bool firstUse = false;
        // The current drawing was set up before this hook existed: define its part now.
        if (current->m_drawing->drawingLevel(firstUse)) {
            if (firstUse)
                current->runHooks(kDwgHook);
            else
                hook(*current);
        }
        return;
    }
    if (phaseRan)
        hook(*current);
}

void VarStore::removeHook(int which, std::uintptr_t key)
{
    auto& list = hookList(which);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [key](const HookEntry& e) { return e.key == key; }),
               list.end());
}

void VarStore::runHooks(int which)
{
    // A copy: a hook may add or remove hooks.
    std::vector<HookEntry> list = hookList(which);
    for (const auto& entry : list)
        entry.fn(*this);
}

int VarStore::initCfg(const std::string& path)
{
    auto content = readConfigFile(path);
    if (!content) {
        // Not readable: keep the path unset so that save() cannot overwrite what is there.
        print(std::string("\n") + content.error().message + " Sie bleibt unverändert; " +
              kNotSaved + "\n");
        return 0;
    }
    // A binary file is all unreadable lines: a few name the kind of damage well enough.
    constexpr std::size_t kProblemsShown = 5;
    const std::size_t problems = content->problems.size();
    for (std::size_t i = 0; i < std::min(problems, kProblemsShown); ++i)
        print(std::string("\n") + content->problems[i] + "\n");
    if (problems > kProblemsShown)
        print("\n... und " + std::to_string(problems - kProblemsShown) +
              " weitere nicht lesbare Zeilen.\n");
    // What was read is the configuration the definitions meet, not a change of this process.
    for (const auto& [name, record] : content->vars)
        m_shared->config.write(name, record, true);
    m_shared->configRead = true;
    if (problems == 0)
        m_shared->configPath = path;
    else
        // Written back, the lines it could not read would be lost: it is kept as it is, for the
        // user to mend or remove.
        print("\nKonfigurationsdatei '" + path + "' ist beschädigt (" + std::to_string(problems) +
              (problems == 1 ? " Zeile" : " Zeilen") + " nicht lesbar) und bleibt unverändert; " +
              kNotSaved + "\n");
    runHooks(kCfgHook);
    return problems == 0 ? 1 : 0;
}

int VarStore::initMem()
{
    m_shared->memoryInitialised = true;
    runHooks(kMemHook);
    return 1;
}

int VarStore::save()
{
    // Drawing and object values are written through to the database as they change; the
    // configuration is the one place that needs writing, and only what this process changed,
    // so that what other runs saved meanwhile stays.
    if (m_shared->configPath.empty())
        return 1;
    const auto changes = m_shared->config.changes();
    if (changes.empty())
        return 1;
    if (auto status = saveConfigChanges(m_shared->configPath, changes); !status) {
        print(std::string("\n") + status.error().message + "\n");
        return 0;
    }
    m_shared->config.markSaved(changes);
    return 1;
}

void VarStore::redefine()
{
    runHooks(kCfgHook);
    runHooks(kMemHook);
    if (drawing())
        runHooks(kDwgHook);
}

void VarStore::eraseValues()
{
    m_shared->memory.clear();
    if (VarLevel* dwg = drawing())
        dwg->clear();
    runHooks(kMemHook);
    if (drawing())
        runHooks(kDwgHook);
}

void VarStore::eraseConfigValues()
{
    m_shared->config.clear();
    runHooks(kCfgHook);
}

int VarStore::listVars(const std::string& pattern, int /*mode*/, const std::string& output)
{
    std::string wanted = pattern.empty() ? "*" : pattern;
    struct Line {
        std::string name;
        std::string text;
    };
    std::vector<Line> lines;
    auto collect = [&](VarLevel* level) {
        if (!level)
            return;
        for (const auto& [name, record] : level->all()) {
            if (!matchesPattern(name, wanted))
                continue;
            lines.push_back({name, name + " = " + listValue(record.value) + " (" +
                                       kindName(record.value) + ", " +
                                       std::to_string(record.saveType) + ")"});
        }
    };
    collect(drawing());
    collect(&m_shared->config);
    collect(&m_shared->memory);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.name < b.name; });

    bool toScreen = output.empty() || output == "Bildschirm";
    if (toScreen) {
        for (const auto& line : lines)
            print(std::string("\n") + line.text);
        print("\n");
        return 1;
    }
    std::string text;
    for (const auto& line : lines)
        text += line.text + '\n';
    // Put in place whole: a failed write keeps an earlier listing, and a target that is no
    // plain file is refused.
    if (const tvx::Status written = host::dxf::writeFileAtomically(output, text); !written) {
        print(std::string("\nDatei '") + output +
              "' kann nicht geschrieben werden: " + written.error().message + "\n");
        return 0;
    }
    return 1;
}

} // namespace cadkitdb
