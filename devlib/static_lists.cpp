#include "devlib/config_sets.h"
#include "devlib/engsect/sector_items.h"
#include "devlib/engsect/socket_pin_maps.h"

void FreeStaticRecordLists()
{
    FreeStaticRecordList(theSectorItems);
    FreeStaticRecordList(theSocketPinMaps);
    FreeStaticRecordList(theProtOptionSets);
    FreeStaticRecordList(theConfigRegisterSets);
}
