// The self test's passes on the simulated programmer with an empty socket: the report of a
// clean pass line by line with its dump decoded back to the controller memory, and each
// kind of fault with the cells, report lines and indicators it leaves.
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/system_state.h"
#include "hardware/self_test.h"
#include "hw_fixture.h"
#include "platform/bridge/protocol.h"
#include "platform/events.h"
#include "tests/hardware/self_test_support.h"
#include "tests/support/message_recorder.h"

namespace {

namespace fs = std::filesystem;

using qvtest::SelfTestCells;
using Rig = qvtest::SelfTestRig;

// A line matches only as a whole, trailing spaces included, so an expected "Power pin 1.8V =  " is
// not met by a line that goes on with a reading. A missing report gives an empty list, for which
// the answer is false.
bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const auto& l : lines)
        if (l == line)
            return true;
    return false;
}

// Gives each test an empty folder for the report and known texts in theSystemState, and puts both
// back afterwards.
class SelfTestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole structure is copied, so a field that a test overwrites itself, such as
        // dataDir, also comes back in TearDown.
        saved_ = theSystemState;
        // The process id keeps test programs running at the same time apart. Tests of one process
        // share the name, so each relies on the removal in TearDown to start with an empty folder.
        dir_ = fs::temp_directory_path() / ("qv_selftest_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The path ends in a slash because the report's file name is joined straight onto it.
        std::snprintf(theSystemState.dataDir, sizeof theSystemState.dataDir, "%s/", dir_.c_str());
        // ReportPath and the expected "Serial number" line repeat this text, so the three have to
        // change together.
        std::snprintf(theSystemState.machineSerial, sizeof theSystemState.machineSerial, "QV2026120001");
        std::snprintf(theSystemState.osDescription, sizeof theSystemState.osDescription, "Test OS 1.0");
        theSelfTest.productName = "Quorvex-R720";
    }
    void TearDown() override
    {
        theSystemState = saved_;
        fs::remove_all(dir_);
    }
    std::string ReportPath() const { return (dir_ / "QV2026120001.rep").string(); }
    // Read afresh on each call. An empty list stands for a report that was not written.
    std::vector<std::string> Report() const { return qvtest::ReportLines(ReportPath()); }

    fs::path dir_;
    SystemState saved_;
};

// Every line of a clean pass between the date line and the dump.
std::vector<std::string> CleanPassLines()
{
    // Each pin label takes four columns, as does each " v  " below, which keeps the marks in step
    // with the pins. The closing space is part of the expected line.
    const std::string pins = "P01 P02 P03 P04 P05 P06 P07 P08 P09 P10 ";
    std::string marks;
    for (int i = 0; i < 10; ++i)
        marks += " v  ";
    // The labels in front of the pin rows are 23 columns wide and this indent is 24, so a mark
    // falls under the last digit of its pin number. In the pull-up table, which has no label, it
    // falls under the middle character.
    const std::string indent(24, ' ');
    std::vector<std::string> l = {
        "",
        "Quorvex-R720 software version 5.50.00",
        "Operation System > Test OS 1.0",
        "===============================================================",
        "",
        "+----------+",
        "|  System  |",
        "+----------+",
        "",
        "Serial number > QV2026120001",
        "Device type > QV-R720",
        "USB driver version > 2.08.1c.00",
        "Firmware Version > QV-R720 FW 1.07",
        "",
        "Pull up and down test ----------------------------------------+",
        pins,
        marks,
        "+-------------------------------------------------------------+",
        "Logic pin high and low test ----------------------------------+",
    };
    char label[32];
    // "Low: " carries a space to be as long as "High:". The two levels give 2 x 10 pairs of lines,
    // 40 in all, with every low line before the first high one.
    for (const char* level : {"Low: ", "High:"}) {
        for (int pin = 1; pin <= 10; ++pin) {
            std::snprintf(label, sizeof label, "Set Logic pin%02d = %s", pin, level);
            l.push_back(label + pins);
            l.push_back(indent + marks);
        }
    }
    const std::vector<std::string> tail = {
        "Driver pin test ----------------------------------------------+",
        "Set GND pin = ON:      " + pins,
        indent + marks,
        "Set Power pin = ON:    " + pins,
        indent + marks,
        "Power pin test -----------------------------------------------+",
        "Power pin threshold high =  30 levels",
        "Power pin threshold low  =  27 levels",
        "Power pin 1.8V =  1832 ",
        "Power pin 2.5V =  2498 ",
        "Power pin 3.3V =  3317 ",
    };
    l.insert(l.end(), tail.begin(), tail.end());
    return l;
}

