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

int LoadGroupFile(int fromList, char* path) {
    if (!theDeviceGroup || !GroupCalls().loadFile)
        return 0;
    return GroupCalls().loadFile(fromList, path);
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

int LoadDeviceDataFile(DeviceSelection& selection) {
    // The load throws the current group away: the view lets go of it first.
    if (DeviceView)
        DeviceView->ForgetDeviceGroup();
    return GroupCalls().loadDeviceDataFile ? GroupCalls().loadDeviceDataFile(selection) : 0;
}

uint64_t DeviceDefinitionBufferSize(const DeviceSelection& selection) {
    return GroupCalls().definitionBufferSize ? GroupCalls().definitionBufferSize(selection) : 0;
}

void ShowCurrentDevice(DeviceSelection& selection) {
    if (theDeviceGroup && GroupCalls().showDevice)
        GroupCalls().showDevice(selection);
}

int SaveGroupProjectState(GroupProjectState& state) {
    if (!theDeviceGroup || !GroupCalls().saveProjectState)
        return 0;
    return GroupCalls().saveProjectState(state);
}

int LoadGroupProjectState(const GroupProjectState& state, int* parametersMatch) {
    if (!theDeviceGroup || !GroupCalls().loadProjectState)
        return 0;
    return GroupCalls().loadProjectState(state, parametersMatch);
}

void SetGroupEditorState(const ChecksumRange& range) {
    if (theDeviceGroup && GroupCalls().setEditorState)
        GroupCalls().setEditorState(range);
}

int SaveGroupBuffer(std::FILE* stream) {
    if (!theDeviceGroup || !GroupCalls().saveBufferToStream)
        return 0;
    return GroupCalls().saveBufferToStream(stream);
}

int LoadGroupBuffer(std::FILE* stream) {
    if (!theDeviceGroup || !GroupCalls().loadBufferFromStream)
        return 0;
    return GroupCalls().loadBufferFromStream(stream);
}

int LoadGroupNandSettings(const uint8_t* settings, const uint8_t* properties) {
    if (!theDeviceGroup || !GroupCalls().loadNandSettings)
        return 0;
    return GroupCalls().loadNandSettings(settings, properties);
}

int SaveGroupNandSettings(uint8_t* settings, uint8_t* properties) {
    if (!theDeviceGroup || !GroupCalls().saveNandSettings)
        return 0;
    GroupCalls().saveNandSettings(settings, properties);
    return 1;
}
