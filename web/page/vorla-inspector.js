// The inspector panel: pause the demo anywhere and look inside the pass that
// drew the picture. It only reads: the module's exports (src/platform/web/
// inspector.cpp) hand over a copy of the capture of the refresh shown, and
// every view is drawn from that copy. I or the "inspect" button opens it. The
// capture is armed only while the panel is open: opened on a paused moment, it
// asks the demo to go again to the refresh shown, whose pass a seek replays
// exactly, now with the capture armed.
"use strict";

(function () {
  const W = 320;
  const H = 200;
  const N = W * H;
  const faceInts = 20; // per face, as src/platform/web/inspector.cpp lays them out
  const sceneNames = ["", "title", "greetings object", "first tunnel", "twin objects",
    "second tunnel", "final object"];
  const lookupKinds = ["twisted tunnel", "lookup to screen", "lookup to target"];

  let module = null; // the running program's Module, once attached
  let status = null; // the page's window.vorla
  let data = {}; // the latest capture, by part name
  let open = false;
  let view = "polar";
  let hover = null; // {x, y} of the picture pixel under the pointer, or null
  let hoverFace = -1; // index into the mapped draw's faces, or -1
  let step = 0; // painter's stepper: faces drawn so far
  let playing = 0; // the stepper's timer, or 0
  let shownSince = 0; // refreshes shown since the panel last drew
  let retaking = -1; // the refresh the panel asked the demo to go again to, until it is shown
  let pendingStop = null; // a ?inspect= stop whose refresh is being taken again
  let run = null; // the whole run's song point, fade and flash per refresh, 4 ints each
  // ?inspect=R,R,...: pause at each of those refreshes with the panel open (Space goes on).
  const stops = (new URLSearchParams(location.search).get("inspect") || "")
    .split(",").filter((s) => s !== "").map(Number).sort((a, b) => a - b);

  // --- the panel ------------------------------------------------------------

  const style = document.createElement("style");
  style.textContent = `
  #inspect-button { position: fixed; top: 8px; right: 8px; z-index: 3; font: inherit; font-size: 13px;
    background: #1c1c24; color: #c8c8d0; border: 1px solid #44444f; border-radius: 4px; padding: 4px 10px; cursor: pointer; }
  #inspector { position: fixed; z-index: 2; background: #101016; color: #c8c8d0; overflow-y: auto;
    box-sizing: border-box; padding: 8px 10px 16px; font-size: 13px; line-height: 1.35; }
  body.inspecting #inspector { display: block; }
  @media (orientation: landscape) {
    #inspector { top: 0; right: 0; bottom: 0; width: 46vw; border-left: 1px solid #2a2a34; }
    body.inspecting #stage, body.inspecting #bar { right: 46vw; } }
  @media (orientation: portrait) {
    #inspector { left: 0; right: 0; bottom: 0; height: 55vh; border-top: 1px solid #2a2a34; }
    body.inspecting #stage, body.inspecting #bar { bottom: 55vh; } }
  #inspector nav { display: flex; flex-wrap: wrap; gap: 4px; margin: 0 90px 6px 0; }
  #inspector nav button { font: inherit; font-size: 12px; background: #1c1c24; color: #a8a8b4;
    border: 1px solid #33333c; border-radius: 3px; padding: 3px 7px; cursor: pointer; }
  #inspector nav button.on { background: #34344a; color: #fff; border-color: #6a6a90; }
  #inspector .caption { color: #e0e0e8; margin: 4px 0 8px; }
  #inspector .caption span { display: block; }
  #inspector .readout { font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: 12px;
    white-space: pre-wrap; color: #b0d0b0; min-height: 3.2em; margin: 6px 0; }
  #inspector canvas { image-rendering: pixelated; max-width: 100%; background: #000; display: block; }
  #inspector .row { display: flex; flex-wrap: wrap; gap: 8px; }
  #inspector .row > div { flex: 1 1 45%; min-width: 140px; }
  #inspector .label { font-size: 11px; color: #8a8a98; margin: 2px 0; }
  #inspector .controls { display: flex; gap: 6px; align-items: center; margin: 6px 0; }
  #inspector .controls input[type=range] { flex: 1; }
  #inspector .controls button { font: inherit; background: #1c1c24; color: #c8c8d0; border: 1px solid #44444f;
    border-radius: 3px; padding: 2px 8px; cursor: pointer; }
  #inspector .none { color: #8a8a98; font-style: italic; }
  #inspect-overlay { position: fixed; z-index: 1; pointer-events: none; image-rendering: pixelated; }`;
  document.head.appendChild(style);

  const button = document.createElement("button");
  button.id = "inspect-button";
  button.textContent = "inspect (I)";
  button.hidden = true;
  const panel = document.createElement("div");
  panel.id = "inspector";
  panel.hidden = true;
  const overlay = document.createElement("canvas"); // over the picture: wireframe, face highlight
  overlay.id = "inspect-overlay";
  overlay.width = W * 2;
  overlay.height = H * 2;
  overlay.hidden = true;

  const views = [
    { id: "polar", name: "Polar tables", lookup: true },
    { id: "atlas", name: "Atlas & mapping", mesh: true },
    { id: "order", name: "Wireframe & order", mesh: true },
    { id: "palette", name: "Palette & fades" },
    { id: "shadow", name: "Shadow", shadow: true },
    { id: "timing", name: "Timing" },
  ];

  function el(tag, props, children) {
    const e = document.createElement(tag);
    Object.assign(e, props || {});
    for (const c of children || []) e.appendChild(typeof c === "string" ? document.createTextNode(c) : c);
    return e;
  }

  function canvas(w, h, scale) {
    const c = el("canvas", { width: w, height: h });
    c.style.width = w * (scale || 1) + "px";
    return c;
  }

  // --- drawing helpers ------------------------------------------------------

  // Palette indices through a 6-bit palette into a canvas of the same size.
  function paintIndices(c, indices, palette, w, h) {
    const ctx = c.getContext("2d");
    const img = ctx.createImageData(w, h);
    const px = img.data;
    for (let i = 0; i < w * h; i++) {
      const p = indices[i] * 3;
      px[i * 4] = (palette[p] << 2) | (palette[p] >> 4);
      px[i * 4 + 1] = (palette[p + 1] << 2) | (palette[p + 1] >> 4);
      px[i * 4 + 2] = (palette[p + 2] << 2) | (palette[p + 2] >> 4);
      px[i * 4 + 3] = 255;
    }
    ctx.putImageData(img, 0, 0);
  }

  // Byte values as a grey ramp (0 black, 255 white), or through colour(value).
  function paintValues(c, values, w, h, colour) {
    const ctx = c.getContext("2d");
    const img = ctx.createImageData(w, h);
    const px = img.data;
    for (let i = 0; i < w * h; i++) {
      const [r, g, b] = colour ? colour(values[i]) : [values[i], values[i], values[i]];
      px[i * 4] = r;
      px[i * 4 + 1] = g;
      px[i * 4 + 2] = b;
      px[i * 4 + 3] = 255;
    }
    ctx.putImageData(img, 0, 0);
  }

  // An angle byte as a hue, so the wrap from 255 to 0 is a visible seam of colour.
  function hue(v) {
    const h = (v / 256) * 6;
    const k = (n) => {
      const t = (n + h) % 6;
      return Math.round(255 * Math.max(0, Math.min(1, Math.min(t, 4 - t))));
    };
    return [k(5), k(3), k(1)];
  }

  // Depth key to colour along the drawing order: far blue, near red.
  function depthColour(t) {
    const r = Math.round(40 + 215 * t);
    const b = Math.round(255 - 215 * t);
    return `rgb(${r},${Math.round(80 + 60 * (1 - Math.abs(2 * t - 1)))},${b})`;
  }

  // The mapped draw of the pass (the last one that is not depth-shaded).
  function mappedMesh() {
    const count = data.info ? data.info[6] : 0;
    for (let k = count - 1; k >= 0; k--) {
      const m = data["mesh" + k];
      if (m && m[0] === 0) return { info: m, faces: data["faces" + k], index: k };
    }
    return null;
  }

  function faceCount(mesh) {
    return mesh ? mesh.faces.length / faceInts : 0;
  }

  function face(mesh, k) {
    const f = mesh.faces.subarray(k * faceInts, (k + 1) * faceInts);
    return {
      number: f[0], key: f[1], origin: f[2], mapMode: f[3], bias: f[4],
      screen: [[f[5], f[6], f[7]], [f[8], f[9], f[10]], [f[11], f[12], f[13]]],
      texture: [[f[14], f[15]], [f[16], f[17]], [f[18], f[19]]],
    };
  }

  // A face's texture triangle in atlas texels, and its window: the filler steps
  // u and v across the triangle and wraps each at 128 inside the window, so the
  // triangle is drawn as its copies shifted by 128, clipped to the window.
  function atlasTriangle(f) {
    const ou = f.origin & 255;
    const ov = f.origin >> 8;
    const du = ((f.texture[0][0] % 128) + 128) % 128 - f.texture[0][0];
    const dv = ((f.texture[0][1] % 128) + 128) % 128 - f.texture[0][1];
    const t = f.texture.map(([u, v]) => [ou + u + du, ov + v + dv]);
    const copies = [];
    for (const su of [-128, 0, 128])
      for (const sv of [-128, 0, 128]) copies.push(t.map(([u, v]) => [u + su, v + sv]));
    return { window: [ou, ov], copies };
  }

  function strokeWrapped(ctx, tri, scale) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(tri.window[0] * scale, tri.window[1] * scale, 128 * scale, 128 * scale);
    ctx.clip();
    for (const t of tri.copies) {
      strokeTriangle(ctx, t, scale);
      ctx.stroke();
    }
    ctx.restore();
  }

  function insideWrapped(p, tri) {
    const [u, v] = tri.window;
    if (p[0] < u || p[1] < v || p[0] >= u + 128 || p[1] >= v + 128) return false;
    return tri.copies.some((t) => inside(p, t));
  }

  function inside(p, t) {
    const s = (a, b, c) => (a[0] - c[0]) * (b[1] - c[1]) - (b[0] - c[0]) * (a[1] - c[1]);
    const d1 = s(p, t[0], t[1]);
    const d2 = s(p, t[1], t[2]);
    const d3 = s(p, t[2], t[0]);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
  }

  // The face on top at a picture pixel: the last drawn whose triangle holds it.
  function faceAt(mesh, x, y) {
    for (let k = faceCount(mesh) - 1; k >= 0; k--) {
      const f = face(mesh, k);
      if (inside([x + 0.5, y + 0.5], f.screen)) return k;
    }
    return -1;
  }

  function strokeTriangle(ctx, t, scale) {
    ctx.beginPath();
    ctx.moveTo(t[0][0] * scale, t[0][1] * scale);
    ctx.lineTo(t[1][0] * scale, t[1][1] * scale);
    ctx.lineTo(t[2][0] * scale, t[2][1] * scale);
    ctx.closePath();
  }

  // --- the views --------------------------------------------------------------

  function caption(first, second) {
    return el("div", { className: "caption" }, [el("span", {}, [first]), el("span", {}, [second])]);
  }

  function unavailable(text) {
    return el("p", { className: "none" }, [text]);
  }

  function pictureHover(c, scale, onMove) {
    c.addEventListener("mousemove", (e) => {
      const r = c.getBoundingClientRect();
      const x = Math.floor(((e.clientX - r.left) / r.width) * c.width / scale);
      const y = Math.floor(((e.clientY - r.top) / r.height) * c.height / scale);
      onMove(x, y);
    });
  }

  const render = {
    polar(body) {
      const info = data.info;
      if (!info[7]) {
        body.append(caption("This pass drew no lookup effect: its picture came from triangles.",
          "Pause in the title or in one of the two tunnels to see the distance and angle tables."));
        return;
      }
      const kind = info[8];
      const title = info[0] === 1;
      body.append(caption(title
        ? "Every pixel of the warp stores a distance and an angle from the centre, rippled once at start-up."
        : "Every pixel of the tunnel stores its distance from the centre and its angle around it, computed once.",
        kind === 0
          ? "Each refresh only turns each ring of distance by the twist table: no trigonometry per pixel."
          : "Each refresh only adds one scroll value to both and reads the atlas there: no trigonometry per pixel."));
      const row = el("div", { className: "row" });
      const dist = canvas(W, H);
      const ang = canvas(W, H);
      paintValues(dist, data.distance, W, H);
      paintValues(ang, data.angle, W, H, hue);
      const atlas = canvas(256, 256);
      row.append(el("div", {}, [el("div", { className: "label" }, ["distance table (dark: near the centre)"]), dist]),
        el("div", {}, [el("div", { className: "label" }, ["angle table (hue: angle)"]), ang]));
      body.append(row);
      const readout = el("div", { className: "readout" });
      const scroll = info[10];
      readout.textContent = kind === 0
        ? "twisted tunnel: row = angle + twist[distance], column = distance mod 128"
        : `${lookupKinds[kind]}: base ${info[9]}, scroll ${scroll} (row +${scroll >> 8}, column +${scroll & 255})` +
          "\nhover the picture or a table";
      body.append(readout);
      body.append(el("div", { className: "label" }, ["the atlas texel it lands on"]), atlas);
      atlas.style.width = "256px";
      paintIndices(atlas, data.atlas, data.loaded, 256, 256);
      const show = (x, y) => {
        if (x < 0 || y < 0 || x >= W || y >= H) return;
        const i = y * W + x;
        const d = data.distance[i];
        const a = data.angle[i];
        let cell;
        let how;
        if (kind === 0) {
          const t = data.twist[d];
          const r = (a + t) & 255;
          cell = r * 256 + (d & 127);
          how = `twist[${d}] = ${t}\natlas row (${a} + ${t}) mod 256 = ${r}, column ${d} mod 128 = ${d & 127}`;
        } else {
          const position = ((a << 8) + d + scroll) & 0xffff;
          cell = ((position & 0x7f7f) + info[9]) & 0xffff;
          how = `position = ${a}*256 + ${d} + ${scroll} = ${position} (0x${position.toString(16)})` +
            `\natlas cell (position & 0x7F7F) + ${info[9]} = row ${cell >> 8}, column ${cell & 255}`;
        }
        readout.textContent = `pixel (${x}, ${y}): distance ${d}, angle ${a}\n${how}` +
          `\ntexel ${data.atlas[cell]}, picture ${data.picture[i]}`;
        paintIndices(atlas, data.atlas, data.loaded, 256, 256);
        const ctx = atlas.getContext("2d");
        ctx.strokeStyle = "#ff0";
        ctx.strokeRect((cell & 255) - 2.5, (cell >> 8) - 2.5, 5, 5);
        drawOverlay((ctx2, s) => {
          ctx2.strokeStyle = "#ff0";
          ctx2.strokeRect(x * s - 2, y * s - 2, s + 4, s + 4);
        });
      };
      pictureHover(dist, 1, show);
      pictureHover(ang, 1, show);
      hoverHandlers.picture = show;
    },

    atlas(body) {
      const mesh = mappedMesh();
      if (!mesh) {
        body.append(caption("This pass drew no textured object.",
          "Pause in the greetings, twin-object or final scene to see how faces take their texture."));
        return;
      }
      body.append(caption("All textures live in one 256x256 atlas: three 128x128 windows made by mirroring small tiles.",
        "Each face copies the triangle drawn here onto its place on screen; hover a face or a triangle."));
      const atlas = canvas(256, 256, 1);
      const big = 2;
      atlas.width = 256 * big;
      atlas.height = 256 * big;
      atlas.style.width = "100%";
      atlas.style.maxWidth = "512px";
      const readout = el("div", { className: "readout" });
      body.append(atlas, readout);
      const base = canvas(256, 256);
      paintIndices(base, data.atlas, data.loaded, 256, 256);
      const count = faceCount(mesh);
      const triangles = [];
      for (let k = 0; k < count; k++) triangles.push(atlasTriangle(face(mesh, k)));
      const draw = () => {
        const ctx = atlas.getContext("2d");
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(base, 0, 0, 256 * big, 256 * big);
        ctx.fillStyle = "rgba(0,0,0,0.55)";
        ctx.fillRect(128 * big, 128 * big, 128 * big, 128 * big);
        ctx.lineWidth = 1;
        ctx.strokeStyle = "#fff";
        ctx.font = "12px sans-serif";
        ctx.fillStyle = "#fff";
        for (const [u, v, label] of [[0, 0, "window 0 (origin 0)"], [128, 0, "window 1 (origin 128)"],
          [0, 128, "window 2 (origin 32768)"]]) {
          ctx.strokeRect(u * big + 0.5, v * big + 0.5, 128 * big - 1, 128 * big - 1);
          ctx.fillText(label, u * big + 4, v * big + 14);
        }
        ctx.fillText("never used", 128 * big + 4, 128 * big + 14);
        ctx.strokeStyle = "rgba(255,255,120,0.35)";
        for (const t of triangles) strokeWrapped(ctx, t, big);
        if (hoverFace >= 0) {
          ctx.strokeStyle = "#f0f";
          ctx.lineWidth = 2;
          strokeWrapped(ctx, triangles[hoverFace], big);
        }
      };
      const describe = () => {
        if (hoverFace < 0) {
          readout.textContent = `${count} faces drawn; hover one on the picture, or a triangle here`;
          return;
        }
        const f = face(mesh, hoverFace);
        readout.textContent =
          `face ${f.number}: ${f.mapMode === 1 ? "planar (coordinates fixed on the object)" : "environment-mapped (u, v from the turned normals)"}` +
          `\nwindow origin ${f.origin}, depth bias ${f.bias}, painted ${hoverFace + 1} of ${count}` +
          `\nscreen (${f.screen.map((p) => p[0] + "," + p[1]).join(") (")})  u,v (${f.texture.map((p) => p[0] + "," + p[1]).join(") (")})`;
      };
      const highlight = () => {
        draw();
        describe();
        drawOverlay((ctx, s) => {
          if (hoverFace < 0) return;
          const f = face(mesh, hoverFace);
          ctx.strokeStyle = "#f0f";
          ctx.lineWidth = 2;
          strokeTriangle(ctx, f.screen.map((p) => [p[0] + 0.5, p[1] + 0.5]), s);
          ctx.stroke();
        });
      };
      atlas.addEventListener("mousemove", (e) => {
        const r = atlas.getBoundingClientRect();
        const p = [((e.clientX - r.left) / r.width) * 256, ((e.clientY - r.top) / r.height) * 256];
        let found = -1;
        for (let k = count - 1; k >= 0; k--) if (insideWrapped(p, triangles[k])) { found = k; break; }
        if (found !== hoverFace) {
          hoverFace = found;
          highlight();
        }
      });
      hoverHandlers.picture = (x, y) => {
        const found = faceAt(mesh, x, y);
        if (found !== hoverFace) {
          hoverFace = found;
          highlight();
        }
      };
      highlight();
    },

    order(body) {
      const mesh = mappedMesh() || (data.info[6] > 0 ? { info: data.mesh0, faces: data.faces0, index: 0 } : null);
      if (!mesh) {
        body.append(caption("This pass drew no object.",
          "Pause in the greetings, twin-object or final scene to watch the painter's algorithm."));
        return;
      }
      body.append(caption("There is no depth buffer: faces are sorted by their farthest corner and painted back to front.",
        "Step through them and watch nearer faces cover farther ones; where two overlap badly, the order pops."));
      const count = faceCount(mesh);
      if (step <= 0 || step > count) step = count;
      const scale = 2;
      const c = canvas(W * scale, H * scale);
      c.style.width = "100%";
      c.style.maxWidth = W * scale + "px";
      const slider = el("input", { type: "range", min: 0, max: count, value: step });
      const back = el("button", { textContent: "\u25c0" });
      const forward = el("button", { textContent: "\u25b6" });
      const play = el("button", { textContent: "play" });
      const readout = el("div", { className: "readout" });
      body.append(c, el("div", { className: "controls" }, [back, slider, forward, play]), readout);
      const drawn = data["image" + mesh.index];
      if (drawn && data.info[0] === 2) {
        // The greetings scene draws the name over the finished object, in the same block.
        const before = canvas(W, H);
        paintIndices(before, drawn, data.loaded, W, H);
        body.append(el("div", { className: "label" }, ["the object as the renderer left it, before the name was drawn over it"]), before);
      }
      let minKey = Infinity;
      let maxKey = -Infinity;
      for (let k = 0; k < count; k++) {
        const key = mesh.faces[k * faceInts + 1];
        minKey = Math.min(minKey, key);
        maxKey = Math.max(maxKey, key);
      }
      const t = (key) => (maxKey > minKey ? (maxKey - key) / (maxKey - minKey) : 1);
      const draw = () => {
        const ctx = c.getContext("2d");
        ctx.fillStyle = "#000";
        ctx.fillRect(0, 0, c.width, c.height);
        ctx.lineWidth = 1;
        for (let k = 0; k < step; k++) {
          const f = face(mesh, k);
          const colour = depthColour(t(f.key));
          strokeTriangle(ctx, f.screen, scale);
          ctx.fillStyle = colour;
          ctx.globalAlpha = 0.85;
          ctx.fill();
          ctx.globalAlpha = 1;
          ctx.strokeStyle = "rgba(0,0,0,0.6)";
          ctx.stroke();
        }
        if (step > 0) {
          const f = face(mesh, step - 1);
          strokeTriangle(ctx, f.screen, scale);
          ctx.strokeStyle = "#fff";
          ctx.lineWidth = 2;
          ctx.stroke();
          readout.textContent = `face ${step} of ${count} painted: number ${f.number}, depth key ${f.key}` +
            (f.bias ? ` (bias ${f.bias} x 256 pushes it back)` : "") +
            `\nfar faces blue, near faces red; ${mesh.info[8]} faces tested, ${count} survived the tests`;
        } else {
          readout.textContent = "nothing painted yet";
        }
        slider.value = step;
        drawOverlay((o, s) => {
          o.lineWidth = 1;
          for (let k = 0; k < count; k++) {
            const f = face(mesh, k);
            o.strokeStyle = depthColour(t(f.key));
            strokeTriangle(o, f.screen, s);
            o.stroke();
          }
        });
      };
      const stop = () => {
        clearInterval(playing);
        playing = 0;
        play.textContent = "play";
      };
      slider.addEventListener("input", () => { step = Number(slider.value); draw(); });
      back.addEventListener("click", () => { stop(); step = Math.max(0, step - 1); draw(); });
      forward.addEventListener("click", () => { stop(); step = Math.min(count, step + 1); draw(); });
      play.addEventListener("click", () => {
        if (playing) return stop();
        if (step >= count) step = 0;
        play.textContent = "stop";
        const per = Math.max(1, Math.round(count / 240));
        playing = setInterval(() => {
          step = Math.min(count, step + per);
          draw();
          if (step >= count) stop();
        }, 25);
      });
      draw();
    },

    palette(body) {
      const info = data.info;
      body.append(caption("The picture holds colour numbers only; the 256 colours loaded into the display give them their look.",
        "A fade never touches a pixel: it recomputes the palette from the base colours by the fade level, each refresh."));
      const sw = canvas(16 * 18, 16 * 18);
      const ctx = sw.getContext("2d");
      const pal = data.loaded;
      for (let i = 0; i < 256; i++) {
        ctx.fillStyle = `rgb(${(pal[i * 3] << 2) | (pal[i * 3] >> 4)},${(pal[i * 3 + 1] << 2) | (pal[i * 3 + 1] >> 4)},${(pal[i * 3 + 2] << 2) | (pal[i * 3 + 2] >> 4)})`;
        ctx.fillRect((i % 16) * 18, Math.floor(i / 16) * 18, 17, 17);
      }
      const readout = el("div", { className: "readout" });
      readout.textContent = `fade level ${info[3]} of 64` + (info[5] ? `, flash ${info[4]} of 64 toward the inverse` : ", no flash") +
        "\nhover a swatch";
      const usage = (i) => (i === 0 ? "black: the background, kept black by every fade"
        : i <= 232 ? "the muted colours of the textures, brighter with the number"
          : i <= 248 ? "white" : "the font's black and grey ramp (anti-aliased text)");
      sw.addEventListener("mousemove", (e) => {
        const r = sw.getBoundingClientRect();
        const i = Math.floor(((e.clientY - r.top) / r.height) * 16) * 16 + Math.floor(((e.clientX - r.left) / r.width) * 16);
        if (i < 0 || i > 255) return;
        const c = (p) => `${p[i * 3]}, ${p[i * 3 + 1]}, ${p[i * 3 + 2]}`;
        readout.textContent = `colour ${i}: loaded (${c(data.loaded)}), base (${c(data.base)}), work (${c(data.work)})` +
          ` of 63\n${usage(i)}\nfade level ${info[3]}` + (info[5] ? `, flash ${info[4]}` : "");
      });
      // The whole run, one refresh in every ~11 per pixel, with a tick where each order
      // position begins.
      const width = 576;
      const curve = canvas(width, 140);
      curve.style.width = "100%";
      curve.style.maxWidth = width + "px";
      const g = curve.getContext("2d");
      g.fillStyle = "#08080c";
      g.fillRect(0, 0, width, 140);
      const y = (v) => 124 - (v / 64) * 116;
      if (run) {
        const count = run.length / 4;
        const x = (k) => (k / count) * width;
        g.font = "10px sans-serif";
        for (let k = 0; k < count; k++) {
          if (k > 0 && run[k * 4] === run[(k - 1) * 4]) continue;
          g.fillStyle = "#22222a";
          g.fillRect(Math.floor(x(k)), 0, 1, 140);
          g.fillStyle = "#8a8a98";
          if (run[k * 4] % 2 === 0) g.fillText(String(run[k * 4]), Math.floor(x(k)) + 3, 137);
        }
        for (const [offset, colour] of [[2, "#7ad"], [3, "#fa5"]]) {
          g.strokeStyle = colour;
          g.lineWidth = 2;
          g.beginPath();
          for (let k = 0; k < count; k++) {
            if (k === 0) g.moveTo(x(k), y(run[offset]));
            else g.lineTo(x(k), y(run[k * 4 + offset]));
          }
          g.stroke();
        }
        const now = info[11];
        g.fillStyle = "#fff";
        g.fillRect(Math.floor(x(now)), 0, 2, 140);
        if (now < count) {
          readout.textContent += `\nrefresh ${now} of ${count}: fade ${run[now * 4 + 2]}, flash ${run[now * 4 + 3]} on the curve`;
        }
      } else {
        g.fillStyle = "#8a8a98";
        g.font = "12px sans-serif";
        g.fillText("the run's levels are being found (a replay of the whole run without drawing)", 8, 70);
      }
      body.append(sw, readout, el("div", { className: "label" },
        ["fade level (blue) and flash (orange) over the whole run, by order position; white: the refresh shown"]), curve);
    },

    shadow(body) {
      if (!data.mask) {
        body.append(caption("Only the twin-object scene casts a shadow.",
          "Pause between song positions 8 and 11 to see how it is made from two depth images."));
        return;
      }
      body.append(caption("The knot is drawn twice as a depth image, brighter where nearer: once as seen, once turned and farther off.",
        "Where the turned copy comes out nearer, the mask is 0 and the textured picture there is darkened."));
      const grey = (v) => [v, v, v];
      const parts = [["the knot's depth image", data.image0, grey], ["the caster's depth image", data.image1, grey],
        ["overlap mask (black: in shadow)", data.mask, (v) => (v ? [255, 255, 255] : [0, 0, 0])]];
      const row = el("div", { className: "row" });
      for (const [label, values, colour] of parts) {
        const c = canvas(W, H);
        paintValues(c, values, W, H, colour);
        row.append(el("div", {}, [el("div", { className: "label" }, [label]), c]));
      }
      const result = canvas(W, H);
      paintIndices(result, data.picture, data.loaded, W, H);
      row.append(el("div", {}, [el("div", { className: "label" }, ["the darkened result"]), result]));
      body.append(row);
    },

    timing(body) {
      const info = data.info;
      body.append(caption("The demo counts time in song positions and rows, not seconds: every cue is a test of the two.",
        "Each pass must finish within one refresh of the 70 Hz display, 14.27 ms, or the picture falls behind."));
      const saw = data.saw || [info[0], info[1], info[2]];
      const cues = (data.cues || "").trim();
      const text = [`refresh ${status ? status.refresh : "?"} of scene ${info[0]} (${sceneNames[info[0]]})`,
        `the pass that drew it saw song position ${saw[1]}, row ${saw[2]}; the refresh reports ${info[1]}:${info[2]}`,
        "", "cue rules that held for that pass:", cues ? "  " + cues.split("\n").join("\n  ") : "  none"];
      const [median, timed] = (data.cost || "0 0").split(" ").map(Number);
      if (timed > 0) {
        text.push("", `pass cost about ${median.toFixed(2)} ms of the 14.27 ms refresh ` +
          `(${((median / 14.27) * 100).toFixed(1)} %): median of the last ${timed} passes, approximate ` +
          "(the browser's clock, from the refresh to the pass's end)");
      }
      const bar = canvas(300, 14);
      const g = bar.getContext("2d");
      g.fillStyle = "#22222a";
      g.fillRect(0, 0, 300, 14);
      g.fillStyle = median > 14.27 ? "#e55" : "#5c5";
      g.fillRect(0, 0, Math.min(300, (median / 14.27) * 300), 14);
      body.append(el("div", { className: "readout" }, [text.join("\n")]), bar);
    },
  };

  const hoverHandlers = { picture: null };

  // --- the picture overlay ------------------------------------------------

  const screenCanvas = () => document.getElementById("screen");
  let overlayDraw = null;
  function drawOverlay(fn) {
    overlayDraw = fn;
    placeOverlay();
  }
  function placeOverlay() {
    const s = screenCanvas();
    if (!open || !s || s.hidden || !overlayDraw) {
      overlay.hidden = true;
      return;
    }
    const r = s.getBoundingClientRect();
    Object.assign(overlay.style, { left: r.left + "px", top: r.top + "px", width: r.width + "px", height: r.height + "px" });
    overlay.hidden = false;
    const ctx = overlay.getContext("2d");
    ctx.clearRect(0, 0, overlay.width, overlay.height);
    overlayDraw(ctx, overlay.width / W);
  }

  // --- building the panel ---------------------------------------------------

  function applicable(v) {
    const info = data.info;
    if (!info) return false;
    if (v.lookup) return info[7] === 1;
    if (v.mesh) return info[6] > 0;
    if (v.shadow) return !!data.mask;
    return true;
  }

  function build() {
    if (playing) {
      clearInterval(playing);
      playing = 0;
    }
    panel.textContent = "";
    overlayDraw = null;
    hoverHandlers.picture = null;
    const nav = el("nav");
    for (const v of views) {
      const b = el("button", { textContent: v.name, className: v.id === view ? "on" : "" });
      if (!applicable(v)) b.style.opacity = "0.5";
      b.addEventListener("click", () => {
        view = v.id;
        hoverFace = -1;
        build();
      });
      nav.append(b);
    }
    panel.append(nav);
    const body = el("div");
    panel.append(body);
    if (!data.info || retaking >= 0) {
      body.append(unavailable("Capturing the pass of the refresh shown: the demo draws it again with the inspector armed."));
    } else {
      // While the demo plays, the module may be a refresh or two ahead of the canvas.
      if (status && data.info[11] !== status.refresh)
        body.append(unavailable(`These views are of refresh ${data.info[11]}, the newest the demo drew; pause to see the one on the canvas.`));
      render[view](body);
    }
    placeOverlay();
    panel.dataset.view = view;
    panel.dataset.refresh = status ? String(status.refresh) : "";
  }

  function fetchCapture() {
    if (!module || typeof module._vorla_inspect_publish !== "function") return false;
    const fresh = {};
    receiving = fresh;
    const ok = module._vorla_inspect_publish() === 1;
    receiving = null;
    if (ok) data = fresh;
    api.data = data;
    if (ok) fetchRunLevels();
    return ok;
  }
  let receiving = null;

  // Takes the whole run's levels into run once the module knows them; until then, each
  // call asks for them (the module finds them at the run's next seek).
  function fetchRunLevels() {
    if (run || typeof module._vorla_inspect_run_levels !== "function") return;
    const levels = {};
    receiving = levels;
    if (module._vorla_inspect_run_levels() === 1) run = levels.run;
    receiving = null;
    api.run = run;
  }

  function toggle(force) {
    const was = open;
    open = force === undefined ? !open : force;
    document.body.classList.toggle("inspecting", open);
    panel.hidden = !open;
    if (open && !was) arm();
    if (!open && was && module && typeof module._vorla_inspect_disarm === "function") module._vorla_inspect_disarm();
    if (open) {
      build();
    } else {
      overlay.hidden = true;
      if (playing) clearInterval(playing);
      playing = 0;
    }
    // The stage is narrower with the panel open: the page fits the picture to it again.
    window.dispatchEvent(new Event("resize"));
    requestAnimationFrame(placeOverlay);
    api.open = open;
  }

  // Arms the capture. Paused, or the first time (the run's levels are found at a seek),
  // the demo goes again to the refresh shown; playing, the next refreshes fill the panel.
  function arm() {
    if (!module || typeof module._vorla_inspect_arm !== "function") return;
    module._vorla_inspect_arm();
    data = {};
    api.data = data;
    fetchRunLevels();
    if (status && (status.paused || !run) && typeof module._vorla_seek === "function") {
      retaking = status.refresh;
      module._vorla_seek(status.refresh);
    } else {
      retaking = -1;
    }
  }

  // --- what the page calls --------------------------------------------------

  const api = (window.vorlaInspector = {
    open: false,
    data: null,
    stopped: null, // {asked, refresh} of the latest ?inspect= stop, once its capture is in
    run: null, // the whole run's levels, once known (see run above)
    // The page hands over the program's Module before it starts, and its status.
    attach(config, pageStatus) {
      module = config;
      status = pageStatus;
      data = {};
      config.inspector = {
        receive(name, array) {
          if (receiving) receiving[name] = array;
        },
      };
    },
    // A refresh has been shown (called from the page's present).
    shown() {
      if (!module) return;
      button.hidden = false;
      if (stops.length > 0 && status && status.refresh >= stops[0] && !pendingStop) {
        pendingStop = { asked: stops.shift() };
        if (!status.paused) document.dispatchEvent(new KeyboardEvent("keydown", { key: " " }));
        if (!open) toggle(true);
        else arm();
        return;
      }
      if (!open) return;
      if (retaking >= 0) {
        // Until the refresh asked for again is shown, the capture may hold nothing of it.
        if (status.refresh !== retaking) return;
        retaking = -1;
      }
      shownSince += 1;
      // While the demo plays the panel follows every few refreshes; paused or stepped, at once.
      if ((status && status.paused) || shownSince >= 8 || !data.info) {
        shownSince = 0;
        fetchCapture();
        build();
        if (pendingStop && data.info) {
          api.stopped = { asked: pendingStop.asked, refresh: status.refresh };
          pendingStop = null;
        }
      }
    },
    toggle,
    // Whether the module's capture is armed (it is only while the panel is open).
    armed() {
      return !!module && typeof module._vorla_inspect_armed === "function" && module._vorla_inspect_armed() === 1;
    },
    show(id) {
      view = id;
      if (!open) toggle(true);
      else {
        fetchCapture();
        build();
      }
    },
  });

  document.addEventListener("DOMContentLoaded", () => {
    document.body.append(button, panel, overlay);
  });
  button.addEventListener("click", () => toggle());
  document.addEventListener("keydown", (event) => {
    if ((event.key === "i" || event.key === "I") && !event.ctrlKey && !event.metaKey && !event.altKey) {
      if (status && (status.state === "running" || status.state === "over")) toggle();
    }
  });
  document.addEventListener("mousemove", (e) => {
    if (!open || !hoverHandlers.picture) return;
    const s = screenCanvas();
    if (!s || s.hidden) return;
    const r = s.getBoundingClientRect();
    if (e.clientX < r.left || e.clientY < r.top || e.clientX >= r.right || e.clientY >= r.bottom) return;
    hoverHandlers.picture(Math.floor(((e.clientX - r.left) / r.width) * W), Math.floor(((e.clientY - r.top) / r.height) * H));
  });
  window.addEventListener("resize", () => requestAnimationFrame(placeOverlay));
})();
