/*
 * One table, in format code order, serves both directions: FormatFilter turns a code into a
 * chooser filter, and FormatForExtension turns a path's extension back into a code. New extensions
 * must be in lower case, because the path's extension is lowered before the exact comparison, and
 * the first format that lists one wins.
 */
#include "buffer/format_extensions.h"

#include <cctype>

namespace {

struct FormatNames {
    const char* name;
    const char* extensions[6]; // null ends
};

// By FileFormat code.
const FormatNames kNames[7] = {
    {"Binary image", {"bin", "rom", "img", nullptr}},
    {"HP64000ABS", {"abs", "x", nullptr}},
    {"Intel HEX", {"hex", "ihx", "ihex", nullptr}},
    {"MOS Technology", {"mos", nullptr}},
    {"Motorola S", {"s19", "s28", "s37", "srec", "mot", "s"}},
    {"Tektronix hex", {"tek", nullptr}},
    {"Straight hex", {"txt", nullptr}},
};

} // namespace

std::string FormatFilter(int format)
{
    if (format < 0 || format >= 7)
        return {};
    std::string text = std::string(kNames[format].name) + " (";
    const char* const* e = kNames[format].extensions;
    // Motorola S fills all six places and has no null, so the count must end the loop too.
    for (int i = 0; i < 6 && e[i]; ++i)
        text += (i ? " *." : "*.") + std::string(e[i]);
    return text + ")";
}

int FormatForExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name, as in "a.b/file".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return -1;
    std::string ext;
    for (size_t i = dot + 1; i < path.size(); ++i)
        ext.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(path[i]))));
    for (int format = 0; format < 7; ++format) {
        const char* const* e = kNames[format].extensions;
        for (int i = 0; i < 6 && e[i]; ++i)
            if (ext == e[i])
                return format;
    }
    return -1;
}
