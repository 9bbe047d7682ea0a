// Resource packs read from files: damaged heads, indexes and entries, and the stream and
// verification helpers.
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/pack_writer.h"
#include "platform/files.h"
#include "resource/loader.h"
#include "resource/lzss.h"
#include "resource_fixture.h"
#include "support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// Builds one valid three-entry pack in memory, damages copies of it byte by byte, and compares
// what the pack readers return with the message boxes they raise. LoadFrom writes the given bytes
// to scr.pak in the test's own folder, so a later call in the same test that names scr.pak or scr
// reads the last variant written. Boxes pile up in the Reports base until ClearBoxes, which makes
// a box count cover everything since the last clear. The last tests put scr.pak in place
// themselves and go through the stream and verification functions.
const char kDamaged[] = "読み込みデータに異常が認められました。";

class Packs : public restest::Reports {
 protected:
  void SetUp() override {
    Reports::SetUp();
    cwd_ = std::make_unique<kvtest::ScopedCurrentDir>(dir_.path());
    registry_ = std::make_unique<kvtest::ScopedEnv>("KV_REGISTRY_FILE", (dir_ / "registry.ini").c_str());
    std::string error;
    // Two stored entries stand around a compressed one, so damage to one of them can be checked
    // against a neighbour that must still read.
    good_ = kvtool::BuildPack({{"a.txt", restest::Bytes("alpha"), false},
                               {"b.txt", restest::Bytes(std::string(3000, 'b')), true},
                               {"c.txt", restest::Bytes("gamma"), false}},
                              &error);
    ASSERT_FALSE(good_.empty()) << error;
  }
  // Loads name from a pack file holding bytes; the text, or "(none)".
  std::string LoadFrom(const std::vector<uint8_t>& bytes, const char* name) {
    // The loader below is given a bare file name; it finds this file because SetUp made dir_ the
    // current folder.
    kvtest::WriteBytes(dir_ / "scr.pak", bytes);
    restest::Loaded got;
    got.size = LoadResourcePackEntry("scr.pak", name, &got.data);
    // Size 0 becomes "(none)", so an empty entry would look like a missing one; the packs here
    // hold no empty entries. Text() copies the bytes before got frees its buffer.
    return got.size ? got.Text() : "(none)";
  }
  // Byte offset of index record i, after a 16-byte head. Inside a record the name starts at +4,
  // the data offset is at +36 and the size at +40. Record(1) is 60, so the size of b.txt is at
  // byte 100.
  static size_t Record(int i) { return 16 + 44 * static_cast<size_t>(i); }

  // Members are destroyed in reverse order, so cwd_ and registry_ end before the folder they point
  // into.
  kvtest::TempDir dir_;
  std::unique_ptr<kvtest::ScopedCurrentDir> cwd_;
  std::unique_ptr<kvtest::ScopedEnv> registry_;
  std::vector<uint8_t> good_;
};

TEST_F(Packs, GoodPackReadsAndFinds) {
  EXPECT_EQ(LoadFrom(good_, "A.TXT"), "alpha");
  EXPECT_EQ(LoadFrom(good_, "b.txt"), std::string(3000, 'b'));
  // The result is a position counted from 1, which leaves 0 free to mean both "no such entry" and
  // "no such pack".
  EXPECT_EQ(FindResourcePackEntry("scr.pak", "c.TXT"), 3);
  EXPECT_EQ(FindResourcePackEntry("scr.pak", "d.txt"), 0);
  EXPECT_EQ(FindResourcePackEntry("missing.pak", "a.txt"), 0);
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(Packs, DamagedHeadsAndIndexesHoldNothing) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto magic = good_;
  magic[0] = 'X';
  cases.push_back({"wrong magic", magic});
  cases.push_back({"shorter than the head", std::vector<uint8_t>(good_.begin(), good_.begin() + 10)});
  // Cut at 16 + 44 + 20 = 80 bytes: the record of a.txt is complete, yet the lookup must fail
  // because the index as a whole is not.
  cases.push_back({"truncated index", std::vector<uint8_t>(good_.begin(), good_.begin() + Record(1) + 20)});
  auto huge = good_;
  restest::Put32(huge, 12, 0x7FFFFFFFu);
  cases.push_back({"huge count", huge});
  auto wrap = good_;
  // 0xFFFFFFFF records of 44 bytes come to 0xFFFFFFD4 in 32-bit arithmetic, so a size check has to
  // be made in a wider type or by division.
  restest::Put32(wrap, 12, 0xFFFFFFFFu);
  cases.push_back({"count whose index size wraps", wrap});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadFrom(c.bytes, "a.txt"), "(none)");
    EXPECT_EQ(FindResourcePackEntry("scr.pak", "a.txt"), 0);
  }
  EXPECT_EQ(BoxCount(), 0u) << "a pack that is not one holds nothing";
  // Through LoadFile the miss is reported as usual.
  kvtest::WriteBytes(dir_ / "scr.pak", huge);
  restest::Loaded got;
  EXPECT_EQ(LoadFile("scr", "a.txt", &got.data), 0u);
  // Both boxes come from the LoadFile call, as the count was still 0 after the direct calls above.
  EXPECT_EQ(BoxCount(), 2u);
}

