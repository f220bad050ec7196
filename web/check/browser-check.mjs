// The browser check: serves the page folder with python3 -m http.server, plays
// it in Debian's headless Chromium as a visitor would (a click on the start
// card), and checks that the sound runs, that frames arrive at about 70 a
// second, that the canvas at a refresh of the title, the greetings object and
// the first tunnel is the recorder's frame for that refresh pixel for pixel,
// and that Escape ends the run; then the inspector's part (inspector-check.mjs).
//   node browser-check.mjs PAGE_DIR RECORDING_DIR [SCREENSHOT.png]
// RECORDING_DIR is a native `vorla --record` of the whole run. Prints one line
// per finding; exits non-zero on the first failed check.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";
import { checkInspector } from "./inspector-check.mjs";

const [pageDir, recordingDir, screenshotPath] = process.argv.slice(2);
if (!pageDir || !recordingDir) {
  console.error("usage: node browser-check.mjs PAGE_DIR RECORDING_DIR [SCREENSHOT.png]");
  process.exit(2);
}

const pageLimitBytes = 1.5 * 1000 * 1000; // the whole page, uncompressed
const startCardLimitMs = 1000;
const refreshHz = 25175000 / (800 * 449);
const checkedScenes = [
  { scene: 1, name: "title" },
  { scene: 2, name: "greetings object" },
  { scene: 3, name: "first tunnel" },
];
// Frames a second the page must reach, over the whole stretch played. The demo
// draws one per refresh (70.09); a loaded machine may drop a few.
const minFps = 55;
const maxFps = 75;

let failed = false;
function fail(text) {
  console.log(`FAIL ${text}`);
  failed = true;
}
function pass(text) {
  console.log(`ok   ${text}`);
}

// --- the recording --------------------------------------------------------

function readTimeline(dir) {
  const lines = fs.readFileSync(path.join(dir, "timeline.csv"), "utf8").trim().split("\n");
  return lines.slice(1).map((line) => {
    const [frame, position, row, scene] = line.split(",").map(Number);
    return { frame, position, row, scene };
  });
}

// An 8-bit palette PNG as the RGB a viewer sees: 320 * 200 * 3 bytes.
function readPaletteFrame(file) {
  const png = fs.readFileSync(file);
  let offset = 8;
  let width = 0;
  let height = 0;
  let palette = null;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString("latin1", offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0)
        throw new Error(`${file}: not an 8-bit, non-interlaced palette image`);
    } else if (type === "PLTE") {
      palette = body;
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const indices = Buffer.alloc(width * height);
  const stride = width + 1;
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * stride];
    for (let x = 0; x < width; ++x) {
      const left = x > 0 ? indices[y * width + x - 1] : 0;
      const up = y > 0 ? indices[(y - 1) * width + x] : 0;
      const upLeft = x > 0 && y > 0 ? indices[(y - 1) * width + x - 1] : 0;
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
      indices[y * width + x] = v & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) palette.copy(rgb, i * 3, indices[i] * 3, indices[i] * 3 + 3);
  return { width, height, rgb, indices, palette };
}

