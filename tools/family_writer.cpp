#include "tools/family_writer.h"

#include "devlib/family_files.h"
#include "devlib/record_util.h"
#include "devlib/registration.h"
#include "streams/pstream.h"
#include "streams/resource_writer.h"
#include "tools/writer_util.h"

namespace {

bool NamesFit(const std::vector<std::string>& names)
{
    for (const std::string& n : names)
        if (n.size() > kMaxVarNameLength)
            return false;
    return names.size() <= 32767;
}

} // namespace

const char* FamilyFileBaseName(int16_t kernelKind)
{
    return FindFamilyFile(static_cast<uint16_t>(kernelKind)).baseName;
}

std::string FamilyFileName(int16_t kernelKind) { return std::string(FamilyFileBaseName(kernelKind)) + ".rez"; }

FamilyFileWriter::FamilyFileWriter() { RegisterDevlibStreamables(); }
FamilyFileWriter::~FamilyFileWriter() = default;

int FamilyFileWriter::AddDefinedName(const std::string& name, uint16_t value)
{
    if (name.empty() || name.size() > kMaxDefinedNameLength)
        return WriterRefuse("defined name \"%s\" must have 1 to 49 characters", name.c_str());
    if (!definedNames.emplace(name, value).second)
        return WriterRefuse("defined name \"%s\" given twice", name.c_str());
    if (definedNames.size() > 65535)
        return WriterRefuse("more defined names than one stored list holds");
    return 1;
}

namespace {

// Stores a record under its id; a null record or a second one under the same id is refused.
template <class Record>
int AddRecord(std::map<uint16_t, std::unique_ptr<Record>>& records, char letter, uint16_t id,
              std::unique_ptr<Record> record)
{
    if (!record)
        return WriterRefuse("null record %s", MakeRecordKey(letter, id).c_str());
    if (!records.emplace(id, std::move(record)).second)
        return WriterRefuse("record %s given twice", MakeRecordKey(letter, id).c_str());
    return 1;
}

} // namespace

int FamilyFileWriter::AddWave(uint16_t id, uint16_t rawFlag, std::vector<uint8_t> row)
{
    if (row.size() > kMaxWaveRowBytes)
        return WriterRefuse("row %s longer than %u bytes", MakeRecordKey('W', id).c_str(), kMaxWaveRowBytes);
    auto wave = std::make_unique<TWaveCode>();
    wave->rawFlag = rawFlag;
    wave->row = std::move(row);
    return AddRecord(waves, 'W', id, std::move(wave));
}

int FamilyFileWriter::AddPinCode(uint16_t id, std::unique_ptr<TPinCode> pins)
{
    return AddRecord(pinCodes, 'P', id, std::move(pins));
}

int FamilyFileWriter::AddFamilyCode(uint16_t id, std::unique_ptr<TFamCode> code)
{
    return AddRecord(famCodes, 'M', id, std::move(code));
}

int FamilyFileWriter::AddDevice(uint16_t id, std::unique_ptr<TDev> dev)
{
    return AddRecord(devices, 'D', id, std::move(dev));
}

