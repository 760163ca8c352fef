// The value type that a DXF group code carries, by code range.
#include "platform/host/dxf/GroupType.h"

namespace host::dxf {

GroupType groupType(int code)
{
    if (code < 0)
        return GroupType::Invalid;
    if (code == 5)
        return GroupType::Handle;
    if (code <= 9)
        return GroupType::String;
    if (code <= 59)
        return GroupType::Double;
    if (code <= 79)
        return GroupType::Int16;
    if (code <= 89)
        return GroupType::Invalid;
    if (code <= 99)
        return GroupType::Int32;
    if (code == 100 || code == 102)
        return GroupType::String;
    if (code == 105)
        return GroupType::Handle;
    if (code < 110)
        return GroupType::Invalid;
    if (code <= 149)
        return GroupType::Double;
    if (code < 160)
        return GroupType::Invalid;
    if (code <= 169)
        return GroupType::Int64;
    if (code <= 179)
        return GroupType::Int16;
    if (code < 210)
        return GroupType::Invalid;
    if (code <= 239)
        return GroupType::Double;
    if (code < 270)
        return GroupType::Invalid;
    if (code <= 289)
        return GroupType::Int16;
    if (code <= 299)
        return GroupType::Bool;
    if (code <= 309)
        return GroupType::String;
    if (code <= 319)
        return GroupType::Binary;
    if (code <= 369)
        return GroupType::Handle;
    if (code <= 389)
        return GroupType::Int16;
    if (code <= 399)
        return GroupType::Handle;
    if (code <= 409)
        return GroupType::Int16;
    if (code <= 419)
        return GroupType::String;
    if (code <= 429)
        return GroupType::Int32;
    if (code <= 439)
        return GroupType::String;
    if (code <= 459)
        return GroupType::Int32;
    if (code <= 469)
        return GroupType::Double;
    if (code <= 479)
        return GroupType::String;
    if (code <= 481)
        return GroupType::Handle;
    if (code == 999)
        return GroupType::Comment;
    if (code < 1000)
        return GroupType::Invalid;
    if (code == 1004)
        return GroupType::Binary;
    if (code == 1005)
        return GroupType::Handle;
    if (code <= 1009)
        return GroupType::String;
    if (code <= 1059)
        return GroupType::Double;
    if (code <= 1070)
        return GroupType::Int16;
    if (code == 1071)
        return GroupType::Int32;
    return GroupType::Invalid;
}

} // namespace host::dxf
