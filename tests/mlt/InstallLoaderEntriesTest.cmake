# cmake -DSCRIPT=... -DBUILT_DICT=... -DOUT=... -P InstallLoaderEntriesTest.cmake
# The install step puts the built dictionary's vxm lines at the front of an
# installed MLT dictionary: one line a pattern, vxm first and the installed
# producers for it after, and nothing changes on a second run.
file(MAKE_DIRECTORY ${OUT})
set(installed ${OUT}/loader.dict)
function(install_entries)
  execute_process(COMMAND ${CMAKE_COMMAND} -DVXM_BUILT_DICT=${BUILT_DICT} -DVXM_INSTALLED_DICT=${installed}
                          -P ${SCRIPT} RESULT_VARIABLE status OUTPUT_VARIABLE said)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the install step failed: ${status}\n${said}")
  endif()
  set(said "${said}" PARENT_SCOPE)
endfunction()
function(expect wanted)
  file(READ ${installed} got)
  if(NOT got STREQUAL wanted)
    message(FATAL_ERROR "the installed dictionary is\n${got}\ninstead of\n${wanted}")
  endif()
endfunction()

# An MLT dictionary of its own producers for *.json, and one installed before.
foreach(json_line "*.json=webvfx,glaxnimate" "*.json=vxm,webvfx,glaxnimate")
  file(WRITE ${installed} "<?xml*=xml-string\n*.vxm=vxm\n${json_line}\n*.png=qimage,pixbuf\n*=avformat\n")
  set(wanted "*.vxm=vxm\n*.json=vxm,webvfx,glaxnimate\n")
  file(STRINGS ${BUILT_DICT} lottie REGEX "^\\*\\.(lottie|tgs)=vxm")
  foreach(line IN LISTS lottie)
    string(APPEND wanted "${line}\n")
  endforeach()
  string(APPEND wanted "<?xml*=xml-string\n*.png=qimage,pixbuf\n*=avformat\n")
  install_entries()
  expect("${wanted}")
  install_entries()
  expect("${wanted}")
  if(NOT said MATCHES "Up-to-date")
    message(FATAL_ERROR "a second install changed the dictionary again: ${said}")
  endif()
endforeach()
