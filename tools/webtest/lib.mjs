// What the browser test (webtest.mjs) and the measurements (measure.mjs) share: the page's server
// (scripts/web-serve.py, as `make web-serve` runs it), headless Chromium, and the measurements of a
// visit. The measurements read only what every build of the page has (its canvas, emscripten's main
// loop and window.lanehop's live state), so an older build is measured the same way.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "../..");

// DevTools' "Slow 4G" network profile, as its throttling menu sets it.
export const kSlow4G = { offline: false, latency: 150 * 3.75, downloadThroughput: (1.6 * 1000 * 1000) / 8 * 0.9,
  uploadThroughput: (750 * 1000) / 8 * 0.9 };

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// `promise`, or an error naming `what` after `ms`.
export function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([promise, new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer in ${Math.round(ms / 1000)} s`)), ms);
  })]).finally(() => clearTimeout(timer));
}

export function median(values) {
  const sorted = values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  if (!sorted.length) return null;
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// --- The server ----------------------------------------------------------------------------------
// scripts/web-serve.py on a free port of 127.0.0.1, logging each answer into a file of its own.
export async function startServer(dir, { python = process.env.PYTHON || "python3" } = {}) {
  const log = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "lanehop-serve-")), "answers.jsonl");
  fs.writeFileSync(log, "");
  const child = spawn(python, [path.join(repoRoot, "scripts/web-serve.py"), "--dir", dir, "--port", "0", "--quiet",
    "--log", log], { stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => { stderr += chunk; });
  const line = await withTimeout(new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    lines.once("line", resolve);
    child.once("exit", (code) => reject(new Error(`web-serve.py ended (${code}): ${stderr.trim()}`)));
  }), 15000, "starting web-serve.py");
  const match = /on (http:\/\/[^/]+)\//.exec(line);
  if (!match) throw new Error(`web-serve.py said: ${line}`);
  return {
    origin: match[1],
    // The answers since the last call: [{path, status, encoding, bytes}].
    answers() {
      const text = fs.readFileSync(log, "utf8");
      fs.writeFileSync(log, "");
      return text.split("\n").filter(Boolean).map((l) => JSON.parse(l));
    },
    stop() {
      child.kill();
      fs.rmSync(path.dirname(log), { recursive: true, force: true });
    },
  };
}

// --- The browser ---------------------------------------------------------------------------------
function findChromium(given) {
  if (given) return given;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch { /* next */ }
  }
  throw new Error("no chromium on PATH: install it (scripts/setup-web.sh) or set CHROMIUM");
}

// Headless Chromium with a fresh profile, drawing WebGL through its software renderer.
export async function launchBrowser({ chromium = process.env.CHROMIUM || "", width = 1280, height = 720 } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "lanehop-webtest-profile-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`, "--autoplay-policy=no-user-gesture-required",
    "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", `--window-size=${width},${height}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(chromium), headless: true, args,
    defaultViewport: { width, height, deviceScaleFactor: 1 }, protocolTimeout: 120000 });
  return {
    browser,
    async close() {
      await browser.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Waits for the game's first frame on the page (every build of the page sets firstFrameMs).
export async function waitFirstFrame(page, ms = 60000) {
  await page.waitForFunction(() => window.lanehop && window.lanehop.firstFrameMs !== null, { timeout: ms, polling: 50 });
  return page.evaluate(() => window.lanehop.firstFrameMs);
}

// --- Measurements ----------------------------------------------------------------------------------
// While the game plays: the browser's frames per second (its animation frames), the game's
// main-loop runs per second and whether they run on animation frames, the game's fixed steps per
// second (a build that tells them), the share of the main thread busy, over `seconds`.
export async function measurePacing(page, seconds = 5) {
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  const metric = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  const before = await metric();
  const inPage = await page.evaluate(async (ms) => {
    const loop = () => (typeof Browser !== "undefined" ? Browser.mainLoop : null);
    const steps = () => (window.lanehop && window.lanehop.steps ? window.lanehop.steps() : null);
    let frames = 0;
    let onFrames = true;
    const start = performance.now();
    const runs0 = loop() ? loop().currentFrameNumber : 0;
    const steps0 = steps();
    await new Promise((resolve) => {
      const tick = () => {
        frames++;
        if (loop() && loop().timingMode !== 1) onFrames = false;  // 1: EM_TIMING_RAF
        if (performance.now() - start < ms) requestAnimationFrame(tick); else resolve();
      };
      requestAnimationFrame(tick);
    });
    const elapsed = (performance.now() - start) / 1000;
    const steps1 = steps();
    return { elapsed, framesPerSecond: frames / elapsed, onAnimationFrames: onFrames && !!loop(),
      loopRunsPerSecond: loop() ? (loop().currentFrameNumber - runs0) / elapsed : null,
      stepsPerSecond: steps0 !== null && steps1 !== null ? (steps1 - steps0) / elapsed : null };
  }, seconds * 1000);
  const after = await metric();
  await cdp.detach().catch(() => {});
  return { ...inPage, mainThreadBusy: (after.TaskDuration - before.TaskDuration) / inPage.elapsed };
}

// How long a touch waits to be shown: from the touch's event to the first animation frame by which
// the game's main loop has run since (the frame that can show its effect), for `count` taps at
// (x, y) a quarter of a second apart. Milliseconds, each tap's.
export async function measureTouchWaits(page, x, y, count = 9) {
  await page.evaluate(() => {
    window.__touchWaits = [];
    window.addEventListener("touchstart", () => {
      const at = performance.now();
      const runs = Browser.mainLoop.currentFrameNumber;
      const look = () => {
        if (Browser.mainLoop.currentFrameNumber > runs) window.__touchWaits.push(performance.now() - at);
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    }, { capture: true });
  });
  const cdp = await page.createCDPSession();
  for (let i = 0; i < count; i++) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 100 + i }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await sleep(250);
  }
  await cdp.detach().catch(() => {});
  await sleep(500);
  return page.evaluate(() => window.__touchWaits.slice());
}

// A first visit in a fresh browser profile: the bytes each file took on the wire (the server's
// log, headers included, the service worker's own requests too) until `settled` says the visit
// is over.
export function bytesByFile(answers) {
  const files = {};
  for (const a of answers) {
    const name = a.path.split("?")[0].replace(/^\//, "") || "index.html";
    const entry = files[name] || (files[name] = { requests: 0, bytes: 0, encodings: new Set() });
    entry.requests++;
    entry.bytes += a.bytes;
    entry.encodings.add(a.status === 304 ? "304" : a.encoding || "identity");
  }
  const total = Object.values(files).reduce((sum, f) => sum + f.bytes, 0);
  for (const f of Object.values(files)) f.encodings = [...f.encodings].join("+");
  return { files, total };
}
