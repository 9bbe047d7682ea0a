# The two decoding libraries the sound layer drives itself.
target_link_libraries(kv_sound PUBLIC PkgConfig::OGG PkgConfig::VORBIS)
