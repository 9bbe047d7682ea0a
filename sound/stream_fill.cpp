// Filling one half of a streamed sound from its archive stream: Ogg, PCM and compressed WAV,
// with loops, multi-part tracks and the stop-half scheme that lets the last data play out.
#include <algorithm>
#include <cctype>
#include <cstring>
#include "core/report.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "resource/archive.h"
#include "sound/drama_marker.h"
#include "sound/sound_object.h"

namespace {

struct Half {
  uint8_t* dst;
  uint32_t len;
  uint32_t filled;
};

uint32_t ReadStream(SoundObject* s, void* buffer, uint32_t n) {
  if (s->stream < 0 || s->archives == nullptr) return 0;
  return s->archives->ReadArchiveStream(s->slot, s->stream, buffer, n);
}

void Put(SoundObject* s, Half* h, const uint8_t* data, uint32_t n) {
  const uint32_t c = std::min(n, h->len - h->filled);
  std::memcpy(h->dst + h->filled, data, c);
  h->filled += c;
  if (c < n) s->leftover.insert(s->leftover.end(), data + c, data + n);
}

void DecrementLoops(SoundObject* s) {
  int32_t l = s->loops.load();
  while (l != 0 && !s->loops.compare_exchange_weak(l, l - 1)) {
  }
}

// Moves an Ogg stream on to nextPart; a voice drama posts its new part to the music-room marker
// and looks up the part after it (none: the new part is the last, played once).
void SwitchToNextPart(SoundObject* s) {
  ArchiveManager* a = s->archives;
  a->CloseArchiveStream(s->slot, s->stream);
  uint32_t size = 0;
  s->stream = a->OpenArchiveEntryStream(s->slot, s->nextPart, &size);
  s->part = s->nextPart;
  s->nextPart = -1;
  if (s->decoder != nullptr) OggDecoderReset(s->decoder);
  if (s->stream < 0) {
    s->loops = 1;
    return;
  }
  if (s->manager->currentBgm.load() >= 80) {
    const ArchiveEntry* e = a->GetArchiveEntry(s->slot, s->part);
    int c = e != nullptr && std::strlen(e->name) >= 9 ? std::toupper(static_cast<unsigned char>(e->name[8])) : 0;
    if (c >= 'A' && c <= 'G') {
      PostDramaPart(c - 'A');
      s->nextPart = FindNextPart(s->manager, s->slot, e->name);
    }
    if (s->nextPart < 0) s->loops = 1;
  }
}

void Rewind(SoundObject* s) {
  if (s->archives != nullptr && s->stream >= 0)
    s->archives->SeekArchiveStream(s->slot, s->stream, static_cast<int32_t>(s->dataStart), 0);
  s->dataRead = 0;
  s->audioSinceRewind = 0;
  s->acmRestart = true;
}

// The data of the current part has ended. True when filling goes on (rewound or next part);
// false when the sound ends here: the rest of the half is silence and the stop half is set.
bool ContinueAfterEnd(SoundObject* s, Half* h, int32_t index) {
  const bool first = index < 0;
  if (!first && s->loops.load() != 1) {
    DecrementLoops(s);
    if (s->nextPart >= 0) {
      SwitchToNextPart(s);
      Rewind(s);
      return true;
    }
    if (s->audioSinceRewind > 0) {  // a stream that gives no audio is over, not looped for ever
      Rewind(s);
      return true;
    }
  } else if (first && s->nextPart >= 0) {
    SwitchToNextPart(s);
    Rewind(s);
    return true;
  }
  FillSilence(s, h->dst + h->filled, h->len - h->filled);
  h->filled = h->len;
  if (!first) {
    if (!s->leftover.empty()) s->endPending = true;  // the tail still has to go in
    else if (s->stopHalf < 0) s->stopHalf = index;
  }
  return false;
}

void FillOgg(SoundObject* s, Half* h, int32_t index) {
  std::array<uint8_t, kOggPieceBytes> piece;
  while (h->filled < h->len) {
    const uint32_t n = ReadStream(s, piece.data(), kOggPieceBytes);
    int32_t out = 0;
    int32_t r = OggDecoderDecode(s->decoder, piece.data(), static_cast<int32_t>(n), s->decodeBuffer.get(),
                                 static_cast<int32_t>(kDecodeBufferBytes), &out);
    if (static_cast<uint32_t>(out) > kDecodeBufferBytes) {
      // Boxes belong to the main thread; a refill thread reports in a debug line.
      const char* text = SJIS("ogg再生用バッファが足りてません、メモリ破壊の可能性があります。");
      if (index < 0) ShowMessageBox(nullptr, plat::MB_OK, "ERR", "%s", text);
      else DebugLog("%s", text);
      out = static_cast<int32_t>(kDecodeBufferBytes);
    }
    if (out > 0) {
      Put(s, h, s->decodeBuffer.get(), static_cast<uint32_t>(out));
      s->audioSinceRewind += static_cast<uint32_t>(out);
    }
    if (r == 1) continue;
    if (r < 0) OggDecoderReset(s->decoder);
    if (!ContinueAfterEnd(s, h, index)) return;
  }
}

void FillPcm(SoundObject* s, Half* h, int32_t index) {
  while (h->filled < h->len) {
    const uint32_t want = std::min(h->len - h->filled, s->dataBytes - s->dataRead);
    const uint32_t n = want > 0 ? ReadStream(s, h->dst + h->filled, want) : 0;
    h->filled += n;
    s->dataRead += n;
    s->audioSinceRewind += n;
    if (n == want && h->filled == h->len) return;
    if (n < want || s->dataRead >= s->dataBytes) {
      if (!ContinueAfterEnd(s, h, index)) return;
    }
  }
}

void FillAcm(SoundObject* s, Half* h, int32_t index) {
  while (h->filled < h->len) {
    const uint32_t want = std::min(s->acmSrcSize, s->dataBytes - s->dataRead);
    const uint32_t n = want > 0 ? ReadStream(s, s->acmSrc.data(), want) : 0;
    s->dataRead += n;
    if (n > 0) {
      s->acmHeader.sourceLength = n;
      uint32_t flags = plat::ACM_STREAMCONVERTF_BLOCKALIGN;
      if (s->acmRestart) flags |= plat::ACM_STREAMCONVERTF_START;
      if (n < s->acmSrcSize) flags |= plat::ACM_STREAMCONVERTF_END;
      s->acmRestart = false;
      s->acmHeader.destinationLengthUsed = 0;
      plat::AcmStreamConvert(s->acm, &s->acmHeader, flags);
      Put(s, h, s->acmDst.data(), s->acmHeader.destinationLengthUsed);
      s->audioSinceRewind += s->acmHeader.destinationLengthUsed;
    }
    if (n == s->acmSrcSize && n > 0) continue;
    if (!ContinueAfterEnd(s, h, index)) return;
  }
}

}  // namespace

