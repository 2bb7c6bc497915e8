// The dialogs of the project and NAND setting commands as the shell reaches them: the file
// chooser and the project description. Empty until the program installs the Qt dialogs
// (InstallSubsystems); a command whose dialog is missing ends as if it was cancelled.
#pragma once
#include "ui/file_dialogs.h"

#include <functional>
#include <string>

struct ProjectDialogCalls {
    // 1 with the chosen path, 0 after Cancel.
    std::function<int(const FileChoice& choice, std::string& path)> choosePath;
    // Offers the two texts for the path; 1 with the edited texts after OK.
    std::function<int(const std::string& path, std::string& description, std::string& author)> describe;
};

ProjectDialogCalls& ProjectDialogs();

// The choosers of the two kinds of file ("Save A Project File", "Load A NAND Setting
// File", ...): they open in the last folder of their kind while it is a folder, else in
// the data directory, offering `fileName`. "All Files" matches every name, as "*.*" does
// on Windows.
FileChoice ProjectFileChoice(bool save, const std::string& fileName);
FileChoice NandFileChoice(bool save, const std::string& fileName);
// After a choice: the folder of the path (with its separator) and its file name.
void RememberChosenFile(const std::string& path, char (&folder)[260], std::string& name);
// The file name of a path.
std::string FileNameOf(const std::string& path);
