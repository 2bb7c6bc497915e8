#include "app/commands.h"

#include <cstring>

namespace {

// The key after the tab is only text for the menu; the key binding itself is a row of
// kAccelerators, so change both together. Ids that are handled but have no fixed text, such as
// ID_FILE_NEW and the recent-file ids, have no row here.
const CommandInfo kCommands[] = {
    {ID_FILE_SAVE, "&Save File\tAlt+S", "Save the memory buffer to a file", "Save"},
    {ID_FILE_LOAD, "&Load File\tAlt+L", "Load a data file into the memory buffer", "Load"},
    {ID_PROJECT_SAVE, "Save Project\tAlt+F1", "Save the device, options and buffer as a project", "Save Project"},
    {ID_PROJECT_LOAD, "Load Project\tAlt+F2", "Load a project file", "Load Project"},
    {ID_PROJECT_SAVE_NAND, "Save NAND Define File", "Save the NAND settings to a file", "Save NAND Settings"},
    {ID_PROJECT_LOAD_NAND, "Load NAND Define File", "Load the NAND settings from a file", "Load NAND Settings"},
    {ID_DEVICE_SELECT, nullptr, "Select a device", "Select Device"},
    {ID_DEVICE_CHANGE, "&Change\tAlt+C", "Choose the device to work on", "Change Device"},
    {ID_DEVICE_MASS_PRODUCTION, "&Mass Production Mode\tAlt+M", "Program devices as they are inserted",
     "Mass Production"},
    {ID_DEVICE_EDIT, "Edit\tAlt+E", "View and edit the memory buffer", "Edit Buffer"},
    {ID_DEVICE_EDIT_ENCRYPTION, "Edit Encryption Array", "Edit the encryption array", "Edit Encryption Array"},
    {ID_DEVICE_EDIT_EXTRA, "Edit Extra Buffer", "Edit the extra buffer", "Edit Extra Buffer"},
    {ID_DEVICE_EDIT_VIEW, nullptr, "View the memory buffer", "View Buffer"},
    {ID_DEVICE_TEST_BUFFER, "Test Data Buffer", "Edit the test data buffer", "Test Data Buffer"},
    {ID_DEVICE_READ, "&Read\tAlt+R", "Read the device into the memory buffer", "Read"},
    {ID_DEVICE_BLANK_CHECK, "&Blank Check\tAlt+B", "Check that the device is blank", "Blank Check"},
    {ID_DEVICE_PROGRAM, "&Program\tAlt+P", "Program the device from the memory buffer", "Program"},
    {ID_DEVICE_FUNCTION_TEST, "&Test\tAlt+T", "Run the function test of the device", "Function Test"},
    {ID_DEVICE_VERIFY, "&Verify\tAlt+V", "Compare the device with the memory buffer", "Verify"},
    {ID_DEVICE_PROTECT, "Memor&y Prot/Prog Config\tAlt+Y", "Protect the device or program its configuration",
     "Memory Protect"},
    {ID_DEVICE_ERASE, "Erase\tAlt+K", "Erase the device", "Erase"},
    {ID_DEVICE_NAND_PROPERTIES, "&NAND Properties\tAlt+N", "Edit the NAND properties", "NAND Properties"},
    {ID_DEVICE_BLOCK_INFO, "&Get Block Information\tAlt+G", "Read the block information of the device",
     "Block Information"},
    {ID_DEVICE_CONFIGURATION, "Config&uration\tAlt+U", "Edit the configuration of the device", "Configuration"},
    {ID_OPTIONS_PARAMETERS, "Parameters\tF3", "Edit the programming parameters", "Parameters"},
    {ID_OPTIONS_OPERATION, "Operation\tF4", "Edit the operation options", "Operation"},
    {ID_OPTIONS_MODULES, "Module Options\tF5", "Select every programming module", "Module Options"},
    {ID_OPTIONS_SEARCH_MACHINE, "Search Machine\tF6", "Search for the programmer", "Search Machine"},
    {ID_OPTIONS_STATISTIC, "Statistic\tF7", "Edit the statistics counters and limits", "Statistic"},
    {ID_OPTIONS_LAST_STATE, "Enable Last State", "Restore the last state at the next start", "Enable Last State"},
    {ID_DIAG_SELF_TEST, "Self Test\tF8", "Run the hardware self test", "Self Test"},
    {ID_DIAG_KEY_1, nullptr, "", ""},
    {ID_DIAG_KEY_2, nullptr, "", ""},
    {ID_DIAG_KEY_3, nullptr, "", ""},
    {ID_DIAG_KEY_4, nullptr, "", ""},
    {ID_DIAG_KEY_9, nullptr, "", ""},
    {ID_APP_ABOUT, "&About", "Display program information, version number and copyright", "About"},
    {ID_APP_EXIT, "E&xit\tAlt+X", "Quit the application", "Exit"},
    {ID_CONTEXT_HELP, nullptr, "Display help for clicked buttons, menus and windows", "Help"},
    {ID_HELP, nullptr, "Display help for current task or command", "Help"},
};

// clang-format off
const Accelerator kAccelerators[] = {
    {"Alt+X", ID_APP_EXIT},          {"Shift+F1", ID_CONTEXT_HELP},     {"F1", ID_HELP},
    {"Alt+S", ID_FILE_SAVE},         {"Alt+L", ID_FILE_LOAD},           {"Alt+F1", ID_PROJECT_SAVE},
    {"Alt+F2", ID_PROJECT_LOAD},     {"Alt+C", ID_DEVICE_CHANGE},       {"Alt+M", ID_DEVICE_MASS_PRODUCTION},
    {"Alt+E", ID_DEVICE_EDIT},       {"Alt+R", ID_DEVICE_READ},         {"Alt+B", ID_DEVICE_BLANK_CHECK},
    {"Alt+P", ID_DEVICE_PROGRAM},    {"Alt+T", ID_DEVICE_FUNCTION_TEST}, {"Alt+V", ID_DEVICE_VERIFY},
    {"Alt+Y", ID_DEVICE_PROTECT},    {"Alt+K", ID_DEVICE_ERASE},        {"Alt+N", ID_DEVICE_NAND_PROPERTIES},
    {"Alt+G", ID_DEVICE_BLOCK_INFO}, {"Alt+U", ID_DEVICE_CONFIGURATION}, {"F3", ID_OPTIONS_PARAMETERS},
    {"F4", ID_OPTIONS_OPERATION},    {"F5", ID_OPTIONS_MODULES},        {"F6", ID_OPTIONS_SEARCH_MACHINE},
    {"F7", ID_OPTIONS_STATISTIC},    {"F8", ID_DIAG_SELF_TEST},         {"Alt+1", ID_DIAG_KEY_1},
    {"Alt+2", ID_DIAG_KEY_2},        {"Alt+3", ID_DIAG_KEY_3},          {"Alt+4", ID_DIAG_KEY_4},
    {"Alt+9", ID_DIAG_KEY_9},
};
// clang-format on

// clang-format off
const uint16_t kToolbar[] = {
    ID_FILE_SAVE, ID_FILE_LOAD, 0, ID_DEVICE_CHANGE, ID_DEVICE_SELECT, 0, ID_DEVICE_EDIT, ID_DEVICE_EDIT_VIEW, 0,
    ID_DEVICE_MASS_PRODUCTION, ID_DEVICE_READ, ID_DEVICE_BLANK_CHECK, ID_DEVICE_PROGRAM, ID_DEVICE_VERIFY,
    ID_DEVICE_ERASE, ID_DEVICE_PROTECT, 0, ID_DEVICE_CONFIGURATION, ID_OPTIONS_OPERATION,
};
// clang-format on

} // namespace