void FillSilence(SoundObject* s, uint8_t* p, uint32_t n) {
  if (n > 0) std::memset(p, s->silence, n);
}

void RewindStream(SoundObject* s) {
  if (s->decoder != nullptr) OggDecoderReset(s->decoder);
  s->leftover.clear();
  s->endPending = false;
  s->stopHalf = -1;
  if (s->part != s->entry && s->archives != nullptr) {
    s->archives->CloseArchiveStream(s->slot, s->stream);
    uint32_t size = 0;
    s->stream = s->archives->OpenArchiveEntryStream(s->slot, s->entry, &size);
    s->part = s->entry;
    const ArchiveEntry* e = s->archives->GetArchiveEntry(s->slot, s->entry);
    s->nextPart = e != nullptr && s->formatTag == kFormatTagOgg ? FindNextPart(s->manager, s->slot, e->name) : -1;
  }
  Rewind(s);
}

bool FillStreamHalf(SoundObject* s, int32_t index) {
  const uint32_t half = index < 0 ? 0 : static_cast<uint32_t>(index + 1) % 2;
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  if (plat::LockBuffer(s->buffer, half * s->halfBytes, s->halfBytes, &p1, &n1, &p2, &n2, 0) != plat::DS_OK)
    return false;  // the old data plays again
  Half h{static_cast<uint8_t*>(p1), n1, 0};
  bool stopNow = false;
  if (!s->leftover.empty()) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(s->leftover.size(), h.len));
    std::memcpy(h.dst, s->leftover.data(), n);
    s->leftover.erase(s->leftover.begin(), s->leftover.begin() + n);
    h.filled = n;
    if (!s->leftover.empty()) {
      plat::UnlockBuffer(s->buffer, p1, n1, p2, n2);
      return false;
    }
    if (s->endPending) {
      s->endPending = false;
      s->stopHalf = index;
      FillSilence(s, h.dst + h.filled, h.len - h.filled);
      plat::UnlockBuffer(s->buffer, p1, n1, p2, n2);
      return false;
    }
  }
  if (index >= 0 && s->stopHalf >= 0) {
    FillSilence(s, h.dst + h.filled, h.len - h.filled);
    stopNow = index == s->stopHalf;
  } else if (s->formatTag == kFormatTagOgg) {
    FillOgg(s, &h, index);
  } else if (s->formatTag == plat::kWaveFormatPcm) {
    FillPcm(s, &h, index);
  } else {
    FillAcm(s, &h, index);
  }
  plat::UnlockBuffer(s->buffer, p1, n1, p2, n2);
  return stopNow;
}
