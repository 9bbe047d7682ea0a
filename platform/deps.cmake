# Libraries behind the platform layer; nothing outside platform/ includes their headers.
target_link_libraries(kv_platform PUBLIC PkgConfig::SDL2 PkgConfig::EPOXY kv_imgui PkgConfig::FONTCONFIG
  PkgConfig::GST PkgConfig::AV ${CMAKE_DL_LIBS})
target_include_directories(kv_platform SYSTEM PRIVATE /usr/include/stb)
