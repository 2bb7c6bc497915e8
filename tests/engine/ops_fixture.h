// A memory group of the sample library over the simulated programmer: the chip in the
// socket is the one a test checks, never the program's own read-back.
#pragma once
#include "buffer/buffer.h"
#include "buffer/file_utils.h"
#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/config_state.h"
#include "devlib/registration.h"
#include "engine/groups/device_loader.h"
#include "engine/groups/mem_group.h"
#include "engine/kernel_load.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/chips/spi_flash_chip.h"
#include "platform/sim/sim_programmer.h"
#include "platform/sound/speaker_ports.h"
#include "platform/sound/wave_player.h"
#include "sim_link.h"
#include "tests/support/message_recorder.h"
#include "tools/sample_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace enginetest {

// A progress sink that counts chunks and asks to stop after `abortAfter` of them.
class CountingProgress : public ProgressSink {
public:
    void ShowProgressMessage(const std::string& caption, uint16_t) override { captions.push_back(caption); }
    void SetProgressTotal(int64_t, int) override {}
    // Bytes are added before the abort check, so the chunk that triggers the abort is still
    // counted. With abortAfter = 3 the third call raises the request, and later chunks do not
    // raise it again because the count has moved past 3.
    void AdvanceProgress(int64_t n) override
    {
        advanced += n;
        if (++chunks == abortAfter)
            abort = 1;
    }
    int AbortRequested() override { return abort; }
    void RequestAbort() override { abort = 1; }
    // Closing withdraws the abort request but keeps captions, bytes and chunks, so a test can
    // inspect them after the operation.
    void CloseProgress() override { abort = 0; }
    std::vector<std::string> captions;
    int64_t advanced = 0;
    int chunks = 0;
    // The default -1 can never equal a count that starts at 1, so no abort is requested.
    int abortAfter = -1;
    int abort = 0;
};

// Records the wait cursor's calls while it lives.
class WaitCursorWatch : public qv::EventPump {
public:
    // Installs itself as the event pump, and the destructor leaves no pump at all instead of an
    // earlier one, so only one should live at a time.
    WaitCursorWatch() { qv::SetEventPump(this); }
    ~WaitCursorWatch() override { qv::SetEventPump(nullptr); }
    void ShowWaitCursor(bool shown) override { calls.push_back(shown); }
    std::vector<bool> calls;
};

// Member order matters here: the clock precedes its guard, the simulator precedes the link built
// on it, and the link precedes the reference to its tracer. Tests call Load first, since the
// option, range and memory helpers work on the group or chip it sets up.
class GroupOnSimulator : public ::testing::Test {
protected:
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scopedClock{clock};
    qv::sim::SimProgrammer sim;
    SimulatedLink simLink{sim};
    qv::bridge::TracingBridge& tracer = simLink.Tracer();
    qvtest::MessageRecorder rec;
    CountingProgress progress;
    qv::sound::RecordingWavePlayer sound;
    qv::sound::RecordingSpeakerPorts speaker;
    // The socket owns the chip; this and the typed pointers below only observe it and are renewed
    // by each Load.
    qv::sim::BusChip* seated = nullptr;
    qv::sim::SpiFlashChip* chip = nullptr; // the seated chip by its kind, null for the others
    qv::sim::MicrowireEepromChip* microwire = nullptr;
    qv::sim::I2cEepromChip* i2c = nullptr;
    TMemGroup* group = nullptr;

    void SetUp() override
    {
        RegisterDevlibStreamables();
        InstallEngineKernelHooks();
        SetProgressSink(&progress);
        qv::sound::SetWavePlayer(&sound);
        qv::sound::SetSpeakerPorts(&speaker);
        // These settings and flags are global and would otherwise carry over from an earlier test.
        theSystemState.massProductionMode = 0;
        theSystemState.statisticsEnabled = 0;
        operationAbort = 0;
        operationError = 0;
        TBuffer::SetDefaultSegmentSize(0x100000);
        const char* bin = std::getenv("QV_BINARY_DIR");
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(bin, nullptr);
        const std::filesystem::path library = std::filesystem::path(bin) / "library";
        SetProgramDirectory((library.string() + "/").c_str());
        ASSERT_TRUE(simLink.Open());
    }
    void TearDown() override
    {
        // The group goes first, while the sinks and ports it may use are still installed. Those
        // are members of this fixture, so the global pointers to them are cleared before the
        // members are destroyed.
        ReleaseDeviceGroup();
        SetProgressSink(nullptr);
        qv::sound::SetWavePlayer(nullptr);
        qv::sound::SetSpeakerPorts(nullptr);
        TBuffer::SetDefaultSegmentSize(0);
    }

