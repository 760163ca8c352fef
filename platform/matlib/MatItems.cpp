// The articles of a material-data set: items by id and name, the rows that belong to them and
// the members an item's row lists.
#include "platform/matlib/MatData.h"

#include <cerrno>
#include <cstdlib>

namespace matlib {
namespace {

// A member value: an item id, else the name of an item; 0 when it names none.
int matMemberId(const std::string& value)
{
    errno = 0;
    char* end = nullptr;
    const long id = std::strtol(value.c_str(), &end, 10);
    if (!value.empty() && *end == '\0' && errno == 0 && id > 0 && id <= INT32_MAX)
        return findItem(static_cast<int>(id)) ? static_cast<int>(id) : 0;
    return itemIdOfName(CString(value));
}

} // namespace

const Item* findItem(int id)
{
    const MatData* data = selectedMatData();
    if (!data || id <= 0)
        return nullptr;
    for (const Item& item : data->items)
        if (item.id == id)
            return &item;
    return nullptr;
}

int itemIdOfName(const CString& name)
{
    const MatData* data = selectedMatData();
    if (!data || name.IsEmpty())
        return 0;
    for (const Item& item : data->items)
        if (item.name == name.str())
            return item.id;
    return 0;
}

int rowItem(const Table& table, int row)
{
    return row >= 0 && row < static_cast<int>(table.rowItems.size())
               ? table.rowItems[static_cast<std::size_t>(row)]
               : 0;
}

int rowOfItem(const Table& table, int item)
{
    if (item <= 0)
        return -1;
    for (std::size_t row = 0; row < table.rowItems.size() && row < table.rows.size(); ++row)
        if (table.rowItems[row] == item)
            return static_cast<int>(row);
    return -1;
}

int setMember(const Table& table, int item, int index, int variant, int& member)
{
    member = 0;
    const int row = rowOfItem(table, item);
    if (row < 0 || index < 0)
        return kMemberNone;
    CString value;
    if (readText(table, row, index, variant, value) != kOk)
        return kMemberEnd;
    if (value.IsEmpty())
        return kMemberSkip;
    member = matMemberId(value.str());
    return member != 0 ? kOk : kMemberNone;
}

CString completePictureName(const CString& picture)
{
    if (picture.IsEmpty())
        return picture;
    return dataFolder() + "Bilder/" + picture;
}

} // namespace matlib
