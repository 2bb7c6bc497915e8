/*
 * Checks the menu model and the command tables as plain data, with no window or QApplication. The
 * fixture loads the menu resource, trims Diagnostics and rebuilds the menu for the state without a
 * device; its tests then rebuild the same model with other capability words and compare the ids
 * left in each drop. The MenuState passed to RebuildMenu carries over from one rebuild to the
 * next, so the order of calls within a test matters. The last test stands apart from the fixture
 * and pins accelerators, menu texts and the toolbar to literal values.
 */
#include "app/commands.h"
#include "app/menu_model.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Flattens a drop into its item ids in order. A separator appears as 0, so the expected lists also
// pin where the separators stand.
std::vector<uint16_t> Ids(const MenuDrop& d)
{
    std::vector<uint16_t> ids;
    for (const auto& item : d.items)
        ids.push_back(item.id);
    return ids;
}

using V = std::vector<uint16_t>;

// Gives each test a fresh model and state, already brought to the point where no device is chosen.
// Tests that call RebuildMenu therefore start from a second rebuild, not from the raw resource.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        menu = LoadMenuResource();
        TrimDiagnosticsMenu(menu);
        RebuildMenu(menu, state, false, 0, false);
    }
    MenuModel menu;
    // Remembers the capabilities and configuration flag of the latest rebuild. CommandEnabled is
    // asked with these values, so the menu items and the enabled rules are tested against the same
    // state.
    MenuState state;
};

TEST_F(MenuTest, BeforeAnyDevice)
{
    EXPECT_EQ(Ids(menu.drops[kMenuFile]), V({ID_APP_EXIT}));
    EXPECT_EQ(Ids(menu.drops[kMenuProject]), V({ID_PROJECT_LOAD}));
    EXPECT_EQ(Ids(menu.drops[kMenuDevice]), V({ID_DEVICE_CHANGE}));
    EXPECT_EQ(Ids(menu.drops[kMenuOptions]), V({ID_OPTIONS_SEARCH_MACHINE}));
    EXPECT_EQ(Ids(menu.drops[kMenuDiagnostics]), V({ID_DIAG_SELF_TEST}));
    EXPECT_EQ(Ids(menu.drops[kMenuHelp]), V({ID_APP_ABOUT}));
    EXPECT_EQ(menu.drops[kMenuFile].items[0].text, "E&xit\tAlt+X");

    // Keys of absent commands stay disabled by their update rules.
    for (uint16_t id : {ID_FILE_SAVE, ID_FILE_LOAD, ID_DEVICE_MASS_PRODUCTION, ID_DEVICE_READ, ID_DEVICE_CONFIGURATION,
                        ID_OPTIONS_PARAMETERS, ID_DEVICE_SELECT, ID_DEVICE_EDIT_VIEW, ID_DIAG_KEY_1, ID_DIAG_KEY_9})
        EXPECT_FALSE(CommandEnabled(id, state.capabilities, state.hasConfiguration)) << id;
    // Project Save and Module Options pass here although the drops checked above do not list them.
    // Being absent from a menu does not by itself disable a command, so a change to one must be
    // checked against the other.
    for (uint16_t id : {ID_PROJECT_SAVE, ID_PROJECT_LOAD, ID_DEVICE_CHANGE, ID_OPTIONS_MODULES,
                        ID_OPTIONS_SEARCH_MACHINE, ID_DIAG_SELF_TEST, ID_APP_ABOUT, ID_APP_EXIT})
        EXPECT_TRUE(CommandEnabled(id, state.capabilities, state.hasConfiguration)) << id;
}

