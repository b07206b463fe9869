// The web build in headless Chromium, served by scripts/web-serve.py as `make web-serve` serves it,
// against the desktop build's headless runs of the same scripts:
// - the main menu shows, Play starts a run, a run ends, the save survives a page reload (byte for
//   byte the desktop's player.fun), the state reports compared key by key, screenshots compared
//   by tolerance, the first frame within 2 s, no error lines;
// - Import and Export; the Export/Import bar clear of the Settings controls at phone, tablet and
//   desktop sizes, with a long message;
// - touch as on a phone, a hidden page pauses; the main loop on the browser's animation frames,
//   the game's steps per second, the browser's frames per second and a touch's wait;
// - a first visit's bytes (gzipped, at most 1.5 MB), the first frame on DevTools' Slow 4G
//   profile (within 10 s) with the loading cover's progress, calls made before the game is ready
//   answered without errors, a failed load told on the cover;
// - installable (manifest, service worker), an offline reload reaching the main menu, a new build
//   replacing the cache whole, a server caught between two builds never mixing them;
// - drawn on the whole screen without WebGL at 3x, and a tap landing on the button drawn there.
// Each check prints a line; the last line is "N passed, N failed", also when a step hangs: the
// run's own limit (--limit, seconds) ends it with its summary.
//
//   node tools/webtest/webtest.mjs --web build-web --native build/lanehop --out build-web/webtest
// CHROMIUM (or --chromium) names the browser; else `chromium` on PATH.
import { spawnSync, execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { bytesByFile, kSlow4G, launchBrowser, measurePacing, measureTouchWaits, median, repoRoot, sleep, startServer,
  waitFirstFrame, withTimeout } from "./lib.mjs";

const options = { web: "build-web", native: "build/lanehop", out: null, chromium: process.env.CHROMIUM || "",
  limit: "900", only: "" };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, "");
  if (!(name in options)) throw new Error(`unknown option ${process.argv[i]}`);
  options[name] = process.argv[i + 1];
}
const webDir = path.resolve(options.web);
const outDir = path.resolve(options.out || path.join(webDir, "webtest"));
fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });

const kWidth = 1280, kHeight = 720;
const kFirstFrameLimitMs = 2000;
const kFirstVisitLimitBytes = 1.5e6;
const kSlow4GLimitMs = 10000;
// Mean difference per colour channel (0..255) a screenshot may have from the desktop's: the
// browser draws through WebGL, the desktop's headless shot through SDL's software renderer, so
// edges and scaled sprites differ a little; a wrong screen differs by tens.
const kMeanTolerance = 6;
// Paced by the display: the game's fixed step makes 60 steps a second at any display rate; the
// browser's frames and a touch's wait are bounds loose enough for a loaded machine (the figures
// themselves are printed).
const kStepsPerSecond = [55, 65];
const kMinFramesPerSecond = 40;
const kMaxTouchWaitMs = 25;

// --- Checks, sections and the summary ------------------------------------------------------------
const failures = [];
let checks = 0;
let stage = "starting";
const summary = { runs: {}, measured: {} };
const cleanups = [];
function check(ok, what) {
  checks++;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}
let finished = false;
async function finish() {
  if (finished) return;
  finished = true;
  for (const cleanup of cleanups.reverse()) await withTimeout(Promise.resolve().then(cleanup), 10000, "cleanup").catch(() => {});
  fs.writeFileSync(path.join(outDir, "summary.json"), JSON.stringify(summary, null, 2) + "\n");
  console.log(`screenshots and reports in ${outDir}`);
  console.log(`${checks - failures.length} passed, ${failures.length} failed`);
  process.exit(failures.length ? 1 : 0);
}
const limitSeconds = Number(options.limit) || 900;
setTimeout(() => {
  check(false, `the test ran out of its ${limitSeconds} s at: ${stage}`);
  finish();
}, limitSeconds * 1000).unref();
// A section that throws fails once, with its reason, and the next one runs.
// --only REGEX runs the sections whose names match it (and the desktop's runs they compare with).
const only = options.only ? new RegExp(options.only) : null;
async function section(name, body) {
  if (only && name !== "desktop runs" && !only.test(name)) return;
  stage = name;
  try {
    await body();
  } catch (error) {
    check(false, `${name}: ${String(error && error.message || error).split("\n")[0]}`);
  }
}
process.on("unhandledRejection", (error) => { check(false, `${stage}: ${error && error.message || error}`); });

