// The browser check: serves the page folder with python3 -m http.server and
// plays it in Debian's headless Chromium as visitors would, on the devices
// they have. It checks that the sound runs without a gap, also with the CPU
// four times slower; that the picture keeps step with the sound heard (from
// the output's own timestamps, with latencies from 0 to 500 ms); that every
// picture the canvas shows is the recorder's frame for its refresh, pixel for
// pixel; that a plain-http page on another host says why it cannot play; that
// the picture is an even number of device pixels at fractional device pixel
// ratios; that the start card fits a small window and speaks to touch
// screens; that the control bar comes and goes; that Escape ends the run;
// that the run behind the start card prepares at a link's moment, and again
// at a new one typed in before the click; and then the inspector's part
// (inspector-check.mjs).
//   node browser-check.mjs PAGE_DIR RECORDING_DIR [SCREENSHOT_DIR]
//   node browser-check.mjs --seek-costs PAGE_DIR RECORDING_DIR
// RECORDING_DIR is a native `vorla --record` of the whole run; SCREENSHOT_DIR,
// if given, receives a screenshot of each situation. Prints one line per
// finding; exits non-zero if any check failed. With --seek-costs it checks
// nothing but measures, paused, what a seek costs in the browser (from the
// slider's move to the picture on the canvas): the first seeks of a page just
// started (from the start and from a link, clicked at once or once prepared),
// and the worst refresh of each scene (its last) sought from another scene, as
// the native seek benchmark does; it prints a table.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";
import { checkInspector } from "./inspector-check.mjs";

const measuringSeeks = process.argv[2] === "--seek-costs";
const [pageDir, recordingDir, screenshotDir] = process.argv.slice(measuringSeeks ? 3 : 2);
if (!pageDir || !recordingDir) {
  console.error("usage: node browser-check.mjs [--seek-costs] PAGE_DIR RECORDING_DIR [SCREENSHOT_DIR]");
  process.exit(2);
}

const pageLimitBytes = 1.5 * 1000 * 1000; // the whole page, uncompressed
const startCardLimitMs = 1000;
const refreshHz = 25175000 / (800 * 449);
const refreshMs = 1000 / refreshHz;
const checkedScenes = [
  { scene: 1, name: "title" },
  { scene: 2, name: "greetings object" },
  { scene: 3, name: "first tunnel" },
];
// Frames a second the page must reach, over the whole stretch played: one per
// animation frame of the browser (60 in headless Chromium), a few dropped at most.
const minFps = 50;
const maxFps = 75;
// Picture against sound: the median within 3 ms, 99 % of animation frames within one refresh.
const syncMedianMs = 3;
const syncWithinShare = 0.99;
const throttleRate = 4;
const throttledSeconds = 15;
const throttledCaptureEvery = 60; // refreshes between two pictures compared while throttled
const latenciesMs = [0, 40, 150, 500];
const latencySeconds = 3;
const devicePixelRatios = [1.25, 1.5, 2, 3];
const notLocalHost = "vorla.test"; // resolved to the loopback, so the page is not on localhost
const barShownMs = 2000;

let failed = false;
function fail(text) {
  console.log(`FAIL ${text}`);
  failed = true;
}
function pass(text) {
  console.log(`ok   ${text}`);
}
function check(ok, text, otherwise) {
  if (ok) pass(text);
  else fail(otherwise || text);
}

// --- the recording --------------------------------------------------------

function readTimeline(dir) {
  const lines = fs.readFileSync(path.join(dir, "timeline.csv"), "utf8").trim().split("\n");
  return lines.slice(1).map((line) => {
    const [frame, position, row, scene] = line.split(",").map(Number);
    return { frame, position, row, scene };
  });
}

// An 8-bit PNG (palette, RGB or RGBA; not interlaced) as the RGB a viewer sees.
function readPng(file) {
  const png = fs.readFileSync(file);
  let offset = 8;
  let width = 0;
  let height = 0;
  let palette = null;
  let channels = 1;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString("latin1", offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 3: 1, 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0)
        throw new Error(`${file}: not an 8-bit, non-interlaced palette, RGB or RGBA image`);
    } else if (type === "PLTE") {
      palette = body;
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rowBytes = width * channels;
  const indices = Buffer.alloc(rowBytes * height);
  const stride = rowBytes + 1;
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * stride];
    for (let x = 0; x < rowBytes; ++x) {
      const left = x >= channels ? indices[y * rowBytes + x - channels] : 0;
      const up = y > 0 ? indices[(y - 1) * rowBytes + x] : 0;
      const upLeft = x >= channels && y > 0 ? indices[(y - 1) * rowBytes + x - channels] : 0;
      let v = raw[y * stride + 1 + x];
      if (filter === 1) v += left;
      else if (filter === 2) v += up;
      else if (filter === 3) v += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        v += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      indices[y * rowBytes + x] = v & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    if (channels === 1) palette.copy(rgb, i * 3, indices[i] * 3, indices[i] * 3 + 3);
    else indices.copy(rgb, i * 3, i * channels, i * channels + 3);
  }
  // A palette image also gives its indices and its palette.
  return channels === 1 ? { width, height, rgb, indices, palette } : { width, height, rgb };
}

