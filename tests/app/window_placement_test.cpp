/*
 * Covers how a main window's position is kept between runs: as rectangle text plus an icon and a
 * max flag in a settings section. The pure steps are tested first, from parsing and formatting the
 * text to turning flags into a show command and back and moving a rectangle onto the screens. The
 * last test runs reading and writing through a real settings file. One rule runs through the
 * tests: the rectangle is restored only for sections starting with a capital A, while the flags
 * are restored for others too.
 */
#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

namespace {

bool Same(const ScreenRect& a, const ScreenRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(WindowPlacement, RectangleCodec)
{
    // The fallback of 720 by 560 at the origin, expected whenever the text or the section is
    // refused.
    const ScreenRect def{0, 0, 720, 560};
    // clang-format off
    struct Case { const char* section; const char* text; ScreenRect expected; } cases[] = {
        {"AB0102030405", "0100 0050 0900 0700", {100, 50, 900, 700}},
        {"AB0102030405", "-1234 -0020 0600 0500", {-1234, -20, 600, 500}}, // five-character fields
        {"AB0102030405", "-001 -002 12345 0800", {-1, -2, 12345, 800}},
        {"AB0102030405", "  10   20 300 400  ", {10, 20, 300, 400}},
        {"AB0102030405", "", def},
        {"AB0102030405", "0100 0050 0900", def},           // too few numbers
        {"AB0102030405", "0100 0050 0900 0700 5", def},    // too many
        {"AB0102030405", "0100 00x0 0900 0700", def},      // not a number
        {"AB0102030405", "0900 0050 0100 0700", def},      // empty rectangle
        {"AB0102030405", "99999999999 0 1 1", def},        // out of range
        {"Window size", "0100 0050 0900 0700", def},       // only an 'A' section keeps its rectangle
        {"QV0102030405", "0100 0050 0900 0700", def},
        {"a0102030405", "0100 0050 0900 0700", def},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The text is accepted only as a whole: one bad field discards all four numbers, and no
        // partly read rectangle comes back.
        ScreenRect r = ChoosePlacementRect(c.section, c.text);
        EXPECT_TRUE(Same(r, c.expected)) << c.section << " / " << c.text << " -> " << FormatPlacementRect(r);
    }
    // Fields are padded with zeros to four characters, and longer values keep all of theirs: 5
    // becomes 0005, while -1234 takes five.
    EXPECT_EQ(FormatPlacementRect({-1234, 5, 720, 560}), "-1234 0005 0720 0560");
    ScreenRect back;
    ASSERT_EQ(ParsePlacementRect(FormatPlacementRect({-1234, -5, 720, 560}), back), 1);
    EXPECT_TRUE(Same(back, {-1234, -5, 720, 560}));
}

TEST(WindowPlacement, ShowCommandsAndStoredFlags)
{
    struct Case {
        int icon, max;
        WindowShow show;
        bool restoreMax;
    } shows[] = {
        {0, 0, WindowShow::Normal, false},
        {0, 1, WindowShow::Maximized, true},
        {1, 0, WindowShow::MinimizedNoActivate, false},
        {1, 1, WindowShow::MinimizedNoActivate, true},
    };
    for (const auto& c : shows) {
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails.
        bool restore = !c.restoreMax;
        // The icon flag wins over max: with both set the window starts minimized, and only
        // restoreMax remembers that it should come back maximized.
        EXPECT_EQ(PlacementShowCommand(c.icon, c.max, &restore), c.show);
        EXPECT_EQ(restore, c.restoreMax);
    }
    // clang-format off
    struct Flags { bool minimized, maximized, restoresMax; int icon, max; } flags[] = {
        {false, false, false, 0, 0}, {false, true, false, 0, 1},
        {true, false, false, 1, 0},  {true, false, true, 1, 1},
    };
    // clang-format on
    for (const auto& f : flags) {
        // -1 is neither flag value, so both outputs must really be written. The table is the
        // reverse of the one above: a minimized window that restores to maximized stores 1 and 1.
        int icon = -1, max = -1;
        PlacementFlags(f.minimized, f.maximized, f.restoresMax, &icon, &max);
        EXPECT_EQ(icon, f.icon);
        EXPECT_EQ(max, f.max);
    }
}

TEST(WindowPlacement, ClampsOntoTheAvailableScreens)
{
    std::vector<ScreenRect> screens = {{0, 0, 1920, 1040}, {1920, 0, 3200, 1024}};
    // clang-format off
    struct Case { ScreenRect in, out; } cases[] = {
        {{100, 100, 820, 660}, {100, 100, 820, 660}},             // already visible
        {{-5000, -3000, -4280, -2440}, {0, 0, 720, 560}},         // off every screen
        {{3000, 900, 3720, 1460}, {2480, 464, 3200, 1024}},       // mostly on the second
        {{-100, -50, 5000, 3000}, {0, 0, 1920, 1040}},            // larger than any screen
    };
    // clang-format on
    for (const auto& c : cases) {
        // The size is kept if it fits. In the third case the right edge 3720 passes 3200 by 520
        // and the bottom 1460 passes 1024 by 436, so the window moves to 2480, 464. The last case
        // is larger than both screens and is cut to the whole first one.
        ScreenRect r = ClampToScreens(c.in, screens);
        EXPECT_TRUE(Same(r, c.out)) << FormatPlacementRect(r);
    }
    // With no screens known there is nothing to clamp to, and the rectangle comes back unchanged.
    EXPECT_TRUE(Same(ClampToScreens({1, 2, 3, 4}, {}), {1, 2, 3, 4}));
}

TEST(WindowPlacement, SettingsRoundTripAndDefaults)
{
    QTemporaryDir dir;
    // An INI file in a temporary folder keeps the test away from the user's own settings.
    QSettings settings(dir.filePath("profile.ini"), QSettings::IniFormat);
    // Nothing has been written yet, so this reads a section that does not exist and must get the
    // defaults.
    WindowPlacement absent = ReadWindowPlacement(settings, "Window size");
    EXPECT_TRUE(Same(absent.normal, {0, 0, 720, 560}));
    EXPECT_EQ(absent.icon, 0);
    EXPECT_EQ(absent.max, 0);

    WindowPlacement p;
    p.normal = {-1200, 40, 300, 700};
    p.icon = 1;
    p.max = 1;
    WriteWindowPlacement(settings, "AB0102030405", p);
    // The same placement goes into both sections, so the difference in what is read back below
    // comes from the section name alone.
    WriteWindowPlacement(settings, "Window size", p);
    EXPECT_EQ(settings.value("AB0102030405/Rect").toString(), "-1200 0040 0300 0700");
    WindowPlacement a = ReadWindowPlacement(settings, "AB0102030405");
    EXPECT_TRUE(Same(a.normal, p.normal));
    EXPECT_EQ(a.icon, 1);
    EXPECT_EQ(a.max, 1);
    WindowPlacement w = ReadWindowPlacement(settings, "Window size");
    // The rectangle falls back to the default here, but the two flags below still come from the
    // file.
    EXPECT_TRUE(Same(w.normal, {0, 0, 720, 560}));
    EXPECT_EQ(w.icon, 1);
    EXPECT_EQ(w.max, 1);

    // An empty section name selects "Window size". The array is shared by the whole process, so it
    // is left empty again for whatever runs next.
    WindowPlacementSection[0] = 0;
    EXPECT_EQ(PlacementSection(), "Window size");
    WindowPlacementSection[0] = 0;
}

} // namespace
