// The device selection dialog's state file: the last type filter, vendor and device
// indexes, the search text as typed and the selection history, in archive encodings
// (little-endian): a 30-byte signature, version 550, three int32, an archive string and
// the history as an archive string array.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t kSelDevStateVersion = 550;
constexpr int kSelDevHistoryShown = 20; // history entries kept when the dialog opens

struct SelDevState {
    int32_t typeFilter = 0; // 0 all, 1 EPROM, 2 Flash
    int32_t vendorIndex = 0;
    int32_t deviceIndex = 0;
    std::string searchText;
    std::vector<std::string> history;
};

// "SelDev.dat" in demo mode, else the machine serial with ".sdev", in the data directory.
std::string SelDevStatePath();

// The file's bytes and back. Decoding fails (returns 0, state untouched) on another
// signature or version, a type filter outside 0..2, a file that ends early or a damaged
// history.
std::vector<uint8_t> EncodeSelDevState(const SelDevState& state);
int DecodeSelDevState(const std::vector<uint8_t>& bytes, SelDevState& state);

// 0 when the file is missing, unreadable or not a state file (state untouched).
int ReadSelDevState(const std::string& path, SelDevState& state);
// Creates the file anew; 0 (with a log line) when it cannot be written.
int WriteSelDevState(const std::string& path, const SelDevState& state);
