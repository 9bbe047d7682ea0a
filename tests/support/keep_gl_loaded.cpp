// Keeps the system's OpenGL driver libraries loaded until the test process ends.
//
// SDL and Mesa load the driver at window creation and unload it when the window goes; the leak
// checker then meets the driver's own allocations with no module left to name or suppress, and a
// test that did nothing wrong fails. Loading the libraries once more with RTLD_NODELETE keeps them
// mapped, so their kept allocations stay reachable and are not reported as leaks.
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void KeepGlDriverLoaded() {
  static const char* const kLibraries[] = {
      "libGLdispatch.so.0", "libEGL.so.1",     "libEGL_mesa.so.0", "libGLX_mesa.so.0",
      "libGL.so.1",         "libglapi.so.0",   "libgbm.so.1",
      "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
  };
  for (const char* name : kLibraries) {
    dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);  // a missing library is fine
  }
}

}  // namespace
