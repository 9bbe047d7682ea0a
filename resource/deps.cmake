# The LZSS benchmark compares the codec with zlib's inflate: only that benchmark links zlib, once
# the bench folder has made its targets (a deferred call at the end of the top folder).
function(kv_resource_link_bench_zlib)
  if(TARGET resource_lzss_bench)
    target_link_libraries(resource_lzss_bench PRIVATE PkgConfig::ZLIB)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kv_resource_link_bench_zlib)
