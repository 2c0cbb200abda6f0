# The capture model kit's inner loops: -O3 for the whole folder (vectorised element-wise passes).
file(GLOB_RECURSE NAMKIT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/capture/nam/*.cpp)
set_property(SOURCE ${NAMKIT_SOURCES} TARGET_DIRECTORY vesper_core APPEND PROPERTY COMPILE_OPTIONS -O3)
