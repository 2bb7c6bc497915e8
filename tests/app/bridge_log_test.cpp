// The machine search logs what the bridge layer found: the bridge it opened, or why it
// could not open one, before the result line.
#include "app/app_texts.h"
#include "app/main_frame.h"
#include "app/msg_log.h"
#include "platform/bridge/mpsse_bridge.h"
#include "platform/bridge/notices.h"
#include "platform/bridge/transport.h"
#include "platform/sim/sim_bridge.h"
#include "platform/sim/sim_programmer.h"
#include "tests/app/app_run_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qv::bridge;

// A bridge on USB that the user may not open, as libftdi1 meets one without the udev rule.
class DeniedHost final : public TransportHost {
public:
    // Offers a single channel and reports success, so the search always gets as far as trying to
    // open it.
    BridgeStatus List(std::vector<BridgeChannel>& out) override
    {
        out.push_back({"Dual RS232-HS A", 0x01200000, "A", kTypeFT2232H, "USB bus 1 port 2 (/dev/bus/usb/001/005)"});
        return kStatusOk;
    }
    // Posts its reason as a level 4 notice, then fails without touching the transport argument.
    // The second case below expects this text, built from the name and place that List gave, in
    // the log.
    BridgeStatus Open(const BridgeChannel& channel, std::unique_ptr<Transport>&) override
    {
        PostNotice(4, "USB bridge \"" + channel.name + "\" at " + channel.where
                          + " cannot be opened: permission denied. Install the udev rule ...");
        return kStatusDeviceNotOpened;
    }
    uint32_t DriverVersion() const override { return 0; }
    std::string Description() const override { return "a host that refuses"; }
};

class BridgeLog : public AppRunTest {
protected:
    // Runs after each test, also when a fatal assertion has left the loop before its own EndRun
    // and ResetRunState. After a full pass both run twice in a row, so they must bear a repeated
    // call.
    void TearDown() override
    {
        EndRun();
        ResetRunState();
    }
    // Puts the level in front of the text, so one string comparison checks both: a level 4 line
    // reads "4 USB bridge ...".
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const CMsgLine& l : app->MainFrame()->LogPane()->Book().Lines())
            out.push_back(std::to_string(l.level) + " " + l.text);
        return out;
    }
};

TEST_F(BridgeLog, TheSearchNamesTheBridgeOrWhyItCouldNotBeOpened)
{
    qv::sim::SimProgrammer sim;
    // The log shows the first two bytes as letters and the other five as lowercase hex digits,
    // giving "AB01020304ef" in the first case.
    sim.Controller().SetSerial({'A', 'B', 0x01, 0x02, 0x03, 0x04, 0xEF});
    auto simulated = qv::sim::MakeMpsseBridge(sim);
    MpsseBridge denied(std::make_unique<DeniedHost>());
    struct Case {
        const char* what;
        BridgeLibrary& bridge;
        int demoMode;
        std::vector<std::string> tail; // the last log lines
    };
    const Case cases[] = {
        {"the simulator beneath the driver",
         *simulated,
         0,
         {"1 USB bridge: FT2232H \"Quorvex-R720 A\" channel A at the simulated socket, through the simulated "
          "programmer",
          "1 Found " + ProductNameText() + " - AB01020304ef"}},
        {"a bridge the user may not open",
         denied,
         1,
         {"4 USB bridge \"Dual RS232-HS A\" at USB bus 1 port 2 (/dev/bus/usb/001/005) cannot be opened: "
          "permission denied. Install the udev rule ...",
          "4 " + ProductNameText() + " not found! System force to Demo mode!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TakeNotices();
        bridgeGuard.reset(); // the next guard's bridge stays in use
        // Start returns 1 in both cases: a bridge that cannot be opened does not stop the program,
        // it only puts it into demo mode.
        ASSERT_EQ(Start(c.bridge), 1);
        EXPECT_EQ(theSystemState.demoMode, c.demoMode);
        const std::vector<std::string> lines = Lines();
        // Must stay fatal: with fewer lines than the tail, the subtraction below would give an
        // iterator before the start of the vector.
        ASSERT_GE(lines.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.tail.size()), lines.end()), c.tail);
        EndRun();
        ResetRunState();
    }
}

} // namespace
