# vxm_add_resources(<target> <script.rc>)
# Windows: the script is compiled with the resource compiler into the PE file.
# Elsewhere: the same script becomes a ".kiln_rsrc" section of the ELF file
# (see outside/kiln/src/ResourceSection.h), which Kiln and the host read from
# the library file.
set(VXM_RC_TO_SECTION ${CMAKE_CURRENT_LIST_DIR}/RcToSection.cmake)

function(vxm_add_resources target script)
  get_filename_component(script ${script} ABSOLUTE)
  if(WIN32)
    target_sources(${target} PRIVATE ${script})
    return()
  endif()
  get_filename_component(name ${script} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_rsrc.c)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DRC=${script} -DOUT=${out} -P ${VXM_RC_TO_SECTION}
    DEPENDS ${script} ${VXM_RC_TO_SECTION}
    COMMENT "Embedding resources of ${name}.rc"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
