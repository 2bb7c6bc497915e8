/*
 * Finds FTDI bridges on USB and moves raw bytes to and from one opened channel through libftdi1.
 * List and Open each create their own context and scan USB afresh, so a channel is matched between
 * them by its location number, not by a kept device pointer. Open passes its context to an
 * FtdiTransport, which sorts libftdi's result codes into Ok, Failed, Timeout or Lost.
 */
#include "platform/bridge/ftdi_transport.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <unistd.h>

#include <ftdi.h>
#include <libusb.h>

#include "platform/bridge/notices.h"

namespace qv::bridge {
namespace {

// Rows are keyed by the device release number from the USB descriptor. List and OpenListed both go
// through KindOf, so a chip without a row in kKinds is neither listed nor opened.
struct BridgeKind {
    uint16_t bcdDevice;
    uint32_t type;
    const char* typeName;
    int channels; // channels with a serial engine
};
constexpr BridgeKind kKinds[] = {
    {0x0700, kTypeFT2232H, "FT2232H", 2},
    {0x0900, kTypeFT232H, "FT232H", 1},
};
// The FT4232H's channels have no high byte: the controller's lines would be missing.
constexpr uint16_t kFT4232H = 0x0800;

// Gives 0 when the descriptor cannot be read. That matches neither kKinds nor kFT4232H, so List
// passes over such a device without a notice.
uint16_t BcdDevice(libusb_device* dev)
{
    libusb_device_descriptor d{};
    return libusb_get_device_descriptor(dev, &d) == 0 ? d.bcdDevice : 0;
}

const BridgeKind* KindOf(libusb_device* dev)
{
    const uint16_t bcd = BcdDevice(dev);
    for (const BridgeKind& k : kKinds)
        if (bcd == k.bcdDevice)
            return &k;
    return nullptr;
}

// OpenListed finds a channel again by this number, so it must come out the same on each scan. Bus
// 3 with port chain 1.4 gives 0x03000000 | 0x00100000 | 0x00040000 = 0x03140000. If the ports
// cannot be read, n is negative and only the bus bits are set.
uint32_t LocationOf(libusb_device* dev)
{
    // Seven entries hold the deepest port chain USB permits; libusb reports an overflow error if
    // the array is too small.
    uint8_t ports[7] = {};
    const int n = libusb_get_port_numbers(dev, ports, 7);
    uint32_t location = uint32_t(libusb_get_bus_number(dev)) << 24;
    for (int i = 0; i < n && i < 6; ++i)
        location |= uint32_t(ports[i] & 0x0F) << (20 - 4 * i);
    return location;
}

// The device address changes when the bridge is plugged in again, so the path holds for the
// present connection only. Bus 3, address 12 gives /dev/bus/usb/003/012.
std::string NodeOf(libusb_device* dev)
{
    char node[40];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(dev),
                  libusb_get_device_address(dev));
    return node;
}

std::string WhereOf(libusb_device* dev)
{
    uint8_t ports[7] = {};
    const int n = libusb_get_port_numbers(dev, ports, 7);
    std::string where = "USB bus " + std::to_string(libusb_get_bus_number(dev)) + " port ";
    for (int i = 0; i < n; ++i)
        where += (i ? "." : "") + std::to_string(ports[i]);
    return where + " (" + NodeOf(dev) + ")";
}

// errno is read only after access() has failed, so a stale value cannot count as a refusal. Other
// causes, such as a missing node, give false and leave the explanation to libftdi's own error
// text.
bool AccessDenied(libusb_device* dev) { return ::access(NodeOf(dev).c_str(), R_OK | W_OK) != 0 && errno == EACCES; }

// The FTDI devices on USB, freed with the object.
class DeviceList {
public:
    // Vendor and product 0, 0 make libftdi search for its built-in list of FTDI ids.
    explicit DeviceList(ftdi_context* ctx) { count_ = ftdi_usb_find_all(ctx, &list_, 0, 0); }
    // Also gives up the list's references to the libusb devices, so a device pointer taken from
    // the list must not be kept beyond it.
    ~DeviceList() { ftdi_list_free(&list_); }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    // An empty bus is Ok with a null begin(); only a negative count is an error.
    bool Ok() const { return count_ >= 0; }
    ftdi_device_list* begin() const { return list_; }

private:
    ftdi_device_list* list_ = nullptr;
    int count_ = 0;
};

// A libftdi context, freed (and closed) with the object.
struct Context {
    // ftdi_new() returns null on failure, so ctx has to be tested before use.
    Context() : ctx(ftdi_new()) {}
    ~Context()
    {
        if (ctx)
            ftdi_free(ctx);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ftdi_context* ctx;
};

// Which code of a libftdi 1.5 call says that the context has no device handle ("USB
// device unavailable").
enum class Call { Write, Read, BitMode, GetLatency, SetLatency, Flush };

constexpr int UnavailableCode(Call call)
{
    // The call must be known because the numbers overlap: -2 from a bit mode call means no device
    // handle, but from a flush it means that a purge failed.
    switch (call) {
    case Call::Write:
    case Call::Read: return -666;
    case Call::BitMode:
    case Call::GetLatency: return -2;
    case Call::SetLatency:
    case Call::Flush: return -3;
    }
    return 0;
}

class FtdiTransport final : public Transport {
public:
    explicit FtdiTransport(std::unique_ptr<Context> context) : context_(std::move(context)) {}
    // This body runs before context_ is destroyed, so the device is closed while its context still
    // exists.
    ~FtdiTransport() override { ftdi_usb_close(Ctx()); }

