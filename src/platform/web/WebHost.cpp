/*
 * Connects the engine to the page: persistent storage, window size, run events and the place of
 * the controls. Storage work is asynchronous: a JavaScript function starts it and later calls an
 * exported C function with a problem text, empty on success. Mounting keeps its callback in Ready
 * until then, while two flags make sure that only one write runs at a time.
 */
#include "platform/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"
#include "platform/World.h"
#include "platform/sdl/Painter.h"

namespace {

std::function<void(const std::string&)>& Ready() {
  static std::function<void(const std::string&)> ready;
  return ready;
}

bool syncRunning = false;
bool syncAgain = false;

}  // namespace

extern "C" {

// IDBFS's first read is over: an empty `problem` when it worked.
EMSCRIPTEN_KEEPALIVE void lh_web_mounted(const char* problem) {
  // Taken out before it runs, so it runs once per mount, and a new mount begun inside it keeps its
  // own callback.
  std::function<void(const std::string&)> ready = std::exchange(Ready(), {});
  if (ready) ready(problem ? problem : "");
}

EMSCRIPTEN_KEEPALIVE void lh_web_synced(const char* problem) {
  // Has to be cleared before the repeat below, which would otherwise find a write running and
  // merely set syncAgain once more. A failed write clears it too.
  syncRunning = false;
  if (problem && *problem) lh::Log::Error(lh::Concat("The browser did not keep the save: ", problem));
  if (std::exchange(syncAgain, false)) lh::web::SyncPersistentDirectory();
}

}  // extern "C"

// clang-format off
EM_JS(void, lh_js_mount, (const char* directory), {
  var dir = UTF8ToString(directory);
  var done = function(problem) {
    var text = problem ? String(problem) : "";
    // Counts UTF-8 bytes plus the terminator, since a JavaScript length counts UTF-16 units. The
    // buffer is freed as soon as the callback returns, so the C side must not keep the pointer.
    var bytes = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(bytes);
    stringToUTF8(text, ptr, bytes);
    _lh_web_mounted(ptr);
    _free(ptr);
  };
  try {
    // Made before the storage check, so the directory exists in memory even where IndexedDB is
    // missing.
    FS.mkdirTree(dir);
  } catch (e) {
  }
  if (typeof indexedDB === "undefined") {
    done("this browser has no persistent storage (IndexedDB)");
    return;
  }
  try {
    FS.mount(IDBFS, {}, dir);
  } catch (e) {
    done("cannot mount the browser's storage at " + dir + ": " + e);
    return;
  }
  FS.syncfs(true, function(error) {
    if (!error) {
      done("");
      return;
    }
    // The directory stays, in memory only.
    try {
      FS.unmount(dir);
      FS.mkdirTree(dir);
    } catch (e) {
    }
    done("cannot read the browser's storage: " + (error.message || error));
  });
});

EM_JS(void, lh_js_sync, (), {
  FS.syncfs(false, function(error) {
    var text = error ? String(error.message || error) : "";
    var bytes = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(bytes);
    stringToUTF8(text, ptr, bytes);
    _lh_web_synced(ptr);
    _free(ptr);
  });
});

// Outside a page (node, for a headless run) there is no window: the game's default size then.
EM_JS(int, lh_js_window_width, (), { return typeof window === "undefined" ? 1280 : Math.max(1, window.innerWidth | 0); });
EM_JS(int, lh_js_window_height, (), { return typeof window === "undefined" ? 720 : Math.max(1, window.innerHeight | 0); });

EM_JS(void, lh_js_first_frame, (), {
  if (Module.onFirstFrame) Module.onFirstFrame();
});

EM_JS(void, lh_js_run_over, (int code), {
  if (Module.onRunOver) Module.onRunOver(code);
});
// clang-format on

namespace lh::web {

void MountPersistentDirectory(const std::string& directory, std::function<void(const std::string&)> ready) {
  // Stored before the call, because without IndexedDB the JavaScript reports back at once, before
  // lh_js_mount returns.
  Ready() = std::move(ready);
  lh_js_mount(directory.c_str());
}

// Requests during a write collapse into one: if two arrive while the first is being written,
// lh_web_synced starts a single further write that carries both changes.
void SyncPersistentDirectory() {
  if (syncRunning) {
    syncAgain = true;
    return;
  }
  syncRunning = true;
  lh_js_sync();
}

bool SyncPending() { return syncRunning || syncAgain; }

void WindowSize(int& width, int& height) {
  width = lh_js_window_width();
  height = lh_js_window_height();
}

void FirstFrameShown() { lh_js_first_frame(); }

void RunOver(int code) { lh_js_run_over(code); }

std::string ControlsBox(const std::string& path) {
  World* world = World::Current();
  SceneObject* canvas = world ? world->Find("Canvas") : nullptr;
  Transform* root = canvas ? canvas->GetTransform().Find(path) : nullptr;
  // A root can only be found through a world, so this check also covers the use of world below.
  if (!root || !root->Object().ActiveInHierarchy()) return "null";
  UiLayout layout;
  layout.Build(*world);
  auto live = [](const Component* c) { return c && c->IsLive(); };
  bool any = false;
  UiBox all;
  for (const UiNode& node : layout.Nodes()) {
    const SceneObject& o = *node.object;
    if (node.alpha <= 0.0f || !(live(o.GetComponent<Button>()) || live(o.GetComponent<Slider>()))) continue;
    // Climbs the parents until the root or the top; null means the control lies outside the
    // requested part. The root itself counts as inside.
    const SceneObject* up = &o;
    while (up && up != &root->Object()) up = up->Parent();
    if (!up) continue;
    // The first box is taken as it is, so the default-constructed one never stretches the result.
    all.min = any ? glm::min(all.min, node.box.min) : node.box.min;
    all.max = any ? glm::max(all.max, node.box.max) : node.box.max;
    any = true;
  }
  if (!any) return "null";
  // The canvas fills the page, and the game letterboxes into it as the painter does.
  int width = 1, height = 1;
  WindowSize(width, height);
  sdl::Viewport view = sdl::Letterbox(width, height);
  float scale = static_cast<float>(view.w) / UiLayout::kReference.x;
  char text[160];
  // The layout's y points up and the page's down, so the top edge comes from max.y. With a
  // reference 720 high, scale 1 and no bars, a box from 600 to 700 gives y 20 and h 100.
  std::snprintf(text, sizeof text, "{\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f}", view.x + all.min.x * scale,
                view.y + (UiLayout::kReference.y - all.max.y) * scale, (all.max.x - all.min.x) * scale,
                (all.max.y - all.min.y) * scale);
  return text;
}

}  // namespace lh::web