TEST_F(MenuTest, DiagnosticsKeepsSelfTestOnly)
{
    // Works on its own copy, because the fixture's model has already been trimmed. One extra
    // command and one separator are added at the end to show that trimming drops both kinds of
    // item.
    MenuModel m = LoadMenuResource();
    m.drops[kMenuDiagnostics].items.push_back(CommandItem(ID_DIAG_KEY_1));
    m.drops[kMenuDiagnostics].items.push_back(SeparatorItem());
    TrimDiagnosticsMenu(m);
    EXPECT_EQ(Ids(m.drops[kMenuDiagnostics]), V({ID_DIAG_SELF_TEST}));
}

TEST_F(MenuTest, FamilyWithNandAndConfiguration)
{
    const uint32_t caps = 0x1 | 0x4 | 0x200 | 0x800 | 0x1000 | 0x4000 | 0x10000;
    // The configuration argument is separate from the capability word: it is what brings in the
    // Configuration entry at the end of the Device drop and enables its command.
    RebuildMenu(menu, state, true, caps, true);
    EXPECT_EQ(state.capabilities, caps);
    EXPECT_EQ(state.hasConfiguration, 1);
    EXPECT_EQ(Ids(menu.drops[kMenuFile]), V({ID_FILE_SAVE, ID_FILE_LOAD, 0, ID_APP_EXIT}));
    EXPECT_EQ(Ids(menu.drops[kMenuProject]),
              V({ID_PROJECT_SAVE, ID_PROJECT_LOAD, 0, ID_PROJECT_SAVE_NAND, ID_PROJECT_LOAD_NAND}));
    // The 0 entries split the drop into groups: choosing a device, editing, operations, NAND and
    // configuration. Blank Check is missing because its bit is not in caps, and CommandEnabled
    // refuses it below for the same reason.
    EXPECT_EQ(Ids(menu.drops[kMenuDevice]),
              V({ID_DEVICE_CHANGE, ID_DEVICE_MASS_PRODUCTION, 0, ID_DEVICE_EDIT, ID_DEVICE_EDIT_EXTRA, 0,
                 ID_DEVICE_READ, ID_DEVICE_PROGRAM, ID_DEVICE_VERIFY, ID_DEVICE_ERASE, 0, ID_DEVICE_NAND_PROPERTIES,
                 ID_DEVICE_BLOCK_INFO, 0, ID_DEVICE_CONFIGURATION}));
    EXPECT_EQ(Ids(menu.drops[kMenuOptions]),
              V({ID_OPTIONS_PARAMETERS, ID_OPTIONS_OPERATION, 0, ID_OPTIONS_SEARCH_MACHINE, ID_OPTIONS_STATISTIC, 0,
                 ID_OPTIONS_LAST_STATE}));
    EXPECT_TRUE(CommandEnabled(ID_DEVICE_READ, state.capabilities, state.hasConfiguration));
    EXPECT_FALSE(CommandEnabled(ID_DEVICE_BLANK_CHECK, state.capabilities, state.hasConfiguration));
    EXPECT_TRUE(CommandEnabled(ID_DEVICE_CONFIGURATION, state.capabilities, state.hasConfiguration));
    EXPECT_TRUE(CommandEnabled(ID_FILE_SAVE, state.capabilities, state.hasConfiguration));

    // A second family without NAND bits or configuration: those entries go, nothing repeats.
    RebuildMenu(menu, state, true, 0x400 | 0x2000 | 0x8000 | 0x2 | 0x8, false);
    EXPECT_EQ(Ids(menu.drops[kMenuFile]), V({ID_FILE_SAVE, ID_FILE_LOAD, 0, ID_APP_EXIT}));
    EXPECT_EQ(Ids(menu.drops[kMenuProject]), V({ID_PROJECT_SAVE, ID_PROJECT_LOAD}));
    // The five bits of this word bring five entries, two for editing and three operations. None of
    // the first family's entries may survive, so the rebuild has to remove old items before it
    // adds new ones.
    EXPECT_EQ(Ids(menu.drops[kMenuDevice]),
              V({ID_DEVICE_CHANGE, ID_DEVICE_MASS_PRODUCTION, 0, ID_DEVICE_EDIT_ENCRYPTION, ID_DEVICE_TEST_BUFFER, 0,
                 ID_DEVICE_BLANK_CHECK, ID_DEVICE_PROTECT, ID_DEVICE_FUNCTION_TEST}));
    // Seven counts the separators too: five commands and two 0 entries, as listed in full for the
    // first family.
    EXPECT_EQ(menu.drops[kMenuOptions].items.size(), 7u);
    EXPECT_FALSE(CommandEnabled(ID_DEVICE_CONFIGURATION, state.capabilities, state.hasConfiguration));
}

