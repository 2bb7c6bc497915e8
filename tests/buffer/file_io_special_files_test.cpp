// Loads and saves against what is not an ordinary file, and the moment a save reports
// success.
#include "tests/buffer/buffer_fixture.h"

#include "buffer/file_io.h"
#include "buffer/file_io_dialogs.h"
#include "buffer/formats/formats.h"
#include "tests/support/stopping_progress.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

class ChosenPath : public FileIODialogs {
public:
    explicit ChosenPath(std::string p) : path(std::move(p)) { SetFileIODialogs(this); }
    ~ChosenPath() override { SetFileIODialogs(nullptr); }
    int ChooseOpenPath(const char*, const char*, std::string& p) override
    {
        p = path;
        return 1;
    }
    int ChooseSavePath(const char*, const char*, std::string& p) override
    {
        p = path;
        return 1;
    }
    int EditLoadParam(FileIOParam&) override { return 1; }
    int EditSaveParam(FileIOParam& param) override
    {
        param.fileFormat = format;
        return 1;
    }

    std::string path;
    uint16_t format = FormatBinary;
};

// Opens the pipe for writing again and again, as a program feeding it would, so that a
// reader that waits on it is let go and the test ends either way.
class PipeFeeder {
public:
    explicit PipeFeeder(const std::string& path)
        : thread_([this, path] {
              while (!done_) {
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0)
                      ::close(fd);
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~PipeFeeder()
    {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Boxes are answered as the recorder does; the box sink also looks at the saved file at
// the moment a box opens.
class FileAtBox : public MessageBoxSink {
public:
    FileAtBox(MessageBoxSink& next, std::string p) : next_(next), path(std::move(p)) { SetMessageBoxSink(this); }
    ~FileAtBox() override { SetMessageBoxSink(&next_); }
    int Show(BoxIcon icon, BoxButtons buttons, const std::string& text) override
    {
        struct stat st {};
        sizes.push_back(::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1);
        return next_.Show(icon, buttons, text);
    }

    std::vector<long> sizes; // the file's size at each box, -1 while it is not there

private:
    MessageBoxSink& next_;
    std::string path;
};

// Makes a folder take the file's name while the writer runs, so the rename fails.
class FolderTakesTheName : public qvtest::StoppingProgress {
public:
    explicit FolderTakesTheName(std::string p) : path(std::move(p)) {}
    void ShowProgressMessage(const std::string& caption, uint16_t pins) override
    {
        StoppingProgress::ShowProgressMessage(caption, pins);
        std::filesystem::create_directories(path);
    }
    std::string path;
};

} // namespace

// A named pipe, a device or a folder given to Load or Save is refused at once with its
// name and what it is; none is replaced by a save.
TEST_F(BufferDirTest, LoadAndSaveRefuseWhatIsNoRegularFile)
{
    const std::string pipe = dir + "pipe.hex";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    std::filesystem::create_directories(dir + "folder");
    struct Case {
        std::string path, problem;
    };
    const Case cases[] = {
        {pipe, "not a regular file (a named pipe)"},
        {dir + "folder", "not a regular file (a folder)"},
        {"/dev/null", "not a regular file (a device)"},
    };
    TBuffer b(0x100, "special");
    PipeFeeder feeder(pipe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ChosenPath chosen(c.path);
        const std::string named = "Cannot not open file : " + c.path + " !";
        const std::string reason = c.path + " : " + c.problem;
        for (int way = 0; way < 3; ++way) {
            recorder.Clear();
            FileIOParam p{};
            p.bufferSize = 0x100;
            std::snprintf(p.path, sizeof p.path, "%s", c.path.c_str());
            recorder.Answer(IDOK); // an overwrite question would be answered OK
            const auto start = std::chrono::steady_clock::now();
            int ok = 1;
            if (way == 0) {
                FileIO io(p, b, 1, 8);
                ok = io.Load(1);
            } else if (way == 1) {
                RecentFileIn io(p, b, 1, 8, c.path.c_str());
                ok = io.Load(1);
            } else {
                FileIO io(p, b, 1, 8);
                ok = io.Save();
            }
            EXPECT_EQ(ok, 0) << way;
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << way;
            ASSERT_GE(recorder.lines.size(), 2u) << way << recorder.AllText();
            EXPECT_EQ(recorder.lines[recorder.lines.size() - 2].text, named) << way;
            EXPECT_EQ(recorder.lines.back().text, reason) << way;
            EXPECT_EQ(recorder.lines.back().level, 4);
            EXPECT_TRUE(recorder.boxes.empty()) << way << recorder.AllText();
        }
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "folder"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// "Write completed" and "Write file complete !" come once the file is in place; a save
// whose file cannot be put in place says "File write error !" with the file and the reason.
TEST_F(BufferDirTest, ASaveReportsSuccessOnlyOnceTheFileIsInPlace)
{
    TBuffer b(0x100, "inplace");
    const std::string path = dir + "out.bin";
    {
        ChosenPath chosen(path);
        FileAtBox boxes(recorder, path);
        FileIOParam p{};
        p.bufferSize = 0x100;
        FileIO io(p, b, 1, 8);
        ASSERT_EQ(io.Save(), 1) << recorder.AllText();
        ASSERT_EQ(recorder.boxes.size(), 1u) << recorder.AllText();
        EXPECT_EQ(recorder.boxes[0].text, "Write completed, 256 (100h) bytes written !");
        EXPECT_EQ(boxes.sizes, std::vector<long>{0x100});
        EXPECT_EQ(recorder.lines.back().text, "Write file complete !");
    }
    for (uint16_t format : {uint16_t{FormatBinary}, uint16_t{FormatIntelHex}}) {
        SCOPED_TRACE(format);
        const std::string target = dir + "late" + std::to_string(format);
        recorder.Clear();
        ChosenPath chosen(target);
        chosen.format = format;
        FolderTakesTheName progress(target);
        FileIOParam p{};
        p.bufferSize = 0x100;
        FileIO io(p, b, 1, 8);
        EXPECT_EQ(io.Save(), 0);
        EXPECT_FALSE(recorder.Boxed("Write completed")) << recorder.AllText();
        EXPECT_FALSE(recorder.Logged("Write file complete !")) << recorder.AllText();
        ASSERT_EQ(recorder.boxes.size(), 1u) << recorder.AllText();
        EXPECT_EQ(recorder.boxes[0].text, "File write error !\n" + target + " : not a regular file (a folder)");
        EXPECT_TRUE(std::filesystem::is_directory(target));
    }
}