TEST_F(SelfTestTest, ACleanPassWritesTheWholeReportWithADumpThatDecodesToTheMemory)
{
    // The rig sets theProgrammer to its own link, so it has to live until the last check that
    // looks at the simulator.
    Rig rig;
    qvtest::MessageRecorder rec;
    // The result is 1 for passes with a failed cell too, as the fault table below shows, so the
    // outcome has to be read from the cells.
    EXPECT_EQ(RunSelfTestScript(), 1);
    EXPECT_EQ(SelfTestCells(), "PPPP.....");
    EXPECT_EQ(theSelfTest.reportWritten, 1);
    // The history is compared in full and in order, so an extra, repeated or missing indicator
    // fails the test.
    EXPECT_EQ(rig.Indicators(), (std::vector<int>{67, 68, 67, 64, 66, 64, 65}));
    EXPECT_TRUE(rec.lines.empty()) << rec.AllText();

    const auto lines = Report();
    ASSERT_FALSE(lines.empty());
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. The date after it changes from run to run and is left out.
    EXPECT_EQ(lines[0].rfind("Quorvex-R720 self test report on ", 0), 0u) << lines[0];
    const auto decoded = qvtest::DecodeReport(lines);
    // The range below runs up to textLines, which marks a framing line only when the decoder found
    // the frame, so a failure must stop the test here.
    ASSERT_TRUE(decoded.framed);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + decoded.textLines), CleanPassLines());
    EXPECT_TRUE(decoded.sumValid);
    const auto& memory = rig.sim.Controller().Memory();
    // The bounds are half open and match the lengths the decoder uses: 0x4280 - 0x4000 is 640
    // bytes, and the two ranges below are 12 and 32 bytes.
    EXPECT_EQ(decoded.memory, std::vector<uint8_t>(memory.begin() + 0x4000, memory.begin() + 0x4280));
    EXPECT_EQ(decoded.block12, std::vector<uint8_t>(memory.begin() + 0x4865, memory.begin() + 0x4871));
    EXPECT_EQ(decoded.block32, std::vector<uint8_t>(memory.begin() + 0x8FE0, memory.begin() + 0x9000));
    // The report was saved whole: nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    // The socket is left released, with pull-ups, ground and supply off.
    const auto& sw = rig.sim.Controller().Switches();
    EXPECT_FALSE(sw.pullUps || sw.ground || sw.supply);
}

