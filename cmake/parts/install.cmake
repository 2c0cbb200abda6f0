# Installed layout: the program in bin, the Factory content in share/vesper-amp/Factory,
# where the program finds it as ../share/vesper-amp/Factory beside itself.
include(GNUInstallDirs)

# The parts are read before the program target is made: its rule waits for the end of
# the top folder.
function(vesper_install_program)
  if(TARGET VesperAmp)
    install(TARGETS VesperAmp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
cmake_language(DEFER CALL vesper_install_program)

# The Factory folder goes through its one rule first, so an install always carries the whole
# folder, art included, as the build tree's rule last made it.
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target factory_folder RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR \"The Factory folder could not be made\")
  endif()")
install(DIRECTORY ${CMAKE_BINARY_DIR}/Factory/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vesper-amp/Factory)
