// The archive manager over real archive files: slots, lookups, whole reads, streams, loose
// overrides, extraction, the asynchronous loader and resource archives.
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/archive_writer.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "resource/archive.h"
#include "resource_fixture.h"
#include "support/testsupport.h"

namespace {

namespace fs = std::filesystem;
using kvtool::ArchiveInput;

// Runs the archive manager over real archive files in a temporary folder that the fixture makes
// the working directory, so archives open by bare name. A test writes its archives, opens them
// into numbered slots, then passes the slot number with an entry index, a name or a stream number.
// Entry indexes follow the writer's sorted order, and stream numbers belong to their slot. Digits
// makes byte n the digit n % 10, so the bytes a stream returns tell where it stood. Later tests
// add loose files that win over archived ones, extraction, a background load and archives
// registered as resources.
std::string Digits(size_t n) {
  std::string s(n, '0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('0' + i % 10);
  return s;
}

class Archives : public restest::ReportsAndHook {
 protected:
  // The base class is set up first. From then on relative names such as "Se" and extracted files
  // land in the temporary folder.
  void SetUp() override {
    ReportsAndHook::SetUp();
    cwd_ = std::make_unique<kvtest::ScopedCurrentDir>(dir_.path());
  }
  // Creates the parent folders first, so a name like AM/Voice.PAK works. A failed ASSERT here
  // leaves only this helper; the calling test carries on.
  void Write(const std::string& relative, const std::vector<ArchiveInput>& entries) {
    fs::create_directories(fs::path(dir_ / relative).parent_path());
    std::string error;
    ASSERT_TRUE(kvtool::WriteArchive(dir_ / relative, entries, &error)) << error;
  }
  // Already in sorted order, so the indexes are 0, 1 and 2: five bytes, 1000 digits, and 4000
  // bytes stored compressed. Other tests count on these positions and sizes.
  void WriteSe() {
    Write("Se.PAK", {{"SE_0001.ogg", restest::Bytes("12345")},
                     {"SE_0002.ogg", restest::Bytes(Digits(1000))},
                     {"SE_0003.wav", restest::Bytes(std::string(4000, 'w')), true}});
  }
  // Size 0 means failure here, so an entry with no bytes would also read as "(none)".
  std::string Read(ArchiveManager& m, int32_t slot, int32_t index) {
    restest::Loaded got;
    got.size = m.ReadArchiveEntry(slot, index, &got.data);
    if (!got.size) return "(none)";
    EXPECT_EQ(got.data[got.size], 0);
    return got.Text();
  }

  kvtest::TempDir dir_;
  // Declared after dir_ and so destroyed before it: the folder object outlives the one that was
  // given its path.
  std::unique_ptr<kvtest::ScopedCurrentDir> cwd_;
};

TEST_F(Archives, MissingArchivesAddNoSlot) {
  WriteSe();
  Write("AM/Voice.PAK", {{"0001_0001_01.ogg", restest::Bytes("v")}});
  ArchiveManager m;
  // The failed open must not use up a number, which is why the next one still gets slot 0.
  EXPECT_EQ(m.OpenArchive("BGM"), -1);
  EXPECT_EQ(m.OpenArchive("se"), 0) << "the file name resolves without regard to case";
  // The backslash counts as a folder separator and leads to AM/Voice.PAK.
  EXPECT_EQ(m.OpenArchive("AM\\Voice"), 1);
  EXPECT_EQ(m.SlotCount(), 2);
  EXPECT_EQ(Read(m, 1, 0), "v");
}

TEST_F(Archives, FindReportsMissesOnlyWhenAsked) {
  WriteSe();
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("Se"), 0);
  EXPECT_EQ(m.FindArchiveEntry(0, "se_0002.OGG", 1), 1);
  // With the last argument 0 a miss is silent; with 1, below, the same miss gives one box and one
  // hook line.
  EXPECT_EQ(m.FindArchiveEntry(0, "SE_0009.ogg", 0), -1);
  EXPECT_EQ(BoxCount(), 0u);
  EXPECT_TRUE(restest::HookText().empty());
  EXPECT_EQ(m.FindArchiveEntry(0, "SE_0009.ogg", 1), -1);
  ASSERT_EQ(BoxCount(), 1u);
  EXPECT_EQ(plat::ShownMessageBoxes()[0].caption, "ﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ");
  EXPECT_EQ(plat::ShownMessageBoxes()[0].text, "SE_0009.ogg");
  // The hook receives CP932 text, so it is converted before the comparison with this UTF-8
  // literal.
  EXPECT_EQ(plat::Cp932ToUtf8(restest::HookText()), "Se内のﾌｧｲﾙ『SE_0009.ogg』が見つかりませんでした。\n");
  EXPECT_EQ(m.FindArchiveEntryLinear(0, "SE_0003.WAV"), 2);
  // The linear search also compares whole names: leaving off the extension is a miss, not a prefix
  // match.
  EXPECT_EQ(m.FindArchiveEntryLinear(0, "SE_0003"), -1);
}

TEST_F(Archives, WholeEntryReads) {
  WriteSe();
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("Se"), 0);
  restest::Loaded five;
  five.size = m.ReadArchiveEntry(0, 0, &five.data);
  ASSERT_EQ(five.size, 5u);
  EXPECT_EQ(five.data[5], 0) << "a 6-byte buffer ending in zero";
  EXPECT_EQ(Read(m, 0, 2), std::string(4000, 'w'));
  // Three entries make 2 the last valid index, so 3 is the first one past the end.
  EXPECT_EQ(Read(m, 0, 3), "(none)");
  EXPECT_EQ(Read(m, 0, -1), "(none)");
  const ArchiveEntry* e = m.GetArchiveEntry(0, 2);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, "SE_0003.wav");
  EXPECT_NE(e->compressed, 0);
  EXPECT_EQ(m.GetArchiveEntry(0, 3), nullptr);
}

