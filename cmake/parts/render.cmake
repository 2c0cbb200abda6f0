# processor_bench --render on the real DI riffs, and its refusals of broken requests.
if(VESPER_TESTS AND VESPER_BENCH)
  add_test(NAME processor_render
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/bench/processor_render.sh $<TARGET_FILE:processor_bench>
                   ${CMAKE_SOURCE_DIR}/../shared/fixtures ${CMAKE_BINARY_DIR}/render-output)
  set_tests_properties(processor_render PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
