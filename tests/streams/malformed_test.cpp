// Damaged stored data: every case must fail cleanly (no crash, hang, leak or large
// allocation) and give nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "streams/resource_file.h"
#include "tests/support/message_recorder.h"
#include "test_classes.h"

using namespace streamtest;

namespace {

Bytes None() { return Bytes().u8(0); }

Bytes Record(const Bytes& child, const Bytes& peer) { return PlainRecord(child, peer); }

// A record holding a chain of depth nested children.
Bytes Chain(int depth)
{
    // Works from the inside out: depth 0 is a null pointer, and each round wraps the result in one
    // more record, so depth 2 is a record whose child is a record without a child.
    Bytes inner = None();
    for (int i = 0; i < depth; ++i)
        inner = Record(inner, None());
    return inner;
}

Bytes ListHead(int32_t count, int32_t capacity, int32_t step)
{
    // The object is left open so that callers can add items and then a correct or wrong closing
    // mark. The casts let a count of -1 be stored as 0xFFFFFFFF.
    return Bytes()
        .begin("TTestList")
        .u32(static_cast<uint32_t>(count))
        .u32(static_cast<uint32_t>(capacity))
        .u32(static_cast<uint32_t>(step));
}

struct ObjectCase {
    const char* name;
    Bytes bytes;
    const char* reason; // part of the failure reason kept by the stream
};

class MalformedTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestStreamables(); }
    qvtest::MessageRecorder recorder;
};

// Reads one owned object from the bytes; expects failure with nothing returned.
void ExpectObjectFails(const char* name, const std::vector<uint8_t>& bytes, const char* reason = nullptr)
{
    mempstream is(bytes);
    // A non-null start value shows that a failed read really sets the pointer to null. It is only
    // compared, not followed.
    TStreamable* object = reinterpret_cast<TStreamable*>(0x1);
    EXPECT_EQ(is.ReadObject(object), 0) << name;
    EXPECT_EQ(object, nullptr) << name;
    EXPECT_TRUE(is.Failed()) << name;
    // The reason is optional because a cut at an arbitrary byte can fail in different ways.
    if (reason) {
        ASSERT_NE(is.FailureReason(), nullptr) << name;
        EXPECT_NE(std::string(is.FailureReason()).find(reason), std::string::npos)
            << name << ": " << is.FailureReason();
    }
    // A failed stretch gives nothing more until the next positioning.
    uint8_t byte = 0x55;
    EXPECT_EQ(is.ReadByte(byte), 0) << name;
    // The unchanged 0x55 shows that a refused read does not touch its destination.
    EXPECT_EQ(byte, 0x55) << name;
}

} // namespace

// In the reference cases the outermost object is entry 0. For two owners, the list is 0 and its
// first item 1, so an owned reference 1 claims that item again. For the parent cycle, the inner
// record is entry 1 and its child refers to 0, the record still being read. A count of 1000 with a
// single record behind it must be refused from the bytes left, before room is made for the items.
TEST_F(MalformedTest, StoredObjectsThatCannotBeRead)
{
    std::string longName(128, 'T');
    // clang-format off
    const ObjectCase cases[] = {
        {"tag 3", Bytes().u8(3), "unknown object tag"},
        {"tag 0xFF", Bytes().u8(0xFF), "unknown object tag"},
        {"unknown class", Bytes().begin("TNoSuch").end(), "not registered"},
        {"base class name is not registered", Bytes().begin("TCollection").u32(0).u32(0).u32(0).end(), "not registered"},
        {"class name of 128 characters", Bytes().begin(longName).end(), "too long"},
        {"null class name", Bytes().u8(2).u8('[').null(), "too long"},
        {"no opening mark", Bytes().u8(2).u8('{').str("TTestList").u32(0).u32(0).u32(0).end(), "opening mark"},
        {"no closing mark", ListHead(0, 0, 0).u8('}'), "closing mark"},
        {"negative count", ListHead(-1, 0, 5).end(), "count out of range"},
        {"count above the largest capacity", ListHead(0x7FFFFFFF, 0x7FFFFFFF, 5).end(), "count out of range"},
        {"count beyond the bytes left", ListHead(1000, 1000, 5).raw(Record(None(), None())).end(), "count out of range"},
        {"item of the wrong class", ListHead(1, 1, 5).raw(ListHead(0, 0, 0).end()).end(), "unexpected class"},
        {"owned back-reference to an earlier item (two owners)",
            ListHead(2, 2, 5).raw(Record(None(), None())).ref(1).end(), "second owner"},
        {"owned back-reference to itself (cycle)", Record(Bytes().ref(0), None()), "own itself"},
        {"owned back-reference to its parent (cycle)", Record(Record(Bytes().ref(0), None()), None()), "own itself"},
        {"new object where a reference stands", Record(None(), Record(None(), None())), "only a reference"},
        {"nesting too deep", Chain(MaxObjectNesting + 1), "nested too deeply"},
        {"bad tag deep inside", Record(Record(Bytes().u8(7), None()), None()), "unknown object tag"},
        {"string longer than the bytes left", Bytes().begin("TTestRecord").raw(RecordBody(0, 0, 0, 0,
                                                  Bytes().u8(200).raw("abc"), Bytes(), Bytes(), Bytes())), "end of the file"},
    };
    // clang-format on
    for (const ObjectCase& c : cases)
        ExpectObjectFails(c.name, c.bytes.b, c.reason);

    // The sound neighbours of some of the cases read.
    mempstream deep(Chain(MaxObjectNesting).b);
    // Exactly MaxObjectNesting levels are accepted, while one more is refused in the table above;
    // together they pin the limit.
    TTestRecord* record = nullptr;
    EXPECT_EQ(deep.ReadObjectAs(record), 1);
    EXPECT_NE(record, nullptr);
    DisposeStreamable(record);
}

