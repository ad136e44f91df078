# cmake -DVXM=... -DMOVIE=... -DRUNS=... -P VxmRefusedMovieTest.cmake
# A movie the module refuses, run through vxm again and again: every run ends
# with the refusal's exit code, never with a crash of the module's worker
# after the library is gone.
foreach(run RANGE 1 ${RUNS})
  execute_process(COMMAND ${VXM} info ${MOVIE} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status STREQUAL "1")
    message(FATAL_ERROR "run ${run} of vxm info ${MOVIE}: exit ${status}, wanted 1\n${err}")
  endif()
endforeach()
