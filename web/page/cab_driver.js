// The desk cab: the driver's input. The handles, the plugin's keys from the
// keyboard and the door-key buttons, the desk's own keys (platform doors,
// sound, pause), and the page's controls wired to them.
"use strict";

const MAX_POWER = 4;
const MAX_BRAKE = 8;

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

class Cab extends CabView {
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
    this.call(down ? "KeyDown" : "KeyUp", code);
    this.pressedKeyButton(code, down);
    this.render();
  }

  pressedKeyButton(code, down) {
    for (const b of document.querySelectorAll("#door-keys button[data-code]"))
      if (+b.dataset.code === code) {
        b.classList.toggle("down", down);
        b.setAttribute("aria-pressed", String(down));
      }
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

  togglePause() {
    this.paused = !this.paused;
    this.audio.setPaused(this.paused);
    this.showPause();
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

  wire() {
    addEventListener("keydown", (e) => this.onKey(e, true));
    addEventListener("keyup", (e) => this.onKey(e, false));
    addEventListener("pointerdown", (e) => {
      // The sound button makes the audio itself, as its label says.
      if (e.target.closest?.("#mute")) return;
      if (this.audio.wake()) this.showMute();
    });
    addEventListener("focusin", () => this.showKeysOwner());
    // What scrolls into view scrolls clear of the header, as tall as it is now.
    const header = $("header");
    new ResizeObserver(() => {
      document.documentElement.style.scrollPaddingTop = `${Math.ceil(header.getBoundingClientRect().height) + 8}px`;
    }).observe(header);
    // The track is drawn for the width it has, whenever that changes; asking
    // for it at each draw would force the page's first layout ahead of the
    // first frame.
    new ResizeObserver(([entry]) => {
      this.trackWidth = entry.contentRect.width;
      this.render();
    }).observe($("#track"));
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
    for (const b of document.querySelectorAll("#language button")) b.addEventListener("click", () => this.setLanguage(b.dataset.language));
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