TEST_F(Archives, EveryOperationChecksTheSlotNumber) {
  WriteSe();
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("Se"), 0);
  // One slot is open, so these are a negative number, the first number past the end, and one well
  // beyond it.
  for (int32_t slot : {-1, 1, 7}) {
    uint8_t* out = nullptr;
    uint32_t size = 0;
    char buf[4];
    plat::File* f = nullptr;
    EXPECT_EQ(m.FindArchiveEntry(slot, "SE_0001.ogg", 1), -1);
    EXPECT_EQ(m.FindArchiveEntryLinear(slot, "SE_0001.ogg"), -1);
    EXPECT_EQ(m.GetArchiveEntry(slot, 0), nullptr);
    EXPECT_EQ(m.ReadArchiveEntry(slot, 0, &out), 0u);
    EXPECT_EQ(m.OpenArchiveEntryStream(slot, 0, &size), -1);
    EXPECT_EQ(m.ReadArchiveStream(slot, 0, buf, 4), 0u);
    EXPECT_EQ(m.SeekArchiveStream(slot, 0, 0, 0), kArchiveSeekFailed);
    EXPECT_EQ(m.CloseArchiveStream(slot, 0), kArchiveReadFailed);
    // Failure has a different value from call to call: 0 here, -1 where an index or stream number
    // is returned, and an error code for seek and close.
    EXPECT_EQ(m.FindLooseFile(slot, "x", &f, 0), 0);
    EXPECT_EQ(m.OpenArchiveStream(slot, "SE_0001.ogg", &size), -1);
    EXPECT_EQ(m.LoadArchiveFile(slot, "SE_0001.ogg", &out), 0u);
    EXPECT_FALSE(m.ArchiveFileExists(slot, "SE_0001.ogg"));
    EXPECT_EQ(m.ExtractArchiveEntry(slot, 0), kArchiveReadFailed);
    // Returns nothing to compare; the call only has to come back for a slot that does not exist.
    m.ScanArchiveFolders("Se", slot, 1);
  }
  // A bad slot shows no box even though FindArchiveEntry was asked to report its misses.
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(Archives, StreamsReadSeekAndClose) {
  WriteSe();
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("Se"), 0);
  uint32_t size = 0;
  const int32_t s = m.OpenArchiveEntryStream(0, 1, &size);
  ASSERT_EQ(s, 0);
  ASSERT_EQ(size, 1000u);
  EXPECT_EQ(m.OpenArchiveEntryStream(0, 2, &size), -1) << "compressed entries are not streamed";
  EXPECT_EQ(m.OpenArchiveEntryStream(0, 3, &size), -1);
  char buf[16] = {};
  // Origin 2 counts from the end, so -4 stands at 996 and leaves four bytes for the read of ten.
  EXPECT_EQ(m.SeekArchiveStream(0, s, -4, 2), kArchiveOk);
  EXPECT_EQ(m.ReadArchiveStream(0, s, buf, 10), 4u) << "clamped at the entry's end";
  EXPECT_EQ(std::string(buf, 4), Digits(1000).substr(996));
  EXPECT_EQ(m.ReadArchiveStream(0, s, buf, 10), 0u);
  struct SeekCase {
    int32_t offset, origin, result;
    const char* next;  // the next three bytes read, or the previous position kept
  };
  // The rows depend on their order, since each starts where the last read stopped. Seeking to 10
  // and reading three leaves 13; 5 further is 18, which reads "890" and leaves 21; 3 back is 18
  // again. The refused seek to -1 then keeps 21 and reads "123", and the next refusals go on from
  // 24, 27 and 30.
  const SeekCase seeks[] = {
      {10, 0, kArchiveOk, "012"},   {5, 1, kArchiveOk, "890"},       {-3, 1, kArchiveOk, "890"},
      {-1, 0, kArchiveSeekFailed, "123"}, {1, 2, kArchiveSeekFailed, "456"}, {-1001, 2, kArchiveSeekFailed, "789"},
      {0, 3, kArchiveSeekFailed, "012"}, {0, 0, kArchiveOk, "012"},    {-1000, 2, kArchiveOk, "012"},
  };
  for (const SeekCase& c : seeks) {
    EXPECT_EQ(m.SeekArchiveStream(0, s, c.offset, c.origin), c.result) << c.offset << "," << c.origin;
    EXPECT_EQ(m.ReadArchiveStream(0, s, buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), c.next) << c.offset << "," << c.origin;
  }
  // The table: closing the last record shrinks it, closing an earlier one leaves a free record
  // that the next open takes.
  const int32_t s1 = m.OpenArchiveEntryStream(0, 0, &size);
  // Stream s still holds record 0, so the two new streams get 1 and 2.
  const int32_t s2 = m.OpenArchiveEntryStream(0, 0, &size);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(s2, 2);
  EXPECT_EQ(m.CloseArchiveStream(0, s2), kArchiveOk);
  EXPECT_EQ(m.OpenArchiveEntryStream(0, 0, &size), 2) << "the table shrank";
  // Record 2 is open again by now, so closing 1 leaves a gap in the middle instead of shrinking
  // the table.
  EXPECT_EQ(m.CloseArchiveStream(0, s1), kArchiveOk);
  EXPECT_EQ(m.ReadArchiveStream(0, s1, buf, 3), 0u) << "a free record reads nothing";
  EXPECT_EQ(m.SeekArchiveStream(0, s1, 0, 0), kArchiveSeekFailed);
  EXPECT_EQ(m.OpenArchiveEntryStream(0, 0, &size), 1) << "the free record is reused";
  // Numbers outside the table are refused by close as well.
  EXPECT_EQ(m.CloseArchiveStream(0, 9), kArchiveReadFailed);
  EXPECT_EQ(m.CloseArchiveStream(0, -1), kArchiveReadFailed);
}

