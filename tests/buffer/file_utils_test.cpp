/*
 * Checks the file helpers on temporary files: line reading with blanks removed, sizes beyond 32
 * bits, and prefixing a name with a program directory kept as global state.
 */
#include "tests/buffer/buffer_fixture.h"

#include "buffer/file_utils.h"

#include <fcntl.h>
#include <unistd.h>

TEST_F(BufferDirTest, ReadTextLineSplitsAndCleansLines)
{
    std::FILE* f = std::tmpfile();
    std::fputs("AB CD\r\nEF", f);
    std::rewind(f);
    char line[64];
    // The result is the last character taken. The line feed after '\r' must not show up as an
    // empty line, so the next call returns 'F'.
    EXPECT_EQ(ReadTextLine(line, 63, f), '\r');
    EXPECT_STREQ(line, "ABCD");
    EXPECT_EQ(ReadTextLine(line, 63, f), 'F');
    EXPECT_STREQ(line, "EF");
    EXPECT_EQ(ReadTextLine(line, 63, f), 0xFF);
    EXPECT_STREQ(line, "");
    std::fclose(f);

    f = std::tmpfile();
    std::fputs("123456789", f);
    std::rewind(f);
    // The limit leaves out the terminator, so the array needs one more byte.
    EXPECT_EQ(ReadTextLine(line, 4, f), '4');
    EXPECT_STREQ(line, "1234");
    std::fclose(f);
}

TEST_F(BufferDirTest, FileSizesPast4GiB)
{
    std::string path = dir + "big.bin";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 0x140000000LL), 0); // sparse, 5 GiB
    ::close(fd);
    EXPECT_EQ(QueryFileSize(path.c_str()), 0x140000000ull);
    EXPECT_EQ(FileExists(path.c_str()), 1);
    EXPECT_EQ(FileExists((dir + "none").c_str()), 0);
    EXPECT_EQ(QueryFileSize((dir + "none").c_str()), 0u);
}

TEST_F(BufferDirTest, MakeProgramPathPrefixesTheProgramDirectory)
{
    SetProgramDirectory("/opt/qv");
    char text[1024] = "devR720.rez";
    EXPECT_EQ(MakeProgramPath(text), 1);
    EXPECT_STREQ(text, "/opt/qv/devR720.rez");
    char small[12] = "devR720.rez";
    // The full path needs 20 bytes with its terminator; at 12 the text stays unchanged.
    EXPECT_EQ(MakeProgramPath(small, sizeof small), 0);
    EXPECT_STREQ(small, "devR720.rez");
    SetProgramDirectory(nullptr);
}
