// The LZSS codec: both decoders on hand-made streams, the encoder's round trips and sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/text.h"
#include "resource/lzss.h"
#include "resource_fixture.h"

namespace {

using restest::Reports;

// Runs the LZSS decoders on streams short enough to follow by hand and on the encoders' own
// output. The pack decoder takes a bare stream and a capacity and cuts its output there with a
// warning; the archive decoder takes a block with the decoded size in front and refuses a stream
// that gives more. Their rings start with different fills, blanks for packs and zeros for
// archives, so one stream can decode to two results. Encoded blocks carry a head, 8 bytes for
// packs and 4 for archives, which the tests strip before passing the stream to the helpers.
std::vector<uint8_t> DecodePack(const std::vector<uint8_t>& stream, uint32_t capacity) {
  std::vector<uint8_t> out(capacity + 1, 0xEE);
  uint32_t n = DecodePackLzss(out.data(), stream.data(), static_cast<uint32_t>(stream.size()), capacity);
  EXPECT_EQ(out[capacity], 0xEE) << "wrote past the capacity";
  out.resize(n);
  return out;
}

// An archive-variant block of the stream claiming size u; the decoded bytes (size u), or nothing.
bool DecodeArchive(const std::vector<uint8_t>& stream, uint32_t u, std::vector<uint8_t>* decoded) {
  std::vector<uint8_t> block(4 + stream.size());
  restest::Put32(block, 0, u);
  std::copy(stream.begin(), stream.end(), block.begin() + 4);
  // Non-null at the start, so the null check below shows that a refused decode clears the pointer.
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  // The length passed is that of the stream alone, without the four size bytes in front of it.
  uint32_t n = DecodeArchiveLzss(static_cast<uint32_t>(stream.size()), block.data(), &out);
  if (n == 0) {
    EXPECT_EQ(out, nullptr);
    return false;
  }
  EXPECT_EQ(n, u);
  // The buffer has u + 1 bytes, so index u is still inside it.
  EXPECT_EQ(out[u], 0) << "the terminator after the data";
  decoded->assign(out, out + n);
  // The decoder hands over the buffer, so it is freed here once its bytes are copied.
  FreeFileBuffer(out);
  return true;
}

// One stream with a result for each variant; they differ where a reference reads ring bytes that
// were never written.
struct StreamCase {
  const char* what;
  std::vector<uint8_t> stream;
  std::vector<uint8_t> pack;     // expected in the pack variant
  std::vector<uint8_t> archive;  // expected in the archive variant
};

class LzssDecode : public Reports {};

TEST_F(LzssDecode, HandMadeStreamsInBothVariants) {
  // Flag bits are used from the lowest up: 1 is a literal, 0 a two-byte reference. In the second
  // row 0x01 makes 0x41 a literal, written at ring position 4,078. The reference 0xEE 0xF0 then
  // has position 0xFEE = 4,078 and length 0 + 3, so it reads the A just written and each A it
  // adds, giving "AAAA". In the last row the low four bits 0x0F give the longest length, 15 + 3 =
  // 18.
  const std::vector<StreamCase> cases = {
      {"eight literals", {0xFF, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48},
       restest::Bytes("ABCDEFGH"), restest::Bytes("ABCDEFGH")},
      {"a reference reading what it has just written", {0x01, 0x41, 0xEE, 0xF0},
       restest::Bytes("AAAA"), restest::Bytes("AAAA")},
      {"the ring's initial fill", {0x00, 0x00, 0x00}, restest::Bytes("   "), {0, 0, 0}},
      // Position 4,090 lies in the 18 bytes a valid stream writes before reading: they start zeroed.
      {"the ring's unwritten tail", {0x00, 0xFA, 0xF0}, {0, 0, 0}, {0, 0, 0}},
      {"a longest reference", {0x00, 0x00, 0x0F}, std::vector<uint8_t>(18, 0x20), std::vector<uint8_t>(18, 0)},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A capacity of 64 is above each expected size, the largest being 18, so nothing is cut here.
    EXPECT_EQ(DecodePack(c.stream, 64), c.pack);
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(DecodeArchive(c.stream, static_cast<uint32_t>(c.archive.size()), &decoded));
    EXPECT_EQ(decoded, c.archive);
  }
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(LzssDecode, PackRingTailDoesNotKeepTheLastDecode) {
  // Eighteen literals fill ring positions 4,078 to 4,095; the next decode must not see them.
  std::vector<uint8_t> fill = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 9, 10, 11, 12, 13, 14, 15, 16, 0x03, 17, 18};
  EXPECT_EQ(DecodePack(fill, 64).size(), 18u);
  // The reference reads from position 4,090, where the first decode left 13, 14 and 15. A ring
  // kept between calls would return those.
  EXPECT_EQ(DecodePack({0x00, 0xFA, 0xF0}, 64), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(LzssDecode, PackDecoderNamesWhereTheStreamEnded) {
  struct EndCase {
    std::vector<uint8_t> stream;
    const char* line;
  };
  const std::vector<EndCase> cases = {
      {{0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, "1"},  // at a group boundary
      {{0x01, 0x41}, "2"},                      // after an item, before the next
      {{0x00, 0x00}, "3"},                      // inside a reference
  };
  for (const EndCase& c : cases) {
    // The text adds up over calls, so it is emptied for each case. The compare below then shows
    // that the decode wrote this one line and nothing else.
    debug_.clear();
    DecodePack(c.stream, 64);
    EXPECT_EQ(debug_, plat::Utf8ToCp932(c.line)) << c.line;
  }
}

TEST_F(LzssDecode, PackOutputStopsAtTheCapacityWithTheWarning) {
  const std::vector<uint8_t> eight = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(DecodePack(eight, 8).size(), 8u);
  EXPECT_EQ(BoxCount(), 0u) << "filling the capacity exactly is no fault";
  // The sixth literal finds no room: the five bytes before it are kept and one box is shown.
  EXPECT_EQ(DecodePack(eight, 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(DecodePack({0x00, 0x00, 0x0F}, 10).size(), 10u) << "a reference is cut too";
  // One box for each of the two decodes that overflowed, none for the exact fit.
  ASSERT_EQ(BoxCount(), 2u);
  EXPECT_EQ(BoxTexts()[0], "エラーだす");
  EXPECT_EQ(plat::ShownMessageBoxes()[0].caption, "警告");
}

TEST_F(LzssDecode, ArchiveDecoderEdges) {
  std::vector<uint8_t> decoded;
  // Fewer bytes than claimed: u + 1 bytes with the zero at u, the rest undefined (here zero).
  ASSERT_TRUE(DecodeArchive({0x03, 0x41, 0x42}, 10, &decoded));
  // The helper has already checked that the returned size is the claimed 10, although the stream
  // gave only two bytes.
  EXPECT_EQ(decoded[0], 0x41);
  EXPECT_EQ(decoded[1], 0x42);
  // More than claimed: nothing.
  EXPECT_FALSE(DecodeArchive({0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 7, &decoded));
  // Sizes no stream of this length can reach are refused before anything is allocated.
  EXPECT_FALSE(DecodeArchive({0xFF, 1, 2}, 0xFFFFFFFFu, &decoded));
  // The limit depends on the stream's length alone. One above it is refused, while the limit
  // itself passes, even though this stream holds just two literals.
  EXPECT_FALSE(DecodeArchive({0xFF, 1, 2}, LzssMaxOutput(3) + 1, &decoded));
  EXPECT_TRUE(DecodeArchive({0xFF, 1, 2}, LzssMaxOutput(3), &decoded));
  EXPECT_FALSE(DecodeArchive({}, 0, &decoded)) << "an empty result hands out no buffer";
  // For huge lengths the bound stops at a fixed limit instead of growing with the stream.
  EXPECT_EQ(LzssMaxOutput(0xFFFFFFFFu), kLzssOutputLimit);
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& data) {
  // The 16 spare bytes hold a marker. The check below reads the first byte past the bound, so an
  // encoder that overran it would be noticed.
  std::vector<uint8_t> block(LzssEncodeBound(static_cast<uint32_t>(data.size())) + 16, 0xEE);
  uint32_t total = LzssEncode(block.data(), data.data(), static_cast<uint32_t>(data.size()));
  EXPECT_LE(total, LzssEncodeBound(static_cast<uint32_t>(data.size())));
  EXPECT_EQ(block[LzssEncodeBound(static_cast<uint32_t>(data.size()))], 0xEE);
  block.resize(total);
  return block;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t start) {
  // A fixed start value gives the same bytes on each run, which the size limits below rely on.
  std::mt19937 gen(start);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(gen());
  return v;
}

std::vector<uint8_t> Repeating(const std::string& unit, size_t n) {
  std::vector<uint8_t> v(n);
  // unit must not be empty, since its size is the divisor. The last repeat may be cut short.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(unit[i % unit.size()]);
  return v;
}

TEST_F(LzssDecode, EncoderSizesOfTheSmallCases) {
  std::vector<uint8_t> block = Encode({1, 2, 3, 4, 5, 6, 7, 8});
  // 8 bytes of head, one flag byte and eight literals make 17. The first head word holds this
  // total, the second the decoded size.
  ASSERT_EQ(block.size(), 17u);
  EXPECT_EQ(restest::Get32(block, 0), 17u);
  EXPECT_EQ(restest::Get32(block, 4), 8u);
  EXPECT_EQ(block[8], 0xFF);
  std::vector<uint8_t> empty(8, 0xEE);
  // Empty input returns 0 although the size word is still written, so a return of 0 does not mean
  // the block is untouched.
  EXPECT_EQ(LzssEncode(empty.data(), nullptr, 0), 0u);
  EXPECT_EQ(restest::Get32(empty, 4), 0u);
  EXPECT_EQ(restest::Get32(empty, 0), 0xEEEEEEEEu) << "only the size word is written";
}

TEST_F(LzssDecode, EncoderRoundTrips) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    double mostRatio;  // block size / data size at most
  };
  // Without matches, eight bytes cost nine, a ratio of 1.125, hence 1.13 for long random data. At
  // best a flag byte and eight references, 17 bytes, stand for 8 * 18 = 144, about 0.118, hence
  // 0.13. The short random sizes lie around the 18 bytes of the longest reference, and 4,097 is
  // one more than the ring.
  const std::vector<Case> cases = {
      {"one byte", {0x5A}, 10.0},
      {"random 17", RandomBytes(17, 1), 2.0},
      {"random 18", RandomBytes(18, 2), 2.0},
      {"random 19", RandomBytes(19, 3), 2.0},
      {"random 4097", RandomBytes(4097, 4), 1.2},
      {"random 200000", RandomBytes(200000, 5), 1.13},
      {"blanks (the ring's own fill)", std::vector<uint8_t>(5000, 0x20), 0.13},
      {"zeros", std::vector<uint8_t>(5000, 0), 0.13},
      {"repeating text", Repeating("abcab", 100000), 0.13},
      {"game-like picture", restest::GameLikeData(1 << 20, 7), 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> block = Encode(c.data);
    // The extra 8 allows for the head, which would weigh too much in the ratio of a small case.
    EXPECT_LE(static_cast<double>(block.size()), c.mostRatio * static_cast<double>(c.data.size()) + 8);
    EXPECT_EQ(restest::Get32(block, 4), c.data.size());
    std::vector<uint8_t> stream(block.begin() + 8, block.end());
    // The capacity is exactly the data's size, so a stream giving even one byte more would show a
    // box and fail the count at the end.
    EXPECT_EQ(DecodePack(stream, static_cast<uint32_t>(c.data.size())), c.data);
  }
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(LzssDecode, ArchiveEncoderRoundTrips) {
  const std::vector<std::vector<uint8_t>> cases = {
      std::vector<uint8_t>(3000, 0),  // references into the zero-filled ring
      RandomBytes(50000, 9), Repeating("voice", 30000), restest::GameLikeData(300000, 3)};
  for (const auto& data : cases) {
    std::vector<uint8_t> block(LzssEncodeBound(static_cast<uint32_t>(data.size())));
    // The archive block has one head word, the decoded size. The total appears only as the return
    // value, and it includes those four bytes.
    uint32_t total = LzssEncodeArchive(block.data(), data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_GT(total, 4u);
    EXPECT_EQ(restest::Get32(block, 0), data.size());
    // The block was sized by the bound, so the stream has to be cut at total; the bytes after it
    // are not part of it.
    std::vector<uint8_t> stream(block.begin() + 4, block.begin() + total);
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(DecodeArchive(stream, static_cast<uint32_t>(data.size()), &decoded));
    EXPECT_EQ(decoded, data);
  }
}

TEST_F(LzssDecode, PaletteFormKeepsThePaletteAndEncodesThePixels) {
  std::vector<uint8_t> palette = RandomBytes(1024, 11);
  std::vector<uint8_t> pixels = restest::GameLikeData(64 * 64, 12);
  std::vector<uint8_t> block(8 + 1024 + LzssEncodeBound(static_cast<uint32_t>(pixels.size())));
  // The fourth argument counts palette and pixels together, 1,024 + 4,096 = 5,120. The last counts
  // the pixels alone and is what the second head word holds.
  uint32_t total = LzssEncodeWithPalette(block.data(), pixels.data(), palette.data(),
                                         static_cast<uint32_t>(1024 + pixels.size()), 4096);
  ASSERT_GT(total, 8u + 1024u);
  EXPECT_EQ(restest::Get32(block, 0), total);
  EXPECT_EQ(restest::Get32(block, 4), 4096u);
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), block.begin() + 8));
  // The palette lies uncompressed behind the head, so the stream starts at 8 + 1,024 = 1,032.
  std::vector<uint8_t> stream(block.begin() + 8 + 1024, block.begin() + total);
  EXPECT_EQ(DecodePack(stream, 4096), pixels);
}

TEST_F(LzssDecode, DecompressBufferTakesTheBlock) {
  std::vector<uint8_t> data = Repeating("tone", 777);
  std::vector<uint8_t> block = Encode(data);
  // DecompressBuffer frees the block it is given, so it needs memory from malloc, not the vector's
  // own, and owned must not be used after the call.
  auto* owned = static_cast<uint8_t*>(std::malloc(block.size()));
  std::memcpy(owned, block.data(), block.size());
  uint8_t* out = DecompressBuffer(owned, static_cast<uint32_t>(block.size()));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(out, out + data.size()), data);
  EXPECT_EQ(out[data.size()], 0);
  FreeFileBuffer(out);
  // A head claiming more than the stream can hold is refused (and the block still freed).
  restest::Put32(block, 4, 0xFFFFFFF0u);
  // A new copy, because the first one went with the earlier call.
  owned = static_cast<uint8_t*>(std::malloc(block.size()));
  std::memcpy(owned, block.data(), block.size());
  EXPECT_EQ(DecompressBuffer(owned, static_cast<uint32_t>(block.size())), nullptr);
  // Four bytes cannot hold the 8-byte head. Their contents are not set, so the answer has to come
  // from the length alone.
  EXPECT_EQ(DecompressBuffer(static_cast<uint8_t*>(std::malloc(4)), 4), nullptr);
}

}  // namespace
