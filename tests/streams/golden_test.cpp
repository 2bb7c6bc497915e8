// A small resource file written by hand from the stored format: read it, write it back
// with the writer, and compare byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/message_recorder.h"
#include "streams/resource_file.h"
#include "streams/resource_writer.h"
#include "test_classes.h"

using namespace streamtest;

namespace {

// "List": a TTestList of two records. The first points at the list (entry 0, still being
// read); the second owns a child record whose peer is the first record (entry 1), and its
// own peer is that child (entry 3).
Bytes ListObject()
{
    // The two empty forms differ: noName is a string of length 0, while none is a single zero byte
    // that stands for a null object pointer.
    Bytes text, noName, none;
    text.str("abc");
    noName.str("");
    none.u8(0);
    Bytes nullText, name;
    nullText.null();
    name.str("Short");
    // Objects are numbered in the order their reading starts: list 0, first record 1, second
    // record 2, this child 3. Reference 1 is thus the first record.
    Bytes child = PlainRecord(none, Bytes().ref(1));
    Bytes list;
    // The three words are count, capacity and step. The capacity of 5 differs from the count of 2,
    // so the reading test can tell that it was restored and not derived.
    list.begin("TTestList").u32(2).u32(5).u32(5);
    list.begin("TTestRecord")
        .raw(RecordBody(0x7F, -2, 0x12345678, 0x0102030405060708, text, noName, none, Bytes().ref(0)))
        .end();
    // Reference 3 can be resolved because the child is stored before the peer and so is already in
    // the table. The null text here contrasts with the empty name of the first record.
    list.begin("TTestRecord").raw(RecordBody(1, 0x100, 0, -1, nullText, name, child, Bytes().ref(3))).end();
    return list.end();
}

// "Long": a record whose text has the longest storable length, 254.
Bytes LongObject()
{
    Bytes text, noName, none;
    // The length is a single byte and 0xFF marks a null string, which leaves 254 as the longest
    // length.
    text.str(std::string(254, 'x'));
    noName.str("");
    none.u8(0);
    return Bytes().begin("TTestRecord").raw(RecordBody(0, 0, 0, 0, text, noName, none, none)).end();
}

Bytes Index(uint32_t listAt, uint32_t listSize, uint32_t longAt, uint32_t longSize)
{
    Bytes index;
    // Two entries with capacity and step 8. Each entry is a position, a size and a key, and they
    // must be given in key order: "List" precedes "Long" because 'i' is below 'o'.
    index.begin("TResourceCollection").u32(2).u32(8).u32(8);
    index.u32(listAt).u32(listSize).str("List");
    index.u32(longAt).u32(longSize).str("Long");
    return index.u32(0).end();
}

std::vector<uint8_t> GoldenFile()
{
    const Bytes list = ListObject();
    const Bytes longObject = LongObject();
    // The header takes 12 bytes, a signature of 4 and two words of 4, so the first object starts
    // at 12. Each later position is the previous one plus that object's size.
    const uint32_t listAt = 12;
    const uint32_t longAt = listAt + static_cast<uint32_t>(list.size());
    const uint32_t indexAt = longAt + static_cast<uint32_t>(longObject.size());
    const Bytes index =
        Index(listAt, static_cast<uint32_t>(list.size()), longAt, static_cast<uint32_t>(longObject.size()));
    Bytes file;
    // The first word is the file's total size less 8, the bytes that follow the signature and this
    // word; the second is where the index starts.
    file.raw("FBPR").u32(indexAt + static_cast<uint32_t>(index.size()) - 8).u32(indexAt);
    return file.raw(list).raw(longObject).raw(index).b;
}

class GoldenFileTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestStreamables(); }
    // A fixture is built anew for each test, so messages logged in one test cannot satisfy a check
    // in another.
    qvtest::MessageRecorder recorder;
};

} // namespace

TEST_F(GoldenFileTest, ReadsEveryFieldAndReference)
{
    // The stream is handed over to the file, so the test does not delete it.
    TResourceFile file(new mempstream(GoldenFile()));
    ASSERT_TRUE(file.HasHeader());
    EXPECT_EQ(file.BasePosition(), 0);
    ASSERT_EQ(file.Index()->GetCount(), 2);

    TTestList* list = file.GetAs<TTestList>("List");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetCapacity(), 5);
    EXPECT_EQ(list->GetStep(), 5);
    auto* first = static_cast<TTestRecord*>(list->At(0));
    auto* second = static_cast<TTestRecord*>(list->At(1));
    EXPECT_EQ(first->u8, 0x7F);
    EXPECT_EQ(first->i16, -2);
    EXPECT_EQ(first->u32, 0x12345678u);
    EXPECT_EQ(first->i64, 0x0102030405060708);
    EXPECT_STREQ(first->text, "abc");
    EXPECT_STREQ(first->shortName, "");
    EXPECT_EQ(first->child, nullptr);
    EXPECT_EQ(first->peer, static_cast<TStreamable*>(list)); // back-reference 0: the list itself
    EXPECT_EQ(second->i16, 0x100);
    EXPECT_EQ(second->i64, -1);
    EXPECT_EQ(second->text, nullptr);
    EXPECT_STREQ(second->shortName, "Short");
    // This has to stop the test when the child is missing, since the next check dereferences it.
    ASSERT_NE(second->child, nullptr);
    EXPECT_EQ(second->child->peer, static_cast<TStreamable*>(first));
    EXPECT_EQ(second->peer, static_cast<TStreamable*>(second->child));

    TTestRecord* longRecord = file.GetAs<TTestRecord>("Long");
    ASSERT_NE(longRecord, nullptr);
    EXPECT_EQ(std::string(longRecord->text), std::string(254, 'x'));

    // Every Get reads a new object.
    TTestList* again = file.GetAs<TTestList>("List");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, list);

    // Keys are case-sensitive; absent keys give nothing.
    EXPECT_EQ(file.Get("list"), nullptr);
    EXPECT_EQ(file.Get("Version"), nullptr);
    // The wrong class is disposed of.
    EXPECT_EQ(file.GetAs<TTestList>("Long"), nullptr);
    EXPECT_TRUE(recorder.Logged("unexpected class"));

    // Objects from Get belong to the caller. Disposing of a list also frees its records and their
    // children, while peers are plain references and are not freed through the record that points
    // at them.
    DisposeStreamable(list);
    DisposeStreamable(again);
    DisposeStreamable(longRecord);
}

