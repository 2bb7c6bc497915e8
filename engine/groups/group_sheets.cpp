/*
 * Keeps one shared set of sheets, empty until SetGroupSheets replaces it whole.
 */
#include "engine/groups/group_sheets.h"

namespace {
GroupSheets& Sheets()
{
    static GroupSheets sheets;
    return sheets;
}
} // namespace

const GroupSheets& CurrentGroupSheets() { return Sheets(); }
void SetGroupSheets(const GroupSheets& sheets) { Sheets() = sheets; }
