// The page around vorla's WebAssembly module: the start card, the canvas at a
// whole scale factor of device pixels, the sound output, the pictures shown
// in step with the sound heard, the control bar, the keys, and the end of a
// run. The module reaches all of it through the object handed to it as
// Module.page (src/platform/web/page.cpp).
"use strict";

(function () {
  // --- what the page is made of ------------------------------------------------

  const picturesKept = 8; // finished pictures waiting for their moment, at most
  const reportsKept = 1024; // the audio thread's reports kept, about 3 s of them
  const barShownMs = 2000; // the control bar stays this long after a move or a tap
  const toldShownMs = 2500; // a short notice ("link copied") stays this long
  const volumeStepPercent = 10;
  const seekSeconds = 5; // Left and Right move this far
  const sceneCount = 6;
  const frameIntervalMs = 1000 / 60; // the display's refresh until it is measured
  const largestLatencyS = 2; // an output latency beyond this is a broken report

  const card = document.getElementById("card");
  const action = document.getElementById("action");
  const canvas = document.getElementById("screen");
  const stage = document.getElementById("stage");
  const bar = document.getElementById("bar");
  const screen = canvas.getContext("2d", { alpha: false });

  // What the page shows and plays, for whoever looks: window.vorla is the page's
  // interface to its checks (web/check/browser-check.mjs) and is described in the README.
  const status = (window.vorla = {
    state: "card", // card, starting, running, over, failed
    frames: 0, // pictures put on the canvas in this run
    drawn: 0, // pictures the demo handed over in this run
    refresh: -1, // the recorder's frame number of the picture shown
    firstRefresh: -1, // the same for the run's first picture (where a link began)
    position: 0,
    row: 0,
    scene: 0,
    audio: "none", // the audio context's state
    paused: false, // Space pressed
    gaps: 0, // times the sound ran out while playing
    silentFrames: 0, // sample frames of silence those gaps made
    captures: [], // pictures kept for the refreshes asked for with ?capture=
    trace: [], // with ?trace: per animation frame, [refresh shown, picture - sound in ms, its time]
    log: [], // what the program wrote
    prepared: false, // the run behind the card has its song's tape and its scene starts
  });

  // ?stats prints the per-scene frame costs to the console at the end; ?start=N
  // begins at scene N; ?capture=R,R,... keeps the canvas at those refreshes;
  // ?trace records each animation frame's refresh and its offset from the sound.
  const query = new URLSearchParams(location.search);
  const programArguments = [];
  if (query.has("stats")) programArguments.push("--stats");
  if (query.has("start")) programArguments.push("--start", query.get("start"));
  const wantedCaptures = (query.get("capture") || "")
    .split(",")
    .filter((s) => s !== "")
    .map(Number)
    .sort((a, b) => a - b);
  const tracing = query.has("trace");

  function say(text) {
    action.textContent = text;
  }

  function refuse(sentence) {
    say(sentence);
    card.style.cursor = "default";
    status.state = "failed";
  }

  // A device with a touch screen and no mouse is told to tap, and has no keys to read about.
  const touchOnly = matchMedia("(pointer: coarse)").matches && !matchMedia("(any-pointer: fine)").matches;
  if (touchOnly) {
    card.classList.add("touch");
    say("tap to start");
  }
  const startWord = touchOnly ? "Tap" : "Click";

  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  if (location.protocol === "file:") {
    refuse("Serve this folder with a web server (python3 -m http.server) and open it from there.");
    return;
  }
  if (!window.isSecureContext) {
    refuse(
      "vorla needs a secure page for its sound: open it from an https:// address or from " +
        "localhost on this machine, since browsers give plain http pages no audio worklet.",
    );
    return;
  }
  if (typeof WebAssembly !== "object" || !AudioContextClass || !window.AudioWorkletNode) {
    refuse("This browser cannot play vorla: it lacks WebAssembly or Web Audio.");
    return;
  }

  // --- the module ----------------------------------------------------------------

  // The wasm is fetched and compiled at once; each run gets an instance of its
  // own, made ready before it is needed, so a click starts the demo at once.
  const compiled = WebAssembly.compileStreaming
    ? WebAssembly.compileStreaming(fetch("vorla.wasm")).catch(() =>
        fetch("vorla.wasm")
          .then((r) => r.arrayBuffer())
          .then((b) => WebAssembly.compile(b)),
      )
    : fetch("vorla.wasm")
        .then((r) => r.arrayBuffer())
        .then((b) => WebAssembly.compile(b));

  // Each run has an instance of its own, begun as soon as it is ready: while the
  // start card shows, the program sets up, renders the song's tape and saves where
  // its scenes begin, so the click starts the demo at once and no early seek waits.
  // An instance the viewer has not started yet is replaced when the link's moment
  // changes (a new #t= typed into the address bar): it is asked to stop, unseen.
  let instance = null; // { module, moment, clicked, displayOpen, stale } behind the card or playing
  let prepared = null; // settles with the instance once its program is ready
  function prepareInstance(run) {
    return compiled.then((module) =>
      createVorla({
        page: pageFor(run),
        noInitialRun: true,
        print: keepLine,
        printErr: keepLine,
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(module, imports).then((made) => receive(made, module));
          return {};
        },
        onExit(code) {
          if (run.stale) return;
          if (!run.clicked) {
            // It could not even set up: another instance would fail the same way.
            if (code !== 0) refuse("vorla cannot start: " + lastLine());
            return;
          }
          if (code !== 0 && status.state !== "over") ended("vorla stopped: " + lastLine());
          prepareNext(); // the next run's instance, made while this one ends
        },
        onAbort(what) {
          if (run.stale) return;
          status.state = "failed";
          showCard("vorla stopped: " + (lastLine() || what));
        },
      }),
    );
  }
  function prepareNext() {
    const run = { module: null, moment: null, clicked: false, displayOpen: false, stale: false };
    instance = run;
    status.prepared = false;
    prepared = prepareInstance(run).then(
      (module) => {
        run.module = module;
        if (!run.stale) begin(run);
        return run;
      },
      () => {
        throw new Error("its program (vorla.js, vorla.wasm) could not be loaded");
      },
    );
    prepared.catch(() => {});
  }
  prepareNext();

  // The moment the instance begins at: the link's, if the program can move.
  function wantedMoment(module) {
    return typeof module._vorla_move === "function" ? linkedMoment() : null;
  }

  // Runs the instance's program behind the card; it waits there for the click.
  function begin(run) {
    run.moment = wantedMoment(run.module);
    run.module.callMain(run.moment ? [...programArguments, "--at", run.moment] : programArguments);
  }

  // The link changed while the card shows: the instance behind it begins again there.
  function replaceInstance() {
    instance.stale = true;
    prepareNext();
  }
  window.addEventListener("hashchange", () => {
    if (status.state !== "card" && status.state !== "over") return;
    if (instance && instance.module && instance.moment !== wantedMoment(instance.module)) replaceInstance();
  });

  function keepLine(line) {
    status.log.push(line);
    console.log(line);
  }

  function lastLine() {
    return status.log.length > 0 ? status.log[status.log.length - 1] : "";
  }

  // --- sound ---------------------------------------------------------------------

  // A worklet plays what the demo queues and reports, every render quantum, the
  // frames it has taken and the context frame at which that quantum ends. What
  // the listener hears is read from the context's output timestamp against them.
  let context = null;
  let output = null;
  let volume = null; // the listener's volume, in front of the speakers
  let sampleRate = 0; // the music's, read from the module
  let volumeShownMs = 0; // how long the volume stays in the tab's title, from the module too
  let volumePercent = 100;
  let muted = false;
  let paused = false;
  let soundRun = 0;
  let reports = []; // { taken, end } of the current run, oldest first
  let taken = 0;
  let heard = 0;

  async function openSound(module) {
    if (context) return;
    sampleRate = module._vorla_sample_rate();
    volumeShownMs = module._vorla_volume_shown_ms();
    try {
      // At the music's own rate: the browser resamples to the device's.
      context = new AudioContextClass({ sampleRate, latencyHint: "interactive" });
    } catch {
      throw new Error(`this browser's audio cannot play ${sampleRate.toLocaleString("en")} Hz sound`);
    }
    const resumed = context.resume(); // inside the click: sound is allowed only after a gesture
    if (!context.audioWorklet) throw new Error("this browser's Web Audio has no audio worklet");
    await context.audioWorklet.addModule("vorla-audio.js");
    await resumed;
    output = new AudioWorkletNode(context, "vorla-output", {
      numberOfInputs: 0,
      outputChannelCount: [2],
    });
    output.port.onmessage = (event) => takeReport(event.data);
    volume = context.createGain();
    output.connect(volume);
    volume.connect(context.destination);
  }

  function takeReport(report) {
    if (report.run !== soundRun) return;
    if (report.gap) {
      const last = reports[reports.length - 1];
      if (!last || !last.gap) status.gaps += 1;
      status.silentFrames += report.silent;
    }
    taken = report.taken;
    reports.push(report);
    if (reports.length > 2 * reportsKept) reports = reports.slice(-reportsKept);
  }

  // The context frame at the speakers at performance time `when` (ms).
  function speakerFrame(when) {
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0) {
      const since = context.state === "running" ? (when - stamp.performanceTime) / 1000 : 0;
      return (stamp.contextTime + since) * sampleRate;
    }
    const latency = Math.min(largestLatencyS, (context.outputLatency || 0) + (context.baseLatency || 0));
    return (context.currentTime - latency) * sampleRate;
  }

  // Frames of the run's queued sound heard at performance time `when`: the
  // newest quantum that had begun at the speakers by then, and how far into it.
  function soundAt(when) {
    if (!context) return 0; // no sound opened yet: nothing heard
    const at = speakerFrame(when);
    let low = 0;
    let high = reports.length - 1;
    if (high < 0 || reports[0].end - 128 > at) return 0;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (reports[middle].end - 128 <= at) low = middle;
      else high = middle - 1;
    }
    const report = reports[low];
    const before = low > 0 ? reports[low - 1].taken : report.taken - (128 - report.silent);
    return Math.max(before, Math.min(report.taken, report.taken - (report.end - at)));
  }

  // Space, the bar's button: picture and music stop together, since the demo's
  // clock follows the music heard, and go on from the same refresh.
  function togglePause() {
    if (!context || status.state !== "running") return;
    paused = !paused;
    status.paused = paused;
    if (paused) {
      context.suspend();
      showNewest();
    } else {
      context.resume();
    }
    // The address then names the moment, ready to be copied and sent.
    if (paused && shown) history.replaceState(null, "", momentLink());
    showBar();
    updateBar();
  }

  // - and +, the bar's slider and mute: the volume of what is heard, shown for a
  // moment in the title.
  let titleTimer = 0;
  function setVolume(percent, mute) {
    volumePercent = Math.min(100, Math.max(0, percent));
    muted = mute;
    if (volume) volume.gain.value = muted ? 0 : volumePercent / 100;
    document.title = muted ? "vorla \u2014 muted" : `vorla \u2014 volume ${volumePercent} %`;
    clearTimeout(titleTimer);
    titleTimer = setTimeout(() => (document.title = "vorla"), volumeShownMs);
    updateBar();
  }

  // --- pictures ------------------------------------------------------------------

  // The demo draws each refresh a little before its music is heard and hands
  // the picture over with the span of sample frames it lasts; every animation
  // frame puts on the canvas the picture whose refresh is nearest to what is
  // heard when that frame reaches the screen. Only finished pictures are kept,
  // so whatever the canvas shows is a whole refresh the recorder also writes.
  let pictures = []; // { image, refresh, begin, end, position, row, scene }, oldest first
  const spareImages = [];
  let shown = null;
  let lastAnimationFrame = 0;
  let frameInterval = frameIntervalMs;

  function keepPicture(pixels, refresh, begin, end, position, row, scene) {
    if (pictures.length >= picturesKept) spareImages.push(pictures.shift().image);
    const image = spareImages.pop() || screen.createImageData(canvas.width, canvas.height);
    image.data.set(pixels);
    pictures.push({ image, refresh, begin, end, position, row, scene });
    status.drawn += 1;
    if (paused) showNewest(); // drawn as the pause took effect
  }

  function showDue(now) {
    requestAnimationFrame(showDue);
    // The display's refresh interval, followed slowly: a frame reaches the screen about one later.
    if (lastAnimationFrame > 0) {
      const step = now - lastAnimationFrame;
      if (step > 0 && step < 4 * frameInterval) frameInterval += (step - frameInterval) / 16;
    }
    lastAnimationFrame = now;
    if (status.state !== "running" || pictures.length === 0) return;
    const sound = soundAt(now + frameInterval);
    let due = -1;
    for (let k = 0; k < pictures.length; ++k) {
      const p = pictures[k];
      if (p.begin <= sound + (p.end - p.begin) / 2) due = k;
    }
    if (due < 0 && !shown) due = 0; // the first picture, before its music is heard
    if (due >= 0) showPicture(due);
    if (tracing && shown) status.trace.push([shown.refresh, ((shown.begin - sound) * 1000) / sampleRate, now]);
  }
  requestAnimationFrame(showDue);

  // Puts pictures[k] on the canvas; the older ones will not be needed.
  function showPicture(k) {
    const picture = pictures[k];
    screen.putImageData(picture.image, 0, 0);
    spareImages.push(...pictures.slice(0, k).map((p) => p.image));
    pictures = pictures.slice(k + 1);
    if (shown) spareImages.push(shown.image);
    shown = picture;
    noteShown(picture);
  }

  // Paused, the canvas shows the newest picture: the refresh the demo stands at,
  // whose pass the inspector sees, and where it goes on from.
  function showNewest() {
    if (pictures.length > 0) showPicture(pictures.length - 1);
  }

  function noteShown(picture) {
    if (status.frames === 0) status.firstRefresh = picture.refresh;
    status.frames += 1;
    status.refresh = picture.refresh;
    status.position = picture.position;
    status.row = picture.row;
    status.scene = picture.scene;
    status.audio = context.state;
    if (picture.refresh === stepTarget) stepTarget = -1;
    if (window.vorlaInspector) window.vorlaInspector.shown();
    while (wantedCaptures.length > 0 && picture.refresh >= wantedCaptures[0]) {
      const kept = picture.image.data;
      const asked = wantedCaptures.shift();
      status.captures.push({ asked, ...picture, image: undefined, pixels: toBase64(kept) });
    }
    updateBar();
  }

  // The screen: the largest whole factor of 320x200 in device pixels that fits,
  // placed on whole device pixels, so that every picture pixel is the same
  // number of device pixels across and down. Centred, unless the control bar
  // would then cover its bottom (a phone on its side, a short window): then it
  // stands on the bar, as far as the stage allows, whether the bar shows or not.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(stage.clientWidth * ratio);
    const height = Math.round(stage.clientHeight * ratio);
    const scale = Math.max(1, Math.floor(Math.min(width / canvas.width, height / canvas.height)));
    const pictureHeight = canvas.height * scale;
    const barCovers = bar.hidden ? 0 : stage.getBoundingClientRect().bottom - bar.getBoundingClientRect().top;
    const free = height - Math.max(0, Math.ceil(barCovers * ratio));
    let top = Math.floor((height - pictureHeight) / 2);
    if (top + pictureHeight > free) top = free - pictureHeight;
    canvas.style.width = (canvas.width * scale) / ratio + "px";
    canvas.style.height = pictureHeight / ratio + "px";
    canvas.style.left = Math.max(0, Math.floor((width - canvas.width * scale) / 2)) / ratio + "px";
    canvas.style.top = Math.max(0, top) / ratio + "px";
  }
  // The stage narrows when a panel opens beside it (the inspector), not only with the window.
  if (window.ResizeObserver) new ResizeObserver(fit).observe(stage);
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // --- the control bar -------------------------------------------------------------

  const playButton = document.getElementById("play");
  const backButton = document.getElementById("back");
  const forwardButton = document.getElementById("forward");
  const slider = document.getElementById("slider");
  const timeText = document.getElementById("time");
  const copyButton = document.getElementById("copy");
  const muteButton = document.getElementById("mute");
  const volumeSlider = document.getElementById("volume");
  const fullButton = document.getElementById("full");
  const told = document.getElementById("told");
  let barTimer = 0;

  // The moment as the window's title writes it: minutes, seconds and hundredths.
  function clockText(seconds) {
    const hundredths = Math.round(seconds * 100);
    const minutes = Math.floor(hundredths / 6000);
    const rest = ((hundredths % 6000) / 100).toFixed(2).padStart(5, "0");
    return `${minutes}:${rest}`;
  }

  function momentSeconds(picture) {
    return sampleRate > 0 ? (picture.begin + songFrameOffset) / sampleRate : 0;
  }

  function updateBar() {
    const playing = !paused;
    playButton.querySelector("use").setAttribute("href", playing ? "#icon-pause" : "#icon-play");
    playButton.title = playing ? "Pause (Space)" : "Play (Space)";
    playButton.setAttribute("aria-label", playing ? "Pause" : "Play");
    muteButton.querySelector("use").setAttribute("href", muted || volumePercent === 0 ? "#icon-muted" : "#icon-sound");
    muteButton.title = muted ? "Sound on" : "Mute";
    volumeSlider.value = String(volumePercent);
    if (shown) {
      timeText.textContent = `${clockText(momentSeconds(shown))} \u00b7 ${shown.position}/${shown.row}`;
      if (!sliding) slider.value = String(shown.refresh);
    }
  }

  function showBar() {
    if (status.state !== "running") return;
    if (runModule && !run && shown) {
      run = learnRun(runModule); // the first time the bar shows once the music plays
      showRun();
    }
    bar.classList.remove("away");
    stage.classList.remove("idle");
    clearTimeout(barTimer);
    barTimer = setTimeout(hideBar, barShownMs);
  }

  function hideBar() {
    if (paused || bar.matches(":hover") || bar.contains(document.activeElement)) {
      barTimer = setTimeout(hideBar, barShownMs);
      return;
    }
    bar.classList.add("away");
    stage.classList.add("idle");
  }

  function tell(text) {
    // Just above the bar, which a narrow window wraps to two rows.
    if (!bar.hidden) told.style.bottom = window.innerHeight - bar.getBoundingClientRect().top + 8 + "px";
    told.textContent = text;
    told.hidden = false;
    setTimeout(() => (told.hidden = true), toldShownMs);
  }

  function momentLink() {
    const url = new URL(location.href);
    url.hash = shown ? `t=${momentSeconds(shown).toFixed(2)}` : "";
    return url.href;
  }

  stage.addEventListener("mousemove", showBar);
  stage.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "mouse") showBar();
  });
  playButton.addEventListener("click", togglePause);
  muteButton.addEventListener("click", () => setVolume(volumePercent, !muted));
  volumeSlider.addEventListener("input", () => setVolume(Number(volumeSlider.value), false));
  fullButton.addEventListener("click", toggleFullscreen);
  copyButton.addEventListener("click", () => {
    const link = momentLink();
    const copied = navigator.clipboard ? navigator.clipboard.writeText(link) : Promise.reject();
    copied.then(
      () => tell("Link to this moment copied."),
      () => tell(link),
    );
  });
  // --- moving through the run ---------------------------------------------------------

  // The moves of the window's keys, as the module numbers them (src/platform/web/controls.cpp);
  // "to" is a seek to a refresh.
  const moveUnits = { refresh: 0, second: 1, row: 2, scene: 3, start: 4 };
  let run = null; // { refreshes, marks: [{ refresh, name, scene }] } once the module can move
  let runModule = null; // the running module, if it can move
  let sliding = false; // the slider is held: it shows where it is dragged to

  // Steps pressed faster than the module takes them add up: they go to a refresh
  // counted from the last one asked for, until the page shows it (or a moment passes).
  const stepsAddUpMs = 500;
  let stepTarget = -1;
  let stepAskedAt = 0;

  // The module takes the move at its next refresh, or at once while paused.
  function askMove(unit, steps) {
    if (!runModule || status.state !== "running") return;
    if (unit === "refresh" && !paused) togglePause(); // a step pauses, as in the window
    const now = performance.now();
    if (unit === "refresh") {
      const from = stepTarget >= 0 && now - stepAskedAt < stepsAddUpMs ? stepTarget : status.refresh;
      stepTarget = Math.max(0, from + steps);
      if (run) stepTarget = Math.min(stepTarget, run.refreshes - 1);
      stepAskedAt = now;
      runModule._vorla_seek(stepTarget);
    } else {
      stepTarget = -1;
      if (unit === "to") runModule._vorla_seek(steps);
      else runModule._vorla_move(moveUnits[unit], steps);
    }
    showBar();
  }

  // The run's length and its marks (scene starts, cues), asked of the module once
  // its run shows pictures: the module finds them by reading the song to its end,
  // which must be loaded by then.
  function learnRun(module) {
    const refreshes = module._vorla_refreshes();
    if (!(refreshes > 0)) return null;
    const name = (text) => module.UTF8ToString(text);
    const marks = [];
    for (let n = 1; n <= sceneCount; ++n)
      marks.push({ refresh: module._vorla_scene_start(n), name: name(module._vorla_scene_name(n)), scene: true });
    const cues = module._vorla_cue_count();
    for (let k = 0; k < cues; ++k)
      marks.push({ refresh: module._vorla_cue_refresh(k), name: name(module._vorla_cue_name(k)), scene: false });
    return { refreshes, marks };
  }

  function showRun() {
    const movable = run !== null;
    backButton.disabled = forwardButton.disabled = !movable;
    document.getElementById("track").hidden = !movable;
    if (!movable) return;
    slider.max = String(run.refreshes - 1);
    const marks = document.getElementById("marks");
    marks.textContent = "";
    for (const mark of run.marks) {
      const tick = document.createElement("span");
      tick.className = mark.scene ? "scene" : "cue";
      tick.style.left = `${(100 * mark.refresh) / Math.max(1, run.refreshes - 1)}%`;
      tick.title = mark.name;
      tick.addEventListener("click", () => askMove("to", mark.refresh));
      marks.append(tick);
    }
  }
  showRun();

  backButton.addEventListener("click", () => askMove("refresh", -1));
  forwardButton.addEventListener("click", () => askMove("refresh", 1));
  slider.addEventListener("pointerdown", () => (sliding = true));
  slider.addEventListener("pointerup", () => (sliding = false));
  slider.addEventListener("input", () => askMove("to", Number(slider.value)));

  // The moment a link names, as the program's --at takes it: #t=41.30 (or
  // #t=0:41.30) seconds, #p=8/12 a song position and row, #f=2874 a refresh.
  function linkedMoment() {
    const hash = new URLSearchParams(location.hash.slice(1));
    const time = hash.get("t");
    if (time && /^(\d+:)?\d+(\.\d+)?$/.test(time)) return time;
    const point = hash.get("p");
    if (point && /^\d+\/\d+$/.test(point)) return point;
    const frame = hash.get("f");
    if (frame && /^\d+$/.test(frame)) return `#${frame}`;
    return null;
  }
  for (const control of bar.querySelectorAll("button, input")) {
    // The keys belong to the demo, not to the control last clicked.
    control.addEventListener("keydown", (event) => {
      if (event.key === " " || event.key === "Enter") event.preventDefault();
    });
  }

  // --- keys --------------------------------------------------------------------------

  let stopAsked = false;
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && status.state === "running") {
      stopAsked = true; // latched: a tap between two frames still counts
      if (paused) togglePause(); // the demo sees it at its next refresh
      event.preventDefault();
    } else if ((event.key === "f" || event.key === "F") && !event.ctrlKey && !event.metaKey) {
      toggleFullscreen();
    } else if (event.key === "Enter" && event.altKey) {
      toggleFullscreen();
      event.preventDefault();
    } else if ((event.key === "Enter" || event.key === " ") && status.state !== "running") {
      start();
      event.preventDefault();
    } else if (event.key === " " && status.state === "running") {
      togglePause();
      event.preventDefault();
    } else if ((event.key === "-" || event.key === "+" || event.key === "=") && volume) {
      setVolume(volumePercent + (event.key === "-" ? -volumeStepPercent : volumeStepPercent), false);
    } else if (status.state === "running" && runModule && moveKeys[event.key]) {
      const [unit, steps, shifted] = moveKeys[event.key];
      if (event.shiftKey && shifted) askMove(...shifted);
      else askMove(unit, steps);
      event.preventDefault();
    }
  });
  // The keys that move through the run, as in the window: [unit, steps, with Shift].
  const moveKeys = {
    ",": ["refresh", -1],
    ".": ["refresh", 1],
    ArrowLeft: ["second", -seekSeconds, ["row", -1]],
    ArrowRight: ["second", seekSeconds, ["row", 1]],
    PageUp: ["scene", -1],
    PageDown: ["scene", 1],
    Home: ["start", 0],
  };
  canvas.addEventListener("dblclick", toggleFullscreen);
  // A browser may suspend the sound mid-run (another tab took the device, a phone
  // call): the demo then waits, as the music does, until a click resumes it.
  stage.addEventListener("click", () => {
    if (context && context.state === "suspended" && status.state === "running" && !paused)
      context.resume();
  });
  card.addEventListener("click", () => start());

  // --- the run -----------------------------------------------------------------------

  function showCard(text) {
    canvas.hidden = true;
    bar.hidden = true;
    card.hidden = false;
    card.classList.remove("busy");
    say(text);
  }

  function ended(text) {
    status.state = "over";
    status.audio = context ? context.state : "none";
    showCard(text);
  }

  let songFrameOffset = 0; // the song frame the run's sound output began at

  // The picture takes the card's place once the viewer has started the run and its
  // display is open, whichever comes last.
  function reveal() {
    card.hidden = true;
    canvas.hidden = false;
    bar.hidden = false;
    status.state = "running";
    fit();
    showBar();
  }

  // The module's machine: what src/platform/web/page.cpp calls. An instance that was
  // replaced before it was started is told to stop, and what it shows is not shown.
  function pageFor(run) {
    const live = () => !run.stale;
    return {
      showCanvas() {
        run.displayOpen = true;
        if (run.clicked && live()) reveal();
      },
      present(...picture) {
        if (live()) keepPicture(...picture);
      },
      runEnded() {
        if (live()) ended(`The demo is over. ${startWord} to play it again.`);
      },
      started() {
        return run.clicked;
      },
      prepared() {
        if (live()) status.prepared = true;
      },
      stopAsked() {
        return run.stale || (run.clicked && stopAsked);
      },
      paused() {
        return live() && paused;
      },
      ...soundOutput,
    };
  }

  // The sound output's part of the machine, the same for every instance: only the
  // one started plays.
  const soundOutput = {
    startAudio(songFrame) {
      soundRun += 1;
      songFrameOffset = songFrame;
      reports = [];
      taken = 0;
      heard = 0;
      output.port.postMessage({ reset: soundRun });
    },
    queueAudio(samples) {
      const copy = new Int16Array(samples); // the module's memory may move; the copy is sent
      output.port.postMessage({ run: soundRun, samples: copy }, [copy.buffer]);
    },
    audioTaken() {
      return taken;
    },
    audioHeard() {
      heard = Math.max(heard, Math.floor(soundAt(performance.now())));
      return heard;
    },
    stopAudio() {
      soundRun += 1;
      output.port.postMessage({ reset: soundRun });
    },
  };

  async function start() {
    if (status.state === "starting" || status.state === "running" || status.state === "failed") return;
    status.state = "starting";
    card.classList.add("busy");
    say("starting\u2026");
    stopAsked = false;
    if (paused) togglePause();
    status.frames = status.drawn = status.gaps = status.silentFrames = 0;
    status.refresh = status.firstRefresh = -1;
    pictures = [];
    shown = null;
    try {
      // Ready by now as a rule, so the sound is opened inside the click's gesture.
      let ready = instance.module ? instance : await prepared;
      if (ready.moment !== wantedMoment(ready.module)) {
        replaceInstance(); // the address names another moment than it was begun at
        ready = await prepared;
      }
      const module = ready.module;
      await openSound(module);
      if (status.state === "failed") return; // its program ended in set-up, and said why
      if (window.vorlaInspector) window.vorlaInspector.attach(module, status);
      runModule = typeof module._vorla_move === "function" ? module : null;
      run = null;
      showRun();
      ready.clicked = true; // the program, waiting behind the card, starts the demo now
      if (ready.displayOpen) reveal();
    } catch (e) {
      status.state = "failed";
      showCard(`vorla cannot start: ${e && e.message ? e.message : e}.`);
    }
  }

  function toBase64(bytes) {
    let text = "";
    for (let k = 0; k < bytes.length; k += 8192)
      text += String.fromCharCode.apply(null, bytes.subarray(k, k + 8192));
    return btoa(text);
  }
})();
