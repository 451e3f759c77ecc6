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

// The route's beacons; the page's table edits these.
function defaultBeacons() {
  return [
    { at: 1000, type: 86, value: 3 },
    { at: 1020, type: 87, value: -250 },
    { at: 1040, type: 88, value: 150 },
    { at: 300, type: 86, value: 2 },
    { at: 280, type: 87, value: 400 },
    { at: 260, type: 88, value: 300 },
  ];
}

class Train {
  constructor() {
    this.position = 200; // m, the front of the train
    this.speed = 0; // km/h, negative when running backwards
  }

  // One frame of `dt` seconds with the handles the plugin gave: traction
  // along the reverser, brakes and a little rolling resistance. Returns the
  // stretch of track covered, for the beacons.
  advance(handles, dt) {
    const before = this.position;
    const traction = handles.reverser === 0 ? 0 : 0.8 * handles.power * Math.sign(handles.reverser);
    const retard = 0.55 * handles.brake + (this.speed !== 0 ? 0.08 : 0);
    let v = this.speed + traction * dt;
    // Brakes and resistance only ever slow the train down to a stand.
    const slowed = Math.max(0, Math.abs(v) - retard * dt);
    v = Math.sign(v) * slowed;
    v = Math.max(-40, Math.min(80, v));
    // Speeds the host hands over are float32; keep the model on them so the
    // plugin sees exactly what the train does.
    this.speed = Math.fround(v);
    this.position += (this.speed / 3.6) * dt;
    if (this.position < 0 || this.position > LINE.length) {
      this.position = Math.max(0, Math.min(LINE.length, this.position));
      this.speed = 0; // the buffers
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