function recordedFrame(refresh) {
  return readPng(path.join(recordingDir, `${String(refresh).padStart(6, "0")}.png`));
}

// A refresh that far (0 to 1) into the scene.
function chooseRefresh(timeline, scene, fraction = 0.4) {
  const frames = timeline.filter((t) => t.scene === scene);
  if (frames.length === 0) throw new Error(`the recording has no scene ${scene}`);
  return frames[0].frame + Math.floor(frames.length * fraction);
}

// A picture the page kept (?capture=) against the recorder's frame and timeline row.
function compareCapture(timeline, shot, name) {
  const expected = timeline[shot.refresh];
  const where = `refresh ${shot.refresh} (position ${shot.position}, row ${shot.row}, scene ${shot.scene})`;
  if (!expected || expected.position !== shot.position || expected.row !== shot.row || expected.scene !== shot.scene) {
    fail(`${name}: ${where}, but the recorder was at position ${expected?.position}, row ${expected?.row}, scene ${expected?.scene}`);
    return false;
  }
  const differing = pixelsDiffering(shot, shot.refresh);
  if (differing !== 0) fail(`${name}: canvas at ${where} differs from the recorder's frame in ${differing} pixels`);
  return differing === 0 ? where : false;
}

// How many pixels of a kept picture differ from the recorder's frame for refresh.
function pixelsDiffering(shot, refresh) {
  const frame = recordedFrame(refresh);
  const pixels = Buffer.from(shot.pixels, "base64");
  let differing = 0;
  for (let i = 0; i < frame.width * frame.height; ++i) {
    if (pixels[4 * i] !== frame.rgb[3 * i] || pixels[4 * i + 1] !== frame.rgb[3 * i + 1] ||
        pixels[4 * i + 2] !== frame.rgb[3 * i + 2]) ++differing;
  }
  return differing;
}


// --- the page ---------------------------------------------------------------

function pageBytes(dir) {
  return fs.readdirSync(dir).reduce((sum, f) => sum + fs.statSync(path.join(dir, f)).size, 0);
}

function findOnPath(program) {
  for (const dir of (process.env.PATH || "").split(":")) {
    const candidate = path.join(dir, program);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {}
  }
  return null;
}

