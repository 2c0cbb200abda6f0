# The impulse-response probe: prints how each given file loads as a cabinet response.
add_executable(ir_probe ${CMAKE_SOURCE_DIR}/tools/IrProbe.cpp)
target_link_libraries(ir_probe PRIVATE vesper_core)
target_compile_options(ir_probe PRIVATE ${VESPER_WARNINGS})

if(VESPER_TESTS)
  add_test(NAME ir_probe_fixtures
           COMMAND ${CMAKE_COMMAND} -DPROBE=$<TARGET_FILE:ir_probe> -DFIXTURES=${CMAKE_SOURCE_DIR}/../shared/fixtures
                   -P ${CMAKE_SOURCE_DIR}/tests/cabinets/IrProbeCheck.cmake)
endif()
