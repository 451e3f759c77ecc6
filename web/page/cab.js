// The desk cab: the page's host. It loads the plugin (the WebAssembly build
// of the real core) with the editor's settings files, runs a frame every
// 16 ms of the page's clock, hands over the driver's keys and handles, the
// host's door reports and the beacons passed, and shows and plays what the
// plugin writes into its panel and sound slots. Key names, settings keys,
// slots, sound commands and beacon types are the core's (cab_vocabulary_json).
"use strict";

const WHOLE_DRIVE = -2147483648; // a picture from before the first frame
const TITLE = "Driven in the desk cab";
const SAVED_AS = "cab-drive.scn"; // the saved picture is atshost's of this file
const MAX_POWER = 4;
const MAX_BRAKE = 8;
const TIMELINE_EVERY = 500; // ms between redraws of the live timeline

const $ = (sel) => document.querySelector(sel);

// The WebAssembly the page carries (CAB_WASM_GZ), unpacked and compiled once;
// every load of the plugin instantiates it afresh.
let compiling = null;
function compiledModule() {
  if (!compiling) {
    const gz = Uint8Array.from(atob(CAB_WASM_GZ), (c) => c.charCodeAt(0));
    const stream = new Blob([gz]).stream().pipeThrough(new DecompressionStream("gzip"));
    compiling = new Response(stream).arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  }
  return compiling;
}

async function instantiate(files, plugin, ats) {
  const compiled = await compiledModule();
  return createDoorctl({
    // The binary travels inside the page; nothing is fetched.
    instantiateWasm: (imports, done) => {
      WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled));
      return {};
    },
    preRun: [
      (m) => {
        if (!files) return;
        m.FS.mkdir(files.folder);
        m.FS.chdir(files.folder);
        if (plugin !== "") m.FS.writeFile(files.plugin, plugin);
        if (ats !== "") m.FS.writeFile(files.ats, ats);
      },
    ],
    print: (s) => console.log(s),
    printErr: (s) => console.warn(s),
  });
}

// The host's sixteen plugin keys on the keyboard: the one-letter names on
// their letters, the two-character ones on the digits from 1, in order.
function keyboardFor(names) {
  let digit = 0;
  return Object.fromEntries(names.map((n) => [n, n.length === 1 ? `Key${n}` : `Digit${++digit}`]));
}
const keyCap = (code) => code.replace(/^Key|^Digit/, "");

function isTextField(el) {
  if (!el || !el.closest) return false;
  if (el.closest("textarea, select")) return true;
  const input = el.closest("input");
  return !!input && !["checkbox", "radio", "button", "submit", "reset"].includes(input.type);
}

class Cab {
  constructor(vocabulary) {
    this.vocabulary = vocabulary;
    this.params = new URLSearchParams(location.search);
    this.paused = this.params.has("paused");
    this.audio = new CabAudio(vocabulary);
    this.keyboard = keyboardFor(vocabulary.keys);
    this.bindings = vocabulary.settings.filter((k) => !k.isInt);
    this.soundSlots = vocabulary.sound.map((s) => s.slot);
    this.slot = Object.fromEntries(vocabulary.panel.map((s) => [s.alias, s.slot]));
    this.frameMs = vocabulary.step; // ms per frame
    this.train = new Train(this.frameMs);
    this.beacons = defaultBeacons(vocabulary.beacons);
    this.asked = { power: 0, brake: 4, reverser: 1 };
    this.given = { brake: 0, power: 0, reverser: 0, constantSpeed: 0 };
    this.hostDoors = "closed";
    this.autoDoors = true;
    this.dwell = 12000; // ms the host keeps its doors open at a station
    this.releasedFor = 0;
    this.served = false; // the host has opened its doors at this stop
    this.hostOpenedAt = 0;
    this.keysDown = new Set(); // plugin key codes held
    this.closingSince = null; // the frame time a closing began
    this.reopenHeld = false;
    this.t = 0;
    this.M = null;
    this.framesSinceLoad = 0;
    this.lastPicture = -Infinity;
    this.firstFrameAt = null;
    this.redraws = []; // ms each live timeline redraw took
    this.editor = new SettingsEditor(document, (text) => this.lint(text));
  }

