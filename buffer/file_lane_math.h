// Lane arithmetic shared by the binary load, the file image and its in-buffer form.
#pragma once
#include "buffer/buffer.h"
#include "buffer/file_io_param.h"

#include <cstdint>

// Buffer lane bytes the file image holds: those of [toBufferAddress, + bufferSize) inside
// the buffer.
uint64_t ImageLaneGroups(const TBuffer& buffer, const FileIOParam& param);
// Buffer bytes a load of `avail` file bytes covers from toBufferAddress through the file
// lane and the buffer lane, at most bufferSize.
uint64_t ImageLoadSpan(uint64_t avail, LaneShape file, LaneShape lane, uint64_t bufferSize);
// Logs that toBufferAddress + span passes the largest buffer size.
void ReportSpanLimit(uint64_t to, uint64_t span);
// Logs (level 3) how many bytes of a binary file lay beyond the buffer and were not loaded.
void ReportLeftOut(uint64_t bytes);
