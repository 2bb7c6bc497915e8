// The sample SPI flash family as the program sees it: written by the sample library
// writer with the 25-series kernel functions, loaded through the device records with the
// engine's load steps, and run on the simulated programmer.
#include "devlib/dev_records.h"
#include "devlib/kernel.h"
#include "devlib/name_records.h"
#include "devlib/registration.h"
#include "engine/kernel_load.h"
#include "engine/rcode_interpreter.h"
#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/sim_programmer.h"
#include "sim_link.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"
#include "tests/support/message_recorder.h"
#include "tools/sample_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace qv::sim;

namespace {

TEST(SampleSpiFamily, LoadsCompilesAndPowersTheChip)
{
    qvtest::MessageRecorder rec;
    qv::VirtualClock clock;
    qv::ScopedClock scopedClock{clock};
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_engine_sample_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(WriteSampleLibrary(dir.string()), 1);
    RegisterDevlibStreamables();
    InstallEngineKernelHooks();
    {
        TResourceFile file(new fpstream((dir / "GAA____.rez").c_str(), 0));
        std::unique_ptr<TKernel> kernel(file.GetAs<TKernel>("Kernel"));
        ASSERT_NE(kernel, nullptr);
        TDev* dev = file.GetAs<TDev>("D0");
        ASSERT_NE(dev, nullptr);
        kernel->HoldDevice(dev);
        ASSERT_EQ(dev->LoadLinkedFrom(file, *kernel), 1) << rec.AllText();
        kernel->HoldBufferVariableNames(file.GetAs<TBVarName>("BVarName"));
        TDNCol* names = file.GetAs<TDNCol>("DefineName");
        ASSERT_NE(names, nullptr);
        auto number = [&](const char* name) {
            const TDN* dn = names->Find(name);
            return dn != nullptr ? static_cast<int16_t>(dn->value) : int16_t(-1);
        };
        for (const auto& f : kernel->tables.functions)
            EXPECT_FALSE(f.program.empty());

        SimProgrammer sim;
        enginetest::SimulatedLink link(sim);
        ASSERT_TRUE(link.Open());
        sim.Socket().Seat(MakeDefaultSpiFlash());

        EXPECT_EQ(RunKernelFunction(number("_FUN_POWERON")), 1) << rec.AllText();
        EXPECT_TRUE(sim.Socket().Powered());
        EXPECT_EQ(RunKernelFunction(number("_FUN_DEVINIT")), 1);
        EXPECT_EQ(RunKernelFunction(number("_FUN_POWEROFF")), 1);
        EXPECT_FALSE(sim.Socket().Powered());
        DisposeObject(names);
        EXPECT_TRUE(rec.lines.empty() && rec.boxes.empty()) << rec.AllText();
    }
    std::filesystem::remove_all(dir);
}

} // namespace