// python3 -m http.server on a free port of the loopback; resolves to its port.
function serve(dir) {
  const server = spawn("python3", ["-u", "-m", "http.server", "--bind", "127.0.0.1", "0"], {
    cwd: dir,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const port = new Promise((resolve, reject) => {
    let seen = "";
    server.stdout.on("data", (chunk) => {
      seen += chunk;
      const m = /port (\d+)/.exec(seen);
      if (m) resolve(Number(m[1]));
    });
    server.on("exit", (code) => reject(new Error(`python3 -m http.server exited (${code})`)));
    setTimeout(() => reject(new Error("python3 -m http.server did not start")), 10000);
  });
  return { server, port };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function status(page) {
  return page.evaluate(() => ({ ...window.vorla, trace: undefined, captures: undefined }));
}

async function waitFor(page, test, what, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const s = await status(page);
    if (test(s)) return s;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (page: ${s.state})`);
    await sleep(100);
  }
}

async function screenshot(page, name) {
  if (!screenshotDir) return;
  const file = path.join(screenshotDir, `${name}.png`);
  await page.screenshot({ path: file });
  pass(`screenshot: ${file}`);
}

// A device whose output reports `seconds` more latency than this one's, as
// Bluetooth headphones do: the output timestamp and outputLatency say so.
function emulateLatency(page, seconds) {
  return page.evaluateOnNewDocument((extra) => {
    const stamp = AudioContext.prototype.getOutputTimestamp;
    AudioContext.prototype.getOutputTimestamp = function () {
      const real = stamp.call(this);
      return { contextTime: real.contextTime - extra, performanceTime: real.performanceTime };
    };
    const latency = Object.getOwnPropertyDescriptor(AudioContext.prototype, "outputLatency");
    if (latency) {
      Object.defineProperty(AudioContext.prototype, "outputLatency", {
        get() {
          return latency.get.call(this) + extra;
        },
      });
    }
  }, seconds);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

// Picture against sound, per animation frame, from the page's ?trace: how far
// the shown refresh's start is from the sample heard as the frame reaches the
// screen; and how the refresh shown steps from one animation frame to the next.
function syncFigures(trace) {
  const seconds = (trace[trace.length - 1][2] - trace[0][2]) / 1000;
  const offsets = trace.map((t) => t[1]);
  const steps = trace.slice(1).map((t, k) => t[0] - trace[k][0]);
  const share = (f) => steps.filter(f).length / steps.length;
  return {
    frames: trace.length,
    median: median(offsets),
    within: offsets.filter((d) => Math.abs(d) <= refreshMs).length / offsets.length,
    worst: offsets.reduce((w, d) => (Math.abs(d) > Math.abs(w) ? d : w), 0),
    repeats: share((d) => d === 0),
    jumps: share((d) => d === 2),
    farther: share((d) => d > 2 || d < 0),
    fps: (trace.length - 1) / seconds,
  };
}

function describeSync(f) {
  const pct = (x) => `${(100 * x).toFixed(1)} %`;
  return `picture - sound median ${f.median.toFixed(2)} ms, ${pct(f.within)} of ${f.frames} animation frames within one refresh (worst ${f.worst.toFixed(1)} ms); ${pct(f.repeats)} repeats, ${pct(f.jumps)} double steps, ${pct(f.farther)} others at ${f.fps.toFixed(1)} frames a second`;
}

function checkSync(f, where) {
  // At f.fps animation frames a second, 70.09 refreshes make this share of double steps.
  const expectedJumps = Math.max(0, refreshHz / f.fps - 1);
  const ok = Math.abs(f.median) <= syncMedianMs && f.within >= syncWithinShare && f.repeats <= 0.01 &&
    Math.abs(f.jumps - expectedJumps) <= 0.03;
  check(ok, `${where}: ${describeSync(f)}`,
    `${where}: ${describeSync(f)}; wanted median within ${syncMedianMs} ms, ${100 * syncWithinShare} % within a refresh, ` +
      `no repeats and about ${(100 * expectedJumps).toFixed(1)} % double steps`);
}

async function startRun(page, url) {
  await page.goto(url, { waitUntil: "load" });
  await page.click("#card");
  return waitFor(page, (s) => s.state === "running" && s.frames > 0, "the first picture", 20000);
}

async function traceSince(page, from) {
  return page.evaluate((k) => window.vorla.trace.slice(k), from);
}

// --- the checks -------------------------------------------------------------

// The main run: start card, sound, the pictures of three scenes, the sync
// figures, a throttled stretch, the control bar, Escape.
async function mainRun(browser, base, timeline) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1040, height: 660 }); // scale 3 inside a black border
  page.on("pageerror", (e) => fail(`page error: ${e.message}`));

  const targets = checkedScenes.map((s) => ({ ...s, refresh: chooseRefresh(timeline, s.scene) }));
  const last = targets[targets.length - 1].refresh;
  const throttledFrom = last + Math.round(refreshHz);
  const throttledTo = throttledFrom + Math.round((throttledSeconds - 2) * refreshHz);
  const throttledCaptures = [];
  for (let r = throttledFrom; r <= throttledTo; r += throttledCaptureEvery) throttledCaptures.push(r);
  const capture = [...targets.map((t) => t.refresh), ...throttledCaptures].join(",");

  await page.goto(`${base}vorla.html?trace&capture=${capture}`, { waitUntil: "load" });
  const card = await page.evaluate(() => {
    const paint = performance.getEntriesByName("first-contentful-paint")[0];
    const still = document.getElementById("still");
    return {
      ms: paint ? paint.startTime : performance.now(),
      text: document.getElementById("action").textContent,
      still: still.complete ? still.naturalWidth : 0,
    };
  });
  check(card.ms <= startCardLimitMs && card.text === "click to start" && card.still === 320,
    `start card ("${card.text}", its still ${card.still} pixels wide) shown ${card.ms.toFixed(0)} ms after loading`);
  await screenshot(page, "start-card");

  await page.click("#card");
  let s = await waitFor(page, (v) => v.state === "running" && v.frames > 0, "the first picture", 20000);
  check(s.audio === "running", "audio context running", `audio context is ${s.audio}`);
  const begin = { time: Date.now(), frames: s.frames, refresh: s.refresh };

  // The control bar: a mouse move shows it, and it goes again while the demo plays.
  await page.mouse.move(500, 300);
  await page.mouse.move(520, 320);
  const barShown = await page.$eval("#bar", (e) => !e.hidden && !e.classList.contains("away"));
  await sleep(barShownMs + 700);
  const barGone = await page.$eval("#bar", (e) => e.classList.contains("away"));
  check(barShown && barGone, `the control bar shows on a mouse move and hides ${barShownMs} ms later`,
    `the control bar: shown ${barShown}, hidden again ${barGone}`);

  s = await waitFor(page, (v) => v.refresh >= last || v.state !== "running", `refresh ${last}`,
    (last / refreshHz + 60) * 1000);
  const end = { time: Date.now(), frames: s.frames, refresh: s.refresh };
  const seconds = (end.time - begin.time) / 1000;
  const fps = (end.frames - begin.frames) / seconds;
  const refreshRate = (end.refresh - begin.refresh) / seconds;
  check(fps >= minFps && fps <= maxFps,
    `${fps.toFixed(1)} pictures a second over ${seconds.toFixed(1)} s (refreshes at ${refreshRate.toFixed(1)} a second)`,
    `${fps.toFixed(1)} pictures a second over ${seconds.toFixed(1)} s, outside ${minFps}..${maxFps}`);
  check(s.gaps === 0, `no gap in the sound over ${seconds.toFixed(1)} s`,
    `${s.gaps} gaps in the sound (${(s.silentFrames / 44.1).toFixed(0)} ms of silence) over ${seconds.toFixed(1)} s`);
  const trace = await traceSince(page, Math.round(refreshHz));
  checkSync(syncFigures(trace), "in step");

  let captures = await page.evaluate(() => window.vorla.captures);
  for (const target of targets) {
    const shot = captures.find((c) => c.asked === target.refresh);
    if (!shot) fail(`${target.name}: no picture kept for refresh ${target.refresh}`);
    else {
      const where = compareCapture(timeline, shot, target.name);
      if (where) pass(`${target.name}: canvas at ${where} is the recorder's frame, pixel for pixel`);
    }
  }
  await screenshot(page, "running");

  // A CPU four times slower: the sound must not break, and every picture shown
  // must still be one the recorder writes.
  const cdp = await page.createCDPSession();
  const before = await status(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttleRate });
  const throttledStart = Date.now();
  await waitFor(page, (v) => v.refresh >= throttledTo || v.state !== "running", `refresh ${throttledTo}`,
    (throttledSeconds + 30) * 1000);
  await screenshot(page, `throttled-${throttleRate}x`);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  const after = await status(page);
  const throttledFor = (Date.now() - throttledStart) / 1000;
  const gaps = after.gaps - before.gaps;
  check(gaps === 0, `${throttleRate}x slower CPU for ${throttledFor.toFixed(1)} s: no gap in the sound`,
    `${throttleRate}x slower CPU for ${throttledFor.toFixed(1)} s: ${gaps} gaps in the sound ` +
      `(${((after.silentFrames - before.silentFrames) / 44.1).toFixed(0)} ms of silence)`);
  captures = await page.evaluate(() => window.vorla.captures);
  const throttledShots = captures.filter((c) => c.asked >= throttledFrom);
  const matching = throttledShots.filter((shot) => compareCapture(timeline, shot, `${throttleRate}x slower`));
  check(throttledShots.length >= throttledCaptures.length - 1 && matching.length === throttledShots.length,
    `${throttleRate}x slower: all ${throttledShots.length} pictures sampled are the recorder's frames, pixel for pixel`,
    `${throttleRate}x slower: ${matching.length} of ${throttledShots.length} pictures sampled (of ${throttledCaptures.length} asked) match`);

  // Paused, the bar stays and the address bar holds the moment.
  await page.keyboard.press("Space");
  await sleep(300);
  const paused = await page.evaluate(() => ({ hash: location.hash, refresh: window.vorla.refresh }));
  await page.mouse.move(500, 640);
  await sleep(200);
  await screenshot(page, "paused-with-bar");
  check(/^#t=\d+\.\d\d$/.test(paused.hash), `paused at refresh ${paused.refresh}: the address says ${paused.hash}`,
    `paused at refresh ${paused.refresh}: the address says "${paused.hash}"`);
  await page.keyboard.press("Space");

  await page.keyboard.press("Escape");
  const stopped = Date.now();
  s = await waitFor(page, (v) => v.state !== "running", "the end after Escape", 5000);
  const text = await page.$eval("#action", (e) => e.textContent);
  check(s.state === "over", `Escape ended the run after ${Date.now() - stopped} ms: "${text}"`,
    `after Escape the page is ${s.state}: "${text}"`);
  await page.close();
}

