#include "app/command_line.h"

#include "app/app_texts.h"
#include "buffer/file_utils.h"

#include <filesystem>

std::string CommandLineProject(const QStringList& arguments)
{
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (options && arg == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && arg.startsWith('-'))
            continue;
        std::string text = arg.toStdString();
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        return text;
    }
    return {};
}

std::vector<std::string> CommandLineProjectCandidates(const std::string& text, const std::string& programDir,
                                                      const std::string& lastProjectDir)
{
    std::vector<std::string> paths;
    if (text.empty())
        return paths;
    paths.push_back(text);
    for (const std::string* dir : {&programDir, &lastProjectDir}) {
        if (dir->empty())
            continue;
        std::string path = (std::filesystem::path(*dir) / std::filesystem::path(text)).string();
        ForceProjectExtension(path);
        paths.push_back(path);
    }
    return paths;
}

std::string ResolveCommandLineProject(const std::string& text, const std::string& programDir,
                                      const std::string& lastProjectDir)
{
    std::vector<std::string> paths = CommandLineProjectCandidates(text, programDir, lastProjectDir);
    if (paths.empty())
        return {};
    for (const std::string& path : paths)
        if (FileExists(path.c_str()))
            return path;
    return paths.back();
}
