// The WebAssembly frame cost against the native build: the same driver, a
// million frames each, under Node and natively. The checksums must agree (the
// builds compute the same frames); the ratio is printed, with the goal.
//   node frame_cost.mjs WASM_DRIVER.js NATIVE_DRIVER [FRAMES]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const [wasm, native, frames = "1000000"] = process.argv.slice(2);
// Each in a folder of its own: the core looks for ./ATS.ini where it starts.
const run = (cmd, args) => {
  const cwd = fs.mkdtempSync(path.join(os.tmpdir(), "cab-frame-cost-"));
  try {
    const out = execFileSync(cmd, args, { cwd, encoding: "utf8" });
    const m = out.match(/frames (\d+) ns_per_frame ([\d.]+) checksum ([0-9a-f]+)/);
    if (!m) throw new Error(`unexpected output: ${out}`);
    return { ns: parseFloat(m[2]), checksum: m[3] };
  } finally {
    fs.rmSync(cwd, { recursive: true, force: true });
  }
};
const n = run(path.resolve(native), [frames]);
const w = run(process.execPath, [path.resolve(wasm), frames]);
const ratio = w.ns / n.ns;
console.log(`native ${n.ns} ns/frame, WebAssembly under Node ${w.ns} ns/frame: ratio ${ratio.toFixed(2)} (goal: at most 2)`);
console.log(`checksums: native ${n.checksum}, WebAssembly ${w.checksum}`);
if (n.checksum !== w.checksum) {
  console.error("the builds disagree: different checksums");
  process.exit(1);
}
if (ratio > 2) console.log("WARNING: over the goal of 2");
