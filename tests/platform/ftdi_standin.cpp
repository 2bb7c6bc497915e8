/*
 * Serves the libftdi and libusb calls from two shared objects: Stand() holds what a test sets up
 * and inspects, Inner() the bookkeeping behind it. Calls that take a context first pass through
 * Enter, which logs them, notes use after free and applies a failure set by the test. A breach is
 * only recorded, and the call then carries on. A context's usb_dev marks it as opened:
 * ftdi_usb_open_dev sets it, ftdi_usb_close clears it, and the transfers test it.
 */
#include "tests/platform/ftdi_standin.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include <ftdi.h>
#include <libusb.h>

// The pretend bus's devices, as libusb's opaque type.
struct libusb_device {
    // Position in Stand().devices, so the description is looked up at each call and not copied
    // here.
    size_t index;
};

namespace ftdistandin {
namespace {

struct State {
    std::vector<std::unique_ptr<ftdi_context>> contexts;
    // Freed contexts stay allocated in contexts until Reset, so a late call can still read its
    // context and be reported.
    std::set<ftdi_context*> freed;
    std::vector<std::unique_ptr<libusb_device>> usbDevices;
    std::map<ftdi_device_list*, ftdi_context*> lists; // first node -> the context that listed it
};

State& Inner()
{
    static State state;
    return state;
}

std::string Hex(const unsigned char* bytes, int count)
{
    std::string out;
    // Room for a space, two digits and the terminator; bytes 80 00 come out as " 80 00".
    char b[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(b, sizeof b, " %02X", bytes[i]);
        out += b;
    }
    return out;
}

// Logs the call and checks its context; a failure set for it gives its code.
bool Enter(ftdi_context* ctx, const std::string& name, const std::string& args, int* code)
{
    StandIn& s = Stand();
    // Logged before the failure lookup, so a call made to fail still shows in the log.
    s.calls.push_back(name + args);
    if (Inner().freed.count(ctx))
        s.breaches.push_back(name + " on a freed context");
    // The entry is not removed, so the function fails at each call until the test clears it. code
    // is written only when false is returned.
    auto f = s.failures.find(name);
    if (f == s.failures.end())
        return true;
    *code = f->second;
    return false;
}

// at() throws if the test has shortened devices since the listing.
const Device& DeviceOf(libusb_device* dev) { return Stand().devices.at(dev->index); }

} // namespace

StandIn& Stand()
{
    static StandIn stand;
    return stand;
}

void StandIn::Reset()
{
    *this = StandIn();
    // Destroys the contexts and devices too, so pointers obtained before a Reset must not be used
    // after it.
    Inner() = State();
}

std::vector<std::string> StandIn::Calls(const std::string& prefix) const
{
    // A plain prefix match: "ftdi_write_data" also picks up "ftdi_write_data_set_chunksize".
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

} // namespace ftdistandin

using ftdistandin::Enter;
using ftdistandin::Inner;
using ftdistandin::Stand;

extern "C" {

ftdi_context* ftdi_new(void)
{
    auto ctx = std::make_unique<ftdi_context>();
    std::memset(ctx.get(), 0, sizeof(ftdi_context));
    ctx->usb_read_timeout = 5000;
    ctx->usb_write_timeout = 5000;
    ctx->writebuffer_chunksize = 4096;
    ftdi_context* p = ctx.get();
    Inner().contexts.push_back(std::move(ctx));
    ++Stand().liveContexts;
    Stand().calls.push_back("ftdi_new");
    return p;
}

void ftdi_free(ftdi_context* ctx)
{
    int code = 0;
    // The result is ignored: a failure set for ftdi_free does not stop the free.
    Enter(ctx, "ftdi_free", "", &code);
    for (const auto& [list, owner] : Inner().lists)
        if (owner == ctx)
            Stand().breaches.push_back("ftdi_free before ftdi_list_free of its device list");
    // Marked only after Enter has looked, so a first free is no breach and a second one is.
    Inner().freed.insert(ctx);
    --Stand().liveContexts;
}

int ftdi_set_interface(ftdi_context* ctx, enum ftdi_interface interface)
{
    int code = 0;
    if (!Enter(ctx, "ftdi_set_interface", interface == INTERFACE_B ? " B" : " A", &code))
        return code;
    // Any interface other than INTERFACE_B is handled, and logged, as A.
    ctx->interface = interface == INTERFACE_B ? 1 : 0;
    ctx->index = interface == INTERFACE_B ? INTERFACE_B : INTERFACE_A;
    return 0;
}

int ftdi_usb_find_all(ftdi_context* ctx, ftdi_device_list** devlist, int, int)
{
    int code = 0;
    *devlist = nullptr;
    if (!Enter(ctx, "ftdi_usb_find_all", "", &code))
        return code;
    auto& usb = Inner().usbDevices;
    // Only ever grows, so a device keeps the same pointer from one listing to the next.
    while (usb.size() < Stand().devices.size())
        usb.push_back(std::make_unique<libusb_device>(libusb_device{usb.size()}));
    // next points at the link to fill, first the caller's pointer and then each node's, which
    // keeps the order of devices.
    ftdi_device_list** next = devlist;
    for (size_t i = 0; i < Stand().devices.size(); ++i) {
        *next = new ftdi_device_list{nullptr, usb[i].get()};
        next = &(*next)->next;
    }
    // An empty listing has no node to key on and needs no ftdi_list_free.
    if (*devlist)
        Inner().lists[*devlist] = ctx;
    return static_cast<int>(Stand().devices.size());
}

void ftdi_list_free(ftdi_device_list** devlist)
{
    Stand().calls.push_back("ftdi_list_free");
    auto owner = Inner().lists.find(*devlist);
    if (owner != Inner().lists.end()) {
        if (Inner().freed.count(owner->second))
            Stand().breaches.push_back("ftdi_list_free after ftdi_free of the context that listed it");
        // Forgotten before the nodes are deleted, so a later list at the same address is not
        // mistaken for this one.
        Inner().lists.erase(owner);
    }
    for (ftdi_device_list* d = *devlist; d;) {
        ftdi_device_list* next = d->next;
        delete d;
        d = next;
    }
    *devlist = nullptr;
}

int ftdi_usb_get_strings(ftdi_context* ctx, libusb_device* dev, char*, int, char* description, int desc_len, char*, int)
{
    int code = 0;
    if (!Enter(ctx, "ftdi_usb_get_strings", "", &code))
        return code;
    if (ctx->usb_dev)
        Stand().breaches.push_back("ftdi_usb_get_strings on an open context");
    // Cut to desc_len with its terminator; the other two string buffers are left untouched.
    if (description)
        std::snprintf(description, desc_len, "%s", ftdistandin::DeviceOf(dev).description.c_str());
    return 0;
}

int ftdi_usb_open_dev(ftdi_context* ctx, libusb_device* dev)
{
    int code = 0;
    if (!Enter(ctx, "ftdi_usb_open_dev", "", &code))
        return code;
    if (ctx->usb_dev)
        Stand().breaches.push_back("ftdi_usb_open_dev on an open context");
    // Not a real handle, just a non-null mark that the context is open.
    ctx->usb_dev = reinterpret_cast<libusb_device_handle*>(dev);
    const uint16_t bcd = ftdistandin::DeviceOf(dev).bcdDevice;
    ctx->type = bcd == 0x0700 ? TYPE_2232H : bcd == 0x0800 ? TYPE_4232H : TYPE_232H;
    return 0;
}

int ftdi_usb_close(ftdi_context* ctx)
{
    int code = 0;
    if (!Enter(ctx, "ftdi_usb_close", "", &code))
        return code;
    ctx->usb_dev = nullptr;
    return 0;
}

int ftdi_read_data_set_chunksize(ftdi_context* ctx, unsigned int)
{
    int code = 0;
    return Enter(ctx, "ftdi_read_data_set_chunksize", "", &code) ? 0 : code;
}

int ftdi_write_data_set_chunksize(ftdi_context* ctx, unsigned int chunksize)
{
    int code = 0;
    if (!Enter(ctx, "ftdi_write_data_set_chunksize", "", &code))
        return code;
    ctx->writebuffer_chunksize = chunksize;
    return 0;
}

int ftdi_tcioflush(ftdi_context* ctx)
{
    int code = 0;
    if (!Enter(ctx, "ftdi_tcioflush", "", &code))
        return code;
    return ctx->usb_dev ? 0 : -3;
}

int ftdi_write_data(ftdi_context* ctx, const unsigned char* buf, int size)
{
    int code = 0;
    if (!Enter(ctx, "ftdi_write_data", ftdistandin::Hex(buf, size), &code))
        return code;
    if (!ctx->usb_dev)
        return -666;
    // Reached only by writes that succeed, so refused ones leave no entry, though their bytes are
    // logged.
    Stand().writeTimeouts.push_back(ctx->usb_write_timeout);
    return size;
}

int ftdi_read_data(ftdi_context* ctx, unsigned char* buf, int size)
{
    int code = 0;
    if (!Enter(ctx, "ftdi_read_data", "", &code))
        return code;
    if (!ctx->usb_dev)
        return -666;
    int n = 0;
    // Never waits: with two replies queued, a read of four returns 2 and the next returns 0.
    for (auto& replies = Stand().replies; n < size && !replies.empty(); ++n) {
        buf[n] = replies.front();
        replies.pop_front();
    }
    return n;
}

int ftdi_set_bitmode(ftdi_context* ctx, unsigned char bitmask, unsigned char mode)
{
    int code = 0;
    // to_string gives decimal, unlike the hex of the writes: mask 0xFF is logged as 255.
    if (!Enter(ctx, "ftdi_set_bitmode", " " + std::to_string(bitmask) + " " + std::to_string(mode), &code))
        return code;
    // Recorded before the open check, so a call on an unopened context leaves an entry as well.
    Stand().controlTimeouts.push_back(ctx->usb_write_timeout);
    return ctx->usb_dev ? 0 : -2;
}

int ftdi_set_latency_timer(ftdi_context* ctx, unsigned char)
{
    int code = 0;
    if (!Enter(ctx, "ftdi_set_latency_timer", "", &code))
        return code;
    return ctx->usb_dev ? 0 : -3;
}

int ftdi_get_latency_timer(ftdi_context* ctx, unsigned char* latency)
{
    int code = 0;
    if (!Enter(ctx, "ftdi_get_latency_timer", "", &code))
        return code;
    // Once open, the answer is 16 whatever ftdi_set_latency_timer was given.
    if (!ctx->usb_dev)
        return -2;
    *latency = 16;
    return 0;
}

const char* ftdi_get_error_string(ftdi_context* ctx)
{
    int code = 0;
    Enter(ctx, "ftdi_get_error_string", "", &code);
    return "stand-in failure";
}

ftdi_version_info ftdi_get_library_version(void) { return {1, 5, 0, "1.5", "stand-in"}; }

int libusb_get_device_descriptor(libusb_device* dev, libusb_device_descriptor* desc)
{
    std::memset(desc, 0, sizeof *desc);
    const uint16_t bcd = ftdistandin::DeviceOf(dev).bcdDevice;
    desc->idVendor = 0x0403;
    // Keyed on the same bcdDevice values as the type in ftdi_usb_open_dev; keep the two in step.
    desc->idProduct = bcd == 0x0700 ? 0x6010 : bcd == 0x0800 ? 0x6011 : 0x6014;
    desc->bcdDevice = bcd;
    return 0;
}

uint8_t libusb_get_bus_number(libusb_device* dev) { return ftdistandin::DeviceOf(dev).bus; }
uint8_t libusb_get_device_address(libusb_device* dev) { return ftdistandin::DeviceOf(dev).address; }

int libusb_get_port_numbers(libusb_device* dev, uint8_t* port_numbers, int port_numbers_len)
{
    const auto& ports = ftdistandin::DeviceOf(dev).ports;
    // A short buffer gets the first ports only: three ports with room for two return 2.
    const int n = std::min<int>(static_cast<int>(ports.size()), port_numbers_len);
    for (int i = 0; i < n; ++i)
        port_numbers[i] = ports[i];
    return n;
}

} // extern "C"
