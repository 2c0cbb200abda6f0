# The build stamp (commit, changed files, moment) in generated/BuildStampData.cpp. It is
# written again only when HEAD moves (a commit, checkout or reset appends to HEAD's log), so an
# unchanged tree builds nothing new and the stamp is the moment of the first build at that commit.
set(VESPER_BUILD_STAMP_CPP ${CMAKE_BINARY_DIR}/generated/BuildStampData.cpp)
set(VESPER_BUILD_STAMP_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/BuildStamp.cmake)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE VESPER_GIT_DIR OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_rc ERROR_QUIET)
  if(git_rc EQUAL 0)
    foreach(marker HEAD logs/HEAD)
      if(EXISTS ${VESPER_GIT_DIR}/${marker})
        list(APPEND VESPER_BUILD_STAMP_DEPENDS ${VESPER_GIT_DIR}/${marker})
      endif()
    endforeach()
  endif()
endif()
add_custom_command(OUTPUT ${VESPER_BUILD_STAMP_CPP}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${VESPER_BUILD_STAMP_CPP}
          -P ${CMAKE_SOURCE_DIR}/cmake/BuildStamp.cmake
  DEPENDS ${VESPER_BUILD_STAMP_DEPENDS}
  COMMENT "Stamping the build with its commit")
target_sources(vesper_core PRIVATE ${VESPER_BUILD_STAMP_CPP})
