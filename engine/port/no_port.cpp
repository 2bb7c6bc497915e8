// Without the hardware link linked in there is no default programmer port.
#include "engine/kernel_hardware.h"

KernelHardware* DefaultKernelHardware() { return nullptr; }
