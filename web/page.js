// The page around the game: starts it with the page's options, keeps sound for after the first
// tap, pauses the game when the page hides or turns to portrait, offers fullscreen and, while
// the Settings screen shows, Export and Import of the save. Fullscreen is offered on the main menu.
//
// Options come from the query string, as on the command line: ?frames=600&seed=3&autoplay.
// "input" carries a scripted-input text (the --input format, lines separated by newlines or
// ";"). window.lanehop gives tests the state report, the exit code and the first frame's time.
"use strict";

(function () {
  var kStatePath = "/tmp/lanehop-state.json";
  var kInputPath = "/tmp/lanehop-input.txt";
  var kSavePath = "/data/player.fun";
  // The options a page may set; anything else in the query string is left alone.
  var kOptions = ["frames", "seconds", "dt", "seed", "autoplay", "verbose", "headless", "level"];

  var $ = function (id) { return document.getElementById(id); };
  var params = new URLSearchParams(location.search);
  var scripted = params.has("input");
  var args = [];
  kOptions.forEach(function (name) {
    if (!params.has(name)) return;
    args.push("--" + name);
    var value = params.get(name);
    if (value !== "") args.push(value);
  });
  if (scripted) args.push("--input", kInputPath);
  args.push("--state-out", kStatePath);

  var errors = [];
  var report = {
    firstFrameMs: null,   // since the page started loading
    exitCode: null,       // once the run is over
    errors: errors,       // the program's error output
    state: function () {
      try { return JSON.parse(FS.readFile(kStatePath, { encoding: "utf8" })); } catch (e) { return null; }
    },
    live: function () {
      return Module._lh_web_live_state ? JSON.parse(UTF8ToString(Module._lh_web_live_state())) : null;
    },
    savedBytes: function () {
      try { return Array.from(FS.readFile(kSavePath)); } catch (e) { return null; }
    },
  };
  window.lanehop = report;

  function fail(text) {
    $("failuretext").textContent = text;
    $("failure").classList.remove("hidden");
    $("loading").classList.add("hidden");
  }

  window.Module = {
    canvas: $("canvas"),
    arguments: args,
    preRun: [function () {
      if (!scripted) return;
      FS.mkdirTree("/tmp");
      FS.writeFile(kInputPath, params.get("input").split(";").join("\n") + "\n");
    }],
    print: function (text) { console.log(text); },
    printErr: function (text) {
      errors.push(text);
      console.error(text);
    },
    onFirstFrame: function () {
      report.firstFrameMs = Math.round(performance.now());
      $("loading").classList.add("hidden");
      // A scripted run needs no gesture: it plays no sound a person waits for.
      if (!scripted) $("start").classList.remove("hidden");
    },
    onRunOver: function (code) {
      report.exitCode = code;
      // Quit on a phone: the page says so and offers a new start (a test run just ends).
      if (!scripted) {
        $("endtext").textContent = code === 0 ? "Your progress is saved." : "Something went wrong: reload the page.";
        $("end").classList.remove("hidden");
      }
    },
    onAbort: function (what) { fail("The game stopped: " + what); },
  };
  window.addEventListener("error", function (e) { errors.push(String(e.message || e)); });

  // --- Sound after a gesture ---------------------------------------------------------------------
  // Browsers keep audio suspended until the page is touched: every tap resumes it.
  function resumeAudio() {
    try {
      if (typeof AL !== "undefined" && AL.contexts) {
        for (var id in AL.contexts) {
          var context = AL.contexts[id];
          if (context && context.audioCtx && context.audioCtx.state !== "running") context.audioCtx.resume();
        }
      }
    } catch (e) { /* no sound is no reason to stop */ }
  }
  ["pointerdown", "touchend", "keydown"].forEach(function (type) {
    document.addEventListener(type, resumeAudio, { capture: true, passive: true });
  });
  $("again").addEventListener("click", function () { location.reload(); });
  $("start").addEventListener("click", function () {
    resumeAudio();
    $("start").classList.add("hidden");
    $("canvas").focus();
  });

  // --- Pause when hidden or turned to portrait -----------------------------------------------------
  function pause() { if (Module._lh_web_pause) Module._lh_web_pause(); }
  document.addEventListener("visibilitychange", function () { if (document.hidden) pause(); });
  window.addEventListener("pagehide", pause);
  var portrait = window.matchMedia("(orientation: portrait) and (max-width: 900px)");
  var onTurn = function () { if (portrait.matches) pause(); };
  if (portrait.addEventListener) portrait.addEventListener("change", onTurn); else portrait.addListener(onTurn);

  // --- Fullscreen ------------------------------------------------------------------------------------
  var fullscreen = $("fullscreen");
  var root = document.documentElement;
  var request = root.requestFullscreen || root.webkitRequestFullscreen;
  fullscreen.addEventListener("click", function () {
    var done = request.call(root, { navigationUI: "hide" });
    if (done && done.then) {
      done.then(function () {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(function () {});
      }).catch(function () {});
    }
  });

  // --- Export and Import, while Settings shows ------------------------------------------------------
  var savebar = $("savebar");
  var message = $("savemessage");
  var shows = function (screen) {
    return !!(Module._lh_web_screen_shows && Module.ccall("lh_web_screen_shows", "number", ["string"], [screen]));
  };
  setInterval(function () {
    var open = shows("Settings");
    if (!open) message.textContent = "";
    savebar.classList.toggle("hidden", !open);
    fullscreen.classList.toggle("hidden", !request || report.exitCode !== null || !shows("MainMenu"));
  }, 250);

  $("export").addEventListener("click", function () {
    var bytes;
    try { bytes = FS.readFile(kSavePath); } catch (e) {
      message.textContent = "No save yet: play a run first";
      return;
    }
    var url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    var link = document.createElement("a");
    link.href = url;
    link.download = "player.fun";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
    message.textContent = "Saved as player.fun";
  });

  $("import").addEventListener("click", function () { $("importfile").click(); });
  $("importfile").addEventListener("change", function (event) {
    var file = event.target.files && event.target.files[0];
    event.target.value = "";
    if (!file) return;
    file.arrayBuffer().then(function (buffer) { importSave(new Uint8Array(buffer)); });
  });

  // Hands the bytes to the game, which checks them with its own save reader; on success the page
  // reloads once the browser has stored them, and the game starts with the imported save.
  function importSave(bytes) {
    var ptr = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, ptr);
    var answer = UTF8ToString(Module._lh_web_import_save(ptr, bytes.length));
    Module._free(ptr);
    var ok = answer.slice(0, 3) === "ok ";
    message.textContent = answer.slice(3);
    if (!ok) return answer;
    var wait = setInterval(function () {
      if (Module._lh_web_sync_pending()) return;
      clearInterval(wait);
      location.reload();
    }, 100);
    return answer;
  }
  report.importSave = importSave;
})();