// --- The desktop's side --------------------------------------------------------------------------
const runs = [
  { name: "menu", frames: 90, script: [] },
  { name: "play", frames: 600, script: ["10 click Canvas/MainMenu/Play"] },
  { name: "full", frames: 3600, script: ["10 click Canvas/MainMenu/Play"] },
  // Lost, then back to the main menu, which saves the new best.
  { name: "back", frames: 1600, script: ["10 click Canvas/MainMenu/Play", "1500 click Canvas/EndMenu/Panel/MainMenu"] },
  // A new page: the high score a run starts with is the one the browser kept.
  { name: "reload", frames: 120, script: ["10 click Canvas/MainMenu/Play"] },
];
const kSeed = 1;
const native = {};
function desktopRun(name, frames, script, dataDir, size) {
  const scriptFile = path.join(outDir, `${name}.txt`);
  fs.writeFileSync(scriptFile, script.map((l) => l + "\n").join(""));
  const state = path.join(outDir, `${name}-desktop.json`);
  const shot = path.join(outDir, `${name}-desktop.png`);
  const result = spawnSync(options.native, ["--headless", "--frames", String(frames), "--seed", String(kSeed),
    "--input", scriptFile, "--state-out", state, "--data-dir", dataDir, "--screenshot", shot,
    "--window", size], { encoding: "utf8", timeout: 120000 });
  if (result.status !== 0) throw new Error(`desktop run ${name} failed: ${result.stderr || result.error}`);
  return { state: JSON.parse(fs.readFileSync(state, "utf8")), shot, save: fs.readFileSync(path.join(dataDir, "player.fun")) };
}
await section("desktop runs", async () => {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "lanehop-webtest-native-"));
  try {
    for (const run of runs) native[run.name] = desktopRun(run.name, run.frames, run.script, data, `${kWidth}x${kHeight}`);
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
  const phoneData = fs.mkdtempSync(path.join(os.tmpdir(), "lanehop-webtest-native-"));
  try {
    native.phoneMenu = desktopRun("phone-menu", 90, [], phoneData, "844x390");
  } finally {
    fs.rmSync(phoneData, { recursive: true, force: true });
  }
});
if (!native.menu || !native.phoneMenu) await finish();

// --- The server and the browser --------------------------------------------------------------------
// Without a server or a browser nothing else can run: that one failure, and the summary.
let server, browser;
try {
  server = await startServer(webDir);
  cleanups.push(() => server.stop());
  const launched = await launchBrowser({ chromium: options.chromium, width: kWidth, height: kHeight });
  cleanups.push(launched.close);
  browser = launched.browser;
} catch (error) {
  check(false, `starting the server and the browser: ${String(error && error.message || error).split("\n")[0]}`);
  await finish();
}
const origin = server.origin;

// Console errors of every page the test opens, by page.
const consoleErrors = [];
function watch(page, label) {
  page.on("console", (message) => { if (message.type() === "error") consoleErrors.push(`${label}: ${message.text()}`); });
  page.on("pageerror", (error) => consoleErrors.push(`${label}: ${error}`));
  return page;
}
// A page's game: loaded, its module ready (a failed load throws with the page's reason).
async function openGame(page, query, { waitUntil = "load", timeout = 60000 } = {}) {
  await page.goto(`${origin}/${query ? "?" + query : ""}`, { waitUntil, timeout });
  await page.waitForFunction(() => window.lanehop && window.lanehop.ready, { timeout, polling: 50 });
  const ok = await withTimeout(page.evaluate(() => window.lanehop.ready), timeout, "the game's module");
  if (!ok) throw new Error(`the game did not load: ${await page.evaluate(() => window.lanehop.loadError)}`);
}
const runOver = (page, ms) => page.waitForFunction(() => window.lanehop.exitCode !== null, { timeout: ms, polling: 100 });
const liveHas = (page, screen, ms = 30000) => page.waitForFunction((name) => {
  const s = window.lanehop.live();
  return !!(s && s.screens && s.screens.includes(name));
}, { timeout: ms, polling: 50 }, screen);
const scripted = (frames, script) => new URLSearchParams({ frames: String(frames), seed: String(kSeed), input: script.join(";") }).toString();

// Mean difference per channel of two PNGs, the first drawn at the second's size, worked out in
// the page's 2D canvas.
async function compareImages(page, a, b) {
  const load = (file) => "data:image/png;base64," + fs.readFileSync(file).toString("base64");
  return page.evaluate(async (srcA, srcB) => {
    const decode = async (src) => { const image = new Image(); image.src = src; await image.decode(); return image; };
    const [x, y] = [await decode(srcA), await decode(srcB)];
    const pixels = (image, w, h) => {
      const canvas = document.createElement("canvas");
      canvas.width = w;
      canvas.height = h;
      const context = canvas.getContext("2d");
      context.imageSmoothingQuality = "high";
      context.drawImage(image, 0, 0, w, h);
      return context.getImageData(0, 0, w, h).data;
    };
    const sameShape = x.width * y.height === x.height * y.width;
    const [p, q] = [pixels(x, y.width, y.height), pixels(y, y.width, y.height)];
    let sum = 0;
    for (let i = 0; i < p.length; i += 4)
      sum += Math.abs(p[i] - q[i]) + Math.abs(p[i + 1] - q[i + 1]) + Math.abs(p[i + 2] - q[i + 2]);
    return { sameShape, scaled: x.width !== y.width, mean: sameShape ? sum / (y.width * y.height * 3) : 255 };
  }, load(a), load(b));
}

