// The "Kernel" record (the kernel header and the run-time kernel tables it sizes) and the
// "Version" record of a device family data file.
#pragma once
#include "devlib/config_state.h"
#include "streams/object.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TDev;
class TBVarName;
class TFamVar;
class TPinCode;

// The set-up block of a family: capability flags and the operation options.
struct FamilySetupBlock {
    uint32_t capabilityFlags;
    ConfigState operationOptions;
};
constexpr size_t kFamilySetupBlockBytes = 588;
void DecodeFamilySetupBlock(const uint8_t* bytes, FamilySetupBlock& block);
void EncodeFamilySetupBlock(const FamilySetupBlock& block, uint8_t* bytes);

struct KernelHeader {
    int16_t familyVariableCount;
    int16_t bufferVariableCount;
    int16_t pinListCount;
    int16_t pinMapSize;
    int16_t kernelFunctionCount;
    uint8_t unused[16];
    FamilySetupBlock setup; // stored at offset 26
};
constexpr size_t kKernelHeaderBytes = 614;
constexpr size_t kKernelSetupOffset = 26;
void DecodeKernelHeader(const uint8_t* bytes, KernelHeader& header);
void EncodeKernelHeader(const KernelHeader& header, uint8_t* bytes);

struct BufferVariable {
    uint8_t bytes[32];
};
// Byte 0: number of pins n (0..47); bytes 1..n: socket positions.
struct PinList {
    uint8_t bytes[48];
};
constexpr int kMaxPinListPins = 47;

struct KernelFunction {
    std::vector<uint16_t> program; // empty: no function
    int32_t rawFlag = 0;
    int16_t length = 0;
};

// The run-time tables of one kernel, sized from its header. Every index into them must be
// checked against the table's size.
struct KernelTables {
    std::vector<TFamVar*> familyVariables; // by slot; the family code owns the variables
    std::vector<BufferVariable> bufferVariables;
    std::vector<uint8_t> clearFlags; // 1 for every buffer variable
    std::vector<PinList> pinLists;
    std::vector<uint8_t> pinMap;           // socket position of a logical pin
    std::vector<KernelFunction> functions; // by kernel-function number
};

// A family's kernel: its header, its own tables and the device definition it holds. The
// most recently read kernel is the current one (CurrentKernel); destroying it frees only
// what it owns and clears the current pointer when it was current.
class TKernel : public TObject, public TStreamable {
public:
    TKernel() = default;
    ~TKernel() override;
    TKernel(const TKernel&) = delete;
    TKernel& operator=(const TKernel&) = delete;

    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TKernel"; }
    // Reads the 614 header bytes (negative counts refuse the record), creates the empty
    // tables and becomes the current kernel.
    TStreamable* Read(ipstream& is) override;
    // Writes this kernel's own header.
    void Write(opstream& os) const override;

    // Sizes the tables from the header (also for a kernel built in code).
    void CreateTables();

    // Takes the device definition / the "BVarName" record (owned; an earlier one is
    // disposed of).
    void HoldDevice(TDev* dev);
    void HoldBufferVariableNames(TBVarName* names);
    TDev* Device() const { return dev; }
    TBVarName* BufferVariableNames() const { return bvarNames; }

    KernelHeader header{};
    KernelTables tables;

private:
    TDev* dev = nullptr;
    TBVarName* bvarNames = nullptr;
};

// The current kernel, or null.
TKernel* CurrentKernel();

// The two steps of loading a device that belong to the engine: pin placement and the
// byte-code compiler. The engine installs them; while none is installed the steps are
// skipped. Each returns 1, or 0 to refuse the device.
struct KernelLoadHooks {
    int (*placeDevicePins)(TKernel& kernel, const TPinCode& pins) = nullptr;
    int (*compileKernelFunction)(TKernel& kernel, int16_t number, const uint8_t* row, uint32_t length,
                                 uint16_t rawFlag) = nullptr;
};
void InstallKernelLoadHooks(const KernelLoadHooks& hooks);
const KernelLoadHooks& InstalledKernelLoadHooks();

class TVersion : public TObject, public TStreamable {
public:
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TVersion"; }
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    uint16_t version = 0;
};
constexpr uint16_t kDataFileVersion = 550;