// Each case runs the complete pass on a rig with one fault, and checks cells, indicators and
// report together.
TEST_F(SelfTestTest, EachFaultFailsItsCellAndAbortsTheRest)
{
    // Longer than the report keeps: the last case expects the firmware line to hold the first 31
    // of these 40 characters while the pass still succeeds.
    const std::string longText(40, 'F');
    // The lines are looked up one by one, so a case lists just those that identify its fault.
    // Their order and any other lines in the report go unchecked.
    const struct Case {
        const char* name;
        std::function<void(Rig&)> fault;
        const char* cells;
        std::vector<std::string> lines; // in the report
        bool report;
        std::vector<int> indicators;
    } cases[] = {
        {"short P03-P04",
         [](Rig& r) { r.sim.Socket().AddShort(3, 4); },
         "PPPFAAAAA",
         {" Logic pin test error !! (CODE 102)", " Logic pin 3 test error!!", " Logic pin 4 test error!!"},
         true,
         {67, 68, 66}},
        {"P07 stuck low",
         [](Rig& r) { r.sim.Socket().SetStuckPin(7, false); },
         "PPPFAAAAA",
         {" Logic pin test error !! (CODE 101)", " Logic pin 7 test error!!"},
         true,
         {67, 68, 66}},
        {"P02 stuck high",
         [](Rig& r) { r.sim.Socket().SetStuckPin(2, true); },
         "PPPFAAAAA",
         {" Logic pin test error !! (CODE 101)", " Logic pin 2 test error!!"},
         true,
         {67, 68, 66}},
        {"no pull-up on P06",
         [](Rig& r) { r.sim.Socket().SetBrokenPullUp(6); },
         "PPPFAAAAA",
         {" Logic pin test error !! (CODE 101)", " Logic pin 6 test error!!"},
         true,
         {67, 68, 66}},
        {"dead ground driver",
         [](Rig& r) { r.sim.Controller().SetDeadGroundDriver(true); },
         "PPPFAAAAA",
         {" Driver pin test error !! (CODE 103)", " Driver pin 5 test error!!"},
         true,
         {67, 68, 66}},
        {"dead supply switch",
         [](Rig& r) { r.sim.Controller().SetDeadSupplySwitch(true); },
         "PPPFAAAAA",
         {" Driver pin test error !! (CODE 103)", " Driver pin 9 test error!!"},
         true,
         {67, 68, 66}},
        // Failures of the test's own calls fail the cell as a pin does.
        {"failing measurement",
         [](Rig& r) { r.sim.Controller().SetMeasureFault(true); },
         "PPPFAAAAA",
         {"Power pin 1.8V =  ", " Power pin test error !! (CODE 104)"},
         true,
         {67, 68, 66}},
        {"failed code frame in the pull-up test",
         [](Rig& r) { r.AtStep(kStepPullUps, [&r] { r.sim.Controller().FailFrameAfter(1); }); },
         "PPPFAAAAA",
         {" Logic pin test error !! (CODE 101)"},
         true,
         {67, 68, 66}},
        {"link lost in the power test",
         [](Rig& r) { r.AtStep(kStepPowerPin, [&r] { r.sim.DropLink(); }); },
         "PPPFAAAAA",
         {" Power pin test error !! (CODE 104)"},
         true,
         {67, 68}},
        {"failed driver-version call",
         [](Rig& r) { r.faults->FailNextCall("SPI_GetDriverVersion"); },
         "FAAAAAAAA",
         {"Can't get USB driver version!!"},
         true,
         {67, 68, 66}},
        {"failed memory frame",
         [](Rig& r) { r.AtStep(kStepMemoryCopy, [&r] { r.sim.Controller().FailFrameAfter(3); }); },
         "PPFAAAAAA",
         {"USB driver version > 2.08.1c.00"},
         true,
         {67, 68, 66}},
        {"bad serial sum",
         [](Rig& r) {
             // The bytes are two letters and five pairs of digits, reading QV2026120001. The fault
             // lies in the false argument, and the case expects neither a report nor a third
             // indicator.
             r.sim.Controller().SetSerial({'Q', 'V', 0x20, 0x26, 0x12, 0x00, 0x01}, false);
         },
         "FAAAAAAAA",
         {},
         false,
         {67, 68}},
        {"chip left seated",
         [](Rig& r) { r.sim.Socket().Seat(std::make_unique<qvtest::DummyChip>()); },
         "PPPFAAAAA",
         {" Logic pin 2 test error!!", " Logic pin 5 test error!!", " Logic pin 9 test error!!"},
         true,
         {67, 68, 66}},
        {"firmware text of 40 characters",
         [&](Rig& r) { r.sim.Controller().SetFirmwareText(longText); },
         "PPPP.....",
         {"Firmware Version > " + longText.substr(0, 31)},
         true,
         {67, 68, 67, 64, 66, 64, 65}},
    };
    for (const auto& c : cases) {
        // Every case writes to the same path, so a report left by the previous one would hide that
        // this case wrote none. Removing a file that does not exist is no error.
        fs::remove(ReportPath());
        // A new rig for each case starts with an empty indicator history and no faults. Its
        // destructor also drops the call hook, whose action may refer to this rig.
        Rig rig;
        // Some faults take effect at once. Those set through AtStep only install a hook here and
        // strike during the run, at the first transfer of their step.
        c.fault(rig);
        EXPECT_EQ(RunSelfTestScript(), 1) << c.name;
        EXPECT_EQ(SelfTestCells(), c.cells) << c.name;
        EXPECT_EQ(rig.Indicators(), c.indicators) << c.name;
        const auto lines = Report();
        EXPECT_EQ(!lines.empty(), c.report) << c.name;
        EXPECT_EQ(theSelfTest.reportWritten, c.report ? 1 : 0) << c.name;
        for (const auto& line : c.lines)
            EXPECT_TRUE(Contains(lines, line)) << c.name << ": " << line;
        // A report that was begun always ends with its dump.
        if (c.report) {
            // The decoder sets sumValid after the frame has been accepted and leaves it false
            // otherwise, so this one check covers the framing as well as the sum.
            EXPECT_TRUE(qvtest::DecodeReport(lines).sumValid) << c.name;
        }
    }
}

