// Saving whole or not at all: the old file survives every failed save byte for byte, and
// no temporary file is left behind.
#include "platform/atomic_file.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so
// comparing with "old contents" also catches a target that has vanished.
std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a fresh folder whose one entry is `job.prj`, so the tests can check exact entry
// counts to find temporary files left behind.
class AtomicSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("qv_atomic_" + std::to_string(::getpid()));
        // The process id makes the name, and ids are reused: a folder left by an earlier run would
        // upset the counts.
        fs::remove_all(dir);
        fs::create_directories(dir);
        target = dir / "job.prj";
        std::ofstream(target, std::ios::binary) << "old contents";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Names with a leading dot count too, which matters because the temporary files have one.
    size_t EntriesInDir() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }

    fs::path dir, target;
};

TEST_F(AtomicSave, ASaveReplacesTheFileAndKeepsItsModeAndLink)
{
    ::chmod(target.c_str(), 0640);
    // The link holds just the name `job.prj`, which is resolved from the link's own folder.
    fs::create_symlink(target.filename(), dir / "link.prj");
    const std::string big(100000, 'n');
    // Saving through the link has to replace the file it points to; replacing the link itself
    // would leave `job.prj` with its old contents.
    ASSERT_EQ(qv::SaveWholeFile((dir / "link.prj").string(), big.data(), big.size()), 1);
    EXPECT_EQ(FileText(target), big);
    EXPECT_TRUE(fs::is_symlink(dir / "link.prj"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_EQ(qv::SaveWholeFile((dir / "new.dat").string(), "", 0), 1);
    EXPECT_TRUE(fs::exists(dir / "new.dat"));
    EXPECT_EQ(fs::file_size(dir / "new.dat"), 0u);
    // `job.prj`, `link.prj` and `new.dat`: neither save left a temporary file.
    EXPECT_EQ(EntriesInDir(), 3u);
}

TEST_F(AtomicSave, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    std::ofstream(dir / "plain") << "x";
    struct Case {
        const char* what;
        std::function<bool()> save;
    };
    const std::string big(200000, 'n');
    // clang-format off
    const Case cases[] = {
        {"folder missing", [&] { return qv::SaveWholeFile((dir / "none" / "a.prj").string(), "y", 1) == 1; }},
        {"folder is a file", [&] { return qv::SaveWholeFile((dir / "plain" / "a.prj").string(), "y", 1) == 1; }},
        {"target is a folder", [&] { return qv::SaveWholeFile(dir.string(), "y", 1) == 1; }},
        {"disk full while writing", [&] {
             // The limit lasts until the lambda returns, so it is gone before the checks run.
             qvtest::FileSizeLimit full(1000);
             return qv::SaveWholeFile(target.string(), big.data(), big.size()) == 1;
         }},
        {"disk full at the close", [&] {
             qvtest::FileSizeLimit full(4);
             return qv::SaveWholeFile(target.string(), "new contents", 12) == 1;
         }},
        {"writer reported an error", [&] {
             qv::AtomicFile f(target.string());
             f.Write("new", 3);
             f.Fail();
             return f.Commit();
         }},
        {"never committed", [&] {
             qv::AtomicFile f(target.string());
             // Inverted on purpose: a write that works gives false, as the loop expects of every
             // case, and `f` is then destroyed without a commit.
             return !f.Write("new", 3);
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.save());
        EXPECT_EQ(FileText(target), "old contents");
        // The two entries are `job.prj` and `plain`; a third would be a leftover temporary file.
        EXPECT_EQ(EntriesInDir(), 2u);
    }
}

// The reason of a failed save is the errno of the step that failed, for the message.
TEST_F(AtomicSave, AFailedSaveLeavesItsReasonInErrno)
{
    std::ofstream(dir / "plain") << "x";
    const std::string big(200000, 'n');
    struct Case {
        const char* what;
        std::string path;
        size_t size;
        // RLIM_INFINITY in the rows that fail because of their path, so that the size limit cannot
        // be the cause.
        rlim_t limit;
        int error;
    };
    const Case cases[] = {
        {"folder missing", (dir / "none" / "a.prj").string(), 1, RLIM_INFINITY, ENOENT},
        {"folder is a file", (dir / "plain" / "a.prj").string(), 1, RLIM_INFINITY, ENOTDIR},
        {"target is a folder", dir.string(), 1, RLIM_INFINITY, EISDIR},
        {"disk full while writing", target.string(), big.size(), 1000, EFBIG},
        {"disk full at the close", target.string(), 12, 4, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that a value left by an earlier case cannot pass for this one's reason.
        errno = 0;
        int saved = 0;
        {
            qvtest::FileSizeLimit limit(c.limit);
            saved = qv::SaveWholeFile(c.path, big.data(), c.size);
        }
        // Copied before any test macro runs, as those may change errno. The limit's destructor has
        // already run here, so it must leave errno alone as well.
        const int error = errno;
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(error, c.error) << std::strerror(error);
    }
    qv::AtomicFile file(target.string());
    EXPECT_EQ(file.Error(), 0);
    errno = ENOSPC; // what the writer's own failed call left
    // Takes the reason from errno at the time of the call, and the refused commit after it must
    // not overwrite that reason.
    file.Fail();
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), ENOSPC);
}

// Only what a killed save of an owned file left goes: the exact temporary name, a regular
// file, and no running save holding it.
TEST_F(AtomicSave, StaleTemporariesOfOwnedFilesAreRemoved)
{
    struct Entry {
        const char* name;
        bool removed;
    };
    // A match is a dot, an owned name, a dot and exactly six letters or digits. The names that
    // stay have five or seven characters, a hyphen, no leading dot, or an owner that is not in the
    // list.
    const Entry entries[] = {
        {".job.prj.Ab3xY9", true},    {".state.dat.000000", true}, {".job.prj.Ab3xY", false},
        {".job.prj.Ab3x-9", false},   {".job.prj.Ab3xY9z", false}, {"job.prj.Ab3xY9", false},
        {".other.bin.Ab3xY9", false},
    };
    for (const Entry& e : entries)
        std::ofstream(dir / e.name) << "left";
    // This folder, the pipe and the link below have well-formed names, so only their file type
    // keeps them. The link even points to a regular file, so it must be judged without being
    // followed.
    fs::create_directory(dir / ".job.prj.DIRDIR");
    ASSERT_EQ(::mkfifo((dir / ".job.prj.FIFOFI").c_str(), 0600), 0);
    fs::create_symlink(target, dir / ".job.prj.LINKLI");
    qv::AtomicFile running(target.string()); // a save still under way
    ASSERT_TRUE(running.IsOpen());
    // Counted after `running` was opened, so its temporary file is included; the later `before -
    // 2` shows that it was kept.
    const size_t before = EntriesInDir();

    const auto owned = [](const std::string& name) { return name == "job.prj" || name == "state.dat"; };
    EXPECT_EQ(qv::RemoveStaleTemporaries(dir.string(), owned), 2);
    for (const Entry& e : entries)
        EXPECT_EQ(fs::exists(dir / e.name), !e.removed) << e.name;
    EXPECT_TRUE(fs::is_directory(dir / ".job.prj.DIRDIR"));
    EXPECT_TRUE(fs::is_fifo(dir / ".job.prj.FIFOFI"));
    EXPECT_TRUE(fs::is_symlink(dir / ".job.prj.LINKLI"));
    EXPECT_EQ(EntriesInDir(), before - 2);
    // The save under way can still finish, which it could not if the clean-up had taken its
    // temporary file.
    EXPECT_TRUE(running.Write("new", 3) && running.Commit());
    EXPECT_EQ(FileText(target), "new");
    EXPECT_EQ(qv::SaveTemporaryTarget(".job.prj.Ab3xY9"), "job.prj");
}

TEST_F(AtomicSave, AFileThatMayNotBeWrittenIsNotReplaced)
{
    // Permission bits do not stop the superuser, so the refusals below would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write every file";
    ::chmod(target.c_str(), 0444);
    // The folder is still writable here, and that is all a rename over the file needs, so the
    // refusal has to come from the file's own mode.
    EXPECT_EQ(qv::SaveWholeFile(target.string(), "y", 1), 0);
    ::chmod(dir.c_str(), 0555);
    // Here the folder refuses new entries. It gets its write permission back afterwards, or
    // TearDown could not empty it.
    EXPECT_EQ(qv::SaveWholeFile((dir / "other").string(), "y", 1), 0);
    ::chmod(dir.c_str(), 0755);
    EXPECT_EQ(FileText(target), "old contents");
}

// A named pipe, a device or a folder is neither waited on nor replaced: reading refuses
// it at once and names what it is, a save leaves it standing, also when it appears only
// after the temporary file was made.
TEST_F(AtomicSave, ANamedPipeADeviceOrAFolderIsNeverWaitedOnNorReplaced)
{
    const fs::path pipe = dir / "pipe.bin";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    fs::create_directories(dir / "folder");
    struct Case {
        fs::path path;
        const char* problem;
    };
    const Case cases[] = {
        {pipe, "not a regular file (a named pipe)"},
        {"/dev/null", "not a regular file (a device)"},
        {dir / "folder", "not a regular file (a folder)"},
        {dir / "missing", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string problem;
        // A plain blocking open of a pipe for reading would wait for a writer, and the test would
        // hang here.
        EXPECT_EQ(qv::OpenRegularFile(c.path.string(), &problem), nullptr);
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(qv::RegularFileProblem(c.path.string()), c.problem);
        std::vector<unsigned char> bytes;
        EXPECT_EQ(qv::ReadRegularFile(c.path.string(), 16, bytes), 0);
        // The missing path is left out: a save there is allowed and would create the file.
        if (fs::exists(c.path)) {
            qv::AtomicFile save(c.path.string());
            EXPECT_FALSE(save.IsOpen());
            EXPECT_EQ(save.Problem(), c.problem);
        }
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    std::string problem;
    std::FILE* regular = qv::OpenRegularFile(target.string(), &problem);
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(problem, "");
    // On success the caller owns the stream and has to close it.
    std::fclose(regular);

    // The pipe takes the name while the save is under way.
    const fs::path late = dir / "late.bin";
    qv::AtomicFile save(late.string());
    ASSERT_TRUE(save.IsOpen());
    save.Write("data", 4);
    // The name is still free although data has been written, since that data sits in the temporary
    // file until the commit.
    ASSERT_EQ(::mkfifo(late.c_str(), 0644), 0);
    // The check made at opening is out of date by now, so the commit has to look at the target
    // again.
    EXPECT_FALSE(save.Commit());
    EXPECT_EQ(save.Problem(), "not a regular file (a named pipe)");
    EXPECT_TRUE(fs::is_fifo(late));
}

// A failed save names the system's reason.
TEST_F(AtomicSave, AFailedSaveTellsWhy)
{
    qv::AtomicFile save(target.string());
    ASSERT_TRUE(save.IsOpen());
    EXPECT_EQ(save.Problem(), "");
    {
        qvtest::FileSizeLimit limit(4);
        std::string big(1 << 16, 'x');
        // The result can be ignored, because the commit reports an earlier failed write.
        save.Write(big.data(), big.size());
        EXPECT_FALSE(save.Commit());
    }
    EXPECT_EQ(save.Problem(), "File too large");
    EXPECT_EQ(FileText(target), "old contents");
}

} // namespace