TEST_F(MalformedTest, TruncatedAtEveryByte)
{
    // A list with two records, a counted string, a fixed name, a child and references.
    Bytes text, name;
    text.str("text");
    name.str("name");
    // The entries are list 0, first record 1, second record 2 and its child 3. The first record
    // refers to the list, the child to the first record, and the second record to itself through
    // reference 2.
    const Bytes full = ListHead(2, 2, 5)
                           .raw(Record(None(), Bytes().ref(0)))
                           .begin("TTestRecord")
                           .raw(RecordBody(1, 2, 3, 4, text, name, Record(None(), Bytes().ref(1)), Bytes().ref(2)))
                           .end()
                           .end();
    {
        mempstream whole(full.b);
        TStreamable* object = nullptr;
        // The uncut bytes must read, or the failures in the loop below would prove nothing about
        // the cuts.
        ASSERT_EQ(whole.ReadObject(object), 1);
        ASSERT_NE(object, nullptr);
        DisposeStreamable(object);
    }
    // The cuts run from no bytes at all to all but the last one, so even a list lacking only the
    // end of its closing mark must fail. By then its items have been read and must be freed again.
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<uint8_t> cut(full.b.begin(), full.b.begin() + static_cast<long>(n));
        ExpectObjectFails(("cut at " + std::to_string(n)).c_str(), cut);
    }
}

namespace {

// A resource file with one record "R" at 12 and its index after it; the hook may damage
// the index bytes or the whole file.
std::vector<uint8_t> ResourceFile(const std::function<void(Bytes& index)>& damageIndex = {}, int32_t entryPosition = 12)
{
    const Bytes record = Record(None(), None());
    // The tag, the opening mark, the length byte and the 19 characters of the class name take 22
    // bytes, so the count lies at offset 22, where two of the cases below overwrite it.
    Bytes index = Bytes().begin("TResourceCollection").u32(1).u32(1).u32(8);
    // After the key's length byte come "R", a zero word and the closing mark, 1 + 4 + 1 bytes. The
    // length byte is therefore 7 from the end, and setting it to 0xFF turns the key into a null
    // string.
    index.u32(static_cast<uint32_t>(entryPosition)).u32(static_cast<uint32_t>(record.size())).str("R").u32(0).end();
    // The hook runs before the header is built from the index size. The hooks used here overwrite
    // bytes in place, so the header stays right and only the intended damage remains.
    if (damageIndex)
        damageIndex(index);
    const uint32_t indexAt = 12 + static_cast<uint32_t>(record.size());
    Bytes file;
    file.raw("FBPR").u32(indexAt + static_cast<uint32_t>(index.size()) - 8).u32(indexAt);
    return file.raw(record).raw(index).b;
}

struct FileCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool indexReads = false; // the index reads, only the record does not
};

} // namespace

