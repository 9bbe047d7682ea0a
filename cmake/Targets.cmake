# Helpers that give every target the same warnings, sanitizers and layout rules.
function(kv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(KV_SANITIZE)
  add_compile_options(-fsanitize=${KV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${KV_SANITIZE})
endif()

set(KV_SUBSYSTEM_TARGETS "")

# One static library per subsystem folder: every .cpp directly in the folder except main.cpp.
function(kv_subsystem area)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${area}/*.cpp ${PROJECT_SOURCE_DIR}/${area}/*.c)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(kv_${area} STATIC ${sources})
  target_include_directories(kv_${area} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(kv_${area} PUBLIC Threads::Threads)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${area}/deps.cmake)
    include(${PROJECT_SOURCE_DIR}/${area}/deps.cmake)
  endif()
  kv_warnings(kv_${area})
  set(KV_SUBSYSTEM_TARGETS ${KV_SUBSYSTEM_TARGETS} kv_${area} PARENT_SCOPE)
endfunction()

# Fuzz builds instrument every library for coverage; the fuzz targets add the libFuzzer driver.
if(KV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
