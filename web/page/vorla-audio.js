// vorla's sound output, on the page's audio thread: plays the 16-bit stereo
// samples the demo queues, in order, and after every render quantum reports
// how many it has taken and at which frame of the audio context that quantum
// ends, so that the page can tell which sample is at the speakers.
"use strict";

const fullScale = 32768; // a 16-bit sample's range, to the output's -1..1

class VorlaOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = []; // Int16Array chunks, interleaved left and right
    this.offset = 0; // sample (not frame) index into queue[0]
    this.taken = 0; // frames of queued audio played since the last reset
    this.run = 0; // which start of the sound the samples and reports belong to
    this.port.onmessage = (event) => {
      const message = event.data;
      if (message.reset !== undefined) {
        this.queue = [];
        this.offset = 0;
        this.taken = 0;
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
        left[frame] = chunk[this.offset] / fullScale;
        right[frame] = chunk[this.offset + 1] / fullScale;
        this.offset += 2;
        frame += 1;
      }
      if (this.offset >= chunk.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    // A quantum that ran short once the music had begun is a gap the listener hears.
    const gap = frame < left.length && this.taken + frame > 0;
    left.fill(0, frame);
    right.fill(0, frame);
    this.taken += frame;
    // currentFrame is the context frame at which this quantum begins.
    this.port.postMessage({
      run: this.run,
      taken: this.taken,
      end: currentFrame + left.length,
      gap,
      silent: left.length - frame,
    });
    return true;
  }
}

registerProcessor("vorla-output", VorlaOutput);
