// Measures a web build as a phone's first visit and a run of play would see it, in headless
// Chromium, through scripts/web-serve.py: the bytes of a first visit per file, the first frame on
// DevTools' Slow 4G profile, and while playing at 1x the browser's frames per second, the game's
// main-loop runs and fixed steps per second, the main thread's busy share and a touch's wait.
// Any build of the page, older ones too: compare two builds by measuring both in one run.
//
//   node tools/webtest/measure.mjs --web build-web [--rounds 3] [--out report.json]
import fs from "node:fs";
import path from "node:path";
import { bytesByFile, kSlow4G, launchBrowser, measurePacing, measureTouchWaits, median, sleep, startServer,
  waitFirstFrame } from "./lib.mjs";

const options = { web: "build-web", rounds: "3", out: "", chromium: process.env.CHROMIUM || "" };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, "");
  if (!(name in options)) throw new Error(`unknown option ${process.argv[i]}`);
  options[name] = process.argv[i + 1];
}
const rounds = Math.max(1, Number(options.rounds) | 0);
const server = await startServer(path.resolve(options.web));
const { browser, close } = await launchBrowser({ chromium: options.chromium });
const kPlay = `?frames=1000000&seed=1&input=${encodeURIComponent("10 click Canvas/MainMenu/Play")}`;
const report = { build: path.resolve(options.web), rounds: [] };
try {
  for (let round = 0; round < rounds; round++) {
    const result = {};
    // A first visit: the page until its first frame, then time for what it fetches after (the
    // service worker's install, the manifest's icons).
    let context = await browser.createBrowserContext();
    let page = await context.newPage();
    server.answers();
    await page.goto(`${server.origin}/`, { waitUntil: "load" });
    await waitFirstFrame(page);
    await sleep(4000);
    result.firstVisit = bytesByFile(server.answers());
    await context.close();

    // The same on Slow 4G.
    context = await browser.createBrowserContext();
    page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", kSlow4G);
    const started = Date.now();
    await page.goto(`${server.origin}/`, { waitUntil: "domcontentloaded", timeout: 120000 });
    result.slow4GFirstFrameMs = await waitFirstFrame(page, 120000);
    result.slow4GWallMs = Date.now() - started;
    await context.close();

    // Playing at 1x, then touches.
    context = await browser.createBrowserContext();
    page = await context.newPage();
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1, hasTouch: true });
    await page.goto(`${server.origin}/${kPlay}`, { waitUntil: "load" });
    await waitFirstFrame(page);
    await page.waitForFunction(() => { try { const s = window.lanehop.live(); return s && s.screens.includes("HUD"); } catch { return false; } },
      { timeout: 30000, polling: 100 });
    await sleep(2000);  // past the start, and past the desktop's vsync check had it run
    result.pacing = await measurePacing(page, 5);
    const waits = await measureTouchWaits(page, 1280 * 0.45, 720 * 0.45, 9);
    result.touchWaitsMs = waits.map((w) => Math.round(w * 10) / 10);
    result.touchWaitMedianMs = median(waits);
    await context.close();
    report.rounds.push(result);
    console.log(JSON.stringify({ round, total: result.firstVisit.total, slow4G: result.slow4GFirstFrameMs,
      fps: result.pacing.framesPerSecond.toFixed(1), runs: result.pacing.loopRunsPerSecond?.toFixed(1),
      steps: result.pacing.stepsPerSecond?.toFixed(1), busy: result.pacing.mainThreadBusy.toFixed(3),
      onFrames: result.pacing.onAnimationFrames, touch: result.touchWaitMedianMs?.toFixed(1) }));
  }
} finally {
  await close();
  server.stop();
}
const pick = (f) => median(report.rounds.map(f));
report.medians = {
  firstVisitBytes: pick((r) => r.firstVisit.total),
  slow4GFirstFrameMs: pick((r) => r.slow4GFirstFrameMs),
  framesPerSecond: pick((r) => r.pacing.framesPerSecond),
  loopRunsPerSecond: pick((r) => r.pacing.loopRunsPerSecond),
  stepsPerSecond: pick((r) => r.pacing.stepsPerSecond),
  mainThreadBusy: pick((r) => r.pacing.mainThreadBusy),
  touchWaitMedianMs: pick((r) => r.touchWaitMedianMs),
};
console.log(JSON.stringify(report.medians, null, 2));
console.log(JSON.stringify(report.rounds[0].firstVisit.files, null, 1));
if (options.out) fs.writeFileSync(options.out, JSON.stringify(report, null, 2) + "\n");