  // --- the module ---------------------------------------------------------

  // Unload and load again: a fresh module is a fresh process for the core,
  // with the editor's files in its file system before the load step runs.
  async load() {
    this.audio.silence();
    for (const code of this.keysDown) this.pressedKeyButton(code, false);
    this.keysDown.clear();
    this.reopenHeld = false;
    const { plugin, ats } = this.editor.texts();
    const files = this.vocabulary.files;
    const M = await instantiate(files, plugin, ats);
    this.M = M;
    this.panelAt = M._cab_panel() >> 2;
    this.soundAt = M._cab_sound() >> 2;
    this.handlesAt = M._cab_handles() >> 2;
    M._cab_load();
    // The file the plugin writes when it finds none, shown as it wrote it.
    if (plugin === "" && M.FS.analyzePath(files.plugin).exists)
      this.editor.setPluginText(M.FS.readFile(files.plugin, { encoding: "utf8" }));
    this.settings = JSON.parse(M.UTF8ToString(M._cab_settings_json()));
    this.reopenCode = this.keyCode(this.settings.ReOpen);
    this.t = 0;
    this.framesSinceLoad = 0;
    this.closingSince = null;
    this.lastPicture = -Infinity;
    // What the host tells a freshly started plugin: its doors, the handles.
    this.call(this.hostDoors === "open" ? "DoorOpen" : "DoorClose");
    this.call("SetReverser", this.asked.reverser);
    this.call("SetBrake", this.asked.brake);
    this.call("SetPower", this.asked.power);
    this.panel = new Panel(document, this.vocabulary);
    this.showBindings();
    this.editor.checkAll();
    this.render();
    $("#timeline-picture").hidden = true;
  }

  call(name, a = 0, b = 0) {
    if (!this.M.ccall("cab_call", "boolean", ["string", "number", "number"], [name, a, b]))
      throw new Error(`no host call ${name}`);
  }

  lint(text) {
    if (!this.M) return [];
    return JSON.parse(this.M.ccall("cab_lint_json", "string", ["string"], [text]));
  }

  keyCode(name) {
    return this.M.ccall("cab_key_code", "number", ["string"], [name]);
  }

  // --- frames ---------------------------------------------------------------

  frame() {
    const M = this.M;
    this.t += this.frameMs;
    M._cab_frame(this.train.speed, this.t);
    this.framesSinceLoad += 1;
    const h = M.HEAP32.subarray(this.handlesAt, this.handlesAt + 4);
    this.given = { brake: h[0], power: h[1], reverser: h[2], constantSpeed: h[3] };
    // The first frame after a load sounds nothing: its cues tell of no
    // event (a freshly loaded plugin finds its doors "not shut" and shuts
    // them), and the cue slots have held nothing yet.
    if (this.framesSinceLoad > 1) {
      const sound = M.HEAP32;
      for (const slot of this.soundSlots) this.audio.apply(slot, sound[this.soundAt + slot]);
    }
    this.followDoors();
    const [from, to] = this.train.advance(this.given);
    for (const b of beaconsPassed(this.beacons, from, to)) this.call("SetBeaconData", b.type, b.value);
    if (this.autoDoors) this.hostDoorsByStation();
    if (this.firstFrameAt === null) this.firstFrameAt = performance.now();
  }

  lamp(alias) {
    return this.M.HEAP32[this.panelAt + this.slot[alias]] !== 0;
  }

