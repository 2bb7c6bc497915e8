// The property sheets the groups open (option pages, configuration, programming
// parameters) live in the user interface; it installs them here. While a sheet is not
// installed, the operation that needs it does nothing.
#pragma once
#include <cstdint>
#include <functional>

class QWidget;
class TVarName;
struct ConfigDescriptor;
struct ConfigState;
struct KernelTables;
struct PageLayout;
struct ChecksumRange;

struct GroupSheets {
    // One options page over `state`; 1 after OK, 0 after Cancel.
    std::function<int(QWidget* parent, const ConfigDescriptor* descriptor, ConfigState* state, const char* caption)>
        editOptionsPage;
    std::function<int(QWidget* parent, const PageLayout* layout, ConfigDescriptor* descriptor)> editConfiguration;
    // The family variables of the kernel's table that the family shows; 1 after OK.
    std::function<int(QWidget* parent, int variableCount, KernelTables* tables, const TVarName* names)> editParameters;
    // The buffer editor over theMainBuffer, modal. It keeps its page address in
    // `editorOffset` from one opening to the next; `size` is the editor's size.
    std::function<void(uint64_t& editorOffset, uint8_t blankValue, ChecksumRange* range, uint64_t size)> editBuffer;
    // The device view shows the group's checksum and file name again (repaint 0: only
    // takes the values).
    std::function<void(int repaint)> deviceViewChanged;
};

const GroupSheets& CurrentGroupSheets();
void SetGroupSheets(const GroupSheets& sheets);
