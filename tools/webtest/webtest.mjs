// The web build in headless Chromium, against the desktop build's headless runs of the same
// scripts: the main menu shows, Play starts a run, a run ends, the save survives a page reload
// (byte for byte the desktop's player.fun), no error lines, the first frame within 2 s, the state
// reports compared key by key, and screenshots compared by tolerance.
//
//   node tools/webtest/webtest.mjs --web build-web --native build/lanehop --out build-web/webtest
// CHROMIUM (or --chromium) names the browser; else `chromium` on PATH.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const options = { web: "build-web", native: "build/lanehop", out: null, chromium: process.env.CHROMIUM || "" };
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
// Mean difference per colour channel (0..255) a screenshot may have from the desktop's: the
// browser draws through WebGL, the desktop's headless shot through SDL's software renderer, so
// edges and scaled sprites differ a little; a wrong screen differs by tens.
const kMeanTolerance = 6;

// --- The runs: one script each, in one browser profile and one desktop data directory ---------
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

const failures = [];
let checks = 0;
function check(ok, what) {
  checks++;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

// --- The desktop's side ------------------------------------------------------------------------
const nativeData = fs.mkdtempSync(path.join(os.tmpdir(), "lanehop-webtest-native-"));
const native = {};
for (const run of runs) {
  const script = path.join(outDir, `${run.name}.txt`);
  fs.writeFileSync(script, run.script.map((l) => l + "\n").join(""));
  const state = path.join(outDir, `${run.name}-desktop.json`);
  const shot = path.join(outDir, `${run.name}-desktop.png`);
  const result = spawnSync(options.native, ["--headless", "--frames", String(run.frames), "--seed", String(kSeed),
    "--input", script, "--state-out", state, "--data-dir", nativeData, "--screenshot", shot,
    "--window", `${kWidth}x${kHeight}`], { encoding: "utf8" });
  if (result.status !== 0) throw new Error(`desktop run ${run.name} failed: ${result.stderr}`);
  native[run.name] = { state: JSON.parse(fs.readFileSync(state, "utf8")), shot,
    save: fs.readFileSync(path.join(nativeData, "player.fun")) };
}
fs.rmSync(nativeData, { recursive: true, force: true });

// --- A local server for the page ---------------------------------------------------------------
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png" };
const server = http.createServer((request, response) => {
  const url = new URL(request.url, "http://localhost");
  const file = path.join(webDir, url.pathname === "/" ? "index.html" : path.normalize(url.pathname));
  if (!file.startsWith(webDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// --- The browser ---------------------------------------------------------------------------------
function findChromium() {
  if (options.chromium) return options.chromium;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch { /* next */ }
  }
  throw new Error("no chromium on PATH: install it (scripts/setup-web.sh) or set CHROMIUM");
}
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "lanehop-webtest-profile-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`, "--autoplay-policy=no-user-gesture-required",
  "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", `--window-size=${kWidth},${kHeight}`];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
  defaultViewport: { width: kWidth, height: kHeight, deviceScaleFactor: 1 } });

// Mean difference per channel of two PNGs of one size, worked out in the page's 2D canvas.
async function compareImages(page, a, b) {
  const load = (file) => "data:image/png;base64," + fs.readFileSync(file).toString("base64");
  return page.evaluate(async (srcA, srcB) => {
    const pixels = async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      return { w: image.width, h: image.height, data: context.getImageData(0, 0, image.width, image.height).data };
    };
    const [x, y] = [await pixels(srcA), await pixels(srcB)];
    if (x.w !== y.w || x.h !== y.h) return { sameSize: false, mean: 255 };
    let sum = 0;
    for (let i = 0; i < x.data.length; i += 4)
      sum += Math.abs(x.data[i] - y.data[i]) + Math.abs(x.data[i + 1] - y.data[i + 1]) + Math.abs(x.data[i + 2] - y.data[i + 2]);
    return { sameSize: true, mean: sum / (x.w * x.h * 3) };
  }, load(a), load(b));
}

// Keys whose values differ between the two by nature, and why.
const kExpectedDifferences = {};

