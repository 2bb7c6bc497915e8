// The device-operation group: the interface every device command reaches through
// theDeviceGroup, and the base that owns the device data file
// and the kernel record of the loaded family.
#pragma once
#include "devlib/device_selection.h"
#include "buffer/buffer.h"
#include "streams/object.h"

#include <cstdint>
#include <cstdio>

class FileIO;
class TBVarName;
class TDNCol;
class TDev;
class TKernel;
class TResourceFile;
class TVarName;
struct ConfigDescriptor;
struct ConfigState;
struct FileIOParam;
class QWidget;

// The kernel functions bound from the data file's "_FUN_" names; -1 names none.
struct KernelFunctionNumberSet {
    int16_t POWERON = -1;
    int16_t POWEROFF = -1;
    int16_t DEVINIT = -1;
    int16_t DEVRESET = -1;
    int16_t READ = -1;
    int16_t READCFG = -1;
    int16_t BLKCHK = -1;
    int16_t BLKCHKCFG = -1;
    int16_t PROG = -1;
    int16_t VERIFY = -1;
    int16_t VERIFYCFG = -1;
    int16_t ERASE = -1;
    int16_t PROTECT = -1;
    int16_t PREUNPROTECT = -1;
    int16_t UNPROTECT = -1;
    int16_t UNLOCK = -1;
    int16_t DNLDPROGVER = -1;
    int16_t DNLDPREERASE = -1;
    int16_t current = -1; // the running function of the address-table groups
};
extern KernelFunctionNumberSet KernelFunctionNumbers;
// 1 when n names a function whose program the current kernel holds.
int KernelFunctionExists(int16_t n);

extern int32_t operationError;
extern int32_t operationFailed;
extern int32_t operationAbort;
extern int32_t ProgressDialogHeld;
// operationError = (errorState != 0), operationFailed = (errorState is 1 or 2).
void PublishOperationFlags();

// Kept for the NAND setting files; this family does not use the content.
struct NandPropertyBlock {
    uint8_t bytes[576];
};

// One family variable of a project file (20 bytes, little-endian).
struct VariableRecord {
    uint8_t bytes[20];
};

class TProgramableDevGroup : public TObject {
public:
    // Opens nothing itself: the loader hands over the opened data file, which the group
    // owns from then on. IsComplete tells whether the device could be loaded.
    TProgramableDevGroup(DeviceSelection& selection, TResourceFile* deviceFile);
    ~TProgramableDevGroup() override;
    TProgramableDevGroup(const TProgramableDevGroup&) = delete;
    TProgramableDevGroup& operator=(const TProgramableDevGroup&) = delete;

    // Virtual operations, in slot order (the destructor is slot 0).
    virtual void ReleaseDevice();
    virtual int BeginOperation(int16_t code);
    virtual int EndOperation(const char* name, int completed);
    virtual int GetBlockInformation() { return 1; }
    virtual int Read() { return 1; }
    virtual int BlankCheck() { return 1; }
    virtual int Program() { return 1; }
    virtual int SpareCommandA() { return 1; }
    virtual int Verify() { return 1; }
    virtual int SpareCommandB() { return 1; }
    virtual int Erase() { return 1; }
    virtual int Protect() { return 1; }
    virtual int FunctionTest() { return 1; }
    virtual int PowerOn();
    virtual int PowerOff();
    virtual int BeginStep(const char* message, uint16_t code, uint64_t address);
    virtual int EndStep(const char* name, const uint8_t* result);
    virtual void SelectOperation(int16_t code, int clear, uint64_t address);
    virtual int LoadFile(int fromList, char* path);
    virtual int LoadFileToBuffer(TBuffer* buffer, FileIOParam* param, char* path);
    virtual void SaveFile() {}
    virtual void SaveBufferToFile(TBuffer* buffer, FileIOParam* param);
    virtual void EditBuffer() {}
    virtual void EditAuxiliaryBuffer() {}
    virtual void SaveBufferSnapshot() {}
    virtual void UpdateChecksumDisplay() {}
    virtual int SetBufferName(const char* name);
    virtual void EditNandProperties(QWidget* parent);
    virtual int Configure(QWidget* parent);
    // 1 after OK, 0 after Cancel.
    virtual int EditOperationOptions(QWidget* parent);
    virtual int EditParameters(QWidget* parent);
    virtual void OnOperationOptionsChanged(uint64_t editorOffset);
    virtual int SpareHookA() { return 1; }
    virtual int SpareHookB() { return 1; }
    virtual int SpareHookC() { return 1; }
    virtual int RunMassProduction(int autoStop);
    virtual int SettleDelay();
    virtual uint64_t GetBufferSize();
    // 0, changing nothing, when the blocks do not fit the device: another option shape,
    // stray mask bits, or file-setting codes outside their tables.
    virtual int LoadProjectState(const ConfigState& options, const ConfigState& config, const FileIOParam& param,
                                 int recordCount, const VariableRecord* records, int* parametersMatch,
                                 const NandPropertyBlock* nand);
    virtual void SaveProjectState(ConfigState& options, ConfigState& config, FileIOParam& param,
                                  VariableRecord* records, NandPropertyBlock* nand);
    virtual int LoadNandSettings(const uint8_t* settings, const uint8_t* properties);
    virtual void SaveNandSettings(uint8_t* settings, uint8_t* properties);
    // The project image of the buffer, at the stream's current position; 0 when the
    // image could not be read or written.
    virtual int LoadBufferFromStream(std::FILE* stream);
    virtual int SaveBufferToStream(std::FILE* stream);
    virtual int IsBufferSnapshotCurrent() { return 1; }
    virtual void GetEditorState(ChecksumRange& out) const { out = checksumRange; }
    virtual void SetEditorState(const ChecksumRange& in) { checksumRange = in; }

    // Value of a defined name of the "DefineName" record held while a binder runs; -1
    // (after the error box) when the name is not there.
    int16_t LookupDefineName(const char* name);

    // Capability flags of the family set-up block (0 without a kernel).
    uint32_t CapabilityFlags() const;
    // The operation options of the family set-up block, or null without a kernel.
    ConfigState* OperationOptions() const;
    // 1 when the device has a configuration that Configure would show.
    int HasConfiguration() const;
    // 1 when the kernel record and the device definition were loaded.
    int IsComplete() const { return complete; }

    int32_t insertionLayout = 0;
    TResourceFile* deviceFile = nullptr; // owned
    TKernel* kernel = nullptr;           // owned
    TVarName* variableNames = nullptr;   // owned
    DeviceSelection* selection = nullptr;
    TDev* definition = nullptr; // held by the kernel
    FileIO* fileIO = nullptr;
    FileIOParam* fileParam = nullptr;            // owned
    NandPropertyBlock* nandProperties = nullptr; // owned
    uint8_t blankValue = 0;
    int16_t bytesPerWord = 1;
    uint16_t socketPins = 0;
    uint64_t editorOffset = 0;
    uint64_t wordCount = 0;
    uint64_t* insertionTimer = nullptr;
    int32_t verifyLevels[2] = {0, 0};
    const ConfigDescriptor* optionDescriptor = nullptr;
    ConfigDescriptor* configDescriptor = nullptr;
    ChecksumRange checksumRange{};
    TDNCol* defineNames = nullptr;

protected:
    int complete = 0;
};

// The current device-operation group: one at a time, made by the device data file loader,
// replaced by the next load and deleted at shutdown; null while no device is selected.
extern TProgramableDevGroup* theDeviceGroup;

// Sets socket pins 1 to 10 to input and, when all ten did, sends controller command 0.
// Always 1.
int ResetSocketPins();
