// The inspector's part of the browser check: the page started at the first
// tunnel stops with the panel open at a refresh of the tunnel and at one of
// the twin objects. At each stop the canvas must still be the recorder's frame
// for that refresh, and what the panel shows must be what the check computes
// from the recording: the captured picture and palette are the frame's, the
// tunnel redrawn from the captured tables, twist and atlas is the frame, a
// hovered pixel's table entries lead to its colour, and the shadow mask
// follows the rule of the two captured depth images. Steps back and forward
// while paused must bring the capture of the refresh each lands on. The
// capture is armed only while the panel is open, and the panel's curve of the
// fade and flash holds the whole run: its song points are the recording's and
// its levels make the recorded frames' palettes. On a phone held in landscape
// the panel opens beside the picture.
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const widen = (v) => (v << 2) | (v >> 4);

async function stopAt(page, asked, timeoutMs) {
  await page.waitForFunction((r) => window.vorlaInspector.stopped && window.vorlaInspector.stopped.asked === r,
    { timeout: timeoutMs }, asked);
  await sleep(300); // a refresh that was already due may still arrive after the pause
}

// What the panel holds for the refresh the canvas shows now.
function readStop(page, view) {
  return page.evaluate((view) => {
    window.vorlaInspector.show(view);
    const d = window.vorlaInspector.data;
    const canvas = document.getElementById("screen");
    const pixels = canvas.getContext("2d").getImageData(0, 0, 320, 200).data;
    const list = (a) => (a ? Array.from(a) : null);
    return {
      refresh: window.vorla.refresh,
      canvas: Array.from(pixels),
      info: list(d.info), picture: list(d.picture), loaded: list(d.loaded), atlas: list(d.atlas),
      distance: list(d.distance), angle: list(d.angle), twist: list(d.twist),
      image0: list(d.image0), image1: list(d.image1), image2: list(d.image2), mask: list(d.mask),
      mesh2: list(d.mesh2), faces2: d.faces2 ? d.faces2.length / 20 : 0,
      view: document.getElementById("inspector").dataset.view,
      armed: window.vorlaInspector.armed(),
      run: list(window.vorlaInspector.run), base: list(d.base),
    };
  }, view);
}

// Steps while paused ([key, refreshes moved] each): the views must follow the refresh
// each step lands on. Returns the last stop.
async function steps(page, stop, moves, view, readFrame, pass, fail) {
  for (const [key, delta] of moves) {
    const to = stop.refresh + delta;
    await page.keyboard.press(key);
    await page.waitForFunction((r) => window.vorla.refresh === r, { timeout: 10000 }, to);
    stop = await readStop(page, view);
    checkPicture(stop, readFrame(to), `a step ${delta < 0 ? "back" : "forward"} to ${to}`, pass, fail);
    if (stop.info[11] !== to) fail(`inspector after a step to ${to}: the views are of refresh ${stop.info[11]}`);
  }
  return stop;
}

function differing(n, same) {
  let count = 0;
  for (let i = 0; i < n; i++) if (!same(i)) count++;
  return count;
}

function checkPicture(stop, frame, name, pass, fail) {
  const canvasOff = differing(frame.width * frame.height, (i) =>
    stop.canvas[4 * i] === frame.rgb[3 * i] && stop.canvas[4 * i + 1] === frame.rgb[3 * i + 1] &&
    stop.canvas[4 * i + 2] === frame.rgb[3 * i + 2]);
  if (canvasOff === 0) pass(`inspector at ${name}: the canvas is still the recorder's frame ${stop.refresh}`);
  else fail(`inspector at ${name}: the canvas differs from the recorder's frame ${stop.refresh} in ${canvasOff} pixels`);
  const pictureOff = differing(frame.indices.length, (i) => stop.picture[i] === frame.indices[i]);
  const paletteOff = differing(768, (i) => widen(stop.loaded[i]) === frame.palette[i]);
  if (pictureOff === 0 && paletteOff === 0) pass(`inspector at ${name}: captured picture and palette are the frame's`);
  else fail(`inspector at ${name}: captured picture differs in ${pictureOff} pixels, palette in ${paletteOff} bytes`);
}

// The palette a fade level and a flash make of the base palette (6-bit components) from
// colour 1 on, as the tunnels load it: faded, then blended toward the inverse.
function fadedAndFlashed(base, fade, flash) {
  return base.map((c, i) => {
    if (i < 3) return null;
    const s = Math.floor((c * fade) / 64);
    return Math.floor(((63 - s) * flash + s * (64 - flash)) / 64);
  });
}

