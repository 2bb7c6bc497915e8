// The bridge library in use, and the one table that chooses it from the environment, above
// both libraries it chooses from: with no setting the USB bridge (the MPSSE driver over
// libftdi1, none found: demo mode; NoBridge in a build without libftdi1),
// QVR720_BRIDGE=sim the simulated programmer beneath the same driver, with the chip
// QVR720_SIM_CHIP names. Tests install a library of their own with SetBridge().
#pragma once
#include "platform/bridge/bridge.h"

namespace qv::bridge {

// The library in use (never null).
BridgeLibrary& CurrentBridge();
// Installs a library (nullptr returns to the one chosen by the environment). Not owned.
void SetBridge(BridgeLibrary* library);

// Installs a library for the lifetime of the guard.
class ScopedBridge {
public:
    explicit ScopedBridge(BridgeLibrary& library) { SetBridge(&library); }
    ~ScopedBridge() { SetBridge(nullptr); }
    ScopedBridge(const ScopedBridge&) = delete;
    ScopedBridge& operator=(const ScopedBridge&) = delete;
};

} // namespace qv::bridge
