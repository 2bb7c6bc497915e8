// The 25-series kernel functions run against the simulated programmer with a 25-series
// flash in its socket.
#include "engine/rcode_interpreter.h"
#include "family_loader.h"
#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/sim_programmer.h"
#include "sim_link.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace qv::sim;

namespace {

class Spi25OnSimulator : public ::testing::Test {
protected:
    qv::VirtualClock clock;
    qv::ScopedClock scopedClock{clock};
    SimProgrammer sim;
    enginetest::SimulatedLink simLink{sim};
    CSPI25XX& link = simLink.link;
    qvtest::MessageRecorder rec;
    qvbc::BuiltFamily family = qvbc::BuildSpi25Family();
    std::unique_ptr<enginetest::Tables> k;
    SpiFlashChip* chip = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(simLink.Open());
        auto c = MakeDefaultSpiFlash();
        chip = c.get();
        std::fill(chip->Memory().begin(), chip->Memory().end(), 0x00);
        sim.Socket().Seat(std::move(c));
        k.reset(enginetest::LoadFamily(family));
    }
    void TearDown() override { k.reset(); }
    int Run(const char* name) { return RunKernelFunction(k->t, static_cast<int16_t>(enginetest::FunctionNumber(family, name))); }
    uint8_t* Buf(const std::string& name)
    {
        for (const auto& [n, value] : family.names.DefinedNames())
            if (n == name)
                return k->Var(value);
        return nullptr;
    }
    uint8_t Result() { return Buf("_BUF_DataIn")[0]; }
    bool Erased() const
    {
        return std::all_of(chip->Memory().begin(), chip->Memory().end(), [](uint8_t b) { return b == 0xFF; });
    }
};

TEST_F(Spi25OnSimulator, PowerOnAndOff)
{
    ASSERT_EQ(Run("_FUN_POWERON"), 1) << rec.AllText();
    EXPECT_TRUE(sim.Socket().Powered());
    EXPECT_TRUE(sim.Controller().Switches().supply);
    EXPECT_TRUE(sim.Controller().Switches().ground);
    EXPECT_EQ(link.m_nChipSelect, 0u); // CS# is on P02
    EXPECT_EQ(Result(), 0x0F);
    ASSERT_EQ(Run("_FUN_POWEROFF"), 1) << rec.AllText();
    EXPECT_FALSE(sim.Socket().Powered());
}

TEST_F(Spi25OnSimulator, DevInitSetsOpcodesFromTheMode)
{
    Buf("_BUF_Mode")[0] = 2;
    ASSERT_EQ(Run("_FUN_DEVINIT"), 1);
    EXPECT_EQ(Buf("_BUF_OpCode")[0], 0x02);
    EXPECT_EQ(Buf("_BUF_SpiAddrCnt")[0], 3);
    EXPECT_EQ(Buf("_BUF_SpiWREN")[0], 0x06);
    Buf("_BUF_Mode")[0] = 7;
    Buf("_BUF_ChipSize")[3] = 0x02; // 32 MiB
    ASSERT_EQ(Run("_FUN_DEVINIT"), 1);
    EXPECT_EQ(Buf("_BUF_OpCode")[0], 0x20);
    EXPECT_EQ(Buf("_BUF_SpiAddrCnt")[0], 4);
}

TEST_F(Spi25OnSimulator, EraseProtectAndReadConfiguration)
{
    ASSERT_EQ(Run("_FUN_POWERON"), 1);
    ASSERT_EQ(Run("_FUN_DEVINIT"), 1);
    ASSERT_EQ(Run("_FUN_DEVRESET"), 1);

    Buf("_BUF_Address")[1] = 0x10; // sector at 0x1000
    ASSERT_EQ(Run("_FUN_ERASE"), 1) << rec.AllText();
    EXPECT_EQ(Result(), 0x0F);
    EXPECT_EQ(chip->Memory()[0x1000], 0xFF);
    EXPECT_EQ(chip->Memory()[0x1FFF], 0xFF);
    EXPECT_EQ(chip->Memory()[0x2000], 0x00);

    ASSERT_EQ(Run("_FUN_CHIPERASE"), 1) << rec.AllText();
    EXPECT_EQ(Result(), 0x0F);
    EXPECT_TRUE(Erased());

    ASSERT_EQ(Run("_FUN_PROTECT"), 1) << rec.AllText();
    EXPECT_EQ(Result(), 0x0F);
    EXPECT_EQ(chip->Status() & SpiFlashChip::kStatusBpMask, SpiFlashChip::kStatusBpMask);
    for (uint8_t item = 0; item < 4; ++item) {
        Buf("_BUF_Address")[0] = item;
        Buf("_BUF_Address")[1] = 0;
        ASSERT_EQ(Run("_FUN_READCFG"), 1);
        EXPECT_EQ(Result(), item < 3 ? 1 : 0) << int(item);
    }
    ASSERT_EQ(Run("_FUN_UNPROTECT"), 1) << rec.AllText();
    EXPECT_EQ(Result(), 0x0F);
    EXPECT_EQ(chip->Status() & SpiFlashChip::kStatusBpMask, 0);
}

TEST_F(Spi25OnSimulator, StuckBusyTimesOutAndReportsFailure)
{
    ASSERT_EQ(Run("_FUN_POWERON"), 1);
    ASSERT_EQ(Run("_FUN_DEVINIT"), 1);
    chip->Faults().neverReady = true;
    for (const auto& [n, value] : family.names.DefinedNames())
        if (n == "_VAR_PollLimit")
            k->t.familyVariables[value]->raw = 50;
    ASSERT_EQ(Run("_FUN_CHIPERASE"), 1) << rec.AllText();
    EXPECT_EQ(Result(), 0x00);
}

} // namespace
