#include "app/menu_model.h"

#include "app/commands.h"

#include <algorithm>

namespace {

void KeepOnly(MenuDrop& drop, uint16_t id)
{
    std::erase_if(drop.items, [id](const MenuItem& item) { return item.id != id; });
}

void Delete(MenuDrop& drop, uint16_t id)
{
    std::erase_if(drop.items, [id](const MenuItem& item) { return item.id == id; });
}

void InsertAt(MenuDrop& drop, size_t pos, MenuItem item)
{
    pos = std::min(pos, drop.items.size());
    drop.items.insert(drop.items.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
}

void Append(MenuDrop& drop, MenuItem item) { drop.items.push_back(std::move(item)); }

MenuDrop Drop(const char* title, std::initializer_list<uint16_t> ids)
{
    MenuDrop d;
    d.title = title;
    for (uint16_t id : ids)
        d.items.push_back(id ? CommandItem(id) : SeparatorItem());
    return d;
}

} // namespace

int MenuDrop::IndexOf(uint16_t id) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            return static_cast<int>(i);
    return -1;
}

MenuItem CommandItem(uint16_t id)
{
    const CommandInfo* c = FindCommand(id);
    return MenuItem{id, c && c->menuText ? c->menuText : ""};
}

MenuItem SeparatorItem() { return MenuItem{}; }

MenuModel LoadMenuResource()
{
    MenuModel m;
    m.drops.push_back(Drop("&File", {ID_FILE_SAVE, ID_FILE_LOAD, 0, ID_APP_EXIT}));
    // The NAND setting file items exist only while a NAND family is chosen (the rebuild
    // inserts them): without a device group there are no NAND settings to save or load.
    m.drops.push_back(Drop("Pro&ject", {ID_PROJECT_SAVE, ID_PROJECT_LOAD}));
    m.drops.push_back(Drop("&Device", {ID_DEVICE_CHANGE,
                                       ID_DEVICE_MASS_PRODUCTION,
                                       0,
                                       ID_DEVICE_EDIT,
                                       ID_DEVICE_EDIT_ENCRYPTION,
                                       ID_DEVICE_EDIT_EXTRA,
                                       ID_DEVICE_TEST_BUFFER,
                                       0,
                                       ID_DEVICE_READ,
                                       ID_DEVICE_BLANK_CHECK,
                                       ID_DEVICE_PROGRAM,
                                       ID_DEVICE_VERIFY,
                                       ID_DEVICE_PROTECT,
                                       ID_DEVICE_ERASE,
                                       ID_DEVICE_FUNCTION_TEST,
                                       0,
                                       ID_DEVICE_NAND_PROPERTIES,
                                       ID_DEVICE_BLOCK_INFO,
                                       0,
                                       ID_DEVICE_CONFIGURATION}));
    m.drops.push_back(Drop("&Options", {ID_OPTIONS_PARAMETERS, ID_OPTIONS_OPERATION, 0, ID_OPTIONS_MODULES,
                                        ID_OPTIONS_SEARCH_MACHINE, ID_OPTIONS_STATISTIC, 0, ID_OPTIONS_LAST_STATE}));
    m.drops.push_back(Drop("D&iagnostics", {ID_DIAG_SELF_TEST}));
    m.drops.push_back(Drop("&Help", {ID_APP_ABOUT}));
    return m;
}

void TrimDiagnosticsMenu(MenuModel& menu)
{
    if (menu.drops.size() <= kMenuDiagnostics)
        return;
    auto& items = menu.drops[kMenuDiagnostics].items;
    while (!items.empty() && items.back().id != ID_DIAG_SELF_TEST)
        items.pop_back();
}

