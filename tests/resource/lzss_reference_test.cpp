// The LZSS decoders against a byte-at-a-time ring decoder (the codec's earlier form, kept here as
// the reference): the same bytes, counts, end lines and overflow answers on valid, random and
// damaged streams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/text.h"
#include "resource/lzss.h"
#include "resource_fixture.h"

namespace {

using restest::Reports;

// How a reference decode ended: the debug line number (1 to 3) or 0 for an overflow.
struct RefResult {
  uint32_t produced;
  int end;
};

// The ring decoder. blank is the initial fill of positions 0 to 4,077; 4,078 to 4,095 start zeroed.
RefResult RingDecode(uint8_t* output, const uint8_t* input, uint32_t inputLength, uint32_t capacity,
                     uint8_t blank) {
  uint8_t ring[4096];
  std::memset(ring, blank, 4078);
  std::memset(ring + 4078, 0, 18);
  uint32_t r = 4078, produced = 0, in = 0, flags = 0;
  for (;;) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in >= inputLength) return {produced, 1};
      flags = input[in++] | 0xFF00u;
    }
    if (in >= inputLength) return {produced, 2};
    uint8_t c = input[in++];
    if (flags & 1) {
      if (produced >= capacity) return {produced, 0};
      output[produced++] = c;
      ring[r] = c;
      r = (r + 1) & 4095;
      continue;
    }
    if (in >= inputLength) return {produced, 3};
    uint8_t c2 = input[in++];
    uint32_t pos = c | ((c2 & 0xF0u) << 4);
    uint32_t len = (c2 & 0x0Fu) + 3;
    for (uint32_t k = 0; k < len; ++k) {
      if (produced >= capacity) return {produced, 0};
      uint8_t b = ring[(pos + k) & 4095];
      output[produced++] = b;
      ring[r] = b;
      r = (r + 1) & 4095;
    }
  }
}

const char* const kEndLines[] = {"", "1", "2", "3"};  // the pack decoder's debug lines

class LzssAgainstRingDecoder : public Reports {
 protected:
  // Both variants of stream decoded both ways; capacity is the pack capacity and archive size.
  void Check(const std::vector<uint8_t>& stream, uint32_t capacity) {
    const uint32_t n = static_cast<uint32_t>(stream.size());
    // Pack variant: the whole buffer (also what lies past the count) and the report.
    std::vector<uint8_t> expected(capacity + 32, 0xA5), got(capacity + 32, 0xA5);
    RefResult ref = RingDecode(expected.data(), stream.data(), n, capacity, 0x20);
    debug_.clear();
    ClearBoxes();
    bool overflowed = false;
    uint32_t produced = DecodePackLzss(got.data(), stream.data(), n, capacity, &overflowed);
    ASSERT_EQ(produced, ref.produced);
    ASSERT_EQ(got, expected);
    ASSERT_EQ(overflowed, ref.end == 0);
    ASSERT_EQ(BoxCount(), ref.end == 0 ? 1u : 0u);
    ASSERT_EQ(debug_, ref.end == 0 ? std::string() : plat::Utf8ToCp932(kEndLines[ref.end]));
    // Archive variant: refused on overflow, else u bytes with zeros after the stream's end.
    if (capacity == 0 || capacity > LzssMaxOutput(n)) return;
    std::vector<uint8_t> ringOut(capacity + 1, 0);
    ref = RingDecode(ringOut.data(), stream.data(), n, capacity, 0x00);
    std::vector<uint8_t> block(4 + n);
    restest::Put32(block, 0, capacity);
    std::copy(stream.begin(), stream.end(), block.begin() + 4);
    uint8_t* out = nullptr;
    uint32_t u = DecodeArchiveLzss(n, block.data(), &out);
    if (ref.end == 0) {
      ASSERT_EQ(u, 0u);
      ASSERT_EQ(out, nullptr);
      return;
    }
    ASSERT_EQ(u, capacity);
    ASSERT_NE(out, nullptr);
    std::vector<uint8_t> archive(out, out + capacity + 1);
    FreeFileBuffer(out);
    ASSERT_EQ(archive, ringOut);
  }
};

std::vector<uint8_t> Random(std::mt19937& gen, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(gen());
  return v;
}

std::vector<uint8_t> EncodedStream(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> block(LzssEncodeBound(static_cast<uint32_t>(data.size())));
  block.resize(LzssEncode(block.data(), data.data(), static_cast<uint32_t>(data.size())));
  return std::vector<uint8_t>(block.begin() + 8, block.end());
}

TEST_F(LzssAgainstRingDecoder, ValidStreamsAtExactShortAndLongCapacities) {
  const std::vector<std::vector<uint8_t>> data = {
      restest::GameLikeData(300000, 21), std::vector<uint8_t>(9000, 0x20), std::vector<uint8_t>(7000, 0),
      restest::Bytes(std::string(5000, 'a') + "abcabcabcabcdabcdabcdefgh" + std::string(3000, 'b'))};
  for (const auto& d : data) {
    const std::vector<uint8_t> stream = EncodedStream(d);
    const uint32_t size = static_cast<uint32_t>(d.size());
    for (uint32_t capacity : {size, size - 1, size - 7, size / 2, size + 100, 4095u, 4097u, 17u}) {
      SCOPED_TRACE(capacity);
      Check(stream, capacity);
    }
  }
}

TEST_F(LzssAgainstRingDecoder, RandomStreams) {
  std::mt19937 gen(77);
  for (int round = 0; round < 300; ++round) {
    // Mostly references (clear flag bits) so that both near and far distances are exercised.
    std::vector<uint8_t> stream = Random(gen, 1 + gen() % 3000);
    if (round % 2) {
      for (size_t i = 0; i < stream.size(); i += 17) stream[i] &= static_cast<uint8_t>(gen());
    }
    SCOPED_TRACE(round);
    Check(stream, static_cast<uint32_t>(gen() % 40000));
    Check(stream, static_cast<uint32_t>(stream.size() * 9 + 18));
  }
}

TEST_F(LzssAgainstRingDecoder, DamagedStreams) {
  std::mt19937 gen(5);
  const std::vector<uint8_t> data = restest::GameLikeData(200000, 8);
  const std::vector<uint8_t> stream = EncodedStream(data);
  for (int round = 0; round < 60; ++round) {
    std::vector<uint8_t> damaged = stream;
    switch (round % 3) {
      case 0:  // cut short anywhere, also inside a group or a reference
        damaged.resize(gen() % damaged.size());
        break;
      case 1:  // bytes flipped
        for (int k = 0; k < 20; ++k) damaged[gen() % damaged.size()] ^= static_cast<uint8_t>(1 + gen() % 255);
        break;
      default:  // a stretch overwritten with noise
      {
        size_t at = gen() % (damaged.size() - 600);
        for (size_t k = 0; k < 600; ++k) damaged[at + k] = static_cast<uint8_t>(gen());
      }
    }
    SCOPED_TRACE(round);
    Check(damaged, static_cast<uint32_t>(data.size()));
  }
}

}  // namespace
