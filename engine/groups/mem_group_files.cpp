// The memory group's data files, buffer editor and project image of the buffer.
#include "core/messages.h"
#include "core/system_state.h"
#include "buffer/file_io.h"
#include "buffer/file_utils.h"
#include "devlib/dev_records.h"
#include "devlib/record_util.h"
#include "engine/groups/group_sheets.h"
#include "engine/groups/mem_group.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <memory>

namespace {

// The target must hold 1024 characters. A null target means the caller does not want the path, and
// copying a text onto itself is skipped.
void CopyPath(char* to, const char* from)
{
    if (to != nullptr && to != from)
        CopyRecordText(to, 1024, from);
}

} // namespace

// Falls back on the word size when the definition is not a memory device: 2 bytes per word give
// 16.
int16_t TMemGroup::DataWidth() const
{
    const TMemDev* d = dynamic_cast<const TMemDev*>(definition);
    return d != nullptr ? d->dataWidth : static_cast<int16_t>(8 * bytesPerWord);
}

std::string TMemGroup::SizeText() const
{
    char text[64];
    const uint64_t size = wordCount;
    if (size >> 32)
        std::snprintf(text, sizeof text, "%X%08XhX%d", static_cast<unsigned>(size >> 32), static_cast<unsigned>(size),
                      DataWidth());
    else
        std::snprintf(text, sizeof text, "%XhX%d", static_cast<unsigned>(size), DataWidth());
    return text;
}

void TMemGroup::LogChecksum() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%08Xh", checksum);
    LogMessage(LOG_Status, "File CheckSum = %s ", text);
}

void TMemGroup::ShowChecksum(int repaint)
{
    checksum = theMainBuffer != nullptr ? theMainBuffer->Checksum() : 0;
    // Only the group's own mark is reset; the buffer's `modified` flag is left to
    // SaveBufferSnapshot.
    bufferEdited = 0;
    const GroupSheets& sheets = CurrentGroupSheets();
    if (sheets.deviceViewChanged)
        sheets.deviceViewChanged(repaint);
}

void TMemGroup::RefreshChecksum()
{
    checksum = theMainBuffer != nullptr ? theMainBuffer->Checksum() : 0;
    const GroupSheets& sheets = CurrentGroupSheets();
    if (sheets.deviceViewChanged)
        sheets.deviceViewChanged(1);
}

int TMemGroup::LoadFile(int fromList, char* path)
{
    if (theMainBuffer == nullptr || fileParam == nullptr)
        return 0;
    // With fromList set, `path` names the file to load; otherwise it receives the path of the file
    // that was loaded.
    const int r = fromList ? LoadNamedFileToBuffer(theMainBuffer, fileParam, path, 1)
                           : LoadFileToBuffer(theMainBuffer, fileParam, path);
    return r ? 1 : 0;
}

int TMemGroup::LoadFileToBuffer(TBuffer* buffer, FileIOParam* param, char* path)
{
    if (buffer == nullptr || param == nullptr)
        return 0;
    // Only the lowest bit of the blank value is passed on: 0xFF gives 1 and 0x00 gives 0. The
    // object is reachable through fileIO while the load runs, and is deleted and the pointer
    // nulled on both outcomes.
    fileIO = new FileIO(*param, *buffer, blankValue & 1, DataWidth());
    const int r = fileIO->Load(1);
    if (r) {
        // The names change only after a successful load, so a failed one leaves the earlier file
        // name in place.
        CopyPath(path, param->path);
        CopyPath(fileName, param->path);
        ShowChecksum(1);
        LogChecksum();
    } else {
        RefreshChecksum(); // a failed load may have cleared or filled part of the buffer
    }
    delete fileIO;
    fileIO = nullptr;
    return r;
}

int TMemGroup::LoadNamedFileToBuffer(TBuffer* buffer, FileIOParam* param, const char* path, int interactive)
{
    if (buffer == nullptr || param == nullptr || path == nullptr)
        return 0;
    const std::string named = path; // the load may rewrite the caller's text
    fileIO = new RecentFileIn(*param, *buffer, blankValue & 1, DataWidth(), named.c_str());
    const int r = fileIO->Load(interactive);
    if (r) {
        // Takes the private copy made above, not the caller's text, which may have changed by now.
        CopyPath(fileName, named.c_str());
        ShowChecksum(1);
        LogChecksum();
    } else {
        RefreshChecksum();
    }
    delete fileIO;
    fileIO = nullptr;
    return r;
}

