# The capture stage's resampler runs a 64-tap kernel per sample on the audio thread: -O3 so its
# side-by-side sums vectorise.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/capture/stage/SincResampler.cpp TARGET_DIRECTORY vesper_core
             APPEND PROPERTY COMPILE_OPTIONS -O3)