// The canvas now, against the recorder's frame for the refresh the page says it shows.
async function canvasIsRecorded(page, timeline, name) {
  const shot = await page.evaluate(() => {
    const c = document.getElementById("screen");
    const bytes = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let text = "";
    for (let k = 0; k < bytes.length; k += 8192) text += String.fromCharCode.apply(null, bytes.subarray(k, k + 8192));
    const v = window.vorla;
    return { refresh: v.refresh, position: v.position, row: v.row, scene: v.scene, pixels: btoa(text) };
  });
  return { refresh: shot.refresh, where: compareCapture(timeline, shot, name) };
}

// A link into the greetings, clicked once prepared: the starts saved behind the card
// replay that very scene unseen, and must leave its own state as they found it.
async function linkIntoPlayingScene(browser, base, timeline) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1040, height: 660 });
  page.on("pageerror", (e) => fail(`page error: ${e.message}`));
  await page.goto(`${base}vorla.html#t=20.00`, { waitUntil: "load" });
  await waitFor(page, (v) => v.prepared, "the run prepared behind the card", 20000);
  await page.click("#card");
  await waitFor(page, (v) => v.state === "running" && v.frames > 35, "the greetings' pictures", 20000);
  await page.keyboard.press("Space");
  await sleep(300);
  const at = await canvasIsRecorded(page, timeline, "#t=20.00");
  if (at.where) pass(`#t=20.00, clicked once prepared, paused at ${at.where}: the recorder's frame`);
  await page.close();
}