void RebuildMenu(MenuModel& menu, MenuState& state, bool hasDeviceGroup, uint32_t familyCapabilities,
                 bool configurationExists)
{
    if (menu.drops.size() <= kMenuOptions)
        return;
    MenuDrop& file = menu.drops[kMenuFile];
    MenuDrop& project = menu.drops[kMenuProject];
    MenuDrop& device = menu.drops[kMenuDevice];
    MenuDrop& options = menu.drops[kMenuOptions];

    if (!hasDeviceGroup) {
        KeepOnly(file, ID_APP_EXIT);
        Delete(project, ID_PROJECT_SAVE);
        KeepOnly(device, ID_DEVICE_CHANGE);
        KeepOnly(options, ID_OPTIONS_SEARCH_MACHINE);
        // The bare menus lack the device items again: the next device puts them back.
        state = MenuState{};
        return;
    }

    // First rebuild with a device: the file, project and option items come back. Items
    // already there are not inserted twice (a family whose capability word is 0).
    if (state.capabilities == 0) {
        if (file.IndexOf(ID_FILE_SAVE) < 0) {
            InsertAt(file, 0, SeparatorItem());
            InsertAt(file, 0, CommandItem(ID_FILE_LOAD));
            InsertAt(file, 0, CommandItem(ID_FILE_SAVE));
        }
        if (project.IndexOf(ID_PROJECT_SAVE) < 0)
            InsertAt(project, 0, CommandItem(ID_PROJECT_SAVE));
        if (options.IndexOf(ID_OPTIONS_PARAMETERS) < 0) {
            InsertAt(options, 0, SeparatorItem());
            InsertAt(options, 0, CommandItem(ID_OPTIONS_OPERATION));
            InsertAt(options, 0, CommandItem(ID_OPTIONS_PARAMETERS));
        }
        if (options.IndexOf(ID_OPTIONS_STATISTIC) < 0) {
            Append(options, CommandItem(ID_OPTIONS_STATISTIC));
            Append(options, SeparatorItem());
            Append(options, CommandItem(ID_OPTIONS_LAST_STATE));
        }
    }

    state.capabilities = familyCapabilities;
    state.hasConfiguration = configurationExists ? 1 : 0;

    for (size_t i = project.items.size(); i-- > 0;) {
        if (i >= project.items.size())
            continue;
        uint16_t id = project.items[i].id;
        if (id == ID_PROJECT_LOAD_NAND) {
            project.items.erase(project.items.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (id == ID_PROJECT_SAVE_NAND) {
            size_t first = i > 0 ? i - 1 : i;
            project.items.erase(project.items.begin() + static_cast<std::ptrdiff_t>(first),
                                project.items.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
    }
    const uint32_t caps = state.capabilities;
    if (caps & 0x10000) {
        InsertAt(project, 2, SeparatorItem());
        InsertAt(project, 3, CommandItem(ID_PROJECT_SAVE_NAND));
        InsertAt(project, 4, CommandItem(ID_PROJECT_LOAD_NAND));
    }

    KeepOnly(device, ID_DEVICE_CHANGE);
    Append(device, CommandItem(ID_DEVICE_MASS_PRODUCTION));
    Append(device, SeparatorItem());
    const struct {
        uint32_t bit;
        uint16_t id;
    } edits[] = {{0x1, ID_DEVICE_EDIT},
                 {0x2, ID_DEVICE_EDIT_ENCRYPTION},
                 {0x4, ID_DEVICE_EDIT_EXTRA},
                 {0x8, ID_DEVICE_TEST_BUFFER}};
    for (const auto& e : edits)
        if (caps & e.bit)
            Append(device, CommandItem(e.id));
    Append(device, SeparatorItem());
    // clang-format off
    const struct { uint32_t bit; uint16_t id; } operations[] = {
        {0x200, ID_DEVICE_READ},     {0x400, ID_DEVICE_BLANK_CHECK}, {0x800, ID_DEVICE_PROGRAM},
        {0x1000, ID_DEVICE_VERIFY},  {0x2000, ID_DEVICE_PROTECT},    {0x4000, ID_DEVICE_ERASE},
        {0x8000, ID_DEVICE_FUNCTION_TEST}};
    // clang-format on
    for (const auto& o : operations)
        if (caps & o.bit)
            Append(device, CommandItem(o.id));
    if (caps & 0x10000) {
        Append(device, SeparatorItem());
        Append(device, CommandItem(ID_DEVICE_NAND_PROPERTIES));
        Append(device, CommandItem(ID_DEVICE_BLOCK_INFO));
    }
    if (state.hasConfiguration == 1) {
        Append(device, SeparatorItem());
        Append(device, CommandItem(ID_DEVICE_CONFIGURATION));
    }
}
