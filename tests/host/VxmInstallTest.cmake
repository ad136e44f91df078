# cmake -DBUILD=... -DPREFIX=... -DMOVIE=... -P VxmInstallTest.cmake
# The installed vxm runs from its prefix alone: it finds the module and the
# libraries through its own run path, not the build folder's.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(f bin/vxm lib/importer-vexel/ImporterVexel.so lib/importer-vexel/libVexelPlayerWrapper.so
          share/doc/importer-vexel/module.md share/doc/importer-vexel/vxm-format.md)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install left out ${f}")
  endif()
endforeach()
# Moved away from where it was installed, it still runs.
file(RENAME ${PREFIX} ${PREFIX}-moved)
execute_process(COMMAND ${PREFIX}-moved/bin/vxm info ${MOVIE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${PREFIX}-moved)
if(NOT status EQUAL 0 OR NOT out MATCHES "frames:      48")
  message(FATAL_ERROR "the installed vxm failed: ${status}\n${out}${err}")
endif()