TEST_F(MenuTest, RepeatedRebuildsNeverDuplicateItems)
{
    // A family whose word is 0 leaves the "first rebuild" state set.
    RebuildMenu(menu, state, true, 0, false);
    // The stored word is still 0, just as it was before a device was chosen, so the word alone
    // cannot tell that the File and Options items are already there. This second call would show
    // them twice if the rebuild added without checking.
    RebuildMenu(menu, state, true, 0, false);
    EXPECT_EQ(Ids(menu.drops[kMenuFile]), V({ID_FILE_SAVE, ID_FILE_LOAD, 0, ID_APP_EXIT}));
    EXPECT_EQ(Ids(menu.drops[kMenuProject]), V({ID_PROJECT_SAVE, ID_PROJECT_LOAD}));
    EXPECT_EQ(menu.drops[kMenuOptions].items.size(), 7u);
    // The separators before the editing and operation groups are present even when both groups are
    // empty, hence two zeros in a row. The NAND and configuration groups add nothing here.
    EXPECT_EQ(Ids(menu.drops[kMenuDevice]), V({ID_DEVICE_CHANGE, ID_DEVICE_MASS_PRODUCTION, 0, 0}));

    // Losing the device group and choosing again brings the file and option items back.
    RebuildMenu(menu, state, false, 0, false);
    EXPECT_EQ(state.capabilities, 0u);
    // The rebuild without a device just before took the File and Options items away again, so this
    // one must insert them once more, and just once.
    RebuildMenu(menu, state, true, 0x200, false);
    EXPECT_EQ(Ids(menu.drops[kMenuFile]), V({ID_FILE_SAVE, ID_FILE_LOAD, 0, ID_APP_EXIT}));
    EXPECT_EQ(menu.drops[kMenuOptions].items.size(), 7u);
}

