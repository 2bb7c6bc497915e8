// Strings, numbers and object pointers of the object streams.
#include <gtest/gtest.h>

#include <string>

#include "streams/pstream.h"
#include "tests/support/message_recorder.h"
#include "test_classes.h"

using namespace streamtest;

namespace {
class StreamTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestStreamables(); }
};
} // namespace

TEST_F(StreamTest, NumbersAreLittleEndian)
{
    mempstream s;
    s.WriteU16(0x1234);
    s.WriteI32(-2);
    s.WriteU64(0x0102030405060708ull);
    s.WriteI8(-1);
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1, 0xFF}));
    ASSERT_EQ(s.Seek(0), 1);
    uint16_t a = 0;
    int32_t b = 0;
    uint64_t c = 0;
    int8_t d = 0;
    EXPECT_TRUE(s.ReadU16(a) && s.ReadI32(b) && s.ReadU64(c) && s.ReadI8(d));
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 0x0102030405060708ull);
    EXPECT_EQ(d, -1);
    // Past the end: nothing delivered, the destination kept, the stream failed.
    uint32_t e = 77;
    EXPECT_EQ(s.ReadU32(e), 0);
    EXPECT_EQ(e, 77u);
    EXPECT_TRUE(s.Failed());
    // Positioning starts a good stretch again.
    EXPECT_EQ(s.Seek(0), 1);
    EXPECT_FALSE(s.Failed());
}

TEST_F(StreamTest, CountedStrings)
{
    struct Case {
        const char* name;
        Bytes stored;
        const char* expected; // null: a null string
    } cases[] = {
        {"null", Bytes().null(), nullptr},
        {"empty", Bytes().u8(0), ""},
        {"three", Bytes().str("abc"), "abc"},
    };
    for (const Case& c : cases) {
        mempstream s(c.stored.b);
        char* text = s.ReadString();
        EXPECT_FALSE(s.Failed()) << c.name;
        if (c.expected)
            EXPECT_STREQ(text, c.expected) << c.name;
        else
            EXPECT_EQ(text, nullptr) << c.name;
        delete[] text;
    }
    // Lengths 254 and 255 on the way out.
    mempstream out;
    const std::string longest(254, 'a');
    EXPECT_EQ(out.WriteString(longest.c_str()), 1);
    EXPECT_EQ(out.WriteString(nullptr), 1);
    EXPECT_EQ(out.Bytes().size(), 256u);
    EXPECT_EQ(out.Bytes()[0], 254);
    EXPECT_EQ(out.Bytes()[255], 0xFF);
    EXPECT_EQ(out.WriteString(std::string(255, 'a').c_str()), 0);
    EXPECT_TRUE(out.Failed());
}

TEST_F(StreamTest, StringIntoFixedField)
{
    // Size 22: 21 characters fit; 22 are refused, the field left empty and the
    // characters passed over so that the next field is read in step.
    const struct {
        const char* name;
        Bytes stored;
        const char* field;
        bool accepted;
    } cases[] = {
        {"21 characters", Bytes().str(std::string(21, 'n')), "nnnnnnnnnnnnnnnnnnnnn", true},
        {"22 characters", Bytes().str(std::string(22, 'n')), "", false},
        {"254 characters", Bytes().str(std::string(254, 'n')), "", false},
        {"null", Bytes().null(), "", false},
        {"empty", Bytes().u8(0), "", true},
    };
    for (const auto& c : cases) {
        mempstream s(Bytes(c.stored).u16(0xBEEF).b);
        char field[22];
        std::memset(field, 'z', sizeof field);
        char* result = s.ReadStringInto(field, sizeof field);
        EXPECT_EQ(result != nullptr, c.accepted) << c.name;
        EXPECT_STREQ(field, c.field) << c.name;
        uint16_t next = 0;
        EXPECT_EQ(s.ReadU16(next), 1) << c.name;
        EXPECT_EQ(next, 0xBEEF) << c.name;
    }
    // Refused characters that are not there fail the stream, the field still empty.
    mempstream cut(Bytes().u8(30).raw("abc").b);
    char field[22] = "old";
    EXPECT_EQ(cut.ReadStringInto(field, sizeof field), nullptr);
    EXPECT_STREQ(field, "");
    EXPECT_TRUE(cut.Failed());
}

TEST_F(StreamTest, BackReferencesWithinAStretch)
{
    const Bytes record = PlainRecord(Bytes().u8(0), Bytes().u8(0));
    // A new object, then references to it (entry 0) and past the table (entry 1).
    mempstream s(Bytes(record).ref(0).ref(1).ref(0).b);
    TStreamable* owned = nullptr;
    ASSERT_EQ(s.ReadObject(owned), 1);
    ASSERT_NE(owned, nullptr);
    TStreamable* again = nullptr;
    EXPECT_EQ(s.ReadObjectRef(again), 1);
    EXPECT_EQ(again, owned);
    TStreamable* beyond = owned;
    EXPECT_EQ(s.ReadObjectRef(beyond), 1);
    EXPECT_EQ(beyond, nullptr);
    // Taken as owned, the same reference would give the object a second owner.
    TStreamable* second = nullptr;
    EXPECT_EQ(s.ReadObject(second), 0);
    EXPECT_EQ(second, nullptr);

    // After positioning the table is empty: the reference gives null.
    ASSERT_EQ(s.Seek(record.size()), 1);
    TStreamable* fresh = owned;
    EXPECT_EQ(s.ReadObjectRef(fresh), 1);
    EXPECT_EQ(fresh, nullptr);
    EXPECT_EQ(s.ObjectCount(), 0u);
    DisposeStreamable(owned);

    // A stored reference 0 inside the object being read is the object itself.
    mempstream self(PlainRecord(Bytes().u8(0), Bytes().ref(0)).b);
    TTestRecord* r = nullptr;
    ASSERT_EQ(self.ReadObjectAs(r), 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->peer, static_cast<TStreamable*>(r));
    DisposeStreamable(r);
}

TEST_F(StreamTest, WriterNumbersObjectsPerStretch)
{
    char noText[] = "";
    TTestRecord a;
    TTestRecord b;
    a.text = b.text = noText;
    b.peer = &a;
    mempstream s;
    EXPECT_EQ(s.WriteObject(&a), 1);
    EXPECT_EQ(s.WriteObject(&b), 1); // b's peer is entry 0
    EXPECT_EQ(s.WriteObject(&a), 1);
    const Bytes empty = Bytes().u8(0);
    const Bytes expected =
        Bytes(PlainRecord(Bytes().u8(0), Bytes().u8(0))).raw(PlainRecord(Bytes().u8(0), Bytes().ref(0))).ref(0);
    EXPECT_EQ(s.Bytes(), expected.b);
    // A new stretch numbers from 0 again and writes a again in full.
    const size_t end = s.Bytes().size();
    ASSERT_EQ(s.Seek(static_cast<int64_t>(end)), 1);
    EXPECT_EQ(s.WriteObject(&a), 1);
    EXPECT_EQ(s.Bytes().size(), end + PlainRecord(empty, empty).size());
}

TEST_F(StreamTest, UnregisteredClassIsNotWritten)
{
    struct TUnregistered : TTestRecord {
        const char* GetStreamName() const override { return "TUnregistered"; }
    } object;
    mempstream s;
    EXPECT_EQ(s.WriteObject(&object), 0);
    EXPECT_TRUE(s.Failed());
}
