// The page around the game: loads it with its progress shown, starts it with the page's options,
// keeps sound for after the first tap, pauses the game when the page hides or turns to
// portrait, offers fullscreen and, while the Settings screen shows, Export and Import of the
// save, and keeps the game for offline visits (sw.js). Fullscreen is offered on the main menu.
//
// Options come from the query string, as on the command line: ?frames=600&seed=3&autoplay.
// "input" carries a scripted-input text (the --input format, lines separated by newlines or
// ";"). window.lanehop gives tests the state report, the exit code and the first frame's time;
// window.lanehop.ready is a promise that settles once the game's module is ready (true), or its
// loading failed (false, and window.lanehop.loadError says why). Asked before then, its calls
// answer null (importSave: a refusal), and the page's own calls wait for it.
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
  var isReady = false;
  var waiting = [];  // the page's calls made before the module was ready
  var settle;
  var report = {
    firstFrameMs: null,   // since the page started loading
    exitCode: null,       // once the run is over
    errors: errors,       // the program's error output
    loadError: null,      // why loading failed
    ready: new Promise(function (resolve) { settle = resolve; }),
    state: function () {
      if (!isReady) return null;
      try { return JSON.parse(FS.readFile(kStatePath, { encoding: "utf8" })); } catch (e) { return null; }
    },
    live: function () {
      return isReady ? JSON.parse(UTF8ToString(Module._lh_web_live_state())) : null;
    },
    savedBytes: function () {
      if (!isReady) return null;
      try { return Array.from(FS.readFile(kSavePath)); } catch (e) { return null; }
    },
    // Fixed steps run so far, and whether the main loop runs on animation frames.
    steps: function () { return isReady ? Module._lh_web_steps() : null; },
    onAnimationFrames: function () { return isReady ? Module._lh_web_on_animation_frames() === 1 : null; },
    // Where the live controls of a screen are, in CSS pixels ({x, y, w, h}), or null.
    controlsBox: function (screen) {
      return isReady ? JSON.parse(UTF8ToString(Module.ccall("lh_web_controls_box", "number", ["string"], [screen]))) : null;
    },
  };
  window.lanehop = report;

  // Runs `call` now if the module is ready, else once it is.
  function whenReady(call) {
    if (isReady) call(); else waiting.push(call);
  }

  function fail(title, text, retry) {
    $("failuretitle").textContent = title;
    $("failuretext").textContent = text;
    $("retry").classList.toggle("hidden", !retry);
    $("failure").classList.remove("hidden");
    $("loading").classList.add("hidden");
  }
  $("retry").addEventListener("click", function () { location.reload(); });

  // --- Loading, with its progress ------------------------------------------------------------------
  // The program, its code and its files are fetched together, the bytes counted as they come (a
  // slow network shows them moving), and handed to the module when all are in.
  var build = { version: "", sizes: {} };
  try { build = JSON.parse($("build").textContent); } catch (e) { /* a page not packaged: no sizes */ }
  var kFiles = ["lanehop.js", "lanehop.wasm", "lanehop.data"];
  var received = {};
  var total = kFiles.reduce(function (sum, name) { return sum + (build.sizes[name] || 0); }, 0);

  function showProgress() {
    var got = kFiles.reduce(function (sum, name) { return sum + (received[name] || 0); }, 0);
    var percent = total > 0 ? Math.min(100, Math.floor(got * 100 / total)) : 0;
    $("progressfill").style.width = percent + "%";
    $("progress").setAttribute("aria-valuenow", String(percent));
    $("progresstext").textContent = percent + "% · " + (got / 1e6).toFixed(1) + " of " + (total / 1e6).toFixed(1) + " MB";
  }

  function fetchCounted(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + ": the server answered " + response.status + " " + response.statusText);
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (buffer) { received[name] = buffer.byteLength; showProgress(); return buffer; });
      }
      var reader = response.body.getReader();
      var parts = [];
      received[name] = 0;
      var pump = function () {
        return reader.read().then(function (step) {
          if (step.done) return;
          parts.push(step.value);
          received[name] += step.value.byteLength;
          showProgress();
          return pump();
        });
      };
      return pump().then(function () {
        var bytes = new Uint8Array(received[name]);
        var at = 0;
        parts.forEach(function (part) { bytes.set(part, at); at += part.byteLength; });
        return bytes.buffer;
      });
    }, function (error) {
      throw new Error(name + ": " + (navigator.onLine === false ? "this device is offline" : "the network failed (" + error.message + ")"));
    });
  }

  function loadFailed(why) {
    if (report.loadError) return;
    report.loadError = why;
    fail("Lanehop could not load", why + ". Check the connection, then try again.", true);
    settle(false);
  }

  var loaded = {};
  window.Module = {
    canvas: $("canvas"),
    arguments: args,
    locateFile: function (path) { return path; },
    // The module's own fetches, answered with what the page has already fetched.
    instantiateWasm: function (imports, receive) {
      WebAssembly.instantiate(loaded["lanehop.wasm"], imports).then(function (result) {
        receive(result.instance, result.module);
      }, function (error) { loadFailed("lanehop.wasm: this browser cannot run it (" + error.message + ")"); });
      return {};
    },
    getPreloadedPackage: function (name) { return loaded[name.split("/").pop()] || null; },
    onRuntimeInitialized: function () {
      isReady = true;
      settle(true);
      waiting.splice(0).forEach(function (call) { call(); });
    },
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
    onAbort: function (what) {
      if (report.loadError) return;
      fail("Lanehop stopped", "The game stopped: " + what, false);
    },
  };
  window.addEventListener("error", function (e) { errors.push(String(e.message || e)); });

  showProgress();
  Promise.all(kFiles.map(function (name) {
    return fetchCounted(name).then(function (buffer) { loaded[name] = buffer; });
  })).then(function () {
    $("progresstext").textContent = "Starting";
    var script = document.createElement("script");
    script.src = URL.createObjectURL(new Blob([loaded["lanehop.js"]], { type: "text/javascript" }));
    script.onerror = function () { loadFailed("lanehop.js: this browser cannot run it"); };
    document.body.appendChild(script);
  }, function (error) { loadFailed(error.message); });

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
  function pause() {
    if (isReady) Module._lh_web_pause();
    else whenReady(function () { if (document.hidden || portrait.matches) Module._lh_web_pause(); });
  }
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
  var shows = function (screen) { return !!Module.ccall("lh_web_screen_shows", "number", ["string"], [screen]); };
  // The bar sits under the Settings screen's controls, as one line, made smaller where the
  // space under them is short (a phone's landscape): it never covers one.
  var kMargin = 6;
  function placeSavebar() {
    var box = report.controlsBox("Settings");
    savebar.style.transform = "translateX(-50%)";
    if (!box) return;
    var room = window.innerHeight - (box.y + box.h) - 2 * kMargin;
    var height = savebar.offsetHeight;
    var scale = height > 0 && room < height ? Math.max(0.1, room / height) : 1;
    savebar.style.bottom = kMargin + "px";
    savebar.style.transform = "translateX(-50%) scale(" + scale.toFixed(3) + ")";
  }
  whenReady(function () {
    setInterval(function () {
      var open = shows("Settings");
      if (!open) { message.textContent = ""; message.title = ""; }
      savebar.classList.toggle("hidden", !open);
      if (open) placeSavebar();
      fullscreen.classList.toggle("hidden", !request || report.exitCode !== null || !shows("MainMenu"));
    }, 250);
  });
  window.addEventListener("resize", function () { if (isReady && !savebar.classList.contains("hidden")) placeSavebar(); });
  function say(text) {
    message.textContent = text;
    message.title = text;
    if (isReady) placeSavebar();
  }

  $("export").addEventListener("click", function () {
    if (!isReady) return;
    var bytes;
    try { bytes = FS.readFile(kSavePath); } catch (e) {
      say("No save yet: play a run first");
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
    say("Saved as player.fun");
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
    if (!isReady) {
      say("The game is still loading: nothing imported");
      return "no The game is still loading: nothing imported";
    }
    var ptr = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, ptr);
    var answer = UTF8ToString(Module._lh_web_import_save(ptr, bytes.length));
    Module._free(ptr);
    var ok = answer.slice(0, 3) === "ok ";
    say(answer.slice(3));
    if (!ok) return answer;
    var wait = setInterval(function () {
      if (Module._lh_web_sync_pending()) return;
      clearInterval(wait);
      location.reload();
    }, 100);
    return answer;
  }
  report.importSave = importSave;

  // --- Offline -------------------------------------------------------------------------------------
  // The service worker keeps this build for the next visit; it is registered once the game is
  // loaded, so its own fetches (revalidations of what the page just fetched) never slow the first
  // one. A newer build's worker waits until this page has all it loads, then takes over.
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    report.ready.then(function (ok) {
      if (!ok) return;
      navigator.serviceWorker.register("sw.js").then(function (registration) {
        var takeOver = function () { if (registration.waiting) registration.waiting.postMessage("take-over"); };
        var follow = function (worker) { if (worker) worker.addEventListener("statechange", takeOver); };
        takeOver();
        follow(registration.installing);  // an update found before this page asked
        registration.addEventListener("updatefound", function () { follow(registration.installing); });
      }, function (error) { console.log("Lanehop is not kept for offline use: " + error.message); });
    });
  }
})();
