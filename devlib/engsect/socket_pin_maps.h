// Compiled-in socket pin maps: {n, n socket pins 1..48, 48}. Linked at start-up like the
// sector layouts; nothing searches or reads them.
#pragma once
#include "devlib/engsect/static_record_list.h"

#include <cstdint>

struct SocketPinMap {
    uint64_t id; // 1 to 7
    SocketPinMap* next;
    const uint8_t* table; // n, n pins, then 48
    uint32_t tableBytes;
};

// Appends a static record to theSocketPinMaps.
bool LinkSocketPinMap(SocketPinMap* map);

extern StaticRecordList<SocketPinMap, uint32_t>* theSocketPinMaps;

// 1 when the table has its form: id 1..7, n pins each 1..48, closing byte 48.
int ValidateSocketPinMap(const SocketPinMap& map);
