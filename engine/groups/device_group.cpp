/*
 * Common ground for the device groups: takes over an opened data file, loads the kernel record and
 * device definition from it, and supplies default power, step, configuration and project-state
 * operations. The constructor does the loading and leaves the outcome in complete; ReleaseDevice
 * gives the loaded records back, while the destructor frees just the NAND block and the main
 * buffer, so it is called before delete. Power and step calls run kernel functions through the
 * shared KernelFunctionNumbers. Outcomes collect in theSystemState, and PublishOperationFlags
 * turns its error state into the global flags.
 */
#include "engine/groups/device_group.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "buffer/file_io_param.h"
#include "devlib/config_state.h"
#include "devlib/dev_records.h"
#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "devlib/name_records.h"
#include "devlib/record_util.h"
#include "engine/groups/group_sheets.h"
#include "engine/kernel_hardware.h"
#include "engine/kernel_services.h"
#include "engine/kernel_tables.h"
#include "engine/rcode_interpreter.h"
#include "platform/controller_codes.h"
#include "streams/resource_file.h"

#include <cstring>

TProgramableDevGroup* theDeviceGroup = nullptr;

// One set for the whole program, not one per group: it is reset when a group is built and again
// when its device is released.
KernelFunctionNumberSet KernelFunctionNumbers;
int32_t operationError = 0;
int32_t operationFailed = 0;
int32_t operationAbort = 0;
int32_t ProgressDialogHeld = 0;

namespace {

// Start value of the insertion countdown, in the 100 ms ticks of WaitForInsertion: 10 is about one
// second.
uint64_t baseInsertionTimer = 10;

} // namespace

// Any state but ERR_None raises operationError; operationFailed follows the narrower
// IsFailureState. operationAbort is left alone here.
void PublishOperationFlags()
{
    const uint8_t e = theSystemState.errorState;
    operationError = e != ERR_None ? 1 : 0;
    operationFailed = IsFailureState(e) ? 1 : 0;
}

// The sign test keeps an unbound -1 away from the table lookup, and a function with an empty
// program counts as absent.
int KernelFunctionExists(int16_t n)
{
    KernelTables* t = CurrentKernelTables();
    if (n < 0 || t == nullptr)
        return 0;
    const KernelFunction* f = KernelFunctionAt(*t, n);
    return f != nullptr && !f->program.empty() ? 1 : 0;
}

// Load failures do not throw: an error box is shown and complete stays 0, so the caller has to ask
// IsComplete before using the group.
TProgramableDevGroup::TProgramableDevGroup(DeviceSelection& sel, TResourceFile* file)
    : deviceFile(file), selection(&sel)
{
    if (deviceFile != nullptr)
        variableNames = deviceFile->GetAs<TVarName>("VarName");
    // An existing main buffer is kept as it stands, so its size need not be 0x40000 afterwards.
    if (theMainBuffer == nullptr)
        theMainBuffer = new TBuffer(0x40000, "mainbuf");
    KernelFunctionNumbers = KernelFunctionNumberSet{};
    if (deviceFile != nullptr)
        kernel = deviceFile->GetAs<TKernel>("Kernel");
    // Configure picks its page layout from the mapped sets, so sets left from an earlier device
    // would bring up the wrong pages.
    ClearMappedConfiguration();
    SetCurrentDeviceDataFile(deviceFile);

    // A null deviceFile also ends here, because kernel then stays null; the else branch can
    // therefore use deviceFile without a test.
    if (kernel == nullptr) {
        ShowError("The device data file holds no kernel record !");
    } else {
        const std::string key = MakeRecordKey('D', sel.definitionId);
        TDev* dev = deviceFile->GetAs<TDev>(key.c_str());
        if (dev == nullptr) {
            ShowError("The device definition %s is not found !", key.c_str());
        } else {
            // The kernel takes the definition before its linked records load, so after a failed
            // load it is still freed together with the kernel.
            kernel->HoldDevice(dev);
            complete = dev->LoadLinkedFrom(*deviceFile, *kernel);
        }
        kernel->HoldBufferVariableNames(deviceFile->GetAs<TBVarName>("BVarName"));
        definition = kernel->Device();
    }
    configDescriptor = theConfigDescriptor;
    if (LogView != nullptr)
        LogView->FlushAll();
    LogMessage(LOG_Status, "%s %s", sel.vendorName, sel.deviceName);

    fileParam = new FileIOParam{};
    nandProperties = new NandPropertyBlock{};
    // A pointer to a shared value, not a copy: each wait reads the current number through it.
    insertionTimer = &baseInsertionTimer;
    insertionLayout = 0;
}

