#include "core/log_book.h"
#include "core/system_state.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LogBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path().toStdString() + "/";
    }
    std::string FileLines(int from, int to)
    { // "line N\r\n" for N in [from, to]
        std::string s;
        for (int i = from; i <= to; ++i)
            s += "line " + std::to_string(i) + "\r\n";
        return s;
    }
    QTemporaryDir tmp;
    std::string dir;
};

TEST_F(LogBookTest, KeepsFiftyAfterTheHundredFirstAndWritesEveryLineAtOnce)
{
    MsgLogBook book(dir);
    EXPECT_EQ(book.LogPath(), dir + "Message.log");
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(book.Print(1, "line " + std::to_string(i)), 1);
    EXPECT_EQ(book.Lines().size(), 100u);
    // Nothing is held back from the file, so an abrupt end loses no line.
    EXPECT_EQ(ReadAll(book.LogPath()), FileLines(1, 100));

    book.Print(1, "line 101");
    ASSERT_EQ(book.Lines().size(), 50u);
    EXPECT_EQ(book.Lines().front().text, "line 52");
    EXPECT_EQ(book.Lines().back().text, "line 101");

    // 50 held plus 50 more is 100, not above it: the next move comes with line 152.
    for (int i = 102; i <= 151; ++i)
        book.Print(2, "line " + std::to_string(i));
    ASSERT_EQ(book.Lines().size(), 100u);
    book.Print(2, "line 152");
    ASSERT_EQ(book.Lines().size(), 50u);
    EXPECT_EQ(book.Lines().front().text, "line 103");
    EXPECT_EQ(ReadAll(book.LogPath()), FileLines(1, 152));

    book.FlushAll();
    EXPECT_TRUE(book.Lines().empty());
    EXPECT_EQ(ReadAll(book.LogPath()), FileLines(1, 152));
}

TEST_F(LogBookTest, EmbeddedLineBreaksBecomeCrLf)
{
    MsgLogBook book(dir);
    book.Print(1, "a\nb");
    EXPECT_EQ(ReadAll(book.LogPath()), "a\r\nb\r\n");
}

TEST_F(LogBookTest, StartEmptiesMessageLog)
{
    {
        std::ofstream(dir + "Message.log") << "old run\r\n";
    }
    MsgLogBook book(dir);
    EXPECT_EQ(ReadAll(dir + "Message.log"), "");
}

TEST_F(LogBookTest, SwitchStartsANewEmptyFileWithAUniqueName)
{
    MsgLogBook book(dir);
    book.Print(1, "before search");
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    t.tm_isdst = -1;
    std::time_t when = std::mktime(&t);

    ASSERT_EQ(book.SwitchLogFileAt("Message", when), 1);
    EXPECT_EQ(book.LogPath(), dir + "Message_20240305070809.log");
    EXPECT_TRUE(book.Lines().empty());
    EXPECT_EQ(ReadAll(dir + "Message.log"), "before search\r\n");
    EXPECT_EQ(ReadAll(book.LogPath()), "");
    book.Print(1, "first search");

    // A second search in the same second must not truncate the first one's file.
    ASSERT_EQ(book.SwitchLogFileAt("Message", when), 1);
    EXPECT_EQ(book.LogPath(), dir + "Message_20240305070809_2.log");
    book.Print(1, "second search");
    ASSERT_EQ(book.SwitchLogFileAt("AB0102030405", when), 1);
    EXPECT_EQ(book.LogPath(), dir + "AB0102030405_20240305070809.log");

    EXPECT_EQ(ReadAll(dir + "Message_20240305070809.log"), "first search\r\n");
    EXPECT_EQ(ReadAll(dir + "Message_20240305070809_2.log"), "second search\r\n");
}

TEST_F(LogBookTest, UnwritableLogStillTrimsTheScreenLines)
{
    MsgLogBook book(dir + "missing/");
    for (int i = 0; i < 101; ++i)
        EXPECT_EQ(book.Print(4, "x"), 1);
    EXPECT_EQ(book.Lines().size(), 50u);
}

TEST_F(LogBookTest, SummaryEndsTheFileExactly)
{
    theSystemState.currentCount = 12;
    theSystemState.failureCount = 3;
    theSystemState.targetCount = 1000;
    theSystemState.maxFailures = 5;
    std::string path;
    {
        MsgLogBook book(dir);
        book.Print(2, "done");
        book.WriteSummary();
        ASSERT_EQ(book.Lines().size(), 8u);
        EXPECT_EQ(book.Lines()[1].level, 0);
        EXPECT_EQ(book.Lines()[1].text, "\nCurrent Summary");
        path = book.LogPath();
    }
    EXPECT_EQ(ReadAll(path), "done\r\n"
                             "\r\nCurrent Summary\r\n"
                             "===================\r\n"
                             "Current Count: 12\r\n"
                             "Current Failure: 3\r\n"
                             "Target Count: 1000\r\n"
                             "Max Failure: 5\r\n"
                             "===================\r\n");
    theSystemState.ResetOperationOptions();
}

TEST(LogLevelStyle, OnlyLevelOneIsNormalBlack)
{
    // clang-format off
    struct Case { int16_t level; bool bold; int r, g, b; } cases[] = {
        {0, true, 196, 0, 0}, {1, false, 0, 0, 0}, {2, true, 50, 0, 50},
        {3, true, 196, 0, 255}, {4, true, 196, 0, 0}, {7, true, 196, 0, 0}, {-1, true, 196, 0, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        LogLineStyle s = LogLevelStyle(c.level);
        EXPECT_EQ(s.bold, c.bold) << c.level;
        EXPECT_EQ(s.red, c.r) << c.level;
        EXPECT_EQ(s.green, c.g) << c.level;
        EXPECT_EQ(s.blue, c.b) << c.level;
    }
    EXPECT_STREQ(LogLinePrefix(2, 3), ">>");
    EXPECT_STREQ(LogLinePrefix(1, 3), "  ");
}

} // namespace