// Keys whose values differ between the two by nature, and why.
const kExpectedDifferences = {};
const page = watch(await browser.newPage(), "main");

// --- The scripted runs against the desktop's ------------------------------------------------------
for (const run of runs) {
  await section(`run ${run.name}`, async () => {
    const started = Date.now();
    await openGame(page, scripted(run.frames, run.script));
    await runOver(page, 30000 + run.frames * 40);
    // The last save reaches IndexedDB before the page goes.
    await page.waitForFunction(() => !Module._lh_web_sync_pending(), { timeout: 10000, polling: 50 });
    const result = await page.evaluate(() => ({ code: window.lanehop.exitCode, state: window.lanehop.state(),
      firstFrameMs: window.lanehop.firstFrameMs, errors: window.lanehop.errors, save: window.lanehop.savedBytes() }));
    const seconds = (Date.now() - started) / 1000;
    const shot = path.join(outDir, `${run.name}-web.png`);
    await page.screenshot({ path: shot });
    fs.writeFileSync(path.join(outDir, `${run.name}-web.json`), JSON.stringify(result.state, null, 2) + "\n");

    // The data directories' names differ in the error lines that name the save.
    const lines = (list) => (list || []).map((line) => line.replace(/ in \S*\/player\.fun/, " in <data>/player.fun"));
    const desktop = { ...native[run.name].state, errors: lines(native[run.name].state.errors) };
    if (result.state) result.state.errors = lines(result.state.errors);
    check(result.code === 0, `${run.name}: the run ends with code 0 (${result.code})`);
    if (!check(result.state !== null, `${run.name}: a state report`)) return;
    check(result.firstFrameMs !== null && result.firstFrameMs < kFirstFrameLimitMs,
      `${run.name}: first frame ${result.firstFrameMs} ms after the page started loading (< ${kFirstFrameLimitMs})`);
    const differing = Object.keys({ ...desktop, ...result.state })
      .filter((key) => JSON.stringify(desktop[key]) !== JSON.stringify(result.state[key]));
    const unexplained = differing.filter((key) => !(key in kExpectedDifferences));
    check(unexplained.length === 0, `${run.name}: the state report matches the desktop's` +
      (unexplained.length ? ` except ${unexplained.map((k) => `${k} (web ${JSON.stringify(result.state[k])}, desktop ${JSON.stringify(desktop[k])})`).join(", ")}` : ""));
    const comparison = await compareImages(page, shot, native[run.name].shot);
    check(!comparison.scaled && comparison.mean <= kMeanTolerance,
      `${run.name}: the screenshot is the desktop's within ${kMeanTolerance} (mean difference ${comparison.mean.toFixed(2)})`);
    summary.runs[run.name] = { seconds, firstFrameMs: result.firstFrameMs, meanDifference: comparison.mean, differing,
      stage: result.state.stage, screens: result.state.screens, score: result.state.score, highScore: result.state.highScore };

    if (run.name === "menu") check(result.state.screens.includes("MainMenu"), "menu: the main menu shows");
    if (run.name === "play")
      check(!["STAGE_INIT", "STAGE_END"].includes(result.state.stage) && result.state.screens.includes("HUD"),
        `play: Play starts a run (stage ${result.state.stage}, screens ${result.state.screens})`);
    if (run.name === "full") check(result.state.stage === "STAGE_END", `full: the run ends (stage ${result.state.stage})`);
    // A page that found no save would start a new one and say so.
    if (run.name === "reload")
      check(result.state.errors.length === 0 && result.state.highScore === native.back.state.highScore &&
        result.state.highScore > 0, `reload: the save survives the reload (high score ${result.state.highScore})`);
    check(result.save !== null && Buffer.from(result.save).equals(native[run.name].save),
      `${run.name}: the browser's player.fun is byte for byte the desktop's`);
    check(result.state.errors.every((line) => /^Loading failed file not found/.test(line)),
      `${run.name}: no error lines but a first start's missing save (${JSON.stringify(result.state.errors)})`);
  });
}

