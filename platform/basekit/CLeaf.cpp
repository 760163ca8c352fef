// CLeaf: one named value of a node tree, a text of fields separated by a value separator.
#include "platform/basekit/CLeaf.h"

#include "platform/basekit/StringTools.h"
#include "platform/basekit/internal/Numbers.h"

namespace basekit {
// The parent stays null here; CNode sets it when the leaf is added to a node.
CLeaf::CLeaf(const CString& name, const CString& value, LeafType type, bool flag)
    : m_name(name.str()), m_value(value.str()), m_type(type), m_flag(flag)
{
}

// Replaces the text but leaves m_type alone, unlike the numeric overloads. Dropping the read
// cursor makes GetNextValue return false until GetFirstValue starts again, since the old offset
// may not fit the new text.
void CLeaf::SetValue(const CString& value)
{
    m_value = value.str();
    m_readPos = std::string::npos;
}

void CLeaf::SetValue(int value)
{
    m_value = intToText(value);
    m_type = LeafType::Int;
    m_readPos = std::string::npos;
}

void CLeaf::SetValue(double value)
{
    m_value = doubleToText(value);
    m_type = LeafType::Double;
    m_readPos = std::string::npos;
}

int CLeaf::GetFieldCount(char separator) const
{
    return fieldCount(m_value, separator);
}

CString CLeaf::GetField(int index, char separator) const
{
    return getField(m_value, index, separator);
}

// Rewriting a field can shift the ones behind it, so the byte offset of a running read is dropped.
void CLeaf::SetField(int index, const CString& text, char separator)
{
    setField(m_value, index, text.str(), separator);
    m_readPos = std::string::npos;
}

void CLeaf::SetIntLeafValue(int index, int value, char separator)
{
    SetField(index, CString(intToText(value)), separator);
}

bool CLeaf::readField(std::string& field)
{
    // An offset equal to the size is still valid: it stands for an empty last field. "A:" gives
    // "A", moves to offset 2, then gives "" and ends; an empty value likewise gives one empty
    // field.
    if (m_readPos == std::string::npos || m_readPos > m_value.size())
        return false;
    std::size_t end = m_value.find(m_readSeparator, m_readPos);
    if (end == std::string::npos)
        end = m_value.size();
    field = m_value.substr(m_readPos, end - m_readPos);
    // Steps over the separator, or marks the end when the field reached the end of the text. With
    // "DEU:ENU" the first read returns "DEU" and leaves 4, the second returns "ENU" and leaves
    // npos.
    m_readPos = end < m_value.size() ? end + 1 : std::string::npos;
    return true;
}

bool CLeaf::GetFirstValue(CString& target, char separator)
{
    m_readSeparator = separator;
    m_readPos = 0;
    return GetNextValue(target);
}

bool CLeaf::GetFirstValue(int& target, char separator)
{
    m_readSeparator = separator;
    m_readPos = 0;
    return GetNextValue(target);
}

bool CLeaf::GetFirstValue(double& target, char separator)
{
    m_readSeparator = separator;
    m_readPos = 0;
    return GetNextValue(target);
}

bool CLeaf::GetNextValue(CString& target, bool)
{
    std::string field;
    if (!readField(field))
        return false;
    target = field;
    return true;
}

// The field counts as read even when it does not convert: the cursor has already moved on, so the
// next call reads the field after it. The target is written only on success.
template <typename T, typename Parse> bool CLeaf::readNumber(T& target, bool strict, Parse parse)
{
    std::string field;
    if (!readField(field))
        return false;
    const auto number = parse(field, strict);
    if (!number)
        return false;
    target = *number;
    return true;
}

bool CLeaf::GetNextValue(int& target, bool strict)
{
    return readNumber(target, strict, textToInt);
}

bool CLeaf::GetNextValue(double& target, bool strict)
{
    return readNumber(target, strict, textToDouble);
}

void CLeaf::InitSetValues(char separator)
{
    m_value.clear();
    m_writeSeparator = separator;
    m_writeCount = 0;
    m_readPos = std::string::npos;
}

// Starts the value afresh with the separator last given to InitSetValues, ":" if there was none.
void CLeaf::SetFirstValue(const CString& text)
{
    InitSetValues(m_writeSeparator);
    SetNextValue(text);
}

void CLeaf::SetFirstValue(int value)
{
    SetFirstValue(CString(intToText(value)));
}
void CLeaf::SetFirstValue(double value)
{
    SetFirstValue(CString(doubleToText(value)));
}

void CLeaf::SetNextValue(const CString& text)
{
    // The count decides, not whether the text is empty, so an empty first field is kept: ""
    // followed by "B" gives ":B".
    if (m_writeCount > 0)
        m_value += m_writeSeparator;
    m_value += text.str();
    ++m_writeCount;
}

void CLeaf::SetNextValue(int value)
{
    SetNextValue(CString(intToText(value)));
}
void CLeaf::SetNextValue(double value)
{
    SetNextValue(CString(doubleToText(value)));
}

void CLeaf::ExitSetValues()
{
    // The text and the separator stay; the next sequence has to begin with InitSetValues or
    // SetFirstValue, which empty the value.
    m_writeCount = 0;
}

// Numbers compare by their text, so "1" and "1.0" differ. The parent and the read and write
// positions play no part.
bool CLeaf::operator==(const CLeaf& other) const
{
    return m_name == other.m_name && m_value == other.m_value && m_type == other.m_type &&
           m_flag == other.m_flag;
}

} // namespace basekit
