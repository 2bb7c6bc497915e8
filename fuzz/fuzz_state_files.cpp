// The program's state files and the device selection's state file, read from the bytes.
#include "app/state_files.h"
#include "core/system_state.h"
#include "fuzz/fuzz_input.h"
#include "ui/sel_dev_dialog_state.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = qv::fuzz::WriteScratch(data, size);
    if (path.empty())
        return 0;
    SystemState state;
    ReadFolderFile(path, state);
    int32_t enable = 0;
    ReadLastStateFile(path, enable);
    RecentList files, projects;
    if (ReadRecentFile(path, files, projects)) {
        AddRecentPath(files, "x");
        PromoteRecentEntry(projects, 3);
    }
    SelDevState sel;
    DecodeSelDevState(std::vector<uint8_t>(data, data + size), sel);
    return 0;
}