// --- Import and Export -----------------------------------------------------------------------------
// A file the game cannot read is refused and the save kept; a real save is taken, and the page
// starts again with it (the desktop's save from before any run: no high score).
await section("import", async () => {
  await openGame(page, "frames=1&input=");
  await runOver(page, 30000);
  const before = await page.evaluate(() => window.lanehop.savedBytes());
  const refused = await page.evaluate(() => window.lanehop.importSave(new Uint8Array([1, 2, 3, 4])));
  const after = await page.evaluate(() => window.lanehop.savedBytes());
  check(/^no .*your save is kept/.test(refused) && JSON.stringify(before) === JSON.stringify(after),
    `import: a damaged file is refused and the save kept (${refused})`);
  const reloaded = page.waitForNavigation({ waitUntil: "load" });
  const taken = await page.evaluate((bytes) => window.lanehop.importSave(new Uint8Array(bytes)), Array.from(native.menu.save));
  await reloaded;
  await page.waitForFunction(() => window.lanehop && window.lanehop.exitCode !== null, { timeout: 60000, polling: 100 });
  const imported = await page.evaluate(() => window.lanehop.savedBytes());
  check(/^ok /.test(taken) && imported !== null && Buffer.from(imported).equals(native.menu.save) &&
    !Buffer.from(before).equals(native.menu.save), `import: a save is taken and the game starts again with it (${taken})`);
});

const savebarShown = (p) => p.waitForFunction(() => !document.getElementById("savebar").classList.contains("hidden"),
  { timeout: 5000, polling: 50 });
// Settings: the page's Export and Import buttons show with it, and Export finds the save.
await section("settings", async () => {
  await openGame(page, scripted(60, ["10 click Canvas/MainMenu/Settings"]));
  await runOver(page, 30000);
  await savebarShown(page);
  await page.screenshot({ path: path.join(outDir, "settings-web.png") });
  const bar = await page.evaluate(() => {
    const shown = !document.getElementById("savebar").classList.contains("hidden");
    document.getElementById("export").click();
    return { shown, said: document.getElementById("savemessage").textContent,
      screens: window.lanehop.state() && window.lanehop.state().screens };
  });
  check(bar.shown && bar.said === "Saved as player.fun",
    `settings: Export and Import show with the Settings screen, and Export finds the save (${JSON.stringify(bar)})`);
});

// The bar and its longest message keep clear of every Settings control, at phone (landscape, 3x,
// touch), small phone, tablet and desktop sizes.
const kSizes = [
  { name: "phone", width: 844, height: 390, scale: 3, touch: true },
  { name: "small phone", width: 568, height: 320, scale: 2, touch: true },
  { name: "wide phone", width: 932, height: 430, scale: 3, touch: true },
  { name: "tablet", width: 1024, height: 768, scale: 2, touch: true },
  { name: "desktop", width: 1280, height: 720, scale: 1, touch: false },
  { name: "large desktop", width: 1920, height: 1080, scale: 1, touch: false },
];
for (const size of kSizes) {
  await section(`savebar at ${size.name} size`, async () => {
    await page.setViewport({ width: size.width, height: size.height, deviceScaleFactor: size.scale, hasTouch: size.touch,
      isMobile: size.touch });
    await openGame(page, scripted(1000000, ["10 click Canvas/MainMenu/Settings"]));
    await savebarShown(page);
    await page.evaluate(() => window.lanehop.importSave(new Uint8Array([1, 2, 3, 4])));
    await sleep(400);  // the page places the bar every quarter second
    const found = await page.evaluate(() => {
      const r = document.getElementById("savebar").getBoundingClientRect();
      return { bar: { x: r.left, y: r.top, w: r.width, h: r.height }, controls: window.lanehop.controlsBox("Settings"),
        message: document.getElementById("savemessage").textContent, view: { w: innerWidth, h: innerHeight } };
    });
    const { bar, controls, view } = found;
    const overlaps = controls && bar.x < controls.x + controls.w && controls.x < bar.x + bar.w &&
      bar.y < controls.y + controls.h && controls.y < bar.y + bar.h;
    const inside = bar.x >= 0 && bar.y >= 0 && bar.x + bar.w <= view.w + 0.5 && bar.y + bar.h <= view.h + 0.5;
    const round = (r) => r && `${r.x.toFixed(0)},${r.y.toFixed(0)} ${r.w.toFixed(0)}x${r.h.toFixed(0)}`;
    check(controls !== null && !overlaps && inside && /kept/.test(found.message),
      `savebar at ${size.name} size (${size.width}x${size.height}): the bar (${round(bar)}) with the refusal ` +
      `"${found.message}" keeps clear of the Settings controls (${round(controls)}) and inside the page`);
    if (size.name === "phone") await page.screenshot({ path: path.join(outDir, "settings-refused-phone.png") });
  });
}
await page.setViewport({ width: kWidth, height: kHeight, deviceScaleFactor: 1 });

