// Loading a device definition's linked records into the current kernel.
#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/config_state.h"
#include "devlib/dev_records.h"
#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "devlib/record_util.h"
#include "devlib/wave_pin.h"
#include "streams/resource_file.h"

namespace {

template <class T>
T* GetRecord(TResourceFile& file, char letter, uint16_t id)
{
    std::string key = MakeRecordKey(letter, id);
    T* record = file.GetAs<T>(key.c_str());
    if (!record)
        ShowError("Device record %s not found or unreadable !", key.c_str());
    return record;
}

// Every index the pin code gives must lie inside the kernel's tables, and every placed
// socket position inside the 96 positions of the role masks.
int CheckPinCode(const TPinCode& pins, const KernelTables& t)
{
    int offset = (kSocketPositions - pins.socketPins) / 2;
    for (const PinGroup& g : pins.groups) {
        if (static_cast<size_t>(g.listNumber) >= t.pinLists.size()) {
            ShowError("Pin list %d is outside the kernel's %d pin lists !", g.listNumber,
                      static_cast<int>(t.pinLists.size()));
            return 0;
        }
        for (uint8_t p : g.pins)
            if (p + offset >= 96) {
                ShowError("Pin %d of pin list %d is outside the socket !", p, g.listNumber);
                return 0;
            }
    }
    for (const PinMapEntry& m : pins.map)
        if (static_cast<size_t>(m.logicalPin) >= t.pinMap.size()) {
            ShowError("Logical pin %d is outside the kernel's pin map of %d !", m.logicalPin,
                      static_cast<int>(t.pinMap.size()));
            return 0;
        }
    return 1;
}

} // namespace

int TDev::LoadLinked()
{
    TResourceFile* file = CurrentDeviceDataFile();
    TKernel* kernel = CurrentKernel();
    if (!file || !kernel) {
        ShowError("No device data file or kernel to load the device from !");
        return 0;
    }
    return LoadLinkedFrom(*file, *kernel);
}

int TDev::LoadLinkedFrom(TResourceFile& file, TKernel& kernel)
{
    KernelTables& t = kernel.tables;
    const KernelLoadHooks& hooks = InstalledKernelLoadHooks();
    // The family variables go with the family code: leave no reference behind when it is
    // released, before a new load and after a failed one.
    auto dropVariables = [&]() {
        for (TFamVar*& v : t.familyVariables)
            v = nullptr;
    };
    auto fail = [&]() {
        dropVariables();
        return 0;
    };
    dropVariables();
    ReleaseContents();

    pinCode = GetRecord<TPinCode>(file, 'P', pinCodeId);
    if (!pinCode || !CheckPinCode(*pinCode, t))
        return fail();
    if (hooks.placeDevicePins && !hooks.placeDevicePins(kernel, *pinCode))
        return fail();

    famCode = GetRecord<TFamCode>(file, 'M', familyCodeId);
    if (!famCode)
        return fail();

    for (size_t i = 0; i < famCode->varRecords.size(); ++i) {
        const FamVarRecord& r = famCode->varRecords[i];
        TFamVar& v = *famCode->vars[i];
        v.Decode(r);
        if (r.slot >= t.familyVariables.size()) {
            ShowError("Family variable slot %u is outside the kernel's %d slots !", r.slot,
                      static_cast<int>(t.familyVariables.size()));
            return fail();
        }
        if (!TFamVar::ComputeValue(v)) {
            ShowError("Family variable slot %u has no valid value (kind %d) !", r.slot, r.kind);
            return fail();
        }
        t.familyVariables[r.slot] = &v;
    }

    for (WaveRef& w : famCode->waves) {
        int16_t number = static_cast<int16_t>(w.functionNumber);
        if (number < 0 || static_cast<size_t>(number) >= t.functions.size()) {
            ShowError("Kernel function %d is outside the kernel's %d functions !", number,
                      static_cast<int>(t.functions.size()));
            return fail();
        }
        w.wave = GetRecord<TWaveCode>(file, 'W', w.waveId);
        if (!w.wave)
            return fail();
        if (hooks.compileKernelFunction
            && !hooks.compileKernelFunction(kernel, number, w.wave->row.data(),
                                            static_cast<uint32_t>(w.wave->row.size()), w.wave->rawFlag))
            return fail();
    }

    // A family code without a set-up block keeps the block of the "Kernel" record.
    if (famCode->HasBlock())
        kernel.header.setup = famCode->block;

    SystemState& ss = theSystemState;
    ss.configSetId = famCode->configSetId;
    if (famCode->configSetId != 0) {
        ss.configIsOptionSet = famCode->configSetId <= 9999 ? 1 : 0;
        SelectMappedConfiguration();
    }
    return 1;
}
