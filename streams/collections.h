// Growable pointer collections: the plain form, the sorted form with binary search, and the
// byte-order string compare shared by the sorted string lists of the framework.
#pragma once
#include <cstdint>

#include "streams/object.h"

// Misuse of a collection (negative or too large insertion index, IndexOf of an absent
// item): ends the process at once with exit status 211, without a message.
[[noreturn]] void CollectionIndexError();

// Compares two zero-terminated strings byte by byte as unsigned values: -1, 0 or 1.
// Case-sensitive. A null string compares like the empty string.
int32_t ByteOrderCompare(const char* a, const char* b);

// Largest capacity a collection takes.
constexpr int32_t MaxCollectionCapacity = 0x1FFFFFFD;

// A growable array of untyped item pointers. Owning collections free their items in
// ReleaseContents (never in the destructor).
class TNSCollection : public TObject {
public:
    TNSCollection() = default;
    TNSCollection(int32_t capacity, int32_t step);
    // Frees the pointer array only, never the items.
    ~TNSCollection() override;
    TNSCollection(const TNSCollection&) = delete;
    TNSCollection& operator=(const TNSCollection&) = delete;

    // Owned items: DeleteAll; otherwise count = 0. Then capacity 0 (array freed).
    void ReleaseContents() override;
    // First index holding this very pointer; absent -> CollectionIndexError.
    virtual int32_t IndexOf(const void* item);
    // Appends; returns the index used (-1 when the collection is at its largest size).
    virtual int32_t Insert(void* item);
    // Sets the number of slots (never below count; at most MaxCollectionCapacity).
    virtual void SetCapacity(int32_t request);
    // Frees one item's memory (allocated with ::operator new); collections of objects
    // and strings replace it.
    virtual void DeleteItem(void* item);

    // Inserts at index (0..count; otherwise CollectionIndexError). Grows by the step when
    // full (by one slot when the step is 0 or less). Returns 1, or 0 when the collection is
    // at its largest size and the item was not stored.
    int InsertAt(int32_t index, void* item);
    // DeleteItem on each item from index 0 upwards, then count 0; the array is kept.
    void DeleteAll();
    // Item at index, or null outside 0..count-1.
    void* At(int32_t index) const;

    int32_t GetCount() const { return count; }
    int32_t GetCapacity() const { return capacity; }
    int32_t GetStep() const { return step; }
    void SetStep(int32_t newStep) { step = newStep; }
    int32_t OwnsItems() const { return owns; }
    void SetOwnsItems(int32_t flag) { owns = flag; }

protected:
    void** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t step = 0;
    int32_t owns = 1;
};

// Sorted by key with binary search. Shares its TNSCollection with other bases.
class TNSSortedCollection : public virtual TNSCollection {
public:
    TNSSortedCollection() = default;
    TNSSortedCollection(int32_t capacity, int32_t step);

    // Binary search: true with the (leftmost, when duplicates) index of the key, or false
    // with the index where it belongs.
    virtual bool Search(const void* key, int32_t& index);
    // The item's key; the item itself by default.
    virtual const void* GetKey(const void* item) const;
    virtual int32_t Compare(const void* key1, const void* key2) const = 0;

    // Index of this very item by its key, or -1.
    int32_t IndexOf(const void* item) override;
    // Stores the item at its sorted place unless its key is present and duplicates is 0;
    // returns the search index in every case. An item not stored stays with the caller.
    int32_t Insert(void* item) override;

    int32_t duplicates = 0;
};