// The curve of the whole run against the recording: every refresh's song point, the
// levels at the stop against its capture, and the palettes of the tunnel's frames where
// the curve says it fades and flashes against what those levels make of the base palette.
function checkCurve(stop, timeline, readFrame, pass, fail) {
  const run = stop.run;
  if (!run || run.length !== timeline.length * 4) {
    fail(`inspector's curve: ${run ? run.length / 4 : "no"} refreshes, the recording has ${timeline.length}`);
    return;
  }
  const offPoint = differing(timeline.length, (k) => run[4 * k] === timeline[k].position && run[4 * k + 1] === timeline[k].row);
  if (offPoint === 0) pass(`inspector's curve: all ${timeline.length} refreshes of the run, at the recording's song points`);
  else fail(`inspector's curve: ${offPoint} refreshes at another song point than the recording's`);
  const k = stop.refresh;
  if (run[4 * k + 2] === stop.info[3] && run[4 * k + 3] === stop.info[4])
    pass(`inspector's curve at refresh ${k}: fade ${stop.info[3]}, flash ${stop.info[4]}, as captured`);
  else fail(`inspector's curve at refresh ${k}: fade ${run[4 * k + 2]}, flash ${run[4 * k + 3]}; captured ${stop.info[3]}, ${stop.info[4]}`);
  const inTunnel = (k) => timeline[k].scene === 3;
  const picks = [
    ["fading in", (k) => inTunnel(k) && run[4 * k + 2] > 0 && run[4 * k + 2] < 64],
    ["flashing", (k) => inTunnel(k) && run[4 * k + 3] > 0 && run[4 * k + 3] < 64],
  ];
  for (const [what, wanted] of picks) {
    const at = timeline.findIndex((_, k) => wanted(k));
    if (at < 0) {
      fail(`inspector's curve: no refresh of the first tunnel ${what}`);
      continue;
    }
    const frame = readFrame(at);
    const expected = fadedAndFlashed(stop.base, run[4 * at + 2], run[4 * at + 3]);
    const off = differing(768, (i) => i < 3 || widen(expected[i]) === frame.palette[i]);
    if (off === 0) pass(`inspector's curve: the first tunnel ${what} at refresh ${at} (fade ${run[4 * at + 2]}, flash ${run[4 * at + 3]}) makes the recorded palette`);
    else fail(`inspector's curve: the first tunnel ${what} at refresh ${at}: the levels make a palette ${off} bytes off the recorded one`);
  }
}

export async function checkInspector({ browser, base, timeline, recordingDir, readFrame, chooseRefresh, pass, fail, screenshot }) {
  const tunnel = chooseRefresh(timeline, 3, 0.3);
  const twin = chooseRefresh(timeline, 4, 0.05);
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  page.on("pageerror", (e) => fail(`inspector page error: ${e.message}`));
  try {
    await page.goto(`${base}vorla.html?start=3&inspect=${tunnel},${twin}`, { waitUntil: "load" });
    await page.click("#card");
    await page.waitForFunction(() => window.vorla.frames > 20, { timeout: 60000 });
    if (!(await page.evaluate(() => window.vorlaInspector.armed())))
      pass("inspector closed: the capture is not armed while the demo plays");
    else fail("inspector closed: the capture is armed while the demo plays");

    await stopAt(page, tunnel, 60000);
    let stop = await readStop(page, "polar");
    let frame = readFrame(stop.refresh);
    checkPicture(stop, frame, "the first tunnel", pass, fail);
    if (stop.armed) pass("inspector open: the capture is armed");
    else fail("inspector open: the capture is not armed");
    checkCurve(stop, timeline, readFrame, pass, fail);
    // The twisted tunnel: row (angle + twist[distance]) mod 256, column distance mod 128.
    const redrawnOff = differing(frame.indices.length, (i) => {
      const d = stop.distance[i];
      return stop.atlas[((stop.angle[i] + stop.twist[d]) & 255) * 256 + (d & 127)] === frame.indices[i];
    });
    if (stop.view === "polar" && redrawnOff === 0)
      pass("inspector at the first tunnel: the captured tables and twist redraw the frame exactly");
    else fail(`inspector at the first tunnel (${stop.view}): the captured tables redraw ${redrawnOff} pixels differently`);
    const box = await page.evaluate(() => {
      const r = document.getElementById("screen").getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
    const [hx, hy] = [200, 60];
    await page.mouse.move(box.x + ((hx + 0.5) / 320) * box.w, box.y + ((hy + 0.5) / 200) * box.h);
    const readout = await page.$eval("#inspector .readout", (e) => e.textContent);
    const i = hy * 320 + hx;
    const want = `pixel (${hx}, ${hy}): distance ${stop.distance[i]}, angle ${stop.angle[i]}`;
    if (readout.includes(want) && readout.includes(`texel ${frame.indices[i]}, picture ${frame.indices[i]}`))
      pass(`inspector at the first tunnel: hovering pixel (${hx}, ${hy}) shows its table entries and its texel`);
    else fail(`inspector at the first tunnel: hovering pixel (${hx}, ${hy}) shows "${readout}"`);

    await readStop(page, "palette");
    if (screenshot) await screenshot(page, "inspector-palette");

    stop = await steps(page, stop, [[",", -1], [".", 1], [".", 1]], "polar", readFrame, pass, fail);

    await page.keyboard.press(" ");
    await stopAt(page, twin, 60000);
    stop = await readStop(page, "shadow");
    checkPicture(stop, readFrame(stop.refresh), "the twin objects", pass, fail);
    stop = await steps(page, stop, [[",", -1]], "shadow", readFrame, pass, fail);
    frame = readFrame(stop.refresh);
    if (!stop.mask || !stop.image0 || !stop.image1 || !stop.image2) {
      fail("inspector at the twin objects: no depth images or mask captured");
      return;
    }
    const maskOff = differing(stop.mask.length, (k) => {
      const a = stop.image0[k];
      const b = stop.image1[k];
      return stop.mask[k] === (a !== 0 && b !== 0 && b > a ? 0 : 1);
    });
    const litOff = differing(stop.mask.length, (k) => stop.mask[k] === 0 || stop.image2[k] === frame.indices[k]);
    const shadowed = stop.mask.filter((m) => m === 0).length;
    if (maskOff === 0 && litOff === 0 && shadowed > 0)
      pass(`inspector at the twin objects: the mask is the depth images' rule (${shadowed} pixels in shadow), the picture is the object where lit`);
    else fail(`inspector at the twin objects: mask off in ${maskOff} pixels, lit picture off in ${litOff}, ${shadowed} in shadow`);
    if (stop.mesh2 && stop.mesh2[10] === stop.faces2 && stop.faces2 > 0)
      pass(`inspector at the twin objects: ${stop.faces2} faces in painter's order of ${stop.mesh2[8]} tested`);
    else fail("inspector at the twin objects: the mapped draw's faces are missing");
    await page.keyboard.press("i");
    if (!(await page.evaluate(() => window.vorlaInspector.armed())))
      pass("inspector closed again with I: the capture is no longer armed");
    else fail("inspector closed again with I: the capture is still armed");
    await page.keyboard.press("Escape");
  } finally {
    await page.close();
  }
  await phoneLandscape({ browser, base, timeline, readFrame, chooseRefresh, pass, fail, screenshot });
}

// The boxes of the control bar and of each of its controls that shows (the
// slider's track, the time text, the buttons), in CSS pixels.
function barBoxes(page) {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { name: e.id || e.className, left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    };
    const bar = document.getElementById("bar");
    const controls = [...bar.children].filter((e) => !e.classList.contains("fill") && e.getClientRects().length > 0);
    return { bar: box(bar), controls: controls.map(box) };
  });
}

