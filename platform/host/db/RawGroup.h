// Groups of a file that the model does not interpret, kept as they were read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace host::db {

// One group made on its own: the code and the value's text.
struct RawGroup {
    int code = 0;
    std::string text;
    bool operator==(const RawGroup&) const = default;
};

// A group of a list, as the list hands it out: the text lives in the list and stays valid until
// the list changes. `common` marks a group kept on an object of a type this model knows that
// belongs to the part every entity has (otherwise it belongs to the type's own part).
struct GroupRef {
    int code = 0;
    std::string_view text;
    bool common = false;
    bool operator==(const GroupRef&) const = default;
};

// The groups of one object or section, codes and texts in one block: keeping what a file holds
// costs one allocation per object, however many groups it has.
class RawGroups {
public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = GroupRef;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = GroupRef;

        iterator() = default;
        GroupRef operator*() const { return (*m_list)[m_at]; }
        iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++m_at;
            return before;
        }
        difference_type operator-(const iterator& other) const
        {
            return static_cast<difference_type>(m_at) - static_cast<difference_type>(other.m_at);
        }
        bool operator==(const iterator& other) const { return m_at == other.m_at; }

    private:
        friend class RawGroups;
        iterator(const RawGroups* list, size_t at) : m_list(list), m_at(at) {}
        const RawGroups* m_list = nullptr;
        size_t m_at = 0;
    };

    RawGroups() = default;
    RawGroups(std::initializer_list<RawGroup> groups);
    // Copies hold only the texts in use.
    RawGroups(const RawGroups& other);
    RawGroups& operator=(const RawGroups& other);
    RawGroups(RawGroups&& other) noexcept;
    RawGroups& operator=(RawGroups&& other) noexcept;
    ~RawGroups() = default;

    // Room for `groups` groups with `textBytes` bytes of text in all: filled within it, the
    // list makes no further allocation.
    void reserve(size_t groups, size_t textBytes);
    void push_back(int code, std::string_view text, bool common = false);
    void push_back(const GroupRef& g) { push_back(g.code, g.text, g.common); }
    // Replaces the text of group i; a longer one goes behind the others, the old text staying in
    // the block until the list is copied.
    void setText(size_t i, std::string_view text);
    void clear();

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    GroupRef operator[](size_t i) const
    {
        const Entry& e = entries()[i];
        return {e.code, std::string_view(text() + e.offset, e.length), e.common};
    }
    GroupRef front() const { return (*this)[0]; }
    GroupRef back() const { return (*this)[m_count - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, m_count}; }

    // Same groups in the same order.
    bool operator==(const RawGroups& other) const;

private:
    struct Entry {
        std::int32_t code;
        std::uint32_t offset;
        std::uint32_t length;
        bool common;
    };
    // The block: room for m_entryRoom entries, then m_textRoom bytes of text.
    const Entry* entries() const { return reinterpret_cast<const Entry*>(m_block.get()); }
    Entry* entries() { return reinterpret_cast<Entry*>(m_block.get()); }
    const char* text() const
    {
        return reinterpret_cast<const char*>(m_block.get()) + m_entryRoom * sizeof(Entry);
    }
    char* text() { return reinterpret_cast<char*>(m_block.get()) + m_entryRoom * sizeof(Entry); }
    // Whether the text lies in this list's block.
    bool holds(std::string_view text) const;
    void grow(size_t groups, size_t textBytes);

    std::unique_ptr<Entry[]> m_block;
    std::uint32_t m_count = 0;
    std::uint32_t m_entryRoom = 0;
    std::uint32_t m_textSize = 0;
    std::uint32_t m_textRoom = 0;
};

} // namespace host::db
