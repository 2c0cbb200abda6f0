# The art generator draws the cockpit's art set; the build runs it once into the build tree's
# Factory/Faces/VesperAmp/, again only when the generator itself changes.
file(GLOB VESPER_ARTGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/ArtGen/*.cpp ${CMAKE_SOURCE_DIR}/tools/ArtGen/*.h)
add_executable(art_gen ${VESPER_ARTGEN_SOURCES})
target_link_libraries(art_gen PRIVATE vesper_core)
target_compile_options(art_gen PRIVATE ${VESPER_WARNINGS})

set(VESPER_ART_OUTPUT ${CMAKE_BINARY_DIR}/Factory/Faces/VesperAmp)
add_custom_command(OUTPUT ${VESPER_ART_OUTPUT}/cockpit.webp
  COMMAND art_gen ${VESPER_ART_OUTPUT}
  DEPENDS art_gen
  COMMENT "Drawing the cockpit art set")
add_custom_target(vesper_art ALL DEPENDS ${VESPER_ART_OUTPUT}/cockpit.webp)

if(VESPER_TESTS)
  add_test(NAME art_gen_repeats
           COMMAND ${CMAKE_COMMAND} -DGEN=$<TARGET_FILE:art_gen> -DWORK=${CMAKE_BINARY_DIR}/art-gen-repeat
                   -P ${CMAKE_SOURCE_DIR}/tests/face/ArtGenRepeatCheck.cmake)
endif()

# The MIDI command text the cockpit's MIDI panel shows lies beside the art.
add_custom_command(OUTPUT ${VESPER_ART_OUTPUT}/midi.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VESPER_ART_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/midi/midi.txt ${VESPER_ART_OUTPUT}/midi.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/midi/midi.txt
  COMMENT "Placing midi.txt beside the art")
add_custom_target(vesper_midi_text ALL DEPENDS ${VESPER_ART_OUTPUT}/midi.txt)
add_dependencies(vesper_art vesper_midi_text)
