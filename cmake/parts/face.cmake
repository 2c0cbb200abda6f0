# The face: its compiled-in typeface (League Spartan Regular, SIL OFL 1.1, licence beside it)
# and FreeType, which checks font bytes before JUCE is handed them.
pkg_check_modules(VESPER_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(vesper_core PUBLIC PkgConfig::VESPER_FREETYPE)

set(VESPER_FACE_FONT ${CMAKE_SOURCE_DIR}/resources/fonts/LeagueSpartan-Regular.otf)
set(VESPER_FACE_FONT_CPP ${CMAKE_BINARY_DIR}/generated/FaceFontData.cpp)
add_custom_command(OUTPUT ${VESPER_FACE_FONT_CPP}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${VESPER_FACE_FONT} -DOUTPUT=${VESPER_FACE_FONT_CPP}
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedBytes.cmake
  DEPENDS ${VESPER_FACE_FONT} ${CMAKE_SOURCE_DIR}/cmake/EmbedBytes.cmake
  COMMENT "Compiling in the face font")
target_sources(vesper_core PRIVATE ${VESPER_FACE_FONT_CPP})
