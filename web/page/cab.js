// The desk cab: the page's host. It loads the plugin (the WebAssembly build
// of the real core) with the editor's settings files, runs a frame every
// 16 ms of the page's clock, hands over the driver's keys and handles, the
// host's door reports and the beacons passed, and shows and plays what the
// plugin writes into its panel and sound slots.
"use strict";

const STEP = 16; // ms per frame, as atshost steps by default
const WHOLE_DRIVE = -2147483648; // a picture from before the first frame
const TITLE = "Driven in the desk cab";

// The host's sixteen plugin keys on the keyboard: letters as named, and the
// two-character names on the digits.
const KEYBOARD = {
  S: "KeyS", A1: "Digit1", A2: "Digit2", B1: "Digit3", B2: "Digit4", C1: "Digit5", C2: "Digit6",
  D: "KeyD", E: "KeyE", F: "KeyF", G: "KeyG", H: "KeyH", I: "KeyI", J: "KeyJ", K: "KeyK", L: "KeyL",
};
const BINDINGS = [
  ["DoorL", "release the left side"],
  ["DoorR", "release the right side"],
  ["DoorC", "close"],
  ["DoorCar", "switch door-car mode"],
  ["ReOpen", "re-open a closing door"],
];
const MAX_POWER = 4;
const MAX_BRAKE = 8;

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

class Cab {
  constructor() {
    this.params = new URLSearchParams(location.search);
    this.paused = this.params.has("paused");
    this.audio = new CabAudio();
    this.train = new Train();
    this.beacons = defaultBeacons();
    this.asked = { power: 0, brake: 4, reverser: 1 };
    this.given = { brake: 0, power: 0, reverser: 0, constantSpeed: 0 };
    this.hostDoors = "closed";
    this.autoDoors = true;
    this.dwell = 12000; // ms the host keeps its doors open at a station
    this.releasedFor = 0;
    this.served = false; // the host has opened its doors at this stop
    this.hostOpenedAt = 0;
    this.t = 0;
    this.M = null;
    this.lastPicture = 0;
    this.firstFrameAt = null;
    this.editor = new SettingsEditor(document, (text) => this.lint(text));
  }

  // --- the module ---------------------------------------------------------

