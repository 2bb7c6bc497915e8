// Device groups without a data file for the shell's tests: the family's capability word
// is the test's, and the operations the shell reaches are handed to the test.
#pragma once
#include "app/commands.h"
#include "devlib/kernel.h"
#include "engine/groups/device_group.h"

#include <functional>

// Gives the group a kernel holding only a header with the family capability word `flags`.
inline void SetFamilyCapabilities(TProgramableDevGroup& group, uint32_t flags)
{
    if (!group.kernel)
        group.kernel = new TKernel();
    group.kernel->header.setup.capabilityFlags = flags;
}

// Each device command's operation calls `command` with the command's id (1 without it);
// LoadFile calls `loadFile` (0 without it); the release sets `*released`.
class TFakeGroup : public TProgramableDevGroup {
public:
    explicit TFakeGroup(DeviceSelection& selection) : TProgramableDevGroup(selection, nullptr) {}
    int GetBlockInformation() override { return Command(ID_DEVICE_BLOCK_INFO); }
    int Read() override { return Command(ID_DEVICE_READ); }
    int BlankCheck() override { return Command(ID_DEVICE_BLANK_CHECK); }
    int Program() override { return Command(ID_DEVICE_PROGRAM); }
    int Verify() override { return Command(ID_DEVICE_VERIFY); }
    int Erase() override { return Command(ID_DEVICE_ERASE); }
    int Protect() override { return Command(ID_DEVICE_PROTECT); }
    int FunctionTest() override { return Command(ID_DEVICE_FUNCTION_TEST); }
    int RunMassProduction(int) override { return Command(ID_DEVICE_MASS_PRODUCTION); }
    int LoadFile(int fromList, char* path) override { return loadFile ? loadFile(fromList, path) : 0; }
    void ReleaseDevice() override
    {
        if (released)
            *released = true;
        TProgramableDevGroup::ReleaseDevice();
    }

    std::function<int(uint16_t id)> command;
    std::function<int(int fromList, char* path)> loadFile;
    bool* released = nullptr;

private:
    int Command(uint16_t id) { return command ? command(id) : 1; }
};
