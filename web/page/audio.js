// The sounds a host plays for the plugin's sound slots, synthesised: each cue
// a short sound of its own, the released sounds a hum that loops until the
// plugin stops it. The slots and the commands they take come from the core.
"use strict";

class CabAudio {
  constructor(vocabulary) {
    this.commands = vocabulary.commands; // {stop, loop, once, leave}
    this.follow(vocabulary.sound);
    this.context = null;
    this.muted = false;
    this.paused = false;
    this.loops = new Map(); // slot -> {stop()}; silent until there is audio
    // The sources of each slot's one-shot cue still sounding, which a "stop"
    // ends at once as it ends a loop; and how many cues a stop cut short.
    this.playing = new Map(); // slot -> Set of sources
    this.cut = new Map(); // slot -> count
    this.started = null; // the sources the cue being made starts
    // What the plugin asked for, slot by slot, whether or not it could be
    // heard: {once, looped, stopped} counts.
    this.asked = new Map();
  }

  // The sound slots by the meanings the loaded plugin writes there.
  follow(sounds) {
    this.alias = new Map(sounds.filter((s) => s.slot >= 0).map((s) => [s.slot, s.alias]));
  }

  count(slot, what) {
    if (!this.asked.has(slot)) this.asked.set(slot, { once: 0, looped: 0, stopped: 0 });
    this.asked.get(slot)[what] += 1;
  }

  // Browsers start audio only after a gesture: the first key or click. The
  // loops the plugin has on by then start sounding.
  // True when this call made it.
  wake() {
    if (this.context) return false;
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return false;
    this.context = new Ctx();
    this.master = this.context.createGain();
    this.master.gain.value = this.muted ? 0 : 0.5;
    this.master.connect(this.context.destination);
    for (const slot of this.loops.keys()) this.loops.set(slot, this.loop(slot));
    if (this.paused) this.context.suspend();
    return true;
  }

  setMuted(muted) {
    this.muted = muted;
    if (this.master) this.master.gain.value = muted ? 0 : 0.5;
  }

  // Paused, nothing sounds; the loops go on where they were on resuming.
  setPaused(paused) {
    this.paused = paused;
    if (!this.context) return;
    if (paused) this.context.suspend();
    else this.context.resume();
  }

  // What the state is, for the tests and the mute button.
  state() {
    return {
      context: this.context ? this.context.state : null,
      muted: this.muted,
      loops: [...this.loops.keys()],
      playing: [...this.playing.keys()],
      cut: Object.fromEntries(this.cut),
    };
  }

  // The commands of one frame, slot by slot.
  apply(slot, command) {
    const c = this.commands;
    if (command === c.leave) return;
    if (command === c.stop) {
      this.endOnce(slot);
      const loop = this.loops.get(slot);
      if (loop) {
        this.count(slot, "stopped");
        loop.stop();
      }
      this.loops.delete(slot);
      return;
    }
    if (command === c.once) {
      this.count(slot, "once");
      if (this.context) {
        // A cue again on its slot starts afresh, as a host's sound would.
        this.endOnce(slot, false);
        this.started = new Set();
        this.once(slot);
        this.sounding(slot, this.started);
        this.started = null;
      }
    } else if (command === c.loop && !this.loops.has(slot)) {
      this.count(slot, "looped");
      this.loops.set(slot, this.context ? this.loop(slot) : { stop() {} });
    }
  }

  // The sources of a cue: each leaves the set when it ends by itself.
  sounding(slot, sources) {
    if (sources.size === 0) return;
    this.playing.set(slot, sources);
    for (const src of sources)
      src.onended = () => {
        sources.delete(src);
        if (sources.size === 0 && this.playing.get(slot) === sources) this.playing.delete(slot);
      };
  }

  // Ends the slot's one-shot cue now, if it still sounds.
  endOnce(slot, counted = true) {
    const sources = this.playing.get(slot);
    if (!sources) return;
    this.playing.delete(slot);
    for (const src of sources) {
      src.onended = null;
      src.stop();
    }
    if (counted) this.cut.set(slot, (this.cut.get(slot) || 0) + 1);
  }

  silence() {
    for (const loop of this.loops.values()) loop.stop();
    this.loops.clear();
    for (const slot of [...this.playing.keys()]) this.endOnce(slot, false);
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
    this.started?.add(osc);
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
    this.started?.add(src);
  }

  once(slot) {
    const pan = (side) => (side === "left" ? -0.8 : 0.8);
    const alias = this.alias.get(slot) || "";
    switch (alias) {
      case "depart": // rising
        this.tone(523, 0, 0.18);
        this.tone(784, 0.16, 0.25);
        break;
      case "stop": // falling
        this.tone(784, 0, 0.18);
        this.tone(523, 0.16, 0.25);
        break;
      case "open-left": // a door opens
      case "open-right":
        this.hiss(0, 0.35, pan(alias.slice(5)));
        break;
      case "close-left": // closing chime
      case "close-right":
        for (let i = 0; i < 3; ++i) this.tone(988, i * 0.22, 0.18, { type: "square", gain: 0.12, pan: pan(alias.slice(6)) });
        break;
      case "shut": // a thump
        this.tone(140, 0, 0.2, { type: "triangle", gain: 0.6, to: 60 });
        break;
      case "release": // a ding
        this.tone(1319, 0, 0.5, { gain: 0.25 });
        break;
      case "switch": // a click
        this.tone(2200, 0, 0.025, { type: "square", gain: 0.15 });
        break;
      case "mode-switch": // two clicks
        this.tone(1800, 0, 0.025, { type: "square", gain: 0.15 });
        this.tone(1800, 0.07, 0.025, { type: "square", gain: 0.15 });
        break;
      case "delayed":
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
    const pitch = { "released-mode-0": 98, "released-mode-1": 131 };
    osc.frequency.value = pitch[this.alias.get(slot)] || 220;
    low.type = "lowpass";
    low.frequency.value = 400;
    env.gain.value = 0.12;
    osc.connect(low).connect(env).connect(this.master);
    osc.start();
    return { stop: () => osc.stop() };
  }
}
