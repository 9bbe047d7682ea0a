// libvorbisfile on an Ogg Vorbis stream held in memory: the reference decode the push decoder's
// tests and benchmarks compare with.
#pragma once
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvtool {

// The read position in a stream in memory; it must outlive the OggVorbis_File opened on it.
struct VorbisMemory {
  const std::vector<uint8_t>* data;
  size_t at;
};

// Opens vf on the stream of `source` (read forward only, no seeking); false when libvorbisfile
// refuses it (vf is then not to be cleared).
bool OpenVorbisMemory(VorbisMemory* source, OggVorbis_File* vf);
// Every float sample of the stream, interleaved, and its channel count; empty when it cannot be
// opened (channels then untouched).
std::vector<float> VorbisFileFloats(const std::vector<uint8_t>& ogg, int* channels);

}  // namespace kvtool