TEST_F(Archives, ReopeningASlot) {
  WriteSe();
  Write("Voice.PAK", {{"0001_0001_01.ogg", restest::Bytes("voice")}});
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("Se"), 0);
  uint32_t size = 0;
  const int32_t s = m.OpenArchiveEntryStream(0, 0, &size);
  EXPECT_EQ(m.OpenArchive("Voice", 0), -1) << "refused while a stream is open";
  // The refused open must leave the old archive in place and readable.
  EXPECT_EQ(Read(m, 0, 0), "12345");
  EXPECT_EQ(m.CloseArchiveStream(0, s), kArchiveOk);
  EXPECT_EQ(m.OpenArchive("Voice", 0), 0);
  EXPECT_EQ(m.SlotCount(), 1);
  EXPECT_EQ(Read(m, 0, 0), "voice");
  // Slot 5 does not exist, and the archive becomes slot 1, the next free number, without filling
  // the gap. Callers have to use the returned number, not the one they asked for.
  EXPECT_EQ(m.OpenArchive("Se", 5), 1) << "a number past the end appends";
}

TEST_F(Archives, DamagedArchives) {
  WriteSe();
  const std::vector<uint8_t> good = kvtest::ReadBytes(dir_ / "Se.PAK");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> refused;
  refused.push_back({"shorter than the head", std::vector<uint8_t>(good.begin(), good.begin() + 5)});
  // Keeps two whole records and 7 bytes of the third, while the count still says three.
  refused.push_back({"truncated index", std::vector<uint8_t>(good.begin(), good.begin() + 8 + 40 * 2 + 7)});
  auto huge = good;
  // 0x40000000 records of 40 bytes are a multiple of 2^32, so a 32-bit product would be 0 and the
  // index would seem to fit.
  restest::Put32(huge, 4, 0x40000000u);
  refused.push_back({"huge count", huge});
  for (const Case& c : refused) {
    kvtest::WriteBytes(dir_ / "Bad.PAK", c.bytes);
    // A new manager for each case, so the slot count shows whether this open alone added a slot.
    ArchiveManager m;
    EXPECT_EQ(m.OpenArchive("Bad"), -1) << c.what;
    EXPECT_EQ(m.SlotCount(), 0) << c.what;
  }
  // Entries whose data lies outside the file fail alone.
  auto bad = good;
  restest::Put32(bad, 8 + 36, 0xFFFFFFF0u);           // entry 0: offset
  restest::Put32(bad, 8 + 40 + 32, 0x7FFFFFFFu);      // entry 1: size
  // Entry 2's record starts at 8 + 80, and its offset field gives the place in the file where the
  // compressed data begins with its claimed size.
  const uint32_t packed = restest::Get32(bad, 8 + 80 + 36);
  restest::Put32(bad, packed, 0xFFFFFFFFu);            // entry 2: claimed uncompressed size
  kvtest::WriteBytes(dir_ / "Bad.PAK", bad);
  ArchiveManager m;
  // The open succeeds because the count and the record area are intact; the bad values matter only
  // when an entry is read or streamed.
  ASSERT_EQ(m.OpenArchive("Bad"), 0);
  uint32_t size = 0;
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Read(m, 0, i), "(none)") << i;
    EXPECT_EQ(m.OpenArchiveEntryStream(0, i, &size), -1) << i;
  }
  // Names are untouched by the damage, so a lookup can succeed for an entry whose data cannot be
  // read.
  EXPECT_EQ(m.FindArchiveEntry(0, "SE_0002.ogg", 0), 1) << "the index still searches";
}

