// The settings editor: the library's settings file and ./ATS.ini, with the
// lint's findings beside each, live as the author types. Each file is bytes,
// as it would lie on disk: what the author types is UTF-8; a file opened or
// dropped keeps its own bytes (a mark, UTF-16, NULs, lone CRs) until it is
// edited, and the lint and the plugin read those bytes.
"use strict";

// Text for the editor from a file's bytes, and what encoding was taken.
function shownText(bytes) {
  const [a, b] = [bytes[0], bytes[1]];
  if (a === 0xff && b === 0xfe) return { text: new TextDecoder("utf-16le").decode(bytes.subarray(2)), encoding: N_("UTF-16 LE with a mark") };
  if (a === 0xfe && b === 0xff) return { text: new TextDecoder("utf-16be").decode(bytes.subarray(2)), encoding: N_("UTF-16 BE with a mark") };
  // UTF-16 without a mark: a NUL in every other byte of the first few.
  const head = bytes.subarray(0, 64);
  let odd = 0;
  for (let i = 1; i < head.length; i += 2) if (head[i] === 0 && head[i - 1] !== 0) odd += 1;
  if (head.length >= 4 && odd * 2 >= head.length / 2) return { text: new TextDecoder("utf-16le").decode(bytes), encoding: N_("UTF-16 LE, no mark") };
  return { text: new TextDecoder("utf-8").decode(bytes), encoding: "UTF-8" };
}

// From this many lines up, a paste or an insertion of text goes in whole
// (its cost is linear, but it leaves the browser's undo out).
const BULK_LINES = 200;
const BULK_INPUTS = new Set(["insertText", "insertFromPaste", "insertFromDrop", "insertReplacementText"]);

function lineCount(text) {
  let n = 1;
  for (let i = text.indexOf("\n"); i >= 0 && n < BULK_LINES; i = text.indexOf("\n", i + 1)) n += 1;
  return n;
}

class SettingsEditor {
  constructor(root, lint) {
    this.lint = lint; // bytes -> [{severity, line, message}]
    this.files = [
      { name: "doorctl.ini", id: "plugin" },
      { name: "ATS.ini", id: "ats" },
    ];
    for (const f of this.files) {
      f.area = root.querySelector(`#ini-${f.id}`);
      f.out = root.querySelector(`#lint-${f.id}`);
      f.note = root.querySelector(`#bytes-${f.id}`);
      f.bytes = null; // a file's own bytes while unedited; null: the text's UTF-8
      let timer = 0;
      f.area.addEventListener("input", () => {
        f.bytes = null;
        f.note.textContent = "";
        clearTimeout(timer);
        timer = setTimeout(() => this.check(f), 120);
      });
      const open = root.querySelector(`#open-${f.id}`);
      open.addEventListener("change", async () => {
        const file = open.files[0];
        if (file) this.setBytes(f, new Uint8Array(await file.arrayBuffer()), () => file.name);
        open.value = "";
      });
      // Many lines go in at once. The browser's own insertion of typed text
      // (an input method's, a test's) edits a textarea a line at a time, each
      // with a layout, so its cost grows with the square of the lines: 10,000
      // lines held the page for minutes. Fewer keep the browser's insertion
      // and its undo.
      const bulk = (e, text) => {
        if (typeof text !== "string" || lineCount(text) < BULK_LINES) return;
        e.preventDefault();
        const a = f.area;
        a.setRangeText(text.replace(/\r\n?/g, "\n"), a.selectionStart, a.selectionEnd, "end");
        a.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: e.inputType ?? "insertFromPaste" }));
      };
      f.area.addEventListener("paste", (e) => bulk(e, e.clipboardData?.getData("text/plain")));
      f.area.addEventListener("beforeinput", (e) => {
        if (BULK_INPUTS.has(e.inputType)) bulk(e, e.data ?? e.dataTransfer?.getData("text/plain"));
      });
      f.area.addEventListener("dragover", (e) => e.preventDefault());
      f.area.addEventListener("drop", async (e) => {
        const file = e.dataTransfer?.files?.[0];
        if (!file) return;
        e.preventDefault();
        this.setBytes(f, new Uint8Array(await file.arrayBuffer()), () => file.name);
      });
    }
  }

  fileBytes(f) {
    return f.bytes ?? new TextEncoder().encode(f.area.value);
  }

  check(f) {
    f.out.textContent = "";
    const bytes = this.fileBytes(f);
    if (bytes.length === 0) {
      const li = document.createElement("li");
      li.className = "none";
      li.textContent = f.name === "doorctl.ini" ? tr("no file: the plugin writes one at load") : tr("no file");
      f.out.append(li);
      return;
    }
    const findings = this.lint(bytes);
    if (findings.length === 0) {
      const li = document.createElement("li");
      li.className = "clean";
      li.textContent = tr("lint: clean");
      f.out.append(li);
    }
    // One node for all of them: a file of thousands of bad lines is one
    // layout, not thousands.
    const lines = [];
    for (const x of findings) {
      const li = document.createElement("li");
      li.className = x.severity;
      const severity = trc("severity", x.severity);
      li.textContent = x.line > 0 ? trf("line %1$d: %2$s: %3$s", x.line, severity, x.message) : trf("%1$s: %2$s", severity, x.message);
      lines.push(li);
    }
    f.out.append(...lines);
  }

  // The findings and the notes again, in the language in use now.
  checkAll() {
    for (const f of this.files) {
      this.check(f);
      this.showNote(f);
    }
  }

  // What the load step will find: no bytes is no file at all.
  bytes() {
    return { plugin: this.fileBytes(this.files[0]), ats: this.fileBytes(this.files[1]) };
  }

  // A file's own bytes, kept as they are; the editor shows them as text.
  // `from`: where they came from, in words (a function of the language).
  setBytes(f, bytes, from) {
    const { text, encoding } = shownText(bytes);
    f.area.value = text;
    f.bytes = bytes;
    f.from = { from, encoding };
    this.showNote(f);
    this.check(f);
  }

  showNote(f) {
    if (f.bytes === null) return;
    const { from, encoding } = f.from;
    f.note.textContent = trf("%1$s: %2$d bytes, read as %3$s; the lint and the plugin get them as they are until you edit the text (then UTF-8)", from(), f.bytes.length, tr(encoding));
  }

  setPluginBytes(bytes, from) {
    this.setBytes(this.files[0], bytes, from);
  }
}
