// Leak-checker settings for the test binaries that draw through Mesa's software driver.
//
// This toolchain's leak checker misreads a dynamic TLS block that the GL driver's libraries leave
// on the main thread under glibc 2.36 and, depending on timing, crashes while scanning it ("Tracer
// caught signal 11"). Thread-local roots are therefore not scanned; what the dynamic loader, GLib
// and SDL then seem to leak (blocks they hold only through thread-local storage) and the software
// rasteriser's own blocks are not reported. Our code keeps no heap pointer only in TLS.
#pragma once

extern "C" __attribute__((used, visibility("default"))) inline const char* __lsan_default_options() {
  return "use_tls=0:print_suppressions=0";
}
extern "C" __attribute__((used, visibility("default"))) inline const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:add_to_global_resize\nleak:_dl_map_object_deps\nleak:libglib-2.0.so\n"
         "leak:libSDL2-2.0.so\n";
}