// --- Touch, pacing ---------------------------------------------------------------------------------
// As on a phone: one finger hops a lane, a swipe down drops one, two fingers super jump; a hidden
// page pauses the game. Real time, so lanes are read live, not compared.
await section("touch", async () => {
  await page.setViewport({ width: kWidth, height: kHeight, deviceScaleFactor: 1, hasTouch: true, isMobile: false });
  await openGame(page, scripted(1000000, ["10 click Canvas/MainMenu/Play"]));
  await liveHas(page, "HUD");
  const live = () => page.evaluate(() => window.lanehop.live());
  const lane = async (wanted) => {
    const until = Date.now() + 1500;
    for (let state = await live(); ; state = await live()) {
      if (state && state.playerLane === wanted) return wanted;
      if (Date.now() > until) return state && state.playerLane;
      await sleep(30);
    }
  };
  await sleep(1500);  // past the super jump's cool-down, and past where the desktop's vsync check decides
  // The game's pace while it plays, on the display's animation frames.
  const pacing = await measurePacing(page, 4);
  const onFrames = await page.evaluate(() => window.lanehop.onAnimationFrames());
  summary.measured.pacing = pacing;
  check(pacing.onAnimationFrames && onFrames,
    `pacing: the main loop runs on the browser's animation frames (${pacing.loopRunsPerSecond.toFixed(1)} runs/s)`);
  check(pacing.stepsPerSecond >= kStepsPerSecond[0] && pacing.stepsPerSecond <= kStepsPerSecond[1],
    `pacing: ${pacing.stepsPerSecond.toFixed(1)} game steps a second (${kStepsPerSecond.join(" to ")})`);
  check(pacing.framesPerSecond >= kMinFramesPerSecond,
    `pacing: ${pacing.framesPerSecond.toFixed(1)} browser frames a second (at least ${kMinFramesPerSecond}), ` +
    `main thread ${(pacing.mainThreadBusy * 100).toFixed(0)}% busy`);

  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  const x = kWidth * 0.45, y = kHeight * 0.45;
  await touch("touchStart", [{ x, y, id: 1 }]);
  await touch("touchEnd", []);
  const afterTap = await lane(1);
  await touch("touchStart", [{ x, y: kHeight * 0.25, id: 2 }]);
  for (let step = 1; step <= 6; step++) await touch("touchMove", [{ x, y: kHeight * 0.25 + step * 45, id: 2 }]);
  await touch("touchEnd", []);
  const afterSwipe = await lane(0);
  await touch("touchStart", [{ x, y, id: 3 }, { x: x + 160, y, id: 4 }]);
  await touch("touchEnd", []);
  const afterTwo = await lane(2);
  check(afterTap === 1 && afterSwipe === 0 && afterTwo === 2,
    `touch: one finger hops a lane (${afterTap}), a swipe down drops it (${afterSwipe}), two fingers super jump (${afterTwo})`);
  await page.screenshot({ path: path.join(outDir, "touch-web.png") });
  const waits = await measureTouchWaits(page, x, y, 9);
  summary.measured.touchWaitsMs = waits;
  const wait = median(waits);
  check(waits.length === 9 && wait !== null && wait <= kMaxTouchWaitMs,
    `touch: a tap waits ${wait === null ? "?" : wait.toFixed(1)} ms (median of ${waits.length}) to be shown (at most ${kMaxTouchWaitMs})`);
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await page.waitForFunction(() => window.lanehop.live().paused, { timeout: 2000, polling: 30 }).catch(() => {});
  const hidden = await live();
  check(hidden.paused && hidden.screens.includes("Pause"), `hidden: the game pauses (screens ${hidden.screens})`);
  await cdp.detach().catch(() => {});
});
await page.setViewport({ width: kWidth, height: kHeight, deviceScaleFactor: 1 });

// A person's first sight: the page without a script waits for a tap, over the menu.
await section("start", async () => {
  await page.goto(`${origin}/`, { waitUntil: "load" });
  await waitFirstFrame(page, 30000);
  await page.screenshot({ path: path.join(outDir, "start-web.png") });
  check(await page.evaluate(() => !document.getElementById("start").classList.contains("hidden")),
    "start: the page asks for a tap before sound");
  // A game left playing takes a core from every section after it (a 2-core machine has no spare).
  await page.goto("about:blank");
});

