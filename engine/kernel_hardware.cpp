#include "engine/kernel_hardware.h"

namespace {
KernelHardware* installedPort = nullptr;
KernelHardware* defaultPort = nullptr;
} // namespace

KernelHardware* CurrentKernelHardware()
{
    return installedPort != nullptr ? installedPort : defaultPort;
}

void SetKernelHardware(KernelHardware* port)
{
    installedPort = port;
}

void SetDefaultKernelHardware(KernelHardware* port)
{
    defaultPort = port;
}
