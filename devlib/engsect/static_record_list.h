// Header of a compiled-in record list: every record is a static object whose own
// initialiser appends it, so the list order is the declaration order. The header is made
// by the first record that links itself in and freed by FreeStaticRecordLists at exit;
// the records themselves are static and are never freed.
#pragma once
#include <cstdint>

template <typename Record, typename Count>
struct StaticRecordList {
    Record* head = nullptr;
    Record* tail = nullptr;
    Count count = 0;
};

// Appends a record (whose `next` is null) to the list, creating the header on first use.
template <typename Record, typename Count>
void LinkStaticRecord(StaticRecordList<Record, Count>*& list, Record* record)
{
    if (!list)
        list = new StaticRecordList<Record, Count>();
    record->next = nullptr;
    if (list->tail)
        list->tail->next = record;
    else
        list->head = record;
    list->tail = record;
    ++list->count;
}

// The first record with this id, walking from the head; null when there is none (or no
// list yet).
template <typename Record, typename Count, typename Id>
const Record* FindStaticRecord(const StaticRecordList<Record, Count>* list, Id id)
{
    for (const Record* record = list ? list->head : nullptr; record; record = record->next)
        if (record->id == id)
            return record;
    return nullptr;
}

template <typename Record, typename Count>
void FreeStaticRecordList(StaticRecordList<Record, Count>*& list)
{
    delete list;
    list = nullptr;
}

// Frees the four list headers (sector layouts, socket pin maps, protection-option sets,
// configuration-register sets); the application calls it at exit.
void FreeStaticRecordLists();
