// The desk cab in a real browser: the page from file://, driven with the
// keyboard, against the native atshost and doorctl.so.
//   CAB_PAGE        the built page (build/web/cab.html)
//   CAB_NATIVE_DIR  a native build folder: host/atshost and doorctl.so
//   CAB_OUT_DIR     where the screenshots and the saved drive go
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { launch } from "./browser.mjs";

const PAGE = process.env.CAB_PAGE;
const NATIVE = process.env.CAB_NATIVE_DIR;
const OUT = process.env.CAB_OUT_DIR || fs.mkdtempSync("/tmp/cab-out-");
const atshost = path.join(NATIVE, "host", "atshost");
const plugin = path.join(NATIVE, "doorctl.so");
fs.mkdirSync(OUT, { recursive: true });

let browser;
before(async () => {
  for (const f of [PAGE, atshost, plugin]) assert.ok(fs.existsSync(f), `${f} is missing`);
  browser = await launch();
});
after(async () => browser && (await browser.close()));

async function open(query = "?paused") {
  const page = await browser.context.newPage();
  const errors = [];
  const requests = [];
  page.on("request", (r) => requests.push(r.url()));
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(pathToFileURL(PAGE).href + query);
  await page.evaluate(() => window.cab.ready);
  return { page, errors, requests };
}

// The page's host, stepped frame by frame, with the driver at the keyboard.
function driver(page) {
  const d = {
    state: () => page.evaluate(() => window.cab.state()),
    step: (n) => page.evaluate((n) => window.cab.step(n), n),
    async press(key, times = 1) {
      for (let i = 0; i < times; ++i) await page.keyboard.press(key);
    },
    seen: new Map(), // slot -> set of lamp states seen
    // Every lamp on screen shows its slot as of the latest frame.
    async checkLamps() {
      const { lamps, frame } = await page.evaluate(() => ({
        lamps: window.cab.lamps(),
        frame: window.cab.lastFrame(),
      }));
      for (const [slot, value] of Object.entries(frame.panel)) {
        assert.equal(lamps[slot], value !== 0, `lamp ${slot} at ${frame.t} ms: slot ${value}`);
        if (!d.seen.has(slot)) d.seen.set(slot, new Set());
        d.seen.get(slot).add(value !== 0);
      }
      return frame;
    },
    async until(what, pred, chunk = 5, limit = 30000) {
      for (let n = 0; n < limit; n += chunk) {
        const s = await d.state();
        if (pred(s)) return s;
        await d.step(chunk);
        if (n % 100 === 0) await d.checkLamps();
      }
      throw new Error(`never ${what}`);
    },
  };
  return d;
}

function atshostRun(dir, scenario, ...more) {
  return spawnSync(atshost, ["run", plugin, scenario, ...more], { cwd: dir, encoding: "utf8" });
}

// Every handle and documented slot of every frame, as expectations at that
// frame's time: atshost fails the replay on the first frame that differs.
function expectationsFor(log) {
  const lines = [];
  const handles = ["brake", "power", "reverser", "constant-speed"];
  for (const f of log) {
    handles.forEach((h, i) => lines.push(`expect ${h} = ${f.h[i]} at ${f.t}`));
    for (const [slot, v] of Object.entries(f.panel)) lines.push(`expect panel ${slot} = ${v} at ${f.t}`);
    for (const [slot, v] of Object.entries(f.sound)) lines.push(`expect sound ${slot} = ${v} at ${f.t}`);
  }
  return lines.join("\n") + "\n";
}

async function saved(page, button, file) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
  await download.saveAs(file);
  return fs.readFileSync(file, "utf8");
}

test("the page loads from file:// by itself and runs frames, with no console error", async () => {
  const { page, errors, requests } = await open("");
  await page.waitForFunction(() => window.cab.firstFrameAt() !== null);
  await page.waitForTimeout(600);
  const { t, first } = await page.evaluate(() => ({ t: window.cab.state().t, first: window.cab.firstFrameAt() }));
  assert.ok(t >= 160, `the clock ran only to ${t} ms`);
  assert.deepEqual(errors, []);
  // Everything it needs is inside: it asks for nothing but itself.
  assert.deepEqual(requests, [pathToFileURL(PAGE).href]);
  const size = fs.statSync(PAGE).size;
  console.log(`page size: ${size} bytes (${(size / 1024).toFixed(1)} KiB); navigation to first frame: ${first.toFixed(1)} ms`);
  await page.close();
});

