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
    const open = this.hostDoors === "open";
    $("#host-doors").textContent = open ? tr("open") : tr("closed");
    $("#host-doors-button").textContent = open ? tr("Close platform doors (M)") : tr("Open platform doors (N)");
    const st = this.train.station();
    $("#where").textContent = st ? trf("at %s", st.name) : tr("between stations");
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
    const svg = this.picture(this.t - 60000, tr("The last minute (0 s is now)"), tr("the desk cab's drive"), tr("the WebAssembly core"), true);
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
    const minutes = String(h.keep / 60000);
    $("#save-scenario").title = trf(
      "The drive since the plugin was loaded, for atshost run, with what the page saw over the last %s min as expectations", minutes);
    $("#history").textContent =
      h.dropped === 0
        ? trf("The page keeps the last %s min of a drive; the saved scenario and picture reach back to the load.", minutes)
        : trf("The page keeps the last %1$s min of a drive, from t = %2$s s: the saved picture starts there, the saved scenario replays the earlier calls and speeds unchecked and checks every frame from there.",
          minutes, (h.from / 1000).toFixed(3));
  }

  picture(from, title, scenario = SAVED_AS, plugin = "doorctl.so", live = false) {
    return this.M.ccall("cab_svg", "string", ["number", "string", "string", "string", "boolean"], [from, title, scenario, plugin, live]);
  }

  // Which part of the page the keyboard drives, said in the header while a
  // text field holds it.
  showKeysOwner() {
    const el = document.activeElement;
    const name = el?.labels?.[0]?.textContent || el?.getAttribute?.("aria-label") || el?.id || tr("a field");
    $("#keys-owner").textContent = isTextField(el) ? trf("⌨ typing in %s: Esc gives the keys back to the desk", name) : "";
    // The header may have grown by that line: the focused control stays clear of it.
    const header = $("header").getBoundingClientRect();
    document.documentElement.style.scrollPaddingTop = `${Math.ceil(header.height) + 8}px`;
    if (el && el !== document.body && getComputedStyle($("header")).position === "sticky" && el.getBoundingClientRect().top < header.bottom)
      el.scrollIntoView({ block: "nearest" });
  }

  // The button says what a click will do.
  showMute() {
    const a = this.audio;
    $("#mute").innerHTML = `${!a.context ? tr("Turn sound on") : a.muted ? tr("Unmute") : tr("Mute")}<span class="wide"> (U)</span>`;
  }

  showPause() {
    $("#pause").innerHTML = `${this.paused ? tr("Run") : tr("Pause")}<span class="wide"> (P)</span>`;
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
      const purpose = tr(k.purpose);
      const b = document.createElement("button");
      b.dataset.binding = k.name;
      if (code >= 0) {
        b.dataset.code = String(code);
        b.innerHTML = `${purpose} <kbd>${cap}</kbd>`;
        b.setAttribute("aria-keyshortcuts", cap);
        // Held down while pressed: a screen reader is told it is down.
        b.setAttribute("aria-pressed", "false");
        this.wireKeyButton(b, code);
      } else {
        b.textContent = trf("%s: no key", purpose);
        b.disabled = true;
      }
      box.append(b);
      if (code < 0) box.append(this.bindOffer(k.name));
      // The author's own text: shown as text, whatever it holds.
      const shown = escapeHtml(bound === "" ? '""' : bound);
      rows.push(
        `<tr data-binding="${k.name}"><td><kbd>${cap ?? "—"}</kbd></td><td translate="no">${k.name} = ${shown}</td><td>${purpose}` +
          (code < 0 ? ` <span class="off">${trf("(“%1$s” names no key: %2$s is off)", shown, purpose)}</span> <span class="offer"></span>` : "") +
          "</td></tr>",
      );
    }
    $("#legend-bindings").innerHTML = rows.join("");
    for (const span of document.querySelectorAll("#legend-bindings .offer"))
      span.append(this.bindOffer(span.closest("tr").dataset.binding));
    const names = this.vocabulary.keys.map((n) => trf("%1$s on %2$s", n, keyCap(this.keyboard[n]))).join(tr(", "));
    $("#key-names").textContent = trf("The plugin's %1$d keys: %2$s.", this.vocabulary.keys.length, names);
    $("#in-effect").textContent = trf(
      "In effect: %s", this.vocabulary.settings.filter((k) => k.isInt).map((k) => `${k.name} ${this.settings[k.name]}`).join(" · "));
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
    b.textContent = cap !== free ? trf("Bind %1$s to %2$s (the %3$s key)", binding, free, cap) : trf("Bind %1$s to %2$s", binding, free);
    b.title = trf("Sets %1$s=%2$s in doorctl.ini and reloads the plugin", binding, free);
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
        `<td><input type="number" step="10" data-i="${i}" data-f="at" value="${b.at}" aria-label="${trf("beacon %d: place in m", n)}"></td>` +
        `<td><select data-i="${i}" data-f="type" aria-label="${trf("beacon %d: type", n)}">${types.map((t) => `<option${t.type === b.type ? " selected" : ""}>${t.type}</option>`).join("")}</select></td>` +
        `<td><input type="number" data-i="${i}" data-f="value" value="${b.value}" aria-label="${trf("beacon %d: value", n)}"></td>`;
      body.append(tr);
    });
    body.onchange = (e) => {
      const el = e.target;
      const v = parseInt(el.value, 10);
      if (!Number.isNaN(v)) this.beacons[+el.dataset.i][el.dataset.f] = v;
      this.render();
    };
    $("#beacon-types").textContent = types.map((t) => `${t.type}: ${tr(t.meaning)}`).join(tr("; ")) + tr(".");
  }

  // Every word on the page again, in `language`, without a reload: the drive
  // goes on as it was.
  setLanguage(language) {
    useLanguage(language, this.M);
    this.panel = new Panel(document, this.slots);
    this.showBindings();
    this.showBeacons();
    this.showMute();
    this.showPause();
    this.editor.checkAll();
    if (this.reloaded) $("#reloaded").textContent = this.reloaded();
    this.render();
    this.showKeysOwner();
    if (this.M._cab_frame_count() > 0) this.drawTimeline();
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
