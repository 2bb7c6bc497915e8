// Puts the device group's project and NAND operations and the project dialogs behind the
// shell's seams (part of InstallSubsystems).
#pragma once

struct DeviceGroupCalls;

void InstallProjectCalls(DeviceGroupCalls& calls);
void RemoveProjectCalls();
