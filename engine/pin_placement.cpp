#include "engine/pin_placement.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "engine/kernel_tables.h"

#include <cstring>

namespace {

constexpr int kMaskBits = 96;

void SetMaskBit(uint32_t* words, int position) { words[position / 32] |= 1u << (position % 32); }

int Refuse(const char* what, int value)
{
    LogMessage(LOG_Error, "Pin code refused: %s (%d)", what, value);
    return 0;
}

} // namespace

int SocketOffset(int socketPins) { return (kSocketPositions - socketPins) / 2; }

int PlaceDevicePins(const TPinCode& code, KernelTables& tables, PinRoleMaskPair& masks)
{
    if (code.socketPins > kSocketPositions)
        return Refuse("socket positions above 10", code.socketPins);
    const int offset = SocketOffset(code.socketPins);
    auto place = [offset](uint8_t pin) { return static_cast<uint8_t>(pin + offset); };

    for (const PinMapEntry& e : code.map) {
        if (e.logicalPin < 0 || e.logicalPin >= PinMapSize(tables))
            return Refuse("logical pin outside the pin map", e.logicalPin);
        if (place(e.socketPin) >= kMaskBits)
            return Refuse("socket position out of range", place(e.socketPin));
    }
    for (const PinGroup& g : code.groups) {
        if (g.listNumber < 0 || g.listNumber >= PinListCount(tables))
            return Refuse("pin list number outside the table", g.listNumber);
        if (g.pins.size() > static_cast<size_t>(kMaxPinListPins))
            return Refuse("pin group longer than 47 pins", static_cast<int>(g.pins.size()));
        for (uint8_t pin : g.pins)
            if (place(pin) >= kMaskBits)
                return Refuse("socket position out of range", place(pin));
    }

    // SetMaskBit only adds bits, so without this clearing the previous device's positions would
    // stay set.
    std::memset(masks.first, 0, sizeof masks.first);
    std::memset(masks.second, 0, sizeof masks.second);
    // Marks the same number of free positions at both ends: 4 pins have offset 3, which sets bits
    // 0 to 2 and 7 to 9.
    for (int j = 0; j < offset; ++j) {
        SetMaskBit(masks.second, j);
        SetMaskBit(masks.second, kSocketPositions - 1 - j);
    }
    for (const PinMapEntry& e : code.map)
        tables.pinMap[e.logicalPin] = place(e.socketPin);
    for (const PinGroup& g : code.groups) {
        PinList& list = tables.pinLists[g.listNumber];
        // Byte 0 is the count and the pins follow from byte 1, so a full list of 47 pins takes 48
        // bytes.
        list.bytes[0] = static_cast<uint8_t>(g.pins.size());
        for (size_t i = 0; i < g.pins.size(); ++i) {
            const uint8_t p = place(g.pins[i]);
            list.bytes[1 + i] = p;
            // List 0 fills the first mask; lists 1 and 2 join the free positions in the second.
            // Other lists leave the masks alone.
            if (g.listNumber == 0)
                SetMaskBit(masks.first, p);
            else if (g.listNumber == 1 || g.listNumber == 2)
                SetMaskBit(masks.second, p);
        }
    }
    return 1;
}

int PlaceDevicePins(const TPinCode& code)
{
    KernelTables* t = CurrentKernelTables();
    if (t == nullptr)
        return Refuse("no kernel tables", 0);
    return PlaceDevicePins(code, *t, theSystemState.PinRoleMasks);
}
