// The desk cab's host: it loads the plugin (the WebAssembly build of the
// real core) with the editor's settings files, runs a frame every 16 ms of
// the page's clock, hands over the host's door reports and the beacons
// passed, and opens and closes the platform doors at a station by itself.
// The view (cab_view.js, CabView) builds on it, and the driver's input
// (cab_driver.js) on that: Cab, which cab.js starts. Key names, settings keys, slots,
// sound commands and beacon types are the core's (cab_vocabulary_json).
"use strict";

const WHOLE_DRIVE = -2147483648; // a picture from before the first frame
const TITLE = "Driven in the desk cab";
const SAVED_AS = "cab-drive.scn"; // the saved picture is atshost's of this file
const TIMELINE_EVERY = 500; // ms between redraws of the live timeline

const $ = (sel) => document.querySelector(sel);

// Bytes the page carries gzip-compressed and base64-encoded, unpacked.
function unpack(encoded) {
  // A plain loop: a callback per byte costs more than the rest of the start.
  const text = atob(encoded);
  const gz = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) gz[i] = text.charCodeAt(i);
  const stream = new Blob([gz]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Response(stream).arrayBuffer();
}

// The WebAssembly the page carries (CAB_WASM_GZ), unpacked and compiled
// once, and its loader (CAB_LOADER_GZ), which defines createDoorctl in the
// page's global scope; every load of the plugin instantiates it afresh.
let compiling = null;
function compiledModule() {
  if (!compiling) {
    const loader = unpack(CAB_LOADER_GZ).then((bytes) => (0, eval)(new TextDecoder().decode(bytes)));
    compiling = Promise.all([unpack(CAB_WASM_GZ).then((bytes) => WebAssembly.compile(bytes)), loader]).then(([compiled]) => compiled);
  }
  return compiling;
}

// `plugin` and `ats`: the settings files' bytes (Uint8Array), empty for none.
async function instantiate(files, plugin, ats) {
  const compiled = await compiledModule();
  const M = await createDoorctl({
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
        // The files' bytes as they would lie on disk; none is no file.
        if (plugin.length > 0) m.FS.writeFile(files.plugin, plugin);
        if (ats.length > 0) m.FS.writeFile(files.ats, ats);
      },
    ],
    print: (s) => console.log(s),
    printErr: (s) => console.warn(s),
  });
  // The lint speaks the page's language.
  M._cab_use_language(LANGUAGES[words.language]);
  return M;
}

// The vocabulary's panel and sound meanings, each with the slot a load
// writes it at (-1: nowhere) and its default slot as `home`.
function slotsInForce(vocabulary, at) {
  const place = (table, slots) => table.map((s, i) => ({ ...s, home: s.slot, slot: slots[i] }));
  return { panel: place(vocabulary.panel, at.panel), sound: place(vocabulary.sound, at.sound) };
}

class CabHost {
  constructor(vocabulary) {
    this.vocabulary = vocabulary;
    this.params = new URLSearchParams(location.search);
    this.paused = this.params.has("paused");
    this.audio = new CabAudio(vocabulary);
    this.keyboard = keyboardFor(vocabulary.keys);
    this.bindings = vocabulary.settings.filter((k) => !k.isInt);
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
    this.t = 0;
    this.M = null;
    this.framesSinceLoad = 0;
    this.lastPicture = -Infinity;
    this.firstFrameAt = null;
    this.redraws = []; // ms each live timeline redraw took
    this.trackWidth = null; // the line's width on screen, once laid out
    this.historyMs = null; // the module's own history length unless a test sets one
    this.editor = new SettingsEditor(document, (bytes) => this.lint(bytes));
  }

  // --- the module ---------------------------------------------------------

  // Unload and load again: a fresh module is a fresh process for the core,
  // with the editor's files in its file system before the load step runs.
  async load() {
    this.audio.silence();
    for (const code of this.keysDown) this.pressedKeyButton(code, false);
    this.keysDown.clear();
    const { plugin, ats } = this.editor.bytes();
    const files = this.vocabulary.files;
    const M = await instantiate(files, plugin, ats);
    this.M = M;
    if (this.historyMs !== null) M._cab_set_history(this.historyMs);
    this.panelAt = M._cab_panel() >> 2;
    this.soundAt = M._cab_sound() >> 2;
    this.handlesAt = M._cab_handles() >> 2;
    M._cab_load();
    // The file the plugin writes when it finds none, shown as it wrote it.
    if (plugin.length === 0 && M.FS.analyzePath(files.plugin).exists)
      this.editor.setPluginBytes(M.FS.readFile(files.plugin), () => tr("as the plugin wrote it"));
    this.settings = JSON.parse(M.UTF8ToString(M._cab_settings_json()));
    // The slots this load writes, as its settings file's [Panel] and [Sound] put them.
    this.slots = slotsInForce(this.vocabulary, JSON.parse(M.UTF8ToString(M._cab_slots_json())));
    this.soundSlots = this.slots.sound.filter((s) => s.slot >= 0).map((s) => s.slot);
    this.slot = Object.fromEntries(this.slots.panel.map((s) => [s.alias, s.slot]));
    this.audio.follow(this.slots.sound);
    this.t = 0;
    this.framesSinceLoad = 0;
    this.lastPicture = -Infinity;
    // What the host tells a freshly started plugin: its doors, the handles.
    this.call(this.hostDoors === "open" ? "DoorOpen" : "DoorClose");
    this.call("SetReverser", this.asked.reverser);
    this.call("SetBrake", this.asked.brake);
    this.call("SetPower", this.asked.power);
    this.panel = new Panel(document, this.slots);
    this.showBindings();
    this.editor.checkAll();
    this.render();
    $("#timeline-picture").hidden = true;
  }

