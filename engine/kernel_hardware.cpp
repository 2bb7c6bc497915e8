#include "engine/kernel_hardware.h"

namespace {
KernelHardware* installedPort = nullptr;
} // namespace

KernelHardware* CurrentKernelHardware() { return installedPort != nullptr ? installedPort : DefaultKernelHardware(); }

void SetKernelHardware(KernelHardware* port) { installedPort = port; }
