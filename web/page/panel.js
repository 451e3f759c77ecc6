// The cab panel as the driver sees it: a lamp for each documented panel slot,
// the handles, the speed and the line with the train, its stations and beacons.
"use strict";

// How each lamp looks; which slots exist and what they mean comes from the
// plugin's own slot table.
const LAMP_COLOURS = {
  20: "green", // doors shut
  200: "red", // right side released
  201: "red", // left side released
  202: "amber", // right indicator
  203: "amber", // left indicator
  204: "white", // door-car mode
  205: "amber", // left release switch
  206: "amber", // right release switch
  207: "amber", // host doors open (blinking)
  210: "red", // shut while host reports open
  238: "white", // moving
};

class Panel {
  constructor(root, slots) {
    this.lamps = new Map();
    const box = root.querySelector("#lamps");
    box.textContent = "";
    for (const s of slots.panel) {
      const lamp = document.createElement("div");
      lamp.className = `lamp ${LAMP_COLOURS[s.slot] || "white"}`;
      lamp.dataset.slot = String(s.slot);
      lamp.dataset.alias = s.alias;
      lamp.title = `panel ${s.slot}: ${s.alias}`;
      const bulb = document.createElement("span");
      bulb.className = "bulb";
      const label = document.createElement("span");
      label.className = "label";
      label.textContent = s.meaning;
      const number = document.createElement("span");
      number.className = "number";
      number.textContent = String(s.slot);
      lamp.append(bulb, label, number);
      box.append(lamp);
      this.lamps.set(s.slot, lamp);
    }
    this.speed = root.querySelector("#speed-value");
    this.needle = root.querySelector("#speed-bar");
    this.handles = root.querySelector("#handles");
    this.track = root.querySelector("#track");
  }

  showLamps(panel) {
    for (const [slot, lamp] of this.lamps) lamp.classList.toggle("lit", panel[slot] !== 0);
  }

  // The driver's handles against what the plugin handed back.
  showHandles(asked, given, speed) {
    const rev = (r) => (r > 0 ? "F" : r < 0 ? "R" : "N");
    this.speed.textContent = Math.abs(speed).toFixed(1);
    this.needle.style.width = `${Math.min(100, (Math.abs(speed) / 80) * 100)}%`;
    const cut = asked.power > given.power;
    this.handles.innerHTML =
      `<div class="handle"><b>Power</b> P${asked.power}` +
      (cut ? ` <span class="cut" title="the plugin gives ${given.power}">→ P${given.power} (interlock)</span>` : "") +
      `</div><div class="handle"><b>Brake</b> B${asked.brake}</div>` +
      `<div class="handle"><b>Reverser</b> ${rev(asked.reverser)}</div>`;
    this.handles.dataset.power = String(given.power);
  }

  // The line, drawn to scale: stations, beacons and the train.
  showTrack(train, beacons, hostDoors) {
    const W = 1000;
    const x = (m) => 20 + ((W - 40) * m) / LINE.length;
    let svg = `<svg viewBox="0 0 ${W} 90" width="100%" height="90" xmlns="http://www.w3.org/2000/svg">`;
    svg += `<line x1="${x(0)}" x2="${x(LINE.length)}" y1="60" y2="60" stroke="#9aa4b2" stroke-width="4"/>`;
    for (const s of LINE.stations) {
      svg += `<rect x="${x(s.from)}" y="64" width="${x(s.to) - x(s.from)}" height="10" fill="#c9d3e0"/>`;
      svg += `<text x="${(x(s.from) + x(s.to)) / 2}" y="86" font-size="11" text-anchor="middle" fill="#cbd5e1">${s.name}</text>`;
    }
    for (const b of beacons) {
      svg += `<g><rect x="${x(b.at) - 3}" y="50" width="6" height="6" fill="#facc15"/>` +
        `<text x="${x(b.at)}" y="${44 - (beacons.indexOf(b) % 3) * 10}" font-size="9" text-anchor="middle" fill="#facc15">${b.type}:${b.value}</text></g>`;
    }
    const tx = x(train.position);
    svg += `<rect x="${tx - 60}" y="48" width="60" height="12" rx="3" fill="${hostDoors === "open" ? "#fbbf24" : "#60a5fa"}"/>`;
    svg += `<text x="${tx - 30}" y="36" font-size="11" text-anchor="middle" fill="#e2e8f0">${train.position.toFixed(0)} m</text>`;
    svg += "</svg>";
    this.track.innerHTML = svg;
  }
}
