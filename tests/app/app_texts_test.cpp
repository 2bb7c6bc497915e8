/*
 * Checks the text helpers behind file names, window titles and the about box. Most cases compare
 * exact strings, so a change of wording or version in the application has to be made here too. The
 * buffer cases also pin down what is left in the output after a refusal.
 */
#include "app/about_dialog.h"
#include "app/app_texts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An extension of up to four characters is replaced, whatever its case; five or more count as part
// of the name, so .prj is appended. A dot in a directory name or at the start of the file name
// begins no extension.
TEST(ForceProjectExtension, AppliesToTheFileNameOnly)
{
    // clang-format off
    struct Case { const char* in; const char* out; } cases[] = {
        {"", ""},
        {"abc", "abc.prj"},
        {"abc.hex", "abc.prj"},
        {"abc.defg", "abc.prj"},
        {"abc.defgh", "abc.defgh.prj"},
        {"abc.PRJ", "abc.prj"},
        {"a.", "a.prj"},
        {".abc", ".abc.prj"},            // never the name's first character
        {"/data/a.b/xy", "/data/a.b/xy.prj"},
        {"/data/a.b/xy.bin", "/data/a.b/xy.prj"},
        {"/data/ab/.x", "/data/ab/.x.prj"},
        {"/data/", "/data/.prj"},
        {"\"my.prj\"", "\"my.prj"},        // a quote after the dot is part of the extension
    };
    // clang-format on
    for (const auto& c : cases) {
        std::string s = c.in;
        ForceProjectExtension(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
    // The result needs 12 characters and a terminator, 13 bytes against 10, so the call must
    // refuse and leave the buffer as it was.
    char buf[10] = "a.b/cdef";
    EXPECT_EQ(ForceProjectExtension(buf, sizeof buf), 0); // "a.b/cdef.prj" would not fit
    EXPECT_STREQ(buf, "a.b/cdef");
    char ok[16] = "x.hex";
    EXPECT_EQ(ForceProjectExtension(ok, sizeof ok), 1);
    EXPECT_STREQ(ok, "x.prj");
}

TEST(UnscrambleHexText, DecodesAndRefusesBadText)
{
    EXPECT_EQ(ProductNameText(), "Quorvex-R720");
    EXPECT_FALSE(WindowTitleText().empty());
    EXPECT_NE(AboutStoredText(3).find("2012"), std::string::npos);
    EXPECT_EQ(AboutStoredText(1), "");
    EXPECT_EQ(AboutStoredText(6), "");

    char out[64];
    // Filling the buffer first proves that the empty text still gets its terminator written.
    std::memset(out, 'z', sizeof out);
    EXPECT_EQ(UnscrambleHexText(out, sizeof out, "", 0), 1);
    EXPECT_STREQ(out, "");
    // Each character takes four hex digits: 11 digits make two whole groups and three left over,
    // and the two decoded characters remain in the output.
    EXPECT_EQ(UnscrambleHexText(out, sizeof out, "0EE733B9583", 7), 0); // incomplete last group
    EXPECT_EQ(std::strlen(out), 2u);
    // The bad digit is in the second group, so only the first character is kept.
    EXPECT_EQ(UnscrambleHexText(out, sizeof out, "0EE7G3B9", 7), 0); // not a digit
    EXPECT_STREQ(out, "Q");
    char tiny[4];
    // The 20 digits stand for five characters, but four bytes hold three and the terminator.
    EXPECT_EQ(UnscrambleHexText(tiny, sizeof tiny, "0EE733B958347DF9A2AD", 7), 0);
    EXPECT_EQ(std::strlen(tiny), 3u);
    // The start position is part of the key.
    UnscrambleHexText(out, sizeof out, "0EE733B958347DF9A2ADC79BECF01110360B5B3C8065A5DF", 8);
    EXPECT_STRNE(out, "Quorvex-R720");
}

TEST(MachineSerial, FormatAndTitle)
{
    // The first two bytes appear as characters and the other five as two lowercase hex digits
    // each, giving 2 + 10 = 12 characters.
    const uint8_t id[7] = {'A', 'B', 0x01, 0x2a, 0xff, 0x00, 0x10};
    char serial[20];
    FormatMachineSerial(id, serial);
    EXPECT_STREQ(serial, "AB012aff0010");
    EXPECT_EQ(MainWindowTitle(serial), std::string("AB012aff0010 - ") + WindowTitleText());
    // Without a serial the separator must disappear as well.
    EXPECT_EQ(MainWindowTitle(""), WindowTitleText());
}

TEST(AboutTexts, VersionLineAndYear)
{
    AboutTexts a = BuildAboutTexts(1, 2031, "USB driver version : 3.02.11.00", "");
    EXPECT_EQ(a.title, "About Quorvex-R720");
    EXPECT_EQ(a.productLine, "Quorvex-R720 for Windows 7/8.1/10 Ver. 5.50.00");
    // The stored text contains 2012, so its absence here shows that the given year took its place.
    EXPECT_EQ(a.text3.find("2012"), std::string::npos);
    EXPECT_NE(a.text3.find("2031"), std::string::npos);
    EXPECT_EQ(a.driverVersion, "USB driver version : 3.02.11.00");
    // A first argument of 0 selects the product line that includes XP.
    AboutTexts b = BuildAboutTexts(0, 0, "", "");
    EXPECT_EQ(b.productLine, "Quorvex-R720 for Windows XP/7/8.1/10 Ver. 5.50.00");
    // The spaces around the zero keep it from matching a digit inside a longer number.
    EXPECT_NE(b.text3.find(" 0 "), std::string::npos);
}

// The Part's lines stay; the running system and the bridge come as second lines.
TEST(AboutTexts, RunningSystemAndBridgeAsSecondLines)
{
    AboutTexts a = BuildAboutTexts(1, 2031, "USB driver version : 1.05.00.00", "");
    AddRunningSystem(a, "Debian GNU/Linux 12 (bookworm) (linux 6.1.0), 64-bit",
                     "USB bridge: FT2232H \"X\" channel A, through libftdi1 1.5");
    EXPECT_EQ(a.productLine, "Quorvex-R720 for Windows 7/8.1/10 Ver. 5.50.00\n"
                             "Running on Debian GNU/Linux 12 (bookworm) (linux 6.1.0), 64-bit");
    EXPECT_EQ(a.driverVersion, "USB driver version : 1.05.00.00\n"
                               "USB bridge: FT2232H \"X\" channel A, through libftdi1 1.5");
    // An empty system text adds no second line, and with both driver and bridge empty the demo
    // line stands alone, without a leading line break.
    AboutTexts demo = BuildAboutTexts(1, 2031, "", "");
    AddRunningSystem(demo, "", "");
    EXPECT_EQ(demo.productLine, "Quorvex-R720 for Windows 7/8.1/10 Ver. 5.50.00");
    EXPECT_EQ(demo.driverVersion, "USB bridge: none (demo mode)");
}

} // namespace
