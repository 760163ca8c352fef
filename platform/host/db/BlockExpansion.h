// The one bound on expanding block references: how many objects a reference expands into once
// every nested reference is expanded, counted once per block definition, and the share of the
// bound a command's walks over references (its plot's views, its slide, its picks, snaps and
// selections, its trim's edges, its explode) have taken together.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"

#include <cstdint>
#include <limits>
#include <string>

namespace host::db {

class BlockReference;

// The most objects one command takes from expanding block references, all its walks over them
// together: a plot, a slide or a pick goes no further, and a plot, slide, trim or explode that
// would is refused with this figure.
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

// The objects exploding the reference makes, one level: its block's objects (a nested reference
// counts as one, its own contents stay in their block).
std::uint64_t explodedObjects(const BlockReference& reference);

// A box that holds all that the block holds, attribute definitions and nested blocks included,
// in the block's own coordinates: looser than its extents where references turn, but kept per
// definition. Empty for an empty or unknown block.
geom::Extents3d blockBox(ObjectId block);
// The same placed by the reference.
geom::Extents3d placedBlockBox(const BlockReference& reference);

// A look over the objects of the block a reference shows, one level (a tool finding the block's
// outline, its texts or its attribute definitions for that reference): takes the block's objects
// from the running command's share of the bound, as exploding the reference would; false, and the
// look must not be made, when they go beyond what is left. Many references to a large block would
// otherwise cost their number times its size.
bool takeBlockLook(ObjectId block);

// The refusal's reason: "block references expand to more than 1000000 objects".
std::string expansionBoundText();

// A share of the bound: each reference a walk expands at its top level (those nested in it come
// with it) takes what it expands into, whether or not it draws (an empty text, an object on a
// layer switched off is visited all the same); one that would go beyond what is left takes
// nothing and must not be expanded.
class ExpansionBudget {
public:
    explicit ExpansionBudget(std::uint64_t most = kMostExpandedObjects) : m_left(most) {}

    bool take(const BlockReference& reference) { return takeObjects(expandedObjects(reference)); }
    // A dimension drawn through its block.
    bool takeBlock(ObjectId block) { return takeObjects(expandedObjects(block)); }
    // A reference exploded one level: the objects it makes.
    bool takeExploded(const BlockReference& reference)
    {
        return takeObjects(explodedObjects(reference));
    }
    bool takeObjects(std::uint64_t objects);
    // What is left to take.
    std::uint64_t left() const { return m_left; }
    // Whether something was refused.
    bool exceeded() const { return m_exceeded; }

private:
    std::uint64_t m_left;
    bool m_exceeded = false;
};

// The share of a running command: opened as the host starts a command and closed as it ends, so
// that every walk over references the command makes, however many (a sheet's views, a trim's
// picks, the picks and snaps of a tool), takes from one budget. A command run from within another
// (a transparent one, one a module runs) shares its caller's. Commands are run on the host's one
// thread; a scope belongs to the thread that opened it.
class CommandExpansion {
public:
    CommandExpansion();
    ~CommandExpansion();
    CommandExpansion(const CommandExpansion&) = delete;
    CommandExpansion& operator=(const CommandExpansion&) = delete;

    // The running command's budget; none outside a command.
    static ExpansionBudget* current();
    // A number of the running command of its own, counted from 1 as commands start; 0 outside a
    // command.
    static std::uint64_t serial();

private:
    ExpansionBudget m_budget;
    bool m_opened = false;
};

// The budget a walk takes from: the running command's; outside any command (a module's start, a
// test) a share of the walk's own.
class WalkExpansion {
public:
    WalkExpansion() : m_budget(CommandExpansion::current() ? *CommandExpansion::current() : m_own)
    {
    }
    WalkExpansion(const WalkExpansion&) = delete;
    WalkExpansion& operator=(const WalkExpansion&) = delete;

    ExpansionBudget& budget() { return m_budget; }
    ExpansionBudget* operator->() { return &m_budget; }

private:
    ExpansionBudget m_own;
    ExpansionBudget& m_budget;
};

} // namespace host::db
