// The dialogs FileIO shows, installed by the user interface (ui/file_dialogs). Without
// them every dialog answers Cancel, so headless code never blocks.
#pragma once
#include "buffer/file_io_param.h"

#include <string>

class FileIODialogs {
public:
    virtual ~FileIODialogs() = default;
    // File choosers: 1 with the path, 0 on Cancel. `folder` is the initial folder.
    virtual int ChooseOpenPath(const char* title, const char* folder, std::string& path) = 0;
    virtual int ChooseSavePath(const char* title, const char* folder, std::string& path) = 0;
    // "Load A File To Buffer": edits path (shown), addresses, size, format, lanes, clearing.
    virtual int EditLoadParam(FileIOParam& param) = 0;
    // "Save Buffer To A File": edits From Buffer Address, size, format and Buffer Mode.
    virtual int EditSaveParam(FileIOParam& param) = 0;
};

void SetFileIODialogs(FileIODialogs* dialogs); // not owned; nullptr: none
FileIODialogs* CurrentFileIODialogs();