TEST_F(MalformedTest, ResourceFilesThatGiveNothing)
{
    // The undamaged file is read first, so that a later null can be put down to the damage.
    const std::vector<uint8_t> sound = ResourceFile();
    {
        TResourceFile file(new mempstream(sound));
        TStreamable* object = file.Get("R");
        EXPECT_NE(object, nullptr);
        DisposeStreamable(object);
    }
    // Changes one word in a copy of the sound file. Offset 8 is the index position, after the
    // signature and the size word.
    auto withHeaderWord = [&](size_t at, uint32_t value) {
        Bytes b{sound};
        b.put32(at, value);
        return b.b;
    };
    // The sound file follows the bad lead, so a reader that searched on past the lead would find
    // "R" and fail the test. The copy is needed because raw appends to the object it is called on.
    auto prefixed = [&](const Bytes& lead) { return Bytes(lead).raw(sound).b; };
    // The executable cases aim at the step to the next header: 0 pages with 0 bytes gives no
    // progress, 0 pages with 1 byte gives -512 + 1 = -511, and 0xFFFF pages lead far past the end.
    // An index position of 12 finds the record where the index should be.
    std::vector<FileCase> cases = {
        {"empty file", {}},
        {"shorter than a header", {'F', 'B', 'P', 'R', 0, 0, 0}},
        {"unknown signature", prefixed(Bytes().raw("XXXXXXXX"))},
        {"executable with page count 0", prefixed(Bytes().raw("MZ").u16(0).u16(0).u16(0))},
        {"executable that steps backwards", prefixed(Bytes().raw("MZ").u16(1).u16(0).u16(0))},
        {"executable pointing past the end", prefixed(Bytes().raw("MZ").u16(0).u16(0xFFFF).u16(0))},
        {"block pointing past the end", prefixed(Bytes().raw("FBXX").u32(0xFFFFFFF0u))},
        {"negative index position", withHeaderWord(8, 0x80000000u)},
        {"index position past the end", withHeaderWord(8, 0x7FFFFFF0u)},
        {"index position at the record", withHeaderWord(8, 12)},
        {"null key", ResourceFile([](Bytes& index) { index.b[index.size() - 7] = 0xFF; })},
        {"index count beyond the bytes left", ResourceFile([](Bytes& index) { index.put32(22, 5000); })},
        {"negative index count", ResourceFile([](Bytes& index) { index.put32(22, 0xFFFFFFFFu); })},
        {"entry position negative", ResourceFile({}, -12), true},
        {"entry position past the end", ResourceFile({}, 0x7FFFFFFF), true},
        {"entry position at the index", ResourceFile({}, 12 + static_cast<int32_t>(Record(None(), None()).size())),
         true},
    };
    // Truncated at every byte: the index comes last, so it never reads.
    for (size_t n = 0; n < sound.size(); ++n)
        cases.push_back({"truncated", std::vector<uint8_t>(sound.begin(), sound.begin() + static_cast<long>(n))});
    for (const FileCase& c : cases) {
        TResourceFile file(new mempstream(c.bytes));
        // Index can be used even when nothing was read; it is then an empty collection. Where only
        // the entry is bad, the count of 1 shows that the failure comes from the record.
        EXPECT_EQ(file.Index()->GetCount(), c.indexReads ? 1 : 0) << c.name;
        EXPECT_EQ(file.GetAs<TTestRecord>("R"), nullptr) << c.name;
    }
}

TEST_F(MalformedTest, LeadingBlocksAreSkipped)
{
    const std::vector<uint8_t> sound = ResourceFile();
    // An executable of 3 pages with 100 bytes in the last one is 1,124 bytes long.
    Bytes exe;
    exe.raw("MZ").u16(100).u16(3);
    // The rest is zeros, so the next signature stands exactly at 1124 and a miscounted length
    // would miss it.
    exe.b.resize(1124, 0);
    // A block "FB" not followed by "PR", with 0x25 as its length word, takes 48 bytes.
    Bytes block;
    block.raw("FBxx").u32(0x25);
    block.b.resize(48, 0);
    // Many small blocks in a row still end.
    Bytes many;
    // A length word of 0 still takes a block of 16 bytes, 4 + 4 + 8, so each step moves forward;
    // 1000 of them put the header at 16,000.
    for (int i = 0; i < 1000; ++i)
        many.raw("FBzz").u32(0).raw("12345678");
    const struct {
        const char* name;
        Bytes lead;
    } cases[] = {{"executable", exe}, {"block", block}, {"both", Bytes(exe).raw(block)}, {"many blocks", many}};
    for (const auto& c : cases) {
        TResourceFile file(new mempstream(Bytes(c.lead).raw(sound).b));
        EXPECT_TRUE(file.HasHeader()) << c.name;
        // The base is where the real header starts, for example 1124 + 48 = 1172 with both leads.
        // The entry for "R" still says 12, so the Get below works only if stored positions are
        // counted from the base.
        EXPECT_EQ(file.BasePosition(), static_cast<int64_t>(c.lead.size())) << c.name;
        TStreamable* object = file.Get("R");
        EXPECT_NE(object, nullptr) << c.name;
        DisposeStreamable(object);
    }
}
