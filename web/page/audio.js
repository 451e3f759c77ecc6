// The sounds a host plays for the plugin's sound slots, synthesised: each cue
// a short sound of its own, the released sounds a hum that loops until the
// plugin stops it. A slot's command: 1 play once, 0 loop, -10000 stop, 2 leave.
"use strict";

class CabAudio {
  constructor() {
    this.context = null;
    this.muted = false;
    this.loops = new Map(); // slot -> {stop()}
    // What the plugin asked for, slot by slot, whether or not it could be
    // heard: {once, looped, stopped} counts.
    this.asked = new Map();
  }

  count(slot, what) {
    if (!this.asked.has(slot)) this.asked.set(slot, { once: 0, looped: 0, stopped: 0 });
    this.asked.get(slot)[what] += 1;
  }

  // Browsers start audio only after a gesture: the first key or click.
  wake() {
    if (this.context) return;
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    this.context = new Ctx();
    this.master = this.context.createGain();
    this.master.gain.value = this.muted ? 0 : 0.5;
    this.master.connect(this.context.destination);
  }

  setMuted(muted) {
    this.muted = muted;
    if (this.master) this.master.gain.value = muted ? 0 : 0.5;
  }

  // The commands of one frame, slot by slot.
  apply(slot, command) {
    if (command === 2) return;
    if (command === -10000) {
      if (this.loops.has(slot)) this.count(slot, "stopped");
      const loop = this.loops.get(slot);
      if (loop) loop.stop();
      this.loops.delete(slot);
      return;
    }
    if (command === 1) this.count(slot, "once");
    if (command === 0 && !this.loops.has(slot)) this.count(slot, "looped");
    if (!this.context) {
      // Not audible yet, but a loop the plugin started stays on.
      if (command === 0 && !this.loops.has(slot)) this.loops.set(slot, { stop() {} });
      return;
    }
    if (command === 0) {
      if (!this.loops.has(slot)) this.loops.set(slot, this.loop(slot));
    } else if (command === 1) {
      this.once(slot);
    }
  }

  silence() {
    for (const loop of this.loops.values()) loop.stop();
    this.loops.clear();
  }

  tone(freq, start, length, { type = "sine", gain = 0.3, to = freq, pan = 0 } = {}) {
    const c = this.context;
    const t0 = c.currentTime + start;
    const osc = c.createOscillator();
    const env = c.createGain();
    const panner = c.createStereoPanner ? c.createStereoPanner() : null;
    osc.type = type;
    osc.frequency.setValueAtTime(freq, t0);
    if (to !== freq) osc.frequency.exponentialRampToValueAtTime(to, t0 + length);
    env.gain.setValueAtTime(0.0001, t0);
    env.gain.exponentialRampToValueAtTime(gain, t0 + 0.01);
    env.gain.exponentialRampToValueAtTime(0.0001, t0 + length);
    osc.connect(env);
    if (panner) {
      panner.pan.value = pan;
      env.connect(panner).connect(this.master);
    } else {
      env.connect(this.master);
    }
    osc.start(t0);
    osc.stop(t0 + length + 0.05);
  }

  hiss(start, length, pan) {
    const c = this.context;
    const t0 = c.currentTime + start;
    const buffer = c.createBuffer(1, Math.ceil(c.sampleRate * length), c.sampleRate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < data.length; ++i) data[i] = (Math.random() * 2 - 1) * (1 - i / data.length);
    const src = c.createBufferSource();
    src.buffer = buffer;
    const band = c.createBiquadFilter();
    band.type = "bandpass";
    band.frequency.value = 2500;
    const env = c.createGain();
    env.gain.value = 0.35;
    src.connect(band).connect(env);
    if (c.createStereoPanner) {
      const p = c.createStereoPanner();
      p.pan.value = pan;
      env.connect(p).connect(this.master);
    } else {
      env.connect(this.master);
    }
    src.start(t0);
  }

  once(slot) {
    switch (slot) {
      case 95: // departure: rising
        this.tone(523, 0, 0.18);
        this.tone(784, 0.16, 0.25);
        break;
      case 96: // stop: falling
        this.tone(784, 0, 0.18);
        this.tone(523, 0.16, 0.25);
        break;
      case 150: // a door opens, left or right
      case 151:
        this.hiss(0, 0.35, slot === 150 ? -0.8 : 0.8);
        break;
      case 152: // closing chime, left or right
      case 153:
        for (let i = 0; i < 3; ++i)
          this.tone(988, i * 0.22, 0.18, { type: "square", gain: 0.12, pan: slot === 152 ? -0.8 : 0.8 });
        break;
      case 154: // shut: a thump
        this.tone(140, 0, 0.2, { type: "triangle", gain: 0.6, to: 60 });
        break;
      case 155: // release: a ding
        this.tone(1319, 0, 0.5, { gain: 0.25 });
        break;
      case 156: // switch click
        this.tone(2200, 0, 0.025, { type: "square", gain: 0.15 });
        break;
      case 157: // mode switch: two clicks
        this.tone(1800, 0, 0.025, { type: "square", gain: 0.15 });
        this.tone(1800, 0.07, 0.025, { type: "square", gain: 0.15 });
        break;
      case 160: // the delayed cue
        this.tone(660, 0, 0.35, { type: "triangle", gain: 0.3 });
        this.tone(880, 0.3, 0.45, { type: "triangle", gain: 0.3 });
        break;
      default:
        this.tone(440, 0, 0.15);
    }
  }

  // The released sounds: a low hum, a different pitch for each door-car mode.
  loop(slot) {
    const c = this.context;
    const osc = c.createOscillator();
    const low = c.createBiquadFilter();
    const env = c.createGain();
    osc.type = "sawtooth";
    osc.frequency.value = slot === 158 ? 98 : slot === 159 ? 131 : 220;
    low.type = "lowpass";
    low.frequency.value = 400;
    env.gain.value = 0.12;
    osc.connect(low).connect(env).connect(this.master);
    osc.start();
    return { stop: () => osc.stop() };
  }
}
