# Debian 12 packages the build uses (scripts/install-deps installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbis)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(AV REQUIRED IMPORTED_TARGET libavcodec libavutil)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(LUA IMPORTED_TARGET lua5.4)

# Dear ImGui: the library from libimgui-dev, its SDL2 and OpenGL 3 back ends compiled from the
# package's examples folder.
set(KV_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends)
add_library(kv_imgui STATIC
  ${KV_IMGUI_BACKENDS}/imgui_impl_sdl.cpp
  ${KV_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp)
target_include_directories(kv_imgui SYSTEM PUBLIC /usr/include/imgui /usr/include/imgui/backends /usr/include/stb)
target_link_libraries(kv_imgui PUBLIC imgui PkgConfig::SDL2 ${CMAKE_DL_LIBS})
target_compile_options(kv_imgui PRIVATE -w)
set_target_properties(kv_imgui PROPERTIES POSITION_INDEPENDENT_CODE ON)

find_package(GTest)
find_package(benchmark)
