// CLeaf: one named value of a node tree, a text of fields separated by a value separator.
#pragma once

#include "platform/mfc/CString.h"

#include <string>

namespace basekit {

// What a leaf was added as; the value itself is always kept as text so that a tree reads
// back exactly as it was written.
enum class LeafType { Text, Int, Double };

class CNode;

class CLeaf {
public:
    CLeaf() = default;
    CLeaf(const CString& name, const CString& value, LeafType type = LeafType::Text,
          bool flag = false);

    CString GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name.str(); }
    CNode* GetParent() const { return m_parent; }

    LeafType GetType() const { return m_type; }
    // The caller's mark on a leaf; the XML form writes marked leaves as attributes.
    bool GetFlag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }

    // The whole value text, every field included.
    CString GetValue() const { return m_value; }
    const std::string& value() const { return m_value; }
    void SetValue(const CString& value);
    void SetValue(int value);
    void SetValue(double value);

    // Fields count from 1; an index past the last field reads as absent.
    int GetFieldCount(char separator = ':') const;
    CString GetField(int index, char separator = ':') const;
    // Replaces field `index`, appending empty fields when the value has fewer.
    void SetField(int index, const CString& text, char separator = ':');
    void SetIntLeafValue(int index, int value, char separator = ':');

    // Sequential reading: GetFirstValue starts at field 1 and remembers the separator,
    // GetNextValue reads the field after the last one read. Both return false when no field
    // is left or the field does not convert; the target is then unchanged. With `strict`
    // a number must fill the whole field; without it a leading number is taken, as atoi does.
    bool GetFirstValue(CString& target, char separator = ':');
    bool GetFirstValue(int& target, char separator = ':');
    bool GetFirstValue(double& target, char separator = ':');
    bool GetNextValue(CString& target, bool strict = true);
    bool GetNextValue(int& target, bool strict = true);
    bool GetNextValue(double& target, bool strict = true);

    // Sequential writing: InitSetValues empties the value, each Set*Value appends a field,
    // ExitSetValues ends the sequence. The value is complete after every call.
    void InitSetValues(char separator = ':');
    void SetFirstValue(const CString& text);
    void SetFirstValue(int value);
    void SetFirstValue(double value);
    void SetNextValue(const CString& text);
    void SetNextValue(int value);
    void SetNextValue(double value);
    void ExitSetValues();

    bool operator==(const CLeaf& other) const;

private:
    friend class CNode;
    bool readField(std::string& field);
    template <typename T, typename Parse> bool readNumber(T& target, bool strict, Parse parse);

    std::string m_name;
    std::string m_value;
    LeafType m_type = LeafType::Text;
    bool m_flag = false;
    CNode* m_parent = nullptr;
    // Cursor of GetFirstValue/GetNextValue: byte offset of the next field, npos when done.
    std::size_t m_readPos = std::string::npos;
    char m_readSeparator = ':';
    char m_writeSeparator = ':';
    int m_writeCount = 0;
};

} // namespace basekit

using basekit::CLeaf;