TEST(Commands, TableAcceleratorsAndToolbar)
{
    size_t n = 0;
    const Accelerator* keys = AcceleratorTable(&n);
    ASSERT_EQ(n, 31u);
    // An accelerator whose id has no entry in the command table would be a key that leads nowhere.
    for (size_t i = 0; i < n; ++i)
        EXPECT_NE(FindCommand(keys[i].id), nullptr) << keys[i].key;
    // Accelerator table 128, in its order.
    // clang-format off
    const std::vector<std::pair<std::string, uint16_t>> expectedKeys = {
        {"Alt+X", 57665}, {"Shift+F1", 57669}, {"F1", 57670},    {"Alt+S", 32773}, {"Alt+L", 32774},
        {"Alt+F1", 32775}, {"Alt+F2", 32776}, {"Alt+C", 32778}, {"Alt+M", 32779}, {"Alt+E", 32780},
        {"Alt+R", 32786}, {"Alt+B", 32787},   {"Alt+P", 32788}, {"Alt+T", 32789}, {"Alt+V", 32790},
        {"Alt+Y", 32791}, {"Alt+K", 32792},   {"Alt+N", 32793}, {"Alt+G", 32794}, {"Alt+U", 32795},
        {"F3", 32797},    {"F4", 32798},      {"F5", 32799},    {"F6", 32800},    {"F7", 32801},
        {"F8", 32802},    {"Alt+1", 32804},   {"Alt+2", 32805}, {"Alt+3", 32806}, {"Alt+4", 32807},
        {"Alt+9", 32811}};
    // clang-format on
    std::vector<std::pair<std::string, uint16_t>> actualKeys;
    for (size_t i = 0; i < n; ++i)
        actualKeys.emplace_back(keys[i].key, keys[i].id);
    // Compares keys, ids and order at once, so moving an entry fails just as a wrong id does.
    EXPECT_EQ(actualKeys, expectedKeys);
    // These ids belong to Alt+1 to Alt+4 and Alt+9. They are in the accelerator table and the
    // command table, yet no handler takes them.
    for (uint16_t id : {32804, 32805, 32806, 32807, 32811})
        EXPECT_FALSE(CommandHasHandler(id)) << id;

    // Menu texts, letter for letter.
    // clang-format off
    const std::vector<std::pair<uint16_t, std::string>> texts = {
        {32773, "&Save File\tAlt+S"}, {32774, "&Load File\tAlt+L"}, {32775, "Save Project\tAlt+F1"},
        {32776, "Load Project\tAlt+F2"}, {32814, "Save NAND Define File"}, {32815, "Load NAND Define File"},
        {32778, "&Change\tAlt+C"}, {32779, "&Mass Production Mode\tAlt+M"}, {32780, "Edit\tAlt+E"},
        {32781, "Edit Encryption Array"}, {32782, "Edit Extra Buffer"}, {32785, "Test Data Buffer"},
        {32786, "&Read\tAlt+R"}, {32787, "&Blank Check\tAlt+B"}, {32788, "&Program\tAlt+P"},
        {32789, "&Test\tAlt+T"}, {32790, "&Verify\tAlt+V"}, {32791, "Memor&y Prot/Prog Config\tAlt+Y"},
        {32792, "Erase\tAlt+K"}, {32793, "&NAND Properties\tAlt+N"}, {32794, "&Get Block Information\tAlt+G"},
        {32795, "Config&uration\tAlt+U"}, {32797, "Parameters\tF3"}, {32798, "Operation\tF4"},
        {32799, "Module Options\tF5"}, {32800, "Search Machine\tF6"}, {32801, "Statistic\tF7"},
        {32813, "Enable Last State"}, {32802, "Self Test\tF8"}, {57664, "&About"}, {57665, "E&xit\tAlt+X"}};
    // clang-format on
    for (const auto& [id, text] : texts) {
        const CommandInfo* c = FindCommand(id);
        // Both assertions must come before the string is built: a missing command or a null menu
        // text would otherwise be dereferenced. The streamed id tells which row failed.
        ASSERT_NE(c, nullptr) << id;
        ASSERT_NE(c->menuText, nullptr) << id;
        EXPECT_EQ(std::string(c->menuText), text) << id;
    }
    EXPECT_STREQ(FindCommand(ID_FILE_SAVE)->prompt, "Save the memory buffer to a file");
    EXPECT_STREQ(FindCommand(ID_FILE_SAVE)->toolTip, "Save");
    // Reuses n, which from here on is the toolbar's length and no longer the number of
    // accelerators.
    const uint16_t* bar = ToolbarLayout(&n);
    EXPECT_EQ(std::vector<uint16_t>(bar, bar + n), V({32773, 32774, 0, 32778, 32777, 0, 32780, 32783, 0, 32779, 32786,
                                                      32787, 32788, 32790, 32792, 32791, 0, 32795, 32798}));
    EXPECT_FALSE(CommandHasHandler(ID_DEVICE_SELECT));
    EXPECT_FALSE(CommandHasHandler(ID_DEVICE_EDIT_VIEW));
    // Tries the fourth id of each range, so the handler check has to accept a span of ids and not
    // just the first.
    EXPECT_TRUE(CommandHasHandler(ID_FILE_MRU_FIRST + 3));
    EXPECT_TRUE(CommandHasHandler(ID_PROJECT_MRU_FIRST + 3));
}

} // namespace
