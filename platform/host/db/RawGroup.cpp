/*
 * Keeps a list of coded texts in one heap block, entries first and text bytes behind them, each
 * entry finding its text by offset and length. Adding and replacing fill the spare room and go
 * through grow() when it runs out, which moves the block and ends the life of views handed out
 * before. The bytes in use stay within the room (m_textSize <= m_textRoom), and the unsigned
 * subtractions rely on that. A replaced text can leave dead bytes behind, which a copy drops.
 */
#include "platform/host/db/RawGroup.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace host::db {

RawGroups::RawGroups(std::initializer_list<RawGroup> groups)
{
    size_t bytes = 0;
    for (const RawGroup& g : groups)
        bytes += g.text.size();
    reserve(groups.size(), bytes);
    for (const RawGroup& g : groups)
        push_back(g.code, g.text);
}

RawGroups::RawGroups(const RawGroups& other)
{
    // Summing the live texts, not taking m_textSize, leaves out the bytes that setText() gave up;
    // the exact reserve then spares the pushes below any growth.
    size_t bytes = 0;
    for (GroupRef g : other)
        bytes += g.text.size();
    reserve(other.size(), bytes);
    for (GroupRef g : other)
        push_back(g);
}

RawGroups& RawGroups::operator=(const RawGroups& other)
{
    if (this != &other) {
        RawGroups copy(other);
        *this = std::move(copy);
    }
    return *this;
}

RawGroups::RawGroups(RawGroups&& other) noexcept
    : m_block(std::move(other.m_block)), m_count(other.m_count), m_entryRoom(other.m_entryRoom),
      m_textSize(other.m_textSize), m_textRoom(other.m_textRoom)
{
    // Without the zeros the source would count entries in a block it has given away; with them it
    // is an empty list that can be filled again.
    other.m_count = other.m_entryRoom = other.m_textSize = other.m_textRoom = 0;
}

RawGroups& RawGroups::operator=(RawGroups&& other) noexcept
{
    if (this != &other) {
        m_block = std::move(other.m_block);
        m_count = other.m_count;
        m_entryRoom = other.m_entryRoom;
        m_textSize = other.m_textSize;
        m_textRoom = other.m_textRoom;
        other.m_count = other.m_entryRoom = other.m_textSize = other.m_textRoom = 0;
    }
    return *this;
}

void RawGroups::grow(size_t groups, size_t textBytes)
{
    // The block is addressed with 32 bits: a section beyond 4 GB is no drawing file's.
    constexpr size_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (groups > kMax / sizeof(Entry) || textBytes > kMax)
        throw std::length_error("kept groups beyond 4 GB");
    // The text is rounded up to whole entries: 3 groups and 20 bytes, with an Entry of 16 bytes,
    // take 3 + (20 + 15) / 16 = 5.
    const size_t entryBlocks = groups + (textBytes + sizeof(Entry) - 1) / sizeof(Entry);
    std::unique_ptr<Entry[]> block(new Entry[entryBlocks]);
    const auto entryRoom = static_cast<std::uint32_t>(groups);
    if (m_count > 0)
        std::memcpy(block.get(), m_block.get(), m_count * sizeof(Entry));
    // text() still reckons with the old block and the old m_entryRoom, so both may be replaced
    // only after this copy.
    if (m_textSize > 0)
        std::memcpy(reinterpret_cast<char*>(block.get()) + entryRoom * sizeof(Entry), text(),
                    m_textSize);
    m_block = std::move(block);
    m_entryRoom = entryRoom;
    m_textRoom = static_cast<std::uint32_t>(textBytes);
}

void RawGroups::reserve(size_t groups, size_t textBytes)
{
    if (groups > m_entryRoom || textBytes > m_textRoom)
        grow(std::max<size_t>(groups, m_entryRoom), std::max<size_t>(textBytes, m_textRoom));
}

bool RawGroups::holds(std::string_view text) const
{
    const std::less<const char*> before;
    return !text.empty() && m_block && !before(text.data(), this->text()) &&
           before(text.data(), this->text() + m_textSize);
}

void RawGroups::push_back(int code, std::string_view text, bool common)
{
    if (m_count == m_entryRoom || text.size() > m_textRoom - m_textSize) {
        // A text of this list itself would move with the block.
        if (holds(text)) {
            const std::string copy(text);
            push_back(code, copy, common);
            return;
        }
        // Doubling keeps repeated pushes cheap, and the maximum covers the start and long texts:
        // the entry room of an empty list goes 0, 1, 2, 4.
        grow(std::max<size_t>(m_count + size_t{1}, size_t{2} * m_entryRoom),
             std::max<size_t>(m_textSize + text.size(), size_t{2} * m_textRoom));
    }
    entries()[m_count++] = {static_cast<std::int32_t>(code), m_textSize,
                            static_cast<std::uint32_t>(text.size()), common};
    // An empty view may carry a null pointer, which memcpy must not be given.
    if (!text.empty())
        std::memcpy(this->text() + m_textSize, text.data(), text.size());
    m_textSize += static_cast<std::uint32_t>(text.size());
}

void RawGroups::setText(size_t i, std::string_view text)
{
    if (text.size() <= entries()[i].length) {
        // In place; the text may be a view of this very block.
        Entry& e = entries()[i];
        if (!text.empty())
            std::memmove(this->text() + e.offset, text.data(), text.size());
        e.length = static_cast<std::uint32_t>(text.size());
        return;
    }
    if (text.size() > m_textRoom - m_textSize) {
        if (holds(text)) {
            const std::string copy(text);
            setText(i, copy);
            return;
        }
        grow(m_entryRoom, std::max<size_t>(m_textSize + text.size(), size_t{2} * m_textRoom));
    }
    // Looked up only now, since grow() may have moved the entries.
    Entry& e = entries()[i];
    std::memcpy(this->text() + m_textSize, text.data(), text.size());
    e.offset = m_textSize;
    e.length = static_cast<std::uint32_t>(text.size());
    m_textSize += static_cast<std::uint32_t>(text.size());
}

void RawGroups::clear()
{
    // The block and its room stay, so a refill of the same size needs no allocation.
    m_count = 0;
    m_textSize = 0;
}

bool RawGroups::operator==(const RawGroups& other) const
{
    if (size() != other.size())
        return false;
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] != other[i])
            return false;
    return true;
}

} // namespace host::db
