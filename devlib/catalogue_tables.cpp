/*
 * Holds the fixed texts and ID codes that device records refer to by index, and looks them up with
 * a range check. Accessors return null for an index they do not accept, and DeviceIndexesValid
 * builds on that to test a device's four indexes together.
 */
#include "devlib/catalogue_tables.h"

#include <iterator>

const char* const DeviceType[kDeviceTypeCount] = {"EPROM", "Flash", "MCU"};

// Rows not listed here are not supplied yet (count 0); row 162 is empty.
namespace {

struct IdCodes {
    IdCodeRow rows[kIdCodeRows];
};
// Value initialisation zeroes the whole table first, so only the supplied rows need an assignment
// and their index stays visible.
constexpr IdCodes MakeIdCodes()
{
    IdCodes t{};
    t.rows[1] = {3, {0x0020, 0x8811, 0x8810, 0}};
    t.rows[10] = {4, {0x0001, 0x227E, 0x2202, 0x2201}};
    return t;
}
constexpr IdCodes kIdCodes = MakeIdCodes();

struct Notes {
    const char* texts[kShortNoteCount];
};
constexpr Notes MakeNotes()
{
    Notes t{};
    t.texts[0] = "No Note";
    t.texts[1] = "Flash 0-7fffff,OTP 800000-800107.";
    t.texts[5] = "Flash 0-7fffff,SecSi 800000-8000ff.";
    return t;
}
constexpr Notes kNotes = MakeNotes();

} // namespace

// A reference to the array inside the constant, so the table is not copied and its size remains
// part of the type.
const IdCodeRow (&IdCodeTable)[kIdCodeRows] = kIdCodes.rows;

const char* const AdapterNames[] = {"No adapter", "SOP8 adapter", "TSSOP8 adapter", "WSON8 adapter"};
const int kAdapterCount = static_cast<int>(std::size(AdapterNames));

const char* const (&ShortNoteTable)[kShortNoteCount] = kNotes.texts;

const char* DeviceTypeText(int32_t type) { return type >= 0 && type < kDeviceTypeCount ? DeviceType[type] : nullptr; }

const IdCodeRow* IdCodeRowAt(int32_t index)
{
    // Row 0 exists in the array but means no ID code, so it gives null like an index out of range.
    return index >= 1 && index < kIdCodeRows ? &IdCodeTable[index] : nullptr;
}

const char* IdCodeCaption(int k)
{
    static const char* const captions[] = {"Man. ID", "Dev ID1", "Dev ID2", "Dev ID3"};
    return k >= 0 && k < 4 ? captions[k] : nullptr;
}

const char* AdapterName(int32_t index) { return index >= 0 && index < kAdapterCount ? AdapterNames[index] : nullptr; }

const char* ShortNote(int32_t index)
{
    if (index < 0 || index >= kShortNoteCount)
        return nullptr;
    // An empty text separates a note without text from an index outside the table, which gives
    // null.
    return ShortNoteTable[index] ? ShortNoteTable[index] : "";
}

bool DeviceIndexesValid(int32_t type, int32_t idCodeIndex, int32_t adapterIndex, int32_t noteIndex)
{
    // ID-code index 0 needs its own test because IdCodeRowAt returns null for it. A row with count
    // 0 still passes: index 5 is valid although it has no codes.
    return DeviceTypeText(type) && (idCodeIndex == 0 || IdCodeRowAt(idCodeIndex)) && AdapterName(adapterIndex)
           && ShortNote(noteIndex);
}
