#include "platform/sdl/Painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Rendering.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "platform/sdl/RichText.h"
#include "platform/sdl/SmoothShapes.h"
#include "platform/sdl/SpriteBatch.h"
#include "platform/sdl/Textures.h"
#include "platform/sdl/TurnedSprites.h"

namespace lh::sdl {
namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Tints the texture for the next copies; an opaque picture drawn at full alpha needs no blending.
SDL_Texture* Tint(const Texture* texture, const Color& c) {
  SDL_SetTextureColorMod(texture->sdl, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(texture->sdl, Byte(c.a));
  SDL_SetTextureBlendMode(texture->sdl, texture->opaque && Byte(c.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return texture->sdl;
}

void FillRect(SDL_Renderer* r, const SDL_FRect& rect, const Color& c) {
  SDL_SetRenderDrawBlendMode(r, Byte(c.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
  SDL_RenderFillRectF(r, &rect);
}

SDL_Color ToSdl(const Color& c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

SDL_Vertex Vertex(float x, float y, const Color& c, float u = 0, float v = 0) {
  return SDL_Vertex{{x, y}, {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}, {u, v}};
}

// The rectangle with its edges moved to whole pixels: drawn so, a picture rasterised at its
// size is copied texel for texel.
SDL_FRect Snap(const SDL_FRect& r) {
  float x0 = std::round(r.x), y0 = std::round(r.y);
  return {x0, y0, std::round(r.x + r.w) - x0, std::round(r.y + r.h) - y0};
}

// Cuts [start, start + span) at whole texture repeats: fn(where in the texture, how much,
// how far along the span). Only the first piece starts inside the texture; the rest start at
// its edge exactly, so no rounding of a running sum can leave a sliver or a gap.
template <typename Fn>
void Pieces(float start, float span, Fn&& fn) {
  float fraction = start - std::floor(start);
  if (!(fraction < 1.0f)) fraction = 0.0f;  // a hair below a whole number rounds up to it
  float along = 0.0f;
  for (int guard = 0; along < span - 1e-5f && guard < 64; ++guard) {
    float piece = std::min(1.0f - fraction, span - along);
    fn(fraction, piece, along);
    along += piece;
    fraction = 0.0f;
  }
}

// A repeating tw x th texture seen through `dst`, shifted by `offset` (which wraps): fn(the
// piece of the texture, where it goes) for each whole or cut repeat. Texture rows run top down;
// v runs bottom up. Edges snap to whole pixels on both sides so neighbouring pieces meet
// without a seam.
template <typename Fn>
void TiledPieces(int tw, int th, const SDL_FRect& dst, glm::vec2 offset, glm::vec2 tiling, Fn&& fn) {
  Pieces(offset.x, tiling.x, [&](float fx, float px, float ux) {
    Pieces(offset.y, tiling.y, [&](float fy, float py, float uy) {
      int sx0 = static_cast<int>(std::lround(fx * tw)), sx1 = static_cast<int>(std::lround((fx + px) * tw));
      int sy0 = static_cast<int>(std::lround((1.0f - fy - py) * th)),
          sy1 = static_cast<int>(std::lround((1.0f - fy) * th));
      int dx0 = static_cast<int>(std::lround(dst.x + ux / tiling.x * dst.w));
      int dx1 = static_cast<int>(std::lround(dst.x + (ux + px) / tiling.x * dst.w));
      int dy0 = static_cast<int>(std::lround(dst.y + dst.h - (uy + py) / tiling.y * dst.h));
      int dy1 = static_cast<int>(std::lround(dst.y + dst.h - uy / tiling.y * dst.h));
      if (sx1 <= sx0 || sy1 <= sy0 || dx1 <= dx0 || dy1 <= dy0) return;
      fn(SDL_Rect{sx0, sy0, sx1 - sx0, sy1 - sy0}, SDL_Rect{dx0, dy0, dx1 - dx0, dy1 - dy0});
    });
  });
}

// How many quarter turns `degrees` is, or -1 when it is none.
int QuarterTurns(float degrees) {
  float turns = degrees / 90.0f;
  float whole = std::round(turns);
  if (!(std::abs(turns - whole) < 1e-4f)) return -1;
  return ((static_cast<int>(whole) % 4) + 4) % 4;
}

}  // namespace

struct Painter::Impl {
  Impl(SDL_Renderer* r, std::string root, std::string diskCache)
      : renderer(r), textures(r, std::move(root), std::move(diskCache)), turnedSprites(r, textures), text(r) {
    SDL_RendererInfo info{};
    // SDL's software renderer draws geometry without smoothing: there it keeps the copies.
    batching = SDL_GetRendererInfo(r, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE);
    flatFills = batching;
  }

  SDL_Renderer* renderer;
  bool batching = false;   // sprites of one texture drawn in one geometry call
  bool flatFills = false;  // flat-coloured backdrop rows filled, not copied
  TextureCache textures;
  TurnedSprites turnedSprites;  // turned pictures, for the software renderer (batching turns them itself)
  TextCache text;
  const SceneObject* hovered = nullptr;
  const SceneObject* pressed = nullptr;
  const SceneObject* focused = nullptr;  // the keyboard's and controller's button

  // The view of this frame.
  Viewport vp;
  glm::vec2 camera{0.0f};
  float ppu = 1.0f;  // output pixels per world unit
  float ui = 1.0f;   // output pixels per reference pixel

  struct Item {
    Renderer* renderer;
    int32_t order;
    float z;
    size_t sequence;
    size_t firstCopy = 0, copies = 0;  // a repeating picture's planned copies
    bool planned = false;
  };
  std::vector<Item> items;
  std::vector<SDL_Vertex> vertices;
  SmoothShapes shapes;  // the focus ring and ring fills, with their buffers kept

  // A repeating (or quarter-turned) picture is planned front to back before anything is drawn:
  // rows that pictures in front cover with opaque pixels across the whole view are left out
  // of the copies behind them, and the rows of a picture that are opaque throughout are
  // copied without blending.
  struct Copy {
    const Texture* texture;
    SDL_Rect src, dst;
    SDL_BlendMode blend;
    Color color;
    bool fill = false;  // filled from its top edge's colour to its bottom edge's instead
    SDL_Color top{}, bottom{};
  };
  std::vector<Copy> copies;
  std::vector<uint8_t> covered;  // per row of the view: hidden by what is in front
  std::vector<int> rowWidth;
  Painter::Stats stats;

  // Consecutive sprites of one texture, as one geometry call.
  SpriteBatch batch;
  void Flush() { batch.Flush(renderer); }

  glm::vec2 ToScreen(glm::vec2 w) const {
    return {vp.x + vp.w * 0.5f + (w.x - camera.x) * ppu, vp.y + vp.h * 0.5f - (w.y - camera.y) * ppu};
  }
  SDL_FRect ToScreen(const UiBox& box) const {
    return {vp.x + box.min.x * ui, vp.y + (UiLayout::kReference.y - box.max.y) * ui, box.Size().x * ui,
            box.Size().y * ui};
  }

  void DrawWorld(World& world);
  // The look of a sprite this frame: its picture, tint and world scale; false when not drawn.
  bool Look(SpriteDisplay& display, const SpriteRef*& picture, Color& color, glm::vec3& scale) const;
  bool Plan(SpriteDisplay& sprite, Item& item);
  void DrawSprite(SpriteDisplay& sprite);
  void DrawTiled(const Texture* texture, const SDL_FRect& dst, glm::vec2 offset, glm::vec2 tiling, float degrees);
  void DrawParticles(ParticleEffect& effect);
  void DrawUi(const UiLayout& layout);
  void DrawImage(const Image& image, const SDL_FRect& rect, Color color);
  void DrawSliced(const Image& image, const SDL_FRect& rect, Color color);
  void DrawRing(const Image& image, const SDL_FRect& rect, Color color);
  void DrawSlider(const Slider& slider, const SDL_FRect& rect, float alpha);
  void DrawText(const TextLabel& label, const SDL_FRect& rect, float alpha, bool rich);
  float CornerOf(const SceneObject& control, const SDL_FRect& rect) const;
};

Painter::Painter(SDL_Renderer* renderer, std::string assetRoot, std::string diskCache)
    : impl_(std::make_unique<Impl>(renderer, std::move(assetRoot), std::move(diskCache))) {}
Painter::~Painter() = default;

const Painter::Stats& Painter::LastFrame() const { return impl_->stats; }

void Painter::FillFlatRows(bool on) { impl_->flatFills = on; }

void Painter::SetPointerState(const SceneObject* hovered, const SceneObject* pressed) {
  impl_->hovered = hovered;
  impl_->pressed = pressed;
}

Viewport Letterbox(int ow, int oh) {
  Viewport vp;
  if (ow * 9 > oh * 16) {
    vp.h = oh;
    vp.w = std::max(1, static_cast<int>(std::lround(oh * 16.0 / 9.0)));
    vp.x = (ow - vp.w) / 2;
  } else {
    vp.w = ow;
    vp.h = std::max(1, static_cast<int>(std::lround(ow * 9.0 / 16.0)));
    vp.y = (oh - vp.h) / 2;
  }
  return vp;
}

glm::vec2 Painter::ToReference(glm::vec2 p) const {
  float scale = UiLayout::kReference.x / static_cast<float>(viewport_.w);
  return {(p.x - viewport_.x) * scale, UiLayout::kReference.y - (p.y - viewport_.y) * scale};
}

void Painter::Draw(World& world, const UiLayout& layout) {
  Impl& im = *impl_;
  int ow = 1, oh = 1;
  SDL_GetRendererOutputSize(im.renderer, &ow, &oh);
  // Letterbox to 16:9, bars black.
  Viewport vp = Letterbox(ow, oh);
  viewport_ = im.vp = vp;
  im.ui = vp.w / UiLayout::kReference.x;

  // No clear: the world covers the view, and only the letterbox bars are filled, black.
  SDL_RenderSetClipRect(im.renderer, nullptr);
  Color black(0.0f, 0.0f, 0.0f, 1.0f);
  if (vp.w < ow) {
    FillRect(im.renderer, {0.0f, 0.0f, float(vp.x), float(oh)}, black);
    FillRect(im.renderer, {float(vp.x + vp.w), 0.0f, float(ow - vp.x - vp.w), float(oh)}, black);
  }
  if (vp.h < oh) {
    FillRect(im.renderer, {0.0f, 0.0f, float(ow), float(vp.y)}, black);
    FillRect(im.renderer, {0.0f, float(vp.y + vp.h), float(ow), float(oh - vp.y - vp.h)}, black);
  }
  SDL_Rect clip{vp.x, vp.y, vp.w, vp.h};
  SDL_RenderSetClipRect(im.renderer, &clip);
  im.DrawWorld(world);
  im.focused = world.GetFocus().Focused();
  im.DrawUi(layout);
  im.textures.EndFrame();
  im.turnedSprites.EndFrame();
  im.text.EndFrame();
}

// --- The world ------------------------------------------------------------------------------------

void Painter::Impl::DrawWorld(World& world) {
  Camera* cam = world.FindFirst<Camera>();
  if (cam && !cam->IsLive()) cam = nullptr;
  float halfHeight = cam && cam->halfHeight > 0.0f ? cam->halfHeight : 4.5f;
  camera = cam ? glm::vec2(cam->GetTransform().Position()) : glm::vec2(0.0f);
  ppu = vp.h / (2.0f * halfHeight);
  Color background = cam ? cam->background : Color(0.08f, 0.09f, 0.14f, 1.0f);

  items.clear();
  size_t sequence = 0;
  world.ForEach<Renderer>([&](Renderer& r) {
    if (r.IsLive()) items.push_back({&r, r.sortingOrder, r.GetTransform().Position().z, sequence++});
  });
  // Lower sorting order first; within one order, farther (larger z) first; then creation order.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.sequence < b.sequence;
  });

  copies.clear();
  covered.assign(vp.h, 0);
  stats = {};
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (auto* sprite = dynamic_cast<SpriteDisplay*>(it->renderer)) it->planned = Plan(*sprite, *it);
  // The background only where no opaque picture covers the view.
  stats.backgroundFilled = std::find(covered.begin(), covered.end(), 0) != covered.end();
  if (stats.backgroundFilled)
    FillRect(renderer, {float(vp.x), float(vp.y), float(vp.w), float(vp.h)}, Color(glm::vec3(background), 1.0f));

  for (const Item& item : items) {
    if (item.planned) {
      Flush();
      for (size_t i = item.firstCopy; i < item.firstCopy + item.copies; ++i) {
        const Copy& c = copies[i];
        int seen = std::min(c.dst.x + c.dst.w, vp.x + vp.w) - std::max(c.dst.x, vp.x);
        if (c.fill) {
          float x0 = float(c.dst.x), y0 = float(c.dst.y), x1 = float(c.dst.x + c.dst.w), y1 = float(c.dst.y + c.dst.h);
          // Two triangles of six corners: the GL driver takes them for a rectangle.
          const SDL_Vertex quad[6] = {{{x0, y0}, c.top, {}}, {{x1, y0}, c.top, {}},    {{x1, y1}, c.bottom, {}},
                                      {{x0, y0}, c.top, {}}, {{x1, y1}, c.bottom, {}}, {{x0, y1}, c.bottom, {}}};
          SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
          SDL_RenderGeometry(renderer, nullptr, quad, 6, nullptr, 0);
          stats.filledFlat += int64_t{std::max(0, seen)} * c.dst.h;
          continue;
        }
        Tint(c.texture, c.color);  // colour and alpha, then the copy's own blending
        SDL_SetTextureBlendMode(c.texture->sdl, c.blend);
        SDL_RenderCopy(renderer, c.texture->sdl, &c.src, &c.dst);
        (c.blend == SDL_BLENDMODE_NONE ? stats.copiedOpaque : stats.copiedBlended) +=
            int64_t{std::max(0, seen)} * c.dst.h;
      }
    } else if (auto* sprite = dynamic_cast<SpriteDisplay*>(item.renderer)) {
      DrawSprite(*sprite);
    } else if (auto* effect = dynamic_cast<ParticleEffect*>(item.renderer)) {
      DrawParticles(*effect);
    }
  }
  Flush();
}

bool Painter::Impl::Look(SpriteDisplay& display, const SpriteRef*& picture, Color& color, glm::vec3& scale) const {
  const Transform& t = display.GetTransform();
  scale = t.LossyScale();
  color = display.color;
  picture = &display.sprite;
  if (const Animator* animator = display.Object().GetComponent<Animator>(); animator && animator->IsLive()) {
    scale *= animator->ScaleFactor();
    color *= animator->Tint();
    if (const SpriteRef* frame = animator->Frame(); frame && *frame) picture = frame;
  }
  return *picture && color.a > 0.0f;
}

// Plans a repeating picture, or one turned by whole quarter turns, as plain copies in
// rectangles of whole pixels (see Copy). A quarter-turned picture is rasterised turned, so it
// is copied, never rotated while drawn. Anything else is drawn as it comes (DrawSprite).
bool Painter::Impl::Plan(SpriteDisplay& display, Item& item) {
  const SpriteRef* picture;
  Color color;
  glm::vec3 scale;
  if (!Look(display, picture, color, scale)) return false;
  const Transform& t = display.GetTransform();
  glm::vec2 offset = display.TextureOffset("_MainTex");
  glm::vec2 tiling = glm::max(display.tiling, glm::vec2(0.01f));
  int turns = QuarterTurns(t.RotationZ());
  bool tiled = offset != glm::vec2(0.0f) || tiling != glm::vec2(1.0f);
  if (turns < 0 || (!tiled && turns == 0)) return false;
  if (!tiled && (scale.x < 0.0f || scale.y < 0.0f || display.flipX)) return false;  // flips: drawn as they come
  glm::vec2 size = display.size * glm::abs(glm::vec2(scale));
  float w = size.x * ppu, h = size.y * ppu;
  item.firstCopy = copies.size();
  item.copies = 0;
  if (w < 0.5f || h < 0.5f) return true;
  // Turn the picture upright: each quarter turn swaps the rectangle's sides and the tiling,
  // and moves the offset to where the turned texture reads it.
  for (int i = 0; i < turns; ++i) {
    std::swap(w, h);
    offset = {-(tiling.y + offset.y), offset.x};
    tiling = {tiling.y, tiling.x};
  }
  glm::vec2 centre = ToScreen(glm::vec2(t.Position()));
  SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
  const Texture* texture = textures.Sprite((*picture)->Path(), static_cast<int>(std::ceil(w / tiling.x)),
                                           static_cast<int>(std::ceil(h / tiling.y)), Sampling::Exact, turns);
  if (!texture) return true;
  bool solid = Byte(color.a) == 255;
  int tw = texture->width, th = texture->height;
  std::fill(rowWidth.begin(), rowWidth.end(), 0);
  rowWidth.resize(vp.h, 0);
  TiledPieces(tw, th, dst, offset, tiling, [&](const SDL_Rect& from, const SDL_Rect& to) {
    int sx0 = from.x, sx1 = from.x + from.w, sy0 = from.y, sy1 = from.y + from.h;
    int dx0 = to.x, dx1 = to.x + to.w, dy0 = to.y, dy1 = to.y + to.h;
    if (dx1 <= vp.x || dx0 >= vp.x + vp.w || dy1 <= vp.y || dy0 >= vp.y + vp.h) return;  // out of view
    SDL_BlendMode whole = texture->opaque && solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (sy1 - sy0 != dy1 - dy0) {  // scaled (a raster borrowed while the size settles)
      copies.push_back({texture, from, to, whole, color});
      return;
    }
    // Row by row: hidden and clear rows left out; runs of see-through, of opaque and of flat
    // rows (each run of the texture's own) drawn apart.
    int visibleX = std::min(dx1, vp.x + vp.w) - std::max(dx0, vp.x);
    int y = std::max(dy0, vp.y), end = std::min(dy1, vp.y + vp.h);
    auto skipped = [&](int at) { return covered[at - vp.y] || texture->clearRows[sy0 + (at - dy0)]; };
    auto kindAt = [&](int at) {  // 0 see-through, 1 opaque, 2 + n: flat run n
      int src = sy0 + (at - dy0);
      if (!solid || !texture->opaqueRows[src]) return 0;
      return flatFills && texture->flatRunOf[src] >= 0 ? 2 + texture->flatRunOf[src] : 1;
    };
    while (y < end) {
      if (skipped(y)) {
        ++y;
        continue;
      }
      int kind = kindAt(y);
      int runEnd = y + 1;
      while (runEnd < end && !skipped(runEnd) && kindAt(runEnd) == kind) ++runEnd;
      if (kind > 0)
        for (int r = y; r < runEnd; ++r) rowWidth[r - vp.y] += visibleX;
      int srcY = sy0 + (y - dy0);
      Copy copy{texture,
                {sx0, srcY, sx1 - sx0, runEnd - y},
                {dx0, y, dx1 - dx0, runEnd - y},
                kind > 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
                color};
      if (kind >= 2) {
        // The run's colour at the top edge of the first row and the bottom edge of the last:
        // interpolated between them, each row's middle gets its own colour.
        const FlatRun& run = texture->flatRuns[kind - 2];
        float top = static_cast<float>(srcY - run.first) - 0.5f, bottom = top + static_cast<float>(runEnd - y);
        const float tint[3] = {color.r, color.g, color.b};
        auto at = [&](float row) {
          uint8_t v[3];
          for (int c = 0; c < 3; ++c) v[c] = Byte((run.colour[c] + run.slope[c] * row) / 255.0f * tint[c]);
          return SDL_Color{v[0], v[1], v[2], 255};
        };
        copy.fill = true;
        copy.top = at(top);
        copy.bottom = at(bottom);
      }
      copies.push_back(copy);
      y = runEnd;
    }
  });
  item.copies = copies.size() - item.firstCopy;
  // Rows this picture covers across the whole view hide everything behind it.
  for (int r = 0; r < vp.h; ++r)
    if (rowWidth[r] >= vp.w) covered[r] = 1;
  return true;
}

void Painter::Impl::DrawSprite(SpriteDisplay& display) {
  const SpriteRef* picture;
  Color color;
  glm::vec3 scale;
  if (!Look(display, picture, color, scale)) return;
  const Transform& t = display.GetTransform();
  glm::vec2 size = display.size * glm::abs(glm::vec2(scale));
  float w = size.x * ppu, h = size.y * ppu;
  if (w < 0.5f || h < 0.5f) return;
  glm::vec2 centre = ToScreen(glm::vec2(t.Position()));
  SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
  glm::vec2 offset = display.TextureOffset("_MainTex");
  glm::vec2 tiling = glm::max(display.tiling, glm::vec2(0.01f));
  bool tiled = offset != glm::vec2(0.0f) || tiling != glm::vec2(1.0f);
  float degrees = t.RotationZ();
  bool upright = !tiled && std::fmod(degrees, 360.0f) == 0.0f;
  if (upright) dst = Snap(dst);
  int tw = static_cast<int>(std::ceil(tiled ? w / tiling.x : dst.w));
  int th = static_cast<int>(std::ceil(tiled ? h / tiling.y : dst.h));
  const Texture* texture = textures.Sprite((*picture)->Path(), tw, th, upright ? Sampling::Exact : Sampling::Smooth);
  if (!texture) return;
  if (tiled) {
    Flush();
    Tint(texture, color);
    DrawTiled(texture, dst, offset, tiling, t.RotationZ());
    return;
  }
  bool flipX = (scale.x < 0.0f) != display.flipX, flipY = scale.y < 0.0f;
  if (batching) {
    SDL_BlendMode blend = texture->opaque && Byte(color.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (upright)
      batch.Add(renderer, texture, blend, dst, color, flipX, flipY);
    else
      batch.Add(renderer, texture, blend, SDL_FPoint{centre.x, centre.y}, w, h, degrees, color, flipX, flipY);
    return;
  }
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  // Turned on the software renderer: a raster turned once for the nearest step, copied as it is,
  // once the picture has its raster of this size (a size still settling is drawn turned).
  if (flip == 0 && !upright && texture->width == tw && texture->height == th) {
    if (const Texture* turnedTexture = turnedSprites.Get((*picture)->Path(), tw, th, degrees)) {
      SDL_Rect to{static_cast<int>(std::lround(centre.x - turnedTexture->width * 0.5f)),
                  static_cast<int>(std::lround(centre.y - turnedTexture->height * 0.5f)), turnedTexture->width,
                  turnedTexture->height};
      SDL_RenderCopy(renderer, Tint(turnedTexture, color), nullptr, &to);
      return;
    }
  }
  Tint(texture, color);
  if (flip == 0 && upright) {
    SDL_RenderCopyF(renderer, texture->sdl, nullptr, &dst);
    return;
  }
  // World angles turn counter-clockwise with y up; SDL turns clockwise with y down.
  SDL_RenderCopyExF(renderer, texture->sdl, nullptr, &dst, -degrees, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// A repeating picture seen through the rectangle, shifted by the texture offset (which wraps),
// and turned with the object about the rectangle's centre. Drawn here only when it is turned
// by other than whole quarter turns, or flipped (Plan draws the rest). Tiled pictures are not
// flipped.
void Painter::Impl::DrawTiled(const Texture* tex, const SDL_FRect& dst, glm::vec2 offset, glm::vec2 tiling,
                              float degrees) {
  SDL_Texture* texture = tex->sdl;
  bool turned = std::fmod(degrees, 360.0f) != 0.0f;
  SDL_FPoint centre{dst.x + dst.w * 0.5f, dst.y + dst.h * 0.5f};
  TiledPieces(tex->width, tex->height, dst, offset, tiling, [&](const SDL_Rect& src, const SDL_Rect& to) {
    if (!turned) {
      SDL_RenderCopy(renderer, texture, &src, &to);
      return;
    }
    // Every piece turns about the whole picture's centre, so the pieces stay side by side.
    SDL_FRect piece{float(to.x), float(to.y), float(to.w), float(to.h)};
    SDL_FPoint pivot{centre.x - piece.x, centre.y - piece.y};
    // World angles turn counter-clockwise with y up; SDL turns clockwise with y down.
    SDL_RenderCopyExF(renderer, texture, &src, &piece, -degrees, &pivot, SDL_FLIP_NONE);
  });
}

void Painter::Impl::DrawParticles(ParticleEffect& effect) {
  if (effect.Particles().empty()) return;
  const Texture* texture = nullptr;
  if (effect.sprite) {
    int px = std::max(4, static_cast<int>(effect.startSize * ppu));
    texture = textures.Sprite(effect.sprite->Path(), px, px);
  }
  if (!texture) texture = textures.Dot();
  if (!texture) return;
  for (const auto& p : effect.Particles()) {
    float u = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    float size = glm::mix(effect.startSize, effect.endSize, u) * ppu;
    if (size < 0.5f) continue;
    glm::vec2 c = ToScreen(p.position);
    Color color = glm::mix(effect.startColor, effect.endColor, u);
    SDL_FRect dst{c.x - size * 0.5f, c.y - size * 0.5f, size, size};
    if (batching) {
      batch.Add(renderer, texture, SDL_BLENDMODE_BLEND, dst, color);
      continue;
    }
    Tint(texture, color);
    SDL_RenderCopyF(renderer, texture->sdl, nullptr, &dst);
  }
}

// --- The UI ---------------------------------------------------------------------------------------

void Painter::Impl::DrawUi(const UiLayout& layout) {
  // The button being pressed shrinks about its centre, with what is on it.
  const UiNode* push = nullptr;
  float pushScale = 1.0f;
  if (pressed) {
    const Button* b = pressed->GetComponent<Button>();
    push = b && b->IsLive() && b->interactable ? layout.NodeOf(*pressed) : nullptr;
    if (push && push->interactable) pushScale = b->pressedScale;
  }
  auto pushed = [&](const SceneObject& o) {
    for (const SceneObject* up = &o; up; up = up->Parent())
      if (up == push->object) return true;
    return false;
  };
  for (const UiNode& node : layout.Nodes()) {
    if (node.alpha <= 0.0f) continue;
    const SceneObject& o = *node.object;
    SDL_FRect rect = ToScreen(node.box);
    if (pushScale != 1.0f && pushed(o)) {
      SDL_FRect at = ToScreen(push->box);
      float cx = at.x + at.w * 0.5f, cy = at.y + at.h * 0.5f;
      rect = {cx + (rect.x - cx) * pushScale, cy + (rect.y - cy) * pushScale, rect.w * pushScale, rect.h * pushScale};
    }
    if (const Image* image = o.GetComponent<Image>(); image && image->IsLive()) {
      Color color = image->color;
      if (const Button* b = o.GetComponent<Button>(); b && b->IsLive()) {
        if (!b->interactable || !node.interactable)
          color *= b->disabledColor;
        else if (pressed == &o)
          color *= b->pressedColor;
        else if (hovered == &o || focused == &o)
          color *= b->hoverColor;
        else
          color *= b->normalColor;
      }
      color.a *= node.alpha;
      DrawImage(*image, rect, color);
    }
    if (const Slider* s = o.GetComponent<Slider>(); s && s->IsLive()) DrawSlider(*s, rect, node.alpha);
    if (const TextLabel* label = o.GetComponent<TextLabel>(); label && label->IsLive())
      DrawText(*label, rect, node.alpha, dynamic_cast<const RichTextLabel*>(label) != nullptr);
  }
  // The focus ring: a bright frame just outside the focused control, over everything on it,
  // its corners following the control's own.
  if (const UiNode* node = focused ? layout.NodeOf(*focused) : nullptr; node && node->alpha > 0.0f) {
    SDL_FRect r = ToScreen(node->box);
    float gap = 8.0f * ui, w = std::max(2.0f, 7.0f * ui), out = gap + w * 0.5f;
    SDL_FRect middle{r.x - out, r.y - out, r.w + 2.0f * out, r.h + 2.0f * out};
    shapes.AddRoundedFrame(middle, CornerOf(*focused, r) + out, w, ToSdl(Color(1.0f, 0.93f, 0.45f, node->alpha)));
    shapes.Draw(renderer);
  }
}

// The radius of the corners a control is drawn with: a nine-sliced picture's corner size (its
// pictures are round to the edge of the corner), a slider's half height (its track and knob are
// round), none otherwise (the ring's distance from it still rounds the ring's own corners).
float Painter::Impl::CornerOf(const SceneObject& control, const SDL_FRect& rect) const {
  float limit = std::min(rect.w, rect.h) * 0.5f;
  if (const Image* image = control.GetComponent<Image>();
      image && image->IsLive() && image->sprite && image->sliceCorner > 0.0f)
    return std::min(image->sliceCorner * ui, limit);
  if (const Slider* slider = control.GetComponent<Slider>(); slider && slider->IsLive()) return limit;
  return 0.0f;
}

void Painter::Impl::DrawImage(const Image& image, const SDL_FRect& rect, Color color) {
  if (color.a <= 0.0f || rect.w < 0.5f || rect.h < 0.5f) return;
  if (image.sliceCorner > 0.0f && image.sprite && image.fillMethod == FillMethod::None)
    return DrawSliced(image, rect, color);
  if (image.fillMethod == FillMethod::Radial && image.ringWidth > 0.0f) return DrawRing(image, rect, color);
  SDL_FRect dst = rect;
  if (image.sprite && image.preserveAspect) {
    float tw = 0, th = 0;
    textures.NaturalSize(image.sprite->Path(), &tw, &th);
    if (tw > 0.0f && th > 0.0f) {
      float s = std::min(rect.w / tw, rect.h / th);
      dst = {rect.x + (rect.w - tw * s) * 0.5f, rect.y + (rect.h - th * s) * 0.5f, tw * s, th * s};
    }
  }
  // Rasterised at the size it is drawn, and drawn at whole pixels.
  dst = Snap(dst);
  if (dst.w < 1.0f || dst.h < 1.0f) return;
  const Texture* texture =
      image.sprite ? textures.Sprite(image.sprite->Path(), int(dst.w), int(dst.h), Sampling::Exact) : nullptr;
  float fill = image.fillMethod == FillMethod::None ? 1.0f : image.FillAmount();
  if (fill <= 0.0f) return;
  if (image.fillMethod == FillMethod::Radial && fill < 1.0f) {
    // A pie from twelve o'clock, clockwise, as a triangle fan.
    vertices.clear();
    float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
    int segments = std::max(2, static_cast<int>(64 * fill));
    auto point = [&](float angle) {
      float sx = std::sin(angle), cy2 = -std::cos(angle);
      return Vertex(cx + sx * dst.w * 0.5f, cy + cy2 * dst.h * 0.5f, texture ? Color(color) : color, 0.5f + sx * 0.5f,
                    0.5f + cy2 * 0.5f);
    };
    for (int i = 0; i < segments; ++i) {
      float a0 = fill * 2.0f * float(M_PI) * i / segments, a1 = fill * 2.0f * float(M_PI) * (i + 1) / segments;
      vertices.push_back(Vertex(cx, cy, color, 0.5f, 0.5f));
      vertices.push_back(point(a0));
      vertices.push_back(point(a1));
    }
    if (texture) Tint(texture, colors::kWhite);  // the tint is in the vertices
    SDL_RenderGeometry(renderer, texture ? texture->sdl : nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       nullptr, 0);
    return;
  }
  SDL_Rect src{0, 0, 0, 0};
  bool clipped = false;
  if (fill < 1.0f && (image.fillMethod == FillMethod::Horizontal || image.fillMethod == FillMethod::Vertical)) {
    clipped = true;
    int tw = texture ? texture->width : 1, th = texture ? texture->height : 1;
    if (image.fillMethod == FillMethod::Horizontal) {
      dst.w *= fill;  // fills from the left
      src = {0, 0, std::max(1, static_cast<int>(tw * fill)), th};
    } else {
      float h = dst.h * fill;  // fills from the bottom
      dst.y += dst.h - h;
      dst.h = h;
      src = {0, th - std::max(1, static_cast<int>(th * fill)), tw, std::max(1, static_cast<int>(th * fill))};
    }
  }
  if (!texture) {
    FillRect(renderer, dst, color);
    return;
  }
  SDL_RenderCopyF(renderer, Tint(texture, color), clipped ? &src : nullptr, &dst);
}

void Painter::Impl::DrawRing(const Image& image, const SDL_FRect& rect, Color color) {
  // From twelve o'clock, clockwise, along the inside of the rectangle's largest square.
  float side = std::min(rect.w, rect.h);
  float width = std::min(image.ringWidth * ui, side * 0.5f), fill = image.FillAmount();
  if (fill <= 0.0f) return;
  shapes.AddArc({rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f}, (side - width) * 0.5f, width, 0.0f,
                fill * 2.0f * float(M_PI), ToSdl(color));
  shapes.Draw(renderer);
}

void Painter::Impl::DrawSliced(const Image& image, const SDL_FRect& rect, Color color) {
  // The picture rasterised with its corners at the drawn corner size, then cut in three by three.
  float corner = std::min({image.sliceCorner * ui, rect.w * 0.5f, rect.h * 0.5f});
  int side = std::max(3, static_cast<int>(std::lround(corner * 3.0f)));
  const Texture* picture = textures.Sprite(image.sprite->Path(), side, side);
  if (!picture) return FillRect(renderer, rect, color);
  int tw = picture->width, th = picture->height;
  SDL_Texture* texture = Tint(picture, color);
  const int sx[4] = {0, tw / 3, tw - tw / 3, tw};
  const int sy[4] = {0, th / 3, th - th / 3, th};
  // Whole output pixels, so neighbouring pieces meet without a seam.
  auto px = [](float v) { return std::round(v); };
  const float dx[4] = {px(rect.x), px(rect.x + corner), px(rect.x + rect.w - corner), px(rect.x + rect.w)};
  const float dy[4] = {px(rect.y), px(rect.y + corner), px(rect.y + rect.h - corner), px(rect.y + rect.h)};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      SDL_Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      SDL_FRect dst{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
      if (src.w <= 0 || src.h <= 0 || dst.w <= 0.0f || dst.h <= 0.0f) continue;
      SDL_RenderCopyF(renderer, texture, &src, &dst);
    }
  }
}

void Painter::Impl::DrawSlider(const Slider& slider, const SDL_FRect& rect, float alpha) {
  // A track drawn from a picture is the thicker groove it was drawn as.
  float trackH = std::max(4.0f, rect.h * (slider.trackSprite ? 0.5f : 0.3f));
  SDL_FRect track{rect.x, rect.y + (rect.h - trackH) * 0.5f, rect.w, trackH};
  auto faded = [alpha](Color c) {
    c.a *= alpha;
    return c;
  };
  track = Snap(track);
  auto picture = [&](const SpriteRef& sprite, const SDL_FRect& at) -> const Texture* {
    if (!sprite || at.w < 1.0f || at.h < 1.0f) return nullptr;
    return textures.Sprite(sprite->Path(), int(at.w), int(at.h), Sampling::Exact);
  };
  float value = slider.NormalizedValue();
  if (const Texture* t = picture(slider.trackSprite, track)) {
    SDL_RenderCopyF(renderer, Tint(t, faded(slider.trackColor)), nullptr, &track);
  } else {
    FillRect(renderer, track, faded(slider.trackColor));
  }
  SDL_FRect fill = track;
  fill.w = track.w * value;
  if (const Texture* t = picture(slider.fillSprite, track)) {
    SDL_Rect src{0, 0, static_cast<int>(std::lround(t->width * value)), t->height};
    SDL_Texture* texture = Tint(t, faded(slider.fillColor));
    if (src.w > 0) SDL_RenderCopyF(renderer, texture, &src, &fill);
  } else {
    FillRect(renderer, fill, faded(slider.fillColor));
  }
  float knob = rect.h * 0.9f;
  SDL_FRect handle = Snap({track.x + fill.w - knob * 0.5f, rect.y + (rect.h - knob) * 0.5f, knob, knob});
  const Texture* dot = picture(slider.handleSprite, handle);
  if (!dot) dot = textures.Dot();
  if (dot) SDL_RenderCopyF(renderer, Tint(dot, faded(slider.handleColor)), nullptr, &handle);
}

namespace {
void TintText(SDL_Texture* texture, const Color& c) {
  SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(texture, Byte(c.a));
}
}  // namespace

void Painter::Impl::DrawText(const TextLabel& label, const SDL_FRect& rect, float alpha, bool rich) {
  if (!text.Available() || label.text.empty()) return;
  std::vector<TextRun> runs = rich ? ParseRichText(label.text, label.color, label.bold, label.fontSize)
                                   : std::vector<TextRun>{{label.text, label.color, label.bold, false, label.fontSize}};
  std::vector<TextLine> lines = LayOut(runs, rect.w, ui, text);
  float total = 0.0f;
  for (const TextLine& line : lines) total += line.height;
  float y = rect.y + (rect.h - total) * 0.5f;
  for (const TextLine& line : lines) {
    float x = rect.x;
    if (label.align == TextAlign::Center) x += (rect.w - line.width) * 0.5f;
    if (label.align == TextAlign::Right) x += rect.w - line.width;
    for (const PlacedRun& piece : line.pieces) {
      int w = 0, h = 0;
      SDL_Texture* texture = text.Text(piece.text, piece.style, &w, &h);
      if (!texture) continue;
      // Mixed sizes share a baseline; whole pixels, so the text is copied texel for texel.
      SDL_FRect dst{std::round(x + piece.x), std::round(y + (line.height - h)), float(w), float(h)};
      if (label.shadowColor.a > 0.0f) {
        Color shadow = label.shadowColor;
        shadow.a *= alpha;
        TintText(texture, shadow);
        SDL_FRect offset{std::round(dst.x + label.shadowOffset.x * ui), std::round(dst.y - label.shadowOffset.y * ui),
                         dst.w, dst.h};
        SDL_RenderCopyF(renderer, texture, nullptr, &offset);
      }
      Color c = piece.color;
      c.a *= alpha;
      TintText(texture, c);
      SDL_RenderCopyF(renderer, texture, nullptr, &dst);
    }
    y += line.height;
  }
}

}  // namespace lh::sdl
