// The train and its line: a short stretch of track with two stations and the
// beacons a route author places. The host's side of the drive: it applies the
// handles the plugin returns, moves the train and reports what it passes.
"use strict";

const LINE = {
  length: 1400, // m
  stations: [
    { name: "Aston", from: 80, to: 230 },
    { name: "Brook", from: 1120, to: 1270 },
  ],
};

// The route's beacons, by type (from the core's table) and value; the page's
// table edits these.
function defaultBeacons(types) {
  const [most, open, close] = types.map((t) => t.type);
  return [
    { at: 1000, type: most, value: 3 },
    { at: 1020, type: open, value: -250 },
    { at: 1040, type: close, value: 150 },
    { at: 300, type: most, value: 2 },
    { at: 280, type: open, value: 400 },
    { at: 260, type: close, value: 300 },
  ];
}

// Speeds move in whole steps of 1/4096 km/h, each one a float the host hands
// over exactly; under steady handles the speed moves by the same step every
// frame, a straight line to the bit, which a saved scenario writes as one
// `run ... from ... to`.
const TICKS_PER_KMH = 4096;

class Train {
  constructor(frameMs) {
    this.dt = frameMs / 1000;
    const perFrame = (kmhPerSecond) => Math.round(kmhPerSecond * this.dt * TICKS_PER_KMH);
    this.rate = { power: perFrame(0.8), brake: perFrame(0.55), roll: perFrame(0.08) };
    this.limits = { back: -40 * TICKS_PER_KMH, ahead: 80 * TICKS_PER_KMH };
    this.position = 200; // m, the front of the train
    this.ticks = 0;
    this.speed = 0; // km/h, negative when running backwards
  }

  // One frame with the handles the plugin gave: traction along the
  // reverser, brakes and a little rolling resistance. Returns the stretch of
  // track covered, for the beacons.
  advance(handles) {
    const before = this.position;
    const traction = handles.reverser === 0 ? 0 : this.rate.power * handles.power * Math.sign(handles.reverser);
    const retard = this.rate.brake * handles.brake + (this.ticks !== 0 ? this.rate.roll : 0);
    const v = this.ticks + traction;
    // Brakes and resistance only ever slow the train down to a stand.
    const slowed = Math.max(0, Math.abs(v) - retard);
    this.ticks = Math.max(this.limits.back, Math.min(this.limits.ahead, v < 0 ? -slowed : slowed)) || 0;
    this.speed = this.ticks / TICKS_PER_KMH;
    this.position += (this.speed / 3.6) * this.dt;
    if (this.position < 0 || this.position > LINE.length) {
      this.position = Math.max(0, Math.min(LINE.length, this.position));
      this.ticks = 0; // the buffers
      this.speed = 0;
    }
    return [before, this.position];
  }

  standing() {
    return this.speed === 0;
  }

  // The station whose platform the whole front stands in, if any.
  station() {
    return LINE.stations.find((s) => this.position >= s.from && this.position <= s.to) || null;
  }
}

// The beacons whose place lies in the stretch covered, in the order passed.
function beaconsPassed(beacons, from, to) {
  if (from === to) return [];
  const lo = Math.min(from, to);
  const hi = Math.max(from, to);
  const hit = beacons.filter((b) => b.at > lo && b.at <= hi);
  hit.sort((a, b) => (to > from ? a.at - b.at : b.at - a.at));
  return hit;
}