// Moving through the run: a link to a moment, the slider, the step keys, paused.
async function seekRuns(browser, base, timeline) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1040, height: 660 });
  page.on("pageerror", (e) => fail(`page error: ${e.message}`));
  const linked = 41.3;
  const target = Math.round(linked * refreshHz);
  // Behind the card the run prepares at the link's moment; a new link typed into the
  // address bar before the click makes it begin again there.
  await page.goto(`${base}vorla.html#t=20.00`, { waitUntil: "load" });
  const early = await waitFor(page, (v) => v.prepared, "the run prepared behind the card", 20000);
  await page.evaluate((hash) => new Promise((done) => {
    window.addEventListener("hashchange", done, { once: true });
    location.hash = hash;
  }), `t=${linked.toFixed(2)}`);
  const again = await waitFor(page, (v) => v.prepared, "the run prepared again behind the card", 20000);
  check(early.state === "card" && again.state === "card" && again.frames === 0,
    "behind the start card the run prepared its song and scene starts, at #t=20.00 and again at #t=41.30 once the link changed",
    `behind the card: state ${early.state}, then ${again.state} with ${again.frames} pictures shown`);
  await page.click("#card");
  const first = await waitFor(page, (v) => v.state === "running" && v.frames > 0, "the linked moment", 20000);
  await page.keyboard.press("Space");
  await sleep(300);
  let at = await canvasIsRecorded(page, timeline, "#t=41.30");
  // The first picture's own refresh: the page may have moved on by the time it is looked at.
  check(Math.abs(first.firstRefresh - target) <= 2 && at.where,
    `#t=41.30 began at refresh ${first.firstRefresh} (0:41.30 is refresh ${target}); paused at ${at.where}: the recorder's frame`,
    `#t=41.30 began at refresh ${first.firstRefresh}, wanted about ${target}`);
  await screenshot(page, "linked-moment");

  await page.mouse.move(500, 640);
  await sleep(200);
  const slider = await page.$eval("#slider", (e) => ({ max: Number(e.max), marks: document.querySelectorAll("#marks span").length }));
  const scenes = await page.$$eval("#marks span.scene", (e) => e.map((m) => m.title));
  check(slider.max === timeline.length - 1 && scenes.length === 6,
    `the slider spans refreshes 0..${slider.max} with ${slider.marks} marks, the scenes: ${scenes.join(", ")}`,
    `the slider spans 0..${slider.max} (the run has ${timeline.length}), ${scenes.length} scene marks`);
  const slid = chooseRefresh(timeline, 5, 0.5);
  await page.evaluate((r) => {
    const e = document.getElementById("slider");
    e.value = String(r);
    e.dispatchEvent(new Event("input"));
  }, slid);
  await waitFor(page, (v) => v.refresh === slid, `refresh ${slid} from the slider`, 10000);
  await sleep(200);
  at = await canvasIsRecorded(page, timeline, "the slider");
  check(at.refresh === slid && at.where, `the slider to refresh ${slid}: ${at.where}, the recorder's frame`,
    `the slider to refresh ${slid} shows refresh ${at.refresh}`);
  await screenshot(page, "slider");

  // One step forward, then two back pressed at once: steps faster than the run takes
  // them add up.
  await page.keyboard.press(".");
  await waitFor(page, (v) => v.refresh === slid + 1, `the step from ${slid}`, 5000);
  await page.keyboard.press(",");
  await page.keyboard.press(",");
  await waitFor(page, (v) => v.refresh === slid - 1, `two steps back from ${slid + 1}`, 5000);
  await sleep(200);
  at = await canvasIsRecorded(page, timeline, "stepping");
  check(at.refresh === slid - 1 && at.where, `. , , from refresh ${slid}: ${at.where}, the recorder's frame`,
    `. , , from refresh ${slid} shows refresh ${at.refresh}`);
  await page.keyboard.press("Escape");
  await page.close();
}

// Outputs reporting long latencies (up to half a second) play on, in step.
async function latencyRuns(browser, base) {
  for (const ms of latenciesMs) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1040, height: 660 });
    page.on("pageerror", (e) => fail(`page error: ${e.message}`));
    await emulateLatency(page, ms / 1000);
    const first = await startRun(page, `${base}vorla.html?trace`);
    await sleep(latencySeconds * 1000);
    const s = await status(page);
    const refreshes = s.refresh - first.refresh;
    const expected = (latencySeconds - 0.5) * refreshHz;
    check(s.state === "running" && refreshes >= expected && s.gaps === 0,
      `${ms} ms output latency: ${refreshes} refreshes shown in ${latencySeconds} s, no gap`,
      `${ms} ms output latency: ${refreshes} refreshes in ${latencySeconds} s (wanted ${expected.toFixed(0)}), ${s.gaps} gaps, page ${s.state}`);
    checkSync(syncFigures(await traceSince(page, Math.round(refreshHz))), `${ms} ms output latency`);
    if (ms === 150) await screenshot(page, `latency-${ms}ms`);
    await page.close();
  }
}

