/*
 * Fills the project dialog table with two lambdas that fetch the dialog owner at each call, so a
 * box belongs to the window open then; removal puts an empty table back.
 */
#include "app/project_wiring.h"

#include "app/project_dialogs.h"
#include "ui/dialog_owner.h"
#include "ui/project_desc_dialog.h"

void InstallProjectDialogs()
{
    ProjectDialogCalls& dialogs = ProjectDialogs();
    dialogs.choosePath = [](const FileChoice& choice, std::string& path) {
        return ChooseFile(choice, path, qv::dialogs::DialogOwner());
    };
    dialogs.describe = [](const std::string& path, std::string& description, std::string& author) {
        return RunProjectDescription(path, description, author, qv::dialogs::DialogOwner());
    };
}

void RemoveProjectDialogs() { ProjectDialogs() = ProjectDialogCalls{}; }
