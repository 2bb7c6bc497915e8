// Writes the sample device library, the family data files and the result sounds into the
// folder given.
#include "tools/result_sounds.h"
#include "tools/sample_library.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    if (!WriteSampleLibrary(argv[1])) {
        std::fprintf(stderr, "the sample library could not be written into %s\n", argv[1]);
        return 1;
    }
    if (!WriteResultSounds(argv[1])) {
        std::fprintf(stderr, "the result sounds could not be written into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
