// Opening sounds: streamed Ogg and WAV entries, static WAV in memory, and LoadSound's choice.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include "core/report.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "resource/archive.h"
#include "sound/sound_object.h"
#include "sound/wav_reader.h"

namespace {

// Turns a sound archive entry into a SoundObject linked into the manager's list, ready for
// PlaySound. LoadSound picks a free id and, if asked to stream, calls OpenStreamSound, which opens
// the entry and hands it to the Ogg or the WAV opener. A result of -1 means a WAV too short to
// stream, and LoadSound then loads it whole through LoadStaticWav. Each opener builds its object
// completely before AppendSound links it, so a failure can discard it unseen. The id is marked as
// taken once the load has succeeded.
constexpr uint32_t kMaxStaticBytes = 256u * 1024 * 1024;
constexpr uint32_t kMaxChunkBytes = 4u * 1024 * 1024;

plat::SoundBuffer* MakeBuffer(SoundManager* m, uint32_t bytes, const plat::WaveFormat& f, bool use3d) {
  plat::BufferDesc d;
  d.flags = use3d ? kStatic3DBufferFlags : kStaticBufferFlags;
  d.bytes = bytes;
  d.format = f;
  plat::SoundBuffer* b = nullptr;
  if (plat::CreateSoundBuffer(m->device, d, &b) != plat::DS_OK) return nullptr;
  return b;
}

// The common end of every streamed open.
void FinishStream(SoundManager* m, SoundObject* s, int32_t id, int32_t slot, int32_t entry, int32_t stream) {
  s->slot = slot;
  s->entry = entry;
  s->part = entry;
  s->stream = stream;
  s->id = id;
  s->streamed = 1;
  s->archives = m->archives;
  AppendSound(m, s);
}

// For an object that AppendSound has not linked yet. The archive stream is not closed here;
// OpenStreamSound does that for every result but 1.
void DiscardUnlinked(SoundObject* s) {
  if (s->acm != nullptr) plat::AcmStreamClose(s->acm);
  if (s->buffer != nullptr) plat::ReleaseSoundBuffer(s->buffer);
  DeleteOggDecoder(s->decoder);
  delete s;
}

int32_t OpenOggStream(SoundManager* m, int32_t id, int32_t slot, int32_t entry, int32_t stream) {
  ArchiveManager* a = m->archives;
  uint8_t magic[4] = {};
  uint32_t got = a->ReadArchiveStream(slot, stream, magic, 4);
  // Back to the start, since the decoder needs the four bytes just tested as well.
  a->SeekArchiveStream(slot, stream, 0, 0);
  if (got != 4 || std::memcmp(magic, "OggS", 4) != 0) return 0;
  const ArchiveEntry* e = a->GetArchiveEntry(slot, entry);
  auto* s = new SoundObject;
  InitSoundObject(s);
  s->manager = m;
  s->dataStart = 0;
  s->decoder = NewOggDecoder();
  s->nextPart = e != nullptr ? FindNextPart(m, slot, e->name) : -1;
  std::vector<uint8_t> piece(kOggPieceBytes);
  // This piece serves to open the decoder and learn the format; PlayStreamed rewinds before the
  // first fill, so its audio is not lost.
  uint32_t n = a->ReadArchiveStream(slot, stream, piece.data(), kOggPieceBytes);
  plat::WaveFormat f;
  // The buffer holds two seconds, one per half: at 44100 Hz, stereo, 16 bits that is 176400 bytes
  // a half and 352800 in all.
  if (OggDecoderOpen(s->decoder, piece.data(), static_cast<int32_t>(n), &f) != 1 ||
      (s->buffer = MakeBuffer(m, 2 * f.avgBytesPerSec, f, false)) == nullptr) {
    DiscardUnlinked(s);
    return 0;
  }
  s->halfBytes = f.avgBytesPerSec;
  s->formatTag = kFormatTagOgg;
  s->silence = 0;
  s->decodeBuffer = std::make_unique<uint8_t[]>(kDecodeBufferBytes);
  FinishStream(m, s, id, slot, entry, stream);
  return 1;
}

int32_t OpenWavStream(SoundManager* m, int32_t id, int32_t slot, int32_t entry, int32_t stream, uint32_t size) {
  ArchiveManager* a = m->archives;
  WavInfo w;
  // ParseWav reads at offsets of its choice; a failed seek counts as a read of no bytes.
  auto read = [a, slot, stream](uint32_t offset, uint8_t* buffer, uint32_t n) -> uint32_t {
    if (a->SeekArchiveStream(slot, stream, static_cast<int32_t>(offset), 0) != 0) return 0;
    return a->ReadArchiveStream(slot, stream, buffer, n);
  };
  if (!ParseWav(read, size, &w)) return 0;
  auto* s = new SoundObject;
  InitSoundObject(s);
  s->manager = m;
  s->dataStart = w.dataStart;
  s->dataBytes = w.dataBytes;
  plat::WaveFormat f = w.format;
  if (f.formatTag == plat::kWaveFormatPcm) {
    if (!NormalizePcmFormat(&f)) {
      DiscardUnlinked(s);
      return 0;
    }
    // Too short to fill both halves: 300000 bytes at 176400 a second fall short of 352800, so the
    // entry goes back for a static load.
    if (w.dataBytes < 2 * f.avgBytesPerSec) {
      DiscardUnlinked(s);
      return -1;
    }
    if ((s->buffer = MakeBuffer(m, 2 * f.avgBytesPerSec, f, false)) == nullptr) {
      DiscardUnlinked(s);
      return 0;
    }
    s->dataBytes = w.dataBytes / f.blockAlign * f.blockAlign;  // loops stay frame-aligned
    s->halfBytes = f.avgBytesPerSec;
    s->formatTag = plat::kWaveFormatPcm;
    // 8-bit PCM is unsigned with its middle at 0x80; 16-bit is signed around 0.
    s->silence = f.bitsPerSample == 8 ? 0x80 : 0;
    FinishStream(m, s, id, slot, entry, stream);
    return 1;
  }
  plat::WaveFormat pcm;
  pcm.formatTag = plat::kWaveFormatPcm;
  if (plat::AcmFormatSuggest(f, &pcm, plat::ACM_FORMATSUGGESTF_WFORMATTAG) != plat::MMSYSERR_NOERROR) {
    gDebugHook(SJIS("オーディオ圧縮が無効です\n"));
    DiscardUnlinked(s);
    return 0;
  }
  // About one second of input, rounded up to whole blocks: 22000 bytes a second with blocks of
  // 1024 give 22 blocks, 22528 bytes. A blockAlign of 0 gives 0, which is refused below.
  uint32_t chunk = f.blockAlign > 0 ? (f.avgBytesPerSec + f.blockAlign - 1) / f.blockAlign * f.blockAlign : 0;
  uint32_t dst1 = 0, src = 0, dst = 0;
  // The tests run in order, since the size queries need the open stream. They ask for the output
  // size of the chunk, the input size for that output, then the output size for that input, so src
  // and dst end up as a matching pair for one conversion. dst becomes the half size, so it has to
  // be whole PCM frames.
  if (chunk == 0 || chunk > kMaxChunkBytes ||
      plat::AcmStreamOpen(&s->acm, f, pcm, plat::ACM_STREAMOPENF_NONREALTIME) != plat::MMSYSERR_NOERROR ||
      plat::AcmStreamSize(s->acm, chunk, &dst1, plat::ACM_STREAMSIZEF_SOURCE) != 0 ||
      plat::AcmStreamSize(s->acm, dst1, &src, plat::ACM_STREAMSIZEF_DESTINATION) != 0 ||
      plat::AcmStreamSize(s->acm, src, &dst, plat::ACM_STREAMSIZEF_SOURCE) != 0 || dst > kMaxChunkBytes * 8 ||
      dst % pcm.blockAlign != 0) {
    DiscardUnlinked(s);
    return 0;
  }
  if (w.dataBytes < 2 * src) {
    DiscardUnlinked(s);
    return -1;
  }
  s->acmSrcSize = src;
  s->acmDstSize = dst;
  s->acmSrc.assign(src, 0);
  s->acmDst.assign(dst, 0);
  // The prepared header keeps these pointers, so the two vectors must not be resized while it is
  // in use.
  s->acmHeader.source = s->acmSrc.data();
  s->acmHeader.sourceLength = src;
  s->acmHeader.destination = s->acmDst.data();
  s->acmHeader.destinationLength = dst;
  plat::AcmStreamPrepareHeader(s->acm, &s->acmHeader);
  if ((s->buffer = MakeBuffer(m, 2 * dst, pcm, false)) == nullptr) {
    DiscardUnlinked(s);
    return 0;
  }
  s->halfBytes = dst;
  s->formatTag = f.formatTag;
  s->silence = 0;
  FinishStream(m, s, id, slot, entry, stream);
  return 1;
}

}  // namespace