// --- Without WebGL, at 3x --------------------------------------------------------------------------
// The picture fills the page (the desktop's at the same size in CSS pixels, within the tolerance),
// and a tap on the Play button drawn there starts a run.
await section("no WebGL", async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = watch(await context.newPage(), "no WebGL");
    await p.evaluateOnNewDocument(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
      };
    });
    await p.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    await openGame(p, scripted(90, []));
    await runOver(p, 30000);
    const shot = path.join(outDir, "menu-nowebgl-3x-web.png");
    await p.screenshot({ path: shot });
    const comparison = await compareImages(p, shot, native.phoneMenu.shot);
    check(comparison.sameShape && comparison.mean <= kMeanTolerance,
      `no WebGL at 3x: the menu fills the page as the desktop draws it (mean difference ${comparison.mean.toFixed(2)})`);
    await openGame(p, "frames=1000000&seed=1");
    await waitFirstFrame(p, 30000);
    const cdp = await p.createCDPSession();
    const tap = async (x, y) => {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 7 }] });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    };
    await tap(422, 195);  // the "Tap to start" cover
    await liveHas(p, "MainMenu");
    const play = await p.evaluate(() => window.lanehop.controlsBox("MainMenu/Play"));
    if (!play) throw new Error("the Play button is not on the page");
    await tap(play.x + play.w / 2, play.y + play.h / 2);
    const started = await liveHas(p, "HUD", 5000).then(() => true, () => false);
    check(started, `no WebGL at 3x: a tap on the Play button drawn at ${play.x.toFixed(0)},${play.y.toFixed(0)} starts a run`);
    await cdp.detach().catch(() => {});
  } finally {
    await context.close();
  }
});

// --- A first visit: its bytes, installable, then offline ----------------------------------------------
// In the browser's own profile: a browser offers no install from a private (incognito) context, as
// the test's other contexts are. The server's own port makes it an origin nothing has visited.
await section("first visit", async () => {
  const own = await startServer(webDir);
  let p = null;
  try {
    p = watch(await browser.newPage(), "first visit");
    p.setDefaultNavigationTimeout(60000);
    own.answers();
    await p.goto(`${own.origin}/`, { waitUntil: "load" });
    await waitFirstFrame(p, 60000);
    // The service worker keeps the build; its own requests count too.
    const kept = await withTimeout(p.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      const build = JSON.parse(document.getElementById("build").textContent);
      for (let i = 0; i < 100; i++) {
        if (navigator.serviceWorker.controller && (await caches.keys()).includes("lanehop-" + build.version)) break;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      const cache = await caches.open("lanehop-" + build.version);
      return { active: !!registration.active, keys: await caches.keys(),
        files: (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort() };
    }), 30000, "the service worker");
    await sleep(1000);
    const bytes = bytesByFile(own.answers());
    summary.measured.firstVisit = bytes;
    const listing = Object.entries(bytes.files).map(([name, f]) => `${name} ${f.bytes} (${f.encodings})`).join(", ");
    check(bytes.total <= kFirstVisitLimitBytes,
      `first visit: ${bytes.total} bytes on the wire (at most ${kFirstVisitLimitBytes}): ${listing}`);
    const big = ["lanehop.wasm", "lanehop.data", "lanehop.js", "index.html", "page.js"];
    check(big.every((name) => bytes.files[name] && bytes.files[name].encodings.split("+").every((e) => e === "gzip" || e === "304")),
      `first visit: the page's files come gzipped (${big.map((n) => `${n} ${bytes.files[n] && bytes.files[n].encodings}`).join(", ")})`);
    const shipped = ["icon-192.png", "icon-512.png", "index.html", "lanehop.data", "lanehop.js", "lanehop.wasm",
      "manifest.webmanifest", "page.css", "page.js"];
    check(kept.active && kept.keys.length === 1 && JSON.stringify(kept.files) === JSON.stringify(shipped),
      `first visit: the service worker keeps this build's files (${kept.keys}: ${kept.files.join(", ")})`);

    const cdp = await p.createCDPSession();
    const { installabilityErrors: errors } = await cdp.send("Page.getInstallabilityErrors");
    const manifest = await cdp.send("Page.getAppManifest");
    const parsed = manifest.data ? JSON.parse(manifest.data) : {};
    check(Array.isArray(errors) && errors.length === 0 && parsed.display === "standalone" && parsed.orientation === "landscape" &&
      parsed.name === "Lanehop" && (parsed.icons || []).some((i) => i.sizes === "512x512"),
      `first visit: the browser can install it (${!errors || errors.length ? JSON.stringify(errors) : "no installability errors"}; ` +
      `manifest ${parsed.name}, ${parsed.display}, ${parsed.orientation}, ${(parsed.icons || []).map((i) => i.sizes).join(" ")})`);

    // No server at all: the reload comes from the service worker and reaches the main menu.
    own.stop();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await p.reload({ waitUntil: "load" });
    const ok = await withTimeout(p.evaluate(() => window.lanehop.ready), 30000, "the offline reload");
    await waitFirstFrame(p, 30000);
    const menu = await liveHas(p, "MainMenu", 10000).then(() => true, () => false);
    await p.screenshot({ path: path.join(outDir, "offline-reload-web.png") });
    check(ok && menu, "offline: with no server and no network, a reload reaches the main menu");
    await cdp.detach().catch(() => {});
  } finally {
    if (p) await p.close().catch(() => {});
    own.stop();
  }
});

