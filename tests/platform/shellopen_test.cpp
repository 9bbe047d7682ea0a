// Opening the home page: only web addresses, handed over as one argument, logged in tests.
#include <gtest/gtest.h>

#include "platform/shellopen.h"
#include "support/testsupport.h"

namespace {

// Points OpenUrl at a log file through the environment and compares the file: accepted addresses
// appear one to a line, shell characters unchanged, while refused ones leave no trace.
TEST(OpenUrl, WebAddressesAreLoggedInsteadOfOpenedInTests) {
  kvtest::TempDir dir;
  kvtest::ScopedEnv log("KV_OPEN_URL_LOG", (dir / "urls.txt").c_str());
  EXPECT_TRUE(plat::OpenUrl("https://www.vesk.example/"));
  EXPECT_TRUE(plat::OpenUrl("http://a.example/x y;$(rm -rf /)"));
  EXPECT_EQ(kvtest::ReadText(dir / "urls.txt"),
            "https://www.vesk.example/\nhttp://a.example/x y;$(rm -rf /)\n");
}

TEST(OpenUrl, OtherKindsOfAddressAreRefused) {
  kvtest::TempDir dir;
  kvtest::ScopedEnv log("KV_OPEN_URL_LOG", (dir / "urls.txt").c_str());
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "-h", "www.vesk.example"}) {
    EXPECT_FALSE(plat::OpenUrl(url)) << url;
  }
  EXPECT_FALSE(plat::OpenUrl(nullptr));
  EXPECT_EQ(kvtest::ReadText(dir / "urls.txt"), "");
}

}  // namespace
