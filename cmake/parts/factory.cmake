# Factory data generator: the cabinet responses, preamp packages, demo loops and set manifest
# of a Factory folder, made by our own code. `factory_folder` generates build/.../Factory once,
# again only when the generator changes; nothing in the default build depends on it.
file(GLOB FACTORY_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tools/factory/*.cpp ${CMAKE_SOURCE_DIR}/tools/factory/*.h)
list(FILTER FACTORY_SOURCES EXCLUDE REGEX "/FactoryDataMain\\.cpp$")

# Strict floating point, as for the cabinet synthesiser, so a build for another machine
# does not fuse the generator's arithmetic differently.
set_property(SOURCE ${FACTORY_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -ffp-contract=off -fno-fast-math)

add_library(vesper_factory STATIC ${FACTORY_SOURCES})
target_link_libraries(vesper_factory PUBLIC vesper_core)
target_compile_options(vesper_factory PRIVATE ${VESPER_WARNINGS})

add_executable(factory_data ${CMAKE_SOURCE_DIR}/tools/factory/FactoryDataMain.cpp)
target_link_libraries(factory_data PRIVATE vesper_factory)
target_compile_options(factory_data PRIVATE ${VESPER_WARNINGS})

set(FACTORY_OUTPUT ${CMAKE_BINARY_DIR}/Factory)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/factory.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${FACTORY_OUTPUT}
  COMMAND factory_data ${FACTORY_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/factory.stamp
  DEPENDS factory_data
  COMMENT "Generating the Factory folder"
  VERBATIM)
add_custom_target(factory_folder DEPENDS ${CMAKE_BINARY_DIR}/factory.stamp)

# The tests and the bench call the generator directly; they are made after this part.
function(factory_link_consumers)
  foreach(consumer vesper_tests factory_data_bench cabinet_synth_bench)
    if(TARGET ${consumer})
      target_link_libraries(${consumer} PRIVATE vesper_factory)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL factory_link_consumers)
