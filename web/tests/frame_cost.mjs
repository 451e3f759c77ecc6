// The WebAssembly frame cost against the native build: the same driver, a
// million frames a run, under Node and natively. The checksums must agree (the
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
// Five runs each, taken in turns, and the best of each: a busy machine only
// ever makes a run slower.
const natives = [];
const wasms = [];
for (let i = 0; i < 5; ++i) {
  natives.push(run(path.resolve(native), [frames]));
  wasms.push(run(process.execPath, [path.resolve(wasm), frames]));
}
const sums = new Set([...natives, ...wasms].map((r) => r.checksum));
const n = Math.min(...natives.map((r) => r.ns));
const w = Math.min(...wasms.map((r) => r.ns));
const ratio = w / n;
console.log(`native ${n} ns/frame, WebAssembly under Node ${w} ns/frame (best of 5 each): ratio ${ratio.toFixed(2)} (goal: at most 2)`);
console.log(`checksums: native ${natives[0].checksum}, WebAssembly ${wasms[0].checksum}`);
if (sums.size !== 1) {
  console.error(`the builds disagree: checksums ${[...sums].join(", ")}`);
  process.exit(1);
}
if (ratio > 2) console.log("WARNING: over the goal of 2");
