#include "app/group_calls.h"

#include "app/dev_view.h"

DeviceGroupCalls& GroupCalls() {
    static DeviceGroupCalls calls;
    return calls;
}

int RunGroupCommand(uint16_t id, QWidget* parent) {
    if (!theDeviceGroup || !GroupCalls().runCommand)
        return 0;
    return GroupCalls().runCommand(id, parent);
}

void SetGroupBufferName(const char* name) {
    if (theDeviceGroup && GroupCalls().setBufferName)
        GroupCalls().setBufferName(name);
}

void DeleteDeviceGroup() {
    if (!theDeviceGroup)
        return;
    // The view holds pointers into the group's supply variables: drop them first.
    if (DeviceView)
        DeviceView->ForgetDeviceGroup();
    if (GroupCalls().releaseAndDelete)
        GroupCalls().releaseAndDelete();
    theDeviceGroup = nullptr;
}

uint32_t GroupCapabilityFlags() {
    if (!theDeviceGroup || !GroupCalls().capabilityFlags)
        return 0;
    return GroupCalls().capabilityFlags();
}

bool GroupConfigurationExists() {
    return theDeviceGroup && GroupCalls().configurationExists && GroupCalls().configurationExists();
}

int SelectDevice(const char* libraryPath, DeviceSelection& chosen, QWidget* parent) {
    if (!GroupCalls().selectDevice)
        return 0;
    return GroupCalls().selectDevice(libraryPath, chosen, parent);
}

void LoadDeviceDataFile(DeviceSelection& selection) {
    // The load throws the current group away: the view lets go of it first.
    if (DeviceView)
        DeviceView->ForgetDeviceGroup();
    if (GroupCalls().loadDeviceDataFile)
        GroupCalls().loadDeviceDataFile(selection);
}