  // Unload and load again: a fresh module is a fresh process for the core,
  // with the editor's files in its file system before the load step runs.
  async load() {
    this.audio.silence();
    const { plugin, ats } = this.editor.texts();
    const compiled = await compiledModule();
    const M = await createDoorctl({
      // The binary travels inside the page; nothing is fetched.
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled));
        return {};
      },
      preRun: [
        (m) => {
          m.FS.mkdir("/plugin");
          m.FS.chdir("/plugin");
          if (plugin !== "") m.FS.writeFile("/plugin/doorctl.ini", plugin);
          if (ats !== "") m.FS.writeFile("/plugin/ATS.ini", ats);
        },
      ],
      print: (s) => console.log(s),
      printErr: (s) => console.warn(s),
    });
    this.M = M;
    this.panelAt = M._cab_panel() >> 2;
    this.soundAt = M._cab_sound() >> 2;
    this.handlesAt = M._cab_handles() >> 2;
    this.slots = JSON.parse(M.UTF8ToString(M._cab_slots_json()));
    M._cab_load();
    // The file the plugin writes when it finds none, shown as it wrote it.
    if (plugin === "" && M.FS.analyzePath("/plugin/doorctl.ini").exists)
      this.editor.setPluginText(M.FS.readFile("/plugin/doorctl.ini", { encoding: "utf8" }));
    this.settings = JSON.parse(M.UTF8ToString(M._cab_settings_json()));
    this.t = 0;
    // What the host tells a freshly started plugin: its doors, the handles.
    this.call(this.hostDoors === "open" ? "DoorOpen" : "DoorClose");
    this.call("SetReverser", this.asked.reverser);
    this.call("SetBrake", this.asked.brake);
    this.call("SetPower", this.asked.power);
    this.panel = new Panel(document, this.slots);
    this.showLegend();
    this.editor.checkAll();
    this.render();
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
    this.t += STEP;
    M._cab_frame(this.train.speed, this.t);
    const h = M.HEAP32.subarray(this.handlesAt, this.handlesAt + 4);
    this.given = { brake: h[0], power: h[1], reverser: h[2], constantSpeed: h[3] };
    const sound = M.HEAP32;
    for (const s of this.slots.sound) this.audio.apply(s.slot, sound[this.soundAt + s.slot]);
    const [from, to] = this.train.advance(this.given, STEP / 1000);
    for (const b of beaconsPassed(this.beacons, from, to)) this.call("SetBeaconData", b.type, b.value);
    if (this.autoDoors) this.hostDoorsByStation();
    if (this.firstFrameAt === null) this.firstFrameAt = performance.now();
  }

  // The host opens its doors a second after the plugin releases a side at a
  // platform, and closes them after its dwell: once per stop, so a side still
  // released after the dwell does not open them again before the train moves.
  hostDoorsByStation() {
    const p = this.M.HEAP32;
    const released = p[this.panelAt + 200] !== 0 || p[this.panelAt + 201] !== 0;
    const atPlatform = this.train.standing() && this.train.station() !== null;
    if (!this.train.standing()) this.served = false;
    this.releasedFor = released && atPlatform && !this.served ? this.releasedFor + STEP : 0;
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
  }

  step(n) {
    for (let i = 0; i < n; ++i) this.frame();
    this.render();
    if (performance.now() - this.lastPicture > 500) this.drawTimeline();
  }

  run() {
    let last = performance.now();
    let owed = 0;
    const tick = (now) => {
      owed += Math.min(250, now - last);
      last = now;
      if (!this.paused && this.M) {
        let n = 0;
        for (; owed >= STEP && n < 16; owed -= STEP, ++n) this.frame();
        if (n > 0) this.render();
        if (now - this.lastPicture > 500) this.drawTimeline();
      } else {
        owed = 0;
      }
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }

  render() {
    if (!this.M) return;
    const panel = this.M.HEAP32.subarray(this.panelAt, this.panelAt + 256);
    this.panel.showLamps(panel);
    this.panel.showHandles(this.asked, this.given, this.train.speed);
    this.panel.showTrack(this.train, this.beacons, this.hostDoors);
    $("#clock").textContent = `${(this.t / 1000).toFixed(3)} s`;
    $("#host-doors").textContent = this.hostDoors;
    $("#host-doors-button").textContent = this.hostDoors === "open" ? "Close platform doors (M)" : "Open platform doors (N)";
    const st = this.train.station();
    $("#where").textContent = st ? `at ${st.name}` : "between stations";
  }

  drawTimeline() {
    this.lastPicture = performance.now();
    $("#timeline").innerHTML = this.picture(this.t - 60000, "The last minute, up to now (0 s)", true);
  }

  picture(from, title, ago = false) {
    return this.M.ccall("cab_svg", "string", ["number", "string", "string", "boolean"], [from, title, "cab-drive.scn", ago]);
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

  onKey(e, down) {
    if (e.target.closest && e.target.closest("textarea, input, select")) return;
    this.audio.wake();
    const plugin = Object.keys(KEYBOARD).find((name) => KEYBOARD[name] === e.code);
    if (plugin) {
      e.preventDefault();
      if (!e.repeat) this.call(down ? "KeyDown" : "KeyUp", this.keyCode(plugin));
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
      Space: () => {
        this.setHandle("power", 0);
        this.setHandle("brake", MAX_BRAKE);
      },
      ArrowRight: () => this.setHandle("reverser", this.asked.reverser + 1),
      ArrowLeft: () => this.setHandle("reverser", this.asked.reverser - 1),
      KeyN: () => this.setHostDoors("open"),
      KeyM: () => this.setHostDoors("closed"),
      KeyU: () => this.toggleMute(),
      KeyP: () => this.togglePause(),
    };
    const act = actions[e.code];
    if (act) {
      e.preventDefault();
      if (!e.repeat || e.code.startsWith("Arrow")) act();
    }
  }

  toggleMute() {
    this.audio.setMuted(!this.audio.muted);
    $("#mute").textContent = this.audio.muted ? "Sound off (U)" : "Sound on (U)";
  }

  togglePause() {
    this.paused = !this.paused;
    $("#pause").textContent = this.paused ? "Run (P)" : "Pause (P)";
  }

  showLegend() {
    const rows = BINDINGS.map(([name, what]) => {
      const bound = this.settings[name];
      const code = this.keyCode(bound);
      const key = code >= 0 ? KEYBOARD[bound].replace(/^Key|^Digit/, "") : "—";
      return `<tr data-binding="${name}"><td><kbd>${key}</kbd></td><td>${name} = ${bound === "" ? '""' : bound}</td><td>${what}${code < 0 ? " (names no key: off)" : ""}</td></tr>`;
    });
    $("#legend-bindings").innerHTML = rows.join("");
    const s = this.settings;
    $("#in-effect").textContent =
      `closetime ${s.closetime} ms · doorlock ${s.doorlock} · DoorNum ${s.DoorNum} · DIR ${s.DIR}`;
  }

  showBeacons() {
    const body = $("#beacons");
    body.textContent = "";
    this.beacons.forEach((b, i) => {
      const tr = document.createElement("tr");
      tr.innerHTML =
        `<td><input type="number" step="10" data-i="${i}" data-f="at" value="${b.at}"></td>` +
        `<td><select data-i="${i}" data-f="type">${[86, 87, 88].map((t) => `<option${t === b.type ? " selected" : ""}>${t}</option>`).join("")}</select></td>` +
        `<td><input type="number" data-i="${i}" data-f="value" value="${b.value}"></td>`;
      body.append(tr);
    });
    body.onchange = (e) => {
      const el = e.target;
      const v = parseInt(el.value, 10);
      if (!Number.isNaN(v)) this.beacons[+el.dataset.i][el.dataset.f] = v;
      this.render();
    };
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
    addEventListener("pointerdown", () => this.audio.wake());
    // A clicked button keeps no focus, so Space and the arrows stay the driver's.
    addEventListener("click", (e) => e.target.closest?.("button")?.blur());
    const on = (id, f) => $(id).addEventListener("click", f);
    on("#power-up", () => this.setHandle("power", this.asked.power + 1));
    on("#power-down", () => this.setHandle("power", this.asked.power - 1));
    on("#brake-up", () => this.setHandle("brake", this.asked.brake + 1));
    on("#brake-down", () => this.setHandle("brake", this.asked.brake - 1));
    on("#rev-f", () => this.setHandle("reverser", 1));
    on("#rev-n", () => this.setHandle("reverser", 0));
    on("#rev-r", () => this.setHandle("reverser", -1));
    on("#host-doors-button", () => this.setHostDoors(this.hostDoors === "open" ? "closed" : "open"));
    on("#mute", () => this.toggleMute());
    on("#pause", () => this.togglePause());
    on("#reload", () => this.load());
    on("#save-scenario", () => this.save("cab-drive.scn", "text/plain", this.scenario()));
    on("#save-picture", () =>
      this.save("cab-drive.svg", "image/svg+xml", this.picture(WHOLE_DRIVE, TITLE)));
    $("#auto-doors").addEventListener("change", (e) => (this.autoDoors = e.target.checked));
    $("#dwell").addEventListener("change", (e) => {
      const v = parseFloat(e.target.value);
      if (v > 0) this.dwell = Math.round(v * 1000);
    });
    this.showBeacons();
    $("#pause").textContent = this.paused ? "Run (P)" : "Pause (P)";
  }
}

const cab = new Cab();
cab.wire();
// For tests and the curious: the page's host, its frame log and its saves.
window.cab = {
  ready: cab.load().then(() => cab.run()),
  pause: () => (cab.paused = true),
  step: (n) => cab.step(n),
  reload: () => cab.load(),
  log: (first = 0) => JSON.parse(cab.M.UTF8ToString(cab.M._cab_log_json(first))),
  lastFrame: () => JSON.parse(cab.M.UTF8ToString(cab.M._cab_log_json(cab.M._cab_frame_count() - 1)))[0],
  // What the lamps on screen show, slot by slot.
  lamps: () =>
    Object.fromEntries([...document.querySelectorAll("#lamps .lamp")].map((l) => [l.dataset.slot, l.classList.contains("lit")])),
  scenario: () => cab.scenario(),
  picture: () => cab.picture(WHOLE_DRIVE, TITLE),
  drawTimeline: () => cab.drawTimeline(),
  state: () => ({
    t: cab.t,
    speed: cab.train.speed,
    position: cab.train.position,
    asked: { ...cab.asked },
    given: { ...cab.given },
    hostDoors: cab.hostDoors,
    station: cab.train.station()?.name ?? null,
  }),
  firstFrameAt: () => cab.firstFrameAt,
  sounds: () => Object.fromEntries(cab.audio.asked),
  host: cab,
};
