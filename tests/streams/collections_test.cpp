// Growth, sorted insertion and search, ownership and misuse of the collections.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "streams/pstream.h"
#include "streams/registry.h"
#include "streams/stream_collections.h"
#include "test_classes.h"

using namespace streamtest;

namespace {

// Sorted collection of ints keyed by value; counts the items it frees.
class IntCollection : public TNSSortedCollection {
public:
    // TNSCollection can be initialised here, past the direct base, because it is a virtual base:
    // the most derived class constructs it, so capacity and step must be passed from this
    // constructor.
    IntCollection(int32_t capacity, int32_t step, int32_t dup) : TNSCollection(capacity, step) { duplicates = dup; }
    // The release has to happen in this destructor. Once it has finished, a virtual call from a
    // base destructor no longer reaches the DeleteItem below, so the ints would be neither counted
    // nor deleted as ints.
    ~IntCollection() override { ReleaseContents(); }
    // Keys have the same form as items, a pointer to int, which is why the cases pass the address
    // of a local key to Search. Comparing instead of subtracting keeps extreme values from
    // overflowing.
    int32_t Compare(const void* a, const void* b) const override
    {
        const int x = *static_cast<const int*>(a);
        const int y = *static_cast<const int*>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Items arrive as void pointers, so the cast back to int is needed for a valid delete. An
    // owned item must therefore come from new int; a case that inserts locals has to switch
    // ownership off first.
    void DeleteItem(void* item) override
    {
        ++deleted;
        delete static_cast<int*>(item);
    }
    int deleted = 0;
};

// Copies the values in index order, so one comparison checks both content and position. Each item
// is dereferenced, so the collection must hold no null items.
std::vector<int> Values(const TNSCollection& c)
{
    std::vector<int> out;
    for (int32_t i = 0; i < c.GetCount(); ++i)
        out.push_back(*static_cast<int*>(c.At(i)));
    return out;
}

} // namespace

TEST(Collections, EdgeCases)
{
    const struct {
        const char* name;
        // Each check builds its own collection, so no case depends on what another left behind.
        std::function<void()> check;
    } cases[] = {
        {"SetCapacity(0) frees the array of an empty collection",
         [] {
             IntCollection c(5, 5, 0);
             c.SetCapacity(0);
             EXPECT_EQ(c.GetCapacity(), 0);
         }},
        {"SetCapacity below the count keeps count slots",
         [] {
             IntCollection c(5, 5, 0);
             for (int v : {3, 1, 2})
                 c.Insert(new int(v));
             // Three slots are in use, so both 0 and -7 are raised to the count and give a
             // capacity of 3; nothing is dropped.
             c.SetCapacity(0);
             EXPECT_EQ(c.GetCapacity(), 3);
             c.SetCapacity(-7);
             EXPECT_EQ(c.GetCapacity(), 3);
             EXPECT_EQ(Values(c), (std::vector<int>{1, 2, 3}));
         }},
        {"a full collection grows by its step, items in order",
         [] {
             // The qualified call below picks the base class's InsertAt, which places by index and
             // not by key. The sixth item meets a full array of 5, and one step of 5 makes it 10.
             IntCollection c(5, 5, 1);
             for (int v = 0; v < 6; ++v)
                 c.TNSCollection::InsertAt(c.GetCount(), new int(v));
             EXPECT_EQ(c.GetCapacity(), 10);
             EXPECT_EQ(Values(c), (std::vector<int>{0, 1, 2, 3, 4, 5}));
         }},
        {"a collection with step 0 grows one slot at a time",
         [] {
             // Adding a step of 0 to a full array would leave no room for the second item, so
             // growth must still gain one slot: 1 becomes 2.
             IntCollection c(1, 0, 1);
             c.Insert(new int(1));
             c.Insert(new int(2));
             EXPECT_EQ(c.GetCapacity(), 2);
             EXPECT_EQ(c.GetCount(), 2);
         }},
        {"InsertAt in the middle moves the rest up",
         [] {
             IntCollection c(2, 2, 1);
             c.TNSCollection::InsertAt(0, new int(1));
             c.TNSCollection::InsertAt(1, new int(3));
             // The array is full at 2 of 2, so this one call has to grow it and also move the 3
             // from index 1 to index 2.
             c.TNSCollection::InsertAt(1, new int(2));
             EXPECT_EQ(Values(c), (std::vector<int>{1, 2, 3}));
         }},
        {"an equal key without duplicates is not stored",
         [] {
             IntCollection c(5, 5, 0);
             c.Insert(new int(1));
             c.Insert(new int(7));
             // Insert answers with the index of the 7 already stored, here 1, and does not take
             // over the new pointer. A caller that ignored this would leak the item.
             int* second = new int(7);
             EXPECT_EQ(c.Insert(second), 1);
             EXPECT_EQ(c.GetCount(), 2);
             EXPECT_NE(c.At(1), second);
             delete second; // still the caller's
         }},
        {"with duplicates, Search finds the first of equal keys and IndexOf the very item",
         [] {
             IntCollection c(5, 5, 1);
             // The pointers are kept because the keys are equal and only the addresses tell these
             // items apart.
             int* three[3] = {new int(4), new int(4), new int(4)};
             c.Insert(new int(1));
             for (int* p : three)
                 c.Insert(p);
             c.Insert(new int(9));
             // The stored keys are 1, 4, 4, 4, 9, so the first 4 is at index 1, whichever of the
             // three pointers sits there.
             int key = 4;
             int32_t index = -1;
             EXPECT_TRUE(c.Search(&key, index));
             EXPECT_EQ(index, 1);
             // The result is checked through At and not against a fixed number, so the test does
             // not depend on the order among equal keys.
             const int32_t at = c.IndexOf(three[2]);
             EXPECT_EQ(c.At(at), three[2]);
             int absent = 4;
             EXPECT_EQ(c.IndexOf(&absent), -1); // equal key, other pointer
         }},
        {"Search on an empty collection and beyond the last key",
         [] {
             IntCollection c(0, 5, 0);
             int key = 5;
             // Starting at -1 shows that Search sets the index even when it finds nothing. It then
             // gives the place where the key would be inserted: 0 when empty, 2 for key 5 after
             // {1, 3}, and 1 for key 2 between them.
             int32_t index = -1;
             EXPECT_FALSE(c.Search(&key, index));
             EXPECT_EQ(index, 0);
             c.Insert(new int(1));
             c.Insert(new int(3));
             EXPECT_FALSE(c.Search(&key, index));
             EXPECT_EQ(index, 2);
             key = 2;
             EXPECT_FALSE(c.Search(&key, index));
             EXPECT_EQ(index, 1);
         }},
        {"ReleaseContents without ownership leaves the items alive",
         [] {
             IntCollection c(5, 5, 0);
             int a = 1, b = 2;
             c.Insert(&a);
             c.Insert(&b);
             // This must come before the release, because a and b are locals and deleting them
             // would be undefined behaviour. It also covers the destructor's own release.
             c.SetOwnsItems(0);
             c.ReleaseContents();
             EXPECT_EQ(c.GetCount(), 0);
             EXPECT_EQ(c.GetCapacity(), 0);
             EXPECT_EQ(c.deleted, 0);
         }},
        {"ReleaseContents with ownership frees every item; DeleteAll keeps the array",
         [] {
             IntCollection c(5, 5, 0);
             for (int v : {1, 2, 3})
                 c.Insert(new int(v));
             c.DeleteAll();
             EXPECT_EQ(c.deleted, 3);
             EXPECT_EQ(c.GetCapacity(), 5);
             // The counter runs on across both calls: 3 from DeleteAll plus this one item makes 4.
             c.Insert(new int(4));
             c.ReleaseContents();
             EXPECT_EQ(c.deleted, 4);
             EXPECT_EQ(c.GetCapacity(), 0);
         }},
        {"element access outside the items gives null",
         [] {
             IntCollection c(5, 5, 0);
             c.Insert(new int(1));
             EXPECT_EQ(c.At(-1), nullptr);
             // With one item the only valid index is 0. Index 1 lies within the capacity of 5 but
             // holds no item, so the limit is the count.
             EXPECT_EQ(c.At(1), nullptr);
         }},
        {"byte-order compare",
         [] {
             EXPECT_LT(ByteOrderCompare("TDev", "TDevPool"), 0);
             EXPECT_GT(ByteOrderCompare("TDevPool", "TDev"), 0);
             EXPECT_LT(ByteOrderCompare("Z", "a"), 0);
             EXPECT_NE(ByteOrderCompare("Version", "version"), 0);
             EXPECT_EQ(ByteOrderCompare("Kernel", "Kernel"), 0);
             // As a signed char, 0x80 would be negative and sort before "a".
             EXPECT_EQ(ByteOrderCompare("\x80", "a"), 1); // unsigned bytes
             EXPECT_EQ(ByteOrderCompare("a", "b"), -1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST(Collections, MisuseEndsTheProcessWith211)
{
    // The statement runs in a child process, so its exit leaves the test itself running. The empty
    // pattern accepts whatever is printed to the error stream.
    EXPECT_EXIT(
        {
            IntCollection c(5, 5, 1);
            c.TNSCollection::InsertAt(-1, nullptr);
        },
        ::testing::ExitedWithCode(211), "");
    // In an empty collection index 0 is the only place to insert; 1 would leave a gap.
    EXPECT_EXIT(
        {
            IntCollection c(5, 5, 1);
            c.TNSCollection::InsertAt(1, nullptr);
        },
        ::testing::ExitedWithCode(211), "");
    // The base IndexOf treats an absent item as misuse, unlike the sorted lookup above, which
    // answers -1.
    EXPECT_EXIT(
        {
            IntCollection c(5, 5, 1);
            int x = 0;
            c.TNSCollection::IndexOf(&x);
        },
        ::testing::ExitedWithCode(211), "");
}

TEST(Collections, StringCollectionStoredForm)
{
    RegisterTestStreamables();
    // The third string outgrows the 2 slots, and a step of 3 gives the capacity of 5 expected in
    // the stored form.
    TStringCollection strings(2, 3);
    for (const char* s : {"b", "B", "a"}) {
        char* copy = new char[std::strlen(s) + 1];
        std::strcpy(copy, s);
        strings.Insert(copy);
    }
    mempstream s;
    strings.Write(s);
    // Count, capacity and step come first, then the strings in byte order, "B" before "a", and a
    // closing zero word.
    const Bytes expected = Bytes().u32(3).u32(5).u32(3).str("B").str("a").str("b").u32(0);
    EXPECT_EQ(s.Bytes(), expected.b);

    ASSERT_EQ(s.Seek(0), 1);
    TStringCollection back;
    back.Read(s);
    EXPECT_FALSE(s.Failed());
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_STREQ(static_cast<char*>(back.At(0)), "B");
    EXPECT_EQ(back.GetCapacity(), 5);
    EXPECT_EQ(back.GetStep(), 3);
    back.ReleaseContents();
    strings.ReleaseContents();

    // A stored capacity or step far beyond the items is not taken as it is.
    mempstream huge(Bytes().u32(1).u32(0x7FFFFFFF).u32(0x7FFFFFFF).str("x").u32(0).b);
    // Only the count of 1 is borne out by the data. The two huge values do not fail the read but
    // are cut down, the capacity to at most 1025.
    TStringCollection bounded;
    bounded.Read(huge);
    EXPECT_FALSE(huge.Failed());
    EXPECT_EQ(bounded.GetCount(), 1);
    EXPECT_LE(bounded.GetCapacity(), 1 + 1024);
    EXPECT_LE(bounded.GetStep(), 4096);
    bounded.ReleaseContents();
}

TEST(StreamableRegistryNames, SortedLookupAndFirstRegistrationWins)
{
    RegisterTestStreamables();
    // Static storage keeps the object alive after this test, so a pointer held by the registry
    // stays valid. Its factory differs from the first one's, which lets the lookup show which
    // registration won.
    static TStreamableRegistration duplicate("TTestRecord", TTestList::CreateForRead);
    const TStreamableRegistration* found = FindStreamableRegistration("TTestRecord");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->factory, &TTestRecord::CreateForRead);
    EXPECT_EQ(FindStreamableRegistration("ttestrecord"), nullptr);
    for (const char* base : {"TCollection", "TSortedCollection", "TStringCollection"})
        EXPECT_EQ(FindStreamableRegistration(base), nullptr) << base;
    ASSERT_NE(theStreamableTypes, nullptr);
    // Strictly rising neighbours prove two things at once: the order is sorted, and no name is
    // stored twice.
    for (int32_t i = 1; i < theStreamableTypes->GetCount(); ++i)
        EXPECT_LT(ByteOrderCompare(static_cast<TStreamableRegistration*>(theStreamableTypes->At(i - 1))->name,
                                   static_cast<TStreamableRegistration*>(theStreamableTypes->At(i))->name),
                  0);
}
