// The running program with a sample device chosen from the library, the project dialogs
// answered by the test, and helpers to look at and patch project files.
#pragma once
#include "app/dev_view.h"
#include "app/project_dialogs.h"
#include "app/project_format.h"
#include "devlib/catalogue.h"
#include "devlib/device_lookup.h"
#include "devlib/kernel.h"
#include "devlib/le_bytes.h"
#include "engine/groups/mem_group.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"
#include "tests/app/wiring_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace projecttest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A path that cannot be opened gives an empty vector, because the iterator on a failed stream
// equals the end iterator at once. A missing file and an empty one therefore look the same to the
// caller.
inline Bytes FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutFile(const fs::path& path, const Bytes& bytes)
{
    // Truncation matters when a patched project is shorter than the file it replaces; otherwise
    // the old tail would stay behind the new bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What a project load may change, to show that a refused one changed nothing.
struct RunSnapshot {
    // Compared as a pointer, not by what the group holds.
    TProgramableDevGroup* group = nullptr;
    DeviceSelection selection{};
    int32_t targetCount = 0, currentCount = 0, failureCount = 0, configSetMapped = 0, insertionTimerSwitch = 0;
    uint64_t startAddress = 0;
    uint8_t firstByte = 0;

    bool operator==(const RunSnapshot& o) const
    {
        // Compares the whole structure byte by byte, so a change behind the terminator of a name
        // counts as a change too.
        return group == o.group && std::memcmp(&selection, &o.selection, sizeof selection) == 0
               && targetCount == o.targetCount && currentCount == o.currentCount && failureCount == o.failureCount
               && configSetMapped == o.configSetMapped && insertionTimerSwitch == o.insertionTimerSwitch
               && startAddress == o.startAddress && firstByte == o.firstByte;
    }
};

class Projects : public Wiring {
protected:
    void SetUp() override
    {
        Wiring::SetUp();
        // A skip or a fatal failure in the base only returns from the base's SetUp, so it has to
        // be asked for here before the run is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Goes before the start, so that the run finds no .dat file left by an earlier one.
        RemoveStateFiles();
        ASSERT_EQ(StartWithProgrammer(), 1);
        // An empty `chosen` plays the cancelled dialog: the request is still recorded, but `path`
        // stays as it was and 0 is returned. The members are read at the time of the call, so a
        // test may set them right up to its command.
        ProjectDialogs().choosePath = [this](const FileChoice& choice, std::string& path) {
            choices.push_back(choice);
            if (chosen.empty())
                return 0;
            path = chosen;
            return 1;
        };
        // The two texts come in as the dialog's proposals and go out as the user's entries, so the
        // proposals are kept before they are overwritten.
        ProjectDialogs().describe = [this](const std::string&, std::string& description, std::string& author) {
            offered = {description, author};
            if (!describeOk)
                return 0;
            description = newDescription;
            author = newAuthor;
            return 1;
        };
        Choose("Sample Flash Co", "SIM25F020");
        // The command reports nothing back, so the group is the proof that the choice worked. A
        // group of another kind fails here as well.
        ASSERT_NE(Group(), nullptr) << rec.AllText();
    }
    void TearDown() override
    {
        RemoveStateFiles();
        Wiring::TearDown();
    }
    static void RemoveStateFiles()
    {
        // The folder itself must exist, since this form of the iterator throws. The match is on
        // the last extension: a name like x.dat.Ab12Cd has the extension .Ab12Cd and stays.
        for (const fs::directory_entry& e : fs::directory_iterator(theSystemState.dataDir))
            if (e.path().extension() == ".dat")
                fs::remove(e.path());
    }

    // Device > Change with the device the library holds under these names.
    void Choose(const char* vendor, const char* device)
    {
        // Keeps the two pointers, not the texts, and stays installed after this function returns,
        // so the names must outlive it, as literals do.
        GroupCalls().selectDevice = [vendor, device](const char* path, DeviceSelection& chosen, QWidget*) {
            chosen = DeviceSelection{};
            std::snprintf(chosen.vendorName, sizeof chosen.vendorName, "%s", vendor);
            std::snprintf(chosen.deviceName, sizeof chosen.deviceName, "%s", device);
            TResourceFile library(new fpstream(path, 0));
            const int found = FindDeviceInLibrary(library, chosen);
            ResetVendorRegistry();
            return found;
        };
        app->OnCommand(ID_DEVICE_CHANGE);
    }

    // Null without a group and for a group that is no TMemGroup. RecordCount does not check for
    // that and needs a loaded memory group.
    TMemGroup* Group() const { return dynamic_cast<TMemGroup*>(theDeviceGroup); }
    int16_t RecordCount() const { return Group()->kernel->header.familyVariableCount; }
    uint8_t BufferByte(uint64_t at) const
    {
        uint8_t b = 0;
        theMainBuffer->Read(&b, at, 1);
        return b;
    }
    void SetBufferByte(uint64_t at, uint8_t value) { theMainBuffer->Write(&value, at, 1, 0); }

    RunSnapshot Snapshot() const
    {
        RunSnapshot s;
        s.group = theDeviceGroup;
        s.selection = app->deviceSelection;
        s.targetCount = theSystemState.targetCount;
        s.currentCount = theSystemState.currentCount;
        s.failureCount = theSystemState.failureCount;
        s.configSetMapped = theSystemState.configSetMapped;
        s.insertionTimerSwitch = theSystemState.insertionTimerSwitch;
        // A missing group or buffer is noted as 0, so a snapshot can also be taken with no device
        // loaded.
        s.startAddress = Group() ? Group()->RangeNumber(0) : 0;
        s.firstByte = theMainBuffer ? BufferByte(0) : 0;
        return s;
    }

    // A project of the current device written by the program.
    fs::path WriteProject(const char* name, const char* description = "Job", const char* author = "Eng")
    {
        const fs::path path = dir / name;
        // EXPECT, because ASSERT cannot be used in a function that returns a value; after a
        // failure the path is returned all the same.
        EXPECT_EQ(app->WriteProjectFile(path.string(), MakeProjectDescription(description, author)), 1)
            << rec.AllText();
        return path;
    }
    int Read(const fs::path& path)
    {
        ProjectDescription d{};
        return app->ReadProjectFile(path.string(), d);
    }
    // Count of lines from `from` on that hold the fragment.
    size_t LinesWith(size_t from, const std::string& fragment) const
    {
        size_t n = 0;
        // Adds 0 or 1 for a line, so a line that holds the fragment twice counts once.
        for (const std::string& line : LinesFrom(from))
            n += line.find(fragment) != std::string::npos;
        return n;
    }

    std::vector<FileChoice> choices;
    std::string chosen;
    bool describeOk = true;
    std::string newDescription = "Line 3 job", newAuthor = "QA";
    std::pair<std::string, std::string> offered;
};

} // namespace projecttest
