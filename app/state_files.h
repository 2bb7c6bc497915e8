// The small state files kept in the data directory from one run to the next: the last
// folders ("FileDir.dat"), the "Enable Last State" switch ("EnLastState.dat") and the
// two recent lists ("RecentFile.dat"); and the recent lists themselves. No widgets.
// Readers return 1 when the file was read and taken over, 0 when it is missing, short
// or damaged; then nothing they would fill changes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SystemState;

constexpr size_t kRecentEntries = 4;
constexpr size_t kRecentPathMax = 255; // characters of a listed path
constexpr size_t kFolderField = 260;   // one folder in "FileDir.dat"
constexpr size_t kFolderFileSize = 3 * kFolderField;
constexpr size_t kRecentHeaderSize = 12; // "Recent File" and its zero

// A list of recently used paths: entry 0 the newest, at most four entries, each one
// non-empty and at most 255 characters. The count of shown menu items is the size.
struct RecentList {
    std::vector<std::string> entries;
};

// Adds a path: when an entry equals it ignoring case, that entry and entry 0 change
// places; otherwise it becomes entry 0 and the oldest falls out behind entry 3.
// Returns 0 (list unchanged) for an empty path or one longer than 255 characters.
int AddRecentPath(RecentList& list, const std::string& path);
// After entry k was used: the first entry that equals entry k ignoring case changes
// places with entry 0. Nothing happens for k outside the list.
void PromoteRecentEntry(RecentList& list, size_t k);

// The state files' names in the data directory.
extern const char kFolderFileName[];    // "FileDir.dat"
extern const char kLastStateFileName[]; // "EnLastState.dat"
extern const char kRecentFileName[];    // "RecentFile.dat"
extern const char kDemoLastStateName[]; // "laststat.dat", the last state in demo mode

// 1 for the names of the files the program saves in the data directory: the state files,
// the last states, the device selection's state ("SelDev.dat" in demo mode, else the
// serial and ".sdev") and the self-test reports (the serial and ".rep"). A serial is two
// characters and ten lower-case hexadecimal digits.
int IsOwnDataFileName(const std::string& name);

// lastDataDir, lastProjectDir, lastNsfDir: three 260-byte fields in that order.
// A field without its terminating zero makes the file damaged.
int ReadFolderFile(const std::string& path, SystemState& state);
int WriteFolderFile(const std::string& path, const SystemState& state);

// One little-endian int32.
int ReadLastStateFile(const std::string& path, int32_t& enableLastState);
int WriteLastStateFile(const std::string& path, int32_t enableLastState);

// The header, then each list from entry 3 down to entry 0 as an int16 length and the
// text. Read back, each list is rebuilt through AddRecentPath from the oldest entry on.
// An entry whose length is negative or above 255, a text holding a zero byte or a file
// that ends early makes the whole file damaged.
int ReadRecentFile(const std::string& path, RecentList& files, RecentList& projects);
int WriteRecentFile(const std::string& path, const RecentList& files, const RecentList& projects);
