// Standard texts: the ".txk" file of one trade (a header, "STDT:", one text a line,
// "ENDE_STDT:"), where it lies, and how it is read and written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plantools::drafting {

// The file name (without extension) of a trade's texts by its abbreviation; empty for others.
std::string standardTextFileName(const std::string& tradeAbbreviation);

// The trade's file in `folder`: the name by abbreviation, else by the trade's designation; none
// when neither exists.
std::optional<std::filesystem::path> findStandardTextFile(const std::filesystem::path& folder,
                                                          const std::string& tradeAbbreviation,
                                                          const std::string& designation);

// Puts a text into a list kept in the order the palette's sorted list box shows: letters
// compared without case, equal ones by their bytes.
void insertStandardText(std::vector<std::string>& texts, const std::string& text);
void sortStandardTexts(std::vector<std::string>& texts);

// Reads a file: nothing when it cannot be opened; an empty list when its header is another.
// Texts are stored in the Windows-1252 character set and come back as UTF-8; line ends (CR LF
// or LF) are taken off, and nothing else. A file of more than kMaxStandardTexts texts or larger
// than kMaxStandardTextBytes is refused as well (nothing), with `why` saying so.
inline constexpr std::size_t kMaxStandardTexts = 100000;
inline constexpr std::uintmax_t kMaxStandardTextBytes = 16u << 20;
std::optional<std::vector<std::string>> readStandardTexts(const std::filesystem::path& path,
                                                          std::string* why = nullptr);

// Writes the texts in the given order, creating the file (and its folder) when it is missing.
// False when it cannot be written; the file that was there then stays as it was.
bool writeStandardTexts(const std::filesystem::path& path, const std::vector<std::string>& texts);

} // namespace plantools::drafting