TEST_F(SelfTestTest, AReportThatCannotBeOpenedIsLoggedAndThePassRunsWithoutIt)
{
    Rig rig;
    qvtest::MessageRecorder rec;
    // The folder "gone" is never created, so opening a file in it fails. TearDown restores the
    // data folder overwritten here.
    const std::string missing = (dir_ / "gone").string() + "/";
    std::snprintf(theSystemState.dataDir, sizeof theSystemState.dataDir, "%s", missing.c_str());
    EXPECT_EQ(RunSelfTestScript(), 1);
    EXPECT_EQ(SelfTestCells(), "PPPP.....");
    EXPECT_EQ(theSelfTest.reportWritten, 0);
    // Must stop the test on a mismatch, since the next lines index the first message.
    ASSERT_EQ(rec.lines.size(), 1u) << rec.AllText();
    EXPECT_EQ(rec.lines[0].level, 4);
    EXPECT_EQ(rec.lines[0].text, "Cannot not open file : " + missing + "QV2026120001.rep !");
    // The end sequence, and no failure indicator for a report that does not exist.
    EXPECT_EQ(rig.Indicators(), (std::vector<int>{67, 68, 67, 64, 66, 64, 65}));
}

// The pass hands the window its events after every step, so each cell's change shows.
TEST_F(SelfTestTest, ThePassPumpsTheWindowsEventsBetweenItsSteps)
{
    // Takes a snapshot of the cells at each pump call, which makes the states between the steps
    // visible to the test.
    class CellWatch : public qv::EventPump {
    public:
        void PumpOne() override
        {
            const std::string cells = SelfTestCells();
            // A snapshot equal to the last one is dropped, so seen holds the changes while passes
            // counts every call.
            if (seen.empty() || seen.back() != cells)
                seen.push_back(cells);
            ++passes;
        }
        std::vector<std::string> seen;
        int passes = 0;
    } watch;
    Rig rig;
    qvtest::MessageRecorder rec;
    qv::SetEventPump(&watch);
    RunSelfTestScript();
    // The pump is a local object, so it has to be taken out before the function ends and leaves a
    // dangling pointer.
    qv::SetEventPump(nullptr);
    // One call for each script step, including the steps that change no cell. That is why this
    // number is independent of the eight states listed below.
    EXPECT_EQ(watch.passes, kSelfTestScriptSteps);
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"T........", "P........", "PT.......", "PP.......", "PPT......",
                                                    "PPP......", "PPPT.....", "PPPP....."}));
}

TEST(SerialFileName, BytesAFileNameCannotHoldBecomeUnderscores)
{
    // Only the first two bytes vary; the other five always turn into the digits 2026120001. A
    // slash, a backslash, zero and the control bytes 0x1B and 0x7F each become one underscore,
    // while a dot is kept.
    const struct {
        uint8_t first, second;
        const char* name;
    } cases[] = {
        {'Q', 'V', "QV2026120001"}, {'/', '.', "_.2026120001"},   {'.', '/', "._2026120001"},
        {'\\', 0, "__2026120001"},  {0x1B, 0x7F, "__2026120001"}, {'.', '.', "..2026120001"},
    };
    for (const auto& c : cases) {
        ProgrammerSerial s;
        const uint8_t bytes[7] = {c.first, c.second, 0x20, 0x26, 0x12, 0x00, 0x01};
        std::memcpy(s.bytes, bytes, 7);
        // The bytes are printed as numbers because a uint8_t would go out as a character,
        // unreadable for 0 or 0x1B.
        EXPECT_EQ(ProgrammerSerialFileName(s), c.name) << int(c.first) << " " << int(c.second);
    }
}

} // namespace