void InitSoundObject(SoundObject* s) {
  s->part = s->stream = s->nextPart = s->entry = -1;
  s->restartEntry = -1;
  s->volume = 255;
  s->stopHalf = -1;
}

// Links s at the tail; in an empty list it becomes the head too. s must not be linked already.
void AppendSound(SoundManager* m, SoundObject* s) {
  s->prev = m->tail;
  s->next = nullptr;
  if (m->tail != nullptr) m->tail->next = s;
  else m->head = s;
  m->tail = s;
}

// The rule follows currentBgm, not the name. Below 80 a name with _a before its three-letter
// extension has one successor: BGM_012_a.ogg gives BGM_012_B.ogg. From 80 up the letter at index 8
// moves on by one, BGM_085_c.ogg to BGM_085_d.ogg, and G is the last letter with a successor.
// Names of 32 characters or more give -1.
int32_t FindNextPart(SoundManager* m, int32_t slot, const char* name) {
  char copy[32];
  const size_t len = std::strlen(name);
  if (len >= sizeof copy) return -1;
  std::memcpy(copy, name, len + 1);
  if (m->currentBgm.load() < 80) {
    if (len < 6) return -1;
    const char* p = name + len - 6;
    if (!(p[0] == '_' && std::toupper(static_cast<unsigned char>(p[1])) == 'A' && p[2] == '.')) return -1;
    copy[len - 5] = 'B';
  } else {
    if (len < 9) return -1;
    int c = std::toupper(static_cast<unsigned char>(name[8]));
    if (c < 'A' || c > 'G') return -1;
    copy[8] = static_cast<char>(name[8] + 1);
  }
  return m->archives->FindArchiveEntry(slot, copy, 0);
}