TEST_F(Archives, LooseOverrideFiles) {
  WriteSe();
  // The override lies two folders down, so finding it needs a scan that goes into subfolders.
  fs::create_directories(dir_ / "Se/sub/deeper");
  fs::create_directories(dir_ / "Se/.hidden");
  kvtest::WriteText(dir_ / "Se/sub/deeper/SE_0001.ogg", "override");
  kvtest::WriteText(dir_ / "Se/.hidden/SE_0002.ogg", "not searched");
  kvtest::WriteText(dir_ / "Se/extra.txt", "extra");
  // The link leads back to its own ancestor; a scan that followed it would go round until
  // something else stopped it.
  fs::create_directory_symlink(dir_ / "Se", dir_ / "Se/sub/loop");  // never followed
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("Se"), 0);
  plat::File* f = nullptr;
  EXPECT_EQ(m.FindLooseFile(0, "se_0001.OGG", &f, 0), 1);
  ASSERT_NE(f, nullptr);
  // A found file is handed over open, and the caller has to close it.
  plat::CloseFile(f);
  // The only loose copy is in the dot folder, so this is a miss although the archive holds the
  // name.
  EXPECT_EQ(m.FindLooseFile(0, "SE_0002.ogg", nullptr, 1), 0);
  EXPECT_EQ(m.FindLooseFile(0, "sub", nullptr, 1), 0) << "a folder is no override";
  restest::Loaded whole;
  // The archive has "12345" under this name, so getting "override" shows that the loose file is
  // taken first.
  whole.size = m.LoadArchiveFile(0, "SE_0001.ogg", &whole.data);
  EXPECT_EQ(whole.Text(), "override");
  EXPECT_EQ(whole.data[whole.size], 0);
  restest::Loaded entry;
  entry.size = m.LoadArchiveFile(0, "SE_0003.wav", &entry.data);
  EXPECT_EQ(entry.Text(), std::string(4000, 'w'));
  // This name exists only as a loose file and the next only in the archive; either is enough.
  EXPECT_TRUE(m.ArchiveFileExists(0, "extra.txt"));
  EXPECT_TRUE(m.ArchiveFileExists(0, "SE_0002.ogg"));
  EXPECT_FALSE(m.ArchiveFileExists(0, "nothing.ogg"));
  EXPECT_EQ(BoxCount(), 0u);

  uint32_t size = 0;
  const int32_t s = m.OpenArchiveStream(0, "SE_0001.ogg", &size);
  ASSERT_GE(s, 0);
  // The length of the loose file, not the 5 bytes of the archived entry.
  EXPECT_EQ(size, 8u);
  char buf[16] = {};
  EXPECT_EQ(m.ReadArchiveStream(0, s, buf, 5), 5u);
  // Ten bytes are asked for and three are left, so loose streams stop at their end as archived
  // ones do.
  EXPECT_EQ(m.ReadArchiveStream(0, s, buf + 5, 10), 3u);
  // The comparison as a string works because buf starts out all zero and only eight bytes were
  // written.
  EXPECT_STREQ(buf, "override");
  EXPECT_EQ(m.SeekArchiveStream(0, s, 2, 0), kArchiveOk) << "a loose stream seeks inside its file";
  EXPECT_EQ(m.ReadArchiveStream(0, s, buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "err");
  // The file has 8 bytes, so 9 is past its end.
  EXPECT_EQ(m.SeekArchiveStream(0, s, 9, 0), kArchiveSeekFailed);
  EXPECT_EQ(m.CloseArchiveStream(0, s), kArchiveOk);
  // With no loose file visible to the scan, the same call falls back to the archived entry.
  const int32_t archived = m.OpenArchiveStream(0, "SE_0002.ogg", &size);
  EXPECT_GE(archived, 0);
  EXPECT_EQ(size, 1000u);
  EXPECT_EQ(m.OpenArchiveStream(0, "none.ogg", &size), -1);
}

