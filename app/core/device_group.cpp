/*
 * Defines the shared pointer to the current group, initially null.
 */
#include "app/core/device_group.h"

TProgramableDevGroup* theDeviceGroup = nullptr;
