// The TGA file writer.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/image_tga.h"
#include "support/testsupport.h"

namespace {

// Writes 24 counted bytes as a 2 x 3 picture of 32 bits a pixel, then reads the file back to check
// its layout.
TEST(TgaWriter, WritesFile) {
  std::vector<uint8_t> pixels(24);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i + 1);
  kvtest::TempDir dir;
  std::string path = dir / "w.tga";
  ASSERT_EQ(WriteTga(path.c_str(), pixels.data(), 2, 0, 3, 32, 0), 1);
  auto file = kvtest::ReadBytes(path);
  // 18 header bytes, then 2 x 3 pixels of 4 bytes.
  ASSERT_EQ(file.size(), 18u + 24u);
  EXPECT_EQ(file[17], 0);
  EXPECT_EQ(file[18], pixels[0]);
}

}  // namespace