TEST_F(Archives, FolderScanIsBoundedInDepth) {
  WriteSe();
  std::string deep = dir_ / "Se";
  // Makes 24 nested folders, deeper than the scan goes.
  for (int i = 0; i < 24; ++i) deep += "/d";
  fs::create_directories(deep);
  kvtest::WriteText(deep + "/SE_0001.ogg", "too deep");
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("Se"), 0);
  EXPECT_EQ(Read(m, 0, 0), "12345");
  restest::Loaded got;
  got.size = m.LoadArchiveFile(0, "SE_0001.ogg", &got.data);
  // The loose file is there but out of the scan's reach, so the load gives the archived bytes
  // instead of failing.
  EXPECT_EQ(got.Text(), "12345");
}

TEST_F(Archives, ExtractionWritesPlainNamesOnly) {
  Write("Se.PAK", {{"SE_0001.ogg", restest::Bytes("abc")},
                   {"..\\escape.ogg", restest::Bytes("no")},
                   {"sub/escape.ogg", restest::Bytes("no")},
                   {"..", restest::Bytes("no")}});
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("Se"), 0);
  // The index is looked up because the writer sorts: the names that begin with a dot come before
  // this one.
  const int32_t good = m.FindArchiveEntry(0, "SE_0001.ogg", 0);
  EXPECT_EQ(m.ExtractArchiveEntry(0, good), kArchiveOk);
  EXPECT_EQ(kvtest::ReadText(dir_ / "SE_0001.ogg"), "abc");
  for (const char* name : {"..\\escape.ogg", "sub/escape.ogg", ".."}) {
    // A name with a separator or made of dots fails at creating the file, a different result from
    // the read failure that an absent name or index gives below.
    EXPECT_EQ(m.ExtractArchiveEntryByName(0, name), kArchiveCreateFailed) << name;
  }
  EXPECT_FALSE(fs::exists(dir_.path() + "/../escape.ogg"));
  // Not even the folder part of a refused name may be created.
  EXPECT_FALSE(fs::exists(dir_ / "sub"));
  EXPECT_EQ(m.ExtractArchiveEntryByName(0, "absent.ogg"), kArchiveReadFailed);
  EXPECT_EQ(m.ExtractArchiveEntry(0, 99), kArchiveReadFailed);
}