const page = await browser.newPage();
const consoleErrors = [];
page.on("console", (message) => { if (message.type() === "error") consoleErrors.push(message.text()); });
page.on("pageerror", (error) => consoleErrors.push(String(error)));
const summary = { runs: {} };
try {
  for (const run of runs) {
    const query = new URLSearchParams({ frames: String(run.frames), seed: String(kSeed), input: run.script.join(";") });
    const started = Date.now();
    await page.goto(`${origin}/?${query}`, { waitUntil: "load" });
    await page.waitForFunction(() => window.lanehop && window.lanehop.exitCode !== null,
      { timeout: 30000 + run.frames * 40, polling: 100 });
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
    check(result.state !== null, `${run.name}: a state report`);
    if (!result.state) continue;
    check(result.firstFrameMs !== null && result.firstFrameMs < kFirstFrameLimitMs,
      `${run.name}: first frame ${result.firstFrameMs} ms after the page started loading (< ${kFirstFrameLimitMs})`);
    const differing = Object.keys({ ...desktop, ...result.state })
      .filter((key) => JSON.stringify(desktop[key]) !== JSON.stringify(result.state[key]));
    const unexplained = differing.filter((key) => !(key in kExpectedDifferences));
    check(unexplained.length === 0, `${run.name}: the state report matches the desktop's` +
      (unexplained.length ? ` except ${unexplained.map((k) => `${k} (web ${JSON.stringify(result.state[k])}, desktop ${JSON.stringify(desktop[k])})`).join(", ")}` : ""));
    const comparison = await compareImages(page, shot, native[run.name].shot);
    check(comparison.sameSize && comparison.mean <= kMeanTolerance,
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
  }
  // Import: a file the game cannot read is refused and the save kept; a real save is taken, and
  // the page starts again with it (the desktop's save from before any run: no high score).
  await page.goto(`${origin}/?frames=1&input=`, { waitUntil: "load" });
  await page.waitForFunction(() => window.lanehop && window.lanehop.exitCode !== null, { timeout: 30000, polling: 100 });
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

  // Settings: the page's Export and Import buttons show with it, and Export finds the save.
  await page.goto(`${origin}/?frames=60&seed=1&input=${encodeURIComponent("10 click Canvas/MainMenu/Settings")}`,
    { waitUntil: "load" });
  await page.waitForFunction(() => window.lanehop && window.lanehop.exitCode !== null, { timeout: 30000, polling: 100 });
  await page.waitForFunction(() => !document.getElementById("savebar").classList.contains("hidden"),
    { timeout: 2000, polling: 50 }).catch(() => {});
  await page.screenshot({ path: path.join(outDir, "settings-web.png") });
  const bar = await page.evaluate(() => {
    const shown = !document.getElementById("savebar").classList.contains("hidden");
    document.getElementById("export").click();
    return { shown, said: document.getElementById("savemessage").textContent,
      screens: window.lanehop.state() && window.lanehop.state().screens };
  });
  check(bar.shown && bar.said === "Saved as player.fun",
    `settings: Export and Import show with the Settings screen, and Export finds the save (${JSON.stringify(bar)})`);

  // Touch, as on a phone: one finger hops a lane, a swipe down drops one, two fingers super
  // jump; a hidden page pauses the game. Real time, so lanes are read live, not compared.
  await page.setViewport({ width: kWidth, height: kHeight, deviceScaleFactor: 1, hasTouch: true, isMobile: false });
  await page.goto(`${origin}/?frames=100000&seed=1&input=${encodeURIComponent("10 click Canvas/MainMenu/Play")}`,
    { waitUntil: "load" });
  const live = () => page.evaluate(() => window.lanehop.live());
  const lane = async (wanted) => {
    const until = Date.now() + 1500;
    for (let state = await live(); ; state = await live()) {
      if (state && state.playerLane === wanted) return wanted;
      if (Date.now() > until) return state && state.playerLane;
      await new Promise((resolve) => setTimeout(resolve, 30));
    }
  };
  await page.waitForFunction(() => { const s = window.lanehop.live(); return s && s.screens && s.screens.includes("HUD"); },
    { timeout: 30000, polling: 50 });
  await new Promise((resolve) => setTimeout(resolve, 1500));  // past the super jump's cool-down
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
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await page.waitForFunction(() => window.lanehop.live().paused, { timeout: 2000, polling: 30 }).catch(() => {});
  const hidden = await live();
  check(hidden.paused && hidden.screens.includes("Pause"), `hidden: the game pauses (screens ${hidden.screens})`);
  await page.setViewport({ width: kWidth, height: kHeight, deviceScaleFactor: 1 });

  // A person's first sight: the page without a script waits for a tap, over the menu.
  await page.goto(`${origin}/`, { waitUntil: "load" });
  await page.waitForFunction(() => window.lanehop.firstFrameMs !== null, { timeout: 30000, polling: 100 });
  await page.screenshot({ path: path.join(outDir, "start-web.png") });
  check(await page.evaluate(() => !document.getElementById("start").classList.contains("hidden")),
    "start: the page asks for a tap before sound");

  check(consoleErrors.filter((line) => !/Loading failed file not found/.test(line)).length === 0,
    `no error lines in the browser's console${consoleErrors.length ? ": " + JSON.stringify(consoleErrors) : ""}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

const sizes = Object.fromEntries(["lanehop.wasm", "lanehop.data", "lanehop.js", "index.html", "page.js", "page.css"]
  .map((name) => [name, fs.existsSync(path.join(webDir, name)) ? fs.statSync(path.join(webDir, name)).size : null]));
summary.sizes = sizes;
fs.writeFileSync(path.join(outDir, "summary.json"), JSON.stringify(summary, null, 2) + "\n");
console.log(`screenshots and reports in ${outDir}`);
console.log(`${checks - failures.length} passed, ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