void TMemGroup::SaveFile()
{
    if (theMainBuffer != nullptr && fileParam != nullptr)
        SaveBufferToFile(theMainBuffer, fileParam);
}

void TMemGroup::SaveBufferToFile(TBuffer* buffer, FileIOParam* param)
{
    if (buffer == nullptr || param == nullptr)
        return;
    fileIO = new FileIO(*param, *buffer, blankValue & 1, DataWidth());
    // A successful save takes over the new file name and resets the edit mark through
    // ShowChecksum; a failed one leaves name, sum and mark as they were.
    if (fileIO->Save()) {
        CopyPath(fileName, param->path);
        ShowChecksum(1);
    }
    delete fileIO;
    fileIO = nullptr;
}

void TMemGroup::EditBuffer()
{
    const GroupSheets& sheets = CurrentGroupSheets();
    if (theMainBuffer == nullptr || !sheets.editBuffer)
        return;
    // The Buffer Size option may exceed the buffer until the device is applied again.
    sheets.editBuffer(editorOffset, blankValue, &checksumRange, std::min(RangeNumber(4), theMainBuffer->size));
    // The buffer is tested again because the editor ran in between. The sum is computed anew only
    // if the buffer is marked modified; otherwise the view is just repainted.
    if (theMainBuffer != nullptr && theMainBuffer->modified)
        ShowChecksum(1);
    else if (sheets.deviceViewChanged)
        sheets.deviceViewChanged(1);
}

void TMemGroup::SaveBufferSnapshot()
{
    // Clears the mark that EditBuffer tests and writes no data. In demo mode, or without device
    // data, the mark stays.
    if (!theSystemState.demoMode && !theSystemState.noDeviceData && theMainBuffer != nullptr)
        theMainBuffer->modified = 0;
}

void TMemGroup::UpdateChecksumDisplay() { ShowChecksum(1); }

int TMemGroup::LoadProjectState(const ConfigState& options, const ConfigState& config, const FileIOParam& param,
                                int recordCount, const VariableRecord* records, int* parametersMatch,
                                const NandPropertyBlock* nand)
{
    for (int i = 0; i < static_cast<int>(std::size(OperationNumericEntries)); ++i) {
        const NumericEntry& e = OperationNumericEntries[i];
        if ((options.numberMask >> i & 1) && (options.numbers[i] < e.minimum || options.numbers[i] > e.maximum))
            return 0;
    }
    return TProgramableDevGroup::LoadProjectState(options, config, param, recordCount, records, parametersMatch, nand);
}

int TMemGroup::LoadBufferFromStream(std::FILE* stream)
{
    if (theMainBuffer == nullptr || stream == nullptr)
        return 0;
    // An image cut short is refused whole: the buffer keeps what it held.
    if (BytesLeftInFile(stream) < std::min(RangeNumber(4), theMainBuffer->size))
        return 0;
    FileIOParam param{};
    param.bufferSize = RangeNumber(4);
    FileIO io(param, *theMainBuffer, blankValue & 1, DataWidth());
    const int ok = io.LoadImage(stream, 0);
    CloseProgressMessage(); // the image's progress window goes with the load
    fileIO = nullptr;
    ShowChecksum(1);
    LogChecksum();
    return ok;
}

int TMemGroup::SaveBufferToStream(std::FILE* stream)
{
    if (theMainBuffer == nullptr || stream == nullptr)
        return 0;
    FileIOParam param{};
    param.bufferSize = RangeNumber(4);
    FileIO io(param, *theMainBuffer, blankValue & 1, DataWidth());
    const int ok = io.WriteBinary(stream, 0);
    // A failed write's reason (errno) is the caller's to report: the window work below
    // must not replace it.
    const int reason = errno;
    CloseProgressMessage();
    fileIO = nullptr;
    const GroupSheets& sheets = CurrentGroupSheets();
    if (sheets.deviceViewChanged)
        sheets.deviceViewChanged(1);
    errno = reason;
    return ok;
}
