// The link stream file: what is written reads back, and whatever else a
// file holds is refused with the fault and place, without a crash and
// without taking the lengths it claims on trust.
#include "device/link_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace tovan {
namespace {

namespace fs = std::filesystem;

// Builds one record from its type, time in nanoseconds, two values and bytes.
Stream_Record Stream_Rec(Stream_Record_Type t, uint64_t time, uint32_t a, uint32_t b, std::vector<uint8_t> bytes = {}) {
    Stream_Record r;
    r.type = t;
    r.time_ns = time;
    r.a = a;
    r.b = b;
    r.bytes = std::move(bytes);
    return r;
}

// One record of each kind, as a recording of an open, a load and a read has them.
std::vector<Stream_Record> Stream_Sample_Records() {
    // The times never decrease, and two pairs share a time (30 and 60), so equal times must be
    // accepted.
    return {
        Stream_Rec(Stream_Record_Type::Device, 0, 0x141, 0, {'D', 'i', 'g'}),
        Stream_Rec(Stream_Record_Type::Open, 10, 0x141, Ft_Ok),
        Stream_Rec(Stream_Record_Type::Purge, 20, Purge_Rx | Purge_Tx, Ft_Ok),
        Stream_Rec(Stream_Record_Type::Write, 30, Ft_Ok, 2, {0xFA, 0x01, 0x02}),
        Stream_Rec(Stream_Record_Type::Read, 30, Ft_Ok, 512, {0xFF, 0xDE, 0xA5}),
        Stream_Rec(Stream_Record_Type::Failure, 40, Ft_Io_Error, 0),
        Stream_Rec(Stream_Record_Type::Port_Cycle, 50, 0, Ft_Ok),
        Stream_Rec(Stream_Record_Type::Close, 60, 0, Ft_Ok),
        Stream_Rec(Stream_Record_Type::End, 60, 0, 0),
    };
}

// The header followed by each record's encoding, in order.
std::string Stream_Bytes(const std::vector<Stream_Record>& records) {
    std::string out = Encode_Stream_Header();
    for (const Stream_Record& r : records) out += Encode_Stream_Record(r);
    return out;
}

// Reads all records; the error of the reading.
Stream_Error Stream_Read_All(const std::string& bytes, std::vector<Stream_Record>* out = nullptr) {
    // Reads from memory under the name "s.bin", which every error text must start with.
    Stream_Reader reader(Stream_Memory(bytes), "s.bin");
    Stream_Record r;
    // Next returns false both at the end and at a fault; Error tells which.
    while (reader.Next(r))
        if (out) out->push_back(r);
    return reader.Error();
}

// Overwrites four existing bytes from `at`, lowest first; the string does not grow.
void Put_Le32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The CRC of a record starting at `at` made right again after a change.
void Fix_Record_Check(std::string& s, size_t at) {
    // The record's length sits little-endian at bytes 4..7. The CRC covers the head plus that
    // length and is stored right after it. For the Device record that is 27 bytes, then 4 bytes of
    // CRC.
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t{static_cast<uint8_t>(s[at + 4 + i])} << (8 * i);
    const size_t end = at + Stream_Record_Head + len;
    Put_Le32(s, end, Stream_CRC32(std::span(reinterpret_cast<const uint8_t*>(s.data()) + at, end - at)));
}

// EXPECT_FALSE on a Stream_Error holds when the reading ended without a fault.
TEST(Link_Stream, WhatIsWrittenReadsBackRecordByRecord) {
    const std::vector<Stream_Record> in = Stream_Sample_Records();
    std::vector<Stream_Record> out;
    EXPECT_FALSE(Stream_Read_All(Stream_Bytes(in), &out));
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(out[i].type, in[i].type) << i;
        EXPECT_EQ(out[i].time_ns, in[i].time_ns) << i;
        EXPECT_EQ(out[i].a, in[i].a) << i;
        EXPECT_EQ(out[i].b, in[i].b) << i;
        EXPECT_EQ(out[i].bytes, in[i].bytes) << i;
    }
}

TEST(Link_Stream, TheChecksumIsZlibsCrc32) {
    const std::string text = "123456789";
    // 0xCBF43926 is the standard CRC-32 check value of "123456789", which zlib's crc32 also gives.
    EXPECT_EQ(Stream_CRC32(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())), 0xCBF43926u);
}

