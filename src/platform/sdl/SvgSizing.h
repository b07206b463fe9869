// Sizing an SVG picture for the very size it is drawn at: its root element's width and height
// set to the drawn rectangle, and stretched to fill it, so the rasteriser draws it at that size.
#pragma once

#include <string>

namespace lh::sdl {

// The SVG document with its root element sized to width x height pixels and stretched to fill
// them (the artwork's aspect is the drawn rectangle's, as when a fitted raster is stretched);
// empty when the text has no <svg> element. `naturalWidth`/`naturalHeight` get its own size.
std::string SizeSvg(const std::string& document, int width, int height, float* naturalWidth = nullptr,
                    float* naturalHeight = nullptr);

}  // namespace lh::sdl
