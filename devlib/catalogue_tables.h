// Tables read with the device catalogue: device type texts, the ID-code rows, the socket
// adapter names and the short device notes. Every accessor checks its index.
#pragma once
#include <cstdint>

constexpr int kDeviceTypeCount = 3; // 0 EPROM, 1 Flash, 2 MCU
constexpr int kIdCodeRows = 163;    // rows 1..162, 0 = none
constexpr int kShortNoteCount = 182;
constexpr int kDeviceNoteOffset = 12; // long form: DeviceNoteTable entry 12 + note index
constexpr int kDeviceNoteCount = 194;
static_assert(kDeviceNoteOffset + kShortNoteCount <= kDeviceNoteCount);

extern const char* const DeviceType[kDeviceTypeCount];

struct IdCodeRow {
    uint16_t count;    // 0 (row not supplied or empty), 3 or 4
    uint16_t codes[4]; // manufacturer ID, then device IDs
};
extern const IdCodeRow (&IdCodeTable)[kIdCodeRows];

extern const char* const AdapterNames[];
extern const int kAdapterCount;

extern const char* const (&ShortNoteTable)[kShortNoteCount]; // null: not supplied

// "EPROM", "Flash", "MCU"; null outside 0..2.
const char* DeviceTypeText(int32_t type);
// Row of an ID-code index 1..162; null for 0 or outside the table.
const IdCodeRow* IdCodeRowAt(int32_t index);
// "Man. ID", "Dev ID1", "Dev ID2", "Dev ID3" for code k of a row; null beyond.
const char* IdCodeCaption(int k);
// Adapter name; null outside the table.
const char* AdapterName(int32_t index);
// Short note; "" for a note not supplied, null outside the table.
const char* ShortNote(int32_t index);

// Whether a device's stored indexes name entries of these tables (and of the device note
// table for the note).
bool DeviceIndexesValid(int32_t type, int32_t idCodeIndex, int32_t adapterIndex, int32_t noteIndex);
