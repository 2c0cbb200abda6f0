#pragma once

#include <atomic>

namespace meridian
{
struct Product;

/** The product's "view_lit_by_guitar" setting, read from the settings file once per run and
    shared process-wide; the returned flag lives until the process ends. Looked up on the
    message thread; the cockpit's menu writes it and the audio thread reads it (relaxed). */
std::atomic<bool>* viewLitByGuitar (const Product& product);
} // namespace meridian
