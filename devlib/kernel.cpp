#include "devlib/kernel.h"

#include "devlib/dev_records.h"
#include "devlib/le_bytes.h"
#include "devlib/name_records.h"
#include "devlib/record_util.h"
#include "streams/pstream.h"

#include <cstring>

namespace {

TKernel* currentKernel = nullptr;
KernelLoadHooks installedHooks;

} // namespace

void DecodeFamilySetupBlock(const uint8_t* b, FamilySetupBlock& block)
{
    block.capabilityFlags = GetLe32(b);
    DecodeConfigState(b + 4, block.operationOptions);
}

void EncodeFamilySetupBlock(const FamilySetupBlock& block, uint8_t* b)
{
    PutLe32(b, block.capabilityFlags);
    EncodeConfigState(block.operationOptions, b + 4);
}

void DecodeKernelHeader(const uint8_t* b, KernelHeader& h)
{
    h.familyVariableCount = static_cast<int16_t>(GetLe16(b + 0));
    h.bufferVariableCount = static_cast<int16_t>(GetLe16(b + 2));
    h.pinListCount = static_cast<int16_t>(GetLe16(b + 4));
    h.pinMapSize = static_cast<int16_t>(GetLe16(b + 6));
    h.kernelFunctionCount = static_cast<int16_t>(GetLe16(b + 8));
    std::memcpy(h.unused, b + 10, sizeof h.unused);
    DecodeFamilySetupBlock(b + kKernelSetupOffset, h.setup);
}

void EncodeKernelHeader(const KernelHeader& h, uint8_t* b)
{
    PutLe16(b + 0, static_cast<uint16_t>(h.familyVariableCount));
    PutLe16(b + 2, static_cast<uint16_t>(h.bufferVariableCount));
    PutLe16(b + 4, static_cast<uint16_t>(h.pinListCount));
    PutLe16(b + 6, static_cast<uint16_t>(h.pinMapSize));
    PutLe16(b + 8, static_cast<uint16_t>(h.kernelFunctionCount));
    std::memcpy(b + 10, h.unused, sizeof h.unused);
    EncodeFamilySetupBlock(h.setup, b + kKernelSetupOffset);
}

TKernel* CurrentKernel() { return currentKernel; }

// Keeps a copy, so later changes to the caller's structure have no effect. Installing a default
// KernelLoadHooks turns both steps off again.
void InstallKernelLoadHooks(const KernelLoadHooks& hooks) { installedHooks = hooks; }
const KernelLoadHooks& InstalledKernelLoadHooks() { return installedHooks; }

TStreamable* TKernel::CreateForRead() { return new TKernel(); }

TKernel::~TKernel()
{
    HoldDevice(nullptr);
    HoldBufferVariableNames(nullptr);
    if (currentKernel == this) {
        // The mapped configuration state belongs to the current kernel.
        ReleaseConfigState();
        currentKernel = nullptr;
    }
}

void TKernel::HoldDevice(TDev* newDev)
{
    if (dev && dev != newDev) {
        // The family variables die with the family code: drop the table's references.
        for (TFamVar*& v : tables.familyVariables)
            v = nullptr;
        DisposeObject(dev);
    }
    dev = newDev;
}

void TKernel::HoldBufferVariableNames(TBVarName* names)
{
    if (bvarNames && bvarNames != names)
        DisposeObject(bvarNames);
    bvarNames = names;
}

void TKernel::CreateTables()
{
    tables = KernelTables();
    tables.functions.resize(static_cast<size_t>(header.kernelFunctionCount > 0 ? header.kernelFunctionCount : 0));
    tables.familyVariables.assign(static_cast<size_t>(header.familyVariableCount > 0 ? header.familyVariableCount : 0),
                                  nullptr);
    size_t buffers = static_cast<size_t>(header.bufferVariableCount > 0 ? header.bufferVariableCount : 0);
    tables.bufferVariables.assign(buffers, BufferVariable{});
    tables.clearFlags.assign(buffers, 1);
    tables.pinLists.assign(static_cast<size_t>(header.pinListCount > 0 ? header.pinListCount : 0), PinList{});
    tables.pinMap.assign(static_cast<size_t>(header.pinMapSize > 0 ? header.pinMapSize : 0), 0);
}

TStreamable* TKernel::Read(ipstream& is)
{
    uint8_t bytes[kKernelHeaderBytes];
    HoldDevice(nullptr);
    if (!is.ReadBytes(bytes, sizeof bytes)) {
        RefuseRecord(is, "TKernel", "kernel header ends early");
        return this;
    }
    DecodeKernelHeader(bytes, header);
    if (header.familyVariableCount < 0 || header.bufferVariableCount < 0 || header.pinListCount < 0
        || header.pinMapSize < 0 || header.kernelFunctionCount < 0) {
        RefuseRecord(is, "TKernel", "negative table size in the kernel header");
        return this;
    }
    if (!ConfigStateMasksValid(header.setup.operationOptions)) {
        RefuseRecord(is, "TKernel", "operation option masks do not use their lowest bits");
        return this;
    }
    CreateTables();
    currentKernel = this;
    return this;
}

void TKernel::Write(opstream& os) const
{
    uint8_t bytes[kKernelHeaderBytes];
    EncodeKernelHeader(header, bytes);
    os.WriteBytes(bytes, sizeof bytes);
}

TStreamable* TVersion::CreateForRead() { return new TVersion(); }

TStreamable* TVersion::Read(ipstream& is)
{
    is.ReadU16(version);
    return this;
}

void TVersion::Write(opstream& os) const { os.WriteU16(version); }
