#pragma once

#include "cabinets/CheckedAudioReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

namespace meridian
{
/** Why impulse-response bytes were refused ("the audio data runs past the end of the file"). */
using IrFileError = AudioFileError;

/** Opens WAV or AIFF/AIFC bytes in place, without a copy: the bytes must outlive the reader.
    The checked opener walks the container before a reader sees it, so a hostile header cannot
    make the reader allocate, read or loop beyond what the bytes hold. Accepted only with 1 … 1024 channels, 8/16/24/32-bit integer or
    32-bit float samples, a rate of 8,000 … 768,000 Hz and 1 … 5 x rate frames. Throws
    IrFileError naming the fault. Any thread. */
std::unique_ptr<juce::AudioFormatReader> openIrReaderOrThrow (const void* data, std::size_t size);

/** openIrReaderOrThrow, null when refused. */
std::unique_ptr<juce::AudioFormatReader> openIrReader (const void* data, std::size_t size);

/** Reads a regular file of at most `limit` bytes whole (through `BoundedFile`: a pipe or
    device is refused before it is opened, so the read neither blocks nor runs without end).
    False, with `bytes` empty, for a folder, pipe, device or socket, a missing or unreadable
    file, or one longer than `limit` (also one that grows past it while it is read). */
[[nodiscard]] bool readFileWithin (const juce::File& file, std::size_t limit, juce::MemoryBlock& bytes);

/** The first channel of a reader, every frame from the start. Throws IrFileError when a
    sample is not finite or lies beyond ±1,000,000 (120 dB over full scale). */
std::vector<float> readIrFirstChannel (juce::AudioFormatReader& reader);
} // namespace meridian
