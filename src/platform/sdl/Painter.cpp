#include "platform/sdl/Painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Rendering.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "platform/sdl/RichText.h"
#include "platform/sdl/Textures.h"

namespace lh::sdl {
namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void Tint(SDL_Texture* texture, const Color& c) {
  SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(texture, Byte(c.a));
}

void FillRect(SDL_Renderer* r, const SDL_FRect& rect, const Color& c) {
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
  SDL_RenderFillRectF(r, &rect);
}

SDL_Vertex Vertex(float x, float y, const Color& c, float u = 0, float v = 0) {
  return SDL_Vertex{{x, y}, {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}, {u, v}};
}

}  // namespace

struct Painter::Impl {
  Impl(SDL_Renderer* r, std::string root) : renderer(r), textures(r, std::move(root)), text(r) {}

  SDL_Renderer* renderer;
  TextureCache textures;
  TextCache text;
  const SceneObject* hovered = nullptr;
  const SceneObject* pressed = nullptr;
  const SceneObject* focused = nullptr;  // the keyboard's and controller's button

  // The view of this frame.
  Viewport vp;
  glm::vec2 camera{0.0f};
  float ppu = 1.0f;   // output pixels per world unit
  float ui = 1.0f;    // output pixels per reference pixel

  struct Item {
    Renderer* renderer;
    int32_t order;
    float z;
    size_t sequence;
  };
  std::vector<Item> items;
  std::vector<SDL_Vertex> vertices;

  glm::vec2 ToScreen(glm::vec2 w) const {
    return {vp.x + vp.w * 0.5f + (w.x - camera.x) * ppu, vp.y + vp.h * 0.5f - (w.y - camera.y) * ppu};
  }
  SDL_FRect ToScreen(const UiBox& box) const {
    return {vp.x + box.min.x * ui, vp.y + (UiLayout::kReference.y - box.max.y) * ui, box.Size().x * ui,
            box.Size().y * ui};
  }

  void DrawWorld(World& world);
  void DrawSprite(SpriteDisplay& sprite);
  void DrawTiled(SDL_Texture* texture, const SDL_FRect& dst, glm::vec2 offset, glm::vec2 tiling, float degrees);
  void DrawParticles(ParticleEffect& effect);
  void DrawUi(const UiLayout& layout);
  void DrawImage(const Image& image, const SDL_FRect& rect, Color color);
  void DrawSliced(const Image& image, const SDL_FRect& rect, Color color);
  void DrawSlider(const Slider& slider, const SDL_FRect& rect, float alpha);
  void DrawText(const TextLabel& label, const SDL_FRect& rect, float alpha, bool rich);
};

Painter::Painter(SDL_Renderer* renderer, std::string assetRoot)
    : impl_(std::make_unique<Impl>(renderer, std::move(assetRoot))) {}
Painter::~Painter() = default;

void Painter::SetPointerState(const SceneObject* hovered, const SceneObject* pressed) {
  impl_->hovered = hovered;
  impl_->pressed = pressed;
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
  viewport_ = im.vp = vp;
  im.ui = vp.w / UiLayout::kReference.x;

  SDL_RenderSetClipRect(im.renderer, nullptr);
  SDL_SetRenderDrawColor(im.renderer, 0, 0, 0, 255);
  SDL_RenderClear(im.renderer);
  SDL_Rect clip{vp.x, vp.y, vp.w, vp.h};
  SDL_RenderSetClipRect(im.renderer, &clip);
  im.DrawWorld(world);
  im.focused = world.GetFocus().Focused();
  im.DrawUi(layout);
  im.textures.EndFrame();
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
  FillRect(renderer, {float(vp.x), float(vp.y), float(vp.w), float(vp.h)}, Color(glm::vec3(background), 1.0f));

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
  for (const Item& item : items) {
    if (auto* sprite = dynamic_cast<SpriteDisplay*>(item.renderer))
      DrawSprite(*sprite);
    else if (auto* effect = dynamic_cast<ParticleEffect*>(item.renderer))
      DrawParticles(*effect);
  }
}

