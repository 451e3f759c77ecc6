// The desk cab: the view. The lamps, handles, track and door state on
// screen, the live timeline and the saved picture, the bindings and beacons
// tables, and the labels of the desk's own buttons.
"use strict";

// Text as HTML shows it, for the few views built as markup.
function escapeHtml(text) {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

class CabView extends CabHost {
  render() {
    if (!this.M) return;
    const panel = this.M.HEAP32.subarray(this.panelAt, this.panelAt + this.vocabulary.arraySize);
    this.panel.showLamps(panel);
    this.panel.showHandles(this.asked, this.given, this.train.speed);
    this.panel.showTrack(this.train, this.beacons, this.hostDoors, this.trackWidth);
    const d = this.doors();
    this.panel.showState({
      ...d,
      left: d.closing ? d.deadline - this.t : 0,
      hostOpen: this.hostDoors === "open",
      rolling: this.train.speed !== 0,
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
    this.showHistory();
    this.redraws.push(performance.now() - start);
    if (this.redraws.length > 200) this.redraws.shift();
  }

  // How far back the drawn and saved drive reaches.
  showHistory() {
    const h = this.history();
    const keep = `${h.keep / 60000} min`;
    $("#save-scenario").title =
      `The drive since the plugin was loaded, for atshost run, with what the page saw over the last ${keep} as expectations`;
    $("#history").textContent =
      h.dropped === 0
        ? `The page keeps the last ${keep} of a drive; the saved scenario and picture reach back to the load.`
        : `The page keeps the last ${keep} of a drive, from t = ${(h.from / 1000).toFixed(3)} s: the saved picture starts there, ` +
          "the saved scenario replays the earlier calls and speeds unchecked and checks every frame from there.";
  }

  picture(from, title, scenario = SAVED_AS, plugin = "doorctl.so", live = false) {
    return this.M.ccall("cab_svg", "string", ["number", "string", "string", "string", "boolean"], [from, title, scenario, plugin, live]);
  }

  // Which part of the page the keyboard drives, said in the header while a
  // text field holds it.
  showKeysOwner() {
    const el = document.activeElement;
    const name = el?.labels?.[0]?.textContent || el?.getAttribute?.("aria-label") || el?.id || "a field";
    $("#keys-owner").textContent = isTextField(el) ? `⌨ typing in ${name}: Esc gives the keys back to the desk` : "";
    // The header may have grown by that line: the focused control stays clear of it.
    const header = $("header").getBoundingClientRect();
    document.documentElement.style.scrollPaddingTop = `${Math.ceil(header.height) + 8}px`;
    if (el && el !== document.body && getComputedStyle($("header")).position === "sticky" && el.getBoundingClientRect().top < header.bottom)
      el.scrollIntoView({ block: "nearest" });
  }

  // The button says what a click will do.
  showMute() {
    const a = this.audio;
    $("#mute").innerHTML = `${!a.context ? "Turn sound on" : a.muted ? "Unmute" : "Mute"}<span class="wide"> (U)</span>`;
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
        // Held down while pressed: a screen reader is told it is down.
        b.setAttribute("aria-pressed", "false");
        this.wireKeyButton(b, code);
      } else {
        b.textContent = `${k.purpose}: no key`;
        b.disabled = true;
      }
      box.append(b);
      if (code < 0) box.append(this.bindOffer(k.name));
      // The author's own text: shown as text, whatever it holds.
      const shown = escapeHtml(bound === "" ? '""' : bound);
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
}
