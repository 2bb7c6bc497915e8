/*
 * Finds FTDI high-speed bridges on USB and carries bytes to and from one channel of a chosen one.
 * List scans the bus and turns a recognised chip into one record per serial-engine channel; Open
 * scans again, matches by location, and hands back a transport that owns the libftdi context and
 * with it the USB handle. From then on the transport maps libftdi's return values to
 * TransportResult, keeping a vanished device (Lost) apart from other failures.
 */
#include "platform/bridge/ftdi_transport.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include <ftdi.h>
#include <libusb.h>

#include "platform/bridge/notices.h"

namespace qv::bridge {
namespace {

struct BridgeKind {
    uint16_t bcdDevice;
    uint32_t type;
    const char* typeName;
    int channels; // channels with a serial engine
};
// The chip is recognised by the release number in its USB device descriptor, so a changed product
// string makes no difference.
constexpr BridgeKind kKinds[] = {
    {0x0700, kTypeFT2232H, "FT2232H", 2},
    {0x0800, kTypeFT4232H, "FT4232H", 2},
    {0x0900, kTypeFT232H, "FT232H", 1},
};

// Returns an entry of the static table, so the pointer outlives the device. An unreadable
// descriptor and a chip outside the table both give nullptr, on which List and Open skip the
// device.
const BridgeKind* KindOf(libusb_device* dev) {
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(dev, &d) != 0) return nullptr;
    for (const BridgeKind& k : kKinds)
        if (d.bcdDevice == k.bcdDevice) return &k;
    return nullptr;
}

// Derived from where the device is plugged in, so it stays the same from one scan to the next. Bus
// 3, port 1, then port 4: 0x03000000 | 1 << 20 | 4 << 16 = 0x03140000.
uint32_t LocationOf(libusb_device* dev) {
    uint8_t ports[7] = {};
    const int n = libusb_get_port_numbers(dev, ports, 7);
    uint32_t location = uint32_t(libusb_get_bus_number(dev)) << 24;
    // The sixth port lands at shift 0, so a seventh has no room and is left out. A negative n,
    // libusb's error, leaves just the bus number.
    for (int i = 0; i < n && i < 6; ++i) location |= uint32_t(ports[i] & 0x0F) << (20 - 4 * i);
    return location;
}

std::string NodeOf(libusb_device* dev) {
    char node[40];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(dev),
                  libusb_get_device_address(dev));
    return node;
}

// Readable form for notices, such as "USB bus 3 port 1.4 (/dev/bus/usb/003/012)".
std::string WhereOf(libusb_device* dev) {
    uint8_t ports[7] = {};
    const int n = libusb_get_port_numbers(dev, ports, 7);
    std::string where = "USB bus " + std::to_string(libusb_get_bus_number(dev)) + " port ";
    for (int i = 0; i < n; ++i) where += (i ? "." : "") + std::to_string(ports[i]);
    return where + " (" + NodeOf(dev) + ")";
}

// errno counts only after access() has failed, hence the order of the two tests. A missing node
// gives ENOENT and so false, which leads Open to its general notice.
bool AccessDenied(libusb_device* dev) {
    return ::access(NodeOf(dev).c_str(), R_OK | W_OK) != 0 && errno == EACCES;
}

// The FTDI devices on USB, freed with the object.
class DeviceList {
public:
    // Vendor and product 0 make libftdi search for its default FTDI ids. A negative count is an
    // error; 0 is a good scan that found nothing.
    explicit DeviceList(ftdi_context* ctx) { count_ = ftdi_usb_find_all(ctx, &list_, 0, 0); }
    ~DeviceList() { ftdi_list_free(&list_); }
    // A copy would free the same list twice.
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    bool Ok() const { return count_ >= 0; }
    ftdi_device_list* begin() const { return list_; }

private:
    ftdi_device_list* list_ = nullptr;
    int count_ = 0;
};

// A libftdi context, freed (and closed) with the object.
struct Context {
    Context() : ctx(ftdi_new()) {}
    ~Context() {
        if (ctx) ftdi_free(ctx);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ftdi_context* ctx;
};

class FtdiTransport final : public Transport {
public:
    explicit FtdiTransport(std::unique_ptr<Context> context) : context_(std::move(context)) {}
    // Closes the USB handle while the context still exists; context_ is destroyed after this body
    // has run.
    ~FtdiTransport() override { ftdi_usb_close(Ctx()); }

