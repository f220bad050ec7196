// vorla's sound output, on the page's audio thread: plays the 16-bit stereo
// samples the demo queues, in order, and after every render quantum reports
// how many it has taken and at which frame of the audio context that quantum
// ends, so that the page can tell which sample is at the speakers.
"use strict";

const fullScale = 32768; // a 16-bit sample's range, to the output's -1..1

class VorlaOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = []; // { samples: Int16Array interleaved left and right, volume rendered at }
    this.offset = 0; // sample (not frame) index into queue[0].samples
    this.changes = []; // { from: frame, volume }: the song's volume to be heard from then on
    this.volume = -1; // the song's volume to be heard now; -1: as rendered
    this.taken = 0; // frames of queued audio played since the last reset
    this.run = 0; // which start of the sound the samples and reports belong to
    this.port.onmessage = (event) => {
      const message = event.data;
      if (message.reset !== undefined) {
        this.queue = [];
        this.offset = 0;
        this.changes = [];
        this.volume = -1;
        this.taken = 0;
        this.run = message.reset;
      } else if (message.run !== this.run) {
        // a message of an earlier start of the sound
      } else if (message.samples) {
        this.queue.push(message);
      } else {
        this.changes.push(message);
      }
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    let frame = 0;
    while (frame < left.length && this.queue.length > 0) {
      const chunk = this.queue[0];
      const samples = chunk.samples;
      while (frame < left.length && this.offset < samples.length) {
        // Music queued before the song's volume changed is scaled to the new one.
        while (this.changes.length > 0 && this.changes[0].from <= this.taken + frame)
          this.volume = this.changes.shift().volume;
        let scale = 1 / fullScale;
        if (this.volume >= 0 && this.volume !== chunk.volume)
          scale = chunk.volume > 0 ? this.volume / chunk.volume / fullScale : 0;
        left[frame] = samples[this.offset] * scale;
        right[frame] = samples[this.offset + 1] * scale;
        this.offset += 2;
        frame += 1;
      }
      if (this.offset >= samples.length) {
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
