// The 25-series kernel functions run against the simulated programmer with a 25-series
// flash in its socket.
#include "core/system_state.h"
#include "devlib/config_state.h"
#include "engine/rcode_interpreter.h"
#include "family_loader.h"
#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/sim_programmer.h"
#include "sim_link.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace qv::sim;

namespace {

// The configuration set of the sample 25-series parts: one "Status Register" group,
// items BP0, BP1, BP2, BP3, BP4, QE, CMP.
constexpr uint16_t kStatusRegisterSet = 10276;

class Spi25OnSimulator : public ::testing::Test {
protected:
    qv::VirtualClock clock;
    qv::ScopedClock scopedClock{clock};
    SimProgrammer sim;
    enginetest::SimulatedLink simLink{sim};
    CSPI25XX& link = simLink.link;
    qvtest::MessageRecorder rec;
    qv::bc::BuiltFamily family = qv::bc::BuildSpi25Family();
    std::unique_ptr<enginetest::Tables> k;
    SpiFlashChip* chip = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(simLink.Open());
        Seat(MakeDefaultSpiFlash());
        k.reset(enginetest::LoadFamily(family));
        theSystemState.configSetId = kStatusRegisterSet;
        theSystemState.configIsOptionSet = 0;
        SelectMappedConfiguration();
        ASSERT_NE(theConfigState, nullptr);
    }
    void TearDown() override
    {
        ClearMappedConfiguration();
        theSystemState.configSetId = 0;
        theSystemState.configIsOptionSet = 1;
        k.reset();
    }
    // Seats a chip with every byte programmed to 0x00.
    void Seat(std::unique_ptr<SpiFlashChip> c)
    {
        chip = c.get();
        std::fill(chip->Memory().begin(), chip->Memory().end(), 0x00);
        sim.Socket().Remove();
        sim.Socket().Seat(std::move(c));
    }
    int Run(const char* name)
    {
        return RunKernelFunction(k->t, static_cast<int16_t>(enginetest::FunctionNumber(family, name)));
    }
    int Defined(const std::string& name)
    {
        for (const auto& [n, value] : family.names.DefinedNames())
            if (n == name)
                return value;
        return -1;
    }
    uint8_t* Buf(const std::string& name) { return k->Var(Defined(name)); }
    TFamVar& Var(const std::string& name) { return *k->t.familyVariables[Defined(name)]; }
    void SetWord(const char* name, uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            Buf(name)[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    uint8_t Result() { return Buf("_BUF_DataIn")[0]; }
    uint8_t BpBits() const { return chip->Status() & SpiFlashChip::kStatusBpMask; }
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

// Each step starts with DEVINIT, so the supply follows "_VAR_VCC" from step to step (the
// verify passes below and above the nominal level) without passing through 0 V.
TEST_F(Spi25OnSimulator, DevInitSetsTheSupplyToVcc)
{
    ASSERT_EQ(Run("_FUN_POWERON"), 1) << rec.AllText();
    uint32_t previous = 0;
    for (int32_t mv : {3135, 3300, 3465, 2970, 3630}) {
        SCOPED_TRACE(mv);
        Var("_VAR_VCC").raw = mv;
        ASSERT_EQ(Run("_FUN_DEVINIT"), 1) << rec.AllText();
        const auto supply = static_cast<int32_t>(sim.Controller().SupplyVolts() * 1000.0f + 0.5f);
        EXPECT_LT(std::abs(supply - mv), 60) << supply; // within a DAC step or so
        ASSERT_FALSE(sim.Controller().RampHistory().empty());
        EXPECT_EQ(sim.Controller().RampHistory().back().from, sim.Controller().RampHistory().back().to);
        EXPECT_NE(static_cast<uint32_t>(supply), previous);
        previous = static_cast<uint32_t>(supply);
    }
    EXPECT_TRUE(sim.Socket().Powered());
}

// Above 16 MiB DEVINIT switches the chip to four address bytes, and the sector erase
// then reaches the upper half; a 16 MiB part stays in three-byte mode.
TEST_F(Spi25OnSimulator, DevInitSelectsTheAddressWidthOfTheChip)
{
    const struct {
        const char* name;
        uint64_t bytes;
        uint8_t addressBytes;
    } parts[] = {{"SIM25F128", 16u << 20, 3}, {"SIM25F256", 32u << 20, 4}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.name);
        std::unique_ptr<BusChip> c = MakeSimChip(p.name);
        ASSERT_NE(dynamic_cast<SpiFlashChip*>(c.get()), nullptr);
        Seat(std::unique_ptr<SpiFlashChip>(static_cast<SpiFlashChip*>(c.release())));
        ASSERT_EQ(chip->Memory().size(), p.bytes);
        ASSERT_EQ(Run("_FUN_POWERON"), 1) << rec.AllText();
        EXPECT_EQ(chip->AddressBytes(), 3); // powered up in three-byte mode
        SetWord("_BUF_ChipSize", p.bytes);
        Buf("_BUF_Mode")[0] = 7;
        ASSERT_EQ(Run("_FUN_DEVINIT"), 1) << rec.AllText();
        EXPECT_EQ(Buf("_BUF_SpiAddrCnt")[0], p.addressBytes);
        EXPECT_EQ(chip->AddressBytes(), p.addressBytes);

        const uint64_t sector = p.bytes - 0x1000; // the last one
        SetWord("_BUF_Address", sector);
        ASSERT_EQ(Run("_FUN_ERASE"), 1) << rec.AllText();
        EXPECT_EQ(Result(), 0x0F);
        EXPECT_EQ(chip->Memory()[sector], 0xFF);
        EXPECT_EQ(chip->Memory()[p.bytes - 1], 0xFF);
        EXPECT_EQ(chip->Memory()[sector - 1], 0x00);
        EXPECT_EQ(chip->Memory()[sector & 0xFFFFFF], p.bytes > (16u << 20) ? 0x00 : 0xFF); // no wrap
        ASSERT_EQ(Run("_FUN_POWEROFF"), 1);
    }
}

// PROTECT writes the checked BP0..BP2 items (the chip has no BP3, BP4, QE or CMP in its
// status register) and the configuration functions compare against the chip.
TEST_F(Spi25OnSimulator, ProtectionFollowsTheConfiguration)
{
    ASSERT_EQ(Run("_FUN_POWERON"), 1);
    ASSERT_EQ(Run("_FUN_DEVINIT"), 1);
    EXPECT_EQ(theConfigState->optionChecked[0], 0x20u); // the set's default: QE only
    const struct {
        uint32_t checked;
        uint8_t bp;
    } cases[] = {{0x20, 0x00}, {0x21, 0x04}, {0x25, 0x14}, {0x07, 0x1C}, {0x0A, 0x08}, {0x7F, 0x1C}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checked);
        theConfigState->optionChecked[0] = c.checked;
        ASSERT_EQ(Run("_FUN_PROTECT"), 1) << rec.AllText();
        EXPECT_EQ(Result(), 0x0F);
        EXPECT_EQ(BpBits(), c.bp);
        ASSERT_EQ(Run("_FUN_VERIFYCFG"), 1);
        EXPECT_EQ(Result(), 0x0F);
        ASSERT_EQ(Run("_FUN_BLKCHKCFG"), 1);
        EXPECT_EQ(Result(), c.bp == 0 ? 0x0F : 0x00);
        // Reading takes the chip's BP bits and keeps the items it does not have.
        theConfigState->optionChecked[0] = 0x78;
        ASSERT_EQ(Run("_FUN_READCFG"), 1);
        EXPECT_EQ(theConfigState->optionChecked[0], 0x78u | (c.bp >> 2));
    }
    ASSERT_EQ(Run("_FUN_UNPROTECT"), 1) << rec.AllText();
    EXPECT_EQ(Result(), 0x0F);
    EXPECT_EQ(BpBits(), 0);
    theConfigState->optionChecked[0] = 0x07;
    ASSERT_EQ(Run("_FUN_VERIFYCFG"), 1);
    EXPECT_EQ(Result(), 0x00);
}

// A status register that does not take the write (SRWD set, WP# low) fails PROTECT.
TEST_F(Spi25OnSimulator, ProtectChecksTheBitsBack)
{
    ASSERT_EQ(Run("_FUN_POWERON"), 1);
    ASSERT_EQ(Run("_FUN_DEVINIT"), 1);
    chip->Select();
    chip->Exchange(0x06);
    chip->Deselect();
    chip->Select();
    chip->Exchange(0x01);
    chip->Exchange(SpiFlashChip::kStatusSrwd);
    chip->Deselect();
    clock.Advance(100'000);
    chip->SetWriteProtectPin(true);
    theConfigState->optionChecked[0] = 0x07;
    ASSERT_EQ(Run("_FUN_PROTECT"), 1) << rec.AllText();
    EXPECT_EQ(Result(), 0x00);
    EXPECT_EQ(BpBits(), 0);
}

TEST_F(Spi25OnSimulator, SectorEraseClearsOneSector)
{
    ASSERT_EQ(Run("_FUN_POWERON"), 1);
    ASSERT_EQ(Run("_FUN_DEVINIT"), 1);
    SetWord("_BUF_Address", 0x1000);
    ASSERT_EQ(Run("_FUN_ERASE"), 1) << rec.AllText();
    EXPECT_EQ(Result(), 0x0F);
    EXPECT_EQ(chip->Memory()[0x0FFF], 0x00);
    EXPECT_EQ(chip->Memory()[0x1000], 0xFF);
    EXPECT_EQ(chip->Memory()[0x1FFF], 0xFF);
    EXPECT_EQ(chip->Memory()[0x2000], 0x00);
}

// A chip that never gets ready: every function that waits gives up after the family's
// own poll limit (not lowered here) and reports every module failed.
TEST_F(Spi25OnSimulator, StuckBusyTimesOutAndReportsFailure)
{
    ASSERT_EQ(Run("_FUN_POWERON"), 1);
    ASSERT_EQ(Run("_FUN_DEVINIT"), 1);
    ASSERT_EQ(Var("_VAR_PollLimit").value, qv::bc::kSpi25PollLimit);
    for (const char* name : {"_FUN_ERASE", "_FUN_PROTECT", "_FUN_UNPROTECT"}) {
        SCOPED_TRACE(name);
        Seat(MakeDefaultSpiFlash());
        ASSERT_EQ(Run("_FUN_POWERON"), 1);
        chip->Faults().neverReady = true;
        const uint64_t start = clock.PeekMicros();
        ASSERT_EQ(Run(name), 1) << rec.AllText();
        const uint64_t elapsed = clock.PeekMicros() - start;
        EXPECT_EQ(Result(), 0x00);
        EXPECT_TRUE(chip->Busy());
        EXPECT_GE(elapsed, uint64_t(qv::bc::kSpi25PollLimit) * 1000); // one poll a millisecond
        EXPECT_LE(elapsed, uint64_t(10'000'000)) << elapsed;          // and the status reads
    }
}

} // namespace
