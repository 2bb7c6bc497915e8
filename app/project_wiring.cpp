/*
 * Fills the call table with lambdas that capture nothing and look up theDeviceGroup at the moment
 * of the call, so the table stays usable when the group is replaced or deleted. Without a group
 * they return 0 or do nothing. The project dialogs are hooked up the same way and ask for their
 * owner window when they open, not at installation.
 */
#include "app/project_wiring.h"

#include "app/group_calls.h"
#include "app/project_dialogs.h"
#include "devlib/kernel.h"
#include "ui/dialog_owner.h"
#include "ui/project_desc_dialog.h"

void InstallProjectCalls(DeviceGroupCalls& calls) {
    calls.saveProjectState = [](GroupProjectState& state) {
        TProgramableDevGroup* g = theDeviceGroup;
        if (!g || !g->kernel)
            return 0;
        const int16_t count = g->kernel->header.familyVariableCount;
        // SaveProjectState gets a bare pointer and no count, so the vector must have its full size
        // before that call. The count is signed: -1 gives an empty vector instead of converting to
        // a huge size_t, and 3 gives three blank records.
        state.records.assign(count > 0 ? static_cast<size_t>(count) : 0, VariableRecord{});
        g->SaveProjectState(state.options, state.config, state.fileParam, state.records.data(), &state.nand);
        g->GetEditorState(state.range);
        return 1;
    };
    calls.loadProjectState = [](const GroupProjectState& state, int* parametersMatch) {
        TProgramableDevGroup* g = theDeviceGroup;
        return g ? g->LoadProjectState(state.options, state.config, state.fileParam,
                                       static_cast<int>(state.records.size()), state.records.data(),
                                       parametersMatch, &state.nand)
                 : 0;
    };
    calls.setEditorState = [](const ChecksumRange& range) {
        if (theDeviceGroup)
            theDeviceGroup->SetEditorState(range);
    };
    calls.saveBufferToStream = [](std::FILE* stream) {
        return theDeviceGroup ? theDeviceGroup->SaveBufferToStream(stream) : 0;
    };
    calls.loadBufferFromStream = [](std::FILE* stream) {
        return theDeviceGroup ? theDeviceGroup->LoadBufferFromStream(stream) : 0;
    };
    calls.loadNandSettings = [](const uint8_t* settings, const uint8_t* properties) {
        return theDeviceGroup ? theDeviceGroup->LoadNandSettings(settings, properties) : 0;
    };
    calls.saveNandSettings = [](uint8_t* settings, uint8_t* properties) {
        if (theDeviceGroup)
            theDeviceGroup->SaveNandSettings(settings, properties);
    };

    ProjectDialogCalls& dialogs = ProjectDialogs();
    dialogs.choosePath = [](const FileChoice& choice, std::string& path) {
        return ChooseFile(choice, path, dialogs::DialogOwner());
    };
    dialogs.describe = [](const std::string& path, std::string& description, std::string& author) {
        return RunProjectDescription(path, description, author, dialogs::DialogOwner());
    };
}

// Assigning a fresh table drops both dialog lambdas. The entries written into the DeviceGroupCalls
// table are not touched here.
void RemoveProjectCalls() { ProjectDialogs() = ProjectDialogCalls{}; }
