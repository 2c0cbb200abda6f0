# The art generator draws the cockpit's art set; the Factory folder's rule (factory.cmake) runs it.
file(GLOB VESPER_ARTGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/ArtGen/*.cpp ${CMAKE_SOURCE_DIR}/tools/ArtGen/*.h)
add_executable(art_gen ${VESPER_ARTGEN_SOURCES})
target_link_libraries(art_gen PRIVATE vesper_core)
target_compile_options(art_gen PRIVATE ${VESPER_WARNINGS})

if(VESPER_TESTS)
  add_test(NAME art_gen_repeats
           COMMAND ${CMAKE_COMMAND} -DGEN=$<TARGET_FILE:art_gen> -DWORK=${CMAKE_BINARY_DIR}/art-gen-repeat
                   -P ${CMAKE_SOURCE_DIR}/tests/face/ArtGenRepeatCheck.cmake)
endif()