// A page from another machine over plain http has no audio worklet: it says why.
async function insecureLoad(browser, port) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(`http://${notLocalHost}:${port}/vorla.html`, { waitUntil: "load" });
  const s = await status(page);
  const text = await page.$eval("#action", (e) => e.textContent);
  check(s.state === "failed" && /https/.test(text) && /localhost/.test(text) && errors.length === 0,
    `http://${notLocalHost}/ (not a secure context) says: "${text}"`,
    `http://${notLocalHost}/: page ${s.state}, "${text}", errors: ${errors.join("; ")}`);
  await page.close();
}

// At fractional device pixel ratios every picture pixel is the same whole
// number of device pixels; at 1.5 the screenshot shows it, paused on a frame.
async function devicePixels(browser, base, timeline) {
  for (const ratio of devicePixelRatios) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1040, height: 660, deviceScaleFactor: ratio });
    await page.goto(`${base}vorla.html`, { waitUntil: "load" });
    const box = await page.$eval("#screen", (c) => ({
      left: parseFloat(c.style.left), top: parseFloat(c.style.top),
      width: parseFloat(c.style.width), height: parseFloat(c.style.height),
    }));
    // CSS keeps lengths to about 1/64 px: a device pixel within 0.01 of a whole one is that one.
    const whole = (v) => Math.abs(v - Math.round(v)) < 0.01;
    const device = Object.fromEntries(Object.entries(box).map(([k, v]) => [k, v * ratio]));
    const ok = Object.values(device).every(whole) && Math.round(device.width) % 320 === 0 &&
      Math.round(device.width) / 320 === Math.round(device.height) / 200;
    for (const k of Object.keys(device)) device[k] = Math.round(device[k]);
    const scale = device.width / 320;
    if (ratio !== 1.5) {
      check(ok, `device pixel ratio ${ratio}: a picture pixel is ${scale} device pixels, placed on whole device pixels`,
        `device pixel ratio ${ratio}: the canvas is ${JSON.stringify(device)} device pixels`);
      await page.close();
      continue;
    }
    await page.click("#card");
    await waitFor(page, (v) => v.state === "running" && v.refresh >= 200, "refresh 200", 20000);
    await page.keyboard.press("Space");
    await sleep(400);
    const shown = (await status(page)).refresh;
    const file = path.join(os.tmpdir(), `vorla-dpr-${process.pid}.png`);
    await page.screenshot({ path: file });
    const shot = readPng(file);
    fs.rmSync(file, { force: true });
    const frame = recordedFrame(shown);
    let differing = 0;
    for (let y = 0; y < 200 * scale; ++y) {
      for (let x = 0; x < 320 * scale; ++x) {
        const i = 3 * ((device.top + y) * shot.width + device.left + x);
        const j = 3 * (Math.floor(y / scale) * 320 + Math.floor(x / scale));
        if (shot.rgb[i] !== frame.rgb[j] || shot.rgb[i + 1] !== frame.rgb[j + 1] || shot.rgb[i + 2] !== frame.rgb[j + 2]) ++differing;
      }
    }
    check(ok && differing === 0,
      `device pixel ratio 1.5: the screen shows refresh ${shown} with every picture pixel ${scale}x${scale} device pixels`,
      `device pixel ratio 1.5: canvas ${JSON.stringify(device)}, ${differing} device pixels differ from refresh ${shown} at scale ${scale}`);
    await page.close();
  }
}

