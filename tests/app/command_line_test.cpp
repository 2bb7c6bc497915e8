/*
 * Checks how a command-line argument becomes the path of a project: the argument is picked,
 * expanded into an ordered list of candidates, and the first candidate that opens is taken. The
 * first two steps are tested on strings alone. The last one needs real files and builds them in a
 * folder under HOME, where each new file changes which candidate wins.
 */
#include "app/command_line.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(CommandLine, TakesTheFirstPositionalArgument)
{
    struct Case {
        QStringList args;
        std::string expected;
    };
    // The first entry is the program name and never counts. "-verbose" is passed over as an
    // option, but after "--" a leading dash is part of the name. A pair of quotes is stripped,
    // while a lone quote has no partner and stays.
    const Case cases[] = {
        {{"qvr720"}, ""},
        {{"qvr720", "job.prj"}, "job.prj"},
        {{"qvr720", "-verbose", "job one.prj", "second"}, "job one.prj"},
        {{"qvr720", "\"my job.prj\""}, "my job.prj"},
        {{"qvr720", "\""}, "\""},
        {{"qvr720", "--", "-dash.prj"}, "-dash.prj"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLineProject(c.args), c.expected) << c.args.join(' ').toStdString();
}

TEST(CommandLine, CandidatesAreJoinedWithoutLimitAndGetTheProjectExtension)
{
    std::string longName(600, 'n');
    std::string progDir = "/opt/" + std::string(1000, 'p') + "/";
    // The name as given comes first, then the program folder, then the last folder. In the two
    // folder candidates ".prj" replaces ".bin".
    auto paths = CommandLineProjectCandidates(longName + ".bin", progDir, "/home/u/projects/");
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], longName + ".bin");
    EXPECT_EQ(paths[1], progDir + longName + ".prj");
    EXPECT_EQ(paths[2], "/home/u/projects/" + longName + ".prj");

    // An absolute name is not joined to the program folder; it only gains the extension.
    paths = CommandLineProjectCandidates("/abs/dir/job", "/prog/", "");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1], "/abs/dir/job.prj");
    EXPECT_TRUE(CommandLineProjectCandidates("", "/prog/", "/last/").empty());
}

TEST(CommandLine, ResolvesToTheFirstThatOpensElseTheLast)
{
    fs::path dir = fs::path(std::getenv("HOME")) / "qv_cmdline_test"; // this test's own home
    // Files left by an interrupted run would change which candidate opens first.
    fs::remove_all(dir);
    fs::create_directories(dir / "prog dir");
    fs::create_directories(dir / "last");
    std::string prog = (dir / "prog dir").string() + "/";
    std::string last = (dir / "last").string() + "/";
    // Nothing exists yet, so the last candidate is returned although it cannot be opened. Creating
    // that file leaves the answer the same; a file in the program folder, which is tried earlier,
    // then takes over.
    EXPECT_EQ(ResolveCommandLineProject("my job", prog, last), last + "my job.prj");
    std::ofstream(dir / "last" / "my job.prj") << "x";
    EXPECT_EQ(ResolveCommandLineProject("my job", prog, last), last + "my job.prj");
    std::ofstream(dir / "prog dir" / "my job.prj") << "x";
    EXPECT_EQ(ResolveCommandLineProject("my job", prog, last), prog + "my job.prj");
    std::string direct = (dir / "last" / "my job.prj").string();
    EXPECT_EQ(ResolveCommandLineProject(direct, prog, last), direct);
    fs::remove_all(dir);
}

} // namespace