int FamilyFileWriter::ValidateDevice(uint16_t id, const TDev& dev) const
{
    std::string key = MakeRecordKey('D', id);
    const KernelHeader& h = kernel.header;
    if (auto* mem = dynamic_cast<const TMemDev*>(&dev))
        if (mem->dataWidth < 1 || mem->dataWidth > kMaxDataWidth)
            return WriterRefuse("%s: data width %d outside 1..64", key.c_str(), mem->dataWidth);
    auto p = pinCodes.find(dev.pinCodeId);
    if (p == pinCodes.end())
        return WriterRefuse("%s: pin code %s missing", key.c_str(), MakeRecordKey('P', dev.pinCodeId).c_str());
    const TPinCode& pins = *p->second;
    if (pins.groups.size() > size_t(kMaxPinCodeEntries) || pins.map.size() > size_t(kMaxPinCodeEntries)
        || pins.socketPins > kSocketPositions)
        return WriterRefuse("%s: pin code counts beyond the limits", key.c_str());
    for (const PinGroup& g : pins.groups)
        if (g.listNumber < 0 || g.listNumber >= h.pinListCount || g.pins.size() > size_t(kMaxPinListPins))
            return WriterRefuse("%s: pin group of list %d outside the kernel's pin lists", key.c_str(), g.listNumber);
    for (const PinMapEntry& m : pins.map)
        if (m.logicalPin < 0 || m.logicalPin >= h.pinMapSize)
            return WriterRefuse("%s: logical pin %d outside the pin map", key.c_str(), m.logicalPin);
    auto f = famCodes.find(dev.familyCodeId);
    if (f == famCodes.end())
        return WriterRefuse("%s: family code %s missing", key.c_str(), MakeRecordKey('M', dev.familyCodeId).c_str());
    const TFamCode& code = *f->second;
    if (code.waves.size() > 32767 || code.varRecords.size() > 32767)
        return WriterRefuse("%s: family code counts beyond 32767", key.c_str());
    for (const FamVarRecord& r : code.varRecords) {
        TFamVar v;
        v.Decode(r);
        if (r.slot >= uint16_t(h.familyVariableCount) || !TFamVar::ComputeValue(v))
            return WriterRefuse("%s: family variable of slot %u out of range or without value", key.c_str(), r.slot);
    }
    for (const WaveRef& w : code.waves) {
        if (int16_t(w.functionNumber) < 0 || int16_t(w.functionNumber) >= h.kernelFunctionCount)
            return WriterRefuse("%s: kernel function %u outside the kernel's functions", key.c_str(), w.functionNumber);
        if (!waves.count(w.waveId))
            return WriterRefuse("%s: row %s missing", key.c_str(), MakeRecordKey('W', w.waveId).c_str());
    }
    if (code.HasBlock() && !ConfigStateMasksValid(code.block.operationOptions))
        return WriterRefuse("%s: operation option masks do not use their lowest bits", key.c_str());
    return 1;
}

int FamilyFileWriter::Validate() const
{
    const KernelHeader& h = kernel.header;
    if (h.familyVariableCount < 0 || h.bufferVariableCount < 0 || h.pinListCount < 0 || h.pinMapSize < 0
        || h.kernelFunctionCount < 0)
        return WriterRefuse("negative table size in the kernel header");
    if (!ConfigStateMasksValid(h.setup.operationOptions))
        return WriterRefuse("kernel header: operation option masks do not use their lowest bits");
    if (!NamesFit(varNames) || !NamesFit(bvarNames))
        return WriterRefuse("variable name longer than 14 characters");
    for (const auto& [id, dev] : devices)
        if (!ValidateDevice(id, *dev))
            return 0;
    return 1;
}

int FamilyFileWriter::WriteTo(opstream& os) const
{
    if (!Validate())
        return 0;
    TResourceFileWriter writer(os);
    TVersion version;
    version.version = kDataFileVersion;
    TVarName vn;
    vn.names = varNames;
    TBVarName bn;
    bn.names = bvarNames;
    TDNCol dn(static_cast<int32_t>(definedNames.size()), 10);
    for (const auto& [name, value] : definedNames) // std::map keeps byte order
        dn.Insert(new TDN(name.c_str(), value));
    int ok = writer.Put("Version", &version) && writer.Put("Kernel", &kernel) && writer.Put("VarName", &vn)
             && writer.Put("BVarName", &bn) && writer.Put("DefineName", &dn);
    for (const auto& [id, r] : devices)
        ok = ok && writer.Put(MakeRecordKey('D', id).c_str(), r.get());
    for (const auto& [id, r] : pinCodes)
        ok = ok && writer.Put(MakeRecordKey('P', id).c_str(), r.get());
    for (const auto& [id, r] : famCodes)
        ok = ok && writer.Put(MakeRecordKey('M', id).c_str(), r.get());
    for (const auto& [id, r] : waves)
        ok = ok && writer.Put(MakeRecordKey('W', id).c_str(), r.get());
    ok = writer.Finish() && ok;
    dn.ReleaseContents();
    return ok ? 1 : WriterRefuse("the family data file could not be written");
}

int FamilyFileWriter::WriteFile(const std::string& path) const
{
    ofpstream os(path.c_str());
    int ok = WriteTo(os);
    return os.Close() && ok ? 1 : WriterRefuse("cannot write %s", path.c_str());
}