// The start card in a small window and on a phone.
async function smallScreens(browser, base, timeline) {
  let page = await browser.newPage();
  await page.setViewport({ width: 300, height: 180 });
  await page.goto(`${base}vorla.html`, { waitUntil: "load" });
  const fits = await page.evaluate(() => {
    const words = document.getElementById("words").getBoundingClientRect();
    return words.left >= 0 && words.top >= 0 && words.right <= innerWidth && words.bottom <= innerHeight;
  });
  check(fits, "the start card fits a 300x180 window");
  await screenshot(page, "card-300x180");
  await page.close();

  page = await browser.newPage();
  await page.emulate({
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    userAgent: "",
  });
  await page.goto(`${base}vorla.html`, { waitUntil: "load" });
  const portrait = await page.evaluate(() => ({
    action: document.getElementById("action").textContent,
    turn: getComputedStyle(document.querySelector("#card .turn")).display !== "none",
    keys: getComputedStyle(document.querySelector("#card .keys")).display !== "none",
  }));
  check(portrait.action === "tap to start" && portrait.turn && !portrait.keys,
    `a phone held upright: "${portrait.action}", a hint to turn it, no keys listed`,
    `a phone held upright: ${JSON.stringify(portrait)}`);
  await screenshot(page, "phone-portrait");
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.tap("#card");
  await waitFor(page, (v) => v.state === "running" && v.frames > 30, "the phone's pictures", 20000);
  await page.tap("#screen");
  await sleep(200);
  await page.tap("#play");
  await sleep(300);
  const tapped = await status(page);
  await screenshot(page, "phone-landscape-paused");
  check(tapped.paused, "on the phone a tap shows the bar and its button pauses the demo",
    `on the phone the bar's pause button left the page ${JSON.stringify({ paused: tapped.paused, state: tapped.state })}`);
  const clear = await page.evaluate(() => {
    const picture = document.getElementById("screen").getBoundingClientRect();
    return { bottom: picture.bottom, bar: document.getElementById("bar").getBoundingClientRect().top };
  });
  check(clear.bottom <= clear.bar + 0.5, `on the phone the bar (from ${clear.bar.toFixed(1)} px down) leaves the picture clear`,
    `on the phone the bar, from ${clear.bar.toFixed(1)} px down, covers the picture down to ${clear.bottom.toFixed(1)} px`);
  // A finger beside a scene's mark, not on its line, still goes to the scene's start.
  const scene = 4;
  const mark = await page.$$eval("#marks span.scene", (marks, n) => {
    const r = marks[n - 1].getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, scene);
  await page.touchscreen.tap(mark.x + 6, mark.y);
  const start = timeline.find((t) => t.scene === scene).frame;
  await waitFor(page, (v) => v.refresh === start, `refresh ${start} from the mark`, 10000);
  await sleep(200);
  const at = await canvasIsRecorded(page, timeline, "a tap beside a mark");
  check(at.refresh === start && at.where, `on the phone a tap 6 px beside scene ${scene}'s mark went to ${at.where}, the recorder's frame`,
    `on the phone a tap beside scene ${scene}'s mark shows refresh ${at.refresh}, not ${start}`);
  await page.close();
}

// --- what a seek costs -------------------------------------------------------

const seekRepetitions = 5;
const secondsBeforeFirstSeeks = [1, 5];
const firstSeekRounds = 3;
const lateLink = "#t=41.30"; // a link into the twin objects, past three scenes

// A page whose every picture put on the canvas is noted with its time and refresh,
// clicked as soon as it has loaded or, with `prepared`, once the run behind its
// start card says it has prepared (a page without that word is clicked at once).
async function notingPage(browser, base, { link = "", prepared = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1040, height: 660 });
  page.on("pageerror", (e) => fail(`page error: ${e.message}`));
  await page.evaluateOnNewDocument(() => {
    window.vorlaPuts = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      put.apply(this, args);
      const at = performance.now();
      // The page notes the refresh it shows right after putting it on the canvas.
      queueMicrotask(() => window.vorlaPuts.push([at, window.vorla.refresh]));
    };
  });
  await page.goto(`${base}vorla.html${link}`, { waitUntil: "load" });
  const loaded = Date.now();
  if (prepared && (await page.evaluate(() => "prepared" in window.vorla)))
    await waitFor(page, (v) => v.prepared, "the run prepared behind the card", 20000);
  const card = Date.now() - loaded;
  await page.click("#card");
  await waitFor(page, (v) => v.state === "running" && v.frames > 0, "the first picture", 20000);
  return { page, card };
}

// Milliseconds from the slider's move to refresh k (or, with a key, the key's move
// that lands there) to its picture on the canvas.
async function seekCost(page, k, key = null) {
  const asked = await page.evaluate((r, pressed) => {
    const at = performance.now();
    if (pressed) {
      document.dispatchEvent(new KeyboardEvent("keydown", { key: pressed, bubbles: true }));
      return at;
    }
    const slider = document.getElementById("slider");
    slider.value = String(r);
    slider.dispatchEvent(new Event("input"));
    return at;
  }, k, key);
  const end = Date.now() + 10000;
  for (;;) {
    const put = await page.evaluate((from, r) => window.vorlaPuts.find(([at, shown]) => at >= from && shown === r), asked, k);
    if (put) return put[0] - asked;
    if (Date.now() > end) throw new Error(`the seek to refresh ${k} did not arrive`);
    await sleep(20);
  }
}

async function pauseWithBar(page) {
  await page.keyboard.press("Space");
  await page.mouse.move(500, 640); // the bar learns the run's marks and length
  await waitFor(page, (v) => v.paused, "the pause", 5000);
  await page.waitForFunction(() => Number(document.getElementById("slider").max) > 0);
}

