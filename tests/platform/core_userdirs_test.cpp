// Tests of the documents, runtime and configuration folders and their environment overrides.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/userdirs.h"
#include "support/testsupport.h"

namespace {

using kvtest::ScopedEnv;
using kvtest::TempDir;
using kvtest::WriteText;

// Checks which folder each lookup returns under different environment settings, with HOME and the
// XDG variables pointed into a temporary folder. A KV_ variable wins where one is set, then a
// usable XDG setting, then a default below HOME. The runtime folder is also created and its
// permissions tightened, and an empty string means that none could be used.
TEST(CoreUserDirs, DocumentsFolderInOrderOfPreference) {
  TempDir dir;
  ScopedEnv home("HOME", (dir / "home").c_str());
  ScopedEnv config("XDG_CONFIG_HOME", (dir / "conf").c_str());
  ScopedEnv docs("KV_DOCUMENTS_DIR", nullptr);
  ASSERT_EQ(mkdir((dir / "conf").c_str(), 0755), 0);
  struct Case {
    const char* what;
    const char* dirsFile;  // null: no user-dirs.dirs
    std::string want;
  } cases[] = {
      {"no XDG file", nullptr, dir / "home/Documents"},
      {"$HOME expanded", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", dir / "home/Dokumente"},
      {"${HOME} expanded", "XDG_DOCUMENTS_DIR=\"${HOME}/文書/\"\n", dir / "home/\x95\xB6\x8F\x91"},
      {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
      {"home itself means none", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", dir / "home/Documents"},
      {"relative ignored", "XDG_DOCUMENTS_DIR=\"docs\"\n", dir / "home/Documents"},
      {"unquoted ignored", "XDG_DOCUMENTS_DIR=$HOME/x\n", dir / "home/Documents"},
  };
  for (const auto& c : cases) {
    // Removes the file of the case before, so a case without one really starts without it.
    unlink((dir / "conf/user-dirs.dirs").c_str());
    if (c.dirsFile) {
      ASSERT_TRUE(WriteText(dir / "conf/user-dirs.dirs", c.dirsFile));
    }
    EXPECT_EQ(plat::DocumentsFolder(), c.want) << c.what;
  }
  // The last case's file is still in place, and the override is taken without regard to it.
  ScopedEnv over("KV_DOCUMENTS_DIR", (dir / "mine/").c_str());
  EXPECT_EQ(plat::DocumentsFolder(), dir / "mine");
}

TEST(CoreUserDirs, RuntimeFolderIsPrivate) {
  TempDir dir;
  {
    ScopedEnv over("KV_RUNTIME_DIR", nullptr);
    ScopedEnv xdg("XDG_RUNTIME_DIR", dir.path().c_str());
    // The call creates the folder as well as naming it, which is why stat can check it next.
    EXPECT_EQ(plat::RuntimeFolder(), dir / "kovarine");
    struct stat st;
    ASSERT_EQ(stat((dir / "kovarine").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  ASSERT_EQ(mkdir((dir / "open").c_str(), 0777), 0);
  // The mode given to mkdir is cut by the umask, so chmod is needed to make the folder really open
  // to all.
  ASSERT_EQ(chmod((dir / "open").c_str(), 0777), 0);
  ScopedEnv over("KV_RUNTIME_DIR", (dir / "open").c_str());
  EXPECT_EQ(plat::RuntimeFolder(), dir / "open");
  struct stat st;
  ASSERT_EQ(stat((dir / "open").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // made private
  // The link leads to the folder accepted just above, so the refusal is due to the link itself.
  ASSERT_EQ(symlink("open", (dir / "link").c_str()), 0);
  ScopedEnv link("KV_RUNTIME_DIR", (dir / "link").c_str());
  EXPECT_EQ(plat::RuntimeFolder(), "");  // a link could lead anywhere
  // A plain file cannot serve as the folder and gives the same empty answer.
  ASSERT_TRUE(WriteText(dir / "file", "x"));
  ScopedEnv file("KV_RUNTIME_DIR", (dir / "file").c_str());
  EXPECT_EQ(plat::RuntimeFolder(), "");
}

TEST(CoreUserDirs, ConfigFolder) {
  TempDir dir;
  ScopedEnv home("HOME", (dir / "home").c_str());
  {
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "conf").c_str());
    EXPECT_EQ(plat::ConfigFolder(), dir / "conf/kovarine");
  }
  // A relative XDG path is ignored, which leads to .config below HOME.
  ScopedEnv config("XDG_CONFIG_HOME", "relative");
  EXPECT_EQ(plat::ConfigFolder(), dir / "home/.config/kovarine");
}

}  // namespace