void Painter::Impl::DrawSprite(SpriteDisplay& display) {
  const Transform& t = display.GetTransform();
  glm::vec3 scale = t.LossyScale();
  Color color = display.color;
  const SpriteRef* picture = &display.sprite;
  if (const Animator* animator = display.Object().GetComponent<Animator>(); animator && animator->IsLive()) {
    scale *= animator->ScaleFactor();
    color *= animator->Tint();
    if (const SpriteRef* frame = animator->Frame(); frame && *frame) picture = frame;
  }
  if (!*picture) return;
  glm::vec2 size = display.size * glm::abs(glm::vec2(scale));
  float w = size.x * ppu, h = size.y * ppu;
  if (w < 0.5f || h < 0.5f || color.a <= 0.0f) return;
  glm::vec2 centre = ToScreen(glm::vec2(t.Position()));
  SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
  glm::vec2 offset = display.TextureOffset("_MainTex");
  glm::vec2 tiling = glm::max(display.tiling, glm::vec2(0.01f));
  bool tiled = offset != glm::vec2(0.0f) || tiling != glm::vec2(1.0f);
  int tw = static_cast<int>(std::ceil(tiled ? w / tiling.x : w));
  int th = static_cast<int>(std::ceil(tiled ? h / tiling.y : h));
  SDL_Texture* texture = textures.Sprite((*picture)->Path(), tw, th, tiled);
  if (!texture) return;
  Tint(texture, color);
  if (tiled) {
    DrawTiled(texture, dst, offset, tiling, t.RotationZ());
    return;
  }
  int flip = SDL_FLIP_NONE;
  if ((scale.x < 0.0f) != display.flipX) flip |= SDL_FLIP_HORIZONTAL;
  if (scale.y < 0.0f) flip |= SDL_FLIP_VERTICAL;
  // World angles turn counter-clockwise with y up; SDL turns clockwise with y down.
  SDL_RenderCopyExF(renderer, texture, nullptr, &dst, -t.RotationZ(), nullptr, static_cast<SDL_RendererFlip>(flip));
}

// A repeating picture seen through the rectangle, shifted by the texture offset (which wraps),
// and turned with the object about the rectangle's centre: a background turned a quarter turn
// scrolls sideways by its vertical offset. Tiled pictures are not flipped.
void Painter::Impl::DrawTiled(SDL_Texture* texture, const SDL_FRect& dst, glm::vec2 offset, glm::vec2 tiling,
                              float degrees) {
  int tw = 0, th = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  // Cuts [start, start + span) at whole texture repeats: fn(where in the texture, how much,
  // how far along the span). Only the first piece starts inside the texture; the rest start at
  // its edge exactly, so no rounding of a running sum can leave a sliver or a gap.
  auto pieces = [](float start, float span, auto&& fn) {
    float fraction = start - std::floor(start);
    if (!(fraction < 1.0f)) fraction = 0.0f;  // a hair below a whole number rounds up to it
    float along = 0.0f;
    for (int guard = 0; along < span - 1e-5f && guard < 64; ++guard) {
      float piece = std::min(1.0f - fraction, span - along);
      fn(fraction, piece, along);
      along += piece;
      fraction = 0.0f;
    }
  };
  bool turned = std::fmod(degrees, 360.0f) != 0.0f;
  SDL_FPoint centre{dst.x + dst.w * 0.5f, dst.y + dst.h * 0.5f};
  pieces(offset.x, tiling.x, [&](float fx, float px, float ux) {
    pieces(offset.y, tiling.y, [&](float fy, float py, float uy) {
      // Texture rows run top down; v runs bottom up. Edges snap to whole pixels on both
      // sides so neighbouring pieces meet without a seam.
      int sx0 = static_cast<int>(std::lround(fx * tw)), sx1 = static_cast<int>(std::lround((fx + px) * tw));
      int sy0 = static_cast<int>(std::lround((1.0f - fy - py) * th)), sy1 = static_cast<int>(std::lround((1.0f - fy) * th));
      int dx0 = static_cast<int>(std::lround(dst.x + ux / tiling.x * dst.w));
      int dx1 = static_cast<int>(std::lround(dst.x + (ux + px) / tiling.x * dst.w));
      int dy0 = static_cast<int>(std::lround(dst.y + dst.h - (uy + py) / tiling.y * dst.h));
      int dy1 = static_cast<int>(std::lround(dst.y + dst.h - uy / tiling.y * dst.h));
      if (sx1 <= sx0 || sy1 <= sy0 || dx1 <= dx0 || dy1 <= dy0) return;
      SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
      if (!turned) {
        SDL_Rect piece{dx0, dy0, dx1 - dx0, dy1 - dy0};
        SDL_RenderCopy(renderer, texture, &src, &piece);
        return;
      }
      // Every piece turns about the whole picture's centre, so the pieces stay side by side.
      SDL_FRect piece{float(dx0), float(dy0), float(dx1 - dx0), float(dy1 - dy0)};
      SDL_FPoint pivot{centre.x - piece.x, centre.y - piece.y};
      // World angles turn counter-clockwise with y up; SDL turns clockwise with y down.
      SDL_RenderCopyExF(renderer, texture, &src, &piece, -degrees, &pivot, SDL_FLIP_NONE);
    });
  });
}