// --- Slow 4G: the first frame, the loading cover, calls before the game is ready ------------------------
await section("slow 4G", async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = watch(await context.newPage(), "slow 4G");
    const cdp = await p.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", kSlow4G);
    await p.goto(`${origin}/`, { waitUntil: "domcontentloaded", timeout: 60000 });
    await sleep(3000);
    await p.screenshot({ path: path.join(outDir, "loading-slow4g-web.png") });
    const early = await p.evaluate(() => ({
      progress: Number(document.getElementById("progress").getAttribute("aria-valuenow")),
      text: document.getElementById("progresstext").textContent,
      covered: !document.getElementById("loading").classList.contains("hidden"),
      live: window.lanehop.live(), state: window.lanehop.state(), steps: window.lanehop.steps(),
      imported: window.lanehop.importSave(new Uint8Array([1])),
    }));
    const firstFrameMs = await waitFirstFrame(p, 60000);
    summary.measured.slow4GFirstFrameMs = firstFrameMs;
    check(firstFrameMs <= kSlow4GLimitMs, `slow 4G: first frame ${firstFrameMs} ms after the page started loading (at most ${kSlow4GLimitMs})`);
    check(early.covered && early.progress > 0 && early.progress < 100 && /\d+%/.test(early.text),
      `slow 4G: mid-load the cover shows the progress ("${early.text}")`);
    check(early.live === null && early.state === null && early.steps === null && /^no .*still loading/.test(early.imported),
      `slow 4G: calls before the game is ready are answered plainly (${JSON.stringify(early.imported)})`);
    const errors = await p.evaluate(() => window.lanehop.errors.filter((l) => !/Loading failed file not found/.test(l)));
    check(errors.length === 0, `slow 4G: no error lines while loading (${JSON.stringify(errors)})`);
    await cdp.detach().catch(() => {});
  } finally {
    await context.close();
  }
});

// A file that cannot be fetched: the cover says which and offers to try again.
await section("failed load", async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await context.newPage();
    await p.setRequestInterception(true);
    p.on("request", (request) => (/lanehop\.data/.test(request.url()) ? request.abort("internetdisconnected") : request.continue()));
    await p.goto(`${origin}/`, { waitUntil: "load" });
    const ok = await withTimeout(p.evaluate(() => window.lanehop.ready), 30000, "the failed load");
    const shown = await p.evaluate(() => ({ failure: !document.getElementById("failure").classList.contains("hidden"),
      text: document.getElementById("failuretext").textContent, retry: !document.getElementById("retry").classList.contains("hidden"),
      loadError: window.lanehop.loadError }));
    await p.screenshot({ path: path.join(outDir, "load-failed-web.png") });
    check(ok === false && shown.failure && shown.retry && /lanehop\.data/.test(shown.text),
      `failed load: the cover names what did not load and offers to try again ("${shown.text}")`);
  } finally {
    await context.close();
  }
});

