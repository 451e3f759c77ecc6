// Debian's Chromium for the tests, driven by Playwright's library (from
// web/package-lock.json, installed by `npm ci`): no browser download, a fresh
// profile each time, nothing that reaches out to the network, and the sandbox
// off only where Chromium refuses it (as root, where Playwright turns it off).
import fs from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

export function chromiumPath() {
  if (process.env.CAB_CHROMIUM) return process.env.CAB_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error("no chromium on PATH (Debian package chromium), nor in CAB_CHROMIUM");
}

export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    chromiumSandbox: process.getuid?.() !== 0,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      // Pictures of the page alone, with no scrollbar strip; a test makes no sound.
      "--hide-scrollbars",
      "--mute-audio",
    ],
  });
}

// axe-core's script, for a page to run on itself.
export const axeSource = fs.readFileSync(new URL("../node_modules/axe-core/axe.min.js", import.meta.url), "utf8");
