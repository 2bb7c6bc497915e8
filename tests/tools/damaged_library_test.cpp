// The sample library files cut short and with damaged bytes: every resource read and every
// device load fails cleanly or succeeds, never overruns (run it under the sanitizers).
#include "devlib/catalogue.h"
#include "devlib/config_state.h"
#include "devlib/dev_records.h"
#include "devlib/kernel.h"
#include "devlib/registration.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"
#include "tests/support/message_recorder.h"
#include "tools/sample_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Loads D0 of a family data file into its kernel, when the file has both.
void LoadFirstDevice(TResourceFile& file)
{
    TKernel* kernel = file.GetAs<TKernel>("Kernel");
    if (!kernel)
        return;
    if (TDev* dev = file.GetAs<TDev>("D0")) {
        kernel->HoldDevice(dev);
        dev->LoadLinkedFrom(file, *kernel);
    }
    DisposeObject(kernel);
    ClearMappedConfiguration();
}

// Reads the keys from the damaged bytes (a vendor list also filters its vendors), then
// loads the first device when asked.
void ReadKeys(const std::vector<uint8_t>& bytes, const std::vector<std::string>& keys, bool load = true)
{
    TResourceFile file(new mempstream(bytes));
    SetCurrentDeviceLibrary(&file);
    for (const std::string& key : keys) {
        TStreamable* object = file.Get(key.c_str());
        if (auto* vendors = dynamic_cast<TVendorCollection*>(object)) {
            SetDeviceSearchText("");
            for (int v = 0; v < vendors->GetCount(); ++v)
                vendors->Vendor(v)->FilterDevices();
        }
        DisposeStreamable(object);
    }
    ResetVendorRegistry();
    SetCurrentDeviceLibrary(nullptr);
    if (load)
        LoadFirstDevice(file);
}

// The records that loading D0 of a sample family reads.
bool ReadByTheLoad(const std::string& key)
{
    return key == "Kernel" || key == "D0" || key == "P0" || key == "M0" || key[0] == 'W';
}

TEST(DamagedSampleFiles, FailCleanly)
{
    qvtest::MessageRecorder rec;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_damaged_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(WriteSampleLibrary(dir.string()), 1);
    RegisterDevlibStreamables();
    for (const char* name : {"devR720.rez", "GAA____.rez", "GAB____.rez"}) {
        const std::vector<uint8_t> intact = ReadFile(dir / name);
        ASSERT_GT(intact.size(), 100u) << name;
        std::vector<std::string> keys;
        std::vector<ResourceIndexEntry> entries;
        {
            TResourceFile file(new mempstream(intact));
            for (int i = 0; i < file.Index()->GetCount(); ++i) {
                const auto* entry = static_cast<ResourceIndexEntry*>(file.Index()->At(i));
                keys.push_back(entry->key);
                entries.push_back({entry->position, entry->size, nullptr});
            }
        }
        ASSERT_FALSE(keys.empty()) << name;
        // Cut short anywhere.
        const size_t stride = intact.size() / 100 + 1;
        for (size_t at = 0; at < intact.size(); at += stride) {
            ReadKeys(std::vector<uint8_t>(intact.begin(), intact.begin() + static_cast<std::ptrdiff_t>(at)), keys);
            rec.Clear();
        }
        // Every byte of each record's head (tag, class name, counts and lengths) damaged.
        for (size_t k = 0; k < keys.size(); ++k) {
            const size_t first = static_cast<size_t>(entries[k].position);
            const size_t end =
                std::min(intact.size(), first + std::min<size_t>(40, static_cast<size_t>(entries[k].size)));
            for (size_t at = first; at < end; ++at)
                for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x80)}) {
                    std::vector<uint8_t> damaged = intact;
                    damaged[at] = value;
                    ReadKeys(damaged, {keys[k]}, ReadByTheLoad(keys[k]));
                    rec.Clear();
                }
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
