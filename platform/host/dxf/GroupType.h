// The value type that a DXF group code carries.
#pragma once

namespace host::dxf {

enum class GroupType {
    String, // text, written with \U+XXXX escapes for what ASCII cannot hold
    Double,
    Int16,
    Int32,
    Int64,
    Bool,    // written 0 or 1
    Handle,  // hexadecimal object handle
    Binary,  // hexadecimal bytes
    Comment, // 999: ignored by readers
    Invalid, // a code no DXF release defines
};

// The type of the values of a group code, by the ranges the format defines.
GroupType groupType(int code);

} // namespace host::dxf