test("the typical stop through the keyboard gives atshost's frames, and replays from the saved scenario", async () => {
  const { page, errors } = await open();
  const d = driver(page);
  // The typical stop's settings, through the editor.
  await page.fill("#ini-plugin", "[DATA]\nclosetime=3000\n");
  await page.click("#reload");
  await page.waitForFunction(() => window.cab.host.settings?.closetime === 3000);
  await page.evaluate(() => document.activeElement.blur());

  await d.step(60);
  await d.press("ArrowUp", 8); // brake off, power 4
  await d.until("up to speed", (s) => s.speed >= 40);
  await d.press("ArrowDown", 4); // coast
  await d.until("at the braking point", (s) => s.position >= 1075);
  await d.press("ArrowDown", 3); // brake 3
  const stand = await d.until("at a stand", (s) => s.speed === 0);
  assert.equal(stand.station, "Brook");

  await d.step(60);
  await d.press("d"); // DoorL
  await d.step(60);
  let f = await d.checkLamps();
  assert.equal(f.panel[201], 1, "left side released");
  await d.step(90); // the host opens its doors a second after the release
  assert.equal((await d.state()).hostDoors, "open");
  await d.press("ArrowUp", 7); // brake off, power 4, too early
  await d.step(40);
  const held = await d.state();
  assert.equal(held.asked.power, 4);
  assert.equal(held.given.power, 0, "the interlock holds traction");
  await d.checkLamps();
  await page.evaluate(() => window.cab.drawTimeline());
  await page.screenshot({ path: path.join(OUT, "cab-release.png"), fullPage: true });

  await d.until("host doors closed", (s) => s.hostDoors === "closed");
  await d.step(60);
  await d.press("e"); // DoorC
  await d.step(250);
  f = await d.checkLamps();
  assert.equal(f.panel[20], 1, "doors shut");
  assert.equal(f.h[1], 4, "power passes again");
  await d.until("departed", (s) => s.speed >= 20);
  assert.equal((await d.state()).hostDoors, "closed", "the host opened its doors once at this stop");
  await d.checkLamps();
  for (const slot of ["20", "201", "203", "205", "207", "238"])
    assert.deepEqual([...d.seen.get(slot)].sort(), [false, true], `lamp ${slot} seen on and off`);

  const dir = fs.mkdtempSync(path.join(OUT, "drive-"));
  const scenario = await saved(page, "#save-scenario", path.join(dir, "cab-drive.scn"));
  const picture = await saved(page, "#save-picture", path.join(dir, "cab-page.svg"));
  const log = await page.evaluate(() => window.cab.log());
  assert.ok(log.length > 5000, `only ${log.length} frames`);

  // Every cue the plugin fired was played, once each; every loop it started
  // or stopped (the released hum) was started or stopped.
  const sounds = await page.evaluate(() => window.cab.sounds());
  const asked = {};
  const looping = new Set();
  for (const f of log) {
    for (const [slot, v] of Object.entries(f.sound)) {
      asked[slot] ??= { once: 0, looped: 0, stopped: 0 };
      if (v === 1) asked[slot].once += 1;
      if (v === 0 && !looping.has(slot)) asked[slot].looped += 1, looping.add(slot);
      if (v === -10000 && looping.delete(slot)) asked[slot].stopped += 1;
    }
  }
  for (const slot of Object.keys(asked))
    if (asked[slot].once + asked[slot].looped + asked[slot].stopped === 0) delete asked[slot];
  assert.deepEqual(sounds, asked);
  for (const slot of ["95", "96", "150", "152", "154", "155", "156"])
    assert.ok(sounds[slot]?.once > 0, `cue ${slot} played`);
  assert.ok(sounds["159"]?.looped > 0 && sounds["159"]?.stopped > 0, "the released hum came and went");
  assert.equal((scenario.match(/^frame /gm) || []).length, log.length);

  // The saved scenario replays, and draws the same picture.
  const replay = atshostRun(dir, "cab-drive.scn", "--svg", "atshost.svg", "--format", "csv");
  assert.equal(replay.status, 0, replay.stderr + replay.stdout.slice(-2000));
  assert.equal(fs.readFileSync(path.join(dir, "atshost.svg"), "utf8"), picture, "the same picture");

  // Frame by frame: every handle and slot the page saw, checked by atshost.
  fs.writeFileSync(path.join(dir, "cab-check.scn"), scenario + expectationsFor(log));
  const check = atshostRun(dir, "cab-check.scn", "--format", "csv");
  const failures = check.stdout.split("\n").filter((l) => l.includes(": expected "));
  assert.deepEqual(failures.slice(0, 10), []);
  assert.equal(check.status, 0, check.stderr);
  assert.deepEqual(errors, []);
  await page.close();
});