  call(name, a = 0, b = 0) {
    if (!this.M.ccall("cab_call", "boolean", ["string", "number", "number"], [name, a, b]))
      throw new Error(`no host call ${name}`);
  }

  // Bytes into the module, for the call that follows to read with their length.
  handIn(bytes) {
    this.M.HEAPU8.set(bytes, this.M._cab_bytes(bytes.length));
    return bytes.length;
  }

  // The lint of a file's bytes, as atshost lint reads the file.
  lint(bytes) {
    if (!this.M) return [];
    return JSON.parse(this.M.UTF8ToString(this.M._cab_lint_json(this.handIn(bytes))));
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
    this.given = {};
    for (const h of this.vocabulary.handles) this.given[h.name] = M.HEAP32[this.handlesAt + h.word];
    // The first frame after a load sounds nothing: its cues tell of no
    // event (a freshly loaded plugin finds its doors "not shut" and shuts
    // them), and the cue slots have held nothing yet.
    if (this.framesSinceLoad > 1) {
      const sound = M.HEAP32;
      for (const slot of this.soundSlots) this.audio.apply(slot, sound[this.soundAt + slot]);
    }
    const [from, to] = this.train.advance(this.given);
    for (const b of beaconsPassed(this.beacons, from, to)) this.call("SetBeaconData", b.type, b.value);
    if (this.autoDoors) this.hostDoorsByStation();
    if (this.firstFrameAt === null) this.firstFrameAt = performance.now();
  }

  // The doors and traction as the core holds them after the latest call or
  // frame (cab_desk), whatever the panel shows: the lamps may be moved or
  // switched off by the settings file, the state is not.
  doors() {
    const at = this.M._cab_desk() >> 2;
    const w = Object.fromEntries(this.vocabulary.desk.map((name, i) => [name, this.M.HEAP32[at + i]]));
    return {
      side: w.side < 0 ? "left" : w.side > 0 ? "right" : null,
      closing: w.closing !== 0,
      deadline: w.deadline,
      reopenHeld: w.reopenHeld !== 0,
      interlock: w.interlock !== 0,
      moving: w.moving !== 0,
      shut: w.shut !== 0,
      notch: w.notch,
      given: w.given,
    };
  }

  // The host opens its doors a second after the plugin releases a side at a
  // platform, and closes them after its dwell: once per stop, so a side still
  // released after the dwell does not open them again before the train moves.
  hostDoorsByStation() {
    const released = this.doors().side !== null;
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
    // The first frame at once, not after the first paint: what the page
    // first shows is the plugin's first frame.
    if (!this.paused && this.M) {
      this.frame();
      this.render();
      owed = -this.frameMs;
    }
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

  // {keep, from, dropped}: how far back the record reaches.
  history() {
    return JSON.parse(this.M.UTF8ToString(this.M._cab_history_json()));
  }

  scenario() {
    return this.M.ccall("cab_scenario", "string", ["string"], [TITLE]);
  }

  // Sets the binding in the editor's doorctl.ini, as the plugin's writer
  // would, and reloads with it; the plugin's default stays as it is.
  async bind(binding, key) {
    const section = this.bindings.find((k) => k.name === binding).section;
    const M = this.M;
    const at = M.ccall("cab_ini_set", "number", ["number", "string", "string", "string"],
      [this.handIn(this.editor.bytes().plugin), section, binding, key]);
    this.editor.setPluginBytes(M.HEAPU8.slice(at, at + M._cab_handed_length()), () => trf("with %1$s=%2$s", binding, key));
    await this.reload(() => trf("%1$s=%2$s set in doorctl.ini; the plugin was reloaded with it", binding, key));
  }

  // `note`: what the page says of it, in the language in use when called.
  async reload(note = () => tr("The plugin was reloaded with the files as edited")) {
    await this.load();
    this.reloaded = note;
    $("#reloaded").textContent = note();
    // Back to the desk, where the reload shows.
    $("#cab").scrollIntoView({ block: "start" });
    this.focusDesk();
  }
}