// Every control of the bar is whole inside it and none covers another; the
// slider and the time text both show.
function checkBarLayout({ bar, controls }, name, pass, fail) {
  const slack = 0.5; // px: rounding of fractional layout
  const overlap = (a, b) =>
    Math.min(a.right, b.right) - Math.max(a.left, b.left) > slack && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > slack;
  const inside = (a) =>
    a.left >= bar.left - slack && a.right <= bar.right + slack && a.top >= bar.top - slack && a.bottom <= bar.bottom + slack;
  const faults = [];
  for (const wanted of ["track", "time"]) {
    const c = controls.find((e) => e.name === wanted);
    if (!c || c.right - c.left < 1) faults.push(`no ${wanted} shows`);
  }
  controls.forEach((a, k) => {
    if (!inside(a)) faults.push(`${a.name} reaches outside the bar`);
    for (const b of controls.slice(k + 1)) if (overlap(a, b)) faults.push(`${a.name} and ${b.name} overlap`);
  });
  const track = controls.find((e) => e.name === "track");
  if (faults.length === 0)
    pass(`${name}: its controls side by side, none over another, the slider ${Math.round(track.right - track.left)} px long`);
  else fail(`${name}: ${faults.join(", ")}: ${JSON.stringify({ bar, controls })}`);
}

// A phone held in landscape: the panel opens beside the picture, both on screen whole.
async function phoneLandscape({ browser, base, timeline, readFrame, chooseRefresh, pass, fail, screenshot }) {
  const twin = chooseRefresh(timeline, 4, 0.3);
  const page = await browser.newPage();
  page.on("pageerror", (e) => fail(`inspector page error on the phone: ${e.message}`));
  try {
    await page.emulate({
      viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
      userAgent: "",
    });
    await page.goto(`${base}vorla.html?start=4&inspect=${twin}`, { waitUntil: "load" });
    await page.tap("#card");
    await stopAt(page, twin, 60000);
    const stop = await readStop(page, "order");
    checkPicture(stop, readFrame(stop.refresh), "the twin objects on a phone in landscape", pass, fail);
    const layout = await page.evaluate(() => {
      const box = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width };
      };
      return { screen: box("screen"), panel: box("inspector"), width: innerWidth, height: innerHeight };
    });
    const { screen, panel } = layout;
    const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= layout.width + 0.5 && r.bottom <= layout.height + 0.5;
    if (screen.right <= panel.left + 0.5 && inside(screen) && inside(panel) && screen.width >= 320)
      pass(`inspector on a phone in landscape: the picture (${Math.round(screen.width)} px wide) and the panel side by side`);
    else fail(`inspector on a phone in landscape: ${JSON.stringify(layout)}`);
    checkBarLayout(await barBoxes(page), "the control bar on a phone in landscape beside the panel", pass, fail);
    if (screenshot) await screenshot(page, "inspector-phone");
  } finally {
    await page.close();
  }
}
