// The level that goes with every log line; it chooses how the line is drawn (there is no
// level filter).
#pragma once
#include <cstdint>

enum LogLevel : int16_t {
    LOG_Trace = 0,   // kernel trace lines, and the summary
    LOG_Info = 1,    // information: codes read, elapsed time, the user-break address
    LOG_Status = 2,  // progress and "%s completed !"
    LOG_Warning = 3, // "%s Aborted !" and refused commands
    LOG_Error = 4,   // errors and reports; any other value is drawn as one
};
