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
        // The memory group's names: a function only where the family has work to do. The
        // range workers move the data and the ID check reads the ID itself; an UNLOCK or
        // PREUNPROTECT that did nothing would still be run once per sector.
        const struct {
            const char* name;
            bool function;
        } bound[] = {
            {"_FUN_POWERON", true},       {"_FUN_POWEROFF", true}, {"_FUN_DEVINIT", true},
            {"_FUN_DEVRESET", true},      {"_FUN_ERASE", true},    {"_FUN_PROTECT", true},
            {"_FUN_UNPROTECT", true},     {"_FUN_READCFG", true},  {"_FUN_VERIFYCFG", true},
            {"_FUN_BLKCHKCFG", true},     {"_FUN_GETID", false},   {"_FUN_READ", false},
            {"_FUN_BLKCHK", false},       {"_FUN_PROG", false},    {"_FUN_VERIFY", false},
            {"_FUN_PREUNPROTECT", false}, {"_FUN_UNLOCK", false},  {"_FUN_DNLDPROGVER", false},
            {"_FUN_DNLDPREERASE", false},
        };
        for (const auto& b : bound) {
            ASSERT_NE(names->Find(b.name), nullptr) << b.name; // the group looks every one up
            const int16_t n = number(b.name);
            const bool exists = n >= 0 && n < static_cast<int>(kernel->tables.functions.size())
                                && !kernel->tables.functions[n].program.empty();
            EXPECT_EQ(exists, b.function) << b.name;
        }
        EXPECT_EQ(names->Find("_FUN_CHIPERASE"), nullptr);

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