TEST_F(Archives, AsyncLoaderReadsAWholeEntry) {
  std::string big = Digits(200000);
  Write("BGM.PAK", {{"BGM_001.ogg", restest::Bytes(big)}});
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("BGM"), 0);
  AsyncLoadJob job;
  ASSERT_EQ(m.StartAsyncLoad(0, "BGM_001.ogg", &job), kArchiveOk);
  // The job's fields are checked only after the join, when the loader thread has finished writing
  // them.
  plat::CloseThread(job.thread);  // joins
  EXPECT_EQ(job.done.load(), 1);
  EXPECT_EQ(job.bytesRead.load(), big.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(job.buffer), job.size), big);
  EXPECT_EQ(job.buffer[job.size], 0);
  // The buffer belongs to the caller once the load is done.
  FreeFileBuffer(job.buffer);
  uint32_t size = 0;
  // Getting stream number 0 shows that the table is empty again.
  EXPECT_EQ(m.OpenArchiveEntryStream(0, 0, &size), 0) << "the loader closed its stream";
  AsyncLoadJob missing;
  EXPECT_EQ(m.StartAsyncLoad(0, "BGM_999.ogg", &missing), kArchiveReadFailed);
  // A failed start still sets done, so a caller that waits on the flag does not hang, and there is
  // no thread to close.
  EXPECT_EQ(missing.done.load(), 1);
  EXPECT_EQ(missing.thread, nullptr);
}

TEST_F(Archives, ResourceArchives) {
  std::string error;
  // Registration is given only a pointer and a length. Being static, the bytes stay valid after
  // the test ends.
  static const std::vector<uint8_t> image = kvtool::BuildArchive(
      {{"sys_01.wav", restest::Bytes("click")}, {"sys_02.wav", restest::Bytes(std::string(900, 's')), true}},
      &error);
  RegisterBinaryResource(101, image.data(), static_cast<uint32_t>(image.size()));
  ArchiveManager m;
  // Nothing was registered under 102. The failure adds no slot, so the next open gets 0.
  EXPECT_EQ(m.OpenResourceArchive(102), -1);
  const int32_t slot = m.OpenResourceArchive(101);
  ASSERT_EQ(slot, 0);
  restest::Loaded a, b;
  a.size = m.ReadResourceArchiveEntry(slot, 0, &a.data);
  EXPECT_EQ(a.Text(), "click");
  // A lookup by name works on a resource slot too, without regard to case and through
  // decompression.
  b.size = m.LoadArchiveFile(slot, "SYS_02.WAV", &b.data);
  EXPECT_EQ(b.Text(), std::string(900, 's'));
  uint32_t size = 0;
  EXPECT_EQ(m.OpenArchiveEntryStream(slot, 0, &size), -1) << "resource slots have no file to stream";
  uint8_t* none = nullptr;
  // The archive holds two entries, so index 2 is the first one past the end.
  EXPECT_EQ(m.ReadResourceArchiveEntry(slot, 2, &none), 0u);
}

}  // namespace