const CommandInfo* CommandTable(size_t* count)
{
    *count = sizeof kCommands / sizeof kCommands[0];
    return kCommands;
}

const CommandInfo* FindCommand(uint16_t id)
{
    for (const auto& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

const Accelerator* AcceleratorTable(size_t* count)
{
    *count = sizeof kAccelerators / sizeof kAccelerators[0];
    return kAccelerators;
}

std::vector<Accelerator> DesktopKeyAliases()
{
    static const Accelerator kAliases[] = {{"Ctrl+O", ID_FILE_LOAD}, {"Ctrl+S", ID_FILE_SAVE}, {"Ctrl+Q", ID_APP_EXIT}};
    std::vector<Accelerator> free;
    for (const Accelerator& alias : kAliases) {
        bool taken = false;
        for (const Accelerator& key : kAccelerators)
            taken = taken || std::strcmp(key.key, alias.key) == 0;
        if (!taken)
            free.push_back(alias);
    }
    return free;
}

const uint16_t* ToolbarLayout(size_t* count)
{
    *count = sizeof kToolbar / sizeof kToolbar[0];
    return kToolbar;
}

bool CommandHasHandler(uint16_t id)
{
    switch (id) {
    case ID_DEVICE_SELECT:
    case ID_DEVICE_EDIT_VIEW:
    case ID_DIAG_KEY_1:
    case ID_DIAG_KEY_2:
    case ID_DIAG_KEY_3:
    case ID_DIAG_KEY_4:
    case ID_DIAG_KEY_9:
    case ID_HELP_INDEX: // no help file
    case ID_CONTEXT_HELP:
    case ID_HELP:
    case ID_DEFAULT_HELP: return false;
    default:
        return FindCommand(id) != nullptr || (id >= ID_FILE_MRU_FIRST && id < ID_PROJECT_MRU_FIRST + 4)
               || id == ID_FILE_NEW || id == ID_FILE_OPEN;
    }
}

bool CommandRunsDuringOperation(uint16_t id) { return id == ID_APP_ABOUT || id == ID_OPTIONS_LAST_STATE; }

bool CommandEnabled(uint16_t id, uint32_t capabilities, int hasConfiguration)
{
    if (!CommandHasHandler(id))
        return false;
    switch (id) {
    case ID_FILE_SAVE:
    case ID_FILE_LOAD:
    case ID_DEVICE_MASS_PRODUCTION:
    case ID_OPTIONS_PARAMETERS:
    case ID_OPTIONS_OPERATION: return capabilities != 0;
    case ID_DEVICE_EDIT: return capabilities & 0x1;
    case ID_DEVICE_EDIT_ENCRYPTION: return capabilities & 0x2;
    case ID_DEVICE_EDIT_EXTRA: return capabilities & 0x4;
    case ID_DEVICE_TEST_BUFFER: return capabilities & 0x8;
    case ID_DEVICE_READ: return capabilities & 0x200;
    case ID_DEVICE_BLANK_CHECK: return capabilities & 0x400;
    case ID_DEVICE_PROGRAM: return capabilities & 0x800;
    case ID_DEVICE_VERIFY: return capabilities & 0x1000;
    case ID_DEVICE_PROTECT: return capabilities & 0x2000;
    case ID_DEVICE_ERASE: return capabilities & 0x4000;
    case ID_DEVICE_FUNCTION_TEST: return capabilities & 0x8000;
    case ID_DEVICE_NAND_PROPERTIES:
    case ID_DEVICE_BLOCK_INFO: return capabilities & 0x10000;
    case ID_DEVICE_CONFIGURATION: return hasConfiguration == 1;
    default: return true;
    }
}
