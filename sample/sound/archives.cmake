# The sample game's sound archives: each entry of sample/sound/<archive>.txt is a tone made by
# kv-tone, and kv-archive packs them into <game>/<archive>.PAK. Appends to `outputs`.
foreach(archive BGM Se Voice)
  set(list_file ${CMAKE_CURRENT_SOURCE_DIR}/sound/${archive}.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines REGEX "^[^#]")
  set(tone_dir ${PROJECT_BINARY_DIR}/sample-sound/${archive})
  set(entry_args "")
  set(entry_files "")
  foreach(line ${lines})
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 4)
      message(FATAL_ERROR "${list_file}: '${line}' is not name, format, frequency, seconds")
    endif()
    list(GET fields 0 name)
    list(GET fields 1 format)
    list(GET fields 2 freq)
    list(GET fields 3 seconds)
    add_custom_command(OUTPUT ${tone_dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${tone_dir}
      COMMAND kv-tone --format ${format} --freq ${freq} --seconds ${seconds} --amplitude 0.35 -o ${tone_dir}/${name}
      DEPENDS kv-tone ${list_file})
    list(APPEND entry_args -e ${name}=${tone_dir}/${name})
    list(APPEND entry_files ${tone_dir}/${name})
  endforeach()
  add_custom_command(OUTPUT ${out}/${archive}.PAK
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND kv-archive --compress-ext .wav -o ${out}/${archive}.PAK ${entry_args}
    DEPENDS kv-archive ${entry_files})
  list(APPEND outputs ${out}/${archive}.PAK)
endforeach()