test("a bad settings text shows the lint's messages, as atshost lint gives them", async () => {
  const { page, errors } = await open();
  const text = "[DATA]\nclosetime=3s\nDoorNum=4\n[Key]\nDoorL=d\nDoorX=E\n";
  await page.fill("#ini-plugin", text);
  await page.waitForSelector("#lint-plugin li.error");
  const shown = await page.evaluate(() => [...document.querySelectorAll("#lint-plugin li")].map((li) => li.textContent));
  const file = path.join(fs.mkdtempSync(path.join(OUT, "lint-")), "doorctl.ini");
  fs.writeFileSync(file, text);
  const lint = spawnSync(atshost, ["lint", file], { encoding: "utf8" });
  assert.equal(lint.status, 1, lint.stderr);
  const expected = lint.stdout
    .split("\n")
    .map((l) => l.slice(file.length))
    .filter((l) => /^:\d+: /.test(l))
    .map((l) => l.replace(/^:(\d+): /, "line $1: "));
  assert.ok(expected.length >= 2, lint.stdout);
  assert.deepEqual(shown, expected);
  await page.screenshot({ path: path.join(OUT, "cab-settings-lint.png"), selector: "#settings" });
  assert.deepEqual(errors, []);
  await page.close();
});

test("the editor's ./ATS.ini is read at load, and the plugin writes its own file from it", async () => {
  const { page, errors } = await open();
  await page.fill("#ini-plugin", "");
  await page.fill("#ini-ats", "[Key]\nDoorL=A1\n[DATA]\nDoorNum=2\n");
  await page.click("#reload");
  await page.waitForFunction(() => window.cab.host.settings?.DoorL === "A1");
  // The file the plugin wrote beside itself, shown in the editor.
  const written = await page.evaluate(() => document.querySelector("#ini-plugin").value);
  assert.match(written, /^DoorL=A1$/m);
  assert.match(written, /^DoorNum=2$/m);
  assert.doesNotMatch(written, /ReOpen|doorlock/);
  const legend = await page.evaluate(() => document.querySelector('#legend-bindings tr[data-binding="DoorL"] kbd').textContent);
  assert.equal(legend, "1");
  // A1 is the digit 1: it releases the left side; D no longer does.
  const d = driver(page);
  await d.step(30);
  await d.press("d");
  await d.step(2);
  assert.equal((await d.checkLamps()).panel[201], 0);
  await d.press("1");
  await d.step(2);
  assert.equal((await d.checkLamps()).panel[201], 1);
  // The handles by mouse: the host passes them on at once, the next frame
  // hands them back (brake and reverser pass through the plugin).
  await page.click("#brake-up");
  await page.click("#rev-r");
  await d.step(1);
  const f = await page.evaluate(() => window.cab.lastFrame());
  assert.deepEqual([f.h[0], f.h[2]], [5, -1]);
  assert.deepEqual(errors, []);
  await page.close();
});
