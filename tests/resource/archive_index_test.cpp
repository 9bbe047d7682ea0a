// Sound-archive indexes in memory: the writer's order, the binary search, names and damage.
#include <gtest/gtest.h>

#include <cstdio>

#include "lib/archive_writer.h"
#include "resource/archive.h"
#include "resource/archive_index.h"
#include "resource_fixture.h"

namespace {

using kvtool::ArchiveInput;

// Builds archive images in memory and checks how names and entries are found in them, with no file
// involved. Build makes the images and reports the writer's error text if no bytes come back; the
// tests then read the index bytes, search them, or fetch an entry through the fixture's Lookup.
// The layout is written out in the tests: the entry count at byte 4, then 40-byte records from
// byte 8, each with its size at 32 and its data offset at 36. The damage test patches those fields
// in a good image and expects a miss instead of data.
std::vector<uint8_t> Build(const std::vector<ArchiveInput>& entries) {
  std::string error;
  std::vector<uint8_t> bytes = kvtool::BuildArchive(entries, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

class ArchiveIndex : public restest::ReportsAndHook {
 protected:
  // The entry's bytes through the in-memory lookup, or "(absent)".
  std::string Lookup(const std::vector<uint8_t>& image, const char* name) {
    restest::Loaded got;
    got.size = FindEntryInArchiveImage(name, image.data(), static_cast<uint32_t>(image.size()), &got.data);
    if (got.size == 0) {
      // A miss has to leave the pointer null as well as return size 0.
      EXPECT_EQ(got.data, nullptr);
      return "(absent)";
    }
    // Reads one byte past the reported size on purpose: the buffer ends in a zero that the size
    // does not count.
    EXPECT_EQ(got.data[got.size], 0);
    return got.Text();
  }
};

TEST_F(ArchiveIndex, WriterSortsInCompareNoCaseOrderAndComplementsNames) {
  // Given out of order so that the writer has to sort. A plain byte comparison would give Ab, B,
  // aa, c, because capitals come before small letters.
  std::vector<uint8_t> image = Build({{"c", restest::Bytes("3")}, {"Ab", restest::Bytes("2")},
                                      {"aa", restest::Bytes("1")}, {"B", restest::Bytes("4")}});
  ASSERT_EQ(restest::Get32(image, 4), 4u);
  const char* order[] = {"aa", "Ab", "B", "c"};
  for (int i = 0; i < 4; ++i) {
    char name[31];
    res::RestoreArchiveName(image.data() + 8 + 40 * i, name);
    EXPECT_STREQ(name, order[i]);
    // Entry 1 starts with 'A', 0x41, so byte 48 holds 0xBE. The cast is needed because ~ works on
    // an int and would give a negative number that no byte equals.
    EXPECT_EQ(image[8 + 40 * i], static_cast<uint8_t>(~order[i][0])) << "stored complemented";
  }
  std::string error;
  // Lookups ignore case, so these two names would be one key.
  EXPECT_TRUE(kvtool::BuildArchive({{"x", {1}}, {"X", {2}}}, &error).empty()) << "equal without case";
  // A restored name has 31 bytes including its zero, so 31 characters cannot fit.
  EXPECT_TRUE(kvtool::BuildArchive({{std::string(31, 'n'), {1}}}, &error).empty()) << "too long";
}

TEST_F(ArchiveIndex, SearchTable) {
  std::vector<uint8_t> image =
      Build({{"a", restest::Bytes("A")}, {"B", restest::Bytes("BB")}, {"c", restest::Bytes("CCC")}});
  struct Case {
    const char* name;
    const char* expected;
  };
  // The misses fall in different places: "0" and the empty name sort before the first entry, "d"
  // after the last, and "bb" between B and c while sharing a prefix with B.
  const Case cases[] = {{"a", "A"}, {"A", "A"}, {"b", "BB"}, {"B", "BB"}, {"c", "CCC"},
                        {"d", "(absent)"}, {"0", "(absent)"}, {"bb", "(absent)"}, {"", "(absent)"}};
  for (const Case& c : cases) EXPECT_EQ(Lookup(image, c.name), c.expected) << c.name;
  EXPECT_NE(restest::HookText().find("d"), std::string::npos) << "misses go to the diagnostic hook";
  EXPECT_EQ(BoxCount(), 0u) << "in-memory lookups show no box";
}

TEST_F(ArchiveIndex, SearchFindsEveryEntryOfLargerIndexes) {
  // Sizes at and next to powers of two, and the one-entry index, end the halving of the search in
  // different ways.
  for (int n : {1, 2, 3, 4, 7, 64, 257}) {
    std::vector<ArchiveInput> entries;
    for (int i = 0; i < n; ++i) {
      char name[32];
      // Four padded digits keep name order equal to number order; the largest number is 256 * 7 =
      // 1792.
      std::snprintf(name, sizeof name, "SE_%04d.ogg", i * 7);
      entries.push_back({name, restest::Bytes(name)});
    }
    std::vector<ArchiveEntry> index;
    std::vector<uint8_t> image = Build(entries);
    ASSERT_TRUE(res::ReadArchiveIndex(res::ArchiveSource{nullptr, image.data(), image.size()}, &index));
    for (int i = 0; i < n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "se_%04d.OGG", i * 7);
      EXPECT_GE(res::SearchArchiveIndex(index, name), 0) << n << " " << name;
      // One more than a multiple of 7 is never stored: SE_0008 falls between SE_0007 and SE_0014,
      // and the last one falls past the end of the index.
      std::snprintf(name, sizeof name, "SE_%04d.ogg", i * 7 + 1);
      EXPECT_EQ(res::SearchArchiveIndex(index, name), -1) << n << " " << name;
    }
  }
}

TEST_F(ArchiveIndex, NameRestoreStaysInsideItsField) {
  uint8_t field[40] = {};
  for (int i = 0; i < 31; ++i) field[i] = static_cast<uint8_t>(~'x');  // no terminator at all
  field[31] = 0x7F;                                                    // the flag byte after it
  char name[31];
  res::RestoreArchiveName(field, name);
  // All 31 stored bytes are letters, so the copy has to stop at 30 to leave room for the zero.
  // Reading on into byte 31 would add 0x80 to the name.
  EXPECT_EQ(std::string(name), std::string(30, 'x'));
  // 0xFF complements to zero, so the 'b' stored behind it must not show up.
  uint8_t ended[31] = {static_cast<uint8_t>(~'a'), 0xFF, static_cast<uint8_t>(~'b')};
  res::RestoreArchiveName(ended, name);
  EXPECT_STREQ(name, "a") << "a stored 0xFF ends the name";
}

TEST_F(ArchiveIndex, StoredAndCompressedEntriesCarryATerminator) {
  std::vector<uint8_t> image = Build({{"five", restest::Bytes("12345")},
                                      {"packed", std::vector<uint8_t>(5000, 'z'), true}});
  restest::Loaded five;
  five.size = FindEntryInArchiveImage("five", image.data(), static_cast<uint32_t>(image.size()), &five.data);
  ASSERT_EQ(five.size, 5u);
  EXPECT_EQ(five.data[5], 0);
  EXPECT_EQ(Lookup(image, "PACKED"), std::string(5000, 'z'));
}

TEST_F(ArchiveIndex, DamagedImagesAreRefused) {
  std::vector<uint8_t> good = Build({{"a", restest::Bytes("hello")}, {"b", restest::Bytes("world")}});
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  };
  std::vector<Case> cases;
  // The count takes bytes 4 to 7, so six bytes cut it in half.
  cases.push_back({"head only", std::vector<uint8_t>(good.begin(), good.begin() + 6)});
  // Cuts the second record after 20 of its 40 bytes, while the count still says two.
  cases.push_back({"truncated index", std::vector<uint8_t>(good.begin(), good.begin() + 8 + 40 + 20)});
  auto huge = good;
  restest::Put32(huge, 4, 0x10000000u);
  cases.push_back({"huge count", huge});
  auto wrapped = good;
  // In 32-bit arithmetic this many 40-byte records come to 0xFFFFFFD8, so a size check must not
  // rely on a wrapped product.
  restest::Put32(wrapped, 4, 0xFFFFFFFFu);
  cases.push_back({"count that wraps", wrapped});
  for (Case& c : cases) EXPECT_EQ(Lookup(c.image, "a"), "(absent)") << c.what;
  auto badOffset = good;
  restest::Put32(badOffset, 8 + 36, 0xFFFFFFF0u);
  EXPECT_EQ(Lookup(badOffset, "a"), "(absent)");
  EXPECT_EQ(Lookup(badOffset, "b"), "world") << "the other entries still read";
  auto badSize = good;
  // Still positive as a signed number, so only a comparison with the image's length can refuse it.
  restest::Put32(badSize, 8 + 32, 0x7FFFFFFFu);
  EXPECT_EQ(Lookup(badSize, "a"), "(absent)");
  auto badBlock = Build({{"p", std::vector<uint8_t>(100, 'q'), true}});
  // The index stays intact here. The compressed data begins with its uncompressed size, and the
  // record's offset field leads to it.
  restest::Put32(badBlock, restest::Get32(badBlock, 8 + 36), 0xFFFFFFFFu);  // claimed size
  EXPECT_EQ(Lookup(badBlock, "p"), "(absent)");
}

}  // namespace
