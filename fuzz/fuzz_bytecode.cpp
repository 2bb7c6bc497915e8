// Byte-code rows and RCODE programs run against the simulated programmer with a 25-series
// flash seated, under tight run limits. The first byte chooses: bit 0 clear, the rest is a
// byte-code row compiled on the sample 25-series family's tables and run when it compiles;
// bit 0 set, the rest is an RCODE program (16-bit words) checked and run as it is.
#include "core/system_state.h"
#include "engine/bytecode_compiler.h"
#include "engine/rcode_interpreter.h"
#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/sim_programmer.h"
#include "tests/engine/family_loader.h"
#include "tests/engine/sim_link.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Bench {
    qv::VirtualClock clock;
    qv::ScopedClock scopedClock{clock};
    qv::sim::SimProgrammer sim;
    enginetest::SimulatedLink link{sim};
    qv::bc::BuiltFamily family = qv::bc::BuildSpi25Family();
    bool open = false;

    Bench()
    {
        open = link.Open();
        sim.Socket().Seat(qv::sim::MakeDefaultSpiFlash());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Bench* bench = new Bench;
    if (size < 1 || !bench->open || size > 8192)
        return 0;
    KernelRunLimits& limits = CurrentKernelRunLimits();
    const KernelRunLimits saved = limits;
    limits.maxInstructions = 20000;
    limits.maxMilliseconds = 2000;
    std::unique_ptr<enginetest::Tables> k(enginetest::LoadFamily(bench->family));
    if (data[0] & 1) {
        std::vector<uint16_t> words((size - 1) / 2);
        if (!words.empty())
            std::memcpy(words.data(), data + 1, words.size() * 2);
        ExecuteRcode(k->t, words.data(), words.size());
    } else {
        CompileResult r = TranslateByteCode(data + 1, static_cast<uint32_t>(size - 1), k->t);
        if (r.ok)
            ExecuteRcode(k->t, r.program.data(), r.program.size());
    }
    k.reset();
    limits = saved;
    return 0;
}
