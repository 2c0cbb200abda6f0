# Makes the whole Factory folder in one step: the generator's content, the cockpit art and the
# MIDI command text, first into a folder beside it, which then takes the old folder's place.
# Nothing of the old folder survives, and nothing is removed that this step does not write again.
#   cmake -DFACTORY_DATA=... -DART_GEN=... -DMIDI_TEXT=... -DOUTPUT=<folder> -DSTAMP=<file> -P MakeFactoryFolder.cmake
foreach(variable FACTORY_DATA ART_GEN MIDI_TEXT OUTPUT STAMP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "MakeFactoryFolder: ${variable} is not set")
  endif()
endforeach()

set(next "${OUTPUT}.next")
file(REMOVE_RECURSE "${next}")

function(run_step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    file(REMOVE_RECURSE "${next}")
    message(FATAL_ERROR "MakeFactoryFolder: ${ARGN} failed (${result})")
  endif()
endfunction()

run_step("${FACTORY_DATA}" "${next}")
run_step("${ART_GEN}" "${next}/Faces/VesperAmp")
file(COPY_FILE "${MIDI_TEXT}" "${next}/Faces/VesperAmp/midi.txt")

file(REMOVE_RECURSE "${OUTPUT}")
file(RENAME "${next}" "${OUTPUT}")
file(TOUCH "${STAMP}")
