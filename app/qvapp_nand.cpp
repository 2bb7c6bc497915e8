// QVAPP's NAND setting files: the reader and the two Project menu commands. Both commands
// need a device group.
#include "app/qvapp.h"

#include "app/group_calls.h"
#include "app/nand_setting_file.h"
#include "app/project_dialogs.h"
#include "core/messages.h"
#include "core/system_state.h"
#include "platform/atomic_file.h"

int QVAPP::ReadNandSettingFile(const std::string& path)
{
    NandSettingBlocks blocks;
    std::string problem;
    switch (ReadNandSettingBlocks(path, blocks, &problem)) {
    case NandFileResult::NotOpened:
        ShowError("Cannot not open file : %s !\n%s", path.c_str(), FileReasonLine(path, problem).c_str());
        return 0;
    case NandFileResult::WrongFormat:
        ShowError("Wrong file format or file is corrupt !\n%s",
                  FileReasonLine(path, "no NAND setting file, or it ends early").c_str());
        return 0;
    case NandFileResult::Read: break;
    }
    if (!LoadGroupNandSettings(blocks.settings, blocks.properties.bytes)) {
        ShowWarning("The NAND setting file is incompatible with the current device.");
        LogMessage(LOG_Warning, "The NAND setting file is incompatible with the current device.");
        return 0;
    }
    return 1;
}

void QVAPP::OnSaveNandSetting()
{
    const ProjectDialogCalls& dialogs = ProjectDialogs();
    std::string path;
    if (!theDeviceGroup || !dialogs.choosePath || !dialogs.choosePath(NandFileChoice(true, ""), path))
        return;
    RememberChosenFile(path, theSystemState.lastNsfDir, lastNsfName);
    NandSettingBlocks blocks;
    SaveGroupNandSettings(blocks.settings, blocks.properties.bytes);
    const std::vector<uint8_t> bytes = EncodeNandSettingFile(blocks);
    qv::AtomicFile out(path);
    if (!out.IsOpen()) {
        ShowError("Cannot not open file : %s !\n%s", path.c_str(), FileReasonLine(path, out.Problem()).c_str());
        return;
    }
    out.Write(bytes.data(), bytes.size());
    if (!out.Commit()) {
        ShowError("File write error !\n%s", FileReasonLine(path, out.Problem()).c_str());
        return;
    }
    LogMessage(LOG_Info, "Save NAND setting to : %s !", FileNameOf(path).c_str());
}

void QVAPP::OnLoadNandSetting()
{
    const ProjectDialogCalls& dialogs = ProjectDialogs();
    std::string path;
    if (!theDeviceGroup || !dialogs.choosePath || !dialogs.choosePath(NandFileChoice(false, lastNsfName), path))
        return;
    RememberChosenFile(path, theSystemState.lastNsfDir, lastNsfName);
    if (!ReadNandSettingFile(path))
        return;
    ShowInfo("Load NAND setting file : %s !", path.c_str());
    LogMessage(LOG_Info, "Load NAND setting file : %s !", path.c_str());
}
