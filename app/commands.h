// The commands of the main window: ids, menu texts, status-bar prompts and tool tips, the
// accelerator keys, the toolbar order and the rules that enable each command.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum CommandId : uint16_t {
    ID_FILE_SAVE = 32773,
    ID_FILE_LOAD = 32774,
    ID_PROJECT_SAVE = 32775,
    ID_PROJECT_LOAD = 32776,
    ID_DEVICE_SELECT = 32777, // toolbar only, no handler
    ID_DEVICE_CHANGE = 32778,
    ID_DEVICE_MASS_PRODUCTION = 32779,
    ID_DEVICE_EDIT = 32780,
    ID_DEVICE_EDIT_ENCRYPTION = 32781,
    ID_DEVICE_EDIT_EXTRA = 32782,
    ID_DEVICE_EDIT_VIEW = 32783, // toolbar only, no handler
    ID_DEVICE_TEST_BUFFER = 32785,
    ID_DEVICE_READ = 32786,
    ID_DEVICE_BLANK_CHECK = 32787,
    ID_DEVICE_PROGRAM = 32788,
    ID_DEVICE_FUNCTION_TEST = 32789,
    ID_DEVICE_VERIFY = 32790,
    ID_DEVICE_PROTECT = 32791,
    ID_DEVICE_ERASE = 32792,
    ID_DEVICE_NAND_PROPERTIES = 32793,
    ID_DEVICE_BLOCK_INFO = 32794,
    ID_DEVICE_CONFIGURATION = 32795,
    ID_OPTIONS_PARAMETERS = 32797,
    ID_OPTIONS_OPERATION = 32798,
    ID_OPTIONS_MODULES = 32799,
    ID_OPTIONS_SEARCH_MACHINE = 32800,
    ID_OPTIONS_STATISTIC = 32801,
    ID_DIAG_SELF_TEST = 32802,
    ID_DIAG_KEY_1 = 32804, // keys without a handler
    ID_DIAG_KEY_2 = 32805,
    ID_DIAG_KEY_3 = 32806,
    ID_DIAG_KEY_4 = 32807,
    ID_DIAG_KEY_9 = 32811,
    ID_OPTIONS_LAST_STATE = 32813,
    ID_PROJECT_SAVE_NAND = 32814,
    ID_PROJECT_LOAD_NAND = 32815,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_MRU_FIRST = 57624,    // 57624..57627 data files
    ID_PROJECT_MRU_FIRST = 57628, // 57628..57631 projects
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_INDEX = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_DEFAULT_HELP = 57671,
};

struct CommandInfo {
    uint16_t id;
    const char* menuText; // with its key after a tab; nullptr for commands not in a menu
    const char* prompt;   // status-bar prompt
    const char* toolTip;
};

// Every command with a fixed text; nullptr for an unknown id.
const CommandInfo* FindCommand(uint16_t id);
const CommandInfo* CommandTable(size_t* count);

struct Accelerator {
    const char* key; // as Qt reads key sequences, e.g. "Alt+X", "Shift+F1"
    uint16_t id;
};
const Accelerator* AcceleratorTable(size_t* count);
// The desktop's standard keys (Ctrl+O load, Ctrl+S save, Ctrl+Q quit) as second keys of
// their commands, each only while no accelerator uses it.
std::vector<Accelerator> DesktopKeyAliases();

// Toolbar buttons in order; 0 is a separator.
const uint16_t* ToolbarLayout(size_t* count);

// Whether a command reaches a handler at all (the others stay disabled).
bool CommandHasHandler(uint16_t id);
// While a device operation runs inside its handler, the window's events are pumped: only
// the commands that touch neither the device group, the buffer, the programmer nor the
// counters stay (About and Enable Last State); every other is refused.
bool CommandRunsDuringOperation(uint16_t id);
// The update rule: enabled for the current family's capability word and configuration.
bool CommandEnabled(uint16_t id, uint32_t capabilities, int hasConfiguration);
