// A bridge library in front of any other that fails chosen calls, as a refusing library or
// a failing link would: the n-th call on a handle from now, or the next call of a named
// export. A failed call returns kStatusIoError and does not reach the library beneath;
// SPI_Close always goes through, so a fault never leaves a handle open.
#pragma once
#include <memory>
#include <string>

#include "platform/bridge/bridge.h"

namespace qvtest {

class FaultBridge : public qv::bridge::BridgeLibrary {
public:
    // The n-th call from now (1 = the next) that takes a handle fails; 0 = off.
    void FailCallAfter(int n) { failAfter_ = n; }
    // The next call of the export `name` ("SPI_GetDriverVersion", ...) fails.
    void FailNextCall(std::string name) { failName_ = std::move(name); }

protected:
    // The status of the call `name` before it is passed on; onHandle: it takes a handle.
    qv::bridge::BridgeStatus Fault(const char* name, bool onHandle);

private:
    int failAfter_ = 0;
    std::string failName_;
};

// The fault bridge in front of `inner` (not owned).
std::unique_ptr<FaultBridge> MakeFaultBridge(qv::bridge::BridgeLibrary& inner);

} // namespace qvtest
