#include "ui/sel_dev_dialog_state.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "platform/atomic_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr char kSignature[] = "Select Device Dialog ID String";
constexpr size_t kSignatureSize = 30;
// sizeof counts the terminating zero, which is not written to the file.
static_assert(sizeof kSignature - 1 == kSignatureSize);
constexpr char kArrayClass[] = "CStringArray";
constexpr uint16_t kNewClassTag = 0xFFFF;
// Far beyond any real state file (at most 22 history entries); larger files are not read.
constexpr size_t kMaxStateFileSize = 1 << 20;

class Writer {
public:
    void U16(uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Text(const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }
    void String(const std::string& s)
    {
        const size_t n = s.size();
        if (n < 0xFF) {
            out.push_back(static_cast<uint8_t>(n));
        } else if (n < 0xFFFE) {
            out.push_back(0xFF);
            U16(static_cast<uint16_t>(n));
        } else {
            out.push_back(0xFF);
            U16(0xFFFF);
            U32(static_cast<uint32_t>(n));
        }
        Text(s);
    }
    std::vector<uint8_t> out;
};

// Reads within the bytes; every read fails once one has run past the end.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : b(bytes) {}
    bool Has(size_t n) const { return ok && b.size() - pos >= n; }
    uint32_t Le(size_t n)
    {
        if (!Has(n)) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(b[pos + i]) << (8 * i);
        pos += n;
        return v;
    }
    uint16_t U16() { return static_cast<uint16_t>(Le(2)); }
    uint32_t U32() { return Le(4); }
    int32_t I32() { return static_cast<int32_t>(Le(4)); }
    bool Text(size_t n, std::string& s)
    {
        if (!Has(n))
            return ok = false;
        s.assign(reinterpret_cast<const char*>(b.data() + pos), n);
        pos += n;
        return true;
    }
    bool String(std::string& s)
    {
        size_t n = Le(1);
        if (n == 0xFF) {
            n = U16();
            if (n == 0xFFFF)
                n = U32();
        }
        return ok && Text(n, s);
    }
    bool ok = true;

private:
    const std::vector<uint8_t>& b;
    size_t pos = 0;
};

} // namespace

std::string SelDevStatePath()
{
    const SystemState& s = theSystemState;
    std::string dir(s.dataDir, strnlen(s.dataDir, sizeof s.dataDir));
    if (s.demoMode)
        return dir + "SelDev.dat";
    return dir + std::string(s.machineSerial, strnlen(s.machineSerial, sizeof s.machineSerial)) + ".sdev";
}

std::vector<uint8_t> EncodeSelDevState(const SelDevState& state)
{
    Writer w;
    w.Text(std::string(kSignature, kSignatureSize));
    w.U16(kSelDevStateVersion);
    w.I32(state.typeFilter);
    w.I32(state.vendorIndex);
    w.I32(state.deviceIndex);
    w.String(state.searchText);
    w.U16(kNewClassTag);
    w.U16(0); // schema
    w.U16(static_cast<uint16_t>(sizeof kArrayClass - 1));
    w.Text(kArrayClass);
    const size_t n = state.history.size();
    if (n < 0xFFFF) {
        w.U16(static_cast<uint16_t>(n));
    } else {
        w.U16(0xFFFF);
        w.U32(static_cast<uint32_t>(n));
    }
    for (const std::string& entry : state.history)
        w.String(entry);
    return std::move(w.out);
}

int DecodeSelDevState(const std::vector<uint8_t>& bytes, SelDevState& state)
{
    Reader r(bytes);
    std::string signature;
    if (!r.Text(kSignatureSize, signature) || signature != kSignature || r.U16() != kSelDevStateVersion || !r.ok)
        return 0;
    SelDevState read;
    read.typeFilter = r.I32();
    read.vendorIndex = r.I32();
    read.deviceIndex = r.I32();
    if (!r.ok || read.typeFilter < 0 || read.typeFilter > 2 || !r.String(read.searchText))
        return 0;
    std::string className;
    if (r.U16() != kNewClassTag || r.U16() != 0 || r.U16() != sizeof kArrayClass - 1
        || !r.Text(sizeof kArrayClass - 1, className) || className != kArrayClass)
        return 0;
    uint32_t count = r.U16();
    if (count == 0xFFFF)
        count = r.U32();
    // Every element takes at least its length byte: a count beyond the bytes left is damage.
    if (!r.ok || !r.Has(count))
        return 0;
    read.history.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string entry;
        if (!r.String(entry))
            return 0;
        read.history.push_back(std::move(entry));
    }
    state = std::move(read);
    return 1;
}

int ReadSelDevState(const std::string& path, SelDevState& state)
{
    // A named pipe or a device in its place is refused without blocking.
    std::vector<uint8_t> bytes;
    if (!qv::ReadRegularFile(path, kMaxStateFileSize + 1, bytes) || bytes.size() > kMaxStateFileSize)
        return 0;
    return DecodeSelDevState(bytes, state);
}

int WriteSelDevState(const std::string& path, const SelDevState& state)
{
    const std::vector<uint8_t> bytes = EncodeSelDevState(state);
    if (!qv::SaveWholeFile(path, bytes.data(), bytes.size())) {
        LogMessage(LOG_Error, "Cannot not open file : %s !", path.c_str());
        return 0;
    }
    return 1;
}
