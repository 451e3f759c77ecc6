// The cab panel as the driver sees it: a lamp for each panel meaning, at the
// slot the settings put it (one written nowhere says so),
// with its state in words, the state of the doors in words, the handles, the
// speed and the line with the train, its stations and beacons.
"use strict";

// How each lamp looks, by the slot's name; which slots exist and what they
// mean comes from the plugin's own slot table.
const LAMP_COLOURS = {
  "doors-shut": "green",
  "right-released": "red",
  "left-released": "red",
  "right-indicator": "amber",
  "left-indicator": "amber",
  "car-mode": "white",
  "left-switch": "amber",
  "right-switch": "amber",
  "host-open-blink": "amber",
  "shut-while-host-open": "red",
  moving: "white",
};

class Panel {
  constructor(root, slots) {
    this.lamps = new Map();
    const box = root.querySelector("#lamps");
    box.textContent = "";
    for (const s of slots.panel) {
      const written = s.slot >= 0;
      const lamp = document.createElement("li");
      lamp.className = `lamp ${LAMP_COLOURS[s.alias] || "white"}`;
      lamp.dataset.slot = String(s.slot);
      lamp.dataset.alias = s.alias;
      lamp.title = written ? trf("panel %1$d: %2$s", s.slot, s.alias) : trf("%1$s: not written (%2$s=-1)", s.alias, s.key);
      const bulb = document.createElement("span");
      bulb.className = "bulb";
      bulb.setAttribute("aria-hidden", "true");
      const label = document.createElement("span");
      label.className = "label";
      label.textContent = trc("slot meaning", s.meaning);
      const state = document.createElement("span");
      state.className = "state";
      state.textContent = written ? tr("off") : tr("not written");
      const number = document.createElement("span");
      number.className = "number";
      number.textContent = written ? String(s.slot) : "–";
      number.setAttribute("aria-hidden", "true");
      lamp.append(bulb, label, state, number);
      box.append(lamp);
      if (written) this.lamps.set(s.slot, { lamp, state, on: null });
    }
    this.slot = Object.fromEntries(slots.panel.map((s) => [s.alias, s.slot]));
    this.speed = root.querySelector("#speed-value");
    this.needle = root.querySelector("#speed-bar");
    this.handles = root.querySelector("#handles");
    this.track = root.querySelector("#track");
    this.words = root.querySelector("#state-words");
    this.closingLeft = root.querySelector("#closing-left");
    this.shownWords = "";
    this.shownTrack = "";
  }

  showLamps(panel) {
    for (const [slot, l] of this.lamps) {
      const on = panel[slot] !== 0;
      if (on === l.on) continue;
      l.on = on;
      l.lamp.classList.toggle("lit", on);
      l.state.textContent = on ? tr("on") : tr("off");
    }
  }

  // The doors, the interlock and the host's doors in words: a line of
  // states, each with its own colour too.
  showState(s) {
    const items = [];
    const left = s.side === "left";
    if (s.closing) items.push(["closing", left ? tr("Closing the left side") : tr("Closing the right side")]);
    else if (s.reopenHeld)
      items.push(["reopen", left ? tr("Re-open held: the left side waits for the key to come up") : tr("Re-open held: the right side waits for the key to come up")]);
    else if (s.side) items.push(["released", left ? tr("Left side released") : tr("Right side released")]);
    else items.push(s.shut ? ["shut", tr("Doors shut")] : ["not-shut", tr("Doors not shut")]);
    // The interlock cuts a notch asked for; with no notch there is nothing to hold.
    if (s.interlock && s.notch > 0) items.push(["interlock", trf("Interlock: traction held at P0 (notch P%d)", s.notch)]);
    items.push(s.hostOpen ? ["host-open", tr("Host doors open")] : ["host-closed", tr("Host doors closed")]);
    // The plugin's "moving" starts above 5 km/h; below it the train may still roll.
    items.push(["motion", s.moving ? tr("Moving") : s.rolling ? tr("Rolling below 5 km/h") : tr("Standing")]);
    const key = items.map((i) => i.join(":")).join("|");
    if (key !== this.shownWords) {
      this.shownWords = key;
      this.words.textContent = "";
      for (const [kind, text] of items) {
        const li = document.createElement("li");
        li.className = `word ${kind}`;
        li.textContent = text;
        this.words.append(li);
      }
    }
    // The time left counts down every frame; it stays out of the words a
    // screen reader is told of as they change.
    this.closingLeft.textContent = s.closing ? trf("%s s left", (Math.max(0, s.left) / 1000).toFixed(1)) : "";
  }

