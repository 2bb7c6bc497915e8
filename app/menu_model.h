// The main window's menu as data: the drop-downs of the menu resource and the edits that
// adapt them to the current device family. The frame turns the model into Qt menus.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MenuItem {
    uint16_t id = 0; // 0: separator
    std::string text;
    bool IsSeparator() const { return id == 0; }
};

struct MenuDrop {
    std::string title;
    std::vector<MenuItem> items;
    int IndexOf(uint16_t id) const; // -1 when absent
};

enum MenuDropIndex { kMenuFile = 0, kMenuProject, kMenuDevice, kMenuOptions, kMenuDiagnostics, kMenuHelp };

struct MenuModel {
    std::vector<MenuDrop> drops;
};

MenuItem CommandItem(uint16_t id); // the command's menu text
MenuItem SeparatorItem();

// The menu resource as it is stored, before any edit.
MenuModel LoadMenuResource();
// Deletes the Diagnostics items after "Self Test", from the last one backwards.
void TrimDiagnosticsMenu(MenuModel& menu);

// The application's copies of the current family's state that the update rules read.
struct MenuState {
    uint32_t capabilities = 0;
    int hasConfiguration = 0;
};

// Adapts the menus: without a device group to the bare state, otherwise to the family's
// capability word and whether it has a configuration. Updates `state`.
void RebuildMenu(MenuModel& menu, MenuState& state, bool hasDeviceGroup, uint32_t familyCapabilities,
                 bool configurationExists);