  // The doors as the desk reads them from its lamps and its keys: a side
  // released with both release switches off is closing, unless a re-open
  // holds it (the re-open key went down during a closing and is still down);
  // a closing begins in the first such frame.
  doors() {
    const side = this.lamp("left-released") ? "left" : this.lamp("right-released") ? "right" : null;
    const switches = this.lamp("left-switch") || this.lamp("right-switch");
    const reopenHeld = !!side && !switches && this.reopenHeld;
    return { side, closing: !!side && !switches && !reopenHeld, reopenHeld };
  }

  followDoors() {
    const d = this.doors();
    if (!d.closing) this.closingSince = null;
    else if (this.closingSince === null) this.closingSince = this.t;
  }

  // The host opens its doors a second after the plugin releases a side at a
  // platform, and closes them after its dwell: once per stop, so a side still
  // released after the dwell does not open them again before the train moves.
  hostDoorsByStation() {
    const released = this.lamp("left-released") || this.lamp("right-released");
    const atPlatform = this.train.standing() && this.train.station() !== null;
    if (!this.train.standing()) this.served = false;
    this.releasedFor = released && atPlatform && !this.served ? this.releasedFor + this.frameMs : 0;
    if (this.hostDoors === "closed" && this.releasedFor >= 1000) {
      this.setHostDoors("open");
      this.served = true;
    } else if (this.hostDoors === "open" && this.served && this.t - this.hostOpenedAt >= this.dwell) {
      this.setHostDoors("closed");
    }
  }

  setHostDoors(state) {
    if (state === this.hostDoors) return;
    this.hostDoors = state;
    this.call(state === "open" ? "DoorOpen" : "DoorClose");
    if (state === "open") this.hostOpenedAt = this.t;
    this.releasedFor = 0;
    this.render();
  }

  step(n) {
    for (let i = 0; i < n; ++i) this.frame();
    this.render();
    if (performance.now() - this.lastPicture > TIMELINE_EVERY) this.drawTimeline();
  }

