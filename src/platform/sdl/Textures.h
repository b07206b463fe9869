// Pictures and text as SDL textures, made once and kept while used: the texture cache
// (TextureCache.h), the text cache (TextCache.h) and the SVG sizing the pictures are rasterised
// with (SvgSizing.h), for the backend's files that draw.
#pragma once

#include "platform/sdl/SvgSizing.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/TextureCache.h"
