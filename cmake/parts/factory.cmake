# Factory data generator: the cabinet responses, preamp packages, demo loops and set manifest
# of a Factory folder, made by our own code. `factory_folder` makes the whole build/.../Factory,
# art included, in one step: again when a generator or the MIDI text changes, or when one of
# the files it names below is missing. It is part of the default build of a release tree.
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
# Sanitizer and fuzz builds make the folder only for the tests that read it; the generators run
# there as build steps, so a sanitizer's report does not end the build (the tests call the
# generator in process, where the reports count).
set(FACTORY_IN_ALL ALL)
set(FACTORY_ENVIRONMENT)
if(VESPER_SANITIZE OR VESPER_TSAN OR VESPER_FUZZ)
  set(FACTORY_IN_ALL)
  set(FACTORY_ENVIRONMENT ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=exitcode=0)
endif()
set(FACTORY_MIDI_TEXT ${CMAKE_SOURCE_DIR}/resources/midi/midi.txt)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/factory.stamp
         ${FACTORY_OUTPUT}/sets/VesperAmp.txt
         ${FACTORY_OUTPUT}/Faces/VesperAmp/cockpit.webp
         ${FACTORY_OUTPUT}/Faces/VesperAmp/midi.txt
  COMMAND ${FACTORY_ENVIRONMENT} ${CMAKE_COMMAND} -DFACTORY_DATA=$<TARGET_FILE:factory_data> -DART_GEN=$<TARGET_FILE:art_gen>
          -DMIDI_TEXT=${FACTORY_MIDI_TEXT} -DOUTPUT=${FACTORY_OUTPUT} -DSTAMP=${CMAKE_BINARY_DIR}/factory.stamp
          -P ${CMAKE_SOURCE_DIR}/cmake/MakeFactoryFolder.cmake
  DEPENDS factory_data art_gen ${FACTORY_MIDI_TEXT} ${CMAKE_SOURCE_DIR}/cmake/MakeFactoryFolder.cmake
  COMMENT "Making the Factory folder"
  VERBATIM)
add_custom_target(factory_folder ${FACTORY_IN_ALL} DEPENDS ${CMAKE_BINARY_DIR}/factory.stamp)

if(VESPER_TESTS AND FACTORY_IN_ALL)
  add_test(NAME factory_folder_remade
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tools/factory/factory_folder_remade.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(factory_folder_remade PROPERTIES RUN_SERIAL TRUE TIMEOUT 600)
endif()

# The tests and the benches call the generator (processor_bench its offline render) directly; they are made after this part.
function(factory_link_consumers)
  foreach(consumer vesper_tests factory_data_bench cabinet_synth_bench processor_bench)
    if(TARGET ${consumer})
      target_link_libraries(${consumer} PRIVATE vesper_factory)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL factory_link_consumers)