void Painter::Impl::DrawParticles(ParticleEffect& effect) {
  if (effect.Particles().empty()) return;
  SDL_Texture* texture = nullptr;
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
    Tint(texture, glm::mix(effect.startColor, effect.endColor, u));
    SDL_FRect dst{c.x - size * 0.5f, c.y - size * 0.5f, size, size};
    SDL_RenderCopyF(renderer, texture, nullptr, &dst);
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
  // The focus ring: a bright frame just outside the focused button, over everything on it.
  if (const UiNode* node = focused ? layout.NodeOf(*focused) : nullptr; node && node->alpha > 0.0f) {
    SDL_FRect r = ToScreen(node->box);
    float gap = 8.0f * ui, w = std::max(2.0f, 7.0f * ui);
    r = {r.x - gap - w, r.y - gap - w, r.w + 2 * (gap + w), r.h + 2 * (gap + w)};
    Color c(1.0f, 0.93f, 0.45f, node->alpha);
    FillRect(renderer, {r.x, r.y, r.w, w}, c);
    FillRect(renderer, {r.x, r.y + r.h - w, r.w, w}, c);
    FillRect(renderer, {r.x, r.y + w, w, r.h - 2 * w}, c);
    FillRect(renderer, {r.x + r.w - w, r.y + w, w, r.h - 2 * w}, c);
  }
}

void Painter::Impl::DrawImage(const Image& image, const SDL_FRect& rect, Color color) {
  if (color.a <= 0.0f || rect.w < 0.5f || rect.h < 0.5f) return;
  if (image.sliceCorner > 0.0f && image.sprite && image.fillMethod == FillMethod::None) return DrawSliced(image, rect, color);
  SDL_Texture* texture = image.sprite ? textures.Sprite(image.sprite->Path(), int(std::ceil(rect.w)), int(std::ceil(rect.h))) : nullptr;
  SDL_FRect dst = rect;
  if (texture && image.preserveAspect) {
    int tw = 1, th = 1;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    float s = std::min(rect.w / tw, rect.h / th);
    dst = {rect.x + (rect.w - tw * s) * 0.5f, rect.y + (rect.h - th * s) * 0.5f, tw * s, th * s};
  }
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
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
    return;
  }
  SDL_Rect src{0, 0, 0, 0};
  bool clipped = false;
  if (fill < 1.0f && (image.fillMethod == FillMethod::Horizontal || image.fillMethod == FillMethod::Vertical)) {
    clipped = true;
    int tw = 1, th = 1;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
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
  Tint(texture, color);
  SDL_RenderCopyF(renderer, texture, clipped ? &src : nullptr, &dst);
}

void Painter::Impl::DrawSliced(const Image& image, const SDL_FRect& rect, Color color) {
  // The picture rasterised with its corners at the drawn corner size, then cut in three by three.
  float corner = std::min({image.sliceCorner * ui, rect.w * 0.5f, rect.h * 0.5f});
  int side = std::max(3, static_cast<int>(std::lround(corner * 3.0f)));
  SDL_Texture* texture = textures.Sprite(image.sprite->Path(), side, side, /*exact=*/true);
  if (!texture) return FillRect(renderer, rect, color);
  int tw = 1, th = 1;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  Tint(texture, color);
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
  auto picture = [&](const SpriteRef& sprite, const SDL_FRect& at) -> SDL_Texture* {
    if (!sprite) return nullptr;
    return textures.Sprite(sprite->Path(), int(std::ceil(at.w)), int(std::ceil(at.h)));
  };
  float value = slider.NormalizedValue();
  if (SDL_Texture* t = picture(slider.trackSprite, track)) {
    Tint(t, faded(slider.trackColor));
    SDL_RenderCopyF(renderer, t, nullptr, &track);
  } else {
    FillRect(renderer, track, faded(slider.trackColor));
  }
  SDL_FRect fill = track;
  fill.w = track.w * value;
  if (SDL_Texture* t = picture(slider.fillSprite, track)) {
    int tw = 1, th = 1;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    SDL_Rect src{0, 0, static_cast<int>(std::lround(tw * value)), th};
    Tint(t, faded(slider.fillColor));
    if (src.w > 0) SDL_RenderCopyF(renderer, t, &src, &fill);
  } else {
    FillRect(renderer, fill, faded(slider.fillColor));
  }
  float knob = rect.h * 0.9f;
  SDL_FRect handle{track.x + fill.w - knob * 0.5f, rect.y + (rect.h - knob) * 0.5f, knob, knob};
  SDL_Texture* dot = picture(slider.handleSprite, handle);
  if (!dot) dot = textures.Dot();
  if (dot) {
    Tint(dot, faded(slider.handleColor));
    SDL_RenderCopyF(renderer, dot, nullptr, &handle);
  }
}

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
      SDL_FRect dst{x + piece.x, y + (line.height - h), float(w), float(h)};  // mixed sizes share a baseline
      if (label.shadowColor.a > 0.0f) {
        Color shadow = label.shadowColor;
        shadow.a *= alpha;
        Tint(texture, shadow);
        SDL_FRect offset{dst.x + label.shadowOffset.x * ui, dst.y - label.shadowOffset.y * ui, dst.w, dst.h};
        SDL_RenderCopyF(renderer, texture, nullptr, &offset);
      }
      Color c = piece.color;
      c.a *= alpha;
      Tint(texture, c);
      SDL_RenderCopyF(renderer, texture, nullptr, &dst);
    }
    y += line.height;
  }
}

}  // namespace lh::sdl
