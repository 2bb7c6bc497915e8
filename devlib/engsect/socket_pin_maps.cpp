#include "devlib/engsect/socket_pin_maps.h"

// No pin map tables are supplied yet: the list exists for its form only.
StaticRecordList<SocketPinMap, uint32_t>* theSocketPinMaps = nullptr;

bool LinkSocketPinMap(SocketPinMap* map)
{
    LinkStaticRecord(theSocketPinMaps, map);
    return true;
}

int ValidateSocketPinMap(const SocketPinMap& map)
{
    if (map.id < 1 || map.id > 7 || !map.table || map.tableBytes < 2)
        return 0;
    uint32_t n = map.table[0];
    if (map.tableBytes != n + 2 || map.table[n + 1] != 48)
        return 0;
    for (uint32_t i = 1; i <= n; ++i)
        if (map.table[i] < 1 || map.table[i] > 48)
            return 0;
    return 1;
}
