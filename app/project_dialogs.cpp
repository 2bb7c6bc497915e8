#include "app/project_dialogs.h"

#include "buffer/file_utils.h"
#include "core/system_state.h"

#include <sys/stat.h>

namespace {

std::string InitialFolder(const char* last)
{
    struct stat st {};
    if (last[0] && ::stat(last, &st) == 0 && S_ISDIR(st.st_mode))
        return last;
    return theSystemState.dataDir;
}

FileChoice Choice(bool save, const char* title, const char* filter, const char* suffix, const char* folder,
                  const std::string& fileName)
{
    FileChoice c;
    c.save = save;
    c.title = title;
    c.filters = {filter, "All Files (*)"};
    c.defaultSuffix = suffix;
    c.folder = InitialFolder(folder);
    c.fileName = fileName;
    return c;
}

} // namespace

ProjectDialogCalls& ProjectDialogs()
{
    static ProjectDialogCalls calls;
    return calls;
}

FileChoice ProjectFileChoice(bool save, const std::string& fileName)
{
    return Choice(save, save ? "Save A Project File" : "Load A Project File", "Project Files (*.PRJ)", "PRJ",
                  theSystemState.lastProjectDir, fileName);
}

FileChoice NandFileChoice(bool save, const std::string& fileName)
{
    return Choice(save, save ? "Save A NAND Setting File" : "Load A NAND Setting File", "NAND Setting Files (*.NSF)",
                  "NSF", theSystemState.lastNsfDir, fileName);
}

void RememberChosenFile(const std::string& path, char (&folder)[260], std::string& name)
{
    FolderOfPath(path.c_str(), folder, sizeof folder);
    name = FileNameOf(path);
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