TEST_F(GoldenFileTest, WriterReproducesTheBytes)
{
    const std::vector<uint8_t> golden = GoldenFile();
    TResourceFile file(new mempstream(golden));
    TStreamable* list = file.Get("List");
    TStreamable* longRecord = file.Get("Long");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(longRecord, nullptr);

    // Objects go in the order they are put; the index is sorted by key.
    mempstream out;
    TResourceFileWriter writer(out);
    EXPECT_EQ(writer.Put("List", list), 1);
    EXPECT_EQ(writer.Put("Long", longRecord), 1);
    // The refused Put must leave no trace in the output, or the comparison with the golden bytes
    // below would fail.
    EXPECT_EQ(writer.Put("List", list), 0); // a key goes in once
    // The index position and the total size are known only after the last object, so the bytes are
    // complete only once Finish has run.
    EXPECT_EQ(writer.Finish(), 1);
    EXPECT_EQ(out.Bytes(), golden);

    DisposeStreamable(list);
    DisposeStreamable(longRecord);
}

TEST_F(GoldenFileTest, IndexIsSortedByByteOrderWhateverThePutOrder)
{
    TTestRecord a, b, c;
    mempstream out;
    TResourceFileWriter writer(out);
    // The variable names do not match the keys. Put in the order "b", "B", "a", they must come out
    // as 0x42, 0x61, 0x62, that is "B", "a", "b".
    ASSERT_EQ(writer.Put("b", &a), 1);
    ASSERT_EQ(writer.Put("B", &b), 1);
    ASSERT_EQ(writer.Put("a", &c), 1);
    ASSERT_EQ(writer.Finish(), 1);

    TResourceFile file(new mempstream(out.Bytes()));
    ASSERT_EQ(file.Index()->GetCount(), 3);
    EXPECT_STREQ(static_cast<ResourceIndexEntry*>(file.Index()->At(0))->key, "B");
    EXPECT_STREQ(static_cast<ResourceIndexEntry*>(file.Index()->At(1))->key, "a");
    EXPECT_STREQ(static_cast<ResourceIndexEntry*>(file.Index()->At(2))->key, "b");
    // Reading by key shows that sorting kept each entry together with its position.
    for (const char* key : {"a", "b", "B"}) {
        TTestRecord* read = file.GetAs<TTestRecord>(key);
        EXPECT_NE(read, nullptr) << key;
        DisposeStreamable(read);
    }
}

TEST_F(GoldenFileTest, FileStreamsRoundTrip)
{
    // The process id keeps test programs running at the same time from writing to the same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qv_streams_" + std::to_string(::getpid()) + ".rez")).string();
    {
        ofpstream out(path.c_str());
        ASSERT_EQ(out.GetState(), 0);
        TResourceFile source(new mempstream(GoldenFile()));
        TStreamable* list = source.Get("List");
        TStreamable* longRecord = source.Get("Long");
        TResourceFileWriter writer(out);
        EXPECT_EQ(writer.Put("List", list), 1);
        EXPECT_EQ(writer.Put("Long", longRecord), 1);
        EXPECT_EQ(writer.Finish(), 1);
        // The file is closed before it is opened again below, so that everything written is on
        // disk; the result shows whether that worked.
        EXPECT_EQ(out.Close(), 1);
        DisposeStreamable(list);
        DisposeStreamable(longRecord);
    }
    auto* in = new fpstream(path.c_str(), 0);
    EXPECT_EQ(in->GetState(), 0);
    TResourceFile file(in);
    TTestRecord* longRecord = file.GetAs<TTestRecord>("Long");
    ASSERT_NE(longRecord, nullptr);
    EXPECT_EQ(std::strlen(longRecord->text), 254u);
    DisposeStreamable(longRecord);
    // Nothing is read after this. On a POSIX system the name can go while the stream is still
    // open.
    std::remove(path.c_str());

    // A file that cannot be opened reads like an empty file.
    auto* missing = new fpstream((path + ".none").c_str(), 0);
    EXPECT_EQ(missing->GetState(), pstream::StateOpenFailed);
    TResourceFile empty(missing);
    EXPECT_FALSE(empty.HasHeader());
    // With no header the index position falls back to 12, the first byte after where a header
    // would be.
    EXPECT_EQ(empty.IndexPosition(), 12);
    EXPECT_EQ(empty.Index()->GetCount(), 0);
    EXPECT_EQ(empty.Index()->GetStep(), 8);
    EXPECT_EQ(empty.Get("Long"), nullptr);
}
