// The libftdi1 host, and the driver over it, on a stand-in for libftdi1 1.5 that checks
// libftdi's contract: the order of opening, failing and closing, what is listed, the
// write time-outs, and how failures are classed by the codes libftdi 1.5 returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <libusb.h>

#include "platform/bridge/ftdi_transport.h"
#include "platform/bridge/mpsse_bridge.h"
#include "platform/bridge/notices.h"
#include "platform/clock.h"
#include "tests/platform/ftdi_standin.h"

namespace {

using namespace qv::bridge;
using ftdistandin::Stand;

class FtdiHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Stand().Reset();
        Stand().devices = {{0x0700, 1, 5, {2}, "Dual RS232-HS"}};
        TakeNotices();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Stand().breaches.empty()) << Stand().breaches.front();
        Stand().Reset();
    }

    qv::VirtualClock clock{0, 1000};
    qv::ScopedClock scoped{clock};
    FtdiHost host;
};

// ftdi_free ends the libusb session the listed devices belong to: the list goes first.
TEST_F(FtdiHostTest, AnOpenThatFailsAfterTheDeviceWasOpenedFreesTheListFirst)
{
    const std::vector<std::string> steps = {"ftdi_read_data_set_chunksize", "ftdi_write_data_set_chunksize",
                                            "ftdi_tcioflush"};
    for (size_t failing = 0; failing < steps.size(); ++failing) {
        SCOPED_TRACE(steps[failing]);
        std::vector<BridgeChannel> found;
        ASSERT_EQ(host.List(found), 0u);
        ASSERT_EQ(found.size(), 2u);
        Stand().calls.clear();
        Stand().failures = {{steps[failing], -1}};
        std::unique_ptr<Transport> link;
        EXPECT_EQ(host.Open(found[0], link), kStatusDeviceNotOpened);
        EXPECT_FALSE(link);
        std::vector<std::string> expected = {"ftdi_new", "ftdi_set_interface A", "ftdi_usb_find_all",
                                             "ftdi_usb_open_dev", "ftdi_list_free"};
        expected.insert(expected.end(), steps.begin(), steps.begin() + failing + 1);
        expected.insert(expected.end(), {"ftdi_get_error_string", "ftdi_usb_close", "ftdi_free"});
        EXPECT_EQ(Stand().calls, expected);
        EXPECT_EQ(Stand().liveContexts, 0);
        const auto notices = TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, "USB bridge \"Dual RS232-HS A\" at USB bus 1 port 2 (/dev/bus/usb/001/005) "
                                   "cannot be opened: stand-in failure");
    }
}

TEST_F(FtdiHostTest, TheFT4232HIsNotListedAndTheLogSaysWhy)
{
    Stand().devices = {{0x0800, 1, 7, {3, 1}, "Quad RS232-HS"}, {0x0900, 2, 4, {1}, "Single RS232-HS"}};
    std::vector<BridgeChannel> found;
    ASSERT_EQ(host.List(found), 0u);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Single RS232-HS");
    EXPECT_EQ(found[0].type, kTypeFT232H);
    const auto notices = TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "USB bridge: FT4232H at USB bus 1 port 3.1 (/dev/bus/usb/001/007) not used: it "
                               "has no high byte for the programmer's controller lines");
    EXPECT_TRUE(Stand().Calls("ftdi_usb_get_strings").size() == 1u); // the FT4232H is not opened
    EXPECT_EQ(Stand().liveContexts, 0);
}

