// The settings editor: the library's settings file and ./ATS.ini as text,
// with the lint's findings beside each, live as the author types.
"use strict";

class SettingsEditor {
  constructor(root, lint) {
    this.lint = lint; // text -> [{severity, line, message}]
    this.files = [
      { name: "doorctl.ini", area: root.querySelector("#ini-plugin"), out: root.querySelector("#lint-plugin") },
      { name: "ATS.ini", area: root.querySelector("#ini-ats"), out: root.querySelector("#lint-ats") },
    ];
    for (const f of this.files) {
      let timer = 0;
      f.area.addEventListener("input", () => {
        clearTimeout(timer);
        timer = setTimeout(() => this.check(f), 120);
      });
    }
  }

  check(f) {
    f.out.textContent = "";
    if (f.area.value === "") {
      const li = document.createElement("li");
      li.className = "none";
      li.textContent =
        f.name === "doorctl.ini" ? "no file: the plugin writes one at load" : "no file";
      f.out.append(li);
      return;
    }
    const findings = this.lint(f.area.value);
    if (findings.length === 0) {
      const li = document.createElement("li");
      li.className = "clean";
      li.textContent = "lint: clean";
      f.out.append(li);
    }
    for (const x of findings) {
      const li = document.createElement("li");
      li.className = x.severity;
      li.textContent = `${x.line > 0 ? `line ${x.line}: ` : ""}${x.severity}: ${x.message}`;
      f.out.append(li);
    }
  }

  checkAll() {
    for (const f of this.files) this.check(f);
  }

  // What the load step will find: an empty text is no file at all.
  texts() {
    return { plugin: this.files[0].area.value, ats: this.files[1].area.value };
  }

  setPluginText(text) {
    this.files[0].area.value = text;
    this.check(this.files[0]);
  }
}
