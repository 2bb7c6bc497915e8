// Device groups loaded from copies of the built sample library's family files, in a
// folder of the test's own; the group and the folder go at the end.
#pragma once
#include "buffer/buffer.h"
#include "buffer/file_utils.h"
#include "devlib/registration.h"
#include "engine/groups/device_loader.h"
#include "engine/kernel_load.h"
#include "engine/rcode_interpreter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>

class LibraryCopyTest : public ::testing::Test {
protected:
    // Readies the loader and makes the folder `root` (named by `tag`); `library` is where
    // the built sample library lies.
    void SetUpLibraryCopy(const char* tag)
    {
        RegisterDevlibStreamables();
        InstallEngineKernelHooks();
        const char* bin = std::getenv("QV_BINARY_DIR");
        ASSERT_NE(bin, nullptr);
        library = std::filesystem::path(bin) / "library";
        root = std::filesystem::temp_directory_path() / (std::string(tag) + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        TBuffer::SetDefaultSegmentSize(0x10000);
    }
    void TearDown() override
    {
        ReleaseDeviceGroup();
        TBuffer::SetDefaultSegmentSize(0);
        std::filesystem::remove_all(root);
    }

    // Copies the library's files (names with their extension) into `to`.
    void CopyLibraryFiles(const std::filesystem::path& to, std::initializer_list<const char*> files)
    {
        for (const char* f : files)
            std::filesystem::copy_file(library / f, to / f, std::filesystem::copy_options::overwrite_existing);
    }
    static void UseDir(const std::filesystem::path& dir) { SetProgramDirectory((dir.string() + "/").c_str()); }

    std::filesystem::path library, root;
};
