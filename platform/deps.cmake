# Libraries behind the platform layer; nothing outside platform/ includes their headers.
# libstb holds stb_image_write (frame captures) and the stb_truetype / stb_rect_pack that
# libimgui.a leaves to it.
target_link_libraries(kv_platform PUBLIC PkgConfig::SDL2 PkgConfig::EPOXY kv_imgui PkgConfig::FONTCONFIG
  PkgConfig::GST stb ${CMAKE_DL_LIBS})
target_include_directories(kv_platform SYSTEM PRIVATE /usr/include/stb)
# libavcodec is opened at its first use (platform/acm.cpp): its headers only, no link.
target_include_directories(kv_platform SYSTEM PRIVATE $<TARGET_PROPERTY:PkgConfig::AV,INTERFACE_INCLUDE_DIRECTORIES>)