TEST_F(Packs, DamagedEntriesGiveTheDataWarning) {
  struct Case {
    const char* what;
    // Zero selects the case whose field lies inside the compressed block of b.txt, a place known
    // only through the index.
    size_t at;
    uint32_t value;
    const char* name;
  };
  const Case cases[] = {
      {"offset past the end", Record(0) + 36, 0x00100000u, "a.txt"},
      {"offset and size wrap 32 bits", Record(0) + 36, 0xFFFFFFF0u, "a.txt"},
      {"size past the end", Record(0) + 40, 0x00100000u, "a.txt"},
      {"compressed block shorter than its head", Record(1) + 40, 5, "b.txt"},
      {"uncompressed size beyond what the stream can give", 0, 0, "b.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good_;
    if (c.at) {
      restest::Put32(bytes, c.at, c.value);
    } else {
      // The record of b.txt gives the position of its block; the uncompressed size is 4 bytes into
      // the block's own head.
      restest::Put32(bytes, restest::Get32(bytes, Record(1) + 36) + 4, 0xFFFFFFFFu);
    }
    ClearBoxes();
    EXPECT_EQ(LoadFrom(bytes, c.name), "(none)");
    ASSERT_EQ(BoxCount(), 1u);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
    // file name follows later in the text.
    EXPECT_EQ(BoxTexts()[0].rfind(kDamaged, 0), 0u);
    EXPECT_NE(BoxTexts()[0].find(std::string("ファイル名：[") + c.name + "]"), std::string::npos);
    EXPECT_EQ(LoadFrom(bytes, "c.txt"), "gamma") << "the rest of the pack still reads";
  }
}

TEST_F(Packs, CompressedStreamOfTheWrongLengthWarnsAndKeepsWhatItDecoded) {
  // A stream that yields more than the head says: the decoder's warning, then the loader's.
  auto longer = good_;
  const uint32_t at = restest::Get32(longer, Record(1) + 36);
  // The stream still encodes 3000 bytes. Output stops at the 1000 the head promises, and those
  // bytes are returned despite the two warnings.
  restest::Put32(longer, at + 4, 1000);
  ClearBoxes();
  EXPECT_EQ(LoadFrom(longer, "b.txt"), std::string(1000, 'b'));
  ASSERT_EQ(BoxCount(), 2u);
  EXPECT_EQ(BoxTexts()[0], "エラーだす");
  EXPECT_EQ(BoxTexts()[1].rfind(kDamaged, 0), 0u);
  // One that yields less: the loader's warning and the decoded part.
  auto shorter = good_;
  // 3050 is close enough to pass the check that rejects 0xFFFFFFFF, so decoding runs and ends 50
  // bytes short. The returned size is the 3000 bytes really produced.
  restest::Put32(shorter, at + 4, 3050);
  ClearBoxes();
  EXPECT_EQ(LoadFrom(shorter, "b.txt"), std::string(3000, 'b'));
  ASSERT_EQ(BoxCount(), 1u);
}

TEST_F(Packs, NamesCompareWithinTheirThirtyTwoBytes) {
  auto bytes = good_;
  for (int i = 0; i < 32; ++i) bytes[Record(0) + 4 + i] = 'n';  // no terminator in the field
  const std::string full(32, 'n');
  EXPECT_EQ(LoadFrom(bytes, full.c_str()), "alpha") << "all 32 bytes are the name";
  // The first 32 characters match the field; the 33rd must still make it a different name.
  EXPECT_EQ(LoadFrom(bytes, (full + "\x01").c_str()), "(none)");
  EXPECT_EQ(LoadFrom(bytes, "c.txt"), "gamma");
  std::string error;
  EXPECT_TRUE(kvtool::BuildPack({{full, {1}}}, &error).empty()) << "the writer keeps room for the terminator";
}

TEST_F(Packs, OpenResourceFileStreamLooseThenPack) {
  kvtest::WriteBytes(dir_ / "scr.pak", good_);
  fs::create_directory(dir_ / "scr");
  kvtest::WriteText(dir_ / "scr/loose.txt", "loose!");
  plat::File* handle = nullptr;
  EXPECT_EQ(OpenResourceFileStream("scr", "loose.txt", &handle), 6u);
  ASSERT_NE(handle, nullptr);
  char buf[16] = {};
  EXPECT_EQ(plat::ReadFile(handle, buf, 6), 6);
  EXPECT_STREQ(buf, "loose!");
  EXPECT_EQ(OpenResourceFileStream("scr", "C.txt", &handle), 5u) << "the old handle is closed first";
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(plat::ReadFile(handle, buf, 5), 5);
  // Byte 5 still holds the '!' of the first read, so the comparison is limited to the 5 bytes just
  // read.
  EXPECT_EQ(std::string(buf, 5), "gamma");
  EXPECT_EQ(OpenResourceFileStream("scr", "zzz.txt", &handle), 0u);
  // A miss closes the handle passed in and clears it, which leaves the test nothing to close.
  EXPECT_EQ(handle, nullptr);
}

TEST_F(Packs, VerifyLoadsEveryEntryAndNamesIt) {
  kvtest::WriteBytes(dir_ / "scr.pak", good_);
  VerifyResourcePack("scr");
  EXPECT_NE(debug_.find("a.txt\n"), std::string::npos);
  EXPECT_NE(debug_.find("b.txt\n"), std::string::npos);
  EXPECT_NE(debug_.find("c.txt\n"), std::string::npos);
  EXPECT_EQ(BoxCount(), 0u);
}

}  // namespace
