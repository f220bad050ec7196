// The page around vorla's WebAssembly module: the start card, the canvas at a
// whole scale factor, the sound output, the keys, and the end of a run. The
// module reaches all of it through the object handed to it as Module.page
// (src/platform/web/page.cpp).
"use strict";

(function () {
  const sampleRate = 44100; // the demo's music, in frames per second
  const card = document.getElementById("card");
  const action = document.getElementById("action");
  const canvas = document.getElementById("screen");
  const stage = document.getElementById("stage");
  const screen = canvas.getContext("2d", { alpha: false });
  const image = screen.createImageData(canvas.width, canvas.height);

  // What the page shows and plays, for whoever looks (the browser check reads it).
  const status = (window.vorla = {
    state: "card", // card, starting, running, over, failed
    frames: 0, // refreshes drawn in this run
    refresh: -1, // the recorder's frame number of the picture shown
    position: 0,
    row: 0,
    scene: 0,
    audio: "none", // the audio context's state
    paused: false, // Space pressed
    captures: [], // pictures kept for the refreshes asked for with ?capture=
    log: [], // what the program wrote
  });

  // ?stats prints the per-scene frame costs to the console at the end; ?start=N
  // begins at scene N; ?capture=R,R,... keeps the canvas at those refreshes.
  const query = new URLSearchParams(location.search);
  const programArguments = [];
  if (query.has("stats")) programArguments.push("--stats");
  if (query.has("start")) programArguments.push("--start", query.get("start"));
  const wantedCaptures = (query.get("capture") || "")
    .split(",")
    .filter((s) => s !== "")
    .map(Number)
    .sort((a, b) => a - b);

  function say(text) {
    action.textContent = text;
  }

  function refuse(sentence) {
    say(sentence);
    card.style.cursor = "default";
    status.state = "failed";
  }
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  if (typeof WebAssembly !== "object" || !AudioContextClass || !window.AudioWorkletNode) {
    refuse("This browser cannot play vorla: it lacks WebAssembly or Web Audio.");
    return;
  }
  if (location.protocol === "file:") {
    refuse("Serve this folder with a web server (python3 -m http.server) and open it from there.");
    return;
  }

  // The wasm is fetched and compiled at once, while the card waits for a click;
  // every run instantiates the same compiled module afresh.
  const compiled = (WebAssembly.compileStreaming
    ? WebAssembly.compileStreaming(fetch("vorla.wasm")).catch(() =>
        fetch("vorla.wasm").then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)))
    : fetch("vorla.wasm").then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
  compiled.catch(() => {});

  // Sound: a worklet plays what the demo queues and says how much it has played.
  let context = null;
  let output = null;
  let volume = null; // the listener's volume, in front of the speakers
  let volumePercent = 100;
  let paused = false;
  let soundRun = 0;
  let played = 0; // frames played, as last reported
  let playedAt = 0; // performance.now() of that report
  let starved = true;
  let heard = 0;

  async function openSound() {
    if (context) return;
    try {
      // At the music's own rate: the browser resamples to the device's.
      context = new AudioContextClass({ sampleRate, latencyHint: "interactive" });
    } catch (e) {
      throw new Error("this browser's audio cannot play 44,100 Hz sound");
    }
    await context.resume();
    await context.audioWorklet.addModule("vorla-audio.js");
    output = new AudioWorkletNode(context, "vorla-output", {
      numberOfInputs: 0,
      outputChannelCount: [2],
    });
    output.port.onmessage = (event) => {
      const report = event.data;
      if (report.run !== soundRun) return;
      played = report.played;
      playedAt = performance.now();
      starved = report.starved;
    };
    volume = context.createGain();
    output.connect(volume);
    volume.connect(context.destination);
  }

  // Space: picture and music stop together, since the demo's clock follows the
  // music heard, and go on from the same refresh.
  function togglePause() {
    paused = !paused;
    status.paused = paused;
    if (paused) context.suspend();
    else context.resume();
  }

  // - and +: the volume of what is heard, by tenths, shown for a moment in the title.
  let titleTimer = 0;
  function stepVolume(step) {
    volumePercent = Math.min(100, Math.max(0, volumePercent + step));
    volume.gain.value = volumePercent / 100;
    document.title = `vorla \u2014 volume ${volumePercent} %`;
    clearTimeout(titleTimer);
    titleTimer = setTimeout(() => (document.title = "vorla"), 1500);
  }

  // The screen: the largest whole factor of 320x200 in device pixels that fits.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(
      1,
      Math.floor(Math.min((innerWidth * ratio) / canvas.width, (innerHeight * ratio) / canvas.height)),
    );
    canvas.style.width = (canvas.width * scale) / ratio + "px";
    canvas.style.height = (canvas.height * scale) / ratio + "px";
  }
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
      stepVolume(event.key === "-" ? -10 : 10);
    }
  });
  canvas.addEventListener("dblclick", toggleFullscreen);
  // A browser may suspend the sound mid-run (another tab took the device, a phone
  // call): the demo then waits, as the music does, until a click resumes it.
  stage.addEventListener("click", () => {
    if (context && context.state === "suspended" && status.state === "running" && !paused)
      context.resume();
  });
  card.addEventListener("click", () => start());

  function showCard(text) {
    canvas.hidden = true;
    card.hidden = false;
    card.classList.remove("busy");
    say(text);
  }

  function ended(text) {
    status.state = "over";
    status.audio = context ? context.state : "none";
    showCard(text);
  }

  // The module's machine: what src/platform/web/page.cpp calls.
  const page = {
    showCanvas() {
      card.hidden = true;
      canvas.hidden = false;
      status.state = "running";
      fit();
    },
    present(pixels, refresh, position, row, scene) {
      image.data.set(pixels);
      screen.putImageData(image, 0, 0);
      status.frames += 1;
      status.refresh = refresh;
      status.position = position;
      status.row = row;
      status.scene = scene;
      status.audio = context.state;
      if (window.vorlaInspector) window.vorlaInspector.shown();
      while (wantedCaptures.length > 0 && refresh >= wantedCaptures[0]) {
        const kept = screen.getImageData(0, 0, canvas.width, canvas.height).data;
        const asked = wantedCaptures.shift();
        status.captures.push({ asked, refresh, position, row, scene, pixels: toBase64(kept) });
      }
    },
    runEnded() {
      ended("The demo is over. Click to play it again.");
    },
    stopAsked() {
      return stopAsked;
    },
    startAudio() {
      soundRun += 1;
      played = 0;
      playedAt = performance.now();
      starved = true;
      heard = 0;
      output.port.postMessage({ reset: soundRun });
    },
    queueAudio(samples) {
      const copy = new Int16Array(samples); // the module's memory may move; the copy is sent
      output.port.postMessage({ run: soundRun, samples: copy }, [copy.buffer]);
    },
    audioHeard() {
      // Between two reports the output plays on, by at most one report's worth.
      let estimate = played;
      if (!starved) estimate += Math.min(128, ((performance.now() - playedAt) * sampleRate) / 1000);
      const latency = ((context.outputLatency || 0) + (context.baseLatency || 0)) * sampleRate;
      heard = Math.max(heard, Math.floor(estimate - latency));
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
    status.frames = 0;
    status.refresh = -1;
    try {
      await openSound(); // inside the click: browsers allow sound only after a gesture
      const module = await compiled;
      while (typeof createVorla !== "function") await new Promise((r) => setTimeout(r, 20));
      const config = {
        page,
        arguments: programArguments,
        print: (line) => {
          status.log.push(line);
          console.log(line);
        },
        printErr: (line) => {
          status.log.push(line);
          console.log(line);
        },
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
          return {};
        },
        onExit(code) {
          if (code !== 0 && status.state !== "over") ended("vorla stopped: " + lastLine());
        },
        onAbort(what) {
          status.state = "failed";
          showCard("vorla stopped: " + (lastLine() || what));
        },
      };
      if (window.vorlaInspector) window.vorlaInspector.attach(config, status);
      await createVorla(config);
    } catch (e) {
      status.state = "failed";
      showCard("vorla cannot start: " + (e && e.message ? e.message : e));
    }
  }

  function toBase64(bytes) {
    let text = "";
    for (let k = 0; k < bytes.length; k += 8192)
      text += String.fromCharCode.apply(null, bytes.subarray(k, k + 8192));
    return btoa(text);
  }

  function lastLine() {
    return status.log.length > 0 ? status.log[status.log.length - 1] : "";
  }
})();
