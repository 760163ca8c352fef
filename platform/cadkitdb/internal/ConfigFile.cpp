// Reading and writing the user's configuration file.
#include "platform/cadkitdb/internal/ConfigFile.h"

#include "platform/host/dxf/AtomicFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cadkitdb {

bool isValidVarName(const std::string& name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

tvx::Result<ConfigContent> readConfigFile(const std::string& path)
{
    ConfigContent content;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return content;
    // Looked at before it is opened: opening a pipe in its place would wait for a writer.
    if (!std::filesystem::is_regular_file(path, ec))
        return tvx::Error{1, std::string("Konfigurationsdatei '") + path +
                                 "' ist keine gewöhnliche Datei und wird nicht gelesen."};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return tvx::Error{1, std::string("Konfigurationsdatei '") + path +
                                 "' kann nicht gelesen werden."};

    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t t1 = line.find('\t');
        std::size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        std::optional<VarValue> value;
        int saveType = -1;
        if (t2 != std::string::npos) {
            std::string type = line.substr(t1 + 1, t2 - t1 - 1);
            if (type.size() == 1 && type[0] >= '0' && type[0] <= '5')
                saveType = type[0] - '0';
            value = decodeValue(line.substr(t2 + 1));
        }
        std::string name = t1 == std::string::npos ? std::string() : line.substr(0, t1);
        if (!value || saveType < 0 || !isValidVarName(name)) {
            content.problems.push_back(std::string("Konfigurationsdatei '") + path + "', Zeile " +
                                       std::to_string(lineNo) +
                                       ": Eintrag nicht lesbar, übersprungen.");
            continue;
        }
        content.vars.emplace_back(name, VarRecord{std::move(*value), saveType});
    }
    return content;
}

tvx::Status writeConfigFile(const std::string& path,
                            const std::vector<std::pair<std::string, VarRecord>>& vars)
{
    std::ostringstream out;
    out << "# TARVEX\n";
    for (const auto& [name, record] : vars)
        out << name << '\t' << record.saveType << '\t' << encodeValue(record.value) << '\n';
    // Replaced whole through a staging file of its own: a failed write keeps the settings that
    // were there, and no fixed name beside the file can be a link planted to redirect it.
    if (const tvx::Status written = host::dxf::writeFileAtomically(path, out.str()); !written)
        return tvx::Error{1, std::string("Konfigurationsdatei '") + path +
                                 "' kann nicht geschrieben werden: " + written.error().message};
    return tvx::success();
}

} // namespace cadkitdb