    // Seats `device` (every cell `fill`) and loads its group as the sample library names
    // it; options cleared.
    void Load(const char* device, uint8_t fill = 0xFF, qv::sim::SimChipFaults faults = {})
    {
        // A failed ASSERT in this helper returns only from Load and not from the calling test,
        // which may then find `group` null or left from an earlier call.
        auto c = qv::sim::MakeSimChip(device, faults);
        ASSERT_NE(c, nullptr) << device;
        // The raw pointer is taken before ownership moves to the socket.
        seated = c.get();
        chip = dynamic_cast<qv::sim::SpiFlashChip*>(seated);
        microwire = dynamic_cast<qv::sim::MicrowireEepromChip*>(seated);
        i2c = dynamic_cast<qv::sim::I2cEepromChip*>(seated);
        sim.Socket().Seat(std::move(c));
        SampleDeviceEntry e;
        ASSERT_TRUE(FindSampleDevice(device, e)) << device;
        DeviceSelection sel{};
        std::snprintf(sel.vendorName, sizeof sel.vendorName, "%s", e.vendor);
        std::snprintf(sel.deviceName, sizeof sel.deviceName, "%s", device);
        sel.kernelKind = static_cast<uint16_t>(e.kernelKind);
        sel.definitionId = e.definitionId;
        sel.manufacturerCode = e.manufacturerCode;
        sel.deviceCode = e.deviceCode;
        // Must be set before Image() is called, because the kernel kind decides whether the extra
        // area belongs to the image; the i2c pointer is set earlier for the same reason.
        selection = sel;
        // Image() is used only for its size here. The fill is in place before the group loads, so
        // loading already sees the chip in its starting state.
        SetImage(std::vector<uint8_t>(Image().size(), fill));
        ASSERT_EQ(LoadDeviceGroup(selection), 1) << rec.AllText();
        group = dynamic_cast<TMemGroup*>(theDeviceGroup);
        ASSERT_NE(group, nullptr);
        // Set after the load, so that whatever the load left in these fields does not reach the
        // test.
        theSystemState.indicatorState = 0;
        theSystemState.demoMode = 0;
        SetOptions(0, 0, 0);
    }
    // General, Program and Erase option words and the verify choice (2: once).
    void SetOptions(uint32_t general, uint32_t program, uint32_t erase, uint16_t verify = 2)
    {
        // Writes straight into the group's own option block, so a group must be loaded. Each call
        // replaces all three words and the verify choice.
        ConfigState* o = group->OperationOptions();
        o->optionChecked[0] = general;
        o->optionChecked[1] = program;
        o->optionChecked[2] = erase;
        o->choices[0] = verify;
    }
    void SetRange(uint64_t start, uint64_t end)
    {
        *group->RangeNumbers[0] = start;
        *group->RangeNumbers[1] = end;
    }
    void SetEraseRange(uint64_t start, uint64_t end)
    {
        *group->RangeNumbers[2] = start;
        *group->RangeNumbers[3] = end;
    }
    // A pattern with no 0xFF run, written to the buffer.
    std::vector<uint8_t> FillBuffer(uint64_t size)
    {
        std::vector<uint8_t> data(size);
        // A fixed seed gives the same bytes on each call, so a test can rebuild the expected data.
        uint32_t x = 0x12345678;
        for (auto& b : data) {
            x = x * 1103515245u + 12345u;
            // The remainder by 255 lies in 0 to 254, so no byte is ever 0xFF and a cell left
            // erased cannot pass for a programmed one.
            b = static_cast<uint8_t>((x >> 16) % 255);
        }
        theMainBuffer->Write(data.data(), 0, static_cast<uint32_t>(size));
        return data;
    }
    // The texts of the level-2 step lines, in order.
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> out;
        for (const auto& l : rec.lines)
            if (l.level == 2)
                out.push_back(l.text);
        return out;
    }
    // The seated chip's cells in buffer order: the array, then a security area or an
    // identification page.
    std::vector<uint8_t> Image() const
    {
        // Asks the socket and not the member of the same name, so the answer follows the chip that
        // is seated now. An empty socket gives an empty image.
        qv::sim::BusChip* seated = sim.Socket().Chip();
        const bool extra = selection.kernelKind == 300 || selection.kernelKind == 310 || i2c != nullptr;
        return seated != nullptr ? qv::sim::ChipImage(*seated, extra) : std::vector<uint8_t>{};
    }
    void SetImage(const std::vector<uint8_t>& image)
    {
        // Does nothing when the socket is empty.
        if (qv::sim::BusChip* seated = sim.Socket().Chip())
            qv::sim::SetChipImage(*seated, image, true);
    }
    // Compares the half-open range from `from` up to but not including `to`. `expected` points at
    // the byte for `from`, not at the start of an image. Only for devices where `chip` is not
    // null, with `to` inside its memory.
    bool Range(uint64_t from, uint64_t to, const uint8_t* expected) const
    {
        return std::memcmp(chip->Memory().data() + from, expected, to - from) == 0;
    }
    // Half-open like Range and under the same conditions; an empty range counts as true.
    bool AllBytes(uint64_t from, uint64_t to, uint8_t value) const
    {
        for (uint64_t i = from; i < to; ++i)
            if (chip->Memory()[i] != value)
                return false;
        return true;
    }

    // Zeroed until Load fills it; Image reads its kernel kind afterwards.
    DeviceSelection selection{};
};

} // namespace enginetest
