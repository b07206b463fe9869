/*
 * Turns a text of timed input events into a list and plays it into the world frame by frame. Load
 * reads the file and hands its text to Parse, which sorts the events by frame; Apply walks that
 * list with the cursor next_, which Parse resets and Apply only advances, so frames must be
 * applied in rising order. Press, release, axis and key events go to the world's Input, while
 * click and slide events look up a scene object by path and act on its button or slider.
 */
#include "app/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/KeyBindings.h"
#include "platform/LevelLoader.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/World.h"

namespace lh::app {

bool ScriptedInput::Load(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadInputFile(path, "input file", kMaxBytes, text, error)) return false;
  return Parse(text, path, error);
}

// The old events go first. On false the list holds just the events before the bad line, not yet
// sorted, so it must not be applied.
bool ScriptedInput::Parse(const std::string& text, const std::string& name, std::string& error) {
  source_ = name;
  events_.clear();
  next_ = 0;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Cuts at the first # wherever it stands, so a name or path cannot contain one.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    Event e{};
    e.line = number;
    std::string verb;
    if (!(words >> e.frame)) {
      // Only blanks left means an empty or comment line; other text without a leading number, such
      // as "press Jump", is an error.
      if (words.eof() && line.find_first_not_of(" \t\r") == std::string::npos) continue;
      error = Concat(name, " line ", number, ": expected a frame number first");
      return false;
    }
    bool ok = e.frame >= 1 && static_cast<bool>(words >> verb);
    if (ok && verb == "press") {
      e.kind = Event::Kind::Press;
      ok = static_cast<bool>(words >> e.name);
    } else if (ok && verb == "release") {
      e.kind = Event::Kind::Release;
      int button = -1;
      ok = static_cast<bool>(words >> button) && button >= 0 && button <= 2;
      e.value = static_cast<float>(button);
    } else if (ok && verb == "axis") {
      e.kind = Event::Kind::Axis;
      ok = static_cast<bool>(words >> e.name >> e.value);
    } else if (ok && verb == "click") {
      e.kind = Event::Kind::Click;
      ok = static_cast<bool>(words >> e.name);
    } else if (ok && verb == "slide") {
      e.kind = Event::Kind::Slide;
      ok = static_cast<bool>(words >> e.name >> e.value) && std::isfinite(e.value);
    } else if (ok && verb == "key") {
      // The rest of the line: SDL key names may have spaces ("Left Shift").
      e.kind = Event::Kind::Key;
      // The rest begins with the blank after the verb and may end in the \r of a Windows line
      // ending; both are trimmed, while blanks inside the name stay.
      std::getline(words, e.name);
      size_t from = e.name.find_first_not_of(" \t"), to = e.name.find_last_not_of(" \t\r");
      e.name = from == std::string::npos ? "" : e.name.substr(from, to - from + 1);
      if (!e.name.empty() && !ActionForKey(e.name) && !MenuActionForKey(e.name)) {
        error = Concat(name, " line ", number, ": the key \"", e.name, "\" does nothing in the game");
        return false;
      }
      ok = !e.name.empty();
    } else {
      ok = false;
    }
    std::string extra;
    // Left-over words refuse the whole line: "45 release 0 1" is an error, not a release of button
    // 0.
    if (!ok || (words >> extra)) {
      error = Concat(
          name, " line ", number,
          ": expected FRAME press NAME | release 0-2 | axis NAME VALUE | click PATH | slide PATH VALUE | key NAME");
      return false;
    }
    events_.push_back(std::move(e));
  }
  // Stable, so events of the same frame are applied in the order they have in the file.
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return true;
}

namespace {

// The object at a path from a root ("Canvas/MainMenu/Play") that has a T; the first root of
// that name that has one.
SceneObject* Find(World& world, std::string_view path) {
  std::vector<SceneObject*> roots;
  world.Roots(roots);
  std::string_view first = path.substr(0, path.find('/'));
  // Fallback: the first object at the path with neither button nor slider, returned when no root
  // of that name leads to one that has either.
  SceneObject* found = nullptr;
  for (SceneObject* root : roots) {
    if (root->Name() != first) continue;
    SceneObject* target = root;
    // "Canvas/MainMenu/Play" looks for "MainMenu/Play" below the root; a path without a slash
    // names the root itself.
    if (first.size() < path.size()) {
      Transform* t = root->GetTransform().Find(path.substr(first.size() + 1));
      target = t ? &t->Object() : nullptr;
    }
    if (target && (target->GetComponent<Button>() || target->GetComponent<Slider>())) return target;
    if (target && !found) found = target;
  }
  return found;
}

}  // namespace

void ScriptedInput::Apply(int64_t frame, World& world) {
  Input& input = world.GetInput();
  // If the first call is for frame 12, events of 10 and 11 are passed over and those of 12
  // applied. The cursor moves before an event is handled, so none runs twice.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const Event& e = events_[next_++];
    if (e.frame < frame) continue;  // a frame that never ran (the run started later)
    switch (e.kind) {
      case Event::Kind::Press: input.PressButton(e.name); break;
      case Event::Kind::Release: input.ReleaseMouseButton(static_cast<int>(e.value)); break;
      case Event::Kind::Axis: input.SetAxis(e.name, e.value); break;
      case Event::Kind::Key: ApplyKey(e.name, input); break;
      case Event::Kind::Click:
      case Event::Kind::Slide: {
        SceneObject* target = Find(world, e.name);
        // At most one of the two is set, so a click on a slider's path ends in the "no button"
        // error.
        Button* button = target && e.kind == Event::Kind::Click ? target->GetComponent<Button>() : nullptr;
        Slider* slider = target && e.kind == Event::Kind::Slide ? target->GetComponent<Slider>() : nullptr;
        if (!button && !slider) {
          Log::Error(Concat(source_, " line ", e.line, ": no ", e.kind == Event::Kind::Click ? "button" : "slider",
                            " at ", e.name));
        } else if (button ? !button->IsLive() || !button->interactable || BlockedByFade(*target)
                          : !slider->IsLive() || !slider->interactable || BlockedByFade(*target)) {
          Log::Info(Concat(source_, " line ", e.line, button ? ": the button at " : ": the slider at ", e.name,
                           button ? " cannot be clicked now" : " cannot be moved now"));
        } else if (button) {
          input.NoteClick(*target);
          button->Click();
        } else {
          slider->SetValue(e.value);
          // Read back after the set, so the input notes the value the slider holds, not the one
          // the script asked for.
          input.NoteSlide(*target, slider->Value());
        }
        break;
      }
    }
  }
}

}  // namespace lh::app