async function measureSeekCosts(browser, base, timeline) {
  const lastOf = (n) => timeline.filter((t) => t.scene === n).at(-1).frame;
  const firstOf = (n) => timeline.find((t) => t.scene === n).frame;
  const ms = (v) => `${v.toFixed(1)} ms`;
  const share = (v) => `${((100 * v) / refreshMs).toFixed(0)} %`;
  const span = (values) => `${ms(Math.min(...values))} to ${ms(Math.max(...values))} (median ${ms(median(values))})`;
  // The first move of a page just started, by a key before the bar has shown: the
  // next scene's start, which needs the song's whole tape to be found.
  for (const seconds of secondsBeforeFirstSeeks) {
    const { page } = await notingPage(browser, base);
    await sleep(seconds * 1000);
    await page.keyboard.press("Space");
    await waitFor(page, (v) => v.paused, "the pause", 5000);
    const next = await seekCost(page, firstOf(2), "PageDown");
    console.log(`${seconds} s after the start: the first Page Down, to refresh ${firstOf(2)}, took ${ms(next)} (${share(next)} of a refresh)`);
    await page.close();
  }
  // The first seeks of a page just started, to the end of the run and back: from the
  // start and from a link into the fourth scene, clicked at once or once prepared.
  for (const link of ["", lateLink]) {
    for (const prepared of [false, true]) {
      for (const seconds of secondsBeforeFirstSeeks) {
        const far = [];
        const back = [];
        const cards = [];
        for (let round = 0; round < firstSeekRounds; ++round) {
          const { page, card } = await notingPage(browser, base, { link, prepared });
          await sleep(seconds * 1000);
          await pauseWithBar(page);
          far.push(await seekCost(page, lastOf(6)));
          back.push(await seekCost(page, lastOf(link ? 2 : 3)));
          cards.push(card);
          await page.close();
        }
        const card = `${Math.min(...cards)} to ${Math.max(...cards)} ms`;
        const clicked = prepared ? `clicked once prepared (card ${card})` : "clicked at once";
        console.log(`${link || "from the start"}, ${clicked}, ${seconds} s after the click: ` +
          `the first seek to refresh ${lastOf(6)} took ${span(far)} (worst ${share(Math.max(...far))} of a refresh), ` +
          `then to ${lastOf(link ? 2 : 3)} ${span(back)}`);
      }
    }
  }
  // Every scene's worst refresh, from another scene, once each scene has been seen.
  const { page } = await notingPage(browser, base);
  await pauseWithBar(page);
  await seekCost(page, lastOf(6));
  console.log("scene (refresh sought)   median     worst   median share of a refresh");
  for (let n = 1; n <= 6; ++n) {
    const away = firstOf(n === 1 ? 2 : 1);
    const costs = [];
    for (let k = 0; k < seekRepetitions; ++k) {
      await seekCost(page, away);
      costs.push(await seekCost(page, lastOf(n)));
    }
    const m = median(costs);
    console.log(`${n} (#${lastOf(n)})`.padEnd(24) + ms(m).padStart(9) + ms(Math.max(...costs)).padStart(10) + share(m).padStart(8));
  }
  await page.close();
}

async function main() {
  const bytes = pageBytes(pageDir);
  const files = fs.readdirSync(pageDir).sort().join(", ");
  check(bytes <= pageLimitBytes, `page is ${bytes} bytes (${files})`, `page is ${bytes} bytes, over ${pageLimitBytes}`);
  if (screenshotDir) fs.mkdirSync(screenshotDir, { recursive: true });

  const timeline = readTimeline(recordingDir);
  const chromium = findOnPath("chromium-headless-shell");
  if (!chromium) throw new Error("chromium-headless-shell is not on PATH (apt-get install chromium-headless-shell)");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vorla-chromium-"));
  const { server, port } = serve(pageDir);
  let browser = null;
  try {
    const portNumber = await port;
    const base = `http://127.0.0.1:${portNumber}/`;
    const args = [
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-dev-shm-usage",
      "--autoplay-policy=no-user-gesture-required",
      `--host-resolver-rules=MAP ${notLocalHost} 127.0.0.1`,
      `--user-data-dir=${profile}`,
    ];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    browser = await puppeteer.launch({ executablePath: chromium, headless: "shell", args });
    if (measuringSeeks) {
      await measureSeekCosts(browser, base, timeline);
      return;
    }
    await mainRun(browser, base, timeline);
    await seekRuns(browser, base, timeline);
    await linkIntoPlayingScene(browser, base, timeline);
    await latencyRuns(browser, base);
    await insecureLoad(browser, portNumber);
    await devicePixels(browser, base, timeline);
    await smallScreens(browser, base, timeline);
    await checkInspector({ browser, base, timeline, recordingDir, readFrame: recordedFrame, chooseRefresh, pass, fail, screenshot });
  } finally {
    if (browser) await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(
  () => process.exit(failed ? 1 : 0),
  (e) => {
    console.log(`FAIL ${e.message}`);
    process.exit(1);
  },
);