  run() {
    let last = performance.now();
    let owed = 0;
    const tick = (now) => {
      owed += Math.min(250, now - last);
      last = now;
      if (!this.paused && this.M) {
        let n = 0;
        for (; owed >= this.frameMs && n < 16; owed -= this.frameMs, ++n) this.frame();
        if (n > 0) this.render();
        if (now - this.lastPicture > TIMELINE_EVERY) this.drawTimeline();
      } else {
        owed = 0;
      }
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }

  render() {
    if (!this.M) return;
    const panel = this.M.HEAP32.subarray(this.panelAt, this.panelAt + this.vocabulary.arraySize);
    this.panel.showLamps(panel);
    this.panel.showHandles(this.asked, this.given, this.train.speed);
    this.panel.showTrack(this.train, this.beacons, this.hostDoors);
    const d = this.doors();
    this.panel.showState({
      ...d,
      shut: this.lamp("doors-shut"),
      left: this.closingSince === null ? 0 : this.closingSince + this.settings.closetime - this.t,
      interlock: this.asked.power > this.given.power,
      asked: this.asked.power,
      given: this.given.power,
      hostOpen: this.hostDoors === "open",
      moving: this.lamp("moving"),
    });
    $("#clock").textContent = `${(this.t / 1000).toFixed(3)} s`;
    $("#host-doors").textContent = this.hostDoors;
    $("#host-doors-button").textContent = this.hostDoors === "open" ? "Close platform doors (M)" : "Open platform doors (N)";
    const st = this.train.station();
    $("#where").textContent = st ? `at ${st.name}` : "between stations";
    for (const [id, v] of [["#rev-r", -1], ["#rev-n", 0], ["#rev-f", 1]])
      $(id).setAttribute("aria-pressed", String(this.asked.reverser === v));
  }

  // The live timeline: the last minute, its times counting back from now.
  // An image of the SVG rather than its elements in the page: the browser
  // draws it without styling and laying out each element, which a redraw
  // twice a second would otherwise cost.
  drawTimeline() {
    const start = performance.now();
    this.lastPicture = start;
    if (this.M._cab_frame_count() === 0) return;
    const svg = this.picture(this.t - 60000, "The last minute (0 s is now)", "the desk cab's drive", "the WebAssembly core", true);
    const img = $("#timeline-picture");
    img.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
    img.hidden = false;
    this.redraws.push(performance.now() - start);
    if (this.redraws.length > 200) this.redraws.shift();
  }

  picture(from, title, scenario = SAVED_AS, plugin = "doorctl.so", live = false) {
    return this.M.ccall("cab_svg", "string", ["number", "string", "string", "string", "boolean"], [from, title, scenario, plugin, live]);
  }

  scenario() {
    return this.M.ccall("cab_scenario", "string", ["string"], [TITLE]);
  }

  // --- the driver -------------------------------------------------------------

  setHandle(which, value) {
    const limits = { power: [0, MAX_POWER], brake: [0, MAX_BRAKE], reverser: [-1, 1] };
    const [lo, hi] = limits[which];
    const v = Math.max(lo, Math.min(hi, value));
    if (v === this.asked[which]) return;
    this.asked[which] = v;
    this.call({ power: "SetPower", brake: "SetBrake", reverser: "SetReverser" }[which], v);
    this.render();
  }

  // One handle from full brake through neutral to full power.
  master(delta) {
    if (delta > 0) {
      if (this.asked.brake > 0) this.setHandle("brake", this.asked.brake - 1);
      else this.setHandle("power", this.asked.power + 1);
    } else if (this.asked.power > 0) {
      this.setHandle("power", this.asked.power - 1);
    } else {
      this.setHandle("brake", this.asked.brake + 1);
    }
  }

  emergency() {
    this.setHandle("power", 0);
    this.setHandle("brake", MAX_BRAKE);
  }

  // A plugin key goes down or up, from the keyboard or a door-key button.
  pluginKey(code, down) {
    if (code < 0 || down === this.keysDown.has(code)) return;
    if (down) this.keysDown.add(code);
    else this.keysDown.delete(code);
    if (code === this.reopenCode) this.reopenHeld = down && this.closingSince !== null;
    this.call(down ? "KeyDown" : "KeyUp", code);
    this.pressedKeyButton(code, down);
    this.render();
  }

  pressedKeyButton(code, down) {
    for (const b of document.querySelectorAll("#door-keys button[data-code]"))
      if (+b.dataset.code === code) b.classList.toggle("down", down);
  }

  onKey(e, down) {
    // The sound button makes the audio itself, as its label says.
    const woke = e.target.closest?.("#mute") ? false : this.audio.wake();
    if (woke) this.showMute();
    if (isTextField(e.target)) {
      if (down && e.code === "Escape") this.focusDesk();
      return;
    }
    // A focused control's own keys: Space and Enter press it.
    if ((e.code === "Space" || e.code === "Enter") && e.target.closest?.("button, input, a, summary")) return;
    const plugin = Object.keys(this.keyboard).find((name) => this.keyboard[name] === e.code);
    if (plugin) {
      e.preventDefault();
      if (!e.repeat) this.pluginKey(this.keyCode(plugin), down);
      return;
    }
    if (!down) return;
    const actions = {
      ArrowUp: () => this.master(+1),
      ArrowDown: () => this.master(-1),
      KeyQ: () => this.setHandle("power", this.asked.power + 1),
      KeyA: () => this.setHandle("power", this.asked.power - 1),
      KeyW: () => this.setHandle("brake", this.asked.brake + 1),
      KeyX: () => this.setHandle("brake", this.asked.brake - 1),
      Space: () => this.emergency(),
      ArrowRight: () => this.setHandle("reverser", this.asked.reverser + 1),
      ArrowLeft: () => this.setHandle("reverser", this.asked.reverser - 1),
      KeyN: () => this.setHostDoors("open"),
      KeyM: () => this.setHostDoors("closed"),
      // The key that woke the audio has turned the sound on already.
      KeyU: () => woke || this.toggleMute(),
      KeyP: () => this.togglePause(),
    };
    const act = actions[e.code];
    if (act) {
      e.preventDefault();
      if (!e.repeat || e.code.startsWith("Arrow")) act();
    }
  }

  // Which part of the page the keyboard drives, said in the header while a
  // text field holds it.
  showKeysOwner() {
    const el = document.activeElement;
    const name = el?.labels?.[0]?.textContent || el?.getAttribute?.("aria-label") || el?.id || "a field";
    $("#keys-owner").textContent = isTextField(el) ? `⌨ typing in ${name}: Esc gives the keys back to the desk` : "";
  }

  focusDesk() {
    $("#cab").focus({ preventScroll: true });
  }

  toggleMute() {
    if (!this.audio.context) {
      // Before the first gesture there is no audio at all: this click makes it.
      this.audio.wake();
      this.audio.setMuted(false);
    } else {
      this.audio.setMuted(!this.audio.muted);
    }
    this.showMute();
  }

  // The button says what a click will do.
  showMute() {
    const a = this.audio;
    $("#mute").innerHTML = `${!a.context ? "Turn sound on" : a.muted ? "Unmute" : "Mute"}<span class="wide"> (U)</span>`;
  }

  togglePause() {
    this.paused = !this.paused;
    this.audio.setPaused(this.paused);
    this.showPause();
  }

  showPause() {
    $("#pause").innerHTML = `${this.paused ? "Run" : "Pause"}<span class="wide"> (P)</span>`;
  }

  // The door keys as buttons, each with the key it is bound to now, and the
  // legend's rows; a binding that names no key offers to bind one.
  showBindings() {
    const box = $("#door-keys");
    box.textContent = "";
    const rows = [];
    for (const k of this.bindings) {
      const bound = this.settings[k.name];
      const code = this.keyCode(bound);
      const cap = code >= 0 ? keyCap(this.keyboard[bound]) : null;
      const b = document.createElement("button");
      b.dataset.binding = k.name;
      if (code >= 0) {
        b.dataset.code = String(code);
        b.innerHTML = `${k.purpose} <kbd>${cap}</kbd>`;
        b.setAttribute("aria-keyshortcuts", cap);
        this.wireKeyButton(b, code);
      } else {
        b.textContent = `${k.purpose}: no key`;
        b.disabled = true;
      }
      box.append(b);
      if (code < 0) box.append(this.bindOffer(k.name));
      const shown = bound === "" ? '""' : bound;
      rows.push(
        `<tr data-binding="${k.name}"><td><kbd>${cap ?? "—"}</kbd></td><td>${k.name} = ${shown}</td><td>${k.purpose}` +
          (code < 0 ? ` <span class="off">(“${shown}” names no key: ${k.purpose} is off)</span> <span class="offer"></span>` : "") +
          "</td></tr>",
      );
    }
    $("#legend-bindings").innerHTML = rows.join("");
    for (const span of document.querySelectorAll("#legend-bindings .offer"))
      span.append(this.bindOffer(span.closest("tr").dataset.binding));
    const names = this.vocabulary.keys.map((n) => `${n} on ${keyCap(this.keyboard[n])}`).join(", ");
    $("#key-names").textContent = `The plugin's ${this.vocabulary.keys.length} keys: ${names}.`;
    $("#in-effect").textContent =
      "In effect: " + this.vocabulary.settings.filter((k) => k.isInt).map((k) => `${k.name} ${this.settings[k.name]}`).join(" · ");
  }

  // The first of the plugin's keys no binding uses.
  freeKey() {
    const used = new Set(this.bindings.map((k) => this.settings[k.name]));
    return this.vocabulary.keys.find((n) => !used.has(n));
  }

  bindOffer(binding) {
    const free = this.freeKey();
    const b = document.createElement("button");
    b.className = "bind";
    b.dataset.bind = binding;
    const cap = keyCap(this.keyboard[free]);
    b.textContent = `Bind ${binding} to ${free}${cap !== free ? ` (the ${cap} key)` : ""}`;
    b.title = `Sets ${binding}=${free} in doorctl.ini and reloads the plugin`;
    b.addEventListener("click", () => this.bind(binding, free));
    return b;
  }

  // Sets the binding in the editor's doorctl.ini, as the plugin's writer
  // would, and reloads with it; the plugin's default stays as it is.
  async bind(binding, key) {
    const section = this.bindings.find((k) => k.name === binding).section;
    const text = this.M.ccall("cab_ini_set", "string", ["string", "string", "string", "string"],
      [this.editor.texts().plugin, section, binding, key]);
    this.editor.setPluginText(text);
    await this.reload(`${binding}=${key} set in doorctl.ini; the plugin was reloaded with it`);
  }

  async reload(note = "The plugin was reloaded with the files as edited") {
    await this.load();
    $("#reloaded").textContent = note;
    // Back to the desk, where the reload shows.
    $("#cab").scrollIntoView({ block: "start" });
    this.focusDesk();
  }

  // A door-key button holds its key down while pressed: by touch or mouse
  // while the pointer is down, by Space or Enter while the key is down.
  wireKeyButton(b, code) {
    b.addEventListener("pointerdown", (e) => {
      if (e.button !== 0) return;
      b.setPointerCapture?.(e.pointerId);
      this.audio.wake();
      this.pluginKey(code, true);
    });
    for (const end of ["pointerup", "pointercancel", "lostpointercapture"])
      b.addEventListener(end, () => this.pluginKey(code, false));
    let keyed = -Infinity;
    b.addEventListener("keydown", (e) => {
      if (e.code !== "Space" && e.code !== "Enter") return;
      e.preventDefault();
      keyed = performance.now();
      if (!e.repeat) this.pluginKey(code, true);
    });
    b.addEventListener("keyup", (e) => {
      if (e.code !== "Space" && e.code !== "Enter") return;
      e.preventDefault();
      this.pluginKey(code, false);
    });
    b.addEventListener("blur", () => this.pluginKey(code, false));
    // A click that came with neither (a screen reader's): a press.
    b.addEventListener("click", (e) => {
      if (e.detail !== 0 || this.keysDown.has(code) || performance.now() - keyed < 1000) return;
      this.pluginKey(code, true);
      this.pluginKey(code, false);
    });
  }

  showBeacons() {
    const body = $("#beacons");
    body.textContent = "";
    const types = this.vocabulary.beacons;
    this.beacons.forEach((b, i) => {
      const tr = document.createElement("tr");
      const n = i + 1;
      tr.innerHTML =
        `<td><input type="number" step="10" data-i="${i}" data-f="at" value="${b.at}" aria-label="beacon ${n}: place in m"></td>` +
        `<td><select data-i="${i}" data-f="type" aria-label="beacon ${n}: type">${types.map((t) => `<option${t.type === b.type ? " selected" : ""}>${t.type}</option>`).join("")}</select></td>` +
        `<td><input type="number" data-i="${i}" data-f="value" value="${b.value}" aria-label="beacon ${n}: value"></td>`;
      body.append(tr);
    });
    body.onchange = (e) => {
      const el = e.target;
      const v = parseInt(el.value, 10);
      if (!Number.isNaN(v)) this.beacons[+el.dataset.i][el.dataset.f] = v;
      this.render();
    };
    $("#beacon-types").textContent = types.map((t) => `${t.type}: ${t.meaning}`).join("; ") + ".";
  }

  save(name, type, text) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([text], { type }));
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
  }

  wire() {
    addEventListener("keydown", (e) => this.onKey(e, true));
    addEventListener("keyup", (e) => this.onKey(e, false));
    addEventListener("pointerdown", (e) => {
      // The sound button makes the audio itself, as its label says.
      if (e.target.closest?.("#mute")) return;
      if (this.audio.wake()) this.showMute();
    });
    addEventListener("focusin", () => this.showKeysOwner());
    addEventListener("focusout", () => setTimeout(() => this.showKeysOwner()));
    const on = (id, f) => $(id).addEventListener("click", f);
    on("#power-up", () => this.setHandle("power", this.asked.power + 1));
    on("#power-down", () => this.setHandle("power", this.asked.power - 1));
    on("#brake-up", () => this.setHandle("brake", this.asked.brake + 1));
    on("#brake-down", () => this.setHandle("brake", this.asked.brake - 1));
    on("#rev-f", () => this.setHandle("reverser", 1));
    on("#rev-n", () => this.setHandle("reverser", 0));
    on("#rev-r", () => this.setHandle("reverser", -1));
    on("#emergency", () => this.emergency());
    on("#host-doors-button", () => this.setHostDoors(this.hostDoors === "open" ? "closed" : "open"));
    on("#mute", () => this.toggleMute());
    on("#pause", () => this.togglePause());
    on("#reload", () => this.reload());
    on("#save-scenario", () => this.save(SAVED_AS, "text/plain", this.scenario()));
    on("#save-picture", () => this.save("cab-drive.svg", "image/svg+xml", this.picture(WHOLE_DRIVE, TITLE)));
    $("#auto-doors").addEventListener("change", (e) => (this.autoDoors = e.target.checked));
    $("#dwell").addEventListener("change", (e) => {
      const v = parseFloat(e.target.value);
      if (v > 0) this.dwell = Math.round(v * 1000);
    });
    this.showBeacons();
    this.showPause();
    this.audio.setPaused(this.paused);
  }
}