// A refresh well inside the scene whose song row also lasts through the next
// two refreshes: the live clock reads the song a moment after the refresh
// boundary, so near a new row it may already see the next one.
function chooseRefresh(timeline, scene, fraction = 0.4) {
  const frames = timeline.filter((t) => t.scene === scene);
  const wanted = frames[0].frame + Math.floor(frames.length * fraction);
  for (let r = wanted; r + 2 < timeline.length && timeline[r].scene === scene; ++r) {
    const same = (a, b) => a.position === b.position && a.row === b.row;
    if (same(timeline[r], timeline[r + 1]) && same(timeline[r], timeline[r + 2])) return r;
  }
  throw new Error(`no steady refresh found in scene ${scene}`);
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

// python3 -m http.server on a free port of the loopback; resolves to its base URL.
function serve(dir) {
  const server = spawn("python3", ["-u", "-m", "http.server", "--bind", "127.0.0.1", "0"], {
    cwd: dir,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const url = new Promise((resolve, reject) => {
    let seen = "";
    server.stdout.on("data", (chunk) => {
      seen += chunk;
      const m = /port (\d+)/.exec(seen);
      if (m) resolve(`http://127.0.0.1:${m[1]}/`);
    });
    server.on("exit", (code) => reject(new Error(`python3 -m http.server exited (${code})`)));
    setTimeout(() => reject(new Error("python3 -m http.server did not start")), 10000);
  });
  return { server, url };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(page, test, what, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const status = await page.evaluate(() => window.vorla);
    if (test(status)) return status;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (page: ${status.state})`);
    await sleep(100);
  }
}

async function main() {
  const bytes = pageBytes(pageDir);
  const files = fs.readdirSync(pageDir).sort().join(", ");
  if (bytes <= pageLimitBytes) pass(`page is ${bytes} bytes (${files})`);
  else fail(`page is ${bytes} bytes, over ${pageLimitBytes}`);

  const timeline = readTimeline(recordingDir);
  const targets = checkedScenes.map((s) => ({ ...s, refresh: chooseRefresh(timeline, s.scene) }));

  const chromium = findOnPath("chromium-headless-shell");
  if (!chromium) throw new Error("chromium-headless-shell is not on PATH (apt-get install chromium-headless-shell)");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vorla-chromium-"));
  const { server, url } = serve(pageDir);
  let browser = null;
  try {
    const base = await url;
    const args = [
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-dev-shm-usage",
      "--autoplay-policy=no-user-gesture-required",
      `--user-data-dir=${profile}`,
    ];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    browser = await puppeteer.launch({ executablePath: chromium, headless: "shell", args });
    const page = await browser.newPage();
    await page.setViewport({ width: 1040, height: 660 }); // scale 3 inside a black border
    page.on("pageerror", (e) => console.log(`page error: ${e.message}`));

    const capture = targets.map((t) => t.refresh).join(",");
    await page.goto(`${base}vorla.html?capture=${capture}`, { waitUntil: "load" });
    const cardMs = await page.evaluate(() => {
      const paint = performance.getEntriesByName("first-contentful-paint")[0];
      return paint ? paint.startTime : performance.now();
    });
    const cardText = await page.$eval("#action", (e) => e.textContent);
    if (cardMs <= startCardLimitMs && cardText === "click to start")
      pass(`start card ("${cardText}") shown ${cardMs.toFixed(0)} ms after loading`);
    else fail(`start card "${cardText}" shown after ${cardMs.toFixed(0)} ms`);

    await page.click("#card");
    let status = await waitFor(page, (s) => s.state === "running" && s.frames > 0, "the first frame", 20000);
    if (status.audio === "running") pass("audio context running");
    else fail(`audio context is ${status.audio}`);
    const begin = { time: Date.now(), frames: status.frames, refresh: status.refresh };

    const last = targets[targets.length - 1].refresh;
    const runSeconds = last / refreshHz;
    status = await waitFor(page, (s) => s.captures.length === targets.length || s.state !== "running",
      `refresh ${last}`, (runSeconds + 60) * 1000);
    const end = { time: Date.now(), frames: status.frames, refresh: status.refresh };
    const seconds = (end.time - begin.time) / 1000;
    const fps = (end.frames - begin.frames) / seconds;
    const refreshRate = (end.refresh - begin.refresh) / seconds;
    if (fps >= minFps && fps <= maxFps)
      pass(`${fps.toFixed(1)} frames a second over ${seconds.toFixed(1)} s (refreshes at ${refreshRate.toFixed(1)} a second)`);
    else fail(`${fps.toFixed(1)} frames a second over ${seconds.toFixed(1)} s, outside ${minFps}..${maxFps}`);

    for (const target of targets) {
      const shot = status.captures.find((c) => c.asked === target.refresh);
      if (!shot) {
        fail(`${target.name}: no picture kept for refresh ${target.refresh}`);
        continue;
      }
      const expected = timeline[shot.refresh];
      const where = `refresh ${shot.refresh} (position ${shot.position}, row ${shot.row}, scene ${shot.scene})`;
      if (!expected || expected.position !== shot.position || expected.row !== shot.row || expected.scene !== shot.scene) {
        fail(`${target.name}: ${where}, but the recorder was at position ${expected?.position}, row ${expected?.row}, scene ${expected?.scene}`);
        continue;
      }
      const frame = readPaletteFrame(path.join(recordingDir, `${String(shot.refresh).padStart(6, "0")}.png`));
      const pixels = Buffer.from(shot.pixels, "base64");
      let differing = 0;
      for (let i = 0; i < frame.width * frame.height; ++i) {
        if (pixels[4 * i] !== frame.rgb[3 * i] || pixels[4 * i + 1] !== frame.rgb[3 * i + 1] ||
            pixels[4 * i + 2] !== frame.rgb[3 * i + 2]) ++differing;
      }
      if (differing === 0) pass(`${target.name}: canvas at ${where} is the recorder's frame, pixel for pixel`);
      else fail(`${target.name}: canvas at ${where} differs from the recorder's frame in ${differing} pixels`);
    }

    if (screenshotPath) {
      await page.screenshot({ path: screenshotPath });
      pass(`screenshot of the running page written to ${screenshotPath}`);
    }

    await page.keyboard.press("Escape");
    const stopped = Date.now();
    status = await waitFor(page, (s) => s.state !== "running", "the end after Escape", 5000);
    const text = await page.$eval("#action", (e) => e.textContent);
    if (status.state === "over")
      pass(`Escape ended the run after ${Date.now() - stopped} ms: "${text}"`);
    else fail(`after Escape the page is ${status.state}: "${text}"`);

    const readFrame = (refresh) =>
      readPaletteFrame(path.join(recordingDir, `${String(refresh).padStart(6, "0")}.png`));
    await checkInspector({ browser, base, timeline, recordingDir, readFrame, chooseRefresh, pass, fail });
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
