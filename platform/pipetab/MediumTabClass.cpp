// The medium table: reading a medium file and the heat capacity between its temperatures.
#include "platform/pipetab/MediumTabClass.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

bool mediumFail(std::string* error, int line, const std::string& what)
{
    if (error)
        *error = "Zeile " + std::to_string(line) + ": " + what;
    return false;
}

// Water boils and freezes outside this range; a table beyond it is no heating medium's.
constexpr double kMediumLowest = -100.0;
constexpr double kMediumHighest = 400.0;
// No substance holds more heat per kilogram and kelvin than hydrogen (about 14300 J/(kg·K)),
// none of a heating circuit less than a liquid metal (about 140): a value outside is no
// capacity. Between two such values the interpolation stays positive and finite.
constexpr double kMediumLowestCp = 100.0;
constexpr double kMediumHighestCp = 15000.0;
// A medium file is a table of some lines; a file far larger is none.
constexpr std::uintmax_t kMediumMaxFileBytes = 1u << 20;

} // namespace

bool MediumTabClass::LoadMedium(const CString& path, std::string* error)
{
    std::ifstream file(path.str(), std::ios::binary);
    if (!file) {
        if (error)
            *error = path.str() + ": die Datei kann nicht geöffnet werden";
        return false;
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path.str(), ec);
    if (ec || size > kMediumMaxFileBytes) {
        if (error)
            *error = path.str() + ": die Datei ist größer als " +
                     std::to_string(kMediumMaxFileBytes) + " Bytes";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string why;
    if (ParseMedium(text.str(), &why))
        return true;
    if (error)
        *error = path.str() + ", " + why;
    return false;
}

bool MediumTabClass::ParseMedium(const std::string& text, std::string* error)
{
    std::istringstream in(text);
    std::string name;
    std::vector<std::pair<double, double>> table;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line.substr(start));
        std::string keyword;
        words >> keyword;
        if (keyword == "MEDIUM") {
            if (!name.empty())
                return mediumFail(error, lineNumber, "eine zweite MEDIUM-Zeile");
            std::getline(words >> std::ws, name);
            if (name.empty())
                return mediumFail(error, lineNumber, "MEDIUM ohne Namen");
        } else if (keyword == "CP") {
            double t = 0;
            double cp = 0;
            std::string rest;
            if (!(words >> t >> cp) || (words >> rest))
                return mediumFail(error, lineNumber, "CP braucht eine Temperatur und einen Wert");
            if (!(t >= kMediumLowest && t <= kMediumHighest))
                return mediumFail(error, lineNumber,
                                  "die Temperatur in \"" + line.substr(start).substr(0, 80) +
                                      "\" liegt nicht zwischen -100 und 400 °C");
            if (!(cp >= kMediumLowestCp && cp <= kMediumHighestCp))
                return mediumFail(error, lineNumber,
                                  "die Wärmekapazität in \"" + line.substr(start).substr(0, 80) +
                                      "\" liegt nicht zwischen 100 und 15000 J/(kg·K)");
            if (!table.empty() && t <= table.back().first)
                return mediumFail(error, lineNumber, "die Temperaturen steigen nicht");
            table.emplace_back(t, cp);
        } else {
            return mediumFail(error, lineNumber, "unbekannte Zeile");
        }
    }
    if (name.empty())
        return mediumFail(error, lineNumber, "keine MEDIUM-Zeile");
    if (table.empty())
        return mediumFail(error, lineNumber, "keine CP-Zeile");
    m_name = CString(name);
    m_cp = std::move(table);
    return true;
}

double MediumTabClass::Cp(double temperature) const
{
    if (m_cp.empty())
        return 0;
    if (!(temperature > m_cp.front().first))
        return m_cp.front().second;
    for (std::size_t k = 1; k < m_cp.size(); ++k)
        if (temperature <= m_cp[k].first) {
            const auto& [t0, c0] = m_cp[k - 1];
            const auto& [t1, c1] = m_cp[k];
            return c0 + (c1 - c0) * (temperature - t0) / (t1 - t0);
        }
    return m_cp.back().second;
}
