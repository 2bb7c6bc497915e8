#include "devlib/record_util.h"

#include "core/messages.h"
#include "streams/pstream.h"

#include <cstdio>

std::string MakeRecordKey(char letter, uint16_t id)
{
    char text[16];
    int32_t value = static_cast<int16_t>(id);
    std::snprintf(text, sizeof text, "%c%x", letter, static_cast<unsigned>(value));
    return text;
}

void CopyRecordText(char* dst, size_t size, const char* text) { std::snprintf(dst, size, "%s", text ? text : ""); }

int RefuseRecord(ipstream& is, const char* className, const char* why)
{
    LogMessage(LOG_Error, "%s record refused: %s", className, why);
    is.Fail(why);
    return 0;
}
