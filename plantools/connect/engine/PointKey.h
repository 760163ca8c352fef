// Point keys: the hash and the tolerance with which the point maps of the module find points.
#pragma once

#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"

#include <cstdint>
#include <unordered_map>

// The key of a point on the module's point grid: s = 11.11 x + 73.79 y + 107.17 z, scaled by
// 100 / grid unit, rounded to two decimals, then truncated to its integer part. The weights
// spread points of a drawing over the keys; equal points always give equal keys.
std::uint32_t hashPointKey(const host::geom::Point3d& point);

// Sets the module's point tolerance to half the length and its grid unit to the length.
void setPointTolerance(double length);

// The tolerance for equal points of the point maps; the host's global one until set.
const host::geom::Tol& pointTolerance();
double pointGridUnit();

struct PointKeyHash {
    std::size_t operator()(const host::geom::Point3d& point) const { return hashPointKey(point); }
};

// Points match when they have the same key and lie within the module's point tolerance. Two
// points that round to different keys stay apart even when they lie closer than the tolerance,
// also when their keys share a bucket.
struct PointKeyEqual {
    bool operator()(const host::geom::Point3d& a, const host::geom::Point3d& b) const
    {
        return hashPointKey(a) == hashPointKey(b) && a.isEqualTo(b, pointTolerance());
    }
};

template <typename T>
using PointMap = std::unordered_map<host::geom::Point3d, T, PointKeyHash, PointKeyEqual>;
