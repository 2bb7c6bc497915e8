// The project named on the command line and the paths it is looked for under.
#pragma once
#include <QStringList>

#include <string>
#include <vector>

// The first argument after the program name that is not an option ("--" ends the
// options), with one pair of surrounding double quotes removed; "" when there is none.
// Qt has already taken out its own options.
std::string CommandLineProject(const QStringList& arguments);

// The paths to try, in order: the text as given; the program directory joined with it,
// given the extension ".prj"; the last project folder joined with it, with ".prj". An
// absolute text stays absolute in every candidate; an empty folder adds no candidate.
std::vector<std::string> CommandLineProjectCandidates(const std::string& text, const std::string& programDir,
                                                      const std::string& lastProjectDir);
// The first candidate that opens for reading, else the last one (whose reader then
// reports it); "" for an empty text.
std::string ResolveCommandLineProject(const std::string& text, const std::string& programDir,
                                      const std::string& lastProjectDir);
