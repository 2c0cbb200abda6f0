# The build stamp (commit, changed files, moment) in generated/BuildStampData.cpp. The script
# runs on every build but rewrites the file only when the commit or the changed flag moves
# (Ninja sees the unchanged byproduct and rebuilds nothing), so the stamp is the moment of
# the first build in that state.
set(VESPER_BUILD_STAMP_CPP ${CMAKE_BINARY_DIR}/generated/BuildStampData.cpp)
add_custom_target(vesper_build_stamp
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${VESPER_BUILD_STAMP_CPP}
          -P ${CMAKE_SOURCE_DIR}/cmake/BuildStamp.cmake
  BYPRODUCTS ${VESPER_BUILD_STAMP_CPP}
  COMMENT "Stamping the build with its commit"
  VERBATIM)
target_sources(vesper_core PRIVATE ${VESPER_BUILD_STAMP_CPP})
add_dependencies(vesper_core vesper_build_stamp)
