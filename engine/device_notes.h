// The device note table: 194 fixed texts used by kernel functions and the loader.
#pragma once

constexpr int kDeviceNoteCount = 194;

// Text of note `index`; an empty text for an index outside 0..193.
const char* DeviceNoteText(int index);
// The whole table, kDeviceNoteCount entries.
const char* const* DeviceNoteTable();
