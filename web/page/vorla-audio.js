// vorla's sound output, on the page's audio thread: plays the 16-bit stereo
// samples the demo queues, in order and without gaps, and reports how many of
// them have been played so that the demo's refresh tick can follow them.
"use strict";

class VorlaOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = []; // Int16Array chunks, interleaved left and right
    this.offset = 0; // sample (not frame) index into queue[0]
    this.played = 0; // frames of queued audio played since the last reset
    this.run = 0; // which start of the sound the samples and reports belong to
    this.port.onmessage = (event) => {
      const message = event.data;
      if (message.reset !== undefined) {
        this.queue = [];
        this.offset = 0;
        this.played = 0;
        this.run = message.reset;
      } else if (message.run === this.run) {
        this.queue.push(message.samples);
      }
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    let frame = 0;
    while (frame < left.length && this.queue.length > 0) {
      const chunk = this.queue[0];
      while (frame < left.length && this.offset < chunk.length) {
        left[frame] = chunk[this.offset] / 32768;
        right[frame] = chunk[this.offset + 1] / 32768;
        this.offset += 2;
        frame += 1;
      }
      if (this.offset >= chunk.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    const starved = frame < left.length;
    left.fill(0, frame);
    right.fill(0, frame);
    this.played += frame;
    this.port.postMessage({ run: this.run, played: this.played, starved });
    return true;
  }
}

registerProcessor("vorla-output", VorlaOutput);