    TransportResult Write(const uint8_t* bytes, size_t count) override {
        const int n = ftdi_write_data(Ctx(), bytes, static_cast<int>(count));
        // A short count is a failure too: it is not one of the codes for a lost device, so Failure
        // turns it into Failed.
        return n == static_cast<int>(count) ? TransportResult::Ok : Failure(n);
    }
    TransportResult Read(uint8_t* out, size_t count, uint32_t timeoutMs) override {
        int error = 0;
        const TransportResult r = ReadFully(
            [&](uint8_t* p, size_t n) {
                const int got = ftdi_read_data(Ctx(), p, static_cast<int>(n));
                // ReadFully is handed a plain -1, so libftdi's own code is kept here for Failure
                // to tell a lost device from other errors.
                if (got < 0) error = got;
                return got < 0 ? -1 : got;
            },
            out, count, timeoutMs);
        if (r == TransportResult::Failed) return Failure(error);
        // Running out of time sets no libftdi error string, so this flag makes LastError report it
        // until Failure clears the flag.
        if (r == TransportResult::Timeout) timedOut_ = true;
        return r;
    }
    TransportResult SetBitMode(uint8_t mask, uint8_t mode) override {
        return Result(ftdi_set_bitmode(Ctx(), mask, mode));
    }
    TransportResult SetLatency(uint8_t ms) override { return Result(ftdi_set_latency_timer(Ctx(), ms)); }
    TransportResult GetLatency(uint8_t* ms) override {
        unsigned char value = 0;
        const int r = ftdi_get_latency_timer(Ctx(), &value);
        if (r == 0) *ms = value;
        return Result(r);
    }
    TransportResult Purge() override { return Result(ftdi_tcioflush(Ctx())); }
    std::string LastError() const override {
        return timedOut_ ? "no answer in time" : ftdi_get_error_string(context_->ctx);
    }

private:
    ftdi_context* Ctx() const { return context_->ctx; }
    TransportResult Result(int r) { return r >= 0 ? TransportResult::Ok : Failure(r); }
    TransportResult Failure(int r) {
        timedOut_ = false;
        // libftdi passes libusb's error on, or -666 once the device handle is gone.
        return r == LIBUSB_ERROR_NO_DEVICE || r == -666 ? TransportResult::Lost : TransportResult::Failed;
    }

    std::unique_ptr<Context> context_;
    bool timedOut_ = false;
};

} // namespace

BridgeStatus FtdiHost::List(std::vector<BridgeChannel>& out) {
    Context context;
    if (!context.ctx) return kStatusIoError;
    // Declared after the context so that the list is freed before the context it came from.
    DeviceList devices(context.ctx);
    if (!devices.Ok()) return kStatusIoError;
    for (ftdi_device_list* d = devices.begin(); d; d = d->next) {
        const BridgeKind* kind = KindOf(d->dev);
        if (!kind) continue;
        char description[100] = {};
        // A failed or empty string read falls back to the chip type, so the device is still
        // listed.
        if (ftdi_usb_get_strings(context.ctx, d->dev, nullptr, 0, description, sizeof description, nullptr, 0) < 0 ||
            description[0] == 0)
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

BridgeStatus FtdiHost::Open(const BridgeChannel& channel, std::unique_ptr<Transport>& out) {
    auto context = std::make_unique<Context>();
    ftdi_context* ctx = context->ctx;
    if (!ctx) return kStatusIoError;
    // libftdi refuses to change the interface of an open device, so the channel is picked before
    // ftdi_usb_open_dev.
    if (ftdi_set_interface(ctx, channel.channel == "B" ? INTERFACE_B : INTERFACE_A) < 0) return kStatusDeviceNotOpened;
    DeviceList devices(ctx);
    if (!devices.Ok()) return kStatusIoError;
    for (ftdi_device_list* d = devices.begin(); d; d = d->next) {
        if (!KindOf(d->dev) || LocationOf(d->dev) != channel.location) continue;
        if (ftdi_usb_open_dev(ctx, d->dev) < 0) {
            if (AccessDenied(d->dev))
                PostNotice(4, "USB bridge \"" + channel.name + "\" at " + channel.where +
                                  " cannot be opened: permission denied. Install the udev rule " + kUdevRule +
                                  " (see the README, \"USB access without root\") and plug the programmer in again.");
            else
                PostNotice(4, "USB bridge \"" + channel.name + "\" at " + channel.where +
                                  " cannot be opened: " + ftdi_get_error_string(ctx));
            return kStatusDeviceNotOpened;
        }
        ctx->usb_read_timeout = kUsbTimeoutMs;
        ctx->usb_write_timeout = kUsbTimeoutMs;
        // The transport takes over the context; ctx stays usable because the object itself does
        // not move. From here an early return destroys link, which closes the device.
        auto link = std::make_unique<FtdiTransport>(std::move(context));
        // The purge drops bytes left over from earlier use, which would otherwise be read as
        // replies.
        if (ftdi_read_data_set_chunksize(ctx, 65536) < 0 || ftdi_write_data_set_chunksize(ctx, 65536) < 0 ||
            link->Purge() != TransportResult::Ok)
            return kStatusDeviceNotOpened;
        out = std::move(link);
        return kStatusOk;
    }
    return kStatusDeviceNotFound;
}

uint32_t FtdiHost::DriverVersion() const {
    const ftdi_version_info v = ftdi_get_library_version();
    // Version 1.5.0 becomes 0x01050000; the lowest byte stays 0.
    return (uint32_t(v.major & 0xFF) << 24) | (uint32_t(v.minor & 0xFF) << 16) | (uint32_t(v.micro & 0xFF) << 8);
}

std::string FtdiHost::Description() const { return std::string("libftdi1 ") + ftdi_get_library_version().version_str; }

} // namespace qv::bridge