// The vocabulary from a module of its own, once: it is the same in every load.
const ready = instantiate(null, "", "").then((M) => {
  const vocabulary = JSON.parse(M.UTF8ToString(M._cab_vocabulary_json()));
  const cab = new Cab(vocabulary);
  cab.wire();
  expose(cab);
  return cab.load().then(() => cab.run());
});

// For tests and the curious: the page's host, its frame log and its saves.
function expose(cab) {
  Object.assign(window.cab, {
    pause: () => {
      if (!cab.paused) cab.togglePause();
    },
    step: (n) => cab.step(n),
    reload: () => cab.reload(),
    log: (first = 0) => JSON.parse(cab.M.UTF8ToString(cab.M._cab_log_json(first))),
    lastFrame: () => JSON.parse(cab.M.UTF8ToString(cab.M._cab_log_json(cab.M._cab_frame_count() - 1)))[0],
    // What the lamps on screen show, slot by slot.
    lamps: () =>
      Object.fromEntries([...document.querySelectorAll("#lamps .lamp")].map((l) => [l.dataset.slot, l.classList.contains("lit")])),
    scenario: () => cab.scenario(),
    picture: () => cab.picture(WHOLE_DRIVE, TITLE),
    // Drawn, and shown once the browser has decoded it.
    drawTimeline: () => {
      cab.drawTimeline();
      const img = $("#timeline-picture");
      return img.hidden ? Promise.resolve() : img.decode().catch(() => {});
    },
    redraws: () => [...cab.redraws],
    state: () => ({
      t: cab.t,
      speed: cab.train.speed,
      position: cab.train.position,
      asked: { ...cab.asked },
      given: { ...cab.given },
      hostDoors: cab.hostDoors,
      station: cab.train.station()?.name ?? null,
      doors: cab.doors(),
      paused: cab.paused,
    }),
    firstFrameAt: () => cab.firstFrameAt,
    sounds: () => Object.fromEntries(cab.audio.asked),
    audio: () => cab.audio.state(),
    vocabulary: cab.vocabulary,
    host: cab,
  });
}
window.cab = { ready };