TProgramableDevGroup::~TProgramableDevGroup()
{
    // Free the block whether or not a buffer is left; the buffer goes with the group.
    delete nandProperties;
    nandProperties = nullptr;
    if (theMainBuffer != nullptr) {
        // Detach the kernel from the buffer first, or the kernel data buffer would point at freed
        // memory.
        if (KernelDataBuffer() == theMainBuffer)
            SetKernelDataBuffer(nullptr, 1);
        delete theMainBuffer;
        theMainBuffer = nullptr;
    }
}

void TProgramableDevGroup::ReleaseDevice()
{
    // The global descriptor is released only while it is still the one this group took at
    // construction; otherwise just the group's pointer is dropped.
    if (configDescriptor != nullptr && configDescriptor == theConfigDescriptor)
        ReleaseConfigDescriptor();
    configDescriptor = nullptr;
    if (kernel != nullptr) {
        // The tables are a member of the kernel object, so the data buffer must be unset before
        // that object is disposed of.
        if (CurrentKernelTables() == &kernel->tables)
            SetKernelDataBuffer(nullptr, 1);
        DisposeObject(kernel); // frees the tables, the definition and theConfigState
        kernel = nullptr;
        definition = nullptr;
    }
    // Clear the global reference before the file goes, but leave it if it already names another
    // file.
    if (CurrentDeviceDataFile() == deviceFile)
        SetCurrentDeviceDataFile(nullptr);
    DisposeObject(deviceFile);
    deviceFile = nullptr;
    DisposeObject(variableNames);
    variableNames = nullptr;
    DisposeObject(defineNames);
    defineNames = nullptr;
    delete fileParam;
    fileParam = nullptr;
    // The numbers refer to functions of the released kernel; back at -1, KernelFunctionExists
    // answers 0 for them.
    KernelFunctionNumbers = KernelFunctionNumberSet{};
}

int TProgramableDevGroup::PowerOn() { return RunKernelFunction(KernelFunctionNumbers.POWERON); }

int TProgramableDevGroup::PowerOff()
{
    // The operator's Escape never cuts the power-off short: the socket is switched off.
    HoldKernelStop(true);
    // The hold covers this one run and is lifted whatever the result, so later functions can be
    // stopped again.
    const int r = RunKernelFunction(KernelFunctionNumbers.POWEROFF);
    HoldKernelStop(false);
    PublishOperationFlags();
    return r != 0 ? 1 : 0;
}

int TProgramableDevGroup::BeginStep(const char* message, uint16_t code, uint64_t address)
{
    // The step's text is shown as it is, never used as a format.
    LogText(LOG_Status, message != nullptr ? message : "");
    // Selection comes before DEVINIT so that an overriding group can set up the code and address
    // the function will work with; the base version does nothing.
    SelectOperation(static_cast<int16_t>(code), 0, address);
    return RunKernelFunction(KernelFunctionNumbers.DEVINIT);
}

// Runs DEVRESET and then judges the step. The result byte is looked at only when DEVRESET returned
// nonzero; a null result or 0x0F passes r straight through.
int TProgramableDevGroup::EndStep(const char* name, const uint8_t* result)
{
    SystemState& ss = theSystemState;
    const int r = RunKernelFunction(KernelFunctionNumbers.DEVRESET);
    int outcome = r;
    if (result != nullptr && *result != 0x0F && r != 0) {
        const int p = PublishInactiveModules();
        // Example: *result 0x0E with failMask 0 leaves bit 0 clear, so failMask becomes 1 and
        // passMask 0x0E. If failMask already has bit 0, the error is not reported a second time.
        if (((*result | ss.failMask) & 0x01) == 0) {
            LogMessage(LOG_Error, "%s error on Module %s", name != nullptr ? name : "", "0");
            ss.failMask |= 1;
            ss.errorState = ERR_Failure;
        }
        ss.passMask = static_cast<uint8_t>(~ss.failMask & 0x0F);
        outcome = p ? SettleDelay() : 0;
    }
    PublishOperationFlags();
    return outcome;
}