TEST_F(FtdiHostTest, FailuresAreClassedByWhatLibftdiReturns)
{
    std::vector<BridgeChannel> found;
    ASSERT_EQ(host.List(found), 0u);
    std::unique_ptr<Transport> link;
    ASSERT_EQ(host.Open(found[0], link), 0u);
    uint8_t byte = 0;
    struct Case {
        const char* call;
        int code;
        TransportResult result;
    };
    // Only a read passes libusb's code on; "USB device unavailable" is each call's own.
    const Case cases[] = {
        {"ftdi_write_data", -1, TransportResult::Failed}, // an unplugged bridge too
        {"ftdi_write_data", -666, TransportResult::Lost},
        {"ftdi_read_data", LIBUSB_ERROR_NO_DEVICE, TransportResult::Lost},
        {"ftdi_read_data", LIBUSB_ERROR_IO, TransportResult::Failed},
        {"ftdi_read_data", -666, TransportResult::Lost},
        {"ftdi_set_bitmode", -1, TransportResult::Failed},
        {"ftdi_set_bitmode", -2, TransportResult::Lost},
        {"ftdi_get_latency_timer", -1, TransportResult::Failed},
        {"ftdi_get_latency_timer", -2, TransportResult::Lost},
        {"ftdi_set_latency_timer", -2, TransportResult::Failed},
        {"ftdi_set_latency_timer", -3, TransportResult::Lost},
        {"ftdi_tcioflush", -2, TransportResult::Failed},
        {"ftdi_tcioflush", -3, TransportResult::Lost},
        {"ftdi_tcioflush", LIBUSB_ERROR_NO_DEVICE, TransportResult::Failed}, // -4: not a libusb code here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.code));
        Stand().failures = {{c.call, c.code}};
        const std::string call = c.call;
        TransportResult r = TransportResult::Ok;
        if (call == "ftdi_write_data")
            r = link->Write(&byte, 1, 1000);
        if (call == "ftdi_read_data")
            r = link->Read(&byte, 1, 1000);
        if (call == "ftdi_set_bitmode")
            r = link->SetBitMode(0, 2);
        if (call == "ftdi_get_latency_timer")
            r = link->GetLatency(&byte);
        if (call == "ftdi_set_latency_timer")
            r = link->SetLatency(16);
        if (call == "ftdi_tcioflush")
            r = link->Purge();
        EXPECT_EQ(r, c.result);
    }
}

// The driver over the host: at the fastest clock and at 10 kHz a 32 KiB frame's write
// may take the time its bits take, and closing releases the lines and the engine before
// the device is closed and the context freed.
TEST_F(FtdiHostTest, TheDriverWritesWithTimeOutsByItsClockAndClosesInOrder)
{
    const std::vector<uint8_t> stage(0x8000, 0xA5);
    const uint8_t program = 0x02;
    for (const auto& [divisor, bitMicros] : {std::pair<uint32_t, double>{0, 1.0 / 30}, {2999, 100.0}}) {
        SCOPED_TRACE(divisor);
        Stand().calls.clear();
        Stand().writeTimeouts.clear();
        MpsseBridge bridge{std::make_unique<FtdiHost>()};
        uint32_t count = 0, location = 0, type = 0;
        char name[100], channel[5];
        BridgeHandle h = 0;
        ASSERT_EQ(bridge.SPI_GetNumHiSpeedDevices(&count), 0u);
        ASSERT_EQ(bridge.SPI_GetHiSpeedDeviceNameLocIDChannel(0, name, 100, &location, channel, 5, &type), 0u);
        ASSERT_EQ(bridge.SPI_OpenHiSpeedDevice(name, location, channel, &h), 0u);
        Stand().replies = {0xFA, 0xAA};
        ASSERT_EQ(bridge.SPI_SetBitMode(h, 0, 2), 0u);
        ASSERT_EQ(bridge.SPI_InitDevice(h, divisor), 0u);
        ASSERT_EQ(bridge.SPI_WriteHiSpeedDevice(h, SpiStart{}, 1, 0, 8, &program, 1, 1, 8 * 0x8000, stage.data(),
                                                0x8000, {}, {}),
                  0u);
        const double frameMs = (8 + 8.0 * 0x8000) * bitMicros / 1000;
        EXPECT_GE(Stand().writeTimeouts.back(), std::max(5000.0, frameMs));
        ASSERT_EQ(bridge.SPI_Close(h), 0u);
        const std::vector<std::string> tail(Stand().calls.end() - 4, Stand().calls.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"ftdi_write_data 80 00 00 82 00 00", "ftdi_set_bitmode 0 0",
                                                  "ftdi_usb_close", "ftdi_free"}));
        EXPECT_EQ(Stand().liveContexts, 0);
        // A short write, and the control requests after a long one, keep libftdi's time-out.
        EXPECT_EQ(Stand().writeTimeouts.front(), FtdiHost::kUsbTimeoutMs);
        EXPECT_EQ(Stand().controlTimeouts.back(), FtdiHost::kUsbTimeoutMs);
    }
}

} // namespace
