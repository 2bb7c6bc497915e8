// The option property sheets: pages built for the sample sets, their layout, the exchange
// of numbers, check boxes and choices, OK and Cancel.
#include "ui/option_sheets.h"
#include "ui/options_page.h"

#include "tests/ui/sheets/sheet_test_support.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

using dlgtest::Child;
using sheettest::InPage;
using sheettest::WithSheet;

namespace {

// Converts dialog units to pixels with the page's own font, so the expected positions hold for
// whatever font the machine supplies.
QRect Proto(TemplateRect r) { return MapDialogRect(SheetPageFont(), r); }

std::string Str(const QString& s) { return s.toStdString(); }

// "numbers A B | caption: item item | (caption: n radios)" for one built page.
std::string Describe(const COptionsPage& page)
{
    // Parts are joined with " | ". An untitled group still writes its colon, so the second group
    // of set 3 appears as " | :".
    std::string out;
    if (QGroupBox* box = page.NumberBox()) {
        out += Str(box->title()) + ":";
        // Runs over every slot and skips the empty ones, because present items need not be
        // contiguous: a group may have items 0, 1, 2 and 7.
        for (int i = 0; i < kConfigSlots; ++i)
            if (page.NumberLabel(i))
                out += " " + Str(page.NumberLabel(i)->text());
    }
    for (int g = 0; g < kConfigSlots; ++g)
        if (QGroupBox* box = page.OptionBox(g)) {
            out += std::string(out.empty() ? "" : " | ") + Str(box->title()) + ":";
            for (int b = 0; b < kConfigSlots; ++b)
                if (page.CheckBox(g, b))
                    out += " " + Str(page.CheckBox(g, b)->text());
        }
    for (int r = 0; r < kConfigSlots; ++r)
        if (QGroupBox* box = page.ChoiceBox(r)) {
            // Radio buttons are numbered without holes, so counting stops at the first null.
            int n = 0;
            while (page.Radio(r, n))
                ++n;
            out += std::string(out.empty() ? "" : " | ") + "(" + Str(box->title()) + ": " + std::to_string(n) + ")";
        }
    return out;
}

// Opens the sheet the Configuration command opens for the set and describes each page.
std::vector<std::string> SheetOf(uint16_t id, const PageLayout* layout)
{
    ConfigDescriptor d{};
    ConfigState state = sheettest::MappedState(id, d);
    std::vector<std::string> pages;
    auto act = [&](COptionsDialog& sheet) {
        EXPECT_EQ(Str(sheet.windowTitle()), "Configuration");
        for (int k = 0; k < sheet.PageCount(); ++k) {
            // A page builds its controls when it is first shown, so the tab is selected before the
            // page is described; otherwise the description would come out empty.
            sheet.Tabs()->setCurrentIndex(k);
            EXPECT_EQ(Str(sheet.Tabs()->tabText(k)), "Page " + std::to_string(k + 1));
            auto* page = static_cast<COptionsPage*>(sheet.Page(k));
            EXPECT_EQ(page->PageIndex(), k);
            EXPECT_EQ(page->objectName(), QString::number(kOptionPageTemplates[k]));
            pages.push_back(Describe(*page));
        }
        // The sheet is modal, so the callback has to end it for the edit call to return.
        sheettest::PressCancel(sheet);
    };
    // A set with a page layout is spread over several pages, one without it goes on a single page
    // through the other entry point.
    if (layout)
        WithSheet([&] { return EditConfiguration(nullptr, layout, &d, &state); }, act);
    else
        WithSheet([&] { return EditOptionsPage(nullptr, &d, &state, "Configuration"); }, act);
    return pages;
}

class OptionSheets : public dlgtest::DialogTest {
protected:
    dlgtest::Boxes boxes;
};

TEST_F(OptionSheets, SampleSetsGiveTheirPages)
{
    // Set 3 shows what a layout does: its 22 ranges become two groups of eight on the first page
    // and one group of six on the second.
    const PageLayout* layout3 = FindProtOptionSet(3)->pageLayout;
    const PageLayout* layout10238 = FindConfigRegisterSet(10238)->pageLayout;
    const PageLayout* layout10091 = FindConfigRegisterSet(10091)->pageLayout;
    struct Case {
        uint16_t id;
        const PageLayout* layout;
        std::vector<std::string> pages;
    } cases[] = {
        {1,
         nullptr,
         {"Prot Options: 000000H-> 003FFFH 004000H-> 005FFFH 006000H-> 007FFFH 008000H-> 00FFFFH 010000H-> "
          "01FFFFH 020000H-> 02FFFFH 030000H-> 03FFFFH"}},
        {3,
         layout3,
         {"Prot Options P0: 000000H-> 001FFFH 002000H-> 005FFFH 006000H-> 006FFFH 007000H-> 007FFFH 008000H-> "
          "008FFFH 009000H-> 009FFFH 00A000H-> 00DFFFH 00E000H-> 00FFFFH | : 010000H-> 017FFFH 018000H-> 01FFFFH "
          "020000H-> 027FFFH 028000H-> 02FFFFH 030000H-> 037FFFH 038000H-> 03FFFFH 040000H-> 047FFFH 048000H-> "
          "04FFFFH",
          "Prot Options P1: 050000H-> 057FFFH 058000H-> 05FFFFH 060000H-> 067FFFH 068000H-> 06FFFFH 070000H-> "
          "077FFFH 078000H-> 07FFFFH"}},
        {10015,
         nullptr,
         {"Number Settings: ID0 ID1 ID2 ID3 | Option: WDT Enable | (Oscillator Type: 4) | (Code Protection: 2)"}},
        {10238,
         layout10238,
         {"Options: BP0 BP1 BP2 TB SRWD OTP Lock | (NVCR<2>: Dual Input Cmd: 2) | (NVCR<3>: Quad Input Cmd: 2) | "
          "(NVCR<4>: Reset/Hold Function: 2) | (NVCR<8..6>: Output Driver: 8)",
          "(NVCR<11..9>: XIP at POR: 8) | (NVCR<15..12>: Dummy clock cycle: 16)"}},
        {10091,
         layout10091,
         {"Number Settings: ID0 ID1 ID2 ID3 ID4 ID5 ID6 ID7",
          "Config Options: Oscillator Disable PWR Timer Disable Brown Out Enable WDT Enable CCP2 MUX with RC1 STVR "
          "Enable LVP Enable Debuger Disable | Config Options: CP0 not Protected CP1 not Protected CP2 not "
          "Protected CP3 not Protected CPB not Protected CPD not Protected | Config Options: WRT0 not Protected "
          "WRT1 not Protected WRT2 not Protected WRT3 not Protected WRTC not Protected WRTB not Protected WRTD "
          "not Protected | Config Options: EBTR0 not Protected EBTR1 not Protected EBTR2 not Protected EBTR3 not "
          "Protected EBTRB not Protected",
          "(Oscillator Selection: 8) | (Brown-out Reset Volt: 4) | (Watchdog Timer Postscaler Select: 8)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(SheetOf(c.id, c.layout), c.pages);
    }
}

TEST_F(OptionSheets, ControlIdsFollowPageAndKind)
{
    // Set 10091: page 1 numbers 100..107, page 2 check boxes from 201, page 3 radios 302..304.
    ConfigDescriptor d{};
    ConfigState state = sheettest::MappedState(10091, d);
    WithSheet([&] { return EditConfiguration(nullptr, FindConfigRegisterSet(10091)->pageLayout, &d, &state); },
              [&](COptionsDialog& sheet) {
                  // Visits all three pages, since the controls asked for below do not exist until
                  // their page has been shown.
                  for (int k = 0; k < 3; ++k)
                      sheet.Tabs()->setCurrentIndex(k);
                  auto* numbers = static_cast<COptionsPage*>(sheet.Page(0));
                  auto* options = static_cast<COptionsPage*>(sheet.Page(1));
                  auto* choices = static_cast<COptionsPage*>(sheet.Page(2));
                  for (int i = 0; i < 8; ++i)
                      EXPECT_EQ(numbers->NumberEdit(i)->objectName(), QString::number(100 + i));
                  // An id is 100 for numbers, 200 for check boxes or 300 for radios, plus the page
                  // index, plus a running number within the page. The first check box on page
                  // index 1 is therefore 200 + 1 + 0 = 201.
                  EXPECT_EQ(options->CheckBox(0, 0)->objectName(), "201");
                  EXPECT_EQ(options->CheckBox(1, 0)->objectName(), "209"); // after the first group's 8
                  // The running number goes on across groups: the first three groups have 8, 6 and
                  // 7 items, so item 4 of the fourth gets 201 + 25 = 226.
                  EXPECT_EQ(options->CheckBox(3, 4)->objectName(), QString::number(201 + 8 + 6 + 7 + 4));
                  for (int r = 0; r < 3; ++r) {
                      // A choice group uses up one id, carried by its first button; the button
                      // after it has no name.
                      EXPECT_EQ(choices->Radio(r, 0)->objectName(), QString::number(302 + r));
                      EXPECT_TRUE(choices->Radio(r, 1)->objectName().isEmpty());
                  }
                  sheettest::PressCancel(sheet);
              });
}

TEST_F(OptionSheets, RepeatedIdsAcrossPagesKeepTheirOwnFields)
{
    // Four numbers over two pages: page 1's first field and page 0's second both have id 101.
    const NumericEntry entries[4] = {
        {"A", 3, 16, 255, 0, 0}, {"B", 3, 16, 255, 0, 0}, {"C", 3, 16, 255, 0, 0}, {"D", 3, 16, 255, 0, 0}};
    const ConfigDescriptor d{nullptr, nullptr, entries};
    // Two pages with their boundaries: page 0 takes entries 0 and 1, page 1 takes entries 2 and 3.
    const PageLayout layout = {2, {0, 2, 4}};
    ConfigState state{};
    state.numberMask = 0xf;
    state.numbers[1] = 0x11;
    state.numbers[2] = 0x22;
    EXPECT_EQ(WithSheet([&] { return EditConfiguration(nullptr, &layout, &d, &state); },
                        [](COptionsDialog& sheet) {
                            sheet.Tabs()->setCurrentIndex(1);
                            // A search by id through the whole sheet is ambiguous here, so a field
                            // must be reached through its page.
                            EXPECT_EQ(sheet.findChildren<QLineEdit*>("101").size(), 2);
                            auto* second = static_cast<COptionsPage*>(sheet.Page(1));
                            EXPECT_EQ(Str(second->NumberEdit(0)->text()), "22");
                            // Both fields with id 101 get different values on different pages; if
                            // the exchange looked fields up over the whole sheet, one value would
                            // land in both numbers or in the wrong one.
                            second->NumberEdit(0)->setText("33");
                            sheet.Tabs()->setCurrentIndex(0);
                            auto* first = static_cast<COptionsPage*>(sheet.Page(0));
                            EXPECT_EQ(Str(first->NumberEdit(1)->text()), "11");
                            first->NumberEdit(1)->setText("44");
                            sheettest::PressOk(sheet);
                        }),
              1);
    EXPECT_EQ(state.numbers[1], 0x44u);
    EXPECT_EQ(state.numbers[2], 0x33u);
}

// A set of every shape the layout rules name: three numbers, a group with presence 0x87
// and null names, an untitled 32-item group, and three choice groups.
struct ShapeSet {
    // The null entries at 3 to 6 match the clear bits of presence 0x87, binary 1000 0111. A name
    // is looked up by item number, not by its place among the present items.
    const char* const names87[kConfigSlots] = {"a0", "a1", "a2", nullptr, nullptr, nullptr, nullptr, "a7"};
    const char* names32[kConfigSlots] = {};
    const char* const choiceNames[kConfigSlots] = {"c0", "c1", "c2", "c3"};
    NumericEntry numbers[3] = {{"N0", 3, 16, 255, 0, 0}, {"N1", 3, 16, 255, 0, 0}, {"N2", 3, 16, 255, 0, 0}};
    // The count is the number of present items, 4 for presence 0x87, although the highest item
    // number is 7.
    OptionGroup groups[2] = {{"Presence 87", 4, names87}, {"", 32, names32}};
    OptionGroup choices[3] = {{"Two", 2, choiceNames}, {"Four", 4, choiceNames}, {"Three", 3, choiceNames}};
    // The descriptor points into this same object, so the set must outlive the pages built on it,
    // and a copied set would still refer to the original's arrays.
    ConfigDescriptor descriptor{groups, choices, numbers};
    ConfigState state{};

    explicit ShapeSet(bool withNumbers)
    {
        static const char* const items[32] = {"i0",  "i1",  "i2",  "i3",  "i4",  "i5",  "i6",  "i7",
                                              "i8",  "i9",  "i10", "i11", "i12", "i13", "i14", "i15",
                                              "i16", "i17", "i18", "i19", "i20", "i21", "i22", "i23",
                                              "i24", "i25", "i26", "i27", "i28", "i29", "i30", "i31"};
        std::copy(items, items + 32, names32);
        // A clear mask hides the numbers while their entries stay in the descriptor, so the mask
        // decides whether the number box appears.
        state.numberMask = withNumbers ? 0x7 : 0;
        state.optionItems[0] = 0x87;
        state.optionItems[1] = 0xFFFFFFFF;
        state.choiceMask = 0x7;
    }
};

TEST_F(OptionSheets, PageLayoutTwoPerRow)
{
    ShapeSet set(true);
    // A page takes its index from this global counter as it is created. Resetting it makes the
    // first page index 0, on which the ids below depend, and the second page further down index 1.
    NextOptionsPageIndex = 0;
    COptionsPage page(set.descriptor, set.state);
    // Showing the page is what builds its controls, so no control may be asked for before this.
    page.show();
    ASSERT_TRUE(page.Built());
    for (QWidget* w : {static_cast<QWidget*>(page.NumberEdit(2)), static_cast<QWidget*>(page.CheckBox(1, 31)),
                       static_cast<QWidget*>(page.Radio(2, 2))})
        EXPECT_TRUE(w->isVisible());
    // The spacing is derived from the template rectangles: a third of one control's height between
    // boxes, and 1.125 times an edit field's height, cut to whole pixels, from one number row to
    // the next.
    const int gap = Proto({138, 18, 60, 12}).height() / 3;
    const int rowStep = static_cast<int>(Proto({75, 18, 47, 12}).height() * 1.125);
    const int checkHeight = Proto({10, 50, 112, 10}).height();

    // Numbers: 0 and 1 side by side, 2 alone on the left one row lower; the box one row higher.
    const QRect e0 = InPage(page.NumberEdit(0), &page), e1 = InPage(page.NumberEdit(1), &page);
    const QRect e2 = InPage(page.NumberEdit(2), &page);
    EXPECT_EQ(e0.top(), e1.top());
    EXPECT_LT(e0.left(), e1.left());
    EXPECT_EQ(e2.left(), e0.left());
    EXPECT_EQ(e2.top() - e0.top(), rowStep);
    EXPECT_EQ(InPage(page.NumberLabel(1), &page).top(), e1.top());
    const QRect numbers = InPage(page.NumberBox(), &page);
    EXPECT_EQ(numbers.topLeft(), Proto({5, 8, 250, 28}).topLeft());
    // The template box has room for one row. Three numbers at two per row need two rows, so it
    // grows by one step.
    EXPECT_EQ(numbers.height(), Proto({5, 8, 250, 28}).height() + rowStep);

    // Presence 0x87: items 0, 1, 2 and 7 two per row; the next group's ids run on.
    const QRect g0 = InPage(page.OptionBox(0), &page);
    // QRect::bottom() is the last pixel row inside the rectangle, so the + 1 gives the first one
    // below it before the gap is added.
    EXPECT_EQ(g0.top(), numbers.bottom() + 1 + gap);
    // Four present items fill two rows, one more than the template holds; counting up to item 7
    // would wrongly give four rows.
    EXPECT_EQ(g0.height(), Proto({5, 40, 250, 25}).height() + checkHeight);
    EXPECT_EQ(page.CheckBox(0, 3), nullptr);
    EXPECT_EQ(Str(page.CheckBox(0, 7)->text()), "a7");
    const QRect c0 = InPage(page.CheckBox(0, 0), &page), c1 = InPage(page.CheckBox(0, 1), &page);
    const QRect c2 = InPage(page.CheckBox(0, 2), &page), c7 = InPage(page.CheckBox(0, 7), &page);
    EXPECT_EQ(c0.top(), c1.top());
    EXPECT_EQ(c2.top(), c7.top());
    EXPECT_EQ(c2.top() - c0.top(), checkHeight);
    EXPECT_EQ(c2.left(), c0.left());
    // Item 7 is the fourth one present on page index 0, so its id is 200 + 3. Absent items use up
    // no id, and the next group goes on with 204.
    EXPECT_EQ(page.CheckBox(0, 7)->objectName(), "203");
    EXPECT_EQ(page.CheckBox(1, 0)->objectName(), "204");
    EXPECT_EQ(page.CheckBox(1, 31)->objectName(), "235");

    // The untitled group: 32 check boxes in 16 rows.
    const QRect g1 = InPage(page.OptionBox(1), &page);
    EXPECT_TRUE(page.OptionBox(1)->title().isEmpty());
    EXPECT_EQ(g1.top(), g0.bottom() + 1 + gap);
    // 32 items at two per row make 16 rows, 15 more than the template box holds.
    EXPECT_EQ(g1.height(), Proto({5, 40, 250, 25}).height() + 15 * checkHeight);
    EXPECT_EQ(InPage(page.CheckBox(1, 31), &page).top() - InPage(page.CheckBox(1, 0), &page).top(), 15 * checkHeight);

    // Choices: the first two side by side with the higher one's height, the third alone below.
    const QRect r0 = InPage(page.ChoiceBox(0), &page), r1 = InPage(page.ChoiceBox(1), &page);
    const QRect r2 = InPage(page.ChoiceBox(2), &page);
    EXPECT_EQ(r0.top(), g1.bottom() + 1 + gap);
    EXPECT_EQ(r1.top(), r0.top());
    EXPECT_EQ(r0.height(), r1.height());
    // Radio buttons stand one per row, so the group of four needs three extra rows, and the group
    // of two beside it is stretched to the same height.
    EXPECT_EQ(r1.height(), Proto({133, 69, 122, 25}).height() + 3 * checkHeight);
    EXPECT_EQ(r0.left(), Proto({5, 69, 122, 25}).left());
    EXPECT_EQ(r1.left(), Proto({133, 69, 122, 25}).left());
    EXPECT_EQ(r2.left(), r0.left());
    EXPECT_EQ(r2.top(), r0.bottom() + 1 + gap);
    // Alone in its row, the third group takes the height of its own three buttons: two extra rows.
    EXPECT_EQ(r2.height(), Proto({133, 69, 122, 25}).height() + 2 * checkHeight);
    EXPECT_EQ(InPage(page.Radio(1, 3), &page).top() - InPage(page.Radio(1, 0), &page).top(), 3 * checkHeight);
    // The page grows to hold everything.
    EXPECT_GE(page.minimumHeight(), r2.bottom());

    // Without numbers there is no "Number Settings" box and the first group starts at its place.
    ShapeSet bare(false);
    COptionsPage second(bare.descriptor, bare.state);
    second.show();
    EXPECT_EQ(second.PageIndex(), 1);
    EXPECT_EQ(second.NumberBox(), nullptr);
    // The first group moves up to where the number box would have been, so no empty band is left
    // at the top.
    EXPECT_EQ(InPage(second.OptionBox(0), &second).top(), Proto({5, 8, 250, 28}).top());
    EXPECT_EQ(second.CheckBox(0, 0)->objectName(), "201");
}

// Set 10091 with its three pages; `edit` works on the open sheet, then `finish` ends it.
struct Run10091 {
    // The order of these three members matters: the descriptor is passed to the call that builds
    // the state, and the untouched copy is taken from the finished state.
    ConfigDescriptor d{};
    ConfigState state = sheettest::MappedState(10091, d);
    ConfigState before = state;
    // Returns the sheet's result, 1 after OK and 0 after Cancel. The state is edited in place, so
    // callers compare it with the copy afterwards.
    int Run(const std::function<void(COptionsDialog&)>& act)
    {
        return WithSheet(
            [&] { return EditConfiguration(nullptr, FindConfigRegisterSet(10091)->pageLayout, &d, &state); }, act);
    }
    static COptionsPage* Page(COptionsDialog& sheet, int k) { return static_cast<COptionsPage*>(sheet.Page(k)); }
    // Makes one change of each kind, a number, a check box and a choice, on three different pages.
    // Every tab is selected before its controls are used, because an unvisited page has none.
    static void Edit(COptionsDialog& sheet)
    {
        Page(sheet, 0)->NumberEdit(3)->setText("7f");
        sheet.Tabs()->setCurrentIndex(1);
        Page(sheet, 1)->CheckBox(1, 2)->click();
        sheet.Tabs()->setCurrentIndex(2);
        Page(sheet, 2)->Radio(2, 5)->click();
    }
};

TEST_F(OptionSheets, OkWritesExactlyTheEditedItemsAndCancelNothing)
{
    {
        Run10091 run;
        EXPECT_EQ(run.Run([](COptionsDialog& sheet) {
            Run10091::Edit(sheet);
            sheettest::PressOk(sheet);
        }),
                  1);
        ConfigState expected = run.before;
        expected.numbers[3] = 0x7F;
        // The click toggles item 2 of group 1, so the expected value flips bit 2 (0x4) whatever
        // the sample set had there.
        expected.optionChecked[1] ^= 0x4;
        expected.choices[2] = 5;
        // Comparing the whole structure also catches a write to an item nobody edited.
        EXPECT_EQ(std::memcmp(&run.state, &expected, sizeof expected), 0);
    }
    {
        Run10091 run;
        EXPECT_EQ(run.Run([](COptionsDialog& sheet) {
            Run10091::Edit(sheet);
            sheettest::PressCancel(sheet);
        }),
                  0);
        EXPECT_EQ(std::memcmp(&run.state, &run.before, sizeof run.before), 0);
    }
    {
        // OK at once: the unvisited pages write back what they were given.
        Run10091 run;
        EXPECT_EQ(run.Run([](COptionsDialog& sheet) {
            EXPECT_FALSE(sheet.Page(1)->Built());
            sheettest::PressOk(sheet);
        }),
                  1);
        EXPECT_EQ(std::memcmp(&run.state, &run.before, sizeof run.before), 0);
    }
    // None of the three runs may raise a message: the edits are valid, and Cancel has nothing to
    // complain about.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(OptionSheets, RefusedNumberKeepsItsPage)
{
    Run10091 run;
    EXPECT_EQ(run.Run([&](COptionsDialog& sheet) {
        QLineEdit* id0 = Run10091::Page(sheet, 0)->NumberEdit(0);
        EXPECT_EQ(Str(id0->text()), "FF");
        id0->setText("1FF");
        // Leaving a page checks its numbers first. 1FF is 511, above the limit of 255, so the
        // first message appears and the tab stays on page 0.
        sheet.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
        EXPECT_FALSE(sheet.Page(1)->Built() && sheet.Page(1)->isVisible());
        // The focus goes back to the refused field so that the operator can correct it at once.
        EXPECT_EQ(sheet.focusWidget(), id0);
        sheettest::PressOk(sheet);
        EXPECT_TRUE(sheet.isVisible());
        // G is not a hexadecimal digit, so this fails while reading the text, before any range
        // check, and gives the plain box and not the warning.
        id0->setText("1G");
        sheettest::PressOk(sheet);
        EXPECT_TRUE(sheet.isVisible());
        // A 0x prefix is accepted in a hexadecimal field; 0x1F is 31 and within range, so the
        // sheet closes.
        id0->setText("0x1F");
        sheettest::PressOk(sheet);
        EXPECT_FALSE(sheet.isVisible());
    }),
              1);
    // The limits are shown in hexadecimal with the decimal value in brackets.
    const std::string range = "Value must be in the range 0h(0) to  FFh(255).";
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0], std::make_pair(ExchangeBox::Warning, range));
    EXPECT_EQ(boxes.shown[1], std::make_pair(ExchangeBox::Warning, range));
    EXPECT_EQ(boxes.shown[2], std::make_pair(ExchangeBox::Plain, std::string("Invalid characters found: ")));
    EXPECT_EQ(run.state.numbers[0], 0x1Fu);
}

TEST_F(OptionSheets, DecimalAndReadOnlyEntries)
{
    const char* const none[kConfigSlots] = {};
    // The third value is the number base, followed by the highest and lowest values allowed and
    // the read-only flag: the first entry is decimal from 1 to 999, the second hexadecimal from 0
    // to FF and read-only.
    const NumericEntry entries[2] = {{"Insertion Timer", 11, 10, 999, 1, 0}, {"Fixed", 3, 16, 255, 0, 1}};
    const OptionGroup noGroups[1] = {{"", 0, none}};
    const ConfigDescriptor d{noGroups, noGroups, entries};
    ConfigState state{};
    state.numberMask = 0x3;
    state.numbers[0] = 5;
    state.numbers[1] = 0x100; // outside its range although nobody can type
    auto open = [&] { return EditOptionsPage(nullptr, &d, &state, "Device Operation Option"); };
    EXPECT_EQ(WithSheet(open,
                        [](COptionsDialog& sheet) {
                            EXPECT_EQ(Str(sheet.windowTitle()), "Device Operation Option");
                            EXPECT_EQ(sheet.PageCount(), 1);
                            EXPECT_EQ(Str(sheet.Tabs()->tabText(0)), "Page 1");
                            auto* page = static_cast<COptionsPage*>(sheet.Page(0));
                            EXPECT_EQ(Str(page->NumberEdit(0)->text()), "5");
                            EXPECT_FALSE(page->NumberEdit(0)->isReadOnly());
                            EXPECT_TRUE(page->NumberEdit(1)->isReadOnly());
                            // 0x100 is shown as it is stored, not cut to the limit, and opening
                            // the sheet raises no message about it.
                            EXPECT_EQ(Str(page->NumberEdit(1)->text()), "100");
                            // Fails on the first field's lower limit of 1, giving the first
                            // message; the second field is not reported in this attempt.
                            page->NumberEdit(0)->setText("-1");
                            sheettest::PressOk(sheet);
                            // Now the first field is valid and the check reaches the read-only
                            // one, whose 256 is above 255. Read-only fields are checked as well,
                            // so the sheet stays open.
                            page->NumberEdit(0)->setText("999");
                            sheettest::PressOk(sheet);
                            EXPECT_TRUE(sheet.isVisible());
                            // setText() works on a read-only field; the flag keeps out typing, not
                            // program changes.
                            page->NumberEdit(1)->setText("FF"); // as if the value had been in range
                            sheettest::PressOk(sheet);
                        }),
              1);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].second, "Value must be in the range 1h(1) to  3E7h(999).");
    EXPECT_EQ(boxes.shown[1].second, "Value must be in the range 0h(0) to  FFh(255).");
    EXPECT_EQ(state.numbers[0], 999u);
    EXPECT_EQ(state.numbers[1], 0xFFu);
}

