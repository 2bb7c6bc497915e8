// Writes a device family data file: "Version" 550, "Kernel", "VarName", "BVarName",
// "DefineName" and the "D", "P", "M" and "W" records. Everything is checked when the file
// is written against what the reader and the kernel tables accept.
#pragma once
#include "devlib/dev_records.h"
#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "devlib/name_records.h"
#include "devlib/wave_pin.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class opstream;

// The seven-character base name of a kernel kind's data file ("Dummy__" for a kind
// without one), and the file name with ".rez".
const char* FamilyFileBaseName(int16_t kernelKind);
std::string FamilyFileName(int16_t kernelKind);

class FamilyFileWriter {
public:
    FamilyFileWriter();
    ~FamilyFileWriter();

    KernelHeader& Header() { return kernel.header; }

    // Family-variable names by slot, buffer-variable names by number (at most 14
    // characters each).
    void SetVariableNames(std::vector<std::string> names) { varNames = std::move(names); }
    void SetBufferVariableNames(std::vector<std::string> names) { bvarNames = std::move(names); }
    // A defined name (at most 49 characters, each once).
    int AddDefinedName(const std::string& name, uint16_t value);

    // Records by id; a second record under one id is refused.
    int AddWave(uint16_t id, uint16_t rawFlag, std::vector<uint8_t> row);
    int AddPinCode(uint16_t id, std::unique_ptr<TPinCode> pins);
    int AddFamilyCode(uint16_t id, std::unique_ptr<TFamCode> code);
    int AddDevice(uint16_t id, std::unique_ptr<TDev> dev);

    // 1 when every record reads back and every index fits the kernel header.
    int Validate() const;
    int WriteTo(opstream& os) const;
    int WriteFile(const std::string& path) const;

private:
    int ValidateDevice(uint16_t id, const TDev& dev) const;
    TKernel kernel;
    std::vector<std::string> varNames, bvarNames;
    std::map<std::string, uint16_t> definedNames;
    std::map<uint16_t, std::unique_ptr<TWaveCode>> waves;
    std::map<uint16_t, std::unique_ptr<TPinCode>> pinCodes;
    std::map<uint16_t, std::unique_ptr<TFamCode>> famCodes;
    std::map<uint16_t, std::unique_ptr<TDev>> devices;
};
