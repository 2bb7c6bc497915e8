// FileIOParam (stored as one 1056-byte block in projects) and its code tables.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct FileIOParam {
    char path[1024] = {};
    uint64_t fromFileAddress = 0;
    uint64_t toBufferAddress = 0; // also the From Buffer Address of a save
    uint64_t bufferSize = 0;
    uint16_t fileFormat = 0;   // FileFormat
    uint16_t fromFileMode = 0; // LaneMode of the file on load
    uint16_t toBufferMode = 0; // LaneMode of the buffer on load; Buffer Mode of a save
    uint16_t clearMode = 0;    // ClearMode
};
#pragma pack(pop)
static_assert(sizeof(FileIOParam) == 1056);

enum LaneMode : uint16_t {
    LaneNormal = 0,
    LaneEven = 1,
    LaneOdd = 2,
    LaneFirstOf4 = 3,
    LaneSecondOf4 = 4,
    LaneThirdOf4 = 5,
    LaneFourthOf4 = 6,
};
constexpr int kLaneModeCount = 7;

enum ClearMode : uint16_t { ClearNone = 0, ClearBlank = 1, ClearZeros = 2, ClearOnes = 3 };
constexpr int kClearModeCount = 4;
constexpr int kFileFormatCount = 8; // 0..6 read and written, 7 read only

struct LaneShape {
    uint32_t stride;
    uint32_t index;
};
// Stride and index of a lane code (0..6); another code is refused by ValidFileIOParam.
LaneShape LaneOf(uint16_t mode);
const char* LaneModeText(int mode);
// Format names of the load dialog ("Binary " with a blank) or the save dialog ("Binary").
const char* FileFormatText(int format, int saveDialog);

// 1 when every code indexes its table (format 0..7, lanes 0..6, clear mode 0..3); else
// logs the refused values (level 4) and returns 0.
int ValidFileIOParam(const FileIOParam& param);
