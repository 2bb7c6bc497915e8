// What every sample memory family is built from: the built family as a data file needs
// it, the numbers of the shared names, the declarations every family starts with and
// the table of its rows.
#pragma once
#include "tools/bytecode/bytecode_builder.h"

#include "devlib/wave_pin.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qv::bc {

struct BuiltFunction {
    std::string name; // "_FUN_..."
    int16_t number = 0;
    std::vector<uint8_t> row;
};

struct BuiltFamily {
    Declarations names;
    std::vector<BuiltFunction> functions;
    // Pin code of an 8-pin part in P02..P09.
    uint8_t pinCount = 8;
    uint8_t socketPins = 8;
    std::vector<PinGroup> pinGroups;
    std::vector<PinMapEntry> pinMap;
    // Kernel header counts.
    int16_t pinListCount = 3;
    int16_t pinMapSize = 8;
    // The leading buffer variables and family variables that every memory family shares.
    int sharedBuffers = 0;
    int sharedVariables = 0;
    std::string error; // empty when every row was built
};

// The numbers the rows use.
struct FamilyVars {
    BufVar address, bufAddress, dataIn, dataOut, mode, chipSize, opCode, addrCnt, rd, frd, rdid, wren, wrdi, se, be, pp,
        rdsr, wrr, rcr, manCode, devCode, manDev, devDev, system, status, count, limit, tmp;
    FamSlot vcc, tRamp, tPowerUp, page, clockRate, tPoll, pollLimit;
};

constexpr uint8_t kAllModules = 0x0F; // "_BUF_DataIn" when the modules succeeded
constexpr uint16_t kFamilyMillivolts = 3300;
constexpr int32_t kFamilyPollLimit = 3000; // status reads 1 ms apart: 3 s

// The 28 buffer variables and 9 family variables every memory family shares, in the
// sample library's order, then the family's own buffers, the supplies a socket does not
// use and the power and polling times.
void DeclareSharedNames(BuiltFamily& f, FamilyVars& v);

// Every "_FUN_" name the memory group binds that the family has no function for.
void DeclareAbsentFunctions(Declarations& d, std::initializer_list<const char*> present);

// The rows of a family, one per kernel function; the first row that does not build is
// the family's error.
class FamilyRows {
public:
    explicit FamilyRows(BuiltFamily& f) : f_(f) {}
    void Add(const Func& fn, const std::string& name, const RowBuilder& b);

private:
    BuiltFamily& f_;
};

// The pin map of an 8-pin part with its supply pins (logical 3 and 7) in list 0, and the
// declarations' error when there is one.
void FinishFamily(BuiltFamily& f);

} // namespace qv::bc