TEST_F(OptionSheets, ChoiceOutsideItsGroupChecksNothingAndStays)
{
    ConfigDescriptor d{};
    ConfigState state = sheettest::MappedState(10015, d);
    state.choices[0] = 0xFFFF;
    // Valid values are therefore 0 and 1, and 5 must not be reduced to one of them.
    state.choices[1] = 5; // "Code Protection" has two buttons
    state.optionChecked[0] = 1;
    EXPECT_EQ(WithSheet([&] { return EditOptionsPage(nullptr, &d, &state, "Configuration"); },
                        [](COptionsDialog& sheet) {
                            auto* page = static_cast<COptionsPage*>(sheet.Page(0));
                            for (int r = 0; r < 2; ++r)
                                for (int i = 0; page->Radio(r, i); ++i)
                                    EXPECT_FALSE(page->Radio(r, i)->isChecked()) << r << " " << i;
                            EXPECT_TRUE(page->CheckBox(0, 0)->isChecked());
                            // Repairs the second group and leaves the first without a checked
                            // button, so one OK covers both outcomes.
                            page->Radio(1, 1)->click();
                            sheettest::PressOk(sheet);
                        }),
              1);
    // A group with no button checked writes nothing back, so the stored value outside its range
    // survives.
    EXPECT_EQ(state.choices[0], 0xFFFF);
    EXPECT_EQ(state.choices[1], 1);
    EXPECT_EQ(state.optionChecked[0], 1u);
}

TEST_F(OptionSheets, SheetHasOnlyOkAndCancelCentred)
{
    ConfigDescriptor d{};
    ConfigState state = sheettest::MappedState(10276, d);
    WithSheet([&] { return EditOptionsPage(nullptr, &d, &state, "Configuration"); },
              [](COptionsDialog& sheet) {
                  QStringList texts;
                  for (auto* b : sheet.findChildren<QPushButton*>())
                      texts << b->text();
                  // Comparing the complete list shows that no further push button, such as Apply
                  // or Help, is on the sheet.
                  EXPECT_EQ(texts, QStringList({"OK", "Cancel"}));
                  const QRect ok = Child<QPushButton>(sheet, 1)->geometry(),
                              cancel = Child<QPushButton>(sheet, 2)->geometry();
                  // The margin left of OK must equal the margin right of Cancel; one pixel is
                  // allowed because an odd remainder cannot be split evenly.
                  EXPECT_LE(std::abs((ok.left() - sheet.rect().left()) - (sheet.rect().right() - cancel.right())), 1);
                  sheettest::PressCancel(sheet);
              });
}

} // namespace
