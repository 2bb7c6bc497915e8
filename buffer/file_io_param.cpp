#include "buffer/file_io_param.h"

#include "buffer/file_io_dialogs.h"

#include "core/messages.h"

namespace {

constexpr LaneShape kLanes[kLaneModeCount] = {{1, 0}, {2, 0}, {2, 1}, {4, 0}, {4, 1}, {4, 2}, {4, 3}};
const char* const kLaneTexts[kLaneModeCount] = {
    "Normal", "Even(1st of 2)", "Odd(2nd of 2)", "1st byte of 4", "2nd byte of 4", "3rd byte of 4", "4th byte of 4",
};
const char* const kFormatTexts[7] = {
    "Binary ", "HP64000ABS", "Intel HEX", "MOS Technology", "Motorola S", "Tektronic HEX", "Straight HEX",
};

FileIODialogs* dialogs = nullptr;

} // namespace

LaneShape LaneOf(uint16_t mode) { return mode < kLaneModeCount ? kLanes[mode] : kLanes[0]; }

const char* LaneModeText(int mode) { return mode >= 0 && mode < kLaneModeCount ? kLaneTexts[mode] : ""; }

const char* FileFormatText(int format, int saveDialog)
{
    if (format == 0 && saveDialog)
        return "Binary";
    return format >= 0 && format < 7 ? kFormatTexts[format] : "";
}

int ValidFileIOParam(const FileIOParam& p)
{
    if (p.fileFormat < kFileFormatCount && p.fromFileMode < kLaneModeCount && p.toBufferMode < kLaneModeCount
        && p.clearMode < kClearModeCount)
        return 1;
    LogMessage(LOG_Error, "Invalid file settings (format %u, file mode %u, buffer mode %u, clear mode %u) !",
               p.fileFormat, p.fromFileMode, p.toBufferMode, p.clearMode);
    return 0;
}

void SetFileIODialogs(FileIODialogs* d) { dialogs = d; }
FileIODialogs* CurrentFileIODialogs() { return dialogs; }
