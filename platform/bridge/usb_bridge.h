// The bridge library over the machine's USB: the MPSSE driver over libftdi1, or NoBridge
// (with a notice) in a build without libftdi1.
#pragma once
#include <memory>

#include "platform/bridge/bridge.h"

namespace qv::bridge {

std::unique_ptr<BridgeLibrary> MakeUsbBridge();

} // namespace qv::bridge
