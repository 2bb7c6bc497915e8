// FileIO: moves data between a data file and a TBuffer through the file-side and
// buffer-side byte lanes; RecentFileIn loads a path that is already known.
#pragma once
#include "buffer/buffer.h"
#include "buffer/file_io_param.h"

#include <cstdint>
#include <cstdio>

class FileIO {
public:
    FileIO(FileIOParam& param, TBuffer& buffer, int blankIsOnes, int16_t dataWidth);
    virtual ~FileIO();
    FileIO(const FileIO&) = delete;
    FileIO& operator=(const FileIO&) = delete;

    // The interactive load: open dialog, load parameters dialog, reader. 1 success.
    virtual int Load(int interactive = 1);
    // The interactive save: save dialog, overwrite question, save parameters dialog, writer.
    int Save();

    // Binary format: the buffer lane of [toBufferAddress, + bufferSize) to the output.
    // With `report` the count is kept for ReportBinaryWritten, which the caller shows once
    // the file is in place.
    int WriteBinary(std::FILE* out, int report);
    // "Write completed, %s (%Xh) bytes written !" with the count of the last reported write.
    void ReportBinaryWritten() const;
    // A binary file (or a file image) from its current position into the buffer.
    int LoadImage(std::FILE* in, int report);
    // Writes the file image from the buffer (see the cpp for its layout).
    int BuildFileImage();
    int ClearBuffer(uint16_t mode);
    // The buffer a text writer reads: the buffer itself (mode 0) or a lane work buffer.
    int MakeLaneBuffer(TBuffer*& laneBuffer, int& owned, uint64_t& count, uint64_t address, uint64_t& laneStart);

    FileIOParam* param;
    TBuffer* buffer;
    int blankIsOnes;
    int16_t dataWidth;
    char imagePath[1024] = {};
    uint64_t fileBase = 0;
    uint64_t binaryWritten = 0; // bytes of the last WriteBinary with report

protected:
    // Steps 6 to 8 of a load with the file open: clearing, image, reader, result.
    int ReadOpenFile(std::FILE* in, int report, int allowImageFormat);
    int ReadTextFormat(std::FILE* in);
    int WriteFormat(std::FILE* out);
    // Image offset of file address fromFileAddress: the reader's fileBase is 0 for the
    // formats without a base, fromFileAddress for the address formats.
    uint64_t ImageSkip() const;
};

class RecentFileIn : public FileIO {
public:
    RecentFileIn(FileIOParam& param, TBuffer& buffer, int blankIsOnes, int16_t dataWidth, const char* presetPath);
    // interactive 0 skips the dialog and allows the Microsoft BIN image format.
    int Load(int interactive = 1) override;

    const char* presetPath;
};