    TransportResult Write(const uint8_t* bytes, size_t count, uint32_t timeoutMs) override
    {
        // The bulk write waits while the engine clocks out what is ahead of the bytes.
        ftdi_context* ctx = Ctx();
        // The clamp only ever lengthens the standard timeout and keeps the value within libftdi's
        // int field: 200 ms becomes 5000, 12000 ms stays 12000.
        ctx->usb_write_timeout = static_cast<int>(std::clamp<uint32_t>(timeoutMs, FtdiHost::kUsbTimeoutMs, INT_MAX));
        const int n = ftdi_write_data(ctx, bytes, static_cast<int>(count));
        // Restored before the result is looked at, so a failed write does not leave the long
        // timeout to later calls.
        ctx->usb_write_timeout = FtdiHost::kUsbTimeoutMs;
        // A short write has no error code of its own, so it is passed on as -1 and counts as
        // Failed, not Lost.
        return n == static_cast<int>(count) ? TransportResult::Ok : Failure(Call::Write, n < 0 ? n : -1);
    }
    TransportResult Read(uint8_t* out, size_t count, uint32_t timeoutMs) override
    {
        // Keeps libftdi's own code, which the lambda reduces to -1; Failure needs it to tell an
        // unplugged bridge from other read errors.
        int error = 0;
        const TransportResult r = ReadFully(
            [&](uint8_t* p, size_t n) {
                const int got = ftdi_read_data(Ctx(), p, static_cast<int>(n));
                if (got < 0)
                    error = got;
                return got < 0 ? -1 : got;
            },
            out, count, timeoutMs);
        if (r == TransportResult::Failed)
            return Failure(Call::Read, error);
        // libftdi records no error when bytes merely fail to arrive, so LastError relies on this
        // flag until Failure clears it.
        if (r == TransportResult::Timeout)
            timedOut_ = true;
        return r;
    }
    TransportResult SetBitMode(uint8_t mask, uint8_t mode) override
    {
        return Result(Call::BitMode, ftdi_set_bitmode(Ctx(), mask, mode));
    }
    TransportResult SetLatency(uint8_t ms) override
    {
        return Result(Call::SetLatency, ftdi_set_latency_timer(Ctx(), ms));
    }
    TransportResult GetLatency(uint8_t* ms) override
    {
        unsigned char value = 0;
        const int r = ftdi_get_latency_timer(Ctx(), &value);
        // The caller's value is left untouched when the request fails.
        if (r == 0)
            *ms = value;
        return Result(Call::GetLatency, r);
    }
    TransportResult Purge() override { return Result(Call::Flush, ftdi_tcioflush(Ctx())); }
    std::string LastError() const override
    {
        return timedOut_ ? "no answer in time" : ftdi_get_error_string(context_->ctx);
    }

private:
    ftdi_context* Ctx() const { return context_->ctx; }
    TransportResult Result(Call call, int r) { return r >= 0 ? TransportResult::Ok : Failure(call, r); }
    // libftdi 1.5 passes libusb's code on from reads only, LIBUSB_ERROR_NO_DEVICE once the
    // bridge is unplugged; a failed write returns -1 and a failed control request a code
    // of its own, whatever the cause. Every call has one code for a missing device handle.
    TransportResult Failure(Call call, int r)
    {
        timedOut_ = false;
        // An unplugged bridge therefore shows as Failed when a write meets it first, and as Lost
        // once a read returns LIBUSB_ERROR_NO_DEVICE.
        const bool lost = r == UnavailableCode(call) || (call == Call::Read && r == LIBUSB_ERROR_NO_DEVICE);
        return lost ? TransportResult::Lost : TransportResult::Failed;
    }

