// Debian's Chromium for the tests, through playwright-core: no browser of its
// own is downloaded. A fresh profile each time, nothing that reaches out to
// the network, and the sandbox off only where Chromium refuses it (as root).
import fs from "node:fs";
import os from "node:os";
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

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "cab-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args,
    acceptDownloads: true,
    viewport: { width: 1400, height: 1000 },
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