int32_t OpenStreamSound(SoundManager* m, int32_t id, int32_t slot, int32_t entry, int32_t isOgg) {
  DestroySound(m, id);
  if (m->archives == nullptr) return 0;
  uint32_t size = 0;
  int32_t stream = m->archives->OpenArchiveEntryStream(slot, entry, &size);
  if (stream < 0) return 0;
  int32_t r = isOgg ? OpenOggStream(m, id, slot, entry, stream) : OpenWavStream(m, id, slot, entry, stream, size);
  // A sound that opened keeps its stream; for any other result it is closed here.
  if (r != 1) m->archives->CloseArchiveStream(slot, stream);
  return r;
}

// Copies or converts the samples into the sound's own buffer, so data can be freed afterwards.
// Returns 1 or 0.
int32_t LoadStaticWav(SoundManager* m, int32_t id, const uint8_t* data, uint32_t size, int32_t entry,
                      int32_t use3d) {
  WavInfo w;
  if (data == nullptr || !ParseWavMemory(data, size, &w)) return 0;
  plat::WaveFormat f = w.format;
  plat::SoundBuffer* buffer = nullptr;
  if (f.formatTag == plat::kWaveFormatPcm) {
    if (f.bitsPerSample > 16) {
      ShowMessageBox(nullptr, plat::MB_OK, "ERR",
                     SJIS("BitsPerSampleが 16BIT を超えています。サポートできません[%d]\n"), f.bitsPerSample);
      return 0;
    }
    if (!NormalizePcmFormat(&f)) return 0;
    // A cut-off last frame is dropped: 1003 bytes with a blockAlign of 4 become 1000.
    uint32_t bytes = w.dataBytes / f.blockAlign * f.blockAlign;
    if (bytes == 0 || bytes > kMaxStaticBytes || (buffer = MakeBuffer(m, bytes, f, use3d)) == nullptr) return 0;
    void *p1, *p2;
    uint32_t n1, n2;
    if (plat::LockBuffer(buffer, 0, bytes, &p1, &n1, &p2, &n2, 0) == plat::DS_OK) {
      std::memcpy(p1, data + w.dataStart, n1);
      plat::UnlockBuffer(buffer, p1, n1, p2, n2);
    }
  } else {
    plat::WaveFormat pcm;
    pcm.formatTag = plat::kWaveFormatPcm;
    if (plat::AcmFormatSuggest(f, &pcm, plat::ACM_FORMATSUGGESTF_WFORMATTAG) != plat::MMSYSERR_NOERROR) {
      gDebugHook(SJIS("オーディオ圧縮が無効です\n"));
      ShowMessageBox(nullptr, plat::MB_OK, "ERR", "%s", SJIS("オーディオ圧縮が無効です\n"));
      return 0;
    }
    plat::AcmStream* acm = nullptr;
    uint32_t dstBytes = 0;
    if (plat::AcmStreamOpen(&acm, f, pcm, plat::ACM_STREAMOPENF_NONREALTIME) != 0) return 0;
    if (plat::AcmStreamSize(acm, w.dataBytes, &dstBytes, plat::ACM_STREAMSIZEF_SOURCE) != 0 ||
        dstBytes > kMaxStaticBytes) {
      plat::AcmStreamClose(acm);
      return 0;
    }
    std::vector<uint8_t> src(data + w.dataStart, data + w.dataStart + w.dataBytes);
    std::vector<uint8_t> dst(dstBytes);
    plat::AcmStreamHeader h;
    h.source = src.data();
    h.sourceLength = static_cast<uint32_t>(src.size());
    h.destination = dst.data();
    h.destinationLength = dstBytes;
    plat::AcmStreamPrepareHeader(acm, &h);
    // The whole entry is one conversion, so it is both start and end of the stream.
    plat::AcmStreamConvert(acm, &h, plat::ACM_STREAMCONVERTF_BLOCKALIGN | plat::ACM_STREAMCONVERTF_START |
                                        plat::ACM_STREAMCONVERTF_END);
    plat::AcmStreamUnprepareHeader(acm, &h);
    plat::AcmStreamClose(acm);
    // The estimate only sized dst; the buffer follows what the conversion really wrote.
    uint32_t bytes = h.destinationLengthUsed / pcm.blockAlign * pcm.blockAlign;
    if (bytes == 0 || (buffer = MakeBuffer(m, bytes, pcm, use3d)) == nullptr) return 0;
    void *p1, *p2;
    uint32_t n1, n2;
    if (plat::LockBuffer(buffer, 0, bytes, &p1, &n1, &p2, &n2, 0) == plat::DS_OK) {
      std::memcpy(p1, dst.data(), std::min(n1, bytes));
      plat::UnlockBuffer(buffer, p1, n1, p2, n2);
    }
  }
  auto* s = new SoundObject;
  InitSoundObject(s);
  s->manager = m;
  s->id = id;
  s->entry = s->part = entry;
  s->streamed = 0;
  s->buffer = buffer;
  s->formatTag = f.formatTag;
  s->archives = m->archives;
  if (use3d) s->buffer3d = plat::Get3DBuffer(buffer);
  AppendSound(m, s);
  return 1;
}

int32_t LoadSound(SoundManager* m, int32_t* id, int32_t slot, int32_t entry, int32_t tryStream,
                  int32_t use3d, int32_t isOgg) {
  if (m == nullptr || id == nullptr) return kSoundFailed;
  // No sound is loaded and *id stays as it was, so kSoundOk alone does not prove that there is
  // one.
  if (!m->ready) return kSoundOk;
  if (*id >= 0) FreeSound(m, *id);
  *id = FindFreeSoundId(m);
  if (*id < 0) return kSoundFailed;
  int32_t r = 0;
  if (tryStream) r = OpenStreamSound(m, *id, slot, entry, isOgg);
  if (!tryStream || r == -1) {
    uint8_t* data = nullptr;
    uint32_t size = m->archives != nullptr ? m->archives->ReadArchiveEntry(slot, entry, &data) : 0;
    r = size > 0 ? LoadStaticWav(m, *id, data, size, entry, use3d) : 0;
    std::free(data);
  }
  if (r != 1) {
    *id = -1;  // a failed load holds no id
    return kSoundFailed;
  }
  MarkSoundId(m, *id, 1);
  return kSoundOk;
}