    std::unique_ptr<Context> context_;
    bool timedOut_ = false;
};

void NotOpened(const BridgeChannel& channel, const std::string& why)
{
    PostNotice(4, "USB bridge \"" + channel.name + "\" at " + channel.where + " cannot be opened: " + why);
}

// Opens the listed bridge at the channel's location on ctx. The list is gone when this
// returns: its devices belong to the libusb session that ftdi_free ends.
BridgeStatus OpenListed(ftdi_context* ctx, const BridgeChannel& channel)
{
    DeviceList devices(ctx);
    if (!devices.Ok())
        return kStatusIoError;
    for (ftdi_device_list* d = devices.begin(); d; d = d->next) {
        // Both channels of an FT2232H share one location; the interface set on ctx beforehand
        // decides which of them is opened.
        if (!KindOf(d->dev) || LocationOf(d->dev) != channel.location)
            continue;
        if (ftdi_usb_open_dev(ctx, d->dev) >= 0)
            return kStatusOk;
        NotOpened(channel, AccessDenied(d->dev)
                               ? std::string("permission denied. Install the udev rule ") + FtdiHost::kUdevRule
                                     + " (see the README, \"USB access without root\") and plug "
                                       "the programmer in again."
                               : ftdi_get_error_string(ctx));
        return kStatusDeviceNotOpened;
    }
    // Reached when the bridge was unplugged or moved to another port after it was listed.
    return kStatusDeviceNotFound;
}

} // namespace

BridgeStatus FtdiHost::List(std::vector<BridgeChannel>& out)
{
    Context context;
    if (!context.ctx)
        return kStatusIoError;
    // Declared after the context so that it is destroyed first: its devices belong to that
    // context's libusb session.
    DeviceList devices(context.ctx);
    if (!devices.Ok())
        return kStatusIoError;
    for (ftdi_device_list* d = devices.begin(); d; d = d->next) {
        const BridgeKind* kind = KindOf(d->dev);
        if (!kind) {
            if (BcdDevice(d->dev) == kFT4232H)
                PostNotice(4, "USB bridge: FT4232H at " + WhereOf(d->dev)
                                  + " not used: it has no high byte for the programmer's controller lines");
            continue;
        }
        char description[100] = {};
        // Reading the strings opens the device, which fails without access rights. The bridge is
        // still listed under its chip type, for example "FT2232H A", and Open can then report the
        // refusal.
        if (ftdi_usb_get_strings(context.ctx, d->dev, nullptr, 0, description, sizeof description, nullptr, 0) < 0
            || description[0] == 0)
            std::snprintf(description, sizeof description, "%s", kind->typeName);
        for (int c = 0; c < kind->channels; ++c) {
            BridgeChannel channel;
            channel.channel = c == 0 ? "A" : "B";
            channel.name = kind->type == kTypeFT232H ? description : std::string(description) + " " + channel.channel;
            channel.location = LocationOf(d->dev);
            channel.type = kind->type;
            channel.where = WhereOf(d->dev);
            out.push_back(channel);
        }
    }
    return kStatusOk;
}

BridgeStatus FtdiHost::Open(const BridgeChannel& channel, std::unique_ptr<Transport>& out)
{
    auto context = std::make_unique<Context>();
    ftdi_context* ctx = context->ctx;
    if (!ctx)
        return kStatusIoError;
    // Must come before the device is opened, because opening claims the interface chosen here.
    if (ftdi_set_interface(ctx, channel.channel == "B" ? INTERFACE_B : INTERFACE_A) < 0)
        return kStatusDeviceNotOpened;
    if (auto st = OpenListed(ctx, channel))
        return st;
    ctx->usb_read_timeout = kUsbTimeoutMs;
    ctx->usb_write_timeout = kUsbTimeoutMs;
    // From here the transport closes the device and frees the context.
    auto link = std::make_unique<FtdiTransport>(std::move(context));
    // ctx is still valid here, since link now owns the context it points to. The purge drops bytes
    // left in the chip, which would otherwise be read as replies to the first commands.
    if (ftdi_read_data_set_chunksize(ctx, 65536) < 0 || ftdi_write_data_set_chunksize(ctx, 65536) < 0
        || link->Purge() != TransportResult::Ok) {
        NotOpened(channel, ftdi_get_error_string(ctx));
        // Leaving here destroys link, which closes the device, and out is not changed.
        return kStatusDeviceNotOpened;
    }
    out = std::move(link);
    return kStatusOk;
}

uint32_t FtdiHost::DriverVersion() const
{
    const ftdi_version_info v = ftdi_get_library_version();
    // Version 1.5.0 gives 0x01050000; the lowest byte is always zero.
    return (uint32_t(v.major & 0xFF) << 24) | (uint32_t(v.minor & 0xFF) << 16) | (uint32_t(v.micro & 0xFF) << 8);
}

std::string FtdiHost::Description() const { return std::string("libftdi1 ") + ftdi_get_library_version().version_str; }

} // namespace qv::bridge
