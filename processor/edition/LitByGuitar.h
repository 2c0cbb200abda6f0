#pragma once

namespace meridian
{
struct Product;

/** The product's "view_lit_by_guitar" setting, read from the settings file once per run and
    shared process-wide; the returned flag lives until the process ends. Message thread. */
bool* viewLitByGuitar (const Product& product);
} // namespace meridian
