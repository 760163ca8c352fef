// The IFC file's entity table and the argument reader every import stage reads entities through.
// The file is lexed as a STEP physical file: strings keep their blanks, semicolons and
// parentheses, comments are dropped, and a file that ends inside an entity is refused.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace housedesk::ifc {

class CIfcImporter;

// Entity texts in file order: reference, "=", type name and argument list, without the closing
// semicolon; blanks and line ends outside strings are removed, strings stay as written.
using IfcEntityList = std::vector<std::string>;
// Reference text (#n) to entity number; a later entity with the same reference wins.
using IfcEntityIndex = std::unordered_map<std::string, int>;

// Cuts the whole file text into entity texts. False with a message when the text ends inside an
// entity, a string or a comment; the list then holds what was read before.
bool splitIfcEntities(std::string_view fileText, IfcEntityList& entities, std::string& message);
// Indexes every entity by its reference.
void buildIfcEntityIndex(const IfcEntityList& entities, IfcEntityIndex& index);

// The text of a STEP string (between the outer quotes) decoded: doubled quotes, \\, \S\, \X\hh,
// \X2\..\X0\ and \X4\..\X0\ become their characters (UTF-8); page and alphabet marks vanish.
std::string decodeStepString(std::string_view quoted);
// Splits a list's inside at its top-level commas; strings and nested lists stay whole.
std::vector<std::string_view> splitStepItems(std::string_view inside);
// One argument as the import reads it: a string decoded, a list's inside, a typed value's own
// value, anything else (reference, $, *, enumeration, number) as written.
bool readStepValue(std::string_view raw, std::string& value);

class IfcStepReader {
public:
    IfcStepReader() = default;
    IfcStepReader(const IfcEntityList* entities, const IfcEntityIndex* index,
                  CIfcImporter* importer);

    // The entity text of a reference, or the text itself when it already ends with ")";
    // empty for an unknown reference or an empty input.
    std::string getEntityText(std::string_view refOrText) const;
    // Argument n (from 1) of an entity; false when it has fewer arguments.
    bool getArgument(std::string& out, std::string_view refOrText, int n) const;
    // Argument n read as a list: its items read as arguments; returns the number of items.
    int getArgumentList(std::vector<std::string>& out, std::string_view refOrText, int n) const;

private:
    const IfcEntityList* m_entities = nullptr;
    const IfcEntityIndex* m_index = nullptr;
    CIfcImporter* m_importer = nullptr;
};

// The same reading on entity texts only, without reference lookup.
bool getTextArgument(std::string& out, std::string_view entityText, int n);
int getTextArgumentList(std::vector<std::string>& out, std::string_view entityText, int n);
// The reference of an entity text (text left of "=", blanks removed); empty without "=".
std::string getRefOfText(std::string_view entityText);
// The upper-case type name of an entity text (between "=" and "(").
std::string_view getTypeOfText(std::string_view entityText);
// A number argument in the classic locale; 0 for "$", "*" and text that is not a number.
double stepToDouble(std::string_view text);

} // namespace housedesk::ifc