  // The driver's handles against what the plugin handed back.
  showHandles(asked, given, speed) {
    const rev = (r) => (r > 0 ? "F" : r < 0 ? "R" : "N");
    this.speed.textContent = Math.abs(speed).toFixed(1);
    this.needle.style.width = `${Math.min(100, (Math.abs(speed) / 80) * 100)}%`;
    const cut = asked.power > given.power;
    this.handles.innerHTML =
      `<div class="handle"><b>${tr("Power")}</b> P${asked.power}` +
      (cut ? ` <span class="cut">→ P${given.power}</span>` : "") +
      `</div><div class="handle"><b>${tr("Brake")}</b> B${asked.brake}</div>` +
      `<div class="handle"><b>${tr("Reverser")}</b> ${rev(asked.reverser)}</div>`;
    this.handles.dataset.power = String(given.power);
  }

  // The line, drawn to scale: stations, beacons and the train, whose place
  // is written on it, clear of the beacons' labels above the track.
  // Drawn for the width it has (`width`, null before the page is laid out),
  // so its labels keep their size on a phone.
  showTrack(train, beacons, hostDoors, width) {
    const W = Math.max(320, Math.round(width ?? 1000));
    const x = (m) => 20 + ((W - 40) * m) / LINE.length;
    const where = `${train.position.toFixed(0)} m`;
    const key = `${W}|${where}|${hostDoors}|${beacons.map((b) => `${b.at}:${b.type}:${b.value}`).join(",")}`;
    if (key === this.shownTrack) return;
    this.shownTrack = key;
    let svg = `<svg viewBox="0 0 ${W} 96" width="${W}" height="96" xmlns="http://www.w3.org/2000/svg" aria-hidden="true" translate="no">`;
    svg += `<line x1="${x(0)}" x2="${x(LINE.length)}" y1="50" y2="50" stroke="#9aa4b2" stroke-width="4"/>`;
    for (const s of LINE.stations) {
      svg += `<rect x="${x(s.from)}" y="54" width="${x(s.to) - x(s.from)}" height="10" fill="#c9d3e0"/>`;
      svg += `<text x="${(x(s.from) + x(s.to)) / 2}" y="92" font-size="13" text-anchor="middle" fill="#cbd5e1">${s.name}</text>`;
    }
    beacons.forEach((b, i) => {
      svg += `<rect x="${x(b.at) - 3}" y="40" width="6" height="6" fill="#facc15"/>` +
        `<text x="${x(b.at)}" y="${34 - (i % 3) * 11}" font-size="11" text-anchor="middle" fill="#facc15">${b.type}:${b.value}</text>`;
    });
    const tx = x(train.position);
    svg += `<rect x="${tx - 60}" y="44" width="60" height="12" rx="3" fill="${hostDoors === "open" ? "#fbbf24" : "#60a5fa"}"/>`;
    svg += `<text x="${tx - 30}" y="78" font-size="13" text-anchor="middle" fill="#e2e8f0">${where}</text>`;
    svg += "</svg>";
    this.track.innerHTML = svg;
    const st = train.station();
    const doors = hostDoors === "open" ? tr("open") : tr("closed");
    this.track.setAttribute("aria-label", st
      ? trf("The line, %1$d m: the train at %2$s, at %3$s; host doors %4$s", LINE.length, where, st.name, doors)
      : trf("The line, %1$d m: the train at %2$s, between stations; host doors %3$s", LINE.length, where, doors));
  }
}