// --- A new build: the cache replaced whole, never a mix ------------------------------------------------
await section("new build", async () => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "lanehop-webtest-build-"));
  const pageDir = path.join(copy, "page");
  const siteDir = path.join(copy, "site");
  fs.mkdirSync(siteDir);
  for (const name of fs.readdirSync(webDir))
    if (/^(index\.html|page\.(js|css)|sw\.js|manifest\.webmanifest|icon-\d+\.png|lanehop\.(js|wasm|data))(\.gz)?$/.test(name))
      fs.copyFileSync(path.join(webDir, name), path.join(siteDir, name));
  fs.cpSync(path.join(repoRoot, "web"), pageDir, { recursive: true });
  const tool = path.join(path.dirname(path.resolve(options.native)), "tools", "lanehop_icon");
  const repackage = (mark) => {
    fs.appendFileSync(path.join(pageDir, "page.css"), `/* ${mark} */\n`);
    execFileSync(process.env.PYTHON || "python3", [path.join(repoRoot, "scripts/web-package.py"), "--page", pageDir,
      "--out", siteDir, "--icon-tool", tool, "--icon", path.join(repoRoot, "assets/sprites/hero.svg"), "--game-version", mark],
    { stdio: "pipe" });
    return JSON.parse(/<script id="build" type="application\/json">(.*?)<\/script>/.exec(fs.readFileSync(path.join(siteDir, "index.html"), "utf8"))[1]).version;
  };
  const own = await startServer(siteDir);
  const context = await browser.createBrowserContext();
  const sha = (name) => crypto.createHash("sha256").update(fs.readFileSync(path.join(siteDir, name))).digest("hex");
  // What the page's service worker has: its caches and, for this page's build, each file's hash.
  const cached = (p) => p.evaluate(async () => {
    const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, "0")).join("");
    const build = JSON.parse(document.getElementById("build").textContent);
    const cache = await caches.open("lanehop-" + build.version);
    const files = {};
    for (const request of await cache.keys())
      files[new URL(request.url).pathname.slice(1)] = hex(await crypto.subtle.digest("SHA-256", await (await cache.match(request)).arrayBuffer()));
    return { version: build.version, keys: await caches.keys(), files, css: await (await fetch("page.css")).text() };
  });
  // Until the page is controlled by the worker of `version` and its cache is the only one; a wait
  // that runs out says where the workers were.
  const settled = async (p, version, what) => {
    const until = Date.now() + 60000;
    for (;;) {
      const seen = await p.evaluate(async (v) => {
        const registration = await navigator.serviceWorker.getRegistration();
        const state = (w) => (w ? w.state : "none");
        const keys = await caches.keys();
        return { done: !!navigator.serviceWorker.controller && keys.length === 1 && keys[0] === "lanehop-" + v,
          keys, controlled: !!navigator.serviceWorker.controller, installing: state(registration && registration.installing),
          waiting: state(registration && registration.waiting), active: state(registration && registration.active) };
      }, version);
      if (seen.done) return;
      if (Date.now() > until) {
        delete seen.done;
        throw new Error(`${what}: the worker of build ${version} did not take over in 60 s (${JSON.stringify(seen)})`);
      }
      await sleep(250);
    }
  };
  try {
    const first = repackage("first build");
    const p = watch(await context.newPage(), "new build");
    await p.goto(`${own.origin}/`, { waitUntil: "load" });
    await waitFirstFrame(p, 30000);
    await settled(p, first, "the first visit");
    const second = repackage("second build");
    const secondFiles = Object.fromEntries(["index.html", "page.js", "page.css", "manifest.webmanifest", "icon-192.png",
      "icon-512.png", "lanehop.js", "lanehop.wasm", "lanehop.data"].map((n) => [n, sha(n)]));
    // The first build's page runs on while the second installs, then gives way once loaded.
    await p.reload({ waitUntil: "load" });
    await waitFirstFrame(p, 30000);
    await settled(p, second, "the visit after the second build");
    await p.reload({ waitUntil: "load" });
    await waitFirstFrame(p, 30000);
    const now = await cached(p);
    const mixed = Object.keys(secondFiles).filter((n) => now.files[n] !== secondFiles[n]);
    check(now.version === second && now.keys.length === 1 && mixed.length === 0 && /second build/.test(now.css),
      `new build: the next visit runs the new build from a cache of its own, the old one gone ` +
      `(${now.keys}; files not the new build's: ${mixed.length ? mixed.join(", ") : "none"})`);

    // A server caught halfway: the third build's worker, with the program still the second's.
    const third = repackage("third build");
    fs.appendFileSync(path.join(siteDir, "lanehop.js"), "\n// changed after packaging\n");
    fs.rmSync(path.join(siteDir, "lanehop.js.gz"));
    const outcome = await withTimeout(p.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      const worker = registration.installing || registration.waiting;
      if (worker && worker.state !== "redundant" && worker.state !== "installed")
        await new Promise((resolve) => worker.addEventListener("statechange", () => {
          if (worker.state === "redundant" || worker.state === "installed" || worker.state === "activated") resolve();
        }));
      return { state: worker ? worker.state : "none", keys: await caches.keys() };
    }), 30000, "the third build's install");
    check(outcome.state === "redundant" && outcome.keys.length === 1 && outcome.keys[0] === "lanehop-" + second &&
      !outcome.keys.includes("lanehop-" + third),
      `new build: a server with files of two builds is refused, the kept build stays whole (${outcome.state}; ${outcome.keys})`);
  } finally {
    await context.close();
    own.stop();
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

await section("console", async () => {
  const unexpected = consoleErrors.filter((line) => !/Loading failed file not found/.test(line));
  check(unexpected.length === 0, `no error lines in the browser's console${unexpected.length ? ": " + JSON.stringify(unexpected) : ""}`);
});

summary.sizes = Object.fromEntries(["lanehop.wasm", "lanehop.data", "lanehop.js", "index.html", "page.js", "page.css"]
  .map((name) => [name, fs.existsSync(path.join(webDir, name)) ? fs.statSync(path.join(webDir, name)).size : null]));
await finish();