struct Stream_Damage_Case {
    const char* name;
    std::function<void(std::string&)> damage;
    Stream_Fault fault;
    // Each case damages a fresh copy of the sample and names the fault and offset the reader must
    // report.
    int64_t offset;  // where the fault is reported; -1: not checked
};

// Offsets in the sample: header 24, Device record 16 + 11 + 4 = 31 bytes,
// so the Open record starts at 55 and, after it and the Purge (28 bytes
// each), the Write record at 111.
constexpr size_t Stream_Open_At = 55;
// 55 plus two records of 28 bytes.
constexpr size_t Stream_Write_At = 111;

class Stream_Damage : public ::testing::TestWithParam<Stream_Damage_Case> {};

TEST_P(Stream_Damage, IsRefusedWithItsFaultAndPlace) {
    std::string bytes = Stream_Bytes(Stream_Sample_Records());
    // These guards fail first if the encoding moves the records, so no case damages the wrong
    // bytes.
    ASSERT_EQ(static_cast<uint8_t>(bytes[Stream_Open_At]), uint8_t(Stream_Record_Type::Open));
    ASSERT_EQ(static_cast<uint8_t>(bytes[Stream_Write_At]), uint8_t(Stream_Record_Type::Write));
    GetParam().damage(bytes);
    const Stream_Error e = Stream_Read_All(bytes);
    EXPECT_EQ(e.fault, GetParam().fault);
    if (GetParam().offset >= 0) {
        EXPECT_EQ(e.offset, static_cast<uint64_t>(GetParam().offset));
    }
    // The message names the file and reads as one line.
    const std::string text = Stream_Error_Text(e, false);
    // An rfind at position 0 checks that the text starts with the file's name.
    EXPECT_EQ(text.rfind("s.bin: ", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Stream_Damage,
    ::testing::Values(
        Stream_Damage_Case{"Empty", [](std::string& s) { s.clear(); }, Stream_Fault::Not_A_Stream, 0},
        Stream_Damage_Case{"OtherMagic", [](std::string& s) { s[3] = 'X'; }, Stream_Fault::Not_A_Stream, 0},
        Stream_Damage_Case{"HeaderCut", [](std::string& s) { s.resize(12); }, Stream_Fault::Truncated, 0},
        Stream_Damage_Case{"LaterVersion", [](std::string& s) { s[8] = 2; }, Stream_Fault::Bad_Version, 8},
        Stream_Damage_Case{"HeaderCheck", [](std::string& s) { s[20] ^= 1; }, Stream_Fault::Bad_Header, 0},
        Stream_Damage_Case{"HeaderFlags", [](std::string& s) { s[12] = 1; }, Stream_Fault::Bad_Header, 0},
        // A length of 4 GB is refused before anything is allocated.
        Stream_Damage_Case{"HugeLength",
                           [](std::string& s) {
                               // The length field is at record offset 4; the fault is placed at
                               // the record's start.
                               Put_Le32(s, Stream_Open_At + 4, 0xFFFFFFF0u);
                           },
                           Stream_Fault::Bad_Record, Stream_Open_At},
        Stream_Damage_Case{"LengthBelowValues",
                           [](std::string& s) { Put_Le32(s, Stream_Open_At + 4, 4); },
                           Stream_Fault::Bad_Record, Stream_Open_At},
        Stream_Damage_Case{"UnknownType", [](std::string& s) { s[Stream_Open_At] = 42; }, Stream_Fault::Bad_Record,
                           Stream_Open_At},
        Stream_Damage_Case{"ReservedByte", [](std::string& s) { s[Stream_Open_At + 1] = 1; },
                           Stream_Fault::Bad_Record, Stream_Open_At},
        Stream_Damage_Case{"FlippedPayload", [](std::string& s) { s[Stream_Open_At + 17] ^= 0x40; },
                           Stream_Fault::Bad_Check, Stream_Open_At},
        Stream_Damage_Case{"CutInRecord", [](std::string& s) { s.resize(Stream_Write_At + 20); },
                           Stream_Fault::Truncated, Stream_Write_At + Stream_Record_Head},
        Stream_Damage_Case{"CutInRecordHead", [](std::string& s) { s.resize(Stream_Write_At + 3); },
                           Stream_Fault::Truncated, Stream_Write_At},
        Stream_Damage_Case{"TimeBackwards",
                           [](std::string& s) {
                               // Byte 8 is the time's lowest byte. The CRC is then rewritten, so
                               // only the time check can fail.
                               s[Stream_Write_At + 8] = 5;  // 30 ns -> 5 ns, after 20 ns
                               Fix_Record_Check(s, Stream_Write_At);
                           },
                           Stream_Fault::Time_Backwards, Stream_Write_At},
        Stream_Damage_Case{"WrittenMoreThanOffered",
                           [](std::string& s) {
                               // The value b sits at record offset 20 (a at 16); 4 exceeds the 3
                               // bytes the Write carries.
                               Put_Le32(s, Stream_Write_At + 20, 4);  // b = 4 of 3 bytes
                               Fix_Record_Check(s, Stream_Write_At);
                           },
                           Stream_Fault::Bad_Record, Stream_Write_At},
        Stream_Damage_Case{"ReadMoreThanAsked",
                           [](std::string& s) {
                               // The Read record follows the Write's 16-byte head, its 8 bytes of
                               // a and b, its 3 data bytes and its 4-byte CRC.
                               const size_t read_at = Stream_Write_At + 16 + 8 + 3 + 4;
                               Put_Le32(s, read_at + 20, 2);  // asked for 2, got 3
                               Fix_Record_Check(s, read_at);
                           },
                           Stream_Fault::Bad_Record, -1},
        Stream_Damage_Case{"BytesAfterTheEnd", [](std::string& s) { s += "x"; }, Stream_Fault::Bad_Record, -1}),
    [](const auto& i) { return std::string(i.param.name); });

// --- files -------------------------------------------------------------------

struct Stream_Folder : ::testing::Test {
    fs::path dir;
    // Each fixture gets its own folder, from the clock count and a counter, removed afterwards.
    Stream_Folder() {
        static int n = 0;
        dir = fs::temp_directory_path() /
              ("tovan1_stream_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
               std::to_string(n++));
        fs::create_directories(dir);
    }
    ~Stream_Folder() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
};

TEST_F(Stream_Folder, TheWriterMakesAFileTheCheckReadsToItsEnd) {
    Stream_Error err;
    // false: an existing file must not be replaced.
    auto w = Stream_Writer::Create(Path("s.bin"), false, err);
    ASSERT_TRUE(w) << Stream_Error_Text(err, false);
    for (const Stream_Record& r : Stream_Sample_Records())
        if (r.type != Stream_Record_Type::End) w->Append(r);
    uint64_t t = 70;
    w->Finish([&] { return t; });
    w->Finish([&] { return ++t; });  // once only
    EXPECT_FALSE(w->Error());
    uint64_t records = 0;
    EXPECT_FALSE(Check_Stream_File(Path("s.bin"), &records));
    EXPECT_EQ(records, Stream_Sample_Records().size());
}

// Without replacing, an existing file makes Create fail with Cannot_Write and is left as it was;
// with replacing, Create succeeds.
TEST_F(Stream_Folder, AnExistingFileIsKeptUnlessReplacing) {
    { std::ofstream(Path("old.bin")) << "keep"; }
    Stream_Error err;
    EXPECT_FALSE(Stream_Writer::Create(Path("old.bin"), false, err));
    EXPECT_EQ(err.fault, Stream_Fault::Cannot_Write);
    std::ifstream in(Path("old.bin"));
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "keep");
    EXPECT_TRUE(Stream_Writer::Create(Path("old.bin"), true, err));
}

TEST_F(Stream_Folder, WhatIsNoFileOfStreamsIsNamed) {
    fs::create_directories(dir / "folder");
    // mkfifo is POSIX, so this test needs a POSIX system.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // A FIFO without a writer would hold a blocking open for ever.
    EXPECT_EQ(Check_Stream_File(Path("fifo")).fault, Stream_Fault::Not_Regular_File);
    EXPECT_EQ(Check_Stream_File(Path("folder")).fault, Stream_Fault::Not_Regular_File);
    EXPECT_EQ(Check_Stream_File(Path("missing")).fault, Stream_Fault::Missing);
    { std::ofstream(Path("text.bin")) << "TVD:this is no stream"; }
    // A regular file with other content is refused as no stream, not as a damaged one.
    EXPECT_EQ(Check_Stream_File(Path("text.bin")).fault, Stream_Fault::Not_A_Stream);
    Stream_Error err;
    // A folder is refused even when replacing is allowed.
    EXPECT_FALSE(Stream_Writer::Create(Path("folder"), true, err));
    EXPECT_EQ(err.fault, Stream_Fault::Cannot_Write);
}

}  // namespace
}  // namespace tovan
