#include "tools/writer_util.h"

#include "core/messages.h"

#include <cstdarg>
#include <cstdio>

int WriterRefuse(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "refused: %s\n", text);
    LogText(LOG_Error, text);
    return 0;
}
