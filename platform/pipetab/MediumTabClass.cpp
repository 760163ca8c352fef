// The medium table: reading a medium file and the heat capacity between its temperatures.
#include "platform/pipetab/MediumTabClass.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

bool mediumFail(std::string* error, int line, const char* what)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// Water boils and freezes outside this range; a table beyond it is no heating medium's.
constexpr double kMediumLowest = -100.0;
constexpr double kMediumHighest = 400.0;

} // namespace

bool MediumTabClass::LoadMedium(const CString& path)
{
    std::ifstream file(path.str(), std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    return ParseMedium(text.str());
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
                return mediumFail(error, lineNumber, "a second MEDIUM line");
            std::getline(words >> std::ws, name);
            if (name.empty())
                return mediumFail(error, lineNumber, "MEDIUM without a name");
        } else if (keyword == "CP") {
            double t = 0;
            double cp = 0;
            std::string rest;
            if (!(words >> t >> cp) || (words >> rest))
                return mediumFail(error, lineNumber, "CP needs a temperature and a value");
            if (!std::isfinite(t) || !std::isfinite(cp) || t < kMediumLowest ||
                t > kMediumHighest || cp <= 0)
                return mediumFail(error, lineNumber, "a temperature or value out of range");
            if (!table.empty() && t <= table.back().first)
                return mediumFail(error, lineNumber, "the temperatures do not rise");
            table.emplace_back(t, cp);
        } else {
            return mediumFail(error, lineNumber, "unknown line");
        }
    }
    if (name.empty())
        return mediumFail(error, lineNumber, "no MEDIUM line");
    if (table.empty())
        return mediumFail(error, lineNumber, "no CP line");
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
