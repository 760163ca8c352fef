// The one bound on expanding block references: how many objects a reference expands into once
// every nested reference is expanded, counted once per block definition, and the share of the
// bound a walk over references (a plot, a slide, a pick) has taken.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"

#include <cstdint>
#include <limits>
#include <string>

namespace host::db {

class BlockReference;

// The most objects one walk over a space takes from expanding block references: a plot, a slide
// or a pick goes no further, and a plot or slide that would is refused with this figure.
inline constexpr std::uint64_t kMostExpandedObjects = 1'000'000;
// What a block expands into that has no end: it inserts itself, directly or through others.
inline constexpr std::uint64_t kEndlessExpansion = std::numeric_limits<std::uint64_t>::max();

// The objects a reference to the block expands into: each entity of the definition, and for each
// nested reference (or dimension, drawn through its block) what that expands into with its
// attributes. Worked out once per definition and kept while the drawing stays as it is; saturates
// at kEndlessExpansion. Nothing (0) for an id that names no block.
std::uint64_t expandedObjects(ObjectId block);
// The same for one reference: its block's objects and its own attributes.
std::uint64_t expandedObjects(const BlockReference& reference);

// A box that holds all that the reference's block holds, attribute definitions and nested
// blocks included, placed by the reference: looser than its extents where references turn, but
// kept per definition. Empty for a reference to an empty or unknown block.
geom::Extents3d placedBlockBox(const BlockReference& reference);

// The refusal's reason: "block references expand to more than 1000000 objects".
std::string expansionBoundText();

// One walk's share of the bound: each reference the walk expands at its top level (those nested
// in it come with it) takes what it expands into; one that would go beyond what is left takes
// nothing and must not be expanded.
class ExpansionBudget {
public:
    explicit ExpansionBudget(std::uint64_t most = kMostExpandedObjects) : m_left(most) {}

    bool take(const BlockReference& reference) { return takeObjects(expandedObjects(reference)); }
    // A dimension drawn through its block.
    bool takeBlock(ObjectId block) { return takeObjects(expandedObjects(block)); }
    // Whether something was refused.
    bool exceeded() const { return m_exceeded; }

private:
    bool takeObjects(std::uint64_t objects);

    std::uint64_t m_left;
    bool m_exceeded = false;
};

} // namespace host::db