void TProgramableDevGroup::SelectOperation(int16_t, int, uint64_t) {}
int TProgramableDevGroup::LoadFile(int, char*) { return 1; }
int TProgramableDevGroup::LoadFileToBuffer(TBuffer*, FileIOParam*, char*) { return 1; }
void TProgramableDevGroup::SaveBufferToFile(TBuffer*, FileIOParam*) {}

int TProgramableDevGroup::SetBufferName(const char* name) { return RenameMainBuffer(name); }

void TProgramableDevGroup::EditNandProperties(QWidget*) {}

// Returns 0 when there is nothing to show or the sheet is not installed. A page layout in the
// mapped set wins; the plain options page over theConfigState is used only when there is no
// layout.
int TProgramableDevGroup::Configure(QWidget* parent)
{
    SystemState& ss = theSystemState;
    if (!ss.configSetMapped || configDescriptor == nullptr)
        return 0;
    const GroupSheets& sheets = CurrentGroupSheets();
    const PageLayout* layout = nullptr;
    if (ss.configIsOptionSet)
        layout = ss.mappedOptionSet != nullptr ? ss.mappedOptionSet->pageLayout : nullptr;
    else
        layout = ss.mappedRegisterSet != nullptr ? ss.mappedRegisterSet->pageLayout : nullptr;
    if (layout != nullptr)
        return sheets.editConfiguration ? sheets.editConfiguration(parent, layout, configDescriptor) : 0;
    if (theConfigState == nullptr)
        return 0;
    return sheets.editOptionsPage ? sheets.editOptionsPage(parent, configDescriptor, theConfigState, "Configuration")
                                  : 0;
}

int TProgramableDevGroup::EditOperationOptions(QWidget*) { return 1; }

int TProgramableDevGroup::HasConfiguration() const
{
    return theSystemState.configSetMapped && configDescriptor != nullptr;
}

int TProgramableDevGroup::EditParameters(QWidget* parent)
{
    const GroupSheets& sheets = CurrentGroupSheets();
    if (kernel == nullptr || !sheets.editParameters)
        return 0;
    // The sheet gets the kernel's own tables, not a copy.
    return sheets.editParameters(parent, kernel->header.familyVariableCount, &kernel->tables, variableNames);
}

void TProgramableDevGroup::OnOperationOptionsChanged(uint64_t) {}

int TProgramableDevGroup::SettleDelay()
{
    WaitStateDelay(1, 1000);
    return 1;
}

uint64_t TProgramableDevGroup::GetBufferSize() { return theMainBuffer != nullptr ? theMainBuffer->size : 0; }

// All checks come before the first assignment, so a refused project leaves the current settings
// untouched.
int TProgramableDevGroup::LoadProjectState(const ConfigState& options, const ConfigState& config,
                                           const FileIOParam& param, int, const VariableRecord*, int*,
                                           const NandPropertyBlock*)
{
    ConfigState* current = OperationOptions();
    if (current == nullptr)
        return 0;
    // Shape means the masks and option items, not the chosen values, which may differ freely.
    auto sameShape = [](const ConfigState& a, const ConfigState& b) {
        return a.choiceMask == b.choiceMask && a.numberMask == b.numberMask
               && std::memcmp(a.optionItems, b.optionItems, sizeof a.optionItems) == 0;
    };
    if (!sameShape(options, *current) || !ConfigStateMasksValid(options))
        return 0;
    if (theConfigState != nullptr && (!sameShape(config, *theConfigState) || !ConfigStateMasksValid(config)))
        return 0;
    if (!ValidFileIOParam(param))
        return 0;
    *current = options;
    // Option choice 3 is mirrored in the system state, where WaitForInsertion reads the timer
    // switch.
    theSystemState.insertionTimerSwitch = current->choices[3];
    if (theConfigState != nullptr)
        *theConfigState = config;
    if (fileParam != nullptr)
        *fileParam = param;
    return 1;
}

