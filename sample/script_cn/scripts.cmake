# The sample game's script folder "script_cn": the two function-definition files by kv-fnc, the
# globals by kv-vrb, and the story 2001 assembled by kv-asm (which reads the function names from
# the definition files beside it). Appends to `outputs`.
set(src ${CMAKE_CURRENT_SOURCE_DIR}/script_cn)
set(dst ${out}/script_cn)
foreach(table VKScriptFunc VKScriptFuncEx)
  add_custom_command(OUTPUT ${dst}/${table}.fnc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dst}
    COMMAND kv-fnc ${src}/${table}.txt ${dst}/${table}.fnc
    DEPENDS kv-fnc ${src}/${table}.txt)
  list(APPEND outputs ${dst}/${table}.fnc)
endforeach()
add_custom_command(OUTPUT ${dst}/Global.vrb
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dst}
  COMMAND kv-vrb ${src}/Global.txt ${dst}/Global.vrb
  DEPENDS kv-vrb ${src}/Global.txt)
list(APPEND outputs ${dst}/Global.vrb)
foreach(story 2001)
  add_custom_command(OUTPUT ${dst}/${story}.bnr ${dst}/${story}.txt
    COMMAND kv-asm ${src}/${story}.vks ${dst} ${story}
    DEPENDS kv-asm ${src}/${story}.vks ${dst}/VKScriptFunc.fnc ${dst}/VKScriptFuncEx.fnc)
  list(APPEND outputs ${dst}/${story}.bnr ${dst}/${story}.txt)
endforeach()
