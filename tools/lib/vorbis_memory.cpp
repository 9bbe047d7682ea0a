/*
 * Feeds an in-memory Ogg stream to libvorbisfile through a read callback that advances a shared
 * position, then drains the decoder into one vector.
 */
#include "lib/vorbis_memory.h"

#include <algorithm>
#include <cstring>

namespace kvtool {

namespace {

size_t ReadMemory(void* ptr, size_t size, size_t n, void* source) {
  auto* m = static_cast<VorbisMemory*>(source);
  // Clamped to the bytes left, so the position stops at the end, where the 0 returned signals end
  // of stream.
  size_t want = std::min(size * n, m->data->size() - m->at);
  std::memcpy(ptr, m->data->data() + m->at, want);
  m->at += want;
  return size ? want / size : 0;
}

}  // namespace

bool OpenVorbisMemory(VorbisMemory* source, OggVorbis_File* vf) {
  // Without a close callback, ov_clear leaves the source alone.
  ov_callbacks cb{ReadMemory, nullptr, nullptr, nullptr};
  return ov_open_callbacks(source, vf, nullptr, 0, cb) == 0;
}

std::vector<float> VorbisFileFloats(const std::vector<uint8_t>& ogg, int* channels) {
  VorbisMemory m{&ogg, 0};
  OggVorbis_File vf;
  std::vector<float> v;
  if (!OpenVorbisMemory(&m, &vf)) return v;
  *channels = ov_info(&vf, -1)->channels;
  float** pcm = nullptr;
  int section = 0;
  long n;
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
    // libvorbisfile gives one array per channel; stereo is stored as pcm[0][0], pcm[1][0],
    // pcm[0][1], pcm[1][1].
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < *channels; ++c) v.push_back(pcm[c][i]);
  }
  ov_clear(&vf);
  return v;
}

}  // namespace kvtool