// Without a kernel, none of the outputs are written. A null records pointer skips just the
// variables; the options are still saved.
void TProgramableDevGroup::SaveProjectState(ConfigState& options, ConfigState& config, FileIOParam& param,
                                            VariableRecord* records, NandPropertyBlock*)
{
    if (kernel == nullptr)
        return;
    KernelTables& t = kernel->tables;
    const int count = kernel->header.familyVariableCount;
    for (int i = 0; records != nullptr && i < count; ++i) {
        uint8_t* b = records[i].bytes;
        // Clearing first means an index without a variable is saved as an all-zero record and the
        // later ones keep their places.
        std::memset(b, 0, sizeof records[i].bytes);
        const TFamVar* v = KernelFamVar(t, i);
        if (v == nullptr)
            continue;
        // Low byte first: 0x0102 is stored as 02 01. Six such fields fill bytes 0 to 11 and two
        // 32-bit ones bytes 12 to 19.
        auto put16 = [b](int at, int32_t x) {
            b[at] = static_cast<uint8_t>(x);
            b[at + 1] = static_cast<uint8_t>(x >> 8);
        };
        auto put32 = [b](int at, int32_t x) {
            for (int k = 0; k < 4; ++k)
                b[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * k));
        };
        put16(0, v->kind);
        put16(2, i);
        put16(4, v->shown);
        // The next three fields depend on the kind: unit belongs to kind 1, rangeMode and
        // codeOffset to kind 0, and a field that does not apply is stored as 0.
        put16(6, v->kind == 1 ? v->unit : 0);
        put16(8, v->kind == 0 ? v->rangeMode : 0);
        put16(10, v->kind == 0 ? v->codeOffset : 0);
        put32(12, v->raw);
        put32(16, v->value);
    }
    options = kernel->header.setup.operationOptions;
    if (theConfigState != nullptr)
        config = *theConfigState;
    if (fileParam != nullptr) {
        // The buffer size is refreshed from option number 4 before the copy, so the group's own
        // block and the saved one agree.
        fileParam->bufferSize = options.numbers[4];
        param = *fileParam;
    }
}

int TProgramableDevGroup::LoadNandSettings(const uint8_t*, const uint8_t*) { return 1; }
void TProgramableDevGroup::SaveNandSettings(uint8_t*, uint8_t*) {}
int TProgramableDevGroup::LoadBufferFromStream(std::FILE*) { return 1; }
int TProgramableDevGroup::SaveBufferToStream(std::FILE*) { return 1; }

// The -1 for a missing name equals the unbound function number, so it can be stored as a binding.
int16_t TProgramableDevGroup::LookupDefineName(const char* name)
{
    const TDN* dn = defineNames != nullptr ? defineNames->Find(name) : nullptr;
    if (dn == nullptr) {
        // A missing name binds nothing: another entry's value would name a wrong function.
        ShowError("The internal defined name '%s' doesn't exist !", name);
        return -1;
    }
    return static_cast<int16_t>(dn->value);
}

uint32_t TProgramableDevGroup::CapabilityFlags() const
{
    return kernel != nullptr ? kernel->header.setup.capabilityFlags : 0;
}

ConfigState* TProgramableDevGroup::OperationOptions() const
{
    return kernel != nullptr ? &kernel->header.setup.operationOptions : nullptr;
}

int ResetSocketPins()
{
    KernelHardware* hw = CurrentKernelHardware();
    if (hw == nullptr)
        return 1;
    // The first pin that refuses ends the routine without the controller command, and since the
    // return is still 1, callers cannot tell.
    for (int pin = 1; pin <= 10; ++pin)
        if (!hw->SetPinMode(pin, 2))
            return 1;
    hw->SendControllerCommand(CTRL_PullUpsOff);
    return 1;
}
